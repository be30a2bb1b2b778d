// CGMP over SNAP: joins and leaves with their address pairs, and lists cut short.
#include <gtest/gtest.h>

#include "decoder-harness.h"
#include "llc-frames.h"

namespace {

std::vector<uint8_t> cgmp_frame(const std::vector<uint8_t> &message)
{
    return snap_in_8023("00000c 2001", message);
}

const std::vector<uint8_t> first_pair = hex("01005e000001 080020aabbcc");
const std::vector<uint8_t> second_pair = hex("01005e000002 080020ddeeff");
const char *const cgmp_info = "Cisco Group Management Protocol";

std::string header_lines(const char *type_line, int count)
{
    return lines({"Cisco Group Management Protocol",
                  "    0001 .... = Version: 1",
                  type_line,
                  "    Count: " + std::to_string(count)});
}

const char *const join_line = "    .... 0000 = Type: Join (0)";

std::string first_pair_lines()
{
    return lines({"    Group Destination Address: 01:00:5e:00:00:01 (01:00:5e:00:00:01)",
                  "    Unicast Source Address: 08:00:20:aa:bb:cc (08:00:20:aa:bb:cc)"});
}

std::vector<tree_case> cgmp_cases()
{
    return {
        {"JoinOfTwoGroups",
         cgmp_frame(hex("10 0000 02") + first_pair + second_pair),
         "CGMP",
         cgmp_info,
         header_lines(join_line, 2) + first_pair_lines() +
             lines({"    Group Destination Address: 01:00:5e:00:00:02 (01:00:5e:00:00:02)",
                    "    Unicast Source Address: 08:00:20:dd:ee:ff (08:00:20:dd:ee:ff)"})},
        {"Leave",
         cgmp_frame(hex("11 0000 01") + first_pair),
         "CGMP",
         cgmp_info,
         header_lines("    .... 0001 = Type: Leave (1)", 1) + first_pair_lines()},
        {"UnknownType",
         cgmp_frame(hex("1f 0000 00")),
         "CGMP",
         cgmp_info,
         header_lines("    .... 1111 = Type: Unknown (15)", 0)},
        // Count 2 with the first pair alone captured: one pair.
        {"SecondPairMissing",
         cgmp_frame(hex("10 0000 02") + first_pair),
         "CGMP",
         cgmp_info,
         header_lines(join_line, 2) + first_pair_lines()},
        // A pair cut inside its source address: the group address, then the rest as data.
        {"PairCutShort",
         cgmp_frame(hex("10 0000 01 01005e000001 0800")),
         "CGMP",
         cgmp_info,
         header_lines(join_line, 1) + lines({"    Group Destination Address: 01:00:5e:00:00:01 (01:00:5e:00:00:01)",
                                             "    " + raw_data_line(2)})},
        {"BytesAfterTheCountedPairs",
         cgmp_frame(hex("10 0000 01") + first_pair + hex("0102")),
         "CGMP",
         cgmp_info,
         header_lines(join_line, 1) + first_pair_lines() + lines({"    " + raw_data_line(2)})},
        {"CountCutShort",
         cgmp_frame(hex("10 00")),
         "CGMP",
         cgmp_info,
         lines(
             {"Cisco Group Management Protocol", "    0001 .... = Version: 1", join_line, "    " + raw_data_line(1)})},
    };
}

const int samples_added = add_samples("cgmp", cgmp_cases());
INSTANTIATE_TEST_SUITE_P(Cgmp, DecodedFrames, testing::ValuesIn(cgmp_cases()), case_name());

}  // namespace
