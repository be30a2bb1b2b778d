// DNS: the header and flags, the sections, the record types, names and their compression, and the
// three routines the NetBIOS name service shares.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-entries.h"
#include "decoder-harness.h"
#include "frame-bytes.h"

namespace {

std::vector<uint8_t> dns_udp(uint16_t src_port, uint16_t dst_port, const std::vector<uint8_t> &message)
{
    return ipv4_frame(17, udp_header(src_port, dst_port, message.size()) + message);
}
std::vector<uint8_t> dns_query(const std::vector<uint8_t> &message)
{
    return dns_udp(1025, 53, message);
}
std::vector<uint8_t> dns_response(const std::vector<uint8_t> &message)
{
    return dns_udp(53, 1025, message);
}

const std::vector<uint8_t> www_example_com = hex("03777777 076578616d706c65 03636f6d 00");
// A query header for one question, and the question for www.example.com's A record.
const std::vector<uint8_t> query_header = hex("1234 0100 0001 0000 0000 0000");
const std::vector<uint8_t> a_question = www_example_com + hex("0001 0001");
// A response header (recursion desired and available) with these counts.
std::vector<uint8_t> response_header(const char *counts, const char *flags = "8180")
{
    return hex("1234") + hex(flags) + hex(counts);
}
// A record for the question's name (a pointer to offset 12) of the type, class inet, TTL one hour.
std::vector<uint8_t> record(const char *type, const std::vector<uint8_t> &data)
{
    std::vector<uint8_t> length = {static_cast<uint8_t>(data.size() >> 8), static_cast<uint8_t>(data.size())};
    return hex("c00c") + hex(type) + hex("0001 00000e10") + length + data;
}

// The frame less its last n bytes, as a capture with a short snapshot length keeps it.
std::vector<uint8_t> cut(std::vector<uint8_t> frame, size_t n)
{
    frame.resize(frame.size() - n);
    return frame;
}

std::string query_flag_lines(const char *flags)
{
    return std::string("    Flags: ") + flags + " (Standard query)\n" +
           lines({"        0... .... .... .... = Query",
                  "        .000 0... .... .... = Standard query",
                  "        .... ..0. .... .... = Message is not truncated",
                  "        .... ...1 .... .... = Do query recursively",
                  "        .... .... ...0 .... = Non-authenticated data is unacceptable"});
}

std::string response_flag_lines()
{
    return lines({"    Flags: 0x8180 (Standard query response, No error)",
                  "        1... .... .... .... = Response",
                  "        .000 0... .... .... = Standard query",
                  "        .... .0.. .... .... = Server isn't an authority for domain",
                  "        .... ..0. .... .... = Message is not truncated",
                  "        .... ...1 .... .... = Do query recursively",
                  "        .... .... 1... .... = Server can do recursive queries",
                  "        .... .... ..0. .... = Answer/authority portion was not autenticated by the server",
                  "        .... .... .... 0000 = No error"});
}

std::string counts(int q, int an, int ns, int ar)
{
    return "    Questions: " + std::to_string(q) + "\n    Answer RRs: " + std::to_string(an) +
           "\n    Authority RRs: " + std::to_string(ns) + "\n    Additional RRs: " + std::to_string(ar) + "\n";
}

const char *const a_question_lines[] = {"    Queries",
                                        "        www.example.com: type A, class inet",
                                        "            Name: www.example.com",
                                        "            Type: Host address",
                                        "            Class: inet"};

std::string question_lines()
{
    std::string out;
    for (const char *line : a_question_lines)
        out += std::string(line) + "\n";
    return out;
}

// The five lines every record's subtree opens with, for www.example.com with a TTL of one hour.
std::string rr_lines(const char *type_description, int data_length, const char *indent = "            ")
{
    std::string i = indent;
    return i + "Name: www.example.com\n" + i + "Type: " + type_description + "\n" + i + "Class: inet\n" + i +
           "Time to live: 1 hour\n" + i + "Data length: " + std::to_string(data_length) + "\n";
}

std::string response_top(int an, int ns = 0, int ar = 0)
{
    return lines({"Domain Name System (response)", "    Transaction ID: 0x1234"}) + response_flag_lines() +
           counts(1, an, ns, ar) + question_lines();
}

std::vector<tree_case> dns_cases()
{
    return {
        {"ShortHeaderIsRawData",
         dns_query(hex("1234 0100 0001 0000 0000 00")),
         "DNS",
         "Short DNS packet",
         lines({raw_data_line(11)})},
        {"StandardQueryForA",
         dns_query(query_header + a_question),
         "DNS",
         "Standard query A www.example.com",
         lines({"Domain Name System (query)", "    Transaction ID: 0x1234"}) + query_flag_lines("0x0100") +
             counts(1, 0, 0, 0) + question_lines()},
        // Reply code 0 adds nothing to Info; the flags line still names it.
        {"ResponseWithCompressedName",
         dns_response(response_header("0001 0001 0000 0000") + a_question + record("0001", hex("5db8d822"))),
         "DNS",
         "Standard query response A 93.184.216.34",
         response_top(1) + "    Answers\n" + "        www.example.com: type A, class inet, addr 93.184.216.34\n" +
             rr_lines("Host address", 4) + "            Addr: 93.184.216.34\n"},
        {"NameErrorInInfo",
         dns_response(response_header("0001 0000 0000 0000", "8183") + a_question),
         "DNS",
         "Standard query response, Name error",
         ""},
        {"UnknownOpcodeAndReplyCode",
         dns_response(response_header("0000 0000 0000 0000", "b00e")),
         "DNS",
         "Unknown operation (3000) response, Unknown error (e)",
         lines({"Domain Name System (response)",
                "    Transaction ID: 0x1234",
                "    Flags: 0xb00e (Unknown operation response, Unknown error)",
                "        1... .... .... .... = Response",
                "        .011 0... .... .... = Unknown operation",
                "        .... .0.. .... .... = Server isn't an authority for domain",
                "        .... ..0. .... .... = Message is not truncated",
                "        .... ...0 .... .... = Don't do query recursively",
                "        .... .... 0... .... = Server can't do recursive queries",
                "        .... .... ..0. .... = Answer/authority portion was not autenticated by the server",
                "        .... .... .... 1110 = Unknown error"}) +
             counts(0, 0, 0, 0)},
        // Names: the root, a pointer to itself, a pointer past the end.
        {"RootNameTakesOneByte",
         dns_query(query_header + hex("00 0002 0001")),
         "DNS",
         "Standard query NS <Root>",
         lines({"    Queries",
                "        <Root>: type NS, class inet",
                "            Name: <Root>",
                "            Type: Authoritative name server",
                "            Class: inet"})},
        {"PointerToItselfLoops",
         dns_query(query_header + hex("c00c 0001 0001")),
         "DNS",
         "Standard query A <Name contains a pointer that loops>",
         ""},
        {"PointerPastTheEnd",
         dns_query(query_header + hex("c0ff 0001 0001")),
         "DNS",
         "Standard query A <Name contains a pointer that goes past the end of the packet>",
         ""},
        {"NameCutByTheCapture",
         dns_query(query_header + hex("03777777 07657861")),
         "DNS",
         "Standard query",
         lines({"    Queries"})},
        // Record types.
        {"TypeCname",
         dns_response(response_header("0001 0001 0000 0000") + a_question + record("0005", hex("c010"))),
         "DNS",
         "Standard query response CNAME example.com",
         lines({"    Answers", "        www.example.com: type CNAME, class inet, cname example.com"}) +
             rr_lines("Canonical name for an alias", 2) + "            Primary name: example.com\n"},
        {"TypeMx",
         dns_response(response_header("0001 0001 0000 0000") + a_question +
                      record("000f", hex("000a 046d61696c c010"))),
         "DNS",
         "Standard query response MX 10 mail.example.com",
         lines({"    Answers", "        www.example.com: type MX, class inet, preference 10, mx mail.example.com"}) +
             rr_lines("Mail exchange", 9) +
             lines({"            Preference: 10", "            Mail exchange: mail.example.com"})},
        {"TypeAaaa",
         dns_response(response_header("0001 0001 0000 0000") + a_question +
                      record("001c", hex("20010db8000000000000000000000001"))),
         "DNS",
         "Standard query response AAAA 2001:db8::1",
         lines({"    Answers", "        www.example.com: type AAAA, class inet, addr 2001:db8::1"}) +
             rr_lines("IPv6 address", 16) + "            Addr: 2001:db8::1\n"},
        {"TypeTxt",
         dns_response(response_header("0001 0001 0000 0000") + a_question +
                      record("0010", hex("05 68656c6c6f 00 03 626965"))),
         "DNS",
         "Standard query response TXT",
         lines({"    Answers", "        www.example.com: type TXT, class inet"}) + rr_lines("Text strings", 11) +
             lines({"            Text: hello", "            Text: ", "            Text: bie"})},
        {"TypeSoa",
         dns_response(response_header("0001 0000 0001 0000") + a_question +
                      record("0006",
                             hex("036e7331 c010 05686f73746d c010 78563412 00000e10 00000384 00093a80 "
                                 "0000003c"))),
         "DNS",
         "Standard query response",
         lines({"    Authoritative nameservers",
                "        www.example.com: type SOA, class inet, mname ns1.example.com"}) +
             rr_lines("Start of zone of authority", 34) +
             lines({"            Primary name server: ns1.example.com",
                    "            Responsible authority's mailbox: hostm.example.com",
                    "            Serial number: 2018915346",
                    "            Refresh interval: 1 hour",
                    "            Retry interval: 15 minutes",
                    "            Expiration limit: 7 days",
                    "            Minimum TTL: 1 minute"})},
        {"TypeHinfo",
         dns_response(response_header("0001 0001 0000 0000") + a_question +
                      record("000d", hex("04 56415820 03 554e58"))),
         "DNS",
         "Standard query response HINFO VAX  UNX",
         lines({"    Answers", "        www.example.com: type HINFO, class inet, CPU VAX , OS UNX"}) +
             rr_lines("Host information", 9) + lines({"            CPU: VAX ", "            OS: UNX"})},
        // Protocol 6: ports 21, 23 and 25 by their (unresolved) numbers; a zero byte only moves on.
        {"TypeWks",
         dns_response(response_header("0001 0001 0000 0000") + a_question +
                      record("000b", hex("0a000001 06 00 00 54 40"))),
         "DNS",
         "Standard query response WKS 10.0.0.1",
         lines({"    Answers", "        www.example.com: type WKS, class inet, addr 10.0.0.1"}) +
             rr_lines("Well-known service description", 9) +
             lines({"            Addr: 10.0.0.1",
                    "            Protocol: TCP",
                    "            Bits: 0x54 (17, 19, 21)",
                    "            Bits: 0x40 (25)"})},
        {"TypeNxt",
         dns_response(response_header("0001 0001 0000 0000") + a_question + record("001e", hex("c010 6008"))),
         "DNS",
         "Standard query response NXT example.com",
         lines({"    Answers", "        www.example.com: type NXT, class inet, next domain name example.com"}) +
             rr_lines("Next", 4) +
             lines({"            Next domain name: example.com",
                    "            RR type in bit map: A (Host address)",
                    "            RR type in bit map: NS (Authoritative name server)",
                    "            RR type in bit map: PTR (Domain name pointer)"})},
        {"TypeSig",
         dns_response(response_header("0001 0001 0000 0000") + a_question +
                      record("0018", hex("0001 01 03 00000e10 386d4380 386d4380 abcd c010 0102"))),
         "DNS",
         "Standard query response SIG",
         lines({"    Answers", "        www.example.com: type SIG, class inet"}) + rr_lines("Signature", 22) +
             lines({"            Type covered: A (Host address)",
                    "            Algorithm: MD5/RSA",
                    "            Labels: 3",
                    "            Original TTL: 1 hour",
                    "            Signature expiration: Jan  1, 2000 00:00:00.0000",
                    "            Time signed: Jan  1, 2000 00:00:00.0000",
                    "            Key footprint: 0xabcd",
                    "            Signer's name: example.com",
                    "            Signature"})},
        {"TypeKey",
         dns_response(response_header("0001 0001 0000 0000") + a_question + record("0019", hex("0101 03 fe 0a0b"))),
         "DNS",
         "Standard query response KEY",
         lines({"    Answers", "        www.example.com: type KEY, class inet"}) + rr_lines("Public key", 6) +
             lines({"            Flags: 0x0101",
                    "                0... .... .... .... = Key allowed for authentication",
                    "                .0.. .... .... .... = Key allowed for confidentiality",
                    "                ..0. .... .... .... = Key is required",
                    "                .... .0.. .... .... = Key is not associated with a user",
                    "                .... ..0. .... .... = Key is not associated with the named entity",
                    "                .... ...1 .... .... = This is the zone key for the specified zone",
                    "                .... .... 0... .... = Key is not valid for use with IPSEC",
                    "                .... .... .0.. .... = Key is not valid for use with MIME security multiparts",
                    "                .... .... .... 0001 = Signatory = 1",
                    "            Protocol: 3",
                    "            Algorithm: Private use",
                    "            Public key"})},
        // Both top bits set: no further flags.
        {"KeyProhibitedForBoth",
         dns_response(response_header("0001 0001 0000 0000") + a_question + record("0019", hex("c000 03 07"))),
         "DNS",
         "Standard query response KEY",
         lines({"            Flags: 0xC000",
                "                1... .... .... .... = Key prohibited for authentication",
                "                .1.. .... .... .... = Key prohibited for confidentiality",
                "            Protocol: 3",
                "            Algorithm: Unknown (0x07)",
                "            Public key"})},
        {"LocVersionZero",
         dns_response(response_header("0001 0001 0000 0000") + a_question +
                      record("001d", hex("00 12 16 13 8bd61f80 7ff6ea40 00989680"))),
         "DNS",
         "Standard query response LOC",
         lines({"    Answers", "        www.example.com: type LOC, class inet"}) + rr_lines("Location", 16) +
             lines({"            Version: 0",
                    "            Size: 1 m",
                    "            Horizontal precision: 10000 m",
                    "            Vertical precision: 10 m",
                    "            Latitude: 55 deg 9 min 42.144 sec N",
                    "            Longitude: 0 deg 9 min 55.392 sec W",
                    "            Altitude: 0 m"})},
        {"LocVersionOneIsData",
         dns_response(response_header("0001 0001 0000 0000") + a_question + record("001d", hex("01 12 16 13"))),
         "DNS",
         "Standard query response LOC",
         lines({"    Answers", "        www.example.com: type LOC, class inet"}) + rr_lines("Location", 4) +
             lines({"            Version: 1", "            Data"})},
        // EDNS0 in the additional section: the higher RCODE bits come from the TTL's top byte.
        {"OptRecord",
         dns_response(response_header("0001 0000 0000 0001") + a_question + hex("00 0029 1000 01000000 0000")),
         "DNS",
         "Standard query response",
         lines({"    Additional records",
                "        <Root>: type OPT",
                "            Name: <Root>",
                "            Type: EDNS0 option",
                "            UDP payload size: 4096",
                "            Higher bits in extended RCODE: 0x10",
                "            EDNS0 version: 0",
                "            Must be zero: 0x0",
                "            Data length: 0",
                "            Data"})},
        {"TypeWithoutDecoding",
         dns_response(response_header("0001 0002 0000 0000") + a_question + record("0063", hex("0102")) +
                      record("0024", hex(""))),
         "DNS",
         "Standard query response unknown unknown",
         lines({"    Answers", "        www.example.com: type unknown, class inet"}) +
             rr_lines("Unknown RR type (99)", 2) + "            Data\n" +
             "        www.example.com: type unknown, class inet\n" + rr_lines("unknown", 0) + "            Data\n"},
        // Cut short: by the capture inside the data (the section stops), and a data length too short
        // for an address (raw data, and the next record is still read).
        {"AddressCutByTheCapture",
         cut(dns_response(response_header("0001 0001 0000 0000") + a_question + record("0001", hex("5db8d822"))), 2),
         "DNS",
         "Standard query response A",
         lines({"    Answers",
                "        www.example.com: type A, class inet, <Address goes past end of captured data in packet>"}) +
             rr_lines("Host address", 4),
         KVN_ENCAP_ETHER,
         {},
         14 + 20 + 8 + 12 + 21 + 16},
        {"DataTooShortForAnAddress",
         dns_response(response_header("0001 0002 0000 0000") + a_question + record("0001", hex("5db8")) +
                      record("0001", hex("5db8d822"))),
         "DNS",
         "Standard query response A A 93.184.216.34",
         lines({"    Answers", "        www.example.com: type A, class inet"}) + rr_lines("Host address", 2) +
             "            " + raw_data_line(2) + "\n        www.example.com: type A, class inet, addr 93.184.216.34\n" +
             rr_lines("Host address", 4) + "            Addr: 93.184.216.34\n"},
        {"SoaCutByTheCapture",
         cut(dns_response(response_header("0001 0001 0000 0000") + a_question +
                          record("0006", hex("00 00 78563412") + filler(16))),
             18),
         "DNS",
         "Standard query response SOA <Root>",
         lines({"    Answers", "        www.example.com: type SOA, class inet, mname <Root>"}) +
             rr_lines("Start of zone of authority", 22) +
             lines({"            Primary name server: <Root>", "            Responsible authority's mailbox: <Root>"}) +
             "            " + raw_data_line(2) + "\n",
         KVN_ENCAP_ETHER,
         {},
         14 + 20 + 8 + 12 + 21 + 12 + 22},
        {"TxtStringCutByTheCapture",
         cut(dns_response(response_header("0001 0001 0000 0000") + a_question + record("0010", hex("05 68656c6c6f"))),
             3),
         "DNS",
         "Standard query response TXT",
         lines({"    Answers", "        www.example.com: type TXT, class inet"}) + rr_lines("Text strings", 6) +
             "            <String goes past end of captured data in packet>\n",
         KVN_ENCAP_ETHER,
         {},
         14 + 20 + 8 + 12 + 21 + 12 + 6},
        {"TxtStringPastItsRecord",
         dns_response(response_header("0001 0001 0000 0000") + a_question + record("0010", hex("05 6865"))),
         "DNS",
         "Standard query response TXT",
         lines({"    Answers", "        www.example.com: type TXT, class inet"}) + rr_lines("Text strings", 3) +
             "            " + raw_data_line(3) + "\n"},
    };
}

const int samples_added = add_samples("dns", dns_cases());

INSTANTIATE_TEST_SUITE_P(Dns, DecodedFrames, testing::ValuesIn(dns_cases()), case_name());

TEST(Dns, QueryAndResponseAreFilterFields)
{
    decode_frame(dns_query(query_header + a_question));
    ASSERT_EQ(last_fields("dns.query").size(), 1u);
    EXPECT_FALSE(last_fields("dns.query")[0]->visible);
    EXPECT_TRUE(last_fields("dns.response").empty());
    ASSERT_EQ(last_fields("dns.id").size(), 1u);
    EXPECT_EQ(last_fields("dns.id")[0]->value.uinteger, 0x1234u);
    decode_frame(dns_response(response_header("0000 0000 0000 0000")));
    EXPECT_EQ(last_fields("dns.response").size(), 1u);
    EXPECT_EQ(last_fields("dns.count.answers").size(), 1u);
}

// The name routine the NetBIOS name service shares: the text and the bytes the name takes at its
// own offset, for names read from offset with pointers counting from the message start.
struct expand_case {
    const char *name;
    const char *bytes;
    int offset;
    int message_start;
    int max_length;
    const char *text;
    int length;
};

TEST(DnsExpandName, TextsAndLengths)
{
    const expand_case cases[] = {
        {"Root", "00", 0, 0, 1025, "<Root>", 1},
        {"Labels", "03616263 03646566 00", 0, 0, 1025, "abc.def", 9},
        {"PointerToAnEarlierName", "03616263 00 03646566 c000", 5, 0, 1025, "def.abc", 6},
        {"PointerCountsFromTheMessageStart", "ffff 03616263 00 c000", 7, 2, 1025, "abc", 2},
        {"PointerToItself", "c000", 0, 0, 1025, "<Name contains a pointer that loops>", 2},
        {"LabelThenPointerBack", "03616263 c000", 0, 0, 1025, "<Name contains a pointer that loops>", 6},
        {"PointerPastTheEnd", "c0ff", 0, 0, 1025, "<Name contains a pointer that goes past the end of the packet>", 2},
        {"PointerCut", "03616263 c0", 0, 0, 1025, "<Name goes past end of captured data in packet>", 5},
        {"LabelCut", "03616263 0461", 0, 0, 1025, "<Name goes past end of captured data in packet>", 5},
        {"NothingCaptured", "00", 1, 0, 1025, "<Name goes past end of captured data in packet>", 0},
        // Octets 01 and 10 in the top bits end the name as a zero does.
        {"ExtendedLabelTypeEnds", "03616263 40", 0, 0, 1025, "abc", 5},
        // Characters beyond the room are skipped, not copied.
        {"LongerThanTheRoom", "03616263 03646566 00", 0, 0, 5, "abc.", 9},
    };
    for (const expand_case &c : cases) {
        SCOPED_TRACE(c.name);
        char name[1025];
        int length = -1;
        decode_with(hex(c.bytes), [&](const uint8_t *pd, frame_data *, proto_node *) {
            length = dns_expand_name(pd, c.offset, c.message_start, name, c.max_length);
        });
        EXPECT_STREQ(name, c.text);
        EXPECT_EQ(length, c.length);
    }
}

TEST(DnsClassText, Names)
{
    EXPECT_STREQ(dns_class_text(1), "inet");
    EXPECT_STREQ(dns_class_text(3), "chaos");
    EXPECT_STREQ(dns_class_text(4), "hesiod");
    EXPECT_STREQ(dns_class_text(2), "unknown");
    EXPECT_STREQ(dns_class_text(255), "unknown");
}

// The five lines over the record's bytes, under the item; the subtree is returned for more lines.
TEST(DnsAddRrSubtree, FiveLinesAndTheSubtree)
{
    decoded_frame out = decode_with(filler(20), [](const uint8_t *, frame_data *, proto_node *tree) {
        proto_node *item = proto_tree_add_text(tree, 0, 20, "record");
        proto_node *rr_tree = dns_add_rr_subtree(item, 0, 0, "host", 6, "Host address", "inet", 90061, 0x12345);
        proto_tree_add_text(rr_tree, 16, 4, "more");
    });
    EXPECT_EQ(out.tree,
              lines({"record",
                     "    Name: host",
                     "    Type: Host address",
                     "    Class: inet",
                     "    Time to live: 1 day, 1 hour, 1 minute, 1 second",
                     "    Data length: 9029",
                     "    more"}));
}

}  // namespace
