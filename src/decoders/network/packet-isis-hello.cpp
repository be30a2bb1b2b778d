// IS-IS hellos: the level 1 and level 2 LAN hellos and the point-to-point hello, their fixed part
// and their CLVs.
#include "decoder-entries.h"
#include "field-add.h"

namespace {

constexpr int TYPE_P2P_HELLO = 17;
constexpr int P2P_FIXED_LENGTH = 13;
constexpr int LAN_FIXED_LENGTH = 19;
constexpr int SYSTEM_ID_LENGTH = 6;
constexpr int LAN_ID_LENGTH = 7;

int proto_isis_hello = -1;
int hf_isis_hello_circuit_type = -1;
int hf_isis_hello_source_id = -1;
int hf_isis_hello_holding_timer = -1;
int hf_isis_hello_pdu_length = -1;
int hf_isis_hello_priority = -1;
int hf_isis_hello_lan_id = -1;
int hf_isis_hello_local_circuit_id = -1;
int hf_isis_hello_clv_ipv4_int_addr = -1;
int ett_isis_hello = 0;
int ett_isis_hello_clv_area_addr = 0;
int ett_isis_hello_clv_is_neighbors = 0;
int ett_isis_hello_clv_padding = 0;
int ett_isis_hello_clv_unknown = 0;
int ett_isis_hello_clv_nlpid = 0;
int ett_isis_hello_clv_auth = 0;
int ett_isis_hello_clv_ipv4_int_addr = 0;

const value_name isis_hello_circuit_type_names[] = {
    {0, "Reserved 0 (discard PDU)"},
    {1, "Level 1 only"},
    {2, "Level 2 only"},
    {3, "Level 1 and 2"},
    {0, nullptr},
};

void isis_hello_is_neighbors_clv(const uint8_t *pd, int offset, int length, frame_data *, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    while (r.element_left() > 0) {
        if (!r.has(SYSTEM_ID_LENGTH)) {
            esis_add_bounded_text(
                r.offset(), r.element_left(), tree, "short is neighbor (%d vs %d)", r.left(), SYSTEM_ID_LENGTH);
            return;
        }
        const uint8_t *neighbor = r.bytes(SYSTEM_ID_LENGTH);
        proto_tree_add_text(
            tree, r.last(), SYSTEM_ID_LENGTH, "IS Neighbor: %s", osi_system_id_text(neighbor, SYSTEM_ID_LENGTH));
    }
}

void isis_hello_padding_clv(const uint8_t *, int, int, frame_data *, proto_node *) {}

void isis_hello_ip_addr_clv(const uint8_t *pd, int offset, int length, frame_data *fd, proto_node *tree)
{
    isis_dissect_ipv4_addr_clv(pd, offset, length, fd, tree, hf_isis_hello_clv_ipv4_int_addr);
}

void isis_hello_auth_clv(const uint8_t *pd, int offset, int length, frame_data *fd, proto_node *tree)
{
    isis_dissect_auth_clv(pd, offset, length, fd, tree, "Per Link authentication");
}

// The level 1 and level 2 LAN hellos carry the same CLVs.
const isis_clv_row lan_hello_clvs[] = {
    {1, "Area address(es)", &ett_isis_hello_clv_area_addr, isis_dissect_area_clv},
    {6, "IS Neighbor(s)", &ett_isis_hello_clv_is_neighbors, isis_hello_is_neighbors_clv},
    {8, "Padding", &ett_isis_hello_clv_padding, isis_hello_padding_clv},
    {129, "NLPID", &ett_isis_hello_clv_nlpid, isis_dissect_nlpid_clv},
    {132, "IP Interface address(es)", &ett_isis_hello_clv_ipv4_int_addr, isis_hello_ip_addr_clv},
    {10, "Authentication(non spec)", &ett_isis_hello_clv_auth, isis_hello_auth_clv},
    {133, "Authentication", &ett_isis_hello_clv_auth, isis_hello_auth_clv},
    {0, nullptr, nullptr, nullptr},
};

const isis_clv_row p2p_hello_clvs[] = {
    {1, "Area address(es)", &ett_isis_hello_clv_area_addr, isis_dissect_area_clv},
    {8, "Padding", &ett_isis_hello_clv_padding, isis_hello_padding_clv},
    {129, "NLPID", &ett_isis_hello_clv_nlpid, isis_dissect_nlpid_clv},
    {132, "IP Interface address(es)", &ett_isis_hello_clv_ipv4_int_addr, isis_hello_ip_addr_clv},
    {10, "Authentication(non spec)", &ett_isis_hello_clv_auth, isis_hello_auth_clv},
    {133, "Authentication", &ett_isis_hello_clv_auth, isis_hello_auth_clv},
    {0, nullptr, nullptr, nullptr},
};

}  // namespace

void isis_dissect_hello_pdu(int type, int header_length, const uint8_t *pd, int offset, frame_data *fd,
                            proto_node *tree)
{
    const int fixed_length = type == TYPE_P2P_HELLO ? P2P_FIXED_LENGTH : LAN_FIXED_LENGTH;
    if (!isis_fixed_part_captured(offset, fixed_length, tree))
        return;
    frame_reader r(pd, offset, fixed_length);
    proto_node *item = proto_tree_add_item(tree, proto_isis_hello, offset, frame_bytes_left(offset));
    proto_node *hello_tree = proto_item_make_subtree(item, ett_isis_hello);

    uint8_t circuit_type = *r.u8();
    proto_tree_add_uint_labelled(
        hello_tree,
        hf_isis_hello_circuit_type,
        r.last(),
        1,
        circuit_type,
        "Circuit type              : %s, reserved(0x%02x == 0)",
        packet_value_name_or(circuit_type & 0x03, isis_hello_circuit_type_names, "Unknown (0x%x)"),
        circuit_type & 0xFC);
    const uint8_t *source_id = r.bytes(SYSTEM_ID_LENGTH);
    proto_tree_add_ether_labelled(hello_tree,
                                  hf_isis_hello_source_id,
                                  r.last(),
                                  SYSTEM_ID_LENGTH,
                                  source_id,
                                  "SystemID{ Sender of PDU } : %s",
                                  osi_system_id_text(source_id, SYSTEM_ID_LENGTH));
    field_add(hello_tree, hf_isis_hello_holding_timer, r);
    uint16_t pdu_length = field_add(hello_tree, hf_isis_hello_pdu_length, r).value;
    uint8_t priority = *r.u8();
    proto_tree_add_uint_labelled(hello_tree,
                                 hf_isis_hello_priority,
                                 r.last(),
                                 1,
                                 priority,
                                 "Priority                  : %d, reserved(0x%02x == 0)",
                                 priority & 0x7F,
                                 priority & 0x80);
    if (type == TYPE_P2P_HELLO) {
        field_add(hello_tree, hf_isis_hello_local_circuit_id, r);
    } else {
        const uint8_t *lan_id = r.bytes(LAN_ID_LENGTH);
        // The string value is the id's bytes up to the first zero byte, as the field has always held.
        proto_tree_add_string_labelled(hello_tree,
                                       hf_isis_hello_lan_id,
                                       r.last(),
                                       LAN_ID_LENGTH,
                                       reinterpret_cast<const char *>(lan_id),
                                       "SystemID{ Designated IS } : %s",
                                       osi_system_id_text(lan_id, LAN_ID_LENGTH));
    }

    isis_dissect_pdu_clvs(type == TYPE_P2P_HELLO ? p2p_hello_clvs : lan_hello_clvs,
                          pdu_length,
                          header_length,
                          pd,
                          offset + fixed_length,
                          fd,
                          hello_tree,
                          ett_isis_hello_clv_unknown);
}

void register_isis_hello()
{
    static field_reg fields[] = {
        {&hf_isis_hello_circuit_type,
         {"Circuit type              ", "isis_hello.circuite_type", FT_UINT8, DISPLAY_HEX}},
        {&hf_isis_hello_source_id, {"SystemID{ Sender of PDU } ", "isis_hello.source_id", FT_ETHER, DISPLAY_HEX}},
        {&hf_isis_hello_holding_timer,
         {"Holding timer             ", "isis_hello.holding_timer", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_isis_hello_pdu_length,
         {"PDU length                ", "isis_hello.pdu_length", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_isis_hello_priority,
         {"Priority                 ", "isis_hello.priority", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0x7F}},
        {&hf_isis_hello_lan_id, {"SystemID{ Designated IS } ", "isis_hello.lan_id", FT_STRING, DISPLAY_DECIMAL}},
        {&hf_isis_hello_local_circuit_id,
         {"Local circuit ID          ", "isis_hello.local_circuit_id", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_isis_hello_clv_ipv4_int_addr,
         {"IPv4 interface address    ", "isis_hello.clv_ipv4_int_addr", FT_IPv4, DISPLAY_NONE}},
    };
    static int *subtrees[] = {
        &ett_isis_hello,
        &ett_isis_hello_clv_area_addr,
        &ett_isis_hello_clv_is_neighbors,
        &ett_isis_hello_clv_padding,
        &ett_isis_hello_clv_unknown,
        &ett_isis_hello_clv_nlpid,
        &ett_isis_hello_clv_auth,
        &ett_isis_hello_clv_ipv4_int_addr,
    };
    proto_isis_hello = proto_declare_protocol("ISIS HELLO", "isis_hello");
    proto_declare_fields(proto_isis_hello, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
