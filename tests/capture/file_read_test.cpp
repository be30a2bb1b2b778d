// Opening, reading and closing capture files: rows, times, read filter, progress, failures, title and status.
#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "file-fixture.h"
#include "file-ops.h"
#include "frame-builder.h"
#include "print.h"
#include "resolv.h"
#include "stream-text.h"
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

// One capture of each link type other than Ethernet, written by our own libpcap writer and read as
// -r reads it: every frame reaches the decoder of the file's link type, and on to what it carries.
namespace fb = frame_builder;

struct link_frame {
    fb::bytes bytes;
    const char *source, *destination, *protocol, *info;
    std::vector<std::string> layers;  // the top lines of its printed tree, after the frame's own
};

struct link_file_case {
    const char *name;
    int encapsulation;
    std::vector<link_frame> frames;
};

void PrintTo(const link_file_case &c, std::ostream *out)
{
    *out << c.name;
}

const fb::mac station_a = {0x00, 0xa0, 0xc9, 0x14, 0xc8, 0x29};
const fb::mac station_b = {0x08, 0x00, 0x20, 0x01, 0x02, 0x03};
// Addresses whose every byte reads the same with its bits reversed: they show alike whichever
// FDDI bit order the reader takes the file's link type for.
const fb::mac fddi_a = {0x81, 0x42, 0x24, 0x18, 0x00, 0xff};
const fb::mac fddi_b = {0x00, 0x18, 0x24, 0x3c, 0x42, 0x5a};
const fb::ipv4 host_1 = {10, 0, 0, 1};
const fb::ipv4 host_2 = {10, 0, 0, 2};
const fb::ipv6 host6_1 = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
const fb::ipv6 host6_2 = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
// An XNS UI frame's LLC header, which no decoder takes further, and two bytes of payload.
const fb::bytes xns_ui = {0x80, 0x80, 0x03, 0x01, 0x02};
const char *const xns_info = "DSAP XNS Individual, SSAP XNS Command";

fb::bytes concat(std::initializer_list<fb::bytes> parts)
{
    fb::bytes b;
    for (const fb::bytes &part : parts)
        fb::append(b, part);
    return b;
}

// An IPv4 UDP datagram to the echo port, which no decoder takes.
fb::bytes udp_ipv4()
{
    return fb::ipv4_packet(host_1, host_2, 17, fb::udp_datagram(host_1, host_2, 1025, 7, {1, 2, 3, 4}));
}

const std::vector<std::string> udp_ipv4_layers = {"Internet Protocol", "User Datagram Protocol", "Data (4 bytes)"};

std::vector<link_file_case> link_file_cases()
{
    fb::bytes tr_header = {0x10, 0x40};
    fb::append(tr_header, station_a);
    fb::append(tr_header, station_b);
    fb::bytes fddi_header = {0x50};
    fb::append(fddi_header, fddi_a);
    fb::append(fddi_header, fddi_b);
    return {
        {"TokenRing",
         KVN_ENCAP_TR,
         {{concat({tr_header, xns_ui}),
           "08:00:20:01:02:03",
           "00:a0:c9:14:c8:29",
           "LLC",
           xns_info,
           {"Token-Ring", "Logical-Link Control", "Data (2 bytes)"}}}},
        // The writer stores both FDDI kinds as the one FDDI link type.
        {"Fddi",
         KVN_ENCAP_FDDI,
         {{concat({fddi_header, xns_ui}),
           "00:18:24:3c:42:5a",
           "81:42:24:18:00:ff",
           "LLC",
           xns_info,
           {"Fiber Distributed Data Interface, Async LLC frame, priority 0",
            "Logical-Link Control",
            "Data (2 bytes)"}}}},
        // The family word in the byte order of the host that wrote it, either way.
        {"Null",
         KVN_ENCAP_NULL,
         {{concat({{2, 0, 0, 0}, udp_ipv4()}),
           "10.0.0.1",
           "10.0.0.2",
           "UDP",
           "Source port: 1025  Destination port: 7",
           {"Null/Loopback", "Internet Protocol", "User Datagram Protocol", "Data (4 bytes)"}},
          {concat({{0, 0, 0, 2}, udp_ipv4()}),
           "10.0.0.1",
           "10.0.0.2",
           "UDP",
           "Source port: 1025  Destination port: 7",
           {"Null/Loopback", "Internet Protocol", "User Datagram Protocol", "Data (4 bytes)"}}}},
        {"RawIp",
         KVN_ENCAP_RAWIP,
         {{udp_ipv4(),
           "10.0.0.1",
           "10.0.0.2",
           "UDP",
           "Source port: 1025  Destination port: 7",
           {"Raw packet data", "Internet Protocol", "User Datagram Protocol", "Data (4 bytes)"}},
          {fb::ipv6_packet(host6_1, host6_2, 59, {}),
           "2001:db8::1",
           "2001:db8::2",
           "N/A",
           "IPv6 no next header",
           {"Raw packet data", "Internet Protocol Version 6"}}}},
        {"Clip",
         KVN_ENCAP_LINUX_ATM_CLIP,
         {{udp_ipv4(),
           "10.0.0.1",
           "10.0.0.2",
           "UDP",
           "Source port: 1025  Destination port: 7",
           {"Classical IP frame", "Internet Protocol", "User Datagram Protocol", "Data (4 bytes)"}}}},
    };
}

class LinkTypeFile : public FileTest, public testing::WithParamInterface<link_file_case> {
protected:
    void SetUp() override
    {
        FileTest::SetUp();
        name_resolution = 0;
    }
    void TearDown() override
    {
        name_resolution = 1;
        FileTest::TearDown();
    }
    // The top lines of the selected frame's printed tree, less the frame's own.
    std::vector<std::string> layers() const
    {
        print_options options = {TRUE, "unused", PRINT_FORMAT_TEXT, FALSE, FALSE, TRUE};
        std::string text = stream_text(
            [&](FILE *f) { print_tree(&options, cf.selected_tree, cf.packet_bytes, cf.current_frame, f); });
        std::vector<std::string> top;
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            if (end > start && text[start] != ' ')
                top.push_back(text.substr(start, end - start));
        if (!top.empty())
            top.erase(top.begin());
        return top;
    }
};

TEST_P(LinkTypeFile, DecodesFromTheFileToTheTree)
{
    const link_file_case &c = GetParam();
    std::vector<test_record> records;
    for (const link_frame &f : c.frames)
        records.push_back({1000, static_cast<uint32_t>(records.size()), f.bytes});
    ASSERT_EQ(open_and_read(capture(std::string(c.name) + ".pcap", records, c.encapsulation)), 0);
    ASSERT_EQ(cf.count, c.frames.size());
    for (size_t row = 0; row < c.frames.size(); row++) {
        SCOPED_TRACE(row);
        const link_frame &f = c.frames[row];
        EXPECT_EQ(cell(row, COL_SOURCE), f.source);
        EXPECT_EQ(cell(row, COL_DESTINATION), f.destination);
        EXPECT_EQ(cell(row, COL_PROTOCOL), f.protocol);
        EXPECT_EQ(cell(row, COL_INFO), f.info);
        file_select_row(&cf, static_cast<int>(row));
        EXPECT_EQ(layers(), f.layers);
    }
}

INSTANTIATE_TEST_SUITE_P(Read, LinkTypeFile, testing::ValuesIn(link_file_cases()),
                         [](const testing::TestParamInfo<link_file_case> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
