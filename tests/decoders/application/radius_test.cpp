// RADIUS: the header, one line per attribute by its value kind, and lists that end early.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "decoder-harness.h"

namespace {

// A RADIUS message to the authentication port: the code, identifier 7, a length (the message's own
// unless given), an authenticator of 0x11 bytes, then the attributes.
std::vector<uint8_t> radius(uint8_t code, const std::vector<uint8_t> &attributes, int length = -1, uint16_t port = 1812)
{
    size_t whole = 20 + attributes.size();
    uint16_t shown = static_cast<uint16_t>(length < 0 ? whole : length);
    std::vector<uint8_t> message = {code, 7, static_cast<uint8_t>(shown >> 8), static_cast<uint8_t>(shown)};
    message = message + filler(16, 0x11) + attributes;
    return ipv4_frame(17, udp_header(40000, port, message.size()) + message);
}

std::string header_lines(const char *code, int length)
{
    char line[64];
    std::snprintf(line, sizeof line, "    Packet length: 0x%02x(%d)", length, length);
    return lines({"Radius Protocol",
                  std::string("    Packet code:") + code,
                  "    Packet identifier: 0x7 (7)",
                  line,
                  "    Authenticator"});
}

std::vector<tree_case> radius_cases()
{
    return {
        {"AccessRequest",
         radius(1,
                hex("01 05 626f62"                      // User Name "bob"
                    "02 06 01414243"                    // User Password, a byte 0x01 escaped
                    "04 06 0a000001"                    // NAS IP Address
                    "05 06 00000011"                    // NAS Port
                    "06 06 00000002"                    // Service Type Framed
                    "06 06 00000063"                    // a service type with no name
                    "17 06 00000102"                    // Framed IPX network
                    "1a 0c 00000009 0106 6162 2021")),  // Vendor Specific, Cisco
         "RADIUS",
         "Access Request(1) (id=7, l=73)",
         header_lines("0x1 (Access Request)", 73) +
             lines({"    Attribute value pairs",
                    "        t:User Name(1) l:5, Value:\"bob\"",
                    "        t:User Password(2) l:6, Value:\"\\001ABC\"",
                    "        t:NAS IP Address(4) l:6, Value:10.0.0.1",
                    "        t:NAS Port(5) l:6, Value:17",
                    "        t:Service Type(6) l:6, Value:Framed",
                    "        t:Service Type(6) l:6, Value:Undefined(99)",
                    "        t:Framed IPX network(23) l:6, Value:0:0:1:2",
                    "        t:Vendor Specific(26) l:12, Vendor:Cisco, Value:\"\\001\\006ab !\""})},
        {"TunnelAttributes",
         radius(4,
                hex("40 06 01000003"    // Tunnel Type, tag 1: L2TP
                    "40 06 00000003"    // Tunnel Type without a tag
                    "41 06 02000001"    // Tunnel Medium Type, tag 2: IPv4
                    "42 07 01686f7374"  // Tunnel Client Endpoint, tag 1
                    "43 06 686f7374"    // Tunnel Server Endpoint without a tag
                    "28 06 00000001"    // Acct Status Type Start
                    "99 04 0102"        // no such attribute
                    "11 03 00")),       // an unassigned one
         "RADIUS",
         "Accounting Request(4) (id=7, l=64)",
         header_lines("0x4 (Accounting Request)", 64) +
             lines({"    Attribute value pairs",
                    "        t:Tunnel Type(64) l:6, Tag:1, Value:L2TP",
                    "        t:Tunnel Type(64) l:6, Value:L2TP",
                    "        t:Tunnel Medium Type(65) l:6, Tag:2, Value:IPv4",
                    "        t:Tunnel Client Endpoint(66) l:7, Tag:1, Value:\"host\"",
                    "        t:Tunnel Server Endpoint(67) l:6, Value:\"host\"",
                    "        t:Acct Status Type(40) l:6, Value:Start",
                    "        t:Unknown Type(153) l:4, Unknown Value Type",
                    "        t:Unassigned(17) l:3, Unknown Value Type"})},
        {"NoAttributes",
         radius(2, {}),
         "RADIUS",
         "Access Accept(2) (id=7, l=20)",
         header_lines("0x2 (Access Accept)", 20) +
             lines({"    Attribute value pairs", "        No Attribute Value Pairs Found"})},
        // A length below the header's holds no attributes, not a list of minus 4 bytes.
        {"LengthBelowTheHeader",
         radius(3, {}, 16),
         "RADIUS",
         "Access Reject(3) (id=7, l=16)",
         header_lines("0x3 (Access Reject)", 16) + lines({"    Attribute value pairs"})},
        {"UnknownCode",
         radius(99, {}),
         "RADIUS",
         "Unknown Packet(99) (id=7, l=20)",
         header_lines("0x63 (Unknown Packet)", 20) +
             lines({"    Attribute value pairs", "        No Attribute Value Pairs Found"})},
        // Values shorter than their kind needs show what they hold, and never the next attribute.
        {"ValuesShorterThanTheirKind",
         radius(1,
                hex("05 04 0011"       // NAS Port of two bytes
                    "04 02"            // NAS IP Address with no value at all
                    "40 03 01"         // Tunnel Type of one byte
                    "42 02"            // a tagged string without its tag
                    "1a 05 000009"     // a vendor number cut short
                    "01 05 626f62")),  // the next attribute is whole
         "RADIUS",
         "Access Request(1) (id=7, l=41)",
         header_lines("0x1 (Access Request)", 41) +
             lines({"    Attribute value pairs",
                    "        t:NAS Port(5) l:4, Value:\"\\000\\017\"",
                    "        t:NAS IP Address(4) l:2, Value:\"\"",
                    "        t:Tunnel Type(64) l:3, Value:\"\\001\"",
                    "        t:Tunnel Client Endpoint(66) l:2, Value:\"\"",
                    "        t:Vendor Specific(26) l:5, Value:\"\\000\\000\\009\"",
                    "        t:User Name(1) l:5, Value:\"bob\""})},
        // An attribute of length 0 or 1 is shown and ends the list: the walk cannot move on.
        {"AttributeOfLengthZero",
         radius(1, hex("01 05 626f62 01 00 01 05 626f62")),
         "RADIUS",
         "Access Request(1) (id=7, l=32)",
         header_lines("0x1 (Access Request)", 32) + lines({"    Attribute value pairs",
                                                           "        t:User Name(1) l:5, Value:\"bob\"",
                                                           "        t:User Name(1) l:0, Value:\"\""})},
        // The message says it holds more than was captured: the list ends before the attribute.
        {"AttributePastTheCapture",
         radius(1, hex("01 05 626f62 01 09 6161"), 34),
         "RADIUS",
         "Access Request(1) (id=7, l=34)",
         header_lines("0x1 (Access Request)", 34) + lines({"    Attribute value pairs",
                                                           "        t:User Name(1) l:5, Value:\"bob\"",
                                                           "        " + raw_data_line(4)})},
        // Attributes end where the message does: bytes after it are not read as attributes.
        {"BytesAfterTheMessage",
         radius(1, hex("01 05 626f62 ffff"), 25, 1645),
         "RADIUS",
         "Access Request(1) (id=7, l=25)",
         header_lines("0x1 (Access Request)", 25) +
             lines({"    Attribute value pairs", "        t:User Name(1) l:5, Value:\"bob\""})},
        {"AuthenticatorCutShort",
         ipv4_frame(17, udp_header(40000, 1813, 10) + hex("05 07 0014 1111 1111 1111")),
         "RADIUS",
         "Accounting Response(5) (id=7, l=20)",
         lines({"Radius Protocol",
                "    Packet code:0x5 (Accounting Response)",
                "    Packet identifier: 0x7 (7)",
                "    Packet length: 0x14(20)",
                "    " + raw_data_line(6)})},
        {"ThreeBytesAreData",
         ipv4_frame(17, udp_header(40000, 1646, 3) + hex("010700")),
         "UDP",
         "Source port: 40000  Destination port: 1646",
         lines({"    Checksum: 0x0000", raw_data_line(3)})},
    };
}

const int registered = add_samples("radius", radius_cases());
INSTANTIATE_TEST_SUITE_P(Radius, DecodedFrames, testing::ValuesIn(radius_cases()), case_name());

}  // namespace
