// The byte view's layout, characters, highlight and scrolling, and the tree view's hidden items, on the main
// window's own widgets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dfilter.h"
#include "file-ops.h"
#include "gui-fixture.h"
#include "main-window.h"
#include "packet.h"
#include "tree-view.h"

namespace {

std::string view_text()
{
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(byte_view_widget));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    char *text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    std::string result = text;
    g_free(text);
    return result;
}

std::vector<uint8_t> counting(size_t n, uint8_t first = 0)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; i++)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

// Where the byte view is scrolled to once it has drawn: layout and scrolling wait for the next
// frames of the window, so the main loop runs a little while.
double scrolled_to()
{
    GtkWidget *window = gtk_widget_get_parent(byte_view_widget);
    gint64 until = g_get_monotonic_time() + 300 * 1000;
    while (g_get_monotonic_time() < until) {
        gui_process_events();
        g_usleep(5000);
    }
    return gtk_adjustment_get_value(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(window)));
}

TEST(ByteView, LinesOfSeventyFiveCharacters)
{
    auto bytes = counting(20);
    byte_view_draw(byte_view_widget, bytes.data(), 20, -1, -1, 0);
    EXPECT_EQ(view_text(),
              "0000  00 01 02 03 04 05 06 07  08 09 0a 0b 0c 0d 0e 0f   ........ ........ \n"
              "0010  10 11 12 13" +
                  std::string(40, ' ') + "...." + std::string(14, ' ') + "\n");
    byte_view_draw(byte_view_widget, bytes.data(), 0, -1, -1, 0);
    EXPECT_EQ(view_text(), "");
}

TEST(ByteView, PrintableCharactersOnlyAndEbcdicConverted)
{
    const uint8_t plain[] = {0x1f, 0x20, 0x41, 0x7e, 0x7f, 0x80, 0xff, 0x61};
    byte_view_draw(byte_view_widget, plain, sizeof plain, -1, -1, 0);
    EXPECT_EQ(view_text().substr(57, 9), ". A~...a ");
    // "Hi" in EBCDIC: the hex column keeps the raw bytes.
    const uint8_t ebcdic[] = {0xc8, 0x89, 0x40, 0xff};
    byte_view_draw(byte_view_widget, ebcdic, sizeof ebcdic, -1, -1, 1);
    std::string text = view_text();
    EXPECT_EQ(text.substr(6, 12), "c8 89 40 ff ");
    EXPECT_EQ(text.substr(57, 4), "Hi .");
}

TEST(ByteView, ScrollsToTheLineOfTheFieldsFirstByte)
{
    auto bytes = counting(16 * 40);
    byte_view_draw(byte_view_widget, bytes.data(), 16 * 40, 0, 4, 0);
    EXPECT_EQ(scrolled_to(), 0.0);
    byte_view_draw(byte_view_widget, bytes.data(), 16 * 40, 37, 4, 0);
    double two_lines = scrolled_to();

    EXPECT_GT(two_lines, 0.0);
    byte_view_draw(byte_view_widget, bytes.data(), 16 * 40, 16 * 20 + 3, 0, 0);
    // A field of length 0 highlights nothing but still scrolls to its line, ten times as far.
    EXPECT_NEAR(scrolled_to(), two_lines * 10, two_lines);
    byte_view_draw(byte_view_widget, bytes.data(), 16 * 40, -1, -1, 0);
    EXPECT_EQ(scrolled_to(), 0.0);
}

TEST(ByteView, AnEncodingOtherThanPlainOrEbcdicIsAnInternalError)
{
    const uint8_t bytes[] = {1, 2, 3};
    EXPECT_DEATH(byte_view_draw(byte_view_widget, bytes, 3, -1, -1, 2), "should not be reached");
}

TEST(TreeView, HiddenItemsAndTheirChildrenAreLeftOut)
{
    int number = dfilter_lookup_abbrev("frame.number");
    ASSERT_GE(number, 0);
    proto_labels_wanted = TRUE;
    proto_node *tree = proto_tree_new();
    proto_tree_add_text(tree, 0, 1, "shown");
    proto_node *hidden = proto_tree_add_hidden_item(tree, number, 0, 0, 7u);
    proto_tree_add_text(hidden, 0, 1, "below a hidden item");
    proto_tree_add_item(tree, number, 0, 0, 8u);  // no label of its own: made from its value
    // An item made while labels were not wanted is not shown either.
    proto_labels_wanted = FALSE;
    proto_tree_add_text(tree, 0, 1, "made without labels");
    proto_labels_wanted = TRUE;

    file_unselect(&cf);
    proto_tree_view_fill(tree, proto_tree_widget);
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(proto_tree_widget));
    std::vector<std::string> labels;
    GtkTreeIter iter;
    for (bool more = gtk_tree_model_iter_children(model, &iter, nullptr); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
        char *label = nullptr;
        gtk_tree_model_get(model, &iter, TREE_VIEW_COL_LABEL, &label, -1);
        labels.emplace_back(label);
        g_free(label);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"shown", "Frame Number: 8"}));
    // The view lets go of the tree before it is released.
    tree_view_clear(proto_tree_widget);
    proto_tree_release(tree);
}

TEST(TreeView, AnExpandedRowWithoutAFieldIsAnInternalError)
{
    file_unselect(&cf);
    GtkTreeStore *store = GTK_TREE_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(proto_tree_widget)));
    // The notifications are attached by the first fill.
    proto_node *empty = proto_tree_new();
    proto_tree_view_fill(empty, proto_tree_widget);
    proto_tree_release(empty);
    GtkTreeIter parent, child;
    gtk_tree_store_insert_with_values(
        store, &parent, nullptr, -1, TREE_VIEW_COL_LABEL, "no field", TREE_VIEW_COL_FIELD, nullptr, -1);
    gtk_tree_store_insert_with_values(store, &child, &parent, -1, TREE_VIEW_COL_LABEL, "child", -1);
    GtkTreePath *path = gtk_tree_path_new_from_indices(0, -1);
    EXPECT_DEATH(gtk_tree_view_expand_row(GTK_TREE_VIEW(proto_tree_widget), path, FALSE),
                 "assertion failed: \\(finfo\\)");
    gtk_tree_path_free(path);
    tree_view_clear(proto_tree_widget);
}

}  // namespace
