// SOCKS and MS Proxy in an open file: the handshakes are followed on the frames' first decodes, so
// every frame shows the same columns and tree when selected in any order, after a re-filter and
// through a read filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glib.h>

#include "file-fixture.h"
#include "file-ops.h"
#include "frame-builder.h"
#include "tree-text.h"
#include "ui-record.h"

namespace {

using namespace frame_builder;

const ipv4 client = {10, 0, 0, 1};
const ipv4 proxy = {10, 0, 0, 2};
const mac client_mac = {0, 1, 2, 3, 4, 5};
const mac proxy_mac = {0, 1, 2, 3, 4, 6};

bytes tcp(bool from_client, uint16_t src_port, uint16_t dst_port, const bytes &payload)
{
    const ipv4 &src = from_client ? client : proxy;
    const ipv4 &dst = from_client ? proxy : client;
    return ethernet(from_client ? proxy_mac : client_mac,
                    from_client ? client_mac : proxy_mac,
                    0x0800,
                    ipv4_packet(src, dst, 6, tcp_segment(src, dst, src_port, dst_port, 1, 1, 0x18, payload)));
}

bytes udp(bool from_client, uint16_t src_port, uint16_t dst_port, const bytes &payload)
{
    const ipv4 &src = from_client ? client : proxy;
    const ipv4 &dst = from_client ? proxy : client;
    return ethernet(from_client ? proxy_mac : client_mac,
                    from_client ? client_mac : proxy_mac,
                    0x0800,
                    ipv4_packet(src, dst, 17, udp_datagram(src, dst, src_port, dst_port, payload)));
}

// An MS Proxy control message: the header, the command and a body with the given bytes at 20, 22
// and 34 (a Connect's remote port, address and client port, or an acknowledgement's proxy port).
bytes msproxy(uint16_t command, const bytes &at20, const bytes &at22, const bytes &at34)
{
    bytes m(38 + 40, 0);
    const char signature[] = "RWSP";
    std::copy(signature, signature + 4, m.begin() + 24);
    m[36] = static_cast<uint8_t>(command >> 8);
    m[37] = static_cast<uint8_t>(command);
    std::copy(at20.begin(), at20.end(), m.begin() + 38 + 20);
    std::copy(at22.begin(), at22.end(), m.begin() + 38 + 22);
    std::copy(at34.begin(), at34.end(), m.begin() + 38 + 34);
    return m;
}

// A SOCKS 5 connection with a password to port 4242 (which no decoder takes) and its traffic, a UDP
// ASSOCIATE and a datagram, and an MS Proxy connection to port 4242 and its traffic.
std::vector<test_record> proxied_traffic()
{
    std::vector<bytes> frames = {
        tcp(true, 40000, 1080, {5, 1, 2}),                                                // 1
        tcp(false, 1080, 40000, {5, 2}),                                                  // 2
        tcp(true, 40000, 1080, {1, 1, 'u', 1, 'p'}),                                      // 3
        tcp(false, 1080, 40000, {1, 0}),                                                  // 4
        tcp(true, 40000, 1080, {5, 1, 0, 1, 10, 0, 0, 9, 0x10, 0x92}),                    // 5
        tcp(false, 1080, 40000, {5, 0, 0, 1, 10, 0, 0, 2, 0x9c, 0x41}),                   // 6
        tcp(true, 40000, 1080, text("hello")),                                            // 7
        tcp(false, 1080, 40000, text("world")),                                           // 8
        tcp(true, 40001, 1080, {5, 1, 0}),                                                // 9
        tcp(false, 1080, 40001, {5, 0}),                                                  // 10
        tcp(true, 40001, 1080, {5, 3, 0, 1, 0, 0, 0, 0, 0xa0, 0x00}),                     // 11
        tcp(false, 1080, 40001, {5, 0, 0, 1, 10, 0, 0, 2, 0xc3, 0x50}),                   // 12
        udp(true, 40960, 50000, {0, 0, 0, 1, 10, 0, 0, 9, 0x10, 0x92, 'x'}),              // 13
        udp(true, 3000, 1745, msproxy(1822, {0x10, 0x92}, {10, 0, 0, 9}, {0x9c, 0x42})),  // 14
        udp(false, 1745, 3000, msproxy(1795, {0x17, 0x70}, {}, {})),                      // 15
        tcp(true, 40002, 6000, text("ping")),                                             // 16
        tcp(false, 6000, 40002, text("pong")),                                            // 17
    };
    std::vector<test_record> records;
    for (size_t i = 0; i < frames.size(); i++)
        records.push_back({static_cast<uint32_t>(1000 + i), 0, frames[i]});
    return records;
}

const std::vector<std::string> protocols = {"Socks",
                                            "Socks",
                                            "Socks",
                                            "Socks",
                                            "Socks",
                                            "Socks",
                                            "Socks",
                                            "Socks",
                                            "Socks",
                                            "Socks",
                                            "Socks",
                                            "Socks",
                                            "Socks",
                                            "MSproxy",
                                            "MSproxy",
                                            "MS Proxy",
                                            "MS Proxy"};
const std::vector<std::string> infos = {
    "Version: 5 Connect to server request",
    "Version: 5 Connect to server response",
    "Version: 5 User authentication response",
    "Version: 5 User authentication reply",
    "Version: 5 Command Request - Connect",
    "Version: 5, Remote Port: 4242 Command Response - Connect",
    "Version: 5, Remote Port: 4242",
    "Version: 5, Remote Port: 4242",
    "Version: 5 Connect to server request",
    "Version: 5 Connect to server response",
    "Version: 5 Command Request - UdpAssociate",
    "Version: 5, Remote Port: 40960 Command Response - UdpAssociate",
    "Version: 5, UDP Associated packet",
    "Client message: Connect",
    "Server message: Connect Acknowledge",
    "TCP stream",
    "TCP stream",
};

class ProxyFileTest : public FileTest {
protected:
    std::vector<std::string> column(int c) const
    {
        std::vector<std::string> out;
        for (size_t row = 0; row < ui_record_rows().size(); row++)
            out.push_back(cell(row, c));
        return out;
    }
    // The trees of the rows, selected in the order given.
    std::vector<std::string> trees_selected_in(const std::vector<int> &order)
    {
        std::vector<std::string> trees(order.size());
        for (int row : order) {
            file_select_row(&cf, row);
            trees[static_cast<size_t>(row)] = tree_text(cf.selected_tree);
        }
        return trees;
    }
};

TEST_F(ProxyFileTest, EveryDecodeOfAFrameShowsItsFirst)
{
    std::string path = capture("proxies.pcap", proxied_traffic());
    ASSERT_EQ(open_and_read(path), 0);
    ASSERT_EQ(column(COL_PROTOCOL), protocols);
    ASSERT_EQ(column(COL_INFO), infos);

    std::vector<std::string> trees = trees_selected_in({16, 3, 9, 0, 12, 5, 14, 1, 7, 11, 2, 15, 4, 10, 6, 13, 8});
    // The authentication reply and the command reply keep items of their own.
    EXPECT_NE(trees[3].find("\n    Status: 0 (Succeeded)\n"), std::string::npos) << trees[3];
    EXPECT_EQ(trees[3].find("Address Type"), std::string::npos) << trees[3];
    EXPECT_NE(trees[5].find("\n    Address Type: 1 (IPv4)\n"), std::string::npos) << trees[5];
    EXPECT_NE(trees[6].find("\n    Remote Port: 4242\n"), std::string::npos) << trees[6];
    EXPECT_NE(trees[12].find("\n    Remote Port: 4242\n"), std::string::npos) << trees[12];
    EXPECT_NE(trees[15].find("\n    Destination Port: 4242\n"), std::string::npos) << trees[15];
    EXPECT_EQ(trees_selected_in({16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}), trees);

    // A re-filter follows the handshakes again, in frame order.
    ASSERT_TRUE(file_set_display_filter(&cf, g_strdup("socks or msproxy")));
    EXPECT_EQ(column(COL_PROTOCOL), protocols);
    EXPECT_EQ(column(COL_INFO), infos);
    EXPECT_EQ(trees_selected_in({8, 0, 16, 1, 15, 2, 14, 3, 13, 4, 12, 5, 11, 6, 10, 7, 9}), trees);

    // Through a read filter the first decode is the filter's (before the frame has its number);
    // every frame still matches, and the list's decodes show the same.
    ASSERT_EQ(open_and_read(path, "socks or msproxy"), 0);
    EXPECT_EQ(column(COL_PROTOCOL), protocols);
    EXPECT_EQ(column(COL_INFO), infos);
    EXPECT_EQ(trees_selected_in({4, 10, 2, 13, 0, 16, 7, 11, 3, 6, 9, 15, 5, 12, 8, 14, 1}), trees);
}

}  // namespace
