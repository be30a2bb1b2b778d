// Packet-list columns: the format table, the setters' limits, the core's own columns and the
// preferences text of the column list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "column-list.h"
#include "column.h"
#include "resolv.h"

namespace {

// The column record of a preferences column list, and a frame record that fills it.
class Columns : public test_columns {
public:
    explicit Columns(const std::vector<std::pair<std::string, std::string>> &list) : test_columns(list)
    {
        fd_.columns = &table;
    }
    frame_data *frame() { return &fd_; }
    std::string text(int column) const { return table.texts[column]; }

private:
    frame_data fd_{};
};

class ColumnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        name_resolution = 0;
        time_display = TIME_RELATIVE;
        decode_state_clear();
    }
    void TearDown() override
    {
        name_resolution = 1;
        time_display = TIME_RELATIVE;
    }
};

TEST_F(ColumnTest, EveryFormatStringParsesBackToItsCode)
{
    for (int code = 0; code < NUM_COL_FMTS; code++)
        EXPECT_EQ(column_format_parse(column_format_string(code)), code) << column_format_string(code);
}

TEST_F(ColumnTest, FormatTextsParseByModifiersAndTerminal)
{
    const std::pair<const char *, int> cases[] = {
        {"%Rt", COLFMT_REL_TIME},
        {"%rD", COLFMT_RES_DST_PORT},
        {"xyz", COLFMT_NUMBER},
        {"%rhs", COLFMT_RES_DL_SRC},
        {"%uns", COLFMT_UNRES_NET_SRC},
        {"%Tt", COLFMT_DELTA_TIME},
        {"%uD", COLFMT_UNRES_DST_PORT},
        {"%urs", COLFMT_RES_SRC},  // a later modifier of a kind wins
        {"", COLFMT_NUMBER},
        {"%L", COLFMT_LENGTH},
        {"%i%p", COLFMT_INFO},  // the first terminal decides
    };
    for (const auto &[text, code] : cases)
        EXPECT_EQ(column_format_parse(text), code) << text;
}

TEST_F(ColumnTest, TitlesAndStringsExistOnlyForTheThirtyTwoCodes)
{
    EXPECT_EQ(column_format_title(32), nullptr);
    EXPECT_EQ(column_format_title(-1), nullptr);
    EXPECT_EQ(column_format_string(32), nullptr);
    EXPECT_STREQ(column_format_title(31), "Packet length (bytes)");
    EXPECT_STREQ(column_format_title(COLFMT_TIME), "Time (command line specified)");
}

TEST_F(ColumnTest, ImpliedFormats)
{
    const std::pair<int, std::vector<int>> cases[] = {
        {COLFMT_DEF_SRC, {COLFMT_DEF_SRC, COLFMT_RES_DL_SRC, COLFMT_RES_NET_SRC}},
        {COLFMT_UNRES_SRC, {COLFMT_UNRES_SRC, COLFMT_UNRES_DL_SRC, COLFMT_UNRES_NET_SRC}},
        {COLFMT_DEF_DL_DST, {COLFMT_DEF_DL_DST, COLFMT_RES_DL_DST}},
        {COLFMT_DEF_NET_DST, {COLFMT_DEF_NET_DST, COLFMT_RES_NET_DST}},
        {COLFMT_DEF_SRC_PORT, {COLFMT_DEF_SRC_PORT, COLFMT_RES_SRC_PORT}},
        {COLFMT_RES_DL_SRC, {COLFMT_RES_DL_SRC}},
        {COLFMT_TIME, {COLFMT_TIME}},
        {COLFMT_INFO, {COLFMT_INFO}},
    };
    for (const auto &[code, expected] : cases) {
        int flags[NUM_COL_FMTS] = {};
        column_format_implied(flags, code);
        std::vector<int> set;
        for (int i = 0; i < NUM_COL_FMTS; i++) {
            if (flags[i])
                set.push_back(i);
        }
        std::vector<int> sorted = expected;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(set, sorted) << "format " << code;
    }
}

TEST_F(ColumnTest, WidestSamplesAndResizeClasses)
{
    EXPECT_STREQ(column_widest_sample(COLFMT_TIME), "0000.000000");
    time_display = TIME_ABSOLUTE;
    EXPECT_STREQ(column_widest_sample(COLFMT_TIME), "00:00:00.000000");
    EXPECT_EQ(column_widest_sample_length(COLFMT_TIME), 15);
    EXPECT_STREQ(column_widest_sample(COLFMT_UNRES_NET_DST), "00000000.000000000000");
    EXPECT_STREQ(column_widest_sample(COLFMT_PROTOCOL), "NetBIOS");
    EXPECT_STREQ(column_widest_sample(COLFMT_INFO), column_widest_sample(77));
    EXPECT_EQ(column_widest_sample_length(COLFMT_INFO), 63);
    EXPECT_EQ(column_resize_class(COLFMT_DEF_SRC), 2);
    EXPECT_EQ(column_resize_class(COLFMT_INFO), 1);
    EXPECT_EQ(column_resize_class(COLFMT_NUMBER), 0);
    EXPECT_EQ(column_resize_class(-1), 1);
}

TEST_F(ColumnTest, SettersCutTextsToTheirBuffers)
{
    Columns c({{"Protocol", "%p"}, {"Info", "%i"}});
    std::string long_text(300, 'x');
    packet_column_set_text(c.frame(), COLFMT_INFO, long_text.c_str());
    packet_column_set_text(c.frame(), COLFMT_PROTOCOL, long_text.c_str());
    EXPECT_EQ(c.text(1), long_text);
    EXPECT_EQ(c.text(0), std::string(255, 'x'));

    packet_column_set_text(c.frame(), COLFMT_INFO, std::string(4090, 'a').c_str());
    packet_column_append_text(c.frame(), COLFMT_INFO, "bcdefghij");
    EXPECT_EQ(c.text(1), std::string(4090, 'a') + "bcdef");

    packet_column_set_format(c.frame(), COLFMT_INFO, "%s port %u", "Source", 80u);
    packet_column_append_format(c.frame(), COLFMT_INFO, ", %d", -1);
    EXPECT_EQ(c.text(1), "Source port 80, -1");
    packet_column_set_format(c.frame(), COLFMT_PROTOCOL, "%s", std::string(400, 'p').c_str());
    EXPECT_EQ(c.text(0), std::string(255, 'p'));
}

TEST_F(ColumnTest, ControlBytesNeverReachAColumn)
{
    Columns c({{"Protocol", "%p"}, {"Info", "%i"}});
    packet_column_set_text(c.frame(), COLFMT_INFO, "USER anonymous\r\n");
    packet_column_append_format(c.frame(), COLFMT_INFO, " %s", "\x1b]0;x\x07");
    EXPECT_EQ(c.text(1), "USER anonymous\\r\\n \\033]0;x\\a");
    // An escape that no longer fits is dropped whole.
    packet_column_set_text(c.frame(), COLFMT_PROTOCOL, (std::string(254, 'p') + "\n").c_str());
    EXPECT_EQ(c.text(0), std::string(254, 'p'));
}

TEST_F(ColumnTest, WantedOnlyWithAColumnRecordThatShowsOrImpliesTheFormat)
{
    Columns c({{"No.", "%m"}, {"Source", "%s"}});
    EXPECT_TRUE(packet_column_wanted(c.frame(), COLFMT_RES_NET_SRC));
    EXPECT_TRUE(packet_column_wanted(c.frame(), COLFMT_DEF_SRC));
    EXPECT_FALSE(packet_column_wanted(c.frame(), COLFMT_INFO));
    EXPECT_FALSE(packet_column_wanted(c.frame(), 40));
    frame_data no_columns{};
    EXPECT_FALSE(packet_column_wanted(&no_columns, COLFMT_NUMBER));
    packet_column_set_text(&no_columns, COLFMT_INFO, "ignored");  // must not crash
}

TEST_F(ColumnTest, LinkSideNamesStandInTheSourceColumnUntilAKnownAddressReplacesThem)
{
    Columns c({{"Source", "%s"}, {"Destination", "%d"}});
    packet_column_set_text(c.frame(), COLFMT_RES_DL_SRC, "DTE");
    packet_column_set_text(c.frame(), COLFMT_RES_DL_DST, "DCE");
    packet_fill_columns(c.frame());
    EXPECT_EQ(c.text(0), "DTE");
    EXPECT_EQ(c.text(1), "DCE");

    static const uint8_t mac[6] = {0x00, 0xa0, 0xc9, 0x14, 0xc8, 0x29};
    net_address_set(&dstate.src, ADDR_ETHER, 6, mac);
    packet_fill_columns(c.frame());
    EXPECT_EQ(c.text(0), "00:a0:c9:14:c8:29");
    EXPECT_EQ(c.text(1), "DCE");
}

TEST_F(ColumnTest, FillsNumberTimesAddressesPortsAndLength)
{
    Columns c({{"No.", "%m"},
               {"Time", "%t"},
               {"Rel", "%Rt"},
               {"Abs", "%At"},
               {"Delta", "%Tt"},
               {"Src", "%s"},
               {"Dst", "%ud"},
               {"HwSrc", "%hs"},
               {"NetDst", "%nd"},
               {"SPort", "%S"},
               {"DPort", "%uD"},
               {"Len", "%L"},
               {"Proto", "%p"}});
    frame_data *fd = c.frame();
    fd->number = 42;
    fd->wire_length = 1514;
    fd->rel_secs = 3;
    fd->rel_usecs = 25;
    fd->abs_secs = 14 * 3600 + 5 * 60 + 9;
    fd->abs_usecs = 30;
    fd->delta_secs = 0;
    fd->delta_usecs = 500000;
    static const uint8_t ip_src[4] = {10, 0, 0, 1}, ip_dst[4] = {192, 168, 100, 0};
    static const uint8_t mac[6] = {0x08, 0x00, 0x20, 0x01, 0x02, 0x03};
    net_address_set(&dstate.src, ADDR_IPV4, 4, ip_src);
    net_address_set(&dstate.net_src, ADDR_IPV4, 4, ip_src);
    net_address_set(&dstate.dst, ADDR_IPV4, 4, ip_dst);
    net_address_set(&dstate.net_dst, ADDR_IPV4, 4, ip_dst);
    net_address_set(&dstate.dl_src, ADDR_ETHER, 6, mac);
    dstate.port_kind = PORT_UDP;
    dstate.src_port = 53;
    dstate.dst_port = 1025;
    packet_column_set_text(fd, COLFMT_PROTOCOL, "DNS");
    packet_fill_columns(fd);
    const char *expected[] = {"42",
                              "3.000025",
                              "3.000025",
                              "14:05:09.0000",
                              "0.500000",
                              "10.0.0.1",
                              "192.168.100.0",
                              "08:00:20:01:02:03",
                              "192.168.100.0",
                              "53",
                              "1025",
                              "1514",
                              "DNS"};
    for (int i = 0; i < c.table.count; i++)
        EXPECT_EQ(c.text(i), expected[i]) << c.table.titles[i];

    time_display = TIME_ABSOLUTE;
    packet_fill_time_column(fd, 1);
    EXPECT_EQ(c.text(1), "14:05:09.0000");
    time_display = TIME_DELTA;
    packet_fill_time_column(fd, 1);
    EXPECT_EQ(c.text(1), "0.500000");
}

TEST_F(ColumnTest, PortColumnsStayAsTheyWereWithoutTcpOrUdp)
{
    Columns c({{"SPort", "%S"}, {"DPort", "%rD"}});
    dstate.port_kind = PORT_NONE;
    dstate.src_port = 7;
    packet_fill_columns(c.frame());
    EXPECT_EQ(c.text(0), "");
    EXPECT_EQ(c.text(1), "");
}

TEST_F(ColumnTest, NegativeTimeDifferencesReadAsNegativeNumbers)
{
    Columns c(std::vector<std::pair<std::string, std::string>>{{"Rel", "%Rt"}});
    // -0.5 seconds, as a field-by-field difference stores it: {-1, 500000}.
    c.frame()->rel_secs = static_cast<uint32_t>(-1);
    c.frame()->rel_usecs = 500000;
    packet_fill_columns(c.frame());
    EXPECT_EQ(c.text(0), "-0.500000");
}

TEST_F(ColumnTest, ColumnListTextOfTheDefaultColumns)
{
    Columns c(
        {{"No.", "%m"}, {"Time", "%t"}, {"Source", "%s"}, {"Destination", "%d"}, {"Protocol", "%p"}, {"Info", "%i"}});
    EXPECT_STREQ(column_list_pref_text(),
                 "\"No.\", \"%m\", \"Time\", \"%t\", \"Source\", \"%s\", \"Destination\",\n"
                 "\t\"%d\", \"Protocol\", \"%p\", \"Info\", \"%i\"");
}

TEST_F(ColumnTest, ColumnListTextDropsWholePairsThatDoNotFit)
{
    // The title alone would fit, its format no longer: neither is written, the next pair is.
    Columns c({{std::string(1016, 'T'), "%m"}, {"No.", "%m"}});
    EXPECT_STREQ(column_list_pref_text(), "\"No.\", \"%m\"");
    Columns empty(std::vector<std::pair<std::string, std::string>>{});
    EXPECT_STREQ(column_list_pref_text(), "");
}

TEST_F(ColumnTest, ColumnListTextStaysWithinItsBuffer)
{
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 0; i < 100; i++)
        many.emplace_back("Column " + std::to_string(i), "%i");
    Columns c(many);
    std::string text = column_list_pref_text();
    EXPECT_LT(text.size(), 1023u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '"') % 4, 0);  // whole pairs only
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        EXPECT_LE(end - start, 61u);
    }
}

TEST_F(ColumnTest, RecordBuiltFromThePreferences)
{
    Columns c({{"No.", "%m"}, {"Info", "%i"}, {"Source", "%s"}});
    EXPECT_EQ(c.table.count, 3);
    EXPECT_EQ(c.table.formats[1], COLFMT_INFO);
    EXPECT_STREQ(c.table.titles[2], "Source");
    EXPECT_EQ(column_text_size(&c.table, 1), COL_MAX_INFO_LEN);
    EXPECT_EQ(column_text_size(&c.table, 2), COL_MAX_LEN);
    EXPECT_TRUE(c.table.implied[2][COLFMT_RES_NET_SRC]);
    EXPECT_EQ(column_format_at(1), COLFMT_INFO);
    EXPECT_STREQ(column_title_at(0), "No.");
    EXPECT_EQ(column_title_at(3), nullptr);
}

}  // namespace
