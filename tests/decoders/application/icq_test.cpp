// ICQ: version 2 named, version 5 client packets shown undecoded, server packets with their bodies,
// messages, meta replies and multi-packet parts, and the hex dump that closes each packet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"

namespace {

std::vector<uint8_t> icq_udp(const std::vector<uint8_t> &packet)
{
    return ipv4_frame(17, udp_header(4000, 1030, packet.size()) + packet);
}

std::vector<uint8_t> text(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<uint8_t> le16(uint16_t v)
{
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}

// A server packet: session 0x01020304, the command, sequence numbers 1 and 2, UIN 12345, check
// code 0xcafe0001; then the body.
std::vector<uint8_t> server(uint16_t command, const std::vector<uint8_t> &body)
{
    return hex("0500 00 04030201") + le16(command) + hex("0100 0200 39300000 0100feca") + body;
}

// A part of a multi-packet: its 16-bit length, then the packet.
std::vector<uint8_t> part(const std::vector<uint8_t> &packet)
{
    return le16(static_cast<uint16_t>(packet.size())) + packet;
}

std::vector<uint8_t> multi(const std::vector<std::vector<uint8_t>> &parts)
{
    std::vector<uint8_t> body = {static_cast<uint8_t>(parts.size())};
    for (const std::vector<uint8_t> &p : parts)
        body = body + part(p);
    return server(530, body);
}

// A message body: the type, a 16-bit length and the text.
std::vector<uint8_t> message(uint16_t type, const std::vector<uint8_t> &text_bytes)
{
    return le16(type) + le16(static_cast<uint16_t>(text_bytes.size())) + text_bytes;
}

// SRV_RECV_MESSAGE from UIN 777, sent 2001-12-24 18:05.
std::vector<uint8_t> received(const std::vector<uint8_t> &msg)
{
    return server(220, hex("09030000 d107 0c 18 12 05") + msg);
}

// A counted string of the meta replies: its 16-bit length (the NUL included) and the text.
std::vector<uint8_t> counted(const std::string &s)
{
    std::vector<uint8_t> bytes = text(s);
    bytes.push_back(0);
    return le16(static_cast<uint16_t>(bytes.size())) + bytes;
}

const std::string header_lines = lines({"    Header",
                                        "        Session ID: 0x01020304",
                                        "        Seq Number1: 0x0001",
                                        "        Seq Number2: 0x0002",
                                        "        UIN: 12345",
                                        "        Checkcode: 0xcafe0001"});

std::vector<tree_case> icq_cases()
{
    return {
        // A client packet is not descrambled: its header values are unknown and its bytes shown as sent.
        {"ClientPacketOfTwentyBytes",
         icq_udp(hex("0500 00000000 39300000 0100 0200 0300 0400 0500")),
         "ICQv5 (UDP)",
         "ICQv5 packet",
         lines({"ICQv5 (ffff) (len 20)",
                "    Header",
                "        Session ID: 0xffffffff",
                "        Key: 0xffffffff",
                "        UIN: 4294967295 (0xFFFFFFFF)",
                "        Seqnum1: 0xffff",
                "        Seqnum2: 0xffff",
                "    Command: 65535 ((ffff))",
                "    Decoded packet",
                "        05 00 00 00 00 00 39 30  00 00 01 00 02 00 03 00 ......90........",
                "        04 00 05 00                                      ....            "})},
        {"ClientHexDumpOfSeventeenBytes",
         icq_udp(hex("0500 00000000 39300000 0100 0200 03 41 00")),
         "ICQv5 (UDP)",
         "ICQv5 packet",
         lines({"    Decoded packet",
                "        05 00 00 00 00 00 39 30  00 00 01 00 02 00 03 41 ......90.......A",
                "        00                                               .               "})},
        {"ServerAck",
         icq_udp(server(10, {})),
         "ICQv5 (UDP)",
         "ICQv5 SRV_ACK",
         lines({"ICQv5 SRV_ACK (len 21)"}) + header_lines +
             lines({"    Body",
                    "        No Parameters",
                    "    Decoded packet",
                    "        05 00 00 04 03 02 01 0a  00 01 00 02 00 39 30 00 .............90.",
                    "        00 01 00 fe ca                                   .....           "})},
        {"UserOnline",
         icq_udp(server(110, hex("09030000 c0000201 39050000 c0000202 00 00 00 1000 07000000"))),
         "ICQv5 (UDP)",
         "ICQv5 SRV_USER_ONLINE",
         lines({"    Body",
                "        UIN: 777",
                "        IP: 192.0.2.1",
                "        Port: 1337",
                "        RealIP: 192.0.2.2",
                "        Status: OCCUPIED",
                "        Version: 00000007",
                "    Decoded packet",
                "        05 00 00 04 03 02 01 6e  00 01 00 02 00 39 30 00 .......n.....90.",
                "        00 01 00 fe ca 09 03 00  00 c0 00 02 01 39 05 00 .............9..",
                "        00 c0 00 02 02 00 00 00  10 00 07 00 00 00       ..............  "})},
        {"MultiPacketOfTwoParts",
         icq_udp(multi({server(10, {}), server(120, hex("09030000"))})),
         "ICQv5 (UDP)",
         "ICQv5 SRV_MULTI_PACKET",
         lines({"    Body",
                "        Number of pkts: 2",
                "        ICQv5 SRV_ACK (len 21)",
                "            Header",
                "                Session ID: 0x01020304",
                "                Seq Number1: 0x0001",
                "                Seq Number2: 0x0002",
                "                UIN: 12345",
                "                Checkcode: 0xcafe0001",
                "            Body",
                "                No Parameters",
                "            Decoded packet",
                "                05 00 00 04 03 02 01 0a  00 01 00 02 00 39 30 00 .............90.",
                "                00 01 00 fe ca                                   .....           ",
                "        ICQv5 SRV_USER_OFFLINE (len 25)",
                "            Header",
                "                Session ID: 0x01020304",
                "                Seq Number1: 0x0001",
                "                Seq Number2: 0x0002",
                "                UIN: 12345",
                "                Checkcode: 0xcafe0001",
                "            Body",
                "                UIN: 777",
                "            Decoded packet",
                "                05 00 00 04 03 02 01 78  00 01 00 02 00 39 30 00 .......x.....90.",
                "                00 01 00 fe ca 09 03 00  00                      .........       ",
                "    Decoded packet",
                "        05 00 00 04 03 02 01 12  02 01 00 02 00 39 30 00 .............90.",
                "        00 01 00 fe ca 02 15 00  05 00 00 04 03 02 01 0a ................",
                "        00 01 00 02 00 39 30 00  00 01 00 fe ca 19 00 05 .....90.........",
                "        00 00 04 03 02 01 78 00  01 00 02 00 39 30 00 00 ......x.....90..",
                "        01 00 fe ca 09 03 00 00                          ........        "})},
        // A part longer than what remains ends the list.
        {"OverlongPartEndsTheList",
         icq_udp(server(530, hex("02") + le16(40) + server(10, {}))),
         "ICQv5 (UDP)",
         "ICQv5 SRV_MULTI_PACKET",
         lines({"    Body",
                "        Number of pkts: 2",
                "        " + raw_data_line(21),
                "    Decoded packet",
                "        05 00 00 04 03 02 01 12  02 01 00 02 00 39 30 00 .............90.",
                "        00 01 00 fe ca 02 28 00  05 00 00 04 03 02 01 0a ......(.........",
                "        00 01 00 02 00 39 30 00  00 01 00 fe ca          .....90......   "})},
        {"UrlMessageSplitFourThree",
         icq_udp(received(message(4, text("abcd") + hex("fe") + text("xyz")))),
         "ICQv5 (UDP)",
         "ICQv5 SRV_RECV_MESSAGE",
         lines({"    Body",
                "        UIN: 777",
                "        Time: 24-12-2001 18:05",
                "        Type: 4 (MSG_URL)",
                "            Description: abcd",
                "            URL: xyz",
                "    Decoded packet",
                "        05 00 00 04 03 02 01 dc  00 01 00 02 00 39 30 00 .............90.",
                "        00 01 00 fe ca 09 03 00  00 d1 07 0c 18 12 05 04 ................",
                "        00 08 00 61 62 63 64 fe  78 79 7a                ...abcd.xyz     "})},
        {"AuthorisationRequestWithAnEmptyField",
         icq_udp(received(message(6,
                                  text("nick") + hex("fe fe") + text("last") + hex("fe") + text("a@b") +
                                      hex("fe 31 fe") + text("please")))),
         "ICQv5 (UDP)",
         "ICQv5 SRV_RECV_MESSAGE",
         lines({"        Type: 6 (MSG_AUTH_REQ)",
                "            Nickname: nick",
                "            First name: (null)",
                "            Last name: last",
                "            Email address: a@b",
                "            Unknown: 1",
                "            Reason: please",
                "    Decoded packet",
                "        05 00 00 04 03 02 01 dc  00 01 00 02 00 39 30 00 .............90.",
                "        00 01 00 fe ca 09 03 00  00 d1 07 0c 18 12 05 06 ................",
                "        00 17 00 6e 69 63 6b fe  fe 6c 61 73 74 fe 61 40 ...nick..last.a@",
                "        62 fe 31 fe 70 6c 65 61  73 65                   b.1.please      "})},
        {"EmailMessage",
         icq_udp(received(message(14, text("n") + hex("fe fe fe") + text("e@x") + hex("fe fe") + text("body")))),
         "ICQv5 (UDP)",
         "ICQv5 SRV_RECV_MESSAGE",
         lines({"        Type: 14 (MSG_EMAIL)",
                "            Nickname: n",
                "            First name: (empty)",
                "            Last name: (empty)",
                "            Email address: e@x",
                "            Unknown: (empty)",
                "            Text\\n: body",
                "    Decoded packet",
                "        05 00 00 04 03 02 01 dc  00 01 00 02 00 39 30 00 .............90.",
                "        00 01 00 fe ca 09 03 00  00 d1 07 0c 18 12 05 0e ................",
                "        00 0d 00 6e fe fe fe 65  40 78 fe fe 62 6f 64 79 ...n...e@x..body"})},
        // The authorisation is the byte after the type.
        {"Authorisation",
         icq_udp(received(le16(8) + hex("01 00"))),
         "ICQv5 (UDP)",
         "ICQv5 SRV_RECV_MESSAGE",
         lines({"        Type: 8 (MSG_AUTH)",
                "            Authorization: (1) Allowed",
                "            x1: 0x0000",
                "    Decoded packet",
                "        05 00 00 04 03 02 01 dc  00 01 00 02 00 39 30 00 .............90.",
                "        00 01 00 fe ca 09 03 00  00 d1 07 0c 18 12 05 08 ................",
                "        00 01 00                                         ...             "})},
        {"Contacts",
         icq_udp(received(message(19,
                                  text("2") + hex("fe") + text("111") + hex("fe") + text("ann") + hex("fe") +
                                      text("222") + hex("fe") + text("bob")))),
         "ICQv5 (UDP)",
         "ICQv5 SRV_RECV_MESSAGE",
         lines({"        Type: 19 (MSG_CONTACTS)",
                "            Number of pairs: 2",
                "            111:ann",
                "            222:bob",
                "    Decoded packet",
                "        05 00 00 04 03 02 01 dc  00 01 00 02 00 39 30 00 .............90.",
                "        00 01 00 fe ca 09 03 00  00 d1 07 0c 18 12 05 13 ................",
                "        00 11 00 32 fe 31 31 31  fe 61 6e 6e fe 32 32 32 ...2.111.ann.222",
                "        fe 62 6f 62                                      .bob            "})},
        {"DeliveredMessage",
         icq_udp(server(260, hex("15cd5b07") + message(1, text("hi there")))),
         "ICQv5 (UDP)",
         "ICQv5 SRV_SYS_DELIVERED_MESS",
         lines({"    Body",
                "        Receiver UIN: 123456789",
                "        Length: 8",
                "        Type: 1 (MSG_TEXT)",
                "            Msg: hi there",
                "    Decoded packet",
                "        05 00 00 04 03 02 01 04  01 01 00 02 00 39 30 00 .............90.",
                "        00 01 00 fe ca 15 cd 5b  07 01 00 08 00 68 69 20 .......[.....hi ",
                "        74 68 65 72 65                                   there           "})},
        // Empty strings add no line.
        {"MetaUserInfo",
         icq_udp(server(990,
                        hex("c800 0a") + counted("nick") + counted("First") + le16(0) + counted("a@b") + le16(0) +
                            le16(0) + le16(0) + le16(0) + le16(0) + le16(0) + le16(0) + le16(0) + le16(0) +
                            hex("2e00 01 01 00 01"))),
         "ICQv5 (UDP)",
         "ICQv5 SRV_META_USER",
         lines({"    Body",
                "        META_USER_INFO",
                "            Success",
                "            Nick(5): nick",
                "            First name(6): First",
                "            Primary email(4): a@b",
                "            Countrycode: 46",
                "            Timezone: 1",
                "            Authorization: (1) Yes",
                "            Webaware: (0) No",
                "            HideIP: (1) Yes",
                "    Decoded packet",
                "        05 00 00 04 03 02 01 de  03 01 00 02 00 39 30 00 .............90.",
                "        00 01 00 fe ca c8 00 0a  05 00 6e 69 63 6b 00 06 ..........nick..",
                "        00 46 69 72 73 74 00 00  00 04 00 61 40 62 00 00 .First.....a@b..",
                "        00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00 ................",
                "        00 2e 00 01 01 00 01                             .......         "})},
        {"MetaUserFound",
         icq_udp(server(990,
                        hex("9a01 0a 39300000") + counted("nick") + counted("F") + counted("L") + counted("e@x") +
                            hex("0100 0200 03000000"))),
         "ICQv5 (UDP)",
         "ICQv5 SRV_META_USER",
         lines({"    Body",
                "        META_USER_FOUND",
                "            Success",
                "            UIN: 12345",
                "            Nick[5]: nick",
                "            First name[2]: F",
                "            Last name[2]: L",
                "            Email[4]: e@x",
                "            authorization: Neccessary",
                "            x2: 0002",
                "            x3: 00000003",
                "    Decoded packet",
                "        05 00 00 04 03 02 01 de  03 01 00 02 00 39 30 00 .............90.",
                "        00 01 00 fe ca 9a 01 0a  39 30 00 00 05 00 6e 69 ........90....ni",
                "        63 6b 00 02 00 46 00 02  00 4c 00 04 00 65 40 78 ck...F...L...e@x",
                "        00 01 00 02 00 03 00 00  00                      .........       "})},
        // A string longer than the body shows its length and ends the strings.
        {"MetaUserFoundStringTooLong",
         icq_udp(server(990, hex("9a01 0b 39300000") + counted("nick") + hex("4000 41"))),
         "ICQv5 (UDP)",
         "ICQv5 SRV_META_USER",
         lines({"            Failure",
                "            UIN: 12345",
                "            Nick[5]: nick",
                "            Length: 64",
                "    Decoded packet",
                "        05 00 00 04 03 02 01 de  03 01 00 02 00 39 30 00 .............90.",
                "        00 01 00 fe ca 9a 01 0b  39 30 00 00 05 00 6e 69 ........90....ni",
                "        63 6b 00 40 00 41                                ck.@.A          "})},
        {"RandomUser",
         icq_udp(server(590, hex("09030000 c0000201 3905 0000 c0000202 04 00000000 00000000 0600"))),
         "ICQv5 (UDP)",
         "ICQv5 SRV_RAND_USER",
         lines({"    Body",
                "        UIN: 777",
                "        IP: 192.0.2.1",
                "        Port: 1337",
                "        RealIP: 192.0.2.2",
                "        Class: Through Server",
                "        Status: (0) ONLINE",
                "        TCPVersion: 6",
                "    Decoded packet",
                "        05 00 00 04 03 02 01 4e  02 01 00 02 00 39 30 00 .......N.....90.",
                "        00 01 00 fe ca 09 03 00  00 c0 00 02 01 39 05 00 .............9..",
                "        00 c0 00 02 02 04 00 00  00 00 00 00 00 00 06 00 ................"})},
        {"UnknownCommand",
         icq_udp(server(777, hex("0102"))),
         "ICQv5 (UDP)",
         "ICQv5 (309)",
         lines({"ICQv5 (309) (len 23)"}) + header_lines +
             lines({"    Command: 777 ((309))",
                    "    Decoded packet",
                    "        05 00 00 04 03 02 01 09  03 01 00 02 00 39 30 00 .............90.",
                    "        00 01 00 fe ca 01 02                             .......         "})},
        // A server header cut short is raw data; the Info column keeps the version's text.
        {"ServerHeaderCutShort",
         icq_udp(hex("0500 00 04030201 0a00 0100")),
         "ICQv5 (UDP)",
         "ICQv5 packet",
         lines({raw_data_line(11)})},
    };
}

const int samples_added = add_samples("icq", icq_cases());

INSTANTIATE_TEST_SUITE_P(Icq, DecodedFrames, testing::ValuesIn(icq_cases()), case_name());

// Version 2 packets and unknown versions add nothing to the tree.
TEST(Icq, OtherVersionsAddNoItems)
{
    struct version_case {
        const char *name;
        std::vector<uint8_t> packet;
        const char *protocol;
        const char *info;
    };
    const version_case cases[] = {
        {"version 2", hex("0200 0100 0000"), "ICQv2 (UDP)", "ICQ Version 2 protocol"},
        {"version 7", hex("0700 0000"), "UDP", "Source port: 4000  Destination port: 1030"},
    };
    for (const version_case &c : cases) {
        decoded_frame out = decode_frame(icq_udp(c.packet));
        EXPECT_EQ(out.protocol, c.protocol) << c.name;
        EXPECT_EQ(out.info, c.info) << c.name;
        EXPECT_EQ(out.tree.find("ICQ"), std::string::npos) << c.name;
    }
}

// Multi-packets inside multi-packets end in raw data after eight levels.
TEST(Icq, NestedPartsEndAfterEightLevels)
{
    std::vector<uint8_t> packet = server(10, {});
    for (int level = 0; level < 12; level++)
        packet = multi({packet});
    decoded_frame out = decode_frame(icq_udp(packet));
    size_t levels = 0;
    for (size_t at = out.tree.find("ICQv5 SRV_MULTI_PACKET"); at != std::string::npos;
         at = out.tree.find("ICQv5 SRV_MULTI_PACKET", at + 1))
        levels++;
    EXPECT_EQ(levels, 9u);
    EXPECT_EQ(out.tree.find("SRV_ACK (len"), std::string::npos);
    EXPECT_NE(out.tree.find("Data ("), std::string::npos);
}

}  // namespace
