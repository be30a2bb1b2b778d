// SAP: the header, its flags and authentication data, and the payload handed to SDP.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"

namespace {

std::vector<uint8_t> sap_udp(const std::vector<uint8_t> &message)
{
    return ipv4_frame(17, udp_header(9875, 9875, message.size()) + message);
}

std::vector<uint8_t> text(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

const std::vector<uint8_t> description = text("v=0\r\n");
const std::string sdp_lines = lines(
    {"    Session Description Protocol", "        Session Description, version (v): 0\\r\\n"});

std::vector<tree_case> sap_cases()
{
    return {
        {"Announcement",
         sap_udp(hex("20 00 1234 c0000201") + description),
         "SAP",
         "Announcement (v1)",
         lines({"Session Announcement Protocol",
                "    Flags: 0x20",
                "        001. .... = Version Number: SAPv1 or later (1)",
                "        ...0 .... = Address Type: IPv4",
                "        .... 0... = Reserved: Not set",
                "        .... .0.. = Message Type: Announcement",
                "        .... ..0. = Encryption Bit: Payload not encrypted ",
                "        .... ...0 = Compression Bit: Payload not compressed",
                "    Authentication Length: 0",
                "    Message Identifier Hash: 0x1234",
                "    Originating Source: 192.0.2.1"}) +
             sdp_lines},
        {"DeletionFromAnIpv6Source",
         sap_udp(hex("34 00 00ff 20010db8000000000000000000000001") + description),
         "SAP",
         "Deletion (v1)",
         lines({"    Message Identifier Hash: 0xff", "    Originating Source: 2001:db8::1"}) + sdp_lines},
        {"Encrypted",
         sap_udp(hex("22 00 1234 c0000201 0000003c") + text("secret")),
         "SAP",
         "Announcement (v1)",
         lines({"    Originating Source: 192.0.2.1",
                "    Timeout: 60",
                "    Rest of the packet is encrypted or compressed"})},
        {"PayloadTypeBeforeTheDescription",
         sap_udp(hex("20 00 1234 c0000201") + text("application/sdp") + hex("00") + description),
         "SAP",
         "Announcement (v1)",
         lines({"    Originating Source: 192.0.2.1", "    Payload type: application/sdp"}) + sdp_lines},
        {"PaddedAuthentication",
         sap_udp(hex("20 02 1234 c0000201 31 414243 44 45 46 03") + description),
         "SAP",
         "Announcement (v1)",
         lines({"    Authentication data",
                "        Authentication data flags: 0x31",
                "            001. .... = Version Number: SAP authentication header v1 (1)",
                "            ...1 .... = Padding Bit: Authentication subheader padded to 32 bits",
                "            .... 0001 = Authentication Type: CMS (1)",
                "        Authentication subheader: (7 bytes)",
                "        Authentication data padding: (3 bytes)",
                "        Authentication data pad count: 3 bytes"}) +
             sdp_lines},
        // A pad count larger than the authentication data covers only the data.
        {"PadCountLargerThanTheData",
         sap_udp(hex("20 01 1234 c0000201 11 4142 ff") + description),
         "SAP",
         "Announcement (v1)",
         lines({"        Authentication subheader: (3 bytes)",
                "        Authentication data padding: (3 bytes)",
                "        Authentication data pad count: 3 bytes"}) +
             sdp_lines},
        {"AuthenticationCutShort",
         sap_udp(hex("20 02 1234 c0000201 31 4142")),
         "SAP",
         "Announcement (v1)",
         lines({"    Originating Source: 192.0.2.1", "    " + raw_data_line(3)})},
        {"SourceCutShort",
         sap_udp(hex("20 00 1234 c000")),
         "SAP",
         "Announcement (v1)",
         lines({"    Message Identifier Hash: 0x1234", "    " + raw_data_line(2)})},
        {"HeaderCutShort",
         sap_udp(hex("20 00 12")),
         "UDP",
         "Source port: 9875  Destination port: 9875",
         lines({raw_data_line(3)})},
    };
}

const int samples_added = add_samples("sap", sap_cases());

INSTANTIATE_TEST_SUITE_P(Sap, DecodedFrames, testing::ValuesIn(sap_cases()), case_name());

}  // namespace
