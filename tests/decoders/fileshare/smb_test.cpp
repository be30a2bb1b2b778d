// SMB: the header and its columns over each road, the error and command names, the command table,
// AndX chains and where they end, a header cut short, and the family's common display routines.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "capture-decode.h"
#include "decoder-entries.h"
#include "decoder-harness.h"
#include "fileshare/packet-smb.h"
#include "smb-frames.h"

namespace {

const std::vector<uint8_t> negotiate_request = smb_request(
    0x72, hex("00") + le16(33) + hex("02") + cstr("PC NETWORK PROGRAM 1.0") + hex("02") + cstr("LANMAN1.0"));
// The shortest answer: dialect index 0.
const std::vector<uint8_t> negotiate_response = smb_response(0x72, hex("01 0000 0000"));

smb_header_fields header_with(uint8_t command, uint8_t flags, uint8_t error_class, uint16_t error_code)
{
    smb_header_fields h;
    h.command = command;
    h.flags = flags;
    h.error_class = error_class;
    h.error_code = error_code;
    return h;
}

// The default header's lines from the given one on, and the lines of an empty SMBtdis body.
std::string header_from(const char *line, bool response)
{
    return tree_from(smb_header_lines("", response), line);
}
const std::string empty_body = lines({"    Word Count (WCT): 0", "    Byte Count (BCC): 0"});

smb_case error_case(const char *name, uint8_t error_class, uint16_t error_code,
                    std::initializer_list<std::string_view> texts)
{
    return {name,
            SMB_FROM_SERVER,
            smb_header(header_with(0x71, 0x80, error_class, error_code)) + hex("00 0000"),
            "SMBtdis Response",
            lines(texts) + header_from("    Flags: 0x80", true) + empty_body};
}

std::vector<smb_case> header_cases()
{
    smb_header_fields flags2;
    flags2.command = 0x71;
    flags2.flags2 = 0xC001;
    smb_header_fields all_flags;
    all_flags.command = 0x71;
    all_flags.flags = 0xFF;
    all_flags.flags2 = 0x3806;
    all_flags.tid = 0xABCD;
    return {
        {"NegotiateRequestOverTheSessionService",
         SMB_TO_SERVER,
         negotiate_request,
         "SMBnegprot Request",
         smb_header_lines("SMBnegprot", false) + lines({"    Word Count (WCT): 0",
                                                        "    Byte Count (BCC): 33",
                                                        "    Dialects",
                                                        "        Dialect Marker: 2",
                                                        "        Dialect: PC NETWORK PROGRAM 1.0",
                                                        "        Dialect Marker: 2",
                                                        "        Dialect: LANMAN1.0"})},
        {"NegotiateResponseOverTheSessionService",
         SMB_FROM_SERVER,
         negotiate_response,
         "SMBnegprot Response",
         smb_header_lines("SMBnegprot", true) + lines({"    Word Count (WCT): 1",
                                                       "    Dialect Index: 0, PC NETWORK PROTGRAM 1.0",
                                                       "    Byte Count (BCC): 0"})},
        // Over UDP the port decides: from 138 to 138 is a request whatever the flags say.
        {"DatagramToPort138IsARequest",
         SMB_DATAGRAM,
         negotiate_response,
         "SMBnegprot Request",
         lines(
             {"    Word Count (WCT): 1", "    Dialect Index: 0, PC NETWORK PROTGRAM 1.0", "    Byte Count (BCC): 0"})},
        // No port matched over LLC: the header's flags decide.
        {"RequestOverLlc",
         SMB_OVER_LLC,
         negotiate_request,
         "SMBnegprot Request",
         lines({"    Byte Count (BCC): 33",
                "    Dialects",
                "        Dialect Marker: 2",
                "        Dialect: PC NETWORK PROGRAM 1.0",
                "        Dialect Marker: 2",
                "        Dialect: LANMAN1.0"})},
        {"ResponseOverLlc",
         SMB_OVER_LLC,
         negotiate_response,
         "SMBnegprot Response",
         lines({"    Dialect Index: 0, PC NETWORK PROTGRAM 1.0", "    Byte Count (BCC): 0"})},
        error_case(
            "DosErrorWithItsText",
            1,
            267,
            {"    Error Class: DOS Error", "    Reserved: 0", "    Error Code: Invalid directory name in a path."}),
        error_case(
            "ClassZeroIsNoError", 0, 267, {"    Error Class: Success", "    Reserved: 0", "    Error Code: No Error"}),
        error_case("ServerErrorWithItsText",
                   2,
                   65535,
                   {"    Error Class: Server Error", "    Reserved: 0", "    Error Code: Operation not supported???"}),
        error_case("HardwareErrorWithItsText",
                   3,
                   39,
                   {"    Error Class: Hardware Error", "    Reserved: 0", "    Error Code: Disk full???"}),
        // A code missing from its class's table shows in hex.
        error_case("UnknownDosError",
                   1,
                   0x1234,
                   {"    Error Class: DOS Error", "    Reserved: 0", "    Error Code: Unknown DOS error (1234)"}),
        error_case("UnknownServerError",
                   2,
                   8,
                   {"    Error Class: Server Error", "    Reserved: 0", "    Error Code: Unknown SRV error (8)"}),
        error_case("UnknownHardwareError",
                   3,
                   0xABC,
                   {"    Error Class: Hardware Error", "    Reserved: 0", "    Error Code: Unknown HRD error (abc)"}),
        error_case("CommandErrorClass",
                   4,
                   1,
                   {"    Error Class: Command Error - Not an SMB format command",
                    "    Reserved: 0",
                    "    Error Code: Unknown error class!"}),
        error_case(
            "UnknownErrorClass",
            0x5A,
            1,
            {"    Error Class: Unknown Error Class (5a)", "    Reserved: 0", "    Error Code: Unknown error class!"}),
        {"Flags2LongNamesNtErrorsUnicode",
         SMB_TO_SERVER,
         smb_header(flags2) + hex("00 0000"),
         "SMBtdis Request",
         lines({"    Flags2: 0xc001",
                "        .... .... .... ...1 = Long file names supported",
                "        .... .... .... ..0. = Extended attributes not supported",
                "        .... .... .... .0.. = Security signatures not supported",
                "        .... 0... .... .... = Extended security negotiation not supported",
                "        ...0 .... .... .... = Don't resolve pathnames with DFS",
                "        ..0. .... .... .... = Don't permit reads if execute-only",
                "        .1.. .... .... .... = Error codes are NT error codes",
                "        1... .... .... .... = Strings are Unicode"}) +
             header_from("    Reserved: 6 WORDS", false) + empty_body},
        // Every flag set; over TCP the port still makes it a request.
        {"EveryFlagSet",
         SMB_TO_SERVER,
         smb_header(all_flags) + hex("00 0000"),
         "SMBtdis Request",
         lines({"    Flags: 0xff",
                "        .... ...1 = Lock&Read, Write&Unlock supported",
                "        .... ..1. = Receive buffer posted",
                "        .... 1... = Path names caseless",
                "        ...1 .... = Pathnames canonicalized",
                "        ..1. .... = OpLocks requested/granted",
                "        .1.. .... = Notify all",
                "        1... .... = Response to client/redirector",
                "    Flags2: 0x3806",
                "        .... .... .... ...0 = Long file names not supported",
                "        .... .... .... ..1. = Extended attributes supported",
                "        .... .... .... .1.. = Security signatures supported",
                "        .... 1... .... .... = Extended security negotiation supported",
                "        ...1 .... .... .... = Resolve pathnames with DFS",
                "        ..1. .... .... .... = Permit reads if execute-only",
                "        .0.. .... .... .... = Error codes are DOS error codes",
                "        0... .... .... .... = Strings are ASCII",
                "    Reserved: 6 WORDS",
                "    Network Path/Tree ID (TID): 43981 (abcd)"}) +
             header_from("    Process ID (PID): 2 (0002)", false) + empty_body},
        // A command without a decoder of its own: its name, and the rest as one data line.
        {"CommandWithoutADecoderIsData",
         SMB_TO_SERVER,
         smb_request(0xFF, hex("01 0203 0000")),
         "unknown-0xFF Request",
         smb_header_lines("unknown-0xFF", false) + lines({"    Data (5 bytes)"})},
        {"UnknownCommandNamedInHex",
         SMB_TO_SERVER,
         smb_request(0xA3, {}),
         "unknown-0xA3 Request",
         lines({"    Command: unknown-0xA3"}) + header_from("    Error Class: Success", false) +
             lines({"    Data (0 bytes)"})},
        {"NamedCommandWithoutADecoder",
         SMB_FROM_SERVER,
         smb_response(0x2E, hex("00 0000")),
         "SMBreadX Response",
         lines({"    Multiplex ID (MID): 4 (0004)", "    Data (3 bytes)"})},
        // A transaction cut inside its words shows the words it has, and keeps SMB's Info.
        {"TransactionCutInItsWords",
         SMB_DATAGRAM,
         smb_request(0x25, hex("11 0000")),
         "SMBtrans Request",
         lines({"    Multiplex ID (MID): 4 (0004)", "    Word Count (WCT): 17", "    Total Parameter Count: 0"})},
    };
}

const int header_registered = add_smb_samples("smb", header_cases());
INSTANTIATE_TEST_SUITE_P(Header, SmbMessages, testing::ValuesIn(header_cases()), case_name());

// An SMBsesssetupX response chaining to an SMBtconX response at 0x33: 32 header bytes, 7 of words
// and 2 of byte count, then 10 bytes of strings.
std::vector<uint8_t> session_then_tree(uint8_t andx_command, uint16_t andx_offset)
{
    return smb_response(0x73,
                        hex("03") + std::vector<uint8_t>{andx_command, 0} + le16(andx_offset) + le16(0) + le16(10) +
                            cstr("OS") + cstr("LM") + cstr("DOM") + hex("03 ff 00 0000 0100") + le16(7) + cstr("A:") +
                            cstr("FAT"));
}

const char *const session_lines[] = {"    Word Count (WCT): 3",
                                     "    AndXCommand: SMBtconX",
                                     "    AndXReserved: 0",
                                     "    AndXOffset: 51",
                                     "    Action: 0",
                                     "    Byte Count (BCC): 10",
                                     "    NativeOS: OS",
                                     "    NativeLanMan: LM",
                                     "    PrimaryDomain: DOM"};

// A chain of count SMBlogoffX requests, each pointing at the next 7 bytes on; the last ends it.
std::vector<uint8_t> logoff_chain(int count)
{
    std::vector<uint8_t> body;
    for (int i = 0; i < count; i++) {
        uint16_t next = static_cast<uint16_t>(32 + 7 * (i + 1));
        body = body + hex("02") + std::vector<uint8_t>{static_cast<uint8_t>(i + 1 < count ? 0x74 : 0xFF), 0} +
               le16(next) + le16(0);
    }
    return smb_request(0x74, body);
}

std::vector<smb_case> andx_cases()
{
    std::string tree_lines = lines({"    Word Count (WCT): 3",
                                    "    Next Command: No further commands",
                                    "    Reserved (MBZ): 0",
                                    "    Offset to next command: 0",
                                    "    Optional Support: 0x0001",
                                    "    Byte Count (BCC): 7",
                                    "    Service: A:",
                                    "    Native File System: FAT"});
    std::string session;
    for (const char *line : session_lines)
        session += std::string(line) + "\n";
    std::vector<uint8_t> backwards = session_then_tree(0x73, 0x20);
    return {
        {"SessionSetUpChainsToTreeConnect",
         SMB_FROM_SERVER,
         session_then_tree(0x75, 0x33),
         "SMBsesssetupX Response",
         session + tree_lines},
        // The same command again at its own offset: the chain ends after the first.
        {"ChainPointingBackEnds",
         SMB_FROM_SERVER,
         backwards,
         "SMBsesssetupX Response",
         lines({"    AndXCommand: SMBsesssetupX",
                "    AndXReserved: 0",
                "    AndXOffset: 32",
                "    Action: 0",
                "    Byte Count (BCC): 10",
                "    NativeOS: OS",
                "    NativeLanMan: LM",
                "    PrimaryDomain: DOM"})},
        {"ChainPastTheCaptureEnds",
         SMB_FROM_SERVER,
         session_then_tree(0x75, 200),
         "SMBsesssetupX Response",
         lines({"    AndXOffset: 200",
                "    Action: 0",
                "    Byte Count (BCC): 10",
                "    NativeOS: OS",
                "    NativeLanMan: LM",
                "    PrimaryDomain: DOM"})},
        {"LogoffChainOfThree",
         SMB_TO_SERVER,
         logoff_chain(3),
         "SMBlogoffX Request",
         lines({"    Word Count (WCT): 2",
                "    AndXCommand: 116",
                "    AndXReserved: 0",
                "    AndXOffset: 39",
                "    Byte Count (BCC): 0",
                "    Word Count (WCT): 2",
                "    AndXCommand: 116",
                "    AndXReserved: 0",
                "    AndXOffset: 46",
                "    Byte Count (BCC): 0",
                "    Word Count (WCT): 2",
                "    AndXCommand: 255",
                "    AndXReserved: 0",
                "    AndXOffset: 53",
                "    Byte Count (BCC): 0"})},
    };
}

const int andx_registered = add_smb_samples("smb.andx", andx_cases());
INSTANTIATE_TEST_SUITE_P(AndX, SmbMessages, testing::ValuesIn(andx_cases()), case_name());

size_t count_of(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

// However many links a chain has, at most 16 are followed after the first command.
TEST(SmbAndX, LongChainStopsAfterSixteenLinks)
{
    decoded_frame out = decode_smb(SMB_TO_SERVER, logoff_chain(SMB_MAX_ANDX_LINKS + 1));
    EXPECT_EQ(count_of(out.tree, "    Word Count (WCT): 2\n"), 1u + SMB_MAX_ANDX_LINKS);
    out = decode_smb(SMB_TO_SERVER, logoff_chain(SMB_MAX_ANDX_LINKS + 2));
    EXPECT_EQ(count_of(out.tree, "    Word Count (WCT): 2\n"), 1u + SMB_MAX_ANDX_LINKS);
}

// A header the capture cuts short is data, and the columns are left to the road's decoders.
TEST(SmbHeader, CutShortIsData)
{
    std::vector<uint8_t> cut(negotiate_request.begin(), negotiate_request.begin() + 31);
    decoded_frame out = decode_smb(SMB_TO_SERVER, cut);
    EXPECT_EQ(out.tree, raw_data_line(31) + "\n");
    EXPECT_EQ(out.protocol, "");
    EXPECT_EQ(out.info, "");
    // The header alone: the command's fields are cut at once.
    cut.resize(32);
    out = decode_smb(SMB_TO_SERVER, cut);
    EXPECT_EQ(out.info, "SMBnegprot Request");
    EXPECT_EQ(tree_from(out.tree, "    Multiplex ID (MID): 4 (0004)"), "    Multiplex ID (MID): 4 (0004)\n");
}

TEST(SmbNames, EveryCommandByteHasAName)
{
    EXPECT_STREQ(smb_command_name(0x00), "SMBcreatedirectory");
    EXPECT_STREQ(smb_command_name(0x15), "unknown-0x15");
    EXPECT_STREQ(smb_command_name(0xA3), "unknown-0xA3");
    EXPECT_STREQ(smb_command_name(0xDA), "SMBwritebulkdata");
    EXPECT_STREQ(smb_command_name(0xFE), "SMBinvalid");
    EXPECT_STREQ(smb_command_name(0xFF), "unknown-0xFF");
    int unknown = 0;
    for (int c = 0; c < 256; c++)
        unknown += std::string(smb_command_name(static_cast<uint8_t>(c))).rfind("unknown-0x", 0) == 0;
    EXPECT_EQ(unknown, 178);
}

TEST(SmbTexts, DatesAndTimes)
{
    EXPECT_STREQ(smb_dos_date_text(0x2A21), "2001-01-01");
    EXPECT_STREQ(smb_dos_time_text(0x9C4F), "19:34:30");
    EXPECT_STREQ(smb_utime_date_text(0), "1970-01-01");
    EXPECT_STREQ(smb_utime_time_text(), "00:00:00");
    // Past 2^31 seconds the date is still the real one.
    EXPECT_STREQ(smb_utime_date_text(0x80000000u), "2038-01-19");
    EXPECT_STREQ(smb_utime_time_text(), "03:14:08");
    EXPECT_STREQ(smb_utime_date_text(0xFFFFFFFFu), "2106-02-07");
    EXPECT_STREQ(smb_utime_time_text(), "06:28:15");
}

// ---- The request table

TEST(SmbRequests, RecordsLastUntilTheNextCapture)
{
    decoders_startup();
    packet_run_init_routines();
    smb_request_key key = {7, 42};
    EXPECT_EQ(smb_request_find(key), nullptr);
    smb_request_val *record = smb_request_find_or_add(key);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->trans2_subcommand, -1);
    EXPECT_EQ(record->mid, 42);
    EXPECT_FALSE(record->transaction_name);
    record->transaction_name = "\\PIPE\\LANMAN";
    EXPECT_EQ(smb_request_find_or_add(key), record);
    EXPECT_EQ(smb_request_find({7, 43}), nullptr);
    EXPECT_EQ(smb_request_find({8, 42}), nullptr);
    packet_run_init_routines();
    EXPECT_EQ(smb_request_find(key), nullptr);
}

// ---- The common display routines

decoded_frame decode_common(const std::vector<uint8_t> &bytes,
                            const std::function<int(const uint8_t *, proto_node *)> &add, int *result)
{
    return decode_with(bytes, [&](const uint8_t *pd, frame_data *, proto_node *tree) { *result = add(pd, tree); });
}

TEST(SmbCommon, Values)
{
    int size = -1;
    for (int width : {1, 2, 4}) {
        decoded_frame out = decode_common(
            hex("01020304"),
            [&](const uint8_t *pd, proto_node *tree) {
                return smb_common_add_value("Count", width, pd, 0, nullptr, tree);
            },
            &size);
        EXPECT_EQ(size, width);
        EXPECT_EQ(out.tree, width == 1 ? "Count: 1\n" : width == 2 ? "Count: 513\n" : "Count: 67305985\n");
    }
    decoded_frame out = decode_common(
        hex("01020304"),
        [](const uint8_t *pd, proto_node *tree) { return smb_common_add_value("Count", 3, pd, 0, nullptr, tree); },
        &size);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(out.tree, "");
    // Cut by the capture: nothing shown, the size still returned.
    out = decode_common(
        hex("0102"),
        [](const uint8_t *pd, proto_node *tree) { return smb_common_add_value("Count", 4, pd, 0, nullptr, tree); },
        &size);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(out.tree, "");
}

TEST(SmbCommon, Strings)
{
    int length = -1;
    decoded_frame out = decode_common(
        hex("00 41"),
        [](const uint8_t *pd, proto_node *tree) { return smb_common_add_string("Name", pd, 0, nullptr, tree); },
        &length);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(out.tree, "Name:  \n");
    out = decode_common(
        cstr("HOST") + hex("41"),
        [](const uint8_t *pd, proto_node *tree) { return smb_common_add_string("Name", pd, 0, nullptr, tree); },
        &length);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(out.tree, "Name: HOST \n");
    // No NUL before the captured end: the captured text, counted as if the NUL came next.
    out = decode_common(
        hex("414243"),
        [](const uint8_t *pd, proto_node *tree) { return smb_common_add_string("Name", pd, 0, nullptr, tree); },
        &length);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(out.tree, "Name: ABC \n");
}

TEST(SmbCommon, UnicodeStrings)
{
    int length = -1;
    decoded_frame out = decode_common(
        hex("4100 4200 0000"),
        [](const uint8_t *pd, proto_node *tree) { return smb_common_add_unicode("Name", pd, 0, nullptr, tree); },
        &length);
    EXPECT_EQ(length, 6);
    EXPECT_EQ(out.tree, "Name: AB \n");
    // Only the first byte of a unit ends the string.
    out = decode_common(
        hex("4100 0001"),
        [](const uint8_t *pd, proto_node *tree) { return smb_common_add_unicode("Name", pd, 0, nullptr, tree); },
        &length);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(out.tree, "Name: A \n");
    // A long string keeps 99 characters and still counts every unit up to its terminating one.
    std::vector<uint8_t> long_string;
    for (int i = 0; i < 150; i++)
        long_string = long_string + hex("5a00");
    out = decode_common(
        long_string + hex("0000 4100"),
        [](const uint8_t *pd, proto_node *tree) { return smb_common_add_unicode("Name", pd, 0, nullptr, tree); },
        &length);
    EXPECT_EQ(length, 302);
    EXPECT_EQ(out.tree, "Name: " + std::string(99, 'Z') + " \n");
    // Cut by the capture.
    out = decode_common(
        hex("4100 42"),
        [](const uint8_t *pd, proto_node *tree) { return smb_common_add_unicode("Name", pd, 0, nullptr, tree); },
        &length);
    EXPECT_EQ(length, 6);
    EXPECT_EQ(out.tree, "Name: AB \n");
}

TEST(SmbCommon, DataAndFlags)
{
    static const smb_flag_row rows[] = {
        {0x00000001, "Workstation", ": Yes", ": No", ""},
        {0x80000000, "[", "Set", "Clear", "]"},
        {0, nullptr, nullptr, nullptr, nullptr},
    };
    int unused = 0;
    decoded_frame out = decode_common(
        hex("01000080 aabb"),
        [](const uint8_t *pd, proto_node *tree) {
            smb_common_add_flags(rows, 4, pd, 0, tree);
            smb_common_add_data(pd, 4, nullptr, tree);
            return 0;
        },
        &unused);
    EXPECT_EQ(out.tree,
              lines({".... .... .... .... .... .... .... ...1 = Workstation: Yes",
                     "1... .... .... .... .... .... .... .... = [Set]",
                     "Data (2 bytes)"}));
}

TEST(SmbCommonDeathTest, FlagWordOfAnotherSizeIsAFault)
{
    static const smb_flag_row rows[] = {{0, nullptr, nullptr, nullptr, nullptr}};
    EXPECT_DEATH(
        {
            int unused = 0;
            decode_common(
                hex("01020304"),
                [](const uint8_t *pd, proto_node *tree) {
                    smb_common_add_flags(rows, 3, pd, 0, tree);
                    return 0;
                },
                &unused);
        },
        "should not be reached");
}

// ---- Genuine traffic (tests/fixtures/smb/make-capture.sh)

// The SMB messages of the capture's session-service segments, each decoded by dissect_smb at its
// offset as one to or from port 139: the IPv4 and TCP headers' own lengths place them.
std::vector<decoded_frame> capture_messages(const char *fixture)
{
    std::vector<decoded_frame> out;
    for (const capture_record &record : capture_records(fixture)) {
        const std::vector<uint8_t> &r = record.bytes;
        size_t ip = 14;
        size_t tcp = ip + 4 * (r[ip] & 0x0F);
        size_t nbss = tcp + 4 * (r[tcp + 12] >> 4);
        if (r.size() < nbss + 8 || r[nbss] != 0 || std::memcmp(&r[nbss + 4], "\xffSMB", 4) != 0)
            continue;
        uint16_t dst_port = static_cast<uint16_t>(r[tcp + 2] << 8 | r[tcp + 3]);
        out.push_back(decode_smb_at(dst_port == 139 ? SMB_TO_SERVER : SMB_FROM_SERVER, r, static_cast<int>(nbss + 4)));
    }
    return out;
}

// The text of the one message whose Info column is info, the n-th of them (from 0).
std::string tree_of(const std::vector<decoded_frame> &messages, const std::string &info, int n = 0)
{
    for (const decoded_frame &m : messages)
        if (m.info == info && n-- == 0)
            return m.tree;
    return "(no " + info + ")";
}

// smbclient over NT1: negotiation, session set-up, tree connects, then the folder and file
// commands of mkdir, put, get, rename, del and rmdir, each answered.
TEST(SmbCapture, SessionFromNegotiationToTheFileCommands)
{
    std::vector<decoded_frame> messages = capture_messages("smb/smb.pcap");
    const char *const commands[] = {"SMBnegprot",
                                    "SMBsesssetupX",
                                    "SMBtconX",
                                    "SMBtrans2",
                                    "SMBtdis",
                                    "SMBtconX",
                                    "SMBcreatedirectory",
                                    "SMBntcreateX",
                                    "SMBwriteX",
                                    "SMBclose",
                                    "SMBntcreateX",
                                    "SMBtrans2",
                                    "SMBreadX",
                                    "SMBclose",
                                    "SMBmv",
                                    "SMBtrans2",
                                    "SMBunlink",
                                    "SMBdeletedirectory",
                                    "SMBtdis"};
    // The transactions are named after their subcommands, in this order.
    const char *subcommands[] = {
        "TRANS2_REPORT_DFS_INCONSISTENCY", "TRANS2_SET_FILE_INFORMATION", "TRANS2_FIND_FIRST2"};
    size_t transactions = 0;
    std::vector<std::string> expected;
    for (const char *command : commands) {
        if (std::string(command) == "SMBtrans2") {
            expected.push_back(std::string(subcommands[transactions]) + " Request");
            expected.push_back(std::string(subcommands[transactions++]) + " response");
            continue;
        }
        expected.push_back(std::string(command) + " Request");
        expected.push_back(std::string(command) + " Response");
    }
    std::vector<std::string> infos;
    for (const decoded_frame &m : messages) {
        infos.push_back(m.info);
        EXPECT_EQ(m.protocol, "SMB");
        EXPECT_EQ(m.tree.rfind("Server Message Block Protocol\n    Message Type: 0xFF\n", 0), 0u) << m.tree;
    }
    EXPECT_EQ(infos, expected);
    EXPECT_NE(tree_of(messages, "SMBnegprot Request").find("        Dialect: NT LM 0.12\n"), std::string::npos);
    // The domain name in 16-bit units, as the Unicode capability says.
    std::string negotiated = tree_of(messages, "SMBnegprot Response");
    EXPECT_NE(negotiated.find("    Word Count (WCT): 17\n"), std::string::npos) << negotiated;
    EXPECT_NE(negotiated.find("    Encryption key len: 8\n"), std::string::npos) << negotiated;
    EXPECT_NE(negotiated.find("    OEM domain name: ORVTEST\n"), std::string::npos) << negotiated;
    std::string setup = tree_of(messages, "SMBsesssetupX Request");
    EXPECT_NE(setup.find("    Word Count (WCT): 13\n"), std::string::npos) << setup;
    EXPECT_NE(setup.find("    ANSI Account Password Length: 24\n"), std::string::npos) << setup;
    EXPECT_NE(tree_of(messages, "SMBsesssetupX Response").find("    AndXCommand: No futher commands\n"),
              std::string::npos);
    EXPECT_NE(tree_of(messages, "SMBtconX Request").find("    Word Count (WCT): 4\n"), std::string::npos);
    // The server answers with the seven words these layouts do not know.
    EXPECT_NE(tree_of(messages, "SMBtconX Response")
                  .find("    Invalid TCON_ANDX format. WCT should be 0, 2, 3, or "
                        "4 ..., not 7\n"),
              std::string::npos);
    for (const char *info : {"SMBcreatedirectory Request", "SMBdeletedirectory Request"})
        EXPECT_NE(tree_of(messages, info).find("    Buffer Format: 4\n    Directory Name: "), std::string::npos)
            << info;
    for (int n : {0, 1})
        EXPECT_NE(tree_of(messages, "SMBclose Request", n).find("    Word Count (WCT): 3\n    FID: "),
                  std::string::npos);
    EXPECT_NE(tree_of(messages, "SMBmv Request").find("    Search Attributes: 22\n"), std::string::npos);
    // Commands without decoders of their own show their bytes as one data line.
    EXPECT_NE(tree_of(messages, "SMBntcreateX Request").find("\n    Data ("), std::string::npos);
    std::string find_first = tree_of(messages, "TRANS2_FIND_FIRST2 Request");
    EXPECT_NE(find_first.find("    Setup1: 1\n"), std::string::npos) << find_first;
    EXPECT_NE(find_first.find("    Transact Name: TRANS2_FIND_FIRST2\n"), std::string::npos) << find_first;
}

}  // namespace
