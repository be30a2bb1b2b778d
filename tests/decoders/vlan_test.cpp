// 802.1Q VLAN tags and Cisco ISL frames: the tag and header fields, the inner frame's hand-off,
// and their capture counters.
#include <gtest/gtest.h>

#include "decoder-harness.h"

namespace {

const char *const dst_line = "    Destination: 00:a0:c9:14:c8:29 (00:a0:c9:14:c8:29)";
const char *const src_line = "    Source: 08:00:20:01:02:03 (08:00:20:01:02:03)";

// Priority 5, CFI 0, VLAN 123.
const std::vector<uint8_t> tag_5_0_123 = hex("a07b");

std::string outer_lines()
{
    return lines({"Ethernet II", dst_line, src_line, "    Type: 802.1Q Virtual LAN (0x8100)"});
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

// An ISL header of the given type byte (type in the high nibble, user bits in the low) and VLAN field.
std::vector<uint8_t> isl_header(uint8_t type_byte, const char *vlan_field)
{
    return hex("01000c0000") + std::vector<uint8_t>{type_byte} + hex("080020010203 0040 aaaa03 00000c") +
           hex(vlan_field) + hex("0007 0000");
}

// The ISL header lines from the source on, for VLAN field 0x0014 or 0x0015 and CRC de ad be ef.
std::string isl_lines_from_source(bool bpdu, bool with_crc = true)
{
    std::string text = lines({
        "    Source: 08:00:20:01:02:03 (08:00:20:01:02:03)",
        "    Length: 64",
        "    DSAP: 0xAA",
        "    SSAP: 0xAA",
        "    Control: 0x3",
        "    HSA: 0x00000c",
        "    0000 0000 0001 010. = VLAN ID: 0x000a",
    });
    text += bpdu ? "    .... .... .... ...1 = BPDU: Yes\n" : "    .... .... .... ...0 = BPDU: No\n";
    text += "    Index: 7\n";
    if (with_crc)
        text += "    CRC: 0xdeadbeef\n";
    return text;
}

std::vector<tree_case> vlan_cases()
{
    const std::string inner_ether = lines({"Ethernet II", dst_line, src_line, "    Type: Unknown (0x05dd)"});
    return {
        {"TagThenType",
         ether2_header(0x8100) + tag_5_0_123 + hex("05dd 0102"),
         "0x05dd",
         "PRI: 5  CFI: 0  ID: 123",
         outer_lines() + tag_lines() + lines({"    Type: Unknown (0x05dd)", "Data (2 bytes)"})},
        {"TagThenLlc",
         ether2_header(0x8100) + tag_5_0_123 + hex("002e 808003 0102"),
         "LLC",
         "DSAP XNS Individual, SSAP XNS Command",
         outer_lines() + tag_lines() +
             lines({"Logical-Link Control",
                    "    DSAP: XNS (0x80)",
                    "    IG Bit: Individual",
                    "    SSAP: XNS (0x80)",
                    "    CR Bit: Command",
                    "    Control field: U, func = UI (0x03)",
                    "        000. 00.. = Unnumbered Information",
                    "        .... ..11 = Unnumbered frame",
                    "Data (2 bytes)"})},
        // While IPX is not built a raw NetWare payload is data.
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
        // The inner Ethernet frame takes over the columns; the CRC is also the inner frame's last bytes.
        {"IslEthernet",
         isl_header(0x02, "0015") + ether2_header(0x05dd) + hex("0102 deadbeef"),
         "0x05dd",
         "Ethernet II",
         lines({"ISL",
                "    Destination: 01:00:0c:00:00:02 (01:00:0c:00:00:02)",
                "    0000 .... = Type: Ethernet (0)",
                "    .... 0010 = User: Priority 2 (2)"}) +
             isl_lines_from_source(true) + inner_ether + lines({"Data (6 bytes)"})},
        // The Token Ring frame after the route descriptors, cut short of its header, is data.
        {"IslTokenRing",
         isl_header(0x15, "0014") + hex("0031 1234 41") + hex("1040 0102 deadbeef"),
         "ISL",
         "VLAN ID: 0x000A",
         lines({"ISL",
                "    Destination: 01:00:0c:00:00:15 (01:00:0c:00:00:15)",
                "    0001 .... = Type: Token-Ring (1)",
                "    .... 0101 = User: 0x05"}) +
             isl_lines_from_source(false) +
             lines({"    0000 0000 0000 000. = Source VLAN ID: 0x0000",
                    "    .... .... .... ...0 = Explorer: Data frame",
                    "    Destination route descriptor: 0x0031",
                    "    Source-route descriptor: 0x1234",
                    "    .1.. .... = FCS Not Included: True",
                    "    ..00 0001 = Esize: 1",
                    "Data (8 bytes)"})},
        {"IslFddiIsData",
         isl_header(0x20, "0014") + hex("0102 deadbeef"),
         "ISL",
         "VLAN ID: 0x000A",
         lines({"ISL",
                "    Destination: 01:00:0c:00:00:20 (01:00:0c:00:00:20)",
                "    0010 .... = Type: FDDI (2)",
                "    .... 0000 = User: 0x00"}) +
             isl_lines_from_source(false) + lines({"Data (6 bytes)"})},
        // A bare header: its last four bytes are header, not a CRC.
        {"IslHeaderAlone",
         isl_header(0x00, "0014"),
         "ISL",
         "VLAN ID: 0x000A",
         lines({"ISL",
                "    Destination: 01:00:0c:00:00:00 (01:00:0c:00:00:00)",
                "    0000 .... = Type: Ethernet (0)",
                "    .... 0000 = User: Normal priority (0)"}) +
             isl_lines_from_source(false, false)},
        {"IslCutShort", hex("01000c000000 080020010203 0040 aaaa03"), "Ethernet", "", lines({"Data (17 bytes)"})},
    };
}

const int samples_added = add_samples("vlan", vlan_cases());

class VlanFrames : public testing::TestWithParam<tree_case> {};

TEST_P(VlanFrames, PrintsTreeAndColumns)
{
    const tree_case &c = GetParam();
    decoded_frame out = decode_frame(c.frame);
    EXPECT_EQ(out.tree, c.tree);
    EXPECT_EQ(out.protocol, c.protocol);
    EXPECT_EQ(out.info, c.info);
}

INSTANTIATE_TEST_SUITE_P(Vlan, VlanFrames, testing::ValuesIn(vlan_cases()), case_name());

}  // namespace

namespace {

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

TEST(Isl, BothAddressesAreHiddenAddressFields)
{
    decode_frame(isl_header(0x20, "0014") + hex("0102 deadbeef"));
    std::vector<const field_info *> addr = last_fields("isl.addr");
    ASSERT_EQ(addr.size(), 2u);
    EXPECT_EQ(addr[0]->start, 0);
    EXPECT_EQ(addr[1]->start, 6);
    EXPECT_FALSE(addr[0]->visible);
}

TEST(Isl, FrameCutShortOfItsWireLengthHasNoCrc)
{
    std::vector<uint8_t> frame = isl_header(0x20, "0014") + hex("0102 deadbeef");
    decoded_frame out = decode_frame(frame, KVN_ENCAP_ETHER, static_cast<uint32_t>(frame.size() + 1));
    EXPECT_EQ(out.tree.find("CRC"), std::string::npos) << out.tree;
    EXPECT_TRUE(last_fields("isl.crc").empty());
}

}  // namespace

namespace {

TEST(Isl, TokenRingFrameFollowsTheRouteDescriptors)
{
    decoded_frame out = decode_frame(isl_header(0x10, "0014") + hex("0000 0000 00") +
                                     hex("1040 00a0c914c829 080020010203 808003 0102"));
    EXPECT_EQ(out.protocol, "LLC");
    std::vector<const field_info *> dst = last_fields("tr.dst");
    ASSERT_EQ(dst.size(), 1u);
    EXPECT_EQ(dst[0]->start, 33);
    EXPECT_EQ(last_fields("llc").at(0)->start, 45);
}

}  // namespace
