// LAPD, the data link of the ISDN D channel: SAPI, TEI and the control field; call control (SAPI 0)
// goes on to Q.931.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "field-add.h"

namespace {

constexpr int LAPD_ADDRESS_LENGTH = 2;
constexpr uint16_t LAPD_CR_BIT = 0x0200;
constexpr int LAPD_SAPI_CALL_CONTROL = 0;

int proto_lapd = -1;
int hf_lapd_address = -1;
int hf_lapd_sapi = -1;
int hf_lapd_cr = -1;
int hf_lapd_ea1 = -1;
int hf_lapd_tei = -1;
int hf_lapd_ea2 = -1;
int hf_lapd_control = -1;
int ett_lapd = 0;
int ett_lapd_address = 0;
int ett_lapd_control = 0;

const value_name lapd_sapi_names[] = {
    {0, "Q.931 Call control procedure"},
    {1, "Packet mode Q.931 Call control procedure"},
    {16, "X.25 Level 3 procedures"},
    {63, "Layer 2 management procedures"},
    {0, nullptr},
};

// The ISDN direction of the frame's record: TRUE when the network sent it to the user.
int sent_by_network(const frame_data *fd)
{
    return kvn_pseudo_isdn_from_network(frame_pseudo_header(fd)) != 0;
}

}  // namespace

void dissect_lapd(const uint8_t *pd, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "LAPD");
    int from_network = sent_by_network(fd);
    packet_column_set_text(fd, COLFMT_RES_DL_DST, from_network ? "User" : "Network");
    packet_column_set_text(fd, COLFMT_RES_DL_SRC, from_network ? "Network" : "User");
    if (!packet_need_bytes(pd, 0, LAPD_ADDRESS_LENGTH, fd, tree))
        return;
    frame_reader r(pd, 0);
    uint16_t address = *r.peek_be16();
    std::optional<uint8_t> control_low = r.peek_u8(LAPD_ADDRESS_LENGTH);
    int sapi = address >> 10;
    // The network sends commands with C/R set, the user with it clear.
    int is_response = from_network ? !(address & LAPD_CR_BIT) : (address & LAPD_CR_BIT) != 0;
    int control_length = control_low ? xdlc_control_length(*control_low, TRUE) : 0;

    proto_node *lapd_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_lapd, 0, LAPD_ADDRESS_LENGTH + control_length);
        lapd_tree = proto_item_make_subtree(item, ett_lapd);
        proto_node *address_item = field_add(lapd_tree, hf_lapd_address, r).item;
        proto_node *address_tree = proto_item_make_subtree(address_item, ett_lapd_address);
        for (int hf : {hf_lapd_sapi, hf_lapd_cr, hf_lapd_ea1})
            proto_tree_add_item(address_tree, hf, 0, 1, address);
        for (int hf : {hf_lapd_tei, hf_lapd_ea2})
            proto_tree_add_item(address_tree, hf, 1, 1, address);
    }
    if (!control_low)
        return;
    int information = LAPD_ADDRESS_LENGTH + control_length;
    if (!frame_has_bytes(LAPD_ADDRESS_LENGTH, control_length)) {
        // The second byte of an I or S frame's control field was not captured.
        dissect_data(pd, LAPD_ADDRESS_LENGTH, fd, tree);
        return;
    }
    int control = xdlc_decode_control(
        pd, LAPD_ADDRESS_LENGTH, fd, lapd_tree, hf_lapd_control, ett_lapd_control, is_response, TRUE);
    if (sapi == LAPD_SAPI_CALL_CONTROL && xdlc_is_i_or_ui(control))
        dissect_q931(pd, information, fd, tree);
    else
        dissect_data(pd, information, fd, tree);
}

void register_lapd()
{
    static field_reg fields[] = {
        {&hf_lapd_address, {"Address Field", "lapd.address", FT_UINT16, DISPLAY_HEX}},
        {&hf_lapd_sapi,
         {"SAPI", "lapd.sapi", FT_UINT16, DISPLAY_DECIMAL, lapd_sapi_names, 0xFC00, "Service Access Point Identifier"}},
        {&hf_lapd_cr, {"C/R", "lapd.cr", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0x0200, "Command/Response bit"}},
        {&hf_lapd_ea1, {"EA1", "lapd.ea1", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0x0100, "First Address Extension bit"}},
        {&hf_lapd_tei,
         {"TEI", "lapd.tei", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0x00FE, "Terminal Endpoint Identifier"}},
        {&hf_lapd_ea2,
         {"EA2", "lapd.ea2", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0x0001, "Second Address Extension bit"}},
        {&hf_lapd_control, {"Control Field", "lapd.control", FT_UINT16, DISPLAY_HEX}},
    };
    static int *subtrees[] = {&ett_lapd, &ett_lapd_address, &ett_lapd_control};
    proto_lapd = proto_declare_protocol("Link Access Procedure, Channel D (LAPD)", "lapd");
    proto_declare_fields(proto_lapd, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
