// The preferences dialog over the TCP Streams and GUI pages: working copies, live choices reaching
// every open view, and what OK, Save, Cancel and the file make of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "file-ops.h"
#include "file.h"
#include "fonts.h"
#include "gui-fixture.h"
#include "main-window.h"
#include "menus.h"
#include "packet-win.h"
#include "prefs.h"
#include "tree-view.h"
#include "ui-calls.h"
#include "view.h"

namespace {

const bool registered = [] {
    gui_register_start({{"-n", "-r", ORVANDEL_SOURCE_DIR "/samples/sample.pcap"}, {}});
    return true;
}();

const char title[] = "Orvandel: Preferences";
const char stream_title[] = "Contents of TCP stream";
// Rows of the sample: 4 is the HTTP connection's SYN.
const int syn_row = 4;

GtkWidget *open_dialog()
{
    return gui_open_from_menu("/Edit/Preferences...", title);
}

GtkWidget *page_of(GtkWidget *window, const char *key)
{
    return GTK_WIDGET(g_object_get_data(G_OBJECT(window), key));
}

// The option menus of a page, in the order of its rows.
std::vector<GtkWidget *> options_of(GtkWidget *page)
{
    std::vector<GtkWidget *> options = gui_find_all(page, GTK_TYPE_COMBO_BOX);
    auto row_of = [](GtkWidget *w) {
        int top = 0;
        gtk_container_child_get(GTK_CONTAINER(gtk_widget_get_parent(w)), w, "top-attach", &top, nullptr);
        return top;
    };
    std::sort(options.begin(), options.end(), [&](GtkWidget *a, GtkWidget *b) { return row_of(a) < row_of(b); });
    return options;
}

// Rows of the GUI page's table.
enum {
    SCROLLBAR,
    PACKET_LIST_BROWSE,
    TREE_BROWSE,
    LINE_STYLE,
    EXPANDER_STYLE
};

void choose(GtkWidget *window, int row, int value)
{
    gtk_combo_box_set_active(GTK_COMBO_BOX(options_of(page_of(window, "gui_options_page")).at(row)), value);
    gui_process_events();
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
GtkColorSelection *stream_colorsel(GtkWidget *window)
{
    return GTK_COLOR_SELECTION(
        g_object_get_data(G_OBJECT(page_of(window, "tcp_stream_options_page")), "stream_colorselection"));
}

// Picks the colour by its "Set:" item (0 client fg, 1 client bg, 2 server fg, 3 server bg) and sets it.
void set_stream_color(GtkWidget *window, int item, GdkRGBA rgba)
{
    gtk_combo_box_set_active(GTK_COMBO_BOX(options_of(page_of(window, "tcp_stream_options_page")).at(0)), item);
    gtk_color_selection_set_current_rgba(stream_colorsel(window), &rgba);
    gui_process_events();
}

GdkRGBA shown_color(GtkWidget *window)
{
    GdkRGBA rgba;
    gtk_color_selection_get_current_rgba(stream_colorsel(window), &rgba);
    return rgba;
}
G_GNUC_END_IGNORE_DEPRECATIONS

GtkWidget *sample_text(GtkWidget *window)
{
    std::vector<GtkWidget *> texts = gui_find_all(page_of(window, "tcp_stream_options_page"), GTK_TYPE_TEXT_VIEW);
    return texts.size() == 1 ? texts[0] : nullptr;
}

// The colour of a tag of the sample's buffer.
GdkRGBA tag_color(GtkWidget *text, const char *tag_name, const char *property)
{
    GtkTextTag *tag = gtk_text_tag_table_lookup(
        gtk_text_buffer_get_tag_table(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text))), tag_name);
    GdkRGBA *color = nullptr;
    if (tag)
        g_object_get(tag, property, &color, nullptr);
    GdkRGBA result = color ? *color : GdkRGBA{-1, -1, -1, -1};
    if (color)
        gdk_rgba_free(color);
    return result;
}

std::string sample_string(GtkWidget *text)
{
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    char *chars = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    std::string result = chars;
    g_free(chars);
    return result;
}

bool same(const pref_color &a, const pref_color &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

GtkTreeSelection *selection_of(GtkWidget *tree)
{
    return gtk_tree_view_get_selection(GTK_TREE_VIEW(tree));
}

GtkCornerType placement(GtkWidget *scrolled_window)
{
    return gtk_scrolled_window_get_placement(GTK_SCROLLED_WINDOW(scrolled_window));
}

GtkCornerType corner_for(int on_right)
{
    return on_right ? GTK_CORNER_TOP_LEFT : GTK_CORNER_TOP_RIGHT;
}

struct PrefsPages : testing::Test {
    void SetUp() override
    {
        prefs_set_defaults();
        remove((gui_home() + "/.orvandel/preferences").c_str());
    }
    void TearDown() override
    {
        gui_destroy_windows_titled(title);
        gui_destroy_windows_titled(stream_title);
        packet_windows_destroy_all();
        gui_process_events();
    }
};

}  // namespace

// Stream colours are working copies: Cancel leaves user_prefs, and the next dialog shows the old
// colours; moving "Set:" keeps the colour being left; the sample shows the working colours.
TEST_F(PrefsPages, StreamColoursAreWorkingCopies)
{
    const pref_color server_bg = user_prefs.stream_server_bg, client_fg = user_prefs.stream_client_fg;
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    GtkWidget *text = sample_text(window);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(sample_string(text), "Sample client text\nSample server text\n");
    EXPECT_FALSE(gtk_text_view_get_editable(GTK_TEXT_VIEW(text)));

    set_stream_color(window, 3, GdkRGBA{0.0, 0.5, 1.0, 1});
    GdkRGBA bg = tag_color(text, "server", "background-rgba");
    EXPECT_EQ(bg.red, 0.0);
    EXPECT_NEAR(bg.green, 32767 / 65535.0, 1e-9);
    EXPECT_EQ(bg.blue, 1.0);
    EXPECT_EQ(sample_string(text), "Sample client text\nSample server text\n");

    // Going to another colour shows it, and leaves the one set before as it was set.
    set_stream_color(window, 0, GdkRGBA{1.0, 0.0, 0.0, 1});
    gtk_combo_box_set_active(GTK_COMBO_BOX(options_of(page_of(window, "tcp_stream_options_page")).at(0)), 3);
    gui_process_events();
    GdkRGBA shown = shown_color(window);
    EXPECT_NEAR(shown.green, 32767 / 65535.0, 1e-4);
    EXPECT_EQ(tag_color(text, "client", "foreground-rgba").red, 1.0);

    gui_click_labelled(window, "Cancel");
    EXPECT_TRUE(same(user_prefs.stream_server_bg, server_bg));
    EXPECT_TRUE(same(user_prefs.stream_client_fg, client_fg));

    // The next dialog starts from user_prefs again.
    window = open_dialog();
    ASSERT_NE(window, nullptr);
    text = sample_text(window);
    GdkRGBA old_bg = tag_color(text, "server", "background-rgba");
    EXPECT_EQ(old_bg.red, server_bg.red / 65535.0);
    EXPECT_EQ(old_bg.green, server_bg.green / 65535.0);
    EXPECT_EQ(old_bg.blue, server_bg.blue / 65535.0);
    GdkRGBA first = shown_color(window);  // the client foreground
    EXPECT_EQ(first.red, client_fg.red / 65535.0);
}

// The sample is as wide as "Sample server text" and two lines high, in the stream's font.
TEST_F(PrefsPages, TheSampleIsSizedFromTheStreamFont)
{
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    GtkWidget *text = sample_text(window);
    ASSERT_NE(text, nullptr);
    int width = 0, height = 0;
    gtk_widget_get_size_request(text, &width, &height);
    EXPECT_EQ(width, font_text_width(text, medium_font, "Sample server text"));
    EXPECT_EQ(height, 2 * font_line_height(text, medium_font));
    EXPECT_GT(height, 0);
    PangoFontDescription *font = nullptr;
    GtkTextTag *tag = gtk_text_tag_table_lookup(
        gtk_text_buffer_get_tag_table(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text))), "server");
    g_object_get(tag, "font-desc", &font, nullptr);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(pango_font_description_equal(font, medium_font));
    pango_font_description_free(font);
}

// Each GUI choice reaches at once the main window and the packet and stream windows opened before
// the dialog; Cancel puts every view back as user_prefs says.
TEST_F(PrefsPages, GuiChoicesReachEveryOpenViewAndCancelRestoresThem)
{
    file_select_row(&cf, syn_row);
    gtk_menu_item_activate(GTK_MENU_ITEM(menus_bar_item("/Tools/Follow TCP Stream")));
    gui_process_events();
    std::vector<GtkWidget *> streams = gui_windows_titled(stream_title);
    ASSERT_EQ(streams.size(), 1u);
    GtkWidget *stream_scrolled = gtk_widget_get_parent(
        static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(streams[0]), "follow_text_key")));
    file_select_row(&cf, syn_row);
    packet_window_menu_cb(nullptr, nullptr, 0);
    gui_process_events();
    ASSERT_EQ(packet_windows.size(), 1u);
    packet_window *record = packet_windows[0];
    const std::vector<GtkWidget *> scrolled = {stream_scrolled,
                                               record->tree_scrolled_window,
                                               record->byte_scrolled_window,
                                               gtk_widget_get_parent(pkt_list_widget),
                                               gtk_widget_get_parent(proto_tree_widget)};
    const std::vector<GtkWidget *> trees = {proto_tree_widget, record->tree_view};
    const preferences before = user_prefs;

    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    choose(window, SCROLLBAR, !before.gui_scrollbar_on_right);
    choose(window, TREE_BROWSE, !before.gui_protocol_tree_sel_browse);
    choose(window, PACKET_LIST_BROWSE, !before.gui_packet_list_sel_browse);
    choose(window, LINE_STYLE, 3);
    choose(window, EXPANDER_STYLE, 0);
    for (GtkWidget *w : scrolled)
        EXPECT_EQ(placement(w), corner_for(!before.gui_scrollbar_on_right));
    for (GtkWidget *tree : trees) {
        EXPECT_EQ(gtk_tree_selection_get_mode(selection_of(tree)),
                  before.gui_protocol_tree_sel_browse ? GTK_SELECTION_BROWSE : GTK_SELECTION_SINGLE);
        EXPECT_TRUE(gtk_tree_view_get_enable_tree_lines(GTK_TREE_VIEW(tree)));
        EXPECT_FALSE(gtk_tree_view_get_show_expanders(GTK_TREE_VIEW(tree)));
    }
    EXPECT_EQ(gtk_tree_selection_get_mode(selection_of(pkt_list_widget)),
              before.gui_packet_list_sel_browse ? GTK_SELECTION_BROWSE : GTK_SELECTION_SINGLE);
    EXPECT_EQ(user_prefs.gui_protocol_tree_line_style, before.gui_protocol_tree_line_style);

    gui_click_labelled(window, "Cancel");
    for (GtkWidget *w : scrolled)
        EXPECT_EQ(placement(w), corner_for(before.gui_scrollbar_on_right));
    for (GtkWidget *tree : trees) {
        EXPECT_EQ(gtk_tree_selection_get_mode(selection_of(tree)),
                  before.gui_protocol_tree_sel_browse ? GTK_SELECTION_SINGLE : GTK_SELECTION_BROWSE);
        EXPECT_EQ(gtk_tree_view_get_enable_tree_lines(GTK_TREE_VIEW(tree)), before.gui_protocol_tree_line_style != 0);
        EXPECT_EQ(gtk_tree_view_get_show_expanders(GTK_TREE_VIEW(tree)), before.gui_protocol_tree_expander_style != 0);
    }
    EXPECT_EQ(gtk_tree_selection_get_mode(selection_of(pkt_list_widget)),
              before.gui_packet_list_sel_browse ? GTK_SELECTION_SINGLE : GTK_SELECTION_BROWSE);
}

// Either packet-list item, chosen while a protocol-tree field is selected, unselects the packet.
TEST_F(PrefsPages, APacketListChoiceWithAFieldSelectedUnselectsThePacket)
{
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    for (int value : {0, 1}) {
        SCOPED_TRACE(value);
        file_select_row(&cf, syn_row);
        GtkTreePath *path = gtk_tree_path_new_first();
        gtk_tree_selection_select_path(selection_of(proto_tree_widget), path);
        gtk_tree_path_free(path);
        gui_process_events();
        ASSERT_NE(selected_field, nullptr);
        ASSERT_TRUE(cf.frame_selected);
        choose(window, PACKET_LIST_BROWSE, -1);  // no item, so that either choice is a change
        choose(window, PACKET_LIST_BROWSE, value);
        EXPECT_FALSE(cf.frame_selected);
        EXPECT_EQ(selected_field, nullptr);
        EXPECT_EQ(cf.selected_tree, nullptr);
    }
}

// Save runs every page's Save before writing: the file holds both pages' values, and reads back to
// the same record; a later Cancel keeps what Save committed.
TEST_F(PrefsPages, SaveWritesBothPagesAndTheFileReadsBack)
{
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    set_stream_color(window, 2, GdkRGBA{1.0, 0.5, 0.0, 1});
    choose(window, LINE_STYLE, 2);
    choose(window, EXPANDER_STYLE, 3);
    gui_click_labelled(window, "Save");
    EXPECT_EQ(gui_take_warning(), "");
    ASSERT_EQ(gui_windows_titled(title).size(), 1u);
    const preferences saved = user_prefs;
    EXPECT_EQ(saved.stream_server_fg.red, 65535);
    EXPECT_EQ(saved.stream_server_fg.green, 32767);
    EXPECT_EQ(saved.gui_protocol_tree_line_style, 2);

    // A further change, then Cancel: the saved values stay in force.
    set_stream_color(window, 2, GdkRGBA{0.0, 0.0, 0.0, 1});
    choose(window, LINE_STYLE, 0);
    gui_click_labelled(window, "Cancel");
    EXPECT_TRUE(same(user_prefs.stream_server_fg, saved.stream_server_fg));
    EXPECT_EQ(user_prefs.gui_protocol_tree_line_style, 2);
    EXPECT_TRUE(gtk_tree_view_get_enable_tree_lines(GTK_TREE_VIEW(proto_tree_widget)));

    // The file gives the same record back, its colours to the file's eight bits a component.
    prefs_set_defaults();
    char *error_path = nullptr;
    prefs_read(&error_path);
    EXPECT_EQ(error_path, nullptr);
    auto same_8bit = [](const pref_color &a, const pref_color &b) {
        return a.red >> 8 == b.red >> 8 && a.green >> 8 == b.green >> 8 && a.blue >> 8 == b.blue >> 8;
    };
    EXPECT_TRUE(same_8bit(user_prefs.stream_client_fg, saved.stream_client_fg));
    EXPECT_TRUE(same_8bit(user_prefs.stream_client_bg, saved.stream_client_bg));
    EXPECT_TRUE(same_8bit(user_prefs.stream_server_fg, saved.stream_server_fg));
    EXPECT_TRUE(same_8bit(user_prefs.stream_server_bg, saved.stream_server_bg));
    EXPECT_EQ(user_prefs.gui_scrollbar_on_right, saved.gui_scrollbar_on_right);
    EXPECT_EQ(user_prefs.gui_packet_list_sel_browse, saved.gui_packet_list_sel_browse);
    EXPECT_EQ(user_prefs.gui_protocol_tree_sel_browse, saved.gui_protocol_tree_sel_browse);
    EXPECT_EQ(user_prefs.gui_protocol_tree_line_style, 2);
    EXPECT_EQ(user_prefs.gui_protocol_tree_expander_style, 3);
}

// OK commits the pages to user_prefs and writes no file.
TEST_F(PrefsPages, OkCommitsWithoutWriting)
{
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    set_stream_color(window, 1, GdkRGBA{0.0, 1.0, 0.0, 1});
    gui_click_labelled(window, "OK");
    EXPECT_TRUE(gui_windows_titled(title).empty());
    EXPECT_EQ(user_prefs.stream_client_bg.green, 65535);
    EXPECT_EQ(user_prefs.stream_client_bg.red, 0);
    EXPECT_FALSE(g_file_test((gui_home() + "/.orvandel/preferences").c_str(), G_FILE_TEST_EXISTS));
}
