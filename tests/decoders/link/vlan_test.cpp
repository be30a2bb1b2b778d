// 802.1Q VLAN tags: the tag fields, the inner frame's hand-off, tags nested without end, and the
// capture counter.
#include <gtest/gtest.h>

#include "decoder-harness.h"

namespace {

// Priority 5, CFI 0, VLAN 123.
const std::vector<uint8_t> tag_5_0_123 = hex("a07b");

std::string outer_lines()
{
    return lines({"Ethernet II", ether_dst_line, ether_src_line, "    Type: 802.1Q Virtual LAN (0x8100)"});
}

std::string tag_lines()
{
    return lines({
        "802.1q Virtual LAN",
        "    101. .... .... .... = Priority: 5",
        "    ...0 .... .... .... = CFI: 0",
        "    .... 0000 0111 1011 = ID: 123",
    });
}

std::vector<tree_case> vlan_cases()
{
    std::vector<tree_case> cases = {
        {"TagThenType",
         ether2_header(0x8100) + tag_5_0_123 + hex("05dd 0102"),
         "0x05dd",
         "PRI: 5  CFI: 0  ID: 123",
         outer_lines() + tag_lines() + lines({"    Type: Unknown (0x05dd)", "Data (2 bytes)"})},
        {"TagThenLlc",
         ether2_header(0x8100) + tag_5_0_123 + hex("002e 808003 0102"),
         "LLC",
         "DSAP XNS Individual, SSAP XNS Command",
         outer_lines() + tag_lines() + xns_llc_lines() + lines({"Data (2 bytes)"})},
        // A raw NetWare payload too short for an IPX header is data.
        {"TagThenRawNetWare",
         ether2_header(0x8100) + tag_5_0_123 + hex("002e ffff 0102"),
         "VLAN",
         "PRI: 5  CFI: 0  ID: 123",
         outer_lines() + tag_lines() + lines({"Data (4 bytes)"})},
        // A tag cut short leaves its bytes as data rather than showing nothing.
        {"TagCutShort",
         ether2_header(0x8100) + hex("a07b05"),
         "Ethernet",
         "Ethernet II",
         outer_lines() + lines({"Data (3 bytes)"})},
    };
    return link_cases(KVN_ENCAP_ETHER, cases);
}

const int samples_added = add_samples("vlan", vlan_cases());

INSTANTIATE_TEST_SUITE_P(Vlan, DecodedFrames, testing::ValuesIn(vlan_cases()), case_name());

TEST(Vlan, TagFieldsAreFilterFields)
{
    decode_frame(ether2_header(0x8100) + tag_5_0_123 + hex("05dd 0102"));
    std::vector<const field_info *> id = last_fields("vlan.id");
    ASSERT_EQ(id.size(), 1u);
    EXPECT_EQ(id[0]->start, 14);
    EXPECT_EQ(id[0]->length, 2);
    std::vector<const field_info *> type = last_fields("vlan.etype");
    ASSERT_EQ(type.size(), 1u);
    EXPECT_EQ(type[0]->start, 16);
    EXPECT_EQ(type[0]->value.uinteger, 0x05DDu);
}

// A 65,535-byte frame of tags inside tags: the nesting guard ends them as raw data long before the
// stack does.
const std::vector<uint8_t> nested_tags = nested_frame(ether2_header(0x8100), hex("0001 8100"));

const int nested_sample_added = add_long_sample("vlan.NestedTags", KVN_ENCAP_ETHER, nested_tags);

TEST(Vlan, TagsNestedToTheFrameEndStopAtTheNestingGuard)
{
    decoded_frame out = decode_frame(nested_tags);
    EXPECT_EQ(out.protocol, "VLAN");
    EXPECT_EQ(out.info, "PRI: 0  CFI: 0  ID: 1");
    EXPECT_EQ(last_fields("vlan.id").size(), 64u);
    expect_nesting_ended(nested_tags, out, 14 + 64 * 4);
}

std::vector<count_case> vlan_count_cases()
{
    return {
        {"Tcp", ether2_header(0x8100) + hex("a07b 0800") + ipv4_datagram(6, 8), &capture_tally::tcp},
        {"VlanInVlanUdp",
         ether2_header(0x8100) + hex("a07b 8100 0001 0800") + ipv4_datagram(17, 8),
         &capture_tally::udp},
        {"Llc", ether2_header(0x8100) + hex("a07b 0020 060603") + ipv4_datagram(1, 8), &capture_tally::icmp},
        {"RawNetWare", ether2_header(0x8100) + hex("a07b 0020 ffff"), &capture_tally::ipx},
        {"TagCutShort", ether2_header(0x8100) + hex("a07b08"), &capture_tally::other},
    };
}

INSTANTIATE_TEST_SUITE_P(Vlan, CountedFrames, testing::ValuesIn(vlan_count_cases()), case_name());

}  // namespace
