// IGMP versions 1 and 2, with the DVMRP and PIM version 1 message types.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int IGMP_LENGTH = 8;

int proto_igmp = -1;
int hf_igmp_version = -1;
int hf_igmp_type = -1;
int hf_igmp_unused = -1;
int hf_igmp_checksum = -1;
int hf_igmp_group = -1;
int ett_igmp = 0;

const value_name igmp_type_names[] = {
    {1, "Router query"},
    {2, "Host response (v1)"},
    {3, "DVMRP"},
    {4, "PIM"},
    {6, "Host response (v2)"},
    {7, "Leave group (v2)"},
    {0, nullptr},
};

void dissect_igmp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, IGMP_LENGTH, fd, tree))
        return;
    // The check above holds the whole message: its reads cannot fail.
    frame_reader r(pd, offset, IGMP_LENGTH);
    uint8_t version_and_type = *r.u8();
    unsigned type = version_and_type & 0x0F;
    const char *type_text = packet_value_name_or(type, igmp_type_names, "Unknown IGMP");
    packet_column_set_text(fd, COLFMT_PROTOCOL, "IGMP");
    packet_column_set_text(fd, COLFMT_INFO, type_text);
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_igmp, offset, IGMP_LENGTH);
    proto_node *igmp_tree = proto_item_make_subtree(item, ett_igmp);
    proto_tree_add_item(igmp_tree, hf_igmp_version, offset, 1, version_and_type >> 4);
    proto_tree_add_uint_labelled(igmp_tree, hf_igmp_type, offset, 1, type, "Type: %u (%s)", type, type_text);
    uint8_t unused = *r.u8();
    proto_tree_add_uint_labelled(igmp_tree, hf_igmp_unused, r.last(), 1, unused, "Unused: 0x%02x", unused);
    field_add(igmp_tree, hf_igmp_checksum, r);
    field_add(igmp_tree, hf_igmp_group, r);
}

}  // namespace

void register_igmp()
{
    static field_reg fields[] = {
        {&hf_igmp_version, {"Version", "igmp.version", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_igmp_type, {"Type", "igmp.type", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_igmp_unused, {"Unused", "igmp.unused", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_igmp_checksum, {"Checksum", "igmp.checksum", FT_UINT16, DISPLAY_HEX}},
        {&hf_igmp_group, {"Group address", "igmp.group", FT_IPv4, DISPLAY_NONE}},
    };
    static int *subtrees[] = {&ett_igmp};
    proto_igmp = proto_declare_protocol("Internet Group Management Protocol", "igmp");
    proto_declare_fields(proto_igmp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_igmp()
{
    dispatch_table_add("ip.proto", 2, dissect_igmp);
}
