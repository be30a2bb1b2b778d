// RIPng: route entries with and without a tag, unknown commands, part entries.
#include <gtest/gtest.h>

#include <vector>

#include "decoder-harness.h"

namespace {

std::vector<uint8_t> ripng(const std::vector<uint8_t> &message)
{
    return ipv6_frame(17, udp_header(521, 521, message.size()) + message);
}

// 2001:db8::/32 metric 1 without a tag, then 2001:db8:1::/48 metric 2 with tag 0x0102.
const std::vector<uint8_t> two_entries = hex("20010db8000000000000000000000000 0000 20 01"
                                             "20010db8000100000000000000000000 0102 30 02");

std::string two_entry_lines()
{
    return lines({"    IP Address: 2001:db8::/32, Metric: 1",
                  "        IP Address: 2001:db8::",
                  "        Tag: 0x0000",
                  "        Prefix length: 32",
                  "        Metric: 1",
                  "    IP Address: 2001:db8:1::/48, Metric: 2, tag: 0x0102",
                  "        IP Address: 2001:db8:1::",
                  "        Tag: 0x0102",
                  "        Prefix length: 48",
                  "        Metric: 2"});
}

std::vector<tree_case> ripng_cases()
{
    return {
        {"ResponseWithAndWithoutTag",
         ripng(hex("02 01 0000") + two_entries),
         "RIPng version 1",
         "Response",
         lines({"RIPng", "    Command: Response (2)", "    Version: 1"}) + two_entry_lines()},
        {"UnknownCommand",
         ripng(hex("03 01 0000")),
         "RIPng version 1",
         "Unknown",
         lines({"RIPng", "    Command: Unknown (3)", "    Version: 1"})},
        {"PartEntryIsData",
         ripng(hex("01 01 0000") + two_entries + hex("20010db8")),
         "RIPng version 1",
         "Request",
         lines({"RIPng", "    Command: Request (1)", "    Version: 1"}) + two_entry_lines() +
             lines({"    " + raw_data_line(4)})},
        {"HeaderCutShort",
         ripng(hex("02 01")),
         "UDP",
         "Source port: 521  Destination port: 521",
         lines({"User Datagram Protocol",
                "    Source port: 521 (521)",
                "    Destination port: 521 (521)",
                "    Length: 10",
                "    Checksum: 0x0000",
                raw_data_line(2)})},
    };
}

const int samples_added = add_samples("ripng", ripng_cases());
INSTANTIATE_TEST_SUITE_P(Ripng, DecodedFrames, testing::ValuesIn(ripng_cases()), case_name());

}  // namespace
