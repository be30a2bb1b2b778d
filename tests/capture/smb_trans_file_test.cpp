// SMB transactions in an open file: a response selected after later frames were decoded, read
// through a read filter or shown after a re-filter shows what its first decode showed.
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

void le(bytes &b, uint32_t v, int width)
{
    for (int i = 0; i < width; i++)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// An SMBtrans message of MID 7: a request named name, or a response; its parameters follow the
// byte count (and the name) at an even offset.
bytes transaction(bool response, const char *name, const bytes &parameters, const bytes &data = {})
{
    bytes m = {0xFF, 'S', 'M', 'B', 0x25, 0, 0, 0, 0, static_cast<uint8_t>(response ? 0x80 : 0), 0, 0};
    m.resize(m.size() + 12);
    le(m, 1, 2);
    le(m, 2, 2);
    le(m, 3, 2);
    le(m, 7, 2);
    const size_t words = response ? 10 : 14;
    size_t at = 32 + 1 + 2 * words + 2 + (name ? std::string(name).size() + 1 : 0);
    size_t pad = at % 2;
    size_t parameter_offset = at + pad;
    size_t data_offset = parameter_offset + parameters.size();
    m.push_back(static_cast<uint8_t>(words));
    le(m, static_cast<uint32_t>(parameters.size()), 2);
    le(m, static_cast<uint32_t>(data.size()), 2);
    if (response) {
        le(m, 0, 2);
        le(m, static_cast<uint32_t>(parameters.size()), 2);
        le(m, static_cast<uint32_t>(parameter_offset), 2);
        le(m, 0, 2);
        le(m, static_cast<uint32_t>(data.size()), 2);
        le(m, static_cast<uint32_t>(data_offset), 2);
        le(m, 0, 2);
    } else {
        m.resize(m.size() + 14);  // the maxima, the reserved byte, the flags, the timeout, the second reserved word
        le(m, static_cast<uint32_t>(parameters.size()), 2);
        le(m, static_cast<uint32_t>(parameter_offset), 2);
        le(m, static_cast<uint32_t>(data.size()), 2);
        le(m, static_cast<uint32_t>(data_offset), 2);
    }
    le(m, 0, 2);  // no setup words
    size_t after = m.size() + 2;
    le(m, static_cast<uint32_t>(data_offset + data.size() - after), 2);
    if (name)
        append(m, text(std::string(name) + std::string(1, '\0')));
    m.resize(m.size() + pad);
    append(m, parameters);
    append(m, data);
    return m;
}

bytes nbss_frame(bool to_server, uint32_t seq, const bytes &message)
{
    bytes nbss = {0, 0, static_cast<uint8_t>(message.size() >> 8), static_cast<uint8_t>(message.size())};
    append(nbss, message);
    const ipv4 &src = to_server ? client : server;
    const ipv4 &dst = to_server ? server : client;
    uint16_t sport = to_server ? 1025 : 139;
    uint16_t dport = to_server ? 139 : 1025;
    return ethernet({0, 1, 2, 3, 4, 5},
                    {0, 1, 2, 3, 4, 6},
                    0x0800,
                    ipv4_packet(src, dst, 6, tcp_segment(src, dst, sport, dport, seq, 1, 0x18, nbss)));
}

// A NetServerEnum2 request at level 0 and its response naming FRED, then another request with the
// same MID on another pipe and its response.
std::vector<test_record> exchanges()
{
    bytes enum_parameters = {104, 0};
    append(enum_parameters, text(std::string("WrLehDz\0B16\0", 12)));
    le(enum_parameters, 0, 2);
    le(enum_parameters, 4096, 2);
    le(enum_parameters, 0xFFFFFFFF, 4);
    bytes entries = text(std::string("FRED", 4));
    entries.resize(17);  // an entry is shown while more than 16 bytes are left
    bytes enum_result;
    le(enum_result, 0, 2);
    le(enum_result, 0, 2);
    le(enum_result, 1, 2);
    le(enum_result, 1, 2);
    return {{1000, 0, nbss_frame(true, 1, transaction(false, "\\PIPE\\LANMAN", enum_parameters))},
            {1000, 100000, nbss_frame(false, 1, transaction(true, nullptr, enum_result, entries))},
            {1000, 200000, nbss_frame(true, 500, transaction(false, "\\PIPE\\other", {1, 2}))},
            {1000, 300000, nbss_frame(false, 500, transaction(true, nullptr, {3, 4}))}};
}

class SmbTransFileTest : public FileTest {
protected:
    void SetUp() override
    {
        FileTest::SetUp();
        path_ = capture("smb-trans.pcap", exchanges());
    }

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

    std::string path_;
};

const std::vector<std::string> all_infos = {
    "NetServerEnum2 Request", "NetServerEnum2 Response", "\\PIPE\\other Request", "\\PIPE\\other Response"};

TEST_F(SmbTransFileTest, ResponsesSelectedLaterShowTheirFirstDecode)
{
    ASSERT_EQ(open_and_read(path_), 0);
    EXPECT_EQ(infos(), all_infos);
    std::string response = selected(1);
    EXPECT_NE(response.find("        Server FRED\n            Server Name: FRED\n"), std::string::npos) << response;
    EXPECT_EQ(response.find("Payload"), std::string::npos) << response;
    EXPECT_EQ(selected(1), response);
    EXPECT_NE(selected(3).find("    Parameters: \\003\\004\n"), std::string::npos);
    EXPECT_EQ(selected(1), response);
    // A re-filter decodes every frame again in order and shows the same.
    ASSERT_TRUE(file_set_display_filter(&cf, g_strdup("smb")));
    EXPECT_EQ(infos(), all_infos);
    EXPECT_EQ(selected(1), response);
}

TEST_F(SmbTransFileTest, ReadFilterKeepsTheNames)
{
    ASSERT_EQ(open_and_read(path_, "lanman"), 0);
    EXPECT_EQ(row_numbers(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(infos(), (std::vector<std::string>{"NetServerEnum2 Request", "NetServerEnum2 Response"}));
    EXPECT_NE(selected(1).find("        Server FRED\n"), std::string::npos);
}

}  // namespace
