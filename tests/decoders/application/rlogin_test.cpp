// rlogin: the start-up byte, the user information in one or two segments, the remembered name,
// control bytes sent as urgent data, window-size messages and what the capture cuts short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"

namespace {

std::vector<uint8_t> client(const std::vector<uint8_t> &payload, uint16_t urgent_pointer = 0)
{
    return tcp_segment_frame(1023, 513, payload, urgent_pointer);
}
std::vector<uint8_t> server(const std::vector<uint8_t> &payload, uint16_t urgent_pointer = 0)
{
    return tcp_answer_frame(513, 1023, payload, urgent_pointer);
}

const std::vector<uint8_t> start_byte = hex("00");
const std::vector<uint8_t> user_info = text_bytes(std::string("alice\0bob\0xterm/38400\0", 22));
// The client's start-up, its user information and the server's acknowledgement.
const std::vector<std::vector<uint8_t>> handshake = {client(start_byte), client(user_info), server(start_byte)};

std::string user_info_lines(const char *indent)
{
    std::string in = indent;
    return lines({in + "User Info",
                  in + "    Server User Name:  alice",
                  in + "    Client User Name:  bob",
                  in + "    Terminal Type/Speed:  xterm/38400"});
}

const std::vector<uint8_t> window_message = hex("ffff 7373 0018 0050 0280 01e0");

std::string window_lines()
{
    return lines({"    Window Info",
                  "        Magic Cookie:  (0xff, 0xff)",
                  "        Window size marker:  'ss'",
                  "        Rows: 24",
                  "        Columns: 80",
                  "        X Pixels: 640",
                  "        Y Pixels: 480"});
}

std::vector<tree_case> rlogin_cases()
{
    std::vector<tree_case> cases = {
        {"ClientStartByte",
         client(start_byte),
         "Rlogin",
         "Start Handshake",
         lines({"Rlogin Protocol", "    Client Startup Flag (0x00)"})},
        {"UserInfoInTheSecondSegment",
         client(user_info),
         "Rlogin",
         "Data:alice, User information",
         lines({"Rlogin Protocol"}) + user_info_lines("    ")},
        {"ServerAcknowledges",
         server(start_byte),
         "Rlogin",
         "User name: alice, Start Handshake",
         lines({"Rlogin Protocol", "    Startup info received flag (0x00)"})},
        {"NameInLaterInfo",
         client(text_bytes("ls\r")),
         "Rlogin",
         "User name: alice, Data:ls\\r",
         lines({"Rlogin Protocol", "    " + raw_data_line(3)})},
        {"ServerDataStopsAtNul",
         server(text_bytes(std::string("hi\0there", 8))),
         "Rlogin",
         "User name: alice, Data:hi",
         lines({"Rlogin Protocol", "    " + raw_data_line(8)})},
        // The control byte is the last byte of the urgent data; bytes before and after it are data.
        {"UrgentPointerThree",
         server(text_bytes("ab\x80"
                           "cd"),
                3),
         "Rlogin",
         "User name: alice, Control Message",
         lines({"Rlogin Protocol",
                "    " + raw_data_line(2),
                "    Control byte: 128 (Window size request)",
                "    " + raw_data_line(2)})},
        {"UnknownControlByte",
         server(hex("07"), 1),
         "Rlogin",
         "User name: alice, Control Message",
         lines({"Rlogin Protocol", "    Control byte: 7 (Unknown)"})},
        // An urgent pointer past the captured bytes points at nothing shown.
        {"UrgentPointerPastTheCapture",
         server(hex("10"), 9),
         "Rlogin",
         "User name: alice, Control Message",
         lines({"Rlogin Protocol", "    " + raw_data_line(1)})},
        {"WindowSize",
         client(window_message),
         "Rlogin",
         "User name: alice, Terminal Info",
         lines({"Rlogin Protocol"}) + window_lines()},
        {"WindowSizeAfterData",
         client(text_bytes("x") + window_message + text_bytes("y")),
         "Rlogin",
         "User name: alice, Terminal Info",
         lines({"Rlogin Protocol", "    " + raw_data_line(1)}) + window_lines() + lines({"    " + raw_data_line(1)})},
        {"WindowSizeCutShort",
         client(hex("ffff 7373 00")),
         "Rlogin",
         "User name: alice, Terminal Info",
         lines({"Rlogin Protocol", "*** FRAME TOO SHORT ***"})},
    };
    // Each of those follows the handshake, but the handshake's own frames follow only what came before them.
    for (size_t i = 1; i < cases.size(); i++)
        cases[i].earlier_frames = std::vector<std::vector<uint8_t>>(handshake.begin(),
                                                                    handshake.begin() + std::min<size_t>(i, 3));
    std::vector<tree_case> more = {
        // The start-up byte and the user information in one segment; later packets know the name.
        {"StartAndUserInfoInOneSegment",
         client(start_byte + user_info),
         "Rlogin",
         "Start Handshake, User information",
         lines({"Rlogin Protocol", "    Client Startup Flag (0x00)"}) + user_info_lines("    ")},
        {"NameFromOneSegment",
         client(text_bytes("q")),
         "Rlogin",
         "User name: alice, Data:q",
         lines({"Rlogin Protocol", "    " + raw_data_line(1)}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {client(start_byte + user_info)}},
        // A client that does not start with the start-up byte has no handshake to follow.
        {"NoStartByte",
         client(text_bytes("hello")),
         "Rlogin",
         "Data:hello",
         lines({"Rlogin Protocol", "    " + raw_data_line(5)})},
        {"NoUserInfoWithoutHandshake",
         client(user_info),
         "Rlogin",
         "Data:alice",
         lines({"Rlogin Protocol", "    " + raw_data_line(22)}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {client(text_bytes("x"))}},
        {"UserInfoCutShort",
         client(text_bytes(std::string("alice\0bo", 8))),
         "Rlogin",
         "Data:alice, User information",
         lines({"Rlogin Protocol", "    User Info", "        Server User Name:  alice", "*** FRAME TOO SHORT ***"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {client(start_byte)}},
        // The server's packets never move the start-up on.
        {"ServerBytesFirst",
         server(user_info),
         "Rlogin",
         "Data:alice",
         lines({"Rlogin Protocol", "    " + raw_data_line(22)}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {client(start_byte)}},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    return cases;
}

const int samples_added = add_samples("rlogin", rlogin_cases());

INSTANTIATE_TEST_SUITE_P(Rlogin, DecodedFrames, testing::ValuesIn(rlogin_cases()), case_name());

}  // namespace
