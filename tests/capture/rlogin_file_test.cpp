// rlogin connections in an open file: the user information and the remembered name come from each
// frame's first decode, in frame order, whatever the time stamps say, and selecting, re-filtering
// and reading through a read filter show the same.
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

const ipv4 client_host = {10, 0, 0, 1};
const ipv4 server_host = {10, 0, 0, 2};

bytes segment(bool from_client, const std::string &payload)
{
    const ipv4 &src = from_client ? client_host : server_host;
    const ipv4 &dst = from_client ? server_host : client_host;
    uint16_t sport = from_client ? 1023 : 513;
    uint16_t dport = from_client ? 513 : 1023;
    return ethernet(
        {0, 1, 2, 3, 4, 5},
        {0, 1, 2, 3, 4, 6},
        0x0800,
        ipv4_packet(
            src, dst, 6, tcp_segment(src, dst, sport, dport, 1, 1, 0x18, bytes(payload.begin(), payload.end()))));
}

// The start-up byte, the user information, the server's acknowledgement and a command, at the
// given time stamps (seconds).
std::vector<test_record> session(const std::vector<uint32_t> &times)
{
    const std::vector<bytes> frames = {segment(true, std::string(1, '\0')),
                                       segment(true, std::string("alice\0bob\0xterm/38400\0", 22)),
                                       segment(false, std::string(1, '\0')),
                                       segment(true, "ls\r")};
    std::vector<test_record> records;
    for (size_t i = 0; i < frames.size(); i++)
        records.push_back({times[i], 0, frames[i]});
    return records;
}

const std::vector<std::string> infos = {"Start Handshake",
                                        "Data:alice, User information",
                                        "User name: alice, Start Handshake",
                                        "User name: alice, Data:ls\\r"};
const char *const user_info_lines = "    User Info\n"
                                    "        Server User Name:  alice\n"
                                    "        Client User Name:  bob\n"
                                    "        Terminal Type/Speed:  xterm/38400\n";

class RloginFileTest : public FileTest {
protected:
    std::vector<std::string> infos_shown() const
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

TEST_F(RloginFileTest, UserInformationFrameShowsTheSameWhenSelectedAgain)
{
    ASSERT_EQ(open_and_read(capture("rlogin.pcap", session({1000, 1001, 1002, 1003}))), 0);
    EXPECT_EQ(infos_shown(), infos);
    std::string first = selected(1);
    EXPECT_NE(first.find(user_info_lines), std::string::npos) << first;
    EXPECT_EQ(selected(3).find("User Info"), std::string::npos);
    EXPECT_EQ(selected(1), first);
    // A re-filter rebuilds every connection from the start, in frame order.
    ASSERT_TRUE(apply("rlogin"));
    EXPECT_EQ(row_numbers(), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(infos_shown(), infos);
    EXPECT_EQ(selected(1), first);
    ASSERT_TRUE(apply("rlogin.user_info"));
    EXPECT_EQ(row_numbers(), (std::vector<uint32_t>{2}));
}

// Coarse clocks and merged files: frames that share a time stamp, or go back in time, still follow
// the handshake in frame order.
TEST_F(RloginFileTest, TimeStampsDoNotMatter)
{
    for (const auto &times :
         {std::vector<uint32_t>{1000, 1000, 1000, 1000}, std::vector<uint32_t>{1003, 1002, 1001, 1000}}) {
        ASSERT_EQ(open_and_read(capture("rlogin-times.pcap", session(times))), 0);
        EXPECT_EQ(infos_shown(), infos) << times[0];
        EXPECT_NE(selected(1).find(user_info_lines), std::string::npos) << times[0];
    }
}

// The read filter's decode is each frame's first: a frame it drops still told the later ones the name.
TEST_F(RloginFileTest, ReadFilterDroppingTheUserInformationKeepsTheName)
{
    ASSERT_EQ(open_and_read(capture("rlogin.pcap", session({1000, 1001, 1002, 1003})), "not rlogin.user_info"), 0);
    EXPECT_EQ(infos_shown(), (std::vector<std::string>{infos[0], infos[2], infos[3]}));
    ASSERT_EQ(open_and_read(capture("rlogin.pcap", session({1000, 1001, 1002, 1003})), "rlogin.user_info"), 0);
    EXPECT_EQ(infos_shown(), (std::vector<std::string>{infos[1]}));
    EXPECT_NE(selected(0).find(user_info_lines), std::string::npos);
}

}  // namespace
