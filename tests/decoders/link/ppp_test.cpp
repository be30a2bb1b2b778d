// PPP frames: the address and control bytes, the protocol field and its hand-off, LCP and IPCP
// with their options, Multilink, and the PPP capture counter.
#include <gtest/gtest.h>

#include "decoder-entries.h"
#include "decoder-harness.h"
#include "dispatch.h"

namespace {

// The PPP header lines of an FF 03 frame with the given protocol line.
std::string ppp_lines(const char *protocol_line)
{
    return lines({"Point-to-Point Protocol", "    Address: ff", "    Control: 03", protocol_line});
}

const char *const lcp_protocol = "    Protocol: Link Control Protocol (0xc021)";
const char *const ipcp_protocol = "    Protocol: IP Control Protocol (0x8021)";

tree_case ppp(const char *name, const std::vector<uint8_t> &frame, const char *protocol, const char *info,
              const std::string &tree)
{
    return {name, frame, protocol, info, tree, KVN_ENCAP_PPP};
}

// An LCP packet of the given code and identifier with its length field covering the data.
std::vector<uint8_t> lcp(const char *code_and_id, const std::vector<uint8_t> &data)
{
    size_t length = 4 + data.size();
    return hex("ff03 c021") + hex(code_and_id) +
           std::vector<uint8_t>{static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)} + data;
}

std::vector<uint8_t> ipcp(const char *code_and_id, const std::vector<uint8_t> &data)
{
    std::vector<uint8_t> packet = lcp(code_and_id, data);
    packet[2] = 0x80;
    packet[3] = 0x21;
    return packet;
}

// The LCP packet lines down to the length.
std::string lcp_header(const char *code, const char *identifier, int length)
{
    return lines({"Link Control Protocol", code, identifier, "    Length: " + std::to_string(length)});
}

std::vector<tree_case> ppp_cases()
{
    return {
        ppp("AddressAndControlThenIp",
            hex("ff03 0021") + experimental_ipv4_packet(),
            "IP",
            experimental_ipv4_info,
            ppp_lines("    Protocol: IP (0x0021)") + experimental_ipv4_lines()),
        ppp("NoAddressAndControl",
            hex("0021") + experimental_ipv4_packet(),
            "IP",
            experimental_ipv4_info,
            lines({"Point-to-Point Protocol", "    Protocol: IP (0x0021)"}) + experimental_ipv4_lines()),
        ppp("CompressedProtocolField",
            hex("21") + experimental_ipv4_packet(),
            "IP",
            experimental_ipv4_info,
            lines({"Point-to-Point Protocol", "    Protocol: IP (0x0021)"}) + experimental_ipv4_lines()),
        ppp("UnknownProtocolIsData",
            hex("ff03 1235 0102"),
            "0x1235",
            "PPP Unknown (0x1235)",
            ppp_lines("    Protocol: Unknown (0x1235)") + lines({raw_data_line(2)})),
        ppp("NamedProtocolWithoutDecoder",
            hex("ff03 80fd 0102"),
            "0x80fd",
            "PPP Compression Control Protocol (0x80fd)",
            ppp_lines("    Protocol: Compression Control Protocol (0x80fd)") + lines({raw_data_line(2)})),
        // The Protocol column names the protocol decoded, not the two bytes where a word would be.
        ppp("CompressedProtocolWithoutDecoder",
            hex("ff03 fd 0102"),
            "0x00fd",
            "PPP compressed packet (0x00fd)",
            ppp_lines("    Protocol: compressed packet (0x00fd)") + lines({raw_data_line(2)})),
        ppp("ProtocolFieldCutShort",
            hex("ff03 00"),
            "PPP",
            "",
            lines({"Point-to-Point Protocol", "    Address: ff", "    Control: 03", raw_data_line(1)})),
        ppp("AddressAlone", hex("ff"), "PPP", "", lines({"Point-to-Point Protocol", "    Address: ff"})),
        ppp("Empty", {}, "PPP", "", ""),

        ppp("LcpConfigurationRequestMru",
            lcp("0101", hex("0104 05dc")),
            "PPP",
            "LCP Configuration Request",
            ppp_lines(lcp_protocol) + lcp_header("    Code: Configuration Request (0x01)", "    Identifier: 0x01", 8) +
                lines({"    Options: (4 bytes)", "        MRU: 1500"})),
        ppp("LcpEveryOptionHandler",
            lcp("0207",
                hex("0304 c023  0406 c025 0102  0506 01020304  0206 000a0000  0702  0802  0903 07"
                    "0a03 05  1104 05dc  1309 03 00a0c914c829  1704 0102  0d03 00  0d05 01 4142"
                    "0b04 07 aa  1c08 00000069 656e  0f02  1d02  6303 00")),
            "PPP",
            "LCP Configuration Ack",
            ppp_lines(lcp_protocol) + lcp_header("    Code: Configuration Ack (0x02)", "    Identifier: 0x07", 80) +
                lines({
                    "    Options: (76 bytes)",
                    "        Authentication protocol: 4 bytes",
                    "            Authentication protocol: Password Authentication Protocol (0xc023)",
                    "        Quality protocol: 6 bytes",
                    "            Quality protocol: Link Quality Report protocol (0xc025)",
                    "            Data (2 bytes)",
                    "        Magic number: 0x01020304",
                    "        Async characters to map: 0x000a0000",
                    "        Protocol field compression",
                    "        Address/control field compression",
                    "        FCS alternatives: 0x07",
                    "            .... ...1 = Null FCS",
                    "            .... ..1. = CCITT 16-bit FCS",
                    "            .... .1.. = CCITT 32-bit FCS",
                    "        Maximum octets of self-describing padding: 5",
                    "        Multilink MRRU: 1500",
                    "        Multilink endpoint discriminator: 9 bytes",
                    "            Class: IEEE 802.1 globally assigned MAC address (3)",
                    "            Address: 00:a0:c9:14:c8:29",
                    "        Link discriminator for BAP: 0x0102",
                    "        Callback: 3 bytes",
                    "            Operation: Location is determined by user authentication (0x00)",
                    "        Callback: 5 bytes",
                    "            Operation: Message is dialing string (0x01)",
                    "            Message (2 bytes)",
                    "        Numbered mode: 4 bytes",
                    "            Window: 7",
                    "            Address (1 byte)",
                    "        Internationalization: 8 bytes",
                    "            Character set: UTF-8 (0x0069)",
                    "            Language tag (2 bytes)",
                    "        Compound frames",
                    "        Simple data link on SONET/SDH",
                    "        Unknown (0x63) (3 bytes)",
                })),
        // Each endpoint class checks its own address length.
        ppp("LcpEndpointDiscriminatorClasses",
            lcp("0101",
                hex("1304 00 aa  1307 02 0a000001  1308 02 0a00000102  1318 01") + filler(21) + hex("1313 05") +
                    filler(16) + hex("1304 07 aa")),
            "PPP",
            "LCP Configuration Request",
            ppp_lines(lcp_protocol) + lcp_header("    Code: Configuration Request (0x01)", "    Identifier: 0x01", 70) +
                lines({
                    "    Options: (66 bytes)",
                    "        Multilink endpoint discriminator: 4 bytes",
                    "            Class: Null (0)",
                    "            Address (1 byte), should have been empty",
                    "        Multilink endpoint discriminator: 7 bytes",
                    "            Class: IP address (2)",
                    "            Address: 10.0.0.1",
                    "        Multilink endpoint discriminator: 8 bytes",
                    "            Class: IP address (2)",
                    "            Address (5 bytes), should have been 4",
                    "        Multilink endpoint discriminator: 24 bytes",
                    "            Class: Locally assigned address (1)",
                    "            Address (21 bytes), should have been <20",
                    "        Multilink endpoint discriminator: 19 bytes",
                    "            Class: Public switched network directory number (5)",
                    "            Address (16 bytes), should have been <=15",
                    "        Multilink endpoint discriminator: 4 bytes",
                    "            Class: Unknown (7)",
                    "            Address (1 byte)",
                })),
        // The rows the walker reports a length error for carry their names.
        ppp("LcpOptionLengthErrorNamesTheOption",
            lcp("0101", hex("0504 0000")),
            "PPP",
            "LCP Configuration Request",
            ppp_lines(lcp_protocol) + lcp_header("    Code: Configuration Request (0x01)", "    Identifier: 0x01", 8) +
                lines({"    Options: (4 bytes)", "        Magic number (with option length = 4 bytes; should be 6)"})),
        ppp("LcpOptionPastTheCapture",
            lcp("0101", hex("0106 05dc")),
            "PPP",
            "LCP Configuration Request",
            ppp_lines(lcp_protocol) + lcp_header("    Code: Configuration Request (0x01)", "    Identifier: 0x01", 8) +
                lines({"    Options: (4 bytes)",
                       "        Maximum Receive Unit (option length = 6 bytes says option goes past end of options)"})),
        ppp("LcpTerminateRequestData",
            lcp("0502", hex("aabb")),
            "PPP",
            "LCP Termination Request",
            ppp_lines(lcp_protocol) + lcp_header("    Code: Termination Request (0x05)", "    Identifier: 0x02", 6) +
                lines({"    Data (2 bytes)"})),
        ppp("LcpCodeReject",
            lcp("0703", hex("0e01000400")),
            "PPP",
            "LCP Code Reject",
            ppp_lines(lcp_protocol) + lcp_header("    Code: Code Reject (0x07)", "    Identifier: 0x03", 9) +
                lines({"    Rejected packet (5 bytes)"})),
        ppp("LcpProtocolReject",
            lcp("0804", hex("8021 01020304")),
            "PPP",
            "LCP Protocol Reject",
            ppp_lines(lcp_protocol) + lcp_header("    Code: Protocol Reject (0x08)", "    Identifier: 0x04", 10) +
                lines({"    Rejected protocol: IP Control Protocol (0x8021)", "    Rejected packet (4 bytes)"})),
        ppp("LcpEchoRequestWithoutMessage",
            lcp("0905", hex("01020304")),
            "PPP",
            "LCP Echo Request",
            ppp_lines(lcp_protocol) + lcp_header("    Code: Echo Request (0x09)", "    Identifier: 0x05", 8) +
                lines({"    Magic number: 0x01020304"})),
        ppp("LcpEchoReplyWithMessage",
            lcp("0a05", hex("01020304 6869")),
            "PPP",
            "LCP Echo Reply",
            ppp_lines(lcp_protocol) + lcp_header("    Code: Echo Reply (0x0a)", "    Identifier: 0x05", 10) +
                lines({"    Magic number: 0x01020304", "    Message (2 bytes)"})),
        ppp("LcpTimeRemaining",
            lcp("0d06", hex("01020304 00000e10 6869")),
            "PPP",
            "LCP Time Remaining",
            ppp_lines(lcp_protocol) + lcp_header("    Code: Time Remaining (0x0d)", "    Identifier: 0x06", 14) +
                lines({"    Magic number: 0x01020304", "    Seconds remaining: 3600", "    Message (2 bytes)"})),
        ppp("LcpCodeZeroIsStuff",
            lcp("0001", hex("aa")),
            "PPP",
            "LCP Unknown",
            ppp_lines(lcp_protocol) + lcp_header("    Code: Unknown (0x00)", "    Identifier: 0x01", 5) +
                lines({"    Stuff (1 byte)"})),
        ppp("LcpCodeFourteenIsStuff",
            lcp("0e01", hex("aa")),
            "PPP",
            "LCP Unknown",
            ppp_lines(lcp_protocol) + lcp_header("    Code: Unknown (0x0e)", "    Identifier: 0x01", 5) +
                lines({"    Stuff (1 byte)"})),
        // A magic number the length does not cover is not read from the bytes after the packet.
        ppp("LcpEchoShorterThanItsMagicNumber",
            hex("ff03 c021 0905 0006 0102 0304"),
            "PPP",
            "LCP Echo Request",
            ppp_lines(lcp_protocol) + lcp_header("    Code: Echo Request (0x09)", "    Identifier: 0x05", 6) +
                lines({"    Data (2 bytes)"})),
        ppp("LcpLengthShorterThanItsHeader",
            hex("ff03 c021 0101 0002 aabb"),
            "PPP",
            "LCP Configuration Request",
            ppp_lines(lcp_protocol) + lcp_header("    Code: Configuration Request (0x01)", "    Identifier: 0x01", 2) +
                lines({"    Data (2 bytes)"})),
        ppp("LcpHeaderCutShort",
            hex("ff03 c021 0101 00"),
            "PPP",
            "LCP Configuration Request",
            ppp_lines(lcp_protocol) + lines({"Link Control Protocol",
                                             "    Code: Configuration Request (0x01)",
                                             "    Identifier: 0x01",
                                             "    Data (1 byte)"})),

        ppp("IpcpConfigurationRequest",
            ipcp("0101",
                 hex("0306 0a000001  8106 c0a80001  8406 c0a80002  010a 0a000001 0a000002  0206 002d 0f01"
                     "0406 0a000003")),
            "PPP",
            "IPCP Configuration Request",
            ppp_lines(ipcp_protocol) + lines({"IP Control Protocol",
                                              "    Code: Configuration Request (0x01)",
                                              "    Identifier: 0x01",
                                              "    Length: 44",
                                              "    Options: (40 bytes)",
                                              "        IP address: 10.0.0.1",
                                              "        Primary DNS server IP address: 192.168.0.1",
                                              "        Secondary WINS server IP address: 192.168.0.2",
                                              "        IP addresses (deprecated): 10 bytes",
                                              "            Source IP address: 10.0.0.1",
                                              "            Destination IP address: 10.0.0.2",
                                              "        IP compression protocol: 6 bytes",
                                              "            IP compression protocol: VJ compressed TCP (0x2d)",
                                              "            Data (2 bytes)",
                                              "        Mobile node's home IP address: 10.0.0.3"})),
        // IPCP names only the first seven codes but shows the others as LCP does.
        ppp("IpcpEchoCodeIsUnknownButDecoded",
            ipcp("0901", hex("01020304")),
            "PPP",
            "IPCP Unknown",
            ppp_lines(ipcp_protocol) + lines({"IP Control Protocol",
                                              "    Code: Unknown (0x09)",
                                              "    Identifier: 0x01",
                                              "    Length: 8",
                                              "    Magic number: 0x01020304"})),

        ppp("MultilinkFirstAndLast",
            hex("ff03 003d c0 000001 0021") + experimental_ipv4_packet(),
            "IP",
            experimental_ipv4_info,
            ppp_lines("    Protocol: Multilink (0x003d)") +
                lines({"PPP Multilink Protocol",
                       "    Fragment: 0xC0 (First, Last)",
                       "        1... .... = first",
                       "        .1.. .... = last",
                       "        ..00 0000 = reserved",
                       "    Sequence number: 1",
                       "Point-to-Point Protocol",
                       "    Protocol: IP (0x0021)"}) +
                experimental_ipv4_lines()),
        ppp("MultilinkLastFragment",
            hex("ff03 003d 40 123456 c021 0101 0004"),
            "PPP",
            "LCP Configuration Request",
            ppp_lines("    Protocol: Multilink (0x003d)") +
                lines({"PPP Multilink Protocol",
                       "    Fragment: 0x40 (Last)",
                       "        0... .... = not first",
                       "        .1.. .... = last",
                       "        ..00 0000 = reserved",
                       "    Sequence number: 1193046",
                       "Point-to-Point Protocol",
                       lcp_protocol}) +
                lcp_header("    Code: Configuration Request (0x01)", "    Identifier: 0x01", 4)),
        ppp("MultilinkNoFlags",
            hex("ff03 003d 00 000002 1235 aa"),
            "PPP",
            "PPP Unknown (0x1235)",
            ppp_lines("    Protocol: Multilink (0x003d)") + lines({"PPP Multilink Protocol",
                                                                   "    Fragment: 0x 0 (Unknown)",
                                                                   "        0... .... = not first",
                                                                   "        .0.. .... = not last",
                                                                   "        ..00 0000 = reserved",
                                                                   "    Sequence number: 2",
                                                                   "Point-to-Point Protocol",
                                                                   "    Protocol: Unknown (0x1235)",
                                                                   raw_data_line(1)})),
        ppp("MultilinkEndsAtTheCapture",
            hex("ff03 003d 80 000005"),
            "PPP",
            "PPP Multilink",
            ppp_lines("    Protocol: Multilink (0x003d)") + lines({"PPP Multilink Protocol",
                                                                   "    Fragment: 0x80 (First)",
                                                                   "        1... .... = first",
                                                                   "        .0.. .... = not last",
                                                                   "        ..00 0000 = reserved",
                                                                   "    Sequence number: 5"})),
        ppp("MultilinkHeaderCutShort",
            hex("ff03 003d 80 00"),
            "PPP",
            "PPP Multilink",
            ppp_lines("    Protocol: Multilink (0x003d)") + lines({raw_data_line(2)})),
    };
}

const int samples_added = add_samples("ppp", ppp_cases());
INSTANTIATE_TEST_SUITE_P(Ppp, DecodedFrames, testing::ValuesIn(ppp_cases()), case_name());

TEST(PppMultilink, FlagsAreFilterFields)
{
    struct flags_case {
        const char *flags;
        uint32_t first, last;
    };
    for (const flags_case &c : {flags_case{"c0", TRUE, TRUE},
                                flags_case{"40", FALSE, TRUE},
                                flags_case{"80", TRUE, FALSE},
                                flags_case{"00", FALSE, FALSE}}) {
        SCOPED_TRACE(c.flags);
        decode_frame(hex("ff03 003d") + hex(c.flags) + hex("000001"), KVN_ENCAP_PPP);
        std::vector<const field_info *> first = last_fields("mp.first");
        std::vector<const field_info *> last = last_fields("mp.last");
        std::vector<const field_info *> seq = last_fields("mp.seq");
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(last.size(), 1u);
        ASSERT_EQ(seq.size(), 1u);
        EXPECT_EQ(first[0]->value.uinteger, c.first);
        EXPECT_EQ(last[0]->value.uinteger, c.last);
        EXPECT_EQ(seq[0]->value.uinteger, 1u);
        EXPECT_EQ(seq[0]->start, 5);
        EXPECT_EQ(seq[0]->length, 3);
    }
}

TEST(PppProtocolTable, HoldsIpv4AndIpv6)
{
    decoders_startup();
    const dispatch_table *table = dispatch_table_find("ppp.protocol");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(dispatch_table_lookup(table, 0x21), &dissect_ip);
    EXPECT_EQ(dispatch_table_lookup(table, 0x57), &dissect_ipv6);
}

TEST(PppNesting, MultilinkInsideMultilinkEndsInDataAtTheLimit)
{
    // Each Multilink header carries another: the frame's 65,535 bytes would nest ten thousand deep.
    std::vector<uint8_t> frame = hex("ff03 003d");
    std::vector<uint8_t> layer = hex("c0000001 003d");
    while (frame.size() + layer.size() <= 65535)
        frame.insert(frame.end(), layer.begin(), layer.end());
    frame.resize(65535, 0);
    decoded_frame out = decode_frame(frame, KVN_ENCAP_PPP);
    expect_nesting_ends_in_data(out, "PPP Multilink Protocol");
    EXPECT_EQ(out.info, "PPP Multilink");
}

std::vector<count_case> ppp_count_cases()
{
    std::vector<uint8_t> tcp = ipv4_header(6, 20) + filler(20);
    std::vector<uint8_t> udp = ipv4_header(17, 8) + filler(8);
    return {
        {"AddressAndControlTcp", hex("ff03 0021") + tcp, &capture_tally::tcp, KVN_ENCAP_PPP},
        {"NoAddressAndControlUdp", hex("0021") + udp, &capture_tally::udp, KVN_ENCAP_PPP},
        {"CompressedProtocolTcp", hex("21") + tcp, &capture_tally::tcp, KVN_ENCAP_PPP},
        {"IpHeaderCutShort", hex("ff03 0021") + filler(19, 0x45), &capture_tally::other, KVN_ENCAP_PPP},
        {"Vines", hex("ff03 0035") + filler(20), &capture_tally::vines, KVN_ENCAP_PPP},
        {"Ipx", hex("ff03 002b") + filler(30), &capture_tally::ipx, KVN_ENCAP_PPP},
        {"Lcp", lcp("0101", hex("0104 05dc")), &capture_tally::other, KVN_ENCAP_PPP},
        {"ProtocolCutShort", hex("ff03 00"), &capture_tally::other, KVN_ENCAP_PPP},
        {"AddressAlone", hex("ff"), &capture_tally::other, KVN_ENCAP_PPP},
        {"Empty", {}, &capture_tally::other, KVN_ENCAP_PPP},
    };
}

INSTANTIATE_TEST_SUITE_P(Ppp, CountedFrames, testing::ValuesIn(ppp_count_cases()), case_name());

}  // namespace
