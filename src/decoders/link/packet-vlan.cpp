// IEEE 802.1Q VLAN tags, reached through "ethertype" 0x8100, and their capture counter.
#include "column.h"
#include "dispatch.h"
#include "frame-bytes.h"
#include "link/packet-eth.h"
#include "link/packet-llc.h"
#include "tally-count.h"

// Decoders of other families; while one is not built its payload is shown as data.
void dissect_ipx(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree) ORV_WEAK;
void ipx_count_packet(const uint8_t *pd, int offset, capture_tally *tally) ORV_WEAK;

void register_vlan();
void handoff_vlan();
void dissect_vlan(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);
void vlan_count_packet(const uint8_t *pd, int offset, capture_tally *tally);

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
    return frame_has_bytes(offset, 2) && frame_be16(pd, offset) == 0xFFFF;
}

}  // namespace

void register_vlan()
{
    static field_reg fields[] = {
        {&hf_vlan_etype, {"Type", "vlan.etype", FT_UINT16, DISPLAY_HEX, ethertype_names, 0, "Type"}},
        {&hf_vlan_priority, {"Priority", "vlan.priority", FT_UINT16, 4, nullptr, 0xE000, "Priority"}},
        {&hf_vlan_id, {"ID", "vlan.id", FT_UINT16, 4, nullptr, 0x0FFF, "ID"}},
        {&hf_vlan_cfi, {"CFI", "vlan.cfi", FT_UINT16, 4, nullptr, 0x1000, "CFI"}},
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
    if (!frame_has_bytes(offset, VLAN_TAG_LENGTH)) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    uint16_t tci = frame_be16(pd, offset);
    uint16_t inner = frame_be16(pd, offset + 2);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "VLAN");
    packet_column_set_format(fd, COLFMT_INFO, "PRI: %d  CFI: %d  ID: %d", tci >> 13, (tci >> 12) & 1, tci & 0x0FFF);
    proto_node *vlan_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_vlan, offset, VLAN_TAG_LENGTH);
        vlan_tree = proto_item_make_subtree(item, ett_vlan);
        proto_tree_add_item(vlan_tree, hf_vlan_priority, offset, 2, tci);
        proto_tree_add_item(vlan_tree, hf_vlan_cfi, offset, 2, tci);
        proto_tree_add_item(vlan_tree, hf_vlan_id, offset, 2, tci);
    }
    if (inner > VLAN_MAX_LENGTH)
        dissect_ethertype(inner, offset + VLAN_TAG_LENGTH, pd, fd, tree, vlan_tree, hf_vlan_etype);
    else if (is_raw_netware(pd, offset + VLAN_TAG_LENGTH))
        packet_call_or_data(dissect_ipx, pd, offset + VLAN_TAG_LENGTH, fd, tree);
    else
        dissect_llc(pd, offset + VLAN_TAG_LENGTH, fd, tree);
}

void vlan_count_packet(const uint8_t *pd, int offset, capture_tally *tally)
{
    if (!frame_has_bytes(offset, VLAN_TAG_LENGTH + 1)) {
        tally->other++;
        return;
    }
    uint16_t inner = frame_be16(pd, offset + 2);
    if (inner > VLAN_MAX_LENGTH)
        ethertype_count_packet(inner, offset + VLAN_TAG_LENGTH, pd, tally);
    else if (is_raw_netware(pd, offset + VLAN_TAG_LENGTH))
        capture_count_or_other(ipx_count_packet, pd, offset + VLAN_TAG_LENGTH, tally);
    else
        llc_count_packet(pd, offset + VLAN_TAG_LENGTH, tally);
}
