// SOCKS: version 4 and 5 handshakes followed frame by frame, the relayed payload reaching the remote
// port's decoder, Ping results, UDP ASSOCIATE datagrams, and messages cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"
#include "proxy-frames.h"

namespace {

using namespace proxy_frames;

std::vector<uint8_t> to_proxy(const std::vector<uint8_t> &payload)
{
    return tcp_frame(true, 40000, 1080, payload);
}
std::vector<uint8_t> from_proxy(const std::vector<uint8_t> &payload)
{
    return tcp_frame(false, 1080, 40000, payload);
}

std::vector<uint8_t> text(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A frame of an exchange: the frames before it, then itself.
tree_case step(const std::vector<std::vector<uint8_t>> &exchange, size_t frame, std::string name, std::string info,
               std::string tree, std::string protocol = "Socks")
{
    tree_case c{std::move(name), exchange[frame], std::move(protocol), std::move(info), std::move(tree)};
    c.earlier_frames.assign(exchange.begin(), exchange.begin() + static_cast<long>(frame));
    return c;
}

// Version 5 without authentication: a Connect to 10.0.0.9 port 80, then a request and its answer.
const std::vector<std::vector<uint8_t>> v5_connect = {
    to_proxy(hex("05 01 00")),
    from_proxy(hex("05 00")),
    to_proxy(hex("05 01 00 01 0a000009 0050")),
    from_proxy(hex("05 00 00 01 0a000002 9c41")),
    to_proxy(text("GET / HTTP/1.0\r\n\r\n")),
    from_proxy(text("HTTP/1.0 200 OK\r\n\r\n")),
};

// Version 5 with a user name and password, to a host by name.
const std::vector<std::vector<uint8_t>> v5_password = {
    to_proxy(hex("05 02 00 02")),
    from_proxy(hex("05 02")),
    to_proxy(hex("01 03") + text("bob") + hex("06") + text("secret")),
    from_proxy(hex("01 00")),
    to_proxy(hex("05 01 00 03 0b") + text("example.org") + hex("0050")),
    from_proxy(hex("05 00 00 01 0a000002 9c41")),
    to_proxy(text("GET /")),
};

// Version 4 with the user name in a segment of its own.
const std::vector<std::vector<uint8_t>> v4_split = {
    to_proxy(hex("04 01 0050 0a000009")),
    to_proxy(text("bob") + hex("00")),
    from_proxy(hex("00 5a 0050 0a000009")),
    to_proxy(text("GET /")),
};

// Version 4A: the remote address 0.0.0.1 says a host name follows the user name, here in the next segment.
const std::vector<std::vector<uint8_t>> v4a_split = {
    to_proxy(hex("04 01 0050 00000001") + text("bob") + hex("00")),
    to_proxy(text("example.org") + hex("00")),
    from_proxy(hex("00 5a 0050 00000001")),
    to_proxy(text("GET /")),
};

const std::vector<std::vector<uint8_t>> v5_ping = {
    to_proxy(hex("05 01 00")),
    from_proxy(hex("05 00")),
    to_proxy(hex("05 80 00 01 0a000009 0000")),
    from_proxy(hex("05 00 00 01 0a000009 0000")),
    from_proxy(text("64 bytes: seq=1\r\n64 bytes: seq=2\n")),
    to_proxy(hex("00")),
};

// A UDP ASSOCIATE from the client's UDP port 40960; the proxy relays on its port 50000.
const std::vector<std::vector<uint8_t>> v5_associate = {
    to_proxy(hex("05 01 00")),
    from_proxy(hex("05 00")),
    to_proxy(hex("05 03 00 01 00000000 a000")),
    from_proxy(hex("05 00 00 01 0a000002 c350")),
    udp_frame(true, 40960, 50000, hex("0000 00 01 0a000009 0035 abcdef")),
    udp_frame(false, 50000, 40960, hex("0000 00 01 0a000009 0035 abcdef01")),
};

std::string v5_command_lines(const char *second, const char *address, const char *port)
{
    return lines({"Socks Protocol",
                  "    Version: 5 ",
                  second,
                  "    Reserved: 0x0 (should = 0x00)",
                  "    Address Type: 1 (IPv4)",
                  std::string("    Remote Address: ") + address + " (" + address + ")",
                  port});
}

// The handshake frames, each decoded after the frames before it (and, as a selected frame is,
// a second time: the tree is that of the second decode).
std::vector<tree_case> socks_cases()
{
    return {
        step(v5_connect,
             0,
             "V5MethodRequest",
             "Version: 5 Connect to server request",
             lines({"Socks Protocol",
                    "    Version: 5",
                    "    Client Authentication Methods",
                    "        Count: 1 ",
                    "        Method[0]: 0 (No authentication)"})),
        step(v5_connect,
             1,
             "V5MethodSelection",
             "Version: 5 Connect to server response",
             lines({"Socks Protocol", "    Accepted Auth Method: 0x0 (No authentication)"})),
        step(v5_connect,
             2,
             "V5CommandRequest",
             "Version: 5 Command Request - Connect",
             v5_command_lines("    Command: 1 (Connect)", "10.0.0.9", "    Port: 80")),
        step(v5_connect,
             3,
             "V5CommandResponse",
             "Version: 5, Remote Port: 80 Command Response - Connect",
             v5_command_lines("    Status: 0 (Succeeded)", "10.0.0.2", "    Port: 40001")),
        // An unassigned and a private method, and the list of a request cut short.
        {"V5MethodNames",
         to_proxy(hex("05 03 02 07 80")),
         "Socks",
         "Version: 5 Connect to server request",
         lines({"        Method[0]: 2 (Username/Password)",
                "        Method[1]: 7 (IANA assigned)",
                "        Method[2]: 128 (private method)"})},
        {"V5MethodsCutShort",
         to_proxy(hex("05 03 00")),
         "Socks",
         "Version: 5 Connect to server request",
         lines({"    Client Authentication Methods", "        Count: 3 ", "        *** FRAME TOO SHORT ***"})},
        step(v5_password,
             2,
             "V5UserPassword",
             "Version: 5 User authentication response",
             lines({"Socks Protocol",
                    "    Version: 1 ",
                    "    User name: bob",
                    "        Length: 3",
                    "        String: bob",
                    "    Password: secret",
                    "        Length: 6",
                    "        String: secret"})),
        // The authentication reply keeps its own items; the command reply after it keeps its own.
        step(v5_password,
             3,
             "V5AuthenticationReply",
             "Version: 5 User authentication reply",
             lines({"Socks Protocol", "    Version: 1 ", "    Status: 0 (Succeeded)"})),
        step(v5_password,
             4,
             "V5RemoteName",
             "Version: 5 Command Request - Connect",
             lines({"    Address Type: 3 (Domain Name)",
                    "    Remote name: example.org",
                    "        Length: 11",
                    "        String: example.org",
                    "    Port: 80"})),
        step(v5_password,
             5,
             "V5CommandResponseAfterAuthentication",
             "Version: 5, Remote Port: 80 Command Response - Connect",
             v5_command_lines("    Status: 0 (Succeeded)", "10.0.0.2", "    Port: 40001")),
        // Only the name was known: no remote address is shown. Port 80's decoder takes the payload.
        step(v5_password,
             6,
             "V5RelayedToANamedHost",
             "GET /",
             lines({"Socks Protocol",
                    "    Command: 1 (Connect)",
                    "    Remote Port: 80",
                    "Hypertext Transfer Protocol",
                    "    GET /"}),
             "HTTP"),
        {"V5ConnectionRefused",
         from_proxy(hex("05 05 00 01 00000000 0000")),
         "Socks",
         "Version: 5, Remote Port: 80 Command Response - Connect",
         lines({"    Status: 5 (Connection refused)",
                "    Reserved: 0x0 (should = 0x00)",
                "    Address Type: 1 (IPv4)",
                "    Remote Address: 0.0.0.0 (0.0.0.0)",
                "    Port: 0"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {v5_connect.begin(), v5_connect.begin() + 3}},
        step(v4_split,
             0,
             "V4RequestWithoutUserName",
             "Version: 4 Connect to server request",
             lines({"Socks Protocol",
                    "    Version: 4 ",
                    "    Command: 1 (Connect)",
                    "    Remote Port: 80",
                    "    Remote Address: 10.0.0.9 (10.0.0.9)"})),
        step(v4_split,
             1,
             "V4UserNameOfItsOwn",
             "Version: 4, Remote Port: 80 Connect Request (User name)",
             lines({"Socks Protocol", "    User Name: bob"})),
        step(v4_split,
             2,
             "V4Granted",
             "Version: 4, Remote Port: 80 Connect Response",
             lines({"Socks Protocol",
                    "    Version: 0 (should be 0) ",
                    "    Result Code: 90 (Granted)",
                    "    Remote Port: 80",
                    "    Remote Address: 10.0.0.9 (10.0.0.9)"})),
        {"V4UnknownResultCode",
         from_proxy(hex("00 59 0050 0a000009")),
         "Socks",
         "Version: 4, Remote Port: 80 Connect Response",
         lines({"    Result Code: 89 (Unknown)", "    Remote Port: 80", "    Remote Address: 10.0.0.9 (10.0.0.9)"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {to_proxy(hex("04 01 0050 0a000009") + text("bob") + hex("00"))}},
        {"V4RequestWithUserName",
         to_proxy(hex("04 02 0050 0a000009") + text("bob") + hex("00")),
         "Socks",
         "Version: 4 Connect to server request",
         lines({"    Command: 2 (Bind)",
                "    Remote Port: 80",
                "    Remote Address: 10.0.0.9 (10.0.0.9)",
                "    User Name: bob"})},
        {"V4RequestCutShort",
         to_proxy(hex("04 01 0050 0a")),
         "Socks",
         "Version: 4 Connect to server request",
         lines({"Socks Protocol", "    *** FRAME TOO SHORT ***"})},
        // The host name of version 4A came in a segment of its own: the reply is still the response.
        step(v4a_split, 1, "V4aHostName", "Version: 4, Remote Port: 80", lines({"Socks Protocol"})),
        step(v4a_split,
             2,
             "V4aResponseAfterTheHostName",
             "Version: 4, Remote Port: 80 Connect Response",
             lines({"    Result Code: 90 (Granted)", "    Remote Port: 80", "    Remote Address: 0.0.0.1 (0.0.0.1)"})),
        step(v5_ping,
             4,
             "PingResults",
             "Version: 5, Ping Req, Results",
             lines({"Socks Protocol",
                    "    Command: 128 (Ping)",
                    "    Remote Address: 10.0.0.9 (10.0.0.9)",
                    "    Ping Results:",
                    "    64 bytes: seq=1",
                    "    64 bytes: seq=2"})),
        step(v5_ping,
             5,
             "PingEnd",
             "Version: 5, Ping Req, Terminate Request",
             lines({"    Remote Address: 10.0.0.9 (10.0.0.9)", "    Ping: End command"})),
        // A version neither 4 nor 5 ends the handshake at once: only the columns and the item.
        {"UnknownVersion", to_proxy(hex("16 0301 0005")), "Socks", "Unknown", lines({"Socks Protocol"})},
        // The handshake ended without a command: later payloads have no remote port to go to.
        {"NoRemotePort",
         to_proxy(text("data")),
         "Socks",
         "Version: 5",
         lines({"Socks Protocol", raw_data_line(4)}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {to_proxy(hex("05 01 00")), from_proxy(hex("05 ff"))}},
    };
}

// The payloads after the handshakes, handed to the remote port's decoder (the probe stands in it).
std::vector<tree_case> relayed_cases()
{
    return {
        step(v5_connect,
             4,
             "V5RequestToTheRemotePort",
             "Version: 5, Remote Port: 80",
             lines({"Socks Protocol",
                    "    Command: 1 (Connect)",
                    "    Remote Address: 10.0.0.9 (10.0.0.9)",
                    "    Remote Port: 80",
                    probe_line(40000, 80, 18)})),
        step(v5_connect,
             5,
             "V5AnswerFromTheRemotePort",
             "Version: 5, Remote Port: 80",
             lines({"    Remote Port: 80", probe_line(80, 40000, 19)})),
        step(v4_split,
             3,
             "V4RequestToTheRemotePort",
             "Version: 4, Remote Port: 80",
             lines({"    Remote Port: 80", probe_line(40000, 80, 5)})),
        step(v4a_split,
             3,
             "V4aRequestToTheRemotePort",
             "Version: 4, Remote Port: 80",
             lines({"    Remote Address: 0.0.0.1 (0.0.0.1)", "    Remote Port: 80", probe_line(40000, 80, 5)})),
        {"UdpAssociateReply",
         v5_associate[3],
         "Socks",
         "Version: 5, Remote Port: 40960 Command Response - UdpAssociate",
         lines({"    Address Type: 1 (IPv4)", "    Remote Address: 10.0.0.2 (10.0.0.2)", "    Port: 50000"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {v5_associate.begin(), v5_associate.begin() + 3}},
        {"UdpDatagramFromTheClient",
         v5_associate[4],
         "Socks",
         "Version: 5, UDP Associated packet",
         lines({"Socks Protocol",
                "    Reserved",
                "    Fragment Number: 0",
                "    Address Type: 1 (IPv4)",
                "    Remote Address: 10.0.0.9 (10.0.0.9)",
                "    Remote Port: 53",
                probe_line(40960, 53, 3)}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {v5_associate.begin(), v5_associate.begin() + 4}},
        {"UdpDatagramToTheClient",
         v5_associate[5],
         "Socks",
         "Version: 5, UDP Associated packet",
         lines({"    Remote Port: 53", probe_line(53, 40960, 4)}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {v5_associate.begin(), v5_associate.begin() + 4}},
        {"UdpDatagramCutShort",
         udp_frame(true, 40960, 50000, hex("0000 00 01 0a00")),
         "Socks",
         "Version: 5, UDP Associated packet",
         lines({"    Address Type: 1 (IPv4)", "    *** FRAME TOO SHORT ***"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {v5_associate.begin(), v5_associate.begin() + 4}},
    };
}

const int registered = add_exchange_samples("socks", socks_cases()) && add_exchange_samples("socks", relayed_cases());
INSTANTIATE_TEST_SUITE_P(Socks, DecodedFrames, testing::ValuesIn(socks_cases()), case_name());

class SocksRelayed : public ProbedFrames {};
TEST_P(SocksRelayed, ReachesTheRemotePortsDecoder)
{
    expect_tree_case(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Socks, SocksRelayed, testing::ValuesIn(relayed_cases()), case_name());

}  // namespace
