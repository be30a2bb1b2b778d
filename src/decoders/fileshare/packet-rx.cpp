// Rx, the remote-procedure transport of AFS: its 28-byte header, and data packets and server aborts
// handed to AFS.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"
#include "resolv.h"

namespace {

constexpr int RX_HEADER_LENGTH = 28;
constexpr uint8_t RX_TYPE_DATA = 1;
constexpr uint8_t RX_TYPE_ABORT = 4;
constexpr uint8_t RX_CLIENT_INITIATED = 0x01;

int proto_rx = -1;
int hf_rx_epoch = -1;
int hf_rx_cid = -1;
int hf_rx_callnumber = -1;
int hf_rx_seq = -1;
int hf_rx_serial = -1;
int hf_rx_type = -1;
int hf_rx_flags = -1;
int hf_rx_flags_clientinit = -1;
int hf_rx_flags_request_ack = -1;
int hf_rx_flags_last_packet = -1;
int hf_rx_flags_more_packets = -1;
int hf_rx_flags_free_packet = -1;
int hf_rx_userstatus = -1;
int hf_rx_securityindex = -1;
int hf_rx_spare = -1;
int hf_rx_serviceid = -1;
int ett_rx = 0;
int ett_rx_flags = 0;

const value_name rx_type_names[] = {
    {1, "data"},
    {2, "ack"},
    {3, "busy"},
    {4, "abort"},
    {5, "ackall"},
    {6, "challenge"},
    {7, "response"},
    {8, "debug"},
    {9, "params"},
    {13, "version"},
    {0, nullptr},
};

void add_header(frame_reader &r, proto_node *tree, const char *type_text)
{
    int start = r.offset();
    proto_node *item = proto_tree_add_protocol_labelled(
        tree, proto_rx, start, RX_HEADER_LENGTH, "RX Protocol (%s)", type_text);
    proto_node *header = proto_item_make_subtree(item, ett_rx);
    for (int hf : {hf_rx_epoch, hf_rx_cid, hf_rx_callnumber, hf_rx_seq, hf_rx_serial, hf_rx_type})
        field_add(header, hf, r);
    frame_reader flags_byte = r;
    field_read flags = field_add(header, hf_rx_flags, r);
    field_add_bits(proto_item_make_subtree(flags.item, ett_rx_flags),
                   flags_byte,
                   {hf_rx_flags_free_packet,
                    hf_rx_flags_more_packets,
                    hf_rx_flags_last_packet,
                    hf_rx_flags_request_ack,
                    hf_rx_flags_clientinit});
    // Two single bytes that the header's fields hold as words.
    for (int hf : {hf_rx_userstatus, hf_rx_securityindex}) {
        uint8_t byte = *r.u8();
        proto_tree_add_item(header, hf, r.last(), 1, byte);
    }
    field_add(header, hf_rx_spare, r);
    field_add(header, hf_rx_serviceid, r);
}

void dissect_rx(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, RX_HEADER_LENGTH, fd, tree))
        return;
    frame_reader r(pd, offset, RX_HEADER_LENGTH);
    uint32_t sequence = *r.peek_be32(12);
    uint32_t call = *r.peek_be32(8);
    uint8_t type = *r.peek_u8(20);
    uint8_t flags = *r.peek_u8(21);
    const char *type_text = packet_value_name_or(type, rx_type_names, "unknown (%d)");

    packet_column_set_text(fd, COLFMT_PROTOCOL, "RX");
    if (packet_column_wanted(fd, COLFMT_INFO)) {
        // The port texts rotate: both are fetched before the line is made.
        const char *src_port = resolv_udp_port_name(dstate.src_port);
        const char *dst_port = resolv_udp_port_name(dstate.dst_port);
        packet_column_set_format(fd,
                                 COLFMT_INFO,
                                 "Type: %s  Seq: %u  Call: %u  Source Port: %s  Destination Port: %s  ",
                                 packet_value_name_or(type, rx_type_names, "%d"),
                                 sequence,
                                 call,
                                 src_port,
                                 dst_port);
    }
    if (tree)
        add_header(r, tree, type_text);

    if (type == RX_TYPE_DATA || (type == RX_TYPE_ABORT && !(flags & RX_CLIENT_INITIATED))) {
        dissect_afs(pd, offset, fd, tree);
        return;
    }
    // Acks, client aborts and the other kinds carry nothing this decoder reads.
    dissect_data(pd, offset + RX_HEADER_LENGTH, fd, tree);
}

}  // namespace

void register_rx()
{
    static field_reg fields[] = {
        {&hf_rx_epoch, {"Epoch", "rx.epoch", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Epoch"}},
        {&hf_rx_cid, {"CID", "rx.cid", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "CID"}},
        {&hf_rx_callnumber, {"Call Number", "rx.callnumber", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Call Number"}},
        {&hf_rx_seq, {"Sequence Number", "rx.seq", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Sequence Number"}},
        {&hf_rx_serial, {"Serial", "rx.serial", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Serial"}},
        {&hf_rx_type, {"Type", "rx.type", FT_UINT8, DISPLAY_DECIMAL, rx_type_names, 0, "Type"}},
        {&hf_rx_flags, {"Flags", "rx.flags", FT_UINT8, DISPLAY_HEX, nullptr, 0, "Flags"}},
        {&hf_rx_flags_clientinit,
         {"Client Initiated", "rx.flags.client_init", FT_UINT8, DISPLAY_DECIMAL_4, nullptr, 0x1, "Client Initiated"}},
        {&hf_rx_flags_request_ack,
         {"Request Ack", "rx.flags.request_ack", FT_UINT8, DISPLAY_DECIMAL_4, nullptr, 0x2, "Request Ack"}},
        {&hf_rx_flags_last_packet,
         {"Last Packet", "rx.flags.last_packet", FT_UINT8, DISPLAY_DECIMAL_4, nullptr, 0x4, "Last Packet"}},
        {&hf_rx_flags_more_packets,
         {"More Packets", "rx.flags.more_packets", FT_UINT8, DISPLAY_DECIMAL_4, nullptr, 0x8, "More Packets"}},
        {&hf_rx_flags_free_packet,
         {"Free Packet", "rx.flags.free_packet", FT_UINT8, DISPLAY_DECIMAL_4, nullptr, 0x10, "Free Packet"}},
        {&hf_rx_userstatus, {"User Status", "rx.userstatus", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "User Status"}},
        {&hf_rx_securityindex,
         {"Security Index", "rx.securityindex", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Security Index"}},
        {&hf_rx_spare, {"Spare/Checksum", "rx.spare", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, "Spare/Checksum"}},
        {&hf_rx_serviceid, {"Service ID", "rx.serviceid", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, "Service ID"}},
    };
    static int *subtrees[] = {&ett_rx, &ett_rx_flags};
    proto_rx = proto_declare_protocol("RX Protocol", "rx");
    proto_declare_fields(proto_rx, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_rx()
{
    for (uint32_t port = 7000; port <= 7009; port++)
        dispatch_table_add("udp.port", port, dissect_rx);
    dispatch_table_add("udp.port", 7021, dissect_rx);
}
