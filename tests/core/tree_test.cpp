// The protocol tree: stored values, generated and given labels, visibility, bounds and searches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame-bytes.h"
#include "packet.h"
#include "proto.h"
#include "resolv.h"
#include "tree-text.h"

namespace {

enum {
    F_U8_HEX,
    F_U8_TABLE_HEX,
    F_U16_HEX,
    F_U24_HEX,
    F_U32_HEX,
    F_U32_DEC,
    F_U8_DISPLAY4,
    F_U8_TABLE_DEC,
    F_I8,
    F_I32,
    F_I16_HEX,
    F_I8_TABLE,
    F_PRECEDENCE,
    F_U16_MASKED,
    F_BOOL8,
    F_BOOL_TEXTS,
    F_BOOL_PLAIN,
    F_DOUBLE,
    F_ABS,
    F_REL,
    F_STRING,
    F_ETHER,
    F_BYTES,
    F_IPV4,
    F_IPV6,
    F_IPXNET,
    F_NONE,
    F_TEXT,
    F_COUNT
};

int gamma_proto, other_proto;
int hf[F_COUNT];
int hf_other_field;
int ett_gamma;

const value_name ten_names[] = {{10, "Ten"}, {0xFF, "All"}, {0, nullptr}};
const value_name signed_names[] = {{static_cast<uint32_t>(-2), "Minus two"}, {0, nullptr}};
const bool_text_pair on_off = {"On", "Off"};

field_reg gamma_fields[] = {
    {&hf[F_U8_HEX], {"Name", "gamma.u8hex", FT_UINT8, DISPLAY_HEX, nullptr, 0, ""}},
    {&hf[F_U8_TABLE_HEX], {"Name", "gamma.u8tablehex", FT_UINT8, DISPLAY_HEX, ten_names, 0, ""}},
    {&hf[F_U16_HEX], {"Word", "gamma.u16hex", FT_UINT16, DISPLAY_HEX, nullptr, 0, ""}},
    {&hf[F_U24_HEX], {"Triple", "gamma.u24hex", FT_UINT24, DISPLAY_HEX, nullptr, 0, ""}},
    {&hf[F_U32_HEX], {"Long", "gamma.u32hex", FT_UINT32, DISPLAY_HEX, nullptr, 0, ""}},
    {&hf[F_U32_DEC], {"Count", "gamma.u32", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, ""}},
    {&hf[F_U8_DISPLAY4], {"Four", "gamma.four", FT_UINT8, 4, nullptr, 0, ""}},
    {&hf[F_U8_TABLE_DEC], {"Kind", "gamma.kind", FT_UINT8, DISPLAY_DECIMAL, ten_names, 0, ""}},
    {&hf[F_I8], {"Signed", "gamma.i8", FT_INT8, DISPLAY_DECIMAL, nullptr, 0, ""}},
    {&hf[F_I32], {"Offset", "gamma.i32", FT_INT32, DISPLAY_DECIMAL, nullptr, 0, ""}},
    {&hf[F_I16_HEX], {"Delta", "gamma.i16hex", FT_INT16, DISPLAY_HEX, nullptr, 0, ""}},
    {&hf[F_I8_TABLE], {"Step", "gamma.step", FT_INT8, DISPLAY_DECIMAL, signed_names, 0, ""}},
    {&hf[F_PRECEDENCE], {"Precedence", "gamma.prec", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0xE0, ""}},
    {&hf[F_U16_MASKED], {"Low", "gamma.low", FT_UINT16, DISPLAY_HEX, nullptr, 0x0FFF, ""}},
    {&hf[F_BOOL8], {"Name", "gamma.bool8", FT_BOOLEAN, 8, nullptr, 0x02, ""}},
    {&hf[F_BOOL_TEXTS], {"Switch", "gamma.switch", FT_BOOLEAN, 8, &on_off, 0x08, ""}},
    {&hf[F_BOOL_PLAIN], {"Plain", "gamma.plain", FT_BOOLEAN, 0, nullptr, 0, ""}},
    {&hf[F_DOUBLE], {"Ratio", "gamma.ratio", FT_DOUBLE, DISPLAY_NONE, nullptr, 0, ""}},
    {&hf[F_ABS], {"When", "gamma.when", FT_ABSOLUTE_TIME, DISPLAY_NONE, nullptr, 0, ""}},
    {&hf[F_REL], {"Delay", "gamma.delay", FT_RELATIVE_TIME, DISPLAY_NONE, nullptr, 0, ""}},
    {&hf[F_STRING], {"Host", "gamma.host", FT_STRING, DISPLAY_NONE, nullptr, 0, ""}},
    {&hf[F_ETHER], {"Station", "gamma.station", FT_ETHER, DISPLAY_NONE, nullptr, 0, ""}},
    {&hf[F_BYTES], {"Key", "gamma.key", FT_BYTES, DISPLAY_NONE, nullptr, 0, ""}},
    {&hf[F_IPV4], {"Name", "gamma.addr", FT_IPv4, DISPLAY_NONE, nullptr, 0, ""}},
    {&hf[F_IPV6], {"Address", "gamma.addr6", FT_IPv6, DISPLAY_NONE, nullptr, 0, ""}},
    {&hf[F_IPXNET], {"Network", "gamma.net", FT_IPXNET, DISPLAY_NONE, nullptr, 0, ""}},
    {&hf[F_NONE], {"Options", "gamma.options", FT_NONE, DISPLAY_NONE, nullptr, 0, ""}},
    {&hf[F_TEXT], {"Remark", "gamma.remark", FT_TEXT_ONLY, DISPLAY_NONE, nullptr, 0, ""}},
};

field_reg other_fields[] = {
    {&hf_other_field, {"Other", "other.field", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0, ""}},
};

void register_gamma()
{
    static int *subtrees[] = {&ett_gamma};
    gamma_proto = proto_declare_protocol("Gamma Protocol", "gamma");
    proto_declare_fields(gamma_proto, gamma_fields, array_length(gamma_fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
    other_proto = proto_declare_protocol("Other Protocol", "other");
    proto_declare_fields(other_proto, other_fields, array_length(other_fields));
}

class Tree : public ::testing::Test {
protected:
    void SetUp() override
    {
        proto_setup_with(register_gamma, nullptr);
        proto_labels_wanted = 1;
        name_resolution = 0;
        tree = proto_tree_new();
    }
    void TearDown() override
    {
        proto_tree_release(tree);
        frame_bytes_set_current(nullptr, 0);
        name_resolution = 1;
        proto_teardown();
    }
    static std::string label_of(proto_node *item)
    {
        char buf[ITEM_LABEL_LENGTH];
        proto_item_label_text(proto_item_info(item), buf);
        return buf;
    }
    proto_node *tree = nullptr;
};

const uint8_t mac[6] = {0x00, 0xA0, 0xC9, 0x14, 0xC8, 0x29};
const uint8_t key[3] = {0x01, 0x02, 0xFF};
const uint8_t addr4[4] = {0xC0, 0xA8, 0x00, 0x01};
const uint8_t addr6[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
const time_pair one_second = {1, 0};
const time_pair one_and_a_half = {1, 500000};

struct label_case {
    int field;
    proto_value value;
    int length;
    const char *label;
};

TEST_F(Tree, GeneratedLabelsForEveryTypeAndDisplay)
{
    uint32_t addr4_net;
    std::memcpy(&addr4_net, addr4, 4);
    const label_case cases[] = {
        {F_U8_HEX, proto_value_of(10), 1, "Name: 0x0a"},
        {F_U8_TABLE_HEX, proto_value_of(10), 1, "Name: Ten (0x0a)"},
        {F_U8_TABLE_HEX, proto_value_of(11), 1, "Name: Unknown (0x0b)"},
        {F_U16_HEX, proto_value_of(0xBEEF), 2, "Word: 0xbeef"},
        {F_U24_HEX, proto_value_of(0x1234), 3, "Triple: 0x001234"},
        {F_U32_HEX, proto_value_of(0xC0FFEE), 4, "Long: 0x00c0ffee"},
        {F_U32_DEC, proto_value_of(4000000000u), 4, "Count: 4000000000"},
        {F_U8_DISPLAY4, proto_value_of(7), 1, "Four: 7"},
        {F_U8_TABLE_DEC, proto_value_of(255), 1, "Kind: All (255)"},
        {F_I8, proto_value_of(0xFF), 1, "Signed: -1"},
        {F_I32, proto_value_of(-5), 4, "Offset: -5"},
        {F_I16_HEX, proto_value_of(-1), 2, "Delta: 0xffff"},
        {F_I8_TABLE, proto_value_of(-2), 1, "Step: Minus two (-2)"},
        {F_PRECEDENCE, proto_value_of(0xA0), 1, "101. .... = Precedence: 5"},
        {F_U16_MASKED, proto_value_of(0xA123), 2, ".... 0001 0010 0011 = Low: 0x0123"},
        {F_BOOL8, proto_value_of(0x02), 1, ".... ..1. = Name: True"},
        {F_BOOL8, proto_value_of(0xFD), 1, ".... ..0. = Name: False"},
        {F_BOOL_TEXTS, proto_value_of(0x0C), 1, ".... 1... = Switch: On"},
        {F_BOOL_TEXTS, proto_value_of(0x04), 1, ".... 0... = Switch: Off"},
        {F_BOOL_PLAIN, proto_value_of(3), 1, "Plain: True"},
        {F_DOUBLE, proto_value_of(1.5), 8, "Ratio: 1.5"},
        {F_ABS, proto_value_of(&one_second), 8, "When: Jan  1, 1970 00:00:01.0000"},
        {F_REL, proto_value_of(&one_and_a_half), 8, "Delay: 1.500000 seconds"},
        {F_STRING, proto_value_of("www"), 3, "Host: www"},
        {F_ETHER, proto_value_of(mac), 6, "Station: 00:a0:c9:14:c8:29 (00:a0:c9:14:c8:29)"},
        {F_BYTES, proto_value_of(key), 3, "Key: 0102FF"},
        {F_BYTES, proto_value_of(key), 0, "Key: "},
        {F_IPV4, proto_value_of(addr4), 4, "Name: 192.168.0.1 (192.168.0.1)"},
        {F_IPV4, proto_value_of(addr4_net), 4, "Name: 192.168.0.1 (192.168.0.1)"},
        {F_IPV6, proto_value_of(addr6), 16, "Address: 2001:db8::1 (2001:db8::1)"},
        {F_IPXNET, proto_value_of(0x1234), 4, "Network: 0x00001234 (00001234)"},
        {F_NONE, proto_value_of(nullptr), 4, "Options"},
        {F_TEXT, proto_value_of(nullptr), 4, "Remark"},
    };
    for (const auto &c : cases) {
        proto_node *item = proto_tree_add_value(tree, hf[c.field], 0, c.length, c.value, FALSE);
        EXPECT_EQ(label_of(item), c.label) << proto_field_abbrev(hf[c.field]);
        EXPECT_EQ(proto_item_info(item)->label, nullptr);
        EXPECT_TRUE(proto_item_info(item)->visible);
    }
}

TEST_F(Tree, IntegersAreMaskedAndShifted)
{
    EXPECT_EQ(proto_item_info(proto_tree_add_item(tree, hf[F_U16_MASKED], 0, 2, 0xA123))->value.uinteger, 0x123u);
    EXPECT_EQ(proto_item_info(proto_tree_add_item(tree, hf[F_BOOL_TEXTS], 0, 1, 0x0C))->value.uinteger, 1u);
    EXPECT_EQ(proto_item_info(proto_tree_add_item(tree, hf[F_PRECEDENCE], 0, 1, uint8_t{0x1F}))->value.uinteger, 0u);
    EXPECT_EQ(proto_item_info(proto_tree_add_item(tree, hf[F_I8], 0, 1, 0x80))->value.sinteger, -128);
    ipv4_masked_addr a = proto_item_info(proto_tree_add_item(tree, hf[F_IPV4], 0, 4, addr4))->value.ipv4;
    EXPECT_EQ(a.address, 0xC0A80001u);
    EXPECT_EQ(a.netmask, 0xFFFFFFFFu);
}

TEST_F(Tree, NullTreeAddsNothing)
{
    EXPECT_EQ(proto_tree_add_item(nullptr, hf[F_U8_HEX], 0, 1, 1), nullptr);
    EXPECT_EQ(proto_tree_add_item(nullptr, hf[F_BYTES], 0, 1, nullptr), nullptr);
    EXPECT_EQ(proto_tree_add_hidden_item(nullptr, hf[F_U8_HEX], 0, 1, 1), nullptr);
    EXPECT_EQ(proto_tree_add_text(nullptr, 0, 1, "x"), nullptr);
    EXPECT_EQ(proto_tree_add_empty_text(nullptr, 0, 1), nullptr);
    EXPECT_EQ(proto_tree_add_protocol_labelled(nullptr, gamma_proto, 0, 1, "x"), nullptr);
    EXPECT_EQ(proto_tree_add_uint_labelled(nullptr, hf[F_U8_HEX], 0, 1, 1, "x"), nullptr);
    EXPECT_EQ(proto_tree_add_bytes_labelled(nullptr, hf[F_BYTES], 0, 1, nullptr, "x"), nullptr);
    EXPECT_EQ(proto_item_make_subtree(nullptr, ett_gamma), nullptr);
    proto_item_set_label(nullptr, "x");
    proto_item_set_length(nullptr, 3);
}

TEST_F(Tree, LabelledAddsUseTheirFormat)
{
    proto_node *p = proto_tree_add_protocol_labelled(tree, gamma_proto, 0, 20, "Gamma, %d options", 3);
    proto_node *sub = proto_item_make_subtree(p, ett_gamma);
    proto_tree_add_uint_labelled(sub, hf[F_U32_DEC], 0, 4, 7, "Count is %u", 7u);
    proto_tree_add_int_labelled(sub, hf[F_I32], 4, 4, -3, "Offset is %d", -3);
    proto_tree_add_boolean_labelled(sub, hf[F_BOOL_TEXTS], 8, 1, 0x08, "Switch thrown");
    proto_tree_add_string_labelled(sub, hf[F_STRING], 9, 3, "abc", "Host %s", "abc");
    proto_tree_add_ipv4_labelled(sub, hf[F_IPV4], 12, 4, addr4, "To %s", "there");
    proto_tree_add_text(sub, 16, 4, "Free text %s", "here");
    EXPECT_EQ(tree_text(tree),
              "Gamma, 3 options\n"
              "    Count is 7\n"
              "    Offset is -3\n"
              "    Switch thrown\n"
              "    Host abc\n"
              "    To there\n"
              "    Free text here\n");
    EXPECT_EQ(proto_item_info(p)->subtree, ett_gamma);
    EXPECT_STREQ(proto_item_info(sub->children->next->next->next)->value.string, "abc");
}

TEST_F(Tree, LabelsAreCutTo239Characters)
{
    std::string long_text(300, 'z');
    proto_node *item = proto_tree_add_text(tree, 0, 1, "%s", long_text.c_str());
    EXPECT_EQ(std::string(proto_item_info(item)->label), std::string(239, 'z'));
}

TEST_F(Tree, WithoutLabelsItemsAreInvisibleButFound)
{
    proto_labels_wanted = 0;
    proto_node *p = proto_tree_add_protocol_labelled(tree, gamma_proto, 0, 4, "Gamma");
    proto_node *text = proto_tree_add_text(p, 0, 1, "free");
    proto_tree_add_item(proto_item_make_subtree(p, ett_gamma), hf[F_U8_HEX], 0, 1, 1);
    EXPECT_FALSE(proto_item_info(text)->visible);
    EXPECT_EQ(proto_item_info(text)->label, nullptr);
    EXPECT_EQ(proto_item_info(p)->label, nullptr);
    EXPECT_TRUE(proto_tree_has_field(tree, hf[F_U8_HEX]));
    EXPECT_TRUE(proto_tree_has_field(tree, gamma_proto));
    EXPECT_EQ(tree_text(tree), "");

    // A label set afterwards is kept, but does not make the item visible.
    proto_item_set_label(text, "later %d", 1);
    EXPECT_STREQ(proto_item_info(text)->label, "later 1");
    EXPECT_FALSE(proto_item_info(text)->visible);
}

TEST_F(Tree, HiddenItemsAreNeverShown)
{
    proto_node *p = proto_tree_add_protocol_labelled(tree, gamma_proto, 0, 4, "Gamma");
    proto_node *sub = proto_item_make_subtree(p, ett_gamma);
    proto_tree_add_hidden_item(sub, hf[F_U8_HEX], 0, 1, 1);
    EXPECT_TRUE(proto_tree_has_field(tree, hf[F_U8_HEX]));
    EXPECT_EQ(tree_text(tree), "Gamma\n");
}

TEST_F(Tree, SetLabelReplacesAndEmptyTextGetsOne)
{
    proto_node *item = proto_tree_add_text(tree, 0, 1, "first");
    proto_item_set_label(item, "second %s", "label");
    proto_node *empty = proto_tree_add_empty_text(tree, 1, 1);
    EXPECT_EQ(proto_item_info(empty)->label, nullptr);
    EXPECT_EQ(label_of(empty), "Text");  // no label yet: the field's name, not a fatal error
    proto_item_set_label(empty, "filled in");
    EXPECT_EQ(tree_text(tree), "second label\nfilled in\n");
}

TEST_F(Tree, SetLengthFixesAProtocolItem)
{
    proto_node *p = proto_tree_add_item(tree, gamma_proto, 0, 0);
    proto_item_set_length(p, 20);
    EXPECT_EQ(proto_item_info(p)->length, 20);
}

TEST_F(Tree, FieldsFoundOnlyUnderTheirOwnProtocol)
{
    proto_node *other = proto_item_make_subtree(proto_tree_add_item(tree, other_proto, 0, 4), ett_gamma);
    proto_tree_add_item(other, hf[F_U8_HEX], 0, 1, 1);
    proto_tree_add_item(other, hf_other_field, 1, 1, 2);
    EXPECT_FALSE(proto_tree_has_field(tree, hf[F_U8_HEX]));
    EXPECT_FALSE(proto_tree_has_field(tree, gamma_proto));
    EXPECT_TRUE(proto_tree_has_field(tree, hf_other_field));
    EXPECT_TRUE(proto_tree_has_field(tree, other_proto));
}

int count_until_second(proto_node *node, void *data)
{
    auto *seen = static_cast<std::vector<std::string> *>(data);
    const field_info *fi = proto_item_info(node);
    seen->push_back(fi ? fi->hfinfo->abbrev : "root");
    return seen->size() == 2;
}

TEST_F(Tree, EachProtocolItemStopsAtTrue)
{
    proto_tree_add_item(tree, gamma_proto, 0, 1);
    proto_tree_add_item(tree, other_proto, 1, 1);
    std::vector<std::string> seen;
    proto_tree_each_protocol_item(tree, count_until_second, &seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"root", "gamma"}));
}

void record_item(proto_node *node, proto_walk_state *state)
{
    static_cast<std::vector<std::string> *>(state->data)->push_back(proto_item_info(node)->label);
}

TEST_F(Tree, SubtreeWalkIsInOrder)
{
    proto_node *a = proto_item_make_subtree(proto_tree_add_text(tree, 0, 1, "a"), ett_gamma);
    proto_node *b = proto_item_make_subtree(proto_tree_add_text(a, 0, 1, "b"), ett_gamma);
    proto_tree_add_text(b, 0, 1, "d");
    proto_tree_add_text(a, 0, 1, "c");
    proto_tree_add_text(a, 0, 1, "e");
    std::vector<std::string> seen;
    proto_walk_state state = {record_item, &seen};
    EXPECT_FALSE(proto_subtree_walk_cb(a, &state));
    EXPECT_EQ(seen, (std::vector<std::string>{"d", "b", "a", "c", "e"}));
}

TEST_F(Tree, ItemsAndCopiesStopAtTheCapturedBytes)
{
    const uint8_t frame[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    frame_bytes_set_current(frame, 6);
    proto_node *bytes = proto_tree_add_item(tree, hf[F_BYTES], 4, 10, frame + 4);
    EXPECT_EQ(proto_item_info(bytes)->length, 2);
    EXPECT_EQ(label_of(bytes), "Key: 6566");
    proto_node *beyond = proto_tree_add_item(tree, hf[F_BYTES], 8, 4, frame + 6);
    EXPECT_EQ(proto_item_info(beyond)->length, 0);

    // A string in the frame ends at the item's end, and at the capture's end.
    proto_node *s = proto_tree_add_item(tree, hf[F_STRING], 0, 3, frame);
    EXPECT_STREQ(proto_item_info(s)->value.string, "abc");
    proto_node *tail = proto_tree_add_item(tree, hf[F_STRING], 3, 50, frame + 3);
    EXPECT_STREQ(proto_item_info(tail)->value.string, "def");
    proto_node *labelled = proto_tree_add_string_labelled(
        tree, hf[F_STRING], 5, 9, reinterpret_cast<const char *>(frame + 5), "%s", "tail");
    EXPECT_STREQ(proto_item_info(labelled)->value.string, "f");

    // An address that runs off the end was not captured: no item holds made-up zeros.
    EXPECT_EQ(proto_tree_add_item(tree, hf[F_ETHER], 3, 6, frame + 3), nullptr);
    EXPECT_EQ(proto_tree_add_item(tree, hf[F_IPV4], 3, 4, frame + 3), nullptr);
    EXPECT_EQ(proto_tree_add_ether_labelled(tree, hf[F_ETHER], 3, 6, frame + 3, "x"), nullptr);
    EXPECT_STREQ(packet_ether_text(frame + 3), PACKET_NOT_CAPTURED_TEXT);
    EXPECT_STREQ(packet_ipv4_text(frame + 3), PACKET_NOT_CAPTURED_TEXT);
    EXPECT_NE(proto_tree_add_item(tree, hf[F_IPV4], 2, 4, frame + 2), nullptr);

    // A decoder's own text is not bounded by the frame.
    proto_node *own = proto_tree_add_item(tree, hf[F_STRING], 0, 2, "expanded name");
    EXPECT_STREQ(proto_item_info(own)->value.string, "expanded name");
}

// A pointer from a bounded read that did not fit is null: it must never end the program.
TEST_F(Tree, NullPointersAddNothingAndTextsSayNotCaptured)
{
    const std::vector<std::pair<int, int>> pointer_fields = {
        {hf[F_ETHER], 6}, {hf[F_BYTES], 3}, {hf[F_IPV4], 4}, {hf[F_IPV6], 16}, {hf[F_ABS], 8}, {hf[F_REL], 8}};
    for (auto [field, length] : pointer_fields) {
        EXPECT_EQ(proto_tree_add_item(tree, field, 0, length, nullptr), nullptr) << proto_field_abbrev(field);
        EXPECT_EQ(proto_tree_add_hidden_item(tree, field, 0, length, nullptr), nullptr) << proto_field_abbrev(field);
    }
    const uint8_t *none = nullptr;
    EXPECT_EQ(proto_tree_add_ipv4_labelled(tree, hf[F_IPV4], 0, 4, none, "x"), nullptr);
    EXPECT_EQ(proto_tree_add_ipv6_labelled(tree, hf[F_IPV6], 0, 16, none, "x"), nullptr);
    EXPECT_EQ(proto_tree_add_bytes_labelled(tree, hf[F_BYTES], 0, 2, none, "x"), nullptr);
    EXPECT_EQ(proto_tree_add_time_labelled(tree, hf[F_ABS], 0, 8, nullptr, "x"), nullptr);
    EXPECT_EQ(tree->children, nullptr);
    // An IPv4 address given as a number is a value, 0.0.0.0 included.
    EXPECT_NE(proto_tree_add_item(tree, hf[F_IPV4], 0, 4, 0u), nullptr);
    EXPECT_STREQ(packet_ether_text(nullptr), PACKET_NOT_CAPTURED_TEXT);
    EXPECT_STREQ(packet_ipv4_text(nullptr), PACKET_NOT_CAPTURED_TEXT);
    EXPECT_STREQ(packet_ipv6_text(nullptr), PACKET_NOT_CAPTURED_TEXT);
    EXPECT_STREQ(packet_bytes_text(nullptr, 4), "");
    EXPECT_STREQ(packet_escaped_text(nullptr, 4), "");
}

// Control bytes from a packet never reach a label: they are shown as escapes.
TEST_F(Tree, LabelsEscapeControlBytes)
{
    const char text[] = "GET /\r\n\x1b[2J";
    proto_node *generated = proto_tree_add_item(tree, hf[F_STRING], 0, 12, text);
    EXPECT_EQ(label_of(generated), "Host: GET /\\r\\n\\033[2J");
    EXPECT_STREQ(proto_item_info(generated)->value.string, text);  // filters still see the bytes
    proto_node *given = proto_tree_add_text(tree, 0, 5, "Line: %s", "a\tb\x7f");
    EXPECT_STREQ(proto_item_info(given)->label, "Line: a\\tb\\177");
}

TEST_F(Tree, ReleasingOnlyTheRoot)
{
    proto_node *root = proto_tree_new();
    proto_tree_release(root);
    proto_tree_release(nullptr);
}

struct fatal_case {
    const char *what;
    void (*add)(proto_node *tree);
    const char *message;
};

void PrintTo(const fatal_case &c, std::ostream *os)
{
    *os << c.what;
}

class TreeDeathTest : public Tree, public ::testing::WithParamInterface<fatal_case> {};

TEST_P(TreeDeathTest, ProgrammingErrorsAreFatal)
{
    EXPECT_DEATH(GetParam().add(tree), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Tree, TreeDeathTest,
    ::testing::Values(
        fatal_case{"ProtocolLabelledOnField",
                   [](proto_node *t) { proto_tree_add_protocol_labelled(t, hf[F_U8_HEX], 0, 1, "x"); },
                   "file tree\\.cpp: line [0-9]+: assertion failed: \\(hfinfo->type == FT_NONE\\)"},
        fatal_case{"BytesLabelledOnString",
                   [](proto_node *t) { proto_tree_add_bytes_labelled(t, hf[F_STRING], 0, 1, key, "x"); },
                   "assertion failed: \\(hfinfo->type == FT_BYTES\\)"},
        fatal_case{"TimeLabelledOnDouble",
                   [](proto_node *t) { proto_tree_add_time_labelled(t, hf[F_DOUBLE], 0, 1, &one_second, "x"); },
                   "assertion failed: \\(hfinfo->type == FT_ABSOLUTE_TIME \\|\\| hfinfo->type == FT_RELATIVE_TIME\\)"},
        fatal_case{"Ipv4LabelledOnIpv6",
                   [](proto_node *t) { proto_tree_add_ipv4_labelled(t, hf[F_IPV6], 0, 4, addr4, "x"); },
                   "assertion failed: \\(hfinfo->type == FT_IPv4\\)"},
        fatal_case{"UintLabelledOnSigned",
                   [](proto_node *t) { proto_tree_add_uint_labelled(t, hf[F_I8], 0, 1, 1, "x"); },
                   "file tree\\.cpp: line [0-9]+: should not be reached"},
        fatal_case{"IntLabelledOnUnsigned",
                   [](proto_node *t) { proto_tree_add_int_labelled(t, hf[F_U8_HEX], 0, 1, 1, "x"); },
                   "should not be reached"},
        fatal_case{"BooleanLabelledOnUint",
                   [](proto_node *t) { proto_tree_add_boolean_labelled(t, hf[F_U8_HEX], 0, 1, 1, "x"); },
                   "assertion failed: \\(hfinfo->type == FT_BOOLEAN\\)"},
        fatal_case{"PointerForInteger",
                   [](proto_node *t) { proto_tree_add_item(t, hf[F_U8_HEX], 0, 1, key); },
                   "assertion failed: \\(value is an integer\\)"},
        fatal_case{"SubtreeIdOutOfRange",
                   [](proto_node *t) { proto_item_make_subtree(proto_tree_add_text(t, 0, 1, "x"), num_tree_types); },
                   "assertion failed: \\(idx >= 0 && idx < num_tree_types\\)"},
        fatal_case{"UnknownFieldId",
                   [](proto_node *t) { proto_tree_add_item(t, proto_field_count(), 0, 1, 1); },
                   "assertion failed: \\(hfindex >= 0 && hfindex < gpa_hfinfo->len\\)"},
        fatal_case{"NullCallback",
                   [](proto_node *t) { proto_tree_each_protocol_item(t, nullptr, nullptr); },
                   "assertion failed: \\(callback != NULL\\)"}),
    [](const ::testing::TestParamInfo<fatal_case> &info) { return info.param.what; });

}  // namespace
