// The Display menu's view commands on a capture opened with -r: Match Selected from the main tree view
// and from a packet window, its warning without a field, and Collapse/Expand All.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file-ops.h"
#include "file.h"
#include "gui-fixture.h"
#include "main-window.h"
#include "menus.h"
#include "packet-win.h"
#include "tree-view.h"
#include "ui-calls.h"
#include "view.h"

namespace {

const bool registered = [] {
    gui_register_start({{"-n", "-r", ORVANDEL_SOURCE_DIR "/samples/sample.pcap"}, {}});
    return true;
}();

GtkTreeModel *list_model()
{
    return gtk_tree_view_get_model(GTK_TREE_VIEW(pkt_list_widget));
}

// The frame numbers of the rows the packet list shows.
std::vector<std::string> shown_frames()
{
    std::vector<std::string> numbers;
    GtkTreeIter iter;
    for (bool more = gtk_tree_model_get_iter_first(list_model(), &iter); more;
         more = gtk_tree_model_iter_next(list_model(), &iter)) {
        char *text = nullptr;
        gtk_tree_model_get(list_model(), &iter, 0, &text, -1);
        numbers.push_back(text ? text : "");
        g_free(text);
    }
    return numbers;
}

void click_row(int row)
{
    GtkTreePath *path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(pkt_list_widget)), path);
    gtk_tree_path_free(path);
    gui_process_events();
}

std::string label_of(GtkWidget *tree, GtkTreeIter *iter)
{
    char *text = nullptr;
    gtk_tree_model_get(gtk_tree_view_get_model(GTK_TREE_VIEW(tree)), iter, TREE_VIEW_COL_LABEL, &text, -1);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

// The path of the first row whose label starts with the text, depth first.
GtkTreePath *find_row(GtkWidget *tree, const std::string &prefix, GtkTreeIter *parent = nullptr)
{
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(tree));
    GtkTreeIter iter;
    if (!gtk_tree_model_iter_children(model, &iter, parent))
        return nullptr;
    do {
        if (label_of(tree, &iter).rfind(prefix, 0) == 0)
            return gtk_tree_model_get_path(model, &iter);
        if (GtkTreePath *found = find_row(tree, prefix, &iter))
            return found;
    } while (gtk_tree_model_iter_next(model, &iter));
    return nullptr;
}

void select_tree_row(GtkWidget *tree, const std::string &prefix)
{
    GtkTreePath *path = find_row(tree, prefix);
    ASSERT_NE(path, nullptr) << prefix;
    gtk_tree_view_expand_to_path(GTK_TREE_VIEW(tree), path);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(tree)), path);
    gtk_tree_path_free(path);
    gui_process_events();
}

bool row_expanded(const std::string &prefix)
{
    GtkTreePath *path = find_row(proto_tree_widget, prefix);
    if (!path)
        return false;
    bool expanded = gtk_tree_view_row_expanded(GTK_TREE_VIEW(proto_tree_widget), path);
    gtk_tree_path_free(path);
    return expanded;
}

GtkWidget *filter_entry()
{
    return static_cast<GtkWidget *>(
        g_object_get_data(G_OBJECT(menus_bar_item("/Display/Match Selected")), "display_filter_entry"));
}

std::string filter_text()
{
    return gtk_entry_get_text(GTK_ENTRY(filter_entry()));
}

void activate(GtkWidget *item)
{
    ASSERT_NE(item, nullptr);
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
    gui_process_events();
}

class ViewCommands : public ::testing::Test {
protected:
    void TearDown() override
    {
        packet_windows_destroy_all();
        gui_destroy_windows_titled("Orvandel: Warning");
        gtk_entry_set_text(GTK_ENTRY(filter_entry()), "");
        g_signal_emit_by_name(filter_entry(), "activate");
        gui_process_events();
    }
};

struct match_case {
    int row;                          // packet-list row, all rows shown
    const char *field;                // start of the tree row's label
    const char *text;                 // the filter Match Selected builds
    std::vector<std::string> frames;  // what it then shows
};

TEST_F(ViewCommands, MatchSelectedFiltersOnTheSelectedField)
{
    const match_case cases[] = {
        {4, "Source port: 1026", "tcp.srcport == 1026", {"5", "7", "8", "11"}},
        {2, "Source: 192.168.1.10", "ip.src == 192.168.1.10", {"3", "5", "7", "8", "11", "13", "15"}},
        // A clear flag matches its negation, which every non-TCP frame passes too.
        {6,
         ".... ..0. = Syn: Not set",
         "!tcp.flags.syn",
         {"1", "2", "3", "4", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18", "20", "21", "22"}},
        // A protocol item compares all of its bytes where it starts.
        {2, "Internet Protocol", "frame[14] == 45:00:00:3d:01:01:40:00:40:11:b6:53:c0:a8:01:0a:c0:a8:01:01", {"3"}},
    };
    for (const match_case &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(shown_frames().size(), 22u);
        click_row(c.row);
        select_tree_row(proto_tree_widget, c.field);
        ASSERT_NE(selected_field, nullptr);
        activate(menus_bar_item("/Display/Match Selected"));
        EXPECT_EQ(filter_text(), c.text);
        EXPECT_EQ(shown_frames(), c.frames);
        EXPECT_TRUE(gui_windows_titled("Orvandel: Warning").empty());
        TearDown();
    }
}

TEST_F(ViewCommands, TheTreePopupMatchesIntoTheFilterBarToo)
{
    click_row(4);
    select_tree_row(proto_tree_widget, "Destination port: 80");
    activate(menus_popup_item(1, "/Match Selected"));
    EXPECT_EQ(filter_text(), "tcp.dstport == 80");
    EXPECT_EQ(shown_frames(), (std::vector<std::string>{"5", "7", "8", "11"}));
}

TEST_F(ViewCommands, APacketWindowsFieldIsMatchedWithThatWindowsBytes)
{
    click_row(2);
    packet_window_menu_cb(nullptr, nullptr, 0);
    gui_process_events();
    ASSERT_EQ(packet_windows.size(), 1u);
    // The main window moves on to an ARP frame; the packet window's field comes from frame 3.
    click_row(0);
    select_tree_row(packet_windows[0]->tree_view, "Internet Protocol");
    ASSERT_NE(selected_field, nullptr);
    activate(menus_bar_item("/Display/Match Selected"));
    EXPECT_EQ(filter_text(), "frame[14] == 45:00:00:3d:01:01:40:00:40:11:b6:53:c0:a8:01:0a:c0:a8:01:01");
    EXPECT_EQ(shown_frames(), (std::vector<std::string>{"3"}));
}

TEST_F(ViewCommands, WithoutASelectedFieldNothingChanges)
{
    click_row(1);
    ASSERT_EQ(selected_field, nullptr);
    gtk_entry_set_text(GTK_ENTRY(filter_entry()), "arp");
    g_signal_emit_by_name(filter_entry(), "activate");
    gui_process_events();
    ASSERT_EQ(shown_frames().size(), 2u);
    activate(menus_bar_item("/Display/Match Selected"));
    std::vector<GtkWidget *> boxes = gui_windows_titled("Orvandel: Warning");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(gui_label_texts(boxes[0]).at(0),
              "Error determining selected bytes.  Please make\n"
              "sure you have selected a field within the tree\n"
              "view to be matched.");
    EXPECT_EQ(filter_text(), "arp");
    EXPECT_EQ(shown_frames().size(), 2u);
}

TEST_F(ViewCommands, CollapseAndExpandAll)
{
    click_row(4);
    activate(menus_bar_item("/Display/Expand All"));
    EXPECT_TRUE(row_expanded("Internet Protocol"));
    EXPECT_TRUE(row_expanded("Transmission Control Protocol"));
    activate(menus_bar_item("/Display/Collapse All"));
    EXPECT_FALSE(row_expanded("Internet Protocol"));
    EXPECT_FALSE(row_expanded("Transmission Control Protocol"));
    // Without a selected frame there is no tree to act on.
    file_unselect(&cf);
    activate(menus_bar_item("/Display/Expand All"));
    EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(proto_tree_widget)), nullptr), 0);
}

// A field of no length gives "frame[%d] == " alone, which the compiler refuses: its message is
// shown and the filter in force stays.
TEST_F(ViewCommands, AFieldOfNoLengthIsRefusedAndTheFilterStays)
{
    gtk_entry_set_text(GTK_ENTRY(filter_entry()), "ip");
    g_signal_emit_by_name(filter_entry(), "activate");
    gui_process_events();
    std::vector<std::string> shown = shown_frames();
    click_row(2);
    select_tree_row(proto_tree_widget, "Internet Protocol");
    ASSERT_NE(selected_field, nullptr);
    int length = selected_field->length;
    selected_field->length = 0;
    activate(menus_bar_item("/Display/Match Selected"));
    selected_field->length = length;
    std::string warning = gui_take_warning();
    EXPECT_FALSE(warning.empty());
    EXPECT_EQ(warning.find("Error determining selected bytes"), std::string::npos) << warning;
    EXPECT_EQ(filter_text(), "frame[14] == ");
    EXPECT_STREQ(cf.display_filter_text, "ip");
    EXPECT_EQ(shown_frames(), shown);
}

}  // namespace
