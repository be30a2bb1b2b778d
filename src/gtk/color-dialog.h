// The colour-filter dialog: orders, creates, edits, deletes and saves the colour filters.
#pragma once

#include <gtk/gtk.h>

#include "ui-calls.h"

// The open list dialog, or null.
extern GtkWidget *color_dialog_w;
// How a colour chosen in a colour selection is allocated, color_alloc; GTK 3 always succeeds, so
// tests put a refusing one here to see the dialog's answer to a refusal.
extern int (*color_dialog_alloc)(ui_color *color);

// The menu command: raises the open dialog, else builds it.
void color_display_cb(GtkWidget *item, gpointer data, guint action);
