// RSVP in IP: the common header and message types, every object class and C-type, the
// integrated-services and label-switching objects, the float texts, and objects that cannot be read.
#include <gtest/gtest.h>

#include <string>

#include "decoder-entries.h"
#include "decoder-harness.h"

namespace {

std::vector<uint8_t> be16(size_t v)
{
    return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

std::vector<uint8_t> text(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// An object of the class and C-type with its length in front.
std::vector<uint8_t> object(uint8_t class_number, uint8_t ctype, const std::vector<uint8_t> &body)
{
    return be16(4 + body.size()) + std::vector<uint8_t>{class_number, ctype} + body;
}

// A message of version 1 with send TTL 63 and the objects, its length counting them.
std::vector<uint8_t> message(uint8_t type, const std::vector<uint8_t> &objects)
{
    return std::vector<uint8_t>{0x10, type} + hex("1234 3f00") + be16(8 + objects.size()) + objects;
}

std::vector<uint8_t> rsvp_frame(const std::vector<uint8_t> &payload)
{
    return ipv4_frame(46, payload);
}

// The protocol line and the common header of a message of the type, as far as the message length.
std::string header_lines(const char *type_line, size_t length)
{
    return lines({"Resource ReserVation Protocol (RSVP)",
                  "    RSVP Header",
                  "        RSVP Version: 1",
                  "        Flags: 00",
                  std::string("        ") + type_line,
                  "        Message Checksum",
                  "        Sending TTL: 63",
                  "        Message length: " + std::to_string(length)});
}

// The first lines of an object: its class item, length and class number.
std::string object_lines(const char *item, size_t length, const char *class_line)
{
    return lines({std::string("    ") + item,
                  "        Length: " + std::to_string(length),
                  std::string("        ") + class_line});
}

const std::vector<uint8_t> session_ipv4 = object(1, 1, hex("0a000001 11 00 1388"));
const std::string session_ipv4_lines = object_lines("SESSION: 1", 12, "Class number: 1 - SESSION object") +
                                       lines({"        C-type: 1 - IPv4",
                                              "        Destination address: 10.0.0.1 (10.0.0.1)",
                                              "        Protocol: UDP (17)",
                                              "        Flags: 0",
                                              "        Port number: 5000"});

// A token-bucket TSpec parameter (id 127): rate 1000.0, size 0.5, peak +infinity, policed units 64
// and 1500.
const std::vector<uint8_t> token_bucket = hex("7f 00 0005 447a0000 3f000000 7f800000 00000040 000005dc");
std::string token_bucket_lines()
{
    return lines({"        Parameter 127 - Token bucket TSpec",
                  "        Parameter 127 flags: 0",
                  "        Parameter 127 data length: 5 words, not including header",
                  "        Token bucket rate: 1000",
                  "        Token bucket size: 0",
                  "        Peak data rate: 2147483647",
                  "        Minimum policed unit: 64",
                  "        Maximum policed unit: 1500"});
}

std::vector<tree_case> message_cases()
{
    std::vector<uint8_t> path = message(1,
                                        session_ipv4 + object(3, 1, hex("0a000002 00000007")) +
                                            object(5, 1, hex("00007530")) + object(11, 1, hex("0a000003 0000 0400")));
    std::vector<uint8_t> long_tail = message(45, object(1, 1, hex("0a000001 11 00 1388")));
    return {
        {"PathMessage",
         rsvp_frame(path),
         "RSVP",
         "PATH Message",
         header_lines("Message Type: PATH Message (1)", path.size()) + session_ipv4_lines +
             object_lines("HOP: 3", 12, "Class number: 3 - HOP object") +
             lines({"        C-type: 1 - IPv4", "        Neighbor address: 10.0.0.2", "        Logical interface: 7"}) +
             object_lines("TIME VALUES: 5", 8, "Class number: 5 - TIME VALUES object") +
             lines({"        C-type: 1", "        Refresh interval: 30000 ms (30 seconds)"}) +
             object_lines("SENDER TEMPLATE: 11", 12, "Class number: 11 - SENDER TEMPLATE object") +
             lines({"        C-type: 1 - IPv4",
                    "        Sender IPv4 address: 10.0.0.3 (10.0.0.3)",
                    "        Sender port number: 1024"})},
        {"ResvTearConfirmHasItsName",
         rsvp_frame(message(10, {})),
         "RSVP",
         "RESV TEAR CONFIRM Message",
         header_lines("Message Type: RESV TEAR CONFIRM Message (10)", 8)},
        {"TypeWithoutNameBelowForty",
         rsvp_frame(message(9, {})),
         "RSVP",
         "Unknown (9)",
         header_lines("Message Type: Unknown (9)", 8)},
        {"TypeFortyFiveEndsAfterTheHeader",
         rsvp_frame(long_tail),
         "RSVP",
         "Unknown (45)",
         lines({"Resource ReserVation Protocol (RSVP)",
                "    RSVP Header",
                "        RSVP Version: 1",
                "        Flags: 00",
                "        Message Type: Unknown (45)",
                "        Message Type: 45 - Unknown"})},
        {"HeaderCutShort", rsvp_frame(hex("10 01 1234 3f")), "RSVP", "PATH Message", lines({raw_data_line(5)})},
    };
}

std::vector<tree_case> base_object_cases()
{
    std::vector<uint8_t> ipv6_a = hex("20010db8 00000000 00000000 00000001");
    std::vector<uint8_t> ipv6_b = hex("20010db8 00000000 00000000 00000002");
    std::vector<uint8_t> error6 = message(3,
                                          object(1, 2, ipv6_a + hex("06 01 0050")) +
                                              object(3, 2, ipv6_b + hex("0000000a")) +
                                              object(6, 2, ipv6_b + hex("00 63 0002")) + object(15, 2, ipv6_a) +
                                              object(10, 2, ipv6_b + hex("0000 0401")) + object(7, 2, ipv6_a + ipv6_b));
    std::vector<uint8_t> resv = message(2,
                                        object(6, 1, hex("0a000009 01 01 0003")) + object(8, 1, hex("00000012")) +
                                            object(7, 1, hex("0a000001 0a000002 0a00")) +
                                            object(15, 1, hex("0a000004")) + object(10, 7, hex("0a000005 0000 0009")));
    std::vector<uint8_t> raw = message(4,
                                       object(4, 1, hex("01020304")) + object(14, 1, hex("05")) +
                                           object(99, 3, hex("0607")) + object(0, 0, {}) + object(1, 9, hex("0a0b")));
    return {
        {"Ipv6Objects",
         rsvp_frame(error6),
         "RSVP",
         "PATH ERROR Message",
         header_lines("Message Type: PATH ERROR Message (3)", error6.size()) +
             object_lines("SESSION: 1", 24, "Class number: 1 - SESSION object") +
             lines({"        C-type: 2 - IPv6",
                    "        Destination address: 2001:db8::1",
                    "        Protocol: 6",
                    "        Flags: 1",
                    "        Destination port: 80"}) +
             object_lines("HOP: 3", 24, "Class number: 3 - HOP object") +
             lines({"        C-type: 2 - IPv6",
                    "        Neighbor address: 2001:db8::2",
                    "        Logical interface: a"}) +
             object_lines("ERROR: 6", 24, "Class number: 6 - ERROR object") +
             lines({"        C-type: 2 - IPv6",
                    "        Error node: 2001:db8::2",
                    "        Flags: 00",
                    "        Error code: 99 - Unknown",
                    "        Error value: 2"}) +
             object_lines("CONFIRM: 15", 20, "Class number: 15 - CONFIRM object") +
             lines({"        C-type: 2 - IPv6", "        Receiver address: 2001:db8::1"}) +
             object_lines("FILTERSPEC: 10", 24, "Class number: 10 - FILTER SPEC object") +
             lines({"        C-type: 2 - IPv6", "        Source address: 2001:db8::2", "        Source port: 1025"}) +
             object_lines("SCOPE: 7", 36, "Class number: 7 - SCOPE object") +
             lines({"        C-type: 2 - IPv6",
                    "        IPv6 Address: 2001:db8::1",
                    "        IPv6 Address: 2001:db8::2"})},
        // An error code's name keeps its trailing blank; a scope of 10 bytes shows two addresses and
        // the partial one as raw data.
        {"Ipv4ErrorStyleScopeConfirm",
         rsvp_frame(resv),
         "RSVP",
         "RESV Message",
         header_lines("Message Type: RESV Message (2)", resv.size()) +
             object_lines("ERROR: 6", 12, "Class number: 6 - ERROR object") +
             lines({"        C-type: 1 - IPv4",
                    "        Error node: 10.0.0.9",
                    "        Flags: 01",
                    "        Error code: 1 - Admission Control Failure ",
                    "        Error value: 3"}) +
             object_lines("STYLE: 8", 8, "Class number: 8 - STYLE object") +
             lines({"        C-type: 1", "        Style: 18 - Shared-Explicit"}) +
             object_lines("SCOPE: 7", 14, "Class number: 7 - SCOPE object") +
             lines({"        C-type: 1 - IPv4",
                    "        IPv4 Address: 10.0.0.1",
                    "        IPv4 Address: 10.0.0.2",
                    "        " + raw_data_line(2)}) +
             object_lines("CONFIRM: 15", 8, "Class number: 15 - CONFIRM object") +
             lines({"        C-type: 1 - IPv4", "        Receiver address: 10.0.0.4"}) +
             object_lines("FILTERSPEC: 10", 12, "Class number: 10 - FILTER SPEC object") +
             lines({"        C-type: 7 - IPv4 LSP",
                    "        Sender IPv4 address: 10.0.0.5 (10.0.0.5)",
                    "        Sender LSP ID: 9"})},
        // Integrity, policy and classes without a decoder show their body as data; the NULL class
        // shows nothing more; an unknown C-type shows its number and the body as data.
        {"BodiesShownAsData",
         rsvp_frame(raw),
         "RSVP",
         "RESV ERROR Message",
         header_lines("Message Type: RESV ERROR Message (4)", raw.size()) +
             object_lines("INTEGRITY: 4", 8, "Class number: 4 - INTEGRITY object") +
             lines({"        " + raw_data_line(4)}) +
             object_lines("POLICY: 14", 5, "Class number: 14 - POLICY object") +
             lines({"        " + raw_data_line(1)}) +
             object_lines("Unknown object: 99", 6, "Class number: 99 - Unknown") +
             lines({"        " + raw_data_line(2), "    Unknown object: 0"}) +
             object_lines("SESSION: 1", 6, "Class number: 1 - SESSION object") +
             lines({"        C-type: Unknown (9)", "        " + raw_data_line(2)})},
        // A body shorter than its C-type's layout: the lines that fit, then the rest as data.
        {"SessionBodyCutByItsLength",
         rsvp_frame(message(1, object(1, 1, hex("0a000001 11 00 13")))),
         "RSVP",
         "PATH Message",
         header_lines("Message Type: PATH Message (1)", 19) +
             object_lines("SESSION: 1", 11, "Class number: 1 - SESSION object") +
             lines({"        C-type: 1 - IPv4",
                    "        Destination address: 10.0.0.1 (10.0.0.1)",
                    "        Protocol: UDP (17)",
                    "        Flags: 0",
                    "        " + raw_data_line(1)})},
        // Bodies longer than their layout: what follows the last line is data.
        {"BodiesLongerThanTheirLayout",
         rsvp_frame(message(1, object(5, 1, hex("00007530 0000ffff")) + object(19, 1, hex("0000 0800 0000")))),
         "RSVP",
         "PATH Message",
         header_lines("Message Type: PATH Message (1)", 30) +
             object_lines("TIME VALUES: 5", 12, "Class number: 5 - TIME VALUES object") +
             lines({"        C-type: 1",
                    "        Refresh interval: 30000 ms (30 seconds)",
                    "        " + raw_data_line(4)}) +
             object_lines("LABEL REQUEST: 19", 10, "Class number: 19 - LABEL REQUEST object") +
             lines({"        C-type: 1", "        L3PID: 0x0800", "        " + raw_data_line(2)})},
        {"LspSessionAndSender",
         rsvp_frame(
             message(1, object(1, 7, hex("0a000001 0000 0005 c0a80001")) + object(11, 7, hex("0a000002 0000 0011")))),
         "RSVP",
         "PATH Message",
         header_lines("Message Type: PATH Message (1)", 36) +
             object_lines("SESSION: 1", 16, "Class number: 1 - SESSION object") +
             lines({"        C-type: 7 - IPv4 LSP",
                    "        Destination address: 10.0.0.1 (10.0.0.1)",
                    "        Tunnel ID: 5",
                    "        Extended Tunnel ID: 3232235521 (192.168.0.1)"}) +
             object_lines("SENDER TEMPLATE: 11", 12, "Class number: 11 - SENDER TEMPLATE object") +
             lines({"        C-type: 7 - IPv4 LSP",
                    "        Sender IPv4 address: 10.0.0.2 (10.0.0.2)",
                    "        Sender LSP ID: 17"})},
    };
}

std::vector<tree_case> walk_cases()
{
    // The message says 40 bytes; the second object's length runs past the captured ones.
    std::vector<uint8_t> cut = hex("10 01 0000 3f00 0028") + object(5, 1, hex("00007530")) + hex("0010 0101 0a00");
    std::vector<uint8_t> zero = message(1, object(5, 1, hex("00007530")) + hex("0000 0101 0a000001"));
    return {
        {"ObjectPastTheCapture",
         rsvp_frame(cut),
         "RSVP",
         "PATH Message",
         header_lines("Message Type: PATH Message (1)", 40) +
             object_lines("TIME VALUES: 5", 8, "Class number: 5 - TIME VALUES object") +
             lines({"        C-type: 1",
                    "        Refresh interval: 30000 ms (30 seconds)",
                    "    Further data not captured"})},
        {"ObjectLengthBelowItsHeader",
         rsvp_frame(zero),
         "RSVP",
         "PATH Message",
         header_lines("Message Type: PATH Message (1)", zero.size()) +
             object_lines("TIME VALUES: 5", 8, "Class number: 5 - TIME VALUES object") +
             lines(
                 {"        C-type: 1", "        Refresh interval: 30000 ms (30 seconds)", "    " + raw_data_line(8)})},
        // The walk stops where the message length says, whatever follows in the datagram.
        {"WalkEndsAtTheMessageLength",
         rsvp_frame(hex("10 01 0000 3f00 0010") + object(5, 1, hex("00007530")) + object(8, 1, hex("00000011"))),
         "RSVP",
         "PATH Message",
         header_lines("Message Type: PATH Message (1)", 16) +
             object_lines("TIME VALUES: 5", 8, "Class number: 5 - TIME VALUES object") +
             lines({"        C-type: 1", "        Refresh interval: 30000 ms (30 seconds)"})},
    };
}

std::vector<tree_case> traffic_cases()
{
    // FLOWSPEC of service 2: the token bucket, then a guaranteed-rate RSpec (rate 1000.0, slack 7).
    std::vector<uint8_t> guaranteed = object(
        9, 2, hex("00 00 000a 02 00 0009") + token_bucket + hex("82 00 0002 447a0000 00000007"));
    std::vector<uint8_t> controlled = object(9, 2, hex("00 00 0007 05 00 0006") + token_bucket);
    std::vector<uint8_t> tspec = object(12, 2, hex("00 00 0007 01 00 0006") + token_bucket);
    std::vector<uint8_t> qualitative = object(12, 2, hex("00 00 0003 80 00 0002 80 00 0001 00000200"));
    std::vector<uint8_t> resv = message(2, guaranteed + controlled);
    std::vector<uint8_t> path = message(1, tspec + qualitative);
    // ADSPEC: default general parameters (break bit clear) with a hop count, a path bandwidth of
    // -1000.0 and a composed MTU; guaranteed service (break bit set) with an unknown parameter 99.
    std::vector<uint8_t> adspec = message(1,
                                          object(13,
                                                 2,
                                                 hex("00 00 000a 01 00 0006 04 00 0001 00000003 06 00 0001 c47a0000 "
                                                     "0a 00 0001 000005dc 02 80 0002 63 00 0001 00000001")));
    return {
        {"FlowspecGuaranteedAndControlledLoad",
         rsvp_frame(resv),
         "RSVP",
         "RESV Message",
         header_lines("Message Type: RESV Message (2)", resv.size()) +
             object_lines("FLOWSPEC: 9", guaranteed.size(), "Class number: 9 - FLOWSPEC object") +
             lines({"        Message format version: 0",
                    "        Data length: 10 words, not including header",
                    "        Service header: 2 - Guaranteed",
                    "        Length of service 2 data: 9 words, not including header"}) +
             token_bucket_lines() +
             lines({"        Parameter 130 - Guaranteed-rate RSpec",
                    "        Parameter 130 flags: 0",
                    "        Parameter 130 data length: 2 words, not including header",
                    "        Rate: 1000",
                    "        Slack term: 7"}) +
             object_lines("FLOWSPEC: 9", controlled.size(), "Class number: 9 - FLOWSPEC object") +
             lines({"        Message format version: 0",
                    "        Data length: 7 words, not including header",
                    "        Service header: 5 - Controlled Load",
                    "        Length of service 5 data: 6 words, not including header"}) +
             token_bucket_lines()},
        {"SenderTspecTokenBucketAndQualitative",
         rsvp_frame(path),
         "RSVP",
         "PATH Message",
         header_lines("Message Type: PATH Message (1)", path.size()) +
             object_lines("SENDER TSPEC: 12", tspec.size(), "Class number: 12 - SENDER TSPEC object") +
             lines({"        Message format version: 0",
                    "        Data length: 7 words, not including header",
                    "        Service header: 1 - Traffic specification",
                    "        Length of service 1 data: 6 words, not including header"}) +
             token_bucket_lines() +
             object_lines("SENDER TSPEC: 12", qualitative.size(), "Class number: 12 - SENDER TSPEC object") +
             lines({"        Message format version: 0",
                    "        Data length: 3 words, not including header",
                    "        Service header: 128 - Qualitative QoS",
                    "        Length of service 128 data: 2 words, not including header",
                    "        Parameter 128 - Qualitative TSpec",
                    "        Parameter 128 flags: 0",
                    "        Parameter 128 data length: 1 words, not including header",
                    "        Maximum policed unit: 512"})},
        {"AdspecServicesAndParameters",
         rsvp_frame(adspec),
         "RSVP",
         "PATH Message",
         header_lines("Message Type: PATH Message (1)", adspec.size()) +
             object_lines("ADSPEC: 13", 48, "Class number: 13 - ADSPEC object") +
             lines({"        Message format version: 0",
                    "        Data length: 10 words, not including header",
                    "        Default General Parameters",
                    "            Service header 1 - Default General Parameters",
                    "            Break bit not set",
                    "            Data length: 6 words, not including header",
                    "            IS Hop Count - 3 (type 4, length 1)",
                    "            Path b/w estimate - -1000 (type 6, length 1)",
                    "            Composed MTU - 1500 (type 10, length 1)",
                    "        Guaranteed",
                    "            Service header 2 - Guaranteed",
                    "            Break bit set",
                    "            Data length: 2 words, not including header",
                    "            Unknown (type 99, length 1)"})},
        // A service whose length runs past its object: as much as the object holds, then data.
        {"ServicePastItsObject",
         rsvp_frame(message(1, object(12, 2, hex("00 00 0007 01 00 0006 7f 00 0005 447a0000")))),
         "RSVP",
         "PATH Message",
         header_lines("Message Type: PATH Message (1)", 28) +
             object_lines("SENDER TSPEC: 12", 20, "Class number: 12 - SENDER TSPEC object") +
             lines({"        Message format version: 0",
                    "        Data length: 7 words, not including header",
                    "        Service header: 1 - Traffic specification",
                    "        Length of service 1 data: 6 words, not including header",
                    "        Parameter 127 - Token bucket TSpec",
                    "        Parameter 127 flags: 0",
                    "        Parameter 127 data length: 5 words, not including header",
                    "        Token bucket rate: 1000"})},
    };
}

std::vector<tree_case> label_cases()
{
    std::vector<uint8_t> name8 = object(207, 7, hex("07 07 05 08") + text("tunnel-1") + text("more"));
    std::string name70(70, 'n');
    std::vector<uint8_t> name_long = object(207, 7, hex("01 02 00 46") + text(name70) + hex("0000"));
    std::vector<uint8_t> labels = message(2,
                                          object(16, 1, hex("00000010 00000011")) + object(19, 1, hex("0000 0800")) +
                                              name8 + name_long + object(16, 2, hex("00000010")));
    std::vector<uint8_t> ero = object(
        20,
        1,
        hex("81 08 0a000001 20 00  02 14 20010db8000000000000000000000001 40 00  20 04 fde9  40 04 0000  85 04 "
            "0000"));
    std::vector<uint8_t> rro = object(21,
                                      1,
                                      hex("01 08 0a000002 18 00  02 14 20010db8000000000000000000000002 80 00  "
                                          "83 04 0000"));
    std::vector<uint8_t> routes = message(1, ero + rro);
    std::vector<uint8_t> zero = message(1, object(20, 1, hex("01 08 0a000001 20 00 01 00 0000")));
    std::vector<uint8_t> short_hop = message(1, object(21, 1, hex("01 04 0a00")));
    return {
        {"LabelsRequestAndSessionAttributes",
         rsvp_frame(labels),
         "RSVP",
         "RESV Message",
         header_lines("Message Type: RESV Message (2)", labels.size()) +
             object_lines("LABEL: 16", 12, "Class number: 16 - LABEL object") +
             lines({"        C-type: 1", "        Label 1: 16 ", "        Label 2: 17 (Top label)"}) +
             object_lines("LABEL REQUEST: 19", 8, "Class number: 19 - LABEL REQUEST object") +
             lines({"        C-type: 1", "        L3PID: 0x0800"}) +
             object_lines("SESSION ATTRIBUTE: 207", 20, "Class number: 207 - SESSION ATTRIBUTE object") +
             lines({"        C-type: 7 - IPv4 LSP",
                    "        Setup priority: 7",
                    "        Hold priority: 7",
                    "        Flags: 5",
                    "            .......1: Local protection: Set",
                    "            ......0.: Merging permitted: Not set",
                    "            .....1..: Ingress note may reroute: Set",
                    "        Name length: 8",
                    "        Name: tunnel-1",
                    "        " + raw_data_line(4)}) +
             object_lines("SESSION ATTRIBUTE: 207", 80, "Class number: 207 - SESSION ATTRIBUTE object") +
             lines({"        C-type: 7 - IPv4 LSP",
                    "        Setup priority: 1",
                    "        Hold priority: 2",
                    "        Flags: 0",
                    "            .......0: Local protection: Not set",
                    "            ......0.: Merging permitted: Not set",
                    "            .....0..: Ingress note may reroute: Not set",
                    "        Name length: 70",
                    "        Name: " + std::string(60, 'n') + "...",
                    "        " + raw_data_line(2)}) +
             object_lines("LABEL: 16", 8, "Class number: 16 - LABEL object") +
             lines({"        C-type: Unknown (2)", "        " + raw_data_line(4)})},
        {"ExplicitAndRecordRoutes",
         rsvp_frame(routes),
         "RSVP",
         "PATH Message",
         header_lines("Message Type: PATH Message (1)", routes.size()) +
             object_lines("EXPLICIT ROUTE: 20", ero.size(), "Class number: 20 - EXPLICIT ROUTE object") +
             lines({"        C-type: 1",
                    "        IPv4 Subobject - 10.0.0.1, Loose",
                    "            Loose Hop ",
                    "            Type: 1 (IPv4)",
                    "            Length: 8",
                    "            IPv4 hop: 10.0.0.1",
                    "            Prefix length: 32",
                    "        IPv6 Subobject",
                    "            Strict Hop",
                    "            Type: 2 (IPv6)",
                    "            Length: 20",
                    "            IPv6 hop: 2001:db8::1",
                    "            Prefix length: 64",
                    "        Autonomous System 65001",
                    "            Strict Hop",
                    "            Type: 32 (Autonomous System Number)",
                    "            Length: 4",
                    "            Autonomous System 65001",
                    "        LSP Path Termination",
                    "            Strict Hop",
                    "            Type: 64 (MPLS LSP Path Termination)",
                    "            Length: 4",
                    "        Unknown subobject: 5",
                    "            Loose Hop ",
                    "            Type: 5 (Unknown)",
                    "            Length: 4"}) +
             object_lines("RECORD ROUTE: 21", rro.size(), "Class number: 21 - RECORD ROUTE object") +
             lines({"        C-type: 1",
                    "        IPv4 Subobject - 10.0.0.2",
                    "            Type: 1 (IPv4)",
                    "            Length: 8",
                    "            IPv4 hop: 10.0.0.2",
                    "            Prefix length: 24",
                    "        IPv6 Subobject",
                    "            Type: 2 (IPv6)",
                    "            Length: 20",
                    "            IPv6 hop: 2001:db8::2",
                    "            Prefix length: 128",
                    "        Unknown subobject: 131",
                    "            Loose Hop ",
                    "            Type: 131 (Unknown)",
                    "            Length: 4"})},
        // A subobject of length 0 cannot move the walk on; one shorter than its type's layout is
        // impossible: both end the walk with the rest as data.
        {"SubobjectLengthZero",
         rsvp_frame(zero),
         "RSVP",
         "PATH Message",
         header_lines("Message Type: PATH Message (1)", zero.size()) +
             object_lines("EXPLICIT ROUTE: 20", 16, "Class number: 20 - EXPLICIT ROUTE object") +
             lines({"        C-type: 1",
                    "        IPv4 Subobject - 10.0.0.1, Strict",
                    "            Strict Hop",
                    "            Type: 1 (IPv4)",
                    "            Length: 8",
                    "            IPv4 hop: 10.0.0.1",
                    "            Prefix length: 32",
                    "        " + raw_data_line(4)})},
        {"SubobjectShorterThanItsType",
         rsvp_frame(short_hop),
         "RSVP",
         "PATH Message",
         header_lines("Message Type: PATH Message (1)", short_hop.size()) +
             object_lines("RECORD ROUTE: 21", 8, "Class number: 21 - RECORD ROUTE object") +
             lines({"        C-type: 1", "        " + raw_data_line(4)})},
    };
}

const int registered = add_samples("rsvp", message_cases()) && add_samples("rsvp", base_object_cases()) &&
                       add_samples("rsvp", walk_cases()) && add_samples("rsvp", traffic_cases()) &&
                       add_samples("rsvp", label_cases());

INSTANTIATE_TEST_SUITE_P(RsvpMessages, DecodedFrames, testing::ValuesIn(message_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(RsvpBaseObjects, DecodedFrames, testing::ValuesIn(base_object_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(RsvpObjectWalk, DecodedFrames, testing::ValuesIn(walk_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(RsvpTrafficObjects, DecodedFrames, testing::ValuesIn(traffic_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(RsvpLabelObjects, DecodedFrames, testing::ValuesIn(label_cases()), case_name());

// Each of the message types 1 to 7 has its hidden item, which filters find; 10 has none. Every
// object has a hidden rsvp.object item with its class.
TEST(Rsvp, HiddenItemsForFilters)
{
    const char *fields[] = {
        "rsvp.path", "rsvp.resv", "rsvp.perr", "rsvp.rerr", "rsvp.ptear", "rsvp.rtear", "rsvp.resvconf"};
    for (uint8_t type = 1; type <= 7; type++) {
        decode_frame(rsvp_frame(message(type, session_ipv4)));
        for (uint8_t other = 1; other <= 7; other++)
            EXPECT_EQ(last_frame_matches(fields[other - 1]), other == type) << int(type) << " " << fields[other - 1];
        EXPECT_TRUE(last_frame_matches("rsvp.object == 1 && rsvp.session == 1"));
        EXPECT_TRUE(last_frame_matches("rsvp.session.port == 5000 && rsvp.session.ip == 10.0.0.1"));
    }
    decode_frame(rsvp_frame(message(10, session_ipv4)));
    for (const char *field : fields)
        EXPECT_FALSE(last_frame_matches(field)) << field;
    EXPECT_TRUE(last_frame_matches("rsvp.msg == 10"));

    decode_frame(rsvp_frame(message(1, object(1, 7, hex("0a000001 0000 0005 c0a80001")))));
    auto ext = last_fields("rsvp.session.ext_tunnel_id");
    ASSERT_EQ(ext.size(), 1u);
    EXPECT_FALSE(ext[0]->visible);
    EXPECT_EQ(ext[0]->value.uinteger, 0xC0A80001u);
}

}  // namespace
