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

// The packet list's model (packet-list-model.h): one text column per packet-list column
// (0 .. cf.columns.count - 1), then the row's frame_data pointer and its foreground and background
// colours (GdkRGBA).
int packet_list_frame_column();
int packet_list_foreground_column();
int packet_list_background_column();

// Blank pixels the packet list's text cells have on each side of their text.
extern const int packet_list_cell_padding;
// While suspended, selection changes of the packet list are the program's own (clearing the list,
// detaching its model, selecting a row it reports itself) and are not passed on.
void packet_list_suspend_selection(gboolean suspended);
// The row the packet list's selection now shows (-1: none), as far as the file handling knows it.
void packet_list_selection_known(int row);

// Builds the window (not shown) with the three views' heights; the packet list has cf's columns.
void main_window_create(int packet_list_height, int tree_view_height, int byte_view_height, const preferences *prefs);

gboolean main_window_delete_cb(GtkWidget *window, GdkEvent *event, gpointer data);
void packet_list_select_cb(GtkWidget *list, int row);
void packet_list_unselect_cb(GtkWidget *list);
void tree_view_select_cb(GtkWidget *tree, GtkTreeIter *node);
void tree_view_unselect_cb(GtkWidget *tree);
void display_filter_activate_cb(GtkWidget *entry, gpointer data);
void display_filter_reset_cb(GtkWidget *button, gpointer data);
