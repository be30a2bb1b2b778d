// NCP replies in an open file: named after the request they answered on the first decode, and
// named the same after selecting again, after a later request took the sequence number over, and
// after a re-filter.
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

const mac client_mac = {0x00, 0xa0, 0xc9, 0x14, 0xc8, 0x29};
const mac server_mac = {0x08, 0x00, 0x20, 0x01, 0x02, 0x03};

// An IPX datagram of packet type NCP between client and server on network 1.
bytes ncp_frame(bool to_server, const bytes &ncp)
{
    const mac &dst = to_server ? server_mac : client_mac;
    const mac &src = to_server ? client_mac : server_mac;
    uint16_t length = static_cast<uint16_t>(30 + ncp.size());
    bytes ipx = {0xff, 0xff, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0x00, 0x11};
    auto address = [&](const mac &node, uint16_t socket) {
        bytes a = {0, 0, 0, 1};
        a.insert(a.end(), node.begin(), node.end());
        a.push_back(static_cast<uint8_t>(socket >> 8));
        a.push_back(static_cast<uint8_t>(socket));
        return a;
    };
    for (const bytes &part :
         {address(dst, to_server ? 0x0451 : 0x4003), address(src, to_server ? 0x4003 : 0x0451), ncp})
        ipx.insert(ipx.end(), part.begin(), part.end());
    return ethernet(dst, src, 0x8137, ipx);
}

// Get Bindery Object ID (sequence 1), its reply "no such object", then Service Queue Job with
// the same sequence number.
std::vector<test_record> exchange()
{
    bytes bindery = {0x22, 0x22, 0x01, 0x05, 0x02, 0x00, 0x17, 0x00, 0x04, 0x35, 0x00, 0x01, 0x00};
    bytes reply = {0x33, 0x33, 0x01, 0x05, 0x02, 0x00, 0xfc, 0x00};
    bytes queue_job = {0x22, 0x22, 0x01, 0x05, 0x02, 0x00, 0x17, 0x00, 0x07, 0x7c, 0, 0, 0, 1, 0, 3};
    return {{1000, 0, ncp_frame(true, bindery)},
            {1000, 100000, ncp_frame(false, reply)},
            {1000, 200000, ncp_frame(true, queue_job)}};
}

const char *const bindery_answer = "    Completion Code: 0xfc (The specified bindery object does not exist)\n";

class NcpFileTest : public FileTest {
protected:
    std::string selected(int row)
    {
        file_select_row(&cf, row);
        return tree_text(cf.selected_tree);
    }
};

TEST_F(NcpFileTest, ReplyKeepsItsRequestsNameAfterReselectAndRefilter)
{
    ASSERT_EQ(open_and_read(capture("ncp.pcap", exchange())), 0);
    ASSERT_EQ(row_numbers(), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(cell(1, COL_INFO), "R Not OK");
    // Names are on: network 1 has none in the ipxnets files, nor the nodes in the ethers files.
    EXPECT_EQ(cell(1, COL_SOURCE), "1.080020010203");
    EXPECT_EQ(cell(1, COL_DESTINATION), "1.00a0c914c829");
    // The later request took the sequence number over; the reply still answers the first.
    EXPECT_NE(selected(1).find(bindery_answer), std::string::npos) << selected(1);
    ASSERT_TRUE(file_set_display_filter(&cf, g_strdup("ncp")));
    ASSERT_EQ(row_numbers(), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_NE(selected(1).find(bindery_answer), std::string::npos) << selected(1);
    EXPECT_EQ(cell(2, COL_INFO), "C Service Queue Job");
}

}  // namespace
