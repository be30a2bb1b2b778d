// ICMPv6: every message type, the neighbour-discovery options and quoted packets.
#include <gtest/gtest.h>

#include "decoder-harness.h"

namespace {

const char *const icmpv6 = "Internet Control Message Protocol v6";
const char *const target_fe80_1 = "fe800000000000000000000000000001";

// A quoted IPv6 header from 2001:db8::3 to 2001:db8::4 carrying an 8-byte echo request.
const std::vector<uint8_t> quoted_echo =
    hex("6000000000083a40 20010db8000000000000000000000003 20010db8000000000000000000000004 8000 0000 0001 0002");

std::string quoted_echo_lines(const char *indent)
{
    std::string out;
    for (const char *line :
         {"Internet Protocol Version 6", "    Version: 6", "    Traffic class: 0x00", "    Flowlabel: 0x00000",
          "    Payload length: 8", "    Next header: ICMPv6 (0x3a)", "    Hop limit: 64",
          "    Source address: 2001:db8::3", "    Destination address: 2001:db8::4", icmpv6,
          "    Type: 0x80 (Echo request)", "    Checksum: 0x0000", "    ID: 0x0001", "    Sequence: 0x0002"})
        out += std::string(indent) + line + "\n";
    return out;
}

std::vector<tree_case> icmpv6_cases()
{
    return {
        {"NeighborSolicitationWithSourceAddress",
         ipv6_frame(58, hex("8700 0000 00000000") + hex(target_fe80_1) + hex("0101 080020010203")), "ICMPv6",
         "Neighbor solicitation",
         lines({icmpv6, "    Type: 0x87 (Neighbor solicitation)", "    Checksum: 0x0000", "    Target: fe80::1",
                "    ICMPv6 options", "        Type: 0x01 (Source link-layer address)",
                "        Length: 8 bytes (0x01)", "        Link-layer address: 08:00:20:01:02:03"})},
        {"PacketTooBigDecodesTheQuotedPacket",
         ipv6_frame(58, hex("0200 0000 000005dc") + ipv6_header(17, 12) + udp_header(1024, 53, 4) + hex("01020304")),
         "ICMPv6", "Too big",
         lines({icmpv6, "    Type: 0x02 (Too big)", "    Checksum: 0x0000", "    MTU: 1500",
                "    Internet Protocol Version 6", "        Version: 6", "        Traffic class: 0x00",
                "        Flowlabel: 0x00000", "        Payload length: 12", "        Next header: UDP (0x11)",
                "        Hop limit: 64", "        Source address: 2001:db8::1",
                "        Destination address: 2001:db8::2", "    User Datagram Protocol",
                "        Source port: 1024 (1024)", "        Destination port: 53 (53)", "        Length: 12",
                "        Checksum: 0x0000", "    Data (4 bytes)"})},
        {"TimeExceededWithQuotedEcho", ipv6_frame(58, hex("0301 0000 00000000") + quoted_echo), "ICMPv6",
         "Time exceeded (Reassembly)",
         lines({icmpv6, "    Type: 0x03 (Time exceeded)", "    Code: 0x01 (Reassembly)", "    Checksum: 0x0000"}) +
             quoted_echo_lines("    ")},
        {"UnreachableWithUnknownCodeAndNonIpv6Quote", ipv6_frame(58, hex("0109 0000 00000000 45000014")), "ICMPv6",
         "Unreachable (Unknown (0x09))",
         lines({icmpv6, "    Type: 0x01 (Unreachable)", "    Code: 0x09 (Unknown (0x09))", "    Checksum: 0x0000",
                "    Data (4 bytes)"})},
        {"ParameterProblem", ipv6_frame(58, hex("0401 0000 00000028") + quoted_echo), "ICMPv6",
         "Parameter problem (Next header)",
         lines({icmpv6, "    Type: 0x04 (Parameter problem)", "    Code: 0x01 (Next header)", "    Checksum: 0x0000",
                "    Problem pointer: 0x0028"}) +
             quoted_echo_lines("    ")},
        {"UnknownTypeIsData", ipv6_frame(58, hex("c800 0000 01020304 aabb")), "ICMPv6", "Unknown (0xc8)",
         lines({icmpv6, "    Type: 0xc8 (Unknown (0xc8))", "    Checksum: 0x0000", "Data (2 bytes)"})},
        {"EchoReply", ipv6_frame(58, hex("8100 0000 1234 0001 61626364")), "ICMPv6", "Echo reply",
         lines({icmpv6, "    Type: 0x81 (Echo reply)", "    Checksum: 0x0000", "    ID: 0x1234",
                "    Sequence: 0x0001", "    Data (4 bytes)"})},
        {"ListenerQuery", ipv6_frame(58, hex("8200 0000 2710 0000 ff020000000000000000000000000001")), "ICMPv6",
         "Multicast listener query",
         lines({icmpv6, "    Type: 0x82 (Multicast listener query)", "    Checksum: 0x0000",
                "    Maximum response delay: 10000", "    Multicast Address: ff02::1"})},
        {"ListenerDone", ipv6_frame(58, hex("8400 0000 0000 0000 ff020000000000000000000000000002")), "ICMPv6",
         "Multicast listener done",
         lines({icmpv6, "    Type: 0x84 (Multicast listener done)", "    Checksum: 0x0000",
                "    Maximum response delay: 0", "    Multicast Address: ff02::2"})},
        {"RouterAdvertisementWithPrefixAndMtu",
         ipv6_frame(58, hex("8600 0000 40 c0 0708 00007530 000003e8") +
                            hex("0304 40c0 00278d00 00093a80 00000000 20010db8000000000000000000000000") +
                            hex("0501 0000 000005dc")),
         "ICMPv6", "Router advertisement",
         lines({icmpv6,
                "    Type: 0x86 (Router advertisement)",
                "    Checksum: 0x0000",
                "    Cur hop limit: 64",
                "    Flags: 0xc0070800",
                "        1... .... .... .... .... .... .... .... = Managed",
                "        .1.. .... .... .... .... .... .... .... = Other",
                "    Router lifetime: 1800",
                "    Reachable time: 30000",
                "    Retrans time: 1000",
                "    ICMPv6 options",
                "        Type: 0x03 (Prefix information)",
                "        Length: 32 bytes (0x04)",
                "        Prefix length: 64",
                "        Flags: 0xc0",
                "            1... .... = Onlink",
                "            .1.. .... = Auto",
                "        Valid lifetime: 0x00278d00",
                "        Preferred lifetime: 0x00093a80",
                "        Prefix: 2001:db8::",
                "    ICMPv6 options",
                "        Type: 0x05 (MTU)",
                "        Length: 8 bytes (0x01)",
                "        MTU: 1500"})},
        {"NeighborAdvertisementFlags",
         ipv6_frame(58, hex("8800 0000 a0000000") + hex(target_fe80_1) + hex("0201 00a0c914c829")), "ICMPv6",
         "Neighbor advertisement",
         lines({icmpv6, "    Type: 0x88 (Neighbor advertisement)", "    Checksum: 0x0000", "    Flags: 0xa0000000",
                "        1... .... .... .... .... .... .... .... = Router",
                "        .0.. .... .... .... .... .... .... .... = Not adverted",
                "        ..1. .... .... .... .... .... .... .... = Override", "    Target: fe80::1",
                "    ICMPv6 options", "        Type: 0x02 (Target link-layer address)",
                "        Length: 8 bytes (0x01)", "        Link-layer address: 00:a0:c9:14:c8:29"})},
        {"RedirectWithRedirectedHeader",
         ipv6_frame(58, hex("8900 0000 00000000") + hex(target_fe80_1) + hex("20010db8000000000000000000000009") +
                            hex("0407 000000000000") + quoted_echo),
         "ICMPv6", "Redirect",
         lines({icmpv6, "    Type: 0x89 (Redirect)", "    Checksum: 0x0000", "    Target: fe80::1",
                "    Destination: 2001:db8::9", "    ICMPv6 options", "        Type: 0x04 (Redirected header)",
                "        Length: 56 bytes (0x07)", "        Redirected packet"}) +
             quoted_echo_lines("        ")},
        {"RouterRenumberingCommand",
         ipv6_frame(58, hex("8a00 0000 00000001 05 f8 0064 00000000 00000000 00000000 01020304")), "ICMPv6",
         "Router renumbering (Command)",
         lines({icmpv6, "    Type: 0x8a (Router renumbering)", "    Code: 0x00 (Command)", "    Checksum: 0x0000",
                "    Sequence number: 0x00000001", "    Segment number: 0x05", "    Flags: 0x000000f8",
                "        1... .... = Test command", "        .1.. .... = Result requested",
                "        ..1. .... = All interfaces", "        ...1 .... = Site specific",
                "        .... 1... = Processed previously", "    Max delay: 0x0064", "Data (4 bytes)"})},
        {"RouterRenumberingResultWithClearFlags",
         ipv6_frame(58, hex("8a01 0000 00000002 00 00 0000 00000000 00000000 00000000")), "ICMPv6",
         "Router renumbering (Result)",
         lines({icmpv6, "    Type: 0x8a (Router renumbering)", "    Code: 0x01 (Result)", "    Checksum: 0x0000",
                "    Sequence number: 0x00000002", "    Segment number: 0x00", "    Flags: 0x00000000",
                "        0... .... = Not test command", "        .0.. .... = Result not requested",
                "        ..0. .... = Not all interfaces", "        ...0 .... = Not site specific",
                "        .... 0... = Complete result", "    Max delay: 0x0000"})},
        // An option of length 0 would never move the walk on: it is shown and ends the list.
        {"ZeroLengthOptionEndsTheList", ipv6_frame(58, hex("8500 0000 00000000 0100 080020010203 0101")), "ICMPv6",
         "Router solicitation",
         lines({icmpv6, "    Type: 0x85 (Router solicitation)", "    Checksum: 0x0000", "    ICMPv6 options",
                "        Type: 0x01 (Source link-layer address)", "        Length: 0 bytes (0x00)",
                "        Invalid option length 0: the option list ends here"})},
        {"UnknownOptionShowsTypeAndLength", ipv6_frame(58, hex("8500 0000 00000000 0901 aaaaaaaaaaaa")), "ICMPv6",
         "Router solicitation",
         lines({icmpv6, "    Type: 0x85 (Router solicitation)", "    Checksum: 0x0000", "    ICMPv6 options",
                "        Type: 0x09 (Unknown)", "        Length: 8 bytes (0x01)"})},
        // The option says 16 bytes of which 7 were captured: what is left of it is raw data.
        {"OptionCutShortByTheCapture", ipv6_frame(58, hex("8500 0000 00000000 0102 0800200102")), "ICMPv6",
         "Router solicitation",
         lines({icmpv6, "    Type: 0x85 (Router solicitation)", "    Checksum: 0x0000", "    ICMPv6 options",
                "        Type: 0x01 (Source link-layer address)", "        Length: 16 bytes (0x02)",
                "        " + raw_data_line(5)})},
        {"PrefixOptionCutByTheCapture", ipv6_frame(58, hex("8500 0000 00000000 0304 40c0 00278d00 0009")), "ICMPv6",
         "Router solicitation",
         lines({icmpv6, "    Type: 0x85 (Router solicitation)", "    Checksum: 0x0000", "    ICMPv6 options",
                "        Type: 0x03 (Prefix information)", "        Length: 32 bytes (0x04)",
                "        Prefix length: 64", "        Flags: 0xc0", "            1... .... = Onlink",
                "            .1.. .... = Auto", "        Valid lifetime: 0x00278d00", "        " + raw_data_line(2)})},
        {"MtuOptionCutByTheCapture", ipv6_frame(58, hex("8500 0000 00000000 0501 0000 05dc")), "ICMPv6",
         "Router solicitation",
         lines({icmpv6, "    Type: 0x85 (Router solicitation)", "    Checksum: 0x0000", "    ICMPv6 options",
                "        Type: 0x05 (MTU)", "        Length: 8 bytes (0x01)", "        " + raw_data_line(2)})},
        {"PrefixOptionTooShortForItsFields", ipv6_frame(58, hex("8500 0000 00000000 0301 4080 00000001")), "ICMPv6",
         "Router solicitation",
         lines({icmpv6, "    Type: 0x85 (Router solicitation)", "    Checksum: 0x0000", "    ICMPv6 options",
                "        Type: 0x03 (Prefix information)", "        Length: 8 bytes (0x01)",
                "        Prefix length: 64", "        Flags: 0x80", "            1... .... = Onlink",
                "            .0.. .... = Not auto", "        Valid lifetime: 0x00000001"})},
        // A message shorter than its type's fields shows its body as data.
        {"SolicitationCutShort", ipv6_frame(58, hex("8700 0000 00000000 fe800000")), "ICMPv6", "Neighbor solicitation",
         lines({icmpv6, "    Type: 0x87 (Neighbor solicitation)", "    Checksum: 0x0000", "    Data (8 bytes)"})},
        {"ThreeBytesAreData", ipv6_frame(58, hex("870000")), "Ethernet", "Ethernet II", lines({"Data (3 bytes)"})},
    };
}

const int samples_added = add_samples("icmpv6", icmpv6_cases());

INSTANTIATE_TEST_SUITE_P(Icmpv6, DecodedFrames, testing::ValuesIn(icmpv6_cases()), case_name());

// The quoted packet's addresses belong to the quote: the columns keep the message's own.
TEST(Icmpv6, QuotedPacketLeavesTheAddressColumnsAlone)
{
    decoded_frame out = decode_frame(ipv6_frame(58, hex("0300 0000 00000000") + quoted_echo));
    EXPECT_EQ(out.source, "2001:db8::1");
    EXPECT_EQ(out.destination, "2001:db8::2");
}

TEST(Icmpv6, TypeAndCodeAreFilterFields)
{
    decode_frame(ipv6_frame(58, hex("0104 0000 00000000")));
    auto type = last_fields("icmpv6.type");
    auto code = last_fields("icmpv6.code");
    ASSERT_EQ(type.size(), 1u);
    ASSERT_EQ(code.size(), 1u);
    EXPECT_EQ(type[0]->value.uinteger, 1u);
    EXPECT_EQ(code[0]->value.uinteger, 4u);
}

}  // namespace
