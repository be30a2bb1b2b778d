// IPv6: the fixed header, the chain of extension headers and the hand-off of the payload by next header.
#include "decoder-entries.h"

#include "column.h"
#include "dispatch.h"
#include "frame-bytes.h"
#include "ipproto.h"
#include "proto.h"

// The IPsec AH decoder returns the AH header's length; while it is not built AH is an unknown payload.

namespace {

int proto_ipv6 = -1;
int hf_ipv6_version = -1;
int hf_ipv6_class = -1;
int hf_ipv6_flow = -1;
int hf_ipv6_plen = -1;
int hf_ipv6_nxt = -1;
int hf_ipv6_hlim = -1;
int hf_ipv6_src = -1;
int hf_ipv6_dst = -1;
int ett_ipv6 = 0;  // the header and every extension header

dispatch_table *ip_proto_table;

constexpr int fixed_header_length = 40;

enum {
    NEXT_HOP_BY_HOP = 0,
    NEXT_ROUTING = 43,
    NEXT_FRAGMENT = 44,
    NEXT_AH = 51,
    NEXT_DESTINATION = 60
};

const value_name router_alert_names[] = {
    {0, "MLD"},
    {1, "RSVP"},
    {0, nullptr},
};

int is_extension_header(int next)
{
    return next == NEXT_HOP_BY_HOP || next == NEXT_ROUTING || next == NEXT_FRAGMENT || next == NEXT_AH ||
           next == NEXT_DESTINATION;
}

// Bytes of an extension header that must be captured before it is decoded at all.
int extension_fixed_length(int next)
{
    switch (next) {
    case NEXT_ROUTING:
        return 4;
    case NEXT_FRAGMENT:
        return 8;
    case NEXT_AH:
        return 1;  // the AH decoder checks the rest itself
    default:
        return 2;
    }
}

// Next-header and length lines shared by the options and routing headers.
void add_next_and_length(const uint8_t *pd, int offset, int length, proto_node *subtree)
{
    uint8_t next = frame_u8(pd, offset);
    proto_tree_add_text(subtree, offset, 1, "Next header: %s (0x%02x)", ipproto_name(next), next);
    proto_tree_add_text(subtree, offset + 1, 1, "Length: %u (%d bytes)", frame_u8(pd, offset + 1), length);
}

// Options from byte 2 to the header's end; an option type without a decoder ends the walk.
void add_options(const uint8_t *pd, int offset, int end, proto_node *subtree)
{
    int p = offset + 2;
    while (p < end && frame_has_bytes(p, 1)) {
        uint8_t type = frame_u8(pd, p);
        if (type == 0) {
            proto_tree_add_text(subtree, p, 1, "Pad1");
            p++;
            continue;
        }
        const char *name = type == 1 ? "PadN" : type == 5 ? "Router alert" : type == 194 ? "Jumbo payload" : nullptr;
        if (!name)
            break;
        if (p + 2 > end) {
            proto_tree_add_text(subtree, p, end - p, "%s (length byte past end of header)", name);
            break;
        }
        if (!frame_has_bytes(p + 1, 1))
            break;
        uint8_t data_length = frame_u8(pd, p + 1);
        int total = data_length + 2;
        if (p + total > end) {
            proto_tree_add_text(subtree,
                                p,
                                end - p,
                                "%s (option length = %u bytes says option goes past end of header)",
                                name,
                                static_cast<unsigned>(total));
            break;
        }
        if (!frame_has_bytes(p, total))
            break;
        if (type == 1) {
            proto_tree_add_text(subtree, p, total, "PadN: %u bytes", static_cast<unsigned>(total));
        } else if (type == 5) {
            const char *text = data_length == 2
                                   ? packet_value_name_or(frame_be16(pd, p + 2), router_alert_names, "Unknown")
                                   : "Invalid length";
            proto_tree_add_text(subtree, p, total, "Router alert: %s (%u bytes)", text, static_cast<unsigned>(total));
        } else if (data_length == 4) {
            proto_tree_add_text(
                subtree, p, total, "Jumbo payload: %u (%u bytes)", frame_be32(pd, p + 2), static_cast<unsigned>(total));
        } else {
            proto_tree_add_text(
                subtree, p, total, "Jumbo payload: Invalid length (%u bytes)", static_cast<unsigned>(total));
        }
        p += total;
    }
}

// Hop-by-hop and destination options; returns the header's length.
int options_header(const uint8_t *pd, int offset, proto_node *tree, const char *name)
{
    int length = (frame_u8(pd, offset + 1) + 1) * 8;
    if (tree) {
        proto_node *item = proto_tree_add_text(tree, offset, length, "%s Header", name);
        proto_node *subtree = proto_item_make_subtree(item, ett_ipv6);
        add_next_and_length(pd, offset, length, subtree);
        add_options(pd, offset, offset + length, subtree);
    }
    return length;
}

// Routing header; returns its length.
int routing_header(const uint8_t *pd, int offset, proto_node *tree)
{
    int length = (frame_u8(pd, offset + 1) + 1) * 8;
    if (tree) {
        uint8_t type = frame_u8(pd, offset + 2);
        proto_node *item = proto_tree_add_text(tree, offset, length, "Routing Header, Type %u", type);
        proto_node *subtree = proto_item_make_subtree(item, ett_ipv6);
        add_next_and_length(pd, offset, length, subtree);
        proto_tree_add_text(subtree, offset + 2, 1, "Type: %u", type);
        proto_tree_add_text(subtree, offset + 3, 1, "Segments left: %u", frame_u8(pd, offset + 3));
        if (type == 0 && length <= 392) {
            int index = 0;
            for (int a = offset + 8; a + 16 <= offset + length; a += 16) {
                const uint8_t *address = frame_ptr(pd, a, 16);
                if (!address)
                    break;
                proto_tree_add_text(subtree, a, 16, "address %d: %s", index++, packet_ipv6_text(address));
            }
        }
    }
    return length;
}

// Fragment header: its offset word and the Info line; 8 bytes.
int fragment_header(const uint8_t *pd, int offset, frame_data *fd, int *fragment_offset)
{
    uint8_t next = frame_u8(pd, offset);
    *fragment_offset = frame_be16(pd, offset + 2) & 0xfff8;
    if (packet_column_wanted(fd, COLFMT_INFO))
        packet_column_set_format(fd,
                                 COLFMT_INFO,
                                 "IPv6 fragment (nxt=%s (0x%02x) off=0x%04x id=0x%x)",
                                 ipproto_name(next),
                                 next,
                                 static_cast<unsigned>(*fragment_offset),
                                 frame_be32(pd, offset + 4));
    return 8;
}

void add_header_items(const uint8_t *pd, int offset, proto_node *tree)
{
    proto_node *item = proto_tree_add_item(tree, proto_ipv6, offset, fixed_header_length);
    proto_node *subtree = proto_item_make_subtree(item, ett_ipv6);
    uint32_t first_word = frame_be32(pd, offset);
    uint8_t next = frame_u8(pd, offset + 6);
    proto_tree_add_item(subtree, hf_ipv6_version, offset, 1, first_word >> 28);
    proto_tree_add_item(subtree, hf_ipv6_class, offset, 4, (first_word >> 20) & 0xff);
    proto_tree_add_uint_labelled(
        subtree, hf_ipv6_flow, offset, 4, first_word & 0xfffff, "Flowlabel: 0x%05x", first_word & 0xfffff);
    proto_tree_add_item(subtree, hf_ipv6_plen, offset + 4, 2, frame_be16(pd, offset + 4));
    proto_tree_add_uint_labelled(
        subtree, hf_ipv6_nxt, offset + 6, 1, next, "Next header: %s (0x%02x)", ipproto_name(next), next);
    proto_tree_add_item(subtree, hf_ipv6_hlim, offset + 7, 1, frame_u8(pd, offset + 7));
    const uint8_t *src = frame_ptr(pd, offset + 8, 16);
    const uint8_t *dst = frame_ptr(pd, offset + 24, 16);
    proto_tree_add_ipv6_labelled(
        subtree, hf_ipv6_src, offset + 8, 16, src, "Source address: %s", packet_ipv6_text(src));
    proto_tree_add_ipv6_labelled(
        subtree, hf_ipv6_dst, offset + 24, 16, dst, "Destination address: %s", packet_ipv6_text(dst));
}

void show_rest_as_data(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "IPv6");
    dissect_data(pd, offset, fd, tree);
}

}  // namespace

void dissect_ipv6(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!frame_has_bytes(offset, fixed_header_length)) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    const uint8_t *src = frame_ptr(pd, offset + 8, 16);
    const uint8_t *dst = frame_ptr(pd, offset + 24, 16);
    net_address_set(&dstate.net_src, ADDR_IPV6, 16, src);
    net_address_set(&dstate.src, ADDR_IPV6, 16, src);
    net_address_set(&dstate.net_dst, ADDR_IPV6, 16, dst);
    net_address_set(&dstate.dst, ADDR_IPV6, 16, dst);
    if (tree)
        add_header_items(pd, offset, tree);

    int next = frame_u8(pd, offset + 6);
    int fragment_offset = 0;
    offset += fixed_header_length;
    while (is_extension_header(next)) {
        if (next == NEXT_AH && !dissect_ah)
            break;
        // The chain ends where the next header is not captured far enough to be read.
        if (!frame_has_bytes(offset, extension_fixed_length(next))) {
            show_rest_as_data(pd, offset, fd, tree);
            return;
        }
        int length;
        switch (next) {
        case NEXT_HOP_BY_HOP:
            length = options_header(pd, offset, tree, "Hop-by-hop Option");
            break;
        case NEXT_DESTINATION:
            length = options_header(pd, offset, tree, "Destination Option");
            break;
        case NEXT_ROUTING:
            length = routing_header(pd, offset, tree);
            break;
        case NEXT_FRAGMENT:
            length = fragment_header(pd, offset, fd, &fragment_offset);
            break;
        default:
            length = dissect_ah(pd, offset, fd, tree);
            break;
        }
        if (length <= 0) {
            show_rest_as_data(pd, offset, fd, tree);
            return;
        }
        next = frame_u8(pd, offset);
        offset += length;
    }

    // Later fragments hold no upper-layer header.
    if (fragment_offset != 0) {
        show_rest_as_data(pd, offset, fd, tree);
        return;
    }
    if (dispatch_table_try(ip_proto_table, next, pd, offset, fd, tree))
        return;
    packet_column_set_text(fd, COLFMT_PROTOCOL, "IPv6");
    if (packet_column_wanted(fd, COLFMT_INFO))
        packet_column_set_format(fd, COLFMT_INFO, "%s (0x%02x)", ipproto_name(next), next);
    dissect_data(pd, offset, fd, tree);
}

void ipv6_no_next_header(const uint8_t *, int, frame_data *fd, proto_node *)
{
    packet_column_set_text(fd, COLFMT_INFO, "IPv6 no next header");
}

void register_ipv6()
{
    static field_reg fields[] = {
        {&hf_ipv6_version, {"Version", "ipv6.version", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_ipv6_class, {"Traffic class", "ipv6.class", FT_UINT8, DISPLAY_HEX, nullptr, 0, ""}},
        {&hf_ipv6_flow, {"Flowlabel", "ipv6.flow", FT_UINT32, DISPLAY_HEX, nullptr, 0, ""}},
        {&hf_ipv6_plen, {"Payload length", "ipv6.plen", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_ipv6_nxt, {"Next header", "ipv6.nxt", FT_UINT8, DISPLAY_HEX, nullptr, 0, ""}},
        {&hf_ipv6_hlim, {"Hop limit", "ipv6.hlim", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_ipv6_src, {"Source", "ipv6.src", FT_IPv6, DISPLAY_NONE, nullptr, 0, "Source IPv6 Address"}},
        {&hf_ipv6_dst, {"Destination", "ipv6.dst", FT_IPv6, DISPLAY_NONE, nullptr, 0, "Destination IPv6 Address"}},
    };
    static int *subtrees[] = {&ett_ipv6};
    proto_ipv6 = proto_declare_protocol("Internet Protocol Version 6", "ipv6");
    proto_declare_fields(proto_ipv6, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_ipv6()
{
    ip_proto_table = dispatch_table_find("ip.proto");
    dispatch_table_add("ethertype", 0x86dd, dissect_ipv6);
    // PPP may not be built.
    if (dispatch_table_find("ppp.protocol"))
        dispatch_table_add("ppp.protocol", 0x57, dissect_ipv6);
    dispatch_table_add("ip.proto", 41, dissect_ipv6);
    dispatch_table_add("ip.proto", 59, ipv6_no_next_header);
}
