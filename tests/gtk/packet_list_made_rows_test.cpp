// Rows appended to the packet list's model without texts: made by the text maker when asked for and kept
// while in view, texts set into them kept apart until made anew, and the longest texts told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "packet-list-model.h"

namespace {

struct made_rows {
    PacketListModel *model = packet_list_model_new(2);
    int made = 0;        // rows the maker was asked for
    bool fails = false;  // the maker cannot make texts now
    std::vector<int> longer;
    std::string texts[2];

    made_rows()
    {
        packet_list_model_set_text_maker(model, maker, this);
        packet_list_model_on_longer_text(model, longer_cb, this);
    }
    ~made_rows() { g_object_unref(model); }

    // Row n (its frame pointer is n + 1) reads "n" and "info n" (longer for row 7).
    static gboolean maker(frame_data *frame, const char **out, gpointer data)
    {
        auto *self = static_cast<made_rows *>(data);
        if (self->fails)
            return FALSE;
        self->made++;
        long n = reinterpret_cast<long>(frame) - 1;
        self->texts[0] = std::to_string(n);
        self->texts[1] = n == 7 ? "the longest info of all" : "info " + std::to_string(n);
        out[0] = self->texts[0].c_str();
        out[1] = self->texts[1].c_str();
        return TRUE;
    }
    static void longer_cb(int column, gpointer data) { static_cast<made_rows *>(data)->longer.push_back(column); }

    void append(int rows)
    {
        const GdkRGBA white = {1, 1, 1, 1}, black = {0, 0, 0, 1};
        for (int i = 0; i < rows; i++)
            packet_list_model_append(model, nullptr, &black, &white, reinterpret_cast<frame_data *>(i + 1L));
    }
    std::string cell(int row, int column)
    {
        GtkTreeIter iter;
        if (!gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(model), &iter, nullptr, row))
            return "<no row>";
        char *text = nullptr;
        gtk_tree_model_get(GTK_TREE_MODEL(model), &iter, column, &text, -1);
        std::string result = text ? text : "<null>";
        g_free(text);
        return result;
    }
};

TEST(PacketListMadeRows, TextsAreMadeWhenAskedForAndKeptWhileInView)
{
    made_rows m;
    m.append(1000);
    EXPECT_EQ(m.made, 0);
    EXPECT_TRUE(packet_list_model_has_made_rows(m.model));
    EXPECT_EQ(packet_list_model_longest_text(m.model, 1), nullptr);
    // Twenty rows in view, each asked for cell by cell and drawn again: each made once.
    for (int pass = 0; pass < 3; pass++)
        for (int row = 500; row < 520; row++)
            for (int column = 0; column < 2; column++)
                EXPECT_EQ(m.cell(row, column), column ? "info " + std::to_string(row) : std::to_string(row));
    EXPECT_EQ(m.made, 20);
    EXPECT_STREQ(packet_list_model_text(m.model, 3, 1), "info 3");
    EXPECT_EQ(m.made, 21);
}

TEST(PacketListMadeRows, TheLongestTextsMadeAreToldAndKept)
{
    made_rows m;
    m.append(10);
    m.cell(2, 0);
    EXPECT_STREQ(packet_list_model_longest_text(m.model, 1), "info 2");
    m.longer.clear();
    m.cell(7, 0);
    EXPECT_STREQ(packet_list_model_longest_text(m.model, 1), "the longest info of all");
    EXPECT_EQ(m.longer, (std::vector<int>{1}));
    // Quiet (detached from its view) the model tells nothing.
    packet_list_model_set_quiet(m.model, TRUE);
    m.longer.clear();
    packet_list_model_set_text(m.model, 4, 0, "a much longer number");
    EXPECT_TRUE(m.longer.empty());
    EXPECT_STREQ(packet_list_model_longest_text(m.model, 0), "a much longer number");
}

TEST(PacketListMadeRows, TextsSetStayUntilTheRowsAreMadeAnew)
{
    made_rows m;
    m.append(10);
    EXPECT_EQ(m.cell(5, 1), "info 5");
    packet_list_model_set_text(m.model, 5, 1, "set \xff by hand");
    std::string set = m.cell(5, 1);
    EXPECT_TRUE(g_utf8_validate(set.c_str(), -1, nullptr));
    EXPECT_EQ(set.rfind("set ", 0), 0u);
    EXPECT_EQ(m.cell(5, 0), "5");
    packet_list_model_remake_texts(m.model);
    EXPECT_EQ(m.cell(5, 1), "info 5");
}

TEST(PacketListMadeRows, TextsThatCannotBeMadeNowAreAskedForAgain)
{
    made_rows m;
    m.append(3);
    m.fails = true;
    EXPECT_EQ(m.cell(1, 0), "");
    m.fails = false;
    EXPECT_EQ(m.cell(1, 0), "1");
    // Rows with texts of their own and without live side by side; clearing forgets both.
    const char *texts[] = {"kept", "as given"};
    const GdkRGBA white = {1, 1, 1, 1};
    packet_list_model_append(m.model, const_cast<char *const *>(texts), &white, &white, nullptr);
    EXPECT_EQ(m.cell(3, 1), "as given");
    packet_list_model_clear(m.model);
    EXPECT_FALSE(packet_list_model_has_made_rows(m.model));
    m.append(1);
    EXPECT_EQ(m.cell(0, 1), "info 0");
}

}  // namespace
