// The packet list's model through GtkTreeModel: rows, texts made valid, colours, rewrites, longest texts, clearing.
#include <gtest/gtest.h>

#include <string>

#include "packet-list-model.h"

namespace {

struct model_holder {
    PacketListModel *model = packet_list_model_new(3);
    ~model_holder() { g_object_unref(model); }
    GtkTreeModel *tree() const { return GTK_TREE_MODEL(model); }
};

std::string cell(GtkTreeModel *model, int row, int column)
{
    GtkTreeIter iter;
    if (!gtk_tree_model_iter_nth_child(model, &iter, nullptr, row))
        return "<no row>";
    char *text = nullptr;
    gtk_tree_model_get(model, &iter, column, &text, -1);
    std::string result = text ? text : "<null>";
    g_free(text);
    return result;
}

int append(PacketListModel *model, const char *a, const char *b, const char *c, const GdkRGBA &fg, const GdkRGBA &bg,
           frame_data *frame = nullptr)
{
    const char *texts[] = {a, b, c};
    return packet_list_model_append(model, const_cast<char *const *>(texts), &fg, &bg, frame);
}

const GdkRGBA black = {0, 0, 0, 1}, white = {1, 1, 1, 1}, red = {1, 0, 0, 1};

TEST(PacketListModel, ColumnsRowsAndValues)
{
    model_holder m;
    ASSERT_EQ(gtk_tree_model_get_n_columns(m.tree()), 6);
    EXPECT_EQ(gtk_tree_model_get_column_type(m.tree(), 2), G_TYPE_STRING);
    EXPECT_EQ(gtk_tree_model_get_column_type(m.tree(), 3), G_TYPE_POINTER);
    EXPECT_EQ(gtk_tree_model_get_column_type(m.tree(), 4), GDK_TYPE_RGBA);
    EXPECT_EQ(gtk_tree_model_get_column_type(m.tree(), 5), GDK_TYPE_RGBA);
    EXPECT_TRUE(gtk_tree_model_get_flags(m.tree()) & GTK_TREE_MODEL_LIST_ONLY);

    auto *frame = reinterpret_cast<frame_data *>(0x1234);
    EXPECT_EQ(append(m.model, "1", "", "first", black, white, frame), 0);
    EXPECT_EQ(append(m.model, "2", nullptr, "second", white, red), 1);
    EXPECT_EQ(gtk_tree_model_iter_n_children(m.tree(), nullptr), 2);
    EXPECT_EQ(cell(m.tree(), 0, 2), "first");
    EXPECT_EQ(cell(m.tree(), 1, 1), "");
    EXPECT_EQ(cell(m.tree(), 2, 0), "<no row>");

    GtkTreeIter iter;
    ASSERT_TRUE(gtk_tree_model_get_iter_first(m.tree(), &iter));
    gpointer stored = nullptr;
    GdkRGBA *bg = nullptr;
    gtk_tree_model_get(m.tree(), &iter, 3, &stored, 5, &bg, -1);
    EXPECT_EQ(stored, frame);
    ASSERT_NE(bg, nullptr);
    EXPECT_TRUE(gdk_rgba_equal(bg, &white));
    gdk_rgba_free(bg);
    ASSERT_TRUE(gtk_tree_model_iter_next(m.tree(), &iter));
    GtkTreePath *path = gtk_tree_model_get_path(m.tree(), &iter);
    EXPECT_EQ(gtk_tree_path_get_indices(path)[0], 1);
    gtk_tree_path_free(path);
    EXPECT_FALSE(gtk_tree_model_iter_next(m.tree(), &iter));
    EXPECT_FALSE(gtk_tree_model_iter_has_child(m.tree(), &iter));
}

TEST(PacketListModel, TextsAreValidUtf8)
{
    model_holder m;
    append(m.model, "ok", "caf\xc3\xa9", "bad \xff\xfe bytes", black, white);
    EXPECT_EQ(cell(m.tree(), 0, 1), "caf\xc3\xa9");
    std::string fixed = cell(m.tree(), 0, 2);
    EXPECT_TRUE(g_utf8_validate(fixed.c_str(), -1, nullptr));
    EXPECT_EQ(fixed.rfind("bad ", 0), 0u);
}

TEST(PacketListModel, RewrittenTextsAndTheLongestOfEachColumn)
{
    model_holder m;
    for (int i = 0; i < 5000; i++)
        append(m.model,
               std::to_string(i).c_str(),
               "0.000000",
               i == 1234 ? "the longest info of all" : "info",
               black,
               white);
    EXPECT_STREQ(packet_list_model_longest_text(m.model, 0), "1000");
    EXPECT_STREQ(packet_list_model_longest_text(m.model, 2), "the longest info of all");
    for (int i = 0; i < 5000; i++)
        packet_list_model_set_text(m.model, i, 1, "12:34:56.7890");
    EXPECT_EQ(cell(m.tree(), 4999, 1), "12:34:56.7890");
    EXPECT_EQ(cell(m.tree(), 4999, 2), "info");
    EXPECT_STREQ(packet_list_model_longest_text(m.model, 1), "12:34:56.7890");
    // Rewriting every row twice over leaves room to give back.
    for (int i = 0; i < 5000; i++)
        packet_list_model_set_text(m.model, i, 1, "1.000000");
    size_t before = packet_list_model_memory(m.model);
    packet_list_model_compact(m.model);
    EXPECT_LE(packet_list_model_memory(m.model), before);
    EXPECT_EQ(cell(m.tree(), 1234, 2), "the longest info of all");
    EXPECT_EQ(cell(m.tree(), 17, 1), "1.000000");
    EXPECT_EQ(cell(m.tree(), 17, 0), "17");
}

TEST(PacketListModel, ClearForgetsRowsAndOldIters)
{
    model_holder m;
    append(m.model, "1", "a", "b", black, white);
    GtkTreeIter iter;
    ASSERT_TRUE(gtk_tree_model_get_iter_first(m.tree(), &iter));
    int deleted = 0;
    g_signal_connect(m.model,
                     "row-deleted",
                     G_CALLBACK(+[](GtkTreeModel *, GtkTreePath *, gpointer n) { ++*static_cast<int *>(n); }),
                     &deleted);
    packet_list_model_clear(m.model);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(gtk_tree_model_iter_n_children(m.tree(), nullptr), 0);
    EXPECT_EQ(packet_list_model_longest_text(m.model, 0), nullptr);
    // While quiet nothing is told.
    packet_list_model_set_quiet(m.model, TRUE);
    int inserted = 0;
    g_signal_connect(
        m.model,
        "row-inserted",
        G_CALLBACK(+[](GtkTreeModel *, GtkTreePath *, GtkTreeIter *, gpointer n) { ++*static_cast<int *>(n); }),
        &inserted);
    append(m.model, "1", "a", "b", black, white);
    EXPECT_EQ(inserted, 0);
    packet_list_model_set_quiet(m.model, FALSE);
    append(m.model, "2", "a", "b", black, white);
    EXPECT_EQ(inserted, 1);
}

}  // namespace
