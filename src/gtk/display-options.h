// The display options dialog: time format, automatic scrolling, name resolution, the DiffServ view.
#pragma once

#include <gtk/gtk.h>

// time_display when the dialog was last built; Cancel goes back to it.
extern int display_options_initial_time;

void display_options_menu_cb(GtkWidget *item, gpointer data, guint action);
void display_options_ok_cb(GtkWidget *ok_button, gpointer window);
void display_options_apply_cb(GtkWidget *apply_button, gpointer window);
void display_options_cancel_cb(GtkWidget *cancel_button, gpointer window);
void display_options_destroy_cb(GtkWidget *window, gpointer data);
