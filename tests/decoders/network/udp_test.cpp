// UDP: the header, its fields, and the two built-in port rules with the per-capture TFTP ports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-entries.h"
#include "decoder-harness.h"
#include "dispatch.h"

namespace {

std::vector<tree_case> udp_cases()
{
    return {
        {"HeaderAndPayload",
         ipv4_frame(17, udp_header(1024, 4242, 4) + hex("01020304")),
         "UDP",
         "Source port: 1024  Destination port: 4242",
         lines({"User Datagram Protocol",
                "    Source port: 1024 (1024)",
                "    Destination port: 4242 (4242)",
                "    Length: 12",
                "    Checksum: 0x0000",
                "Data (4 bytes)"})},
        {"NoPayload",
         ipv4_frame(17, udp_header(40100, 40101, 0)),
         "UDP",
         "Source port: 40100  Destination port: 40101",
         lines({"User Datagram Protocol",
                "    Source port: 40100 (40100)",
                "    Destination port: 40101 (40101)",
                "    Length: 8",
                "    Checksum: 0x0000"})},
        // The length field does not limit the payload: the IPv4 datagram does.
        {"LengthFieldDoesNotCutThePayload",
         ipv4_frame(17, hex("04001092 0009 abcd") + hex("01020304")),
         "UDP",
         "Source port: 1024  Destination port: 4242",
         lines({"User Datagram Protocol",
                "    Source port: 1024 (1024)",
                "    Destination port: 4242 (4242)",
                "    Length: 9",
                "    Checksum: 0xabcd",
                "Data (4 bytes)"})},
        {"SevenBytesAreData",
         ipv4_frame(17, hex("04000035 000b 00")),
         "Ethernet",
         "Ethernet II",
         lines({"Data (7 bytes)"})},
    };
}

const int samples_added = add_samples("udp", udp_cases());

INSTANTIATE_TEST_SUITE_P(Udp, DecodedFrames, testing::ValuesIn(udp_cases()), case_name());

TEST(Udp, PortsAreFilterFieldsAndReachTheDecodeState)
{
    decode_frame(ipv4_frame(17, udp_header(2000, 3000, 0)));
    auto ports = last_fields("udp.port");
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0]->value.uinteger, 2000u);
    EXPECT_EQ(ports[1]->value.uinteger, 3000u);
    EXPECT_FALSE(ports[1]->visible);
    EXPECT_EQ(dstate.port_kind, PORT_UDP);
    EXPECT_EQ(dstate.src_port, 2000u);
    EXPECT_EQ(dstate.dst_port, 3000u);
}

TEST(Udp, ShortHeaderLeavesThePortKindUnset)
{
    decode_frame(ipv4_frame(17, hex("04000035 000b 00")));
    EXPECT_EQ(dstate.port_kind, PORT_NONE);
}

// ---- The port rules ----

std::vector<int> recorded_keys;
void recording_decoder(const uint8_t *, int offset, frame_data *, proto_node *tree)
{
    recorded_keys.push_back(static_cast<int>(dstate.matched_key));
    proto_tree_add_text(tree, offset, 0, "recorded");
}

class UdpPortRules : public testing::Test {
protected:
    void SetUp() override
    {
        decoders_startup();
        // A new capture: no TFTP port learned yet.
        packet_run_init_routines();
        recorded_keys.clear();
    }
    void TearDown() override
    {
        for (uint32_t port : added)
            dispatch_table_remove("udp.port", port);
        packet_run_init_routines();
    }
    void record_port(uint32_t port)
    {
        dispatch_table_add("udp.port", port, recording_decoder);
        added.push_back(port);
    }
    std::vector<uint32_t> added;
};

// A TFTP request teaches the client's port; the server answers from a new port to it. The port is
// forgotten with the capture, so the next file decodes as if this one had never been opened.
TEST_F(UdpPortRules, TftpPortIsLearnedForOneCaptureOnly)
{
    decoded_frame request = decode_frame(ipv4_frame(17, udp_header(40020, 69, 4) + hex("00010000")));
    record_port(40020);

    decoded_frame reply = decode_frame(ipv4_frame(17, udp_header(3000, 40020, 4) + hex("00030001")));
    EXPECT_TRUE(recorded_keys.empty()) << "the learned port stands before the table's entry";
    EXPECT_NE(request.tree.find("Trivial File Transfer Protocol"), std::string::npos);
    EXPECT_NE(reply.tree.find("Trivial File Transfer Protocol"), std::string::npos);

    packet_run_init_routines();
    decode_frame(ipv4_frame(17, udp_header(3000, 40020, 4) + hex("00030001")));
    EXPECT_EQ(recorded_keys, (std::vector<int>{40020, 40020}));
}

TEST_F(UdpPortRules, TftpLearnsTheHigherPort)
{
    decode_frame(ipv4_frame(17, udp_header(69, 40030, 0)));
    record_port(40030);
    decode_frame(ipv4_frame(17, udp_header(3000, 40030, 0)));
    EXPECT_TRUE(recorded_keys.empty()) << "40030 was learned";
}

// Port 573 goes to VINES before port 69 is looked at, so nothing is learned.
TEST_F(UdpPortRules, VinesPortComesBeforeTftp)
{
    decoded_frame out = decode_frame(ipv4_frame(17, udp_header(69, 573, 4) + hex("01020304")));
    EXPECT_NE(out.tree.find("Vines Fragmentation Protocol"), std::string::npos);
    record_port(573);
    decode_frame(ipv4_frame(17, udp_header(573, 40040, 0)));
    EXPECT_EQ(recorded_keys, (std::vector<int>{573, 573}));
}

TEST_F(UdpPortRules, TableComesBeforeThePortRules)
{
    record_port(40050);
    decode_frame(ipv4_frame(17, udp_header(40050, 69, 0)));
    decode_frame(ipv4_frame(17, udp_header(573, 40050, 0)));
    EXPECT_EQ(recorded_keys, (std::vector<int>{40050, 40050, 40050, 40050}));
    // Nothing was learned: 40050 still reaches the table.
    recorded_keys.clear();
    decode_frame(ipv4_frame(17, udp_header(3000, 40050, 0)));
    EXPECT_EQ(recorded_keys, (std::vector<int>{40050, 40050}));
}

}  // namespace
