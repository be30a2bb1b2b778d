// PPPoE discovery frames with their tags, and session frames through PPP.
#include <gtest/gtest.h>

#include "decoder-harness.h"

namespace {

std::vector<uint8_t> discovery(const char *header_and_tags)
{
    return ether2_header(0x8863) + hex(header_and_tags);
}

std::vector<uint8_t> session(const char *header_and_ppp)
{
    return ether2_header(0x8864) + hex(header_and_ppp);
}

// The header lines of version 1, type 1, with the code line, session id and payload length.
std::string header_lines(const char *stage, const char *code, const char *session_id, int payload_length)
{
    return lines({stage,
                  "    Version: 1",
                  "    Type: 1",
                  code,
                  session_id,
                  "    Payload Length: " + std::to_string(payload_length)});
}

const char *const padi = "    Code: Active Discovery Initiation (PADI)";
const char *const pado = "    Code: Active Discovery Offer (PADO)";
const char *const no_session = "    Session ID: 0000";

std::vector<tree_case> pppoe_cases()
{
    return {
        {"PadiWithEmptyServiceName",
         discovery("1109 0000 0004 0101 0000"),
         "PPPoED",
         "Active Discovery Initiation (PADI)",
         header_lines("PPPoE Discovery", padi, no_session, 4) + lines({"    PPPoE Tags", "        Tag: Service-Name"})},
        // Text tags are escaped; the list ends at End-Of-List whatever follows it.
        {"PadoTextAndBinaryTags",
         discovery("1107 0000 0024 0102 0006 69737001 6163  0103 0008 0102030405060708  0101 0000 0000 0000"
                   "0102 0002 6869"),
         "PPPoED",
         "Active Discovery Offer (PADO)",
         header_lines("PPPoE Discovery", pado, no_session, 36) + lines({"    PPPoE Tags",
                                                                        "        Tag: AC-Name",
                                                                        "          String Data: isp\\001ac",
                                                                        "        Tag: Host-Uniq",
                                                                        "          Binary Data: (8 bytes)",
                                                                        "        Tag: Service-Name",
                                                                        "        Tag: End-Of-List"})},
        {"EndOfListFirst",
         discovery("1109 0000 0008 0000 0000 0101 0000"),
         "PPPoED",
         "Active Discovery Initiation (PADI)",
         header_lines("PPPoE Discovery", padi, no_session, 8) + lines({"    PPPoE Tags", "        Tag: End-Of-List"})},
        {"ErrorTagsAreTextUnknownTagsBinary",
         discovery("11a7 1234 000c 0203 0002 6f6b 0999 0002 0102"),
         "PPPoED",
         "Active Discovery Terminate (PADT)",
         header_lines("PPPoE Discovery", "    Code: Active Discovery Terminate (PADT)", "    Session ID: 1234", 12) +
             lines({"    PPPoE Tags",
                    "        Tag: Generic-Error",
                    "          String Data: ok",
                    "        Tag: Unknown (0x999)",
                    "          Binary Data: (2 bytes)"})},
        {"UnknownCode",
         discovery("1142 0000 0000"),
         "PPPoED",
         "Unknown code (0x42)",
         header_lines("PPPoE Discovery", "    Code: Unknown (0x42)", no_session, 0) + lines({"    PPPoE Tags"})},
        // A tag whose value runs past the payload length ends the list in data.
        {"TagPastThePayload",
         discovery("1109 0000 0006 0101 0005 6869"),
         "PPPoED",
         "Active Discovery Initiation (PADI)",
         header_lines("PPPoE Discovery", padi, no_session, 6) +
             lines({"    PPPoE Tags", "        " + raw_data_line(6)})},
        {"TagHeaderPastThePayload",
         discovery("1109 0000 0006 0101 0000 0102"),
         "PPPoED",
         "Active Discovery Initiation (PADI)",
         header_lines("PPPoE Discovery", padi, no_session, 6) +
             lines({"    PPPoE Tags", "        Tag: Service-Name", "        " + raw_data_line(2)})},
        {"TagPastTheCapture",
         discovery("1109 0000 0010 0101 0008 6869"),
         "PPPoED",
         "Active Discovery Initiation (PADI)",
         header_lines("PPPoE Discovery", padi, no_session, 16) +
             lines({"    PPPoE Tags", "        " + raw_data_line(6)})},
        {"HeaderCutShort",
         discovery("1109 00"),
         "PPPoED",
         "Active Discovery Initiation (PADI)",
         lines({"PPPoE Discovery", "    Version: 1", "    Type: 1", padi, "    " + raw_data_line(1)})},

        {"SessionToIpv4",
         session("1100 1234 0002 0021") + experimental_ipv4_packet(),
         "IP",
         experimental_ipv4_info,
         header_lines("PPPoE Session", "    Code: Session Data", "    Session ID: 1234", 2) +
             lines({"Point-to-Point Protocol", "    Protocol: IP (0x0021)"}) + experimental_ipv4_lines()},
        {"SessionToLcp",
         session("1100 0001 000a c021 0901 0008 01020304"),
         "PPPoES",
         "LCP Echo Request",
         header_lines("PPPoE Session", "    Code: Session Data", "    Session ID: 0001", 10) +
             lines({"Point-to-Point Protocol",
                    "    Protocol: Link Control Protocol (0xc021)",
                    "Link Control Protocol",
                    "    Code: Echo Request (0x09)",
                    "    Identifier: 0x01",
                    "    Length: 8",
                    "    Magic number: 0x01020304"})},
        {"SessionUnknownProtocol",
         session("1100 0001 0004 1235 aabb"),
         "PPPoES",
         "PPP Unknown (0x1235)",
         header_lines("PPPoE Session", "    Code: Session Data", "    Session ID: 0001", 4) +
             lines({"Point-to-Point Protocol", "    Protocol: Unknown (0x1235)", raw_data_line(2)})},
        {"SessionHeaderCutShort",
         session("1100 12"),
         "PPPoES",
         "Session Data",
         lines(
             {"PPPoE Session", "    Version: 1", "    Type: 1", "    Code: Session Data", "    " + raw_data_line(1)})},
    };
}

const int samples_added = add_samples("pppoe", pppoe_cases());
INSTANTIATE_TEST_SUITE_P(Pppoe, DecodedFrames, testing::ValuesIn(pppoe_cases()), case_name());

}  // namespace
