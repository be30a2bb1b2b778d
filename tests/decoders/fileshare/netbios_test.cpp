// NetBIOS Frames over LLC: finding the header, the commands and their fields, names and MAC
// addresses, frames the capture cuts short, the SMB hand-off, and the shared name routines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "decoder-entries.h"
#include "decoder-harness.h"

namespace {

// An 802.3 frame carrying the LLC bytes.
std::vector<uint8_t> llc_frame(const std::vector<uint8_t> &llc)
{
    return ieee8023_header(static_cast<uint16_t>(llc.size())) + llc;
}

// An 802.3 frame with an LLC UI header for SAP 0xF0 and the NetBIOS bytes.
std::vector<uint8_t> netbios_frame(const std::vector<uint8_t> &netbios)
{
    return llc_frame(hex("f0f003") + netbios);
}

// A 16-byte NetBIOS name: the text padded with blanks to 15 bytes, then the type.
std::vector<uint8_t> name(const char *text, uint8_t type)
{
    std::vector<uint8_t> out(text, text + std::strlen(text));
    out.resize(15, ' ');
    out.push_back(type);
    return out;
}

std::vector<uint8_t> le16(uint16_t v)
{
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}

// The 14 bytes every NetBIOS header opens with: header length, delimiter, command, data 1 and 2,
// the transmit and response correlators, and the session numbers (or the first destination bytes).
std::vector<uint8_t> header(uint16_t length, uint8_t command, uint8_t data1, uint16_t data2,
                            const char *rest = "3412 7856 0102")
{
    return le16(length) + hex("ffef") + std::vector<uint8_t>{command, data1} + le16(data2) + hex(rest);
}

// A name frame: the 12 header bytes, then the destination and the source name.
std::vector<uint8_t> name_frame(uint8_t command, uint8_t data1, uint16_t data2, const std::vector<uint8_t> &names)
{
    return header(44, command, data1, data2, "3412 7856") + names;
}

const std::vector<uint8_t> foo = name("FOO", 0x20);
const std::vector<uint8_t> bar = name("BAR", 0x00);

const char *const netbios_top[] = {"NetBIOS", "    Header Length: 44", "    Delimiter: EFFF (NetBIOS)"};

std::string top(const char *command, uint16_t length = 44)
{
    return lines({netbios_top[0],
                  length == 44 ? netbios_top[1] : ("    Header Length: " + std::to_string(length)),
                  netbios_top[2],
                  command});
}

// The name item and its two lines, at the command lines' depth.
std::string name_lines(const char *label, const char *text, const char *type, const char *type_text)
{
    return "    " + std::string(label) + ": " + text + "<" + type + "> (" + type_text + ")\n        " + text +
           "\n        0x" + type + " (" + type_text + ")\n";
}

const std::string foo_lines(const char *label)
{
    return name_lines(label, "FOO            ", "20", "Server service");
}
const std::string bar_lines(const char *label)
{
    return name_lines(label, "BAR            ", "00", "Workstation/Redirector");
}

// The frame less its last n bytes, as a capture with a short snapshot length keeps it; the wire
// length stays the frame's.
std::vector<uint8_t> cut(std::vector<uint8_t> frame, size_t n)
{
    frame.resize(frame.size() - n);
    return frame;
}

std::vector<tree_case> netbios_cases()
{
    const std::vector<uint8_t> name_query = name_frame(0x0A, 0x00, 0x0001, foo + bar);
    const std::vector<uint8_t> mac_source = filler(10) + hex("00a0c914c829");
    const std::vector<uint8_t> status_response = name_frame(0x0F, 0x03, 0xC005, foo + bar);
    std::vector<uint8_t> escaped = name("AB", 0x03);
    escaped[2] = 0x1B;
    const std::vector<uint8_t> smb = hex("ff534d42 72000000");
    const std::vector<uint8_t> cut_query = netbios_frame(name_query);
    const std::vector<uint8_t> cut_confirm = netbios_frame(header(14, 0x17, 0x81, 0x1000));
    return {
        {"NameQuery",
         netbios_frame(name_query),
         "NetBIOS",
         "Name Query for FOO            <20>",
         top("    Command: 0x0a (Name Query)") +
             lines({"    Local Session No.: 0x01",
                    "    Caller's Name Type: Unique name",
                    "    Response Correlator: 0x5678"}) +
             foo_lines("Query Name") + bar_lines("Sender's Name")},
        // Every offset moves with the header.
        {"DelimiterOneByteLater",
         netbios_frame(hex("00") + name_query),
         "NetBIOS",
         "Name Query for FOO            <20>",
         top("    Command: 0x0a (Name Query)") +
             lines({"    Local Session No.: 0x01",
                    "    Caller's Name Type: Unique name",
                    "    Response Correlator: 0x5678"}) +
             foo_lines("Query Name") + bar_lines("Sender's Name")},
        {"FindNameQueryHasNoSender",
         netbios_frame(name_frame(0x0A, 0x00, 0x0100, foo + bar)),
         "NetBIOS",
         "Name Query for FOO            <20>",
         top("    Command: 0x0a (Name Query)") +
             lines({"    Local Session No.: 0 (FIND.NAME request)",
                    "    Caller's Name Type: Group name",
                    "    Response Correlator: 0x5678"}) +
             foo_lines("Query Name")},
        {"CommandPastTheTable",
         netbios_frame(name_frame(0x2A, 0, 0, foo + bar)),
         "NetBIOS",
         "Unknown",
         top("    Command: 0x2a (Unknown)")},
        {"CommandWithoutLines",
         netbios_frame(header(14, 0x1F, 0, 0)),
         "NetBIOS",
         "Session Alive",
         top("    Command: 0x1f (Session Alive)", 14)},
        {"NameRecognizedQuotesTheSender",
         netbios_frame(name_frame(0x0E, 0, 0x0007, foo + bar)),
         "NetBIOS",
         "Name Recognized - BAR            <00>",
         top("    Command: 0x0e (Name Recognized)") +
             lines({"    Local Session No.: 0x07",
                    "    Caller's Name Type: Unique name",
                    "    Transmit Correlator: 0x1234",
                    "    Response Correlator: 0x5678"}) +
             foo_lines("Receiver's Name") + bar_lines("Sender's Name")},
        {"NameRecognizedWithoutASession",
         netbios_frame(name_frame(0x0E, 0, 0xFF00, foo + bar)),
         "NetBIOS",
         "Name Recognized - BAR            <00>",
         top("    Command: 0x0e (Name Recognized)") +
             lines({"    State of name: No LISTEN pending, or FIND.NAME response",
                    "    Caller's Name Type: 0xff (should be 0 or 1)",
                    "    Transmit Correlator: 0x1234"}) +
             foo_lines("Receiver's Name")},
        // The byte 0x1B inside the name is no character of its own.
        {"NameByteShownInHex",
         netbios_frame(name_frame(0x01, 0, 0, filler(16) + escaped)),
         "NetBIOS",
         "Add Name Query",
         top("    Command: 0x01 (Add Name Query)") + "    Response Correlator: 0x5678\n" +
             name_lines("Name to add", "AB<1b>            ", "03", "Messenger service/Main name")},
        {"DatagramFromAMacAddress",
         netbios_frame(name_frame(0x08, 0, 0, foo + mac_source)),
         "NetBIOS",
         "Datagram",
         top("    Command: 0x08 (Datagram)") + foo_lines("Receiver's Name") +
             "    Sender's MAC Address: 00:a0:c9:14:c8:29\n"},
        {"DatagramFromAName",
         netbios_frame(name_frame(0x08, 0, 0, foo + bar)),
         "NetBIOS",
         "Datagram",
         top("    Command: 0x08 (Datagram)") + foo_lines("Receiver's Name") + bar_lines("Sender's Name")},
        {"BroadcastDatagramFromANode",
         netbios_frame(name_frame(0x09, 0, 0, foo + mac_source)),
         "NetBIOS",
         "Broadcast Datagram",
         top("    Command: 0x09 (Broadcast Datagram)") + "    Sender's Node Address: 00:a0:c9:14:c8:29\n"},
        {"StatusResponseWithBothTopBits",
         netbios_frame(status_response),
         "NetBIOS",
         "Status Response",
         top("    Command: 0x0f (Status Response)") +
             // The caller's name type is the status word's high byte.
             lines({"    Caller's Name Type: 0xc0 (should be 0 or 1)",
                    "    Status response: NetBIOS 2.1, 3 names sent so far",
                    "    Status: 0xc005",
                    "        1... .... .... .... = Data length exceeds maximum frame size",
                    "        .1.. .... .... .... = Data length exceeds user's buffer",
                    "        ..00 0000 0000 0101 = Status data length = 5",
                    "    Transmit Correlator: 0x1234"}) +
             foo_lines("Receiver's Name") + bar_lines("Sender's Name")},
        {"StatusResponseWithoutTopBits",
         netbios_frame(name_frame(0x0F, 0x00, 0x0020, foo + bar)),
         "NetBIOS",
         "Status Response",
         top("    Command: 0x0f (Status Response)") +
             lines({"    Caller's Name Type: Unique name",
                    "    Status response: NetBIOS 1.x or 2.0",
                    "    Status: 0x0020",
                    "        ..00 0000 0010 0000 = Status data length = 32",
                    "    Transmit Correlator: 0x1234"}) +
             foo_lines("Receiver's Name") + bar_lines("Sender's Name")},
        {"StatusQuery",
         netbios_frame(name_frame(0x03, 0x05, 0x0400, foo + bar)),
         "NetBIOS",
         "Status Query",
         top("    Command: 0x03 (Status Query)") +
             lines({"    Status request: NetBIOS 2.1, 5 names received so far",
                    "    Length of status buffer: 1024",
                    "    Response Correlator: 0x5678"}) +
             foo_lines("Receiver's Name") + bar_lines("Sender's Name")},
        {"AddNameResponse",
         netbios_frame(name_frame(0x0D, 0x02, 0x0003, foo + foo)),
         "NetBIOS",
         "Add Name Response",
         top("    Command: 0x0d (Add Name Response)") +
             lines({"    Status: 0x02 (should be 0 or 1)",
                    "    Name type: 0x0003 (should be 0 or 1)",
                    "    Transmit Correlator: 0x1234"}) +
             foo_lines("Name to be added") + foo_lines("Name to be added")},
        {"DataFirstMiddle",
         netbios_frame(header(14, 0x15, 0x09, 0x0001)),
         "NetBIOS",
         "Data First Middle",
         top("    Command: 0x15 (Data First Middle)", 14) +
             lines({"    Flags: 0x09",
                    "        .... 1... = Acknowledge_included",
                    "        .... ..0. = Acknowledgement expected",
                    "        .... ...1 = RECEIVE_CONTINUE requested",
                    "    Re-sync indicator: First Data First Middle following Receive Outstanding",
                    "    Transmit Correlator: 0x1234",
                    "    Response Correlator: 0x5678",
                    "    Remote Session No.: 0x01",
                    "    Local Session No.: 0x02"})},
        {"SessionInitialize",
         netbios_frame(header(14, 0x19, 0x8B, 0x0800)),
         "NetBIOS",
         "Session Initialize",
         top("    Command: 0x19 (Session Initialize)", 14) + lines({"    Flags: 0x8b",
                                                                    "        1... .... = Can handle SEND.NO.ACK",
                                                                    "        .... 101. = Largest frame value = 5",
                                                                    "        .... ...1 = NetBIOS 2.00 or higher",
                                                                    "    Max data recv size: 2048",
                                                                    "    Response Correlator: 0x5678",
                                                                    "    Transmit Correlator: 0x1234",
                                                                    "    Remote Session No.: 0x01",
                                                                    "    Local Session No.: 0x02"})},
        {"SessionEndKeepsItsSpelling",
         netbios_frame(header(14, 0x18, 0, 0x0001)),
         "NetBIOS",
         "Session End",
         top("    Command: 0x18 (Session End)", 14) + lines({"    Termination indicator: Abormal session end",
                                                             "    Remote Session No.: 0x01",
                                                             "    Local Session No.: 0x02"})},
        {"NoReceiveWithDataNotReceived",
         netbios_frame(header(14, 0x1A, 0x02, 0x0010)),
         "NetBIOS",
         "No Receive",
         top("    Command: 0x1a (No Receive)", 14) + lines({"    Flags: 0x02",
                                                            "        .... ..1. = SEND.NO.ACK data not received",
                                                            "    Number of data bytes accepted: 16",
                                                            "    Remote Session No.: 0x01",
                                                            "    Local Session No.: 0x02"})},
        {"NoReceiveWithoutFlags",
         netbios_frame(header(14, 0x1A, 0x00, 0x0010)),
         "NetBIOS",
         "No Receive",
         top("    Command: 0x1a (No Receive)", 14) + lines({"    Flags: 0x00",
                                                            "    Number of data bytes accepted: 16",
                                                            "    Remote Session No.: 0x01",
                                                            "    Local Session No.: 0x02"})},
        // The SMB message starts header-length bytes after the header; it shows as data until SMB is decoded.
        {"SmbAfterTheHeader",
         netbios_frame(header(14, 0x16, 0x00, 0x0000) + smb),
         "NetBIOS",
         "Data Only Last",
         top("    Command: 0x16 (Data Only Last)", 14) +
             lines({"    Flags: 0x00",
                    "        .... 0... = No ACKNOWLEDGE_INCLUDED",
                    "        .... .0.. = No ACKNOWLEDGE_WITH_DATA_ALLOWED",
                    "        .... ..0. = Acknowledgement expected",
                    "    Re-sync indicator: Not first Data First Middle following Receive Outstanding",
                    "    Transmit Correlator: 0x1234",
                    "    Response Correlator: 0x5678",
                    "    Remote Session No.: 0x01",
                    "    Local Session No.: 0x02",
                    raw_data_line(8)})},
        // Only the signature after the header: nothing is handed on.
        {"SmbSignatureAlone",
         netbios_frame(header(14, 0x1F, 0, 0) + hex("ff534d42")),
         "NetBIOS",
         "Session Alive",
         top("    Command: 0x1f (Session Alive)", 14)},
        {"NoSmbSignature",
         netbios_frame(header(14, 0x1F, 0, 0) + hex("ff534d43 00")),
         "NetBIOS",
         "Session Alive",
         top("    Command: 0x1f (Session Alive)", 14)},
        {"NoDelimiter",
         netbios_frame(hex("2c00 ffee 0a00 0000")),
         "NetBIOS",
         "Bad packet",
         lines({"NetBIOS", "    Data (7 bytes)"})},
        // Cut short by the capture: the lines that were captured, then what is left as raw data.
        {"HeaderWithoutCommand",
         netbios_frame(hex("2c00 ffef")),
         "NetBIOS",
         "Bad packet",
         lines({"NetBIOS", "    Header Length: 44", "    Delimiter: EFFF (NetBIOS)"})},
        {"QueryNameCutShort",
         cut(cut_query, 30),
         "NetBIOS",
         "Name Query",
         top("    Command: 0x0a (Name Query)") + lines({"    Local Session No.: 0x01",
                                                        "    Caller's Name Type: Unique name",
                                                        "    Response Correlator: 0x5678",
                                                        "    " + raw_data_line(2)}),
         KVN_ENCAP_ETHER,
         {},
         static_cast<uint32_t>(cut_query.size())},
        {"SenderCutShort",
         cut(cut_query, 2),
         "NetBIOS",
         "Name Query for FOO            <20>",
         top("    Command: 0x0a (Name Query)") +
             lines({"    Local Session No.: 0x01",
                    "    Caller's Name Type: Unique name",
                    "    Response Correlator: 0x5678"}) +
             foo_lines("Query Name") + "    " + raw_data_line(14) + "\n",
         KVN_ENCAP_ETHER,
         {},
         static_cast<uint32_t>(cut_query.size())},
        {"CorrelatorCutShort",
         cut(cut_confirm, 5),
         "NetBIOS",
         "Session Confirm",
         top("    Command: 0x17 (Session Confirm)", 14) + lines({"    Flags: 0x81",
                                                                 "        1... .... = Can handle SEND.NO.ACK",
                                                                 "        .... ...1 = NetBIOS 2.00 or higher",
                                                                 "    Max data recv size: 4096",
                                                                 "    " + raw_data_line(1)}),
         KVN_ENCAP_ETHER,
         {},
         static_cast<uint32_t>(cut_confirm.size())},
    };
}

const int registered = add_samples("netbios", netbios_cases());
INSTANTIATE_TEST_SUITE_P(NetBios, DecodedFrames, testing::ValuesIn(netbios_cases()), case_name());

std::vector<count_case> netbios_count_cases()
{
    return {
        {"Ui", netbios_frame(header(14, 0x1F, 0, 0)), &capture_tally::netbios},
        {"InformationFrame", llc_frame(hex("f0f00a05 0e00 ffef 1500")), &capture_tally::netbios},
        {"SupervisoryFrameCountsAsOther", llc_frame(hex("f0f00105")), &capture_tally::other},
    };
}

INSTANTIATE_TEST_SUITE_P(NetBios, CountedFrames, testing::ValuesIn(netbios_count_cases()), case_name());

TEST(NetBiosNameToText, PrintableBytesAndEscapes)
{
    char text[NETBIOS_NAME_TEXT_LENGTH];
    std::vector<uint8_t> bytes = name("<A%s~", 0x1D);
    EXPECT_EQ(netbios_name_to_text(bytes.data(), text), 0x1D);
    EXPECT_STREQ(text, "<A%s~          ");
    // No byte printable: the longest text there is, 60 characters and the NUL.
    std::vector<uint8_t> unprintable = {
        0x00, 0x1F, 0x7F, 0x80, 0xFF, 0x0A, 0x0D, 0x09, 0x1B, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xBE};
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(netbios_name_to_text(unprintable.data(), text), 0xBE);
    EXPECT_EQ(std::strlen(text), 60u);
    EXPECT_STREQ(text, "<00><1f><7f><80><ff><0a><0d><09><1b><01><02><03><04><05><06>");
}

TEST(NetBiosNameToText, AtAnOffsetOnlyWhenAllCaptured)
{
    char text[NETBIOS_NAME_TEXT_LENGTH] = "untouched";
    int whole = -2, short_by_one = -2;
    decode_with(hex("00") + name("SERVER", 0x20), [&](const uint8_t *pd, frame_data *, proto_node *) {
        short_by_one = netbios_name_to_text_at(pd, 2, text);
    });
    EXPECT_EQ(short_by_one, -1);
    EXPECT_STREQ(text, "untouched");
    decode_with(hex("00") + name("SERVER", 0x20),
                [&](const uint8_t *pd, frame_data *, proto_node *) { whole = netbios_name_to_text_at(pd, 1, text); });
    EXPECT_EQ(whole, 0x20);
    EXPECT_STREQ(text, "SERVER         ");
}

TEST(NetBiosNameTypeText, KnownAndUnknownTypes)
{
    EXPECT_STREQ(netbios_name_type_text(0x1B), "Domain Master Browser");
    EXPECT_STREQ(netbios_name_type_text(0xBF), "Network Monitor Analyzer");
    EXPECT_STREQ(netbios_name_type_text(0x04), "Unknown");
    EXPECT_STREQ(netbios_name_type_text(-1), "Unknown");
}

TEST(NetBiosAddNameItem, AddsNothingForANameNotAllCaptured)
{
    int added = -1;
    decoded_frame out = decode_with(name("SERVER", 0x20), [&](const uint8_t *pd, frame_data *, proto_node *tree) {
        added = netbios_add_name_item("Server", pd, 1, tree);
    });
    EXPECT_EQ(added, FALSE);
    EXPECT_EQ(out.tree, "");
    out = decode_with(name("SERVER", 0x20), [&](const uint8_t *pd, frame_data *, proto_node *tree) {
        added = netbios_add_name_item("Server", pd, 0, tree);
    });
    EXPECT_EQ(added, TRUE);
    EXPECT_EQ(
        out.tree,
        lines({"Server: SERVER         <20> (Server service)", "    SERVER         ", "    0x20 (Server service)"}));
}

}  // namespace
