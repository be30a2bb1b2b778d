// The live-capture counters: every Ethernet frame counts once, in the family it carries.
#include <gtest/gtest.h>

#include "decoder-harness.h"

namespace {

struct count_case {
    const char *name;
    std::vector<uint8_t> frame;
    uint32_t capture_tally::*counter;
};

std::vector<uint8_t> llc_frame(const std::vector<uint8_t> &llc)
{
    return ieee8023_header(static_cast<uint16_t>(llc.size())) + llc;
}

std::vector<uint8_t> ip_packet(uint8_t protocol)
{
    return ipv4_header(protocol, 8) + filler(8);
}

std::vector<count_case> count_cases()
{
    std::vector<uint8_t> tcp_in_llc = llc_frame(hex("060603") + ip_packet(6));
    std::vector<uint8_t> header_cut_by_length = tcp_in_llc;
    header_cut_by_length[13] = 3 + 19;  // the 802.3 length ends inside the IPv4 header
    return {
        {"Tcp", ipv4_frame(6, filler(20)), &capture_tally::tcp},
        {"Udp", ipv4_frame(17, filler(8)), &capture_tally::udp},
        {"Icmp", ipv4_frame(1, filler(8)), &capture_tally::icmp},
        {"Gre", ipv4_frame(47, filler(4)), &capture_tally::gre},
        {"Ospf", ipv4_frame(89, filler(24)), &capture_tally::ospf},
        {"VinesOverIp", ipv4_frame(83, filler(4)), &capture_tally::vines},
        {"Igmp", ipv4_frame(2, filler(8)), &capture_tally::other},
        {"IpHeaderCutShort", ether2_header(0x0800) + filler(19, 0x45), &capture_tally::other},
        {"Arp", ether2_header(0x0806) + filler(28), &capture_tally::other},
        {"FrameCutShort", filler(13), &capture_tally::other},
        {"LlcUi", tcp_in_llc, &capture_tally::tcp},
        {"LlcInformationFrame", llc_frame(hex("06060a05") + ip_packet(17)), &capture_tally::udp},
        {"LlcTestFrameCountsAsOther", llc_frame(hex("0606e3") + ip_packet(6)), &capture_tally::other},
        {"LlcSupervisoryFrameCountsAsOther", llc_frame(hex("06060105") + ip_packet(6)), &capture_tally::other},
        {"LlcSapWithoutCounter", llc_frame(hex("808003") + ip_packet(6)), &capture_tally::other},
        {"SnapUi", llc_frame(hex("aaaa03 000000 0800") + ip_packet(1)), &capture_tally::icmp},
        {"SnapInformationFrame", llc_frame(hex("aaaa0001 000000 0800") + ip_packet(1)), &capture_tally::icmp},
        {"SnapAppleTalkOuiWithIp", llc_frame(hex("aaaa03 080007 0800") + ip_packet(17)), &capture_tally::udp},
        {"SnapOtherOui", llc_frame(hex("aaaa03 0080c2 0800") + ip_packet(6)), &capture_tally::other},
        {"SnapCutShort", llc_frame(hex("aaaa03 0000")), &capture_tally::other},
        {"LlcOneByte", llc_frame(hex("06")), &capture_tally::other},
        {"Ieee8023LengthCutsTheIpHeader", header_cut_by_length, &capture_tally::other},
        // ISL needs 26 bytes of its own header before it can count anything.
        {"ShortIslFrame", hex("01000c0000ff 080020010203 000a") + filler(10), &capture_tally::other},
        {"VlanTcp", ether2_header(0x8100) + hex("a07b 0800") + ip_packet(6), &capture_tally::tcp},
        {"VlanInVlanUdp", ether2_header(0x8100) + hex("a07b 8100 0001 0800") + ip_packet(17), &capture_tally::udp},
        {"VlanLlc", ether2_header(0x8100) + hex("a07b 0020 060603") + ip_packet(1), &capture_tally::icmp},
        {"VlanRawNetWareWithoutCounter", ether2_header(0x8100) + hex("a07b 0020 ffff"), &capture_tally::other},
        {"VlanTagCutShort", ether2_header(0x8100) + hex("a07b08"), &capture_tally::other},
        {"IslEthernetTcp",
         hex("01000c000000 080020010203 0040 aaaa03 00000c 0014 0007 0000") + ether2_header(0x0800) + ip_packet(6),
         &capture_tally::tcp},
        {"IslTokenRingMac",
         hex("01000c000010 080020010203 0040 aaaa03 00000c 0014 0007 0000") + filler(40),
         &capture_tally::other},
        {"IslTokenRingLlcUdp",
         hex("01000c000010 080020010203 0040 aaaa03 00000c 0014 0007 0000 0000 0000 00") +
             hex("1040 00a0c914c829 080020010203 aaaa03 000000 0800") + ip_packet(17),
         &capture_tally::udp},
        {"IslFddi",
         hex("01000c000020 080020010203 0040 aaaa03 00000c 0014 0007 0000") + filler(40),
         &capture_tally::other},
    };
}

void PrintTo(const count_case &c, std::ostream *out)
{
    *out << c.name;
}

class CaptureCount : public testing::TestWithParam<count_case> {};

TEST_P(CaptureCount, CountsOnceInItsFamily)
{
    const count_case &c = GetParam();
    capture_tally tally = count_ether_frame(c.frame);
    EXPECT_EQ(tally.*c.counter, 1u);
    EXPECT_EQ(capture_tally_total(tally), 1u);
}

INSTANTIATE_TEST_SUITE_P(Eth, CaptureCount, testing::ValuesIn(count_cases()), case_name());

TEST(CaptureCount, PaddingAfterAShortLengthIsNotLookedAt)
{
    // The length covers only the LLC header, so the IPv4 packet in the padding is not counted.
    std::vector<uint8_t> frame = ieee8023_header(3) + hex("060603") + ip_packet(6);
    capture_tally tally = count_ether_frame(frame);
    EXPECT_EQ(tally.other, 1u);
    EXPECT_EQ(capture_tally_total(tally), 1u);
}

}  // namespace
