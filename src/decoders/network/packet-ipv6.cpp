// IPv6: the fixed header, the chain of extension headers and the hand-off of the payload by next header.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"
#include "ipproto.h"
#include "text-format.h"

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

constexpr int IPV6_HEADER_LENGTH = 40;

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

// The length of the options or routing header at r, which holds at least its first two bytes.
int extension_length(const frame_reader &r)
{
    return (*r.peek_u8(1) + 1) * 8;
}

// The item of an options or routing header and its next-header and length lines; r moves past them.
proto_node *add_extension_item(proto_node *tree, frame_reader &r, const char *format, ...) ORV_PRINTF(3, 4);
proto_node *add_extension_item(proto_node *tree, frame_reader &r, const char *format, ...)
{
    char title[ITEM_LABEL_LENGTH];
    va_list ap;
    va_start(ap, format);
    text_vformat(title, sizeof title, format, ap);
    va_end(ap);
    int length = extension_length(r);
    proto_node *subtree = proto_item_make_subtree(proto_tree_add_text(tree, r.offset(), length, "%s", title), ett_ipv6);
    uint8_t next = *r.u8();
    proto_tree_add_text(subtree, r.last(), 1, "Next header: %s (0x%02x)", ipproto_name(next), next);
    uint8_t units = *r.u8();
    proto_tree_add_text(subtree, r.last(), 1, "Length: %u (%d bytes)", units, length);
    return subtree;
}

const char *option_name(uint8_t type)
{
    switch (type) {
    case 1:
        return "PadN";
    case 5:
        return "Router alert";
    case 194:
        return "Jumbo payload";
    default:
        return nullptr;
    }
}

// One option of a length-and-data type at the start of options (the rest of its header); FALSE
// ends the walk. An option the header's length cuts short says so; one the capture cuts short is
// raw data.
bool add_sized_option(proto_node *tree, frame_reader &options, const char *name)
{
    frame_reader option = options;
    uint8_t type = *options.u8();
    if (options.element_left() == 0) {
        proto_tree_add_text(tree, option.offset(), option.element_left(), "%s (length byte past end of header)", name);
        return false;
    }
    std::optional<uint8_t> data_length = options.u8();
    if (!data_length) {
        packet_rest_as_data(option, tree);
        return false;
    }
    unsigned total = *data_length + 2u;
    if (*data_length > options.element_left()) {
        proto_tree_add_text(tree,
                            option.offset(),
                            option.element_left(),
                            "%s (option length = %u bytes says option goes past end of header)",
                            name,
                            total);
        return false;
    }
    frame_reader data = options.sub(*data_length);
    if (!data.has(*data_length)) {
        packet_rest_as_data(option, tree);
        return false;
    }
    int start = option.offset();
    if (type == 1) {
        proto_tree_add_text(tree, start, total, "PadN: %u bytes", total);
    } else if (type == 5) {
        const char *text = *data_length == 2 ? packet_value_name_or(*data.be16(), router_alert_names, "Unknown")
                                             : "Invalid length";
        proto_tree_add_text(tree, start, total, "Router alert: %s (%u bytes)", text, total);
    } else if (*data_length == 4) {
        proto_tree_add_text(tree, start, total, "Jumbo payload: %u (%u bytes)", *data.be32(), total);
    } else {
        proto_tree_add_text(tree, start, total, "Jumbo payload: Invalid length (%u bytes)", total);
    }
    return true;
}

// Hop-by-hop and destination options, shown with a tree: the options from byte 2 to the header's
// end; an option type without a decoder ends the walk.
void add_options_header(proto_node *tree, frame_reader header, const char *name)
{
    proto_node *subtree = add_extension_item(tree, header, "%s Header", name);
    while (std::optional<uint8_t> type = header.peek_u8()) {
        if (*type == 0) {
            header.skip(1);
            proto_tree_add_text(subtree, header.last(), 1, "Pad1");
            continue;
        }
        const char *option = option_name(*type);
        if (!option || !add_sized_option(subtree, header, option))
            return;
    }
}

// The routing header, shown with a tree; a type 0 header lists its addresses.
void add_routing_header(proto_node *tree, frame_reader header)
{
    uint8_t type = *header.peek_u8(2);
    int length = extension_length(header);
    proto_node *subtree = add_extension_item(tree, header, "Routing Header, Type %u", type);
    header.skip(1);
    proto_tree_add_text(subtree, header.last(), 1, "Type: %u", type);
    field_add_text(subtree, header, 1, "Segments left: %u");
    if (type != 0 || length > 392)
        return;
    if (!header.skip(4)) {
        packet_rest_as_data(header, subtree);
        return;
    }
    for (int index = 0; !header.done(); index++) {
        const uint8_t *address = header.bytes(16);
        if (!address) {
            packet_rest_as_data(header, subtree);
            return;
        }
        proto_tree_add_text(subtree, header.last(), 16, "address %d: %s", index, packet_ipv6_text(address));
    }
}

// The fragment header: its byte offset, and the Info line.
int fragment_offset(const frame_reader &header, frame_data *fd)
{
    uint8_t next = *header.peek_u8();
    int offset = *header.peek_be16(2) & 0xfff8;
    if (packet_column_wanted(fd, COLFMT_INFO))
        packet_column_set_format(fd,
                                 COLFMT_INFO,
                                 "IPv6 fragment (nxt=%s (0x%02x) off=0x%04x id=0x%x)",
                                 ipproto_name(next),
                                 next,
                                 static_cast<unsigned>(offset),
                                 *header.peek_be32(4));
    return offset;
}

void add_header_items(proto_node *tree, frame_reader r)
{
    proto_node *subtree = proto_item_make_subtree(proto_tree_add_item(tree, proto_ipv6, r.offset(), IPV6_HEADER_LENGTH),
                                                  ett_ipv6);
    uint32_t first_word = *r.be32();
    proto_tree_add_item(subtree, hf_ipv6_version, r.last(), 1, first_word >> 28);
    proto_tree_add_item(subtree, hf_ipv6_class, r.last(), 4, (first_word >> 20) & 0xff);
    proto_tree_add_uint_labelled(
        subtree, hf_ipv6_flow, r.last(), 4, first_word & 0xfffff, "Flowlabel: 0x%05x", first_word & 0xfffff);
    field_add(subtree, hf_ipv6_plen, r);
    uint8_t next = *r.u8();
    proto_tree_add_uint_labelled(
        subtree, hf_ipv6_nxt, r.last(), 1, next, "Next header: %s (0x%02x)", ipproto_name(next), next);
    field_add(subtree, hf_ipv6_hlim, r);
    const uint8_t *src = r.bytes(16);
    proto_tree_add_ipv6_labelled(subtree, hf_ipv6_src, r.last(), 16, src, "Source address: %s", packet_ipv6_text(src));
    const uint8_t *dst = r.bytes(16);
    proto_tree_add_ipv6_labelled(
        subtree, hf_ipv6_dst, r.last(), 16, dst, "Destination address: %s", packet_ipv6_text(dst));
}

void show_rest_as_data(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "IPv6");
    dissect_data(pd, offset, fd, tree);
}

}  // namespace

void dissect_ipv6(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    nesting_guard nesting;  // IPv6 and IPv4 inside each other
    if (nesting.too_deep()) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    if (!packet_need_bytes(pd, offset, IPV6_HEADER_LENGTH, fd, tree))
        return;
    // The fixed header was captured: its reads cannot fail.
    frame_reader r(pd, offset, IPV6_HEADER_LENGTH);
    frame_reader addresses(pd, offset + 8, 32);
    const uint8_t *src = addresses.bytes(16);
    const uint8_t *dst = addresses.bytes(16);
    net_address_set(&dstate.net_src, ADDR_IPV6, 16, src);
    net_address_set(&dstate.src, ADDR_IPV6, 16, src);
    net_address_set(&dstate.net_dst, ADDR_IPV6, 16, dst);
    net_address_set(&dstate.dst, ADDR_IPV6, 16, dst);
    if (proto_tree_keeps_protocol(tree, proto_ipv6))
        add_header_items(tree, r);

    int next = *r.peek_u8(6);
    int fragment = 0;
    offset += IPV6_HEADER_LENGTH;
    while (is_extension_header(next)) {
        // The chain ends where the next header is not captured far enough to be read.
        if (!frame_has_bytes(offset, extension_fixed_length(next))) {
            show_rest_as_data(pd, offset, fd, tree);
            return;
        }
        frame_reader header(pd, offset);
        int length;
        switch (next) {
        case NEXT_FRAGMENT:
            length = 8;
            fragment = fragment_offset(header, fd);
            break;
        case NEXT_AH:
            length = dissect_ah(pd, offset, fd, tree);
            break;
        default:
            length = extension_length(header);
            header = frame_reader(pd, offset, length);
            if (!tree)
                break;
            if (next == NEXT_ROUTING)
                add_routing_header(tree, header);
            else
                add_options_header(tree, header, next == NEXT_HOP_BY_HOP ? "Hop-by-hop Option" : "Destination Option");
            break;
        }
        if (length <= 0) {
            show_rest_as_data(pd, offset, fd, tree);
            return;
        }
        next = *header.peek_u8();
        offset += length;
    }

    // Later fragments hold no upper-layer header.
    if (fragment != 0) {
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
        {&hf_ipv6_version, {"Version", "ipv6.version", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_ipv6_class, {"Traffic class", "ipv6.class", FT_UINT8, DISPLAY_HEX}},
        {&hf_ipv6_flow, {"Flowlabel", "ipv6.flow", FT_UINT32, DISPLAY_HEX}},
        {&hf_ipv6_plen, {"Payload length", "ipv6.plen", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_ipv6_nxt, {"Next header", "ipv6.nxt", FT_UINT8, DISPLAY_HEX}},
        {&hf_ipv6_hlim, {"Hop limit", "ipv6.hlim", FT_UINT8, DISPLAY_DECIMAL}},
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
    dispatch_table_add("ppp.protocol", 0x57, dissect_ipv6);
    dispatch_table_add("ip.proto", 41, dissect_ipv6);
    dispatch_table_add("ip.proto", 59, ipv6_no_next_header);
}
