// Raw IP frames, optionally behind a PPP-style FF 03 prefix, and their capture counter.
#include "column.h"
#include "decoder-entries.h"
#include "frame-bytes.h"

namespace {

int ett_raw = 0;

// Where the IP packet starts: after an address and control byte when the frame has them.
int ip_offset(const uint8_t *pd)
{
    return frame_has_bytes(0, 2) && frame_u8(pd, 0) == 0xFF && frame_u8(pd, 1) == 0x03 ? 4 : 0;
}

}  // namespace

void register_raw()
{
    static int *subtrees[] = {&ett_raw};
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void dissect_raw(const uint8_t *pd, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_RES_DL_SRC, "N/A");
    packet_column_set_text(fd, COLFMT_RES_DL_DST, "N/A");
    packet_column_set_text(fd, COLFMT_PROTOCOL, "N/A");
    packet_column_set_text(fd, COLFMT_INFO, "Raw packet data");
    if (tree) {
        proto_node *item = proto_tree_add_text(tree, 0, 0, "Raw packet data");
        proto_node *raw_tree = proto_item_make_subtree(item, ett_raw);
        proto_tree_add_text(raw_tree, 0, 0, "No link information available");
    }
    dissect_ip(pd, ip_offset(pd), fd, tree);
}

void raw_count_packet(const uint8_t *pd, capture_tally *tally)
{
    ip_count_packet(pd, ip_offset(pd), tally);
}
