// -k without a packet limit: Stop in the statistics window ends the capture, and what was
// captured until then is read into the packet list.
#include <gtest/gtest.h>

#include "file.h"
#include "live-capture-env.h"
#include "main-window.h"

namespace {

const bool registered = [] {
    ::testing::AddGlobalTestEnvironment(new live_capture_environment({"-k", "-i", "lo"}, 3));
    return true;
}();

TEST(CaptureStop, StopEndsTheCapture)
{
    ASSERT_TRUE(live_seen.stop_pressed);
    EXPECT_EQ(live_seen.sent, 3);
    EXPECT_EQ(live_capture_window(), nullptr);
    EXPECT_LE(live_packet_list_rows(), 3);
    EXPECT_EQ(static_cast<int>(cf.count), live_packet_list_rows());
    EXPECT_TRUE(cf.is_temporary);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(main_window_widget)), "<capture> - Orvandel");
}

}  // namespace
