// The preferences dialog: a notebook of preference pages with OK, Save and Cancel.
#pragma once

#include <gtk/gtk.h>

void preferences_menu_cb(GtkWidget *item, gpointer data, guint action);
void prefs_dialog_ok_cb(GtkWidget *ok_button, gpointer window);
void prefs_dialog_save_cb(GtkWidget *save_button, gpointer window);
void prefs_dialog_cancel_cb(GtkWidget *cancel_button, gpointer window);
gboolean prefs_dialog_delete_cb(GtkWidget *window, GdkEvent *event, gpointer data);
void prefs_dialog_destroy_cb(GtkWidget *window, gpointer data);

// What the pages are built of: the page's box (vertical, spacing 5, border 5), the table of
// labelled rows packed into it (row spacing 10, column spacing 15) and a row's right-aligned label.
GtkWidget *prefs_page_box();
GtkWidget *prefs_page_table(GtkWidget *page);
GtkWidget *prefs_page_label(const char *text);
