// Raw IP frames, optionally behind a PPP-style FF 03 prefix, and their capture counter; the IP
// packet of a frame without a link header is taken by its version.
#include "column.h"
#include "decoder-entries.h"
#include "frame-reader.h"

namespace {

constexpr uint8_t IP_VERSION_6 = 6;

int ett_raw = 0;

// Where the IP packet starts: after an address and control byte when the frame has them.
int ip_offset(const uint8_t *pd)
{
    return frame_reader(pd, 0).peek_be16() == 0xFF03 ? 4 : 0;
}

bool is_ipv6(const uint8_t *pd, int offset)
{
    std::optional<uint8_t> first = frame_reader(pd, offset).peek_u8();
    return first && *first >> 4 == IP_VERSION_6;
}

}  // namespace

void raw_dissect_ip(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (is_ipv6(pd, offset))
        dissect_ipv6(pd, offset, fd, tree);
    else
        dissect_ip(pd, offset, fd, tree);
}

void raw_count_ip(const uint8_t *pd, int offset, capture_tally *tally)
{
    // Like the ethertype counter, which has no IPv6 family either.
    if (is_ipv6(pd, offset))
        tally->other++;
    else
        ip_count_packet(pd, offset, tally);
}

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
    raw_dissect_ip(pd, ip_offset(pd), fd, tree);
}

void raw_count_packet(const uint8_t *pd, capture_tally *tally)
{
    raw_count_ip(pd, ip_offset(pd), tally);
}
