// The plug-ins window: the loaded decoder plug-ins, enabling and disabling them, their filters and status file.
#pragma once

#include <gtk/gtk.h>

// The list's columns: Name, Description, Version, Enabled ("Yes" or "No").
enum {
    PLUGINS_COL_NAME = 0,
    PLUGINS_COL_DESC,
    PLUGINS_COL_VERSION,
    PLUGINS_COL_ENABLED,
    PLUGINS_COL_COUNT
};

void plugins_menu_cb(GtkWidget *item, gpointer data, guint action);
// A new plug-ins window, shown (every call makes another).
GtkWidget *plugins_window_new(void);

// The row selected last in any plug-ins window, one for the whole process.
void plugins_list_select_cb(GtkListStore *store, int row);
void plugins_list_unselect_cb(void);
void plugins_enable_cb(GtkWidget *button, gpointer data);
void plugins_disable_cb(GtkWidget *button, gpointer data);
void plugins_filter_cb(GtkWidget *button, gpointer data);
void plugins_window_close_cb(GtkWidget *button, gpointer window);
void plugins_save_status_cb(GtkWidget *button, gpointer data);

// The filter dialog's buttons; the dialog is their datum.
void plugins_filter_ok_cb(GtkWidget *button, gpointer dialog);
void plugins_filter_cancel_cb(GtkWidget *button, gpointer dialog);
void plugins_filter_default_cb(GtkWidget *button, gpointer dialog);
