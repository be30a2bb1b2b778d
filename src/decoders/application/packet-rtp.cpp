// RTP: the header of a media packet (version, flags, sequence, timestamp, sources, extension).
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"
#include "rtp-common.h"

namespace {

constexpr int RTP_HEADER_LENGTH = 12;

int proto_rtp = -1;
int ett_rtp = 0;

// The header's fields while they are captured; FALSE at the first that is not.
int add_rtp_fields(proto_node *tree, frame_reader &r)
{
    std::optional<uint8_t> first = r.peek_u8();
    if (!first)
        return FALSE;
    const unsigned version = *first >> 6;
    const unsigned csrc_count = *first & 0x0F;
    const int extension = (*first >> 4) & 1;
    proto_tree_add_text(tree, r.offset(), 1, "Version: %u (%s)", version, rtp_version_text(version));
    proto_tree_add_text(tree, r.offset(), 1, "Padding: %u", (*first >> 5) & 1);
    proto_tree_add_text(tree, r.offset(), 1, "Extension: %u", extension);
    proto_tree_add_text(tree, r.offset(), 1, "CSRC Count: %u", csrc_count);
    r.skip(1);
    std::optional<uint8_t> second = r.peek_u8();
    if (!second)
        return FALSE;
    proto_tree_add_text(tree, r.offset(), 1, "Marker: %u", *second >> 7);
    proto_tree_add_text(tree, r.offset(), 1, "Payload Type: %u", *second & 0x7F);
    r.skip(1);
    if (!field_add_text(tree, r, 2, "Seq: %u") || !field_add_text(tree, r, 4, "Timestamp: %u") ||
        !field_add_text(tree, r, 4, "SSRC: %u"))
        return FALSE;
    for (unsigned i = 1; i <= csrc_count; i++) {
        std::optional<uint32_t> csrc = r.be32();
        if (!csrc)
            return FALSE;
        proto_tree_add_text(tree, r.last(), 4, "CSRC %u: %u", i, *csrc);
    }
    if (extension) {
        if (!field_add_text(tree, r, 2, "Extension-defined: %x"))
            return FALSE;
        field_read words = field_add_text(tree, r, 2, "Extension length: %u");
        if (!words || !r.has(4 * static_cast<int>(words.value)))
            return FALSE;
        proto_tree_add_text(tree, r.offset(), 4 * words.value, "Extension Data (%u bytes)", 4 * words.value);
        r.skip(4 * words.value);
    }
    return TRUE;
}

}  // namespace

void dissect_rtp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    frame_reader r(pd, offset);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "RTP");
    if (r.has(RTP_HEADER_LENGTH))
        packet_column_set_format(fd,
                                 COLFMT_INFO,
                                 "SSRC=%u, Seq=%u, Time=%u%s",
                                 *r.peek_be32(8),
                                 *r.peek_be16(2),
                                 *r.peek_be32(4),
                                 (*r.peek_u8(1) & 0x80) ? ", Mark" : "");
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_rtp, offset, r.left());
    proto_node *rtp_tree = proto_item_make_subtree(item, ett_rtp);
    if (!add_rtp_fields(rtp_tree, r)) {
        rtp_add_unexpected_end(rtp_tree, r);
        return;
    }
    if (!r.done())
        packet_rest_as_data(r, rtp_tree);
}

void register_rtp()
{
    static int *subtrees[] = {&ett_rtp};
    proto_rtp = proto_declare_protocol("Realtime Transport Protocol", "rtp");
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
