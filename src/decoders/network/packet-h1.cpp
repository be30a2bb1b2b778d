// Sinec H1: the "S5" header and its operation, request, response and empty blocks, carried as
// the user data of COTP DT TPDUs in the inactive subset.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int H1_FIRST_BLOCK = 3;
constexpr uint8_t BLOCK_OPERATION = 0x01;
constexpr uint8_t BLOCK_REQUEST = 0x03;
constexpr uint8_t BLOCK_RESPONSE = 0x0F;
constexpr uint8_t BLOCK_EMPTY = 0xFF;

int proto_h1 = -1;
int hf_h1_header = -1;
int hf_h1_len = -1;
int hf_h1_opfield = -1;
int hf_h1_oplen = -1;
int hf_h1_opcode = -1;
int hf_h1_requestfield = -1;
int hf_h1_requestlen = -1;
int hf_h1_org = -1;
int hf_h1_dbnr = -1;
int hf_h1_dwnr = -1;
int hf_h1_dlen = -1;
int hf_h1_response = -1;
int hf_h1_response_len = -1;
int hf_h1_response_value = -1;
int hf_h1_empty = -1;
int hf_h1_empty_len = -1;
int ett_h1 = 0;
int ett_h1_opfield = 0;
int ett_h1_requestfield = 0;
int ett_h1_response = 0;
int ett_h1_empty = 0;

const value_name opcode_names[] = {
    {3, "Write Request"},
    {4, "Write Response"},
    {5, "Read Request"},
    {6, "Read Response"},
    {0, nullptr},
};

const value_name memory_type_names[] = {
    {1, "DB"},
    {2, "MB"},
    {3, "EB"},
    {4, "AB"},
    {5, "PB"},
    {6, "ZB"},
    {7, "TB"},
    {8, "BS"},
    {9, "AS"},
    {10, "DX"},
    {16, "DE"},
    {17, "QB"},
    {0, nullptr},
};

const value_name response_value_names[] = {
    {0, "No error"},
    {2, "Requested block does not exist"},
    {3, "Requested block too small"},
    {255, "Error, reason unknown"},
    {0, nullptr},
};

// One kind of block: the field its item shows, its subtree, and the fields after type and length.
struct block_kind {
    uint8_t type;
    int *hf_block;
    int *ett_block;
    int *hf_length;
    int *hf_fields[5];
};

const block_kind block_kinds[] = {
    {BLOCK_OPERATION, &hf_h1_opfield, &ett_h1_opfield, &hf_h1_oplen, {&hf_h1_opcode}},
    {BLOCK_REQUEST,
     &hf_h1_requestfield,
     &ett_h1_requestfield,
     &hf_h1_requestlen,
     {&hf_h1_org, &hf_h1_dbnr, &hf_h1_dwnr, &hf_h1_dlen}},
    {BLOCK_RESPONSE, &hf_h1_response, &ett_h1_response, &hf_h1_response_len, {&hf_h1_response_value}},
    {BLOCK_EMPTY, &hf_h1_empty, &ett_h1_empty, &hf_h1_empty_len, {}},
};

const block_kind *block_kind_of(uint8_t type)
{
    for (const block_kind &kind : block_kinds)
        if (kind.type == type)
            return &kind;
    return nullptr;
}

// The block's fields after its type and length byte; FALSE when they were not all there (the rest
// of the block is then raw data).
int add_block_fields(const block_kind &kind, frame_reader &block, proto_node *tree, uint32_t *values)
{
    for (int i = 0; i < 5 && kind.hf_fields[i]; i++) {
        field_read read = field_add(tree, *kind.hf_fields[i], block);
        if (!read) {
            packet_rest_as_data(block, tree);
            return FALSE;
        }
        values[i] = read.value;
    }
    return TRUE;
}

void append_block_summary(frame_data *fd, uint8_t type, const uint32_t *values)
{
    switch (type) {
    case BLOCK_OPERATION:
        packet_column_append_text(
            fd, COLFMT_INFO, packet_value_name_or(values[0], opcode_names, "Unknown Opcode (0x%2.2x)"));
        break;
    case BLOCK_REQUEST:
        packet_column_append_format(fd,
                                    COLFMT_INFO,
                                    " %s %d",
                                    packet_value_name_or(values[0], memory_type_names, "Unknown Type (0x%2.2x)"),
                                    static_cast<int>(values[1]));
        packet_column_append_format(fd, COLFMT_INFO, " DW %d", static_cast<int>(values[2]));
        packet_column_append_format(fd, COLFMT_INFO, " Count %d", static_cast<int16_t>(values[3]));
        break;
    case BLOCK_RESPONSE:
        packet_column_append_format(
            fd,
            COLFMT_INFO,
            " %s",
            packet_value_name_or(values[0], response_value_names, "Unknown Returcode (0x%2.2x"));
        break;
    default:
        break;
    }
}

// Walks the blocks of the header: showing them (columns and items) when show is set, else only
// checking their types. FALSE at the first block of an unknown type. Blocks are read within the
// header and the captured bytes.
int walk_blocks(const uint8_t *pd, int offset, int header_length, frame_data *fd, proto_node *tree, bool show)
{
    frame_reader header(pd, offset, header_length);
    if (!header.skip(H1_FIRST_BLOCK))
        return TRUE;  // a header without blocks
    while (!header.done()) {
        std::optional<uint8_t> type = header.peek_u8();
        const block_kind *kind = block_kind_of(*type);
        if (!kind)
            return FALSE;
        std::optional<uint8_t> length = header.peek_u8(1);
        if (!length)
            break;
        if (show) {
            frame_reader block = header.rest().sub(*length);
            proto_node *item = proto_tree_add_item(tree, *kind->hf_block, block.offset(), block.element_left(), *type);
            proto_node *block_tree = proto_item_make_subtree(item, *kind->ett_block);
            proto_tree_add_item(block_tree, *kind->hf_length, block.offset() + 1, 1, *length);
            uint32_t values[5] = {};
            if (block.skip(2) && add_block_fields(*kind, block, block_tree, values))
                append_block_summary(fd, *type, values);
        }
        // A block length of 0 cannot move the walk on.
        if (*length == 0 || !header.skip(*length))
            break;
    }
    return TRUE;
}

}  // namespace

int dissect_h1(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    frame_reader start(pd, offset);
    if (start.peek_u8() != 'S' || start.peek_u8(1) != '5')
        return FALSE;
    std::optional<uint8_t> header_length = start.peek_u8(2);
    // Decline what is not wholly H1: the decoder that offered the data shows it instead.
    if (!header_length || !walk_blocks(pd, offset, *header_length, fd, nullptr, false))
        return FALSE;
    packet_column_set_text(fd, COLFMT_PROTOCOL, "H1");
    packet_column_set_text(fd, COLFMT_INFO, "S5: ");
    int data = offset + (*header_length > H1_FIRST_BLOCK ? *header_length : H1_FIRST_BLOCK);
    proto_node *h1_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_h1, offset, data - offset);
        h1_tree = proto_item_make_subtree(item, ett_h1);
        field_add(h1_tree, hf_h1_header, start);
        proto_tree_add_item(h1_tree, hf_h1_len, offset + 2, 1, *header_length);
    }
    walk_blocks(pd, offset, *header_length, fd, h1_tree, true);
    dissect_data(pd, data, fd, tree);
    return TRUE;
}

void register_h1()
{
    static field_reg fields[] = {
        {&hf_h1_header, {"H1-Header", "h1.header", FT_UINT16, DISPLAY_HEX}},
        {&hf_h1_len, {"Length indicator", "h1.len", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_h1_opfield, {"Operation identifier", "h1.opfield", FT_UINT8, DISPLAY_HEX}},
        {&hf_h1_oplen, {"Operation length", "h1.oplen", FT_UINT8, DISPLAY_HEX}},
        {&hf_h1_opcode, {"Opcode", "h1.opcode", FT_UINT8, DISPLAY_HEX, opcode_names}},
        {&hf_h1_requestfield, {"Request identifier", "h1.request", FT_UINT8, DISPLAY_HEX}},
        {&hf_h1_requestlen, {"Request length", "h1.reqlen", FT_UINT8, DISPLAY_HEX}},
        {&hf_h1_org, {"Memory type", "h1.org", FT_UINT8, DISPLAY_HEX, memory_type_names}},
        {&hf_h1_dbnr, {"Memory block number", "h1.dbnr", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_h1_dwnr, {"Address within memory block", "h1.dwnr", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_h1_dlen, {"Length in words", "h1.dlen", FT_INT16, DISPLAY_DECIMAL}},
        {&hf_h1_response, {"Response identifier", "h1.response", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_h1_response_len, {"Response length", "h1.reslen", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_h1_response_value, {"Response value", "h1.resvalue", FT_UINT8, DISPLAY_DECIMAL, response_value_names}},
        {&hf_h1_empty, {"Empty field", "h1.empty", FT_UINT8, DISPLAY_HEX}},
        {&hf_h1_empty_len, {"Empty field length", "h1.empty_len", FT_UINT8, DISPLAY_DECIMAL}},
    };
    static int *subtrees[] = {&ett_h1, &ett_h1_opfield, &ett_h1_requestfield, &ett_h1_response, &ett_h1_empty};
    proto_h1 = proto_declare_protocol("Sinec H1 Protocol", "h1");
    proto_declare_fields(proto_h1, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_h1()
{
    heuristic_list_add("cotp_is", dissect_h1);
}
