// Cisco Inter-Switch Link frames, which carry a whole Ethernet or Token Ring frame, and their capture counter.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "field-add.h"

namespace {

constexpr int ISL_HEADER_LENGTH = 26;
constexpr int ISL_TR_HEADER_LENGTH = 31;  // the Token Ring frame follows the route descriptors
constexpr int ISL_CRC_LENGTH = 4;

enum isl_type {
    TYPE_ETHER = 0,
    TYPE_TR = 1,
    TYPE_FDDI = 2,
    TYPE_ATM = 3
};

const value_name type_names[] = {
    {TYPE_ETHER, "Ethernet"},
    {TYPE_TR, "Token-Ring"},
    {TYPE_FDDI, "FDDI"},
    {TYPE_ATM, "ATM"},
    {0, nullptr},
};

const value_name ether_user_names[] = {
    {0, "Normal priority"},
    {1, "Priority 1"},
    {2, "Priority 2"},
    {3, "Highest priority"},
    {0, nullptr},
};

const bool_text_pair bpdu_texts = {"Yes", "No"};
const bool_text_pair explorer_texts = {"Explorer frame", "Data frame"};

int proto_isl = -1;
int hf_isl_dst = -1;
int hf_isl_type = -1;
int hf_isl_user_eth = -1;
int hf_isl_user = -1;
int hf_isl_src = -1;
int hf_isl_addr = -1;
int hf_isl_len = -1;
int hf_isl_hsa = -1;
int hf_isl_vlan_id = -1;
int hf_isl_bpdu = -1;
int hf_isl_index = -1;
int hf_isl_crc = -1;
int hf_isl_src_vlan_id = -1;
int hf_isl_explorer = -1;
int hf_isl_dst_route_desc = -1;
int hf_isl_src_route_desc = -1;
int hf_isl_fcs_not_incl = -1;
int hf_isl_esize = -1;
int ett_isl = 0;

// The 26 header bytes, which the caller checked were captured.
void add_header(proto_node *isl_tree, const uint8_t *pd, int offset, int type)
{
    frame_reader r(pd, offset, ISL_HEADER_LENGTH);
    frame_reader addresses = r;
    // The type and user bits are the destination's last byte.
    uint8_t type_byte = *r.peek_u8(5);
    field_add(isl_tree, hf_isl_dst, r);
    field_add_hidden(isl_tree, hf_isl_addr, addresses);
    proto_tree_add_item(isl_tree, hf_isl_type, offset + 5, 1, type_byte);
    if (type == TYPE_ETHER)
        proto_tree_add_item(isl_tree, hf_isl_user_eth, offset + 5, 1, type_byte & 0x03);
    else
        proto_tree_add_item(isl_tree, hf_isl_user, offset + 5, 1, type_byte);
    field_add(isl_tree, hf_isl_src, r);
    field_add_hidden(isl_tree, hf_isl_addr, addresses);
    field_add(isl_tree, hf_isl_len, r);
    // The LLC header that makes the frame look like SNAP to other stations.
    for (const char *name : {"DSAP", "SSAP", "Control"}) {
        uint8_t value = *r.u8();
        proto_tree_add_text(isl_tree, r.last(), 1, "%s: 0x%X", name, value);
    }
    field_add(isl_tree, hf_isl_hsa, r);
    field_add_bits(isl_tree, r, {hf_isl_vlan_id, hf_isl_bpdu});
    field_add(isl_tree, hf_isl_index, r);
    // The CRC is the frame's last four bytes, there only when nothing of the frame was cut.
    int crc_offset = dstate.wire_length - ISL_CRC_LENGTH;
    if (dstate.wire_length <= dstate.captured_length && crc_offset >= offset + ISL_HEADER_LENGTH) {
        frame_reader crc(pd, crc_offset, ISL_CRC_LENGTH);
        field_add(isl_tree, hf_isl_crc, crc);
    }
}

// The Token Ring part of the header, field by field as far as it was captured: TRUE when all of it was.
int add_tr_header(proto_node *isl_tree, const uint8_t *pd, int offset)
{
    frame_reader r(pd, offset + ISL_HEADER_LENGTH - 2, ISL_TR_HEADER_LENGTH - ISL_HEADER_LENGTH + 2);
    field_add_bits(isl_tree, r, {hf_isl_src_vlan_id, hf_isl_explorer});
    if (field_add(isl_tree, hf_isl_dst_route_desc, r) && field_add(isl_tree, hf_isl_src_route_desc, r) &&
        field_add_bits(isl_tree, r, {hf_isl_fcs_not_incl, hf_isl_esize}))
        return TRUE;
    packet_rest_as_data(r, isl_tree);
    return FALSE;
}

}  // namespace

void register_isl()
{
    static field_reg fields[] = {
        {&hf_isl_dst, {"Destination", "isl.dst", FT_ETHER, DISPLAY_NONE, nullptr, 0, "Destination Address"}},
        {&hf_isl_type, {"Type", "isl.type", FT_UINT8, DISPLAY_NONE, type_names, 0xF0, "Type"}},
        {&hf_isl_user_eth,
         {"User", "isl.user_eth", FT_UINT8, DISPLAY_NONE, ether_user_names, 0x0F, "Priority (for Ethernet)"}},
        {&hf_isl_user, {"User", "isl.user", FT_UINT8, DISPLAY_HEX, nullptr, 0x0F, "User-defined bits"}},
        {&hf_isl_src, {"Source", "isl.src", FT_ETHER, DISPLAY_NONE, nullptr, 0, "Source Hardware Address"}},
        {&hf_isl_addr,
         {"Source or Destination Address",
          "isl.addr",
          FT_ETHER,
          DISPLAY_NONE,
          nullptr,
          0,
          "Source or Destination Hardware Address"}},
        {&hf_isl_len, {"Length", "isl.len", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_isl_hsa, {"HSA", "isl.hsa", FT_UINT24, DISPLAY_HEX, nullptr, 0, "High bits of source address"}},
        {&hf_isl_vlan_id, {"VLAN ID", "isl.vlan_id", FT_UINT16, DISPLAY_HEX, nullptr, 0xFFFE, "Virtual LAN ID"}},
        {&hf_isl_bpdu, {"BPDU", "isl.bpdu", FT_BOOLEAN, 16, &bpdu_texts, 0x0001, "BPDU indicator"}},
        {&hf_isl_index, {"Index", "isl.index", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, "Port index of packet source"}},
        {&hf_isl_crc, {"CRC", "isl.crc", FT_UINT32, DISPLAY_HEX, nullptr, 0, "CRC field of encapsulated frame"}},
        {&hf_isl_src_vlan_id,
         {"Source VLAN ID", "isl.src_vlan_id", FT_UINT16, DISPLAY_HEX, nullptr, 0xFFFE, "Source Virtual LAN ID"}},
        {&hf_isl_explorer, {"Explorer", "isl.explorer", FT_BOOLEAN, 16, &explorer_texts, 0x0001, "Explorer"}},
        {&hf_isl_dst_route_desc,
         {"Destination route descriptor",
          "isl.dst_route_desc",
          FT_UINT16,
          DISPLAY_HEX,
          nullptr,
          0,
          "Route descriptor to be used for forwarding"}},
        {&hf_isl_src_route_desc,
         {"Source-route descriptor",
          "isl.src_route_desc",
          FT_UINT16,
          DISPLAY_HEX,
          nullptr,
          0,
          "Route descriptor to be used for source learning"}},
        // The flag is a bit of one byte, so its bit pattern is eight wide.
        {&hf_isl_fcs_not_incl,
         {"FCS Not Included", "isl.fcs_not_incl", FT_BOOLEAN, 8, nullptr, 0x40, "FCS not included"}},
        {&hf_isl_esize,
         {"Esize", "isl.esize", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0x3F, "Frame size for frames less than 64 bytes"}},
    };
    static int *subtrees[] = {&ett_isl};
    proto_isl = proto_declare_protocol("Cisco ISL", "isl");
    proto_declare_fields(proto_isl, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void dissect_isl(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    nesting_guard nesting;  // ISL frames inside ISL frames
    if (nesting.too_deep()) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    if (!packet_need_bytes(pd, offset, ISL_HEADER_LENGTH, fd, tree))
        return;
    frame_reader r(pd, offset, ISL_HEADER_LENGTH);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "ISL");
    packet_column_set_format(fd, COLFMT_INFO, "VLAN ID: 0x%04X", *r.peek_be16(20) >> 1);
    int type = *r.peek_u8(5) >> 4;
    proto_node *isl_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_protocol_labelled(tree, proto_isl, offset, ISL_HEADER_LENGTH, "ISL");
        isl_tree = proto_item_make_subtree(item, ett_isl);
        add_header(isl_tree, pd, offset, type);
    }
    switch (type) {
    case TYPE_ETHER:
        dissect_eth(pd, offset + ISL_HEADER_LENGTH, fd, tree);
        break;
    case TYPE_TR:
        if (add_tr_header(isl_tree, pd, offset))
            dissect_tr(pd, offset + ISL_TR_HEADER_LENGTH, fd, tree);
        break;
    default:
        dissect_data(pd, offset + ISL_HEADER_LENGTH, fd, tree);
        break;
    }
}

void isl_count_packet(const uint8_t *pd, int offset, capture_tally *tally)
{
    nesting_guard nesting;
    if (nesting.too_deep() || !frame_has_bytes(offset, ISL_HEADER_LENGTH)) {
        tally->other++;
        return;
    }
    int type = *frame_reader(pd, offset).peek_u8(5) >> 4;
    if (type == TYPE_ETHER)
        eth_count_packet(pd, offset + ISL_HEADER_LENGTH, tally);
    else if (type == TYPE_TR)
        tr_count_packet(pd, offset + ISL_TR_HEADER_LENGTH, tally);
    else
        tally->other++;
}
