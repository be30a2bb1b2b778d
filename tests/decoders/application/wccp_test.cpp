// WCCP version 1: the three messages, the hash bucket bitmap, the bucket assignment, unknown types,
// and counts larger than what was captured.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "decoder-harness.h"

namespace {

std::vector<uint8_t> wccp(const std::vector<uint8_t> &message)
{
    return ipv4_frame(17, udp_header(2048, 2048, message.size()) + message);
}

// Hash information: revision 1, a bitmap whose byte 3 is 0x81 (buckets 24 and 31), and the flags.
std::vector<uint8_t> hash_information(const char *flags)
{
    return hex("00000001") + filler(3) + hex("81") + filler(28) + hex(flags);
}

// Its lines at the given indent.
std::string hash_lines(const std::string &indent, bool historical)
{
    const char *text = historical ? "Hash information is historical" : "Hash information is current";
    std::string out = indent + "Hash Revision: 1\n" + indent + "Hash information\n";
    for (int bucket = 0; bucket < 256; bucket++) {
        char line[40];
        std::snprintf(
            line, sizeof line, "Bucket %3d: %s", bucket, bucket == 24 || bucket == 31 ? "Assigned" : "Not Assigned");
        out += indent + "    " + line + "\n";
    }
    char flags[80];
    std::snprintf(flags, sizeof flags, "Flags: 0x%08X (%s)", historical ? 0x80000000u : 0u, text);
    out += indent + flags + "\n";
    out += indent + "    " + (historical ? "1" : "0") + "... .... .... .... .... .... .... .... = " + text + "\n";
    return out;
}

// The 64 bucket lines of an assignment whose first four buckets are 0, 1, unassigned and 2 and whose
// others are unassigned.
std::string bucket_lines()
{
    std::string out = "    Buckets 0 - 3:          0          1 Unassigned          2\n";
    for (int first = 4; first < 256; first += 4) {
        char line[80];
        std::snprintf(
            line, sizeof line, "    Buckets %d - %d: Unassigned Unassigned Unassigned Unassigned\n", first, first + 3);
        out += line;
    }
    return out;
}

std::vector<tree_case> wccp_cases()
{
    return {
        {"HereIAm",
         wccp(hex("00000007 00000004") + hash_information("80000000") + hex("00000005")),
         "WCCP",
         "Here I am",
         lines({"Web Cache Coordination Protocol", "    WCCP Message Type: Here I am (7)", "    WCCP Version: 1 (4)"}) +
             hash_lines("    ", true) + lines({"    Received ID: 5"})},
        {"ISeeYou",
         wccp(hex("00000008 00000004 00000002 00000003 00000001 0a000005") + hash_information("00000000")),
         "WCCP",
         "I see you",
         lines({"Web Cache Coordination Protocol",
                "    WCCP Message Type: I see you (8)",
                "    WCCP Version: 1 (4)",
                "    Change Number: 2",
                "    Received ID: 3",
                "    Number of Web Caches: 1",
                "    Web-Cache List Entry(0)",
                "        Web Cache IP address: 10.0.0.5 (10.0.0.5)"}) +
             hash_lines("        ", false)},
        {"AssignBucket",
         wccp(hex("00000009 00000003 00000002 0a000005 0a000006 0001ff02") + filler(252, 0xff)),
         "WCCP",
         "Assign bucket",
         lines({"Web Cache Coordination Protocol",
                "    WCCP Message Type: Assign bucket (9)",
                "    Received ID: 3",
                "    Number of Web Caches: 2",
                "    Web Cache 0 IP Address: 10.0.0.5",
                "    Web Cache 1 IP Address: 10.0.0.6"}) +
             bucket_lines()},
        {"UnknownType",
         wccp(hex("0000000a 00000004 01020304")),
         "WCCP",
         "Unknown WCCP message (10)",
         lines({"Web Cache Coordination Protocol",
                "    WCCP Message Type: Unknown (10)",
                "    WCCP Version: 1 (4)",
                "    " + raw_data_line(4)})},
        // A count of caches larger than the entries captured: the walk stops at the first one cut short.
        {"MoreCachesThanCaptured",
         wccp(hex("00000008 00000004 00000002 00000003 ffffffff 0a000005 00000001")),
         "WCCP",
         "I see you",
         lines({"    Number of Web Caches: 4294967295", "    " + raw_data_line(8)})},
        {"AssignmentCutInItsBuckets",
         wccp(hex("00000009 00000003 00000001 0a000005 0001ff02 0303")),
         "WCCP",
         "Assign bucket",
         lines({"    Web Cache 0 IP Address: 10.0.0.5",
                "    Buckets 0 - 3:          0          1 Unassigned          2",
                "    " + raw_data_line(2)})},
        {"AddressesCutShort",
         wccp(hex("00000009 00000003 00000100 0a000005 0a00")),
         "WCCP",
         "Assign bucket",
         lines({"    Number of Web Caches: 256", "    Web Cache 0 IP Address: 10.0.0.5", "    " + raw_data_line(2)})},
        {"BitmapCutShort",
         wccp(hex("00000007 00000004 00000001 0000")),
         "WCCP",
         "Here I am",
         lines({"    Hash Revision: 1", "    " + raw_data_line(2)})},
        {"TypeOnly",
         wccp(hex("00000007")),
         "WCCP",
         "Here I am",
         lines({"Web Cache Coordination Protocol", "    WCCP Message Type: Here I am (7)"})},
    };
}

const int registered = add_samples("wccp", wccp_cases());
INSTANTIATE_TEST_SUITE_P(Wccp, DecodedFrames, testing::ValuesIn(wccp_cases()), case_name());

}  // namespace
