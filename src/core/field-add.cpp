// Adding registered fields from a frame_reader.
#include "field-add.h"

#include "orv-assert.h"

namespace {

const field_read absent = {FALSE, nullptr, 0, nullptr};

field_read add_at(proto_node *tree, int id, frame_reader &r, int length, int hidden)
{
    const hfinfo *hf = proto_field_record(id);
    const uint8_t *p = r.bytes(length);
    if (!p)
        return absent;
    field_read read = {TRUE, nullptr, 0, p};
    if (proto_type_holds_integer(hf->type) || hf->type == FT_IPXNET) {
        ORV_ASSERT(length >= 1 && length <= 4);
        bool little = r.little_endian();
        for (int i = 0; i < length; i++)
            read.value = (read.value << 8) | p[little ? length - 1 - i : i];
        read.item = proto_tree_add_value(tree, id, r.last(), length, proto_value_of(read.value), hidden);
    } else if (hf->type == FT_NONE || hf->type == FT_TEXT_ONLY) {
        // Protocols and free texts cover bytes without holding them.
        read.item = proto_tree_add_value(
            tree, id, r.last(), length, proto_value{proto_value::NONE, 0, 0.0, nullptr}, hidden);
    } else {
        ORV_ASSERT_TEXT(hf->type != FT_DOUBLE && hf->type != FT_ABSOLUTE_TIME && hf->type != FT_RELATIVE_TIME,
                        "field holds packet bytes");
        read.item = proto_tree_add_value(tree, id, r.last(), length, proto_value_of(p), hidden);
    }
    return read;
}

}  // namespace

int field_read_width(int id)
{
    const hfinfo *hf = proto_field_record(id);
    if (hf->type == FT_BOOLEAN)
        return hf->display >= 8 && hf->display <= 32 ? hf->display / 8 : 1;
    int width = proto_field_width(id);
    return width > 0 ? width : 0;
}

field_read field_add(proto_node *tree, int id, frame_reader &r)
{
    int width = field_read_width(id);
    ORV_ASSERT_TEXT(width > 0, "field has a width of its own");
    return add_at(tree, id, r, width, FALSE);
}

field_read field_add_length(proto_node *tree, int id, frame_reader &r, int length)
{
    if (length < 0)
        return absent;
    return add_at(tree, id, r, length, FALSE);
}

field_read field_add_hidden(proto_node *tree, int id, frame_reader &r)
{
    int width = field_read_width(id);
    ORV_ASSERT_TEXT(width > 0, "field has a width of its own");
    return add_at(tree, id, r, width, TRUE);
}

field_read field_add_bits(proto_node *tree, frame_reader &r, std::initializer_list<int> ids)
{
    ORV_ASSERT(ids.size() > 0);
    int width = field_read_width(*ids.begin());
    for (int id : ids)
        ORV_ASSERT_TEXT(field_read_width(id) == width, "masked fields share one width");
    frame_reader word = r;
    field_read first = add_at(tree, *ids.begin(), word, width, FALSE);
    if (!first)
        return absent;
    for (auto it = ids.begin() + 1; it != ids.end(); ++it) {
        frame_reader again = r;
        add_at(tree, *it, again, width, FALSE);
    }
    r.skip(width);
    return first;
}
