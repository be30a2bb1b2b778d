// The main window as start-up builds it: title, status, packet-list columns, view settings, filter bar, popups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "column.h"
#include "dfilter.h"
#include "file.h"
#include "fonts.h"
#include "gui-fixture.h"
#include "main-window.h"
#include "menus.h"

namespace {

// This program's start-up: its own columns and view preferences, and pane heights.
const bool registered = [] {
    gui_register_start({{"-P", "200", "-T", "90", "-B", "70"},
                        {{"preferences",
                          "column.format: \"No.\", \"%m\", \"Time\", \"%t\", \"Source\", \"%s\",\n"
                          "\t\"Protocol\", \"%p\", \"Length\", \"%L\", \"Info\", \"%i\"\n"
                          "gui.scrollbar_on_right: FALSE\n"
                          "gui.packet_list_sel_browse: TRUE\n"
                          "gui.protocol_tree_line_style: SOLID\n"
                          "gui.protocol_tree_expander_style: NONE\n"}}});
    return true;
}();

GtkWidget *filter_entry()
{
    return static_cast<GtkWidget *>(
        g_object_get_data(G_OBJECT(menus_bar_item("/File/Open...")), "display_filter_entry"));
}

std::vector<std::string> history()
{
    std::vector<std::string> items;
    auto *list = static_cast<GList *>(g_object_get_data(G_OBJECT(filter_entry()), "display_filter_list"));
    for (GList *l = list; l; l = l->next)
        items.emplace_back(static_cast<const char *>(l->data));
    return items;
}

int combo_rows()
{
    auto *combo = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(filter_entry()), "display_filter_combo"));
    return gtk_tree_model_iter_n_children(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)), nullptr);
}

void enter_filter(const char *text)
{
    gtk_entry_set_text(GTK_ENTRY(filter_entry()), text);
    g_signal_emit_by_name(filter_entry(), "activate");
    gui_process_events();
}

GtkWidget *scrolled_parent(GtkWidget *widget)
{
    return gtk_widget_get_parent(widget);
}

TEST(MainWindow, TitleStatusAndNames)
{
    ASSERT_NE(main_window_widget, nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(main_window_widget));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(main_window_widget)), "The Orvandel Network Analyzer");
    EXPECT_STREQ(gtk_widget_get_name(main_window_widget), "main window");
    EXPECT_STREQ(gtk_widget_get_name(pkt_list_widget), "packet list");
    std::vector<std::string> status = gui_label_texts(status_bar_widget);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0], " Ready to load or capture");
    int width = 0;
    gtk_widget_get_size_request(main_window_widget, &width, nullptr);
    EXPECT_EQ(width, 750);
}

TEST(MainWindow, PacketListColumnsFromThePreferences)
{
    const char *const titles[] = {"No.", "Time", "Source", "Protocol", "Length", "Info"};
    ASSERT_EQ(cf.columns.count, 6);
    ASSERT_EQ(gtk_tree_view_get_n_columns(GTK_TREE_VIEW(pkt_list_widget)), 6u);
    EXPECT_FALSE(gtk_tree_view_get_headers_clickable(GTK_TREE_VIEW(pkt_list_widget)));
    for (int i = 0; i < 6; i++) {
        GtkTreeViewColumn *column = gtk_tree_view_get_column(GTK_TREE_VIEW(pkt_list_widget), i);
        EXPECT_STREQ(gtk_tree_view_column_get_title(column), titles[i]);
        GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
        ASSERT_NE(cells, nullptr);
        float xalign = 0;
        g_object_get(cells->data, "xalign", &xalign, nullptr);
        g_list_free(cells);
        // Only the Number column is right-justified; only the address column has a fixed width.
        EXPECT_EQ(xalign, i == 0 ? 1.0f : 0.0f) << titles[i];
        EXPECT_EQ(gtk_tree_view_column_get_sizing(column),
                  i == 2 ? GTK_TREE_VIEW_COLUMN_FIXED : GTK_TREE_VIEW_COLUMN_AUTOSIZE)
            << titles[i];
        EXPECT_EQ(cf.columns.widths[i],
                  font_text_width(pkt_list_widget, medium_font, column_widest_sample(cf.columns.formats[i])));
    }
    GtkTreeViewColumn *source = gtk_tree_view_get_column(GTK_TREE_VIEW(pkt_list_widget), 2);
    EXPECT_GT(cf.columns.widths[2], cf.columns.widths[0]);
    EXPECT_GE(gtk_tree_view_column_get_fixed_width(source), cf.columns.widths[2]);

    EXPECT_EQ(cf.columns.formats[0], COLFMT_NUMBER);
    EXPECT_EQ(cf.columns.formats[5], COLFMT_INFO);
    // The Info column takes 4,095 characters, the others 255: filling them must stay inside.
    for (int i = 0; i < cf.columns.count; i++) {
        size_t room = cf.columns.formats[i] == COLFMT_INFO ? 4096 : 256;
        memset(cf.columns.texts[i], 'x', room - 1);
        cf.columns.texts[i][room - 1] = '\0';
        cf.columns.texts[i][0] = '\0';
    }

    // The model has a text per column, then the frame and its two colours.
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(pkt_list_widget));
    ASSERT_EQ(gtk_tree_model_get_n_columns(model), 9);
    EXPECT_EQ(packet_list_frame_column(), 6);
    EXPECT_EQ(gtk_tree_model_get_column_type(model, 5), G_TYPE_STRING);
    EXPECT_EQ(gtk_tree_model_get_column_type(model, packet_list_frame_column()), G_TYPE_POINTER);
    EXPECT_EQ(gtk_tree_model_get_column_type(model, packet_list_background_column()), GDK_TYPE_RGBA);
}

TEST(MainWindow, ViewSettingsAndHeights)
{
    GtkWidget *windows[] = {
        scrolled_parent(pkt_list_widget), scrolled_parent(proto_tree_widget), scrolled_parent(byte_view_widget)};
    const int heights[] = {200, 90, 70};
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(GTK_IS_SCROLLED_WINDOW(windows[i]));
        // Scrollbars on the left: the content sits at the top right.
        EXPECT_EQ(gtk_scrolled_window_get_placement(GTK_SCROLLED_WINDOW(windows[i])), GTK_CORNER_TOP_RIGHT);
        int height = 0;
        gtk_widget_get_size_request(windows[i], nullptr, &height);
        EXPECT_EQ(height, heights[i]);
    }
    EXPECT_EQ(gtk_tree_selection_get_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(pkt_list_widget))),
              GTK_SELECTION_SINGLE);
    EXPECT_EQ(gtk_tree_selection_get_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(proto_tree_widget))),
              GTK_SELECTION_BROWSE);
    EXPECT_TRUE(gtk_tree_view_get_enable_tree_lines(GTK_TREE_VIEW(proto_tree_widget)));
    EXPECT_FALSE(gtk_tree_view_get_show_expanders(GTK_TREE_VIEW(proto_tree_widget)));
    EXPECT_FALSE(gtk_tree_view_get_headers_visible(GTK_TREE_VIEW(proto_tree_widget)));
    EXPECT_FALSE(gtk_text_view_get_editable(GTK_TEXT_VIEW(byte_view_widget)));
    GtkPolicyType horizontal, vertical;
    gtk_scrolled_window_get_policy(GTK_SCROLLED_WINDOW(windows[2]), &horizontal, &vertical);
    EXPECT_EQ(horizontal, GTK_POLICY_NEVER);
    EXPECT_EQ(vertical, GTK_POLICY_ALWAYS);
}

TEST(MainWindow, FilterBarObjectData)
{
    GtkWidget *entry = filter_entry();
    ASSERT_TRUE(GTK_IS_ENTRY(entry));
    EXPECT_EQ(history(), std::vector<std::string>{""});
    EXPECT_EQ(combo_rows(), 1);
    for (const char *path : {"/File/Reload", "/Display/Match Selected", "/Tools/Follow TCP Stream"})
        EXPECT_EQ(g_object_get_data(G_OBJECT(menus_bar_item(path)), "display_filter_entry"), entry) << path;
    EXPECT_EQ(g_object_get_data(G_OBJECT(menus_bar_item("/Edit/Filters...")), "filter_te_ptr"), entry);
    // Popup items share the names of the bar's and get the same data.
    EXPECT_EQ(g_object_get_data(G_OBJECT(menus_popup_item(0, "/Match Selected")), "display_filter_entry"), entry);
    EXPECT_EQ(g_object_get_data(G_OBJECT(menus_popup_item(1, "/Filters...")), "filter_te_ptr"), entry);

    bool found_filter_button = false, found_reset = false;
    for (GtkWidget *button : gui_find_all(main_window_widget, GTK_TYPE_BUTTON)) {
        const char *label = gtk_button_get_label(GTK_BUTTON(button));
        if (g_strcmp0(label, "Filter:") == 0)
            found_filter_button = g_object_get_data(G_OBJECT(button), "filter_te_ptr") == entry;
        if (g_strcmp0(label, "Reset") == 0)
            found_reset = g_object_get_data(G_OBJECT(button), "display_filter_entry") == entry;
    }
    EXPECT_TRUE(found_filter_button);
    EXPECT_TRUE(found_reset);
}

TEST(MainWindow, FilterHistory)
{
    enter_filter("frame.number == 3");
    EXPECT_STREQ(cf.display_filter_text, "frame.number == 3");
    EXPECT_NE(cf.display_filter, nullptr);
    enter_filter("frame.number == 3");
    enter_filter("");
    EXPECT_EQ(cf.display_filter_text, nullptr);
    enter_filter("frame.pkt_len > 60");
    EXPECT_EQ(history(), (std::vector<std::string>{"", "frame.number == 3", "frame.pkt_len > 60"}));
    EXPECT_EQ(combo_rows(), 3);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(filter_entry())), "frame.pkt_len > 60");
    EXPECT_TRUE(gui_windows_titled("Orvandel: Warning").empty());

    // A filter that does not compile is shown and changes nothing.
    dfilter_program *probe = nullptr;
    ASSERT_NE(dfilter_build("frame.number ==", &probe), 0);
    std::string error = dfilter_error_text;
    enter_filter("frame.number ==");
    EXPECT_STREQ(cf.display_filter_text, "frame.pkt_len > 60");
    EXPECT_EQ(history().size(), 3u);
    EXPECT_EQ(combo_rows(), 3);
    std::vector<GtkWidget *> boxes = gui_windows_titled("Orvandel: Warning");
    ASSERT_EQ(boxes.size(), 1u);
    std::vector<std::string> texts = gui_label_texts(boxes[0]);
    EXPECT_NE(std::find(texts.begin(), texts.end(), error), texts.end());
    gui_destroy_windows_titled("Orvandel: Warning");
}

TEST(MainWindow, ResetShowsEveryFrame)
{
    enter_filter("frame");
    ASSERT_STREQ(cf.display_filter_text, "frame");
    for (GtkWidget *button : gui_find_all(main_window_widget, GTK_TYPE_BUTTON)) {
        if (g_strcmp0(gtk_button_get_label(GTK_BUTTON(button)), "Reset") == 0)
            gtk_button_clicked(GTK_BUTTON(button));
    }
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(filter_entry())), "");
    EXPECT_EQ(cf.display_filter_text, nullptr);
    EXPECT_EQ(cf.display_filter, nullptr);
}

struct popup_case {
    GtkWidget **widget;
    const char *menu_key;
    const char *other_key;
};

TEST(MainWindow, RightButtonPopsUpTheViewsMenu)
{
    const popup_case cases[] = {
        {&pkt_list_widget, "popup_menu_packet_list", "popup_menu_tree_view"},
        {&proto_tree_widget, "popup_menu_tree_view", "popup_menu_packet_list"},
    };
    for (const popup_case &c : cases) {
        GtkWidget *menu = menus_popup_menu(c.menu_key);
        GtkWidget *other = menus_popup_menu(c.other_key);
        ASSERT_NE(menu, nullptr);
        GdkWindow *bin = gtk_tree_view_get_bin_window(GTK_TREE_VIEW(*c.widget));
        ASSERT_NE(bin, nullptr);
        for (guint button : {1u, 2u}) {
            gui_send_button_press(bin, button);
            EXPECT_FALSE(gtk_widget_get_visible(menu)) << c.menu_key << " button " << button;
        }
        gui_send_button_press(bin, 3);
        EXPECT_TRUE(gtk_widget_get_visible(menu)) << c.menu_key;
        EXPECT_FALSE(gtk_widget_get_visible(other)) << c.menu_key;
        gtk_menu_popdown(GTK_MENU(menu));
        gui_process_events();
    }
    EXPECT_FALSE(popup_menu_button_press_cb(nullptr, nullptr));
}

}  // namespace
