// The line-based and opaque request/response decoders (FTP with its data connection, IMAP, POP,
// NNTP, IRC, LPD, MAPI, TACACS): one table of payloads, their Info and their lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture-decode.h"
#include "decoder-harness.h"

namespace {

// A client's packet to the server's port, and the server's answer.
std::vector<uint8_t> to_server(uint16_t port, std::string_view text)
{
    return tcp_segment_frame(40001, port, text_bytes(text));
}
std::vector<uint8_t> from_server(uint16_t port, std::string_view text)
{
    return tcp_segment_frame(port, 40001, text_bytes(text));
}

std::vector<tree_case> request_response_cases()
{
    const std::string long_word(60, 'W');
    return {
        // FTP: the first word and the rest of the line.
        {"FtpUser",
         to_server(21, "USER anonymous\r\n"),
         "FTP",
         "Request: USER anonymous",
         lines({"File Transfer Protocol", "    Request: USER", "    Request Arg: anonymous"})},
        {"FtpReady",
         from_server(21, "220 ready\r\n"),
         "FTP",
         "Response: 220 ready",
         lines({"File Transfer Protocol", "    Response: 220", "    Response Arg: ready"})},
        // Without a blank the whole line is the word, its last two bytes cut.
        {"FtpNoBlank",
         to_server(21, "QUIT\r\n"),
         "FTP",
         "Request: QUIT ",
         lines({"File Transfer Protocol", "    Request: QUIT", "    Request Arg: "})},
        {"FtpLongWordCutTo49",
         to_server(21, long_word + " x\r\n"),
         "FTP",
         "Request: " + long_word.substr(0, 49) + " x",
         lines({"File Transfer Protocol", "    Request: " + long_word.substr(0, 49), "    Request Arg: x"})},
        // FTP takes the rest to the end when no CR ends it; the escapes keep the label on one line.
        {"FtpRestWithoutCr",
         to_server(21, "CWD /pub\n"),
         "FTP",
         "Request: CWD /pub\\n",
         lines({"File Transfer Protocol", "    Request: CWD", "    Request Arg: /pub\\n"})},
        {"FtpData",
         from_server(20, "drwxr-xr-x 2 0 0 6 pub\r\n"),
         "FTP DATA",
         "FTP Data: 24 bytes",
         lines({"FTP Data: drwxr-xr-x 2 0 0 6 pub\\r\\n"})},

        // IMAP: the tag and the rest; LF ends the rest when there is no CR.
        {"ImapLogin",
         to_server(143, "a001 LOGIN user secret\r\n"),
         "IMAP",
         "Request: a001 LOGIN user secret",
         lines({"Internet Message Access Protocol", "    Request Tag: a001", "    Request: LOGIN user secret"})},
        {"ImapUntaggedLf",
         from_server(143, "* OK ready\nmore"),
         "IMAP",
         "Response: * OK ready",
         lines({"Internet Message Access Protocol", "    Response Tag: *", "    Response: OK ready"})},
        // A blank as the first byte makes the whole payload the tag.
        {"ImapLeadingBlank",
         from_server(143, " OK\r\n"),
         "IMAP",
         "Response:  OK ",
         lines({"Internet Message Access Protocol", "    Response Tag:  OK", "    Response: "})},

        // POP: the argument line only when there is one; server text that is no status is message data.
        {"PopUser",
         to_server(110, "USER bob\r\n"),
         "POP",
         "Request: USER bob",
         lines({"Post Office Protocol", "    Request: USER", "    Request Arg: bob"})},
        {"PopStat",
         to_server(110, "STAT\r\n"),
         "POP",
         "Request: STAT ",
         lines({"Post Office Protocol", "    Request: STAT"})},
        {"PopOk",
         from_server(110, "+OK 2 320\r\n"),
         "POP",
         "Response: +OK 2 320",
         lines({"Post Office Protocol", "    Response: +OK", "    Response Arg: 2 320"})},
        {"PopErr",
         from_server(110, "-ERR no such message\r\n"),
         "POP",
         "Response: -ERR no such message",
         lines({"Post Office Protocol", "    Response: -ERR", "    Response Arg: no such message"})},
        {"PopContinuation",
         from_server(110, "From: a@example.org\r\n\r\nHello\r\n"),
         "POP",
         "Continuation",
         lines({"Post Office Protocol", "    " + raw_data_line(30)})},

        // NNTP: every line with its line end, however it ends.
        {"NntpLines",
         from_server(119, "200 news ready\r\nline two\nline three\n\rtail"),
         "NNTP",
         "Response: 200 news ready",
         lines({"Network News Transfer Protocol",
                "    200 news ready\\r\\n",
                "    line two\\n",
                "    line three\\n\\r",
                "    tail"})},
        {"NntpRequest",
         to_server(119, "GROUP comp.lang\r\n"),
         "NNTP",
         "Request: GROUP comp.lang",
         lines({"Network News Transfer Protocol", "    GROUP comp.lang\\r\\n"})},

        // IRC: lines at runs of CR and LF; empty lines give none.
        {"IrcThreeLines",
         to_server(6667, "NICK a\r\nUSER b\r\n\r\n\nJOIN #c\r\n"),
         "IRC",
         "Request",
         lines({"Internet Relay Chat",
                "    Request Line: NICK a",
                "    Request Line: USER b",
                "    Request Line: JOIN #c"})},
        {"IrcResponseWithoutLineEnd",
         from_server(6667, ":srv PING x"),
         "IRC",
         "Response",
         lines({"Internet Relay Chat", "    Response Line: :srv PING x"})},

        // LPD: the kind by the bytes, not by the port.
        {"LpdSuccess",
         from_server(515, std::string(1, '\0')),
         "LPD",
         "LPD response",
         lines({"Line Printer Daemon Protocol", "    Response: Success: accepted, proceed"})},
        {"LpdResponseSeven",
         from_server(515, "\x07"),
         "LPD",
         "LPD response",
         lines({"Line Printer Daemon Protocol", raw_data_line(1)})},
        {"LpdReceiveJob",
         to_server(515, "\x02lp\n"),
         "LPD",
         "LPR: transfer a printer job / jobcmd: receive control file",
         lines({"Line Printer Daemon Protocol",
                "    LPR: transfer a printer job / jobcmd: receive control file",
                "    Printer/options: lp"})},
        {"LpdCommandZero",
         to_server(515, std::string("\0q\0", 3)),
         "LPD",
         "Unknown command",
         lines({"Line Printer Daemon Protocol", "    Unknown command", "    Printer/options: q"})},
        {"LpdWithoutTerminator",
         to_server(515, "\x04lp"),
         "LPD",
         "LPQ: print long form of queue status",
         lines({"Line Printer Daemon Protocol", raw_data_line(3)})},
        {"LpdContinuation",
         to_server(515, "%!PS-Adobe"),
         "LPD",
         "LPD continuation",
         lines({"Line Printer Daemon Protocol", raw_data_line(10)})},

        // MAPI and TACACS: opaque.
        {"MapiRequest",
         to_server(1065, "\x01\x02\x03"),
         "MAPI",
         "Request",
         lines({"MAPI", "    Request: <opaque data>"})},
        {"MapiResponse", from_server(1065, "\x04"), "MAPI", "Response", lines({"MAPI", "    Response: <opaque data>"})},
        {"XTacacsOverUdp",
         udp_datagram_frame(40001, 49, hex("80 01 0203")),
         "TACACS",
         "Request",
         lines({"TACACS", "    Tacacs Version: XTacacs", "    Request: <opaque data>"})},
        {"TacacsPlusOverTcp",
         tcp_segment_frame(49, 40001, hex("c0 02 0102")),
         "TACACS",
         "Response",
         lines({"TACACS", "    Tacacs Version: Tacacs+", "    Response: <opaque data>"})},
    };
}

const int samples_added = add_samples("request_response", request_response_cases());

INSTANTIATE_TEST_SUITE_P(RequestResponse, DecodedFrames, testing::ValuesIn(request_response_cases()), case_name());

// The hidden booleans say which way a packet went; the reply code keeps its whole value though its
// field is 8 bits wide, and the other items hold the packet's text.
TEST(RequestResponse, FiltersFindTheDirectionAndTheValues)
{
    decode_frame(from_server(21, "530 Login incorrect.\r\n"));
    EXPECT_TRUE(last_frame_matches("ftp.response"));
    EXPECT_FALSE(last_frame_matches("ftp.request"));
    EXPECT_TRUE(last_frame_matches("ftp.response.code == 530"));
    EXPECT_TRUE(last_frame_matches("ftp.reponse.data[0:5] == 4c:6f:67:69:6e"));  // "Login"

    decode_frame(to_server(21, "RETR notes.txt\r\n"));
    // "RETR" and "notes"
    EXPECT_TRUE(
        last_frame_matches("ftp.request.command[0:4] == 52:45:54:52 and ftp.request.data[0:5] == 6e:6f:74:65:73"));

    for (const auto &[frame, filter] : std::vector<std::pair<std::vector<uint8_t>, const char *>>{
             {to_server(143, "a1 NOOP\r\n"), "imap.request and not imap.response"},
             {from_server(110, "+OK\r\n"), "pop.response"},
             {to_server(119, "LIST\r\n"), "nntp.request"},
             {from_server(6667, "x\r\n"), "irc.response"},
             {from_server(515, std::string(1, '\0')), "lpd.response and not lpd.request"},
             {to_server(1065, "\x01"), "mapi.request"},
             {udp_datagram_frame(49, 40001, hex("01")), "tacacs.response and tacacs.version"},
         }) {
        decode_frame(frame);
        EXPECT_TRUE(last_frame_matches(filter)) << filter;
    }
}

// Genuine sessions (tests/fixtures/text-protocols/make-captures.sh makes them). curl lists a folder
// of vsftpd and fetches a file from it, in active mode, so the data comes from port 20.
TEST(TextProtocolCaptures, FtpSessionsAndTheirData)
{
    std::vector<decoded_frame> frames = decode_capture("text-protocols/ftp.pcap");
    auto session = [](const std::string &port_arguments, const std::vector<std::string> &transfer) {
        std::vector<std::string> out = {"FTP: Response: 220 Orvandel fixture FTP server ready.",
                                        "FTP: Request: USER anonymous",
                                        "FTP: Response: 230 Login successful.",
                                        "FTP: Request: PWD ",
                                        "FTP: Response: 257 \"/\" is the current directory",
                                        "FTP: Request: CWD pub",
                                        "FTP: Response: 250 Directory successfully changed.",
                                        "FTP: Request: PORT " + port_arguments,
                                        "FTP: Response: 200 PORT command successful. Consider using PASV."};
        out.insert(out.end(), transfer.begin(), transfer.end());
        out.push_back("FTP: Request: QUIT ");
        out.push_back("FTP: Response: 221 Goodbye.");
        return out;
    };
    std::vector<std::string> expected = session("127,0,0,1,134,203",
                                                {"FTP: Request: TYPE A",
                                                 "FTP: Response: 200 Switching to ASCII mode.",
                                                 "FTP: Request: LIST ",
                                                 "FTP: Response: 150 Here comes the directory listing.",
                                                 "FTP DATA: FTP Data: 67 bytes",
                                                 "FTP: Response: 226 Directory send OK."});
    for (const std::string &column :
         session("127,0,0,1,210,75",
                 {"FTP: Request: TYPE I",
                  "FTP: Response: 200 Switching to Binary mode.",
                  "FTP: Request: SIZE notes.txt",
                  "FTP: Response: 213 36",
                  "FTP: Request: RETR notes.txt",
                  "FTP: Response: 150 Opening BINARY mode data connection for notes.txt (36 bytes).",
                  "FTP DATA: FTP Data: 36 bytes",
                  "FTP: Response: 226 Transfer complete."}))
        expected.push_back(column);
    EXPECT_EQ(columns_above_tcp(frames), expected);

    expect_capture_frames(
        frames,
        {{22,
          "FTP DATA",
          "FTP Data: 67 bytes",
          lines({"FTP Data: -rw-r--r--    1 0        0              36 Dec 27 06:03 notes. ..."})},
         {52,
          "FTP",
          "Response: 213 36",
          lines({"File Transfer Protocol", "    Response: 213", "    Response Arg: 36"})},
         {58, "FTP DATA", "FTP Data: 36 bytes", lines({"FTP Data: Orvandel fixture file\\r\\nsecond line\\r\\n"})}});
}

// curl against dovecot: a listing of the folders, then a message fetched by its UID; and the same
// account through POP, where the server's "+ " before the credentials is a continuation.
TEST(TextProtocolCaptures, ImapAndPopSessions)
{
    std::vector<decoded_frame> imap = decode_capture("text-protocols/imap.pcap");
    for (const std::string &column : columns_above_tcp(imap))
        EXPECT_EQ(column.rfind("IMAP: ", 0), 0u) << column;
    expect_capture_frames(
        imap,
        {{6, "IMAP", "Request: A001 CAPABILITY", ""},
         {12,
          "IMAP",
          "Request: A003 LIST \"\" *",
          lines({"Internet Message Access Protocol", "    Request Tag: A003", "    Request: LIST \"\" *"})},
         {14, "IMAP", "Response: * LIST (\\HasNoChildren) \".\" INBOX", ""},
         {35, "IMAP", "Request: A004 UID FETCH 1 BODY[]", ""},
         {37,
          "IMAP",
          "Response: * 1 FETCH (UID 1 FLAGS (\\Seen \\Recent) BODY[] {188}",
          lines({"Internet Message Access Protocol",
                 "    Response Tag: *",
                 "    Response: 1 FETCH (UID 1 FLAGS (\\Seen \\Recent) BODY[] {188}"})},
         {40, "IMAP", "Response: * BYE Logging out", ""}});

    std::vector<decoded_frame> pop = decode_capture("text-protocols/pop.pcap");
    for (const std::string &column : columns_above_tcp(pop))
        EXPECT_EQ(column.rfind("POP: ", 0), 0u) << column;
    expect_capture_frames(
        pop,
        {{4, "POP", "Response: +OK Dovecot (Debian) ready.", ""},
         // The capability list has no blank before its last line: the first word runs across lines,
         // cut to 49 characters.
         {8,
          "POP",
          "Response: +OK\\r\\nCAPA\\r\\nTOP\\r\\nUIDL\\r\\nRESP-CODES\\r\\nPIPELINING\\r\\nAUT PLAIN LOGIN",
          lines({"Post Office Protocol",
                 "    Response: +OK\\r\\nCAPA\\r\\nTOP\\r\\nUIDL\\r\\nRESP-CODES\\r\\nPIPELINING\\r\\nAUT",
                 "    Response Arg: PLAIN LOGIN"})},
         {9, "POP", "Request: AUTH PLAIN", ""},
         {11, "POP", "Continuation", lines({"Post Office Protocol", "    " + raw_data_line(4)})},
         {36, "POP", "Request: RETR 1", ""},
         {37,
          "POP",
          "Response: +OK 188 octets",
          lines({"Post Office Protocol", "    Response: +OK", "    Response Arg: 188 octets"})}});
}

}  // namespace
