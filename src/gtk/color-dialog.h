// The colour-filter dialog: orders, creates, edits, deletes and saves the colour filters.
#pragma once

#include <gtk/gtk.h>

// The open list dialog, or null.
extern GtkWidget *color_dialog_w;

// The menu command: raises the open dialog, else builds it.
void color_display_cb(GtkWidget *item, gpointer data, guint action);
