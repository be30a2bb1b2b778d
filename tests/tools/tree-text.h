// Test helpers: a protocol tree as printed text, and frames decoded from bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "packet.h"
#include "proto.h"
#include "test-frame.h"

// Every visible item, fully expanded, one line per item indented by four blanks per level, as
// printing writes it: the item's label, or the one made from its field and value.
inline void tree_text_append(proto_node *node, int level, std::string &out)
{
    for (proto_node *child = node->children; child; child = child->next) {
        const field_info *fi = proto_item_info(child);
        if (!fi->visible)
            continue;
        char label[ITEM_LABEL_LENGTH];
        if (fi->label)
            std::strcpy(label, fi->label);
        else
            proto_item_label_text(fi, label);
        out.append(static_cast<size_t>(level > 10 ? 40 : level * 4), ' ');
        out += label;
        out += '\n';
        tree_text_append(child, level + 1, out);
    }
}

inline std::string tree_text(proto_node *tree)
{
    std::string out;
    if (tree)
        tree_text_append(tree, 0, out);
    return out;
}

// Decodes the bytes with a labelled tree and returns its printed text.
inline std::string decode_to_text(const std::vector<uint8_t> &bytes, int encapsulation)
{
    frame_data fd = test_frame(bytes.size(), encapsulation);
    proto_labels_wanted = 1;
    proto_node *tree = proto_tree_new();
    packet_decode_frame(bytes.data(), &fd, tree);
    std::string text = tree_text(tree);
    proto_tree_release(tree);
    return text;
}
