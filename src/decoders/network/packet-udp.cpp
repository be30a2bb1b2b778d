// UDP: the 8-byte header and the hand-off of the payload.
#include <unordered_set>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"
#include "resolv.h"
#include "transport-handoff.h"

namespace {

int proto_udp = -1;
int hf_udp_srcport = -1;
int hf_udp_dstport = -1;
int hf_udp_port = -1;
int hf_udp_length = -1;
int hf_udp_checksum = -1;
int ett_udp = 0;

dispatch_table *udp_port_table;

constexpr int UDP_HEADER_LENGTH = 8;
// The two built-in port rules, tried after the port table.
constexpr uint32_t vines_port = 573;
constexpr uint32_t tftp_port = 69;

// Ports on which a TFTP exchange continued in this capture. They stand before "udp.port" under the
// same key and are forgotten at every file open and re-filter, so a file decodes the same whatever
// was opened before it.
std::unordered_set<uint32_t> tftp_learned_ports;

}  // namespace

void forget_tftp_ports()
{
    tftp_learned_ports.clear();
}

namespace {

// A learned TFTP port comes before the table's entry under the same key.
int try_port(uint32_t port, const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (tftp_learned_ports.empty() || !tftp_learned_ports.count(port))
        return transport_try_port(udp_port_table, port, pd, offset, fd, tree);
    if (transport_decoder_running(dissect_tftp))
        return FALSE;
    dstate.matched_key = port;
    transport_call_or_data(dissect_tftp, pd, offset, fd, tree);
    return TRUE;
}

}  // namespace

void udp_dispatch_payload(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, uint32_t src_port,
                          uint32_t dst_port)
{
    transport_handoff_guard guard;
    if (guard.too_deep()) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    if (transport_try_first_takers("udp", PORT_UDP, pd, offset, fd, tree, src_port, dst_port))
        return;
    if (try_port(src_port, pd, offset, fd, tree) || try_port(dst_port, pd, offset, fd, tree))
        return;
    if (src_port == vines_port || dst_port == vines_port) {
        transport_call_or_data(vines_dissect_frp, pd, offset, fd, tree);
        return;
    }
    if (src_port == tftp_port || dst_port == tftp_port) {
        // The rest of the exchange moves to the client's port and the server's new one.
        tftp_learned_ports.insert(src_port >= dst_port ? src_port : dst_port);
        transport_call_or_data(dissect_tftp, pd, offset, fd, tree);
        return;
    }
    dissect_data(pd, offset, fd, tree);
}

namespace {

void dissect_udp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, UDP_HEADER_LENGTH, fd, tree))
        return;
    // The header was captured: its reads cannot fail.
    frame_reader r(pd, offset, UDP_HEADER_LENGTH);
    uint16_t src_port = *r.peek_be16(0);
    uint16_t dst_port = *r.peek_be16(2);

    // Resolved once for the Info line and the items: the texts of unresolved ports rotate, and
    // nothing else resolves a port before they are used.
    bool info_wanted = packet_column_wanted(fd, COLFMT_INFO);
    bool items = proto_tree_keeps_protocol(tree, proto_udp);
    // The names show only in the Info text and in labels.
    bool named = info_wanted || (items && proto_labels_wanted);
    const char *src_name = named ? resolv_udp_port_name(src_port) : "";
    const char *dst_name = named ? resolv_udp_port_name(dst_port) : "";

    packet_column_set_text(fd, COLFMT_PROTOCOL, "UDP");
    if (info_wanted)
        packet_column_set_format(fd, COLFMT_INFO, "Source port: %s  Destination port: %s", src_name, dst_name);
    if (items) {
        proto_node *item = proto_tree_add_item(tree, proto_udp, offset, UDP_HEADER_LENGTH);
        proto_node *subtree = proto_item_make_subtree(item, ett_udp);
        frame_reader ports = r;
        r.skip(2);
        proto_tree_add_uint_labelled(
            subtree, hf_udp_srcport, r.last(), 2, src_port, "Source port: %s (%u)", src_name, src_port);
        r.skip(2);
        proto_tree_add_uint_labelled(
            subtree, hf_udp_dstport, r.last(), 2, dst_port, "Destination port: %s (%u)", dst_name, dst_port);
        field_add_hidden(subtree, hf_udp_port, ports);
        field_add_hidden(subtree, hf_udp_port, ports);
        field_add(subtree, hf_udp_length, r);
        field_add(subtree, hf_udp_checksum, r);
    }
    dstate.port_kind = PORT_UDP;
    dstate.src_port = src_port;
    dstate.dst_port = dst_port;
    udp_dispatch_payload(pd, offset + UDP_HEADER_LENGTH, fd, tree, src_port, dst_port);
}

}  // namespace

void register_udp()
{
    static field_reg fields[] = {
        {&hf_udp_srcport, {"Source Port", "udp.srcport", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_udp_dstport, {"Destination Port", "udp.dstport", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_udp_port, {"Source or Destination Port", "udp.port", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_udp_length, {"Length", "udp.length", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_udp_checksum, {"Checksum", "udp.checksum", FT_UINT16, DISPLAY_HEX}},
    };
    static int *subtrees[] = {&ett_udp};
    proto_udp = proto_declare_protocol("User Datagram Protocol", "udp");
    proto_declare_fields(proto_udp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
    udp_port_table = dispatch_table_new("udp.port");
    packet_add_init_routine(forget_tftp_ports);
    forget_tftp_ports();
}

void handoff_udp()
{
    dispatch_table_add("ip.proto", 17, dissect_udp);
}
