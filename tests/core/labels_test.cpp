// Every registered field can be labelled: bad display codes are caught at start-up, not when a
// user opens one particular packet.
#include <gtest/gtest.h>

#include <string>

#include "packet.h"
#include "proto.h"

namespace {

TEST(EveryField, MakesALabelWithItsName)
{
    packet_startup();
    proto_labels_wanted = 1;
    static const uint8_t zeros[16] = {};
    static const time_pair when = {0, 0};
    // The whole built-in registry, 132 protocol lines and 1,004 fields, ends with the "text" field.
    EXPECT_EQ(proto_text_field_id, 1135);
    ASSERT_GT(proto_field_count(), proto_text_field_id);
    proto_node *tree = proto_tree_new();
    for (int id = 0; id < proto_field_count(); id++) {
        const hfinfo *hf = proto_field_record(id);
        proto_value value;
        switch (hf->type) {
        case FT_DOUBLE:
            value = proto_value_of(1.0);
            break;
        case FT_ABSOLUTE_TIME:
        case FT_RELATIVE_TIME:
            value = proto_value_of(&when);
            break;
        case FT_STRING:
            value = proto_value_of("text");
            break;
        case FT_ETHER:
        case FT_BYTES:
        case FT_IPv4:
        case FT_IPv6:
            value = proto_value_of(zeros);
            break;
        case FT_NONE:
        case FT_TEXT_ONLY:
            value = proto_value_of(nullptr);
            break;
        default:
            value = proto_value_of(hf->bitmask ? hf->bitmask : 1u);
        }
        proto_node *item = proto_tree_add_value(tree, id, 0, 4, value, FALSE);
        char label[ITEM_LABEL_LENGTH];
        proto_item_label_text(proto_item_info(item), label);
        EXPECT_NE(std::string(label).find(hf->name), std::string::npos) << hf->abbrev << ": " << label;
    }
    proto_tree_release(tree);
    packet_shutdown();
}

}  // namespace
