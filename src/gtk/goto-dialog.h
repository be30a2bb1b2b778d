// The Go To Frame dialog: selects a frame by its number.
#pragma once

#include <gtk/gtk.h>

void goto_frame_menu_cb(GtkWidget *item, gpointer data, guint action);
void goto_frame_ok_cb(GtkWidget *ok_button, gpointer window);
void goto_frame_cancel_cb(GtkWidget *cancel_button, gpointer window);
