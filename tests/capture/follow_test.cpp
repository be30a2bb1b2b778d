// Following a TCP connection: the filter it sets, the follow file written during the re-filter, and reading it back.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <glib.h>

#include "file-fixture.h"
#include "file.h"
#include "follow.h"
#include "frame-builder.h"
#include "ui-record.h"

namespace {

namespace fb = frame_builder;

const fb::ipv4 client_ip{10, 0, 0, 1};
const fb::ipv4 server_ip{10, 0, 0, 2};
const fb::ipv4 other_ip{10, 0, 0, 3};
const fb::mac mac_a{0, 1, 2, 3, 4, 5};
const fb::mac mac_b{0, 1, 2, 3, 4, 6};

// One segment of the test connection (or of another one) as a captured Ethernet frame.
struct segment {
    fb::ipv4 src, dst;
    uint16_t sport, dport;
    uint32_t seq;
    uint8_t flags;
    std::string payload;
    size_t cut = 0;  // bytes of the payload not captured
};

segment from_client(uint32_t seq, const std::string &payload, uint8_t flags = fb::ACK | fb::PSH)
{
    return {client_ip, server_ip, 1025, 80, seq, flags, payload};
}
segment from_server(uint32_t seq, const std::string &payload, uint8_t flags = fb::ACK | fb::PSH)
{
    return {server_ip, client_ip, 80, 1025, seq, flags, payload};
}

test_record record_of(const segment &s, uint32_t n)
{
    fb::bytes tcp = fb::tcp_segment(s.src, s.dst, s.sport, s.dport, s.seq, 0, s.flags, fb::text(s.payload));
    fb::bytes frame = fb::ethernet(mac_b, mac_a, 0x0800, fb::ipv4_packet(s.src, s.dst, 6, tcp));
    test_record r{1000 + n, 0, frame, 0};
    if (s.cut > 0) {
        r.wire_length = static_cast<uint32_t>(frame.size());
        r.bytes.resize(frame.size() - s.cut);
    }
    return r;
}

// The follow file's expected record for a piece of one side's data.
std::string record_bytes(const fb::ipv4 &addr, uint16_t port, const std::string &data)
{
    std::string r(reinterpret_cast<const char *>(addr.data()), 4);
    r += static_cast<char>(port & 0xff);
    r += static_cast<char>(port >> 8);
    r += std::string(2, '\0');
    uint32_t n = static_cast<uint32_t>(data.size());
    for (int i = 0; i < 4; i++)
        r += static_cast<char>(n >> (8 * i) & 0xff);
    return r + data;
}
std::string client_record(const std::string &data)
{
    return record_bytes(client_ip, 1025, data);
}
std::string server_record(const std::string &data)
{
    return record_bytes(server_ip, 80, data);
}

std::string file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FollowTest : public FileTest {
protected:
    void TearDown() override
    {
        follow_reset();
        FileTest::TearDown();
    }

    // Reads a capture of the segments, selects the first frame and follows its connection as the
    // follow command does; returns the follow file's bytes.
    std::string follow(const std::vector<segment> &segments)
    {
        std::vector<test_record> records;
        for (size_t i = 0; i < segments.size(); i++)
            records.push_back(record_of(segments[i], static_cast<uint32_t>(i)));
        EXPECT_EQ(open_and_read(capture("stream.pcap", records)), 0);
        file_select_row(&cf, 0);
        follow_reset();
        char *text = follow_filter_text(&dstate);
        EXPECT_NE(text, nullptr);
        filter_ = text ? text : "";
        out_ = tmp_.path("follow.out");
        FILE *stream = fopen(out_.c_str(), "wb");
        EXPECT_NE(stream, nullptr);
        follow_begin(stream);
        EXPECT_TRUE(file_set_display_filter(&cf, text));
        follow_end();
        fclose(stream);
        return file_bytes(out_);
    }

    std::string filter_;
    std::string out_;
};

TEST_F(FollowTest, FilterSelectsTheSelectedPacketsConnection)
{
    follow({from_client(100, "abc"), {other_ip, server_ip, 1025, 80, 1, fb::ACK, "x"}, from_server(500, "de")});
    EXPECT_EQ(filter_, "(ip.addr eq 10.0.0.1 and ip.addr eq 10.0.0.2) and (tcp.port eq 1025 and tcp.port eq 80)");
    EXPECT_EQ(row_numbers(), (std::vector<uint32_t>{1, 3}));
}

struct stream_case {
    const char *name;
    std::vector<segment> segments;
    std::string file;
    bool incomplete;
};

void PrintTo(const stream_case &c, std::ostream *out)
{
    *out << c.name;
}

std::vector<stream_case> stream_cases()
{
    segment short_one = from_client(100, "hello world");
    short_one.cut = 5;
    return {
        {"BothSidesInArrivalOrder",
         {from_client(100, "GET"), from_server(500, "200 OK"), from_client(103, " /")},
         client_record("GET") + server_record("200 OK") + client_record(" /"),
         false},
        {"SynCountsOneSequenceNumber",
         {from_client(99, "", fb::SYN),
          from_server(499, "", fb::SYN | fb::ACK),
          from_client(100, "data"),
          from_server(500, "reply")},
         client_record("") + server_record("") + client_record("data") + server_record("reply"),
         false},
        {"OutOfOrderSegmentIsHeldUntilDue",
         {from_client(100, "one "), from_client(108, "three"), from_client(104, "two ")},
         client_record("one ") + client_record("two ") + client_record("three"),
         false},
        {"OverlappingRetransmissionGivesOnlyItsNewBytes",
         {from_client(100, "0123456789"), from_client(100, "0123456789ABCDE")},
         client_record("0123456789") + client_record("ABCDE"),
         false},
        {"RetransmissionBeforeTheExpectedSequenceWritesNothing",
         {from_client(100, "0123456789"), from_client(102, "2345")},
         client_record("0123456789"),
         false},
        {"ShortCapturedSegmentWritesOnlyWhatWasCaptured", {short_one}, client_record("hello "), true},
        // An early segment held, then one overlapping it: the held one's new bytes are not lost.
        {"HeldSegmentOverlappedByALaterOneGivesItsNewBytes",
         {from_client(100, "ab"), from_client(104, "efgh"), from_client(102, "cdef")},
         client_record("ab") + client_record("cdef") + client_record("gh"),
         false},
        {"PacketBetweenOneAddressAndItselfBelongsToTheConnection",
         {from_client(100, "a"), {client_ip, client_ip, 80, 1025, 7, fb::ACK, "b"}},
         client_record("a") + record_bytes(client_ip, 80, "b"),
         false},
        {"HeldSegmentThatNeverBecomesDueIsNotWritten",
         {from_client(100, "a"), from_client(200, "late")},
         client_record("a"),
         false},
        // Sequence numbers run on across 2^32.
        {"ConnectionAcrossTheWrapOfTheSequenceNumbers",
         {from_client(0xfffffffc, "abcd"), from_client(0, "efgh"), from_client(4, "ij")},
         client_record("abcd") + client_record("efgh") + client_record("ij"),
         false},
        {"SegmentHeldAcrossTheWrapIsWrittenWhenDue",
         {from_client(0xfffffffa, "ab"), from_client(2, "gh"), from_client(0xfffffffc, "cdef"), from_client(0, "xy")},
         client_record("ab") + client_record("cdef") + client_record("xy") + client_record("gh"),
         false},
        {"RetransmissionFromBeforeTheWrapWritesOnlyItsNewBytes",
         {from_client(0xfffffffe, "ab"), from_client(0xfffffffe, "abcd")},
         client_record("ab") + client_record("cd"),
         false},
    };
}

class FollowStream : public FollowTest, public testing::WithParamInterface<stream_case> {};

TEST_P(FollowStream, WritesTheConnectionInSequenceOrder)
{
    const stream_case &c = GetParam();
    EXPECT_EQ(follow(c.segments), c.file);
    EXPECT_EQ(follow_incomplete != 0, c.incomplete);
}

INSTANTIATE_TEST_SUITE_P(Follow, FollowStream, testing::ValuesIn(stream_cases()),
                         [](const testing::TestParamInfo<stream_case> &info) { return info.param.name; });

TEST_F(FollowTest, ThirdSenderIsIgnoredWithAMessage)
{
    testing::internal::CaptureStderr();
    std::string file = follow(
        {from_client(100, "a"), from_server(500, "b"), {client_ip, server_ip, 80, 80, 9, fb::ACK, "c"}});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(file, client_record("a") + server_record("b"));
    EXPECT_NE(err.find("ERROR in reassemble_tcp: Too many addresses!\n"), std::string::npos);
}

TEST_F(FollowTest, FailedWriteMarksTheStreamIncomplete)
{
    decode_state state{};
    static const uint8_t a[4] = {10, 0, 0, 1}, b[4] = {10, 0, 0, 2};
    state.ip_protocol = 6;
    net_address_set(&state.net_src, ADDR_IPV4, 4, a);
    net_address_set(&state.net_dst, ADDR_IPV4, 4, b);
    state.src_port = 1025;
    state.dst_port = 80;
    follow_reset();
    free(follow_filter_text(&state));
    follow_stream_file = fopen("/dev/full", "wb");
    ASSERT_NE(follow_stream_file, nullptr);
    setvbuf(follow_stream_file, nullptr, _IONBF, 0);
    reassemble_tcp(100, 3, reinterpret_cast<const uint8_t *>("abc"), 3, 0, &state.net_src, &state.net_dst, 1025, 80);
    fclose(follow_stream_file);
    follow_stream_file = nullptr;
    EXPECT_TRUE(follow_incomplete);
    EXPECT_EQ(follow_write_error, ENOSPC);
    follow_reset();
    EXPECT_EQ(follow_write_error, 0);
}

TEST_F(FollowTest, NoFilterForAPacketThatIsNotTcpOverIpv4)
{
    decode_state state{};
    state.ip_protocol = 17;
    EXPECT_EQ(follow_filter_text(&state), nullptr);
}

// Reading the follow file back, piece by piece, as the window and printing see it.
struct piece {
    std::string bytes;
    int is_server;
};

void collect(const char *bytes, size_t count, int is_server, void *datum)
{
    static_cast<std::vector<piece> *>(datum)->push_back({std::string(bytes, count), is_server});
}

class FollowReadTest : public FileTest {
protected:
    std::vector<piece> read(const std::string &contents, int mode)
    {
        std::string path = tmp_.path("follow.in");
        std::ofstream(path, std::ios::binary) << contents;
        std::vector<piece> pieces;
        follow_file_read(path.c_str(), mode, collect, &pieces);
        return pieces;
    }
};

TEST_F(FollowReadTest, FirstSenderIsTheClientAndEveryByteIsKept)
{
    std::string crlf("a\r\n\x1a\n", 5);
    auto pieces = read(client_record(crlf) + server_record("ok") + client_record("z"), FOLLOW_MODE_ASCII);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].bytes, crlf);
    EXPECT_FALSE(pieces[0].is_server);
    EXPECT_EQ(pieces[1].bytes, "ok");
    EXPECT_TRUE(pieces[1].is_server);
    EXPECT_EQ(pieces[2].bytes, "z");
    EXPECT_FALSE(pieces[2].is_server);
}

TEST_F(FollowReadTest, EbcdicIsConvertedToAscii)
{
    auto pieces = read(client_record("\xc8\x85\x93\x93\x96\xff"), FOLLOW_MODE_EBCDIC);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].bytes, "Hello.");
}

TEST_F(FollowReadTest, HexDumpLinesAndRunningOffsets)
{
    std::string twenty = "0123456789abcdefghij";
    auto pieces = read(client_record(twenty) + server_record("AB") + client_record("k"), FOLLOW_MODE_HEXDUMP);
    std::vector<std::string> lines;
    for (const piece &p : pieces)
        lines.push_back(p.bytes);
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "00000000  30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66\n",
                  "00000010  67 68 69 6a \n",
                  std::string(63, ' ') + "00000000  41 42 \n",
                  "00000014  6b \n",
              }));
}

TEST_F(FollowReadTest, LongRecordsAreReadInPiecesAndOffsetsPassFFFF)
{
    std::string big(70000, 'x');
    auto pieces = read(client_record(big) + server_record("s"), FOLLOW_MODE_ASCII);
    size_t total = 0;
    for (size_t i = 0; i + 1 < pieces.size(); i++) {
        EXPECT_LE(pieces[i].bytes.size(), 1024u);
        total += pieces[i].bytes.size();
    }
    EXPECT_EQ(total, big.size());
    EXPECT_EQ(pieces.back().bytes, "s");

    auto hex = read(client_record(big), FOLLOW_MODE_HEXDUMP);
    EXPECT_EQ(hex.back().bytes.substr(0, 10), "00011160  ");
}

TEST_F(FollowReadTest, TruncatedRecordEndsTheReadWithoutOverrun)
{
    std::string file = client_record("abcdef").substr(0, 12 + 3);
    auto pieces = read(file + "\x01\x02", FOLLOW_MODE_ASCII);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].bytes, "abc\x01\x02");
}

TEST_F(FollowReadTest, MissingFileIsAWarning)
{
    std::vector<piece> pieces;
    follow_file_read(tmp_.path("none").c_str(), FOLLOW_MODE_ASCII, collect, &pieces);
    EXPECT_TRUE(pieces.empty());
    ASSERT_EQ(ui_record_messages().size(), 1u);
    EXPECT_EQ(ui_record_messages()[0].rfind("Could not open temporary file ", 0), 0u);
}

}  // namespace
