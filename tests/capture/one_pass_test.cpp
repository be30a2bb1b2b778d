// What the faster paths of reading could get wrong: trees built only for what filters test must keep
// exactly the frames whole trees keep, printing in the reading pass must print what printing after it
// prints, and frames whose pseudo-header is kept apart must decode and save as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "color-filters.h"
#include "conversation.h"
#include "dfilter.h"
#include "file-fixture.h"
#include "file-ops.h"
#include "print.h"
#include "tree-text.h"
#include "ui-record.h"

namespace {

const std::string sample = ORVANDEL_SOURCE_DIR "/samples/sample.pcap";
const std::string fixtures = ORVANDEL_SOURCE_DIR "/tests/fixtures";

// The captures the filters run over: the sample, the print driver's mixed traffic, other link layers
// (ATM among them), protocols carried in others' messages (SMB's mailslots and browser over NetBIOS,
// HTTP, GIOP), and a capture with conversations, IPv6 and 802.1Q made by the benchmark's own generator.
std::vector<std::string> sample_captures(const temp_dir &tmp)
{
    std::string traffic = tmp.path("traffic.pcap");
    std::string command = std::string(ORVANDEL_BUILD_DIR "/orvandel-bench-capture 1500 ") + traffic;
    EXPECT_EQ(std::system(command.c_str()), 0);
    return {sample,
            fixtures + "/print/mixed-40.pcap",
            fixtures + "/kelvane/ngwsniffer-1.1-ring.cap",
            fixtures + "/kelvane/netmon1-ether.cap",
            fixtures + "/kelvane/snoop-dpkt-ether.snoop",
            fixtures + "/kelvane/ngsniffer-atm.cap",
            fixtures + "/kelvane/snoop-atm.snoop",
            fixtures + "/netbios/names.pcap",
            fixtures + "/netbios/session.pcap",
            fixtures + "/smb/smb.pcap",
            fixtures + "/text-protocols/http.pcap",
            fixtures + "/streaming/giop.pcap",
            traffic};
}

// Every file of the fixtures that opens as a capture, in name order.
std::vector<std::string> fixture_captures()
{
    std::vector<std::string> paths;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(fixtures)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".sh" || entry.path().extension() == ".py")
            continue;
        int err = 0;
        if (kvn_reader *probe = kvn_reader_open(entry.path().c_str(), &err)) {
            kvn_reader_close(probe);
            paths.push_back(entry.path().string());
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

const char *const filters[] = {
    "frame",
    "tcp.port == 80",
    "udp",
    "frame.pkt_len > 1000",
    "ip.src == 10.0.0.80",
    "ip.addr == 10.0.0.80 and tcp.flags.syn",
    "ip.src == 192.168.1.0/24",
    "eth.src == 00:11:22:33:44:55",
    "ipv6.src == 2001:db8:1::2",
    "ipv6",
    "icmp or icmpv6",
    "icmp.type == 8",
    "arp.opcode == 1",
    "vlan.id == 10",
    "vlan",
    "not ip",
    "data",
    "igmp",
    "llc",
    "tr",
    "ip.ttl < 60 xor udp",
    "tcp[13:1] == 02",
    "eth[12:2] == 08:00",
    "frame.number >= 5 and frame.number <= 50",
    "frame.cap_len < frame.pkt_len",
    "tcp.flags.syn and not tcp.flags.ack",
    "ip.flags.df and not tcp",
    "ntp",
    "udp.srcport == 123 or tcp.srcport == 80",
    "ip.dst == 10.0.0.53 and udp.dstport == 53",
    "eth.dst == 00:aa:bb:cc:dd:ee or ipv6.src == 2001:db8:1::2",
    "tcp.port == 80 or udp",
    "not udp.port == 53",
    "tcp.dstport == 80 and not ip.src == 10.0.0.80",
    "atm.vci == 32",
    "lane",
    "sscop",
    "netbios",
    "nbss.type == 0",
    "smb",
    "mailslot",
    "browser",
    "http",
    "giop",
};

// What whole trees say: the frames the filter keeps (their position in the file, counted from 1),
// each decoded whole with the number and times the packet list gives it. As a read filter the
// frame is numbered as it will be if kept; as a display filter every frame is kept.
std::vector<uint32_t> kept_by_whole_trees(const std::string &path, const char *text, bool as_read_filter)
{
    dfilter_program *program = nullptr;
    EXPECT_EQ(dfilter_build(text, &program), 0) << text;
    conversation_table_reset();
    packet_run_init_routines();
    int err = 0;
    kvn_reader *reader = kvn_reader_open(path.c_str(), &err);
    EXPECT_NE(reader, nullptr) << path;
    std::vector<uint32_t> kept;
    file_time first{}, previous{};
    bool have_first = false, have_previous = false;
    uint32_t position = 0, kept_count = 0;
    while (reader && kvn_reader_next(reader, &err) > 0) {
        const kvn_packet_header *h = kvn_reader_header(reader);
        const uint8_t *data = kvn_reader_data(reader);
        position++;
        frame_data fd{};
        fd.number = as_read_filter ? kept_count + 1 : position;
        fd.wire_length = h->wire_length;
        fd.captured_length = h->captured_length;
        fd.abs_secs = static_cast<uint32_t>(h->seconds);
        fd.abs_usecs = static_cast<uint32_t>(h->microseconds);
        fd.encapsulation = h->encapsulation;
        frame_set_pseudo_header(&fd, &h->pseudo_header);
        file_time now = {fd.abs_secs, fd.abs_usecs};
        file_time_difference(now, have_first ? first : now, &fd.rel_secs, &fd.rel_usecs);
        file_time_difference(now, have_previous ? previous : now, &fd.delta_secs, &fd.delta_usecs);
        proto_labels_wanted = FALSE;
        proto_node *tree = proto_tree_new();
        packet_decode_frame(data, &fd, tree);
        bool match = dfilter_matches(program, tree, data, fd.captured_length);
        proto_tree_release(tree);
        if (as_read_filter && !match)
            continue;
        if (!have_first) {
            first = now;
            have_first = true;
        }
        kept_count++;
        if (match) {
            kept.push_back(position);
            previous = now;
            have_previous = true;
        }
    }
    if (reader)
        kvn_reader_close(reader);
    dfilter_release(program);
    return kept;
}

class OnePassTest : public FileTest {
protected:
    bool apply(const char *text) { return file_set_display_filter(&cf, text ? g_strdup(text) : nullptr); }
};

TEST_F(OnePassTest, TreesForFiltersKeepWhatWholeTreesKeep)
{
    for (const std::string &path : sample_captures(tmp_)) {
        for (const char *filter : filters) {
            std::vector<uint32_t> expected = kept_by_whole_trees(path, filter, false);
            // While the file is read.
            ASSERT_TRUE(apply(filter)) << filter;
            ASSERT_EQ(open_and_read(path), 0) << path;
            EXPECT_EQ(row_numbers(), expected) << filter << " reading " << path;
            // Applied to the open file.
            ASSERT_TRUE(apply(nullptr));
            ASSERT_TRUE(apply(filter));
            EXPECT_EQ(row_numbers(), expected) << filter << " re-filtering " << path;
            ASSERT_TRUE(apply(nullptr));
        }
    }
}

// A frame whose bytes rule it out is still decoded, so that decoders keeping what one frame tells of
// later ones (a TFTP request naming the ports of its transfer, calls awaiting their replies) see it:
// the rows a filter shows read as they do without the filter, though the frames that taught the
// decoders hold none of the filter's values.
TEST_F(OnePassTest, RowsAFilterShowsReadAsWithoutIt)
{
    struct filtered_capture {
        std::string path;
        const char *filter;
    } cases[] = {
        {fixtures + "/udp-services/tftp.pcap", "udp.port == 40013"},
        {fixtures + "/rpc/rpc.pcap", "udp.srcport == 111 or tcp.srcport == 111"},
        {fixtures + "/nfs/nfs.pcap", "tcp.srcport == 2049 or udp.srcport == 2049"},
        {fixtures + "/smb/smb.pcap", "tcp.srcport == 139 or tcp.srcport == 445"},
        {fixtures + "/ipx/ncp-ip.pcap", "tcp.srcport == 524 or udp.srcport == 524"},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(open_and_read(c.path), 0) << c.path;
        std::vector<std::vector<std::string>> unfiltered = row_texts();
        std::vector<uint32_t> expected = kept_by_whole_trees(c.path, c.filter, false);
        ASSERT_FALSE(expected.empty()) << c.filter << " " << c.path;
        ASSERT_TRUE(apply(c.filter));
        ASSERT_EQ(open_and_read(c.path), 0) << c.path;
        ASSERT_EQ(row_numbers(), expected) << c.filter << " " << c.path;
        for (const auto &row : ui_record_rows())
            EXPECT_EQ(row.texts, unfiltered[row.frame->number - 1]) << c.path << " frame " << row.frame->number;
        ASSERT_TRUE(apply(nullptr));
    }
}

// The bytes test: a value at any place of a frame of any length is found, one byte off is not, and
// only relations joined by "and" and "or" can rule a frame out.
TEST_F(OnePassTest, TheBytesTestFindsValuesAnywhere)
{
    auto may_match = [](const char *text, const std::vector<uint8_t> &bytes) {
        dfilter_program *program = nullptr;
        EXPECT_EQ(dfilter_build(text, &program), 0) << text;
        bool result = dfilter_may_match(program, bytes.data(), static_cast<uint32_t>(bytes.size()));
        dfilter_release(program);
        return result;
    };
    const uint8_t address[] = {10, 0, 0, 80};
    for (size_t length = 0; length <= 100; length++) {
        std::vector<uint8_t> frame(length, 0x0a);
        EXPECT_FALSE(may_match("ip.src == 10.0.0.80", frame)) << length;
        for (size_t at = 0; at + 4 <= length; at++) {
            std::vector<uint8_t> with = frame;
            std::memcpy(with.data() + at, address, 4);
            EXPECT_TRUE(may_match("ip.src == 10.0.0.80", with)) << length << " at " << at;
            EXPECT_FALSE(may_match("ip.dst == 10.0.0.81", with)) << length << " at " << at;
            // The address's last two bytes, 00 50, are port 80 too.
            EXPECT_TRUE(may_match("tcp.port == 80", with)) << length << " at " << at;
            EXPECT_FALSE(may_match("tcp.port == 81", with)) << length << " at " << at;
        }
    }
    std::vector<uint8_t> frame(64, 0);
    std::memcpy(frame.data() + 26, address, 4);
    const struct {
        const char *filter;
        bool may;
    } cases[] = {
        {"ip.src == 10.0.0.80 and udp.port == 53", false},
        {"ip.src == 10.0.0.80 or udp.port == 53", true},
        {"ip.src == 10.0.0.81 or udp.port == 53", false},
        {"ip.src == 10.0.0.81 or udp", true},
        {"not ip.src == 10.0.0.81", true},
        {"ip.src == 10.0.0.81 xor ip.src == 10.0.0.82", true},
        {"ip.src == 10.0.0.0/8", true},
        {"ip.src != 10.0.0.81", true},
        {"ip.ttl == 64", true},
        {"eth.src == 00:11:22:33:44:55", false},
        {"ipv6.src == 2001:db8::1", false},
        {"tcp.port == 1", true},  // 00 01 is there
    };
    frame[40] = 1;
    for (const auto &c : cases)
        EXPECT_EQ(may_match(c.filter, frame), c.may) << c.filter;
}

// A frame the bytes test lets through gets its columns from the decode the filter's tree comes from:
// every capture of the fixtures, through a filter that tests bytes and keeps every frame, shows the
// rows it shows without a filter.
TEST_F(OnePassTest, RowsMadeWithAFiltersTreeReadAsWithoutIt)
{
    const char *keeps_all = "frame or ip.src == 203.0.113.1";
    int captures = 0;
    for (const std::string &path : fixture_captures()) {
        if (open_and_read(path) != 0 || ui_record_rows().empty())
            continue;
        captures++;
        std::vector<std::vector<std::string>> unfiltered = row_texts();
        ASSERT_TRUE(apply(keeps_all));
        ASSERT_EQ(open_and_read(path), 0) << path;
        std::vector<std::vector<std::string>> filtered = row_texts();
        EXPECT_EQ(filtered, unfiltered) << path;
        ASSERT_TRUE(apply(nullptr));
    }
    EXPECT_GT(captures, 40);
}

// What ruling frames out by their bytes rests on: every item of those fields, in every fixture
// capture, holds the frame's bytes where it lies.
TEST_F(OnePassTest, AddressAndPortItemsHoldTheirFramesBytes)
{
    struct item_check {
        const uint8_t *data;
        uint32_t captured_length;
        int items;
        std::string where;
    } check{};
    auto each_item = [](proto_node *node, proto_walk_state *walk) {
        auto *c = static_cast<item_check *>(walk->data);
        const field_info *item = proto_item_info(node);
        if (!item || !dfilter_field_holds_frame_bytes(item->hfinfo->id))
            return;
        c->items++;
        uint8_t value[16];
        size_t width = 0;
        switch (item->hfinfo->type) {
        case FT_ETHER:
            std::memcpy(value, item->value.ether, width = 6);
            break;
        case FT_IPv6:
            std::memcpy(value, item->value.ipv6, width = 16);
            break;
        case FT_IPv4: {
            EXPECT_EQ(item->value.ipv4.netmask, 0xFFFFFFFFu) << c->where;
            uint32_t a = item->value.ipv4.address;
            const uint8_t bytes[4] = {uint8_t(a >> 24), uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a)};
            std::memcpy(value, bytes, width = 4);
            break;
        }
        case FT_UINT16:
            value[0] = uint8_t(item->value.uinteger >> 8);
            value[1] = uint8_t(item->value.uinteger);
            width = 2;
            break;
        default:
            ADD_FAILURE() << item->hfinfo->abbrev << " is of another type " << c->where;
            return;
        }
        ASSERT_GE(item->start, 0) << c->where;
        ASSERT_LE(static_cast<size_t>(item->start) + width, c->captured_length) << item->hfinfo->abbrev << c->where;
        EXPECT_EQ(std::memcmp(c->data + item->start, value, width), 0) << item->hfinfo->abbrev << c->where;
    };
    std::vector<std::string> paths = fixture_captures();
    for (const std::string &path : sample_captures(tmp_))
        paths.push_back(path);
    for (const std::string &path : paths) {
        int err = 0;
        kvn_reader *reader = kvn_reader_open(path.c_str(), &err);
        if (!reader)
            continue;
        conversation_table_reset();
        packet_run_init_routines();
        uint32_t position = 0;
        while (kvn_reader_next(reader, &err) > 0) {
            const kvn_packet_header *h = kvn_reader_header(reader);
            frame_data fd{};
            fd.number = ++position;
            fd.wire_length = h->wire_length;
            fd.captured_length = h->captured_length;
            fd.encapsulation = h->encapsulation;
            frame_set_pseudo_header(&fd, &h->pseudo_header);
            check.data = kvn_reader_data(reader);
            check.captured_length = h->captured_length;
            check.where = " in frame " + std::to_string(position) + " of " + path;
            proto_labels_wanted = FALSE;
            proto_node *tree = proto_tree_new();
            packet_decode_frame(check.data, &fd, tree);
            proto_walk_state walk{each_item, &check};
            proto_tree_each_protocol_item(tree, proto_subtree_walk_cb, &walk);
            proto_tree_release(tree);
        }
        kvn_reader_close(reader);
    }
    EXPECT_GT(check.items, 10000);
}

// Kept by a read filter: the same frames as whole trees keep, compared by their bytes' place in
// the file (the data offsets of a read that keeps everything).
TEST_F(OnePassTest, ReadFiltersKeepTheFramesWholeTreesKeep)
{
    for (const std::string &path : sample_captures(tmp_)) {
        ASSERT_EQ(open_and_read(path), 0);
        std::vector<int64_t> offsets;
        for (frame_data *fd = cf.first_frame; fd; fd = fd->next)
            offsets.push_back(fd->data_offset);
        for (const char *filter : filters) {
            std::vector<uint32_t> kept = kept_by_whole_trees(path, filter, true);
            std::vector<int64_t> expected;
            for (uint32_t position : kept)
                expected.push_back(offsets[position - 1]);
            ASSERT_EQ(open_and_read(path, filter), 0) << path;
            std::vector<int64_t> got;
            for (frame_data *fd = cf.first_frame; fd; fd = fd->next)
                got.push_back(fd->data_offset);
            EXPECT_EQ(got, expected) << filter << " " << path;
        }
    }
}

// A read filter sees the number the frame is given when kept, not 0.
TEST_F(OnePassTest, AReadFilterTestsTheNumberAFrameIsGiven)
{
    ASSERT_EQ(open_and_read(sample, "frame.number <= 3"), 0);
    EXPECT_EQ(cf.count, 3u);
    // The first two long frames are the frames numbered 1 and 2.
    ASSERT_EQ(open_and_read(sample, "frame.pkt_len > 100"), 0);
    ASSERT_GE(cf.count, 3u);
    int64_t first = cf.first_frame->data_offset, second = cf.first_frame->next->data_offset;
    ASSERT_EQ(open_and_read(sample, "frame.pkt_len > 100 and frame.number <= 2"), 0);
    ASSERT_EQ(cf.count, 2u);
    EXPECT_EQ(cf.first_frame->data_offset, first);
    EXPECT_EQ(cf.last_frame->data_offset, second);
}

// Colours come from the filter's tree too: each row gets the colour whole trees give it.
// Finding goes through the bytes test too: from the first frame on, it stops at each frame whole trees
// keep, in order, and then from the start again.
TEST_F(OnePassTest, FindStopsAtTheFramesWholeTreesKeep)
{
    std::string path = sample_captures(tmp_).back();
    for (const char *filter : {"ip.src == 10.0.0.80", "udp.port == 53 and ip.dst == 10.0.0.53", "tcp.flags.syn"}) {
        std::vector<uint32_t> kept = kept_by_whole_trees(path, filter, false);
        ASSERT_GT(kept.size(), 1u) << filter;
        ASSERT_EQ(open_and_read(path), 0);
        dfilter_program *program = nullptr;
        ASSERT_EQ(dfilter_build(filter, &program), 0);
        ASSERT_EQ(file_goto_frame(&cf, 1), FILE_GOTO_SELECTED);
        std::vector<uint32_t> expected, found;
        for (uint32_t number : kept)
            if (number > 1)
                expected.push_back(number);
        if (kept.front() == 1)
            expected.push_back(1);
        for (size_t i = 0; i < expected.size(); i++) {
            ASSERT_TRUE(file_find_next(&cf, program)) << filter;
            found.push_back(cf.current_frame->number);
        }
        EXPECT_EQ(found, expected) << filter;
        dfilter_release(program);
    }
}

TEST_F(OnePassTest, ColoursAreThoseOfWholeTrees)
{
    std::string path = sample_captures(tmp_).back();
    const char *const colouring[] = {"tcp.flags.syn", "udp.port == 53", "ipv6", "vlan"};
    std::ofstream file(colorfilters_path());
    for (const char *filter : colouring)
        file << "@" << filter << "@" << filter << "@[0,65535,0][0,0,0]\n";
    file.close();
    cf.color_filters = color_filters_init();
    ASSERT_EQ(cf.color_filters.count, 4);
    ASSERT_EQ(open_and_read(path), 0);
    std::vector<bool> coloured(ui_record_rows().size(), false);
    for (const char *filter : colouring)
        for (uint32_t position : kept_by_whole_trees(path, filter, false))
            coloured[position - 1] = true;
    for (size_t i = 0; i < coloured.size(); i++)
        EXPECT_EQ(ui_record_rows()[i].background.red == 0, coloured[i]) << "row " << i;
}

// Rows the packet list makes only when it shows them are made long after the read, in any order:
// every capture of the fixtures, its rows made last to first, reads what the reading decode gave
// (decoders that match replies to requests, follow conversations or keep what a first decode found).
TEST_F(OnePassTest, RowsMadeAfterTheReadReadWhatTheReadGave)
{
    int captures = 0;
    for (const std::string &path : fixture_captures()) {
        if (open_and_read(path) != 0 || ui_record_rows().empty())
            continue;
        captures++;
        std::vector<std::vector<std::string>> read_texts = row_texts();
        column_table ct{};
        column_table_build_like(&ct, &cf.columns);
        for (size_t row = read_texts.size(); row-- > 0;) {
            ASSERT_TRUE(file_make_row_texts(&cf, ui_record_rows()[row].frame, &ct)) << path << " row " << row;
            std::vector<std::string> made(ct.texts, ct.texts + ct.count);
            EXPECT_EQ(made, read_texts[row]) << path << " row " << row;
        }
        column_table_free(&ct);
    }
    EXPECT_GT(captures, 40);
}

// The print output of a file read and printed in one pass, and read then printed.
std::string printed(const std::string &path, const print_options &options, const char *display_filter,
                    const char *read_filter, bool one_pass, const temp_dir &tmp)
{
    file_set_display_filter(&cf, display_filter ? g_strdup(display_filter) : nullptr);
    if (file_open(path.c_str(), FALSE, &cf) != 0)
        return "<cannot open>";
    dfilter_program *program = nullptr;
    if (read_filter)
        dfilter_build(read_filter, &program);
    cf.read_filter = program;
    std::string out = tmp.path(one_pass ? "one-pass.txt" : "two-pass.txt");
    print_options to = options;
    to.to_file = TRUE;
    to.destination = out.c_str();
    if (one_pass) {
        int complete = FALSE;
        EXPECT_EQ(file_read_and_print(&cf, &to, &complete), 0);
        EXPECT_TRUE(complete);
    } else {
        EXPECT_EQ(file_read_all(&cf), 0);
        EXPECT_TRUE(file_print(&cf, &to));
    }
    file_set_display_filter(&cf, nullptr);
    return read_text_file(out);
}

TEST_F(OnePassTest, PrintingWhileReadingPrintsWhatPrintingAfterwardsPrints)
{
    struct mode {
        int format, summary, hex, expand_all;
    } modes[] = {
        {PRINT_FORMAT_TEXT, TRUE, FALSE, FALSE},
        {PRINT_FORMAT_TEXT, FALSE, FALSE, TRUE},
        {PRINT_FORMAT_TEXT, FALSE, FALSE, FALSE},
        {PRINT_FORMAT_TEXT, FALSE, TRUE, TRUE},
        {PRINT_FORMAT_POSTSCRIPT, FALSE, TRUE, FALSE},
        {PRINT_FORMAT_POSTSCRIPT, TRUE, FALSE, FALSE},
    };
    struct filters_case {
        const char *display, *read;
    } filter_cases[] = {
        {nullptr, nullptr}, {"tcp.port == 80 or arp", nullptr}, {nullptr, "udp or ipv6"}, {"frame.number > 2", "ip"}};
    std::vector<std::string> paths = sample_captures(tmp_);
    for (const std::string &path : {paths[0], paths[1], paths.back()}) {
        for (const mode &m : modes) {
            for (const filters_case &f : filter_cases) {
                print_options options = {TRUE, "", m.format, m.summary, m.hex, m.expand_all};
                std::string two = printed(path, options, f.display, f.read, false, tmp_);
                std::string one = printed(path, options, f.display, f.read, true, tmp_);
                EXPECT_FALSE(two.empty());
                EXPECT_EQ(one, two) << path << " format " << m.format << " summary " << m.summary << " hex " << m.hex
                                    << " display " << (f.display ? f.display : "-") << " read "
                                    << (f.read ? f.read : "-");
            }
        }
    }
}

// The captures whose records carry a pseudo-header (X.25 and ISDN directions, ATM circuits, Lucent/Ascend
// sessions): each frame finds the copy its record came with, decodes as a frame given that header
// directly does, and is saved with it.
TEST_F(OnePassTest, PseudoHeadersKeptApartDecodeAndSaveAsTheirRecordsCame)
{
    struct fixture {
        const char *file;
        int save_as;  // a writable type that keeps the header, or KVN_FILE_UNKNOWN
    } cases[] = {
        {"ngsniffer-lapb.cap", KVN_FILE_NGSNIFFER},
        {"radcom-lapb.rc", KVN_FILE_NGSNIFFER},
        {"ngsniffer-atm.cap", KVN_FILE_NGSNIFFER},
        {"snoop-atm.snoop", KVN_FILE_SNOOP},
        {"iptrace-2.0.trc", KVN_FILE_UNKNOWN},
        {"i4b-be.trc", KVN_FILE_UNKNOWN},
        {"i4b-le.trc", KVN_FILE_UNKNOWN},
        {"toshiba.txt", KVN_FILE_UNKNOWN},
        {"ascend.txt", KVN_FILE_UNKNOWN},
        {"nettl.trc", KVN_FILE_UNKNOWN},
    };
    for (const fixture &c : cases) {
        std::string path = fixtures + "/kelvane/" + c.file;
        // The records as the library gives them.
        std::vector<kvn_packet_header> headers;
        std::vector<std::vector<uint8_t>> datas;
        int err = 0;
        kvn_reader *reader = kvn_reader_open(path.c_str(), &err);
        ASSERT_NE(reader, nullptr) << c.file;
        while (kvn_reader_next(reader, &err) > 0) {
            headers.push_back(*kvn_reader_header(reader));
            const uint8_t *data = kvn_reader_data(reader);
            datas.emplace_back(data, data + headers.back().captured_length);
        }
        kvn_reader_close(reader);
        ASSERT_FALSE(headers.empty()) << c.file;

        ASSERT_EQ(open_and_read(path), 0) << c.file;
        ASSERT_EQ(cf.count, headers.size()) << c.file;
        size_t i = 0;
        for (frame_data *fd = cf.first_frame; fd; fd = fd->next, i++) {
            EXPECT_EQ(memcmp(frame_pseudo_header(fd), &headers[i].pseudo_header, sizeof(kvn_pseudo_header)), 0)
                << c.file << " frame " << fd->number;
            // Decoded from the file's frame and from a frame given the header itself.
            int reread_err;
            ASSERT_TRUE(file_reread_frame(&cf, fd, &reread_err)) << c.file;
            proto_labels_wanted = TRUE;
            proto_node *from_file = proto_tree_new();
            packet_decode_frame(cf.packet_bytes, fd, from_file);
            frame_data direct = *fd;
            direct.pseudo_header_slot = 0;
            frame_set_pseudo_header(&direct, &headers[i].pseudo_header);
            proto_node *from_header = proto_tree_new();
            packet_decode_frame(datas[i].data(), &direct, from_header);
            EXPECT_EQ(tree_text(from_file), tree_text(from_header)) << c.file << " frame " << fd->number;
            proto_tree_release(from_file);
            proto_tree_release(from_header);
        }
        if (c.save_as == KVN_FILE_UNKNOWN)
            continue;
        std::string saved = tmp_.path(std::string("saved-") + c.file);
        ASSERT_EQ(file_save_as(saved.c_str(), &cf, FALSE, c.save_as), 0) << c.file;
        reader = kvn_reader_open(saved.c_str(), &err);
        ASSERT_NE(reader, nullptr) << c.file;
        i = 0;
        for (; kvn_reader_next(reader, &err) > 0; i++) {
            ASSERT_LT(i, headers.size());
            const kvn_packet_header *h = kvn_reader_header(reader);
            if (h->encapsulation == KVN_ENCAP_ATM_SNIFFER) {
                EXPECT_EQ(h->pseudo_header.atm.vpi, headers[i].pseudo_header.atm.vpi) << c.file;
                EXPECT_EQ(h->pseudo_header.atm.vci, headers[i].pseudo_header.atm.vci) << c.file;
                EXPECT_EQ(h->pseudo_header.atm.channel, headers[i].pseudo_header.atm.channel) << c.file;
            } else {
                EXPECT_EQ(kvn_pseudo_lapb_flags(&h->pseudo_header), kvn_pseudo_lapb_flags(&headers[i].pseudo_header))
                    << c.file;
            }
        }
        kvn_reader_close(reader);
        EXPECT_EQ(i, headers.size()) << c.file;
    }
}

}  // namespace
