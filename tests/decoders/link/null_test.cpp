// Null/loopback frames: the family word in either byte order, the ethertype and PPP forms, the
// hand-off by family, the "N/A" address columns, and the capture counter.
#include <gtest/gtest.h>

#include "decoder-harness.h"

namespace {

std::vector<tree_case> null_cases()
{
    std::vector<tree_case> cases = {
        {"LittleEndianFamilyIp",
         hex("02000000") + experimental_ipv4_packet(),
         "IP",
         experimental_ipv4_info,
         lines({"Null/Loopback", "    Family: IP (0x00000002)"}) + experimental_ipv4_lines()},
        // Written by a big-endian host: read as 0x02000000, too big for a family, so swapped.
        {"BigEndianFamilyIp",
         hex("00000002") + experimental_ipv4_packet(),
         "IP",
         experimental_ipv4_info,
         lines({"Null/Loopback", "    Family: IP (0x00000002)"}) + experimental_ipv4_lines()},
        {"EthertypeIp",
         hex("00000800") + experimental_ipv4_packet(),
         "IP",
         experimental_ipv4_info,
         lines({"Null/Loopback", "    Type: IP (0x0800)"}) + experimental_ipv4_lines()},
        {"EthertypeWithoutDecoder",
         hex("00009000 0102"),
         "LOOP",
         "Loopback",
         lines({"Null/Loopback", "    Type: Loopback (0x9000)", "Data (2 bytes)"})},
        {"UnknownFamilyIsData",
         hex("1e000000 0102"),
         "N/A",
         "Null/Loopback",
         lines({"Null/Loopback", "    Family: Unknown (0x0000001e)", "Data (2 bytes)"})},
        // OSI hands on by its NLPID, and no decoder takes 0x01.
        {"OsiFamily",
         hex("07000000 0102"),
         "ISO",
         "Unknown ISO protocol (01)",
         lines({"Null/Loopback", "    Family: OSI (0x00000007)", "Data (2 bytes)"})},
        // AppleTalk and IPX headers cut short: their decoders show the two bytes as data.
        {"AppletalkFamily",
         hex("10000000 0102"),
         "N/A",
         "Null/Loopback",
         lines({"Null/Loopback", "    Family: Appletalk (0x00000010)", "Data (2 bytes)"})},
        {"IpxFamily",
         hex("17000000 0102"),
         "N/A",
         "Null/Loopback",
         lines({"Null/Loopback", "    Family: Netware IPX/SPX (0x00000017)", "Data (2 bytes)"})},
        {"BsdIpv6Family",
         hex("18000000") + ipv6_header(59, 0),
         "N/A",
         "IPv6 no next header",
         lines({"Null/Loopback",
                "    Family: IPv6 (0x00000018)",
                "Internet Protocol Version 6",
                "    Version: 6",
                "    Traffic class: 0x00",
                "    Flowlabel: 0x00000",
                "    Payload length: 0",
                "    Next header: IPv6 no next header (0x3b)",
                "    Hop limit: 64",
                "    Source address: 2001:db8::1",
                "    Destination address: 2001:db8::2"})},
        {"Ipv6",
         hex("1c000000") + ipv6_header(59, 0),
         "N/A",
         "IPv6 no next header",
         lines({"Null/Loopback",
                "    Family: IPv6 (0x0000001c)",
                "Internet Protocol Version 6",
                "    Version: 6",
                "    Traffic class: 0x00",
                "    Flowlabel: 0x00000",
                "    Payload length: 0",
                "    Next header: IPv6 no next header (0x3b)",
                "    Hop limit: 64",
                "    Source address: 2001:db8::1",
                "    Destination address: 2001:db8::2"})},
        // A PPP frame has no null/loopback header: PPP decodes it from its first byte.
        {"PppFrame",
         hex("ff030021") + experimental_ipv4_packet(),
         "IP",
         experimental_ipv4_info,
         lines({"Point-to-Point Protocol", "    Address: ff", "    Control: 03", "    Protocol: IP (0x0021)"}) +
             experimental_ipv4_lines()},
        {"WordCutShort", hex("020000"), "N/A", "Null/Loopback", lines({raw_data_line(3)})},
        {"Empty", {}, "N/A", "Null/Loopback", ""},
    };
    return link_cases(KVN_ENCAP_NULL, cases);
}

const int samples_added = add_samples("null", null_cases());

INSTANTIATE_TEST_SUITE_P(Null, DecodedFrames, testing::ValuesIn(null_cases()), case_name());

// The address columns of all three link layers without hardware addresses.
TEST(NullLinkColumns, NoLinkAddressShowsNotApplicableUntilANetworkAddress)
{
    const int encapsulations[] = {KVN_ENCAP_NULL, KVN_ENCAP_RAWIP, KVN_ENCAP_LINUX_ATM_CLIP};
    for (int encapsulation : encapsulations) {
        SCOPED_TRACE(encapsulation);
        decoded_frame bare = decode_frame(hex("1e000000"), encapsulation);
        EXPECT_EQ(bare.source, "N/A");
        EXPECT_EQ(bare.destination, "N/A");
        decoded_frame ip = decode_frame((encapsulation == KVN_ENCAP_NULL ? hex("02000000") : std::vector<uint8_t>{}) +
                                            experimental_ipv4_packet(),
                                        encapsulation);
        EXPECT_EQ(ip.source, "10.0.0.1");
        EXPECT_EQ(ip.destination, "10.0.0.2");
    }
}

TEST(NullLinkColumns, FamilyAndTypeAreFilterFields)
{
    decode_frame(hex("18000000") + ipv6_header(59, 0), KVN_ENCAP_NULL);
    std::vector<const field_info *> family = last_fields("null.family");
    ASSERT_EQ(family.size(), 1u);
    EXPECT_EQ(family[0]->start, 0);
    EXPECT_EQ(family[0]->length, 4);
    EXPECT_EQ(family[0]->value.uinteger, 24u);
    decode_frame(hex("00000800") + experimental_ipv4_packet(), KVN_ENCAP_NULL);
    std::vector<const field_info *> type = last_fields("null.type");
    ASSERT_EQ(type.size(), 1u);
    EXPECT_EQ(type[0]->start, 2);
    EXPECT_EQ(type[0]->length, 2);
    EXPECT_EQ(type[0]->value.uinteger, 0x0800u);
}

std::vector<count_case> null_count_cases()
{
    std::vector<uint8_t> tcp = ipv4_datagram(6, 20);
    return {
        {"FamilyIp", hex("02000000") + tcp, &capture_tally::tcp, KVN_ENCAP_NULL},
        {"BigEndianFamilyIp", hex("00000002") + ipv4_datagram(17, 8), &capture_tally::udp, KVN_ENCAP_NULL},
        {"EthertypeIp", hex("00000800") + tcp, &capture_tally::tcp, KVN_ENCAP_NULL},
        {"EthertypeArp", hex("00000806") + filler(28), &capture_tally::other, KVN_ENCAP_NULL},
        {"FamilyIpv6", hex("18000000") + ipv6_header(6, 20) + filler(20), &capture_tally::other, KVN_ENCAP_NULL},
        {"PppFrame", hex("ff030021") + tcp, &capture_tally::tcp, KVN_ENCAP_NULL},
        {"WordCutShort", hex("020000"), &capture_tally::other, KVN_ENCAP_NULL},
        {"IpCutShort", hex("02000000") + filler(19, 0x45), &capture_tally::other, KVN_ENCAP_NULL},
    };
}

INSTANTIATE_TEST_SUITE_P(Null, CountedFrames, testing::ValuesIn(null_count_cases()), case_name());

}  // namespace
