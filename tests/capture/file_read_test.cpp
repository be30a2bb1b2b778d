// Opening, reading and closing capture files: rows, times, read filter, progress, failures, title and status.
#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "file-fixture.h"
#include "file-ops.h"
#include "ui-record.h"

namespace {

using ReadTest = FileTest;

TEST_F(ReadTest, ReadsEveryRecordIntoRowsAndSelectsTheFirst)
{
    std::string path = capture("four.pcap", spaced_records(4, {60, 100}));
    ASSERT_EQ(open_and_read(path), 0);

    EXPECT_EQ(cf.count, 4u);
    EXPECT_EQ(row_numbers(), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(cell(0, COL_NUMBER), "1");
    EXPECT_EQ(cell(0, COL_TIME), "0.000000");
    EXPECT_EQ(cell(3, COL_TIME), "0.300000");
    for (const auto &row : ui_record_rows()) {
        EXPECT_EQ(row.background.red, 65535);
        EXPECT_EQ(row.foreground.red, 0);
    }

    EXPECT_EQ(ui_record_title(), "four.pcap - Orvandel");
    EXPECT_EQ(ui_record_status(STATUS_CONTEXT_FILE), " File: four.pcap  Drops: 0");
    EXPECT_TRUE(called("status_bar_push file  Loading: four.pcap..."));
    EXPECT_TRUE(called("menus_set_file_open 1"));
    EXPECT_TRUE(called("menus_set_file_unsaved 0"));
    EXPECT_TRUE(called("menus_set_have_packets 1"));
    EXPECT_FALSE(ui_record_list_frozen());

    // The first row is selected: its tree and its bytes are shown, nothing highlighted.
    EXPECT_EQ(ui_record_selected_row(), 0);
    EXPECT_TRUE(cf.frame_selected);
    EXPECT_EQ(cf.current_frame, cf.first_frame);
    EXPECT_TRUE(ui_record_tree_view_filled());
    EXPECT_TRUE(called("main_byte_view_draw 60 -1 -1 0"));
    EXPECT_TRUE(called("menus_set_packet_selected 1"));
    EXPECT_EQ(cf.packet_bytes[0], 0);
    EXPECT_EQ(cf.packet_bytes[1], 1);
}

TEST_F(ReadTest, ReadFilterKeepsMatchingFramesNumberedConsecutively)
{
    std::string path = capture("mixed.pcap", spaced_records(6, {60, 100, 200}));
    ASSERT_EQ(open_and_read(path, "frame.pkt_len > 60"), 0);
    EXPECT_EQ(cf.count, 4u);
    EXPECT_EQ(row_numbers(), (std::vector<uint32_t>{1, 2, 3, 4}));
    std::vector<uint32_t> lengths;
    for (frame_data *fd = cf.first_frame; fd; fd = fd->next)
        lengths.push_back(fd->captured_length);
    EXPECT_EQ(lengths, (std::vector<uint32_t>{100, 200, 100, 200}));
    // The time base is the first frame kept.
    EXPECT_EQ(cell(0, COL_TIME), "0.000000");
    EXPECT_EQ(cell(1, COL_TIME), "0.100000");
}

TEST_F(ReadTest, ReadFilterRejectingEverythingLeavesAnOpenEmptyFile)
{
    std::string path = capture("none.pcap", spaced_records(3, {60}));
    ASSERT_EQ(open_and_read(path, "frame.pkt_len > 1000"), 0);
    EXPECT_EQ(cf.count, 0u);
    EXPECT_EQ(cf.first_frame, nullptr);
    EXPECT_EQ(cf.first_displayed, nullptr);
    EXPECT_TRUE(ui_record_rows().empty());
    EXPECT_EQ(ui_record_status(STATUS_CONTEXT_FILE), " File: none.pcap  Drops: 0");
    EXPECT_TRUE(called("menus_set_file_open 1"));
    EXPECT_EQ(ui_record_selected_row(), -1);
    EXPECT_FALSE(cf.frame_selected);
}

TEST_F(ReadTest, FilesThatCannotBeOpenedKeepTheCurrentFile)
{
    std::string good = capture("good.pcap", spaced_records(3, {60}));
    ASSERT_EQ(open_and_read(good), 0);
    std::string junk = tmp_.path("junk.txt");
    std::string fifo = tmp_.path("fifo.pcap");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        std::ofstream(junk) << "this is not a capture file at all, just some text\n";
    }
    struct failure {
        std::string path;
        int code;
        std::string message;
    } failures[] = {
        {tmp_.path("missing.pcap"), ENOENT, "The file \"" + tmp_.path("missing.pcap") + "\" does not exist."},
        {junk,
         KVN_ERR_UNKNOWN_FORMAT,
         "The file \"" + junk + "\" is not a capture file in a format Orvandel understands."},
        {tmp_.dir, KVN_ERR_NOT_PLAIN_FILE, "The file \"" + tmp_.dir + "\" isn't a plain file."},
        {fifo, KVN_ERR_NOT_PLAIN_FILE, "The file \"" + fifo + "\" isn't a plain file."},
    };
    for (const auto &f : failures) {
        ui_record_reset();
        EXPECT_EQ(file_open(f.path.c_str(), FALSE, &cf), f.code) << f.path;
        ASSERT_EQ(ui_record_messages().size(), 1u);
        EXPECT_EQ(ui_record_messages()[0], f.message);
        EXPECT_EQ(cf.count, 3u);
        EXPECT_STREQ(cf.file_name, good.c_str());
        EXPECT_FALSE(called("main_window_set_title The Orvandel Network Analyzer"));
    }
}

TEST_F(ReadTest, ReadErrorKeepsTheFramesBeforeIt)
{
    std::string path = capture("cut.pcap", spaced_records(11, {100}));
    // Cut the eleventh record in the middle.
    ASSERT_EQ(truncate(path.c_str(), 24 + 10 * (16 + 100) + 16 + 50), 0);
    EXPECT_EQ(open_and_read(path), KVN_ERR_TRUNCATED);
    EXPECT_EQ(ui_record_rows().size(), 10u);
    ASSERT_EQ(ui_record_messages().size(), 1u);
    EXPECT_EQ(ui_record_messages()[0], "The capture file appears to have been cut short in the middle of a packet.");
    EXPECT_EQ(ui_record_title(), "cut.pcap - Orvandel");
}

TEST_F(ReadTest, RelativeAndDeltaTimesAreSignedDifferences)
{
    auto records = spaced_records(4, {60});
    records[0].secs = 0, records[0].usecs = 0;  // a time base of 0.000000 still counts
    records[1].secs = 5, records[1].usecs = 250000;
    records[2].secs = 0, records[2].usecs = 0;  // back in time
    records[3].secs = 4, records[3].usecs = 999999;
    std::string path = capture("times.pcap", records);
    ASSERT_EQ(open_and_read(path), 0);
    EXPECT_EQ(cell(1, COL_TIME), "5.250000");
    EXPECT_EQ(cell(2, COL_TIME), "0.000000");
    time_display = TIME_DELTA;
    file_retime(&cf);
    EXPECT_EQ(cell(0, COL_TIME), "0.000000");
    EXPECT_EQ(cell(1, COL_TIME), "5.250000");
    EXPECT_EQ(cell(2, COL_TIME), "-5.250000");
    EXPECT_EQ(cell(3, COL_TIME), "4.999999");

    // Earlier than the first frame: a small negative time, not one of about 4.29e9 seconds.
    records[0].secs = 10, records[0].usecs = 500000;
    records[1].secs = 10, records[1].usecs = 0;
    path = capture("earlier.pcap", records);
    time_display = TIME_RELATIVE;
    ASSERT_EQ(open_and_read(path), 0);
    EXPECT_EQ(cell(1, COL_TIME), "-0.500000");
    EXPECT_EQ(static_cast<int32_t>(cf.first_frame->next->rel_secs), -1);
    EXPECT_EQ(cf.first_frame->next->rel_usecs, 500000u);
}

TEST_F(ReadTest, ProgressMovesAtMostAHundredTimes)
{
    // Under 100 bytes the quantum is 0: the bar moves at every record.
    auto one = spaced_records(1, {60});
    std::string tiny = capture("tiny.pcap", {one[0]});
    ASSERT_EQ(open_and_read(tiny), 0);
    EXPECT_EQ(ui_record_progress_updates(), 1 + 1);  // the record, then back to 0
    EXPECT_EQ(ui_record_pending_event_runs(), 1);

    ui_record_reset();
    std::string big = capture("big.pcap", spaced_records(1000, {60, 1514}));
    ASSERT_EQ(open_and_read(big), 0);
    EXPECT_LE(ui_record_pending_event_runs(), 101);
    EXPECT_GE(ui_record_pending_event_runs(), 90);
    EXPECT_EQ(ui_record_progress_fraction(), 0.0);
}

TEST_F(ReadTest, TemporaryCaptureIsNamedCaptureAndRemovedAtClose)
{
    std::string path = capture("orvanXXXXXX", spaced_records(2, {60}));
    ASSERT_EQ(file_open(path.c_str(), TRUE, &cf), 0);
    ASSERT_EQ(file_read_all(&cf), 0);
    EXPECT_EQ(ui_record_status(STATUS_CONTEXT_FILE), " File: <capture>  Drops: 0");
    EXPECT_EQ(ui_record_title(), "<capture> - Orvandel");
    EXPECT_TRUE(called("menus_set_file_unsaved 1"));
    file_close(&cf);
    EXPECT_FALSE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS));
}

TEST_F(ReadTest, CloseEmptiesEverything)
{
    std::string path = capture("close.pcap", spaced_records(3, {60}));
    ASSERT_EQ(open_and_read(path), 0);
    ui_record_reset();
    file_close(&cf);
    EXPECT_TRUE(ui_record_rows().empty());
    EXPECT_EQ(ui_record_title(), "The Orvandel Network Analyzer");
    EXPECT_TRUE(called("status_bar_pop file"));
    EXPECT_TRUE(called("packet_windows_destroy_all"));
    for (const char *group : {"file_open", "file_unsaved", "have_packets", "packet_selected", "capturing"})
        EXPECT_TRUE(called(std::string("menus_set_") + group + " 0")) << group;
    EXPECT_EQ(cf.first_frame, nullptr);
    EXPECT_EQ(cf.current_frame, nullptr);
    EXPECT_EQ(cf.file_stream, nullptr);
    EXPECT_EQ(cf.selected_tree, nullptr);
    EXPECT_FALSE(cf.frame_selected);
    EXPECT_FALSE(ui_record_tree_view_filled());
    // A file of the same name stays on disk.
    EXPECT_TRUE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS));
    // Closing nothing is fine.
    file_close(&cf);
}

TEST_F(ReadTest, SelectionsWhileReadingAreIgnored)
{
    std::string path = capture("busy.pcap", spaced_records(500, {1000}));
    int attempts = 0;
    ui_record_on_pending_events([&] {
        if (cf.reader && packet_list_row_count() > 0) {
            attempts++;
            packet_list_select_row(0);  // a click while the file is read
            EXPECT_FALSE(cf.frame_selected);
        }
    });
    ASSERT_EQ(open_and_read(path), 0);
    EXPECT_GT(attempts, 10);
    // The reader's stream was never moved: every record arrived whole and in order.
    EXPECT_EQ(cf.count, 500u);
    uint32_t i = 0;
    for (frame_data *fd = cf.first_frame; fd; fd = fd->next, i++)
        EXPECT_EQ(fd->captured_length, 1000u);
    // Once read, the first row is selected as usual.
    EXPECT_TRUE(cf.frame_selected);
}

TEST_F(ReadTest, CloseWhileReadingStopsTheRead)
{
    std::string path = capture("quit.pcap", spaced_records(500, {1000}));
    ui_record_on_pending_events([&] {
        if (cf.reader && cf.count > 100)
            file_close(&cf);  // the window closed while the file loads
    });
    EXPECT_EQ(open_and_read(path), 0);
    EXPECT_EQ(cf.reader, nullptr);
    EXPECT_EQ(cf.file_name, nullptr);
    EXPECT_EQ(cf.first_frame, nullptr);
    EXPECT_TRUE(ui_record_rows().empty());
    EXPECT_EQ(ui_record_title(), "The Orvandel Network Analyzer");
}

TEST_F(ReadTest, FileGoneBeforeItCanBeReopenedShowsRowsButNoBytes)
{
    std::string path = capture("gone.pcap", spaced_records(3, {60}));
    ui_record_on_pending_events([&] { g_remove(path.c_str()); });
    ASSERT_EQ(open_and_read(path), 0);
    EXPECT_EQ(ui_record_rows().size(), 3u);
    ASSERT_EQ(ui_record_messages().size(), 1u);
    EXPECT_EQ(ui_record_messages()[0], "The file \"" + path + "\" does not exist.");
    EXPECT_FALSE(cf.frame_selected);
    EXPECT_FALSE(ui_record_byte_view_drawn());

    // A row chosen later reports that its bytes are gone instead of showing others.
    ui_record_reset();
    packet_list_select_row(1);
    EXPECT_FALSE(cf.frame_selected);
    EXPECT_FALSE(ui_record_tree_view_filled());
    EXPECT_FALSE(ui_record_byte_view_drawn());
    ASSERT_EQ(ui_record_messages().size(), 1u);
    EXPECT_EQ(ui_record_messages()[0],
              "Frame 2 could not be read again from the file.\n"
              "An attempt to read from the file failed for some unknown reason.");
}

TEST_F(ReadTest, GrowingFileIsReadInSteps)
{
    std::string path = capture("growing.pcap", spaced_records(5, {60}));
    ASSERT_EQ(file_start_tail(path.c_str(), TRUE, &cf), 0);
    EXPECT_EQ(ui_record_status(STATUS_CONTEXT_FILE), " <live capture in progress>");
    EXPECT_TRUE(called("menus_set_capturing 1"));
    EXPECT_EQ(file_continue_tail(&cf, 2), 0);
    EXPECT_EQ(cf.count, 2u);
    EXPECT_EQ(file_continue_tail(&cf, 2), 0);
    EXPECT_EQ(cf.count, 4u);
    EXPECT_EQ(file_finish_tail(&cf), 0);
    EXPECT_EQ(cf.count, 5u);
    EXPECT_EQ(cf.reader, nullptr);
    EXPECT_EQ(ui_record_title(), "<capture> - Orvandel");
    EXPECT_TRUE(called("menus_set_capturing 0"));
    // Rows can be selected through the stream of its own.
    packet_list_select_row(4);
    EXPECT_TRUE(cf.frame_selected);
    EXPECT_EQ(cf.current_frame, cf.last_frame);
}

}  // namespace
