// Ethernet II and IEEE 802.3 frames: header, padding cut, and hand-off by type and length.
#include <gtest/gtest.h>

#include "decoder-harness.h"

namespace {

const char *const dst_line = "    Destination: 00:a0:c9:14:c8:29 (00:a0:c9:14:c8:29)";
const char *const src_line = "    Source: 08:00:20:01:02:03 (08:00:20:01:02:03)";

// XNS has no decoder, so its payload always shows as data.
const std::vector<uint8_t> xns_ui = hex("808003");

std::string xns_llc_lines()
{
    return lines({
        "Logical-Link Control",
        "    DSAP: XNS (0x80)",
        "    IG Bit: Individual",
        "    SSAP: XNS (0x80)",
        "    CR Bit: Command",
        "    Control field: U, func = UI (0x03)",
        "        000. 00.. = Unnumbered Information",
        "        .... ..11 = Unnumbered frame",
    });
}

std::vector<tree_case> eth_cases()
{
    return {
        {"TypeAbove1500WithoutDecoderIsData",
         ether2_header(0x05DD) + hex("01020304"),
         "0x05dd",
         "Ethernet II",
         lines({"Ethernet II", dst_line, src_line, "    Type: Unknown (0x05dd)", "Data (4 bytes)"})},
        {"Length1500IsIeee8023AndDoesNotRaiseTheLengths",
         ieee8023_header(1500) + xns_ui + hex("01020304"),
         "LLC",
         "DSAP XNS Individual, SSAP XNS Command",
         lines({"IEEE 802.3 ", dst_line, src_line, "    Length: 1500"}) + xns_llc_lines() + lines({"Data (4 bytes)"})},
        {"LengthCoveringThePaddingKeepsIt",
         ieee8023_header(46) + xns_ui + filler(43, 0xAB),
         "LLC",
         "DSAP XNS Individual, SSAP XNS Command",
         lines({"IEEE 802.3 ", dst_line, src_line, "    Length: 46"}) + xns_llc_lines() + lines({"Data (43 bytes)"})},
        {"ShortLengthCutsThePadding",
         ieee8023_header(20) + xns_ui + filler(43, 0xAB),
         "LLC",
         "DSAP XNS Individual, SSAP XNS Command",
         lines({"IEEE 802.3 ", dst_line, src_line, "    Length: 20"}) + xns_llc_lines() + lines({"Data (17 bytes)"})},
        {"LoopbackTypeNamesItself",
         ether2_header(0x9000) + hex("0000 0100"),
         "LOOP",
         "Loopback",
         lines({"Ethernet II", dst_line, src_line, "    Type: Loopback (0x9000)", "Data (4 bytes)"})},
        {"FourteenBytesLeaveAnEmptyPayload",
         ether2_header(0x0800),
         "Ethernet",
         "Ethernet II",
         lines({"Ethernet II", dst_line, src_line, "    Type: IP (0x0800)"})},
        {"ThirteenBytesAreOnlyData", hex("00a0c914c829 080020010203 08"), "", "", lines({"Data (13 bytes)"})},
        // ISL frames show no 802.3 header of their own; while IPX is not built its payload is data.
        {"IslDestinationGoesToIsl",
         hex("01000c0000ff 080020010203 0010") + filler(16, 0xAA),
         "ISL",
         "VLAN ID: 0x5555",
         lines({"ISL",
                "    Destination: 01:00:0c:00:00:ff (01:00:0c:00:00:ff)",
                "    1111 .... = Type: Unknown (15)",
                "    .... 1111 = User: 0x0f",
                src_line,
                "    Length: 16",
                "    DSAP: 0xAA",
                "    SSAP: 0xAA",
                "    Control: 0xAA",
                "    HSA: 0xaaaaaa",
                "    1010 1010 1010 101. = VLAN ID: 0x5555",
                "    .... .... .... ...0 = BPDU: No",
                "    Index: 43690",
                "    CRC: 0xaaaaaaaa",
                "Data (4 bytes)"})},
        {"RawNetWare",
         ieee8023_header(30) + hex("ffff 001e 00 11") + filler(26, 0),
         "Ethernet",
         "IEEE 802.3 Raw ",
         lines({"IEEE 802.3 Raw ", dst_line, src_line, "    Length: 30", "Data (30 bytes)"})},
        // The raw-NetWare test must not read the two bytes after a bare 14-byte header.
        {"Ieee8023HeaderAlone",
         ieee8023_header(0),
         "Ethernet",
         "IEEE 802.3 ",
         lines({"IEEE 802.3 ", dst_line, src_line, "    Length: 0"})},
    };
}

const int samples_added = add_samples("eth", eth_cases());

class EthFrames : public testing::TestWithParam<tree_case> {};

TEST_P(EthFrames, PrintsTreeAndColumns)
{
    const tree_case &c = GetParam();
    decoded_frame out = decode_frame(c.frame);
    EXPECT_EQ(out.tree, c.tree);
    EXPECT_EQ(out.protocol, c.protocol);
    EXPECT_EQ(out.info, c.info);
}

INSTANTIATE_TEST_SUITE_P(Eth, EthFrames, testing::ValuesIn(eth_cases()), case_name());

TEST(Eth, AddressesGoToTheColumnsAndTheHiddenAddressField)
{
    decoded_frame out = decode_frame(ether2_header(0x05DD) + hex("01020304"));
    EXPECT_EQ(out.source, "08:00:20:01:02:03");
    EXPECT_EQ(out.destination, "00:a0:c9:14:c8:29");
    std::vector<const field_info *> addr = last_fields("eth.addr");
    ASSERT_EQ(addr.size(), 2u);
    EXPECT_EQ(addr[0]->start, 0);
    EXPECT_EQ(addr[1]->start, 6);
    EXPECT_FALSE(addr[0]->visible);
    const uint8_t src[6] = {0x08, 0x00, 0x20, 0x01, 0x02, 0x03};
    EXPECT_EQ(0, memcmp(addr[1]->value.ether, src, 6));
}

TEST(Eth, ShortFrameSetsNoAddress)
{
    decoded_frame out = decode_frame(hex("00a0c914c829 080020010203 08"));
    EXPECT_EQ(out.source, "");
    EXPECT_EQ(out.destination, "");
}

}  // namespace
