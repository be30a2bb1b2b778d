// -k with -i lo -c 5: the statistics window counts while the capture runs, then the five packets
// of the temporary capture file fill the packet list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file.h"
#include "live-capture-env.h"
#include "main-window.h"

namespace {

const bool registered = [] {
    ::testing::AddGlobalTestEnvironment(new live_capture_environment({"-k", "-i", "lo", "-c", "5"}, -1));
    return true;
}();

TEST(CaptureLimit, StatisticsWindowWhileCapturing)
{
    ASSERT_TRUE(live_seen.window_seen);
    const std::vector<std::string> labels = {
        "Count: 0",
        "TCP: 0 (0.0%)",
        "UDP: 0 (0.0%)",
        "ICMP: 0 (0.0%)",
        "OSPF: 0 (0.0%)",
        "GRE: 0 (0.0%)",
        "NetBIOS: 0 (0.0%)",
        "IPX: 0 (0.0%)",
        "VINES: 0 (0.0%)",
        "Other: 0 (0.0%)",
        "Stop",
    };
    EXPECT_EQ(live_seen.labels, labels);
    EXPECT_EQ(live_seen.buttons, std::vector<std::string>{"Stop"});
    EXPECT_EQ(live_capture_window(), nullptr) << "the window goes when the capture ends";
}

TEST(CaptureLimit, FivePacketsInTheList)
{
    EXPECT_EQ(live_packet_list_rows(), 5);
    EXPECT_EQ(cf.count, 5u);
    EXPECT_TRUE(cf.is_temporary);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(main_window_widget)), "<capture> - Orvandel");
    EXPECT_TRUE(gui_windows_titled("Orvandel: Warning").empty());
}

}  // namespace
