// Packet windows: their own copy of a frame's tree and bytes, field highlighting kept to the window,
// the view settings reaching them, and every one closed with the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file-ops.h"
#include "file.h"
#include "gui-fixture.h"
#include "main-window.h"
#include "menus.h"
#include "packet-list-model.h"
#include "packet-list.h"
#include "packet-win.h"
#include "tree-view.h"
#include "ui-calls.h"
#include "view.h"

namespace {

const bool registered = [] {
    gui_register_start({{"-n", "-r", ORVANDEL_SOURCE_DIR "/samples/sample.pcap"}, {}});
    return true;
}();

void click_row(int row)
{
    GtkTreePath *path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(pkt_list_widget)), path);
    gtk_tree_path_free(path);
    gui_process_events();
}

void open_window_on_row(int row)
{
    click_row(row);
    GtkWidget *item = menus_bar_item("/Display/Show Packet In New Window");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(gtk_widget_get_sensitive(item));
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
    gui_process_events();
}

std::string label_of(GtkTreeModel *model, GtkTreeIter *iter)
{
    char *text = nullptr;
    gtk_tree_model_get(model, iter, TREE_VIEW_COL_LABEL, &text, -1);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

std::vector<std::string> top_rows(GtkWidget *tree)
{
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(tree));
    std::vector<std::string> labels;
    GtkTreeIter iter;
    if (gtk_tree_model_iter_children(model, &iter, nullptr)) {
        do
            labels.push_back(label_of(model, &iter));
        while (gtk_tree_model_iter_next(model, &iter));
    }
    return labels;
}

GtkTreePath *find_row(GtkTreeModel *model, const std::string &prefix, GtkTreeIter *parent = nullptr)
{
    GtkTreeIter iter;
    if (!gtk_tree_model_iter_children(model, &iter, parent))
        return nullptr;
    do {
        if (label_of(model, &iter).rfind(prefix, 0) == 0)
            return gtk_tree_model_get_path(model, &iter);
        if (GtkTreePath *found = find_row(model, prefix, &iter))
            return found;
    } while (gtk_tree_model_iter_next(model, &iter));
    return nullptr;
}

void select_tree_row(GtkWidget *tree, const std::string &prefix)
{
    GtkTreePath *path = find_row(gtk_tree_view_get_model(GTK_TREE_VIEW(tree)), prefix);
    ASSERT_NE(path, nullptr) << prefix;
    gtk_tree_view_expand_to_path(GTK_TREE_VIEW(tree), path);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(tree)), path);
    gtk_tree_path_free(path);
    gui_process_events();
}

std::string byte_text(GtkWidget *text)
{
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    char *chars = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    std::string result = chars;
    g_free(chars);
    return result;
}

// 'B' for each character of the line in the bold font, '.' for the others.
std::string fonts_of_line(GtkWidget *text, int line)
{
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text));
    GtkTextTag *bold = gtk_text_tag_table_lookup(gtk_text_buffer_get_tag_table(buffer), "bold");
    GtkTextIter iter;
    gtk_text_buffer_get_iter_at_line(buffer, &iter, line);
    std::string marks;
    while (!gtk_text_iter_ends_line(&iter)) {
        marks += gtk_text_iter_has_tag(&iter, bold) ? 'B' : '.';
        gtk_text_iter_forward_char(&iter);
    }
    return marks;
}

std::string row_title(int row)
{
    std::string title;
    PacketListModel *model = packet_list_model();
    for (int column = 0; column < packet_list_model_text_columns(model); column++)
        title += std::string(packet_list_model_text(model, row, column)) + " ";
    return title;
}

TEST(PacketWindow, KeepsItsOwnFrameWhileTheMainWindowMovesOn)
{
    open_window_on_row(0);
    ASSERT_EQ(packet_windows.size(), 1u);
    packet_window *first = packet_windows[0];
    const std::string first_title = row_title(0);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(first->window)), first_title.c_str());
    EXPECT_EQ(top_rows(first->tree_view),
              (std::vector<std::string>{
                  "Frame 1 (60 on wire, 60 captured)", "Ethernet II", "Address Resolution Protocol (request)"}));
    const std::string first_bytes = byte_text(first->byte_view);
    EXPECT_EQ(first_bytes.substr(0, 76),
              "0000  ff ff ff ff ff ff 00 11  22 33 44 55 08 06 00 01   ........ \"3DU.... \n");
    EXPECT_EQ(first_bytes, byte_text(byte_view_widget));

    open_window_on_row(1);
    ASSERT_EQ(packet_windows.size(), 2u);
    packet_window *second = packet_windows[1];
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(second->window)), row_title(1).c_str());
    ASSERT_FALSE(top_rows(second->tree_view).empty());
    EXPECT_EQ(top_rows(second->tree_view)[0].rfind("Frame 2 ", 0), 0u);
    EXPECT_EQ(byte_text(second->byte_view), byte_text(byte_view_widget));

    // The main window moves on; both windows keep their frames.
    click_row(3);
    EXPECT_EQ(top_rows(proto_tree_widget)[0].rfind("Frame 4 ", 0), 0u);
    EXPECT_EQ(top_rows(first->tree_view)[0], "Frame 1 (60 on wire, 60 captured)");
    EXPECT_EQ(byte_text(first->byte_view), first_bytes);
    EXPECT_EQ(top_rows(second->tree_view)[0].rfind("Frame 2 ", 0), 0u);
    EXPECT_NE(byte_text(second->byte_view), byte_text(byte_view_widget));
    packet_windows_destroy_all();
}

TEST(PacketWindow, SelectingAFieldHighlightsOnlyThatWindow)
{
    open_window_on_row(0);
    open_window_on_row(1);
    ASSERT_EQ(packet_windows.size(), 2u);
    packet_window *first = packet_windows[0];
    select_tree_row(first->tree_view, "Source: 00:11:22:33:44:55");
    ASSERT_NE(selected_field, nullptr);
    EXPECT_EQ(selected_field->start, 6);
    EXPECT_EQ(selected_field->length, 6);
    std::string expected = std::string(6, '.') + std::string(6 * 3, '.') + std::string(2 * 3 + 1, 'B') +
                           std::string(4 * 3, 'B') + std::string(4 * 3 + 2, '.') + std::string(6, '.') +
                           std::string(2 + 1, 'B') + std::string(4, 'B') + std::string(5, '.');
    EXPECT_EQ(fonts_of_line(first->byte_view, 0), expected);
    EXPECT_EQ(fonts_of_line(byte_view_widget, 0), std::string(75, '.'));
    EXPECT_EQ(fonts_of_line(packet_windows[1]->byte_view, 0), std::string(75, '.'));

    gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(first->tree_view)));
    gui_process_events();
    EXPECT_EQ(selected_field, nullptr);
    EXPECT_EQ(fonts_of_line(first->byte_view, 0), std::string(75, '.'));

    // Closing the window whose field is selected leaves no selected field behind.
    select_tree_row(first->tree_view, "Source: 00:11:22:33:44:55");
    ASSERT_NE(selected_field, nullptr);
    gtk_widget_destroy(first->window);
    gui_process_events();
    EXPECT_EQ(selected_field, nullptr);
    ASSERT_EQ(packet_windows.size(), 1u);
    packet_windows_destroy_all();
}

TEST(PacketWindow, ViewSettingsReachOpenWindows)
{
    open_window_on_row(0);
    ASSERT_EQ(packet_windows.size(), 1u);
    GtkWidget *tree = packet_windows[0]->tree_view;
    tree_views_set_line_style_all(0);
    EXPECT_FALSE(gtk_tree_view_get_enable_tree_lines(GTK_TREE_VIEW(tree)));
    tree_views_set_line_style_all(1);
    EXPECT_TRUE(gtk_tree_view_get_enable_tree_lines(GTK_TREE_VIEW(tree)));
    tree_views_set_expander_style_all(0);
    EXPECT_FALSE(gtk_tree_view_get_show_expanders(GTK_TREE_VIEW(tree)));
    tree_views_set_expander_style_all(1);
    EXPECT_TRUE(gtk_tree_view_get_show_expanders(GTK_TREE_VIEW(tree)));
    tree_views_set_browse_all(FALSE);
    EXPECT_EQ(gtk_tree_selection_get_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(tree))), GTK_SELECTION_BROWSE);
    tree_views_set_browse_all(TRUE);
    EXPECT_EQ(gtk_tree_selection_get_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(tree))), GTK_SELECTION_SINGLE);
    packet_windows_destroy_all();
}

TEST(PacketWindow, ClosingTheFileClosesEveryWindow)
{
    open_window_on_row(0);
    open_window_on_row(2);
    ASSERT_EQ(packet_windows.size(), 2u);
    std::vector<std::string> titles;
    for (packet_window *record : packet_windows)
        titles.push_back(gtk_window_get_title(GTK_WINDOW(record->window)));
    file_close(&cf);
    gui_process_events();
    EXPECT_TRUE(packet_windows.empty());
    for (const std::string &title : titles)
        EXPECT_TRUE(gui_windows_titled(title.c_str()).empty()) << title;
}

// The sample again after a test that closed it.
void reopen_sample()
{
    if (cf.file_name)
        return;
    ASSERT_EQ(file_open(ORVANDEL_SOURCE_DIR "/samples/sample.pcap", FALSE, &cf), 0);
    ASSERT_EQ(file_read_all(&cf), 0);
    gui_process_events();
}

// A field selected in a packet window stays the selected field while the main window selects other
// packets: it belongs to the window's own tree, which lives on.
TEST(PacketWindow, ItsSelectedFieldOutlivesSelectionsInTheMainWindow)
{
    reopen_sample();
    open_window_on_row(2);
    ASSERT_EQ(packet_windows.size(), 1u);
    packet_window *record = packet_windows[0];
    select_tree_row(record->tree_view, "Internet Protocol");
    field_info *field = selected_field;
    ASSERT_NE(field, nullptr);
    click_row(0);
    click_row(4);
    EXPECT_EQ(selected_field, field);
    // A field of the main window's tree goes with that tree.
    select_tree_row(proto_tree_widget, "Internet Protocol");
    ASSERT_NE(selected_field, field);
    click_row(3);
    EXPECT_EQ(selected_field, nullptr);
    // Unselecting in the packet window forgets only the window's own field.
    select_tree_row(record->tree_view, "Internet Protocol");
    select_tree_row(proto_tree_widget, "Internet Protocol");
    field_info *main_field = selected_field;
    gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(record->tree_view)));
    gui_process_events();
    EXPECT_EQ(selected_field, main_field);
    packet_windows_destroy_all();
}

// The scrollbar side reaches the packet windows opened before the change, and no scrollbar floats
// over the content, where it would have no side.
TEST(PacketWindow, ScrollbarSideReachesOpenWindows)
{
    reopen_sample();
    open_window_on_row(0);
    ASSERT_EQ(packet_windows.size(), 1u);
    packet_window *record = packet_windows[0];
    for (int on_right : {0, 1}) {
        scrolled_windows_place_all(on_right);
        GtkCornerType corner = on_right ? GTK_CORNER_TOP_LEFT : GTK_CORNER_TOP_RIGHT;
        for (GtkWidget *w : {record->tree_scrolled_window,
                             record->byte_scrolled_window,
                             gtk_widget_get_parent(proto_tree_widget),
                             gtk_widget_get_parent(byte_view_widget),
                             gtk_widget_get_parent(pkt_list_widget)}) {
            EXPECT_EQ(gtk_scrolled_window_get_placement(GTK_SCROLLED_WINDOW(w)), corner) << on_right;
            EXPECT_FALSE(gtk_scrolled_window_get_overlay_scrolling(GTK_SCROLLED_WINDOW(w)));
        }
    }
    // Once closed, its scrolled windows are no longer in the list.
    GtkWidget *tree_window = record->tree_scrolled_window;
    g_object_ref(tree_window);
    packet_windows_destroy_all();
    scrolled_windows_place_all(0);
    EXPECT_EQ(gtk_scrolled_window_get_placement(GTK_SCROLLED_WINDOW(tree_window)), GTK_CORNER_TOP_LEFT);
    g_object_unref(tree_window);
    scrolled_windows_place_all(1);
}

// "Browses": the cursor keys move the bar and select nothing; "Selects": the selection follows.
TEST(PacketWindow, BrowsingMovesTheBarWithoutSelecting)
{
    reopen_sample();
    open_window_on_row(0);
    GtkWidget *tree = packet_windows[0]->tree_view;
    GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(tree));
    auto selected_row = [&] {
        GtkTreeModel *model = nullptr;
        GtkTreeIter iter;
        if (!gtk_tree_selection_get_selected(selection, &model, &iter))
            return std::string("<none>");
        return label_of(model, &iter);
    };
    auto cursor_row = [&] {
        GtkTreePath *path = nullptr;
        gtk_tree_view_get_cursor(GTK_TREE_VIEW(tree), &path, nullptr);
        GtkTreeIter iter;
        GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(tree));
        std::string label = path && gtk_tree_model_get_iter(model, &iter, path) ? label_of(model, &iter) : "<none>";
        gtk_tree_path_free(path);
        return label;
    };
    gtk_window_present(GTK_WINDOW(packet_windows[0]->window));
    gtk_widget_grab_focus(tree);
    gui_process_events();

    tree_views_set_browse_all(TRUE);
    gtk_tree_view_collapse_all(GTK_TREE_VIEW(tree));
    GtkTreePath *first = gtk_tree_path_new_first();
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(tree), first, nullptr, FALSE);
    gtk_tree_path_free(first);
    gui_process_events();
    gui_send_key(packet_windows[0]->window, GDK_KEY_Down);
    gui_process_events();
    EXPECT_EQ(cursor_row(), "Ethernet II");
    EXPECT_EQ(selected_row().rfind("Frame 1 ", 0), 0u) << selected_row();
    // The space bar selects the row under the bar.
    gui_send_key(packet_windows[0]->window, GDK_KEY_space);
    gui_process_events();
    EXPECT_EQ(selected_row(), "Ethernet II");

    tree_views_set_browse_all(FALSE);
    gui_send_key(packet_windows[0]->window, GDK_KEY_Down);
    gui_process_events();
    EXPECT_EQ(selected_row().rfind("Address Resolution Protocol", 0), 0u) << selected_row();
    tree_views_set_browse_all(TRUE);
    packet_windows_destroy_all();
}

// The title takes whole cell texts while they fit below 999 characters, and passes over one that
// does not fit for the next.
TEST(PacketWindow, TitlesAreCutBelow999CharactersAtWholeCells)
{
    reopen_sample();
    const int columns = packet_list_model_text_columns(packet_list_model());
    ASSERT_GE(columns, 3);
    const std::string wide(900, 'w'), wider(990, 'x');
    packet_list_set_text(0, columns - 2, wide.c_str());
    packet_list_set_text(0, columns - 1, wider.c_str());
    open_window_on_row(0);
    ASSERT_EQ(packet_windows.size(), 1u);
    std::string title = gtk_window_get_title(GTK_WINDOW(packet_windows[0]->window));
    EXPECT_LT(title.size(), 999u);
    EXPECT_NE(title.find(wide + " "), std::string::npos);
    EXPECT_EQ(title.find('x'), std::string::npos);
    EXPECT_EQ(title.back(), ' ');
    std::string expected;
    for (int column = 0; column < columns - 1; column++)
        expected += std::string(packet_list_model_text(packet_list_model(), 0, column)) + " ";
    EXPECT_EQ(title, expected);
    packet_windows_destroy_all();
}

}  // namespace
