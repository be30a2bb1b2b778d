// The protocol tree view and the byte view: building the widgets, and what fills and draws them.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

#include "file-ops.h"
#include "prefs.h"
#include "proto.h"

// The tree view's model: the row's label, and its field_info (not owned).
enum {
    TREE_VIEW_COL_LABEL = 0,
    TREE_VIEW_COL_FIELD = 1,
    TREE_VIEW_COL_COUNT
};

// selected_field, the field of the tree row selected last, is kept with the open file (file-ops.h).

// A scrolled window as the pane's upper child and, in it, the one-column tree view set up from the
// preferences (selection, line and expander style). The caller shows the tree view.
void tree_view_build(int height, const preferences *prefs, GtkWidget *pane, GtkWidget **scrolled_window_out,
                     GtkWidget **tree_out, int scrollbar_on_right);
// A scrolled window as the pane's lower child and, in it, the read-only byte view (shown).
// Its buffer has the tags "medium" and "bold" for the two fonts.
void byte_view_build(int height, GtkWidget *pane, GtkWidget **text_out, GtkWidget **scrolled_window_out,
                     int scrollbar_on_right);

void tree_view_clear(GtkWidget *tree);
void byte_view_clear(GtkWidget *text);

// Appends the rows of a protocol tree (the caller clears first), and draws a frame's bytes with a
// field's range highlighted (start or length below 0: none; encoding 0 plain, 1 EBCDIC).
void proto_tree_view_fill(proto_node *tree, GtkWidget *tree_view);
// Every kind of subtree marked expanded (or collapsed), and the tree shown again that way.
void tree_view_expand_all(proto_node *tree, GtkWidget *tree_view);
void tree_view_collapse_all(proto_node *tree, GtkWidget *tree_view);
void byte_view_draw(GtkWidget *text, const uint8_t *bytes, uint32_t length, int highlight_start, int highlight_length,
                    int encoding);
