// DDTP: the header, the plain-text messages by type, and messages cut short.
#include <gtest/gtest.h>

#include <vector>

#include "decoder-harness.h"

namespace {

std::vector<uint8_t> ddtp_udp(const std::vector<uint8_t> &message)
{
    return ipv4_frame(17, udp_header(1024, 58800, message.size()) + message);
}

// Version 5, plain text, host id 77.
const std::vector<uint8_t> plain_header = hex("00000002 00000001 0000004d");

std::vector<tree_case> ddtp_cases()
{
    return {
        {"UpdateQuery",
         ddtp_udp(plain_header + hex("00000001 00000000 0a000001")),
         "DDTP",
         "Update Query",
         lines({"Dynamic DNS Tools Protocol",
                "    Version: 5 (2)",
                "    Encryption: Plain text (1)",
                "    Hostid: 77",
                "    Message type: Update Query (1)",
                "    Opcode: Mark online (0)",
                "    IP addres: 10.0.0.1 (10.0.0.1)"})},
        {"UpdateReply",
         ddtp_udp(plain_header + hex("00000002 00000002")),
         "DDTP",
         "Update Reply",
         lines({"    Message type: Update Reply (2)", "    Status: Invalid password (2)"})},
        {"AliveReply",
         ddtp_udp(plain_header + hex("00000004 00000007")),
         "DDTP",
         "Alive Reply",
         lines({"    Message type: Alive Reply (4)", "    Dummy : 7"})},
        {"MessageError", ddtp_udp(plain_header + hex("00000000")), "DDTP", "Message Error", ""},
        {"UnknownType",
         ddtp_udp(plain_header + hex("00000009 00000000")),
         "DDTP",
         "Unknwon type",
         lines({"    Message type: Unknown (9)", "    Unknown type : 9"})},
        // Encrypted: the header only, and no message type in the Info column.
        {"Encrypted",
         ddtp_udp(hex("00000001 00000002 0000004d 00000001 00000000")),
         "DDTP",
         "Source port: 1024  Destination port: 58800",
         lines({"Dynamic DNS Tools Protocol", "    Version: 4 (1)", "    Encryption: Blowfish (2)", "    Hostid: 77"})},
        // Cut after the opcode: the missing address's place to the end of the captured bytes.
        {"QueryCutAfterTheOpcode",
         ddtp_udp(plain_header + hex("00000001 00000001 0a00")),
         "DDTP",
         "Update Query",
         lines({"    Opcode: Mark offline (1)", "    Frame too short"})},
        {"HeaderCutShort",
         ddtp_udp(hex("00000002 0000")),
         "DDTP",
         "Source port: 1024  Destination port: 58800",
         lines({"Dynamic DNS Tools Protocol", "    Version: 5 (2)", "    Frame too short"})},
    };
}

const int samples_added = add_samples("ddtp", ddtp_cases());

INSTANTIATE_TEST_SUITE_P(Ddtp, DecodedFrames, testing::ValuesIn(ddtp_cases()), case_name());

TEST(Ddtp, FrameTooShortCoversTheRestOfTheCapture)
{
    decode_frame(ddtp_udp(plain_header + hex("00000001 00000001 0a00")));
    std::vector<const field_info *> texts = last_fields("text");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back()->length, 2);
}

}  // namespace
