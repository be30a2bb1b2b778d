// Tree records are reused from one tree to the next: reused records start clean, released ones stay off limits.
#include <gtest/gtest.h>

#include "frame-bytes.h"
#include "packet.h"
#include "proto.h"

namespace {

int proto_pool = -1, hf_pool_value = -1, hf_pool_text = -1, ett_pool = 0;

void register_pool_protocol()
{
    static field_reg fields[] = {
        {&hf_pool_value, {"Value", "pooltest.value", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_pool_text, {"Text", "pooltest.text", FT_STRING, DISPLAY_NONE, nullptr, 0, ""}},
    };
    proto_pool = proto_declare_protocol("Pool Test", "pooltest");
    proto_declare_fields(proto_pool, fields, 2);
    int *const subtrees[] = {&ett_pool};
    proto_declare_subtrees(subtrees, 1);
}

class TreeRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        proto_setup_with(register_pool_protocol, nullptr);
        proto_labels_wanted = TRUE;
    }
};

TEST_F(TreeRecords, ReusedRecordsStartClean)
{
    for (int round = 0; round < 50; round++) {
        proto_node *tree = proto_tree_new();
        proto_node *top = proto_item_make_subtree(proto_tree_add_text(tree, 0, 4, "Top %d", round), ett_pool);
        for (int i = 0; i < 20 + round; i++)
            proto_tree_add_item(top, hf_pool_value, 0, 2, static_cast<uint32_t>(round * 100 + i));
        proto_tree_add_item(top, hf_pool_text, 0, 0, "text");
        // Children keep their order, the parent links are right, nothing is left from the last tree.
        ASSERT_EQ(g_node_n_children(tree), 1u);
        ASSERT_EQ(g_node_n_children(top), static_cast<guint>(21 + round));
        int i = 0;
        for (proto_node *child = top->children; child; child = child->next, i++) {
            EXPECT_EQ(child->parent, top);
            EXPECT_EQ(child->children, nullptr);
            const field_info *fi = proto_item_info(child);
            if (i < 20 + round) {
                EXPECT_EQ(fi->value.uinteger, static_cast<uint32_t>(round * 100 + i));
                EXPECT_EQ(fi->subtree, 0);
                EXPECT_EQ(fi->label, nullptr);
            } else {
                EXPECT_STREQ(fi->value.string, "text");
            }
            if (child->next) {
                EXPECT_EQ(child->next->prev, child);
            }
        }
        EXPECT_EQ(g_node_last_child(top),
                  top->children ? g_node_nth_child(top, static_cast<guint>(20 + round)) : nullptr);
        proto_tree_release(tree);
    }
}

#ifdef __SANITIZE_ADDRESS__
TEST_F(TreeRecords, ReleasedItemsCannotBeRead)
{
    proto_node *tree = proto_tree_new();
    proto_node *item = proto_tree_add_item(tree, hf_pool_value, 0, 2, 7u);
    proto_tree_release(tree);
    EXPECT_DEATH(
        {
            volatile int start = proto_item_info(item)->start;
            (void)start;
        },
        "use-after-poison");
}
#endif

}  // namespace
