// AFS calls in an open file: a reply selected again, or after a re-filter, shows its request's
// operation; the genuine OpenAFS capture decodes.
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
const ipv4 server = {10, 0, 0, 2};

bytes words(std::initializer_list<uint32_t> values)
{
    bytes b;
    for (uint32_t v : values)
        put32(b, v);
    return b;
}

// An Rx data packet of call 1 on the connection's channel: the epoch, connection id and call,
// then sequence 1, serial 1, type data, the flags and service 1.
bytes rx_data(uint32_t cid, uint8_t flags, const bytes &body)
{
    bytes b = words({1000, cid, 1, 1, 1});
    for (uint8_t byte : {uint8_t{1}, flags, uint8_t{0}, uint8_t{0}, uint8_t{0}, uint8_t{0}, uint8_t{0}, uint8_t{1}})
        b.push_back(byte);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

bytes udp_frame(const ipv4 &src, const ipv4 &dst, uint16_t sport, uint16_t dport, const bytes &payload)
{
    return ethernet({0, 1, 2, 3, 4, 5},
                    {0, 1, 2, 3, 4, 6},
                    0x0800,
                    ipv4_packet(src, dst, 17, udp_datagram(src, dst, sport, dport, payload)));
}

// Two calls with the same call number on two channels of one connection: get-time on channel 0,
// get-rootvl on channel 1, and their replies in the other order.
std::vector<test_record> two_channels()
{
    bytes get_time = udp_frame(client, server, 33000, 7000, rx_data(0x2c4a1000, 0x01, words({153})));
    bytes get_rootvl = udp_frame(client, server, 33000, 7000, rx_data(0x2c4a1001, 0x01, words({151})));
    bytes rootvl = udp_frame(server, client, 7000, 33000, rx_data(0x2c4a1001, 0x00, words({4, 0x726f6f74})));
    bytes time = udp_frame(server, client, 7000, 33000, rx_data(0x2c4a1000, 0x00, words({86400, 0})));
    return {{1000, 0, get_time}, {1000, 10, get_rootvl}, {1000, 20, rootvl}, {1000, 30, time}};
}

class AfsFileTest : public FileTest {
protected:
    std::vector<std::string> infos() const
    {
        std::vector<std::string> out;
        for (size_t row = 0; row < ui_record_rows().size(); row++)
            out.push_back(cell(row, COL_INFO));
        return out;
    }
    std::string selected(int row)
    {
        file_select_row(&cf, row);
        return tree_text(cf.selected_tree);
    }
    bool apply(const char *text) { return file_set_display_filter(&cf, g_strdup(text)); }
};

const std::vector<std::string> two_channel_infos = {"FS Request: get-time (153)",
                                                    "FS Request: get-rootvl (151)",
                                                    "FS Reply: get-rootvl (151)",
                                                    "FS Reply: get-time (153)"};

TEST_F(AfsFileTest, RepliesShowTheirRequestsWhenSelectedAgainAndAfterARefilter)
{
    ASSERT_EQ(open_and_read(capture("afs.pcap", two_channels())), 0);
    EXPECT_EQ(infos(), two_channel_infos);
    std::string rootvl = selected(2);
    EXPECT_NE(rootvl.find("    Operation: get-rootvl (151)\n        Volume Name: root\n"), std::string::npos) << rootvl;
    std::string time = selected(3);
    EXPECT_NE(time.find("    Operation: get-time (153)\n        Timestamp: Jan  2, 1970"), std::string::npos) << time;
    EXPECT_EQ(selected(2), rootvl);
    EXPECT_EQ(selected(3), time);
    // The re-filter's pass in frame order finds the requests before their replies again.
    ASSERT_TRUE(apply("afs.fs.opcode == 151"));
    EXPECT_EQ(row_numbers(), (std::vector<uint32_t>{2, 3}));
    ASSERT_TRUE(apply("afs"));
    EXPECT_EQ(infos(), two_channel_infos);
    EXPECT_EQ(selected(2), rootvl);
    EXPECT_EQ(selected(3), time);
}

// A read filter that drops the requests still saw them: their replies are matched.
TEST_F(AfsFileTest, ReadFilterDroppingTheRequestsKeepsTheRepliesMatched)
{
    ASSERT_EQ(open_and_read(capture("afs.pcap", two_channels()), "rx.flags.client_init == 0"), 0);
    EXPECT_EQ(infos(), (std::vector<std::string>{"FS Reply: get-rootvl (151)", "FS Reply: get-time (153)"}));
}

// Made by tests/fixtures/afs/make-capture.sh from bos, pts, xstat_fs_test, rxdebug and udebug
// talking to OpenAFS's servers: every AFS row decodes without raw data.
TEST_F(AfsFileTest, GenuineOpenAfsCapture)
{
    ASSERT_EQ(open_and_read(ORVANDEL_SOURCE_DIR "/tests/fixtures/afs/afs.pcap"), 0);
    std::vector<std::string> trees;
    int afs_rows = 0, rx_rows = 0;
    for (size_t row = 0; row < ui_record_rows().size(); row++) {
        std::string protocol = cell(row, COL_PROTOCOL);
        rx_rows += protocol == "RX";
        if (protocol != "AFS (RX)")
            continue;
        afs_rows++;
        std::string tree = cell(row, COL_INFO) + "\n" + selected(static_cast<int>(row));
        EXPECT_EQ(tree.find("Data ("), std::string::npos) << tree;
        EXPECT_EQ(tree.find("Truncated"), std::string::npos) << tree;
        trees.push_back(tree);
    }
    EXPECT_EQ(afs_rows, 90);
    EXPECT_GT(rx_rows, 0);
    auto shown = [&](const char *info, const char *text) {
        for (const std::string &tree : trees)
            if (tree.find(info) == 0 && tree.find(text) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(shown("BOS Request: create-bnode (80)", "        Type: simple\n        Instance: ptserver\n"));
    EXPECT_TRUE(shown("BOS Request: get-instance-parm (86)", "        Instance: fs\n        Number: 2\n"));
    EXPECT_TRUE(shown("BOS Reply: get-instance-info (85)", "        Type: fs\n"));
    EXPECT_TRUE(shown("BOS Request: set-status (82)", "        Content: vlserver\n        Status: 0\n"));
    EXPECT_TRUE(shown("BOS Request: add-superuser (87)", "        Content: admin\n"));
    EXPECT_TRUE(shown("PROT Request: name-to-id (504)", "        Count: 1\n        Name: admin\n"));
    EXPECT_TRUE(shown("VLDB Request: regaddr (532)", "    Service: Volume Location Database Server Request\n"));
    EXPECT_TRUE(shown("FS Request: get-xstat (160)", "    Service: File Server Request\n"));
    EXPECT_TRUE(shown("BOS Request: vote-debug (10004)", "    Operation: vote-debug (10004)\n"));
}

}  // namespace
