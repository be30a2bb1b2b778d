// The preferences dialog and its GUI page: live choices, OK, Save, Cancel and closing by the window manager.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui-fixture.h"
#include "main-window.h"
#include "menus.h"
#include "prefs.h"
#include "view.h"

namespace {

const bool registered = [] {
    gui_register_start({{"-r", ORVANDEL_SOURCE_DIR "/samples/sample.pcap"}, {}});
    return true;
}();

const char title[] = "Orvandel: Preferences";

GtkWidget *open_dialog()
{
    return gui_open_from_menu("/Edit/Preferences...", title);
}

// The GUI page's option menus, in the order of its rows.
std::vector<GtkWidget *> gui_options(GtkWidget *window)
{
    GtkWidget *page = GTK_WIDGET(g_object_get_data(G_OBJECT(window), "gui_options_page"));
    EXPECT_NE(page, nullptr);
    std::vector<GtkWidget *> options = page ? gui_find_all(page, GTK_TYPE_COMBO_BOX) : std::vector<GtkWidget *>{};
    // The grid lists its children newest first: order them by row.
    auto row_of = [](GtkWidget *w) {
        int top = 0;
        gtk_container_child_get(GTK_CONTAINER(gtk_widget_get_parent(w)), w, "top-attach", &top, nullptr);
        return top;
    };
    std::sort(options.begin(), options.end(), [&](GtkWidget *a, GtkWidget *b) { return row_of(a) < row_of(b); });
    return options;
}

void choose(GtkWidget *window, int row, int value)
{
    gtk_combo_box_set_active(GTK_COMBO_BOX(gui_options(window).at(row)), value);
    gui_process_events();
}

std::string prefs_file()
{
    std::ifstream in(gui_home() + "/.orvandel/preferences");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

gboolean tree_lines()
{
    return gtk_tree_view_get_enable_tree_lines(GTK_TREE_VIEW(proto_tree_widget));
}

gboolean expanders()
{
    return gtk_tree_view_get_show_expanders(GTK_TREE_VIEW(proto_tree_widget));
}

struct PrefsDialog : testing::Test {
    void SetUp() override
    {
        prefs_set_defaults();
        user_prefs.gui_protocol_tree_line_style = 0;
        user_prefs.gui_protocol_tree_expander_style = 1;
        tree_views_set_line_style_all(user_prefs.gui_protocol_tree_line_style);
        tree_views_set_expander_style_all(user_prefs.gui_protocol_tree_expander_style);
        remove((gui_home() + "/.orvandel/preferences").c_str());
    }
    void TearDown() override { gui_destroy_windows_titled(title); }
};

}  // namespace

TEST_F(PrefsDialog, OneDialogWithItsPagesAndButtons)
{
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    gtk_menu_item_activate(GTK_MENU_ITEM(menus_bar_item("/Edit/Preferences...")));
    gui_process_events();
    EXPECT_EQ(gui_windows_titled(title).size(), 1u);
    std::vector<std::string> buttons = gui_button_labels(window);  // the pages' buttons come first
    ASSERT_GE(buttons.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(buttons.end() - 3, buttons.end()),
              (std::vector<std::string>{"OK", "Save", "Cancel"}));
    std::vector<std::string> labels = gui_label_texts(window);
    // Four pages in this order, each hung on the window under its key; the dialog opens on the first.
    GtkWidget *notebook = gui_find_all(window, GTK_TYPE_NOTEBOOK).at(0);
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook)), 0);
    const std::pair<const char *, const char *> tabs[] = {{"Printing", "printer_options_page"},
                                                          {"Columns", "column_options_page"},
                                                          {"TCP Streams", "tcp_stream_options_page"},
                                                          {"GUI", "gui_options_page"}};
    ASSERT_EQ(gtk_notebook_get_n_pages(GTK_NOTEBOOK(notebook)), 4);
    for (int i = 0; i < 4; i++) {
        GtkWidget *page = gtk_notebook_get_nth_page(GTK_NOTEBOOK(notebook), i);
        EXPECT_STREQ(gtk_notebook_get_tab_label_text(GTK_NOTEBOOK(notebook), page), tabs[i].first);
        EXPECT_EQ(gui_data_widget(window, tabs[i].second), page) << tabs[i].second;
    }
    for (const char *label : {"Set:",
                              "Vertical Scrollbar Placement:",
                              "Packet-list selection bar movement:",
                              "Protocol-tree selection bar movement:",
                              "Protocol-tree line style:",
                              "Protocol-tree expander style:"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
    std::vector<GtkWidget *> options = gui_options(window);
    ASSERT_EQ(options.size(), 5u);
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(options[3])), 0);
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(options[4])), 1);
}

TEST_F(PrefsDialog, ChoicesApplyLiveAndOkCommitsWithoutWriting)
{
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    choose(window, 3, 3);  // Tabbed
    choose(window, 4, 0);  // no expanders
    choose(window, 0, 0);  // scrollbar on the left
    EXPECT_TRUE(tree_lines());
    EXPECT_FALSE(expanders());
    EXPECT_EQ(user_prefs.gui_protocol_tree_line_style, 0);  // not yet committed
    gui_click_labelled(window, "OK");
    EXPECT_TRUE(gui_windows_titled(title).empty());
    EXPECT_EQ(user_prefs.gui_protocol_tree_line_style, 3);
    EXPECT_EQ(user_prefs.gui_protocol_tree_expander_style, 0);
    EXPECT_EQ(user_prefs.gui_scrollbar_on_right, 0);
    struct stat st;
    EXPECT_NE(stat((gui_home() + "/.orvandel/preferences").c_str(), &st), 0);
}

TEST_F(PrefsDialog, CancelRestoresTheViewsFromUserPrefs)
{
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    choose(window, 3, 3);
    choose(window, 4, 0);
    EXPECT_TRUE(tree_lines());
    gui_click_labelled(window, "Cancel");
    EXPECT_TRUE(gui_windows_titled(title).empty());
    EXPECT_FALSE(tree_lines());
    EXPECT_TRUE(expanders());
    EXPECT_EQ(user_prefs.gui_protocol_tree_line_style, 0);
    EXPECT_EQ(user_prefs.gui_protocol_tree_expander_style, 1);
}

TEST_F(PrefsDialog, SaveWritesTheFileAndALaterCancelKeepsTheSavedValues)
{
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    choose(window, 3, 2);  // Dotted
    gui_click_labelled(window, "Save");
    ASSERT_EQ(gui_windows_titled(title).size(), 1u);  // Save leaves it open
    EXPECT_EQ(user_prefs.gui_protocol_tree_line_style, 2);
    EXPECT_NE(prefs_file().find("gui.protocol_tree_line_style: DOTTED"), std::string::npos) << prefs_file();
    choose(window, 3, 0);
    EXPECT_FALSE(tree_lines());
    gui_click_labelled(window, "Cancel");
    EXPECT_TRUE(tree_lines());
    EXPECT_EQ(user_prefs.gui_protocol_tree_line_style, 2);
    EXPECT_NE(prefs_file().find("gui.protocol_tree_line_style: DOTTED"), std::string::npos);
}

TEST_F(PrefsDialog, SaveThatCannotWriteWarnsAndKeepsTheValues)
{
    std::string dir = gui_home() + "/.orvandel";
    std::string file = dir + "/preferences";
    ASSERT_EQ(mkdir(file.c_str(), 0700), 0);  // a directory where the file should be
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    choose(window, 4, 2);
    gui_click_labelled(window, "Save");
    rmdir(file.c_str());
    EXPECT_EQ(user_prefs.gui_protocol_tree_expander_style, 2);
    std::vector<GtkWidget *> boxes = gui_windows_titled("Orvandel: Warning");
    ASSERT_EQ(boxes.size(), 1u);
    std::vector<std::string> texts = gui_label_texts(boxes[0]);
    std::string expected = "Can't open preferences file\n\"" + file + "\": " + g_strerror(EISDIR) + ".";
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end());
    gui_destroy_windows_titled("Orvandel: Warning");
    EXPECT_EQ(gui_windows_titled(title).size(), 1u);
}

TEST_F(PrefsDialog, WindowManagerCloseKeepsLiveChoicesButNotUserPrefs)
{
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    choose(window, 4, 0);
    GdkEvent *event = gdk_event_new(GDK_DELETE);
    event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    gtk_main_do_event(event);
    gdk_event_free(event);
    gui_process_events();
    EXPECT_TRUE(gui_windows_titled(title).empty());
    EXPECT_FALSE(expanders());
    EXPECT_EQ(user_prefs.gui_protocol_tree_expander_style, 1);
    // A new dialog can be opened after the old one is gone.
    EXPECT_NE(open_dialog(), nullptr);
}

namespace {

// The TCP Streams page: picks the colour by its "Set:" item and sets it through the colour selection.
void set_stream_color(GtkWidget *window, int item, double red, double green, double blue)
{
    GtkWidget *page = GTK_WIDGET(g_object_get_data(G_OBJECT(window), "tcp_stream_options_page"));
    ASSERT_NE(page, nullptr);
    gtk_combo_box_set_active(GTK_COMBO_BOX(gui_find_all(page, GTK_TYPE_COMBO_BOX).at(0)), item);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget *colorsel = GTK_WIDGET(g_object_get_data(G_OBJECT(page), "stream_colorselection"));
    GdkRGBA rgba = {red, green, blue, 1.0};
    gtk_color_selection_set_current_rgba(GTK_COLOR_SELECTION(colorsel), &rgba);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gui_process_events();
}

}  // namespace

TEST_F(PrefsDialog, StreamColoursCommitOnOkAndTruncate)
{
    pref_color client_fg = user_prefs.stream_client_fg;
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    set_stream_color(window, 3, 1.0, 0.5, 0.0);  // server background
    set_stream_color(window, 1, 0.0, 0.0, 1.0);  // client background; the server one stays
    gui_click_labelled(window, "OK");
    EXPECT_EQ(user_prefs.stream_server_bg.red, 65535);
    EXPECT_EQ(user_prefs.stream_server_bg.green, 32767);
    EXPECT_EQ(user_prefs.stream_server_bg.blue, 0);
    EXPECT_EQ(user_prefs.stream_client_bg.red, 0);
    EXPECT_EQ(user_prefs.stream_client_bg.blue, 65535);
    EXPECT_EQ(user_prefs.stream_client_fg.red, client_fg.red);
    EXPECT_EQ(user_prefs.stream_client_fg.green, client_fg.green);
}

TEST_F(PrefsDialog, StreamColoursCancelLeavesUserPrefs)
{
    pref_color server_bg = user_prefs.stream_server_bg;
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    set_stream_color(window, 3, 0.0, 0.0, 0.0);
    gui_click_labelled(window, "Cancel");
    EXPECT_EQ(user_prefs.stream_server_bg.red, server_bg.red);
    EXPECT_EQ(user_prefs.stream_server_bg.green, server_bg.green);
    EXPECT_EQ(user_prefs.stream_server_bg.blue, server_bg.blue);
}

TEST_F(PrefsDialog, SavedStreamColourIsInTheFile)
{
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    set_stream_color(window, 2, 1.0, 1.0, 1.0);
    gui_click_labelled(window, "Save");
    EXPECT_NE(prefs_file().find("stream.server.fg: ffffff"), std::string::npos) << prefs_file();
}
