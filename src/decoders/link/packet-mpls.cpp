// MPLS label stacks under ethertype 0x8847: each entry, then the packet under the bottom label.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"

namespace {

constexpr int MPLS_ENTRY_LENGTH = 4;
constexpr uint16_t ETHERTYPE_MPLS = 0x8847;
constexpr uint32_t MPLS_MAX_RESERVED_LABEL = 15;
constexpr uint8_t IPV6_VERSION = 6;

int proto_mpls = -1;
int hf_mpls_label = -1;
int hf_mpls_exp = -1;
int hf_mpls_bottom = -1;
int hf_mpls_ttl = -1;
int ett_mpls = 0;

const value_name mpls_reserved_label_names[] = {
    {0, "IPv4 Explicit-Null"},
    {1, "Router Alert"},
    {2, "IPv6 Explicit-Null"},
    {3, "Implicit-Null"},
    {0, nullptr},
};

struct mpls_entry {
    uint32_t label;
    uint8_t exp;
    uint8_t bottom;
    uint8_t ttl;
};

// The four bytes of one label stack entry.
mpls_entry mpls_split_label(const uint8_t *bytes)
{
    mpls_entry e;
    e.label = static_cast<uint32_t>(bytes[0]) << 12 | static_cast<uint32_t>(bytes[1]) << 4 | bytes[2] >> 4;
    e.exp = (bytes[2] >> 1) & 0x07;
    e.bottom = bytes[2] & 0x01;
    e.ttl = bytes[3];
    return e;
}

void add_entry(proto_node *tree, int offset, const mpls_entry &e)
{
    proto_node *item = proto_tree_add_item(tree, proto_mpls, offset, MPLS_ENTRY_LENGTH);
    proto_node *mpls_tree = proto_item_make_subtree(item, ett_mpls);
    if (e.label > MPLS_MAX_RESERVED_LABEL)
        proto_tree_add_item(mpls_tree, hf_mpls_label, offset, 3, e.label);
    else
        proto_tree_add_uint_labelled(mpls_tree,
                                     hf_mpls_label,
                                     offset,
                                     3,
                                     e.label,
                                     "Label: %d (%s)",
                                     static_cast<int>(e.label),
                                     packet_value_name_or(e.label, mpls_reserved_label_names, "Reserved - Unknown"));
    proto_tree_add_item(mpls_tree, hf_mpls_exp, offset + 2, 1, e.exp);
    proto_tree_add_item(mpls_tree, hf_mpls_bottom, offset + 2, 1, e.bottom);
    proto_tree_add_item(mpls_tree, hf_mpls_ttl, offset + 3, 1, e.ttl);
}

// The packet under the bottom entry: IPv6 when its version nibble says so, else IPv4.
void dissect_payload(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    std::optional<uint8_t> first = frame_reader(pd, offset).peek_u8();
    if (first && (*first >> 4) == IPV6_VERSION)
        dissect_ipv6(pd, offset, fd, tree);
    else
        dissect_ip(pd, offset, fd, tree);
}

void dissect_mpls(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    nesting_guard nesting;  // tunnels under a label can carry labels again
    if (nesting.too_deep()) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    packet_column_set_text(fd, COLFMT_PROTOCOL, "MPLS");
    packet_column_set_text(fd, COLFMT_INFO, "MPLS Label Switched Packet");
    frame_reader stack(pd, offset);
    while (const uint8_t *bytes = stack.bytes(MPLS_ENTRY_LENGTH)) {
        mpls_entry e = mpls_split_label(bytes);
        if (tree)
            add_entry(tree, stack.last(), e);
        if (e.bottom) {
            dissect_payload(pd, stack.offset(), fd, tree);
            return;
        }
    }
    dissect_data(pd, stack.offset(), fd, tree);
}

}  // namespace

void register_mpls()
{
    static field_reg fields[] = {
        {&hf_mpls_label, {"MPLS Label", "mpls.label", FT_UINT32, DISPLAY_DECIMAL, mpls_reserved_label_names}},
        {&hf_mpls_exp, {"MPLS Experimental Bits", "mpls.exp", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_mpls_bottom, {"MPLS Bottom Of Label Stack", "mpls.bottom", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_mpls_ttl, {"MPLS TTL", "mpls.ttl", FT_UINT8, DISPLAY_DECIMAL}},
    };
    static int *subtrees[] = {&ett_mpls};
    proto_mpls = proto_declare_protocol("MultiProtocol Label Switching Header", "mpls");
    proto_declare_fields(proto_mpls, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_mpls()
{
    dispatch_table_add("ethertype", ETHERTYPE_MPLS, dissect_mpls);
}
