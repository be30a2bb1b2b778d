// BSD null/loopback frames: a 4-byte address family or ethertype word, or a PPP frame; and their capture counter.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "frame-reader.h"

namespace {

constexpr int NULL_HEADER_LENGTH = 4;
constexpr uint32_t NULL_MAX_FAMILY = 1500;  // above: an ethertype

constexpr uint32_t BSD_AF_INET = 2;
constexpr uint32_t BSD_AF_ISO = 7;
constexpr uint32_t BSD_AF_APPLETALK = 16;
constexpr uint32_t BSD_AF_IPX = 23;
constexpr uint32_t BSD_AF_INET6_BSD = 24;
constexpr uint32_t BSD_AF_INET6_FREEBSD = 28;

const value_name family_names[] = {
    {BSD_AF_INET, "IP"},
    {BSD_AF_ISO, "OSI"},
    {BSD_AF_APPLETALK, "Appletalk"},
    {BSD_AF_IPX, "Netware IPX/SPX"},
    {BSD_AF_INET6_BSD, "IPv6"},
    {BSD_AF_INET6_FREEBSD, "IPv6"},
    {0, nullptr},
};

int proto_null = -1;
int hf_null_type = -1;
int hf_null_family = -1;
int ett_null = 0;

bool is_ppp_frame(const uint8_t *pd)
{
    return frame_reader(pd, 0).peek_be16() == 0xFF03;
}

// The word is written in the capturing host's order: a value that only fits swapped was big-endian.
// Empty when the frame is too short for it.
std::optional<uint32_t> family_word(const uint8_t *pd)
{
    frame_reader r(pd, 0, NULL_HEADER_LENGTH);
    std::optional<uint32_t> value = r.peek_le32();
    if (value && *value > 0xFFFF)
        value = r.peek_be32();
    return value;
}

}  // namespace

void register_null()
{
    static field_reg fields[] = {
        {&hf_null_type, {"Type", "null.type", FT_UINT16, DISPLAY_HEX, ethertype_names}},
        {&hf_null_family, {"Family", "null.family", FT_UINT32, DISPLAY_HEX, family_names}},
    };
    static int *subtrees[] = {&ett_null};
    proto_null = proto_declare_protocol("Null/Loopback", "null");
    proto_declare_fields(proto_null, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void dissect_null(const uint8_t *pd, frame_data *fd, proto_node *tree)
{
    if (is_ppp_frame(pd)) {
        dissect_ppp(pd, 0, fd, tree);
        return;
    }
    packet_column_set_text(fd, COLFMT_RES_DL_SRC, "N/A");
    packet_column_set_text(fd, COLFMT_RES_DL_DST, "N/A");
    packet_column_set_text(fd, COLFMT_PROTOCOL, "N/A");
    packet_column_set_text(fd, COLFMT_INFO, "Null/Loopback");
    // Without its whole family word a frame has nothing to classify it by.
    std::optional<uint32_t> value = family_word(pd);
    if (!value) {
        dissect_data(pd, 0, fd, tree);
        return;
    }
    proto_node *null_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_null, 0, NULL_HEADER_LENGTH);
        null_tree = proto_item_make_subtree(item, ett_null);
    }
    if (*value > NULL_MAX_FAMILY) {
        dissect_ethertype(static_cast<uint16_t>(*value), NULL_HEADER_LENGTH, pd, fd, tree, null_tree, hf_null_type);
        return;
    }
    // The family as the word means it, whichever order it was written in.
    proto_tree_add_item(null_tree, hf_null_family, 0, NULL_HEADER_LENGTH, *value);
    switch (*value) {
    case BSD_AF_INET:
        dissect_ip(pd, NULL_HEADER_LENGTH, fd, tree);
        break;
    case BSD_AF_ISO:
        dissect_osi(pd, NULL_HEADER_LENGTH, fd, tree);
        break;
    case BSD_AF_APPLETALK:
        dissect_ddp(pd, NULL_HEADER_LENGTH, fd, tree);
        break;
    case BSD_AF_IPX:
        dissect_ipx(pd, NULL_HEADER_LENGTH, fd, tree);
        break;
    case BSD_AF_INET6_BSD:
    case BSD_AF_INET6_FREEBSD:
        dissect_ipv6(pd, NULL_HEADER_LENGTH, fd, tree);
        break;
    default:
        dissect_data(pd, NULL_HEADER_LENGTH, fd, tree);
        break;
    }
}

void null_count_packet(const uint8_t *pd, capture_tally *tally)
{
    if (is_ppp_frame(pd)) {
        ppp_count_packet(pd, tally);
        return;
    }
    std::optional<uint32_t> value = family_word(pd);
    if (value && *value > NULL_MAX_FAMILY)
        ethertype_count_packet(static_cast<uint16_t>(*value), NULL_HEADER_LENGTH, pd, tally);
    else if (value == BSD_AF_INET)
        ip_count_packet(pd, NULL_HEADER_LENGTH, tally);
    else
        tally->other++;
}
