// The display routines the SMB family's mailslot decoders build their messages from: a number, an
// 8-bit or 16-bit string, the remaining data and a flag word, each telling the bytes it covered.
#include "orv-assert.h"
#include "packet-smb.h"

int smb_common_add_value(const char *label, int size, const uint8_t *pd, int offset, frame_data *, proto_node *tree)
{
    if (size != 1 && size != 2 && size != 4)
        return 0;
    frame_reader r(pd, offset, size, READ_LITTLE_ENDIAN);
    if (std::optional<uint32_t> value = r.uint(size, true))
        proto_tree_add_text(tree, offset, size, "%s: %u", label, *value);
    return size;
}

int smb_common_add_string(const char *label, const uint8_t *pd, int offset, frame_data *, proto_node *tree)
{
    frame_reader r(pd, offset);
    if (r.done())
        return 1;
    smb_string s = smb_read_string(r);
    proto_tree_add_text(tree, offset, s.length, "%s: %s ", label, s.text.c_str());
    return static_cast<int>(s.text.size()) + 1;
}

int smb_common_add_unicode(const char *label, const uint8_t *pd, int offset, frame_data *, proto_node *tree)
{
    constexpr int kept = 99;
    char text[kept + 1];
    int characters = 0;
    frame_reader r(pd, offset);
    // Only the first byte of each unit counts: the terminating unit is the one it is 0 in.
    for (std::optional<uint8_t> c = r.peek_u8(); c && *c != 0; c = r.peek_u8()) {
        if (characters < kept)
            text[characters] = static_cast<char>(*c);
        characters++;
        if (!r.skip(2))
            break;
    }
    text[characters < kept ? characters : kept] = '\0';
    int length = 2 * characters + 2;
    int captured = frame_bytes_left(offset);
    proto_tree_add_text(tree, offset, length < captured ? length : captured, "%s: %s ", label, text);
    return length;
}

void smb_common_add_data(const uint8_t *, int offset, frame_data *, proto_node *tree)
{
    int left = frame_bytes_left(offset);
    proto_tree_add_text(tree, offset, left, "Data (%u bytes)", static_cast<unsigned>(left));
}

void smb_common_add_flags(const smb_flag_row *table, int size, const uint8_t *pd, int offset, proto_node *tree)
{
    if (size != 1 && size != 2 && size != 4)
        ORV_NOT_REACHED();
    frame_reader r(pd, offset, size, READ_LITTLE_ENDIAN);
    std::optional<uint32_t> value = r.uint(size, true);
    if (!value)
        return;
    for (const smb_flag_row *row = table; row->mask != 0; row++) {
        const char *picture = packet_bits_bool_text(*value, row->mask, 8 * size, "", "");
        proto_tree_add_text(tree,
                            offset,
                            size,
                            "%s%s%s%s",
                            picture,
                            row->prefix,
                            (*value & row->mask) ? row->set_text : row->clear_text,
                            row->suffix);
    }
}
