// GRE headers: the optional fields, source routes, the enhanced form to PPP, WCCP's redirect
// header, the hand-off with and without a tree, and GRE nested without end.
#include <gtest/gtest.h>

#include "decoder-harness.h"

namespace {

// The flags lines of a plain header (no enhanced bits) for the given flags word.
std::string plain_flags(const char *word, const char *checksum, const char *routing, const char *key,
                        const char *sequence)
{
    return lines({std::string("    Flags and version: ") + word,
                  checksum,
                  routing,
                  key,
                  sequence,
                  "        .... 0... .... .... = No strict source route",
                  "        .... .000 .... .... = Recursion control: 0",
                  "        .... .... 0000 0... = Flags: 0",
                  "        .... .... .... .000 = Version: 0"});
}

const char *const no_checksum = "        0... .... .... .... = No checksum";
const char *const no_routing = "        .0.. .... .... .... = No routing";
const char *const no_key = "        ..0. .... .... .... = No key";
const char *const no_sequence = "        ...0 .... .... .... = No sequence number";

std::string bare_flags()
{
    return plain_flags("0000", no_checksum, no_routing, no_key, no_sequence);
}

// The enhanced flags of 0x3001 (key, sequence, version 1) and 0x3081 (with the acknowledgement).
std::string enhanced_flags(bool ack)
{
    return lines({ack ? "    Flags and version: 0x3081" : "    Flags and version: 0x3001",
                  no_checksum,
                  no_routing,
                  "        ..1. .... .... .... = Key",
                  "        ...1 .... .... .... = Sequence number",
                  "        .... 0... .... .... = No strict source route",
                  "        .... .000 .... .... = Recursion control: 0",
                  ack ? "        .... .... 1... .... = Acknowledgment number"
                      : "        .... .... 0... .... = No acknowledgment number",
                  "        .... .... .000 0... = Flags: 0",
                  "        .... .... .... .001 = Version: 1"});
}

std::string ppp_ip_lines()
{
    return lines({"Point-to-Point Protocol", "    Address: ff", "    Control: 03", "    Protocol: IP (0x0021)"}) +
           experimental_ipv4_lines();
}

std::vector<tree_case> gre_cases()
{
    return {
        {"PlainIp",
         ipv4_frame(47, hex("0000 0800") + experimental_ipv4_packet()),
         "IP",
         experimental_ipv4_info,
         lines({"Generic Routing Encapsulation (IP)"}) + bare_flags() + lines({"    Protocol Type: IP (0x0800)"}) +
             experimental_ipv4_lines()},
        {"ChecksumOnly",
         ipv4_frame(47, hex("8000 0800 1234 0000") + experimental_ipv4_packet()),
         "IP",
         experimental_ipv4_info,
         lines({"Generic Routing Encapsulation (IP)"}) +
             plain_flags("0x8000", "        1... .... .... .... = Checksum", no_routing, no_key, no_sequence) +
             lines({"    Protocol Type: IP (0x0800)", "    Checksum: 4660", "    Offset: 0"}) +
             experimental_ipv4_lines()},
        {"KeyAndSequence",
         ipv4_frame(47, hex("3000 0800 0000002a 00000007") + experimental_ipv4_packet()),
         "IP",
         experimental_ipv4_info,
         lines({"Generic Routing Encapsulation (IP)"}) +
             plain_flags("0x3000",
                         no_checksum,
                         no_routing,
                         "        ..1. .... .... .... = Key",
                         "        ...1 .... .... .... = Sequence number") +
             lines({"    Protocol Type: IP (0x0800)", "    Key: 42", "    Sequence number: 7"}) +
             experimental_ipv4_lines()},
        {"EnhancedToPpp",
         ipv4_frame(47, hex("3001 880b 001c 0005 00000007 ff03 0021") + experimental_ipv4_packet()),
         "IP",
         experimental_ipv4_info,
         lines({"Generic Routing Encapsulation (PPP)"}) + enhanced_flags(false) +
             lines({"    Protocol Type: PPP (0x880b)",
                    "    Payload length: 28",
                    "    Call ID: 5",
                    "    Sequence number: 7"}) +
             ppp_ip_lines()},
        {"EnhancedWithAcknowledgement",
         ipv4_frame(47, hex("3081 880b 001c 0005 00000007 00000006 ff03 0021") + experimental_ipv4_packet()),
         "IP",
         experimental_ipv4_info,
         lines({"Generic Routing Encapsulation (PPP)"}) + enhanced_flags(true) +
             lines({"    Protocol Type: PPP (0x880b)",
                    "    Payload length: 28",
                    "    Call ID: 5",
                    "    Sequence number: 7",
                    "    Acknowledgement number: 6"}) +
             ppp_ip_lines()},
        {"WccpWithoutRedirectHeader",
         ipv4_frame(47, hex("0000 883e") + experimental_ipv4_packet()),
         "IP",
         experimental_ipv4_info,
         lines({"Generic Routing Encapsulation (WCCP)"}) + bare_flags() + lines({"    Protocol Type: WCCP (0x883e)"}) +
             experimental_ipv4_lines()},
        {"WccpRedirectHeader",
         ipv4_frame(47, hex("0000 883e 00000000") + experimental_ipv4_packet()),
         "IP",
         experimental_ipv4_info,
         lines({"Generic Routing Encapsulation (WCCP)"}) + bare_flags() +
             lines({"    Protocol Type: WCCP (0x883e)", "    WCCPv2 Data"}) + experimental_ipv4_lines()},
        {"SourceRoute",
         ipv4_frame(47, hex("4000 0800 0000 0000 0800 00 04 0a000001 0000 00 00") + experimental_ipv4_packet()),
         "IP",
         experimental_ipv4_info,
         lines({"Generic Routing Encapsulation (IP)"}) +
             plain_flags("0x4000", no_checksum, "        .1.. .... .... .... = Routing", no_key, no_sequence) +
             lines({"    Protocol Type: IP (0x0800)",
                    "    Checksum: 0",
                    "    Offset: 0",
                    "    Address family: 2048",
                    "    SRE offset: 0",
                    "    SRE length: 4",
                    "    Address family: 0",
                    "    SRE offset: 0",
                    "    SRE length: 0"}) +
             experimental_ipv4_lines()},
        // The walk ends at the captured bytes when no entry of zeros comes.
        {"SourceRoutePastTheCapture",
         ipv4_frame(47, hex("4000 0800 0000 0000 0800 00 08 0a000001")),
         "GRE",
         "Encapsulated IP",
         lines({"Generic Routing Encapsulation (IP)"}) +
             plain_flags("0x4000", no_checksum, "        .1.. .... .... .... = Routing", no_key, no_sequence) +
             lines({"    Protocol Type: IP (0x0800)",
                    "    Checksum: 0",
                    "    Offset: 0",
                    "    Address family: 2048",
                    "    SRE offset: 0",
                    "    SRE length: 8",
                    "    " + raw_data_line(4)})},
        {"SourceRouteEntryCutShort",
         ipv4_frame(47, hex("4000 0800 0000 0000 0800 00")),
         "GRE",
         "Encapsulated IP",
         lines({"Generic Routing Encapsulation (IP)"}) +
             plain_flags("0x4000", no_checksum, "        .1.. .... .... .... = Routing", no_key, no_sequence) +
             lines({"    Protocol Type: IP (0x0800)", "    Checksum: 0", "    Offset: 0", "    " + raw_data_line(3)})},
        {"UnknownTypeIsDataInsideGre",
         ipv4_frame(47, hex("0000 6558 01020304")),
         "GRE",
         "Encapsulated 0x6558 (unknown)",
         lines({"Generic Routing Encapsulation (0x6558 - unknown)"}) + bare_flags() +
             lines({"    Protocol Type: Unknown (0x6558)", "    " + raw_data_line(4)})},
        {"OptionalFieldCutShort",
         ipv4_frame(47, hex("3001 880b 001c 00")),
         "GRE",
         "Encapsulated PPP",
         lines({"Generic Routing Encapsulation (PPP)"}) + enhanced_flags(false) +
             lines({"    Protocol Type: PPP (0x880b)", "    Payload length: 28", "    " + raw_data_line(1)})},
        {"HeaderCutShort", ipv4_frame(47, hex("000008")), "GRE", "Ethernet II", lines({raw_data_line(3)})},
    };
}

const int samples_added = add_samples("gre", gre_cases());
INSTANTIATE_TEST_SUITE_P(Gre, DecodedFrames, testing::ValuesIn(gre_cases()), case_name());

TEST(GreNesting, NestedHeadersEndInDataAtTheLimit)
{
    // IPv4 carrying GRE carrying IPv4 ..., filling a 65,535-byte frame.
    const size_t frame_length = 65535;
    std::vector<uint8_t> frame = ether2_header(0x0800);
    while (frame.size() + 24 <= frame_length) {
        std::vector<uint8_t> layer = ipv4_header(47, frame_length - frame.size() - 20) + hex("0000 0800");
        frame.insert(frame.end(), layer.begin(), layer.end());
    }
    frame.resize(frame_length, 0);
    expect_nesting_ends_in_data(decode_frame(frame), "Generic Routing Encapsulation (IP)");
}

}  // namespace
