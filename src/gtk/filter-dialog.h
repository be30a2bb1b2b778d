// The filter dialog: the user's named filters, edited and saved, one handed back to a caller's entry.
#pragma once

#include <gtk/gtk.h>

// "clicked" of a caller's "Filter:" button, whose "filter_te_ptr" names the caller's entry.
void filter_button_clicked_cb(GtkWidget *button, gpointer data);
// The menu command: the one dialog with no caller.
void filter_dialog_menu_cb(GtkWidget *item, gpointer data, guint action);
// The dialog for the caller's window and entry (both may be null).
GtkWidget *filter_dialog_build(GtkWidget *caller, GtkWidget *entry);
