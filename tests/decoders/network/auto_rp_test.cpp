// Auto-RP: mappings with several RPs, counts larger than the records, trailing bytes and records cut
// by the capture.
#include <gtest/gtest.h>

#include <vector>

#include "decoder-harness.h"

namespace {

std::vector<uint8_t> auto_rp(const std::vector<uint8_t> &packet)
{
    return ipv4_frame(17, udp_header(496, 496, packet.size()) + packet);
}

// Version 1 of the type (1 announcement, 2 mapping), the RP count, holdtime 181.
std::vector<uint8_t> header(uint8_t type, uint8_t count)
{
    return std::vector<uint8_t>{static_cast<uint8_t>(0x10 | type), count} + hex("00b5 00000000");
}

std::string header_lines(uint8_t type, const char *count)
{
    const std::string name = type == 1 ? "RP announcement" : "RP mapping";
    return lines({"Cisco Auto-RP",
                  "    Version: 1 or 1+, Packet type: " + name,
                  "        0001 .... = Auto-RP protocol version: 1 or 1+ (1)",
                  std::string(type == 1 ? "        .... 0001" : "        .... 0010") +
                      " = Auto-RP packet type: " + name + (type == 1 ? " (1)" : " (2)"),
                  std::string("    RP Count: ") + count,
                  "    Holdtime: 181 seconds",
                  "    Reserved: 0x0"});
}

// RP 192.168.0.1, PIM version 2, one group: 224.0.0.0/4.
const std::vector<uint8_t> first_rp = hex("c0a80001 02 01 00 04 e0000000");

std::string first_rp_lines()
{
    return lines({"    RP 192.168.0.1: 1 group",
                  "        Unicast IP address of this RP: 192.168.0.1 (192.168.0.1)",
                  "        .... ..10 = RP's highest PIM version: Version 2 (2)",
                  "        Number of groups this RP maps to: 1",
                  "        group 224.0.0.0/4 (Positive group prefix)",
                  "            .... ...0 = Group prefix sign: Positive group prefix (0)",
                  "            Group mask length: 4",
                  "            Group prefix: 224.0.0.0"});
}

std::vector<tree_case> auto_rp_cases()
{
    return {
        // The second record starts 12 bytes after the first.
        {"MappingOfTwoRps",
         auto_rp(header(2, 2) + first_rp + hex("c0a80002 03 01 01 08 e1000000")),
         "Auto-RP",
         "RP mapping (v1 or 1+) for 2 RPs",
         header_lines(2, "2") + first_rp_lines() +
             lines({"    RP 192.168.0.2: 1 group",
                    "        Unicast IP address of this RP: 192.168.0.2 (192.168.0.2)",
                    "        .... ..11 = RP's highest PIM version: Dual version 1 and 2 (3)",
                    "        Number of groups this RP maps to: 1",
                    "        group 225.0.0.0/8 (Negative group prefix)",
                    "            .... ...1 = Group prefix sign: Negative group prefix (1)",
                    "            Group mask length: 8",
                    "            Group prefix: 225.0.0.0"})},
        {"CountLargerThanTheRecords",
         auto_rp(header(1, 3) + first_rp),
         "Auto-RP",
         "RP announcement (v1 or 1+) for 3 RPs",
         header_lines(1, "3") + first_rp_lines()},
        {"TrailingBytesAreData",
         auto_rp(header(1, 1) + first_rp + hex("010203")),
         "Auto-RP",
         "RP announcement (v1 or 1+) for 1 RP",
         header_lines(1, "1") + first_rp_lines() + lines({raw_data_line(3)})},
        // The second group entry is cut by the capture; what is left of it is data.
        {"GroupCutByTheCapture",
         auto_rp(header(1, 1) + hex("c0a80001 01 02 00 04 e0000000 00 08 e1")),
         "Auto-RP",
         "RP announcement (v1 or 1+) for 1 RP",
         header_lines(1, "1") + lines({"    RP 192.168.0.1: 2 groups",
                                       "        Unicast IP address of this RP: 192.168.0.1 (192.168.0.1)",
                                       "        .... ..01 = RP's highest PIM version: Version 1 (1)",
                                       "        Number of groups this RP maps to: 2",
                                       "        group 224.0.0.0/4 (Positive group prefix)",
                                       "            .... ...0 = Group prefix sign: Positive group prefix (0)",
                                       "            Group mask length: 4",
                                       "            Group prefix: 224.0.0.0",
                                       raw_data_line(3)})},
        {"UnknownVersionAndType", auto_rp(hex("23 00 0001 00000000")), "Auto-RP", "Unknown (vUnknown) for 0 RPs", ""},
        {"ShortPacket",
         auto_rp(hex("1201 00b5 00")),
         "Auto-RP",
         "Short packet header, length 5",
         lines({raw_data_line(5)})},
    };
}

const int samples_added = add_samples("auto_rp", auto_rp_cases());
INSTANTIATE_TEST_SUITE_P(AutoRp, DecodedFrames, testing::ValuesIn(auto_rp_cases()), case_name());

}  // namespace
