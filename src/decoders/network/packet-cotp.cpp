// ISO 8073 COTP: the TPDUs of one payload in turn, each by its type, summed up in the Info column;
// the inactive subset's user data is offered to the "cotp_is" heuristic list.
#include <cstring>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "text-ring.h"

namespace {

constexpr uint8_t CHECKSUM_PARAMETER = 0xC3;
constexpr int MAX_TSAP_LENGTH = 32;
constexpr int AK_MAX_LI = 27;
constexpr int ER_MAX_LI = 8;
constexpr int MAX_CLASS = 4;

int proto_cotp = -1;
int ett_cotp = 0;
heuristic_list cotp_is_heuristics = nullptr;

// The fields every TPDU begins with, as the walk read them. The TPDU header (li + 1 bytes from
// offset) was wholly captured before any type decoder sees it.
struct cotp_tpdu_header {
    int offset;
    uint8_t li;
    uint8_t code;
    uint8_t credit;
    uint16_t dst_ref;  // bytes 2-3, which every form but the class 0 DT holds
};

// What a type decoder tells the walk: go on at the next TPDU, end (every byte after the TPDU has
// been shown, and after a DT whether a heuristic decoder took its data), or not decoded at all.
struct tpdu_step {
    enum {
        GOES_ON,
        ENDS,
        NOT_DECODED
    } kind;
    int next;   // GOES_ON: where the next TPDU begins
    int taken;  // ENDS after a DT: a heuristic decoder took the user data
};

constexpr tpdu_step not_decoded = {tpdu_step::NOT_DECODED, 0, FALSE};

tpdu_step goes_on(const cotp_tpdu_header &h)
{
    return {tpdu_step::GOES_ON, h.offset + h.li + 1, FALSE};
}

tpdu_step ends(int taken = FALSE)
{
    return {tpdu_step::ENDS, 0, taken};
}

// The bytes after the TPDU header as raw data; the walk ends.
tpdu_step rest_as_data(const uint8_t *pd, const cotp_tpdu_header &h, frame_data *fd, proto_node *tree)
{
    dissect_data(pd, h.offset + h.li + 1, fd, tree);
    return ends();
}

// Readers over the TPDU header, which every type decoder reads within.
frame_reader tpdu_reader(const uint8_t *pd, const cotp_tpdu_header &h)
{
    return frame_reader(pd, h.offset, h.li + 1);
}

// The protocol item over the TPDU header and its first two lines; the subtree, or null.
proto_node *tpdu_tree(proto_node *tree, const cotp_tpdu_header &h, const char *name)
{
    if (!tree)
        return nullptr;
    proto_node *item = proto_tree_add_item(tree, proto_cotp, h.offset, h.li + 1);
    proto_node *subtree = proto_item_make_subtree(item, ett_cotp);
    proto_tree_add_text(subtree, h.offset, 1, "Length indicator: %u", h.li);
    proto_tree_add_text(subtree, h.offset + 1, 1, "TPDU code: 0x%x (%s)", h.code, name);
    return subtree;
}

void add_dst_ref(proto_node *tree, const cotp_tpdu_header &h)
{
    proto_tree_add_text(tree, h.offset + 2, 2, "Destination reference: 0x%04x", h.dst_ref);
}

void add_src_ref(proto_node *tree, const cotp_tpdu_header &h, uint16_t src_ref)
{
    proto_tree_add_text(tree, h.offset + 4, 2, "Source reference: 0x%04x", src_ref);
}

// The checksum parameter at (offset of the TPDU) + at: code, length and value; its value item is
// value_span bytes wide, -1 for as wide as the parameter's length byte says (within the header).
void add_checksum_parameter(proto_node *tree, const frame_reader &header, int at, int value_span)
{
    int start = header.offset() + at;
    uint8_t length = *header.peek_u8(at + 1);
    int span = value_span >= 0 ? value_span : length;
    int room = header.left() - (at + 2);
    proto_tree_add_text(tree, start, 1, "Parameter code: 0x%02x (checksum)", *header.peek_u8(at));
    proto_tree_add_text(tree, start + 1, 1, "Parameter length: %u", length);
    proto_tree_add_text(tree, start + 2, span < room ? span : room, "Checksum: 0x%04x", *header.peek_be16(at + 2));
}

// The forms DT, ED and EA share besides the class 0 DT: the width of the TPDU number at byte 4 and
// where the checksum parameter begins (0: none).
struct numbered_form {
    int number_width;
    int checksum_at;
};

bool numbered_form_of(uint8_t li, numbered_form *form)
{
    switch (li) {
    case 4:
        *form = {1, 0};
        return true;
    case 7:
        *form = {4, 0};
        return true;
    case 8:
        *form = {1, 5};
        return true;
    case 11:
        *form = {4, 8};
        return true;
    default:
        return false;
    }
}

uint32_t read_number(const frame_reader &header, int at, int width)
{
    return width == 1 ? *header.peek_u8(at) : *header.peek_be32(at);
}

uint32_t eot_bit(int width)
{
    return width == 1 ? 0x80 : 0x80000000;
}

tpdu_step dissect_dt(const uint8_t *pd, const cotp_tpdu_header &h, frame_data *fd, proto_node *tree, int inactive)
{
    frame_reader header = tpdu_reader(pd, h);
    numbered_form form = {1, 0};
    int number_at = 4;
    if (h.li == 2)
        number_at = 2;  // class 0: no destination reference
    else if (!numbered_form_of(h.li, &form))
        return not_decoded;
    if (form.checksum_at && *header.peek_u8(form.checksum_at) != CHECKSUM_PARAMETER)
        return not_decoded;
    uint32_t raw = read_number(header, number_at, form.number_width);
    int complete = (raw & eot_bit(form.number_width)) != 0;
    uint32_t number = raw & ~eot_bit(form.number_width);
    if (h.li == 2)
        packet_column_append_format(fd, COLFMT_INFO, "DT TPDU (%u) %s", number, complete ? "" : "(fragment)");
    else
        packet_column_append_format(
            fd, COLFMT_INFO, "DT TPDU (%u) dst-ref: 0x%04x %s", number, h.dst_ref, complete ? "" : "(fragment)");
    if (proto_node *t = tpdu_tree(tree, h, "DT")) {
        if (h.li != 2)
            add_dst_ref(t, h);
        const char *state = complete ? "complete" : "fragment";
        if (form.number_width == 1)
            proto_tree_add_text(t, h.offset + number_at, 1, "TPDU number: 0x%02x (%s)", number, state);
        else
            proto_tree_add_text(t, h.offset + number_at, 4, "TPDU number: 0x%08x (%s)", number, state);
        if (form.checksum_at)
            add_checksum_parameter(t, header, form.checksum_at, -1);
    }
    int data = h.offset + h.li + 1;
    if (inactive && heuristic_list_try(cotp_is_heuristics, pd, data, fd, tree))
        return ends(TRUE);
    dissect_data(pd, data, fd, tree);
    return ends();
}

tpdu_step dissect_ed(const uint8_t *pd, const cotp_tpdu_header &h, frame_data *fd, proto_node *tree, int)
{
    frame_reader header = tpdu_reader(pd, h);
    numbered_form form;
    if (!numbered_form_of(h.li, &form))
        return not_decoded;
    if (form.checksum_at && *header.peek_u8(form.checksum_at) != CHECKSUM_PARAMETER)
        return not_decoded;
    uint32_t raw = read_number(header, 4, form.number_width);
    if (!(raw & eot_bit(form.number_width)))
        return not_decoded;
    uint32_t number = raw & ~eot_bit(form.number_width);
    packet_column_append_format(fd, COLFMT_INFO, "ED TPDU (%u) dst-ref: 0x%04x", number, h.dst_ref);
    if (proto_node *t = tpdu_tree(tree, h, "ED")) {
        add_dst_ref(t, h);
        proto_tree_add_text(t, h.offset + 4, form.number_width, "TPDU number: 0x%02x", number);
        if (form.checksum_at)
            add_checksum_parameter(t, header, form.checksum_at, -1);
    }
    return rest_as_data(pd, h, fd, tree);
}

tpdu_step dissect_ea(const uint8_t *pd, const cotp_tpdu_header &h, frame_data *fd, proto_node *tree, int)
{
    frame_reader header = tpdu_reader(pd, h);
    numbered_form form;
    if (!numbered_form_of(h.li, &form))
        return not_decoded;
    if (form.checksum_at && *header.peek_u8(form.checksum_at) != CHECKSUM_PARAMETER)
        return not_decoded;
    uint32_t number = read_number(header, 4, form.number_width);
    packet_column_append_format(fd, COLFMT_INFO, "EA TPDU (%u) dst-ref: 0x%04x", number, h.dst_ref);
    if (proto_node *t = tpdu_tree(tree, h, "EA")) {
        add_dst_ref(t, h);
        if (form.number_width == 1)
            proto_tree_add_text(t, h.offset + 4, 1, "Your TPDU number: 0x%02x", number);
        else
            proto_tree_add_text(t, h.offset + 4, 4, "Your TPDU number: 0x%08x", number);
        if (form.checksum_at)
            add_checksum_parameter(t, header, form.checksum_at, 2);
    }
    return goes_on(h);
}

tpdu_step dissect_rj(const uint8_t *pd, const cotp_tpdu_header &h, frame_data *fd, proto_node *tree, int)
{
    frame_reader header = tpdu_reader(pd, h);
    if (h.li != 4 && h.li != 9)
        return not_decoded;
    int width = h.li == 4 ? 1 : 4;
    uint32_t number = read_number(header, 4, width);
    packet_column_append_format(fd, COLFMT_INFO, "RJ TPDU (%u) dst-ref: 0x%04x", number, h.dst_ref);
    if (proto_node *t = tpdu_tree(tree, h, "RJ")) {
        if (h.li == 4)
            proto_tree_add_text(t, h.offset + 1, 1, "Credit: %u", h.credit);
        add_dst_ref(t, h);
        proto_tree_add_text(t, h.offset + 4, width, "Your TPDU number: 0x%02x", number);
        if (h.li == 9)
            proto_tree_add_text(t, h.offset + 8, 2, "Credit: 0x%02x", *header.peek_be16(8));
    }
    return goes_on(h);
}

const value_name dr_reasons[] = {
    {0x00, "Reason not specified"},
    {0x01, "Congestion at TSAP"},
    {0x02, "Session entity not attached to TSAP"},
    {0x03, "Address unknown"},
    {0x80, "Normal Disconnect"},
    {0x81, "Remote transport entity congestion"},
    {0x82, "Connection negotiation failed"},
    {0x83, "Duplicate source reference"},
    {0x84, "Mismatched references"},
    {0x85, "Protocol error"},
    {0x87, "Reference overflow"},
    {0x88, "Connection requestion refused"},
    {0x8A, "Header or parameter length invalid"},
    {0, nullptr},
};

tpdu_step dissect_dr(const uint8_t *pd, const cotp_tpdu_header &h, frame_data *fd, proto_node *tree, int)
{
    frame_reader header = tpdu_reader(pd, h);
    if (h.li < 6)
        return not_decoded;
    const char *reason = packet_value_name(*header.peek_u8(6), dr_reasons);
    if (!reason)
        return not_decoded;
    uint16_t src_ref = *header.peek_be16(4);
    packet_column_append_format(fd, COLFMT_INFO, "DR TPDU src-ref: 0x%04x dst-ref: 0x%04x", src_ref, h.dst_ref);
    if (proto_node *t = tpdu_tree(tree, h, "DR")) {
        add_dst_ref(t, h);
        add_src_ref(t, h, src_ref);
        proto_tree_add_text(t, h.offset + 6, 1, "Cause: %s", reason);
    }
    return rest_as_data(pd, h, fd, tree);
}

tpdu_step dissect_dc(const uint8_t *pd, const cotp_tpdu_header &h, frame_data *fd, proto_node *tree, int)
{
    frame_reader header = tpdu_reader(pd, h);
    if (h.li != 5 && !(h.li == 9 && *header.peek_u8(6) == CHECKSUM_PARAMETER))
        return not_decoded;
    uint16_t src_ref = *header.peek_be16(4);
    packet_column_append_format(fd, COLFMT_INFO, "DC TPDU src-ref: 0x%04x dst-ref: 0x%04x", src_ref, h.dst_ref);
    if (proto_node *t = tpdu_tree(tree, h, "DC")) {
        add_dst_ref(t, h);
        add_src_ref(t, h, src_ref);
        if (h.li == 9)
            add_checksum_parameter(t, header, 6, 2);
    }
    return goes_on(h);
}

const value_name er_causes[] = {
    {0, "Reason not specified"},
    {1, "Invalid parameter code"},
    {2, "Invalid TPDU type"},
    {3, "Invalid parameter value"},
    {0, nullptr},
};

tpdu_step dissect_er(const uint8_t *pd, const cotp_tpdu_header &h, frame_data *fd, proto_node *tree, int)
{
    frame_reader header = tpdu_reader(pd, h);
    // The cause byte must lie inside the header.
    if (h.li > ER_MAX_LI || h.li < 4)
        return not_decoded;
    const char *cause = packet_value_name(*header.peek_u8(4), er_causes);
    if (!cause)
        return not_decoded;
    packet_column_append_format(fd, COLFMT_INFO, "ER TPDU dst-ref: 0x%04x", h.dst_ref);
    if (proto_node *t = tpdu_tree(tree, h, "ER")) {
        add_dst_ref(t, h);
        proto_tree_add_text(t, h.offset + 4, 1, "Reject cause: %s", cause);
    }
    return goes_on(h);
}

// ---- Parameters of the AK, CR and CC TPDUs

enum value_form {
    FORM_DECIMAL,
    FORM_HEX4,
    FORM_HEX8,
    FORM_MILLISECONDS,
    FORM_OCTETS_PER_SECOND
};

// One number of a parameter value: its label (up to the number), width in bytes and form.
struct value_field {
    const char *label;
    int width;
    int form;
};

enum value_kind {
    VALUE_FIELDS,     // the fields one after the other, each over its own bytes
    VALUE_WHOLE,      // one field read from the value's start, its item over the whole value
    VALUE_TPDU_SIZE,  // a power of two from the low four bits of the value byte
    VALUE_TSAP,       // the transport selector's text
    VALUE_OPTIONS,    // the additional-option texts of the value byte
    VALUE_NOT_SHOWN,
};

struct parameter_kind {
    uint8_t code;
    const char *code_label;  // up to the code
    const char *code_name;   // after it
    const char *length_label;
    int kind;
    value_field fields[4];
};

const parameter_kind ak_parameters[] = {
    {0x8A,
     "Parameter code: ",
     " (seq number)",
     "Parameter length: ",
     VALUE_FIELDS,
     {{"Sequence number: ", 2, FORM_HEX4}}},
    {0x8C,
     "Parameter code: ",
     " (flow control)",
     "Parameter length: ",
     VALUE_FIELDS,
     {{"Lower window edge: ", 4, FORM_HEX8}, {"Sequence number: ", 2, FORM_HEX4}, {"Credit: ", 2, FORM_HEX4}}},
    {0xC3, "Parameter code: ", " (checksum)", "Parameter length: ", VALUE_FIELDS, {{"Checksum: ", 2, FORM_HEX4}}},
    {0, "Parameter code: ", " (unknown)", "Parameter length: ", VALUE_NOT_SHOWN, {}},
};

const parameter_kind connect_parameters[] = {
    {0x85,
     "Parameter code: ",
     " (ack time)",
     "Parameter length: ",
     VALUE_WHOLE,
     {{"Ack time (ms): ", 2, FORM_DECIMAL}}},
    {0x87, "Parameter code: ", " (priority)", "Parameter length: ", VALUE_WHOLE, {{"Priority: ", 2, FORM_DECIMAL}}},
    {0x88,
     "Parameter code: ",
     " (transit delay)",
     "Parameter length: ",
     VALUE_FIELDS,
     {{"Target value / calling-called: ", 2, FORM_MILLISECONDS},
      {"Minimum / calling-called: ", 2, FORM_MILLISECONDS},
      {"Target value / called-calling: ", 2, FORM_MILLISECONDS},
      {"Minimum / called-calling: ", 2, FORM_MILLISECONDS}}},
    {0x89,
     "Parameter code:  ",
     " (throughput)",
     "Parameter length:              ",
     VALUE_FIELDS,
     {{"Target value / calling-called: ", 3, FORM_OCTETS_PER_SECOND},
      {"Minimum / calling-called:      ", 3, FORM_OCTETS_PER_SECOND},
      {"Target value / called-calling: ", 3, FORM_OCTETS_PER_SECOND},
      {"Minimum / called-calling: ", 3, FORM_OCTETS_PER_SECOND}}},
    {0xC0,
     "Parameter code:   ",
     " (tpdu-size)",
     "Parameter length: ",
     VALUE_TPDU_SIZE,
     {{"TPDU size:        ", 1, FORM_DECIMAL}}},
    {0xC1, "Parameter code:   ", " (src-tsap)", "Parameter length: ", VALUE_TSAP, {{"Calling TSAP:     ", 0, 0}}},
    {0xC2, "Parameter code:   ", " (dst-tsap)", "Parameter length: ", VALUE_TSAP, {{"Called TSAP:      ", 0, 0}}},
    {0xC3,
     "Parameter code:   ",
     " (checksum)",
     "Parameter length: ",
     VALUE_WHOLE,
     {{"Checksum:         ", 2, FORM_HEX4}}},
    {0xC4, "Parameter code: ", " (version)", "Parameter length: ", VALUE_WHOLE, {{"Version: ", 1, FORM_DECIMAL}}},
    {0xC6, "Parameter code:   ", " (options)", "Parameter length: ", VALUE_OPTIONS, {}},
    {0, "Parameter code: ", "", "Parameter length: ", VALUE_NOT_SHOWN, {}},
};

// The row of code; the table's last row stands for every code without one.
template <size_t N>
const parameter_kind &parameter_kind_of(const parameter_kind (&table)[N], uint8_t code)
{
    for (size_t i = 0; i + 1 < N; i++)
        if (table[i].code == code)
            return table[i];
    return table[N - 1];
}

void add_number(proto_node *tree, int start, int span, const value_field &field, uint32_t value)
{
    switch (field.form) {
    case FORM_HEX4:
        proto_tree_add_text(tree, start, span, "%s0x%04x", field.label, value);
        break;
    case FORM_HEX8:
        proto_tree_add_text(tree, start, span, "%s0x%08x", field.label, value);
        break;
    case FORM_MILLISECONDS:
        proto_tree_add_text(tree, start, span, "%s%u ms", field.label, value);
        break;
    case FORM_OCTETS_PER_SECOND:
        proto_tree_add_text(tree, start, span, "%s%u o/s", field.label, value);
        break;
    default:
        proto_tree_add_text(tree, start, span, "%s%u", field.label, value);
        break;
    }
}

// The additional options of a CR or CC, by its class.
void add_options(proto_node *tree, int start, uint8_t options, int tpdu_class)
{
    if (tpdu_class == 1) {
        proto_tree_add_text(tree,
                            start,
                            1,
                            "%s",
                            options & 0x08 ? "Use of network expedited data" : "Non use of network expedited data");
        proto_tree_add_text(
            tree, start, 1, "%s", options & 0x04 ? "Use of Receipt confirmation" : "Use of explicit AK variant");
    } else if (tpdu_class == 4) {
        proto_tree_add_text(
            tree, start, 1, "%s", options & 0x02 ? "Non-use 16 bit checksum in class 4" : "Use 16 bit checksum ");
    }
    proto_tree_add_text(tree,
                        start,
                        1,
                        "%s",
                        options & 0x01 ? "Use of transport expedited data transfer\n"
                                       : "Non-use of transport expedited data transfer");
}

// The value items of one parameter; a value too short for its numbers shows the rest as raw data.
void add_parameter_value(proto_node *tree, const parameter_kind &kind, frame_reader value, int tpdu_class)
{
    int start = value.offset();
    int length = value.left();
    switch (kind.kind) {
    case VALUE_FIELDS:
        for (const value_field &field : kind.fields) {
            if (!field.label)
                break;
            std::optional<uint32_t> number = value.uint(field.width);
            if (!number) {
                packet_rest_as_data(value, tree);
                return;
            }
            add_number(tree, value.last(), field.width, field, *number);
        }
        break;
    case VALUE_WHOLE:
    case VALUE_TPDU_SIZE: {
        std::optional<uint32_t> number = value.uint(kind.fields[0].width);
        if (!number) {
            packet_rest_as_data(value, tree);
            return;
        }
        add_number(
            tree, start, length, kind.fields[0], kind.kind == VALUE_TPDU_SIZE ? 1u << (*number & 0x0F) : *number);
        break;
    }
    case VALUE_TSAP:
        proto_tree_add_text(
            tree, start, length, "%s%s", kind.fields[0].label, cotp_tsap_text(value.bytes(length), length));
        break;
    case VALUE_OPTIONS:
        if (std::optional<uint8_t> options = value.peek_u8())
            add_options(tree, start, *options, tpdu_class);
        else
            packet_rest_as_data(value, tree);
        break;
    default:
        proto_tree_add_text(tree, start, length, "Parameter value: <not shown>");
        break;
    }
}

// The parameters of the variable part params, each a code, a length and a value; one that runs
// past the part ends the walk, the rest of the part shown as raw data.
template <size_t N>
void add_parameters(proto_node *tree, frame_reader params, const parameter_kind (&table)[N], int tpdu_class)
{
    while (!params.done()) {
        frame_reader at = params.rest();
        std::optional<uint8_t> code = params.u8();
        std::optional<uint8_t> length = params.u8();
        frame_reader value = params.sub(length ? *length : 0);
        if (!length || !value.fits()) {
            packet_rest_as_data(at, tree);
            return;
        }
        const parameter_kind &kind = parameter_kind_of(table, *code);
        proto_tree_add_text(tree, at.offset(), 1, "%s0x%02x%s", kind.code_label, *code, kind.code_name);
        proto_tree_add_text(tree, at.offset() + 1, 1, "%s%u", kind.length_label, *length);
        add_parameter_value(tree, kind, value, tpdu_class);
    }
}

tpdu_step dissect_ak(const uint8_t *pd, const cotp_tpdu_header &h, frame_data *fd, proto_node *tree, int)
{
    frame_reader header = tpdu_reader(pd, h);
    bool extended = h.li % 2 == 1;
    // The normal form's number is byte 4, the extended form's bytes 4-7 and its credit bytes 8-9.
    if (h.li > AK_MAX_LI || h.li < (extended ? 9 : 4))
        return not_decoded;
    uint32_t number = read_number(header, 4, extended ? 4 : 1);
    packet_column_append_format(fd, COLFMT_INFO, "AK TPDU (%u) dst-ref: 0x%04x", number, h.dst_ref);
    if (proto_node *t = tpdu_tree(tree, h, "AK")) {
        int params_at = extended ? 10 : 5;
        if (!extended) {
            proto_tree_add_text(t, h.offset + 1, 1, "Credit: %u", h.credit);
            add_dst_ref(t, h);
            proto_tree_add_text(t, h.offset + 4, 1, "Your TPDU number: 0x%02x", number);
        } else {
            add_dst_ref(t, h);
            proto_tree_add_text(t, h.offset + 4, 4, "Your TPDU number: 0x%08x", number);
            proto_tree_add_text(t, h.offset + 8, 2, "Credit: 0x%04x", *header.peek_be16(8));
        }
        header.skip(params_at);
        add_parameters(t, header, ak_parameters, 0);
    }
    return goes_on(h);
}

tpdu_step dissect_cr_cc(const uint8_t *pd, const cotp_tpdu_header &h, frame_data *fd, proto_node *tree, int)
{
    frame_reader header = tpdu_reader(pd, h);
    // The class byte must lie inside the header.
    if (h.li < 6)
        return not_decoded;
    int tpdu_class = *header.peek_u8(6) >> 4;
    if (tpdu_class > MAX_CLASS)
        return not_decoded;
    const char *name = h.code == 0xE ? "CR" : "CC";
    uint16_t src_ref = *header.peek_be16(4);
    packet_column_append_format(fd, COLFMT_INFO, "%s TPDU src-ref: 0x%04x dst-ref: 0x%04x", name, src_ref, h.dst_ref);
    if (proto_node *t = tpdu_tree(tree, h, name)) {
        add_dst_ref(t, h);
        add_src_ref(t, h, src_ref);
        proto_tree_add_text(t, h.offset + 6, 1, "Class option: 0x%02x", tpdu_class);
        header.skip(7);
        add_parameters(t, header, connect_parameters, tpdu_class);
    }
    return rest_as_data(pd, h, fd, tree);
}

typedef tpdu_step (*tpdu_decoder)(const uint8_t *pd, const cotp_tpdu_header &h, frame_data *fd, proto_node *tree,
                                  int inactive_subset);

struct tpdu_kind {
    uint8_t code;
    tpdu_decoder decode;
};

const tpdu_kind tpdu_kinds[] = {
    {0x1, dissect_ed},
    {0x2, dissect_ea},
    {0x5, dissect_rj},
    {0x6, dissect_ak},
    {0x7, dissect_er},
    {0x8, dissect_dr},
    {0xC, dissect_dc},
    {0xD, dissect_cr_cc},
    {0xE, dissect_cr_cc},
    {0xF, dissect_dt},
};

tpdu_decoder tpdu_decoder_of(uint8_t code)
{
    for (const tpdu_kind &kind : tpdu_kinds)
        if (kind.code == code)
            return kind.decode;
    return nullptr;
}

}  // namespace

void register_cotp()
{
    static int *subtrees[] = {&ett_cotp};
    proto_cotp = proto_declare_protocol("ISO 8073 COTP Connection-Oriented Transport Protocol", "cotp");
    proto_declare_subtrees(subtrees, array_length(subtrees));
    heuristic_list_new("cotp_is", &cotp_is_heuristics);
}

void dissect_cotp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!cotp_dissect_tpdus(pd, offset, fd, tree, FALSE))
        dissect_data(pd, offset, fd, tree);
}

int cotp_dissect_tpdus(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, int inactive_subset)
{
    packet_column_set_text(fd, COLFMT_INFO, "");
    int first = TRUE;
    int decoded = FALSE;
    while (frame_has_bytes(offset, 1)) {
        if (!first)
            packet_column_append_text(fd, COLFMT_INFO, ", ");
        frame_reader start(pd, offset);
        uint8_t li = *start.peek_u8();
        const char *failure = nullptr;
        if (li == 0)
            failure = "Length indicator is zero";
        else if (!frame_has_bytes(offset, li + 1))
            failure = "Captured data in frame doesn't include entire frame";
        if (failure) {
            packet_column_append_text(fd, COLFMT_INFO, failure);
            if (!first)
                dissect_data(pd, offset, fd, tree);
            return decoded;
        }
        uint8_t code_and_credit = *start.peek_u8(1);
        // Read only when inside the header; the forms that lack it never show it.
        uint16_t dst_ref = li >= 3 ? *start.peek_be16(2) : 0;
        cotp_tpdu_header h = {offset,
                              li,
                              static_cast<uint8_t>(code_and_credit >> 4),
                              static_cast<uint8_t>(code_and_credit & 0x0F),
                              dst_ref};
        tpdu_decoder decode = tpdu_decoder_of(h.code);
        if (!decode && first)
            packet_column_append_format(fd, COLFMT_INFO, "Unknown TPDU type (0x%x)", h.code);
        tpdu_step step = decode ? decode(pd, h, fd, tree, inactive_subset) : not_decoded;
        if (step.kind == tpdu_step::NOT_DECODED) {
            if (!first)
                dissect_data(pd, offset, fd, tree);
            return decoded;
        }
        if (first && !step.taken)
            packet_column_set_text(fd, COLFMT_PROTOCOL, "COTP");
        decoded = TRUE;
        if (step.kind == tpdu_step::ENDS)
            break;
        offset = step.next;
        first = FALSE;
    }
    return decoded;
}

const char *cotp_tsap_text(const uint8_t *bytes, int length)
{
    static text_ring<3, 2 + 2 * MAX_TSAP_LENGTH + 1> ring;
    if (length < 1 || length > MAX_TSAP_LENGTH)
        return "<unsupported TSAP length>";
    if (!frame_bytes_whole(bytes, static_cast<size_t>(length)))
        return PACKET_NOT_CAPTURED_TEXT;
    char *buf = ring.next();
    bool printable = true;
    for (int i = 0; i < length; i++)
        printable = printable && bytes[i] >= 0x20 && bytes[i] <= 0x7E;
    if (printable) {
        std::memcpy(buf, bytes, static_cast<size_t>(length));
        buf[length] = '\0';
        return buf;
    }
    static const char digits[] = "0123456789abcdef";
    char *p = buf;
    *p++ = '0';
    *p++ = 'x';
    for (int i = 0; i < length; i++) {
        *p++ = digits[bytes[i] >> 4];
        *p++ = digits[bytes[i] & 0x0F];
    }
    *p = '\0';
    return buf;
}
