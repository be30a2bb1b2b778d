// MPLS label stacks under ethertype 0x8847: entries and reserved labels, stacks of one and two
// entries, a stack without a bottom entry, and IPv6 under the stack.
#include <gtest/gtest.h>

#include "decoder-harness.h"

namespace {

std::vector<uint8_t> mpls_frame(const std::vector<uint8_t> &stack)
{
    return ether2_header(0x8847) + stack;
}

std::string entry_lines(const std::string &label_line, int exp, int bottom, int ttl)
{
    return lines({"MultiProtocol Label Switching Header",
                  "    " + label_line,
                  "    MPLS Experimental Bits: " + std::to_string(exp),
                  "    MPLS Bottom Of Label Stack: " + std::to_string(bottom),
                  "    MPLS TTL: " + std::to_string(ttl)});
}

std::vector<tree_case> mpls_cases()
{
    return {
        // A label above 15 through the field's own label.
        {"OneEntryThenIpv4",
         mpls_frame(hex("00014140") + experimental_ipv4_packet()),
         "IP",
         experimental_ipv4_info,
         entry_lines("MPLS Label: Unknown (20)", 0, 1, 64) + experimental_ipv4_lines()},
        {"IPv4ExplicitNull",
         mpls_frame(hex("000001ff") + experimental_ipv4_packet()),
         "IP",
         experimental_ipv4_info,
         entry_lines("Label: 0 (IPv4 Explicit-Null)", 0, 1, 255) + experimental_ipv4_lines()},
        {"RouterAlertAndExperimentalBits",
         mpls_frame(hex("00001b01") + experimental_ipv4_packet()),
         "IP",
         experimental_ipv4_info,
         entry_lines("Label: 1 (Router Alert)", 5, 1, 1) + experimental_ipv4_lines()},
        {"UnnamedReservedLabel",
         mpls_frame(hex("000051ff") + experimental_ipv4_packet()),
         "IP",
         experimental_ipv4_info,
         entry_lines("Label: 5 (Reserved - Unknown)", 0, 1, 255) + experimental_ipv4_lines()},
        {"TwoEntries",
         mpls_frame(hex("00014040 000151 3f") + experimental_ipv4_packet()),
         "IP",
         experimental_ipv4_info,
         entry_lines("MPLS Label: Unknown (20)", 0, 0, 64) + entry_lines("MPLS Label: Unknown (21)", 0, 1, 63) +
             experimental_ipv4_lines()},
        // Under label 2 the payload is IPv6, found by its version.
        {"IPv6ExplicitNull",
         mpls_frame(hex("000021ff") + ipv6_header(59, 0)),
         "MPLS",
         "IPv6 no next header",
         entry_lines("Label: 2 (IPv6 Explicit-Null)", 0, 1, 255) + lines({"Internet Protocol Version 6",
                                                                          "    Version: 6",
                                                                          "    Traffic class: 0x00",
                                                                          "    Flowlabel: 0x00000",
                                                                          "    Payload length: 0",
                                                                          "    Next header: IPv6 no next header (0x3b)",
                                                                          "    Hop limit: 64",
                                                                          "    Source address: 2001:db8::1",
                                                                          "    Destination address: 2001:db8::2"})},
        {"NoBottomEntryLeavesData",
         mpls_frame(hex("00014040 010203")),
         "MPLS",
         "MPLS Label Switched Packet",
         entry_lines("MPLS Label: Unknown (20)", 0, 0, 64) + raw_data_line(3) + "\n"},
        {"EntryCutShortIsData",
         mpls_frame(hex("000141")),
         "MPLS",
         "MPLS Label Switched Packet",
         lines({raw_data_line(3)})},
        {"HighestLabel",
         mpls_frame(hex("fffff140") + experimental_ipv4_packet()),
         "IP",
         experimental_ipv4_info,
         entry_lines("MPLS Label: Unknown (1048575)", 0, 1, 64) + experimental_ipv4_lines()},
    };
}

const int samples_added = add_samples("mpls", mpls_cases());
INSTANTIATE_TEST_SUITE_P(Mpls, DecodedFrames, testing::ValuesIn(mpls_cases()), case_name());

}  // namespace
