// V.120, asynchronous data over ISDN B channels: the logical link address, the control field and
// the terminal adaptation header; the user data after it is shown as data.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "field-add.h"
#include "text-format.h"

namespace {

constexpr int V120_ADDRESS_LENGTH = 2;
constexpr uint8_t V120_CR_BIT = 0x02;
constexpr uint8_t V120_EA_BIT = 0x01;
constexpr uint8_t V120_HEADER_EXTENSION_BIT = 0x80;

int proto_v120 = -1;
int hf_v120_address = -1;
int hf_v120_control = -1;
int hf_v120_header = -1;
int ett_v120 = 0;
int ett_v120_address = 0;
int ett_v120_control = 0;
int ett_v120_header = 0;

void add_bits_line(proto_node *tree, int offset, int length, uint32_t value, uint32_t mask, int width,
                   const char *set_text, const char *clear_text)
{
    proto_tree_add_text(tree, offset, length, "%s", packet_bits_bool_text(value, mask, width, set_text, clear_text));
}

void add_address(proto_node *tree, int offset, uint8_t octet1, uint8_t octet2)
{
    int lli = (octet1 >> 2) * 128 + (octet2 >> 1);
    int response = (octet1 & V120_CR_BIT) != 0;
    proto_node *item = proto_tree_add_text(
        tree, offset, V120_ADDRESS_LENGTH, "Address field: LLI: %d C/R: %s", lli, response ? "R" : "C");
    proto_node *address_tree = proto_item_make_subtree(item, ett_v120_address);
    uint32_t word = octet2 * 256u + octet1;
    char lli_text[16];
    text_format(lli_text, sizeof lli_text, "LLI: %d", lli);
    add_bits_line(address_tree, offset, V120_ADDRESS_LENGTH, word, 0x0002, 16, "Response", "Command");
    add_bits_line(address_tree, offset, V120_ADDRESS_LENGTH, word, 0xFEFC, 16, lli_text, lli_text);
    add_bits_line(address_tree, offset, V120_ADDRESS_LENGTH, word, 0x0001, 16, "EA0 = 1 (Error)", "EA0 = 0");
    add_bits_line(address_tree, offset, V120_ADDRESS_LENGTH, word, 0x0100, 16, "EA1 = 1", "EA1 = 0 (Error)");
}

// The terminal adaptation header at offset: its length (1 or 2), or 0 when its second octet was
// not captured (nothing is shown then).
int v120_dissect_header_octet(const uint8_t *pd, int offset, proto_node *tree)
{
    frame_reader r(pd, offset);
    std::optional<uint8_t> first = r.peek_u8();
    if (!first)
        return 0;
    int length = (*first & V120_HEADER_EXTENSION_BIT) ? 1 : 2;
    std::optional<uint8_t> second = r.peek_u8(1);
    if (length == 2 && !second)
        return 0;
    uint32_t value = length == 1 ? *first : *first + 256u * *second;
    int width = length * 8;
    proto_node *item = proto_tree_add_text(tree,
                                           offset,
                                           length,
                                           "Header octet: Header: B: %d F: %d (0x%02X)",
                                           (*first & 0x02) != 0,
                                           *first & 0x01,
                                           *first);
    proto_node *header_tree = proto_item_make_subtree(item, ett_v120_header);
    add_bits_line(header_tree, offset, length, value, 0x80, width, "No extension octet", "Extension octet follows");
    add_bits_line(header_tree, offset, length, value, 0x40, width, "Break condition", "No break condition");
    proto_tree_add_text(
        header_tree, offset, length, "%s", packet_bits_number_text(value, 0x0C, width, "Error control C1/C2: %u"));
    add_bits_line(header_tree, offset, length, value, 0x02, width, "Segmentation bit B", "No segmentation bit B");
    add_bits_line(header_tree, offset, length, value, 0x01, width, "Segmentation bit F", "No segmentation bit F");
    if (length == 2) {
        add_bits_line(header_tree, offset, length, value, 0x8000, width, "E", "E bit not set (Error)");
        add_bits_line(header_tree, offset, length, value, 0x4000, width, "DR", "No DR");
        add_bits_line(header_tree, offset, length, value, 0x2000, width, "SR", "No SR");
        add_bits_line(header_tree, offset, length, value, 0x1000, width, "RR", "No RR");
    }
    return length;
}

}  // namespace

void dissect_v120(const uint8_t *pd, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "V.120");
    frame_reader r(pd, 0);
    std::optional<uint8_t> octet1 = r.peek_u8();
    if (!octet1)
        return;
    packet_column_set_format(fd, COLFMT_RES_DL_SRC, "0x%02X", *octet1);
    if (!packet_need_bytes(pd, 0, V120_ADDRESS_LENGTH, fd, tree))
        return;
    uint8_t octet2 = *r.peek_u8(1);
    if ((*octet1 & V120_EA_BIT) && !(octet2 & V120_EA_BIT)) {
        packet_column_set_text(fd, COLFMT_INFO, "Invalid V.120 frame");
        proto_tree_add_protocol_labelled(tree, proto_v120, 0, frame_bytes_left(0), "Invalid V.120 frame");
        return;
    }
    int from_dce = lapb_sent_by_dce(fd);
    packet_column_set_text(fd, COLFMT_RES_DL_DST, from_dce ? "DTE" : "DCE");
    packet_column_set_text(fd, COLFMT_RES_DL_SRC, from_dce ? "DCE" : "DTE");
    int cr = (*octet1 & V120_CR_BIT) != 0;
    int is_response = from_dce ? cr : !cr;

    proto_node *item = nullptr;
    proto_node *v120_tree = nullptr;
    if (tree) {
        item = proto_tree_add_protocol_labelled(tree, proto_v120, 0, 0, "V.120");
        v120_tree = proto_item_make_subtree(item, ett_v120);
        add_address(v120_tree, 0, *octet1, octet2);
    }
    std::optional<uint8_t> control_low = r.peek_u8(V120_ADDRESS_LENGTH);
    int control_length = control_low ? xdlc_control_length(*control_low, TRUE) : 0;
    if (!control_low || !frame_has_bytes(V120_ADDRESS_LENGTH, control_length)) {
        proto_item_set_length(item, V120_ADDRESS_LENGTH);
        dissect_data(pd, V120_ADDRESS_LENGTH, fd, v120_tree);
        return;
    }
    xdlc_decode_control(pd, V120_ADDRESS_LENGTH, fd, v120_tree, hf_v120_control, ett_v120_control, is_response, TRUE);
    // Without a tree nothing below changes the columns.
    if (!tree)
        return;
    int header = V120_ADDRESS_LENGTH + control_length;
    int data = header;
    if (frame_bytes_left(header) > 0) {
        int header_length = v120_dissect_header_octet(pd, header, v120_tree);
        data += header_length;
    }
    proto_item_set_length(item, data);
    dissect_data(pd, data, fd, v120_tree);
}

void register_v120()
{
    static field_reg fields[] = {
        {&hf_v120_address, {"Link Address", "v120.address", FT_UINT16, DISPLAY_HEX}},
        {&hf_v120_control, {"Control Field", "v120.control", FT_UINT16, DISPLAY_HEX}},
        {&hf_v120_header, {"Header Field", "v120.header", FT_STRING, DISPLAY_NONE}},
    };
    static int *subtrees[] = {&ett_v120, &ett_v120_address, &ett_v120_control, &ett_v120_header};
    proto_v120 = proto_declare_protocol("Async data over ISDN (V.120)", "v120");
    proto_declare_fields(proto_v120, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
