// Null/loopback, raw IP and Classical IP over ATM frames: the link word, the hand-off, the "N/A"
// address columns, and their capture counters.
#include <gtest/gtest.h>

#include "decoder-harness.h"

namespace {

struct link_case {
    std::string name;
    int encapsulation;
    std::vector<uint8_t> frame;
    std::string protocol;
    std::string info;
    std::string tree;  // the printed tree up to the payload's own layer
};

void PrintTo(const link_case &c, std::ostream *out)
{
    *out << c.name;
}

// An IPv4 datagram of protocol 253 (experimental, so no decoder) with four bytes of payload.
std::vector<uint8_t> ip_packet()
{
    return ipv4_header(253, 4) + hex("01020304");
}

// The tree of ip_packet: right only when the datagram was found at its offset.
std::string ip_lines()
{
    return lines({
        "Internet Protocol",
        "    Version: 4",
        "    Header length: 20 bytes",
        "    Differentiated Services Field: 0x00 (DSCP 0x00: Default)",
        "        0000 00.. = Differentiated Services Codepoint: Default (0x00)",
        "        .... ..00 = Currently Unused: 0",
        "    Total Length: 24",
        "    Identification: 0x1234",
        "    Flags: 0x04",
        "        .1.. = Don't fragment: Set",
        "        ..0. = More fragments: Not set",
        "    Fragment offset: 0",
        "    Time to live: 64",
        "    Protocol: Unknown (0xfd)",
        "    Header checksum: 0x13b3 (correct)",
        "    Source: 10.0.0.1 (10.0.0.1)",
        "    Destination: 10.0.0.2 (10.0.0.2)",
        "Data (4 bytes)",
    });
}

const char *const ip_info = "Unknown (0xfd)";

std::vector<link_case> link_cases()
{
    const std::string raw_lines = lines({"Raw packet data", "    No link information available"});
    const std::string clip_lines = lines({"Classical IP frame", "    No link information available"});
    return {
        {"NullLittleEndianFamilyIp",
         KVN_ENCAP_NULL,
         hex("02000000") + ip_packet(),
         "IP",
         ip_info,
         lines({"Null/Loopback", "    Family: IP (0x00000002)"}) + ip_lines()},
        // Written by a big-endian host: read as 0x02000000, too big for a family, so swapped.
        {"NullBigEndianFamilyIp",
         KVN_ENCAP_NULL,
         hex("00000002") + ip_packet(),
         "IP",
         ip_info,
         lines({"Null/Loopback", "    Family: IP (0x00000002)"}) + ip_lines()},
        {"NullEthertypeIp",
         KVN_ENCAP_NULL,
         hex("00000800") + ip_packet(),
         "IP",
         ip_info,
         lines({"Null/Loopback", "    Type: IP (0x0800)"}) + ip_lines()},
        {"NullEthertypeWithoutDecoder",
         KVN_ENCAP_NULL,
         hex("00009000 0102"),
         "LOOP",
         "Loopback",
         lines({"Null/Loopback", "    Type: Loopback (0x9000)", "Data (2 bytes)"})},
        {"NullUnknownFamilyIsData",
         KVN_ENCAP_NULL,
         hex("1e000000 0102"),
         "N/A",
         "Null/Loopback",
         lines({"Null/Loopback", "    Family: Unknown (0x0000001e)", "Data (2 bytes)"})},
        {"NullIpv6",
         KVN_ENCAP_NULL,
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
        // A PPP frame sets none of the link columns here; while PPP is not built it is data.
        {"NullPppFrame", KVN_ENCAP_NULL, hex("ff030021") + ip_packet(), "", "", lines({"Data (28 bytes)"})},
        {"NullWordCutShort", KVN_ENCAP_NULL, hex("020000"), "N/A", "Null/Loopback", lines({"Data (3 bytes)"})},
        {"NullEmpty", KVN_ENCAP_NULL, {}, "N/A", "Null/Loopback", ""},
        {"RawIp", KVN_ENCAP_RAWIP, ip_packet(), "IP", ip_info, raw_lines + ip_lines()},
        {"RawIpBehindPppPrefix", KVN_ENCAP_RAWIP, hex("ff030021") + ip_packet(), "IP", ip_info, raw_lines + ip_lines()},
        {"RawOneByteIsData",
         KVN_ENCAP_RAWIP,
         hex("ff"),
         "N/A",
         "Raw packet data",
         raw_lines + lines({"Data (1 byte)"})},
        {"ClipIp", KVN_ENCAP_LINUX_ATM_CLIP, ip_packet(), "IP", ip_info, clip_lines + ip_lines()},
        {"ClipEmpty", KVN_ENCAP_LINUX_ATM_CLIP, {}, "CLIP", "Classical IP frame", clip_lines},
    };
}

const int samples_added = [] {
    for (const link_case &c : link_cases())
        add_sample("null." + c.name, c.encapsulation, c.frame);
    return TRUE;
}();

class LinkFrames : public testing::TestWithParam<link_case> {};

TEST_P(LinkFrames, PrintsTreeAndColumns)
{
    const link_case &c = GetParam();
    decoded_frame out = decode_frame(c.frame, c.encapsulation);
    EXPECT_EQ(out.tree, c.tree);
    EXPECT_EQ(out.protocol, c.protocol);
    EXPECT_EQ(out.info, c.info);
}

INSTANTIATE_TEST_SUITE_P(Null, LinkFrames, testing::ValuesIn(link_cases()), case_name());

TEST(NullLinkColumns, NoLinkAddressShowsNotApplicableUntilANetworkAddress)
{
    const int encapsulations[] = {KVN_ENCAP_NULL, KVN_ENCAP_RAWIP, KVN_ENCAP_LINUX_ATM_CLIP};
    for (int encapsulation : encapsulations) {
        SCOPED_TRACE(encapsulation);
        decoded_frame bare = decode_frame(hex("1e000000"), encapsulation);
        EXPECT_EQ(bare.source, "N/A");
        EXPECT_EQ(bare.destination, "N/A");
        decoded_frame ip = decode_frame(
            (encapsulation == KVN_ENCAP_NULL ? hex("02000000") : std::vector<uint8_t>{}) + ip_packet(), encapsulation);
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
    decode_frame(hex("00000800") + ip_packet(), KVN_ENCAP_NULL);
    std::vector<const field_info *> type = last_fields("null.type");
    ASSERT_EQ(type.size(), 1u);
    EXPECT_EQ(type[0]->start, 2);
    EXPECT_EQ(type[0]->length, 2);
    EXPECT_EQ(type[0]->value.uinteger, 0x0800u);
}

struct link_count_case {
    const char *name;
    int encapsulation;
    std::vector<uint8_t> frame;
    uint32_t capture_tally::*counter;
};

void PrintTo(const link_count_case &c, std::ostream *out)
{
    *out << c.name;
}

std::vector<link_count_case> link_count_cases()
{
    std::vector<uint8_t> tcp = ipv4_header(6, 20) + filler(20);
    std::vector<uint8_t> udp = ipv4_header(17, 8) + filler(8);
    return {
        {"NullFamilyIp", KVN_ENCAP_NULL, hex("02000000") + tcp, &capture_tally::tcp},
        {"NullBigEndianFamilyIp", KVN_ENCAP_NULL, hex("00000002") + udp, &capture_tally::udp},
        {"NullEthertypeIp", KVN_ENCAP_NULL, hex("00000800") + tcp, &capture_tally::tcp},
        {"NullEthertypeArp", KVN_ENCAP_NULL, hex("00000806") + filler(28), &capture_tally::other},
        {"NullFamilyIpv6", KVN_ENCAP_NULL, hex("18000000") + ipv6_header(6, 20) + filler(20), &capture_tally::other},
        {"NullPppWithoutCounter", KVN_ENCAP_NULL, hex("ff030021") + tcp, &capture_tally::other},
        {"NullWordCutShort", KVN_ENCAP_NULL, hex("020000"), &capture_tally::other},
        {"NullIpCutShort", KVN_ENCAP_NULL, hex("02000000") + filler(19, 0x45), &capture_tally::other},
        {"RawIp", KVN_ENCAP_RAWIP, udp, &capture_tally::udp},
        {"RawIpBehindPppPrefix", KVN_ENCAP_RAWIP, hex("ff030021") + tcp, &capture_tally::tcp},
        {"RawEmpty", KVN_ENCAP_RAWIP, {}, &capture_tally::other},
        {"ClipIp", KVN_ENCAP_LINUX_ATM_CLIP, tcp, &capture_tally::tcp},
        {"ClipCutShort", KVN_ENCAP_LINUX_ATM_CLIP, hex("45"), &capture_tally::other},
    };
}

class LinkCount : public testing::TestWithParam<link_count_case> {};

TEST_P(LinkCount, CountsOnceInItsFamily)
{
    const link_count_case &c = GetParam();
    capture_tally tally{};
    ASSERT_TRUE(count_frame(c.frame, c.encapsulation, &tally));
    EXPECT_EQ(tally.*c.counter, 1u);
    EXPECT_EQ(capture_tally_total(tally), 1u);
}

INSTANTIATE_TEST_SUITE_P(Null, LinkCount, testing::ValuesIn(link_count_cases()),
                         [](const testing::TestParamInfo<link_count_case> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
