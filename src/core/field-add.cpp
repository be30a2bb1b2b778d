// Adding registered fields from a frame_reader.
#include "field-add.h"

#include <cstring>

#include "orv-assert.h"
#include "value-text.h"

namespace {

const field_read absent = {FALSE, nullptr, 0, nullptr};

// The bytes the field covers when added from a reader, 0 when the decoder gives them.
int read_width(const hfinfo *hf)
{
    if (hf->type == FT_BOOLEAN)
        return hf->display >= 8 && hf->display <= 32 ? hf->display / 8 : 1;
    int width = proto_type_width(hf->type);
    return width > 0 ? width : 0;
}

// The number of width 1 to 4 bytes at p.
uint32_t number_at(const uint8_t *p, int width, bool little_endian)
{
    switch (width) {
    case 1:
        return p[0];
    case 2:
        return little_endian ? read_le16(p) : read_be16(p);
    case 3:
        return little_endian ? read_le24(p) : read_be24(p);
    case 4:
        return little_endian ? read_le32(p) : read_be32(p);
    }
    ORV_NOT_REACHED();
}

// Every add goes through here once per item: the field's record is looked up by the caller, once.
field_read add_at(proto_node *tree, const hfinfo *hf, frame_reader &r, int length, int hidden)
{
    const uint8_t *p = r.bytes(length);
    if (!p)
        return absent;
    field_read read = {TRUE, nullptr, 0, p};
    if (proto_type_holds_integer(hf->type) || hf->type == FT_IPXNET) {
        read.value = number_at(p, length, r.little_endian());
        read.item = proto_tree_add_value(tree, hf->id, r.last(), length, proto_value_of(read.value), hidden);
    } else if (hf->type == FT_IPv4) {
        // An address's bytes in network order, as a number: they were all read above.
        uint32_t network_order;
        std::memcpy(&network_order, p, 4);
        read.item = proto_tree_add_value(tree, hf->id, r.last(), length, proto_value_of(network_order), hidden);
    } else if (hf->type == FT_NONE || hf->type == FT_TEXT_ONLY) {
        // Protocols and free texts cover bytes without holding them.
        read.item = proto_tree_add_value(
            tree, hf->id, r.last(), length, proto_value{proto_value::NONE, 0, 0.0, nullptr}, hidden);
    } else {
        ORV_ASSERT_TEXT(hf->type != FT_DOUBLE && hf->type != FT_ABSOLUTE_TIME && hf->type != FT_RELATIVE_TIME,
                        "field holds packet bytes");
        read.item = proto_tree_add_value(tree, hf->id, r.last(), length, proto_value_of(p), hidden);
    }
    return read;
}

field_read add_own_width(proto_node *tree, int id, frame_reader &r, int hidden)
{
    const hfinfo *hf = proto_field_record(id);
    int width = read_width(hf);
    ORV_ASSERT_TEXT(width > 0, "field has a width of its own");
    return add_at(tree, hf, r, width, hidden);
}

}  // namespace

int field_read_width(int id)
{
    return read_width(proto_field_record(id));
}

field_read field_add(proto_node *tree, int id, frame_reader &r)
{
    return add_own_width(tree, id, r, FALSE);
}

field_read field_add_length(proto_node *tree, int id, frame_reader &r, int length)
{
    if (length < 0)
        return absent;
    return add_at(tree, proto_field_record(id), r, length, FALSE);
}

field_read field_add_hidden(proto_node *tree, int id, frame_reader &r)
{
    return add_own_width(tree, id, r, TRUE);
}

field_read field_add_bits(proto_node *tree, frame_reader &r, std::initializer_list<int> ids)
{
    ORV_ASSERT(ids.size() > 0);
    int width = field_read_width(*ids.begin());
    std::optional<uint32_t> word = r.uint(width, r.little_endian());
    if (!word)
        return absent;
    field_read read = {TRUE, nullptr, *word, r.frame() + r.last()};
    if (!tree)
        return read;
    for (int id : ids) {
        ORV_ASSERT_TEXT(field_read_width(id) == width, "masked fields share one width");
        proto_node *item = proto_tree_add_value(tree, id, r.last(), width, proto_value_of(*word), FALSE);
        if (!read.item)
            read.item = item;
    }
    return read;
}

field_read field_add_text(proto_node *tree, frame_reader &r, int width, const char *format)
{
    std::optional<uint32_t> value = r.uint(width, r.little_endian());
    if (!value)
        return absent;
        // The format was checked where it is written (field_add_text carries the format attribute).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    proto_node *item = proto_tree_add_text(tree, r.last(), width, format, *value);
#pragma GCC diagnostic pop
    return {TRUE, item, *value, r.frame() + r.last()};
}

bool field_add_hex_text(proto_node *tree, frame_reader &r, int length, const char *label)
{
    const uint8_t *bytes = r.bytes(length);
    if (bytes)
        proto_tree_add_text(tree, r.last(), length, "%s: %s", label, packet_bytes_text(bytes, length));
    return bytes != nullptr;
}

void field_add_hex_rest(proto_node *tree, frame_reader &r, const char *label)
{
    if (r.left() > 0)
        field_add_hex_text(tree, r, r.left(), label);
}

void field_add_text_rest(proto_node *tree, frame_reader &r, const char *label)
{
    int length = r.left();
    if (const uint8_t *bytes = length > 0 ? r.bytes(length) : nullptr)
        proto_tree_add_text(tree, r.last(), length, "%s: %.*s", label, length, reinterpret_cast<const char *>(bytes));
}
