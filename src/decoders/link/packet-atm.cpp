// ATM: the Sniffer-style ATM pseudo-header, the traffic-type guess for unclassified AAL5 frames,
// LAN emulation (LE control frames in full, LE client frames to Ethernet or Token Ring) and ILMI.
#include <optional>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "field-add.h"

namespace {

// AAL codes: the low four bits of the traffic byte.
constexpr uint8_t AAL_CODE_MASK = 0x0F;
constexpr uint8_t AAL_5 = 3;
constexpr uint8_t AAL_SIGNALLING = 5;

// Traffic types: the high four bits.
constexpr uint8_t TRAFFIC_TYPE_MASK = 0xF0;
constexpr uint8_t TRAFFIC_UNKNOWN = 0x00;
constexpr uint8_t TRAFFIC_LLC_MULTIPLEXED = 0x10;
constexpr uint8_t TRAFFIC_VC_MULTIPLEXED = 0x20;
constexpr uint8_t TRAFFIC_LANE = 0x30;
constexpr uint8_t TRAFFIC_ILMI = 0x40;
constexpr uint8_t TRAFFIC_IPSILON = 0x70;

// LANE subtypes.
constexpr uint8_t LANE_LE_CONTROL = 1;
constexpr uint8_t LANE_802_3 = 2;
constexpr uint8_t LANE_802_5 = 3;
constexpr uint8_t LANE_802_3_MULTICAST = 4;
constexpr uint8_t LANE_802_5_MULTICAST = 5;

// The channels a frame went on.
constexpr uint16_t CHANNEL_DCE_TO_DTE = 0;
constexpr uint16_t CHANNEL_DTE_TO_DCE = 1;

// The circuits the guess knows: signalling and ILMI on VPI 0.
constexpr uint16_t VCI_SIGNALLING = 5;
constexpr uint16_t VCI_ILMI = 16;

constexpr int LE_CLIENT_HEADER_LENGTH = 2;
constexpr int LE_CONTROL_LENGTH = 108;
constexpr int LAN_DESTINATION_LENGTH = 8;
constexpr int ATM_ADDRESS_LENGTH = 20;
constexpr int ELAN_NAME_LENGTH = 32;
constexpr int TLV_HEADER_LENGTH = 5;

constexpr uint16_t LE_READY_QUERY = 0x0003;
constexpr uint16_t LE_READY_IND = 0x0103;
constexpr uint16_t LE_RESPONSE = 0x0100;

constexpr uint16_t TAG_MAC_ADDRESS = 1;
constexpr uint16_t TAG_ROUTE_DESCRIPTOR = 2;

int proto_atm = -1;
int proto_ilmi = -1;
int proto_atm_lane = -1;
int hf_atm_vpi = -1;
int hf_atm_vci = -1;
int ett_atm = 0;
int ett_ilmi = 0;
int ett_atm_lane = 0;
int ett_atm_lane_lc_lan_dest = 0;
int ett_atm_lane_lc_lan_dest_rd = 0;
int ett_atm_lane_lc_flags = 0;
int ett_atm_lane_lc_tlv = 0;

const value_name aal_names[] = {
    {0, "Unknown AAL"},
    {1, "AAL1"},
    {2, "AAL3/4"},
    {3, "AAL5"},
    {4, "User AAL"},
    {5, "Signalling AAL"},
    {6, "OAM cell"},
    {0, nullptr},
};

const value_name traffic_type_names[] = {
    {0x00, "Unknown traffic type"},
    {0x10, "LLC multiplexed"},
    {0x20, "VC multiplexed"},
    {0x30, "LANE"},
    {0x40, "ILMI"},
    {0x50, "Frame Relay"},
    {0x60, "FORE SPANS"},
    {0x70, "Ipsilon"},
    {0, nullptr},
};

const value_name vcmx_type_names[] = {
    {0, "Unknown VC multiplexed traffic type"},
    {1, "802.3 FCS"},
    {2, "802.4 FCS"},
    {3, "802.5 FCS"},
    {4, "FDDI FCS"},
    {5, "802.6 FCS"},
    {7, "802.3"},
    {8, "802.4"},
    {9, "802.5"},
    {10, "FDDI"},
    {11, "802.6"},
    {12, "Fragments"},
    {14, "BPDU"},
    {0, nullptr},
};

const value_name lane_type_names[] = {
    {0, "Unknown LANE traffic type"},
    {1, "LE Control"},
    {2, "802.3"},
    {3, "802.5"},
    {4, "802.3 multicast"},
    {5, "802.5 multicast"},
    {0, nullptr},
};

const value_name ipsilon_type_names[] = {
    {0, "Unknown Ipsilon traffic type"},
    {1, "Flow type 0"},
    {2, "Flow type 1"},
    {3, "Flow type 2"},
    {0, nullptr},
};

const value_name le_control_opcode_names[] = {
    {0x0001, "LE_CONFIGURE_REQUEST"},
    {0x0101, "LE_CONFIGURE_RESPONSE"},
    {0x0002, "LE_JOIN_REQUEST"},
    {0x0102, "LE_JOIN_RESPONSE"},
    {0x0003, "READY_QUERY"},
    {0x0103, "READY_IND"},
    {0x0004, "LE_REGISTER_REQUEST"},
    {0x0104, "LE_REGISTER_RESPONSE"},
    {0x0005, "LE_UNREGISTER_REQUEST"},
    {0x0105, "LE_UNREGISTER_RESPONSE"},
    {0x0006, "LE_ARP_REQUEST"},
    {0x0106, "LE_ARP_RESPONSE"},
    {0x0007, "LE_FLUSH_REQUEST"},
    {0x0107, "LE_FLUSH_RESPONSE"},
    {0x0008, "LE_NARP_REQUEST"},
    {0x0009, "LE_TOPOLOGY_REQUEST"},
    {0, nullptr},
};

const value_name le_control_status_names[] = {
    {0, "Success"},
    {1, "Version not supported"},
    {2, "Invalid request parameters"},
    {4, "Duplicate LAN destination registration"},
    {5, "Duplicate ATM address"},
    {6, "Insufficient resources to grant request"},
    {7, "Access denied"},
    {8, "Invalid REQUESTOR-ID"},
    {9, "Invalid LAN destination"},
    {10, "Invalid ATM address"},
    {20, "No configuraton"},
    {21, "LE_CONFIGURE error"},
    {22, "Insufficient information"},
    {0, nullptr},
};

const value_name le_control_landest_tag_names[] = {
    {0, "Not present"},
    {1, "MAC address"},
    {2, "Route descriptor"},
    {0, nullptr},
};

const value_name le_control_lan_type_names[] = {
    {0, "Unspecified"},
    {1, "Ethernet/802.3"},
    {2, "802.5"},
    {0, nullptr},
};

const value_name le_control_tlv_names[] = {
    {0x00A03E01, "Control Time-out"},
    {0x00A03E02, "Maximum Unknown Frame Count"},
    {0x00A03E03, "Maximum Unknown Frame Time"},
    {0x00A03E04, "VCC Time-out"},
    {0x00A03E05, "Maximum Retry Count"},
    {0x00A03E06, "Aging Time"},
    {0x00A03E07, "Forwarding Delay Time"},
    {0x00A03E08, "Expected LE_ARP Response Time"},
    {0x00A03E09, "Flush Time-out"},
    {0x00A03E0A, "Path Switching Delay"},
    {0x00A03E0B, "Local Segment ID"},
    {0x00A03E0C, "Mcast Send VCC Type"},
    {0x00A03E0D, "Mcast Send VCC AvgRate"},
    {0x00A03E0E, "Mcast Send VCC PeakRate"},
    {0x00A03E0F, "Connection Completion Timer"},
    {0, nullptr},
};

// ---- LAN emulation

void atm_dissect_lan_destination(const uint8_t *pd, int offset, const char *name, proto_node *tree)
{
    proto_node *item = proto_tree_add_text(tree, offset, LAN_DESTINATION_LENGTH, "%s LAN destination", name);
    proto_node *dest_tree = proto_item_make_subtree(item, ett_atm_lane_lc_lan_dest);
    frame_reader r(pd, offset, LAN_DESTINATION_LENGTH);
    std::optional<uint16_t> tag = r.be16();
    if (!tag) {
        packet_rest_as_data(r, dest_tree);
        return;
    }
    proto_tree_add_text(dest_tree,
                        r.last(),
                        2,
                        "Tag: %s",
                        packet_value_name_or(*tag, le_control_landest_tag_names, "Unknown (0x%04X)"));
    if (*tag == TAG_MAC_ADDRESS) {
        if (const uint8_t *mac = r.bytes(6))
            proto_tree_add_text(dest_tree, r.last(), 6, "MAC address: %s", packet_ether_text(mac));
        else
            packet_rest_as_data(r, dest_tree);
    } else if (*tag == TAG_ROUTE_DESCRIPTOR) {
        std::optional<uint16_t> descriptor;
        if (r.skip(4))
            descriptor = r.be16();
        if (!descriptor) {
            packet_rest_as_data(r, dest_tree);
            return;
        }
        proto_node *rd_item = proto_tree_add_text(dest_tree, r.last(), 2, "Route descriptor: 0x%02X", *descriptor);
        proto_node *rd_tree = proto_item_make_subtree(rd_item, ett_atm_lane_lc_lan_dest_rd);
        proto_tree_add_text(
            rd_tree, r.last(), 2, "%s", packet_bits_number_text(*descriptor, 0xFFF0, 16, "LAN ID = %u"));
        proto_tree_add_text(
            rd_tree, r.last(), 2, "%s", packet_bits_number_text(*descriptor, 0x000F, 16, "Bridge number = %u"));
    }
}

// The TLVs after the fixed part, as many as the frame counts; one not all captured ends the walk
// as raw data.
void add_le_control_tlvs(const uint8_t *pd, int offset, int count, proto_node *tree)
{
    frame_reader r(pd, offset);
    for (int i = 0; i < count; i++) {
        std::optional<uint8_t> length = r.peek_u8(4);
        if (!length || !r.has(TLV_HEADER_LENGTH + *length)) {
            packet_rest_as_data(r, tree);
            return;
        }
        uint32_t type = *r.peek_be32();
        const char *type_name = packet_value_name_or(type, le_control_tlv_names, "Unknown (0x%08x)");
        proto_node *item = proto_tree_add_text(
            tree, r.offset(), TLV_HEADER_LENGTH + *length, "TLV type: %s", type_name);
        proto_node *tlv_tree = proto_item_make_subtree(item, ett_atm_lane_lc_tlv);
        proto_tree_add_text(tlv_tree, r.offset(), 4, "TLV Type: %s", type_name);
        proto_tree_add_text(tlv_tree, r.offset() + 4, 1, "TLV Length: %u", *length);
        r.skip(TLV_HEADER_LENGTH + *length);
    }
}

// The fields after the opcode; FALSE when one was not captured (the rest is raw data then).
int add_le_control_body(const uint8_t *pd, int offset, uint16_t opcode, frame_reader &r, proto_node *tree)
{
    if (opcode & LE_RESPONSE) {
        std::optional<uint16_t> status = r.be16();
        if (!status)
            return FALSE;
        proto_tree_add_text(tree,
                            r.last(),
                            2,
                            "Status: %s",
                            packet_value_name_or(*status, le_control_status_names, "Unknown (0x%04X)"));
    } else if (!r.skip(2)) {
        return FALSE;
    }
    if (!field_add_text(tree, r, 4, "Transaction ID: 0x%08X") || !field_add_text(tree, r, 2, "Requester LECID: 0x%04X"))
        return FALSE;
    field_read flags = field_add_text(tree, r, 2, "Flags: 0x%04X");
    if (!flags)
        return FALSE;
    proto_node *flags_tree = proto_item_make_subtree(flags.item, ett_atm_lane_lc_flags);
    proto_tree_add_text(flags_tree,
                        r.last(),
                        2,
                        "%s",
                        packet_bits_bool_text(flags.value, 0x0001, 16, "Remote address", "Local address"));
    proto_tree_add_text(
        flags_tree, r.last(), 2, "%s", packet_bits_bool_text(flags.value, 0x0080, 16, "Proxy", "Not proxy"));
    proto_tree_add_text(flags_tree,
                        r.last(),
                        2,
                        "%s",
                        packet_bits_bool_text(flags.value, 0x0100, 16, "Topology change", "No topology change"));
    // Each LAN destination shows what of it was captured; the reader moves past both.
    for (const char *name : {"Source", "Target"}) {
        if (r.done())
            return FALSE;
        atm_dissect_lan_destination(pd, r.offset(), name, tree);
        r.sub(LAN_DESTINATION_LENGTH);
    }
    if (!field_add_hex_text(tree, r, ATM_ADDRESS_LENGTH, "Source ATM Address"))
        return FALSE;
    std::optional<uint8_t> lan_type = r.u8();
    if (!lan_type)
        return FALSE;
    proto_tree_add_text(tree,
                        r.last(),
                        1,
                        "LAN type: %s",
                        packet_value_name_or(*lan_type, le_control_lan_type_names, "Unknown (0x%02X)"));
    if (!field_add_text(tree, r, 1, "Maximum frame size: %u"))
        return FALSE;
    field_read tlv_count = field_add_text(tree, r, 1, "Number of TLVs: %u");
    if (!tlv_count || !field_add_text(tree, r, 1, "ELAN name size: %u") ||
        !field_add_hex_text(tree, r, ATM_ADDRESS_LENGTH, "Target ATM Address") ||
        !field_add_hex_text(tree, r, ELAN_NAME_LENGTH, "ELAN name"))
        return FALSE;
    add_le_control_tlvs(pd, offset + LE_CONTROL_LENGTH, static_cast<int>(tlv_count.value), tree);
    return TRUE;
}

void atm_dissect_le_control(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_INFO, "LE Control");
    if (!tree)
        return;
    proto_node *item = proto_tree_add_protocol_labelled(tree, proto_atm_lane, offset, LE_CONTROL_LENGTH, "ATM LANE");
    proto_node *lane_tree = proto_item_make_subtree(item, ett_atm_lane);
    frame_reader r(pd, offset, LE_CONTROL_LENGTH);
    std::optional<uint16_t> opcode;
    if (field_add_text(lane_tree, r, 2, "Marker: 0x%04X") && field_add_text(lane_tree, r, 1, "Protocol: 0x%02X") &&
        field_add_text(lane_tree, r, 1, "Version: 0x%02X"))
        opcode = r.be16();
    if (!opcode) {
        packet_rest_as_data(r, lane_tree);
        return;
    }
    proto_tree_add_text(lane_tree,
                        r.last(),
                        2,
                        "Opcode: %s",
                        packet_value_name_or(*opcode, le_control_opcode_names, "Unknown (0x%04X)"));
    if (*opcode == LE_READY_QUERY || *opcode == LE_READY_IND)
        return;
    if (!add_le_control_body(pd, offset, *opcode, r, lane_tree))
        packet_rest_as_data(r, lane_tree);
}

void atm_dissect_le_client(const uint8_t *pd, int offset, frame_data *, proto_node *tree)
{
    if (!tree)
        return;
    proto_node *item = proto_tree_add_protocol_labelled(
        tree, proto_atm_lane, offset, LE_CLIENT_HEADER_LENGTH, "ATM LANE");
    proto_node *lane_tree = proto_item_make_subtree(item, ett_atm_lane);
    frame_reader r(pd, offset, LE_CLIENT_HEADER_LENGTH);
    field_add_text(lane_tree, r, 2, "LE Client: 0x%04X");
}

void atm_dissect_lane(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, uint8_t subtype)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "ATM LANE");
    packet_column_set_text(fd, COLFMT_INFO, "ATM LANE");
    switch (subtype) {
    case LANE_LE_CONTROL:
        atm_dissect_le_control(pd, offset, fd, tree);
        return;
    case LANE_802_3:
    case LANE_802_3_MULTICAST:
    case LANE_802_5:
    case LANE_802_5_MULTICAST:
        // The emulated LAN's frame follows the LE client id; without it there is nothing to hand on.
        if (!packet_need_bytes(pd, offset, LE_CLIENT_HEADER_LENGTH, fd, tree))
            return;
        atm_dissect_le_client(pd, offset, fd, tree);
        if (subtype == LANE_802_3 || subtype == LANE_802_3_MULTICAST)
            dissect_eth(pd, offset + LE_CLIENT_HEADER_LENGTH, fd, tree);
        else
            dissect_tr(pd, offset + LE_CLIENT_HEADER_LENGTH, fd, tree);
        return;
    default:
        dissect_data(pd, offset, fd, tree);
        return;
    }
}

// ---- The ATM layer

// TRUE when the traffic type leaves the recorder's classification open: no traffic type, or one
// that is refined by a subtype the recorder did not give. LLC-multiplexed, ILMI, Frame Relay and
// SPANS traffic has no subtype, so a subtype of 0 is no sign of an unclassified frame there.
int atm_traffic_unclassified(uint8_t traffic_type, uint8_t subtype)
{
    switch (traffic_type) {
    case TRAFFIC_UNKNOWN:
        return TRUE;
    case TRAFFIC_VC_MULTIPLEXED:
    case TRAFFIC_LANE:
    case TRAFFIC_IPSILON:
        return subtype == 0;
    default:
        return FALSE;
    }
}

void atm_guess_traffic_type(const uint8_t *pd, kvn_atm_pseudo &atm)
{
    if (atm.vpi == 0 && atm.vci == VCI_SIGNALLING) {
        atm.traffic = AAL_SIGNALLING;
        return;
    }
    if (atm.vpi == 0 && atm.vci == VCI_ILMI) {
        atm.traffic |= TRAFFIC_ILMI;
        return;
    }
    // Bytes that were not captured match nothing.
    frame_reader r(pd, 0);
    std::optional<uint8_t> b0 = r.peek_u8(0), b1 = r.peek_u8(1), b2 = r.peek_u8(2);
    if (b0 == 0xAA && b1 == 0xAA && b2 == 0x03) {
        atm.traffic |= TRAFFIC_LLC_MULTIPLEXED;
        return;
    }
    atm.traffic |= TRAFFIC_LANE;
    atm.subtype = b0 == 0xFF && b1 == 0x00 ? LANE_LE_CONTROL : LANE_802_3;
}

// Keeps the traffic byte and subtype the capture file recorded: the guess holds for one decode
// only (it is made again, with the same result, at every decode), so that saving the frame writes
// what the file said and not what was guessed.
class recorded_traffic_scope {
public:
    explicit recorded_traffic_scope(kvn_atm_pseudo &atm) : atm_(atm), traffic_(atm.traffic), subtype_(atm.subtype)
    {
    }
    ~recorded_traffic_scope()
    {
        atm_.traffic = traffic_;
        atm_.subtype = subtype_;
    }
    recorded_traffic_scope(const recorded_traffic_scope &) = delete;
    recorded_traffic_scope &operator=(const recorded_traffic_scope &) = delete;

private:
    kvn_atm_pseudo &atm_;
    uint8_t traffic_;
    uint8_t subtype_;
};

void add_atm_lines(proto_node *tree, const kvn_atm_pseudo &atm, uint8_t aal, uint8_t traffic_type)
{
    proto_node *item = proto_tree_add_protocol_labelled(tree, proto_atm, 0, 0, "ATM");
    proto_node *atm_tree = proto_item_make_subtree(item, ett_atm);
    proto_tree_add_text(atm_tree, 0, 0, "AAL: %s", packet_value_name_or(aal, aal_names, "Unknown AAL (%x)"));
    if (aal == AAL_5) {
        proto_tree_add_text(atm_tree,
                            0,
                            0,
                            "Traffic type: %s",
                            packet_value_name_or(traffic_type, traffic_type_names, "Unknown AAL5 traffic type (%x)"));
        switch (traffic_type) {
        case TRAFFIC_LLC_MULTIPLEXED:
            proto_tree_add_text(atm_tree, 0, 0, "LLC multiplexed traffic");
            break;
        case TRAFFIC_VC_MULTIPLEXED:
            proto_tree_add_text(atm_tree,
                                0,
                                0,
                                "VC multiplexed traffic type: %s",
                                packet_value_name_or(atm.subtype, vcmx_type_names, "Unknown VCMX traffic type (%x)"));
            break;
        case TRAFFIC_LANE:
            proto_tree_add_text(atm_tree,
                                0,
                                0,
                                "LANE traffic type: %s",
                                packet_value_name_or(atm.subtype, lane_type_names, "Unknown LANE traffic type (%x)"));
            break;
        case TRAFFIC_IPSILON:
            proto_tree_add_text(
                atm_tree,
                0,
                0,
                "Ipsilon traffic type: %s",
                packet_value_name_or(atm.subtype, ipsilon_type_names, "Unknown Ipsilon traffic type (%x)"));
            break;
        }
    }
    proto_tree_add_item(atm_tree, hf_atm_vpi, 0, 0, atm.vpi);
    proto_tree_add_item(atm_tree, hf_atm_vci, 0, 0, atm.vci);
    if (atm.channel == CHANNEL_DCE_TO_DTE)
        proto_tree_add_text(atm_tree, 0, 0, "Channel: DCE->DTE");
    else if (atm.channel == CHANNEL_DTE_TO_DCE)
        proto_tree_add_text(atm_tree, 0, 0, "Channel: DTE->DCE");
    else
        proto_tree_add_text(atm_tree, 0, 0, "Channel: %u", atm.channel);
    if (atm.cells == 0)
        return;
    proto_tree_add_text(atm_tree, 0, 0, "Cells: %u", atm.cells);
    if (aal == AAL_5) {
        proto_tree_add_text(atm_tree, 0, 0, "AAL5 U2U: %u", atm.aal5_uu);
        proto_tree_add_text(atm_tree, 0, 0, "AAL5 len: %u", atm.aal5_length);
        proto_tree_add_text(atm_tree, 0, 0, "AAL5 checksum: 0x%08X", atm.aal5_checksum);
    }
}

}  // namespace

void dissect_atm(const uint8_t *pd, frame_data *fd, proto_node *tree)
{
    // Taken once: a frame without a pseudo-header of its own gets a fresh blank one at every look-up,
    // and the guess must hold for the whole decode.
    kvn_atm_pseudo &atm = frame_pseudo_header(fd)->atm;
    recorded_traffic_scope recorded(atm);
    uint8_t aal = atm.traffic & AAL_CODE_MASK;
    uint8_t traffic_type = atm.traffic & TRAFFIC_TYPE_MASK;
    if (aal == AAL_5 && atm_traffic_unclassified(traffic_type, atm.subtype)) {
        atm_guess_traffic_type(pd, atm);
        aal = atm.traffic & AAL_CODE_MASK;
        traffic_type = atm.traffic & TRAFFIC_TYPE_MASK;
    }

    packet_column_set_text(fd, COLFMT_PROTOCOL, "ATM");
    if (atm.channel == CHANNEL_DCE_TO_DTE) {
        packet_column_set_text(fd, COLFMT_RES_DL_DST, "DTE");
        packet_column_set_text(fd, COLFMT_RES_DL_SRC, "DCE");
    } else if (atm.channel == CHANNEL_DTE_TO_DCE) {
        packet_column_set_text(fd, COLFMT_RES_DL_DST, "DCE");
        packet_column_set_text(fd, COLFMT_RES_DL_SRC, "DTE");
    }
    if (aal == AAL_5)
        packet_column_set_format(fd,
                                 COLFMT_INFO,
                                 "AAL5 %s",
                                 packet_value_name_or(traffic_type, traffic_type_names, "Unknown traffic type (%x)"));
    else
        packet_column_set_text(fd, COLFMT_INFO, packet_value_name_or(aal, aal_names, "Unknown AAL (%x)"));

    if (tree)
        add_atm_lines(tree, atm, aal, traffic_type);

    if (aal == AAL_SIGNALLING) {
        dissect_sscop(pd, 0, fd, tree);
        return;
    }
    if (aal == AAL_5) {
        switch (traffic_type) {
        case TRAFFIC_LLC_MULTIPLEXED:
            dissect_llc(pd, 0, fd, tree);
            return;
        case TRAFFIC_LANE:
            atm_dissect_lane(pd, 0, fd, tree, atm.subtype);
            return;
        case TRAFFIC_ILMI:
            snmp_dissect_message(pd, 0, fd, tree, "ILMI", proto_ilmi, ett_ilmi);
            return;
        }
    }
    if (tree)
        dissect_data(pd, 0, fd, tree);
}

void register_atm()
{
    static field_reg fields[] = {
        {&hf_atm_vpi, {"VPI", "atm.vpi", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_atm_vci, {"VCI", "atm.vci", FT_UINT16, DISPLAY_DECIMAL}},
    };
    static int *subtrees[] = {
        &ett_atm,
        &ett_ilmi,
        &ett_atm_lane,
        &ett_atm_lane_lc_lan_dest,
        &ett_atm_lane_lc_lan_dest_rd,
        &ett_atm_lane_lc_flags,
        &ett_atm_lane_lc_tlv,
    };
    proto_atm = proto_declare_protocol("ATM", "atm");
    proto_declare_fields(proto_atm, fields, array_length(fields));
    proto_ilmi = proto_declare_protocol("ILMI", "ilmi");
    proto_atm_lane = proto_declare_protocol("ATM LANE", "lane");
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
