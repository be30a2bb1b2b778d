// AppleTalk's Datagram Delivery Protocol (long header) and, by DDP type, RTMP and NBP.
#include <cstdio>
#include <cstring>
#include <string>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"
#include "text-ring.h"

namespace {

constexpr int DDP_HEADER_LENGTH = 13;
constexpr uint16_t ETHERTYPE_ATALK = 0x809B;
constexpr uint32_t PPP_ATALK = 0x29;

enum {
    DDP_RTMP_DATA = 1,
    DDP_NBP = 2,
    DDP_RTMP_REQUEST = 5
};

constexpr int RTMP_FIXED_LENGTH = 3;  // network and node-ID length, before the node ID
constexpr int RTMP_TUPLE_LENGTH = 3;
constexpr int RTMP_EXTENDED_TUPLE_LENGTH = 6;
constexpr int NBP_FIXED_LENGTH = 2;
constexpr int NBP_TUPLE_FIXED_LENGTH = 6;  // network, node, socket, enumerator and a length byte
constexpr int NBP_TUPLE_ITEM_LENGTH = 4;   // what the tuple's item covers before its strings

// An AppleTalk address as dstate holds it: the network in host byte order, no padding.
struct atalk_address {
    uint16_t net;
    uint8_t node;
    uint8_t socket;
};
static_assert(sizeof(atalk_address) == 4, "the address kind is 4 bytes long");

// The addresses of the packet being decoded; every DDP packet overwrites them.
atalk_address ddp_source;
atalk_address ddp_destination;

int proto_ddp = -1;
int hf_ddp_hopcount = -1;
int hf_ddp_len = -1;
int hf_ddp_checksum = -1;
int hf_ddp_dst_net = -1;
int hf_ddp_src_net = -1;
int hf_ddp_dst_node = -1;
int hf_ddp_src_node = -1;
int hf_ddp_dst_socket = -1;
int hf_ddp_src_socket = -1;
int hf_ddp_type = -1;

int proto_nbp = -1;
int hf_nbp_op = -1;
int hf_nbp_info = -1;
int hf_nbp_count = -1;
int hf_nbp_net = -1;
int hf_nbp_node = -1;
int hf_nbp_port = -1;
int hf_nbp_enum = -1;
int hf_nbp_object = -1;
int hf_nbp_type = -1;
int hf_nbp_zone = -1;
int hf_nbp_tid = -1;

int proto_rtmp = -1;
int hf_rtmp_net = -1;
int hf_rtmp_node = -1;
int hf_rtmp_node_len = -1;
int hf_rtmp_tuple_net = -1;
int hf_rtmp_tuple_dist = -1;

int ett_ddp = 0;
int ett_nbp = 0;
int ett_nbp_info = 0;
int ett_nbp_tuple = 0;
int ett_nbp_string = 0;
int ett_rtmp = 0;
int ett_rtmp_tuple = 0;

const value_name ddp_type_names[] = {
    {1, "AppleTalk Routing Table response or data"},
    {2, "AppleTalk Name Binding Protocol packet"},
    {3, "AppleTalk Transaction Protocol packet"},
    {4, "AppleTalk Echo Protocol packet"},
    {5, "AppleTalk Routing Table request"},
    {6, "AppleTalk Zone Information Protocol packet"},
    {7, "AppleTalk Data Stream Protocol"},
    {0, nullptr},
};

const value_name nbp_op_names[] = {
    {2, "lookup"},
    {4, "forward request"},
    {3, "reply"},
    {0, nullptr},
};

void dissect_rtmp_request(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    dissect_data(pd, offset, fd, tree);
}

// A network number and the byte after it, checked captured by the caller. The byte (a distance, or
// an extended tuple's version) stands under the 16-bit distance field.
void rtmp_add_net_and_byte(frame_reader &r, proto_node *tuple_tree)
{
    field_add(tuple_tree, hf_rtmp_tuple_net, r);
    uint8_t byte = *r.u8();
    proto_tree_add_item(tuple_tree, hf_rtmp_tuple_dist, r.last(), 1, byte);
}

// The routing tuples after the RTMP header: 3 bytes each, 6 for an extended one (distance 0, or
// bit 7 set), up to the captured end.
void rtmp_add_tuples(frame_reader &r, proto_node *rtmp_tree)
{
    for (int number = 1; !r.done(); number++) {
        std::optional<uint16_t> net = r.peek_be16();
        std::optional<uint8_t> distance = r.peek_u8(2);
        if (!distance) {
            packet_rest_as_data(r, rtmp_tree);
            return;
        }
        bool extended = *distance == 0 || (*distance & 0x80) != 0;
        if (extended && !r.has(RTMP_EXTENDED_TUPLE_LENGTH)) {
            packet_rest_as_data(r, rtmp_tree);
            return;
        }
        proto_node *item = proto_tree_add_text(
            rtmp_tree, r.offset(), RTMP_TUPLE_LENGTH, "Tuple %d:  Net: %d  Dist: %d", number, *net, *distance);
        proto_node *tuple_tree = proto_item_make_subtree(item, ett_rtmp_tuple);
        rtmp_add_net_and_byte(r, tuple_tree);
        if (!extended)
            continue;
        // The range end and the version.
        rtmp_add_net_and_byte(r, tuple_tree);
        proto_item_set_length(item, RTMP_EXTENDED_TUPLE_LENGTH);
    }
}

void dissect_rtmp_data(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, RTMP_FIXED_LENGTH, fd, tree))
        return;
    frame_reader r(pd, offset);
    uint16_t net = *r.peek_be16();
    uint8_t node_length = *r.peek_u8(2);
    int node_size = node_length > 8 ? 2 : 1;
    // The node ID belongs to the header: without it there is nothing to show.
    if (!packet_need_bytes(pd, offset, RTMP_FIXED_LENGTH + node_size, fd, tree))
        return;
    uint32_t node = *frame_reader(pd, offset + RTMP_FIXED_LENGTH).uint(node_size);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "RTMP");
    packet_column_set_format(fd, COLFMT_INFO, "Net: %d  Node Len: %d  Node: %d", net, node_length, node);
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_rtmp, offset, frame_bytes_left(offset));
    proto_node *rtmp_tree = proto_item_make_subtree(item, ett_rtmp);
    field_add(rtmp_tree, hf_rtmp_net, r);
    field_add(rtmp_tree, hf_rtmp_node_len, r);
    proto_tree_add_item(rtmp_tree, hf_rtmp_node, r.offset(), node_size, node);
    r.skip(node_size);
    rtmp_add_tuples(r, rtmp_tree);
}

// One counted string of an NBP tuple under the tuple's tree: FALSE, with what is left shown as
// raw data, when its length byte or its characters were not all captured.
int nbp_add_string(frame_reader &r, proto_node *tree, int hf)
{
    std::optional<uint8_t> length = r.peek_u8();
    const uint8_t *characters = length ? frame_ptr(r.frame(), r.offset() + 1, *length) : nullptr;
    if (!characters) {
        packet_rest_as_data(r, tree);
        r.skip(r.left());
        return FALSE;
    }
    int start = r.offset();
    r.skip(1 + *length);
    if (!tree)
        return TRUE;
    std::string text(reinterpret_cast<const char *>(characters), *length);
    proto_node *item = proto_tree_add_item(tree, hf, start, 1 + *length, text.c_str());
    proto_node *string_tree = proto_item_make_subtree(item, ett_nbp_string);
    proto_tree_add_text(string_tree, start, 1, "Length: %d", *length);
    proto_tree_add_text(string_tree, start + 1, *length, "Data: %s", text.c_str());
    return TRUE;
}

void nbp_add_tuples(frame_reader &r, int count, proto_node *nbp_tree)
{
    for (int number = 1; number <= count; number++) {
        if (!r.has(NBP_TUPLE_FIXED_LENGTH)) {
            packet_rest_as_data(r, nbp_tree);
            return;
        }
        int start = r.offset();
        proto_node *item = proto_tree_add_text(nbp_tree, start, NBP_TUPLE_ITEM_LENGTH, "Node %d", number);
        proto_node *tuple_tree = proto_item_make_subtree(item, ett_nbp_tuple);
        for (int hf : {hf_nbp_net, hf_nbp_node, hf_nbp_port, hf_nbp_enum})
            field_add(tuple_tree, hf, r);
        int whole = TRUE;
        for (int hf : {hf_nbp_object, hf_nbp_type, hf_nbp_zone}) {
            if (!(whole = nbp_add_string(r, tuple_tree, hf)))
                break;
        }
        proto_item_set_length(item, r.offset() - start);
        if (!whole)
            return;
    }
}

void dissect_nbp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, NBP_FIXED_LENGTH, fd, tree))
        return;
    frame_reader r(pd, offset);
    uint8_t control = *r.peek_u8();
    unsigned operation = control >> 4;
    int count = control & 0x0F;
    const char *operation_name = packet_value_name(operation, nbp_op_names);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "NBP");
    if (packet_column_wanted(fd, COLFMT_INFO)) {
        if (operation_name)
            packet_column_set_format(fd, COLFMT_INFO, "Op: %s  Count: %d", operation_name, count);
        else
            packet_column_set_format(fd, COLFMT_INFO, "Op: unknown (%1x)  Count: %d", operation, count);
    }
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_nbp, offset, frame_bytes_left(offset));
    proto_node *nbp_tree = proto_item_make_subtree(item, ett_nbp);
    proto_node *info_item = proto_tree_add_uint_labelled(nbp_tree,
                                                         hf_nbp_info,
                                                         offset,
                                                         1,
                                                         control,
                                                         "Info: 0x%01X  Operation: %s  Count: %d",
                                                         control,
                                                         operation_name ? operation_name : "unknown",
                                                         count);
    field_add_bits(proto_item_make_subtree(info_item, ett_nbp_info), r, {hf_nbp_op, hf_nbp_count});
    field_add(nbp_tree, hf_nbp_tid, r);
    nbp_add_tuples(r, count, nbp_tree);
}

}  // namespace

void dissect_ddp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, DDP_HEADER_LENGTH, fd, tree))
        return;
    frame_reader r(pd, offset, DDP_HEADER_LENGTH);
    uint16_t hops_and_length = *r.peek_be16(0);
    ddp_destination = {*r.peek_be16(4), *r.peek_u8(8), *r.peek_u8(10)};
    ddp_source = {*r.peek_be16(6), *r.peek_u8(9), *r.peek_u8(11)};
    uint8_t type = *r.peek_u8(12);
    const uint8_t *source = reinterpret_cast<const uint8_t *>(&ddp_source);
    const uint8_t *destination = reinterpret_cast<const uint8_t *>(&ddp_destination);
    net_address_set(&dstate.net_src, ADDR_ATALK, sizeof ddp_source, source);
    net_address_set(&dstate.src, ADDR_ATALK, sizeof ddp_source, source);
    net_address_set(&dstate.net_dst, ADDR_ATALK, sizeof ddp_destination, destination);
    net_address_set(&dstate.dst, ADDR_ATALK, sizeof ddp_destination, destination);

    packet_column_set_text(fd, COLFMT_PROTOCOL, "DDP");
    if (packet_column_wanted(fd, COLFMT_INFO))
        packet_column_set_text(
            fd, COLFMT_INFO, packet_value_name_or(type, ddp_type_names, "Unknown DDP protocol (%02x)"));
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_ddp, offset, DDP_HEADER_LENGTH);
        proto_node *ddp_tree = proto_item_make_subtree(item, ett_ddp);
        proto_tree_add_item(ddp_tree, hf_ddp_hopcount, offset, 1, (hops_and_length >> 10) & 0x0F);
        proto_tree_add_item(ddp_tree, hf_ddp_len, offset, 2, hops_and_length & 0x03FF);
        r.skip(2);
        for (int hf : {hf_ddp_checksum,
                       hf_ddp_dst_net,
                       hf_ddp_src_net,
                       hf_ddp_dst_node,
                       hf_ddp_src_node,
                       hf_ddp_dst_socket,
                       hf_ddp_src_socket,
                       hf_ddp_type})
            field_add(ddp_tree, hf, r);
    }
    int payload = offset + DDP_HEADER_LENGTH;
    switch (type) {
    case DDP_RTMP_DATA:
        dissect_rtmp_data(pd, payload, fd, tree);
        break;
    case DDP_NBP:
        dissect_nbp(pd, payload, fd, tree);
        break;
    case DDP_RTMP_REQUEST:
        dissect_rtmp_request(pd, payload, fd, tree);
        break;
    default:
        dissect_data(pd, payload, fd, tree);
        break;
    }
}

const char *ddp_address_text(const uint8_t *address)
{
    static text_ring<3, 16> ring;
    atalk_address a;
    std::memcpy(&a, address, sizeof a);
    char *buf = ring.next();
    std::snprintf(buf, ring.size, "%u.%u:%u", a.net, a.node, a.socket);
    return buf;
}

void register_ddp()
{
    static field_reg ddp_fields[] = {
        {&hf_ddp_hopcount, {"Hop count", "ddp.hopcount", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_ddp_len, {"Datagram length", "ddp.len", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_ddp_checksum, {"Checksum", "ddp.checksum", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_ddp_dst_net, {"Destination Net", "ddp.dst.net", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_ddp_src_net, {"Source Net", "ddp.src.net", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_ddp_dst_node, {"Destination Node", "ddp.dst.node", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_ddp_src_node, {"Source Node", "ddp.src.node", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_ddp_dst_socket, {"Destination Socket", "ddp.dst.socket", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_ddp_src_socket, {"Source Socket", "ddp.src.socket", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_ddp_type, {"Protocol type", "ddp.type", FT_UINT8, DISPLAY_DECIMAL, ddp_type_names}},
    };
    static field_reg nbp_fields[] = {
        {&hf_nbp_op, {"Operation", "nbp.op", FT_UINT8, DISPLAY_DECIMAL, nbp_op_names, 0xF0, "Operation"}},
        {&hf_nbp_info, {"Info", "nbp.info", FT_UINT8, DISPLAY_HEX, nullptr, 0, "Info"}},
        {&hf_nbp_count, {"Count", "nbp.count", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0x0F, "Count"}},
        {&hf_nbp_net, {"Network", "nbp.net", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, "Network"}},
        {&hf_nbp_node, {"Node", "nbp.node", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0, "Node"}},
        {&hf_nbp_port, {"Port", "nbp.port", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0, "Port"}},
        {&hf_nbp_enum, {"Enumerator", "nbp.enum", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0, "Enumerator"}},
        {&hf_nbp_object, {"Object", "nbp.object", FT_STRING, DISPLAY_NONE, nullptr, 0, "Object"}},
        {&hf_nbp_type, {"Type", "nbp.type", FT_STRING, DISPLAY_NONE, nullptr, 0, "Type"}},
        {&hf_nbp_zone, {"Zone", "nbp.zone", FT_STRING, DISPLAY_NONE, nullptr, 0, "Zone"}},
        {&hf_nbp_tid, {"Transaction ID", "nbp.tid", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0, "Transaction ID"}},
    };
    static field_reg rtmp_fields[] = {
        {&hf_rtmp_net, {"Net", "rtmp.net", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, "Net"}},
        {&hf_rtmp_node, {"Node", "nbp.nodeid", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0, "Node"}},
        {&hf_rtmp_node_len, {"Node Length", "nbp.nodeid.length", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0, "Node Length"}},
        {&hf_rtmp_tuple_net, {"Net", "rtmp.tuple.net", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, "Net"}},
        {&hf_rtmp_tuple_dist, {"Distance", "rtmp.tuple.dist", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, "Distance"}},
    };
    static int *subtrees[] = {
        &ett_ddp, &ett_nbp, &ett_nbp_info, &ett_nbp_tuple, &ett_nbp_string, &ett_rtmp, &ett_rtmp_tuple};
    proto_ddp = proto_declare_protocol("Datagram Delivery Protocol", "ddp");
    proto_declare_fields(proto_ddp, ddp_fields, array_length(ddp_fields));
    proto_nbp = proto_declare_protocol("Name Binding Protocol", "nbp");
    proto_declare_fields(proto_nbp, nbp_fields, array_length(nbp_fields));
    proto_rtmp = proto_declare_protocol("Routing Table", "rtmp");
    proto_declare_fields(proto_rtmp, rtmp_fields, array_length(rtmp_fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_ddp()
{
    dispatch_table_add("ethertype", ETHERTYPE_ATALK, dissect_ddp);
    dispatch_table_add("ppp.protocol", PPP_ATALK, dissect_ddp);
}
