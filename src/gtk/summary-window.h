// The summary window: facts about the open capture file, collected when it opens.
#pragma once

#include <gtk/gtk.h>

#include "summary.h"

void summary_menu_cb(GtkWidget *item, gpointer data, guint action);
// The window for a collected record, shown; the command builds it from cf.
GtkWidget *summary_window_new(const capture_summary *summary);
// A left-aligned label with the text at the start of the box, shown.
void summary_window_add_line(const char *text, GtkWidget *box);
