// Yahoo Messenger: pager packets found on port 5050 by their signature, and the payloads left to
// others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"

namespace {

std::vector<uint8_t> on_tcp(uint16_t src_port, uint16_t dst_port, const std::vector<uint8_t> &payload)
{
    tcp_segment_fields fields;
    fields.src_port = src_port;
    fields.dst_port = dst_port;
    fields.flags = 0x18;  // PSH, ACK
    return ipv4_frame(6, tcp_header(fields) + payload);
}

std::vector<uint8_t> padded(const std::string &s, size_t size)
{
    std::vector<uint8_t> out(s.begin(), s.end());
    out.resize(size, 0);
    return out;
}

// The 104-byte header: signature, length 5, the service, connection id, magic id, unknown, message
// type 1 and the two nick names; then the content.
std::vector<uint8_t> pager(const char *signature, const char *service_le, const std::string &content)
{
    return padded(signature, 8) + hex("05000000") + hex(service_le) + hex("efbeadde 78563412 00000000 01000000") +
           padded("alice", 36) + padded("alice_work", 36) + std::vector<uint8_t>(content.begin(), content.end());
}

const std::string after_tcp = "Yahoo Messenger Protocol";

std::vector<tree_case> yhoo_cases()
{
    return {
        {"MessageResponse",
         on_tcp(5050, 1030, pager("YHOO", "06000000", "hello")),
         "YHOO",
         "Response: Message",
         lines({"Yahoo Messenger Protocol",
                "    Version: YHOO",
                "    Packet Length: 5",
                "    Service Type: Message (6)",
                "    Connection ID: 0xdeadbeef",
                "    Magic ID: 0x12345678",
                "    Unknown 1: 0x00000000",
                "    Message Type: Normal (1)",
                "    Real Nick (nick1): alice",
                "    Active Nick (nick2): alice_work",
                "    Content: hello"})},
        {"LogonRequest", on_tcp(1030, 5050, pager("YPNS", "01000000", "x")), "YHOO", "Request: Pager Logon", ""},
        {"UnknownService",
         on_tcp(1030, 5050, pager("YPNS", "99000000", "x")),
         "YHOO",
         "Request: Unknown Service: 153",
         lines({"    Service Type: Unknown (153)",
                "    Connection ID: 0xdeadbeef",
                "    Magic ID: 0x12345678",
                "    Unknown 1: 0x00000000",
                "    Message Type: Normal (1)",
                "    Real Nick (nick1): alice",
                "    Active Nick (nick2): alice_work",
                "    Content: x"})},
        // A nick of all 36 bytes has no NUL: it ends at its field.
        {"NickWithoutNul",
         on_tcp(1030,
                5050,
                padded("YPNS", 8) + hex("05000000 06000000 00000000 00000000 00000000 01000000") +
                    std::vector<uint8_t>(36, 'n') + padded("b", 36) + hex("41")),
         "YHOO",
         "Request: Message",
         lines({"    Real Nick (nick1): " + std::string(36, 'n'), "    Active Nick (nick2): b", "    Content: A"})},
    };
}

const int samples_added = add_samples("yhoo", yhoo_cases());

INSTANTIATE_TEST_SUITE_P(Yhoo, DecodedFrames, testing::ValuesIn(yhoo_cases()), case_name());

// Payloads the heuristic does not take show as TCP leaves them: only the header alone, another
// signature, or another port.
TEST(Yhoo, LeavesWhatIsNotAPagerPacket)
{
    struct refused {
        const char *why;
        std::vector<uint8_t> frame;
    };
    std::vector<uint8_t> header_only = pager("YHOO", "06000000", "");
    ASSERT_EQ(header_only.size(), 104u);
    const refused cases[] = {
        {"only the header", on_tcp(5050, 1030, header_only)},
        {"another signature", on_tcp(5050, 1030, pager("XHOO", "06000000", "hello"))},
        {"another port", on_tcp(1030, 80, pager("YPNS", "06000000", "hello"))},
    };
    for (const refused &c : cases) {
        decoded_frame out = decode_frame(c.frame);
        EXPECT_EQ(out.tree.find(after_tcp), std::string::npos) << c.why;
        EXPECT_NE(out.protocol, "YHOO") << c.why;
    }
}

}  // namespace
