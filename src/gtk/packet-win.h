// Packet windows: one frame's tree and bytes in a window of its own, kept while other frames are selected.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <vector>

#include "proto.h"

// One open packet window; it owns its copy of the frame's bytes and the tree decoded from it.
struct packet_window {
    uint32_t captured_length;
    int encoding;  // 0 plain, 1 EBCDIC
    uint8_t *bytes;
    proto_node *tree;
    GtkWidget *window;
    GtkWidget *tree_scrolled_window;
    GtkWidget *tree_view;
    GtkWidget *byte_scrolled_window;
    GtkWidget *byte_view;
    field_info *selected;  // the field of this window's tree selected last, or null
};

// The open packet windows, oldest first.
extern std::vector<packet_window *> packet_windows;

void packet_window_menu_cb(GtkWidget *item, gpointer data, guint action);
// A window for cf's current frame with the title and view heights, shown.
void packet_window_create(const char *title, int tree_view_height, int byte_view_height);

void packet_window_tree_select_cb(GtkWidget *tree, GtkTreeIter *row, packet_window *record);
void packet_window_tree_unselect_cb(packet_window *record);

// Tree-view settings reaching every open packet window.
void packet_windows_set_browse(int browse);
void packet_windows_set_line_style(int style);
void packet_windows_set_expander_style(int style);
