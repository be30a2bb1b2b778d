// TNS: requests and responses, the header, Connect fields, Secure Network Services data and packets
// the capture does not hold whole.
#include <gtest/gtest.h>

#include <vector>

#include "decoder-harness.h"

namespace {

std::vector<uint8_t> tns_segment(uint16_t src_port, uint16_t dst_port, const std::vector<uint8_t> &payload)
{
    tcp_segment_fields tcp;
    tcp.src_port = src_port;
    tcp.dst_port = dst_port;
    tcp.flags = 0x18;  // PSH, ACK
    return ipv4_frame(6, tcp_header(tcp) + payload);
}
std::vector<uint8_t> to_server(const std::vector<uint8_t> &payload)
{
    return tns_segment(40000, 1521, payload);
}
std::vector<uint8_t> from_server(const std::vector<uint8_t> &payload)
{
    return tns_segment(1521, 40000, payload);
}

std::vector<tree_case> tns_cases()
{
    return {
        {"Connect",
         to_server(hex("0014 1234 01 00 abcd  0136 012c 0c41  00010203 0405")),
         "TNS",
         "Request, Connect (1), Connect",
         lines({"Transparent Network Substrate Protocol",
                "    Request: <opaque data>",
                "    Packet Length: 20",
                "    Packet Checksum: 0x1234",
                "    Packet Type: Connect (1)",
                "    Reserved Byte: 00",
                "    Header Checksum: 0xabcd",
                "    Connect",
                "        Version: 310",
                "        Version (Compatible): 300",
                "        Service Options: 0x0c41",
                "        " + raw_data_line(6)})},
        // The Connect fields end where the capture does.
        {"ConnectCutShort",
         to_server(hex("000b 0000 01 00 0000  0136 01")),
         "TNS",
         "Request, Connect (1), Connect",
         lines({"    Connect", "        Version: 310", "        " + raw_data_line(1)})},
        {"SecureNetworkServices",
         to_server(hex("0012 0000 06 00 0000  0000 deadbeef 00080100")),
         "TNS",
         "Request, Data (6), SNS",
         lines({"    Header Checksum: 0x0000",
                "    Data Flag: 0x0000",
                "    Secure Network Services",
                "        " + raw_data_line(8)})},
        // Other data goes to the raw-data decoder at the top of the tree.
        {"DataWithoutSns",
         from_server(hex("000e 0000 06 00 0000  0040 616263 64")),
         "TNS",
         "Response, Data (6)",
         lines({"Transparent Network Substrate Protocol",
                "    Response: <opaque data>",
                "    Packet Length: 14",
                "    Packet Checksum: 0x0000",
                "    Packet Type: Data (6)",
                "    Reserved Byte: 00",
                "    Header Checksum: 0x0000",
                "    Data Flag: 0x0040",
                raw_data_line(4)})},
        {"Accept",
         from_server(hex("000c 0000 02 00 0000  01360000")),
         "TNS",
         "Response, Accept (2)",
         lines({"    Header Checksum: 0x0000", "    " + raw_data_line(4)})},
        {"Resend",
         to_server(hex("0008 0000 0b 00 0000")),
         "TNS",
         "Request, Resend (11)",
         lines({"    Packet Type: Resend (11)",
                "    Reserved Byte: 00",
                "    Header Checksum: 0x0000"})},
        {"UnknownType",
         to_server(hex("000a 0000 2a 00 0000 ffff")),
         "TNS",
         "Request, Unknown (42)",
         lines({"    Packet Type: Unknown (42)",
                "    Reserved Byte: 00",
                "    Header Checksum: 0x0000",
                "    " + raw_data_line(2)})},
        // A length beyond the captured bytes: the length, then the packet from its start as raw data.
        {"LengthBeyondTheCapture",
         to_server(hex("0100 0000 01 00 0000 0136")),
         "TNS",
         "Request",
         lines({"Transparent Network Substrate Protocol",
                "    Request: <opaque data>",
                "    Packet Length: 256",
                raw_data_line(10)})},
        // A length shorter than the header cannot be right; nothing after it is read as header.
        {"LengthShorterThanTheHeader",
         to_server(hex("0004 0000 01 00 0000")),
         "TNS",
         "Request",
         lines({"    Packet Length: 4", "    " + raw_data_line(6)})},
        {"OneByte",
         to_server(hex("00")),
         "TNS",
         "Request",
         lines({"Transparent Network Substrate Protocol", "    Request: <opaque data>", "    " + raw_data_line(1)})},
    };
}

const int registered = add_samples("tns", tns_cases());
INSTANTIATE_TEST_SUITE_P(Tns, DecodedFrames, testing::ValuesIn(tns_cases()), case_name());

// The hidden request, Connect and Secure Network Services items are there for filters.
TEST(Tns, HiddenItemsMatchFilters)
{
    decode_frame(to_server(hex("0014 1234 01 00 abcd  0136 012c 0c41  00010203 0405")));
    EXPECT_TRUE(last_frame_matches("tns.request && tns.connect"));
    EXPECT_FALSE(last_frame_matches("tns.response || tns.sns"));
    decode_frame(from_server(hex("0012 0000 06 00 0000  0000 deadbeef 00080100")));
    EXPECT_TRUE(last_frame_matches("tns.response && tns.sns"));
}

}  // namespace
