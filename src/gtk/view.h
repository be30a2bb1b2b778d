// View settings applied to every open view (scrollbar side, selection behaviour, tree styles) and the About box.
#pragma once

#include <gtk/gtk.h>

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
