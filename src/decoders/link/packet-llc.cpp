// IEEE 802.2 Logical-Link Control and SNAP, the "llc.dsap" table, and the LLC capture counter.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

const value_name llc_oui_names[] = {
    {0x000000, "Encapsulated Ethernet"},
    {0x00000C, "Cisco"},
    {0x0000F8, "Cisco IOS 9.0 Compatible"},
    {0x0080C2, "Bridged Frame-Relay"},
    {0x00A03E, "ATM Forum"},
    {0x080007, "Apple (AppleTalk)"},
    {0x00E02F, "DOCSIS Spanning Tree"},
    {0, nullptr},
};

namespace {

// A SAP and the capture counter of what it carries; a table of them ends with a row of SAP 0.
struct llc_sap_counter_row {
    uint8_t sap;
    count_packet_fn counter;
};

constexpr uint8_t SAP_SNAP = 0xAA;
constexpr uint32_t OUI_ENCAP_ETHER = 0x000000;
constexpr uint32_t OUI_CISCO = 0x00000C;
constexpr uint32_t OUI_APPLE_ATALK = 0x080007;
constexpr uint32_t OUI_CABLE_BPDU = 0x00E02F;
constexpr int SNAP_LENGTH = 5;

const value_name llc_sap_names[] = {
    {0x00, "NULL LSAP"},
    {0x02, "LLC Sub-Layer Management"},
    {0x04, "SNA Path Control"},
    {0x06, "TCP/IP"},
    {0x08, "SNA"},
    {0x0C, "SNA"},
    {0x0E, "PROWAY (IEC955) Network Management and Initialization"},
    {0x18, "Texas Instruments"},
    {0x42, "Spanning Tree BPDU"},
    {0x4E, "EIA RS-511 Manufacturing Message Service"},
    {0x7F, "ISO 802.2"},
    {0x80, "XNS"},
    {0x86, "Nestar"},
    {0x8E, "PROWAY (IEC955) Active Station List Maintenance"},
    {0x98, "ARP"},
    {0xAA, "SNAP"},
    {0xBA, "Banyan Vines"},
    {0xBC, "Banyan Vines"},
    {0xE0, "NetWare"},
    {0xF0, "NetBIOS"},
    {0xF4, "IBM Net Management"},
    {0xF8, "Remote Program Load"},
    {0xFA, "Ungermann-Bass"},
    {0xFC, "Remote Program Load"},
    {0xFE, "ISO Network Layer"},
    {0xFF, "Global LSAP"},
    {0, nullptr},
};

const bool_text_pair ig_texts = {"Group", "Individual"};
const bool_text_pair cr_texts = {"Response", "Command"};

const llc_sap_counter_row sap_counters[] = {
    {0x06, ip_count_packet},
    {0xE0, ipx_count_packet},
    {0xF0, netbios_count_packet},
    {0, nullptr},
};

int proto_llc = -1;
int hf_llc_dsap = -1;
int hf_llc_dsap_ig = -1;
int hf_llc_ssap = -1;
int hf_llc_ssap_cr = -1;
int hf_llc_ctrl = -1;
int hf_llc_type = -1;
int hf_llc_oui = -1;
int hf_llc_pid = -1;
int ett_llc = 0;
int ett_llc_ctrl = 0;

dispatch_table *llc_dsap_table;

// Where the header's parts lie: the control field is one or two bytes, and SNAP follows it.
struct llc_layout {
    int control;
    int snap_offset;    // the OUI, when SNAP
    int header_length;  // from the DSAP to the payload
};

llc_layout llc_layout_of(int offset, int control, bool is_snap)
{
    int control_length = xdlc_control_length(control, TRUE);
    llc_layout layout;
    layout.control = control;
    layout.snap_offset = offset + 2 + control_length;
    layout.header_length = 2 + control_length + (is_snap ? SNAP_LENGTH : 0);
    return layout;
}

void dissect_snap(const uint8_t *pd, const llc_layout &layout, int payload, frame_data *fd, proto_node *tree,
                  proto_node *llc_tree)
{
    // The caller checked the whole header: these reads cannot fail.
    frame_reader snap(pd, layout.snap_offset, SNAP_LENGTH);
    uint32_t oui = field_add(llc_tree, hf_llc_oui, snap).value;
    uint16_t pid = *snap.peek_be16();
    bool carries_payload = xdlc_is_i_or_ui(layout.control);
    if (packet_column_wanted(fd, COLFMT_INFO))
        packet_column_set_format(fd,
                                 COLFMT_INFO,
                                 "SNAP, OUI 0x%06X (%s), PID 0x%04X",
                                 oui,
                                 packet_value_name_or(oui, llc_oui_names, "Unknown"),
                                 pid);

    if (oui == OUI_ENCAP_ETHER || oui == OUI_APPLE_ATALK) {
        if (carries_payload)
            dissect_ethertype(pid, payload, pd, fd, tree, llc_tree, hf_llc_type);
        else
            dissect_data(pd, payload, fd, tree);
        return;
    }
    field_add(llc_tree, hf_llc_pid, snap);
    if (oui == OUI_CISCO && carries_payload && pid == 0x2000)
        dissect_cdp(pd, payload, fd, tree);
    else if (oui == OUI_CISCO && carries_payload && pid == 0x2001)
        dissect_cgmp(pd, payload, fd, tree);
    else if (oui == OUI_CISCO && carries_payload && pid == 0x2003)
        dissect_vtp(pd, payload, fd, tree);
    else if (oui == OUI_CABLE_BPDU)
        dissect_stp(pd, payload, fd, tree);  // whatever the frame type
    else
        dissect_data(pd, payload, fd, tree);
}

// The two SAP bytes with their low bits apart.
void add_saps(proto_node *llc_tree, frame_reader &r)
{
    uint8_t dsap = *r.u8();
    proto_tree_add_item(llc_tree, hf_llc_dsap, r.last(), 1, dsap & 0xFE);
    proto_tree_add_item(llc_tree, hf_llc_dsap_ig, r.last(), 1, dsap & 0x01);
    uint8_t ssap = *r.u8();
    proto_tree_add_item(llc_tree, hf_llc_ssap, r.last(), 1, ssap & 0xFE);
    proto_tree_add_item(llc_tree, hf_llc_ssap_cr, r.last(), 1, ssap & 0x01);
}

}  // namespace

void register_llc()
{
    static field_reg fields[] = {
        {&hf_llc_dsap, {"DSAP", "llc.dsap", FT_UINT8, DISPLAY_HEX, llc_sap_names}},
        {&hf_llc_dsap_ig, {"IG Bit", "llc.dsap.ig", FT_BOOLEAN, 2, &ig_texts, 0, "Individual/Group"}},
        {&hf_llc_ssap, {"SSAP", "llc.ssap", FT_UINT8, DISPLAY_HEX, llc_sap_names}},
        {&hf_llc_ssap_cr, {"CR Bit", "llc.ssap.cr", FT_BOOLEAN, 2, &cr_texts, 0, "Command/Response"}},
        {&hf_llc_ctrl, {"Control", "llc.control", FT_UINT16, DISPLAY_HEX}},
        {&hf_llc_type, {"Type", "llc.type", FT_UINT16, DISPLAY_HEX, ethertype_names}},
        {&hf_llc_oui, {"Organization Code", "llc.oui", FT_UINT24, DISPLAY_HEX, llc_oui_names}},
        {&hf_llc_pid, {"Protocol ID", "llc.pid", FT_UINT16, DISPLAY_HEX}},
    };
    static int *subtrees[] = {&ett_llc, &ett_llc_ctrl};
    proto_llc = proto_declare_protocol("Logical-Link Control", "llc");
    proto_declare_fields(proto_llc, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
    llc_dsap_table = dispatch_table_new("llc.dsap");
}

void dissect_llc(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, 2, fd, tree))
        return;
    frame_reader r(pd, offset);
    uint8_t dsap = *r.peek_u8();
    uint8_t ssap = *r.peek_u8(1);
    bool is_snap = dsap == SAP_SNAP && ssap == SAP_SNAP;
    packet_column_set_text(fd, COLFMT_PROTOCOL, "LLC");

    proto_node *llc_item = nullptr;
    proto_node *llc_tree = nullptr;
    if (tree) {
        llc_item = proto_tree_add_item(tree, proto_llc, offset, 0);
        llc_tree = proto_item_make_subtree(llc_item, ett_llc);
        add_saps(llc_tree, r);
    }
    int control = xdlc_decode_control(pd, offset + 2, fd, llc_tree, hf_llc_ctrl, ett_llc_ctrl, ssap & 0x01, TRUE);
    // A control field that was not captured leaves the header's length unknown, and so cut short.
    if (control < 0) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    llc_layout layout = llc_layout_of(offset, control, is_snap);
    if (!packet_need_bytes(pd, offset, layout.header_length, fd, tree))
        return;
    proto_item_set_length(llc_item, layout.header_length);
    int payload = offset + layout.header_length;

    if (is_snap) {
        dissect_snap(pd, layout, payload, fd, tree, llc_tree);
        return;
    }
    if (packet_column_wanted(fd, COLFMT_INFO))
        packet_column_set_format(fd,
                                 COLFMT_INFO,
                                 "DSAP %s %s, SSAP %s %s",
                                 packet_value_name_or(dsap & 0xFE, llc_sap_names, "%02x"),
                                 (dsap & 0x01) ? "Group" : "Individual",
                                 packet_value_name_or(ssap & 0xFE, llc_sap_names, "%02x"),
                                 (ssap & 0x01) ? "Response" : "Command");
    if (xdlc_is_i_or_ui(control) && dispatch_table_try(llc_dsap_table, dsap, pd, payload, fd, tree))
        return;
    dissect_data(pd, payload, fd, tree);
}

count_packet_fn llc_find_sap_counter(uint8_t sap)
{
    for (const llc_sap_counter_row *row = sap_counters; row->sap != 0; row++)
        if (row->sap == sap)
            return row->counter;
    return nullptr;
}

void llc_count_packet(const uint8_t *pd, int offset, capture_tally *tally)
{
    frame_reader r(pd, offset);
    std::optional<uint8_t> dsap = r.peek_u8();
    std::optional<uint8_t> ssap = r.peek_u8(1);
    int control = ssap ? xdlc_read_control(pd, offset + 2, *ssap & 0x01, TRUE) : -1;
    // Link-control frames carry nothing to sort, but they are packets all the same.
    if (control < 0 || !xdlc_is_i_or_ui(control)) {
        tally->other++;
        return;
    }
    bool is_snap = dsap == SAP_SNAP && ssap == SAP_SNAP;
    llc_layout layout = llc_layout_of(offset, control, is_snap);
    if (!frame_has_bytes(offset, layout.header_length)) {
        tally->other++;
        return;
    }
    int payload = offset + layout.header_length;
    if (is_snap) {
        frame_reader snap(pd, layout.snap_offset, SNAP_LENGTH);
        uint32_t oui = *snap.be24();
        if (oui == OUI_ENCAP_ETHER || oui == OUI_CISCO || oui == OUI_APPLE_ATALK)
            ethertype_count_packet(*snap.be16(), payload, pd, tally);
        else
            tally->other++;
        return;
    }
    if (count_packet_fn counter = llc_find_sap_counter(*dsap))
        counter(pd, payload, tally);
    else
        tally->other++;
}
