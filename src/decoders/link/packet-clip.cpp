// Linux Classical IP over ATM frames, which are bare IP packets, and their capture counter.
#include "column.h"
#include "decoder-entries.h"

namespace {

int ett_clip = 0;

}  // namespace

void register_clip()
{
    static int *subtrees[] = {&ett_clip};
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void dissect_clip(const uint8_t *pd, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_RES_DL_SRC, "N/A");
    packet_column_set_text(fd, COLFMT_RES_DL_DST, "N/A");
    packet_column_set_text(fd, COLFMT_PROTOCOL, "CLIP");
    packet_column_set_text(fd, COLFMT_INFO, "Classical IP frame");
    if (tree) {
        proto_node *item = proto_tree_add_text(tree, 0, 0, "Classical IP frame");
        proto_node *clip_tree = proto_item_make_subtree(item, ett_clip);
        proto_tree_add_text(clip_tree, 0, 0, "No link information available");
    }
    raw_dissect_ip(pd, 0, fd, tree);
}

void clip_count_packet(const uint8_t *pd, capture_tally *tally)
{
    raw_count_ip(pd, 0, tally);
}
