// The File menu's commands on whole capture files: Open, Close, Save, Save As and Reload.
#pragma once

#include <gtk/gtk.h>

// The two selections while they exist, else null.
extern GtkWidget *file_open_selection;
extern GtkWidget *file_save_as_selection;
// Save As's settings and its two option widgets while the dialog exists.
extern int save_as_displayed_only;
extern int save_as_file_type;
extern GtkWidget *save_as_type_menu;
extern GtkWidget *save_as_displayed_button;

// The file name chosen in a file selection, a new string (g_free it) or null for none. The chooser
// settles a name only once its folder has loaded, so tests put a name of their own here.
extern char *(*file_selection_filename)(GtkWidget *selection);

void file_open_menu_cb(GtkWidget *item, gpointer data, guint action);
void file_open_ok_cb(GtkWidget *button, gpointer selection);
void file_open_destroy_cb(GtkWidget *selection, gpointer data);
void file_close_menu_cb(GtkWidget *item, gpointer data, guint action);
void file_save_menu_cb(GtkWidget *item, gpointer data, guint action);
void file_save_as_menu_cb(GtkWidget *item, gpointer data, guint action);
int file_save_as_can_write(int file_type);
void file_save_as_type_menu_build(GtkWidget *option_menu);
void file_save_as_type_activate_cb(GtkWidget *menu_item, gpointer file_type);
void file_save_as_displayed_toggled_cb(GtkWidget *button, gpointer data);
void file_save_as_ok_cb(GtkWidget *button, gpointer selection);
void file_save_as_destroy_cb(GtkWidget *selection, gpointer data);
void file_reload_menu_cb(GtkWidget *item, gpointer data, guint action);

// The file types the Save As type menu lists, in order.
int file_save_as_type_menu_count();
int file_save_as_type_menu_type(int index);
