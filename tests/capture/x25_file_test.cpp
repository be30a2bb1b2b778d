// X.25 circuits in an open file: every frame's payload finds the same decoder on its first decode,
// on later decodes in any order, through a read filter and after a re-filter; and LAPB and ISDN
// captures decoded end to end.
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

const ipv4 host_a = {10, 0, 0, 1};
const ipv4 host_b = {10, 0, 0, 2};

bytes x25_frame(const bytes &packet)
{
    return ethernet({0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 6}, 0x0805, packet);
}

bytes packet_on(uint16_t vc, uint8_t type, const bytes &rest)
{
    bytes b = {static_cast<uint8_t>(0x10 | vc >> 8), static_cast<uint8_t>(vc), type};
    append(b, rest);
    return b;
}

// A UDP datagram in IPv4 with a plain 20-byte header: its first byte alone makes a circuit IPv4. Its
// port is one no decoder takes, so the tree ends in UDP.
bytes plain_ip()
{
    return ipv4_packet(host_a, host_b, 17, udp_datagram(host_a, host_b, 1024, 40000, text("abcd")));
}

// The same with four bytes of options: only the circuit's history makes it IPv4.
bytes ip_with_options()
{
    bytes udp = udp_datagram(host_a, host_b, 1024, 40000, text("abcd"));
    bytes b = {0x46, 0, 0, static_cast<uint8_t>(24 + udp.size()), 0, 1, 0, 0, 64, 17, 0, 0};
    append(b, host_a);
    append(b, host_b);
    append(b, bytes{1, 1, 1, 1});
    set16(b, 10, checksum(b));
    append(b, udp);
    return b;
}

const bytes cotp_dt = {0x02, 0xF0, 0x80, 0xAA, 0xBB};

std::vector<test_record> circuits()
{
    const bytes call_ip = {0x00, 0x00, 0xCC};
    const bytes call_cotp = {0x00, 0x00, 0x03, 0x01, 0x01, 0x00};
    std::vector<bytes> packets = {
        packet_on(0x001, 0x0B, call_ip),            // 1: a call for IPv4 on circuit 1
        packet_on(0x041, 0x0B, call_cotp),          // 2: a call for COTP on 0x041 (the same bucket)
        packet_on(0x001, 0x00, ip_with_options()),  // 3
        packet_on(0x041, 0x00, cotp_dt),            // 4
        packet_on(0x002, 0x00, plain_ip()),         // 5: circuit 2 becomes IPv4 by its payload
        packet_on(0x001, 0x13, {0x00, 0x00}),       // 6: circuit 1 cleared
        packet_on(0x001, 0x00, ip_with_options()),  // 7: raw data now
        packet_on(0x002, 0x00, ip_with_options()),  // 8
        packet_on(0x001, 0x00, plain_ip()),         // 9: IPv4 again by its payload
        packet_on(0x041, 0x1B, {0x00, 0x00}),       // 10: 0x041 reset
        packet_on(0x041, 0x00, cotp_dt),            // 11: raw data now
        packet_on(0x000, 0xFB, {0x00, 0x00}),       // 12: a restart ends no circuit
        packet_on(0x002, 0x00, ip_with_options()),  // 13
        packet_on(0x001, 0x00, ip_with_options()),  // 14
        packet_on(0x041, 0x0B, call_ip),            // 15: a new call on 0x041, for IPv4
        packet_on(0x041, 0x00, ip_with_options()),  // 16
    };
    std::vector<test_record> records;
    for (size_t i = 0; i < packets.size(); i++)
        records.push_back({static_cast<uint32_t>(1000 + i), 0, x25_frame(packets[i])});
    return records;
}

// The calls for IPv4 hand the call user data after the identifier (here Ethernet's padding) to IPv4.
const std::vector<std::string> circuit_protocols = {"IP",
                                                    "X.25",
                                                    "UDP",
                                                    "COTP",
                                                    "UDP",
                                                    "X.25",
                                                    "X.25",
                                                    "UDP",
                                                    "UDP",
                                                    "X.25",
                                                    "X.25",
                                                    "X.25",
                                                    "UDP",
                                                    "UDP",
                                                    "IP",
                                                    "UDP"};

// Which decoder a frame's tree shows the X.25 payload in, by the Protocol column's names.
std::string payload_of(const std::string &tree)
{
    if (tree.find("\nUser Datagram Protocol\n") != std::string::npos)
        return "UDP";
    if (tree.find("\nInternet Protocol\n") != std::string::npos)
        return "IP";
    if (tree.find("\nISO 8073 COTP Connection-Oriented Transport Protocol\n") != std::string::npos)
        return "COTP";
    return "X.25";
}

class X25FileTest : public FileTest {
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

TEST_F(X25FileTest, EveryDecodeOfAFrameFindsTheSameDecoder)
{
    std::string path = capture("x25.pcap", circuits());
    ASSERT_EQ(open_and_read(path), 0);
    ASSERT_EQ(column(COL_PROTOCOL), circuit_protocols);
    std::vector<std::string> infos = column(COL_INFO);

    std::vector<std::string> trees = trees_selected_in({13, 2, 10, 6, 15, 0, 8, 3, 11, 5, 14, 1, 9, 4, 12, 7});
    std::vector<std::string> payloads;
    for (const std::string &tree : trees)
        payloads.push_back(payload_of(tree));
    EXPECT_EQ(payloads, circuit_protocols);
    EXPECT_EQ(trees_selected_in({15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}), trees);

    // A re-filter decodes every frame for the first time again, in frame order.
    ASSERT_TRUE(file_set_display_filter(&cf, g_strdup("x25 or ex25")));
    EXPECT_EQ(column(COL_PROTOCOL), circuit_protocols);
    EXPECT_EQ(column(COL_INFO), infos);
    EXPECT_EQ(trees_selected_in({7, 0, 15, 1, 14, 2, 13, 3, 12, 4, 11, 5, 10, 6, 9, 8}), trees);

    // Through a read filter the first decode is the filter's; the list's is the second.
    ASSERT_EQ(open_and_read(path, "x25"), 0);
    EXPECT_EQ(column(COL_PROTOCOL), circuit_protocols);
    EXPECT_EQ(column(COL_INFO), infos);
    EXPECT_EQ(trees_selected_in({3, 9, 1, 12, 0, 15, 6, 10, 2, 5, 8, 14, 4, 11, 7, 13}), trees);
}

// The Sniffer LAPB capture: a response of each side and a frame of another address.
TEST_F(X25FileTest, LapbCaptureDecodes)
{
    ASSERT_EQ(open_and_read(ORVANDEL_SOURCE_DIR "/tests/fixtures/kelvane/ngsniffer-lapb.cap"), 0);
    EXPECT_EQ(column(COL_PROTOCOL), (std::vector<std::string>{"LAPB", "LAPB", "LAPB"}));
    EXPECT_EQ(column(COL_INFO), (std::vector<std::string>{"U F, func = SABM", "U F, func = UA", "Invalid LAPB frame"}));
    EXPECT_EQ(column(COL_SOURCE), (std::vector<std::string>{"DCE", "DTE", "0xFF"}));
    EXPECT_EQ(column(COL_DESTINATION), (std::vector<std::string>{"DTE", "DCE", ""}));
}

// The I4B capture: D channel frames of each side, and V.120 on the first B channel.
TEST_F(X25FileTest, IsdnCaptureDecodes)
{
    ASSERT_EQ(open_and_read(ORVANDEL_SOURCE_DIR "/tests/fixtures/kelvane/i4b-be.trc"), 0);
    std::vector<std::string> protocols = column(COL_PROTOCOL);
    ASSERT_EQ(protocols.size(), 8u);
    EXPECT_EQ(protocols[0], "LAPD");
    EXPECT_EQ(cell(0, COL_INFO), "I P, N(R) = 48, N(S) = 45");
    EXPECT_EQ(cell(0, COL_SOURCE), "User");
    EXPECT_EQ(cell(0, COL_DESTINATION), "Network");
    EXPECT_EQ(protocols[1], "V.120");
    EXPECT_EQ(cell(1, COL_INFO), "U F, func = SABME");
    EXPECT_EQ(cell(1, COL_SOURCE), "DTE");
    EXPECT_EQ(protocols[4], "V.120");
    EXPECT_EQ(cell(4, COL_SOURCE), "DCE");
    EXPECT_EQ(protocols[5], "LAPD");
    EXPECT_EQ(cell(5, COL_INFO), "U F, func = SARME");
    EXPECT_EQ(cell(5, COL_SOURCE), "Network");
    EXPECT_EQ(cell(5, COL_DESTINATION), "User");
    file_select_row(&cf, 0);
    std::string tree = tree_text(cf.selected_tree);
    EXPECT_NE(tree.find("\nLink Access Procedure, Channel D (LAPD)\n"), std::string::npos) << tree;
    EXPECT_NE(tree.find("\nData (8 bytes)\n"), std::string::npos) << tree;
}

}  // namespace
