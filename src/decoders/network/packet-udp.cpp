// UDP: the 8-byte header and the hand-off of the payload.
#include "decoder-entries.h"

#include <unordered_set>

#include "column.h"
#include "dispatch.h"
#include "frame-bytes.h"
#include "proto.h"
#include "resolv.h"
#include "transport-handoff.h"

// Decoders of the two built-in port rules; while one is not built its payloads show as raw data.

namespace {

int proto_udp = -1;
int hf_udp_srcport = -1;
int hf_udp_dstport = -1;
int hf_udp_port = -1;
int hf_udp_length = -1;
int hf_udp_checksum = -1;
int ett_udp = 0;

dispatch_table *udp_port_table;

constexpr uint32_t vines_port = 573;
constexpr uint32_t tftp_port = 69;

// Ports on which a TFTP exchange continued in this capture. They stand before "udp.port" under the
// same key and are forgotten at every file open and re-filter, so a file decodes the same whatever
// was opened before it.
std::unordered_set<uint32_t> tftp_learned_ports;

void forget_tftp_ports()
{
    tftp_learned_ports.clear();
}

// A learned TFTP port comes before the table's entry under the same key.
int try_port(uint32_t port, const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!tftp_learned_ports.count(port))
        return transport_try_port(udp_port_table, port, pd, offset, fd, tree);
    if (dissect_tftp && transport_decoder_running(dissect_tftp))
        return FALSE;
    dstate.matched_key = port;
    if (!transport_call(dissect_tftp, pd, offset, fd, tree))
        dissect_data(pd, offset, fd, tree);
    return TRUE;
}

// The port rules' decoders, guarded like the table's; raw data when absent or already running.
void call_or_data(decoder_fn decoder, const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!transport_call(decoder, pd, offset, fd, tree))
        dissect_data(pd, offset, fd, tree);
}

}  // namespace

void udp_dispatch_payload(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, uint32_t src_port,
                          uint32_t dst_port)
{
    transport_handoff_scope scope;
    if (transport_too_deep()) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    if (transport_try_first_takers("udp", PORT_UDP, pd, offset, fd, tree, src_port, dst_port))
        return;
    if (try_port(src_port, pd, offset, fd, tree) || try_port(dst_port, pd, offset, fd, tree))
        return;
    if (src_port == vines_port || dst_port == vines_port) {
        call_or_data(vines_dissect_frp, pd, offset, fd, tree);
        return;
    }
    if (src_port == tftp_port || dst_port == tftp_port) {
        // The rest of the exchange moves to the client's port and the server's new one.
        tftp_learned_ports.insert(src_port >= dst_port ? src_port : dst_port);
        call_or_data(dissect_tftp, pd, offset, fd, tree);
        return;
    }
    dissect_data(pd, offset, fd, tree);
}

namespace {

void dissect_udp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!frame_has_bytes(offset, 8)) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    uint16_t src_port = frame_be16(pd, offset);
    uint16_t dst_port = frame_be16(pd, offset + 2);
    uint16_t length = frame_be16(pd, offset + 4);
    uint16_t checksum = frame_be16(pd, offset + 6);

    packet_column_set_text(fd, COLFMT_PROTOCOL, "UDP");
    if (packet_column_wanted(fd, COLFMT_INFO))
        packet_column_set_format(fd,
                                 COLFMT_INFO,
                                 "Source port: %s  Destination port: %s",
                                 resolv_udp_port_name(src_port),
                                 resolv_udp_port_name(dst_port));
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_udp, offset, 8);
        proto_node *subtree = proto_item_make_subtree(item, ett_udp);
        proto_tree_add_uint_labelled(subtree,
                                     hf_udp_srcport,
                                     offset,
                                     2,
                                     src_port,
                                     "Source port: %s (%u)",
                                     resolv_udp_port_name(src_port),
                                     src_port);
        proto_tree_add_uint_labelled(subtree,
                                     hf_udp_dstport,
                                     offset + 2,
                                     2,
                                     dst_port,
                                     "Destination port: %s (%u)",
                                     resolv_udp_port_name(dst_port),
                                     dst_port);
        proto_tree_add_hidden_item(subtree, hf_udp_port, offset, 2, src_port);
        proto_tree_add_hidden_item(subtree, hf_udp_port, offset + 2, 2, dst_port);
        proto_tree_add_item(subtree, hf_udp_length, offset + 4, 2, length);
        proto_tree_add_uint_labelled(subtree, hf_udp_checksum, offset + 6, 2, checksum, "Checksum: 0x%04x", checksum);
    }
    dstate.port_kind = PORT_UDP;
    dstate.src_port = src_port;
    dstate.dst_port = dst_port;
    udp_dispatch_payload(pd, offset + 8, fd, tree, src_port, dst_port);
}

}  // namespace

void register_udp()
{
    static field_reg fields[] = {
        {&hf_udp_srcport, {"Source Port", "udp.srcport", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_udp_dstport, {"Destination Port", "udp.dstport", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_udp_port, {"Source or Destination Port", "udp.port", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_udp_length, {"Length", "udp.length", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_udp_checksum, {"Checksum", "udp.checksum", FT_UINT16, DISPLAY_HEX, nullptr, 0, ""}},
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
