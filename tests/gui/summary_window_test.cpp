// The summary window: its three groups of lines for the open file, the lines left out, and Close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file.h"
#include "gui-fixture.h"
#include "kelvane.h"
#include "main-window.h"
#include "menus.h"
#include "summary-window.h"

namespace {

const bool registered = [] {
    gui_register_start({{"-n", "-r", ORVANDEL_SOURCE_DIR "/samples/sample.pcap"}, {}});
    return true;
}();

const char title[] = "Orvandel: Summary";

// The lines of each framed group, under the group's title.
std::vector<std::vector<std::string>> groups(GtkWidget *window)
{
    std::vector<std::vector<std::string>> result;
    for (GtkWidget *frame : gui_find_all(window, GTK_TYPE_FRAME)) {
        std::vector<std::string> lines = {gtk_frame_get_label(GTK_FRAME(frame))};
        for (const std::string &line : gui_label_texts(gtk_bin_get_child(GTK_BIN(frame))))
            lines.push_back(line);
        result.push_back(lines);
    }
    return result;
}

TEST(SummaryWindow, ShowsTheOpenFile)
{
    ASSERT_TRUE(gtk_widget_get_sensitive(menus_bar_item("/Tools/Summary")));
    gtk_menu_item_activate(GTK_MENU_ITEM(menus_bar_item("/Tools/Summary")));
    gui_process_events();
    std::vector<GtkWidget *> windows = gui_windows_titled(title);
    ASSERT_EQ(windows.size(), 1u);
    const std::string name = ORVANDEL_SOURCE_DIR "/samples/sample.pcap";
    std::vector<std::vector<std::string>> expected = {
        {"File",
         "Name: " + name,
         "Length: 2218",
         std::string("Format: ") + kvn_file_type_name(KVN_FILE_LIBPCAP),
         "Snapshot length: 65535"},
        {"Data",
         "Elapsed time: 2.832 seconds",
         "Between first and last packet: 2.832 seconds",
         "Packet count: 22",
         "Filtered packet count: 22",
         "Avg. packets/sec: 7.768",
         "Dropped packets: 0",
         "Bytes of traffic: 3260",
         "Avg. bytes/sec: 1151.084"},
        {"Capture", "Interface: unknown", "Display filter: none", "Capture filter: none"},
    };
    EXPECT_EQ(groups(windows[0]), expected);
    std::vector<GtkWidget *> labels = gui_find_all(windows[0], GTK_TYPE_LABEL);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(gtk_label_get_xalign(GTK_LABEL(labels[1])), 0.0f);

    // Each use opens another window; the figures are not followed afterwards.
    gtk_menu_item_activate(GTK_MENU_ITEM(menus_bar_item("/Tools/Summary")));
    gui_process_events();
    windows = gui_windows_titled(title);
    ASSERT_EQ(windows.size(), 2u);

    std::vector<std::string> buttons = gui_button_labels(windows[0]);
    EXPECT_EQ(buttons, (std::vector<std::string>{"Close"}));
    std::vector<GtkWidget *> close = gui_find_all(windows[0], GTK_TYPE_BUTTON);
    ASSERT_EQ(close.size(), 1u);
    EXPECT_TRUE(gtk_widget_has_default(close[0]));
    gtk_button_clicked(GTK_BUTTON(close[0]));
    gui_process_events();
    ASSERT_EQ(gui_windows_titled(title).size(), 1u);
    gui_send_key(windows[1], GDK_KEY_Escape);
    gui_process_events();
    EXPECT_TRUE(gui_windows_titled(title).empty());
}

TEST(SummaryWindow, AveragesLeftOutWithoutASpanAndBigCountsShownWhole)
{
    capture_summary s{};
    s.file_name = "same-time.pcap";
    s.file_size = 5000000000;
    s.file_type = KVN_FILE_LIBPCAP;
    s.start_time = s.stop_time = 1000.25;
    s.packet_count = 3;
    s.displayed_count = 1;
    s.total_bytes = 3000000000;
    s.interface = "eth0";
    s.display_filter = "tcp";
    s.capture_filter = "port 80";
    GtkWidget *window = summary_window_new(&s);
    std::vector<std::vector<std::string>> lines = groups(window);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0][2], "Length: 5000000000");
    EXPECT_EQ(lines[1],
              (std::vector<std::string>{"Data",
                                        "Elapsed time: 0.000 seconds",
                                        "Between first and last packet: 0.000 seconds",
                                        "Packet count: 3",
                                        "Filtered packet count: 1",
                                        "Dropped packets: 0",
                                        "Bytes of traffic: 3000000000"}));
    EXPECT_EQ(
        lines[2],
        (std::vector<std::string>{"Capture", "Interface: eth0", "Display filter: tcp", "Capture filter: port 80"}));
    gtk_widget_destroy(window);

    // With a span, averages of more than 2^31 bytes; lines are cut at 1,023 characters and a
    // filter text is shown as it is, never read as a format.
    s.stop_time = 1002.25;
    std::string long_filter = "ip.addr == 10.0.0.1 %s %n" + std::string(1100, 'x');
    s.display_filter = long_filter.c_str();
    window = summary_window_new(&s);
    lines = groups(window);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1][5], "Avg. packets/sec: 1.500");
    EXPECT_EQ(lines[1][8], "Avg. bytes/sec: 1500000000.000");
    EXPECT_EQ(lines[2][2], ("Display filter: " + long_filter).substr(0, 1023));
    gtk_widget_destroy(window);
}

}  // namespace
