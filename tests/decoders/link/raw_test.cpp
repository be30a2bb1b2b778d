// Raw IP frames: with and without the FF 03 prefix, IPv4 and IPv6 by the version nibble, and the
// capture counter.
#include <gtest/gtest.h>

#include "decoder-harness.h"

namespace {

const std::string raw_lines = lines({"Raw packet data", "    No link information available"});

std::vector<tree_case> raw_cases()
{
    std::vector<tree_case> cases = {
        {"Ip", experimental_ipv4_packet(), "IP", experimental_ipv4_info, raw_lines + experimental_ipv4_lines()},
        {"IpBehindPppPrefix",
         hex("ff030021") + experimental_ipv4_packet(),
         "IP",
         experimental_ipv4_info,
         raw_lines + experimental_ipv4_lines()},
        // Version 6 goes to the IPv6 decoder, not to IPv4 as a bogus header from 0.0.0.0.
        {"Ipv6",
         ipv6_header(59, 0),
         "N/A",
         "IPv6 no next header",
         raw_lines + lines({"Internet Protocol Version 6",
                            "    Version: 6",
                            "    Traffic class: 0x00",
                            "    Flowlabel: 0x00000",
                            "    Payload length: 0",
                            "    Next header: IPv6 no next header (0x3b)",
                            "    Hop limit: 64",
                            "    Source address: 2001:db8::1",
                            "    Destination address: 2001:db8::2"})},
        {"Ipv6BehindPppPrefix",
         hex("ff030057") + ipv6_header(59, 0),
         "N/A",
         "IPv6 no next header",
         raw_lines + lines({"Internet Protocol Version 6",
                            "    Version: 6",
                            "    Traffic class: 0x00",
                            "    Flowlabel: 0x00000",
                            "    Payload length: 0",
                            "    Next header: IPv6 no next header (0x3b)",
                            "    Hop limit: 64",
                            "    Source address: 2001:db8::1",
                            "    Destination address: 2001:db8::2"})},
        {"OneByteIsData", hex("ff"), "N/A", "Raw packet data", raw_lines + lines({raw_data_line(1)})},
    };
    return link_cases(KVN_ENCAP_RAWIP, cases);
}

const int samples_added = add_samples("raw", raw_cases());

INSTANTIATE_TEST_SUITE_P(Raw, DecodedFrames, testing::ValuesIn(raw_cases()), case_name());

TEST(Raw, Ipv6AddressesReachTheColumns)
{
    decoded_frame out = decode_frame(ipv6_header(59, 0), KVN_ENCAP_RAWIP);
    EXPECT_EQ(out.source, "2001:db8::1");
    EXPECT_EQ(out.destination, "2001:db8::2");
}

// IPv6 counts as other, as it does behind Ethernet, null/loopback and CLIP.
std::vector<count_case> raw_count_cases()
{
    return {
        {"Ip", ipv4_datagram(17, 8), &capture_tally::udp, KVN_ENCAP_RAWIP},
        {"IpBehindPppPrefix", hex("ff030021") + ipv4_datagram(6, 20), &capture_tally::tcp, KVN_ENCAP_RAWIP},
        {"Ipv6", ipv6_header(6, 20) + filler(20), &capture_tally::other, KVN_ENCAP_RAWIP},
        {"Ipv6BehindPppPrefix",
         hex("ff030057") + ipv6_header(17, 8) + filler(8),
         &capture_tally::other,
         KVN_ENCAP_RAWIP},
        {"Empty", {}, &capture_tally::other, KVN_ENCAP_RAWIP},
    };
}

INSTANTIATE_TEST_SUITE_P(Raw, CountedFrames, testing::ValuesIn(raw_count_cases()), case_name());

}  // namespace
