// View settings over every open view, and the About command.
#include "view.h"

#include <algorithm>
#include <vector>

#include "file.h"
#include "main-window.h"
#include "main.h"
#include "orv-assert.h"
#include "packet-win.h"
#include "tree-view.h"
#include "ui-calls.h"

namespace {

std::vector<GtkWidget *> scrolled_windows;

void scrolled_window_destroyed_cb(GtkWidget *scrolled_window, gpointer)
{
    scrolled_windows_remove(scrolled_window);
}

GtkTreeSelection *selection_of(GtkWidget *tree)
{
    return gtk_tree_view_get_selection(GTK_TREE_VIEW(tree));
}

GtkSelectionMode browse_mode(int browse)
{
    return browse ? GTK_SELECTION_SINGLE : GTK_SELECTION_BROWSE;
}

} // namespace

void scrolled_window_place_scrollbar(GtkWidget *scrolled_window, int on_right)
{
    gtk_scrolled_window_set_placement(GTK_SCROLLED_WINDOW(scrolled_window),
                                      on_right ? GTK_CORNER_TOP_LEFT : GTK_CORNER_TOP_RIGHT);
}

void scrolled_windows_add(GtkWidget *scrolled_window)
{
    scrolled_windows.push_back(scrolled_window);
    g_signal_connect(scrolled_window, "destroy", G_CALLBACK(scrolled_window_destroyed_cb), nullptr);
}

void scrolled_windows_remove(GtkWidget *scrolled_window)
{
    scrolled_windows.erase(std::remove(scrolled_windows.begin(), scrolled_windows.end(), scrolled_window),
                           scrolled_windows.end());
}

void scrolled_windows_place_all(int on_right)
{
    for (GtkWidget *scrolled_window : scrolled_windows)
        scrolled_window_place_scrollbar(scrolled_window, on_right);
}

void packet_list_set_browse(int browse)
{
    if (selected_field)
        file_unselect(&cf);
    if (pkt_list_widget)
        gtk_tree_selection_set_mode(selection_of(pkt_list_widget), browse_mode(browse));
}

void tree_view_set_browse(GtkWidget *tree, int browse)
{
    gtk_tree_selection_set_mode(selection_of(tree), browse_mode(browse));
}

void tree_views_set_browse_all(int browse)
{
    if (proto_tree_widget)
        tree_view_set_browse(proto_tree_widget, browse);
    packet_windows_set_browse(browse);
}

void tree_view_set_line_style(GtkWidget *tree, int style)
{
    ORV_ASSERT_TEXT(style >= 0 && style <= 3, "style >= GTK_CTREE_LINES_NONE && style <= GTK_CTREE_LINES_TABBED");
    gtk_tree_view_set_enable_tree_lines(GTK_TREE_VIEW(tree), style != 0);
}

void tree_views_set_line_style_all(int style)
{
    if (proto_tree_widget)
        tree_view_set_line_style(proto_tree_widget, style);
    packet_windows_set_line_style(style);
}

void tree_view_set_expander_style(GtkWidget *tree, int style)
{
    ORV_ASSERT_TEXT(style >= 0 && style <= 3,
                    "style >= GTK_CTREE_EXPANDER_NONE && style <= GTK_CTREE_EXPANDER_CIRCULAR");
    gtk_tree_view_set_show_expanders(GTK_TREE_VIEW(tree), style != 0);
}

void tree_views_set_expander_style_all(int style)
{
    if (proto_tree_widget)
        tree_view_set_expander_style(proto_tree_widget, style);
    packet_windows_set_expander_style(style);
}

void about_menu_cb(GtkWidget *, gpointer, guint)
{
    message_box(MESSAGE_BOX_INFO, nullptr,
                "Orvandel - Network Protocol Analyzer\n"
                "Version %s\n"
                "Compiled with %s\n"
                "\n"
                "Check the man page for complete documentation and\n"
                "for the list of contributors.\n"
                "\n"
                "See README.md in the source tree for more information.",
                ORVANDEL_VERSION, compile_info_text);
}
