// The Find Frame dialog: selects the next displayed frame that matches a display filter.
#pragma once

#include <gtk/gtk.h>

void find_frame_menu_cb(GtkWidget *item, gpointer data, guint action);
void find_frame_ok_cb(GtkWidget *ok_button, gpointer window);
void find_frame_cancel_cb(GtkWidget *cancel_button, gpointer window);
void find_frame_destroy_cb(GtkWidget *window, gpointer data);
