// MS Proxy: the control messages' header and bodies, the proxied connections they set up (whose
// traffic reaches the remote port's decoder), and messages cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversation.h"
#include "decoder-harness.h"
#include "proxy-frames.h"

namespace {

using namespace proxy_frames;

// A control message: the header (client id 0x11223344, version 0x00010200, server id 0x5566, the
// ack 1, sequence number 2), the command, then a body of size bytes holding the given runs.
struct run {
    size_t at;
    std::vector<uint8_t> bytes;
};
std::vector<uint8_t> message(uint16_t command, size_t size, const std::vector<run> &runs)
{
    std::vector<uint8_t> m = hex("44332211 00020100 66550000 01000000 02000000 00000000") +
                             std::vector<uint8_t>{'R', 'W', 'S', 'P'} + filler(8) +
                             std::vector<uint8_t>{static_cast<uint8_t>(command >> 8), static_cast<uint8_t>(command)};
    std::vector<uint8_t> body = filler(size);
    for (const run &r : runs)
        std::copy(r.bytes.begin(), r.bytes.end(), body.begin() + static_cast<long>(r.at));
    return m + body;
}
std::vector<uint8_t> text(const std::string &s)
{
    std::vector<uint8_t> bytes(s.begin(), s.end());
    bytes.push_back(0);
    return bytes;
}

// A line of text ended by CR LF.
std::vector<uint8_t> text_line(const std::string &s)
{
    std::string line = s + "\r\n";
    return std::vector<uint8_t>(line.begin(), line.end());
}

std::vector<uint8_t> first_bytes(const std::vector<uint8_t> &bytes, size_t n)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n));
}

std::vector<uint8_t> from_client(const std::vector<uint8_t> &m)
{
    return udp_frame(true, 3000, 1745, m);
}
std::vector<uint8_t> from_server(const std::vector<uint8_t> &m)
{
    return udp_frame(false, 1745, 3000, m);
}

// A Connect from the client's port 40000 to 10.0.0.9 at the remote port, and the proxy's answer:
// its port 6000 stands for the connection.
std::vector<uint8_t> connect(uint16_t remote_port)
{
    return from_client(message(1822,
                               131,
                               {{20, {static_cast<uint8_t>(remote_port >> 8), static_cast<uint8_t>(remote_port)}},
                                {22, hex("0a000009")},
                                {34, hex("9c40")},
                                {118, text("iexplore.exe")}}));
}
std::vector<uint8_t> connect_ack()
{
    return from_server(message(
        1795,
        131,
        {{20, hex("1770")}, {22, hex("0a000002")}, {36, hex("1771")}, {38, hex("c0000201")}, {118, text("ie")}}));
}

const char *const request_header[] = {"MSProxy Protocol",
                                      "    Client id: 0x11223344",
                                      "    Version: 0x10200",
                                      "    Server id: 0x5566",
                                      "    Server ack: 1",
                                      "    Sequence Number: 2",
                                      "    RWSP signature: RWSP"};
const char *const reply_header[] = {"MSProxy Protocol",
                                    "    Client id: 0x11223344",
                                    "    Version: 0x10200",
                                    "    Server id: 0x5566",
                                    "    Client ack: 0x01",
                                    "    Sequence Number: 0x02",
                                    "    RWSP signature: RWSP"};
std::string header(const char *const (&lines_of)[7])
{
    std::string out;
    for (const char *line : lines_of)
        out += std::string(line) + "\n";
    return out;
}

tree_case control(std::string name, std::vector<uint8_t> frame, std::string info, std::string tree,
                  std::vector<std::vector<uint8_t>> earlier = {})
{
    return {std::move(name),
            std::move(frame),
            "MSproxy",
            std::move(info),
            std::move(tree),
            KVN_ENCAP_ETHER,
            {},
            0,
            std::move(earlier)};
}

std::vector<tree_case> msproxy_cases()
{
    return {
        control("Connect",
                connect(80),
                "Client message: Connect",
                header(request_header) + lines({"    Command: 0x71e (Connect)",
                                                "    Destination Port: 80",
                                                "    Destination Address: 10.0.0.9 (10.0.0.9)",
                                                "    Client Port: 40000",
                                                "    Application: iexplore.exe"})),
        control("ConnectAcknowledge",
                connect_ack(),
                "Server message: Connect Acknowledge",
                header(reply_header) + lines({"    Command: 0x703 (Connect Acknowledge)",
                                              "    Server Internal Port: 6000",
                                              "    Server Internal Address: 10.0.0.2 (10.0.0.2)",
                                              "    Server External Port: 6001",
                                              "    Server External Address: 192.0.2.1 (192.0.2.1)",
                                              "    Application: ie"}),
                {connect(80)}),
        // The header lines up to the signature; the command was not captured.
        control("ThirtyBytes",
                from_client(first_bytes(message(1822, 0, {}), 30)),
                "Client message",
                header(request_header) + lines({"    ****FRAME TOO SHORT***"})),
        control("HeaderCutShort",
                from_client(hex("44332211 000201")),
                "Client message",
                lines({"MSProxy Protocol", "    Client id: 0x11223344", "    ****FRAME TOO SHORT***"})),
        control("UnknownServerCommand",
                from_server(message(0x0405, 4, {})),
                "Server message: Unknown",
                lines({"    Command: 0x405 (Unknown)", "    No know information (help wanted)"})),
        control("UnhandledResponse",
                from_server(message(0x0701, 0, {})),
                "Server message: Unknown",
                lines({"    Command: 0x701 (Unknown)", "    Unhandled response command (report this, please)"})),
        control("UnhandledRequest",
                from_client(message(4096, 2, {})),
                "Client message: User Info",
                lines({"    Command: 0x1000 (User Info)", "    Unhandled request command (report this, please)"})),
        control("HelloAcknowledge",
                from_server(message(4096, 66, {{60, hex("06c2")}, {62, hex("0a000002")}})),
                "Server message: Hello Acknowledge",
                lines({"    Command: 0x1000 (Hello Acknowledge)",
                       "    Server Port: 1730",
                       "    Server Address: 10.0.0.2 (10.0.0.2)"})),
        // The three names of a Hello begin 182 bytes after the command.
        control("Hello",
                from_client(message(1280, 182, {}) + text("bob") + hex("00") + text("iexplore") + text("desk")),
                "Client message: Hello",
                lines({"    Command: 0x500 (Hello)",
                       "    User name: bob",
                       "    Application name: iexplore",
                       "    Client computer name: desk"})),
        // Names stop at the captured bytes.
        control("HelloNamesCutShort",
                from_client(message(1535, 182, {}) + text("bob") + hex("00") + std::vector<uint8_t>{'i', 'e'}),
                "Client message: Hello",
                lines({"    Command: 0x5ff (Hello)",
                       "    User name: bob",
                       "    Application name: ie",
                       "    ****FRAME TOO SHORT***"})),
        control("Resolve",
                from_client(
                    message(1805, 29, {{0, hex("0b")}, {18, {'e', 'x', 'a', 'm', 'p', 'l', 'e', '.', 'o', 'r', 'g'}}})),
                "Client message: Resolve",
                lines({"    Command: 0x70d (Resolve)",
                       "    Host Name: example.org",
                       "        Length: 11",
                       "        String: example.org"})),
        control("ResolveCutShort",
                from_client(message(1805, 20, {{0, hex("0b")}})),
                "Client message: Resolve",
                lines({"    Command: 0x70d (Resolve)", "    ****FRAME TOO SHORT***"})),
        control("ResolveAcknowledge",
                from_server(message(1807, 22, {{0, hex("04")}, {18, hex("0a000009")}})),
                "Server message: Resolve Acknowledge",
                lines({"    Command: 0x70f (Resolve Acknowledge)",
                       "    Address offset: 4",
                       "    Address: 10.0.0.9 (10.0.0.9)"})),
        control("Authentication",
                from_client(message(18176, 141, {{134, {'N', 'T', 'L', 'M', 'S', 'S', 'P'}}})),
                "Client message: Authentication",
                lines({"    Command: 0x4700 (Authentication)", "    NTLMSSP signature: NTLMSSP"})),
        control("AuthenticationAcknowledge",
                from_server(message(18196, 182, {{134, {'N', 'T', 'L', 'M', 'S', 'S', 'P'}}}) + text("WORKGROUP")),
                "Server message: Authentication Acknowledge",
                lines({"    Command: 0x4714 (Authentication Acknowledge)",
                       "    NTLMSSP signature: NTLMSSP",
                       "    NT domain: WORKGROUP"})),
        // A field not captured ends the body; nothing after it is read.
        control("BodyCutShort",
                from_client(message(1796, 25, {{18, hex("0a000009")}, {22, hex("0050")}})),
                "Client message: Bind",
                lines({"    Command: 0x704 (Bind)",
                       "    Destination: 10.0.0.9 (10.0.0.9)",
                       "    Bind Port: 80",
                       "    ****FRAME TOO SHORT***"})),
        control("BindOrAssociateAcknowledge",
                from_server(message(1798, 26, {{6, hex("00000102")}, {20, hex("1771")}, {22, hex("c0000201")}})),
                "Server message: Bind or Associate Acknowledge",
                lines({"    Command: 0x706 (Bind or Associate Acknowledge)",
                       "    Bound Port Id: 0x00000102",
                       "    Server External Port: 6001",
                       "    Server External Address: 192.0.2.1 (192.0.2.1)",
                       "    ****FRAME TOO SHORT***"})),
        // Traffic of a connection no Connect Acknowledge set up is the port's as usual.
        {"TcpWithoutAConnection",
         tcp_frame(true, 40000, 6000, {'G', 'E', 'T'}),
         "TCP",
         "40000 > 6000 [PSH, ACK] Seq=1000 Ack=2000 Win=65535 Len=3",
         lines({raw_data_line(3)}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {connect(80)}},
        // Remote port 80: HTTP takes the proxied traffic and the columns.
        {"ProxiedTcpToHttp",
         tcp_frame(true, 40000, 6000, text_line("GET / HTTP/1.0")),
         "HTTP",
         "GET / HTTP/1.0\\r\\n",
         lines({"MSProxy Protocol",
                "    Destination Port: 80",
                "    Destination Address: 10.0.0.9 (10.0.0.9)",
                "Hypertext Transfer Protocol",
                "    GET / HTTP/1.0\\r\\n"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {connect(80), connect_ack()}},
        // A remote port without a decoder: the proxied traffic is shown as such, then as raw data.
        {"ProxiedTcpToAPortWithoutDecoder",
         tcp_frame(true, 40000, 6000, {'G', 'E', 'T'}),
         "MS Proxy",
         "TCP stream",
         lines({"MSProxy Protocol",
                "    Destination Port: 4242",
                "    Destination Address: 10.0.0.9 (10.0.0.9)",
                raw_data_line(3)}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {connect(4242), connect_ack()}},
        // The proxy uses the remote port itself: the payload goes to rlogin with the ports of the
        // connection's own conversation, whose record is MS Proxy's and not one rlogin may take.
        {"ProxyPortIsTheRemotePort",
         tcp_frame(true, 40000, 513, {0}),
         "Rlogin",
         "Start Handshake",
         lines({"MSProxy Protocol",
                "    Destination Port: 513",
                "    Destination Address: 10.0.0.9 (10.0.0.9)",
                "Rlogin Protocol",
                "    Client Startup Flag (0x00)"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {connect(513), from_server(message(1795, 22, {{20, hex("0201")}}))}},
    };
}

// UDP: an association names the client's port, a UDP Bind the protocol, and the Bind Info the
// remote end (port 53) and the proxy's port 6002.
const std::vector<std::vector<uint8_t>> udp_setup = {
    from_client(message(1797, 118, {{28, hex("9c42")}})),
    from_client(message(1803, 26, {{8, hex("00000007")}})),
    from_server(
        message(1801, 118, {{6, hex("00000007")}, {20, hex("0035")}, {22, hex("0a000009")}, {34, hex("1772")}})),
};

std::vector<tree_case> proxied_cases()
{
    return {
        {"ProxiedTcpFromTheClient",
         tcp_frame(true, 40000, 6000, {'G', 'E', 'T', ' ', '/'}),
         "MS Proxy",
         "TCP stream",
         lines({"MSProxy Protocol",
                "    Destination Port: 80",
                "    Destination Address: 10.0.0.9 (10.0.0.9)",
                probe_line(40000, 80, 5)}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {connect(80), connect_ack()}},
        {"ProxiedTcpToTheClient",
         tcp_frame(false, 6000, 40000, {'H', 'T', 'T', 'P'}),
         "MS Proxy",
         "TCP stream",
         lines({"    Destination Address: 10.0.0.9 (10.0.0.9)", probe_line(80, 40000, 4)}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {connect(80), connect_ack()}},
        {"BindInfo",
         udp_setup[2],
         "MSproxy",
         "Server message: Bind Info",
         lines({"    Command: 0x709 (Bind Info)",
                "    Bound Port Id: 0x00000007",
                "    Destination Port: 53",
                "    Destination Address: 10.0.0.9 (10.0.0.9)",
                "    Server Internal Port: 6002",
                "    Server External Port: 0",
                "    Server External Address: 0.0.0.0 (0.0.0.0)",
                "    ****FRAME TOO SHORT***"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {udp_setup[0], udp_setup[1]}},
        {"ProxiedUdp",
         udp_frame(true, 40002, 6002, hex("abcdef")),
         "MS Proxy",
         "UDP packets",
         lines({"MSProxy Protocol",
                "    Destination Port: 53",
                "    Destination Address: 10.0.0.9 (10.0.0.9)",
                probe_line(40002, 53, 3)}),
         KVN_ENCAP_ETHER,
         {},
         0,
         udp_setup},
    };
}

const int registered = add_exchange_samples("msproxy", msproxy_cases()) &&
                       add_exchange_samples("msproxy", proxied_cases());
INSTANTIATE_TEST_SUITE_P(Msproxy, DecodedFrames, testing::ValuesIn(msproxy_cases()), case_name());

class MsproxyProxied : public ProbedFrames {};
TEST_P(MsproxyProxied, ReachesTheRemotePortsDecoder)
{
    expect_tree_case(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Msproxy, MsproxyProxied, testing::ValuesIn(proxied_cases()), case_name());

// A second Connect Acknowledge for the same pair of ports finds the connection's conversation and
// makes no second one (which would replace the first and be numbered after it).
TEST(Msproxy, SecondConnectAcknowledgeAddsNoConversation)
{
    decoders_startup();
    conversation_table_reset();
    packet_run_init_routines();
    decode_frame(connect(80));
    decode_frame(connect_ack());
    decode_frame(connect_ack());
    net_address src, dst;
    net_address_set(&src, ADDR_IPV4, 4, proxy.data());
    net_address_set(&dst, ADDR_IPV4, 4, client.data());
    const conversation *conv = conversation_find(&src, &dst, PORT_TCP, 6000, 40000);
    ASSERT_NE(conv, nullptr);
    EXPECT_EQ(conv->index, 1u) << "the control conversation is 0, the connection's 1";
}

}  // namespace
