// ICP: the header and its options, and the URLs and objects of queries and replies, cut at the
// captured bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"

namespace {

std::vector<uint8_t> icp_udp(const std::vector<uint8_t> &message)
{
    return ipv4_frame(17, udp_header(3130, 3130, message.size()) + message);
}

std::vector<uint8_t> text(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// The header of an opcode with request number 7, the options and their data; sender 192.0.2.1.
std::vector<uint8_t> icp_header(const char *opcode, const char *options, const char *option_data)
{
    return hex(opcode) + hex("02 0000 00000007") + hex(options) + hex(option_data) + hex("c0000201");
}

const std::string url = "http://example.org/";

std::vector<tree_case> icp_cases()
{
    return {
        {"Query",
         icp_udp(icp_header("01", "00000000", "00000000") + hex("c0000202") + text(url) + hex("00")),
         "ICP",
         "opc: ICP_QUERY(1), Req Nr: 7",
         lines({"Internet Cache Protocol",
                "    Opcode:0x1 (ICP_QUERY)",
                "    Version: 0x2 (2)",
                "    Length: 0x00 (0)",
                "    Request Number: 0x0007 (7)",
                "    Sender Host IP address 192.0.2.1",
                "    Payload",
                "        Requester Host Address 192.0.2.2",
                "        URL: http://example.org/"})},
        {"QueryWithBothFlags",
         icp_udp(icp_header("01", "c0000000", "00000000") + hex("c0000202") + text(url) + hex("00")),
         "ICP",
         "opc: ICP_QUERY(1), Req Nr: 7",
         lines({"    Request Number: 0x0007 (7)",
                "    option: ICP_FLAG_HIT_OBJ",
                "    option:ICP_FLAG_SRC_RTT",
                "    Sender Host IP address 192.0.2.1",
                "    Payload",
                "        Requester Host Address 192.0.2.2",
                "        URL: http://example.org/"})},
        {"HitWithRoundTripTime",
         icp_udp(icp_header("02", "40000000", "0000002a") + text(url) + hex("00")),
         "ICP",
         "opc: ICP_HIT(2), Req Nr: 7",
         lines({"    option: ICP_FLAG_SCR_RTT RTT=42",
                "    Sender Host IP address 192.0.2.1",
                "    Payload",
                "        URL: http://example.org/"})},
        {"HitWithObject",
         icp_udp(icp_header("17", "00000000", "00000000") + text(url) + hex("00 0003 414243")),
         "ICP",
         "opc: ICP_HIT_OBJ(23), Req Nr: 7",
         lines({"    Payload", "        URL: http://example.org/", "        object length: 3", "        object data"})},
        {"HitWithObjectFragmented",
         icp_udp(icp_header("17", "00000000", "00000000") + text(url) + hex("00 0064 414243")),
         "ICP",
         "opc: ICP_HIT_OBJ(23), Req Nr: 7",
         lines({"        object length: 100",
                "        object data",
                "        Packet is fragmented, rest of object is in next udp packet"})},
        {"UnknownOpcodeHasNoPayloadLines",
         icp_udp(icp_header("63", "00000000", "00000000") + text(url)),
         "ICP",
         "opc: UNKNOWN OPCODE(99), Req Nr: 7",
         lines({"    Sender Host IP address 192.0.2.1", "    Payload"})},
        // A query cut before its requester's address.
        {"QueryCutBeforeTheRequester",
         icp_udp(icp_header("01", "00000000", "00000000") + hex("c000")),
         "ICP",
         "opc: ICP_QUERY(1), Req Nr: 7",
         lines({"    Payload", "        " + raw_data_line(2)})},
        {"ShortHeader",
         icp_udp(hex("01 02 0000 00000007 00000000 000000")),
         "UDP",
         "Source port: 3130  Destination port: 3130",
         lines({raw_data_line(15)})},
    };
}

const int samples_added = add_samples("icp", icp_cases());

INSTANTIATE_TEST_SUITE_P(Icp, DecodedFrames, testing::ValuesIn(icp_cases()), case_name());

// A URL of 700 characters is taken for its first 599 (and one byte more); its label shows what fits.
TEST(Icp, LongUrlIsCut)
{
    decode_frame(icp_udp(icp_header("03", "00000000", "00000000") + std::vector<uint8_t>(700, 'u') + hex("00")));
    std::vector<const field_info *> texts = last_fields("text");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back()->length, 600);
    EXPECT_EQ(std::string(texts.back()->label).rfind("URL: uuuu", 0), 0u);
}

// The frame says it is longer than what was captured: the URL ends at the captured bytes.
TEST(Icp, UrlEndsAtTheCapturedBytes)
{
    std::vector<uint8_t> frame = icp_udp(icp_header("03", "00000000", "00000000") + text(url) + hex("00"));
    frame.resize(frame.size() - 5);
    decoded_frame out = decode_frame(frame, KVN_ENCAP_ETHER, static_cast<uint32_t>(frame.size() + 5));
    EXPECT_NE(out.tree.find("        URL: http://example.\n"), std::string::npos) << out.tree;
}

}  // namespace
