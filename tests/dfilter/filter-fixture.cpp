// Test protocols with fields of every type, and decoded trees over small frames.
#include "filter-fixture.h"

#include <arpa/inet.h>

#include <cstring>

#include "dfilter.h"
#include "packet.h"
#include "platform.h"

filter_fixture_ids fx;

namespace {

const char *empty = "";

field_reg xeth_fields[] = {
    {&fx.xeth_dst, {"Destination", "xeth.dst", FT_ETHER, DISPLAY_NONE, nullptr, 0, empty}},
    {&fx.xeth_src, {"Source", "xeth.src", FT_ETHER, DISPLAY_NONE, nullptr, 0, empty}},
    {&fx.xeth_addr, {"Address", "xeth.addr", FT_ETHER, DISPLAY_NONE, nullptr, 0, empty}},
    {&fx.xeth_type, {"Type", "xeth.type", FT_UINT16, DISPLAY_HEX, nullptr, 0, empty}},
};

field_reg xip_fields[] = {
    {&fx.xip_version, {"Version", "xip.version", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0xF0, empty}},
    {&fx.xip_len, {"Total Length", "xip.len", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, empty}},
    {&fx.xip_flags_df, {"Don't fragment", "xip.flags.df", FT_BOOLEAN, 8, nullptr, 0x40, empty}},
    {&fx.xip_ttl, {"Time to live", "xip.ttl", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0, empty}},
    {&fx.xip_proto, {"Protocol", "xip.proto", FT_UINT8, DISPLAY_HEX, nullptr, 0, empty}},
    {&fx.xip_checksum_bad, {"Bad checksum", "xip.checksum_bad", FT_BOOLEAN, 0, nullptr, 0, empty}},
    {&fx.xip_src, {"Source", "xip.src", FT_IPv4, DISPLAY_NONE, nullptr, 0, empty}},
    {&fx.xip_dst, {"Destination", "xip.dst", FT_IPv4, DISPLAY_NONE, nullptr, 0, empty}},
    {&fx.xip_addr, {"Source or Destination Address", "xip.addr", FT_IPv4, DISPLAY_NONE, nullptr, 0, empty}},
};

field_reg xtcp_fields[] = {
    {&fx.xtcp_srcport, {"Source Port", "xtcp.srcport", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, empty}},
    {&fx.xtcp_dstport, {"Destination Port", "xtcp.dstport", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, empty}},
    {&fx.xtcp_port, {"Source or Destination Port", "xtcp.port", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, empty}},
    {&fx.xtcp_seq, {"Sequence number", "xtcp.seq", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, empty}},
    {&fx.xtcp_flags, {"Flags", "xtcp.flags", FT_UINT8, DISPLAY_HEX, nullptr, 0, empty}},
    {&fx.xtcp_flags_syn, {"Syn", "xtcp.flags.syn", FT_BOOLEAN, 8, nullptr, 0x02, empty}},
    {&fx.xtcp_flags_ack, {"Acknowledgment", "xtcp.flags.ack", FT_BOOLEAN, 8, nullptr, 0x10, empty}},
};

field_reg xudp_fields[] = {
    {&fx.xudp_port, {"Source or Destination Port", "xudp.port", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, empty}},
};

field_reg xall_fields[] = {
    {&fx.xall_int8, {"Int8", "xall.int8", FT_INT8, DISPLAY_DECIMAL, nullptr, 0, empty}},
    {&fx.xall_int16, {"Int16", "xall.int16", FT_INT16, DISPLAY_DECIMAL, nullptr, 0, empty}},
    {&fx.xall_int24, {"Int24", "xall.int24", FT_INT24, DISPLAY_DECIMAL, nullptr, 0, empty}},
    {&fx.xall_int32, {"Int32", "xall.int32", FT_INT32, DISPLAY_DECIMAL, nullptr, 0, empty}},
    {&fx.xall_uint24, {"Uint24", "xall.uint24", FT_UINT24, DISPLAY_HEX, nullptr, 0, empty}},
    {&fx.xall_double, {"Double", "xall.double", FT_DOUBLE, DISPLAY_NONE, nullptr, 0, empty}},
    {&fx.xall_double2, {"Other double", "xall.double2", FT_DOUBLE, DISPLAY_NONE, nullptr, 0, empty}},
    {&fx.xall_string, {"String", "xall.string", FT_STRING, DISPLAY_NONE, nullptr, 0, empty}},
    {&fx.xall_bytes, {"Bytes", "xall.bytes", FT_BYTES, DISPLAY_NONE, nullptr, 0, empty}},
    {&fx.xall_ipv6, {"IPv6", "xall.ipv6", FT_IPv6, DISPLAY_NONE, nullptr, 0, empty}},
    {&fx.xall_ipxnet, {"IPX network", "xall.ipxnet", FT_IPXNET, DISPLAY_NONE, nullptr, 0, empty}},
    {&fx.xall_flag, {"Flag", "xall.flag", FT_BOOLEAN, 0, nullptr, 0, empty}},
    {&fx.xall_abstime, {"Arrival", "xall.abstime", FT_ABSOLUTE_TIME, DISPLAY_NONE, nullptr, 0, empty}},
    {&fx.xall_reltime, {"Delta", "xall.reltime", FT_RELATIVE_TIME, DISPLAY_NONE, nullptr, 0, empty}},
};

int fixed_name_to_ipv4(const char *host, uint32_t *addr_net)
{
    if (std::strcmp(host, "gateway.test") != 0)
        return FALSE;
    *addr_net = htonl(0x0A090807);
    return TRUE;
}

int no_ipv4_name(uint32_t, char *, size_t)
{
    return FALSE;
}
int no_service_name(unsigned, const char *, char *, size_t)
{
    return FALSE;
}

const platform_resolver_ops fixed_resolver = {no_ipv4_name, fixed_name_to_ipv4, no_service_name};

proto_node *add_protocol(proto_node *tree, int proto, int start, int length)
{
    return proto_item_make_subtree(proto_tree_add_item(tree, proto, start, length), 0);
}

void put16(std::vector<uint8_t> &b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

// Ethernet and IPv4-like headers shared by the TCP and UDP frames; returns the IP subtree.
proto_node *add_link_and_network(test_packet &p, const tcp_frame_values &frame, uint8_t ip_proto)
{
    std::vector<uint8_t> &b = p.bytes;
    std::memcpy(&b[0], frame.eth_dst, 6);
    std::memcpy(&b[6], frame.eth_src, 6);
    put16(b, 12, 0x0800);
    b[14] = 0x45;
    put16(b, 16, static_cast<uint16_t>(b.size() - 14));
    b[20] = 0x40;
    b[22] = 64;
    b[23] = ip_proto;
    std::memcpy(&b[26], frame.ip_src, 4);
    std::memcpy(&b[30], frame.ip_dst, 4);

    proto_tree_add_item(p.tree, proto_frame, 0, static_cast<int>(p.captured_length));
    proto_node *eth = add_protocol(p.tree, fx.xeth, 0, 14);
    proto_tree_add_item(eth, fx.xeth_dst, 0, 6, &b[0]);
    proto_tree_add_item(eth, fx.xeth_src, 6, 6, &b[6]);
    proto_tree_add_hidden_item(eth, fx.xeth_addr, 0, 6, &b[0]);
    proto_tree_add_hidden_item(eth, fx.xeth_addr, 6, 6, &b[6]);
    proto_tree_add_item(eth, fx.xeth_type, 12, 2, 0x0800);

    proto_node *ip = add_protocol(p.tree, fx.xip, 14, 20);
    proto_tree_add_item(ip, fx.xip_version, 14, 1, b[14]);
    proto_tree_add_item(ip, fx.xip_len, 16, 2, b.size() - 14);
    proto_tree_add_item(ip, fx.xip_flags_df, 20, 1, b[20]);
    proto_tree_add_item(ip, fx.xip_ttl, 22, 1, b[22]);
    proto_tree_add_item(ip, fx.xip_proto, 23, 1, b[23]);
    proto_tree_add_item(ip, fx.xip_checksum_bad, 24, 2, frame.checksum_bad);
    proto_tree_add_item(ip, fx.xip_src, 26, 4, &b[26]);
    proto_tree_add_item(ip, fx.xip_dst, 30, 4, &b[30]);
    proto_tree_add_hidden_item(ip, fx.xip_addr, 26, 4, &b[26]);
    proto_tree_add_hidden_item(ip, fx.xip_addr, 30, 4, &b[30]);
    return ip;
}

void start_packet(test_packet &p, size_t length)
{
    p.bytes.assign(length, 0);
    p.captured_length = static_cast<uint32_t>(length);
    p.tree = proto_tree_new();
    // As while a frame is decoded.
    decode_state_set_lengths(static_cast<int>(length), static_cast<int>(length));
}

}  // namespace

void filter_fixture_setup()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    platform_set_resolver(&fixed_resolver);
    packet_startup();
    fx.xeth = proto_declare_protocol("Test Ethernet", "xeth");
    proto_declare_fields(fx.xeth, xeth_fields, array_length(xeth_fields));
    fx.xip = proto_declare_protocol("Test Internet Protocol", "xip");
    proto_declare_fields(fx.xip, xip_fields, array_length(xip_fields));
    fx.xtcp = proto_declare_protocol("Test Transmission Control Protocol", "xtcp");
    proto_declare_fields(fx.xtcp, xtcp_fields, array_length(xtcp_fields));
    fx.xudp = proto_declare_protocol("Test User Datagram Protocol", "xudp");
    proto_declare_fields(fx.xudp, xudp_fields, array_length(xudp_fields));
    fx.xall = proto_declare_protocol("Test fields of every type", "xall");
    proto_declare_fields(fx.xall, xall_fields, array_length(xall_fields));
    dfilter_setup();
}

test_packet::test_packet(test_packet &&other) noexcept
    : bytes(std::move(other.bytes)), captured_length(other.captured_length), tree(other.tree)
{
    other.tree = nullptr;
}

test_packet::~test_packet()
{
    if (tree)
        proto_tree_release(tree);
}

test_packet make_tcp_packet(const tcp_frame_values &frame)
{
    test_packet p;
    start_packet(p, 54 + frame.payload.size());
    add_link_and_network(p, frame, 6);
    std::vector<uint8_t> &b = p.bytes;
    put16(b, 34, frame.src_port);
    put16(b, 36, frame.dst_port);
    b[38] = 1, b[39] = 2, b[40] = 3, b[41] = 4;
    b[46] = 0x50;
    b[47] = frame.tcp_flags;
    std::memcpy(&b[54], frame.payload.data(), frame.payload.size());

    proto_node *tcp = add_protocol(p.tree, fx.xtcp, 34, 20);
    proto_tree_add_item(tcp, fx.xtcp_srcport, 34, 2, frame.src_port);
    proto_tree_add_item(tcp, fx.xtcp_dstport, 36, 2, frame.dst_port);
    proto_tree_add_hidden_item(tcp, fx.xtcp_port, 34, 2, frame.src_port);
    proto_tree_add_hidden_item(tcp, fx.xtcp_port, 36, 2, frame.dst_port);
    proto_tree_add_item(tcp, fx.xtcp_seq, 38, 4, 0x01020304u);
    proto_node *flags = proto_item_make_subtree(proto_tree_add_item(tcp, fx.xtcp_flags, 47, 1, b[47]), 0);
    proto_tree_add_item(flags, fx.xtcp_flags_syn, 47, 1, b[47]);
    proto_tree_add_item(flags, fx.xtcp_flags_ack, 47, 1, b[47]);
    return p;
}

test_packet make_udp_packet()
{
    test_packet p;
    start_packet(p, 42);
    add_link_and_network(p, tcp_frame_values{}, 17);
    put16(p.bytes, 34, 53);
    put16(p.bytes, 36, 53);
    proto_node *udp = add_protocol(p.tree, fx.xudp, 34, 8);
    proto_tree_add_hidden_item(udp, fx.xudp_port, 34, 2, 53);
    proto_tree_add_hidden_item(udp, fx.xudp_port, 36, 2, 53);
    return p;
}

test_packet make_all_types_packet()
{
    test_packet p;
    start_packet(p, 64);
    for (size_t i = 0; i < p.bytes.size(); i++)
        p.bytes[i] = static_cast<uint8_t>(i);
    const uint8_t *b = p.bytes.data();
    static const uint8_t loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static const uint8_t link_local[16] = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static const time_pair when = {1000000000, 5};

    proto_tree_add_item(p.tree, proto_frame, 0, static_cast<int>(p.captured_length));
    proto_node *all = add_protocol(p.tree, fx.xall, 0, 64);
    proto_tree_add_item(all, fx.xall_int8, 0, 1, -5);
    proto_tree_add_item(all, fx.xall_int16, 1, 2, -300);
    proto_tree_add_item(all, fx.xall_int24, 3, 3, 70000);
    proto_tree_add_item(all, fx.xall_int32, 6, 4, -1);
    proto_tree_add_item(all, fx.xall_uint24, 10, 3, 0x0a0b0c);
    proto_tree_add_item(all, fx.xall_double, 13, 8, 1.5);
    proto_tree_add_item(all, fx.xall_double2, 21, 8, 2.25);
    proto_tree_add_item(all, fx.xall_string, 29, 3, "abc");
    proto_tree_add_item(all, fx.xall_bytes, 32, 4, b + 32);
    proto_tree_add_item(all, fx.xall_ipv6, 36, 16, loopback);
    proto_tree_add_item(all, fx.xall_ipv6, 36, 16, link_local);
    proto_tree_add_item(all, fx.xall_ipxnet, 52, 4, 0x0a0b0c0du);
    proto_tree_add_item(all, fx.xall_flag, 56, 1, 0);
    proto_tree_add_item(all, fx.xall_abstime, 57, 4, &when);
    proto_tree_add_item(all, fx.xall_reltime, 61, 3, &when);
    return p;
}
