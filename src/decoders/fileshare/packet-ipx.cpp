// IPX with SPX, IPX RIP, SAP and the IPX message, the IPX socket table, IPX address texts and the
// live-capture counter of IPX frames.
#include <cstdio>
#include <cstring>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"
#include "resolv.h"
#include "text-ring.h"
#include "value-text.h"

namespace {

constexpr int IPX_HEADER_LENGTH = 30;
constexpr int SPX_HEADER_LENGTH = 12;
constexpr int RIP_VECTOR_LENGTH = 8;
constexpr int SAP_ENTRY_LENGTH = 64;
constexpr int SAP_NAME_LENGTH = 48;
constexpr int IPX_ADDRESS_LENGTH = 10;  // network and node

constexpr uint8_t IPX_TYPE_PEP = 0x04;
constexpr uint8_t IPX_TYPE_SPX = 0x05;
constexpr uint8_t IPX_TYPE_NCP = 0x11;
constexpr uint8_t IPX_TYPE_NETBIOS_BROADCAST = 0x14;
constexpr uint16_t IPX_SOCKET_NETBIOS = 0x0455;

int proto_ipx = -1;
int proto_spx = -1;
int proto_ipxrip = -1;
int proto_ipxmsg = -1;
int proto_sap = -1;

int hf_ipx_checksum = -1;
int hf_ipx_len = -1;
int hf_ipx_hops = -1;
int hf_ipx_packet_type = -1;
int hf_ipx_dnet = -1;
int hf_ipx_dnode = -1;
int hf_ipx_dsocket = -1;
int hf_ipx_snet = -1;
int hf_ipx_snode = -1;
int hf_ipx_ssocket = -1;

int hf_spx_connection_control = -1;
int hf_spx_datastream_type = -1;
int hf_spx_src_id = -1;
int hf_spx_dst_id = -1;
int hf_spx_seq_nr = -1;
int hf_spx_ack_nr = -1;
int hf_spx_all_nr = -1;

int hf_ipxrip_request = -1;
int hf_ipxrip_response = -1;

int hf_msg_conn = -1;
int hf_msg_sigchar = -1;

int hf_sap_request = -1;
int hf_sap_response = -1;

int ett_ipx = 0;
int ett_spx = 0;
int ett_ipxrip = 0;
int ett_sap = 0;
int ett_sap_server = 0;
int ett_ipxmsg = 0;

const value_name ipx_packet_type_names[] = {
    {0x00, "IPX"},
    {0x01, "RIP"},
    {0x02, "Echo"},
    {0x03, "Error"},
    {0x04, "PEP"},
    {0x05, "SPX"},
    {0x10, "Experimental Protocol"},
    {0x11, "NCP"},
    {0x12, "Experimental Protocol"},
    {0x13, "Experimental Protocol"},
    {0x14, "NetBIOS Broadcast"},
    {0x15, "Experimental Protocol"},
    {0x16, "Experimental Protocol"},
    {0x17, "Experimental Protocol"},
    {0x18, "Experimental Protocol"},
    {0x19, "Experimental Protocol"},
    {0x1A, "Experimental Protocol"},
    {0x1B, "Experimental Protocol"},
    {0x1C, "Experimental Protocol"},
    {0x1D, "Experimental Protocol"},
    {0x1E, "Experimental Protocol"},
    {0x1F, "Experimental Protocol"},
    {0, nullptr},
};

const value_name ipxmsg_sigchar_names[] = {
    {0x3F, "Poll inactive station"},
    {0, nullptr},
};

const value_name spx_connection_control_names[] = {
    {0x10, "End-of-Message"},
    {0x20, "Attention"},
    {0x40, "Acknowledgment Required"},
    {0x80, "System Packet"},
    {0, nullptr},
};

const value_name sap_query_type_names[] = {
    {1, "General Query"},
    {2, "General Response"},
    {3, "Nearest Query"},
    {4, "Nearest Response"},
    {0, nullptr},
};

const value_name sap_server_type_names[] = {
    {0x0001, "User"},
    {0x0002, "User Group"},
    {0x0003, "Print Queue"},
    {0x0004, "File server"},
    {0x0005, "Job server"},
    {0x0007, "Print server"},
    {0x0008, "Archive server"},
    {0x0009, "Archive server"},
    {0x000A, "Job queue"},
    {0x000B, "Administration"},
    {0x0021, "NAS SNA gateway"},
    {0x0024, "Remote bridge"},
    {0x0026, "Bridge server"},
    {0x0027, "TCP/IP gateway"},
    {0x002D, "Time Synchronization VAP"},
    {0x002E, "Archive Server Dynamic SAP"},
    {0x0047, "Advertising print server"},
    {0x004B, "Btrieve VAP 5.0"},
    {0x004C, "SQL VAP"},
    {0x0050, "Btrieve VAP"},
    {0x0053, "Print Queue VAP"},
    {0x007A, "TES NetWare for VMS"},
    {0x0098, "NetWare access server"},
    {0x009A, "Named Pipes server"},
    {0x009E, "Portable NetWare Unix"},
    {0x0107, "NetWare 386"},
    {0x0111, "Test server"},
    {0x0133, "NetWare Name Service"},
    {0x0166, "NetWare management"},
    {0x023F, "SMS Testing and Development"},
    {0x026A, "NetWare management"},
    {0x026B, "Time synchronization"},
    {0x027B, "NetWare Management Agent"},
    {0x0278, "NetWare Directory server"},
    {0x030C, "HP LaserJet / Quick Silver"},
    {0x0355, "Arcada Software"},
    {0x0361, "NETINELO"},
    {0x037E, "Powerchute UPS Monitoring"},
    {0x03E1, "UnixWare Application Server"},
    {0x044C, "Archive"},
    {0x055D, "Attachmate SNA gateway"},
    {0x0610, "Adaptec SCSI Management"},
    {0x0640, "NT Server-RPC/GW for NW/Win95 User Level Sec"},
    {0x064E, "NT Server-IIS"},
    {0x0810, "ELAN License Server Demo"},
    {0x8002, "Intel NetPort Print Server"},
    {0, nullptr},
};

void dissect_spx(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);
void dissect_ipxrip(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);
void dissect_ipxsap(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);
void dissect_ipxmsg(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);

// The well-known sockets: the first row whose socket matches names it and gives its decoder.
struct ipx_socket_row {
    uint16_t socket;
    decoder_fn decoder;  // null: none of its own
    const char *name;
};

const ipx_socket_row ipx_sockets[] = {
    {0x0451, dissect_ncp, "NCP"},
    {0x0452, dissect_ipxsap, "SAP"},
    {0x0453, dissect_ipxrip, "RIP"},
    {0x0455, nullptr, "NetBIOS"},
    {0x0456, nullptr, "Diagnostic"},
    {0x0457, nullptr, "Serialization"},
    {0x0551, nullptr, "NWLink SMB Name Query"},
    {0x0553, nbipx_dissect_nwlink, "NWLink SMB Datagram"},
    {0x0555, nullptr, "NWLink SMB Browse"},
    {0x055D, nullptr, "Attachmate Gateway"},
    {0x4001, dissect_ipxmsg, "IPX Message"},
    {0x900F, dissect_snmp, "SNMP Agent"},
    {0x9010, dissect_snmp, "SNMP Sink"},
    {0x9092, nullptr, "UDP Tunnel"},
    {0x9091, nullptr, "TCP Tunnel"},
    {0x8522, nullptr, "ADSM"},
    {0x9001, nullptr, "Wide Area Router"},
};

const ipx_socket_row *ipx_socket_find(uint16_t socket)
{
    for (const ipx_socket_row &row : ipx_sockets)
        if (row.socket == socket)
            return &row;
    return nullptr;
}

decoder_fn ipx_socket_decoder(uint16_t socket)
{
    const ipx_socket_row *row = ipx_socket_find(socket);
    return row ? row->decoder : nullptr;
}

// Where an IPX payload goes: by packet type first, then by the destination socket's decoder, then
// by the source socket's.
decoder_fn ipx_payload_decoder(uint8_t packet_type, uint16_t dst_socket, uint16_t src_socket)
{
    if (packet_type == IPX_TYPE_SPX)
        return dissect_spx;
    if (packet_type == IPX_TYPE_NCP)
        return dissect_ncp;
    if ((packet_type == IPX_TYPE_PEP || packet_type == IPX_TYPE_NETBIOS_BROADCAST) && dst_socket == IPX_SOCKET_NETBIOS)
        return dissect_nbipx;
    if (decoder_fn decoder = ipx_socket_decoder(dst_socket))
        return decoder;
    return ipx_socket_decoder(src_socket);
}

// "Name: %s (0x%04X)" with the socket table's name, over the 2 bytes just read.
void add_socket_line(proto_node *tree, int hf, const frame_reader &r, uint16_t socket, const char *label)
{
    proto_tree_add_uint_labelled(
        tree, hf, r.last(), 2, socket, "%s: %s (0x%04X)", label, ipx_socket_name(socket), socket);
}

const char *plural(uint32_t n)
{
    return n == 1 ? "" : "s";
}

// ---- SPX

void dissect_spx(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, SPX_HEADER_LENGTH, fd, tree))
        return;
    packet_column_set_text(fd, COLFMT_PROTOCOL, "SPX");
    packet_column_set_text(fd, COLFMT_INFO, "SPX");
    if (tree) {
        frame_reader r(pd, offset, SPX_HEADER_LENGTH);
        proto_node *item = proto_tree_add_item(tree, proto_spx, offset, SPX_HEADER_LENGTH);
        proto_node *spx_tree = proto_item_make_subtree(item, ett_spx);
        uint8_t control = *r.u8();
        proto_tree_add_uint_labelled(spx_tree,
                                     hf_spx_connection_control,
                                     r.last(),
                                     1,
                                     control,
                                     "Connection Control: %s (0x%02X)",
                                     packet_value_name_or(control, spx_connection_control_names, "Unknown"),
                                     control);
        uint8_t type = *r.u8();
        const char *type_text = type == 0xFE   ? "End-of-Connection"
                                : type == 0xFF ? "End-of-Connection Acknowledgment"
                                               : "Client-Defined";
        proto_tree_add_uint_labelled(
            spx_tree, hf_spx_datastream_type, r.last(), 1, type, "Datastream Type: %s (0x%02X)", type_text, type);
        for (int hf : {hf_spx_src_id, hf_spx_dst_id, hf_spx_seq_nr, hf_spx_ack_nr, hf_spx_all_nr})
            field_add(spx_tree, hf, r);
    }
    dissect_data(pd, offset + SPX_HEADER_LENGTH, fd, tree);
}

// ---- IPX RIP

void dissect_ipxrip(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, 2, fd, tree))
        return;
    frame_reader r(pd, offset);
    int operation = *r.peek_be16() - 1;  // 0 request, 1 response
    const char *operation_text = operation == 0 ? "Request" : operation == 1 ? "Response" : nullptr;
    packet_column_set_text(fd, COLFMT_PROTOCOL, "IPX RIP");
    packet_column_set_text(fd, COLFMT_INFO, operation_text ? operation_text : "Unknown Packet Type");
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_ipxrip, offset, r.left());
    proto_node *rip_tree = proto_item_make_subtree(item, ett_ipxrip);
    r.skip(2);
    if (!operation_text) {
        proto_tree_add_text(rip_tree, offset, 2, "Unknown RIP packet type");
    } else {
        proto_tree_add_text(rip_tree, offset, 2, "RIP packet type: %s", operation_text);
        proto_tree_add_hidden_item(rip_tree, operation == 0 ? hf_ipxrip_request : hf_ipxrip_response, offset, 2, TRUE);
    }
    while (!r.done()) {
        if (!r.has(RIP_VECTOR_LENGTH)) {
            packet_rest_as_data(r, rip_tree);  // a last vector the capture cut short
            break;
        }
        int start = r.offset();
        const char *network = ipx_network_text(r.bytes(4));
        uint16_t hops = *r.be16();
        uint16_t ticks = *r.be16();
        if (operation == 1)
            proto_tree_add_text(rip_tree,
                                start,
                                RIP_VECTOR_LENGTH,
                                "Route Vector: %s, %d hop%s, %d tick%s (%d ms)",
                                network,
                                hops,
                                plural(hops),
                                ticks,
                                plural(ticks),
                                ticks * 1000 / 18);
        else
            proto_tree_add_text(rip_tree,
                                start,
                                RIP_VECTOR_LENGTH,
                                "Route Vector: %s, %d hop%s, %d tick%s",
                                network,
                                hops,
                                plural(hops),
                                ticks,
                                plural(ticks));
    }
}

// ---- SAP

void add_sap_entry(proto_node *tree, frame_reader entry)
{
    int start = entry.offset();
    uint16_t server_type = *entry.peek_be16();
    const uint8_t *name = entry.frame() + start + 2;
    int name_length = static_cast<int>(strnlen(reinterpret_cast<const char *>(name), SAP_NAME_LENGTH));
    proto_node *item = proto_tree_add_text(
        tree, start + 2, SAP_NAME_LENGTH, "Server Name: %.*s", name_length, reinterpret_cast<const char *>(name));
    proto_node *server_tree = proto_item_make_subtree(item, ett_sap_server);
    proto_tree_add_text(server_tree,
                        start,
                        2,
                        "Server Type: %s (0x%04X)",
                        packet_value_name_or(server_type, sap_server_type_names, "Unknown"),
                        server_type);
    proto_tree_add_text(server_tree, start + 50, 4, "Network: %s", ipx_network_text(name + 48));
    proto_tree_add_text(server_tree, start + 54, 6, "Node: %s", packet_ether_text(name + 52));
    uint16_t socket = read_be16(name + 58);
    proto_tree_add_text(server_tree, start + 60, 2, "Socket: %s (0x%04X)", ipx_socket_name(socket), socket);
    proto_tree_add_text(server_tree, start + 62, 2, "Intermediate Networks: %d", read_be16(name + 60));
}

void dissect_ipxsap(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, 2, fd, tree))
        return;
    frame_reader r(pd, offset);
    uint16_t query = *r.peek_be16();
    const char *query_text = packet_value_name(query, sap_query_type_names);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "SAP");
    packet_column_set_text(fd, COLFMT_INFO, query_text ? query_text : "Unknown Packet Type");
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_sap, offset, r.left());
    proto_node *sap_tree = proto_item_make_subtree(item, ett_sap);
    r.skip(2);
    int response = query == 2 || query == 4;
    if (!query_text) {
        proto_tree_add_text(sap_tree, offset, 2, "Unknown SAP Packet Type %d", query);
    } else {
        proto_tree_add_text(sap_tree, offset, 2, "%s", query_text);
        proto_tree_add_hidden_item(sap_tree, response ? hf_sap_response : hf_sap_request, offset, 2, TRUE);
    }
    if (response) {
        while (r.has(SAP_ENTRY_LENGTH))
            add_sap_entry(sap_tree, r.sub(SAP_ENTRY_LENGTH));
        packet_rest_as_data(r, sap_tree);  // an entry the capture cut short
    } else if (auto server_type = r.be16()) {
        proto_tree_add_text(sap_tree,
                            r.last(),
                            2,
                            "Server Type: %s (0x%04X)",
                            packet_value_name_or(*server_type, sap_server_type_names, "Unknown"),
                            *server_type);
    } else {
        packet_rest_as_data(r, sap_tree);
    }
}

// ---- IPX message

void dissect_ipxmsg(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, 2, fd, tree))
        return;
    frame_reader r(pd, offset);
    uint8_t connection = *r.peek_u8();
    uint8_t signature = *r.peek_u8(1);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "IPX MSG");
    if (packet_column_wanted(fd, COLFMT_INFO))
        packet_column_set_format(fd,
                                 COLFMT_INFO,
                                 "%s, Connection %d",
                                 packet_value_name_or(signature, ipxmsg_sigchar_names, "Unknown Signature Char"),
                                 connection);
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_ipxmsg, offset, r.left());
    proto_node *msg_tree = proto_item_make_subtree(item, ett_ipxmsg);
    field_add(msg_tree, hf_msg_conn, r);
    field_add(msg_tree, hf_msg_sigchar, r);
}

}  // namespace

// ---- IPX

void dissect_ipx(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    nesting_guard nesting;  // IPX over UDP can carry IPX again
    if (nesting.too_deep()) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    if (!packet_need_bytes(pd, offset, IPX_HEADER_LENGTH, fd, tree))
        return;
    frame_reader r(pd, offset, IPX_HEADER_LENGTH);
    uint16_t length = *r.peek_be16(2);
    uint8_t packet_type = *r.peek_u8(5);
    uint16_t dst_socket = *r.peek_be16(16);
    uint16_t src_socket = *r.peek_be16(28);
    // Link-layer padding after the datagram belongs to no later decoder. A length shorter than the
    // header cannot be right and would cut the header itself: it narrows nothing.
    if (length >= IPX_HEADER_LENGTH)
        decode_state_narrow(offset + length);

    const uint8_t *header = pd + offset;
    net_address_set(&dstate.net_src, ADDR_IPX, IPX_ADDRESS_LENGTH, header + 18);
    net_address_set(&dstate.src, ADDR_IPX, IPX_ADDRESS_LENGTH, header + 18);
    net_address_set(&dstate.net_dst, ADDR_IPX, IPX_ADDRESS_LENGTH, header + 6);
    net_address_set(&dstate.dst, ADDR_IPX, IPX_ADDRESS_LENGTH, header + 6);
    // IPX tunnelled over UDP starts a network layer of its own: the UDP ports are not its ports
    // (NCP, for one, reads an over-IP header only behind TCP and UDP).
    dstate.port_kind = PORT_NONE;
    dstate.src_port = dstate.dst_port = 0;

    packet_column_set_text(fd, COLFMT_PROTOCOL, "IPX");
    if (packet_column_wanted(fd, COLFMT_INFO))
        packet_column_set_format(fd, COLFMT_INFO, "%s (0x%04X)", ipx_socket_name(dst_socket), dst_socket);

    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_ipx, offset, IPX_HEADER_LENGTH);
        proto_node *ipx_tree = proto_item_make_subtree(item, ett_ipx);
        field_add(ipx_tree, hf_ipx_checksum, r);
        r.skip(2);
        proto_tree_add_uint_labelled(ipx_tree, hf_ipx_len, r.last(), 2, length, "Length: %d bytes", length);
        uint8_t hops = *r.u8();
        proto_tree_add_uint_labelled(ipx_tree, hf_ipx_hops, r.last(), 1, hops, "Transport Control: %d hops", hops);
        field_add(ipx_tree, hf_ipx_packet_type, r);
        field_add(ipx_tree, hf_ipx_dnet, r);
        field_add(ipx_tree, hf_ipx_dnode, r);
        r.skip(2);
        add_socket_line(ipx_tree, hf_ipx_dsocket, r, dst_socket, "Destination Socket");
        field_add(ipx_tree, hf_ipx_snet, r);
        field_add(ipx_tree, hf_ipx_snode, r);
        r.skip(2);
        add_socket_line(ipx_tree, hf_ipx_ssocket, r, src_socket, "Source Socket");
    }
    int payload = offset + IPX_HEADER_LENGTH;
    packet_call_or_data(ipx_payload_decoder(packet_type, dst_socket, src_socket), pd, payload, fd, tree);
}

void ipx_count_packet(const uint8_t *, int, capture_tally *tally)
{
    tally->ipx++;
}

const char *ipx_socket_name(uint16_t socket)
{
    const ipx_socket_row *row = ipx_socket_find(socket);
    return row ? row->name : "Unknown";
}

const char *ipx_network_hex(uint32_t network, char separator)
{
    static text_ring<3, 12> ring;
    char *buf = ring.next();
    if (separator)
        std::snprintf(buf,
                      ring.size,
                      "%02X%c%02X%c%02X%c%02X",
                      network >> 24,
                      separator,
                      (network >> 16) & 0xFF,
                      separator,
                      (network >> 8) & 0xFF,
                      separator,
                      network & 0xFF);
    else
        std::snprintf(buf, ring.size, "%08X", network);
    return buf;
}

const char *ipx_network_text(const uint8_t *network)
{
    return ipx_network_hex(read_be32(network), ' ');
}

const char *ipx_address_text(uint32_t network, const uint8_t *node)
{
    static text_ring<3, 74> ring;
    char *buf = ring.next();
    const char *node_name = resolv_ether_known_name(node);
    if (node_name)
        std::snprintf(buf, ring.size, "%s.%s", resolv_ipxnet_name(network), node_name);
    else
        std::snprintf(buf,
                      ring.size,
                      "%s.%02x%02x%02x%02x%02x%02x",
                      resolv_ipxnet_name(network),
                      node[0],
                      node[1],
                      node[2],
                      node[3],
                      node[4],
                      node[5]);
    return buf;
}

void register_ipx()
{
    static field_reg ipx_fields[] = {
        {&hf_ipx_checksum, {"Checksum", "ipx.checksum", FT_UINT16, DISPLAY_HEX}},
        {&hf_ipx_len, {"Length", "ipx.len", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_ipx_hops, {"Transport Control (Hops)", "ipx.hops", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_ipx_packet_type, {"Packet Type", "ipx.packet_type", FT_UINT8, DISPLAY_HEX, ipx_packet_type_names}},
        {&hf_ipx_dnet, {"Destination Network", "ipx.dst.net", FT_IPXNET, DISPLAY_NONE}},
        {&hf_ipx_dnode, {"Destination Node", "ipx.dst.node", FT_ETHER, DISPLAY_NONE}},
        {&hf_ipx_dsocket, {"Destination Socket", "ipx.dst.socket", FT_UINT16, DISPLAY_HEX}},
        {&hf_ipx_snet, {"Source Network", "ipx.src.net", FT_IPXNET, DISPLAY_NONE}},
        {&hf_ipx_snode, {"Source Node", "ipx.src.node", FT_ETHER, DISPLAY_NONE}},
        {&hf_ipx_ssocket, {"Source Socket", "ipx.src.socket", FT_UINT16, DISPLAY_HEX}},
    };
    static field_reg spx_fields[] = {
        {&hf_spx_connection_control, {"Connection Control", "spx.ctl", FT_UINT8, DISPLAY_HEX}},
        {&hf_spx_datastream_type, {"Datastream type", "spx.type", FT_UINT8, DISPLAY_HEX}},
        {&hf_spx_src_id, {"Source Connection ID", "spx.src", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_spx_dst_id, {"Destination Connection ID", "spx.dst", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_spx_seq_nr, {"Sequence Number", "spx.seq", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_spx_ack_nr, {"Acknowledgment Number", "spx.ack", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_spx_all_nr, {"Allocation Number", "spx.alloc", FT_UINT16, DISPLAY_DECIMAL}},
    };
    static field_reg ipxrip_fields[] = {
        {&hf_ipxrip_request, {"Request", "ipxrip.request", FT_BOOLEAN, 0, nullptr, 0, "TRUE if IPX RIP request"}},
        {&hf_ipxrip_response, {"Response", "ipxrip.response", FT_BOOLEAN, 0, nullptr, 0, "TRUE if IPX RIP response"}},
    };
    static field_reg ipxmsg_fields[] = {
        {&hf_msg_conn, {"Connection Number", "ipxmsg.conn", FT_UINT8, DISPLAY_NONE, nullptr, 0, "Connection Number"}},
        {&hf_msg_sigchar,
         {"Signature Char", "ipxmsg.sigchar", FT_UINT8, DISPLAY_NONE, ipxmsg_sigchar_names, 0, "Signature Char"}},
    };
    static field_reg sap_fields[] = {
        {&hf_sap_request, {"Request", "ipxsap.request", FT_BOOLEAN, 0, nullptr, 0, "TRUE if SAP request"}},
        {&hf_sap_response, {"Response", "ipxsap.response", FT_BOOLEAN, 0, nullptr, 0, "TRUE if SAP response"}},
    };
    static int *subtrees[] = {&ett_ipx, &ett_spx, &ett_ipxrip, &ett_sap, &ett_sap_server, &ett_ipxmsg};
    proto_ipx = proto_declare_protocol("Internetwork Packet eXchange", "ipx");
    proto_declare_fields(proto_ipx, ipx_fields, array_length(ipx_fields));
    proto_spx = proto_declare_protocol("Sequenced Packet eXchange", "spx");
    proto_declare_fields(proto_spx, spx_fields, array_length(spx_fields));
    proto_ipxrip = proto_declare_protocol("IPX Routing Information Protocol", "ipxrip");
    proto_declare_fields(proto_ipxrip, ipxrip_fields, array_length(ipxrip_fields));
    proto_ipxmsg = proto_declare_protocol("IPX Message", "ipxmsg");
    proto_declare_fields(proto_ipxmsg, ipxmsg_fields, array_length(ipxmsg_fields));
    proto_sap = proto_declare_protocol("Service Advertisement Protocol", "ipxsap");
    proto_declare_fields(proto_sap, sap_fields, array_length(sap_fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_ipx()
{
    dispatch_table_add("udp.port", 213, dissect_ipx);
    dispatch_table_add("ethertype", 0x8137, dissect_ipx);
    dispatch_table_add("ppp.protocol", 0x2B, dissect_ipx);
    dispatch_table_add("llc.dsap", 0xE0, dissect_ipx);
}
