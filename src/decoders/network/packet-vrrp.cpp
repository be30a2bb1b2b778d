// VRRP advertisements, carried directly in IP as protocol 112.
#include <cstring>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int VRRP_HEADER_LENGTH = 8;
constexpr int VRRP_AUTH_DATA_LENGTH = 8;
constexpr uint8_t VRRP_AUTH_TYPE_SIMPLE_TEXT = 1;

int proto_vrrp = -1;
int hf_vrrp_ver_type = -1;
int hf_vrrp_version = -1;
int hf_vrrp_type = -1;
int ett_vrrp = 0;
int ett_vrrp_ver_type = 0;

const value_name vrrp_type_names[] = {
    {1, "Advertisement"},
    {0, nullptr},
};

const value_name vrrp_auth_type_names[] = {
    {0, "No Authentication"},
    {1, "Simple Text Authentication"},
    {2, "IP Authentication Header"},
    {0, nullptr},
};

const value_name vrrp_priority_names[] = {
    {0, "Current Master has stopped participating in VRRP"},
    {100, "Default priority for a backup VRRP router"},
    {255, "This VRRP router owns the virtual router's IP address(es)"},
    {0, nullptr},
};

void dissect_vrrp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    frame_reader r(pd, offset);
    unsigned captured = static_cast<unsigned>(r.left());
    bool is_short = captured < VRRP_HEADER_LENGTH;
    std::optional<uint8_t> address_count = r.peek_u8(3);
    unsigned calculated = is_short ? 0 : 4u * *address_count + 16;
    bool mismatch = is_short || calculated > captured;
    uint8_t version_and_type = is_short ? 0 : *r.peek_u8(0);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "VRRP");
    if (is_short)
        packet_column_set_format(fd, COLFMT_INFO, "Short packet header, length %u", captured);
    else if (mismatch)
        packet_column_set_format(
            fd, COLFMT_INFO, "Packet length mismatch, calculated %u, real %u", calculated, captured);
    else
        packet_column_set_format(fd, COLFMT_INFO, "%s (v%u)", "Announcement", version_and_type >> 4);
    if (!tree)
        return;
    if (is_short) {
        dissect_data(pd, offset, fd, tree);
        return;
    }

    proto_node *item = proto_tree_add_item(tree, proto_vrrp, offset, static_cast<int>(captured));
    proto_node *vrrp_tree = proto_item_make_subtree(item, ett_vrrp);
    unsigned type = version_and_type & 0x0F;
    proto_node *ver_type = proto_tree_add_uint_labelled(vrrp_tree,
                                                        hf_vrrp_ver_type,
                                                        offset,
                                                        1,
                                                        version_and_type,
                                                        "Version %u, Packet type %u (%s)",
                                                        version_and_type >> 4,
                                                        type,
                                                        packet_value_name_or(type, vrrp_type_names, "Unknown"));
    field_add_bits(proto_item_make_subtree(ver_type, ett_vrrp_ver_type), r, {hf_vrrp_version, hf_vrrp_type});
    field_add_text(vrrp_tree, r, 1, "Virtual Router ID: %u");
    uint8_t priority = *r.u8();
    proto_tree_add_text(vrrp_tree,
                        r.last(),
                        1,
                        "Priority: %u (%s)",
                        priority,
                        packet_value_name_or(priority, vrrp_priority_names, "Non-default backup priority"));
    field_add_text(vrrp_tree, r, 1, "Count IP Addrs: %u");
    uint8_t auth_type = *r.u8();
    proto_tree_add_text(vrrp_tree,
                        r.last(),
                        1,
                        "Authentication Type: %u (%s)",
                        auth_type,
                        packet_value_name_or(auth_type, vrrp_auth_type_names, "Unknown"));
    uint8_t interval = *r.u8();
    proto_tree_add_text(
        vrrp_tree, r.last(), 1, "Advertisement Interval: %u second%s", interval, interval == 1 ? "" : "s");
    field_add_text(vrrp_tree, r, 2, "Checksum: 0x%x");
    if (mismatch) {
        dissect_data(pd, r.offset(), fd, vrrp_tree);
        return;
    }

    // The calculated length was captured: the addresses and the authentication data are there.
    for (int i = 0; i < *address_count; i++) {
        const uint8_t *address = r.bytes(4);
        proto_tree_add_text(vrrp_tree, r.last(), 4, "Virtual Router IP address: %s", packet_ipv4_text(address));
    }
    const char *text = reinterpret_cast<const char *>(r.bytes(VRRP_AUTH_DATA_LENGTH));
    int text_length = static_cast<int>(strnlen(text, VRRP_AUTH_DATA_LENGTH));
    if (auth_type == VRRP_AUTH_TYPE_SIMPLE_TEXT && text_length > 0)
        proto_tree_add_text(vrrp_tree, r.last(), text_length, "Authentication string: `%.*s'", text_length, text);
}

}  // namespace

void register_vrrp()
{
    static field_reg fields[] = {
        {&hf_vrrp_ver_type,
         {"VRRP message version and type",
          "vrrp.typever",
          FT_UINT8,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "VRRP version and type"}},
        {&hf_vrrp_version,
         {"VRRP protocol version", "vrrp.version", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0xF0, "VRRP version"}},
        {&hf_vrrp_type,
         {"VRRP packet type", "vrrp.type", FT_UINT8, DISPLAY_DECIMAL, vrrp_type_names, 0x0F, "VRRP type"}},
    };
    static int *subtrees[] = {&ett_vrrp, &ett_vrrp_ver_type};
    proto_vrrp = proto_declare_protocol("Virtual Router Redundancy Protocol", "vrrp");
    proto_declare_fields(proto_vrrp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_vrrp()
{
    dispatch_table_add("ip.proto", 112, dissect_vrrp);
}
