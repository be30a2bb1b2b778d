// The printing tests' protocol, tree and files.
#include "print-fixture.h"

#include <glib.h>

#include <cstdio>

#include "column.h"
#include "frame-bytes.h"

print_fixture_ids pfx;

namespace {

field_reg test_fields[] = {
    {&pfx.hf_flags, {"Flags", "tproto.flags", FT_UINT8, DISPLAY_HEX, nullptr, 0, ""}},
    {&pfx.hf_name, {"Name", "tproto.name", FT_STRING, DISPLAY_NONE, nullptr, 0, ""}},
    {&pfx.hf_hidden, {"Hidden", "tproto.hidden", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0, ""}},
};

void register_all()
{
    register_frame();
    register_data();
    pfx.proto_test = proto_declare_protocol("Test Protocol", "tproto");
    proto_declare_fields(pfx.proto_test, test_fields, array_length(test_fields));
    int *const subtrees[] = {&pfx.ett_outer, &pfx.ett_inner};
    proto_declare_subtrees(subtrees, 2);
}

}  // namespace

void print_fixture_setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    proto_setup_with(register_all, nullptr);
}

std::vector<uint8_t> counting_bytes(size_t length)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; i++)
        bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

proto_node *print_fixture_tree(const uint8_t *bytes, frame_data *fd)
{
    proto_labels_wanted = TRUE;
    proto_node *root = proto_tree_new();
    dstate.captured_length = 8;
    dstate.wire_length = 8;
    frame_bytes_set_current(bytes, 8);
    proto_node *item = proto_tree_add_protocol_labelled(root, pfx.proto_test, 0, 4, "Test Protocol, label (paren)");
    proto_node *outer = proto_item_make_subtree(item, pfx.ett_outer);
    proto_tree_add_item(outer, pfx.hf_flags, 0, 1, 5u);
    proto_tree_add_hidden_item(outer, pfx.hf_hidden, 1, 1, 1u);
    proto_node *inner = proto_item_make_subtree(proto_tree_add_text(outer, 1, 2, "Inner"), pfx.ett_inner);
    proto_tree_add_text(inner, 2, 1, "Deep item");
    proto_tree_add_text(outer, 3, 1, "Last");
    dissect_data(bytes, 4, fd, root);
    frame_bytes_set_current(nullptr, 0);
    return root;
}
