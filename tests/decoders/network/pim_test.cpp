// PIM: the version 1 and 2 headers, every version 2 body, encoded addresses of both families, the
// Register's hand-off to IPv4 and IPv6, and Registers nested without end.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "decode-limits.h"
#include "decoder-harness.h"

namespace {

// A PIM message of the version and type with checksum 0xbeef, then the body.
std::vector<uint8_t> pim(uint8_t version, uint8_t type, const std::vector<uint8_t> &body)
{
    return ipv4_frame(103, std::vector<uint8_t>{static_cast<uint8_t>(version << 4 | type), 0x00, 0xbe, 0xef} + body);
}

std::string header_lines(const char *version, const char *type)
{
    return lines({"Protocol Independent Multicast",
                  std::string("    Version: ") + version,
                  std::string("    Type: ") + type,
                  "    Checksum: 0xbeef"});
}

// Each line of a printed tree indented by the given blanks.
std::string indented(const std::string &tree, const char *blanks)
{
    std::istringstream in(tree);
    std::string out, line;
    while (std::getline(in, line))
        out += blanks + line + "\n";
    return out;
}

const char *const params = "    PIM parameters";

// A UDP datagram inside an IPv6 packet, for a Register to carry.
const std::vector<uint8_t> inner_ipv6 = ipv6_header(17, 12) + udp_header(1024, 4242, 4) + hex("01020304");

std::string inner_ipv6_lines()
{
    return lines({"Internet Protocol Version 6",
                  "    Version: 6",
                  "    Traffic class: 0x00",
                  "    Flowlabel: 0x00000",
                  "    Payload length: 12",
                  "    Next header: UDP (0x11)",
                  "    Hop limit: 64",
                  "    Source address: 2001:db8::1",
                  "    Destination address: 2001:db8::2",
                  "User Datagram Protocol",
                  "    Source port: 1024 (1024)",
                  "    Destination port: 4242 (4242)",
                  "    Length: 12",
                  "    Checksum: 0x0000",
                  "Data (4 bytes)"});
}

std::vector<tree_case> pim_cases()
{
    return {
        // The walk ends at the option of type 20.
        {"HelloHoldtimeThenOtherOption",
         pim(2, 0, hex("0001 0002 0069 0014 0004 00000001")),
         "PIM version 2",
         "Hello",
         header_lines("2", "Hello (0)") + lines({params, "        Holdtime: 105"})},
        {"HelloHoldtimeInfinite",
         pim(2, 0, hex("0001 0002 ffff")),
         "PIM version 2",
         "Hello",
         header_lines("2", "Hello (0)") + lines({params, "        Holdtime: 65535 (infty)"})},
        {"HelloOptionCutShortIsData",
         pim(2, 0, hex("0001 0002 00")),
         "PIM version 2",
         "Hello",
         header_lines("2", "Hello (0)") + lines({params, "        " + raw_data_line(5)})},
        // The inner packet's decoders set the columns.
        {"RegisterIpv4",
         pim(2, 1, hex("40000000") + experimental_ipv4_packet()),
         "IP",
         experimental_ipv4_info,
         header_lines("2", "Register (1)") +
             lines({params,
                    "        Flags: 0x40000000",
                    "            0... .... .... .... .... .... .... .... = Not border",
                    "            .1.. .... .... .... .... .... .... .... = Null-Register"}) +
             indented(experimental_ipv4_lines(), "        ")},
        {"RegisterIpv6",
         pim(2, 1, hex("80000000") + inner_ipv6),
         "UDP",
         "Source port: 1024  Destination port: 4242",
         header_lines("2", "Register (1)") +
             lines({params,
                    "        Flags: 0x80000000",
                    "            1... .... .... .... .... .... .... .... = Border",
                    "            .0.. .... .... .... .... .... .... .... = Not Null-Register"}) +
             indented(inner_ipv6_lines(), "        ")},
        {"RegisterUnknownIpVersion",
         pim(2, 1, hex("00000000 50000000")),
         "PIM version 2",
         "Register",
         header_lines("2", "Register (1)") +
             lines({params,
                    "        Flags: 0x00000000",
                    "            0... .... .... .... .... .... .... .... = Not border",
                    "            .0.. .... .... .... .... .... .... .... = Not Null-Register",
                    "        Unknown IP version 5"})},
        {"RegisterFlagsCutShortIsData",
         pim(2, 1, hex("4000")),
         "PIM version 2",
         "Register",
         header_lines("2", "Register (1)") + lines({params, "        " + raw_data_line(2)})},
        {"RegisterStopIpv6",
         pim(2, 2, hex("02 00 00 80 ff0e0000000000000000000000000001 02 00 20010db8000000000000000000000001")),
         "PIM version 2",
         "Register-stop",
         header_lines("2", "Register-stop (2)") +
             lines({params, "        Group: ff0e::1/128", "        Source: 2001:db8::1"})},
        // An address of family 3 ends the body there.
        {"AddressOfAnotherFamilyEndsTheBody",
         pim(2, 2, hex("01 00 00 20 e0010101 03 00 0a000001")),
         "PIM version 2",
         "Register-stop",
         header_lines("2", "Register-stop (2)") + lines({params, "        Group: 224.1.1.1/32"})},
        {"AddressCutByTheCaptureEndsTheBody",
         pim(2, 2, hex("01 00 00 20 e0010101 01 00 0a00")),
         "PIM version 2",
         "Register-stop",
         header_lines("2", "Register-stop (2)") + lines({params, "        Group: 224.1.1.1/32"})},
        // The second group follows the first group's pruned source.
        {"JoinPruneTwoGroups",
         pim(2,
             3,
             hex("01 00 c0a80001 00 02 00d2"
                 "01 00 00 20 e0010101 0001 0001 01 00 07 20 0a000001 01 00 04 18 0a000100"
                 "01 00 00 18 e0020200 0000 0000")),
         "PIM version 2",
         "Join/Prune",
         header_lines("2", "Join/Prune (3)") + lines({params,
                                                      "        Upstream-neighbor: 192.168.0.1",
                                                      "        Groups: 2",
                                                      "        Holdtime: 210",
                                                      "        Group 0: 224.1.1.1/32",
                                                      "            Join: 1",
                                                      "                IP address: 10.0.0.1/32 (SWR)",
                                                      "            Prune: 1",
                                                      "                IP address: 10.0.1.0/24 (S)",
                                                      "        Group 1: 224.2.2.0/24",
                                                      "            Join: 0",
                                                      "            Prune: 0"})},
        {"Graft",
         pim(2, 6, hex("01 00 c0a80001 00 01 ffff 01 00 00 20 e0010101 0001 0000 01 00 01 20 0a000001")),
         "PIM version 2",
         "Graft",
         header_lines("2", "Graft (6)") + lines({params,
                                                 "        Upstream-neighbor: 192.168.0.1",
                                                 "        Groups: 1",
                                                 "        Holdtime: 65535 (infty)",
                                                 "        Group 0: 224.1.1.1/32",
                                                 "            Join: 1",
                                                 "                IP address: 10.0.0.1/32 (R)",
                                                 "            Prune: 0"})},
        {"GraftAckHasNoNeighbourOrHoldtime",
         pim(2, 7, hex("00 01 0000 01 00 00 20 e0010101 0000 0001 01 00 02 20 0a000001")),
         "PIM version 2",
         "Graft-Ack",
         header_lines("2", "Graft-Ack (7)") + lines({params,
                                                     "        Groups: 1",
                                                     "        Group 0: 224.1.1.1/32",
                                                     "            Join: 0",
                                                     "            Prune: 1",
                                                     "                IP address: 10.0.0.1/32 (W)"})},
        {"Bootstrap",
         pim(2, 4, hex("1234 1e 64 01 00 c0a80001 01 00 00 04 e0000000 01 01 0000 01 00 c0a80002 0096 01 00")),
         "PIM version 2",
         "Bootstrap",
         header_lines("2", "Bootstrap (4)") + lines({params,
                                                     "        Fragment tag: 0x1234",
                                                     "        Hash mask len: 30",
                                                     "        BSR priority: 100",
                                                     "        BSR: 192.168.0.1",
                                                     "        Group 0: 224.0.0.0/4",
                                                     "            RP count: 1",
                                                     "            FRP count: 1",
                                                     "            RP 0: 192.168.0.2",
                                                     "            Holdtime: 150",
                                                     "            Priority: 1"})},
        {"Assert",
         pim(2, 5, hex("01 00 00 20 e0010101 01 00 0a000001 80000064 0000000a")),
         "PIM version 2",
         "Assert",
         header_lines("2", "Assert (5)") + lines({params,
                                                  "        Group: 224.1.1.1/32",
                                                  "        Source: 10.0.0.1",
                                                  "        1... .... = RP Tree",
                                                  "        Preference: 100",
                                                  "        Metric: 10"})},
        {"CandidateRpAdvertisement",
         pim(2, 8, hex("02 c0 0096 01 00 c0a80001 01 00 00 04 e0000000")),
         "PIM version 2",
         "Candidate-RP-Advertisement",
         header_lines("2", "Candidate-RP-Advertisement (8)") + lines({params,
                                                                      "        Prefix-count: 2",
                                                                      "        Priority: 192",
                                                                      "        Holdtime: 150",
                                                                      "        RP: 192.168.0.1",
                                                                      "        Group 0: 224.0.0.0/4"})},
        {"Version1HeaderOnly",
         pim(1, 4, hex("01020304")),
         "PIM version 1",
         "RP-Reachable",
         header_lines("1", "RP-Reachable (4)") + lines({params})},
        {"Version2TypeAbove8",
         pim(2, 9, hex("01020304")),
         "PIM version 2",
         "Unknown",
         header_lines("2", "Unknown (9)") + lines({params})},
        {"OtherVersion",
         pim(3, 0, hex("01020304")),
         "PIM version 3",
         "Unknown",
         header_lines("3", "Unknown (0)") + lines({params})},
        {"HeaderOnly", pim(2, 0, {}), "PIM version 2", "Hello", header_lines("2", "Hello (0)")},
        {"HeaderCutShort", ipv4_frame(103, hex("2000")), "Ethernet", "Ethernet II", lines({raw_data_line(2)})},
    };
}

const int samples_added = add_samples("pim", pim_cases());
INSTANTIATE_TEST_SUITE_P(Pim, DecodedFrames, testing::ValuesIn(pim_cases()), case_name());

TEST(PimNesting, NestedRegistersEndInDataAtTheGuard)
{
    // IPv4 carrying a PIM Register carrying IPv4 ..., filling the frame.
    const size_t frame_length = 4000;
    std::vector<uint8_t> frame = ether2_header(0x0800);
    while (frame.size() + 28 <= frame_length) {
        std::vector<uint8_t> layer = ipv4_header(103, frame_length - frame.size() - 20) + hex("2100beef 00000000");
        frame.insert(frame.end(), layer.begin(), layer.end());
    }
    frame.resize(frame_length, 0);
    decoded_frame out = decode_frame(frame);
    size_t registers = 0;
    for (size_t at = out.tree.find("Protocol Independent Multicast\n"); at != std::string::npos;
         at = out.tree.find("Protocol Independent Multicast\n", at + 1))
        registers++;
    EXPECT_GT(registers, 1u);
    EXPECT_LE(registers, static_cast<size_t>(nesting_guard::max_depth));
    std::string last_line = out.tree.substr(out.tree.rfind('\n', out.tree.size() - 2) + 1);
    EXPECT_NE(last_line.find("Data ("), std::string::npos) << last_line;
    EXPECT_EQ(last_line.find_first_not_of(' '), last_line.find("Data ("));
}

}  // namespace
