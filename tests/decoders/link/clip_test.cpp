// Classical IP over ATM frames: bare IPv4 and IPv6 packets by the version nibble, and the capture
// counter.
#include <gtest/gtest.h>

#include "decoder-harness.h"

namespace {

const std::string clip_lines = lines({"Classical IP frame", "    No link information available"});

std::vector<tree_case> clip_cases()
{
    std::vector<tree_case> cases = {
        {"Ip", experimental_ipv4_packet(), "IP", experimental_ipv4_info, clip_lines + experimental_ipv4_lines()},
        {"Ipv6",
         ipv6_header(59, 0),
         "CLIP",
         "IPv6 no next header",
         clip_lines + lines({"Internet Protocol Version 6",
                             "    Version: 6",
                             "    Traffic class: 0x00",
                             "    Flowlabel: 0x00000",
                             "    Payload length: 0",
                             "    Next header: IPv6 no next header (0x3b)",
                             "    Hop limit: 64",
                             "    Source address: 2001:db8::1",
                             "    Destination address: 2001:db8::2"})},
        {"Empty", {}, "CLIP", "Classical IP frame", clip_lines},
    };
    return link_cases(KVN_ENCAP_LINUX_ATM_CLIP, cases);
}

const int samples_added = add_samples("clip", clip_cases());

INSTANTIATE_TEST_SUITE_P(Clip, DecodedFrames, testing::ValuesIn(clip_cases()), case_name());

std::vector<count_case> clip_count_cases()
{
    return {
        {"Ip", ipv4_datagram(6, 20), &capture_tally::tcp, KVN_ENCAP_LINUX_ATM_CLIP},
        {"Ipv6", ipv6_header(6, 20) + filler(20), &capture_tally::other, KVN_ENCAP_LINUX_ATM_CLIP},
        {"CutShort", hex("45"), &capture_tally::other, KVN_ENCAP_LINUX_ATM_CLIP},
    };
}

INSTANTIATE_TEST_SUITE_P(Clip, CountedFrames, testing::ValuesIn(clip_count_cases()), case_name());

}  // namespace
