// L2TP on UDP port 1701: the header forms, zero-length bodies, every AVP value line, hidden AVPs,
// AVP lengths that cannot be right, long texts, and data messages through PPP.
#include <gtest/gtest.h>

#include <string>

#include "decoder-harness.h"

namespace {

std::vector<uint8_t> l2tp_frame(const std::vector<uint8_t> &message)
{
    return ipv4_frame(17, udp_header(1701, 1701, message.size()) + message);
}

std::vector<uint8_t> be16(size_t v)
{
    return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

std::vector<uint8_t> text(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

constexpr uint16_t MANDATORY = 0x8000;
constexpr uint16_t HIDDEN = 0x4000;

// An AVP of vendor 0 with its length in the flags word.
std::vector<uint8_t> avp(uint16_t flags, uint16_t type, const std::vector<uint8_t> &value)
{
    return be16(flags | (6 + value.size())) + hex("0000") + be16(type) + value;
}

// A control message with the length and sequence bits, tunnel 0 and session 0, Ns 0 and Nr 0.
std::vector<uint8_t> control(const std::vector<uint8_t> &avps)
{
    return hex("c802") + be16(12 + avps.size()) + hex("0000 0000 0000 0000") + avps;
}

std::string header_lines(size_t length, const char *ids = "Tunnel Id=0 Session Id=0", const char *ns_nr = "0 Nr: 0")
{
    return lines({"L2TP Protocol",
                  std::string("    Packet Type: Control Message ") + ids,
                  "    Length: " + std::to_string(length) + " ",
                  std::string("    Ns: ") + ns_nr + " "});
}

// The header lines of one AVP, with its name as the table has it.
std::string avp_lines(const char *name, int length, bool mandatory = true, bool hidden = false)
{
    return lines({std::string("    AVP Type  ") + name + "  ",
                  mandatory ? "         Mandatory:True" : "         Mandatory:False",
                  hidden ? "         Hidden:True" : "         Hidden:False",
                  "         Length:" + std::to_string(length)});
}

std::vector<uint8_t> message_type(uint16_t type)
{
    return avp(MANDATORY, 0, be16(type));
}

std::vector<tree_case> l2tp_cases()
{
    std::vector<uint8_t> sccrq_avps = message_type(1) + avp(MANDATORY, 2, hex("0100")) +
                                      avp(MANDATORY, 3, hex("00000003")) + avp(MANDATORY, 4, hex("00000001")) +
                                      avp(0, 5, hex("0102030405060708")) + avp(0, 6, hex("0690")) +
                                      avp(MANDATORY, 7, text("lac")) + avp(0, 8, text("xelerance.com")) +
                                      avp(MANDATORY, 9, hex("0001")) + avp(MANDATORY, 10, hex("0004"));
    std::vector<uint8_t> icrq_avps = message_type(10) + avp(MANDATORY, 14, hex("0007")) +
                                     avp(MANDATORY, 15, hex("00010002")) + avp(0, 16, hex("0000012c")) +
                                     avp(0, 17, hex("05f5e100")) + avp(0, 18, hex("00000001")) +
                                     avp(MANDATORY, 19, hex("00000001")) + avp(0, 21, text("555")) +
                                     avp(0, 22, text("666")) + avp(0, 23, text("7")) +
                                     avp(MANDATORY, 24, hex("0000fa00")) + avp(0, 25, hex("00000011")) +
                                     avp(0, 38, hex("0000fa00")) + avp(MANDATORY, 39, {});
    std::vector<uint8_t> label_avps = message_type(12) + avp(0, 11, hex("0102")) + avp(0, 12, hex("0001 00")) +
                                      avp(0, 13, hex("0102")) + avp(0, 20, hex("00")) + avp(0, 26, hex("01")) +
                                      avp(0, 27, hex("01")) + avp(0, 28, hex("01")) + avp(0, 29, hex("0002")) +
                                      avp(0, 29, hex("0007")) + avp(0, 30, text("u")) + avp(0, 31, hex("01")) +
                                      avp(0, 32, hex("0001")) + avp(0, 33, hex("01")) + avp(0, 34, filler(26)) +
                                      avp(0, 35, filler(10)) + avp(0, 36, hex("01")) + avp(0, 37, hex("01")) +
                                      avp(0, 40, hex("01"));
    std::vector<uint8_t> data_avps = avp(MANDATORY, 1, hex("0001")) + avp(MANDATORY, 1, hex("0002 0006 6162")) +
                                     avp(MANDATORY, 9, {}) + avp(MANDATORY, 10, hex("0004"));
    std::vector<uint8_t> long_texts = message_type(1) + avp(MANDATORY, 7, text(std::string(300, 'a'))) +
                                      avp(0, 8, text(std::string(250, 'b')));
    std::vector<uint8_t> lcp = hex("ff03 c021 0101 0004");
    return {
        {"ZeroLengthBody",
         l2tp_frame(hex("c802 000c 0102 0002 0003 0004")),
         "L2TP",
         "Control Message - ZLB      (tunnel id=258, session id=2)",
         header_lines(12, "Tunnel Id=258 Session Id=2", "3 Nr: 4") + lines({"    Zero Length Bit message"})},
        {"StartControlRequest",
         l2tp_frame(control(sccrq_avps)),
         "L2TP",
         "Control Message - SCCRQ    (tunnel id=0, session id=0)",
         header_lines(12 + sccrq_avps.size()) + avp_lines("Control Message ", 8) +
             lines({"         Control Message Type: (1)  Start_Control_Request       "}) +
             avp_lines("Protocol Version ", 8) + lines({"         Version: 1", "         Revision: 0"}) +
             avp_lines("Framing Capabilities ", 10) +
             lines({"         ASYNC FRAMING: True", "         SYNC FRAMING: True"}) +
             avp_lines("Bearer Capabilities  ", 10) +
             lines({"         Analog Access: True", "         Digital Access: False"}) +
             avp_lines("Tie Breaker ", 14, false) + lines({"         TIE_BREAKER 16909060 0x1020304"}) +
             avp_lines("Firmware Revision ", 8, false) + lines({"         Firmware Revision: 1680 0x690"}) +
             avp_lines("Host Name ", 9) + lines({"         Host Name: lac"}) + avp_lines("Vendor Name ", 19, false) +
             lines({"         Vendor Name: xelerance.com"}) + avp_lines("Assigned Tunnel ID ", 8) +
             lines({"         Tunnel ID: 1"}) + avp_lines("Receive Window Size ", 8) +
             lines({"         Receive Window Size: 4"})},
        {"IncomingCallRequest",
         l2tp_frame(control(icrq_avps)),
         "L2TP",
         "Control Message - ICRQ     (tunnel id=0, session id=0)",
         header_lines(12 + icrq_avps.size()) + avp_lines("Control Message ", 8) +
             lines({"         Control Message Type: (10)  Incoming_Call_Request       "}) +
             avp_lines("Assigned Session ", 8) + lines({"         Assigned Session: 7"}) +
             avp_lines("Call Serial Number ", 10) + lines({"         Call Serial Number: 65538"}) +
             avp_lines("Minimun BPS ", 10, false) + lines({"         Minimum BPS: "}) +
             avp_lines("Maximum bps ", 10, false) + lines({"         Maximum BPS "}) +
             avp_lines("Bearer Type ", 10, false) + lines({"         Bearer Type: "}) + avp_lines("Framing Type ", 10) +
             lines({"         Framing Type: "}) + avp_lines("Called Number ", 9, false) +
             lines({"         Called Number: 555"}) + avp_lines("Calling Number ", 9, false) +
             lines({"         Calling Number: 666"}) + avp_lines("Sub-Address ", 7, false) +
             lines({"         Sub-Address: 7"}) + avp_lines("Connect Speed ", 10) +
             lines({"         Connect Speed: "}) + avp_lines("Physical Channel ", 10, false) +
             lines({"         Physical Channel: "}) + avp_lines("RxConnect Speed ", 10, false) +
             lines({"         RX Connect Speed: "}) + avp_lines("Sequencing Required ", 6) +
             lines({"         Sequencing Required: "})},
        {"ValuesShownAsTheirNameOnly",
         l2tp_frame(control(label_avps)),
         "L2TP",
         "Control Message - ICCN     (tunnel id=0, session id=0)",
         header_lines(12 + label_avps.size()) + avp_lines("Control Message ", 8) +
             lines({"         Control Message Type: (12)  Incoming_Call_Connected     "}) +
             avp_lines("Challenge ", 8, false) + lines({"          CHAP Challenge: "}) +
             avp_lines("Cause Code ", 9, false) + lines({"         Cause Code: "}) +
             avp_lines("Challenge Response ", 8, false) + lines({"          CHAP Challenge Response: "}) +
             avp_lines("Unknown Message ", 7, false) + lines({"         Unknown Message: "}) +
             avp_lines("Initial Received lcP ", 7, false) + lines({"         Initial LCP Conf REQ: "}) +
             avp_lines("Last Send LCP CONFREQ ", 7, false) + lines({"         Last Sent LCP Conf REQ: "}) +
             avp_lines("Last Received LCP CONFREQ ", 7, false) + lines({"         Last Received LCP Conf REQ: "}) +
             avp_lines("Proxy Authen Type ", 8, false) + lines({"         Proxy Authen Type: PPP CHAP "}) +
             avp_lines("Proxy Authen Type ", 8, false) + lines({"         Proxy Authen Type: Unknown "}) +
             avp_lines("Proxy Authen Name ", 7, false) + lines({"         Proxy Authen Name: "}) +
             avp_lines("Proxy Authen Challenge ", 7, false) + lines({"         Proxy Authen Challenge: "}) +
             avp_lines("Proxy Authen ID ", 8, false) + lines({"         Paorx Authen ID: "}) +
             avp_lines("Proxy Authen Response ", 7, false) + lines({"         Proxy Authen Response: "}) +
             avp_lines("Call status AVPs ", 32, false) +
             lines({"          CRC Errors: ",
                    "          Framing Errors: ",
                    "          Hardware Overruns: ",
                    "          Buffer Overruns: ",
                    "          Time-out Errors: ",
                    "          Alignment Errors: "}) +
             avp_lines("ACCM ", 16, false) +
             lines({"         Reserve Quantity: ", "         Send ACCM: ", "         Recv ACCM: "}) +
             avp_lines("Unknown Message ", 7, false) + avp_lines("Private group ID ", 7, false) +
             lines({"         Private Group ID: "}) + avp_lines("Unknown", 7, false)},
        // Result codes by AVP length; a value the AVP is too short for is not read from the next one.
        {"ResultCodesAndShortValues",
         l2tp_frame(control(data_avps)),
         "L2TP",
         "Control Message (tunnel id=0, session id=0)",
         header_lines(12 + data_avps.size()) + avp_lines("Result-Error Code ", 8) + lines({"         Result code: 1"}) +
             avp_lines("Result-Error Code ", 12) +
             lines({"         Result code: 2", "         Error code: 6", "         Error Message: ab"}) +
             avp_lines("Assigned Tunnel ID ", 6) + avp_lines("Receive Window Size ", 8) +
             lines({"         Receive Window Size: 4"})},
        {"HiddenAvpShowsItsHeaderOnly",
         l2tp_frame(
             control(message_type(6) + avp(MANDATORY | HIDDEN, 9, hex("1234")) + avp(MANDATORY, 10, hex("0004")))),
         "L2TP",
         "Control Message - Hello    (tunnel id=0, session id=0)",
         header_lines(36) + avp_lines("Control Message ", 8) +
             lines({"         Control Message Type: (6)  Hello                       "}) +
             avp_lines("Assigned Tunnel ID ", 8, true, true) + avp_lines("Receive Window Size ", 8) +
             lines({"         Receive Window Size: 4"})},
        // Texts stop at 99 or 199 characters whatever the AVP holds.
        {"LongTextsAreCut",
         l2tp_frame(control(long_texts)),
         "L2TP",
         "Control Message - SCCRQ    (tunnel id=0, session id=0)",
         header_lines(12 + long_texts.size()) + avp_lines("Control Message ", 8) +
             lines({"         Control Message Type: (1)  Start_Control_Request       "}) +
             avp_lines("Host Name ", 306) + lines({"         Host Name: " + std::string(99, 'a')}) +
             avp_lines("Vendor Name ", 256, false) + lines({"         Vendor Name: " + std::string(199, 'b')})},
        {"AvpShorterThanItsHeaderEndsTheWalk",
         l2tp_frame(control(message_type(2) + hex("8003 0000 0000"))),
         "L2TP",
         "Control Message - SCCRP    (tunnel id=0, session id=0)",
         header_lines(26) + avp_lines("Control Message ", 8) +
             lines({"         Control Message Type: (2)  Start_Control_Reply         ", "    " + raw_data_line(6)})},
        {"AvpPastTheMessage",
         l2tp_frame(hex("c802 0016 0000 0000 0000 0000") + message_type(3) + hex("8010 0000 0007 6162")),
         "L2TP",
         "Control Message - SCCCN    (tunnel id=0, session id=0)",
         header_lines(22) + avp_lines("Control Message ", 8) +
             lines({"         Control Message Type: (3)  Start_Control_Connected     ", "    " + raw_data_line(2)})},
        {"AvpValueCutByTheCapture",
         l2tp_frame(hex("c802 0024 0000 0000 0000 0000") + message_type(1) + hex("8010 0000 0007 6162")),
         "L2TP",
         "Control Message - SCCRQ    (tunnel id=0, session id=0)",
         header_lines(36) + avp_lines("Control Message ", 8) +
             lines({"         Control Message Type: (1)  Start_Control_Request       "}) + avp_lines("Host Name ", 16) +
             lines({"        " + raw_data_line(2)})},
        // Without the length bit the message runs to the captured end; the AVPs follow Ns and Nr.
        {"ControlWithoutLength",
         l2tp_frame(hex("8802 0001 0002 0003 0004") + message_type(6)),
         "L2TP",
         "Control Message - Hello    (tunnel id=1, session id=2)",
         lines({"L2TP Protocol", "    Packet Type: Control Message Tunnel Id=1 Session Id=2", "    Ns: 3 Nr: 4 "}) +
             avp_lines("Control Message ", 8) +
             lines({"         Control Message Type: (6)  Hello                       "})},
        // Without the sequence bit the AVPs follow the session id.
        {"ControlWithoutSequenceNumbers",
         l2tp_frame(hex("c002 0010 0001 0002") + message_type(4)),
         "L2TP",
         "Control Message - StopCCN  (tunnel id=1, session id=2)",
         lines({"L2TP Protocol", "    Packet Type: Control Message Tunnel Id=1 Session Id=2", "    Length: 16 "}) +
             avp_lines("Control Message ", 8) +
             lines({"         Control Message Type: (4)  Stop_Control_Notification   "})},
        {"LengthShorterThanTheHeader",
         l2tp_frame(hex("c802 0004 0001 0002 0003 0004 aabb")),
         "L2TP",
         "Control Message (tunnel id=1, session id=2)",
         header_lines(4, "Tunnel Id=1 Session Id=2", "3 Nr: 4") + lines({"    " + raw_data_line(2)})},
        {"HeaderCutShort",
         l2tp_frame(hex("c802 00")),
         "L2TP",
         "Source port: 1701  Destination port: 1701",
         lines({"L2TP Protocol", "    " + raw_data_line(3)})},
        {"DataMessageThroughPpp",
         l2tp_frame(hex("0002 0001 0002") + lcp),
         "PPP",
         "LCP Configuration Request",
         lines({"L2TP Protocol",
                "    Packet Type: Data    Message Tunnel Id=1 Session Id=2",
                "    Data: ",
                "Point-to-Point Protocol",
                "    Address: ff",
                "    Control: 03",
                "    Protocol: Link Control Protocol (0xc021)",
                "Link Control Protocol",
                "    Code: Configuration Request (0x01)",
                "    Identifier: 0x01",
                "    Length: 4"})},
        {"DataMessageWithOffsetIsNotDecoded",
         l2tp_frame(hex("0202 0001 0002 0000") + lcp),
         "L2TP",
         "Data    Message            (tunnel id=1, session id=2)",
         lines({"L2TP Protocol", "    Packet Type: Data    Message Tunnel Id=1 Session Id=2", "    Data: "})},
    };
}

const int samples_added = add_samples("l2tp", l2tp_cases());
INSTANTIATE_TEST_SUITE_P(L2tp, DecodedFrames, testing::ValuesIn(l2tp_cases()), case_name());

}  // namespace
