// The NetBIOS name, datagram and session services: name-service messages with their NetBIOS names,
// records and flags, datagrams, session messages in both forms, and what the capture cuts short.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "capture-decode.h"
#include "decoder-entries.h"
#include "decoder-harness.h"

namespace {

std::vector<uint8_t> udp_frame(uint16_t src_port, uint16_t dst_port, const std::vector<uint8_t> &message)
{
    return ipv4_frame(17, udp_header(src_port, dst_port, message.size()) + message);
}

std::vector<uint8_t> tcp_frame(uint16_t src_port, uint16_t dst_port, const std::vector<uint8_t> &payload)
{
    tcp_segment_fields fields;
    fields.src_port = src_port;
    fields.dst_port = dst_port;
    fields.flags = 0x18;  // PSH, ACK
    return ipv4_frame(6, tcp_header(fields) + payload);
}

// A NetBIOS name in its first-level encoding, as a DNS name: the 15 bytes padded with blanks and the
// type, each byte as two letters from 'A', then the scope's labels (none: the root).
std::vector<uint8_t> encoded(const char *text, uint8_t type, const char *scope = "00")
{
    std::vector<uint8_t> bytes(text, text + std::strlen(text));
    bytes.resize(15, ' ');
    bytes.push_back(type);
    std::vector<uint8_t> out = {0x20};
    for (uint8_t b : bytes) {
        out.push_back(static_cast<uint8_t>('A' + (b >> 4)));
        out.push_back(static_cast<uint8_t>('A' + (b & 0x0F)));
    }
    return out + hex(scope);
}

std::vector<uint8_t> be16(size_t v)
{
    return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// A record for the name: type, class inet, time to live, data length, data.
std::vector<uint8_t> record(const std::vector<uint8_t> &name, const char *type, const char *ttl,
                            const std::vector<uint8_t> &data)
{
    return name + hex(type) + hex("0001") + hex(ttl) + be16(data.size()) + data;
}

// The frame less its last n bytes, as a capture with a short snapshot length keeps it.
std::vector<uint8_t> cut(std::vector<uint8_t> frame, size_t n)
{
    frame.resize(frame.size() - n);
    return frame;
}

const std::vector<uint8_t> fred = encoded("FRED", 0x20);
const std::vector<uint8_t> nb_question = fred + hex("0020 0001");
const char *const fred_text = "FRED           <20>";
// The answer to FRED's question: an H-node's unique name at 192.0.2.7, for 300,000 seconds.
const std::vector<uint8_t> fred_answer = record(fred, "0020", "000493e0", hex("6000 c0000207"));

std::string counts(int q, int an, int ns, int ar)
{
    return "    Questions: " + std::to_string(q) + "\n    Answer RRs: " + std::to_string(an) +
           "\n    Authority RRs: " + std::to_string(ns) + "\n    Additional RRs: " + std::to_string(ar) + "\n";
}

std::string fred_question_lines()
{
    return lines({"    Queries",
                  "        FRED           <20>: type NB, class inet",
                  "            Name: FRED           <20> (Server service)",
                  "            Type: NB",
                  "            Class: inet"});
}

// A record's first five lines, for FRED.
std::string rr_lines(const char *name, const char *type, const char *ttl, int data_length)
{
    const std::string i = "            ";
    return i + "Name: " + name + "\n" + i + "Type: " + type + "\n" + i + "Class: inet\n" + i + "Time to live: " + ttl +
           "\n" + i + "Data length: " + std::to_string(data_length) + "\n";
}

// FRED's answer as it shows, at the depth of a section's entries.
std::string fred_answer_lines(const char *depth = "        ")
{
    std::string d = depth;
    return d + "FRED           <20>: type NB, class inet\n" +
           rr_lines("FRED           <20> (Server service)", "NB", "3 days, 11 hours, 20 minutes", 6) + d +
           "    Flags: 0x6000 (H-node, unique)\n" + d + "        0... .... .... .... = Unique name\n" + d +
           "        .11. .... .... .... = H-node\n" + d + "    Addr: 192.0.2.7\n";
}

const char *const name_query_response_flags[] = {
    "    Flags: 0x8500 (Name query response, No error)",
    "        1... .... .... .... = Response",
    "        .000 0... .... .... = Name query",
    "        .... .1.. .... .... = Server is an authority for domain",
    "        .... ..0. .... .... = Message is not truncated",
    "        .... ...1 .... .... = Do query recursively",
    "        .... .... 0... .... = Server can't do recursive queries",
    "        .... .... ...0 .... = Not a broadcast packet",
    "        .... .... .... 0000 = No error",
};

std::string response_top(int an, int ar)
{
    std::string out = lines({"NetBIOS Name Service", "    Transaction ID: 0x8a31"});
    for (const char *line : name_query_response_flags)
        out += std::string(line) + "\n";
    return out + counts(0, an, 0, ar);
}

std::vector<uint8_t> response(int an, int ar, const std::vector<uint8_t> &records, const char *flags = "8500")
{
    return udp_frame(137, 137, hex("8a31") + hex(flags) + hex("0000") + be16(an) + hex("0000") + be16(ar) + records);
}

std::vector<uint8_t> query(const char *flags, const std::vector<uint8_t> &question,
                           const char *more_counts = "0000 0000 0000", const std::vector<uint8_t> &records = {})
{
    return udp_frame(137, 137, hex("8a31") + hex(flags) + hex("0001") + hex(more_counts) + question + records);
}

std::string query_top(const char *flags, const char *flags_text)
{
    return lines({"NetBIOS Name Service", "    Transaction ID: 0x8a31"}) + "    Flags: " + flags + " (" + flags_text +
           ")\n";
}

const char *const broadcast_query_flags[] = {
    "        0... .... .... .... = Query",
    "        .000 0... .... .... = Name query",
    "        .... ..0. .... .... = Message is not truncated",
    "        .... ...1 .... .... = Do query recursively",
    "        .... .... ...1 .... = Broadcast packet",
};

std::string broadcast_query_lines()
{
    std::string out = query_top("0x0110", "Name query");
    for (const char *line : broadcast_query_flags)
        out += std::string(line) + "\n";
    return out + counts(1, 0, 0, 0);
}

// A label of letters: the length byte, the letters, then the root.
std::vector<uint8_t> label(const std::string &letters)
{
    std::vector<uint8_t> out = {static_cast<uint8_t>(letters.size())};
    out.insert(out.end(), letters.begin(), letters.end());
    out.push_back(0);
    return out;
}

std::string repeat(const char *pair, int count)
{
    std::string out;
    for (int i = 0; i < count; i++)
        out += pair;
    return out;
}

// Two names with their flags and a whole statistics block, after the count.
std::vector<uint8_t> nbstat_data()
{
    std::vector<uint8_t> fred_name(fred_text, fred_text + 15);
    std::vector<uint8_t> workgroup = {'W', 'O', 'R', 'K', 'G', 'R', 'O', 'U', 'P', ' ', ' ', ' ', ' ', ' ', ' '};
    return hex("02") + fred_name + hex("20 0400") + workgroup + hex("00 8400") +
           hex("00a0c914c829 01 02 0304 0506 0007 0008 0009 000a 0000000b 0000000c 000d 000e 000f 0010 0011 0012 "
               "0013");
}

const char *const nbstat_lines[] = {
    "            Number of names: 2",
    "            Name: FRED           <20> (Server service)",
    "            Name flags: 0x400 (B-node, unique, active)",
    "                0... .... .... .... = Unique name",
    "                .00. .... .... .... = B-node",
    "                ...0 .... .... .... = Name is not being deregistered",
    "                .... 0... .... .... = Name is not in conflict",
    "                .... .1.. .... .... = Name is active",
    "                .... ..0. .... .... = Not permanent node name",
    "            Name: WORKGROUP      <00> (Workstation/Redirector)",
    "            Name flags: 0x8400 (B-node, group, active)",
    "                1... .... .... .... = Group name",
    "                .00. .... .... .... = B-node",
    "                ...0 .... .... .... = Name is not being deregistered",
    "                .... 0... .... .... = Name is not in conflict",
    "                .... .1.. .... .... = Name is active",
    "                .... ..0. .... .... = Not permanent node name",
    "            Unit ID: 00:a0:c9:14:c8:29",
    "            Jumpers: 0x1",
    "            Test result: 0x2",
    "            Version number: 0x304",
    "            Period of statistics: 0x506",
    "            Number of CRCs: 7",
    "            Number of alignment errors: 8",
    "            Number of collisions: 9",
    "            Number of send aborts: 10",
    "            Number of good sends: 11",
    "            Number of good receives: 12",
    "            Number of retransmits: 13",
    "            Number of no resource conditions: 14",
    "            Number of command blocks: 15",
    "            Number of pending sessions: 16",
    "            Max number of pending sessions: 17",
    "            Max total sessions possible: 18",
    "            Session data packet size: 19",
};

std::string joined(const char *const *first, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; i++)
        out += std::string(first[i]) + "\n";
    return out;
}

std::vector<tree_case> nbns_cases()
{
    const std::vector<uint8_t> nbstat = nbstat_data();
    const std::vector<uint8_t> cut_answer = response(1, 0, fred_answer);
    std::string wack_answer = "        FRED           <20>: type NB, class inet\n" +
                              rr_lines("FRED           <20> (Server service)", "NB", "0 time", 2) +
                              lines({"            Flags: 0x2910 (Registration)",
                                     "                0... .... .... .... = Query",
                                     "                .010 1... .... .... = Registration",
                                     "                .... ..0. .... .... = Message is not truncated",
                                     "                .... ...1 .... .... = Do query recursively",
                                     "                .... .... ...1 .... = Broadcast packet"});
    return {
        {"BroadcastNameQuery",
         query("0110", nb_question),
         "NBNS",
         "Name query NB FRED           <20>",
         broadcast_query_lines() + fred_question_lines()},
        {"PositiveNameQueryResponse",
         response(1, 0, fred_answer),
         "NBNS",
         "Name query response NB 192.0.2.7",
         response_top(1, 0) + "    Answers\n" + fred_answer_lines()},
        // The additional record adds nothing to the Info column; its name points at the question's.
        {"RegistrationWithItsRecord",
         query("2910", nb_question, "0000 0000 0001", record(hex("c00c"), "0020", "000493e0", hex("0000 c0000207"))),
         "NBNS",
         "Registration NB FRED           <20>",
         lines({"    Additional records", "        FRED           <20>: type NB, class inet"}) +
             rr_lines("FRED           <20> (Server service)", "NB", "3 days, 11 hours, 20 minutes", 6) +
             lines({"            Flags: 0x0 (B-node, unique)",
                    "                0... .... .... .... = Unique name",
                    "                .00. .... .... .... = B-node",
                    "            Addr: 192.0.2.7"})},
        {"ThirtyLetterLabel",
         query("0110", label(repeat("CA", 15)) + hex("0020 0001")),
         "NBNS",
         "Name query NB Illegal NetBIOS name (15 bytes long)",
         lines({"    Queries",
                "        Illegal NetBIOS name (15 bytes long): type NB, class inet",
                "            Name: Illegal NetBIOS name (15 bytes long)",
                "            Type: NB",
                "            Class: inet"})},
        {"PairsToLettersAndBlanks",
         query("0110", label("EBEC" + repeat("CA", 14)) + hex("0020 0001")),
         "NBNS",
         "Name query NB AB             <20>",
         lines({"    Queries",
                "        AB             <20>: type NB, class inet",
                "            Name: AB             <20> (Server service)",
                "            Type: NB",
                "            Class: inet"})},
        {"NameWithAScope",
         query("0110", encoded("FRED", 0x20, "08 6f7276616e64656c 04 74657374 00") + hex("0020 0001")),
         "NBNS",
         "Name query NB FRED           <20>.orvandel.test",
         lines({"    Queries",
                "        FRED           <20>.orvandel.test: type NB, class inet",
                "            Name: FRED           <20>.orvandel.test (Server service)",
                "            Type: NB",
                "            Class: inet"})},
        // A wait for acknowledgment's record data is the request's flags, without a reply code.
        {"WaitForAcknowledgment",
         response(1, 0, record(fred, "0020", "00000000", hex("2910")), "bc00"),
         "NBNS",
         "Wait for acknowledgment response",
         lines({"    Flags: 0xbc00 (Wait for acknowledgment response, No error)",
                "        1... .... .... .... = Response",
                "        .011 1... .... .... = Wait for acknowledgment",
                "        .... .1.. .... .... = Server is an authority for domain",
                "        .... ..0. .... .... = Message is not truncated",
                "        .... ...0 .... .... = Don't do query recursively",
                "        .... .... 0... .... = Server can't do recursive queries",
                "        .... .... ...0 .... = Not a broadcast packet",
                "        .... .... .... 0000 = No error"}) +
             counts(0, 1, 0, 0) + "    Answers\n" + wack_answer},
        // The node status answer takes exactly its data length: the record after it decodes.
        {"NodeStatusThenAdditionalRecord",
         response(1,
                  1,
                  record(fred, "0021", "00000000", nbstat) +
                      record(hex("c00c"), "0020", "000493e0", hex("6000 c0000207"))),
         "NBNS",
         "Name query response NBSTAT",
         response_top(1, 1) + "    Answers\n" + "        FRED           <20>: type NBSTAT, class inet\n" +
             rr_lines("FRED           <20>", "NBSTAT", "0 time", static_cast<int>(nbstat.size())) +
             joined(nbstat_lines, std::size(nbstat_lines)) + "    Additional records\n" + fred_answer_lines()},
        {"NodeStatusWithoutData",
         response(1, 0, record(fred, "0021", "00000000", {})),
         "NBNS",
         "Name query response NBSTAT",
         "        FRED           <20>: type NBSTAT, class inet\n" +
             rr_lines("FRED           <20>", "NBSTAT", "0 time", 0)},
        // An entry the data length has no room for; the next record still decodes.
        {"IncompleteEntry",
         response(2,
                  0,
                  record(fred, "0020", "000493e0", hex("6000 c000")) +
                      record(hex("c00c"), "0020", "000493e0", hex("6000 c0000207"))),
         "NBNS",
         "Name query response NB NB 192.0.2.7",
         lines({"    Answers", "        FRED           <20>: type NB, class inet"}) +
             rr_lines("FRED           <20> (Server service)", "NB", "3 days, 11 hours, 20 minutes", 4) +
             lines({"            Flags: 0x6000 (H-node, unique)",
                    "                0... .... .... .... = Unique name",
                    "                .11. .... .... .... = H-node",
                    "            (incomplete entry)"}) +
             fred_answer_lines().substr(0)},
        {"RecordDataCutShort",
         cut(cut_answer, 3),
         "NBNS",
         "Name query response NB",
         "        FRED           <20>: type NB, class inet\n" +
             rr_lines("FRED           <20> (Server service)", "NB", "3 days, 11 hours, 20 minutes", 6) +
             lines({"            Flags: 0x6000 (H-node, unique)",
                    "                0... .... .... .... = Unique name",
                    "                .11. .... .... .... = H-node",
                    "            " + raw_data_line(1)}),
         KVN_ENCAP_ETHER,
         {},
         static_cast<uint32_t>(cut_answer.size())},
        {"UnknownOperationTypeAndReplyCode",
         response(1, 0, record(fred, "000a", "00000000", hex("0102")), "9003"),
         "NBNS",
         "Unknown operation (1000) response unknown",
         lines({"    Flags: 0x9003 (Unknown operation response, Requested name does not exist)",
                "        1... .... .... .... = Response",
                "        .001 0... .... .... = Unknown operation",
                "        .... .0.. .... .... = Server isn't an authority for domain",
                "        .... ..0. .... .... = Message is not truncated",
                "        .... ...0 .... .... = Don't do query recursively",
                "        .... .... 0... .... = Server can't do recursive queries",
                "        .... .... ...0 .... = Not a broadcast packet",
                "        .... .... .... 0011 = Requested name does not exist"}) +
             counts(0, 1, 0, 0) + "    Answers\n" + "        FRED           <20>: type unknown, class inet\n" +
             rr_lines("FRED           <20>", "unknown", "0 time", 2) + "            Data\n"},
        {"ShortMessage",
         udp_frame(137, 137, hex("8a31 0110 0001 0000 0000 00")),
         "NBNS",
         "Short NBNS packet",
         lines({raw_data_line(11)})},
    };
}

const int nbns_registered = add_samples("nbns", nbns_cases());
INSTANTIATE_TEST_SUITE_P(Nbns, DecodedFrames, testing::ValuesIn(nbns_cases()), case_name());

std::vector<uint8_t> datagram(const char *head, const std::vector<uint8_t> &rest = {})
{
    return udp_frame(138, 138, hex(head) + rest);
}

const char *const datagram_top[] = {
    "NetBIOS Datagram Service",
    "    Message Type: Direct_group datagram",
    "    More fragments follow: No",
    "    This is first fragment: Yes",
    "    Node Type: B node",
    "    Datagram ID: 0x1234",
    "    Source IP: 192.0.2.1 (192.0.2.1)",
    "    Source Port: 138",
};

std::vector<tree_case> nbdgm_cases()
{
    const std::vector<uint8_t> names = encoded("FRED", 0x20) + encoded("WORKGROUP", 0x1E);
    const std::vector<uint8_t> smb = hex("ff534d42 25000000");
    return {
        // The SMB message after the names shows as data until SMB is decoded.
        {"DirectGroupDatagramCarriesSmb",
         datagram("11 02 1234 c0000201 008a 004c 0000", names + smb),
         "NBDS",
         "Direct_group datagram",
         joined(datagram_top, std::size(datagram_top)) +
             lines({"    Datagram length: 76 bytes",
                    "    Packet offset: 0 bytes",
                    "    Source name: FRED           <20> (Server service)",
                    "    Destination name: WORKGROUP      <1e> (Browser Election Service)",
                    raw_data_line(8)})},
        {"UnknownType",
         datagram("17 0d 0001 c0000201 008a"),
         "NBDS",
         "Unknown",
         lines({"NetBIOS Datagram Service",
                "    Message Type: Unknown",
                "    More fragments follow: Yes",
                "    This is first fragment: No",
                "    Node Type: NBDD",
                "    Datagram ID: 0x0001",
                "    Source IP: 192.0.2.1 (192.0.2.1)",
                "    Source Port: 138"})},
        {"ErrorCode",
         datagram("13 02 1234 c0000201 008a 82"),
         "NBDS",
         "Datagram error",
         lines({"    Source Port: 138", "    Error code: Destination name not present"})},
        {"UnknownErrorCode",
         datagram("13 02 1234 c0000201 008a 99"),
         "NBDS",
         "Datagram error",
         lines({"    Source Port: 138", "    Error code: Unknown (0x99)"})},
        {"QueryRequest",
         datagram("14 06 1234 c0000201 008a", encoded("WORKGROUP", 0x1D)),
         "NBDS",
         "Datagram query request",
         lines({"    Node Type: P node",
                "    Datagram ID: 0x1234",
                "    Source IP: 192.0.2.1 (192.0.2.1)",
                "    Source Port: 138",
                "    Destination name: WORKGROUP      <1d> (Local Master Browser)"})},
        {"HeaderCutShort",
         datagram("11 02 1234 c000"),
         "NBDS",
         "Direct_group datagram",
         joined(datagram_top, 6) + "    " + raw_data_line(2) + "\n"},
        {"NamesCutShort",
         datagram("11 02 1234 c0000201 008a 004c 0000", encoded("FRED", 0x20) + hex("20 4545")),
         "NBDS",
         "Direct_group datagram",
         lines({"    Source name: FRED           <20> (Server service)",
                "    Destination name: <Name goes past end of captured data in packet>",
                raw_data_line(2)})},
    };
}

const int nbdgm_registered = add_samples("nbdgm", nbdgm_cases());
INSTANTIATE_TEST_SUITE_P(Nbdgm, DecodedFrames, testing::ValuesIn(nbdgm_cases()), case_name());

std::vector<uint8_t> session(uint16_t port, const char *payload)
{
    return tcp_frame(1025, port, hex(payload));
}

std::vector<tree_case> nbss_cases()
{
    const std::vector<uint8_t> names = encoded("SERVER", 0x20) + encoded("CLIENT", 0x00);
    return {
        {"SessionRequest",
         tcp_frame(1025, 139, hex("81 00 0044") + names),
         "NBSS",
         "Session request",
         lines({"NetBIOS Session Service",
                "    Message Type: Session request",
                "    Flags: 0x00",
                "        .... ...0 = Add 0 to length",
                "    Length: 68",
                "    Called name: SERVER         <20> (Server service)",
                "    Calling name: CLIENT         <00> (Workstation/Redirector)"})},
        {"NegativeResponse",
         session(139, "83 00 0001 82"),
         "NBSS",
         "Negative session response",
         lines({"NetBIOS Session Service",
                "    Message Type: Negative session response",
                "    Flags: 0x00",
                "        .... ...0 = Add 0 to length",
                "    Length: 1",
                "    Error code: Called name not present"})},
        {"UnknownErrorCode",
         session(139, "83 00 0001 99"),
         "NBSS",
         "Negative session response",
         lines({"    Length: 1", "    Error code: Unknown (99)"})},
        {"RetargetResponse",
         session(139, "84 00 0006 c0000209 008b"),
         "NBSS",
         "Retarget session response",
         lines({"    Length: 6", "    Retarget IP address: 192.0.2.9", "    Retarget port: 139"})},
        {"RetargetCutShort",
         session(139, "84 00 0006 c0000209 00"),
         "NBSS",
         "Retarget session response",
         lines({"    Length: 6", "    Retarget IP address: 192.0.2.9", "    " + raw_data_line(1)})},
        // Each SMB message shows as data until SMB is decoded, and only over its own message.
        {"TwoMessagesInOneSegment",
         session(139, "00 00 0008 ff534d42 72000000 00 00 0008 ff534d42 73000000"),
         "NBSS",
         "Session message",
         lines({"NetBIOS Session Service",
                "    Message Type: Session message",
                "    Flags: 0x00",
                "        .... ...0 = Add 0 to length",
                "    Length: 8",
                raw_data_line(8),
                "NetBIOS Session Service",
                "    Message Type: Session message",
                "    Flags: 0x00",
                "        .... ...0 = Add 0 to length",
                "    Length: 8",
                raw_data_line(8)})},
        {"DirectHostedMessage",
         session(445, "00 000008 ff534d42 72000000"),
         "NBSS",
         "Session message",
         lines({"NetBIOS Session Service", "    Message Type: Session message", "    Length: 8", raw_data_line(8)})},
        {"KeepAliveIsContinuation",
         session(139, "85 00 0000"),
         "NBSS",
         "NBSS Continuation Message",
         lines({"Continuation data"})},
        {"SessionMessageWithoutSmbIsContinuation",
         session(139, "00 00 0004 01020304"),
         "NBSS",
         "NBSS Continuation Message",
         lines({"Continuation data"})},
        // A keep-alive after a message that starts the segment is a message of its own.
        {"KeepAliveAfterARequest",
         session(139, "83 00 0001 8f 85 00 0000"),
         "NBSS",
         "Negative session response",
         lines({"    Error code: Unspecified error",
                "NetBIOS Session Service",
                "    Message Type: Session keep-alive",
                "    Flags: 0x00",
                "        .... ...0 = Add 0 to length",
                "    Length: 0"})},
        {"UnknownTypeAfterARequest",
         session(139, "83 00 0001 8f 99 00 0000"),
         "NBSS",
         "Negative session response",
         lines({"    Message Type: Unknown (99)",
                "    Flags: 0x00",
                "        .... ...0 = Add 0 to length",
                "    Length: 0"})},
        {"HeaderCutShort",
         session(139, "81 00"),
         "NBSS",
         "Session request",
         lines({"NetBIOS Session Service",
                "    Message Type: Session request",
                "    Flags: 0x00",
                "        .... ...0 = Add 0 to length"})},
        {"DirectHostedHeaderCutShort",
         session(445, "81 0000"),
         "NBSS",
         "Session request",
         lines({"NetBIOS Session Service", "    Message Type: Session request", "    " + raw_data_line(2)})},
    };
}

const int nbss_registered = add_samples("nbss", nbss_cases());
INSTANTIATE_TEST_SUITE_P(Nbss, DecodedFrames, testing::ValuesIn(nbss_cases()), case_name());

// The body lengths of both forms: the flag adds 65536 to the 16-bit length, and the direct-hosted
// form's length has three bytes. A keep-alive where the body would end if either were missed is
// inside the body, so no second message shows.
TEST(Nbss, MessageLengthsOfBothForms)
{
    const std::vector<uint8_t> keep_alive = hex("85 00 0000");
    decoded_frame out = decode_frame(tcp_frame(1025, 139, hex("82 01 0010") + filler(16) + keep_alive));
    EXPECT_EQ(last_fields("nbss.type").size(), 1u);
    EXPECT_NE(out.tree.find("    Length: 16\n"), std::string::npos);
    out = decode_frame(tcp_frame(1025, 445, hex("82 012345") + filler(0x2345) + keep_alive));
    EXPECT_EQ(last_fields("nbss.type").size(), 1u);
    EXPECT_NE(out.tree.find("    Length: 74565\n"), std::string::npos);
    // The same keep-alives right after bodies of those lengths are messages of their own.
    decode_frame(tcp_frame(1025, 139, hex("82 00 0010") + filler(16) + keep_alive));
    EXPECT_EQ(last_fields("nbss.type").size(), 2u);
    decode_frame(tcp_frame(1025, 445, hex("82 002345") + filler(0x2345) + keep_alive));
    EXPECT_EQ(last_fields("nbss.type").size(), 2u);
}

TEST(Nbdgm, FlagsAreFilterFields)
{
    decode_frame(datagram("11 0b 1234 c0000201 008a 0000 0000"));
    ASSERT_EQ(last_fields("nbdgm.next").size(), 1u);
    EXPECT_EQ(last_fields("nbdgm.next")[0]->value.uinteger, 1u);
    EXPECT_EQ(last_fields("nbdgm.first")[0]->value.uinteger, 1u);
    EXPECT_EQ(last_fields("nbdgm.node_type")[0]->value.uinteger, 2u);
    EXPECT_EQ(last_fields("nbdgm.src.port")[0]->value.uinteger, 138u);
}

TEST(Nbns, QueryAndResponseAreHiddenFilterFields)
{
    decode_frame(query("0110", nb_question));
    ASSERT_EQ(last_fields("nbns.query").size(), 1u);
    EXPECT_FALSE(last_fields("nbns.query")[0]->visible);
    EXPECT_TRUE(last_fields("nbns.response").empty());
    decode_frame(response(1, 0, fred_answer));
    EXPECT_EQ(last_fields("nbns.response").size(), 1u);
    EXPECT_EQ(last_fields("nbns.count.answers")[0]->value.uinteger, 1u);
}

struct decode_name_case {
    const char *name;
    std::vector<uint8_t> bytes;
    int offset;
    const char *text;
    int type;
    int length;
};

TEST(NbnsDecodeName, TextsTypesAndLengths)
{
    const decode_name_case cases[] = {
        {"Name", encoded("FRED", 0x20), 0, "FRED           <20>", 0x20, 34},
        {"Scope", encoded("FRED", 0x1B, "03 6f7267 00"), 0, "FRED           <1b>.org", 0x1B, 38},
        {"PointerToTheName", hex("00") + encoded("FRED", 0x20) + hex("c001"), 35, "FRED           <20>", 0x20, 2},
        // Letters past 'P' still decode, kept to 8 bits.
        {"LetterPastP", label("EBEC" + repeat("CA", 13) + "ZZ"), 0, "AB             <99>", 0x99, 34},
        {"LowerCaseLetter",
         label("EBEC" + repeat("CA", 13) + "Ca"),
         0,
         "Illegal NetBIOS name (character not between A and Z in first-level encoding)",
         -1,
         34},
        {"OddNumberOfLetters", label(repeat("CA", 15) + "C"), 0, "Illegal NetBIOS name (odd number of bytes)", -1, 33},
        {"SeventeenBytes", label(repeat("CA", 17)), 0, "Illegal NetBIOS name (17 bytes long)", -1, 36},
        {"Root", hex("00"), 0, "Illegal NetBIOS name (character not between A and Z in first-level encoding)", -1, 1},
        // A name the capture cuts short keeps the text that says so.
        {"CutShort", cut(encoded("FRED", 0x20), 3), 0, "<Name goes past end of captured data in packet>", -1, 1},
        {"PointerLoops", hex("c000"), 0, "<Name contains a pointer that loops>", -1, 2},
    };
    for (const decode_name_case &c : cases) {
        SCOPED_TRACE(c.name);
        char text[NBNS_NAME_TEXT_LENGTH] = "";
        int type = -2, length = -2;
        decode_with(c.bytes, [&](const uint8_t *pd, frame_data *, proto_node *) {
            length = nbns_decode_name(pd, c.offset, 0, text, &type);
        });
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(length, c.length);
    }
}

// The first frame whose Info column is info, or null.
const decoded_frame *frame_with_info(const std::vector<decoded_frame> &frames, const std::string &info)
{
    for (const decoded_frame &f : frames)
        if (f.info == info)
            return &f;
    return nullptr;
}

void expect_in(const decoded_frame *frame, const char *info, const std::string &text)
{
    ASSERT_NE(frame, nullptr) << "no frame " << info;
    EXPECT_NE(frame->tree.find(text), std::string::npos) << info << ":\n" << frame->tree;
}

// The SMB message after the NetBIOS header reached the SMB decoder: its protocol item follows.
bool hands_on_smb(const decoded_frame &f)
{
    return f.tree.find("\nServer Message Block Protocol\n") != std::string::npos;
}

// Genuine traffic between two nmbd, nmblookup and smbd (tests/fixtures/netbios/make-captures.sh).
TEST(NetBiosCaptures, NameServiceAndDatagrams)
{
    std::vector<decoded_frame> frames = decode_capture("netbios/names.pcap");
    ASSERT_GT(frames.size(), 50u);
    int refreshes = 0, datagrams = 0;
    for (const decoded_frame &f : frames) {
        if (f.protocol == "ARP")
            continue;
        if (f.protocol == "NBNS") {
            EXPECT_EQ(f.tree.find("Data ("), std::string::npos) << f.tree;
            EXPECT_EQ(f.tree.find("Illegal NetBIOS name"), std::string::npos) << f.tree;
        } else {
            ASSERT_NE(f.tree.find("\nNetBIOS Datagram Service\n"), std::string::npos) << f.protocol << " " << f.info;
            EXPECT_NE(f.tree.find("    Source name: ORV"), std::string::npos) << f.tree;
            EXPECT_TRUE(hands_on_smb(f)) << f.tree;
            datagrams++;
        }
        refreshes += f.info.rfind("Refresh NB ", 0) == 0;
    }
    EXPECT_EQ(refreshes, 5);
    EXPECT_GT(datagrams, 0);
    expect_in(frame_with_info(frames, "Registration NB ORVANDEL       <20>"),
              "broadcast registration",
              "        .... .... ...1 .... = Broadcast packet\n");
    expect_in(frame_with_info(frames, "Multi-homed registration NB ORVANDEL       <20>"),
              "WINS registration",
              "    Additional records\n        ORVANDEL       <20>: type NB, class inet\n");
    expect_in(frame_with_info(frames, "Registration response NB 192.0.2.1"),
              "registration response",
              "            Time to live: 1 minute\n");
    expect_in(frame_with_info(frames, "Name query response NBSTAT"),
              "node status",
              "            Number of names: 5\n            Name: ORVANDEL       <00> (Workstation/Redirector)\n");
    expect_in(frame_with_info(frames, "Name query response NBSTAT"),
              "node status",
              "            Max total sessions possible: 0\n            Session data packet size: 0\n");
    expect_in(frame_with_info(frames, "Name query response unknown"),
              "negative response",
              "    Flags: 0x8583 (Name query response, Requested name does not exist)\n");
}

TEST(NetBiosCaptures, SessionService)
{
    std::vector<decoded_frame> frames = decode_capture("netbios/session.pcap");
    ASSERT_GT(frames.size(), 40u);
    int keep_alives = 0, messages = 0;
    for (const decoded_frame &f : frames) {
        if (f.protocol == "TCP")
            continue;
        keep_alives += f.info == "NBSS Continuation Message";
        // Each session message carries NT1 SMB.
        if (f.tree.find("\nNetBIOS Session Service\n    Message Type: Session message\n") != std::string::npos) {
            EXPECT_TRUE(hands_on_smb(f)) << f.tree;
            messages++;
        } else {
            EXPECT_EQ(f.protocol, "NBSS") << f.info;
        }
    }
    EXPECT_EQ(keep_alives, 2);
    EXPECT_GT(messages, 20);
    expect_in(frame_with_info(frames, "Negative session response"),
              "negative response",
              "    Length: 1\n    Error code: Called name not present\n");
    expect_in(frame_with_info(frames, "Retarget session response"),
              "retarget response",
              "    Retarget IP address: 127.0.0.1\n    Retarget port: 1139\n");
    expect_in(frame_with_info(frames, "Session request"),
              "session request",
              "    Length: 4\n    Called name: <Name goes past end of captured data in packet>\n");
    expect_in(frame_with_info(frames, "Positive session response"),
              "positive response",
              "    Message Type: Positive session response\n    Flags: 0x00\n");
    expect_in(frame_with_info(frames, "NBSS Continuation Message"), "keep-alive", "Continuation data\n");
}

}  // namespace
