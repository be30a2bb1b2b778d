// TFTP: read and write requests with their options, data, acknowledgements, errors and option
// acknowledgements; the UDP hand-off reaches it by port 69 and the ports an exchange moves to.
#include <cstring>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "field-add.h"

namespace {

int proto_tftp = -1;
int hf_tftp_type = -1;
int hf_tftp_error_code = -1;
int ett_tftp = 0;

enum {
    RRQ = 1,
    WRQ = 2,
    DATA = 3,
    ACK = 4,
    ERROR = 5,
    OACK = 6
};

const value_name opcode_names[] = {
    {0, "Unknown Request"},
    {RRQ, "Read Request"},
    {WRQ, "Write Request"},
    {DATA, "Data Packet"},
    {ACK, "Acknowledgement"},
    {ERROR, "Error Code"},
    {OACK, "Option Acknowledgement"},
    {0, nullptr},
};

const char *const error_names[8] = {
    "Not defined",
    "File not found",
    "Access violation",
    "Disk full or allocation exceeded",
    "Illegal TFTP Operation",
    "Unknown transfer ID",
    "File already exists",
    "No such user",
};

// One NUL-terminated string of the packet; a string the capture cuts ends at the captured end.
struct tftp_string {
    const char *text;
    int text_length;  // without the NUL
    int length;       // the bytes it takes, with its NUL when captured
};

tftp_string read_string(frame_reader &r)
{
    int left = r.left();
    const uint8_t *start = r.bytes(0);
    const void *nul = left > 0 ? std::memchr(start, 0, static_cast<size_t>(left)) : nullptr;
    int text_length = nul ? static_cast<int>(static_cast<const uint8_t *>(nul) - start) : left;
    int length = nul ? text_length + 1 : text_length;
    r.skip(length);
    return {reinterpret_cast<const char *>(start), text_length, length};
}

// Name-value pairs up to the end of the captured bytes.
void add_options(frame_reader &r, proto_node *tree)
{
    while (!r.done()) {
        int at = r.offset();
        tftp_string name = read_string(r);
        tftp_string value = read_string(r);
        proto_tree_add_text(tree,
                            at,
                            name.length + value.length,
                            "Option: %.*s = %.*s",
                            name.text_length,
                            name.text,
                            value.text_length,
                            value.text);
    }
}

// A string item, when anything of it was captured.
void add_string(frame_reader &r, proto_node *tree, const char *what)
{
    if (r.done())
        return;
    tftp_string s = read_string(r);
    proto_tree_add_text(tree, r.last(), s.length, "%s: %.*s", what, s.text_length, s.text);
}

}  // namespace

void dissect_tftp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, 2, fd, tree))
        return;
    frame_reader r(pd, offset);
    uint16_t opcode = *r.peek_be16();
    packet_column_set_text(fd, COLFMT_PROTOCOL, "TFTP");
    packet_column_set_format(fd, COLFMT_INFO, "TFTP %s", packet_value_name_or(opcode, opcode_names, "Unknown Request"));
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_tftp, offset, frame_bytes_left(offset));
    proto_node *tftp_tree = proto_item_make_subtree(item, ett_tftp);
    field_add_hidden(tftp_tree, hf_tftp_type, r);
    switch (opcode) {
    case RRQ:
    case WRQ:
        proto_tree_add_text(tftp_tree, offset, 2, opcode == RRQ ? "Read Request" : "Write Request");
        add_string(r, tftp_tree, opcode == RRQ ? "Source File" : "Destination File");
        add_string(r, tftp_tree, "Type");
        add_options(r, tftp_tree);
        break;
    case DATA: {
        proto_tree_add_text(tftp_tree, offset, 2, "Data Packet");
        std::optional<uint16_t> block = r.be16();
        if (!block) {
            packet_rest_as_data(r, tftp_tree);
            break;
        }
        proto_tree_add_text(tftp_tree, r.last(), 2, "Block = %u", *block);
        proto_tree_add_text(tftp_tree, r.offset(), r.left(), "Data (%d bytes)", r.left());
        break;
    }
    case ACK: {
        proto_tree_add_text(tftp_tree, offset, 2, "Acknowledgement");
        std::optional<uint16_t> block = r.peek_be16();
        if (!block) {
            packet_rest_as_data(r, tftp_tree);
            break;
        }
        proto_tree_add_text(tftp_tree, r.offset(), r.left(), "Block = %u", *block);
        break;
    }
    case ERROR: {
        proto_tree_add_text(tftp_tree, offset, 2, "Error Code");
        field_read code = field_add_hidden(tftp_tree, hf_tftp_error_code, r);
        if (!code) {
            packet_rest_as_data(r, tftp_tree);
            break;
        }
        // Named by the code's low three bits, as the protocol's first implementations did.
        proto_tree_add_text(tftp_tree, r.last(), 2, "Code = %s", error_names[code.value & 7]);
        if (r.done())
            break;
        tftp_string message = read_string(r);
        proto_tree_add_text(
            tftp_tree, r.last(), frame_bytes_left(r.last()), "Error Message: %.*s", message.text_length, message.text);
        break;
    }
    case OACK:
        proto_tree_add_text(tftp_tree, offset, 2, "Option Acknowledgement");
        add_options(r, tftp_tree);
        break;
    default:
        proto_tree_add_text(tftp_tree, offset, 2, "Unknown TFTP Request: %0X.", opcode);
        proto_tree_add_text(tftp_tree, r.offset(), r.left(), "Data (%d bytes)", r.left());
        break;
    }
}

void register_tftp()
{
    static field_reg fields[] = {
        {&hf_tftp_type, {"Type", "tftp.type", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, "TFTP message type"}},
        {&hf_tftp_error_code,
         {"Error code",
          "tftp.error.code",
          FT_UINT16,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "Error code in case of TFTP error message"}},
    };
    static int *subtrees[] = {&ett_tftp};
    proto_tftp = proto_declare_protocol("Trivial File Transfer Protocol", "tftp");
    proto_declare_fields(proto_tftp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
