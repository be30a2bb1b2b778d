// Ethernet II and IEEE 802.3 frames: header, padding cut, hand-off by type and length, and the
// Ethernet and ethertype capture counters.
#include <gtest/gtest.h>

#include "decoder-harness.h"

namespace {

std::vector<tree_case> eth_cases()
{
    std::vector<tree_case> cases = {
        {"TypeAbove1500WithoutDecoderIsData",
         ether2_header(0x05DD) + hex("01020304"),
         "0x05dd",
         "Ethernet II",
         lines({"Ethernet II", ether_dst_line, ether_src_line, "    Type: Unknown (0x05dd)", "Data (4 bytes)"})},
        {"Length1500IsIeee8023AndDoesNotRaiseTheLengths",
         ieee8023_header(1500) + xns_ui() + hex("01020304"),
         "LLC",
         xns_llc_info,
         lines({"IEEE 802.3 ", ether_dst_line, ether_src_line, "    Length: 1500"}) + xns_llc_lines() +
             lines({"Data (4 bytes)"})},
        {"LengthCoveringThePaddingKeepsIt",
         ieee8023_header(46) + xns_ui() + filler(43, 0xAB),
         "LLC",
         xns_llc_info,
         lines({"IEEE 802.3 ", ether_dst_line, ether_src_line, "    Length: 46"}) + xns_llc_lines() +
             lines({"Data (43 bytes)"})},
        {"ShortLengthCutsThePadding",
         ieee8023_header(20) + xns_ui() + filler(43, 0xAB),
         "LLC",
         xns_llc_info,
         lines({"IEEE 802.3 ", ether_dst_line, ether_src_line, "    Length: 20"}) + xns_llc_lines() +
             lines({"Data (17 bytes)"})},
        {"LoopbackTypeNamesItself",
         ether2_header(0x9000) + hex("0000 0100"),
         "LOOP",
         "Loopback",
         lines({"Ethernet II", ether_dst_line, ether_src_line, "    Type: Loopback (0x9000)", "Data (4 bytes)"})},
        {"FourteenBytesLeaveAnEmptyPayload",
         ether2_header(0x0800),
         "Ethernet",
         "Ethernet II",
         lines({"Ethernet II", ether_dst_line, ether_src_line, "    Type: IP (0x0800)"})},
        {"ThirteenBytesAreOnlyData", hex("00a0c914c829 080020010203 08"), "", "", lines({raw_data_line(13)})},
        // ISL frames show no 802.3 header of their own; an unknown ISL type leaves its payload as data.
        {"IslDestinationGoesToIsl",
         hex("01000c0000ff 080020010203 0010") + filler(16, 0xAA),
         "ISL",
         "VLAN ID: 0x5555",
         lines({"ISL",
                "    Destination: 01:00:0c:00:00:ff (01:00:0c:00:00:ff)",
                "    1111 .... = Type: Unknown (15)",
                "    .... 1111 = User: 0x0f",
                ether_src_line,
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
         "IPX",
         "Unknown (0x0000)",
         lines({"IEEE 802.3 Raw ",
                ether_dst_line,
                ether_src_line,
                "    Length: 30",
                "Internetwork Packet eXchange",
                "    Checksum: 0xffff",
                "    Length: 30 bytes",
                "    Transport Control: 0 hops",
                "    Packet Type: NCP (0x11)",
                "    Destination Network: 0x00000000 (00000000)",
                "    Destination Node: 00:00:00:00:00:00 (00:00:00:00:00:00)",
                "    Destination Socket: Unknown (0x0000)",
                "    Source Network: 0x00000000 (00000000)",
                "    Source Node: 00:00:00:00:00:00 (00:00:00:00:00:00)",
                "    Source Socket: Unknown (0x0000)"})},
        // The raw-NetWare test must not read the two bytes after a bare 14-byte header.
        {"Ieee8023HeaderAlone",
         ieee8023_header(0),
         "Ethernet",
         "IEEE 802.3 ",
         lines({"IEEE 802.3 ", ether_dst_line, ether_src_line, "    Length: 0"})},
    };
    return link_cases(KVN_ENCAP_ETHER, cases);
}

const int samples_added = add_samples("eth", eth_cases());

INSTANTIATE_TEST_SUITE_P(Eth, DecodedFrames, testing::ValuesIn(eth_cases()), case_name());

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
    EXPECT_EQ(ether_text(addr[1]->value.ether), "08:00:20:01:02:03");
}

TEST(Eth, ShortFrameSetsNoAddress)
{
    decoded_frame out = decode_frame(hex("00a0c914c829 080020010203 08"));
    EXPECT_EQ(out.source, "");
    EXPECT_EQ(out.destination, "");
}

// Every Ethernet frame counts once, in the family it carries; IPv4 by its protocol.
std::vector<count_case> eth_count_cases()
{
    std::vector<uint8_t> header_cut_by_length = ieee8023_header(3 + 28) + hex("060603") + ipv4_datagram(6, 8);
    header_cut_by_length[13] = 3 + 19;  // the 802.3 length ends inside the IPv4 header
    return {
        {"Tcp", ipv4_frame(6, filler(20)), &capture_tally::tcp},
        {"Udp", ipv4_frame(17, filler(8)), &capture_tally::udp},
        {"Icmp", ipv4_frame(1, filler(8)), &capture_tally::icmp},
        {"Gre", ipv4_frame(47, filler(4)), &capture_tally::gre},
        {"Ospf", ipv4_frame(89, filler(24)), &capture_tally::ospf},
        {"VinesOverIp", ipv4_frame(83, filler(4)), &capture_tally::vines},
        {"Vines", ether2_header(0x0bad) + filler(18), &capture_tally::vines},
        {"Igmp", ipv4_frame(2, filler(8)), &capture_tally::other},
        {"IpHeaderCutShort", ether2_header(0x0800) + filler(19, 0x45), &capture_tally::other},
        {"Arp", ether2_header(0x0806) + filler(28), &capture_tally::other},
        {"FrameCutShort", filler(13), &capture_tally::other},
        {"Ieee8023LengthCutsTheIpHeader", header_cut_by_length, &capture_tally::other},
        // The length covers only the LLC header, so the IPv4 packet in the padding is not counted.
        {"PaddingAfterAShortLengthIsNotLookedAt",
         ieee8023_header(3) + hex("060603") + ipv4_datagram(6, 8),
         &capture_tally::other},
    };
}

INSTANTIATE_TEST_SUITE_P(Eth, CountedFrames, testing::ValuesIn(eth_count_cases()), case_name());

}  // namespace
