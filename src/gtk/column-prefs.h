// The Columns preference page: the packet list's columns for the next start, edited in user_prefs in place.
#pragma once

#include <gtk/gtk.h>

GtkWidget *column_prefs_page_new();
// The list's selection changed; the page's box as data.
void column_prefs_selection_changed_cb(GtkWidget *list, gpointer page);
void column_prefs_new_cb(GtkWidget *new_button, gpointer data);
void column_prefs_change_cb(GtkWidget *change_button, gpointer data);
void column_prefs_delete_cb(GtkWidget *delete_button, gpointer data);
// Up and Down share it: the button says which way.
void column_prefs_move_cb(GtkWidget *button, gpointer data);
// A format chosen in the option menu; its index (0..31) as data.
void column_prefs_format_activate_cb(GtkWidget *item, gpointer index);
// OK and Cancel tear the page down; Save does nothing, the list being edited in place.
void column_prefs_ok(GtkWidget *page);
void column_prefs_save(GtkWidget *page);
void column_prefs_cancel(GtkWidget *page);
void column_prefs_destroy(GtkWidget *page);
