// Re-filtering, finding, going to a frame, retiming and colouring rows of an open file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include <glib.h>

#include "color-filters.h"
#include "dfilter.h"
#include "dispatch.h"
#include "file-fixture.h"
#include "file-ops.h"
#include "frame-builder.h"
#include "ui-record.h"

namespace {

class FilterTest : public FileTest {
protected:
    // Six frames of 60, 100, 200, 60, 100, 200 bytes, 100 ms apart.
    void SetUp() override
    {
        FileTest::SetUp();
        path_ = capture("six.pcap", spaced_records(6, {60, 100, 200}));
        ASSERT_EQ(open_and_read(path_), 0);
        ui_record_reset();
    }
    bool apply(const char *text) { return file_set_display_filter(&cf, text ? g_strdup(text) : nullptr); }
    dfilter_program *compile(const char *text)
    {
        dfilter_program *program = nullptr;
        EXPECT_EQ(dfilter_build(text, &program), 0) << text;
        programs_.push_back(program);
        return program;
    }
    void TearDown() override
    {
        for (auto *p : programs_)
            dfilter_release(p);
        FileTest::TearDown();
    }
    uint32_t selected_number() const { return cf.frame_selected && cf.current_frame ? cf.current_frame->number : 0; }

    std::string path_;
    std::vector<dfilter_program *> programs_;
};

TEST_F(FilterTest, DisplayFilterShowsOnlyMatchingFrames)
{
    ASSERT_TRUE(apply("frame.pkt_len == 100"));
    EXPECT_EQ(row_numbers(), (std::vector<uint32_t>{2, 5}));
    EXPECT_STREQ(cf.display_filter_text, "frame.pkt_len == 100");
    // Relative times stay from the first frame; delta times from the previous shown frame.
    EXPECT_EQ(cell(0, COL_TIME), "0.100000");
    EXPECT_EQ(cell(1, COL_TIME), "0.400000");
    EXPECT_EQ(cf.first_frame->next->delta_usecs, 0u);
    EXPECT_EQ(cf.last_frame->prev->delta_secs, 0u);
    EXPECT_EQ(cf.last_frame->prev->delta_usecs, 300000u);
    EXPECT_FALSE(ui_record_list_frozen());
    EXPECT_TRUE(called("packet_list_widget_freeze"));
    EXPECT_TRUE(called("packet_list_widget_clear"));
    // The frame list itself never changes.
    EXPECT_EQ(cf.count, 6u);
}

TEST_F(FilterTest, FilterThatDoesNotCompileChangesNothing)
{
    ASSERT_TRUE(apply("frame.pkt_len > 60"));
    auto rows = row_numbers();
    ui_record_reset();
    EXPECT_FALSE(apply("frame.pkt_len >"));
    ASSERT_EQ(ui_record_messages().size(), 1u);
    EXPECT_FALSE(ui_record_messages()[0].empty());
    EXPECT_EQ(row_numbers(), rows);
    EXPECT_STREQ(cf.display_filter_text, "frame.pkt_len > 60");
    EXPECT_FALSE(called("packet_list_widget_clear"));
}

TEST_F(FilterTest, EmptyFilterShowsEverythingAndKeepsTheSelection)
{
    ASSERT_TRUE(apply("frame.pkt_len == 200"));
    packet_list_select_row(1);  // frame 6
    ASSERT_EQ(selected_number(), 6u);
    for (const char *none : {"", "   ", static_cast<const char *>(nullptr)}) {
        ASSERT_TRUE(apply(none));
        EXPECT_EQ(cf.display_filter_text, nullptr);
        EXPECT_EQ(cf.display_filter, nullptr);
        EXPECT_EQ(row_numbers().size(), 6u);
        EXPECT_EQ(selected_number(), 6u);
        EXPECT_EQ(ui_record_selected_row(), 5);
        EXPECT_EQ(cf.current_row, 5);
        ASSERT_TRUE(apply("frame.pkt_len == 200"));
    }
}

TEST_F(FilterTest, FilterHidingTheSelectedFrameClearsTheSelection)
{
    packet_list_select_row(1);  // frame 2, 100 bytes
    ASSERT_EQ(selected_number(), 2u);
    ui_record_reset();
    ASSERT_TRUE(apply("frame.pkt_len == 200"));
    EXPECT_FALSE(cf.frame_selected);
    EXPECT_EQ(cf.selected_tree, nullptr);
    EXPECT_FALSE(ui_record_tree_view_filled());
    EXPECT_FALSE(ui_record_byte_view_drawn());
    EXPECT_EQ(cf.current_frame, cf.first_displayed);
    EXPECT_EQ(cf.current_frame->number, 3u);
    EXPECT_TRUE(called("menus_set_packet_selected 0"));
}

TEST_F(FilterTest, RefilterScrollsTheSelectedRowIntoView)
{
    std::string path = capture("many.pcap", spaced_records(100, {60, 100}));
    ASSERT_EQ(open_and_read(path), 0);
    packet_list_moveto(90, 0, 0);
    packet_list_select_row(90);
    ASSERT_EQ(selected_number(), 91u);
    ASSERT_TRUE(apply("frame.pkt_len == 60"));
    EXPECT_EQ(cf.current_row, 45);
    EXPECT_EQ(ui_record_top_row(), 45);
    EXPECT_EQ(ui_record_selected_row(), 45);
}

TEST_F(FilterTest, FindGoesRoundTheDisplayedFrames)
{
    ASSERT_TRUE(apply("frame.pkt_len > 60"));  // frames 2, 3, 5, 6
    struct find_case {
        uint32_t from;
        int backward;
        const char *filter;
        uint32_t found;  // 0: nothing
    } cases[] = {
        {2, FALSE, "frame.pkt_len == 200", 3},
        {3, FALSE, "frame.pkt_len == 200", 6},
        {6, FALSE, "frame.pkt_len == 200", 3},  // past the end, from the first again
        {2, TRUE, "frame.pkt_len == 200", 6},   // backward from the first, from the last
        {6, TRUE, "frame.pkt_len == 100", 5},
        {5, FALSE, "frame.number == 5", 5},  // only the start matches: found after a full circuit
        {5, FALSE, "frame.number == 4", 0},  // not displayed: never found
        {5, FALSE, "frame.pkt_len > 1000", 0},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(file_goto_frame(&cf, c.from), FILE_GOTO_SELECTED);
        cf.find_backward = c.backward;
        ui_record_reset();
        int found = file_find_next(&cf, compile(c.filter));
        EXPECT_EQ(found, c.found != 0) << c.filter << " from " << c.from;
        EXPECT_EQ(selected_number(), c.found ? c.found : c.from) << c.filter << " from " << c.from;
        if (c.found) {
            EXPECT_EQ(ui_record_focus_row(), packet_list_find_row(cf.current_frame));
            EXPECT_TRUE(ui_record_tree_view_filled());
        }
        EXPECT_EQ(ui_record_progress_fraction(), 0.0);
    }
}

TEST_F(FilterTest, FindWithoutACurrentFrameFindsNothing)
{
    file_close(&cf);
    EXPECT_FALSE(file_find_next(&cf, compile("frame")));
}

TEST_F(FilterTest, GotoFrameByNumber)
{
    ASSERT_TRUE(apply("frame.pkt_len > 60"));  // frames 2, 3, 5, 6
    EXPECT_EQ(file_goto_frame(&cf, 5), FILE_GOTO_SELECTED);
    EXPECT_EQ(selected_number(), 5u);
    EXPECT_EQ(ui_record_selected_row(), 2);
    EXPECT_EQ(file_goto_frame(&cf, 4), FILE_GOTO_NOT_DISPLAYED);
    EXPECT_EQ(selected_number(), 5u);
    EXPECT_EQ(file_goto_frame(&cf, 7), FILE_GOTO_NO_FRAME);
    EXPECT_EQ(file_goto_frame(&cf, 0xffffffffu), FILE_GOTO_NO_FRAME);
    // 0 goes to the first frame whose number is at least 0: frame 1, which is hidden here.
    EXPECT_EQ(file_goto_frame(&cf, 0), FILE_GOTO_NOT_DISPLAYED);
    ASSERT_TRUE(apply(nullptr));
    EXPECT_EQ(file_goto_frame(&cf, 0), FILE_GOTO_SELECTED);
    EXPECT_EQ(selected_number(), 1u);
}

TEST_F(FilterTest, RetimeRewritesOnlyTheTimeColumn)
{
    ASSERT_TRUE(apply("frame.pkt_len > 60"));
    packet_list_select_row(2);
    auto before = ui_record_rows();
    struct retime_case {
        int display;
        const char *row1;
    } cases[] = {
        {TIME_DELTA, "0.100000"},
        {TIME_ABSOLUTE, "00:16:40.2000"},
        {TIME_RELATIVE, "0.200000"},
    };
    for (const auto &c : cases) {
        time_display = c.display;
        ui_record_reset();
        file_retime(&cf);
        const auto &after = ui_record_rows();
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(cell(1, COL_TIME), c.row1);
        for (size_t i = 0; i < after.size(); i++) {
            EXPECT_EQ(after[i].frame, before[i].frame);
            EXPECT_EQ(after[i].background.red, before[i].background.red);
            for (int col : {COL_NUMBER, COL_SOURCE, COL_PROTOCOL, COL_INFO})
                EXPECT_EQ(after[i].texts[static_cast<size_t>(col)], before[i].texts[static_cast<size_t>(col)]);
        }
        EXPECT_EQ(selected_number(), 5u);
        EXPECT_TRUE(
            called("packet_list_set_column_width 1 " + std::to_string(8 * column_widest_sample_length(COLFMT_TIME))));
    }
}

TEST_F(FilterTest, RowsTakeTheColoursOfTheFirstMatchingColourFilter)
{
    color_filter *big = color_filter_new(&cf.color_filters, "big", "frame.pkt_len > 150");
    big->program = compile("frame.pkt_len > 150");
    programs_.pop_back();
    big->bg_color = {0, 65535, 0, 0};
    big->fg_color = {0, 0, 0, 65535};
    color_filter *any = color_filter_new(&cf.color_filters, "medium", "frame.pkt_len > 80");
    any->program = compile("frame.pkt_len > 80");
    programs_.pop_back();
    any->bg_color = {0, 0, 65535, 0};
    color_filter_new(&cf.color_filters, "never compiled", "frame");  // no program: never matches
    file_refilter(&cf);
    const auto &rows = ui_record_rows();
    ASSERT_EQ(rows.size(), 6u);
    // 60, 100, 200 bytes: no match, the second filter, the first.
    EXPECT_EQ(rows[0].background.red, 65535);
    EXPECT_EQ(rows[0].background.green, 65535);
    EXPECT_EQ(rows[0].foreground.blue, 0);
    EXPECT_EQ(rows[1].background.green, 65535);
    EXPECT_EQ(rows[1].background.red, 0);
    EXPECT_EQ(rows[2].background.red, 65535);
    EXPECT_EQ(rows[2].background.green, 0);
    EXPECT_EQ(rows[2].foreground.blue, 65535);
}

// A chain of 100,000 terms, as a read filter, a display filter and a colour filter from the file.
TEST_F(FilterTest, LongChainsWorkFromEverySource)
{
    std::string chain = "frame";
    for (int i = 1; i < 100000; i++)
        chain += i % 2 ? " && frame" : " and frame";
    std::string hundred = chain + " and frame.pkt_len == 100";

    ASSERT_TRUE(apply(hundred.c_str()));
    EXPECT_EQ(row_numbers(), (std::vector<uint32_t>{2, 5}));
    ASSERT_TRUE(apply(nullptr));

    ASSERT_EQ(open_and_read(path_, hundred.c_str()), 0);
    EXPECT_EQ(cf.count, 2u);
    EXPECT_EQ(row_numbers(), (std::vector<uint32_t>{1, 2}));

    std::ofstream(colorfilters_path()) << "@long@" << hundred << "@[0,65535,0][0,0,0]\n";
    ui_record_reset();
    cf.color_filters = color_filters_init();
    ASSERT_EQ(cf.color_filters.count, 1);
    EXPECT_TRUE(ui_record_messages().empty());
    ASSERT_EQ(open_and_read(path_), 0);
    const auto &rows = ui_record_rows();
    ASSERT_EQ(rows.size(), 6u);
    for (size_t i = 0; i < rows.size(); i++)
        EXPECT_EQ(rows[i].background.red, i % 3 == 1 ? 0 : 65535) << i;
}

TEST_F(FilterTest, FramesThatCannotBeReadAgainAreReportedNotDecodedFromStaleBytes)
{
    // Frames larger than the stream's buffer, so that re-reads go to the file.
    std::string path = capture("large.pcap", spaced_records(6, {1500}));
    ASSERT_EQ(open_and_read(path), 0);
    // The file loses its last two records behind our back.
    ASSERT_EQ(truncate(path.c_str(), 24 + 4 * (16 + 1500) + 16 + 10), 0);
    // Finding passes over them and says so.
    EXPECT_FALSE(file_find_next(&cf, compile("frame.number == 6")));
    EXPECT_EQ(selected_number(), 1u);
    ASSERT_EQ(ui_record_messages().size(), 1u);
    EXPECT_EQ(ui_record_messages()[0],
              "2 frames could not be read again from the file and were not searched.\n"
              "The capture file appears to have been cut short in the middle of a packet.");

    // A re-filter leaves them out.
    ui_record_reset();
    ASSERT_TRUE(apply("frame"));
    EXPECT_EQ(row_numbers(), (std::vector<uint32_t>{1, 2, 3, 4}));
    ASSERT_EQ(ui_record_messages().size(), 1u);
    EXPECT_EQ(ui_record_messages()[0],
              "2 frames could not be read again from the file and were not shown.\n"
              "The capture file appears to have been cut short in the middle of a packet.");
    EXPECT_EQ(selected_number(), 1u);
}

// What each decode of a UDP payload on port 7 saw of its frame's first-decode flag.
std::vector<std::pair<uint32_t, int>> visited_at_decode;
void record_visited(const uint8_t *, int, frame_data *fd, proto_node *)
{
    visited_at_decode.push_back({fd->number, frame_visited(fd)});
}

// A re-filter decodes every frame as for the first time, in frame order: decoders that keep what a
// first decode found start again from their init routines.
TEST_F(FileTest, RefilterDecodesEveryFrameAsForTheFirstTime)
{
    using namespace frame_builder;
    std::vector<test_record> records;
    for (uint32_t i = 0; i < 3; i++)
        records.push_back(
            {1000 + i,
             0,
             ethernet({0, 1, 2, 3, 4, 5},
                      {0, 1, 2, 3, 4, 6},
                      0x0800,
                      ipv4_packet(ipv4{10, 0, 0, 1},
                                  ipv4{10, 0, 0, 2},
                                  17,
                                  udp_datagram(ipv4{10, 0, 0, 1}, ipv4{10, 0, 0, 2}, 40000, 7, bytes{1, 2})))});
    std::string path = capture("udp.pcap", records);
    dispatch_table_add("udp.port", 7, record_visited);
    ASSERT_EQ(open_and_read(path), 0);
    visited_at_decode.clear();
    ASSERT_TRUE(file_set_display_filter(&cf, g_strdup("udp")));
    std::vector<std::pair<uint32_t, int>> first_decodes;
    for (const auto &decode : visited_at_decode)
        if (!decode.second)
            first_decodes.push_back(decode);
    EXPECT_EQ(first_decodes, (std::vector<std::pair<uint32_t, int>>{{1, FALSE}, {2, FALSE}, {3, FALSE}}));
}

}  // namespace
