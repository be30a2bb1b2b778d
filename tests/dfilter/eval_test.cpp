// Compiled filters tested against decoded test frames.
#include <gtest/gtest.h>

#include <string>

#include "dfilter.h"
#include "filter-fixture.h"
#include "packet.h"

namespace {

class FilterMatch : public ::testing::Test {
protected:
    void SetUp() override { filter_fixture_setup(); }

    // Compiles text (which must compile) and tests it against the packet.
    static bool matches(const std::string &text, const test_packet &packet, uint32_t captured_length)
    {
        dfilter_program *program = nullptr;
        EXPECT_EQ(dfilter_build(text.c_str(), &program), 0) << text << ": " << dfilter_error_text;
        bool result = dfilter_matches(program, packet.tree, packet.bytes.data(), captured_length);
        dfilter_release(program);
        return result;
    }
    static bool matches(const std::string &text, const test_packet &packet)
    {
        return matches(text, packet, packet.captured_length);
    }
};

struct match_case {
    const char *text;
    bool expected;
};

void expect_cases(const test_packet &packet, std::initializer_list<match_case> cases,
                  bool (*matches)(const std::string &, const test_packet &))
{
    for (const match_case &c : cases)
        EXPECT_EQ(matches(c.text, packet), c.expected) << c.text;
}

// Ethernet 08:00:20:01:02:03 -> 00:a0:c9:14:c8:29, IP 10.1.2.3 -> 192.168.0.1, TCP 1025 -> 80 with
// SYN and ACK, and a payload that ends in CR LF.
TEST_F(FilterMatch, TcpFrame)
{
    test_packet packet = make_tcp_packet();
    expect_cases(packet,
                 {
                     {"xtcp", true},
                     {"not xtcp", false},
                     {"xudp", false},
                     {"not xudp", true},
                     {"frame", true},
                     // Integers: any item of the field may satisfy the relation.
                     {"xtcp.port eq 80", true},
                     {"xtcp.port eq 1025", true},
                     {"xtcp.port eq 81", false},
                     {"xtcp.port ne 80", true},
                     {"xtcp.port lt 0", false},
                     {"xtcp.port gt 1024", true},
                     {"xtcp.port gt 1025", false},
                     {"xtcp.port ge 1025", true},
                     {"xtcp.port le 80", true},
                     {"xtcp.port lt 80", false},
                     {"xtcp.port eq 0x50", true},
                     {"xtcp.port eq 0120", true},
                     {"xtcp.srcport ne 1025", false},
                     {"xtcp.srcport gt xtcp.dstport", true},
                     {"xtcp.srcport lt xtcp.dstport", false},
                     {"xtcp.seq eq 0x01020304", true},
                     {"xip.version eq 4", true},
                     {"xip.len eq 56", true},
                     {"xip.proto eq 6 and xip.ttl eq 64", true},
                     {"xeth.type eq 0x800", true},
                     // IPv4, with the shorter netmask of the pair.
                     {"xip.addr eq 10.1.2.3", true},
                     {"xip.addr ne 10.1.2.3", true},
                     {"xip.src ne 10.1.2.3", false},
                     {"xip.src eq 10.0.0.0/8", true},
                     {"xip.src gt 10.0.0.0/8", false},
                     {"xip.src ge 10.0.0.0/8", true},
                     {"xip.src le 10.0.0.0/8", true},
                     {"xip.src lt 10.0.0.0/8", false},
                     {"xip.src eq 10.1.2.0/24", true},
                     {"xip.src eq 10.1.3.0/24", false},
                     {"xip.src gt 10.1.2.2", true},
                     {"xip.dst eq 192.168.0.1", true},
                     {"xip.dst eq 0.0.0.0/0", true},
                     {"xip.src lt xip.dst", true},
                     {"xip.dst eq gateway.test", false},
                     // Ethernet addresses.
                     {"xeth.src eq 08:00:20:01:02:03", true},
                     {"xeth.dst eq 00-a0-c9-14-c8-29", true},
                     {"xeth.dst eq 00.a0.c9.14.c8.2a", false},
                     {"xeth.src ne xeth.dst", true},
                     {"xeth.src eq xeth.dst", false},
                     {"xeth.addr eq 00:a0:c9:14:c8:29", true},
                     // Byte ranges of fields and protocols.
                     {"xeth.src[0:3] eq 08:00:20", true},
                     {"xeth.addr[0:3] eq 00:a0:c9", true},
                     {"xeth.src[-1:1] eq 03", true},
                     {"frame[12:2] eq 08:00", true},
                     {"frame[-2:2] eq 0d:0a", true},
                     {"frame[47:1] eq 0x12", true},
                     {"frame[0:2] eq frame[6:2]", false},
                     {"frame[0:2] ne frame[6:2]", true},
                     {"frame[0:2] lt frame[6:2]", true},
                     {"xtcp[0:2] eq 04:01", true},
                     {"xtcp[0:2] gt 04:00", true},
                     {"xtcp[0:2] lt 04:00", false},
                     {"xip[12:4] eq 0a:01:02:03", true},
                     {"xip[-4:4] eq c0:a8:00:01", true},
                     // Ranges written without a length compare nothing.
                     {"frame[3] eq frame[5]", true},
                     {"frame[3] ne frame[5]", false},
                     {"frame[3] gt frame[5]", false},
                     {"frame[3] lt frame[5]", false},
                     {"xtcp[19] eq xtcp[20]", false},
                     // A slice that does not fit its item gives no value.
                     {"frame[100:2] eq 00:00", false},
                     {"frame[100:2] ne 00:00", false},
                     {"frame[-100:2] ne 00:00", false},
                     {"xtcp[19:2] ne 00:00", false},
                     // Booleans alone test the stored value.
                     {"xtcp.flags.syn", true},
                     {"xtcp.flags.ack", true},
                     {"xip.flags.df", true},
                     {"xip.checksum_bad", true},
                     // Grouping: and binds least tightly.
                     {"xtcp and xudp or xip", true},
                     {"xudp and xtcp or xip", false},
                     {"xip or xudp and xudp", false},
                     {"(xudp and xtcp) or xip", true},
                     {"not xtcp or xip", true},
                     {"not (xtcp or xudp)", false},
                     {"not xtcp.port eq 80", false},
                     {"xtcp xor xip", false},
                     {"xtcp xor xudp", true},
                     {"xudp xor xtcp xor xip", false},
                     {"xtcp and xtcp.port eq 80", true},
                 },
                 matches);
}

TEST_F(FilterMatch, BooleanFieldsFollowTheirStoredValue)
{
    tcp_frame_values frame;
    frame.tcp_flags = 0x10;
    frame.checksum_bad = 0;
    test_packet packet = make_tcp_packet(frame);
    expect_cases(packet,
                 {
                     {"xtcp.flags.syn", false},
                     {"not xtcp.flags.syn", true},
                     {"xtcp.flags.ack", true},
                     {"xip.checksum_bad", false},
                 },
                 matches);
}

TEST_F(FilterMatch, UdpFrame)
{
    test_packet packet = make_udp_packet();
    expect_cases(packet,
                 {
                     {"not xtcp", true},
                     {"xtcp and xtcp.port eq 80", false},
                     {"xudp.port eq 53", true},
                     {"xudp.port ne 53", false},
                     // No value at all: every relation is false, ne included.
                     {"xtcp.port ne 80", false},
                     {"xtcp.port eq 80", false},
                 },
                 matches);
}

TEST_F(FilterMatch, EveryFieldType)
{
    test_packet packet = make_all_types_packet();
    expect_cases(packet,
                 {
                     // Integers compare as unsigned 32-bit numbers, the signed ones too.
                     {"xall.int8 eq -5", true},
                     {"xall.int8 gt 0", true},
                     {"xall.int8 lt 0", false},
                     {"xall.int16 eq -300", true},
                     {"xall.int24 eq 70000", true},
                     {"xall.int32 eq 4294967295", true},
                     {"xall.int32 eq -1", true},
                     {"xall.uint24 eq 0x0a0b0c", true},
                     {"xall.int8 gt xall.int24", true},
                     {"xall.double eq 1.5", true},
                     {"xall.double gt 1.25", true},
                     {"xall.double lt 1e5", true},
                     {"xall.double ge 1.5", true},
                     {"xall.double ne 1.5", false},
                     {"xall.double le 1.4", false},
                     {"xall.double eq 1.5.9", true},
                     {"xall.double lt xall.double2", true},
                     {"xall.double ge xall.double2", false},
                     {"xall.ipv6 eq ::1", true},
                     {"xall.ipv6 eq fe80::1", true},
                     {"xall.ipv6 eq 0:0:0:0:0:0:0:1", true},
                     {"xall.ipv6 eq ::2", false},
                     {"xall.ipv6 ne ::1", true},
                     {"xall.ipv6 ne xall.ipv6", true},
                     {"xall.ipxnet eq 0x0a0b0c0d", true},
                     {"xall.ipxnet eq 168496141", true},
                     {"xall.ipxnet ne 0x0a0b0c0d", false},
                     {"xall.ipxnet eq xall.ipxnet", true},
                     {"xall.string", true},
                     {"xall.bytes", true},
                     {"xall.flag", false},
                     {"xall.bytes[0:4] eq 20:21:22:23", true},
                     {"xall.bytes[-1] eq 0x23", true},
                     {"xall.string[0:3] eq 1d:1e:1f", true},
                     {"xall.int24[1:2] eq 04:05", true},
                     {"xall[0:2] eq frame[0:2]", true},
                 },
                 matches);
}

TEST_F(FilterMatch, RangesStopAtTheCapturedBytes)
{
    // The frame item claims more bytes than were captured.
    test_packet packet;
    packet.bytes.resize(60);
    for (size_t i = 0; i < packet.bytes.size(); i++)
        packet.bytes[i] = static_cast<uint8_t>(i);
    packet.captured_length = 60;
    packet.tree = proto_tree_new();
    proto_tree_add_item(packet.tree, proto_frame, 0, 100);
    proto_tree_add_item(packet.tree, fx.xudp, 80, 4);

    EXPECT_TRUE(matches("frame[58:2] eq 3a:3b", packet));
    EXPECT_FALSE(matches("frame[70:2] eq 00:00", packet));
    EXPECT_FALSE(matches("frame[70:2] ne 00:00", packet));
    EXPECT_FALSE(matches("frame[59:2] ne 00:00", packet));
    EXPECT_FALSE(matches("xudp[0:2] ne 00:00", packet));
    // The caller's captured length is the bound, whatever the buffer holds.
    EXPECT_TRUE(matches("frame[38:2] eq 26:27", packet, 40));
    EXPECT_FALSE(matches("frame[40:2] eq 28:29", packet, 40));
    EXPECT_FALSE(matches("frame[0:2] eq 00:01", packet, 0));
}

TEST_F(FilterMatch, FramesDecodedByTheCore)
{
    // A frame of a link type without a decoder: the frame item and its fields only.
    test_packet packet;
    packet.bytes.resize(60);
    for (size_t i = 0; i < packet.bytes.size(); i++)
        packet.bytes[i] = static_cast<uint8_t>(0xA0 + i);
    packet.captured_length = 60;
    packet.tree = proto_tree_new();
    frame_data fd{};
    fd.number = 7;
    fd.wire_length = 80;
    fd.captured_length = 60;
    fd.encapsulation = KVN_ENCAP_UNKNOWN;
    packet_decode_frame(packet.bytes.data(), &fd, packet.tree);

    expect_cases(packet,
                 {
                     {"frame", true},
                     {"frame.number eq 7", true},
                     {"frame.pkt_len eq 80 and frame.cap_len eq 60", true},
                     {"frame.pkt_len gt frame.cap_len", true},
                     {"frame[0:3] eq a0:a1:a2", true},
                     {"frame[-1:1] eq 0xdb", true},
                     {"frame[59:1] eq 0333", true},
                     {"frame[59:2] ne 00:00", false},
                 },
                 matches);
}

TEST_F(FilterMatch, ValuesAreFoundUnderAnyProtocolButExistenceOnlyUnderTheirOwn)
{
    test_packet packet;
    packet.bytes.resize(8);
    packet.captured_length = 8;
    packet.tree = proto_tree_new();
    proto_node *udp = proto_item_make_subtree(proto_tree_add_item(packet.tree, fx.xudp, 0, 8), 0);
    proto_tree_add_item(udp, fx.xtcp_port, 0, 2, 7);

    EXPECT_TRUE(matches("xtcp.port eq 7", packet));
    EXPECT_FALSE(matches("xtcp.port", packet));
    EXPECT_FALSE(matches("xtcp", packet));
}

TEST_F(FilterMatch, HiddenItemsAreTestedLikeVisibleOnes)
{
    int saved = proto_labels_wanted;
    proto_labels_wanted = 0;
    test_packet packet = make_tcp_packet();
    proto_labels_wanted = saved;
    EXPECT_TRUE(matches("xtcp.port eq 80 and xip.addr eq 192.168.0.1", packet));
}

TEST_F(FilterMatch, NoProgramMatchesNothing)
{
    test_packet packet = make_tcp_packet();
    EXPECT_FALSE(dfilter_matches(nullptr, packet.tree, packet.bytes.data(), packet.captured_length));
}

TEST_F(FilterMatch, DeepNegationEvaluates)
{
    test_packet packet = make_tcp_packet();
    std::string text;
    for (int i = 0; i < 5000; i++)
        text += "not ";
    EXPECT_TRUE(matches(text + "xtcp", packet));
    EXPECT_FALSE(matches(text + "not xtcp", packet));
}

// Chains of any length, of one operator or mixed, evaluate without running out of stack; so does a
// right operand nested as deep as the parser takes.
TEST_F(FilterMatch, ChainsOfAnyLengthEvaluate)
{
    test_packet packet = make_tcp_packet();
    const size_t terms = 100000;
    auto chain = [&](const char *first, const std::vector<const char *> &operators, const char *term) {
        std::string text = first;
        for (size_t i = 1; i < terms; i++)
            text.append(operators[i % operators.size()]).append(term);
        return text;
    };
    const struct {
        std::string text;
        bool expected;
    } cases[] = {
        {chain("xtcp", {" and "}, "xtcp"), true},
        {chain("xudp", {" or "}, "xudp") + " or xtcp", true},  // only the last term is true
        {chain("xtcp", {" xor "}, "xtcp"), false},             // an even number of true terms
        // Or and xor bind more tightly than and: (t ^^ t) && ((t || t) ^^ t) && ...
        {chain("xtcp", {"||", "^^", "&&"}, "xtcp"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(matches(c.text, packet), c.expected) << c.text.substr(0, 40);

    std::string nested;
    for (int i = 0; i < 4999; i++)
        nested += "xtcp and (";
    nested += "xip" + std::string(4999, ')');
    EXPECT_TRUE(matches(nested, packet));
}

TEST_F(FilterMatch, OneProgramServesManyPackets)
{
    dfilter_program *program = nullptr;
    ASSERT_EQ(dfilter_build("xtcp.port eq 80 or xudp.port eq 53", &program), 0);
    test_packet tcp = make_tcp_packet();
    test_packet udp = make_udp_packet();
    tcp_frame_values other;
    other.src_port = other.dst_port = 22;
    test_packet ssh = make_tcp_packet(other);
    EXPECT_TRUE(dfilter_matches(program, tcp.tree, tcp.bytes.data(), tcp.captured_length));
    EXPECT_TRUE(dfilter_matches(program, udp.tree, udp.bytes.data(), udp.captured_length));
    EXPECT_FALSE(dfilter_matches(program, ssh.tree, ssh.bytes.data(), ssh.captured_length));
    EXPECT_TRUE(dfilter_matches(program, tcp.tree, tcp.bytes.data(), tcp.captured_length));
    dfilter_release(program);
}

}  // namespace
