// LAPB, the data link of X.25 lines: the address, the side that sent the frame and the control
// field; I frames carry an X.25 packet.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "field-add.h"

namespace {

constexpr int LAPB_HEADER_LENGTH = 2;
constexpr uint8_t LAPB_ADDRESS_A = 0x01;
constexpr uint8_t LAPB_ADDRESS_B = 0x03;

int proto_lapb = -1;
int hf_lapb_address = -1;
int hf_lapb_control = -1;
int ett_lapb = 0;
int ett_lapb_control = 0;

}  // namespace

void dissect_lapb(const uint8_t *pd, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "LAPB");
    frame_reader r(pd, 0, LAPB_HEADER_LENGTH);
    std::optional<uint8_t> address = r.peek_u8();
    if (!address)
        return;
    packet_column_set_format(fd, COLFMT_RES_DL_SRC, "0x%02X", *address);
    if (*address != LAPB_ADDRESS_A && *address != LAPB_ADDRESS_B) {
        packet_column_set_text(fd, COLFMT_INFO, "Invalid LAPB frame");
        proto_tree_add_protocol_labelled(tree, proto_lapb, 0, frame_bytes_left(0), "Invalid LAPB frame");
        return;
    }
    int from_dce = lapb_sent_by_dce(fd);
    packet_column_set_text(fd, COLFMT_RES_DL_DST, from_dce ? "DTE" : "DCE");
    packet_column_set_text(fd, COLFMT_RES_DL_SRC, from_dce ? "DCE" : "DTE");
    // Each side sends its commands with the other side's address and its responses with its own.
    int is_response = from_dce ? *address == LAPB_ADDRESS_A : *address == LAPB_ADDRESS_B;

    proto_node *lapb_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_protocol_labelled(tree, proto_lapb, 0, LAPB_HEADER_LENGTH, "LAPB");
        lapb_tree = proto_item_make_subtree(item, ett_lapb);
        proto_tree_add_uint_labelled(lapb_tree, hf_lapb_address, 0, 1, *address, "Address: 0x%02X", *address);
    }
    std::optional<uint8_t> control = r.peek_u8(1);
    if (!control)
        return;
    xdlc_decode_control(pd, 1, fd, lapb_tree, hf_lapb_control, ett_lapb_control, is_response, FALSE);
    // Only an I frame's information field is an X.25 packet; FRMR, XID and TEST fields are not.
    if ((*control & 0x01) == 0 && frame_bytes_left(LAPB_HEADER_LENGTH) > 0)
        dissect_x25(pd, LAPB_HEADER_LENGTH, fd, tree);
    else
        dissect_data(pd, LAPB_HEADER_LENGTH, fd, tree);
}

void register_lapb()
{
    static field_reg fields[] = {
        {&hf_lapb_address, {"Address Field", "lapb.address", FT_UINT8, DISPLAY_HEX}},
        {&hf_lapb_control, {"Control Field", "lapb.control", FT_UINT8, DISPLAY_HEX}},
    };
    static int *subtrees[] = {&ett_lapb, &ett_lapb_control};
    proto_lapb = proto_declare_protocol("Link Access Procedure Balanced (LAPB)", "lapb");
    proto_declare_fields(proto_lapb, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
