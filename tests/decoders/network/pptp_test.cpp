// PPTP control messages on TCP port 1723: the header, the bodies by control type and their name
// tables, text fields, unknown types and messages cut short.
#include <gtest/gtest.h>

#include <cstring>

#include "decoder-harness.h"

namespace {

std::vector<uint8_t> pptp_frame(const std::vector<uint8_t> &message)
{
    tcp_segment_fields tcp;
    tcp.dst_port = 1723;
    tcp.flags = 0x18;  // PSH, ACK
    return ipv4_frame(6, tcp_header(tcp) + message);
}

// A control message: the header with its length and the magic cookie, then the body.
std::vector<uint8_t> message(uint16_t control_type, const std::vector<uint8_t> &body, uint16_t message_type = 1)
{
    size_t length = 12 + body.size();
    return std::vector<uint8_t>{static_cast<uint8_t>(length >> 8),
                                static_cast<uint8_t>(length),
                                static_cast<uint8_t>(message_type >> 8),
                                static_cast<uint8_t>(message_type)} +
           hex("1a2b3c4d") +
           std::vector<uint8_t>{static_cast<uint8_t>(control_type >> 8), static_cast<uint8_t>(control_type)} +
           hex("0000") + body;
}

// A text field of width bytes: the text, then NULs.
std::vector<uint8_t> text(const char *s, size_t width)
{
    std::vector<uint8_t> field(s, s + std::strlen(s));
    field.resize(width, 0);
    return field;
}

std::vector<uint8_t> first_bytes(std::vector<uint8_t> bytes, size_t n)
{
    bytes.resize(n);
    return bytes;
}

std::string header_lines(int length, const char *control_type, const char *message_type = "CONTROL-MESSAGE (1)")
{
    return lines({"PPTP Control Channel",
                  "    Length: " + std::to_string(length),
                  std::string("    Message type: ") + message_type,
                  "    Cookie: 0x1a2b3c4d",
                  std::string("    Control type: ") + control_type,
                  "    Reserved: 0"});
}

std::vector<uint8_t> start_request(const char *framing, const char *bearer, const std::vector<uint8_t> &host)
{
    return hex("0100 0000") + hex(framing) + hex(bearer) + hex("0001 0002") + host + text("linux", 64);
}

std::vector<tree_case> pptp_cases()
{
    return {
        {"StartControlRequest",
         pptp_frame(message(1, start_request("00000001", "00000003", text("local", 64)))),
         "PPTP",
         "START-CONTROL-REQUEST",
         header_lines(156, "START-CONTROL-REQUEST (1)") + lines({"    Protocol version: 1.0",
                                                                 "    Reserved: 0",
                                                                 "    Framing capabilities: ASYNCHRONOUS (1)",
                                                                 "    Bearer capabilities: EITHER (3)",
                                                                 "    Maximum channels: 1",
                                                                 "    Firmware revision: 2",
                                                                 "    Hostname: local",
                                                                 "    Vendor: linux"})},
        // A name filling its field shows every byte of it and nothing after.
        {"HostNameFillsItsField",
         pptp_frame(message(1, start_request("00000003", "00000004", filler(64, 'h')))),
         "PPTP",
         "START-CONTROL-REQUEST",
         header_lines(156, "START-CONTROL-REQUEST (1)") + lines({"    Protocol version: 1.0",
                                                                 "    Reserved: 0",
                                                                 "    Framing capabilities: EITHER (3)",
                                                                 "    Bearer capabilities: UNKNOWN-BEARER-TYPE (4)",
                                                                 "    Maximum channels: 1",
                                                                 "    Firmware revision: 2",
                                                                 "    Hostname: " + std::string(64, 'h'),
                                                                 "    Vendor: linux"})},
        {"StartControlReply",
         pptp_frame(message(2, hex("0100 01 00 00000004 00000000 0000 0001") + text("srv", 64) + text("", 64))),
         "PPTP",
         "START-CONTROL-REPLY",
         header_lines(156, "START-CONTROL-REPLY (2)") + lines({"    Protocol version: 1.0",
                                                               "    Result: SUCCESS (1)",
                                                               "    Error: NONE (0)",
                                                               "    Framing capabilities: UNKNOWN-FRAMING-TYPE (4)",
                                                               "    Bearer capabilities: UNKNOWN-BEARER-TYPE (0)",
                                                               "    Maximum channels: 0",
                                                               "    Firmware revision: 1",
                                                               "    Hostname: srv",
                                                               "    Vendor: "})},
        {"StopControlRequest",
         pptp_frame(message(3, hex("02 00 0000"))),
         "PPTP",
         "STOP-CONTROL-REQUEST",
         header_lines(16, "STOP-CONTROL-REQUEST (3)") +
             lines({"    Reason: STOP-PROTOCOL (2)", "    Reserved: 0", "    Reserved: 0"})},
        {"StopControlReply",
         pptp_frame(message(4, hex("03 07 0000"))),
         "PPTP",
         "STOP-CONTROL-REPLY",
         header_lines(16, "STOP-CONTROL-REPLY (4)") +
             lines(
                 {"    Result: UNKNOWN-STOPRESULT-TYPE (3)", "    Error: UNKNOWN-ERROR-TYPE (7)", "    Reserved: 0"})},
        // Only the first message of a segment is decoded.
        {"EchoRequestThenAnother",
         pptp_frame(message(5, hex("00000009")) + message(5, hex("0000000a"))),
         "PPTP",
         "ECHO-REQUEST",
         header_lines(16, "ECHO-REQUEST (5)") + lines({"    Identifier: 9"})},
        {"EchoReply",
         pptp_frame(message(6, hex("00000009 01 06 0000"))),
         "PPTP",
         "ECHO-REPLY",
         header_lines(20, "ECHO-REPLY (6)") +
             lines({"    Identifier: 9", "    Result: SUCCESS (1)", "    Error: PAC-ERROR (6)", "    Reserved: 0"})},
        {"OutgoingCallRequest",
         pptp_frame(message(7,
                            hex("0005 0001 0000012c 05f5e100 00000001 00000002 0040 0000 0003 0000") + text("555", 64) +
                                text("", 64))),
         "PPTP",
         "OUTGOING-CALL-REQUEST",
         header_lines(168, "OUTGOING-CALL-REQUEST (7)") + lines({"    Call ID: 5",
                                                                 "    Call Serial Number: 1",
                                                                 "    Minimum BPS: 300",
                                                                 "    Maximum BPS: 100000000",
                                                                 "    Bearer capabilities: ANALOG (1)",
                                                                 "    Framing capabilities: SYNCHRONOUS (2)",
                                                                 "    Receive window size: 64",
                                                                 "    Processing delay: 0",
                                                                 "    Phone number length: 3",
                                                                 "    Reserved: 0",
                                                                 "    Phone number: 555",
                                                                 "    Subaddress: "})},
        {"OutgoingCallReply",
         pptp_frame(message(8, hex("0007 0005 01 00 0000 05f5e100 0040 0000 00000000"))),
         "PPTP",
         "OUTGOING-CALL-REPLY",
         header_lines(32, "OUTGOING-CALL-REPLY (8)") + lines({"    Call ID: 7",
                                                              "    Peer's call ID: 5",
                                                              "    Result: CONNECTED (1)",
                                                              "    Error: NONE (0)",
                                                              "    Cause code: 0",
                                                              "    Connect speed: 100000000",
                                                              "    Receive window size: 64",
                                                              "    Processing delay: 0",
                                                              "    Physical channel ID: 0"})},
        {"IncomingCallRequest",
         pptp_frame(message(
             9, hex("0003 0002 00000002 00000011 0002 0003") + text("12", 64) + text("345", 64) + text("", 64))),
         "PPTP",
         "INCOMING-CALL-REQUEST",
         header_lines(220, "INCOMING-CALL-REQUEST (9)") + lines({"    Call ID: 3",
                                                                 "    Call serial number: 2",
                                                                 "    Bearer capabilities: DIGITAL (2)",
                                                                 "    Physical channel ID: 17",
                                                                 "    Dialed number length: 2",
                                                                 "    Dialing number length: 3",
                                                                 "    Dialed number: 12",
                                                                 "    Dialing number: 345",
                                                                 "    Subaddress: "})},
        {"IncomingCallReplyReserved",
         pptp_frame(message(10, hex("0003 0004 03 00 0010 0000 0001"))),
         "PPTP",
         "INCOMING-CALL-REPLY",
         header_lines(24, "INCOMING-CALL-REPLY (10)") + lines({"    Call ID: 3",
                                                               "    Peer's call ID: 4",
                                                               "    Result: DO-NOT-ACCEPT (3)",
                                                               "    Error: NONE (0)",
                                                               "    Receive window size: 16",
                                                               "    Processing delay: 0",
                                                               "    Reserved: 1"})},
        {"IncomingCallConnected",
         pptp_frame(message(11, hex("0004 0000 0000fa00 0010 0000 00000003"))),
         "PPTP",
         "INCOMING-CALL-CONNECTED",
         header_lines(28, "INCOMING-CALL-CONNECTED (11)") + lines({"    Peer's call ID: 4",
                                                                   "    Reserved: 0",
                                                                   "    Connect speed: 64000",
                                                                   "    Receive window size: 16",
                                                                   "    Processing delay: 0",
                                                                   "    Framing capabilities: EITHER (3)"})},
        {"ClearCallRequest",
         pptp_frame(message(12, hex("0003 0000"))),
         "PPTP",
         "CLEAR-CALL-REQUEST",
         header_lines(16, "CLEAR-CALL-REQUEST (12)") + lines({"    Call ID: 3", "    Reserved: 0"})},
        {"DisconnectNotify",
         pptp_frame(message(13, hex("0003 04 00 0000 0000") + text("done", 128))),
         "PPTP",
         "DISCONNECT-NOTIFY",
         header_lines(148, "DISCONNECT-NOTIFY (13)") + lines({"    Call ID: 3",
                                                              "    Result: REQUEST (4)",
                                                              "    Error: NONE (0)",
                                                              "    Cause code: 0",
                                                              "    Reserved: 0",
                                                              "    Call statistics: done"})},
        {"ErrorNotify",
         pptp_frame(message(14, hex("0004 0000 00000001 00000002 00000003 00000004 00000005 00000006"))),
         "PPTP",
         "ERROR-NOTIFY",
         header_lines(40, "ERROR-NOTIFY (14)") + lines({"    Peer's call ID: 4",
                                                        "    Reserved: 0",
                                                        "    CRC errors: 1",
                                                        "    Framing errors: 2",
                                                        "    Hardware overruns: 3",
                                                        "    Buffer overruns: 4",
                                                        "    Time-out errors: 5",
                                                        "    Alignment errors: 6"})},
        {"SetLink",
         pptp_frame(message(15, hex("0004 0000 ffffffff 000a0000"))),
         "PPTP",
         "SET-LINK",
         header_lines(24, "SET-LINK (15)") +
             lines(
                 {"    Peer's call ID: 4", "    Reserved: 0", "    Send ACCM: 0xffffffff", "    Recv ACCM: 0x0a0000"})},
        {"ControlTypeZeroBodyIsData",
         pptp_frame(message(0, hex("01020304"))),
         "PPTP",
         "UNKNOWN-CONTROL-TYPE",
         header_lines(16, "UNKNOWN-CONTROL-TYPE (0)") + lines({"    " + raw_data_line(4)})},
        {"ControlTypeSixteenBodyIsData",
         pptp_frame(message(16, hex("01020304"))),
         "PPTP",
         "UNKNOWN-CONTROL-TYPE",
         header_lines(16, "UNKNOWN-CONTROL-TYPE (16)") + lines({"    " + raw_data_line(4)})},
        {"MessageTypeThree",
         pptp_frame(message(12, hex("0003 0000"), 3)),
         "PPTP",
         "CLEAR-CALL-REQUEST",
         header_lines(16, "CLEAR-CALL-REQUEST (12)", "UNKNOWN-MESSAGES-TYPE (3)") +
             lines({"    Call ID: 3", "    Reserved: 0"})},
        {"MessageTypeZero",
         pptp_frame(message(12, hex("0003 0000"), 0)),
         "PPTP",
         "CLEAR-CALL-REQUEST",
         header_lines(16, "CLEAR-CALL-REQUEST (12)", "UNKNOWN-MESSAGE-TYPE (0)") +
             lines({"    Call ID: 3", "    Reserved: 0"})},
        // A body cut short shows its whole fields and the rest as data.
        {"BodyCutInsideTheHostName",
         pptp_frame(first_bytes(message(1, start_request("00000001", "00000003", text("local", 64))), 12 + 16 + 10)),
         "PPTP",
         "START-CONTROL-REQUEST",
         header_lines(156, "START-CONTROL-REQUEST (1)") + lines({"    Protocol version: 1.0",
                                                                 "    Reserved: 0",
                                                                 "    Framing capabilities: ASYNCHRONOUS (1)",
                                                                 "    Bearer capabilities: EITHER (3)",
                                                                 "    Maximum channels: 1",
                                                                 "    Firmware revision: 2",
                                                                 "    " + raw_data_line(10)})},
        {"HeaderCutShort",
         pptp_frame(hex("0010 0001 1a2b")),
         "PPTP",
         "1025 > 1723 [PSH, ACK] Seq=1000 Ack=0 Win=8192 Len=6",
         lines({"PPTP Control Channel",
                "    Length: 16",
                "    Message type: CONTROL-MESSAGE (1)",
                "    " + raw_data_line(2)})},
    };
}

const int samples_added = add_samples("pptp", pptp_cases());
INSTANTIATE_TEST_SUITE_P(Pptp, DecodedFrames, testing::ValuesIn(pptp_cases()), case_name());

}  // namespace
