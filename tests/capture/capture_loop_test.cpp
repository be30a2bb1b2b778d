// The capture loop's parts that need no interface: per-packet counting and writing, the labels,
// the snapshot length, the child's error report, and the set-ups that must fail without harm.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <glib.h>

#include "capture-fixture.h"
#include "capture.h"
#include "file-ops.h"
#include "file.h"
#include "ui-record.h"

namespace {

std::vector<uint8_t> ethernet(uint16_t type, size_t payload_length)
{
    std::vector<uint8_t> f(14 + payload_length, 0);
    f[5] = 1;
    f[11] = 2;
    f[12] = uint8_t(type >> 8);
    f[13] = uint8_t(type);
    return f;
}

std::vector<uint8_t> ethernet_ipv4(uint8_t protocol, size_t payload_length)
{
    std::vector<uint8_t> f = ethernet(0x0800, 0);
    uint16_t total = static_cast<uint16_t>(20 + payload_length);
    const uint8_t ip[20] = {
        0x45, 0, uint8_t(total >> 8), uint8_t(total), 0, 1, 0x40, 0, 64, protocol, 0, 0, 127, 0, 0, 1, 127, 0, 0, 1};
    f.insert(f.end(), ip, ip + 20);
    f.resize(f.size() + payload_length, 0);
    return f;
}

std::vector<uint8_t> cut(std::vector<uint8_t> frame, size_t length)
{
    frame.resize(length);
    return frame;
}

// The IPv4 packet of ethernet_ipv4 behind another link layer's header.
std::vector<uint8_t> behind(std::vector<uint8_t> link_header, uint8_t protocol, size_t payload_length)
{
    std::vector<uint8_t> ip = ethernet_ipv4(protocol, payload_length);
    link_header.insert(link_header.end(), ip.begin() + 14, ip.end());
    return link_header;
}

const std::vector<uint8_t> snap_ip = {0xAA, 0xAA, 0x03, 0, 0, 0, 0x08, 0x00};

std::vector<uint8_t> with_snap(std::vector<uint8_t> mac_header)
{
    mac_header.insert(mac_header.end(), snap_ip.begin(), snap_ip.end());
    return mac_header;
}

// Hands one frame to the callback as libpcap would, with exactly the captured bytes on the heap.
void feed(capture_loop_state *state, const std::vector<uint8_t> &frame, uint32_t wire_length = 0, long seconds = 1000,
          long microseconds = 250)
{
    pcap_pkthdr header{};
    header.ts.tv_sec = seconds;
    header.ts.tv_usec = microseconds;
    header.caplen = static_cast<uint32_t>(frame.size());
    header.len = wire_length ? wire_length : header.caplen;
    std::vector<uint8_t> bytes(frame);
    capture_packet_cb(reinterpret_cast<u_char *>(state), &header, bytes.data());
}

int32_t tally_sum(const capture_tally &t)
{
    return static_cast<int32_t>(capture_tally_total(t));
}

struct count_case {
    const char *name;
    int encapsulation;
    std::vector<uint8_t> frame;
    uint32_t wire_length;
    const char *counter;  // null: counted in no family
};

uint32_t counter_value(const capture_tally &t, const std::string &name)
{
    if (name == "tcp")
        return t.tcp;
    if (name == "udp")
        return t.udp;
    if (name == "icmp")
        return t.icmp;
    if (name == "ospf")
        return t.ospf;
    if (name == "gre")
        return t.gre;
    if (name == "other")
        return t.other;
    ADD_FAILURE() << "no counter " << name;
    return 0;
}

using CaptureLoopTest = CaptureTest;

TEST_F(CaptureLoopTest, EachPacketCountsOnceInItsFamily)
{
    const count_case cases[] = {
        {"TCP", KVN_ENCAP_ETHER, ethernet_ipv4(6, 20), 0, "tcp"},
        {"UDP", KVN_ENCAP_ETHER, ethernet_ipv4(17, 8), 0, "udp"},
        {"ICMP", KVN_ENCAP_ETHER, ethernet_ipv4(1, 8), 0, "icmp"},
        {"OSPF", KVN_ENCAP_ETHER, ethernet_ipv4(89, 24), 0, "ospf"},
        {"GRE", KVN_ENCAP_ETHER, ethernet_ipv4(47, 4), 0, "gre"},
        {"IPv4 of another protocol", KVN_ENCAP_ETHER, ethernet_ipv4(250, 4), 0, "other"},
        {"ARP", KVN_ENCAP_ETHER, ethernet(0x0806, 28), 0, "other"},
        {"Ethernet header cut short", KVN_ENCAP_ETHER, cut(ethernet_ipv4(17, 8), 10), 0, "other"},
        {"IPv4 header cut short", KVN_ENCAP_ETHER, cut(ethernet_ipv4(6, 20), 14 + 12), 0, "other"},
        {"longer on the wire than captured", KVN_ENCAP_ETHER, cut(ethernet_ipv4(17, 1000), 14 + 8), 1042, "other"},
        {"null/loopback", KVN_ENCAP_NULL, behind({2, 0, 0, 0}, 6, 20), 0, "tcp"},
        {"PPP", KVN_ENCAP_PPP, behind({0xFF, 0x03, 0x00, 0x21}, 17, 8), 0, "udp"},
        {"raw IP", KVN_ENCAP_RAWIP, behind({}, 17, 8), 0, "udp"},
        {"Classical IP over ATM", KVN_ENCAP_LINUX_ATM_CLIP, behind({}, 1, 8), 0, "icmp"},
        {"FDDI", KVN_ENCAP_FDDI, behind(with_snap({0x50, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2}), 47, 4), 0, "gre"},
        {"bit-swapped FDDI",
         KVN_ENCAP_FDDI_SWAPPED,
         behind(with_snap({0x50, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2}), 17, 8),
         0,
         "udp"},
        {"Token Ring",
         KVN_ENCAP_TR,
         behind(with_snap({0x10, 0x40, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2}), 6, 20),
         0,
         "tcp"},
        {"a link layer without a counter", KVN_ENCAP_LAPB, ethernet_ipv4(17, 8), 0, nullptr},
    };
    for (const count_case &c : cases) {
        SCOPED_TRACE(c.name);
        capture_loop_state state{};
        state.run = TRUE;
        state.encapsulation = c.encapsulation;
        feed(&state, c.frame, c.wire_length);
        EXPECT_EQ(state.count, 1);
        EXPECT_EQ(state.run, TRUE);
        if (c.counter) {
            EXPECT_EQ(counter_value(state.tally, c.counter), 1u);
            EXPECT_EQ(tally_sum(state.tally), 1);
        } else {
            EXPECT_EQ(tally_sum(state.tally), 0);
        }
    }
}

TEST_F(CaptureLoopTest, LimitStopsAfterItsPacketWhichIsStillWritten)
{
    std::string path = scratch_path("limit.pcap");
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    int err = 0;
    capture_loop_state state{};
    state.run = TRUE;
    state.limit = 3;
    state.encapsulation = KVN_ENCAP_ETHER;
    state.writer = kvn_writer_open_fd(fd, KVN_FILE_LIBPCAP, KVN_ENCAP_ETHER, 1514, &err);
    ASSERT_NE(state.writer, nullptr) << kvn_error_text(err);

    for (int i = 1; i <= 3; i++) {
        feed(&state, ethernet_ipv4(17, 8 + i), 0, 1000 + i, 10 * i);
        EXPECT_EQ(state.run, i < 3 ? TRUE : FALSE) << "after packet " << i;
    }
    EXPECT_EQ(state.count, 3);
    EXPECT_EQ(state.tally.udp, 3u);
    ASSERT_TRUE(kvn_writer_close(state.writer, &err)) << kvn_error_text(err);

    saved_capture saved = read_saved_capture(path);
    EXPECT_EQ(saved.file_type, KVN_FILE_LIBPCAP);
    EXPECT_EQ(saved.snapshot_length, 1514);
    ASSERT_EQ(saved.records.size(), 3u);
    for (int i = 1; i <= 3; i++) {
        EXPECT_EQ(saved.records[i - 1].bytes, ethernet_ipv4(17, 8 + i));
        EXPECT_EQ(saved.records[i - 1].wire_length, 14u + 20 + 8 + i);
    }
}

TEST_F(CaptureLoopTest, NoLimitWhenZeroOrLess)
{
    for (int limit : {0, -1}) {
        capture_loop_state state{};
        state.run = TRUE;
        state.limit = limit;
        state.encapsulation = KVN_ENCAP_ETHER;
        for (int i = 0; i < 5; i++)
            feed(&state, ethernet_ipv4(6, 20));
        EXPECT_EQ(state.run, TRUE) << "limit " << limit;
        EXPECT_EQ(state.count, 5);
    }
}

TEST_F(CaptureLoopTest, FailedWriteStopsTheCaptureInsteadOfLosingPackets)
{
    // /dev/full takes the header into the stream's buffer and fails once data reaches the disk.
    int fd = open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    int err = 0;
    capture_loop_state state{};
    state.run = TRUE;
    state.encapsulation = KVN_ENCAP_ETHER;
    state.writer = kvn_writer_open_fd(fd, KVN_FILE_LIBPCAP, KVN_ENCAP_ETHER, 65535, &err);
    ASSERT_NE(state.writer, nullptr);
    for (int i = 0; i < 64 && state.run; i++)
        feed(&state, ethernet_ipv4(17, 1400));
    EXPECT_EQ(state.run, FALSE);
    EXPECT_EQ(state.write_error, ENOSPC);
    kvn_writer_close(state.writer, &err);
}

TEST_F(CaptureLoopTest, LabelsShowEachCounterAndItsShare)
{
    capture_loop_state state{};
    capture_label_texts zero = capture_labels(&state);
    const capture_label_texts expected_zero = {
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
    };
    EXPECT_EQ(zero, expected_zero);

    state.count = 3;
    state.tally.tcp = 1;
    state.tally.other = 2;
    capture_label_texts three = capture_labels(&state);
    EXPECT_EQ(three[0], "Count: 3");
    EXPECT_EQ(three[1], "TCP: 1 (33.3%)");
    EXPECT_EQ(three[2], "UDP: 0 (0.0%)");
    EXPECT_EQ(three[9], "Other: 2 (66.7%)");

    EXPECT_DOUBLE_EQ(capture_percent(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(capture_percent(5, 0), 0.0);
    EXPECT_DOUBLE_EQ(capture_percent(1, 4), 25.0);
}

TEST_F(CaptureLoopTest, SnapshotLengthStaysWithinWhatARecordMayHold)
{
    const struct {
        uint32_t given, used;
    } cases[] = {{0, 65535},
                 {1, 68},
                 {10, 68},
                 {67, 68},
                 {68, 68},
                 {100, 100},
                 {65535, 65535},
                 {65536, 65535},
                 {200000, 65535},
                 {0xffffffffu, 65535}};
    for (const auto &c : cases)
        EXPECT_EQ(capture_clamp_snapshot_length(c.given), c.used) << c.given;
}

TEST_F(CaptureLoopTest, StopAndCloseEndTheLoopButTheWindowStays)
{
    capture_loop_state state{};
    state.run = TRUE;
    capture_stop_cb(nullptr, &state);
    EXPECT_EQ(state.run, FALSE);
    state.run = TRUE;
    EXPECT_EQ(capture_delete_cb(nullptr, nullptr, &state), TRUE);
    EXPECT_EQ(state.run, FALSE);
}

// Runs f with standard output going to a file; returns what it wrote.
template <typename F>
std::string standard_output_of(const std::string &path, F f)
{
    fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDOUT_FILENO);
    close(fd);
    f();
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    return read_whole_file(path);
}

TEST_F(CaptureLoopTest, ChildReportsASetUpErrorWithItsLength)
{
    const std::string text = "A message of forty bytes, for the test..";  // 40 bytes
    ASSERT_EQ(text.size(), 40u);
    std::string out = standard_output_of(scratch_path("stdout"), [&] { capture_child_report_error(text.c_str()); });
    EXPECT_EQ(out, "40;" + text);

    out = standard_output_of(scratch_path("stdout2"), [] { capture_child_report_error(""); });
    EXPECT_EQ(out, "0;");
}

TEST_F(CaptureLoopTest, ChildSetUpErrorGoesToStandardOutputNotAWindow)
{
    capture_child_mode = TRUE;
    g_free(cf.interface);
    cf.interface = g_strdup("orvnosuch0");
    cf.save_file_fd = open(scratch_path("child.pcap").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(cf.save_file_fd, 0);
    int ran = TRUE;
    std::string out = standard_output_of(scratch_path("stdout"), [&] { ran = capture_run(); });
    EXPECT_EQ(ran, FALSE);
    EXPECT_TRUE(ui_record_messages().empty());
    size_t semicolon = out.find(';');
    ASSERT_NE(semicolon, std::string::npos) << out;
    std::string text = out.substr(semicolon + 1);
    EXPECT_EQ(out.substr(0, semicolon), std::to_string(text.size()));
    EXPECT_EQ(text.rfind("The capture session could not be initiated (", 0), 0u) << text;
    close(cf.save_file_fd);
}

// A capture that cannot be set up leaves the user's file, and the file being looked at, alone.
TEST_F(CaptureLoopTest, FailedSetUpKeepsTheNamedFileAndTheOpenFile)
{
    for (bool quit_after : {false, true}) {
        SCOPED_TRACE(quit_after ? "with -Q" : "without -Q");
        std::string looked_at = scratch_path("looked-at.pcap");
        open_some_file(looked_at);
        ui_record_reset();
        capture_quit_after = quit_after;
        std::string kept = scratch_path("kept.pcap"), missing = scratch_path("missing.pcap");
        write_whole_file(kept, "the user's data");
        g_free(cf.interface);
        cf.interface = g_strdup("orvnosuch0");

        capture_start(g_strdup(kept.c_str()));
        EXPECT_EQ(read_whole_file(kept), "the user's data");
        capture_start(g_strdup(missing.c_str()));
        EXPECT_FALSE(file_exists(missing));

        ASSERT_EQ(ui_record_messages().size(), 2u);
        for (const std::string &m : ui_record_messages()) {
            EXPECT_EQ(m.rfind("The capture session could not be initiated (", 0), 0u) << m;
            EXPECT_NE(m.find(").\nPlease check to make sure you have sufficient permissions, and that\n"
                             "you have the proper interface specified."),
                      std::string::npos)
                << m;
        }
        EXPECT_EQ(cf.save_file, nullptr);
        EXPECT_EQ(ui_record_exit_status(), quit_after ? 1 : -1);
        ASSERT_NE(cf.file_name, nullptr);
        EXPECT_EQ(cf.file_name, looked_at);
        EXPECT_TRUE(file_exists(looked_at));
        file_close(&cf);
    }
}

TEST_F(CaptureLoopTest, SyncModeIsRefusedBeforeAnythingIsMade)
{
    capture_sync_mode = TRUE;
    g_free(cf.interface);
    cf.interface = g_strdup("lo");
    std::string looked_at = scratch_path("looked-at.pcap");
    open_some_file(looked_at);
    std::string first = scratch_path("first.pcap"), second = scratch_path("second.pcap");
    capture_start(g_strdup(first.c_str()));
    capture_start(g_strdup(second.c_str()));
    EXPECT_FALSE(file_exists(first));
    EXPECT_FALSE(file_exists(second));
    ASSERT_EQ(ui_record_messages().size(), 2u);
    EXPECT_EQ(ui_record_messages()[0],
              "Updating the list of packets in real time is not supported, so the capture was not started.");
    EXPECT_EQ(ui_record_exit_status(), -1);
    ASSERT_NE(cf.file_name, nullptr);
    EXPECT_EQ(cf.file_name, looked_at);

    capture_quit_after = TRUE;
    capture_start(nullptr);
    EXPECT_EQ(ui_record_exit_status(), 1);
}

}  // namespace
