// The capture dialog: the settings of the next live capture, and its save-file browse selection.
#pragma once

#include <gtk/gtk.h>

// The open dialog, null while there is none.
extern GtkWidget *cap_open_w;
// What OK starts the capture with, capture_start (which takes the name over); tests put a
// recorder here.
extern void (*capture_dialog_start)(char *save_file);

void capture_start_menu_cb(GtkWidget *item, gpointer data, guint action);
void capture_dialog_ok_cb(GtkWidget *ok_button, gpointer window);
void capture_dialog_cancel_cb(GtkWidget *cancel_button, gpointer window);
void capture_dialog_destroy_cb(GtkWidget *window, gpointer data);

void capture_file_browse_cb(GtkWidget *button, gpointer entry);
void capture_file_browse_ok_cb(GtkWidget *ok_button, gpointer selection);
void capture_file_browse_cancel_cb(GtkWidget *cancel_button, gpointer selection);
void capture_file_browse_destroy_cb(GtkWidget *selection, gpointer data);
