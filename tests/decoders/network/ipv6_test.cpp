// IPv6: the fixed header, the extension-header chain, fragments and the hand-off by next header.
#include <gtest/gtest.h>

#include <cstring>

#include "decoder-harness.h"

namespace {

// The fixed header's lines for a payload of plen bytes after a next header with the given line.
std::string header_lines(const char *plen_line, const char *next_line)
{
    return lines({"Internet Protocol Version 6",
                  "    Version: 6",
                  "    Traffic class: 0x00",
                  "    Flowlabel: 0x00000",
                  plen_line,
                  next_line,
                  "    Hop limit: 64",
                  "    Source address: 2001:db8::1",
                  "    Destination address: 2001:db8::2"});
}

const std::vector<uint8_t> udp_payload = udp_header(1024, 4242, 4) + hex("01020304");

std::string udp_lines()
{
    return lines({"User Datagram Protocol",
                  "    Source port: 1024 (1024)",
                  "    Destination port: 4242 (4242)",
                  "    Length: 12",
                  "    Checksum: 0x0000",
                  "Data (4 bytes)"});
}

std::vector<tree_case> ipv6_cases()
{
    return {
        {"UdpPayload",
         ipv6_frame(17, udp_payload),
         "UDP",
         "Source port: 1024  Destination port: 4242",
         header_lines("    Payload length: 12", "    Next header: UDP (0x11)") + udp_lines()},
        {"HopByHopRouterAlertThenIcmpv6",
         ipv6_frame(0, hex("3a00 05020000 0100") + hex("8300 0000 0000 0000 ff020000000000000000000000000001")),
         "ICMPv6",
         "Multicast listener report",
         header_lines("    Payload length: 32", "    Next header: IPv6 hop-by-hop option (0x00)") +
             lines({"Hop-by-hop Option Header",
                    "    Next header: ICMPv6 (0x3a)",
                    "    Length: 0 (8 bytes)",
                    "    Router alert: MLD (4 bytes)",
                    "    PadN: 2 bytes",
                    "Internet Control Message Protocol v6",
                    "    Type: 0x83 (Multicast listener report)",
                    "    Checksum: 0x0000",
                    "    Maximum response delay: 0",
                    "    Multicast Address: ff02::1"})},
        {"LaterFragmentIsData",
         ipv6_frame(44, hex("1100 0009 0badcafe") + udp_payload),
         "IPv6",
         "IPv6 fragment (nxt=UDP (0x11) off=0x0008 id=0xbadcafe)",
         header_lines("    Payload length: 20", "    Next header: IPv6 fragment (0x2c)") + lines({"Data (12 bytes)"})},
        {"FirstFragmentDecodesTheUpperLayer",
         ipv6_frame(44, hex("1100 0001 0badcafe") + udp_payload),
         "UDP",
         "Source port: 1024  Destination port: 4242",
         header_lines("    Payload length: 20", "    Next header: IPv6 fragment (0x2c)") + udp_lines()},
        // PadN of 0 data bytes, then an option type without a decoder: the rest is not shown.
        {"UnknownOptionTypeEndsTheWalk",
         ipv6_frame(0, hex("3b01 0100 0702aaaa 0100 01020000 0000")),
         "Ethernet",
         "IPv6 no next header",
         header_lines("    Payload length: 16", "    Next header: IPv6 hop-by-hop option (0x00)") +
             lines({"Hop-by-hop Option Header",
                    "    Next header: IPv6 no next header (0x3b)",
                    "    Length: 1 (16 bytes)",
                    "    PadN: 2 bytes"})},
        {"DestinationOptions",
         ipv6_frame(60, hex("3b01 c20400010000 c2020000 05020007")),
         "Ethernet",
         "IPv6 no next header",
         header_lines("    Payload length: 16", "    Next header: IPv6 destination option (0x3c)") +
             lines({"Destination Option Header",
                    "    Next header: IPv6 no next header (0x3b)",
                    "    Length: 1 (16 bytes)",
                    "    Jumbo payload: 65536 (6 bytes)",
                    "    Jumbo payload: Invalid length (4 bytes)",
                    "    Router alert: Unknown (4 bytes)"})},
        {"RouterAlertOfAnotherLength",
         ipv6_frame(0, hex("3b00 0503000001 00")),
         "Ethernet",
         "IPv6 no next header",
         header_lines("    Payload length: 8", "    Next header: IPv6 hop-by-hop option (0x00)") +
             lines({"Hop-by-hop Option Header",
                    "    Next header: IPv6 no next header (0x3b)",
                    "    Length: 0 (8 bytes)",
                    "    Router alert: Invalid length (5 bytes)",
                    "    Pad1"})},
        {"OptionPastTheHeaderEnd",
         ipv6_frame(0, hex("3b00 010a00000000")),
         "Ethernet",
         "IPv6 no next header",
         header_lines("    Payload length: 8", "    Next header: IPv6 hop-by-hop option (0x00)") +
             lines({"Hop-by-hop Option Header",
                    "    Next header: IPv6 no next header (0x3b)",
                    "    Length: 0 (8 bytes)",
                    "    PadN (option length = 12 bytes says option goes past end of header)"})},
        {"RoutingType0ListsItsAddresses",
         ipv6_frame(43, hex("3b04 0001 00000000 20010db8000000000000000000000005 20010db8000000000000000000000006")),
         "Ethernet",
         "IPv6 no next header",
         header_lines("    Payload length: 40", "    Next header: IPv6 routing (0x2b)") +
             lines({"Routing Header, Type 0",
                    "    Next header: IPv6 no next header (0x3b)",
                    "    Length: 4 (40 bytes)",
                    "    Type: 0",
                    "    Segments left: 1",
                    "    address 0: 2001:db8::5",
                    "    address 1: 2001:db8::6"})},
        {"RoutingOfAnotherTypeListsNothing",
         ipv6_frame(43, hex("3b00 0200 00000000")),
         "Ethernet",
         "IPv6 no next header",
         header_lines("    Payload length: 8", "    Next header: IPv6 routing (0x2b)") +
             lines({"Routing Header, Type 2",
                    "    Next header: IPv6 no next header (0x3b)",
                    "    Length: 0 (8 bytes)",
                    "    Type: 2",
                    "    Segments left: 0"})},
        {"NoNextHeader",
         ipv6_frame(59, {}),
         "Ethernet",
         "IPv6 no next header",
         header_lines("    Payload length: 0", "    Next header: IPv6 no next header (0x3b)")},
        {"PayloadWithoutDecoder",
         ipv6_frame(253, hex("0102")),
         "IPv6",
         "Unknown (0xfd)",
         header_lines("    Payload length: 2", "    Next header: Unknown (0xfd)") + lines({"Data (2 bytes)"})},
        {"ShortHeaderIsData",
         ether2_header(0x86DD) + filler(39, 0x60),
         "Ethernet",
         "Ethernet II",
         lines({"Data (39 bytes)"})},
        // The fragment header needs 8 bytes; 4 end the chain and show as data.
        {"ExtensionHeaderCutShort",
         ipv6_frame(44, hex("11000009")),
         "IPv6",
         "Ethernet II",
         header_lines("    Payload length: 4", "    Next header: IPv6 fragment (0x2c)") + lines({"Data (4 bytes)"})},
        {"OptionsHeaderRunningPastTheCapture",
         ipv6_frame(0, hex("3b03 0100")),
         "Ethernet",
         "IPv6 no next header",
         header_lines("    Payload length: 4", "    Next header: IPv6 hop-by-hop option (0x00)") +
             lines({"Hop-by-hop Option Header",
                    "    Next header: IPv6 no next header (0x3b)",
                    "    Length: 3 (32 bytes)",
                    "    PadN: 2 bytes"})},
        // What the capture or the header's own length cuts short inside a header is raw data.
        {"OptionCutByTheCapture",
         ipv6_frame(0, hex("3b00 01040000")),
         "Ethernet",
         "IPv6 no next header",
         header_lines("    Payload length: 6", "    Next header: IPv6 hop-by-hop option (0x00)") +
             lines({"Hop-by-hop Option Header",
                    "    Next header: IPv6 no next header (0x3b)",
                    "    Length: 0 (8 bytes)",
                    "    " + raw_data_line(4)})},
        {"OptionLengthByteCutByTheCapture",
         ipv6_frame(0, hex("3b00 01")),
         "Ethernet",
         "IPv6 no next header",
         header_lines("    Payload length: 3", "    Next header: IPv6 hop-by-hop option (0x00)") +
             lines({"Hop-by-hop Option Header",
                    "    Next header: IPv6 no next header (0x3b)",
                    "    Length: 0 (8 bytes)",
                    "    " + raw_data_line(1)})},
        {"RoutingAddressCutByTheCapture",
         ipv6_frame(43, hex("3b04 0001 00000000 20010db8000000000000000000000005 20010db8")),
         "Ethernet",
         "IPv6 no next header",
         header_lines("    Payload length: 28", "    Next header: IPv6 routing (0x2b)") +
             lines({"Routing Header, Type 0",
                    "    Next header: IPv6 no next header (0x3b)",
                    "    Length: 4 (40 bytes)",
                    "    Type: 0",
                    "    Segments left: 1",
                    "    address 0: 2001:db8::5",
                    "    " + raw_data_line(4)})},
        {"RoutingLengthWithHalfAnAddress",
         ipv6_frame(43, hex("3b01 0001 00000000 20010db800000000")),
         "Ethernet",
         "IPv6 no next header",
         header_lines("    Payload length: 16", "    Next header: IPv6 routing (0x2b)") +
             lines({"Routing Header, Type 0",
                    "    Next header: IPv6 no next header (0x3b)",
                    "    Length: 1 (16 bytes)",
                    "    Type: 0",
                    "    Segments left: 1",
                    "    " + raw_data_line(8)})},
    };
}

const int samples_added = add_samples("ipv6", ipv6_cases());

INSTANTIATE_TEST_SUITE_P(Ipv6, DecodedFrames, testing::ValuesIn(ipv6_cases()), case_name());

TEST(Ipv6, AddressesReachTheColumnsAndTheFilterFields)
{
    decoded_frame out = decode_frame(ipv6_frame(17, udp_payload));
    EXPECT_EQ(out.source, "2001:db8::1");
    EXPECT_EQ(out.destination, "2001:db8::2");
    auto src = last_fields("ipv6.src");
    ASSERT_EQ(src.size(), 1u);
    EXPECT_EQ(std::memcmp(src[0]->value.ipv6, hex("20010db8000000000000000000000001").data(), 16), 0);
    auto flow = last_fields("ipv6.flow");
    ASSERT_EQ(flow.size(), 1u);
    EXPECT_EQ(flow[0]->value.uinteger, 0u);
}

TEST(Ipv6, TrafficClassAndFlowLabelComeFromTheFirstWord)
{
    std::vector<uint8_t> frame = ipv6_frame(59, {});
    frame[14] = 0x6a;  // version 6, class 0xab, flow label 0xcdef1
    frame[15] = 0xbc;
    frame[16] = 0xde;
    frame[17] = 0xf1;
    decoded_frame out = decode_frame(frame);
    EXPECT_NE(out.tree.find("    Traffic class: 0xab\n    Flowlabel: 0xcdef1\n"), std::string::npos) << out.tree;
}

TEST(Ipv6, InsideIpv4)
{
    decoded_frame out = decode_frame(ipv4_frame(41, ipv6_header(17, udp_payload.size()) + udp_payload));
    EXPECT_EQ(tree_from(out.tree, "Internet Protocol Version 6"),
              header_lines("    Payload length: 12", "    Next header: UDP (0x11)") + udp_lines());
    EXPECT_EQ(out.source, "2001:db8::1");
}

}  // namespace
