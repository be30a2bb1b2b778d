// Telnet: data runs, commands, option negotiation and suboptions, and commands the capture cuts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture-decode.h"
#include "decoder-harness.h"

namespace {

std::vector<uint8_t> to_server(const std::vector<uint8_t> &payload)
{
    return tcp_segment_frame(40003, 23, payload);
}

std::vector<tree_case> telnet_cases()
{
    return {
        {"WillTerminalType",
         to_server(hex("fffb18")),
         "TELNET",
         "Telnet Data ...",
         lines({"Telnet", "    Command: Will Terminal Type"})},
        {"DoUnknownOption",
         to_server(hex("fffd29 fffc01 fffe03")),
         "TELNET",
         "Telnet Data ...",
         lines({"Telnet",
                "    Command: Do <unknown option>",
                "    Command: Won't Echo",
                "    Command: Don't Suppress Go Ahead"})},
        {"TerminalTypeHeresMine",
         to_server(hex("fffa1800") + text_bytes("VT100") + hex("fff0")),
         "TELNET",
         "Telnet Data ...",
         lines({"Telnet",
                "    Suboption Begin: Terminal Type",
                "        Here's my Terminal Type",
                "        Value: VT100",
                "    Command: Suboption End"})},
        {"TerminalTypeSendYours",
         to_server(hex("fffa1801 fff0")),
         "TELNET",
         "Telnet Data ...",
         lines({"Telnet",
                "    Suboption Begin: Terminal Type",
                "        Send your Terminal Type",
                "    Command: Suboption End"})},
        {"WindowSize",
         to_server(hex("fffa1f 0050 0018 fff0")),
         "TELNET",
         "Telnet Data ...",
         lines({"Telnet",
                "    Suboption Begin: Negotiate About Window Size",
                "        Here's my Negotiate About Window Size",
                "        Value: P\\000\\030",
                "    Command: Suboption End"})},
        // A suboption without its end runs to the captured end.
        {"SuboptionToTheEnd",
         to_server(hex("fffa1800") + text_bytes("xterm")),
         "TELNET",
         "Telnet Data ...",
         lines({"Telnet",
                "    Suboption Begin: Terminal Type",
                "        Here's my Terminal Type",
                "        Value: xterm"})},
        {"DataAndCommands",
         to_server(text_bytes("login: ") + hex("fff9") + text_bytes("pw\r\n") + hex("fff1")),
         "TELNET",
         "Telnet Data ...",
         lines({"Telnet",
                "    Data: login: ",
                "    Command: Go Ahead",
                "    Data: pw\\r\\n",
                "    Command: No Operation"})},
        // A doubled IAC (a data byte 0xFF) and an unknown command byte pass without a line.
        {"DoubledIac",
         to_server(text_bytes("a") + hex("ffff") + text_bytes("b") + hex("ff01") + text_bytes("c")),
         "TELNET",
         "Telnet Data ...",
         lines({"Telnet", "    Data: a", "    Data: b", "    Data: c"})},
        // Commands the capture cuts short are raw data to the end.
        {"IacAtTheEnd",
         to_server(text_bytes("ab") + hex("ff")),
         "TELNET",
         "Telnet Data ...",
         lines({"Telnet", "    Data: ab", "    " + raw_data_line(1)})},
        {"VerbCutShort",
         to_server(hex("fffd")),
         "TELNET",
         "Telnet Data ...",
         lines({"Telnet", "    " + raw_data_line(2)})},
        {"SuboptionCutShort",
         to_server(hex("fffb01 fffa18")),
         "TELNET",
         "Telnet Data ...",
         lines({"Telnet", "    Command: Will Echo", "    " + raw_data_line(3)})},
        // A suboption an IAC ends before its option bytes is raw data; the walk goes on at the IAC.
        {"SuboptionEndedEarly",
         to_server(hex("fffa fff0")),
         "TELNET",
         "Telnet Data ...",
         lines({"Telnet", "    " + raw_data_line(2), "    Command: Suboption End"})},
        {"LongDataRun",
         to_server(filler(70, 'x')),
         "TELNET",
         "Telnet Data ...",
         lines({"Telnet", "    Data: " + std::string(62, 'x') + " ..."})},
    };
}

const int samples_added = add_samples("telnet", telnet_cases());

INSTANTIATE_TEST_SUITE_P(Telnet, DecodedFrames, testing::ValuesIn(telnet_cases()), case_name());

// Genuine traffic (tests/fixtures/text-protocols/make-captures.sh makes it): inetutils' telnet
// against its telnetd, up to the login prompt. The client gives its window size (80 by 24, whose
// first byte the suboption takes for "Here's my"), its speed and its terminal type.
TEST(TextProtocolCaptures, TelnetNegotiatesUpToTheLoginPrompt)
{
    std::vector<decoded_frame> frames = decode_capture("text-protocols/telnet.pcap");
    std::vector<std::string> columns = columns_above_tcp(frames);
    EXPECT_EQ(columns, std::vector<std::string>(14, "TELNET: Telnet Data ..."));
    expect_capture_frames(frames,
                          {{4,
                            "TELNET",
                            "Telnet Data ...",
                            lines({"Telnet",
                                   "    Command: Do Encryption Option",
                                   "    Command: Will Encryption Option",
                                   "    Command: Do Suppress Go Ahead",
                                   "    Command: Will Terminal Type",
                                   "    Command: Will Negotiate About Window Size",
                                   "    Command: Will Terminal Speed",
                                   "    Command: Will Remote Flow Control",
                                   "    Command: Will Linemode",
                                   "    Command: Will New Environment Option",
                                   "    Command: Do Status"})},
                           {14,
                            "TELNET",
                            "Telnet Data ...",
                            lines({"Telnet",
                                   "    Suboption Begin: Negotiate About Window Size",
                                   "        Here's my Negotiate About Window Size",
                                   "        Value: P\\000\\030",
                                   "    Command: Suboption End",
                                   "    Suboption Begin: Linemode",
                                   "        Send your Linemode",
                                   "    Command: Suboption End",
                                   "    Command: Do Suppress Go Ahead",
                                   "    Suboption Begin: Linemode",
                                   "        Send your Linemode",
                                   "    Command: Suboption End"})},
                           {16,
                            "TELNET",
                            "Telnet Data ...",
                            lines({"Telnet",
                                   "    Suboption Begin: Terminal Speed",
                                   "        Here's my Terminal Speed",
                                   "        Value: 38400,38400",
                                   "    Command: Suboption End",
                                   "    Suboption Begin: New Environment Option",
                                   "        Here's my New Environment Option",
                                   "        Value: ",
                                   "    Command: Suboption End",
                                   "    Suboption Begin: Terminal Type",
                                   "        Here's my Terminal Type",
                                   "        Value: VT100",
                                   "    Command: Suboption End"})},
                           {24, "TELNET", "Telnet Data ...", lines({"Telnet", "    Data: vm login: "})}});
}

}  // namespace
