// Banyan VINES: the VINES IP header, the fragmentation protocol that carries it over IP and UDP, SPP.
#include <cstdio>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"
#include "text-ring.h"

namespace {

constexpr int VINES_IP_HEADER_LENGTH = 18;
constexpr int VINES_FRP_HEADER_LENGTH = 2;
constexpr int VINES_SPP_HEADER_LENGTH = 16;
constexpr int VINES_ADDRESS_LENGTH = 6;
constexpr uint16_t ETHERTYPE_VINES = 0x0BAD;
constexpr uint32_t PPP_VINES = 0x35;
constexpr uint32_t IP_PROTO_VINES = 83;

constexpr uint8_t VIP_PROTO_SPP = 2;

int ett_vines_ip = 0;
int ett_vines_frp = 0;
int ett_vines_spp = 0;

// By the VINES IP protocol byte: the Protocol column and the name the Info column gives it.
struct vip_protocol_row {
    uint8_t protocol;
    const char *column;
    const char *info_name;
};

const vip_protocol_row vip_protocols[] = {
    {1, "Vines IPC", "IPC"},
    {2, "Vines SPP", "SPP"},
    {4, "Vines ARP", "ARP"},
    {5, "Vines RTP", "RTP"},
    {6, "Vines ICP", "ICP"},
};
const vip_protocol_row vip_unknown = {0, "Vines IP", "Unknown VIP protocol"};

const vip_protocol_row &vip_protocol(uint8_t protocol)
{
    for (const vip_protocol_row &row : vip_protocols) {
        if (row.protocol == protocol)
            return row;
    }
    return vip_unknown;
}

const value_name frp_flag_names[] = {
    {0, "middle"},
    {1, "first"},
    {2, "last"},
    {3, "only"},
    {0, nullptr},
};

const value_name spp_type_columns[] = {
    {1, "VSPP Data"},
    {3, "VSPP Disconnect"},
    {4, "VSPP Probe"},
    {5, "VSPP Ack"},
    {0, nullptr},
};

void vines_dissect_spp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, VINES_SPP_HEADER_LENGTH, fd, tree))
        return;
    frame_reader r(pd, offset, VINES_SPP_HEADER_LENGTH);
    uint8_t type = *r.peek_u8(4);
    packet_column_set_text(fd, COLFMT_PROTOCOL, packet_value_name_or(type, spp_type_columns, "VSPP Unknown"));
    packet_column_set_format(fd,
                             COLFMT_INFO,
                             "NS=%04x NR=%04x Window=%04x RID=%04x LID=%04x D=%04x S=%04x",
                             *r.peek_be16(10),
                             *r.peek_be16(12),
                             *r.peek_be16(14),
                             *r.peek_be16(8),
                             *r.peek_be16(6),
                             *r.peek_be16(2),
                             *r.peek_be16(0));
    if (tree) {
        proto_node *item = proto_tree_add_text(tree, offset, VINES_SPP_HEADER_LENGTH, "Vines SPP");
        proto_node *spp_tree = proto_item_make_subtree(item, ett_vines_spp);
        field_add_text(spp_tree, r, 2, "Source port: 0x%04x");
        field_add_text(spp_tree, r, 2, "Destination port: 0x%04x");
        field_add_text(spp_tree, r, 1, "Packet type: 0x%02x");
        field_add_text(spp_tree, r, 1, "Control: 0x%02x");
        field_add_text(spp_tree, r, 2, "Local Connection ID: 0x%04x");
        field_add_text(spp_tree, r, 2, "Remote Connection ID: 0x%04x");
        field_add_text(spp_tree, r, 2, "Sequence number: 0x%04x");
        field_add_text(spp_tree, r, 2, "Ack number: 0x%04x");
        field_add_text(spp_tree, r, 2, "Window: 0x%04x");
    }
    dissect_data(pd, offset + VINES_SPP_HEADER_LENGTH, fd, tree);
}

void vines_dissect_ip(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    // Without the whole header there are no addresses to set.
    if (!packet_need_bytes(pd, offset, VINES_IP_HEADER_LENGTH, fd, tree))
        return;
    frame_reader r(pd, offset, VINES_IP_HEADER_LENGTH);
    uint16_t packet_length = *r.peek_be16(2);
    uint8_t protocol = *r.peek_u8(5);
    const vip_protocol_row &row = vip_protocol(protocol);
    packet_column_set_text(fd, COLFMT_PROTOCOL, row.column);
    packet_column_set_format(fd, COLFMT_INFO, "%s (%02x)", row.info_name, protocol);
    const uint8_t *destination = pd + offset + 6;
    const uint8_t *source = pd + offset + 12;
    net_address_set(&dstate.net_src, ADDR_VINES, VINES_ADDRESS_LENGTH, source);
    net_address_set(&dstate.src, ADDR_VINES, VINES_ADDRESS_LENGTH, source);
    net_address_set(&dstate.net_dst, ADDR_VINES, VINES_ADDRESS_LENGTH, destination);
    net_address_set(&dstate.dst, ADDR_VINES, VINES_ADDRESS_LENGTH, destination);
    if (tree) {
        proto_node *item = proto_tree_add_text(tree, offset, packet_length, "Vines IP");
        proto_node *ip_tree = proto_item_make_subtree(item, ett_vines_ip);
        field_add_text(ip_tree, r, 2, "Packet checksum: 0x%04x");
        r.skip(2);
        proto_tree_add_text(ip_tree, r.last(), 2, "Packet length: 0x%04x (%d)", packet_length, packet_length);
        field_add_text(ip_tree, r, 1, "Transport control: 0x%02x");
        field_add_text(ip_tree, r, 1, "Protocol: 0x%02x");
    }
    int payload = offset + VINES_IP_HEADER_LENGTH;
    if (protocol == VIP_PROTO_SPP)
        vines_dissect_spp(pd, payload, fd, tree);
    else
        dissect_data(pd, payload, fd, tree);
}

}  // namespace

void vines_dissect_frp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, VINES_FRP_HEADER_LENGTH, fd, tree))
        return;
    packet_column_set_text(fd, COLFMT_PROTOCOL, "Vines FRP");
    if (tree) {
        frame_reader r(pd, offset, VINES_FRP_HEADER_LENGTH);
        uint8_t flags = *r.u8();
        proto_node *item = proto_tree_add_text(tree, offset, VINES_FRP_HEADER_LENGTH, "Vines Fragmentation Protocol");
        proto_node *frp_tree = proto_item_make_subtree(item, ett_vines_frp);
        proto_tree_add_text(frp_tree,
                            r.last(),
                            1,
                            "Control Flags: 0x%02x = %s fragment",
                            flags,
                            packet_value_name_or(flags, frp_flag_names, "please report: unknown"));
        field_add_text(frp_tree, r, 1, "Sequence Number: 0x%02x");
    }
    vines_dissect_ip(pd, offset + VINES_FRP_HEADER_LENGTH, fd, tree);
}

void vines_count_packet(const uint8_t *, int, capture_tally *tally)
{
    tally->vines++;
}

const char *vines_address_text(const uint8_t *address)
{
    static text_ring<3, 16> ring;
    char *buf = ring.next();
    std::snprintf(buf, ring.size, "%08x.%04x", read_be32(address), read_be16(address + 4));
    return buf;
}

void register_vines()
{
    static int *subtrees[] = {&ett_vines_ip, &ett_vines_frp, &ett_vines_spp};
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_vines()
{
    dispatch_table_add("ethertype", ETHERTYPE_VINES, vines_dissect_ip);
    dispatch_table_add("ppp.protocol", PPP_VINES, vines_dissect_ip);
    dispatch_table_add("ip.proto", IP_PROTO_VINES, vines_dissect_frp);
}
