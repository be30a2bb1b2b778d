// RIPng over UDP port 521: the header and its IPv6 route entries.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int RIPNG_HEADER_LENGTH = 4;
constexpr int RIPNG_ENTRY_LENGTH = 20;

int proto_ripng = -1;
int hf_ripng_cmd = -1;
int hf_ripng_version = -1;
int ett_ripng = 0;
int ett_ripng_addr = 0;

const value_name ripng_command_names[] = {
    {1, "Request"},
    {2, "Response"},
    {0, nullptr},
};

// A route entry, captured whole.
void add_route_entry(frame_reader entry, proto_node *tree)
{
    const uint8_t *prefix = entry.bytes(16);
    uint16_t tag = *entry.be16();
    uint8_t prefix_length = *entry.u8();
    uint8_t metric = *entry.u8();
    const char *prefix_text = packet_ipv6_text(prefix);
    int e = entry.offset() - RIPNG_ENTRY_LENGTH;
    proto_node *item =
        tag != 0
            ? proto_tree_add_text(tree,
                                  e,
                                  RIPNG_ENTRY_LENGTH,
                                  "IP Address: %s/%u, Metric: %u, tag: 0x%04x",
                                  prefix_text,
                                  prefix_length,
                                  metric,
                                  tag)
            : proto_tree_add_text(
                  tree, e, RIPNG_ENTRY_LENGTH, "IP Address: %s/%u, Metric: %u", prefix_text, prefix_length, metric);
    proto_node *entry_tree = proto_item_make_subtree(item, ett_ripng_addr);
    proto_tree_add_text(entry_tree, e, 16, "IP Address: %s", prefix_text);
    proto_tree_add_text(entry_tree, e + 16, 2, "Tag: 0x%04x", tag);
    proto_tree_add_text(entry_tree, e + 18, 1, "Prefix length: %u", prefix_length);
    proto_tree_add_text(entry_tree, e + 19, 1, "Metric: %u", metric);
}

void dissect_ripng(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, RIPNG_HEADER_LENGTH, fd, tree))
        return;
    frame_reader r(pd, offset);
    uint8_t command = *r.peek_u8(0);
    uint8_t version = *r.peek_u8(1);
    const char *command_name = packet_value_name_or(command, ripng_command_names, "Unknown");
    packet_column_set_format(fd, COLFMT_PROTOCOL, "RIPng version %u", version);
    packet_column_set_text(fd, COLFMT_INFO, command_name);
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_ripng, offset, r.left());
    proto_node *ripng_tree = proto_item_make_subtree(item, ett_ripng);
    r.skip(1);
    proto_tree_add_uint_labelled(
        ripng_tree, hf_ripng_cmd, r.last(), 1, command, "Command: %s (%u)", command_name, command);
    field_add(ripng_tree, hf_ripng_version, r);
    r.skip(2);
    while (r.has(RIPNG_ENTRY_LENGTH))
        add_route_entry(r.sub(RIPNG_ENTRY_LENGTH), ripng_tree);
    // A part entry.
    packet_rest_as_data(r, ripng_tree);
}

}  // namespace

void register_ripng()
{
    static field_reg fields[] = {
        {&hf_ripng_cmd, {"Command", "ripng.cmd", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_ripng_version, {"Version", "ripng.version", FT_UINT8, DISPLAY_DECIMAL}},
    };
    static int *subtrees[] = {&ett_ripng, &ett_ripng_addr};
    proto_ripng = proto_declare_protocol("RIPng", "ripng");
    proto_declare_fields(proto_ripng, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_ripng()
{
    dispatch_table_add("udp.port", 521, dissect_ripng);
}
