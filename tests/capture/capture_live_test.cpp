// Live captures on the loopback of a network namespace of the test's own, with bounded UDP and
// TCP traffic to 127.0.0.1 sent from inside it while the loop runs.
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <glib.h>
#include <glib/gstdio.h>

#include "capture-fixture.h"
#include "capture.h"
#include "file-ops.h"
#include "file.h"
#include "netns.h"
#include "ui-record.h"
#include "util.h"

namespace {

constexpr uint16_t UDP_PORT = 9999;
constexpr uint16_t CLOSED_TCP_PORT = 9;
constexpr int MAX_SENT = 200;

const char *const FIRST_LABELS = "capture_window_show Count: 0|TCP: 0 (0.0%)|UDP: 0 (0.0%)|ICMP: 0 (0.0%)|"
                                 "OSPF: 0 (0.0%)|GRE: 0 (0.0%)|NetBIOS: 0 (0.0%)|IPX: 0 (0.0%)|VINES: 0 (0.0%)|"
                                 "Other: 0 (0.0%)";

// What the test sends, one packet each time the loop runs the pending events (where a user's
// click would also arrive), never more than MAX_SENT.
struct traffic {
    bool alternate_tcp = false;  // every other packet a TCP connection attempt
    size_t udp_payload = 32;
    int stop_after = -1;  // press Stop once this many were sent
    int sent = 0;
    bool window_open_at_stop = false;
};

void send_one(void *data)
{
    auto *t = static_cast<traffic *>(data);
    if (t->stop_after >= 0 && t->sent >= t->stop_after) {
        // Reading the saved file runs the pending events too, after the window is gone.
        if (ui_record_capture_window_open()) {
            t->window_open_at_stop = true;
            capture_stop_cb(nullptr, ui_record_capture_window_data());
        }
        return;
    }
    if (t->sent >= MAX_SENT)
        return;
    if (t->alternate_tcp && t->sent % 2 == 0)
        test_send_tcp_syn(CLOSED_TCP_PORT);
    else
        test_send_udp(UDP_PORT, t->udp_payload);
    t->sent++;
}

uint8_t ip_protocol(const saved_record &r)
{
    return r.bytes.size() > 23 ? r.bytes[23] : 0;
}

bool is_udp_to_sink(const saved_record &r)
{
    const std::vector<uint8_t> &b = r.bytes;
    return b.size() >= 38 && b[12] == 0x08 && b[13] == 0x00 && ip_protocol(r) == 17 && b[30] == 127 && b[33] == 1 &&
           b[36] == (UDP_PORT >> 8) && b[37] == (UDP_PORT & 0xff);
}

std::string run_command(const std::string &command, int *status)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (p == nullptr)
        return out;
    char buf[512];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    *status = pclose(p);
    return out;
}

size_t index_of(const std::vector<std::string> &calls, const std::string &call)
{
    for (size_t i = 0; i < calls.size(); i++)
        if (calls[i] == call)
            return i;
    return calls.size();
}

class LiveCaptureTest : public CaptureTest {
protected:
    void SetUp() override
    {
        CaptureTest::SetUp();
        std::string why = netns_.enter();
        if (!why.empty())
            GTEST_SKIP() << why;
        sink_ = std::make_unique<test_udp_sink>(UDP_PORT);
        ASSERT_TRUE(sink_->ok());
        cf.interface = g_strdup("lo");
        ui_record_on_pending_events([this] { send_one(&traffic_); });
    }
    void TearDown() override
    {
        sink_.reset();
        netns_.leave();
        CaptureTest::TearDown();
    }

    test_netns netns_;
    std::unique_ptr<test_udp_sink> sink_;
    traffic traffic_;
};

TEST_F(LiveCaptureTest, PacketLimitFillsTheNamedFileAndThePacketList)
{
    std::string path = scratch_path("five.pcap");
    cf.count = 5;
    capture_start(g_strdup(path.c_str()));

    EXPECT_TRUE(ui_record_messages().empty()) << ui_record_messages()[0];
    const auto &calls = ui_record_calls();
    size_t shown = index_of(calls, FIRST_LABELS), destroyed = index_of(calls, "capture_window_destroy");
    EXPECT_LT(shown, destroyed);
    EXPECT_LT(destroyed, calls.size());
    EXPECT_FALSE(ui_record_capture_window_open());

    saved_capture saved = read_saved_capture(path);
    EXPECT_EQ(saved.file_type, KVN_FILE_LIBPCAP);
    EXPECT_EQ(saved.encapsulation, KVN_ENCAP_ETHER);
    ASSERT_EQ(saved.records.size(), 5u);
    for (const saved_record &r : saved.records) {
        EXPECT_TRUE(is_udp_to_sink(r));
        EXPECT_EQ(r.captured_length, 14u + 20 + 8 + 32);
        EXPECT_EQ(r.wire_length, r.captured_length);
    }

    // The saved file is opened and read into the list.
    EXPECT_EQ(cf.count, 5u);
    EXPECT_EQ(ui_record_rows().size(), 5u);
    ASSERT_NE(cf.file_name, nullptr);
    EXPECT_EQ(cf.file_name, path);
    EXPECT_FALSE(cf.is_temporary);
    EXPECT_EQ(ui_record_title(), "five.pcap - Orvandel");
    EXPECT_EQ(cf.save_file, nullptr);
    EXPECT_EQ(cf.save_file_fd, -1);

    // tcpdump reads the file as well.
    int status = -1;
    std::string out = run_command("tcpdump -nn -r '" + path + "' 2>/dev/null", &status);
    EXPECT_EQ(status, 0);
    size_t n = 0;
    for (size_t at = 0; (at = out.find("127.0.0.1.", at)) != std::string::npos; at++)
        n++;
    EXPECT_EQ(n, 10u) << out;  // a source and a destination on each of five lines
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 5) << out;
    EXPECT_NE(out.find("UDP, length 32"), std::string::npos) << out;
}

TEST_F(LiveCaptureTest, WithoutANameTheCaptureGoesToATemporaryFile)
{
    cf.count = 3;
    capture_start(nullptr);
    EXPECT_TRUE(ui_record_messages().empty());
    ASSERT_NE(cf.file_name, nullptr);
    std::string name = cf.file_name;
    EXPECT_TRUE(cf.is_temporary);
    EXPECT_EQ(std::string(util_base_name(name.c_str())).rfind("orvan", 0), 0u) << name;
    EXPECT_EQ(ui_record_title(), "<capture> - Orvandel");
    EXPECT_EQ(ui_record_rows().size(), 3u);
    EXPECT_TRUE(file_exists(name));
    file_close(&cf);
    EXPECT_FALSE(file_exists(name)) << "a temporary capture is removed when closed";
}

TEST_F(LiveCaptureTest, CaptureFilterKeepsOnlyWhatItMatches)
{
    std::string path = scratch_path("udp.pcap");
    g_free(cf.capture_filter_text);
    cf.capture_filter_text = g_strdup("udp");
    cf.count = 4;
    traffic_.alternate_tcp = true;
    capture_start(g_strdup(path.c_str()));
    EXPECT_TRUE(ui_record_messages().empty());
    saved_capture saved = read_saved_capture(path);
    ASSERT_EQ(saved.records.size(), 4u);
    for (const saved_record &r : saved.records)
        EXPECT_TRUE(is_udp_to_sink(r));
    EXPECT_GE(traffic_.sent, 7) << "TCP attempts were sent between the datagrams";
}

TEST_F(LiveCaptureTest, WithoutAFilterTcpIsCapturedToo)
{
    std::string path = scratch_path("mixed.pcap");
    cf.count = 6;
    traffic_.alternate_tcp = true;
    capture_start(g_strdup(path.c_str()));
    saved_capture saved = read_saved_capture(path);
    ASSERT_EQ(saved.records.size(), 6u);
    int tcp = 0, udp = 0;
    for (const saved_record &r : saved.records) {
        tcp += ip_protocol(r) == 6;
        udp += ip_protocol(r) == 17;
    }
    EXPECT_GT(tcp, 0);
    EXPECT_GT(udp, 0);
    EXPECT_EQ(tcp + udp, 6);
}

TEST_F(LiveCaptureTest, QuitAfterEndsTheProgramBeforeTheFileIsOpened)
{
    std::string path = scratch_path("quit.pcap");
    capture_quit_after = TRUE;
    cf.count = 2;
    capture_start(g_strdup(path.c_str()));
    EXPECT_EQ(ui_record_exit_status(), 0);
    EXPECT_EQ(cf.file_name, nullptr);
    EXPECT_TRUE(ui_record_rows().empty());
    EXPECT_EQ(read_saved_capture(path).records.size(), 2u);
}

// Also when nothing arrives at all: waiting for packets never outlasts the read time-out.
TEST_F(LiveCaptureTest, StopEndsACaptureWithoutALimit)
{
    for (int sent_before_stop : {0, 3}) {
        SCOPED_TRACE(sent_before_stop);
        std::string path = scratch_path("stopped-" + std::to_string(sent_before_stop) + ".pcap");
        traffic_ = traffic{};
        traffic_.stop_after = sent_before_stop;
        capture_start(g_strdup(path.c_str()));
        EXPECT_TRUE(traffic_.window_open_at_stop);
        EXPECT_EQ(traffic_.sent, sent_before_stop);
        EXPECT_FALSE(ui_record_capture_window_open());
        EXPECT_LE(read_saved_capture(path).records.size(), static_cast<size_t>(sent_before_stop));
        EXPECT_EQ(cf.file_name, path) << "a stopped capture is opened like any other";
        file_close(&cf);
    }
}

TEST_F(LiveCaptureTest, SnapshotLengthCutsRecordsAndIsNeverAbove65535)
{
    const struct {
        uint32_t snapshot_length;
        int file_snapshot_length;
        uint32_t captured_length;
    } cases[] = {
        {100, 100, 100},
        {200000, 65535, 14 + 20 + 8 + 1000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.snapshot_length);
        std::string path = scratch_path("snap-" + std::to_string(c.snapshot_length) + ".pcap");
        cf.snapshot_length = c.snapshot_length;
        cf.count = 1;
        traffic_ = traffic{};
        traffic_.udp_payload = 1000;
        capture_start(g_strdup(path.c_str()));
        file_close(&cf);
        cf.count = 1;
        saved_capture saved = read_saved_capture(path);
        EXPECT_EQ(saved.snapshot_length, c.file_snapshot_length);
        ASSERT_EQ(saved.records.size(), 1u);
        EXPECT_EQ(saved.records[0].captured_length, c.captured_length);
        EXPECT_EQ(saved.records[0].wire_length, 14u + 20 + 8 + 1000);
    }
}

// Every set-up failure shows one message, keeps the user's file as it was and the file being
// looked at open, and shows no statistics window.
TEST_F(LiveCaptureTest, SetUpFailuresLeaveEverythingAsItWas)
{
    const struct {
        const char *name;
        const char *interface;
        const char *filter;
        bool without_address;
        const char *message_start;
    } cases[] = {
        {"bad filter", "lo", "not a filter at all", false, "Unable to parse filter string ("},
        {"the \"any\" device",
         "any",
         "",
         false,
         "Orvandel can't capture on \"any\": it delivers Linux cooked frames, which Orvandel doesn't decode. "
         "Capture on one network interface instead."},
        {"no network number", "lo", "", true, "Can't use filter:  Couldn't obtain netmask info ("},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string looked_at = scratch_path("looked-at.pcap"), kept = scratch_path("kept.pcap");
        open_some_file(looked_at);
        ui_record_reset();
        write_whole_file(kept, "the user's data");
        g_free(cf.interface);
        cf.interface = g_strdup(c.interface);
        g_free(cf.capture_filter_text);
        cf.capture_filter_text = g_strdup(c.filter);
        if (c.without_address) {
            ASSERT_TRUE(netns_.ip_in("addr flush dev lo"));
        }

        capture_start(g_strdup(kept.c_str()));
        ASSERT_EQ(ui_record_messages().size(), 1u);
        EXPECT_EQ(ui_record_messages()[0].rfind(c.message_start, 0), 0u) << ui_record_messages()[0];
        EXPECT_EQ(read_whole_file(kept), "the user's data");
        EXPECT_EQ(index_of(ui_record_calls(), FIRST_LABELS), ui_record_calls().size());
        ASSERT_NE(cf.file_name, nullptr);
        EXPECT_EQ(cf.file_name, looked_at);
        EXPECT_EQ(cf.save_file, nullptr);
        file_close(&cf);
        if (c.without_address) {
            ASSERT_TRUE(netns_.ip_in("addr add 127.0.0.1/8 dev lo"));
        }
    }
}

// A save file that stops taking data in the middle of a capture (here at a file size limit) ends
// the capture by itself, and says so, though the file is written apart from the loop.
TEST_F(LiveCaptureTest, ASaveFileThatStopsTakingDataEndsTheCapture)
{
    std::string path = scratch_path("limited.pcap");
    rlimit unlimited{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    rlimit limited = unlimited;
    limited.rlim_cur = 2048;
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    traffic_.udp_payload = 200;
    // Neither a packet limit nor Stop: only the failed write can end it.
    capture_start(g_strdup(path.c_str()));
    setrlimit(RLIMIT_FSIZE, &unlimited);
    signal(SIGXFSZ, old_handler);

    ASSERT_FALSE(ui_record_messages().empty());
    EXPECT_EQ(ui_record_messages()[0],
              "The capture was stopped: a packet could not be written to the file to which the capture was being "
              "saved (\"" +
                  path + "\"): File too large.");
    EXPECT_FALSE(ui_record_capture_window_open());
    GStatBuf saved{};
    ASSERT_EQ(g_stat(path.c_str(), &saved), 0);
    EXPECT_LE(saved.st_size, 2048);
    file_close(&cf);
}

// A device that takes nothing is not removed, though the set-up fails once the header does not fit.
TEST_F(LiveCaptureTest, AFullDeviceFailsTheSetUpAndStays)
{
    capture_start(g_strdup("/dev/full"));
    ASSERT_EQ(ui_record_messages().size(), 1u);
    EXPECT_EQ(ui_record_messages()[0],
              "A full header couldn't be written to the file to which the capture would be saved.");
    EXPECT_TRUE(file_exists("/dev/full"));
    EXPECT_EQ(cf.file_name, nullptr);
}

}  // namespace
