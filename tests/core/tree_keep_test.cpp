// Trees built for filters alone: what they keep, where kept items go, protocols left out, and the
// fields that would be lost under them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "packet.h"
#include "proto.h"

namespace {

int proto_outer = -1, proto_inner = -1, proto_unrelated = -1;
int hf_outer_flags = -1, hf_outer_bit = -1, hf_outer_name = -1, hf_outer_bytes = -1;
int hf_inner_port = -1;
int hf_unrelated_value = -1;
int ett_outer = 0, ett_flags = 0;

void register_keep_protocols()
{
    static field_reg outer[] = {
        {&hf_outer_flags, {"Flags", "outer.flags", FT_UINT8, DISPLAY_HEX, nullptr, 0, ""}},
        {&hf_outer_bit, {"Bit", "outer.flags.bit", FT_BOOLEAN, 8, nullptr, 0x01, ""}},
        {&hf_outer_name, {"Name", "outer.name", FT_STRING, DISPLAY_NONE, nullptr, 0, ""}},
        {&hf_outer_bytes, {"Bytes", "outer.bytes", FT_BYTES, DISPLAY_NONE, nullptr, 0, ""}},
    };
    static field_reg inner[] = {{&hf_inner_port, {"Port", "inner.port", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, ""}}};
    static field_reg unrelated[] = {
        {&hf_unrelated_value, {"Value", "unrelated.value", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, ""}}};
    static int *subtrees[] = {&ett_outer, &ett_flags};
    proto_outer = proto_declare_protocol("Outer", "outer");
    proto_declare_fields(proto_outer, outer, array_length(outer));
    proto_inner = proto_declare_protocol("Inner", "inner");
    proto_declare_fields(proto_inner, inner, array_length(inner));
    proto_unrelated = proto_declare_protocol("Unrelated", "unrelated");
    proto_declare_fields(proto_unrelated, unrelated, array_length(unrelated));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

// The items of a tree, "abbrev" per item and "(" ")" around each item's children.
std::string shape(proto_node *node)
{
    std::string out;
    for (proto_node *child = node->children; child; child = child->next) {
        out += proto_item_info(child)->hfinfo->abbrev;
        if (child->children)
            out += "(" + shape(child) + ")";
        out += " ";
    }
    return out;
}

class KeptTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        proto_setup_with(register_keep_protocols, nullptr);
        proto_labels_wanted = FALSE;
        tree = proto_tree_new();
    }
    void TearDown() override
    {
        proto_tree_keep_only(nullptr);
        proto_tree_release(tree);
        proto_labels_wanted = TRUE;
        proto_teardown();
    }

    // What a decoder of the outer protocol adds, with an inner protocol nested under it (as an ICMP
    // error holds the header it quotes) and an unrelated protocol after it.
    void decode()
    {
        static const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        proto_node *item = proto_tree_add_item(tree, proto_outer, 0, 8);
        proto_node *outer = proto_item_make_subtree(item, ett_outer);
        proto_node *flags = proto_tree_add_uint_labelled(outer, hf_outer_flags, 0, 1, 1, "Flags: %d", 1);
        proto_item_set_label(flags, "Flags, relabelled");
        proto_node *flags_tree = proto_item_make_subtree(flags, ett_flags);
        proto_tree_add_item(flags_tree, hf_outer_bit, 0, 1, 1);
        proto_tree_add_item(outer, hf_outer_name, 1, 2, "ab");
        proto_node *kept_bytes = proto_tree_add_item(outer, hf_outer_bytes, 3, 2, bytes + 3);
        proto_item_set_length(kept_bytes, 1);
        proto_tree_add_text(outer, 5, 1, "A remark");
        proto_node *nested = proto_tree_add_item(outer, proto_inner, 5, 3);
        proto_tree_add_item(proto_item_make_subtree(nested, ett_outer), hf_inner_port, 5, 2, 80);
        proto_node *other = proto_tree_add_item(tree, proto_unrelated, 7, 1);
        proto_tree_add_item(proto_item_make_subtree(other, ett_outer), hf_unrelated_value, 7, 1, 9);
    }

    proto_field_set fields;
    proto_node *tree = nullptr;
};

TEST_F(KeptTree, EveryItemWithoutASet)
{
    decode();
    EXPECT_EQ(shape(tree),
              "outer(outer.flags(outer.flags.bit ) outer.name outer.bytes text inner(inner.port ) ) "
              "unrelated(unrelated.value ) ");
}

TEST_F(KeptTree, ItemsOfTheSetGoUnderTheNearestKeptItem)
{
    fields.add(hf_outer_bit);
    fields.add(hf_inner_port);
    proto_tree_keep_only(&fields);
    decode();
    // The flags item stood in for: its bit goes under the outer protocol; the nested protocol is kept
    // with its port, and the top-level items stay whatever they are.
    EXPECT_EQ(shape(tree), "outer(outer.flags.bit inner(inner.port ) ) unrelated ");
    EXPECT_FALSE(proto_tree_missed_fields());
    proto_node *bit = tree->children->children;
    EXPECT_EQ(proto_item_info(bit)->value.uinteger, 1u);
    EXPECT_EQ(proto_item_info(bit)->start, 0);
}

TEST_F(KeptTree, ProtocolsWithoutFieldsOfTheSetAreLeftOut)
{
    fields.add(hf_unrelated_value);
    proto_tree_keep_only(&fields, TRUE);
    decode();
    EXPECT_EQ(shape(tree), "unrelated(unrelated.value ) ");
    EXPECT_FALSE(proto_tree_missed_fields());
}

TEST_F(KeptTree, AFieldOfTheSetUnderAProtocolLeftOutIsMissed)
{
    fields.add(hf_inner_port);
    proto_tree_keep_only(&fields, TRUE);
    decode();
    // The outer protocol was left out, and the inner one nested in it with it.
    EXPECT_EQ(shape(tree), "");
    EXPECT_TRUE(proto_tree_missed_fields());
    // Kept whole protocols, as the frame is then decoded again, it is found.
    proto_tree_release(tree);
    tree = proto_tree_new();
    proto_tree_keep_only(&fields);
    decode();
    EXPECT_EQ(shape(tree), "outer(inner(inner.port ) ) unrelated ");
    EXPECT_FALSE(proto_tree_missed_fields());
}

// A decoder that decides by its own subtree what else it decodes, adding that at the top level (as a
// message carried in another's is shown beside it): left out, it still decodes as with a tree.
TEST_F(KeptTree, AProtocolLeftOutDecodesWhatItsOwnSubtreeDecides)
{
    fields.add(hf_unrelated_value);
    proto_tree_keep_only(&fields, TRUE);
    proto_node *outer = proto_item_make_subtree(proto_tree_add_item(tree, proto_outer, 0, 8), ett_outer);
    proto_tree_add_uint_labelled(outer, hf_outer_flags, 0, 1, 1, "Flags: %d", 1);
    if (outer) {
        proto_node *other = proto_tree_add_item(tree, proto_unrelated, 7, 1);
        proto_tree_add_item(proto_item_make_subtree(other, ett_outer), hf_unrelated_value, 7, 1, 9);
    }
    EXPECT_EQ(shape(tree), "unrelated(unrelated.value ) ");
    EXPECT_FALSE(proto_tree_missed_fields());
}

TEST_F(KeptTree, AFieldsProtocolIsInTheSetWithIt)
{
    fields.add(hf_outer_name);
    EXPECT_TRUE(fields.has(hf_outer_name));
    EXPECT_TRUE(fields.has(proto_outer));
    EXPECT_FALSE(fields.has(hf_outer_flags));
    EXPECT_FALSE(fields.has(-1));
    EXPECT_FALSE(fields.has(100000));
    fields.clear();
    EXPECT_FALSE(fields.has(hf_outer_name));
    EXPECT_FALSE(fields.has(proto_outer));
}

}  // namespace
