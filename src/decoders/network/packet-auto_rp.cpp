// Cisco's Auto-RP announcements and mappings of rendezvous points over UDP port 496.
#include <algorithm>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"
#include "resolv.h"

namespace {

constexpr int AUTO_RP_HEADER_LENGTH = 8;
constexpr int AUTO_RP_RECORD_HEADER_LENGTH = 6;
constexpr int AUTO_RP_GROUP_LENGTH = 6;

int proto_auto_rp = -1;
int hf_auto_rp_ver_type = -1;
int hf_auto_rp_version = -1;
int hf_auto_rp_type = -1;
int hf_auto_rp_map = -1;
int hf_auto_rp_pim_ver = -1;
int hf_auto_rp_group = -1;
int hf_auto_rp_mask_sgn = -1;
int ett_auto_rp = 0;
int ett_auto_rp_ver_type = 0;
int ett_auto_rp_map = 0;
int ett_auto_rp_group = 0;

const value_name auto_rp_version_names[] = {
    {1, "1 or 1+"},
    {0, nullptr},
};

const value_name auto_rp_type_names[] = {
    {1, "RP announcement"},
    {2, "RP mapping"},
    {0, nullptr},
};

const value_name auto_rp_pim_version_names[] = {
    {0, "Version unknown"},
    {1, "Version 1"},
    {2, "Version 2"},
    {3, "Dual version 1 and 2"},
    {0, nullptr},
};

const value_name auto_rp_prefix_sign_names[] = {
    {0, "Positive group prefix"},
    {1, "Negative group prefix"},
    {0, nullptr},
};

// One RP record at r's offset, whose first 8 bytes the caller found captured, moving past what it
// showed: FALSE when a group entry is cut by the capture (r then stands at that entry).
bool auto_rp_dissect_rp(frame_reader &r, proto_node *tree)
{
    int p = r.offset();
    const uint8_t *address = r.rest().bytes(4);
    uint8_t groups = *r.peek_u8(5);
    // The item ends with the captured bytes.
    int length = std::min(AUTO_RP_RECORD_HEADER_LENGTH + AUTO_RP_GROUP_LENGTH * groups, r.left());
    proto_node *item = proto_tree_add_uint_labelled(tree,
                                                    hf_auto_rp_map,
                                                    p,
                                                    length,
                                                    1,
                                                    "RP %s: %u group%s",
                                                    packet_ipv4_text(address),
                                                    groups,
                                                    groups == 1 ? "" : "s");
    proto_node *rp_tree = proto_item_make_subtree(item, ett_auto_rp_map);
    uint32_t address_net;
    frame_copy(r.frame(), p, 4, &address_net);
    r.skip(4);
    proto_tree_add_text(rp_tree,
                        p,
                        4,
                        "Unicast IP address of this RP: %s (%s)",
                        packet_ipv4_text(address),
                        resolv_host_name(address_net));
    field_add(rp_tree, hf_auto_rp_pim_ver, r);
    field_add_text(rp_tree, r, 1, "Number of groups this RP maps to: %u");
    for (int i = 0; i < groups; i++) {
        if (!r.has(AUTO_RP_GROUP_LENGTH))
            return false;
        int q = r.offset();
        uint8_t sign = *r.peek_u8(0) & 0x01;  // both values have a name
        uint8_t mask_length = *r.peek_u8(1);
        const uint8_t *prefix = frame_reader(r.frame(), q + 2, 4).bytes(4);
        proto_node *group_item = proto_tree_add_uint_labelled(rp_tree,
                                                              hf_auto_rp_group,
                                                              q,
                                                              AUTO_RP_GROUP_LENGTH,
                                                              1,
                                                              "group %s/%u (%s)",
                                                              packet_ipv4_text(prefix),
                                                              mask_length,
                                                              packet_value_name(sign, auto_rp_prefix_sign_names));
        proto_node *group_tree = proto_item_make_subtree(group_item, ett_auto_rp_group);
        field_add(group_tree, hf_auto_rp_mask_sgn, r);
        field_add_text(group_tree, r, 1, "Group mask length: %u");
        r.skip(4);
        proto_tree_add_text(group_tree, r.last(), 4, "Group prefix: %s", packet_ipv4_text(prefix));
    }
    return true;
}

void dissect_auto_rp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    frame_reader r(pd, offset);
    unsigned captured = static_cast<unsigned>(r.left());
    bool is_short = captured < AUTO_RP_HEADER_LENGTH;
    uint8_t version_and_type = is_short ? 0 : *r.peek_u8(0);
    uint8_t rp_count = is_short ? 0 : *r.peek_u8(1);
    const char *version_name = packet_value_name_or(version_and_type >> 4, auto_rp_version_names, "Unknown");
    const char *type_name = packet_value_name_or(version_and_type & 0x0F, auto_rp_type_names, "Unknown");
    packet_column_set_text(fd, COLFMT_PROTOCOL, "Auto-RP");
    if (is_short)
        packet_column_set_format(fd, COLFMT_INFO, "Short packet header, length %u", captured);
    else
        packet_column_set_format(
            fd, COLFMT_INFO, "%s (v%s) for %u RP%s", type_name, version_name, rp_count, rp_count == 1 ? "" : "s");
    if (!tree)
        return;
    if (is_short) {
        dissect_data(pd, offset, fd, tree);
        return;
    }

    proto_node *item = proto_tree_add_item(tree, proto_auto_rp, offset, static_cast<int>(captured));
    proto_node *auto_rp_tree = proto_item_make_subtree(item, ett_auto_rp);
    proto_node *ver_type = proto_tree_add_uint_labelled(auto_rp_tree,
                                                        hf_auto_rp_ver_type,
                                                        offset,
                                                        1,
                                                        version_and_type,
                                                        "Version: %s, Packet type: %s",
                                                        version_name,
                                                        type_name);
    field_add_bits(proto_item_make_subtree(ver_type, ett_auto_rp_ver_type), r, {hf_auto_rp_version, hf_auto_rp_type});
    field_add_text(auto_rp_tree, r, 1, "RP Count: %u");
    uint16_t holdtime = *r.be16();
    proto_tree_add_text(auto_rp_tree, r.last(), 2, "Holdtime: %u second%s", holdtime, holdtime == 1 ? "" : "s");
    field_add_text(auto_rp_tree, r, 4, "Reserved: 0x%x");

    for (int i = 0; i < rp_count && r.has(AUTO_RP_HEADER_LENGTH); i++)
        if (!auto_rp_dissect_rp(r, auto_rp_tree))
            break;
    if (!r.done())
        dissect_data(pd, r.offset(), fd, tree);
}

}  // namespace

void register_auto_rp()
{
    static field_reg fields[] = {
        {&hf_auto_rp_ver_type,
         {"Auto-RP message version and type",
          "auto_rp.typever",
          FT_UINT8,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "Auto-RP version and type"}},
        {&hf_auto_rp_version,
         {"Auto-RP protocol version",
          "auto_rp.version",
          FT_UINT8,
          DISPLAY_DECIMAL,
          auto_rp_version_names,
          0xF0,
          "Auto-RP version"}},
        {&hf_auto_rp_type,
         {"Auto-RP packet type", "auto_rp.type", FT_UINT8, DISPLAY_DECIMAL, auto_rp_type_names, 0x0F, "Auto-RP type"}},
        {&hf_auto_rp_map,
         {"Auto-RP address map", "auto_rp.map", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0, "Auto-RP mapping"}},
        {&hf_auto_rp_pim_ver,
         {"RP's highest PIM version",
          "auto_rp.pim_ver",
          FT_UINT8,
          DISPLAY_DECIMAL,
          auto_rp_pim_version_names,
          0x03,
          "Auto-RP PIM version"}},
        {&hf_auto_rp_group,
         {"Group mapping to this RP", "auto_rp.grp", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0, "RP's group"}},
        {&hf_auto_rp_mask_sgn,
         {"Group prefix sign",
          "auto_rp.mask_sgn",
          FT_UINT8,
          DISPLAY_DECIMAL,
          auto_rp_prefix_sign_names,
          0x01,
          "Prefix sign"}},
    };
    static int *subtrees[] = {&ett_auto_rp, &ett_auto_rp_ver_type, &ett_auto_rp_map, &ett_auto_rp_group};
    proto_auto_rp = proto_declare_protocol("Cisco Auto-RP", "auto_rp");
    proto_declare_fields(proto_auto_rp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_auto_rp()
{
    dispatch_table_add("udp.port", 496, dissect_auto_rp);
}
