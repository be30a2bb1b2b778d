// BGP-4 on TCP port 179: messages found by their marker, several to a payload; OPEN, NOTIFICATION,
// KEEPALIVE and UPDATE with every path attribute, multiprotocol routes, and lengths that cannot be
// right; the prefix, AS path and communities texts.
#include <gtest/gtest.h>

#include <string>

#include "decoder-entries.h"
#include "decoder-harness.h"

namespace {

std::vector<uint8_t> be16(size_t v)
{
    return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// A message of the type whose length field says length.
std::vector<uint8_t> message_of_length(size_t length, uint8_t type, const std::vector<uint8_t> &body = {})
{
    return filler(16, 0xFF) + be16(length) + std::vector<uint8_t>{type} + body;
}

// A message of the type with its true length.
std::vector<uint8_t> message(uint8_t type, const std::vector<uint8_t> &body = {})
{
    return message_of_length(19 + body.size(), type, body);
}

const std::vector<uint8_t> keepalive = message(4);

// An OPEN of version 4 from AS 65001, hold time 90, identifier 10.0.0.1.
std::vector<uint8_t> open_message(const std::vector<uint8_t> &parameters = {})
{
    return message(1, hex("04 fde9 005a 0a000001") + std::vector<uint8_t>{uint8_t(parameters.size())} + parameters);
}

// An UPDATE body: withdrawn routes, path attributes, NLRI, each section's length in front.
std::vector<uint8_t> update(const std::vector<uint8_t> &withdrawn, const std::vector<uint8_t> &attributes,
                            const std::vector<uint8_t> &nlri = {})
{
    return message(2, be16(withdrawn.size()) + withdrawn + be16(attributes.size()) + attributes + nlri);
}

// A path attribute with a 1-byte length, and one with the extended 2-byte length.
std::vector<uint8_t> attr(uint8_t flags, uint8_t type, const std::vector<uint8_t> &value)
{
    return std::vector<uint8_t>{flags, type, static_cast<uint8_t>(value.size())} + value;
}
std::vector<uint8_t> long_attr(uint8_t flags, uint8_t type, const std::vector<uint8_t> &value)
{
    return std::vector<uint8_t>{flags, type} + be16(value.size()) + value;
}

std::vector<uint8_t> bgp_frame(const std::vector<uint8_t> &payload)
{
    tcp_segment_fields tcp;
    tcp.src_port = 179;
    tcp.dst_port = 1025;
    tcp.flags = 0x18;  // PSH, ACK
    return ipv4_frame(6, tcp_header(tcp) + payload);
}

std::string plural(size_t n)
{
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

// A message item and its header lines, one level below the BGP item.
std::string message_lines(const std::string &item, size_t length, const std::string &type, bool valid = true)
{
    return lines({"    " + item,
                  "        Marker: 16 bytes",
                  std::string(valid ? "        Length: " : "        Length (invalid): ") + plural(length),
                  "        Type: " + type});
}

const std::string bgp_line = lines({"Border Gateway Protocol"});
const std::string keepalive_lines = message_lines("KEEPALIVE Message", 19, "KEEPALIVE Message (4)");

// Lines indented by a number of levels of four blanks.
std::string indented(int levels, std::initializer_list<std::string_view> texts)
{
    std::string out;
    for (std::string_view t : texts)
        out += std::string(4 * levels, ' ') + std::string(t) + "\n";
    return out;
}

std::string update_start(size_t length, size_t withdrawn, size_t attributes)
{
    return message_lines("UPDATE Message", length, "UPDATE Message (2)") +
           indented(2,
                    {"Unfeasible routes length: " + plural(withdrawn),
                     "Total path attribute length: " + plural(attributes)});
}

// The flags lines of an attribute, for the flag bytes the cases use.
std::string flag_lines(uint8_t flags)
{
    struct flag_texts {
        uint8_t flags;
        std::initializer_list<std::string_view> lines;
    };
    static const flag_texts table[] = {
        {0x40,
         {"Flags: 0x40 (Well-known, Transitive, Complete)",
          "    0... .... = Well-known",
          "    .1.. .... = Transitive",
          "    ..0. .... = Complete",
          "    ...0 .... = Regular length"}},
        {0x80,
         {"Flags: 0x80 (Optional, Non-transitive, Complete)",
          "    1... .... = Optional",
          "    .0.. .... = Non-transitive",
          "    ..0. .... = Complete",
          "    ...0 .... = Regular length"}},
        {0xC0,
         {"Flags: 0xc0 (Optional, Transitive, Complete)",
          "    1... .... = Optional",
          "    .1.. .... = Transitive",
          "    ..0. .... = Complete",
          "    ...0 .... = Regular length"}},
        {0xE0,
         {"Flags: 0xe0 (Optional, Transitive, Partial)",
          "    1... .... = Optional",
          "    .1.. .... = Transitive",
          "    ..1. .... = Partial",
          "    ...0 .... = Regular length"}},
        {0x50,
         {"Flags: 0x50 (Well-known, Transitive, Complete, Extended Length)",
          "    0... .... = Well-known",
          "    .1.. .... = Transitive",
          "    ..0. .... = Complete",
          "    ...1 .... = Extended length"}},
        {0xD0,
         {"Flags: 0xd0 (Optional, Transitive, Complete, Extended Length)",
          "    1... .... = Optional",
          "    .1.. .... = Transitive",
          "    ..0. .... = Complete",
          "    ...1 .... = Extended length"}},
    };
    for (const flag_texts &t : table)
        if (t.flags == flags)
            return indented(4, t.lines);
    ADD_FAILURE() << "no flag lines for " << int(flags);
    return "";
}

// An attribute inside "Path attributes": its summary, flags, type code and length, then the lines
// of its value (each given relative to the attribute's subtree).
std::string attr_lines(const std::string &summary, uint8_t flags, const std::string &type_code, size_t length,
                       std::initializer_list<std::string_view> value_lines = {})
{
    return indented(3, {summary}) + flag_lines(flags) +
           indented(4, {"Type code: " + type_code, "Length: " + plural(length)}) + indented(4, value_lines);
}

std::vector<tree_case> framing_cases()
{
    std::vector<uint8_t> open30 = open_message(hex("02"));
    return {
        {"OpenThenKeepalive",
         bgp_frame(open_message() + keepalive),
         "BGP",
         "OPEN Message, KEEPALIVE Message",
         bgp_line + message_lines("OPEN Message", 29, "OPEN Message (1)") +
             indented(2,
                      {"Version: 4",
                       "My AS: 65001",
                       "Hold time: 90",
                       "BGP identifier: 10.0.0.1",
                       "Optional parameters length: 0 bytes"}) +
             keepalive_lines},
        {"OpenWithOptionalParameters",
         bgp_frame(open30),
         "BGP",
         "OPEN Message",
         bgp_line + message_lines("OPEN Message", 30, "OPEN Message (1)") +
             indented(2,
                      {"Version: 4",
                       "My AS: 65001",
                       "Hold time: 90",
                       "BGP identifier: 10.0.0.1",
                       "Optional parameters length: 1 byte",
                       "Optional parameters"})},
        // Bytes before the first marker are skipped, and so is a 0xFF that starts no marker.
        {"PayloadStartingInsideAMessage",
         bgp_frame(hex("00 11 ff ff 22") + keepalive + hex("ff 00") + keepalive),
         "BGP",
         "KEEPALIVE Message, KEEPALIVE Message",
         bgp_line + keepalive_lines + keepalive_lines},
        // A length of 0 moves the scan on by one byte, so the decode ends; the next message is found.
        {"LengthZeroMovesOnByOneByte",
         bgp_frame(message_of_length(0, 4) + keepalive),
         "BGP",
         "KEEPALIVE Message, KEEPALIVE Message",
         bgp_line + message_lines("KEEPALIVE Message", 0, "KEEPALIVE Message (4)", false) + keepalive_lines},
        // Moving on by 18 bytes lands on the type byte, and the scan finds the next marker.
        {"LengthEighteenIsInvalid",
         bgp_frame(message_of_length(18, 4) + keepalive),
         "BGP",
         "KEEPALIVE Message, KEEPALIVE Message",
         bgp_line + message_lines("KEEPALIVE Message", 18, "KEEPALIVE Message (4)", false) + keepalive_lines},
        {"UnknownTypeShowsItsBodyAsData",
         bgp_frame(message(5, hex("00010001"))),
         "BGP",
         "Unknown Message",
         bgp_line + message_lines("Unknown Message", 23, "Unknown Message (5)") + indented(2, {raw_data_line(4)})},
        // The second message runs past the captured bytes: its item ends there, its body is not read.
        {"SecondMessageTruncated",
         bgp_frame(keepalive + message_of_length(60, 2, hex("0000 0000"))),
         "BGP",
         "KEEPALIVE Message, UPDATE Message",
         bgp_line + keepalive_lines + message_lines("UPDATE Message (truncated)", 60, "UPDATE Message (2)")},
        // A marker among the last 18 captured bytes has no length and type to read.
        {"MarkerWithoutItsHeader",
         bgp_frame(keepalive + filler(16, 0xFF) + hex("00")),
         "BGP",
         "KEEPALIVE Message",
         bgp_line + keepalive_lines + indented(1, {raw_data_line(17)})},
        // A 0xFF among the last 15 bytes ends the scan of the columns only: the tree is still built.
        {"ShortRunOfOnesAtTheEnd",
         bgp_frame(keepalive + hex("ff ff")),
         "BGP",
         "KEEPALIVE Message",
         bgp_line + keepalive_lines},
        {"NoMarker",
         bgp_frame(hex("00 01 02 03")),
         "BGP",
         "179 > 1025 [PSH, ACK] Seq=1000 Ack=0 Win=8192 Len=4",
         bgp_line},
    };
}

// Frames of the longest lengths, too long for every prefix to be decoded.
std::vector<tree_case> length_limit_cases()
{
    return {
        // 4096 is the longest valid length; 4097 is invalid but still decoded when captured. The
        // bytes of a KEEPALIVE past its header are no body of it.
        {"LongestLengths",
         bgp_frame(message_of_length(4096, 4, filler(4077)) + message_of_length(4097, 3, hex("0600") + filler(4076))),
         "BGP",
         "KEEPALIVE Message, NOTIFICATION Message",
         bgp_line + message_lines("KEEPALIVE Message", 4096, "KEEPALIVE Message (4)") +
             indented(2, {raw_data_line(4077)}) +
             message_lines("NOTIFICATION Message", 4097, "NOTIFICATION Message (3)", false) +
             indented(2, {"Error code: Cease (6)", "Error subcode: Unspecified (0)", "Data"})},
    };
}

std::vector<tree_case> notification_cases()
{
    struct row {
        const char *name;
        const char *code_subcode;
        const char *code;
        const char *subcode;
    } rows[] = {
        {"CeaseUnspecified", "0600", "Cease (6)", "Unspecified (0)"},
        {"MalformedAsPath", "030b", "UPDATE Message Error (3)", "Malformed AS_PATH (11)"},
        {"HeaderErrorWithoutSubcode", "0100", "Message Header Error (1)", "Unknown (0)"},
        {"BadMessageType", "0103", "Message Header Error (1)", "Bad Message Type (3)"},
        {"UnacceptableHoldTime", "0206", "OPEN Message Error (2)", "Unacceptable Hold Time (6)"},
        {"HoldTimerExpired", "0400", "Hold Timer Expired (4)", "Unspecified (0)"},
        {"CeaseWithSubcode", "0602", "Cease (6)", "Unknown (2)"},
        {"UnknownCode", "0701", "Unknown (7)", "Unknown (1)"},
        {"CodeZero", "0000", "Unknown (0)", "Unspecified (0)"},
    };
    std::vector<tree_case> cases;
    for (const row &r : rows)
        cases.push_back(
            {r.name,
             bgp_frame(message(3, hex(r.code_subcode))),
             "BGP",
             "NOTIFICATION Message",
             bgp_line + message_lines("NOTIFICATION Message", 21, "NOTIFICATION Message (3)") +
                 indented(2, {std::string("Error code: ") + r.code, std::string("Error subcode: ") + r.subcode})});
    cases.push_back(
        {"WithData",
         bgp_frame(message(3, hex("0202 fdea"))),
         "BGP",
         "NOTIFICATION Message",
         bgp_line + message_lines("NOTIFICATION Message", 23, "NOTIFICATION Message (3)") +
             indented(2, {"Error code: OPEN Message Error (2)", "Error subcode: Bad Peer AS (2)", "Data"})});
    cases.push_back({"CutShortByItsLength",
                     bgp_frame(message_of_length(20, 3, hex("06")) + keepalive),
                     "BGP",
                     "NOTIFICATION Message, KEEPALIVE Message",
                     bgp_line + message_lines("NOTIFICATION Message", 20, "NOTIFICATION Message (3)") +
                         indented(2, {"Error code: Cease (6)"}) + keepalive_lines});
    return cases;
}

std::vector<tree_case> update_cases()
{
    std::vector<uint8_t> every = attr(0x40, 1, hex("00")) + attr(0x40, 2, hex("02 02 fde9 fdea 01 02 fdeb fdec")) +
                                 attr(0x40, 3, hex("0a000001")) + attr(0x80, 4, hex("00000064")) +
                                 attr(0x40, 5, hex("000000c8")) + attr(0x40, 6, {}) +
                                 attr(0xC0, 7, hex("fde9 0a000009")) +
                                 attr(0xC0, 8, hex("ffffff01 00010002 00000005")) + attr(0x80, 9, hex("0a000007")) +
                                 attr(0x80, 10, hex("0a000001 0a000002")) + attr(0xE0, 16, hex("abcd"));
    std::vector<uint8_t> nlri = hex("14 0a01ff 18 c0a801");
    std::vector<uint8_t> invalid = attr(0x40, 1, hex("0000")) + attr(0x40, 2, {}) + attr(0x40, 3, hex("0a0000")) +
                                   attr(0x80, 4, hex("00")) + attr(0x40, 5, {}) + attr(0x40, 6, hex("00")) +
                                   attr(0xC0, 7, hex("fde9 0a00")) + long_attr(0xD0, 8, hex("ffffff")) +
                                   attr(0x80, 9, hex("0a00000700")) + attr(0x80, 10, hex("0a000001 0a00")) +
                                   long_attr(0x50, 2, hex("02 01 fde9")) + long_attr(0xD0, 8, hex("00010002"));
    std::vector<uint8_t> every_update = update({}, every, nlri);
    std::vector<uint8_t> invalid_update = update({}, invalid);
    return {
        {"NoRoutesNoAttributes", bgp_frame(update({}, {})), "BGP", "UPDATE Message", bgp_line + update_start(23, 0, 0)},
        // A prefix length beyond 32 ends the walk over the withdrawn routes.
        {"WithdrawnRoutesEndAtAnInvalidPrefix",
         bgp_frame(update(hex("08 12 28 0000"), {})),
         "BGP",
         "UPDATE Message",
         bgp_line + message_lines("UPDATE Message", 28, "UPDATE Message (2)") +
             indented(2, {"Unfeasible routes length: 5 bytes", "Withdrawn routes:"}) +
             indented(3, {"18.0.0.0/8", raw_data_line(3)}) + indented(2, {"Total path attribute length: 0 bytes"})},
        {"EveryAttributeAndTheNlri",
         bgp_frame(every_update),
         "BGP",
         "UPDATE Message",
         bgp_line + update_start(every_update.size(), 0, every.size()) + indented(2, {"Path attributes"}) +
             attr_lines("ORIGIN: IGP (4 bytes)", 0x40, "ORIGIN (1)", 1, {"Origin: IGP (0)"}) +
             attr_lines("AS_PATH: 65001 65002{65003, 65004}  (15 bytes)",
                        0x40,
                        "AS_PATH (2)",
                        12,
                        {"AS path: 65001 65002{65003, 65004} ",
                         "    AS path segment: 65001 65002",
                         "        Path segment type: AS_SEQUENCE (2)",
                         "        Path segment length: 2 ASs",
                         "        Path segment value: 65001 65002",
                         "    AS path segment: {65003, 65004} ",
                         "        Path segment type: AS_SET (1)",
                         "        Path segment length: 2 ASs",
                         "        Path segment value: 65003 65004"}) +
             attr_lines("NEXT_HOP: 10.0.0.1 (7 bytes)", 0x40, "NEXT_HOP (3)", 4, {"Next hop: 10.0.0.1"}) +
             attr_lines("MULTI_EXIT_DISC: 100 (7 bytes)",
                        0x80,
                        "MULTI_EXIT_DISC (4)",
                        4,
                        {"Multiple exit discriminator: 100"}) +
             attr_lines("LOCAL_PREF: 200 (7 bytes)", 0x40, "LOCAL_PREF (5)", 4, {"Local preference: 200"}) +
             attr_lines("ATOMIC_AGGREGATE (3 bytes)", 0x40, "ATOMIC_AGGREGATE (6)", 0) +
             attr_lines("AGGREGATOR: AS: 65001 origin: 10.0.0.9 (9 bytes)",
                        0xC0,
                        "AGGREGATOR (7)",
                        6,
                        {"Aggregator AS: 65001", "Aggregator origin: 10.0.0.9"}) +
             attr_lines("COMMUNITIES: NO_EXPORT 1:2 0:5 (15 bytes)",
                        0xC0,
                        "COMMUNITIES (8)",
                        12,
                        {"Communities: NO_EXPORT 1:2 0:5",
                         "    Community: NO_EXPORT (0xffffff01)",
                         "    Community: 1:2",
                         "        Community AS: 1",
                         "        Community value: 2",
                         "    Community (reserved): 0x5"}) +
             attr_lines("ORIGINATOR_ID: 10.0.0.7 (7 bytes)",
                        0x80,
                        "ORIGINATOR_ID (9)",
                        4,
                        {"Originator identifier: 10.0.0.7"}) +
             attr_lines("CLUSTER_LIST: 10.0.0.1 10.0.0.2 (11 bytes)",
                        0x80,
                        "CLUSTER_LIST (10)",
                        8,
                        {"Cluster list: 10.0.0.1 10.0.0.2",
                         "    Cluster identifier: 10.0.0.1",
                         "    Cluster identifier: 10.0.0.2"}) +
             attr_lines("Unknown (5 bytes)", 0xE0, "Unknown (16)", 2, {"Unknown (2 bytes)"}) +
             indented(2, {"Network layer reachability information: 8 bytes"}) +
             indented(3, {"10.1.240.0/20", "192.168.1.0/24"})},
        // Values of lengths their types do not allow; extended lengths, read from the fifth byte.
        {"ValuesOfTheWrongLength",
         bgp_frame(invalid_update),
         "BGP",
         "UPDATE Message",
         bgp_line + update_start(invalid_update.size(), 0, invalid.size()) + indented(2, {"Path attributes"}) +
             attr_lines("ORIGIN (5 bytes)", 0x40, "ORIGIN (1)", 2, {"Origin (invalid): 2 bytes"}) +
             attr_lines("AS_PATH: empty (3 bytes)", 0x40, "AS_PATH (2)", 0) +
             attr_lines("NEXT_HOP (6 bytes)", 0x40, "NEXT_HOP (3)", 3, {"Next hop (invalid): 3 bytes"}) +
             attr_lines("MULTI_EXIT_DISC (4 bytes)",
                        0x80,
                        "MULTI_EXIT_DISC (4)",
                        1,
                        {"Multiple exit discriminator (invalid): 1 byte"}) +
             attr_lines("LOCAL_PREF (3 bytes)", 0x40, "LOCAL_PREF (5)", 0, {"Local preference (invalid): 0 bytes"}) +
             attr_lines("ATOMIC_AGGREGATE (4 bytes)",
                        0x40,
                        "ATOMIC_AGGREGATE (6)",
                        1,
                        {"Atomic aggregate (invalid): 1 byte"}) +
             attr_lines("AGGREGATOR (7 bytes)", 0xC0, "AGGREGATOR (7)", 4, {"Aggregator (invalid): 4 bytes"}) +
             attr_lines("COMMUNITIES (7 bytes)", 0xD0, "COMMUNITIES (8)", 3, {"Communities (invalid): 3 bytes"}) +
             attr_lines("ORIGINATOR_ID (8 bytes)",
                        0x80,
                        "ORIGINATOR_ID (9)",
                        5,
                        {"Originator identifier (invalid): 5 bytes"}) +
             attr_lines("CLUSTER_LIST (9 bytes)", 0x80, "CLUSTER_LIST (10)", 6, {"Cluster list (invalid): 6 bytes"}) +
             attr_lines("AS_PATH: 65001 (8 bytes)",
                        0x50,
                        "AS_PATH (2)",
                        4,
                        {"AS path: 65001",
                         "    AS path segment: 65001",
                         "        Path segment type: AS_SEQUENCE (2)",
                         "        Path segment length: 1 AS",
                         "        Path segment value: 65001"}) +
             attr_lines(
                 "COMMUNITIES: 1:2 (8 bytes)",
                 0xD0,
                 "COMMUNITIES (8)",
                 4,
                 {"Communities: 1:2", "    Community: 1:2", "        Community AS: 1", "        Community value: 2"})},
        // Sections and attributes that claim more than holds them, and an invalid NLRI prefix:
        // what cannot be walked is raw data.
        {"WithdrawnLengthPastTheMessage",
         bgp_frame(message(2, hex("0064 0812 0000"))),
         "BGP",
         "UPDATE Message",
         bgp_line + message_lines("UPDATE Message", 25, "UPDATE Message (2)") +
             indented(2, {"Unfeasible routes length: 100 bytes", raw_data_line(4)})},
        {"AttributeLengthPastTheMessage",
         bgp_frame(message(2, hex("0000 0020 40010100"))),
         "BGP",
         "UPDATE Message",
         bgp_line + update_start(27, 0, 32) + indented(2, {raw_data_line(4)})},
        {"AttributePastItsArea",
         bgp_frame(update({}, attr(0x40, 1, hex("00")) + hex("40 03 09 0a00"), hex("08 0a"))),
         "BGP",
         "UPDATE Message",
         bgp_line + update_start(34, 0, 9) + indented(2, {"Path attributes"}) +
             attr_lines("ORIGIN: IGP (4 bytes)", 0x40, "ORIGIN (1)", 1, {"Origin: IGP (0)"}) +
             indented(3, {raw_data_line(5)}) + indented(2, {"Network layer reachability information: 2 bytes"}) +
             indented(3, {"10.0.0.0/8"})},
        {"NlriEndsAtAnInvalidPrefix",
         bgp_frame(update({}, attr(0x40, 1, hex("02")), hex("20 0a000001 21 0a000001 00"))),
         "BGP",
         "UPDATE Message",
         bgp_line + update_start(38, 0, 4) + indented(2, {"Path attributes"}) +
             attr_lines("ORIGIN: INCOMPLETE (4 bytes)", 0x40, "ORIGIN (1)", 1, {"Origin: INCOMPLETE (2)"}) +
             indented(2, {"Network layer reachability information: 11 bytes"}) +
             indented(3, {"10.0.0.1/32", raw_data_line(6)})},
        // An area too short for an attribute header: its bytes are raw data.
        {"AreaShorterThanAnAttributeHeader",
         bgp_frame(update({}, hex("4001"))),
         "BGP",
         "UPDATE Message",
         bgp_line + update_start(25, 0, 2) + indented(2, {"Path attributes"}) + indented(3, {raw_data_line(2)})},
    };
}

std::vector<uint8_t> ipv6(const char *last_hex_digits)
{
    return hex("20010db8 00000000 00000000") + hex(last_hex_digits);
}

std::vector<tree_case> multiprotocol_cases()
{
    std::vector<uint8_t> reach6 = hex("0002 01 20") + ipv6("00000001") + hex("fe800000 00000000 00000000 00000001") +
                                  hex("01 02 abcd") + hex("20 20010db8 40 20010db8 00010000");
    std::vector<uint8_t> unreach6 = hex("0002 01 20 20010db8");
    std::vector<uint8_t> both = attr(0x80, 14, reach6) + attr(0x80, 15, unreach6) + attr(0x80, 15, hex("0002 01"));
    std::vector<uint8_t> ipv6_update = update({}, both);
    std::vector<uint8_t> reach6_short = hex("0002 80 14") + ipv6("00000001") + hex("fe800000 00 ff");
    std::vector<uint8_t> others = attr(0x80, 14, reach6_short) + attr(0x80, 15, hex("0001 05 080a")) +
                                  attr(0x80, 14, hex("0003 01 02 4700 00 abcd")) +
                                  attr(0x80, 14, hex("0001 02 04 0a000001 00 080a"));
    std::vector<uint8_t> others_update = update({}, others);
    std::vector<uint8_t> malformed = attr(0x80, 14, hex("0002")) + attr(0x80, 14, hex("0001 01 28 0a000001 00")) +
                                     attr(0x80, 15, hex("0002"));
    std::vector<uint8_t> malformed_update = update({}, malformed);
    return {
        // Two IPv6 next hops, an SNPA, two reachable prefixes; a withdrawn prefix, and the empty
        // unreachable attribute that marks the end of the routes.
        {"Ipv6ReachAndUnreach",
         bgp_frame(ipv6_update),
         "BGP",
         "UPDATE Message",
         bgp_line + update_start(ipv6_update.size(), 0, both.size()) + indented(2, {"Path attributes"}) +
             attr_lines("MP_REACH_NLRI (57 bytes)",
                        0x80,
                        "MP_REACH_NLRI (14)",
                        54,
                        {"Address family: IPv6 (2)",
                         "Subsequent address family identifier: Unicast (1)",
                         "Next hop network address (32 bytes)",
                         "    Next hop: 2001:db8::1",
                         "    Next hop: fe80::1",
                         "Subnetwork points of attachment: 1",
                         "    SNPA length: 2",
                         "    SNPA (2 bytes)",
                         "Network layer reachability information (14 bytes)",
                         "    Network layer reachability information: 2001:db8::/32",
                         "    Network layer reachability information: 2001:db8:1::/64"}) +
             attr_lines("MP_UNREACH_NLRI (11 bytes)",
                        0x80,
                        "MP_UNREACH_NLRI (15)",
                        8,
                        {"Address family: IPv6 (2)",
                         "Subsequent address family identifier: Unicast (1)",
                         "Withdrawn routes (5 bytes)",
                         "    Withdrawn route: 2001:db8::/32"}) +
             attr_lines("MP_UNREACH_NLRI (6 bytes)",
                        0x80,
                        "MP_UNREACH_NLRI (15)",
                        3,
                        {"Address family: IPv6 (2)",
                         "Subsequent address family identifier: Unicast (1)",
                         "Withdrawn routes (0 bytes)"})},
        // A next-hop length of 20 holds one IPv6 address; other families' addresses and prefixes
        // are not decoded; vendor-specific and unknown SAFIs; IPv4 routes in the multiprotocol form.
        {"OtherLengthsAndFamilies",
         bgp_frame(others_update),
         "BGP",
         "UPDATE Message",
         bgp_line + update_start(others_update.size(), 0, others.size()) + indented(2, {"Path attributes"}) +
             attr_lines("MP_REACH_NLRI (29 bytes)",
                        0x80,
                        "MP_REACH_NLRI (14)",
                        26,
                        {"Address family: IPv6 (2)",
                         "Subsequent address family identifier: Vendor specific (128)",
                         "Next hop network address (20 bytes)",
                         "    Next hop: 2001:db8::1",
                         "    " + raw_data_line(4),
                         "Subnetwork points of attachment: 0",
                         "Network layer reachability information (1 byte)",
                         "    " + raw_data_line(1)}) +
             attr_lines("MP_UNREACH_NLRI (8 bytes)",
                        0x80,
                        "MP_UNREACH_NLRI (15)",
                        5,
                        {"Address family: IPv4 (1)",
                         "Subsequent address family identifier: Unknown (5)",
                         "Withdrawn routes (2 bytes)",
                         "    Withdrawn route: 10.0.0.0/8"}) +
             attr_lines("MP_REACH_NLRI (12 bytes)",
                        0x80,
                        "MP_REACH_NLRI (14)",
                        9,
                        {"Address family: NSAP (3)",
                         "Subsequent address family identifier: Unicast (1)",
                         "Next hop network address (2 bytes)",
                         raw_data_line(2),
                         "Subnetwork points of attachment: 0",
                         "Network layer reachability information (2 bytes)",
                         "    " + raw_data_line(2)}) +
             attr_lines("MP_REACH_NLRI (14 bytes)",
                        0x80,
                        "MP_REACH_NLRI (14)",
                        11,
                        {"Address family: IPv4 (1)",
                         "Subsequent address family identifier: Multicast (2)",
                         "Next hop network address (4 bytes)",
                         "    Next hop: 10.0.0.1",
                         "Subnetwork points of attachment: 0",
                         "Network layer reachability information (2 bytes)",
                         "    Network layer reachability information: 10.0.0.0/8"})},
        // Values shorter than their fixed part, and a next-hop length past the value.
        {"ShorterThanTheirFixedPart",
         bgp_frame(malformed_update),
         "BGP",
         "UPDATE Message",
         bgp_line + update_start(malformed_update.size(), 0, malformed.size()) + indented(2, {"Path attributes"}) +
             attr_lines("MP_REACH_NLRI (5 bytes)", 0x80, "MP_REACH_NLRI (14)", 2, {raw_data_line(2)}) +
             attr_lines("MP_REACH_NLRI (12 bytes)",
                        0x80,
                        "MP_REACH_NLRI (14)",
                        9,
                        {"Address family: IPv4 (1)",
                         "Subsequent address family identifier: Unicast (1)",
                         "Next hop network address (40 bytes)",
                         raw_data_line(5)}) +
             attr_lines("MP_UNREACH_NLRI (5 bytes)", 0x80, "MP_UNREACH_NLRI (15)", 2, {raw_data_line(2)})},
    };
}

int add_long_samples(const std::vector<tree_case> &cases)
{
    for (const tree_case &c : cases)
        add_long_sample("bgp." + c.name, c.encapsulation, c.frame);
    return TRUE;
}

const int registered = add_samples("bgp", framing_cases()) && add_long_samples(length_limit_cases()) &&
                       add_samples("bgp", notification_cases()) && add_samples("bgp", update_cases()) &&
                       add_samples("bgp", multiprotocol_cases());

INSTANTIATE_TEST_SUITE_P(BgpFraming, DecodedFrames, testing::ValuesIn(framing_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(BgpLengthLimits, DecodedFrames, testing::ValuesIn(length_limit_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(BgpNotification, DecodedFrames, testing::ValuesIn(notification_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(BgpUpdate, DecodedFrames, testing::ValuesIn(update_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(BgpMultiprotocol, DecodedFrames, testing::ValuesIn(multiprotocol_cases()), case_name());

// The filter "bgp" finds the frames that carry BGP, and only those.
TEST(Bgp, FilterFindsTheBgpItem)
{
    decode_frame(bgp_frame(keepalive));
    EXPECT_TRUE(last_frame_matches("bgp"));
    tcp_segment_fields web;
    web.flags = 0x18;
    decode_frame(ipv4_frame(6, tcp_header(web) + keepalive));
    EXPECT_FALSE(last_frame_matches("bgp"));
    tcp_segment_fields ack;
    ack.src_port = 179;
    ack.flags = 0x10;
    decode_frame(ipv4_frame(6, tcp_header(ack)));
    EXPECT_FALSE(last_frame_matches("bgp"));
}

TEST(BgpText, Prefixes)
{
    const struct {
        bool ipv6;
        const char *bytes;
        int length;
        const char *text;
    } cases[] = {
        {false, "00", 1, "0.0.0.0/0"},
        {false, "14 0a01ff", 4, "10.1.240.0/20"},
        {false, "07 ff", 2, "254.0.0.0/7"},
        {false, "20 0a000001", 5, "10.0.0.1/32"},
        {false, "21 0a000001 00", -1, nullptr},
        {true, "00", 1, "::/0"},
        {true, "0c 20ff", 3, "20f0::/12"},
        {true, "40 20010db8 00000001", 9, "2001:db8:0:1::/64"},
        {true, "80 20010db8 00000000 00000000 00000001", 17, "2001:db8::1/128"},
        {true, "81 20010db8 00000000 00000000 00000001 00", -1, nullptr},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> prefix = hex(c.bytes);
        char text[256] = "";
        int length = c.ipv6 ? bgp_prefix_ipv6_text(prefix.data(), text, sizeof text)
                            : bgp_prefix_ipv4_text(prefix.data(), text, sizeof text);
        EXPECT_EQ(length, c.length) << c.bytes;
        if (c.text) {
            EXPECT_STREQ(text, c.text) << c.bytes;
        }
    }
}

TEST(BgpText, AsPaths)
{
    const struct {
        const char *value;
        const char *text;
    } cases[] = {
        {"02 02 fde9 fdea 01 02 fdeb fdec", "65001 65002{65003, 65004} "},
        {"01 01 0005", "{5} "},
        {"04 02 0001 0002", "[1, 2] "},
        {"03 02 0001 0002 02 01 0003", "(1 2)3"},
        {"09 02 0001 0002", "1 2"},
        {"", ""},
        // A segment running past the value ends the text; an empty one adds only its opening.
        {"02 01 0005 02 03 0001", "5"},
        {"02 00 02 01 0007", "7"},
        {"02 01 ffff 01 00", "65535{"},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> value = hex(c.value);
        EXPECT_EQ(bgp_as_path_text(value.data(), static_cast<int>(value.size())), c.text) << c.value;
    }
}

TEST(BgpText, Communities)
{
    const struct {
        const char *value;
        const char *text;
    } cases[] = {
        {"ffffff01 00010002", "NO_EXPORT 1:2"},
        {"ffffff02 ffffff03", "NO_ADVERTISE NO_EXPORT_SUBCONFED"},
        {"fffe0001 00000000", "65534:1 0:0"},
        {"", ""},
        {"00010002 ffff", "1:2"},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> value = hex(c.value);
        EXPECT_EQ(bgp_communities_text(value.data(), static_cast<int>(value.size())), c.text) << c.value;
    }
}

}  // namespace
