// The field registry: ids, bit shifts, queries, subtree ids, registration checks and the dump.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "packet.h"
#include "proto.h"
#include "stream-text.h"

namespace {

int proto_alpha, hf_alpha_flags, hf_alpha_nibble, hf_alpha_name, hf_alpha_mac, hf_alpha_blob, hf_alpha_note;
int ett_alpha_one, ett_alpha_two;

const value_name alpha_names[] = {{1, "one"}, {0, nullptr}};
const bool_text_pair alpha_flag_texts = {"On", "Off"};

field_reg alpha_fields[] = {
    {&hf_alpha_flags, {"Flags", "alpha.flags", FT_BOOLEAN, 8, &alpha_flag_texts, 0x08, ""}},
    {&hf_alpha_nibble, {"Nibble", "alpha.nibble", FT_UINT16, DISPLAY_HEX, alpha_names, 0x00F0, "high nibble"}},
    {&hf_alpha_name, {"Name", "alpha.name", FT_STRING, DISPLAY_NONE, nullptr, 0, ""}},
    {&hf_alpha_mac, {"MAC", "alpha.mac", FT_ETHER, DISPLAY_NONE, nullptr, 0, ""}},
    {&hf_alpha_blob, {"Blob", "alpha.blob", FT_BYTES, DISPLAY_NONE, nullptr, 0, ""}},
    {&hf_alpha_note, {"Note", "alpha.note", FT_TEXT_ONLY, DISPLAY_NONE, nullptr, 0, ""}},
};

void register_alpha()
{
    static int *subtrees[] = {&ett_alpha_one, &ett_alpha_two};
    proto_alpha = proto_declare_protocol("Alpha Protocol", "alpha");
    proto_declare_fields(proto_alpha, alpha_fields, array_length(alpha_fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

class FreshRegistry : public ::testing::Test {
protected:
    void SetUp() override { proto_setup_with(register_alpha, nullptr); }
    void TearDown() override { proto_teardown(); }
};

TEST_F(FreshRegistry, IdsAreDenseInRegistrationOrder)
{
    EXPECT_EQ(proto_alpha, 0);
    EXPECT_EQ(hf_alpha_flags, 1);
    EXPECT_EQ(hf_alpha_note, 6);
    EXPECT_EQ(proto_text_field_id, 7);
    EXPECT_EQ(proto_field_count(), 8);
    for (int id = 0; id < proto_field_count(); id++)
        EXPECT_EQ(proto_field_record(id)->id, id);
    EXPECT_EQ(proto_field_parent(hf_alpha_blob), proto_alpha);
    EXPECT_EQ(proto_field_parent(proto_alpha), -1);
}

TEST_F(FreshRegistry, BitShiftFromTheMask)
{
    EXPECT_EQ(proto_field_record(hf_alpha_nibble)->bitshift, 4);
    EXPECT_EQ(proto_field_record(hf_alpha_flags)->bitshift, 3);
    EXPECT_EQ(proto_field_record(hf_alpha_name)->bitshift, 0);
}

TEST_F(FreshRegistry, Queries)
{
    EXPECT_STREQ(proto_field_name(hf_alpha_nibble), "Nibble");
    EXPECT_STREQ(proto_field_abbrev(hf_alpha_nibble), "alpha.nibble");
    EXPECT_EQ(proto_field_type(hf_alpha_name), FT_STRING);
    EXPECT_TRUE(proto_field_is_protocol(proto_alpha));
    EXPECT_TRUE(proto_field_is_protocol(proto_text_field_id));
    EXPECT_FALSE(proto_field_is_protocol(hf_alpha_flags));

    const struct {
        int id;
        int width;
    } widths[] = {{hf_alpha_note, -1},
                  {hf_alpha_blob, 0},
                  {hf_alpha_mac, 6},
                  {hf_alpha_nibble, 2},
                  {hf_alpha_flags, 0},
                  {proto_alpha, 0}};
    for (const auto &w : widths)
        EXPECT_EQ(proto_field_width(w.id), w.width) << proto_field_abbrev(w.id);
}

TEST_F(FreshRegistry, UnregisteredIdsGiveSentinels)
{
    for (int id : {-1, proto_field_count(), 100000}) {
        EXPECT_EQ(proto_field_name(id), nullptr);
        EXPECT_EQ(proto_field_abbrev(id), nullptr);
        EXPECT_EQ(proto_field_type(id), -1);
        EXPECT_EQ(proto_field_parent(id), -2);
        EXPECT_FALSE(proto_field_is_protocol(id));
        EXPECT_EQ(proto_field_width(id), -1);
    }
}

TEST_F(FreshRegistry, SubtreeIdsStartAtOneAndAreCollapsed)
{
    EXPECT_EQ(ett_alpha_one, 1);
    EXPECT_EQ(ett_alpha_two, 2);
    EXPECT_EQ(num_tree_types, 3);
    for (int i = 0; i < num_tree_types; i++)
        EXPECT_EQ(subtree_expanded[i], 0);
}

TEST_F(FreshRegistry, BitWidths)
{
    EXPECT_EQ(proto_field_bit_width(proto_field_record(hf_alpha_flags)), 8);
    EXPECT_EQ(proto_field_bit_width(proto_field_record(hf_alpha_nibble)), 16);
    EXPECT_EQ(proto_field_bit_width(proto_field_record(hf_alpha_name)), 0);
}

TEST_F(FreshRegistry, DumpFormat)
{
    EXPECT_EQ(stream_text([](FILE *out) { proto_dump_registry(out); }),
              "P\tAlpha Protocol\talpha\n"
              "F\tFlags\talpha.flags\tFT_BOOLEAN\talpha\n"
              "F\tNibble\talpha.nibble\tFT_UINT16\talpha\n"
              "F\tName\talpha.name\tFT_STRING\talpha\n"
              "F\tMAC\talpha.mac\tFT_ETHER\talpha\n"
              "F\tBlob\talpha.blob\tFT_BYTES\talpha\n"
              "F\tNote\talpha.note\tFT_TEXT_ONLY\talpha\n"
              "P\tText\ttext\n");
}

TEST(TypeNames, EveryCodeAndUnknown)
{
    const char *names[] = {"FT_NONE",   "FT_BOOLEAN",       "FT_UINT8",         "FT_UINT16", "FT_UINT24",
                           "FT_UINT32", "FT_INT8",          "FT_INT16",         "FT_INT24",  "FT_INT32",
                           "FT_DOUBLE", "FT_ABSOLUTE_TIME", "FT_RELATIVE_TIME", "FT_STRING", "FT_ETHER",
                           "FT_BYTES",  "FT_IPv4",          "FT_IPv6",          "FT_IPXNET", "FT_TEXT_ONLY"};
    for (int t = 0; t < 20; t++)
        EXPECT_STREQ(proto_type_name(t), names[t]);
    EXPECT_STREQ(proto_type_name(20), "UNKNOWN");
    EXPECT_STREQ(proto_type_name(-1), "UNKNOWN");
}

// Registration of one bad record in a fresh registry, for the death tests.
hfinfo bad_record;
void register_bad()
{
    int proto = proto_declare_protocol("Bad", "bad");
    proto_register_field(&bad_record, proto);
}

struct bad_case {
    const char *what;
    hfinfo record;
    const char *message;  // a regular expression over the fatal log line
};

void PrintTo(const bad_case &c, std::ostream *os)
{
    *os << c.what;
}

class BadRegistration : public ::testing::TestWithParam<bad_case> {};

TEST_P(BadRegistration, StopsAtStartUp)
{
    bad_record = GetParam().record;
    EXPECT_DEATH(proto_setup_with(register_bad, nullptr), GetParam().message);
}

const value_name some_names[] = {{0, "zero"}, {0, nullptr}};

INSTANTIATE_TEST_SUITE_P(
    Registry, BadRegistration,
    ::testing::Values(
        bad_case{"StringWithValueTable",
                 {"S", "bad.s", FT_STRING, DISPLAY_NONE, some_names, 0, ""},
                 "file proto\\.cpp: line [0-9]+: assertion failed: \\(\\(hfinfo->strings == NULL\\) "
                 "\\|\\| \\( ?\\(hfinfo->type == FT_UINT8\\) \\|\\| \\(hfinfo->type == FT_UINT16\\) \\|\\| "
                 "\\(hfinfo->type == FT_UINT24\\) \\|\\| \\(hfinfo->type == FT_UINT32\\) \\|\\| "
                 "\\(hfinfo->type == FT_INT8\\) \\|\\| \\(hfinfo->type == FT_INT16\\) \\|\\| "
                 "\\(hfinfo->type == FT_INT24\\) \\|\\| \\(hfinfo->type == FT_INT32\\) \\|\\| "
                 "\\(hfinfo->type == FT_BOOLEAN\\) ?\\)\\)"},
        bad_case{"DisplayAboveFour",
                 {"D", "bad.d", FT_UINT8, 5, nullptr, 0, ""},
                 "file proto\\.cpp: line [0-9]+: assertion failed: \\(hfinfo->display >= DISPLAY_NONE && "
                 "hfinfo->display <= 4\\)"},
        bad_case{"SignedWithMask",
                 {"I", "bad.i", FT_INT16, DISPLAY_DECIMAL, nullptr, 0x0F00, ""},
                 "file proto\\.cpp: line [0-9]+: assertion failed: \\(!hfinfo->bitmask\\)"},
        bad_case{"MaskOnString",
                 {"M", "bad.m", FT_STRING, DISPLAY_NONE, nullptr, 0x01, ""},
                 "file proto\\.cpp: line [0-9]+: should not be reached"},
        bad_case{"MaskedBooleanWithoutWidth",
                 {"B", "bad.b", FT_BOOLEAN, 0, nullptr, 0x01, ""},
                 "file proto\\.cpp: line [0-9]+: assertion failed: \\(hfinfo->display > 0 && hfinfo->display <= "
                 "32\\)"},
        bad_case{"TypeOutOfRange",
                 {"T", "bad.t", 20, DISPLAY_NONE, nullptr, 0, ""},
                 "file proto\\.cpp: line [0-9]+: assertion failed: \\(hfinfo->type >= FT_NONE && hfinfo->type < "
                 "FT_NUM_TYPES\\)"}),
    [](const ::testing::TestParamInfo<bad_case> &info) { return info.param.what; });

TEST(RegistryDeathTest, AcceptsBooleanTexts)
{
    bad_record = {"Flag", "bad.flag", FT_BOOLEAN, 8, &alpha_flag_texts, 0x80, ""};
    proto_setup_with(register_bad, nullptr);
    EXPECT_EQ(proto_field_record(1)->bitshift, 7);
    proto_teardown();
}

TEST(RegistryDeathTest, RecordOfUnregisteredIdIsFatal)
{
    proto_setup_with(register_alpha, nullptr);
    EXPECT_DEATH(proto_field_record(proto_field_count()),
                 "file proto\\.cpp: line [0-9]+: assertion failed: \\(hfindex >= 0 && hfindex < gpa_hfinfo->len\\)");
    static const hfinfo masked_string = {"X", "x", FT_STRING, DISPLAY_NONE, nullptr, 0x01, ""};
    EXPECT_DEATH(proto_field_bit_width(&masked_string), "file proto\\.cpp: line [0-9]+: should not be reached");
    proto_teardown();
}

TEST(RegistryDeathTest, DumpOfFieldWithoutParentIsFatal)
{
    static hfinfo orphan = {"Orphan", "orphan", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0, ""};
    proto_setup_with([] { proto_register_field(&orphan, 42); }, nullptr);
    EXPECT_DEATH(proto_dump_registry(stdout), "file proto\\.cpp: line [0-9]+: assertion failed: \\(parent_hfinfo\\)");
    proto_teardown();
}

}  // namespace
