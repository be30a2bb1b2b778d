// ICMP and IGMP messages over IPv4.
#include <gtest/gtest.h>

#include "decoder-harness.h"

namespace {

std::vector<tree_case> icmp_cases()
{
    const std::vector<uint8_t> quoted = ipv4_header(17, 8) + hex("0035 0035 0008 0000");
    auto icmp = [](const char *bytes) { return ipv4_frame(1, hex(bytes)); };
    auto icmp_lines = [](std::initializer_list<std::string_view> texts) {
        return "Internet Control Message Protocol\n" + lines(texts);
    };
    return {
        {"EchoRequest",
         icmp("0800 f7fd 1234 0001 61626364"),
         "ICMP",
         "Echo (ping) request",
         icmp_lines({"    Type: 8 (Echo (ping) request)",
                     "    Code: 0 ",
                     "    Checksum: 0xf7fd",
                     "    Identifier: 0x1234",
                     "    Sequence number: 1",
                     "    Data (4 bytes)"})},
        {"EchoReplyWithoutData",
         icmp("0000 0000 abcd 0102"),
         "ICMP",
         "Echo (ping) reply",
         icmp_lines({"    Type: 0 (Echo (ping) reply)",
                     "    Code: 0 ",
                     "    Checksum: 0x0000",
                     "    Identifier: 0xabcd",
                     "    Sequence number: 258"})},
        {"FragmentationNeededShowsTheMtu",
         ipv4_frame(1, hex("0304 0000 0000 05dc") + quoted),
         "ICMP",
         "Destination unreachable",
         icmp_lines({"    Type: 3 (Destination unreachable)",
                     "    Code: 4 (Fragmentation needed)",
                     "    Checksum: 0x0000",
                     "    MTU of next hop: 1500",
                     "    Data (28 bytes)"})},
        {"PortUnreachable",
         ipv4_frame(1, hex("0303 0000 0000 0000") + quoted),
         "ICMP",
         "Destination unreachable",
         icmp_lines({"    Type: 3 (Destination unreachable)",
                     "    Code: 3 (Port unreachable)",
                     "    Checksum: 0x0000",
                     "    Data (28 bytes)"})},
        {"UnreachableCodeBeyondTheList",
         icmp("0314 0000 0000 0000"),
         "ICMP",
         "Destination unreachable",
         icmp_lines(
             {"    Type: 3 (Destination unreachable)", "    Code: 20 (Unknown - error?)", "    Checksum: 0x0000"})},
        {"RedirectShowsTheGateway",
         ipv4_frame(1, hex("0501 0000 0a0000fe") + quoted),
         "ICMP",
         "Redirect",
         icmp_lines({"    Type: 5 (Redirect)",
                     "    Code: 1 (Redirect for host)",
                     "    Checksum: 0x0000",
                     "    Gateway address: 10.0.0.254",
                     "    Data (28 bytes)"})},
        {"SourceQuenchHasNoCodeText",
         ipv4_frame(1, hex("0400 0000 00000000") + quoted),
         "ICMP",
         "Source quench (flow control)",
         icmp_lines({"    Type: 4 (Source quench (flow control))",
                     "    Code: 0 ",
                     "    Checksum: 0x0000",
                     "    Data (28 bytes)"})},
        {"RouterAdvertisement",
         icmp("0900 0000 0202 0708 0a000001 00000000 0a000002 00000064"),
         "ICMP",
         "Router advertisement",
         icmp_lines({"    Type: 9 (Router advertisement)",
                     "    Code: 0 ",
                     "    Checksum: 0x0000",
                     "    Number of addresses: 2",
                     "    Address entry size: 2",
                     "    Lifetime: 30 minutes",
                     "    Router address: 10.0.0.1",
                     "    Preference level: 0",
                     "    Router address: 10.0.0.2",
                     "    Preference level: 100"})},
        {"RouterAdvertisementOtherEntrySizeIsData",
         icmp("0900 0000 0103 0708 0a000001 00000000 00000000"),
         "ICMP",
         "Router advertisement",
         icmp_lines({"    Type: 9 (Router advertisement)",
                     "    Code: 0 ",
                     "    Checksum: 0x0000",
                     "    Number of addresses: 1",
                     "    Address entry size: 3",
                     "    Lifetime: 30 minutes",
                     "    Data (12 bytes)"})},
        {"RouterAdvertisementEntriesEndWithTheCapture",
         icmp("0900 0000 0302 0001 0a000001 00000005 0a0000"),
         "ICMP",
         "Router advertisement",
         icmp_lines({"    Type: 9 (Router advertisement)",
                     "    Code: 0 ",
                     "    Checksum: 0x0000",
                     "    Number of addresses: 3",
                     "    Address entry size: 2",
                     "    Lifetime: 1 second",
                     "    Router address: 10.0.0.1",
                     "    Preference level: 5",
                     "    " + raw_data_line(3)})},
        {"RouterSolicitation",
         icmp("0a00 0000 00000000"),
         "ICMP",
         "Router solicitation",
         icmp_lines({"    Type: 10 (Router solicitation)", "    Code: 0 ", "    Checksum: 0x0000"})},
        {"TtlExceededInReassembly",
         ipv4_frame(1, hex("0b01 0000 00000000") + quoted),
         "ICMP",
         "Time-to-live exceeded",
         icmp_lines({"    Type: 11 (Time-to-live exceeded)",
                     "    Code: 1 (TTL equals 0 during reassembly)",
                     "    Checksum: 0x0000",
                     "    Data (28 bytes)"})},
        {"ParameterProblemPointer",
         ipv4_frame(1, hex("0c00 0000 14000000") + quoted),
         "ICMP",
         "Parameter problem",
         icmp_lines({"    Type: 12 (Parameter problem)",
                     "    Code: 0 (IP header bad)",
                     "    Checksum: 0x0000",
                     "    Pointer: 20",
                     "    Data (28 bytes)"})},
        {"TimestampRequest",
         icmp("0d00 0000 0001 0002 00000064 000000c8 0000012c"),
         "ICMP",
         "Timestamp request",
         icmp_lines({"    Type: 13 (Timestamp request)",
                     "    Code: 0 ",
                     "    Checksum: 0x0000",
                     "    Identifier: 0x0001",
                     "    Sequence number: 2",
                     "    Originate timestamp: 100",
                     "    Receive timestamp: 200",
                     "    Transmit timestamp: 300"})},
        {"TimestampReplyCutShort",
         icmp("0e00 0000 0001 0002 00000064 0000"),
         "ICMP",
         "Timestamp reply",
         icmp_lines({"    Type: 14 (Timestamp reply)",
                     "    Code: 0 ",
                     "    Checksum: 0x0000",
                     "    Identifier: 0x0001",
                     "    Sequence number: 2",
                     "    Originate timestamp: 100",
                     "    " + raw_data_line(2)})},
        {"InformationRequest",
         icmp("0f00 0000 0007 0008"),
         "ICMP",
         "Information request",
         icmp_lines({"    Type: 15 (Information request)",
                     "    Code: 0 ",
                     "    Checksum: 0x0000",
                     "    Identifier: 0x0007",
                     "    Sequence number: 8"})},
        {"AddressMaskReply",
         icmp("1200 0000 0001 0001 ffffff00"),
         "ICMP",
         "Address mask reply",
         icmp_lines({"    Type: 18 (Address mask reply)",
                     "    Code: 0 ",
                     "    Checksum: 0x0000",
                     "    Identifier: 0x0001",
                     "    Sequence number: 1",
                     "    Address mask: 255.255.255.0 (0xffffff00)"})},
        {"AddressMaskPadsTheHexValue",
         icmp("1100 0000 0001 0001 000000ff"),
         "ICMP",
         "Address mask request",
         icmp_lines({"    Type: 17 (Address mask request)",
                     "    Code: 0 ",
                     "    Checksum: 0x0000",
                     "    Identifier: 0x0001",
                     "    Sequence number: 1",
                     "    Address mask: 0.0.0.255 (0x      ff)"})},
        {"UnknownTypeShowsNoData",
         icmp("2a00 0000 00000000 01020304"),
         "ICMP",
         "Unknown ICMP (obsolete or malformed?)",
         icmp_lines({"    Type: 42 (Unknown ICMP (obsolete or malformed?))", "    Code: 0 ", "    Checksum: 0x0000"})},
        {"EchoCutInsideTheSequenceNumber",
         icmp("0800 0000 1234 00"),
         "ICMP",
         "Echo (ping) request",
         icmp_lines({"    Type: 8 (Echo (ping) request)",
                     "    Code: 0 ",
                     "    Checksum: 0x0000",
                     "    Identifier: 0x1234",
                     "    " + raw_data_line(1)})},
        // A field cut short shows what is left of the message as raw data.
        {"AddressMaskCutShort",
         icmp("1100 0000 0001 0001 ffff"),
         "ICMP",
         "Address mask request",
         icmp_lines({"    Type: 17 (Address mask request)",
                     "    Code: 0 ",
                     "    Checksum: 0x0000",
                     "    Identifier: 0x0001",
                     "    Sequence number: 1",
                     "    " + raw_data_line(2)})},
        {"MtuOfNextHopCutShort",
         icmp("0304 0000 0000 05"),
         "ICMP",
         "Destination unreachable",
         icmp_lines({"    Type: 3 (Destination unreachable)",
                     "    Code: 4 (Fragmentation needed)",
                     "    Checksum: 0x0000",
                     "    " + raw_data_line(1)})},
        {"RouterAdvertisementCutInsideTheLifetime",
         icmp("0900 0000 0102 07"),
         "ICMP",
         "Router advertisement",
         icmp_lines({"    Type: 9 (Router advertisement)",
                     "    Code: 0 ",
                     "    Checksum: 0x0000",
                     "    Number of addresses: 1",
                     "    Address entry size: 2",
                     "    " + raw_data_line(1)})},
    };
}

std::vector<tree_case> igmp_cases()
{
    auto igmp = [](const char *bytes) { return ipv4_frame(2, hex(bytes)); };
    auto igmp_lines = [](const char *version, const char *type, const char *group) {
        return lines(
            {"Internet Group Management Protocol", version, type, "    Unused: 0x00", "    Checksum: 0x0000", group});
    };
    const char *const v1 = "    Version: 1";
    const char *const mdns = "    Group address: 224.0.0.251 (224.0.0.251)";
    return {
        {"HostResponseV2",
         igmp("1600 0000 e00000fb"),
         "IGMP",
         "Host response (v2)",
         igmp_lines(v1, "    Type: 6 (Host response (v2))", mdns)},
        {"RouterQuery",
         igmp("1100 0000 00000000"),
         "IGMP",
         "Router query",
         igmp_lines(v1, "    Type: 1 (Router query)", "    Group address: 0.0.0.0 (0.0.0.0)")},
        {"HostResponseV1",
         igmp("1200 0000 e00000fb"),
         "IGMP",
         "Host response (v1)",
         igmp_lines(v1, "    Type: 2 (Host response (v1))", mdns)},
        {"Dvmrp", igmp("1300 0000 e00000fb"), "IGMP", "DVMRP", igmp_lines(v1, "    Type: 3 (DVMRP)", mdns)},
        {"Pim", igmp("1400 0000 e00000fb"), "IGMP", "PIM", igmp_lines(v1, "    Type: 4 (PIM)", mdns)},
        {"LeaveGroup",
         igmp("1700 0000 e00000fb"),
         "IGMP",
         "Leave group (v2)",
         igmp_lines(v1, "    Type: 7 (Leave group (v2))", mdns)},
        {"UnknownType",
         igmp("2500 0000 e00000fb"),
         "IGMP",
         "Unknown IGMP",
         igmp_lines("    Version: 2", "    Type: 5 (Unknown IGMP)", mdns)},
        {"UnusedByteShownInHex",
         igmp("16ab 0000 e00000fb"),
         "IGMP",
         "Host response (v2)",
         lines({"Internet Group Management Protocol",
                v1,
                "    Type: 6 (Host response (v2))",
                "    Unused: 0xab",
                "    Checksum: 0x0000",
                mdns})},
    };
}

const int icmp_added = add_samples("icmp", icmp_cases());
const int igmp_added = add_samples("igmp", igmp_cases());

INSTANTIATE_TEST_SUITE_P(Icmp, DecodedFrames, testing::ValuesIn(icmp_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(Igmp, DecodedFrames, testing::ValuesIn(igmp_cases()), case_name());

// Messages shorter than their fixed part are data only and set no column.
TEST(IcmpIgmp, CutShortIsData)
{
    decoded_frame out = decode_frame(ipv4_frame(1, hex("0800f7")));
    EXPECT_EQ(tree_from(out.tree, "Data (3 bytes)"), "Data (3 bytes)\n");
    EXPECT_EQ(out.protocol, "Ethernet");
    out = decode_frame(ipv4_frame(2, hex("1600 0000 e000fb")));
    EXPECT_EQ(tree_from(out.tree, "Data (7 bytes)"), "Data (7 bytes)\n");
    EXPECT_EQ(out.info, "Ethernet II");
}

TEST(Igmp, GroupFoundByAbbreviation)
{
    decode_frame(ipv4_frame(2, hex("1600 0000 e00000fb")));
    std::vector<const field_info *> group = last_fields("igmp.group");
    ASSERT_EQ(group.size(), 1u);
    EXPECT_EQ(ipv4_addr_text(&group[0]->value.ipv4), std::string("224.0.0.251"));
    std::vector<const field_info *> type = last_fields("igmp.type");
    ASSERT_EQ(type.size(), 1u);
    EXPECT_EQ(type[0]->value.uinteger, 6u);
}

}  // namespace
