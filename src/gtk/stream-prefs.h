// The TCP Streams preference page: the follow-stream window's four colours, edited as working copies.
#pragma once

#include <gtk/gtk.h>

GtkWidget *stream_prefs_page_new();
// A "Set:" item's handler, its working colour as data.
void stream_prefs_set_activate_cb(GtkWidget *item, gpointer color);
void stream_prefs_color_changed_cb(GtkWidget *colorsel, gpointer data);
// OK and Save copy the working colours into user_prefs; Cancel copies nothing.
void stream_prefs_ok(GtkWidget *page);
void stream_prefs_save(GtkWidget *page);
void stream_prefs_cancel(GtkWidget *page);
void stream_prefs_destroy(GtkWidget *page);
