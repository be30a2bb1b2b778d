// SSCOP, the signalling AAL's connection protocol: the trailer at the end of each PDU, cut off
// before Sequenced Data goes on to Q.2931 and the other payloads to raw data.
#include <optional>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"

namespace {

constexpr uint8_t SSCOP_PDU_TYPE_MASK = 0x0F;
constexpr uint8_t SSCOP_PAD_LENGTH_MASK = 0xC0;
constexpr int SSCOP_PAD_LENGTH_SHIFT = 6;
constexpr uint8_t SSCOP_SOURCE = 0x10;

enum {
    SSCOP_BGN = 0x1,
    SSCOP_BGAK = 0x2,
    SSCOP_END = 0x3,
    SSCOP_ENDAK = 0x4,
    SSCOP_RS = 0x5,
    SSCOP_RSAK = 0x6,
    SSCOP_BGREJ = 0x7,
    SSCOP_SD = 0x8,
    SSCOP_ER = 0x9,
    SSCOP_POLL = 0xA,
    SSCOP_STAT = 0xB,
    SSCOP_USTAT = 0xC,
    SSCOP_UD = 0xD,
    SSCOP_MD = 0xE,
    SSCOP_ERAK = 0xF
};

int proto_sscop = -1;
int ett_sscop = 0;

const value_name sscop_type_names[] = {
    {SSCOP_BGN, "Begin"},
    {SSCOP_BGAK, "Begin Acknowledge"},
    {SSCOP_BGREJ, "Begin Reject"},
    {SSCOP_END, "End"},
    {SSCOP_ENDAK, "End Acknowledge"},
    {SSCOP_RS, "Resynchronization"},
    {SSCOP_RSAK, "Resynchronization Acknowledge"},
    {SSCOP_SD, "Sequenced Data"},
    {SSCOP_POLL, "Status Request"},
    {SSCOP_STAT, "Solicited Status Response"},
    {SSCOP_USTAT, "Unsolicited Status Response"},
    {SSCOP_UD, "Unnumbered Data"},
    {SSCOP_MD, "Management Data"},
    {SSCOP_ER, "Error Recovery"},
    {SSCOP_ERAK, "Error Acknowledge"},
    {0, nullptr},
};

// Where a type's numbers lie: counted back from the frame's end (0: no such number).
struct sscop_layout {
    int trailer_length;  // 0: the whole frame is the trailer
    int carries_payload;
    int n_sq_at;  // the 1-byte N(SQ)
    // Up to three 24-bit numbers, in the order they are shown.
    struct number {
        const char *name;
        int at;
    } numbers[3];
};

sscop_layout layout_of(uint8_t type)
{
    switch (type) {
    case SSCOP_BGN:
    case SSCOP_RS:
    case SSCOP_ER:
        return {type == SSCOP_ER ? 0 : 8, type != SSCOP_ER, 5, {{"N(MR)", 3}}};
    case SSCOP_BGAK:
    case SSCOP_RSAK:
    case SSCOP_ERAK:
        return {type == SSCOP_BGAK ? 8 : 0, type == SSCOP_BGAK, 0, {{"N(MR)", 3}}};
    case SSCOP_END:
    case SSCOP_BGREJ:
        return {8, TRUE, 0, {}};
    case SSCOP_SD:
        return {4, TRUE, 0, {{"N(S)", 3}}};
    case SSCOP_UD:
        return {4, TRUE, 0, {}};
    case SSCOP_POLL:
        return {0, FALSE, 0, {{"N(PS)", 7}, {"N(S)", 3}}};
    case SSCOP_STAT:
        return {0, FALSE, 0, {{"N(PS)", 11}, {"N(MR)", 7}, {"N(R)", 3}}};
    case SSCOP_USTAT:
        return {0, FALSE, 0, {{"N(MR)", 7}, {"N(R)", 3}}};
    default:
        return {0, FALSE, 0, {}};
    }
}

// How far back from the frame's end the type's trailer lines read.
int bytes_read_back(const sscop_layout &layout)
{
    int back = 4;  // the PDU type byte
    if (layout.n_sq_at > back)
        back = layout.n_sq_at;
    for (const sscop_layout::number &n : layout.numbers)
        if (n.name && n.at > back)
            back = n.at;
    return back;
}

// A number of width bytes at the position as "<name>: <number>"; a number whose bytes were not
// captured has no line.
void add_number(proto_node *tree, const uint8_t *pd, int at, int width, const char *name)
{
    frame_reader r(pd, at, width);
    if (std::optional<uint32_t> value = r.uint(width))
        proto_tree_add_text(tree, at, width, "%s: %u", name, *value);
}

}  // namespace

void dissect_sscop(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    // The trailer is found from the wire length; a frame cut by 3 bytes or more lost the PDU type.
    int len = dstate.wire_length;
    if (len - dstate.captured_length >= 3 || len - offset < 4) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    uint8_t type_byte = *frame_reader(pd, len - 4, 1).u8();
    uint8_t type = type_byte & SSCOP_PDU_TYPE_MASK;
    sscop_layout layout = layout_of(type);
    int trailer_length = layout.trailer_length ? layout.trailer_length : len - offset;
    int pad_length = layout.trailer_length ? (type_byte & SSCOP_PAD_LENGTH_MASK) >> SSCOP_PAD_LENGTH_SHIFT : 0;
    // Nothing before the frame's start is read: a frame too short for its trailer and pad (or for
    // the numbers its type carries) has no trailer to show.
    if (len - offset < trailer_length + pad_length || len - offset < bytes_read_back(layout)) {
        dissect_data(pd, offset, fd, tree);
        return;
    }

    packet_column_set_text(fd, COLFMT_PROTOCOL, "SSCOP");
    packet_column_set_text(fd, COLFMT_INFO, packet_value_name_or(type, sscop_type_names, "Unknown PDU type (0x%02x)"));
    if (tree) {
        proto_node *item = proto_tree_add_protocol_labelled(
            tree, proto_sscop, len - trailer_length, trailer_length, "SSCOP");
        proto_node *sscop_tree = proto_item_make_subtree(item, ett_sscop);
        proto_tree_add_text(
            sscop_tree, len - 4, 1, "PDU Type: %s", packet_value_name_or(type, sscop_type_names, "Unknown (0x%02x)"));
        if (layout.n_sq_at)
            add_number(sscop_tree, pd, len - layout.n_sq_at, 1, "N(SQ)");
        for (const sscop_layout::number &n : layout.numbers)
            if (n.name)
                add_number(sscop_tree, pd, len - n.at, 3, n.name);
        if (type == SSCOP_END)
            proto_tree_add_text(sscop_tree, len - 4, 1, "Source: %s", type_byte & SSCOP_SOURCE ? "SSCOP" : "User");
        if (layout.carries_payload)
            proto_tree_add_text(sscop_tree, len - 4, 1, "Pad length: %u", pad_length);
    }
    if (!layout.carries_payload)
        return;

    // The layers above see the payload without the trailer and its padding.
    int payload_end = len - trailer_length - pad_length;
    decode_state_narrow(payload_end);
    if (payload_end <= offset)
        return;
    if (type == SSCOP_SD)
        dissect_q2931(pd, offset, fd, tree);
    else
        dissect_data(pd, offset, fd, tree);
}

void register_sscop()
{
    static int *subtrees[] = {&ett_sscop};
    proto_sscop = proto_declare_protocol("SSCOP", "sscop");
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
