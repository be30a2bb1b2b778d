// The BER reader of SNMP and LDAP: identifiers, lengths and the universal types, as result codes.
#include "decoder-entries.h"

#include "frame-reader.h"

namespace {

// What is left of the cursor's buffer, as a bounded reader of the frame.
frame_reader remaining(const ber_cursor *c)
{
    return frame_reader(c->pd, c->pos, c->end > c->pos ? c->end - c->pos : 0);
}

int octets_left(const ber_cursor *c)
{
    return remaining(c).left();
}

// TRUE when length octets are there to read: tested before anything is copied, so that a length
// from a packet never makes a large allocation.
int contents_fit(const ber_cursor *c, uint32_t length)
{
    return length <= static_cast<uint32_t>(octets_left(c));
}

// A base-128 number: seven bits per octet, while the octet's top bit is set; only the low 32 bits
// are kept.
int read_base128(ber_cursor *c, uint32_t *number)
{
    uint32_t value = 0;
    uint8_t octet;
    do {
        int code = ber_read_octet(c, &octet);
        if (code != BER_OK)
            return code;
        value = (value << 7) | (octet & 0x7F);
    } while (octet & 0x80);
    *number = value;
    return BER_OK;
}

// A header of the given universal type with a definite length; the type is tested first.
int read_typed_header(ber_cursor *c, int constructed_wanted, uint32_t tag_wanted, uint32_t *length)
{
    int ber_class, constructed, definite;
    uint32_t tag;
    int code = ber_read_header(c, &ber_class, &constructed, &tag, &definite, length);
    if (code != BER_OK)
        return code;
    if (ber_class != BER_CLASS_UNIVERSAL || constructed != constructed_wanted || tag != tag_wanted)
        return BER_WRONG_TYPE;
    if (!definite)
        return BER_LENGTH_INDEFINITE;
    return BER_OK;
}

// Integer contents of at most max_octets octets (an unsigned leading zero octet not counted); an
// empty contents is no number.
int read_integer_octets(ber_cursor *c, uint32_t length, bool is_signed, uint32_t *value)
{
    if (length == 0)
        return BER_WRONG_LENGTH;
    int64_t contents_end = static_cast<int64_t>(c->pos) + length;
    uint8_t octet;
    int code = ber_read_octet(c, &octet);
    if (code != BER_OK)
        return code;
    uint32_t v = is_signed && (octet & 0x80) ? 0xFFFFFF00u | octet : octet;
    int allowed = !is_signed && octet == 0 ? 5 : 4;
    for (int count = 1; c->pos < contents_end; count++) {
        if (count == allowed)
            return BER_WRONG_LENGTH;
        code = ber_read_octet(c, &octet);
        if (code != BER_OK)
            return code;
        v = (v << 8) | octet;
    }
    *value = v;
    return BER_OK;
}

}  // namespace

void ber_cursor_init(ber_cursor *c, const uint8_t *pd, int offset, int length)
{
    c->pd = pd;
    c->pos = offset;
    c->start = offset;
    int64_t end = static_cast<int64_t>(offset) + (length > 0 ? length : 0);
    c->end = end > INT32_MAX - 1 ? INT32_MAX - 1 : static_cast<int>(end);
}

void ber_cursor_position(const ber_cursor *c, int *position, int *left)
{
    *position = c->pos;
    *left = octets_left(c);
}

const char *ber_error_text(int code)
{
    switch (code) {
    case BER_RAN_OUT_OF_DATA:
        return "Ran out of data";
    case BER_EOC_MISMATCH:
        return "EOC mismatch";
    case BER_WRONG_TYPE:
        return "Wrong type for that item";
    case BER_LENGTH_INDEFINITE:
        return "Length was indefinite";
    case BER_LENGTH_MISMATCH:
        return "Length mismatch";
    case BER_WRONG_LENGTH:
        return "Wrong length for that item's type";
    }
    return "Unknown error";
}

int ber_read_octet(ber_cursor *c, uint8_t *octet)
{
    frame_reader r = remaining(c);
    std::optional<uint8_t> b = r.u8();
    if (!b)
        return BER_RAN_OUT_OF_DATA;
    *octet = *b;
    c->pos = r.offset();
    return BER_OK;
}

int ber_read_tag_number(ber_cursor *c, uint32_t *number)
{
    return read_base128(c, number);
}

int ber_read_identifier(ber_cursor *c, int *ber_class, int *constructed, uint32_t *tag)
{
    uint8_t octet;
    int code = ber_read_octet(c, &octet);
    if (code != BER_OK)
        return code;
    *ber_class = octet >> 6;
    *constructed = (octet & 0x20) != 0;
    *tag = octet & 0x1F;
    if (*tag == 0x1F)
        return ber_read_tag_number(c, tag);
    return BER_OK;
}

int ber_read_length(ber_cursor *c, int *definite, uint32_t *length)
{
    uint8_t octet;
    int code = ber_read_octet(c, &octet);
    if (code != BER_OK)
        return code;
    *definite = TRUE;
    *length = 0;
    if (octet == 0x80) {
        *definite = FALSE;
        return BER_OK;
    }
    if (octet < 0x80) {
        *length = octet;
        return BER_OK;
    }
    uint32_t value = 0;
    for (int count = octet & 0x7F; count > 0; count--) {
        code = ber_read_octet(c, &octet);
        if (code != BER_OK)
            return code;
        value = (value << 8) | octet;
    }
    *length = value;
    return BER_OK;
}

int ber_read_header(ber_cursor *c, int *ber_class, int *constructed, uint32_t *tag, int *definite, uint32_t *length)
{
    int code = ber_read_identifier(c, ber_class, constructed, tag);
    if (code != BER_OK)
        return code;
    return ber_read_length(c, definite, length);
}

int ber_at_end_of_contents(const ber_cursor *c, int end)
{
    int left = octets_left(c);
    if (end != BER_NO_END)
        return c->pos >= end || left == 0;
    // Fewer than the two octets of a marker left: nothing more can be read either.
    if (left < 2)
        return TRUE;
    frame_reader r = remaining(c);
    return r.peek_u8(0) == 0 && r.peek_u8(1) == 0;
}

int ber_read_end_of_contents(ber_cursor *c, int end)
{
    if (end != BER_NO_END)
        return c->pos == end ? BER_OK : BER_LENGTH_MISMATCH;
    for (int i = 0; i < 2; i++) {
        uint8_t octet;
        int code = ber_read_octet(c, &octet);
        if (code != BER_OK)
            return code;
        if (octet != 0)
            return BER_EOC_MISMATCH;
    }
    return BER_OK;
}

int ber_skip(ber_cursor *c, uint32_t length)
{
    int left = octets_left(c);
    c->pos += length < static_cast<uint32_t>(left) ? static_cast<int>(length) : left;
    return BER_OK;
}

int ber_read_boolean_contents(ber_cursor *c, uint32_t length, int *value)
{
    if (length != 1)
        return BER_LENGTH_MISMATCH;
    uint8_t octet;
    int code = ber_read_octet(c, &octet);
    if (code != BER_OK)
        return code;
    *value = octet != 0;
    return BER_OK;
}

int ber_read_integer_contents(ber_cursor *c, uint32_t length, int32_t *value)
{
    uint32_t v;
    int code = read_integer_octets(c, length, true, &v);
    if (code == BER_OK)
        *value = static_cast<int32_t>(v);
    return code;
}

int ber_read_unsigned_contents(ber_cursor *c, uint32_t length, uint32_t *value)
{
    return read_integer_octets(c, length, false, value);
}

int ber_read_integer(ber_cursor *c, int32_t *value, int *used)
{
    int entry = c->pos;
    uint32_t length;
    int code = read_typed_header(c, FALSE, BER_TAG_INTEGER, &length);
    if (code == BER_OK)
        code = ber_read_integer_contents(c, length, value);
    *used = c->pos - entry;
    return code;
}

int ber_read_unsigned(ber_cursor *c, uint32_t *value, int *used)
{
    int entry = c->pos;
    uint32_t length;
    int code = read_typed_header(c, FALSE, BER_TAG_INTEGER, &length);
    if (code == BER_OK)
        code = ber_read_unsigned_contents(c, length, value);
    *used = c->pos - entry;
    return code;
}

int ber_read_bit_string_contents(ber_cursor *c, int end, std::vector<uint8_t> *buffer, int *unused_bits)
{
    buffer->clear();
    uint8_t octet;
    int code = ber_read_octet(c, &octet);
    if (code != BER_OK)
        return code;
    *unused_bits = octet;
    uint32_t length = end > c->pos ? static_cast<uint32_t>(end - c->pos) : 0;
    return ber_read_octet_string_contents(c, length, buffer);
}

int ber_read_octet_string_contents(ber_cursor *c, uint32_t length, std::vector<uint8_t> *buffer)
{
    buffer->clear();
    if (!contents_fit(c, length))
        return BER_RAN_OUT_OF_DATA;
    frame_reader r = remaining(c);
    const uint8_t *bytes = r.bytes(static_cast<int>(length));
    buffer->assign(bytes, bytes + length);
    c->pos = r.offset();
    return BER_OK;
}

int ber_read_octet_string(ber_cursor *c, std::vector<uint8_t> *buffer, int *used)
{
    int entry = c->pos;
    buffer->clear();
    uint32_t length;
    int code = read_typed_header(c, FALSE, BER_TAG_OCTET_STRING, &length);
    if (code == BER_OK)
        code = ber_read_octet_string_contents(c, length, buffer);
    *used = c->pos - entry;
    return code;
}

int ber_read_subidentifier(ber_cursor *c, uint32_t *number)
{
    return read_base128(c, number);
}

int ber_read_oid_contents(ber_cursor *c, uint32_t length, std::vector<uint32_t> *oid)
{
    oid->clear();
    // The first sub-identifier fills two slots: no contents is no identifier.
    if (length == 0)
        return BER_WRONG_LENGTH;
    if (!contents_fit(c, length))
        return BER_RAN_OUT_OF_DATA;
    // Sub-identifiers end with the contents, never in the next element.
    ber_cursor contents = *c;
    contents.end = c->pos + static_cast<int>(length);
    size_t slots = static_cast<size_t>(length) + 1;
    oid->reserve(slots);
    uint32_t first;
    int code = ber_read_subidentifier(&contents, &first);
    if (code == BER_OK) {
        if (first < 40) {
            oid->push_back(0);
            oid->push_back(first);
        } else if (first < 80) {
            oid->push_back(1);
            oid->push_back(first - 40);
        } else {
            oid->push_back(2);
            oid->push_back(first - 80);
        }
    }
    while (code == BER_OK && contents.pos < contents.end) {
        if (oid->size() == slots) {
            code = BER_WRONG_LENGTH;
            break;
        }
        uint32_t number;
        code = ber_read_subidentifier(&contents, &number);
        if (code == BER_OK)
            oid->push_back(number);
    }
    c->pos = contents.pos;
    if (code != BER_OK)
        oid->clear();
    return code;
}

int ber_read_oid(ber_cursor *c, std::vector<uint32_t> *oid, int *used)
{
    int entry = c->pos;
    oid->clear();
    uint32_t length;
    int code = read_typed_header(c, FALSE, BER_TAG_OID, &length);
    if (code == BER_OK)
        code = ber_read_oid_contents(c, length, oid);
    *used = c->pos - entry;
    return code;
}

int ber_read_sequence(ber_cursor *c, uint32_t *length, int *used)
{
    int entry = c->pos;
    int code = read_typed_header(c, TRUE, BER_TAG_SEQUENCE, length);
    *used = c->pos - entry;
    return code;
}
