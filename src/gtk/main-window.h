// The main window: menu bar, packet list, tree view over byte view, and the progress, filter and status row.
#pragma once

#include <gtk/gtk.h>

#include "prefs.h"

extern GtkWidget *main_window_widget;
extern GtkWidget *pkt_list_widget;
extern GtkWidget *proto_tree_widget;
extern GtkWidget *byte_view_widget;
extern GtkWidget *progress_bar_widget;
extern GtkWidget *status_bar_widget;
extern guint status_bar_main_context;  // "main"
extern guint status_bar_file_context;  // "file"

// The packet list's model: one text column per packet-list column (0 .. cf.columns.count - 1), then the
// row's frame_data pointer and its foreground and background colours (GdkRGBA, null for the theme's).
int packet_list_frame_column();
int packet_list_foreground_column();
int packet_list_background_column();

// Builds the window (not shown) with the three views' heights; the packet list has cf's columns.
void main_window_create(int packet_list_height, int tree_view_height, int byte_view_height, const preferences *prefs);

gboolean main_window_delete_cb(GtkWidget *window, GdkEvent *event, gpointer data);
void packet_list_select_cb(GtkWidget *list, int row);
void packet_list_unselect_cb(GtkWidget *list);
void tree_view_select_cb(GtkWidget *tree, GtkTreeIter *node);
void tree_view_unselect_cb(GtkWidget *tree);
void display_filter_activate_cb(GtkWidget *entry, gpointer data);
void display_filter_reset_cb(GtkWidget *button, gpointer data);
