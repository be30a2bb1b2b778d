// View settings applied to every open view (scrollbar side, selection behaviour, tree styles) and the About box.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <string>

#include "proto.h"

// Vertical scrollbar on the right (content at the top left) or on the left.
void scrolled_window_place_scrollbar(GtkWidget *scrolled_window, int on_right);
// The scrolled windows whose scrollbar side follows the preference; a destroyed one leaves by itself.
void scrolled_windows_add(GtkWidget *scrolled_window);
void scrolled_windows_remove(GtkWidget *scrolled_window);
void scrolled_windows_place_all(int on_right);

// TRUE: moving the selection bar only browses (single selection); FALSE: it selects (browse selection).
void packet_list_set_browse(int browse);
void tree_view_set_browse(GtkWidget *tree, int browse);
void tree_views_set_browse_all(int browse);
// Line style 0..3 (NONE, SOLID, DOTTED, TABBED): any but NONE draws the tree's lines.
void tree_view_set_line_style(GtkWidget *tree, int style);
void tree_views_set_line_style_all(int style);
// Expander style 0..3 (NONE, SQUARE, TRIANGLE, CIRCULAR): NONE hides the expanders, the others show the theme's.
void tree_view_set_expander_style(GtkWidget *tree, int style);
void tree_views_set_expander_style_all(int style);

void about_menu_cb(GtkWidget *item, gpointer data, guint action);
// The selected field as a display filter, put in the filter bar and applied.
void match_selected_menu_cb(GtkWidget *item, gpointer data, guint action);
// On the selected frame's tree and the main tree view; nothing without one.
void collapse_all_menu_cb(GtkWidget *item, gpointer data, guint action);
void expand_all_menu_cb(GtkWidget *item, gpointer data, guint action);
// Fills the main tree view again with name resolution on for just that fill.
void resolve_name_menu_cb(GtkWidget *item, gpointer data, guint action);

// The display filter matching a field: by value for the types with a text form, else a comparison
// of the field's bytes (its own frame's, of which length are captured). Empty when those bytes are not
// all captured.
std::string match_selected_filter_text(const field_info *finfo, const uint8_t *bytes, uint32_t length);
