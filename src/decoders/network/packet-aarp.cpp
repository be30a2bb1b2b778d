// AppleTalk Address Resolution Protocol, reached through "ethertype" 0x80F3.
#include <cstdio>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"
#include "text-ring.h"

namespace {

constexpr int AARP_FIXED_LENGTH = 8;  // up to the sender's hardware address
constexpr uint16_t ETHERTYPE_AARP = 0x80F3;
constexpr uint16_t ETHERTYPE_ATALK = 0x809B;
constexpr int ATALK_ID_LENGTH = 4;  // {pad, network (2), node}
constexpr int ETHER_LENGTH = 6;

int proto_aarp = -1;
int hf_aarp_hard_type = -1;
int hf_aarp_proto_type = -1;
int hf_aarp_hard_size = -1;
int hf_aarp_proto_size = -1;
int hf_aarp_opcode = -1;
int hf_aarp_src_ether = -1;
int hf_aarp_src_id = -1;
int hf_aarp_dst_ether = -1;
int hf_aarp_dst_id = -1;
int ett_aarp = 0;

const value_name hardware_type_names[] = {
    {1, "Ethernet"},
    {2, "Token Ring"},
    {0, nullptr},
};

// Both byte orders of each opcode are seen on the wire.
const value_name opcode_names[] = {
    {0x0001, "request"},
    {0x0002, "reply"},
    {0x0003, "probe"},
    {0x0100, "request"},
    {0x0200, "reply"},
    {0x0300, "probe"},
    {0, nullptr},
};

enum {
    AARP_REQUEST = 1,
    AARP_REPLY = 2,
    AARP_PROBE = 3
};

// The opcode's kind, whichever byte order it came in; 0 for any other value.
int opcode_kind(uint16_t opcode)
{
    if (opcode >= 0x0100 && (opcode & 0x00FF) == 0)
        opcode = static_cast<uint16_t>(opcode >> 8);
    return opcode >= AARP_REQUEST && opcode <= AARP_PROBE ? opcode : 0;
}

// "net.node" of an AppleTalk protocol address.
const char *aarp_atalk_id_text(const uint8_t *id)
{
    static text_ring<3, 16> ring;
    char *buf = ring.next();
    std::snprintf(buf, ring.size, "%d.%d", read_be16(id + 1), id[3]);
    return buf;
}

const char *aarp_hw_address_text(const uint8_t *address, int length, uint16_t hardware_type)
{
    if ((hardware_type == 1 || hardware_type == 2) && length == ETHER_LENGTH)
        return packet_ether_text(address);
    return packet_bytes_text(address, length);
}

const char *aarp_proto_address_text(const uint8_t *address, int length, uint16_t protocol_type)
{
    if (protocol_type == ETHERTYPE_ATALK && length == ATALK_ID_LENGTH)
        return aarp_atalk_id_text(address);
    return packet_bytes_text(address, length);
}

void set_info(frame_data *fd, uint16_t opcode, const char *sender_hw, const char *sender_id, const char *target_id)
{
    if (!packet_column_wanted(fd, COLFMT_INFO))
        return;
    switch (opcode_kind(opcode)) {
    case AARP_REQUEST:
        packet_column_set_format(fd, COLFMT_INFO, "Who has %s?  Tell %s", target_id, sender_id);
        break;
    case AARP_REPLY:
        packet_column_set_format(fd, COLFMT_INFO, "%s is at %s", sender_id, sender_hw);
        break;
    case AARP_PROBE:
        packet_column_set_format(fd, COLFMT_INFO, "Is there a %s", target_id);
        break;
    default:
        packet_column_set_format(fd, COLFMT_INFO, "Unknown AARP opcode 0x%04x", opcode);
        break;
    }
}

void dissect_aarp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, AARP_FIXED_LENGTH, fd, tree))
        return;
    frame_reader fixed(pd, offset, AARP_FIXED_LENGTH);
    uint16_t hardware_type = *fixed.peek_be16(0);
    uint16_t protocol_type = *fixed.peek_be16(2);
    int hw_size = *fixed.peek_u8(4);
    int proto_size = *fixed.peek_u8(5);
    uint16_t opcode = *fixed.peek_be16(6);
    int length = AARP_FIXED_LENGTH + 2 * hw_size + 2 * proto_size;
    if (!packet_need_bytes(pd, offset, length, fd, tree))
        return;
    // The whole packet is captured: the four addresses follow the fixed part.
    frame_reader r(pd, offset, length);
    r.skip(AARP_FIXED_LENGTH);
    const uint8_t *sender_hw = r.bytes(hw_size);
    const uint8_t *sender_id = r.bytes(proto_size);
    const uint8_t *target_hw = r.bytes(hw_size);
    const uint8_t *target_id = r.bytes(proto_size);
    const char *sender_hw_text = aarp_hw_address_text(sender_hw, hw_size, hardware_type);
    const char *sender_id_text = aarp_proto_address_text(sender_id, proto_size, protocol_type);
    const char *target_hw_text = aarp_hw_address_text(target_hw, hw_size, hardware_type);
    const char *target_id_text = aarp_proto_address_text(target_id, proto_size, protocol_type);

    packet_column_set_text(fd, COLFMT_PROTOCOL, "AARP");
    set_info(fd, opcode, sender_hw_text, sender_id_text, target_id_text);
    if (!tree)
        return;
    const char *opcode_name = packet_value_name(opcode, opcode_names);
    proto_node *item =
        opcode_name
            ? proto_tree_add_protocol_labelled(
                  tree, proto_aarp, offset, length, "AppleTalk Address Resolution Protocol (%s)", opcode_name)
            : proto_tree_add_protocol_labelled(
                  tree, proto_aarp, offset, length, "AppleTalk Address Resolution Protocol (opcode 0x%04x)", opcode);
    proto_node *aarp_tree = proto_item_make_subtree(item, ett_aarp);
    for (int hf : {hf_aarp_hard_type, hf_aarp_proto_type, hf_aarp_hard_size, hf_aarp_proto_size, hf_aarp_opcode})
        field_add(aarp_tree, hf, fixed);
    int at = offset + AARP_FIXED_LENGTH;
    proto_tree_add_bytes_labelled(
        aarp_tree, hf_aarp_src_ether, at, hw_size, sender_hw, "Sender hardware address: %s", sender_hw_text);
    at += hw_size;
    proto_tree_add_bytes_labelled(
        aarp_tree, hf_aarp_src_id, at, proto_size, sender_id, "Sender ID: %s", sender_id_text);
    at += proto_size;
    proto_tree_add_bytes_labelled(
        aarp_tree, hf_aarp_dst_ether, at, hw_size, target_hw, "Target hardware address: %s", target_hw_text);
    at += hw_size;
    proto_tree_add_bytes_labelled(
        aarp_tree, hf_aarp_dst_id, at, proto_size, target_id, "Target ID: %s", target_id_text);
}

}  // namespace

void register_aarp()
{
    static field_reg fields[] = {
        {&hf_aarp_hard_type, {"Hardware type", "aarp.hard.type", FT_UINT16, DISPLAY_HEX, hardware_type_names}},
        {&hf_aarp_proto_type, {"Protocol type", "aarp.proto.type", FT_UINT16, DISPLAY_HEX, ethertype_names}},
        {&hf_aarp_hard_size, {"Hardware size", "aarp.hard.size", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_aarp_proto_size, {"Protocol size", "aarp.proto.size", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_aarp_opcode, {"Opcode", "aarp.opcode", FT_UINT16, DISPLAY_DECIMAL, opcode_names}},
        {&hf_aarp_src_ether, {"Sender ether", "aarp.src.ether", FT_BYTES, DISPLAY_NONE}},
        {&hf_aarp_src_id, {"Sender ID", "aarp.src.id", FT_BYTES, DISPLAY_HEX}},
        {&hf_aarp_dst_ether, {"Target ether", "aarp.dst.ether", FT_BYTES, DISPLAY_NONE}},
        {&hf_aarp_dst_id, {"Target ID", "aarp.dst.id", FT_BYTES, DISPLAY_HEX}},
    };
    static int *subtrees[] = {&ett_aarp};
    proto_aarp = proto_declare_protocol("Appletalk Address Resolution Protocol", "aarp");
    proto_declare_fields(proto_aarp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_aarp()
{
    dispatch_table_add("ethertype", ETHERTYPE_AARP, dissect_aarp);
}
