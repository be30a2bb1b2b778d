// ONC RPC calls and replies in an open file: selecting, reading through a read filter and re-filtering
// show each frame as its first decode did, with no duplicates made by decoding again; the genuine
// RPC and NFS captures decode.
#include <gtest/gtest.h>

#include <set>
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

bytes udp_frame(const ipv4 &src, const ipv4 &dst, uint16_t sport, uint16_t dport, const bytes &payload)
{
    return ethernet({0, 1, 2, 3, 4, 5},
                    {0, 1, 2, 3, 4, 6},
                    0x0800,
                    ipv4_packet(src, dst, 17, udp_datagram(src, dst, sport, dport, payload)));
}

// A portmap GETPORT call for ypserv, and its reply.
std::vector<test_record> call_and_reply()
{
    bytes call = udp_frame(client, server, 40001, 111, words({0x77, 0, 2, 100000, 2, 3, 0, 0, 0, 0, 100004, 2, 17, 0}));
    bytes reply = udp_frame(server, client, 111, 40001, words({0x77, 1, 0, 0, 0, 0, 834}));
    return {{1000, 0, call}, {1000, 100000, reply}};
}

class RpcFileTest : public FileTest {
protected:
    void SetUp() override
    {
        FileTest::SetUp();
        path_ = capture("rpc.pcap", call_and_reply());
    }

    std::vector<std::string> column(int c) const
    {
        std::vector<std::string> out;
        for (size_t row = 0; row < ui_record_rows().size(); row++)
            out.push_back(cell(row, c));
        return out;
    }

    std::string selected(int row)
    {
        file_select_row(&cf, row);
        return tree_text(cf.selected_tree);
    }

    bool apply(const char *text) { return file_set_display_filter(&cf, g_strdup(text)); }

    std::string path_;
};

const std::vector<std::string> infos = {"V2 GETPORT Call XID 0x77", "V2 GETPORT Reply XID 0x77"};

TEST_F(RpcFileTest, SelectingTwiceShowsTheSameTrees)
{
    ASSERT_EQ(open_and_read(path_), 0);
    EXPECT_EQ(column(COL_PROTOCOL), (std::vector<std::string>{"PORTMAP", "PORTMAP"}));
    EXPECT_EQ(column(COL_INFO), infos);
    for (int row : {0, 1}) {
        std::string first = selected(row);
        EXPECT_NE(first.find("Procedure: GETPORT (3)"), std::string::npos) << first;
        EXPECT_EQ(selected(row), first);
    }
    EXPECT_NE(selected(1).find("    Port: 834\n"), std::string::npos);
    // Nothing decoded so far made a duplicate, and a re-filter rebuilds the same.
    ASSERT_TRUE(apply("rpc.dup"));
    EXPECT_TRUE(row_numbers().empty());
    ASSERT_TRUE(apply("rpc"));
    EXPECT_EQ(row_numbers(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(column(COL_INFO), infos);
}

TEST_F(RpcFileTest, ReadFilterDecodesEachFrameOnce)
{
    ASSERT_EQ(open_and_read(path_, "portmap"), 0);
    EXPECT_EQ(row_numbers(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(column(COL_INFO), infos);
    EXPECT_EQ(selected(1).find("dup"), std::string::npos);
    ASSERT_TRUE(apply("rpc.dup"));
    EXPECT_TRUE(row_numbers().empty());
}

// A frame the read filter drops still went through its first decode: a reply after it is matched.
TEST_F(RpcFileTest, ReadFilterDroppingTheCallKeepsTheReplyMatched)
{
    ASSERT_EQ(open_and_read(path_, "rpc.msgtyp == 1"), 0);
    EXPECT_EQ(row_numbers(), (std::vector<uint32_t>{1}));
    EXPECT_EQ(column(COL_INFO), (std::vector<std::string>{"V2 GETPORT Reply XID 0x77"}));
}

// The genuine captures of tests/fixtures: every row of the RPC programs named, selected, as its Info
// column, a newline and its tree.
class GenuineCapture : public FileTest {
protected:
    int read_rows(const std::string &path, const std::set<std::string> &programs)
    {
        if (open_and_read(path) != 0)
            return -1;
        int rows = 0;
        for (size_t row = 0; row < ui_record_rows().size(); row++) {
            if (!programs.count(cell(row, COL_PROTOCOL)))
                continue;
            rows++;
            std::string info = cell(row, COL_INFO);
            EXPECT_EQ(info.find("dup"), std::string::npos) << info;
            file_select_row(&cf, static_cast<int>(row));
            trees_.push_back(info + "\n" + tree_text(cf.selected_tree));
        }
        return rows;
    }
    // TRUE when a row whose Info column begins with info shows text in its tree.
    bool shown(const char *info, const char *text) const
    {
        for (const std::string &tree : trees_)
            if (tree.find(info) == 0 && tree.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> trees_;
};

// Made by tests/fixtures/rpc/make-capture.sh from rpcinfo, ypmatch and ypcat talking to rpcbind and
// ypserv.
TEST_F(GenuineCapture, RpcinfoAndTheYpClients)
{
    EXPECT_EQ(read_rows(ORVANDEL_SOURCE_DIR "/tests/fixtures/rpc/rpc.pcap", {"PORTMAP", "YPSERV"}), 38);
    EXPECT_TRUE(shown("V2 DUMP Reply", "    Map Entry: PORTMAP (100000) V2\n"));
    EXPECT_TRUE(shown("V3 DUMP Reply", "        Network Id: tcp6\n"));
    EXPECT_TRUE(shown("V4 GETADDR Reply", "    Universal Address: 127.0.0.1.0.111\n"));
    EXPECT_TRUE(shown("V2 NULL Reply", "    Accept State: RPC executed successfully (0)\n"));
    EXPECT_TRUE(shown("V7 proc-0 Reply",
                      "    Accept State: remote can't support version # (2)\n"
                      "    Program Version (Minimum): 2\n"
                      "    Program Version (Maximum): 4\n"));
    EXPECT_TRUE(shown("V2 MATCH Call", "    Key: alpha\n"));
    EXPECT_TRUE(shown("V2 MATCH Reply", "    Status: Ok\n    Value: 10.0.0.7 alpha\n"));
    EXPECT_TRUE(shown("V2 MATCH Reply", "    Status: Failed\n"));
    EXPECT_TRUE(shown("V2 DOMAIN Reply", "    Serves Domain: Yes\n"));
}

// Made by tests/fixtures/nfs/make-capture.sh from showmount, nfs-ls, nfs-cat and nfs-cp talking to
// nfs-ganesha: every call and reply decodes to its end, with nothing left as raw data.
TEST_F(GenuineCapture, NfsGaneshaAndItsClients)
{
    EXPECT_EQ(read_rows(ORVANDEL_SOURCE_DIR "/tests/fixtures/nfs/nfs.pcap", {"PORTMAP", "MOUNT", "NFS"}), 110);
    for (const std::string &tree : trees_)
        EXPECT_EQ(tree.find("Data ("), std::string::npos) << tree;
    EXPECT_TRUE(shown("V2 GETPORT Call", "    Program: NFS (100003)\n    Version: 3\n"));
    EXPECT_TRUE(shown("V2 GETPORT Call", "    Program: MOUNT (100005)\n"));
    EXPECT_TRUE(shown("V3 EXPORT Reply", "    Export List Entry: /srv/export\n"));
    EXPECT_TRUE(shown("V3 EXPORT Reply", "        Groups: empty\n"));
    EXPECT_TRUE(shown("V3 MNT Call", "    Path: /srv/export\n"));
    EXPECT_TRUE(shown("V3 MNT Reply", "    Status: OK (0)\n    fhandle\n        length: 28\n"));
    EXPECT_TRUE(shown("V3 MNT Reply", "    Flavors: 1\n    Flavor: AUTH_UNIX (1)\n"));
    EXPECT_TRUE(shown("V3 FSINFO Reply", "    Properties: 0x0000001b\n"));
    EXPECT_TRUE(shown("V3 GETATTR Reply", "    obj_attributes\n        Type: Directory (2)\n"));
    EXPECT_TRUE(shown("V3 READDIRPLUS Reply", "    Entry: name hello.txt\n"));
    EXPECT_TRUE(shown("V3 READDIRPLUS Reply", "    Value Follows: No\n    EOF: 1\n"));
    EXPECT_TRUE(shown("V3 LOOKUP Call", "        Name: hello.txt\n"));
    EXPECT_TRUE(shown("V3 LOOKUP Reply", "    Status: ERR_NOENT (2)\n    dir_attributes\n"));
    EXPECT_TRUE(shown("V3 ACCESS Reply", "    access: 0x"));
    EXPECT_TRUE(shown("V3 READ Reply", "    EOF: Yes\n    Data: <DATA>\n        length: 23\n"));
    EXPECT_TRUE(shown("V3 CREATE Call", "    Create Mode: GUARDED (1)\n"));
    EXPECT_TRUE(shown("V3 CREATE Reply", "    obj\n        handle_follows: value follows (1)\n"));
    EXPECT_TRUE(shown("V3 SETATTR Call", "        size: value follows\n"));
    EXPECT_TRUE(shown("V3 WRITE Call", "    Stable: UNSTABLE (0)\n    Data: <DATA>\n        length: 21\n"));
    EXPECT_TRUE(shown("V3 WRITE Reply", "    Committed: UNSTABLE (0)\n    Verifier: Opaque Data\n"));
    EXPECT_TRUE(shown("V3 COMMIT Reply", "    Verifier: Opaque Data\n"));
}

}  // namespace
