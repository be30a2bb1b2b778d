// Reading and showing the HDLC-family control field.
#include "column.h"
#include "decoder-entries.h"
#include "frame-reader.h"
#include "text-format.h"

namespace {

const value_name supervisory_short_names[] = {
    {0x00, "RR"},
    {0x04, "RNR"},
    {0x08, "REJ"},
    {0x0C, "SREJ"},
    {0, nullptr},
};

const value_name supervisory_long_names[] = {
    {0x00, "Receiver ready"},
    {0x04, "Receiver not ready"},
    {0x08, "Reject"},
    {0x0C, "Selective reject"},
    {0, nullptr},
};

const value_name command_short_names[] = {
    {0x00, "UI"},
    {0x20, "UP"},
    {0x40, "DISC"},
    {0x60, "UA"},
    {0x80, "SNRM"},
    {0xE0, "TEST"},
    {0x04, "SIM"},
    {0x84, "FRMR"},
    {0xC4, "CFGR"},
    {0x0C, "SARM"},
    {0x2C, "SABM"},
    {0x4C, "SARME"},
    {0x6C, "SABME"},
    {0x8C, "RESET"},
    {0xAC, "XID"},
    {0xCC, "SNRME"},
    {0xEC, "BCN"},
    {0, nullptr},
};

const value_name response_short_names[] = {
    {0x00, "UI"},
    {0x20, "UP"},
    {0x40, "RD"},
    {0x60, "UA"},
    {0x80, "SNRM"},
    {0xE0, "TEST"},
    {0x04, "RIM"},
    {0x84, "FRMR"},
    {0xC4, "CFGR"},
    {0x0C, "DM"},
    {0x2C, "SABM"},
    {0x4C, "SARME"},
    {0x6C, "SABME"},
    {0x8C, "RESET"},
    {0xAC, "XID"},
    {0xCC, "SNRME"},
    {0xEC, "BCN"},
    {0, nullptr},
};

const value_name command_long_names[] = {
    {0x00, "Unnumbered Information"},
    {0x20, "Unnumbered Poll"},
    {0x40, "Disconnect"},
    {0x60, "Unnumbered Acknowledge"},
    {0x80, "Set Normal Response Mode"},
    {0xE0, "Test"},
    {0x04, "Set Initialization Mode"},
    {0x84, "Frame reject"},
    {0xC4, "Configure"},
    {0x0C, "Set Asynchronous Response Mode"},
    {0x2C, "Set Asynchronous Balanced Mode"},
    {0x4C, "Set Asynchronous Response Mode Extended"},
    {0x6C, "Set Asynchronous Balanced Mode Extended"},
    {0x8C, "Reset"},
    {0xAC, "Exchange identification"},
    {0xCC, "Set Normal Response Mode Extended"},
    {0xEC, "Beacon"},
    {0, nullptr},
};

const value_name response_long_names[] = {
    {0x00, "Unnumbered Information"},
    {0x20, "Unnumbered Poll"},
    {0x40, "Request Disconnect"},
    {0x60, "Unnumbered Acknowledge"},
    {0x80, "Set Normal Response Mode"},
    {0xE0, "Test"},
    {0x04, "Request Initialization Mode"},
    {0x84, "Frame reject"},
    {0xC4, "Configure"},
    {0x0C, "Disconnected mode"},
    {0x2C, "Set Asynchronous Balanced Mode"},
    {0x4C, "Set Asynchronous Response Mode Extended"},
    {0x6C, "Set Asynchronous Balanced Mode Extended"},
    {0x8C, "Reset"},
    {0xAC, "Exchange identification"},
    {0xCC, "Set Normal Response Mode Extended"},
    {0xEC, "Beacon"},
    {0, nullptr},
};

constexpr uint32_t U_MODIFIER_MASK = 0xEC;
constexpr uint32_t S_FUNCTION_MASK = 0x0C;

// The control item: labelled with the Info text and the value at the field's width.
proto_node *add_control_item(proto_node *tree, int hf_control, int ett_control, int offset, int length, int control,
                             const char *info)
{
    proto_node *item;
    if (length == 2)
        item = proto_tree_add_uint_labelled(
            tree, hf_control, offset, 2, control, "Control field: %s (0x%04X)", info, control);
    else
        item = proto_tree_add_uint_labelled(
            tree, hf_control, offset, 1, control, "Control field: %s (0x%02X)", info, control);
    return proto_item_make_subtree(item, ett_control);
}

void add_bits(proto_node *tree, int offset, int length, const char *text)
{
    proto_tree_add_text(tree, offset, length, "%s", text);
}

}  // namespace

int xdlc_read_control(const uint8_t *pd, int offset, int, int is_extended)
{
    frame_reader r(pd, offset);
    std::optional<uint8_t> first = r.peek_u8();
    if (!first)
        return -1;
    if (!is_extended || xdlc_is_u_frame(*first))
        return *first;
    // Extended I and S frames: the first byte is the low one.
    std::optional<uint16_t> both = r.peek_le16();
    return both ? *both : -1;
}

int xdlc_decode_control(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, int hf_control,
                        int ett_control, int is_response, int is_extended)
{
    int control = xdlc_read_control(pd, offset, is_response, is_extended);
    if (control < 0)
        return control;
    int length = xdlc_control_length(control, is_extended);
    int width = length * 8;
    char info[80];

    if (xdlc_is_u_frame(control)) {
        const value_name *short_names = is_response ? response_short_names : command_short_names;
        const value_name *long_names = is_response ? response_long_names : command_long_names;
        const char *name = packet_value_name_or(control & U_MODIFIER_MASK, short_names, "Unknown");
        const char *marker = (control & 0x10) ? (is_response ? " F" : " P") : "";
        text_format(info, sizeof info, "U%s, func = %s", marker, name);
        packet_column_set_text(fd, COLFMT_INFO, info);
        if (tree) {
            proto_node *control_tree = add_control_item(tree, hf_control, ett_control, offset, 1, control, info);
            if (control & 0x10)
                add_bits(control_tree,
                         offset,
                         1,
                         packet_bits_bool_text(control, 0x10, 8, is_response ? "Final" : "Poll", ""));
            add_bits(control_tree, offset, 1, packet_bits_enum_text(control, U_MODIFIER_MASK, 8, long_names, "%s"));
            add_bits(control_tree, offset, 1, packet_bits_bool_text(control, 0x03, 8, "Unnumbered frame", ""));
        }
        return control;
    }

    uint32_t pf_bit = is_extended ? 0x0100 : 0x10;
    uint32_t nr_mask = is_extended ? 0xFE00 : 0xE0;
    unsigned nr = is_extended ? (control >> 9) & 0x7F : (control >> 5) & 0x07;
    bool pf_set = (control & pf_bit) != 0;

    if ((control & 0x03) == 0x01) {
        const char *name = packet_value_name_or(control & S_FUNCTION_MASK, supervisory_short_names, "Unknown");
        const char *pf_text = pf_set ? (is_response ? "func = F, " : "func = P, ") : "";
        text_format(info, sizeof info, "S%s, %sN(R) = %u", name, pf_text, nr);
        packet_column_set_text(fd, COLFMT_INFO, info);
        if (tree) {
            proto_node *control_tree = add_control_item(tree, hf_control, ett_control, offset, length, control, info);
            add_bits(control_tree, offset, length, packet_bits_number_text(control, nr_mask, width, "N(R) = %u"));
            if (pf_set)
                add_bits(control_tree,
                         offset,
                         length,
                         packet_bits_bool_text(control, pf_bit, width, is_response ? "Final" : "Poll", ""));
            if (is_extended)
                add_bits(control_tree,
                         offset,
                         length,
                         packet_bits_enum_text(
                             control, S_FUNCTION_MASK, width, supervisory_long_names, "Supervisory frame - %s"));
            else
                add_bits(control_tree,
                         offset,
                         length,
                         packet_bits_enum_text(control, S_FUNCTION_MASK, width, supervisory_long_names, "%s"));
            add_bits(
                control_tree, offset, length, packet_bits_bool_text(control, 0x03, width, "Supervisory frame", ""));
        }
        return control;
    }

    unsigned ns = is_extended ? (control >> 1) & 0x7F : (control >> 1) & 0x07;
    text_format(info, sizeof info, "I%s, N(R) = %u, N(S) = %u", pf_set ? " P" : "", nr, ns);
    packet_column_set_text(fd, COLFMT_INFO, info);
    if (tree) {
        proto_node *control_tree = add_control_item(tree, hf_control, ett_control, offset, length, control, info);
        add_bits(control_tree, offset, length, packet_bits_number_text(control, nr_mask, width, "N(R) = %u"));
        add_bits(control_tree,
                 offset,
                 length,
                 packet_bits_number_text(control, is_extended ? 0x00FE : 0x0E, width, "N(S) = %u"));
        if (pf_set)
            add_bits(control_tree, offset, length, packet_bits_bool_text(control, pf_bit, width, "Poll", ""));
        add_bits(control_tree, offset, length, packet_bits_bool_text(control, 0x01, width, "", "Information frame"));
    }
    return control;
}
