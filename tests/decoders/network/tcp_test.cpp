// TCP: header, flags, options and the Info line, and what the stream follower is handed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "decoder-entries.h"
#include "decoder-harness.h"

// The stream follower as the TCP decoder sees it, recording every segment it is handed.
struct follower_call {
    uint32_t sequence, segment_length, data_length;
    std::vector<uint8_t> data;
    int syn;
    int src_kind, dst_kind;
    std::vector<uint8_t> src, dst;
    uint32_t src_port, dst_port;
};
static std::vector<follower_call> follower_calls;

static void record_segment(uint32_t sequence, uint32_t segment_length, const uint8_t *data, uint32_t data_length,
                           int syn, const net_address *net_src, const net_address *net_dst, uint32_t src_port,
                           uint32_t dst_port)
{
    follower_call call{
        sequence, segment_length, data_length, {}, syn, net_src->kind, net_dst->kind, {}, {}, src_port, dst_port};
    if (data_length > 0)
        call.data.assign(data, data + data_length);
    call.src.assign(net_src->address_bytes, net_src->address_bytes + net_src->length);
    call.dst.assign(net_dst->address_bytes, net_dst->address_bytes + net_dst->length);
    follower_calls.push_back(call);
}

namespace {

std::vector<uint8_t> tcp_frame(const tcp_segment_fields &fields, const std::vector<uint8_t> &payload = {})
{
    return ipv4_frame(6, tcp_header(fields) + payload);
}

tcp_segment_fields segment(uint8_t flags, std::vector<uint8_t> options = {})
{
    tcp_segment_fields fields;
    fields.flags = flags;
    fields.options = std::move(options);
    return fields;
}

std::vector<tree_case> tcp_cases()
{
    tcp_segment_fields all_flags = segment(0x3f);
    all_flags.ack = 5;
    all_flags.urgent_pointer = 3;
    all_flags.window = 512;
    all_flags.dst_port = 9;  // no decoder takes the payload
    return {
        {"SynWithOptions",
         tcp_frame(segment(0x02, hex("020405b4 01030300 04020000"))),
         "TCP",
         "1025 > 80 [SYN] Seq=1000 Ack=0 Win=8192 Len=0 MSS=1460 WS=0",
         lines({"Transmission Control Protocol, Src Port: 1025 (1025), Dst Port: 80 (80), Seq: 1000, Ack: 0",
                "    Source port: 1025 (1025)",
                "    Destination port: 80 (80)",
                "    Sequence number: 1000",
                "    Header length: 32 bytes",
                "    Flags: 0x0002 (SYN)",
                "        ..0. .... = Urgent: Not set",
                "        ...0 .... = Acknowledgment: Not set",
                "        .... 0... = Push: Not set",
                "        .... .0.. = Reset: Not set",
                "        .... ..1. = Syn: Set",
                "        .... ...0 = Fin: Not set",
                "    Window size: 8192",
                "    Checksum: 0x0000",
                "    Options: (12 bytes)",
                "        Maximum segment size: 1460 bytes",
                "        NOP",
                "        Window scale: 0 bytes",
                "        SACK permitted",
                "        EOL"})},
        {"SizesOfOneAreSingular",
         tcp_frame(segment(0x02, hex("02040001 01030301"))),
         "TCP",
         "1025 > 80 [SYN] Seq=1000 Ack=0 Win=8192 Len=0 MSS=1 WS=1",
         lines({"    Options: (8 bytes)",
                "        Maximum segment size: 1 byte",
                "        NOP",
                "        Window scale: 1 byte"})},
        {"NoFlagSet",
         tcp_frame(segment(0x00)),
         "TCP",
         "1025 > 80 [<None>] Seq=1000 Ack=0 Win=8192 Len=0",
         lines({"Transmission Control Protocol, Src Port: 1025 (1025), Dst Port: 80 (80), Seq: 1000, Ack: 0",
                "    Source port: 1025 (1025)",
                "    Destination port: 80 (80)",
                "    Sequence number: 1000",
                "    Header length: 20 bytes",
                "    Flags: 0x0000 (<None>)",
                "        ..0. .... = Urgent: Not set",
                "        ...0 .... = Acknowledgment: Not set",
                "        .... 0... = Push: Not set",
                "        .... .0.. = Reset: Not set",
                "        .... ..0. = Syn: Not set",
                "        .... ...0 = Fin: Not set",
                "    Window size: 8192",
                "    Checksum: 0x0000"})},
        {"EveryFlagWithPayload",
         tcp_frame(all_flags, hex("61626364")),
         "TCP",
         "1025 > 9 [FIN, SYN, RST, PSH, ACK, URG] Seq=1000 Ack=5 Win=512 Urg=3 Len=4",
         lines({"Transmission Control Protocol, Src Port: 1025 (1025), Dst Port: 9 (9), Seq: 1000, Ack: 5",
                "    Source port: 1025 (1025)",
                "    Destination port: 9 (9)",
                "    Sequence number: 1000",
                "    Acknowledgement number: 5",
                "    Header length: 20 bytes",
                "    Flags: 0x003f (FIN, SYN, RST, PSH, ACK, URG)",
                "        ..1. .... = Urgent: Set",
                "        ...1 .... = Acknowledgment: Set",
                "        .... 1... = Push: Set",
                "        .... .1.. = Reset: Set",
                "        .... ..1. = Syn: Set",
                "        .... ...1 = Fin: Set",
                "    Window size: 512",
                "    Checksum: 0x0000",
                "    Urgent pointer: 3",
                "Data (4 bytes)"})},
        {"TimestampAndSack",
         tcp_frame(segment(0x10, hex("0101080a 00000001 00000002 0101050a 00000064 000000c8"))),
         "TCP",
         "1025 > 80 [ACK] Seq=1000 Ack=0 Win=8192 Len=0 TSV=1 TSER=2 SLE=100 SRE=200",
         lines({"    Options: (24 bytes)",
                "        NOP",
                "        NOP",
                "        Time stamp: tsval 1, tsecr 2",
                "        NOP",
                "        NOP",
                "        SACK:",
                "            left edge = 100, right edge = 200"})},
        {"TwoSackBlocks",
         tcp_frame(segment(0x10, hex("0101 0512 00000001 00000002 00000003 00000004"))),
         "TCP",
         "1025 > 80 [ACK] Seq=1000 Ack=0 Win=8192 Len=0 SLE=1 SRE=2 SLE=3 SRE=4",
         lines({"    Options: (20 bytes)",
                "        NOP",
                "        NOP",
                "        SACK:",
                "            left edge = 1, right edge = 2",
                "            left edge = 3, right edge = 4"})},
        {"EchoAndConnectionCounts",
         tcp_frame(segment(0x02, hex("0606 00000007 0706 00000008 0b06 00000009 0c06 0000000a 0d06 0000000b 0000"))),
         "TCP",
         "1025 > 80 [SYN] Seq=1000 Ack=0 Win=8192 Len=0 ECHO=7 ECHO=8 CC=9 CC=10 CC=11",
         lines({"    Options: (32 bytes)",
                "        Echo: 7",
                "        Echo reply: 8",
                "        CC: 9",
                "        CC.NEW: 10",
                "        CC.ECHO: 11",
                "        EOL"})},
        // Too short for a left edge, then a left edge without its right edge.
        {"SackBlocksCutShort",
         tcp_frame(segment(0x10, hex("0504aaaa 0506 00000001 0101"))),
         "TCP",
         "1025 > 80 [ACK] Seq=1000 Ack=0 Win=8192 Len=0",
         lines({"    Options: (12 bytes)",
                "        SACK:",
                "            (suboption would go past end of option)",
                "        SACK:",
                "            (suboption would go past end of option)",
                "        NOP",
                "        NOP"})},
        {"UnknownOptionThenMss",
         tcp_frame(segment(0x02, hex("9904 0000 020405b4"))),
         "TCP",
         "1025 > 80 [SYN] Seq=1000 Ack=0 Win=8192 Len=0 MSS=1460",
         lines({"    Options: (8 bytes)",
                "        Unknown (0x99) (4 bytes)",
                "        Maximum segment size: 1460 bytes"})},
        {"WrongOptionLengthEndsTheWalk",
         tcp_frame(segment(0x02, hex("020305 020405b4 00"))),
         "TCP",
         "1025 > 80 [SYN] Seq=1000 Ack=0 Win=8192 Len=0",
         lines({"    Options: (8 bytes)", "        Maximum segment size (with option length = 3 bytes; should be 4)"})},
        // A data offset below 5 is shown as it is; the payload starts inside the fixed header.
        {"DataOffsetBelowFive",
         ipv4_frame(6, hex("04010009 000003e8 00000000 4002 2000 0000 0000 61626364")),
         "TCP",
         "1025 > 9 [SYN] Seq=1000 Ack=0 Win=8192 Len=8",
         lines({"    Header length: 16 bytes",
                "    Flags: 0x0002 (SYN)",
                "        ..0. .... = Urgent: Not set",
                "        ...0 .... = Acknowledgment: Not set",
                "        .... 0... = Push: Not set",
                "        .... .0.. = Reset: Not set",
                "        .... ..1. = Syn: Set",
                "        .... ...0 = Fin: Not set",
                "    Window size: 8192",
                "    Checksum: 0x0000",
                "Data (8 bytes)"})},
        // The header claims 60 bytes of which 24 exist: the options end with the captured bytes.
        {"DataOffsetPastTheCapturedBytes",
         ipv4_frame(6, hex("04010050 000003e8 00000000 f002 2000 0000 0000 01010101")),
         "TCP",
         "1025 > 80 [SYN] Seq=1000 Ack=0 Win=8192 Len=-36",
         lines({"    Options: (40 bytes)", "        NOP", "        NOP", "        NOP", "        NOP"})},
        // The option fits the header but not the capture: it is raw data.
        {"OptionCutByTheCapture",
         ipv4_frame(6, hex("04010050 000003e8 00000000 6002 2000 0000 0000 020405")),
         "TCP",
         "1025 > 80 [SYN] Seq=1000 Ack=0 Win=8192 Len=-1",
         lines({"    Options: (4 bytes)", "        " + raw_data_line(3)})},
        {"HeaderShorterThan20BytesIsData",
         ipv4_frame(6, filler(19, 0)),
         "Ethernet",
         "Ethernet II",
         lines({"Data (19 bytes)"})},
    };
}

const int samples_added = add_samples("tcp", tcp_cases());

INSTANTIATE_TEST_SUITE_P(Tcp, DecodedFrames, testing::ValuesIn(tcp_cases()), case_name());

TEST(Tcp, UrgentPointerIsKeptWhateverUrgSays)
{
    tcp_segment_fields fields = segment(0x10);
    fields.urgent_pointer = 0x1234;
    decoded_frame out = decode_frame(tcp_frame(fields));
    EXPECT_EQ(tcp_urgent_pointer, 0x1234);
    EXPECT_EQ(out.tree.find("Urgent pointer"), std::string::npos);
    EXPECT_EQ(out.info.find("Urg="), std::string::npos);
    EXPECT_TRUE(last_fields("tcp.urgent_pointer").empty());
}

TEST(Tcp, PortsAndFlagsAreFilterFields)
{
    tcp_segment_fields fields = segment(0x12);
    fields.src_port = 2000;
    fields.dst_port = 3000;
    decode_frame(tcp_frame(fields));
    auto ports = last_fields("tcp.port");
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0]->value.uinteger, 2000u);
    EXPECT_EQ(ports[1]->value.uinteger, 3000u);
    EXPECT_FALSE(ports[0]->visible);
    auto syn = last_fields("tcp.flags.syn");
    ASSERT_EQ(syn.size(), 1u);
    EXPECT_EQ(syn[0]->value.uinteger, 1u);
    EXPECT_EQ(dstate.port_kind, PORT_TCP);
    EXPECT_EQ(dstate.src_port, 2000u);
    EXPECT_EQ(dstate.dst_port, 3000u);
}

// ---- What the stream follower is handed ----

struct follower_case {
    std::string name;
    std::vector<uint8_t> frame;
    uint32_t wire_length;  // 0: the captured length
    uint32_t segment_length, data_length;
    int syn;
};

std::vector<follower_case> follower_cases()
{
    tcp_segment_fields syn_ack = segment(0x12);
    // 20 bytes of IPv4 header and 140 of TCP datagram of which only 50 were captured.
    std::vector<uint8_t> captured_short = ether2_header(0x0800) + ipv4_header(6, 120) + tcp_header(segment(0x18)) +
                                          filler(30, 0x61);
    return {
        {"PayloadOfTheSegment", tcp_frame(segment(0x18), hex("61626364")), 0, 4, 4, 0},
        {"SynIsOneNotItsBitValue", tcp_frame(syn_ack), 0, 0, 0, 1},
        // 54 bytes of frame padded to 60: the padding is no payload.
        {"EthernetPaddingIsNoPayload", tcp_frame(segment(0x10)) + filler(6, 0), 0, 0, 0, 0},
        {"CapturedPartOfALongerSegment", captured_short, 14 + 140, 100, 30, 0},
        {"DataOffsetPastTheCapturedBytes",
         ipv4_frame(6, hex("04010050 000003e8 00000000 f002 2000 0000 0000 01010101")),
         0,
         0,
         0,
         1},
    };
}

class TcpFollower : public testing::TestWithParam<follower_case> {
protected:
    void SetUp() override
    {
        follower_calls.clear();
        tcp_follow_hook = record_segment;
    }
    void TearDown() override { tcp_follow_hook = nullptr; }
};

TEST_P(TcpFollower, GetsLengthsFromTheDatagram)
{
    const follower_case &c = GetParam();
    decode_frame(c.frame, KVN_ENCAP_ETHER, c.wire_length);
    // Once without a tree and once with one.
    ASSERT_EQ(follower_calls.size(), 2u);
    for (const follower_call &call : follower_calls) {
        EXPECT_EQ(call.sequence, 1000u);
        EXPECT_EQ(call.segment_length, c.segment_length);
        EXPECT_EQ(call.data_length, c.data_length);
        EXPECT_EQ(call.syn, c.syn);
        EXPECT_EQ(call.src_kind, ADDR_IPV4);
        EXPECT_EQ(call.src, hex("0a000001"));
        EXPECT_EQ(call.dst, hex("0a000002"));
        EXPECT_EQ(call.src_port, 1025u);
        EXPECT_EQ(call.dst_port, 80u);
    }
    if (c.data_length == 4) {
        EXPECT_EQ(follower_calls[0].data, hex("61626364"));
    }
}

INSTANTIATE_TEST_SUITE_P(Tcp, TcpFollower, testing::ValuesIn(follower_cases()), case_name());

TEST(TcpFollowerOff, GetsNothingWhileNoStreamIsFollowed)
{
    follower_calls.clear();
    tcp_follow_hook = nullptr;
    decode_frame(tcp_frame(segment(0x18), hex("61626364")));
    EXPECT_TRUE(follower_calls.empty());
}

}  // namespace
