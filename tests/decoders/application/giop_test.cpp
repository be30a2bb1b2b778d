// GIOP: 1.0 and 1.1 messages found in TCP segments, in the byte order each declares, their service
// contexts and fixed fields, and messages that are cut, too new, or followed by more.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"

namespace {

std::vector<uint8_t> on_tcp(const std::vector<uint8_t> &payload, uint16_t dst_port = 3000)
{
    tcp_segment_fields fields;
    fields.src_port = 2000;
    fields.dst_port = dst_port;
    fields.flags = 0x18;  // PSH, ACK
    return ipv4_frame(6, tcp_header(fields) + payload);
}

std::vector<uint8_t> be32(uint32_t v)
{
    return {static_cast<uint8_t>(v >> 24),
            static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}

// A big-endian GIOP 1.0 message of the type with its body.
std::vector<uint8_t> giop10(uint8_t type, const std::vector<uint8_t> &body)
{
    return hex("47494f50 0100 00") + std::vector<uint8_t>{type} + be32(static_cast<uint32_t>(body.size())) + body;
}

// A request body: one service context of 5 bytes (3 of padding), request 7 expecting a response,
// object key "key", operation "op1".
const std::vector<uint8_t> request_body = hex(
    "00000001 00000001 00000005 0102030405 000000 00000007 01 000000 00000003 6b6579 00 00000004 6f703100");

std::vector<tree_case> giop_cases()
{
    const std::vector<uint8_t> key70(70, 'k');
    return {
        {"BigEndianRequest",
         on_tcp(giop10(0, request_body)),
         "GIOP",
         "Request two-way 7: op1",
         lines({"General Inter-ORB Protocol",
                "    Magic number: GIOP",
                "    Version: 1.0",
                "    Byte ordering: big endian",
                "    Message type: Request",
                "    Message size: 44",
                "    Context id: 1",
                "    Sequence length: 5",
                "    Sequence data: <not shown>",
                "    Request id: 7",
                "    Response expected: 1",
                "    Object key length: 3",
                "    Object key: \"key\"",
                "    Operation length: 4",
                "    Operation: op1",
                "    Requesting principal: <not shown>"})},
        // Every number of a 1.1 message with flag 0x01 is little-endian; there are 3 reserved bytes.
        {"LittleEndianRequest",
         on_tcp(hex("47494f50 0101 01 00 21000000 00000000 09000000 00 000000 03000000 6b6579 00 05000000 70696e6700 "
                    "00000000")),
         "GIOP",
         "Request one-way 9: ping",
         lines({"General Inter-ORB Protocol",
                "    Magic number: GIOP",
                "    Version: 1.1",
                "    Flags: 0x01 (little)",
                "    Message type: Request",
                "    Message size: 33",
                "    Request id: 9",
                "    Response expected: 0",
                "    Reserved",
                "    Object key length: 3",
                "    Object key: \"key\"",
                "    Operation length: 5",
                "    Operation: ping",
                "    Requesting principal: <not shown>"})},
        {"FragmentFlag",
         on_tcp(hex("47494f50 0101 03 07 00000000")),
         "GIOP",
         "Fragment",
         lines({"    Flags: 0x03 (little fragment)", "    Message type: Fragment", "    Message size: 0"})},
        // A long key shows its first 61 bytes.
        {"LongObjectKey",
         on_tcp(giop10(3, be32(4) + be32(70) + key70)),
         "GIOP",
         "LocateRequest 4",
         lines({"    Request id: 4", "    Object key length: 70", "    Object key: \"" + std::string(61, 'k') + "\""})},
        {"SystemException",
         on_tcp(giop10(1, be32(0) + be32(5) + be32(2) + be32(4) + hex("49444c00") + be32(3) + be32(1))),
         "GIOP",
         "Reply 5: system exception",
         lines({"    Request id: 5",
                "    Reply status: system exception",
                "    Exception length: 4",
                "    Exception id: IDL",
                "    Minor code value: 3",
                "    Completion Status: 1"})},
        {"UserException",
         on_tcp(giop10(1, be32(0) + be32(6) + be32(1) + be32(2) + hex("4500") + be32(3) + hex("6d6d00"))),
         "GIOP",
         "Reply 6: user exception",
         lines({"    Reply status: user exception",
                "    Exception length: 2",
                "    Exception id: E",
                "    Exception member length: 3",
                "    Exception member: mm"})},
        {"ReplyBody",
         on_tcp(giop10(1, be32(0) + be32(8) + be32(0) + hex("cafe"))),
         "GIOP",
         "Reply 8: no exception",
         lines({"    Reply status: no exception", "    Reply body: <not shown>"})},
        {"LocateReplyForward",
         on_tcp(giop10(4, be32(4) + be32(2) + hex("0102"))),
         "GIOP",
         "LocateReply 4: Object forward",
         lines({"    Request id: 4", "    Locate status: 2", "    Locate reply body: <not shown>"})},
        {"CancelRequest", on_tcp(giop10(2, be32(11))), "GIOP", "CancelRequest 11", lines({"    Request id: 11"})},
        // An operation length past the message sends the rest to the data decoder.
        {"OperationLengthPastTheMessage",
         on_tcp(giop10(0, hex("00000000 00000007 01 000000 00000000 000000ff 6f70"))),
         "GIOP",
         "2000 > 3000 [PSH, ACK] Seq=1000 Ack=0 Win=8192 Len=34",
         ""},
        // A service-context count larger than the contexts held: the walk ends with the message.
        {"ContextCountPastTheMessage",
         on_tcp(giop10(0, hex("7fffffff 00000001 00000000"))),
         "GIOP",
         "2000 > 3000 [PSH, ACK] Seq=1000 Ack=0 Win=8192 Len=24",
         lines({"    Context id: 1", "    Sequence length: 0", "    Sequence data: <not shown>"})},
        // The message runs past the captured bytes: its header, then raw data.
        {"SizePastTheCapture",
         on_tcp(hex("47494f50 0100 00 05 00000010 0102")),
         "GIOP",
         "2000 > 3000 [PSH, ACK] Seq=1000 Ack=0 Win=8192 Len=14",
         lines({"    Message size: 16", "    " + raw_data_line(2)})},
        // Two messages in one segment: the second is raw data.
        {"TwoMessagesInOneSegment",
         on_tcp(giop10(5, {}) + giop10(5, {})),
         "GIOP",
         "CloseConnection",
         lines({"    Message type: CloseConnection", "    Message size: 0", raw_data_line(12)})},
        // Version 1.2 is taken and shown as raw data.
        {"VersionOneTwo",
         on_tcp(hex("47494f50 0102 00 00 00000000")),
         "TCP",
         "2000 > 3000 [PSH, ACK] Seq=1000 Ack=0 Win=8192 Len=12",
         lines({raw_data_line(12)})},
    };
}

const int samples_added = add_samples("giop", giop_cases());

INSTANTIATE_TEST_SUITE_P(Giop, DecodedFrames, testing::ValuesIn(giop_cases()), case_name());

// The heuristic comes after the port table, and before Yahoo Messenger on its port.
TEST(Giop, PortTableFirstThenBeforeYahoo)
{
    EXPECT_EQ(decode_frame(on_tcp(giop10(5, {}), 554)).protocol, "RTSP");
    EXPECT_EQ(decode_frame(on_tcp(giop10(5, {}), 5050)).protocol, "GIOP");
    EXPECT_EQ(decode_frame(on_tcp(hex("47494f51 0100 00 05 00000000"))).protocol, "TCP");
}

}  // namespace
