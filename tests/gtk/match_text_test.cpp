// The filter text Match Selected builds for the field types without a decoder in the sample capture.
#include <gtest/gtest.h>

#include <string>

#include "proto.h"
#include "view.h"

namespace {

struct text_case {
    int type;
    int display;
    uint32_t value;  // the integer value, for integer types
    int start;
    int length;
    const char *text;
};

TEST(MatchText, IntegersAndByteComparisons)
{
    // Bytes 20..25 of a made-up frame; the byte at 23 is 06.
    uint8_t frame[26] = {};
    frame[22] = 0x0a;
    frame[23] = 0x06;
    frame[24] = 0x1b;
    frame[25] = 0x2c;
    const text_case cases[] = {
        {FT_UINT8, DISPLAY_HEX, 0x5, 0, 1, "x.f == 0x05"},
        {FT_UINT16, DISPLAY_HEX, 0x50, 0, 2, "x.f == 0x0050"},
        {FT_UINT24, DISPLAY_HEX, 0xabc, 0, 3, "x.f == 0x000abc"},
        {FT_UINT32, DISPLAY_HEX, 0xabc, 0, 4, "x.f == 0x00000abc"},
        {FT_UINT32, 4, 7, 0, 4, "x.f == 7"},
        {FT_INT16, DISPLAY_DECIMAL, static_cast<uint32_t>(-3), 0, 2, "x.f == -3"},
        // A signed field shown in hex: its bits, as wide as its type.
        {FT_INT8, DISPLAY_HEX, static_cast<uint32_t>(-1), 0, 1, "x.f == 0xff"},
        {FT_IPXNET, DISPLAY_NONE, 0x1234, 0, 4, "x.f == 0x00001234"},
        {FT_BYTES, DISPLAY_NONE, 0, 23, 1, "frame[23] == 0x06"},
        {FT_STRING, DISPLAY_NONE, 0, 23, 3, "frame[23] == 06:1b:2c"},
        {FT_NONE, DISPLAY_NONE, 0, 22, 0, "frame[22] == "},
        // Bytes past the frame's captured end give no text, never a read beyond it.
        {FT_BYTES, DISPLAY_NONE, 0, 24, 3, ""},
        {FT_BYTES, DISPLAY_NONE, 0, 27, 0, ""},
        {FT_BYTES, DISPLAY_NONE, 0, -1, 2, ""},
    };
    for (const text_case &c : cases) {
        SCOPED_TRACE(c.text);
        hfinfo info = {"Field", "x.f", c.type, c.display, nullptr, 0, ""};
        field_info field = {};
        field.hfinfo = &info;
        field.start = c.start;
        field.length = c.length;
        field.value.uinteger = c.value;
        EXPECT_EQ(match_selected_filter_text(&field, frame, sizeof frame), c.text);
    }
}

TEST(MatchText, RegistryFaultsAreFatal)
{
    hfinfo info = {"Field", "x.f", FT_UINT16, 5, nullptr, 0, ""};
    field_info field = {};
    field.hfinfo = &info;
    uint8_t frame[2] = {};
    EXPECT_DEATH(match_selected_filter_text(&field, frame, 2), "should not be reached");
    field.hfinfo = nullptr;
    EXPECT_DEATH(match_selected_filter_text(&field, frame, 2), "assertion failed: \\(hfinfo\\)");
}

TEST(ViewStyles, StylesOutsideTheirRangeAreFatal)
{
    EXPECT_DEATH(tree_view_set_line_style(nullptr, 4),
                 "assertion failed: \\(style >= GTK_CTREE_LINES_NONE && style <= GTK_CTREE_LINES_TABBED\\)");
    EXPECT_DEATH(tree_view_set_expander_style(nullptr, -1),
                 "assertion failed: \\(style >= GTK_CTREE_EXPANDER_NONE && style <= GTK_CTREE_EXPANDER_CIRCULAR\\)");
}

}  // namespace
