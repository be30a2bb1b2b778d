// EIGRP: the header lines, named and unknown opcodes, and headers cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"

namespace {

// Version 2, the opcode, checksum 0xee5c, 1 subnet, 3 networks, sequence 0x2a and autonomous system
// 100, then one parameter TLV (not decoded).
std::vector<uint8_t> eigrp_header(const char *opcode)
{
    return hex("02") + hex(opcode) + hex("ee5c 0001 0003 0000002a 00000064");
}

const std::vector<uint8_t> parameter_tlv = hex("0001 000c 0100 0100 0000 000f");

std::string eigrp_lines(const char *opcode_line)
{
    return lines({"Enhanced Interior Gateway Routing Protocol",
                  "    Version: 2",
                  opcode_line,
                  "    Checksum: 0xee5c",
                  "    Subnets in local net: 1",
                  "    Networks in Autonomous System: 3",
                  "    Sequence Number: 0x2a",
                  "    Autonomous System number: 100"});
}

std::vector<tree_case> eigrp_cases()
{
    return {
        {"HelloAck",
         ipv4_frame(88, eigrp_header("05") + parameter_tlv),
         "EIGRP",
         "Hello/Ack",
         eigrp_lines("    Opcode: 5 (Hello/Ack)")},
        {"Update", ipv4_frame(88, eigrp_header("01")), "EIGRP", "Update", eigrp_lines("    Opcode: 1 (Update)")},
        {"UnknownOpcode",
         ipv4_frame(88, eigrp_header("09")),
         "EIGRP",
         "Unknown (0x0009)",
         eigrp_lines("    Opcode: 9 (Unknown)")},
        {"CutInTheSequenceNumber",
         ipv4_frame(88, hex("02 03 ee5c 0001 0003 0000")),
         "EIGRP",
         "Query",
         lines({"Enhanced Interior Gateway Routing Protocol",
                "    Version: 2",
                "    Opcode: 3 (Query)",
                "    Checksum: 0xee5c",
                "    Subnets in local net: 1",
                "    Networks in Autonomous System: 3",
                "    " + raw_data_line(2)})},
        // Without its opcode byte there is no name for the Info column.
        {"VersionAlone",
         ipv4_frame(88, hex("02")),
         "EIGRP",
         "EIGRP",
         lines({"Enhanced Interior Gateway Routing Protocol", "    Version: 2"})},
    };
}

const int eigrp_samples = add_samples("eigrp", eigrp_cases());
INSTANTIATE_TEST_SUITE_P(Eigrp, DecodedFrames, testing::ValuesIn(eigrp_cases()), case_name());

}  // namespace
