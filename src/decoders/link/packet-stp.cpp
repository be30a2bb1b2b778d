// Spanning-tree BPDUs, reached through "llc.dsap" 0x42 and from SNAP for the cable-modem OUI.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int STP_HEADER_LENGTH = 4;   // protocol identifier, version, BPDU type
constexpr int STP_CONFIG_LENGTH = 35;  // a whole configuration BPDU
constexpr int STP_INFO_LENGTH = 27;    // what the Info text of a configuration BPDU reads
constexpr uint8_t BPDU_CONFIGURATION = 0x00;
constexpr uint8_t BPDU_TOPOLOGY_CHANGE = 0x80;
constexpr uint8_t FLAG_TOPOLOGY_CHANGE_ACK = 0x80;
constexpr uint8_t FLAG_TOPOLOGY_CHANGE = 0x01;
constexpr uint8_t SAP_BPDU = 0x42;

int proto_stp = -1;
int hf_stp_protocol = -1;
int hf_stp_version = -1;
int hf_stp_type = -1;
int hf_stp_flags = -1;
int hf_stp_root_hw = -1;
int hf_stp_root_cost = -1;
int hf_stp_bridge_hw = -1;
int hf_stp_port = -1;
int hf_stp_msg_age = -1;
int hf_stp_max_age = -1;
int hf_stp_hello = -1;
int hf_stp_forward = -1;
int ett_stp = 0;

const value_name bpdu_type_names[] = {
    {BPDU_CONFIGURATION, "Configuration"},
    {BPDU_TOPOLOGY_CHANGE, "Topology Change Notification"},
    {0, nullptr},
};

void set_info(const uint8_t *pd, int offset, frame_data *fd, uint8_t type)
{
    if (type == BPDU_TOPOLOGY_CHANGE) {
        packet_column_set_text(fd, COLFMT_INFO, "Topology Change Notification");
        return;
    }
    // A configuration BPDU cut short before its port identifier leaves the Info column as it was.
    if (type != BPDU_CONFIGURATION || !packet_column_wanted(fd, COLFMT_INFO) ||
        !frame_has_bytes(offset, STP_INFO_LENGTH))
        return;
    frame_reader r(pd, offset, STP_INFO_LENGTH);
    uint8_t flags = *r.peek_u8(4);
    packet_column_set_format(fd,
                             COLFMT_INFO,
                             "Conf. %sRoot = %d/%s  Cost = %d  Port = 0x%04x",
                             (flags & FLAG_TOPOLOGY_CHANGE) ? "TC + " : "",
                             *r.peek_be16(5),
                             packet_ether_text(frame_ptr(pd, offset + 7, 6)),
                             static_cast<int>(*r.peek_be32(13)),
                             *r.peek_be16(25));
}

// "Root Identifier" and "Bridge Identifier": a priority and a MAC address, with the address as its
// hidden field; FALSE (the reader not moved) when the 8 bytes were not all there.
bool add_identifier(proto_node *tree, frame_reader &r, const char *name, int hf_hw, bool hidden_first)
{
    std::optional<uint16_t> priority = r.peek_be16();
    const uint8_t *id = r.bytes(8);
    if (!id)
        return false;
    const uint8_t *mac = id + 2;
    if (hidden_first)
        proto_tree_add_hidden_item(tree, hf_hw, r.last() + 2, 6, mac);
    proto_tree_add_text(tree, r.last(), 8, "%s: %d / %s", name, *priority, packet_ether_text(mac));
    if (!hidden_first)
        proto_tree_add_hidden_item(tree, hf_hw, r.last() + 2, 6, mac);
    return true;
}

// The fields after the BPDU type of a configuration BPDU; what is cut short ends them as data.
void dissect_configuration(frame_reader &r, proto_node *stp_tree, proto_node *tree)
{
    field_read flags = field_add(stp_tree, hf_stp_flags, r);
    if (!flags) {
        packet_rest_as_data(r, tree);
        return;
    }
    if (flags.value & FLAG_TOPOLOGY_CHANGE_ACK)
        proto_tree_add_text(stp_tree, r.last(), 1, "   1... ....  Topology Change Acknowledgment");
    if (flags.value & FLAG_TOPOLOGY_CHANGE)
        proto_tree_add_text(stp_tree, r.last(), 1, "   .... ...1  Topology Change");
    if (!add_identifier(stp_tree, r, "Root Identifier", hf_stp_root_hw, true) ||
        !field_add(stp_tree, hf_stp_root_cost, r) ||
        !add_identifier(stp_tree, r, "Bridge Identifier", hf_stp_bridge_hw, false) ||
        !field_add(stp_tree, hf_stp_port, r)) {
        packet_rest_as_data(r, tree);
        return;
    }
    // Times in 1/256 seconds.
    for (int hf : {hf_stp_msg_age, hf_stp_max_age, hf_stp_hello, hf_stp_forward}) {
        std::optional<uint16_t> time = r.be16();
        if (!time) {
            packet_rest_as_data(r, tree);
            return;
        }
        proto_tree_add_item(stp_tree, hf, r.last(), 2, *time / 256.0);
    }
}

}  // namespace

void dissect_stp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "STP");
    if (!packet_need_bytes(pd, offset, STP_HEADER_LENGTH, fd, tree))
        return;
    frame_reader r(pd, offset, STP_CONFIG_LENGTH);
    uint16_t protocol = *r.be16();
    uint8_t version = *r.u8();
    uint8_t type = *r.u8();
    set_info(pd, offset, fd, type);
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_stp, offset, STP_CONFIG_LENGTH);
    proto_node *stp_tree = proto_item_make_subtree(item, ett_stp);
    proto_tree_add_uint_labelled(stp_tree,
                                 hf_stp_protocol,
                                 offset,
                                 2,
                                 protocol,
                                 "Protocol Identifier: 0x%04x (%s)",
                                 protocol,
                                 protocol == 0 ? "Spanning Tree" : "Unknown Protocol");
    proto_tree_add_item(stp_tree, hf_stp_version, offset + 2, 1, version);
    if (version != 0)
        proto_tree_add_text(
            stp_tree, offset + 2, 1, "   (Warning: this version of packet-bpdu only knows about version = 0)");
    proto_tree_add_uint_labelled(stp_tree,
                                 hf_stp_type,
                                 offset + 3,
                                 1,
                                 type,
                                 "BPDU Type: 0x%02x (%s)",
                                 type,
                                 packet_value_name_or(type, bpdu_type_names, "Unknown"));
    if (type != BPDU_CONFIGURATION) {
        dissect_data(pd, offset + STP_HEADER_LENGTH, fd, tree);
        return;
    }
    dissect_configuration(r, stp_tree, tree);
    if (r.offset() == offset + STP_CONFIG_LENGTH)
        dissect_data(pd, r.offset(), fd, tree);
}

void register_stp()
{
    static field_reg fields[] = {
        {&hf_stp_protocol, {"Protocol Identifier", "stp.protocol", FT_UINT16, DISPLAY_HEX}},
        {&hf_stp_version, {"Protocol Version Identifier", "stp.version", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_stp_type, {"BPDU type", "stp.type", FT_UINT8, DISPLAY_HEX}},
        {&hf_stp_flags, {"BPDU flags", "stp.flags", FT_UINT8, DISPLAY_HEX}},
        {&hf_stp_root_hw, {"Root Identifier", "stp.root.hw", FT_ETHER, DISPLAY_NONE}},
        {&hf_stp_root_cost, {"Root Path Cost", "stp.root.cost", FT_UINT32, DISPLAY_DECIMAL}},
        {&hf_stp_bridge_hw, {"Bridge Identifier", "stp.bridge.hw", FT_ETHER, DISPLAY_NONE}},
        {&hf_stp_port, {"Port identifier", "stp.port", FT_UINT16, DISPLAY_HEX}},
        {&hf_stp_msg_age, {"Message Age", "stp.msg_age", FT_DOUBLE, DISPLAY_NONE}},
        {&hf_stp_max_age, {"Max Age", "stp.max_age", FT_DOUBLE, DISPLAY_NONE}},
        {&hf_stp_hello, {"Hello Time", "stp.hello", FT_DOUBLE, DISPLAY_NONE}},
        {&hf_stp_forward, {"Forward Delay", "stp.forward", FT_DOUBLE, DISPLAY_NONE}},
    };
    static int *subtrees[] = {&ett_stp};
    proto_stp = proto_declare_protocol("Spanning Tree Protocol", "stp");
    proto_declare_fields(proto_stp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_stp()
{
    dispatch_table_add("llc.dsap", SAP_BPDU, dissect_stp);
}
