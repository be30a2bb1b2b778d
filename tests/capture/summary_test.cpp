// The capture summary: times, counts and byte totals of an open file, and the texts it takes from cf.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <glib.h>

#include "file-fixture.h"
#include "file-ops.h"
#include "summary.h"

namespace {

class SummaryTest : public FileTest {};

TEST_F(SummaryTest, NoFileGivesZeroes)
{
    // With no file open the count holds the packet limit of -c, which is no frame.
    cf.count = 25;
    capture_summary s;
    summary_collect(&s);
    EXPECT_EQ(s.total_bytes, 0u);
    EXPECT_EQ(s.start_time, 0.0);
    EXPECT_EQ(s.stop_time, 0.0);
    EXPECT_EQ(s.elapsed_time, 0.0);
    EXPECT_EQ(s.displayed_count, 0u);
    EXPECT_EQ(s.packet_count, 0u);
    EXPECT_EQ(s.drops, 0u);
    EXPECT_EQ(s.file_name, nullptr);
    EXPECT_EQ(s.interface, nullptr);
    EXPECT_EQ(s.display_filter, nullptr);
    EXPECT_STREQ(s.capture_filter, "");
    cf.count = 0;
}

TEST_F(SummaryTest, FileFiguresAndTimesOutOfOrder)
{
    // Time stamps out of order, and one frame captured short of its wire length.
    std::vector<test_record> records = spaced_records(3, {60});
    records[0].secs = 1005, records[0].usecs = 250000;
    records[1].secs = 1000, records[1].usecs = 500000;
    records[2].secs = 1010, records[2].usecs = 0;
    records[2].wire_length = 1514;
    std::string path = capture("unordered.pcap", records);
    ASSERT_EQ(open_and_read(path), 0);

    capture_summary s;
    summary_collect(&s);
    EXPECT_DOUBLE_EQ(s.start_time, 1000.5);
    EXPECT_DOUBLE_EQ(s.stop_time, 1010.0);
    // The last frame's time relative to the first one's.
    EXPECT_DOUBLE_EQ(s.elapsed_time, 4.75);
    EXPECT_EQ(s.total_bytes, 60u + 60u + 1514u);
    EXPECT_EQ(s.packet_count, 3u);
    EXPECT_EQ(s.displayed_count, 3u);
    EXPECT_STREQ(s.file_name, path.c_str());
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(s.file_size, st.st_size);
    EXPECT_EQ(s.file_type, KVN_FILE_LIBPCAP);
    EXPECT_EQ(s.snapshot_length, 65535u);
    EXPECT_EQ(s.drops, 0u);
    EXPECT_EQ(s.interface, nullptr);
    EXPECT_EQ(s.display_filter, nullptr);
}

TEST_F(SummaryTest, DisplayFilterCountsOnlyShownFramesButAllBytes)
{
    ASSERT_EQ(open_and_read(capture("four.pcap", spaced_records(4, {60, 100}))), 0);
    ASSERT_TRUE(file_set_display_filter(&cf, g_strdup("frame.pkt_len == 100")));
    capture_summary s;
    summary_collect(&s);
    EXPECT_EQ(s.packet_count, 4u);
    EXPECT_EQ(s.displayed_count, 2u);
    EXPECT_EQ(s.total_bytes, 320u);
    EXPECT_STREQ(s.display_filter, "frame.pkt_len == 100");
    EXPECT_DOUBLE_EQ(s.start_time, 1000.0);
    EXPECT_DOUBLE_EQ(s.stop_time, 1000.3);
}

TEST_F(SummaryTest, BytesBeyondThirtyTwoBitsAreNotLost)
{
    // Frames of the largest wire length a record can state add up past 4 GiB.
    frame_data frame{};
    frame.wire_length = UINT32_MAX;
    frame.abs_secs = 7;
    capture_summary s{};
    s.start_time = s.stop_time = 7.0;
    for (int i = 0; i < 3; i++)
        summary_tally_frame(&frame, &s);
    EXPECT_EQ(s.total_bytes, 3ull * UINT32_MAX);
    EXPECT_EQ(summary_time_seconds(3, 250000), 3.25);
}

} // namespace
