// The Follow TCP Stream command and its window: the connection's data in the stream colours, as ASCII, EBCDIC or a hex dump.
#pragma once

#include <gtk/gtk.h>

// "/Tools/Follow TCP Stream" in the menu bar and both popups.
void follow_tcp_stream_menu_cb(GtkWidget *item, gpointer data, guint action);
// Empties the text widget and refills it from the follow file in the mode (FOLLOW_MODE_*).
void follow_window_fill(GtkWidget *text, const char *filename, int mode);
