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

std::vector<std::string> group_lines(const std::vector<summary_group> &groups, const char *title)
{
    for (const summary_group &g : groups)
        if (std::string(g.title) == title)
            return g.lines;
    return {"<no group " + std::string(title) + ">"};
}

// A file that was read, whose frames share one time stamp: no averages, and the capture's lines
// say what is not known.
TEST_F(SummaryTest, LinesOfAReadFileWithoutASpan)
{
    std::vector<test_record> records = spaced_records(3, {60, 1514});
    for (auto &r : records)
        r.usecs = 0;
    records[1].wire_length = 4000;  // captured short
    std::string path = capture("same-time.pcap", records);
    ASSERT_EQ(open_and_read(path), 0);
    capture_summary s;
    summary_collect(&s);
    std::vector<summary_group> groups = summary_lines(&s);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_STREQ(groups[0].title, "File");
    EXPECT_STREQ(groups[1].title, "Data");
    EXPECT_STREQ(groups[2].title, "Capture");
    EXPECT_EQ(group_lines(groups, "File")[0], "Name: " + path);
    EXPECT_EQ(group_lines(groups, "Data"),
              (std::vector<std::string>{"Elapsed time: 0.000 seconds",
                                        "Between first and last packet: 0.000 seconds",
                                        "Packet count: 3",
                                        "Filtered packet count: 3",
                                        "Dropped packets: 0",
                                        "Bytes of traffic: 4120"}));
    EXPECT_EQ(group_lines(groups, "Capture"),
              (std::vector<std::string>{"Interface: unknown", "Display filter: none", "Capture filter: none"}));
}

// Sizes past 2^31 and byte counts past 2^32 are shown whole, with averages to match.
TEST(SummaryLines, BigFiguresInFull)
{
    capture_summary s{};
    s.file_name = "big.pcap";
    s.file_size = 3000000000;
    s.file_type = KVN_FILE_LIBPCAP;
    s.start_time = 10.0;
    s.stop_time = 20.0;
    s.packet_count = 5;
    s.displayed_count = 5;
    s.total_bytes = 10000000000ull;
    s.interface = "eth0";
    s.display_filter = "tcp";
    s.capture_filter = "";
    std::vector<summary_group> groups = summary_lines(&s);
    EXPECT_EQ(group_lines(groups, "File")[1], "Length: 3000000000");
    std::vector<std::string> data = group_lines(groups, "Data");
    ASSERT_EQ(data.size(), 8u);
    EXPECT_EQ(data[4], "Avg. packets/sec: 0.500");
    EXPECT_EQ(data[6], "Bytes of traffic: 10000000000");
    EXPECT_EQ(data[7], "Avg. bytes/sec: 1000000000.000");
    EXPECT_EQ(group_lines(groups, "Capture"),
              (std::vector<std::string>{"Interface: eth0", "Display filter: tcp", "Capture filter: none"}));
    // A type without a name is an empty text, never a null one.
    s.file_type = 0;
    ASSERT_EQ(kvn_file_type_name(0), nullptr);
    EXPECT_EQ(summary_lines(&s)[0].lines[2], "Format: ");
}

}  // namespace
