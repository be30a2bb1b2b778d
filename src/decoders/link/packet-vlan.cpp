// IEEE 802.1Q VLAN tags, reached through "ethertype" 0x8100, and their capture counter.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int VLAN_TAG_LENGTH = 4;
constexpr uint16_t VLAN_MAX_LENGTH = 1500;  // above: an inner type; up to it: an 802.3 length
constexpr uint16_t ETHERTYPE_VLAN = 0x8100;

int proto_vlan = -1;
int hf_vlan_etype = -1;
int hf_vlan_priority = -1;
int hf_vlan_id = -1;
int hf_vlan_cfi = -1;
int ett_vlan = 0;

// A raw NetWare payload is IPX without an LLC header; its checksum field is always FF FF.
bool is_raw_netware(const uint8_t *pd, int offset)
{
    return frame_reader(pd, offset).peek_be16() == 0xFFFF;
}

}  // namespace

void register_vlan()
{
    static field_reg fields[] = {
        {&hf_vlan_etype, {"Type", "vlan.etype", FT_UINT16, DISPLAY_HEX, ethertype_names, 0, "Type"}},
        {&hf_vlan_priority, {"Priority", "vlan.priority", FT_UINT16, DISPLAY_DECIMAL_4, nullptr, 0xE000, "Priority"}},
        {&hf_vlan_id, {"ID", "vlan.id", FT_UINT16, DISPLAY_DECIMAL_4, nullptr, 0x0FFF, "ID"}},
        {&hf_vlan_cfi, {"CFI", "vlan.cfi", FT_UINT16, DISPLAY_DECIMAL_4, nullptr, 0x1000, "CFI"}},
    };
    static int *subtrees[] = {&ett_vlan};
    proto_vlan = proto_declare_protocol("802.1q Virtual LAN", "vlan");
    proto_declare_fields(proto_vlan, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_vlan()
{
    dispatch_table_add("ethertype", ETHERTYPE_VLAN, dissect_vlan);
}

void dissect_vlan(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    nesting_guard nesting;  // tags inside tags
    if (nesting.too_deep()) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    if (!packet_need_bytes(pd, offset, VLAN_TAG_LENGTH, fd, tree))
        return;
    frame_reader r(pd, offset, VLAN_TAG_LENGTH);
    uint16_t tci = *r.peek_be16();
    uint16_t inner = *r.peek_be16(2);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "VLAN");
    packet_column_set_format(fd, COLFMT_INFO, "PRI: %d  CFI: %d  ID: %d", tci >> 13, (tci >> 12) & 1, tci & 0x0FFF);
    proto_node *vlan_tree = nullptr;
    if (proto_tree_keeps_protocol(tree, proto_vlan)) {
        proto_node *item = proto_tree_add_item(tree, proto_vlan, offset, VLAN_TAG_LENGTH);
        vlan_tree = proto_item_make_subtree(item, ett_vlan);
        field_add_bits(vlan_tree, r, {hf_vlan_priority, hf_vlan_cfi, hf_vlan_id});
    }
    int payload = offset + VLAN_TAG_LENGTH;
    if (inner > VLAN_MAX_LENGTH)
        dissect_ethertype(inner, payload, pd, fd, tree, vlan_tree, hf_vlan_etype);
    else if (is_raw_netware(pd, payload))
        dissect_ipx(pd, payload, fd, tree);
    else
        dissect_llc(pd, payload, fd, tree);
}

void vlan_count_packet(const uint8_t *pd, int offset, capture_tally *tally)
{
    nesting_guard nesting;
    if (nesting.too_deep() || !frame_has_bytes(offset, VLAN_TAG_LENGTH + 1)) {
        tally->other++;
        return;
    }
    uint16_t inner = *frame_reader(pd, offset).peek_be16(2);
    int payload = offset + VLAN_TAG_LENGTH;
    if (inner > VLAN_MAX_LENGTH)
        ethertype_count_packet(inner, payload, pd, tally);
    else if (is_raw_netware(pd, payload))
        ipx_count_packet(pd, payload, tally);
    else
        llc_count_packet(pd, payload, tally);
}
