// Ethernet II and IEEE 802.3 frames, the "ethertype" dispatch table, and their capture counters.
#include <cstring>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

const value_name ethertype_names[] = {
    {0x0800, "IP"},
    {0x86DD, "IPv6"},
    {0x0805, "X.25 Layer 3"},
    {0x0806, "ARP"},
    {0x8035, "RARP"},
    {0x809B, "Appletalk"},
    {0x80F3, "AARP"},
    {0x8137, "Netware IPX/SPX"},
    {0x0BAD, "Vines"},
    {0x1984, "Netmon Train"},
    {0x9000, "Loopback"},
    {0x8863, "PPPoE Discovery"},
    {0x8864, "PPPoE Session"},
    {0x8100, "802.1Q Virtual LAN"},
    {0x8847, "MPLS label switched packet"},
    {0x8848, "MPLS multicast label switched packet"},
    {0, nullptr},
};

namespace {

constexpr int ETH_HEADER_LENGTH = 14;
constexpr uint16_t ETH_MAX_LENGTH = 1500;  // above: an Ethernet II type; up to it: an 802.3 length
constexpr uint16_t ETHERTYPE_LOOPBACK = 0x9000;

int proto_eth = -1;
int hf_eth_dst = -1;
int hf_eth_src = -1;
int hf_eth_len = -1;
int hf_eth_type = -1;
int hf_eth_addr = -1;
int ett_ether2 = 0;
int ett_ieee8023 = 0;

dispatch_table *ethertype_table;

// ISL frames go to a multicast address of which only the first five bytes are fixed.
bool is_isl_destination(const uint8_t *pd, int offset)
{
    static const uint8_t isl_prefix[5] = {0x01, 0x00, 0x0C, 0x00, 0x00};
    const uint8_t *dst = frame_reader(pd, offset, sizeof isl_prefix).bytes(sizeof isl_prefix);
    return dst && std::memcmp(dst, isl_prefix, sizeof isl_prefix) == 0;
}

// A raw NetWare payload is IPX without an LLC header; its checksum field is always FF FF.
bool is_raw_netware(const uint8_t *pd, int offset)
{
    return frame_reader(pd, offset + ETH_HEADER_LENGTH).peek_be16() == 0xFFFF;
}

// The two addresses, then both again as the hidden either-way field. Every frame of a capture
// passes here, so the address bytes the decoder has already read are added as they are.
void add_addresses(proto_node *eth_tree, int offset, const uint8_t *dst, const uint8_t *src)
{
    proto_tree_add_item(eth_tree, hf_eth_dst, offset, 6, dst);
    proto_tree_add_item(eth_tree, hf_eth_src, offset + 6, 6, src);
    proto_tree_add_hidden_item(eth_tree, hf_eth_addr, offset, 6, dst);
    proto_tree_add_hidden_item(eth_tree, hf_eth_addr, offset + 6, 6, src);
}

}  // namespace

void register_eth()
{
    static field_reg fields[] = {
        {&hf_eth_dst, {"Destination", "eth.dst", FT_ETHER, DISPLAY_NONE, nullptr, 0, "Destination Hardware Address"}},
        {&hf_eth_src, {"Source", "eth.src", FT_ETHER, DISPLAY_NONE, nullptr, 0, "Source Hardware Address"}},
        {&hf_eth_len, {"Length", "eth.len", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_eth_type, {"Type", "eth.type", FT_UINT16, DISPLAY_HEX, ethertype_names}},
        {&hf_eth_addr,
         {"Source or Destination Address",
          "eth.addr",
          FT_ETHER,
          DISPLAY_NONE,
          nullptr,
          0,
          "Source or Destination Hardware Address"}},
    };
    static int *subtrees[] = {&ett_ether2, &ett_ieee8023};
    proto_eth = proto_declare_protocol("Ethernet", "eth");
    proto_declare_fields(proto_eth, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void register_ethertype()
{
    ethertype_table = dispatch_table_new("ethertype");
}

void dissect_eth(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, ETH_HEADER_LENGTH, fd, tree))
        return;
    // The check above holds the whole header: its reads cannot fail.
    frame_reader header(pd, offset, ETH_HEADER_LENGTH);
    const uint8_t *dst = header.bytes(12);
    const uint8_t *src = dst + 6;
    uint16_t type_or_length = *header.peek_be16();
    int payload = offset + ETH_HEADER_LENGTH;
    net_address_set(&dstate.dl_src, ADDR_ETHER, 6, src);
    net_address_set(&dstate.src, ADDR_ETHER, 6, src);
    net_address_set(&dstate.dl_dst, ADDR_ETHER, 6, dst);
    net_address_set(&dstate.dst, ADDR_ETHER, 6, dst);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "Ethernet");

    if (type_or_length > ETH_MAX_LENGTH) {
        packet_column_set_text(fd, COLFMT_INFO, "Ethernet II");
        proto_node *eth_tree = nullptr;
        if (proto_tree_keeps_protocol(tree, proto_eth)) {
            proto_node *item = proto_tree_add_protocol_labelled(
                tree, proto_eth, offset, ETH_HEADER_LENGTH, "Ethernet II");
            eth_tree = proto_item_make_subtree(item, ett_ether2);
            add_addresses(eth_tree, offset, dst, src);
        }
        dissect_ethertype(type_or_length, payload, pd, fd, tree, eth_tree, hf_eth_type);
        return;
    }

    bool raw_netware = is_raw_netware(pd, offset);
    if (is_isl_destination(pd, offset)) {
        dissect_isl(pd, offset, fd, tree);
        return;
    }
    const char *raw_text = raw_netware ? "Raw " : "";
    packet_column_set_format(fd, COLFMT_INFO, "IEEE 802.3 %s", raw_text);
    if (proto_tree_keeps_protocol(tree, proto_eth)) {
        proto_node *item = proto_tree_add_protocol_labelled(
            tree, proto_eth, offset, ETH_HEADER_LENGTH, "IEEE 802.3 %s", raw_text);
        proto_node *eth_tree = proto_item_make_subtree(item, ett_ieee8023);
        add_addresses(eth_tree, offset, dst, src);
        field_add(eth_tree, hf_eth_len, header);
    }
    // The length field hides the padding of short frames from every later decoder.
    decode_state_narrow(payload + type_or_length);
    if (raw_netware)
        dissect_ipx(pd, payload, fd, tree);
    else
        dissect_llc(pd, payload, fd, tree);
}

void dissect_ethertype(uint16_t type, int offset, const uint8_t *pd, frame_data *fd, proto_node *tree,
                       proto_node *header_tree, int type_field)
{
    if (tree)
        proto_tree_add_item(header_tree, type_field, offset - 2, 2, type);
    // A plain look-up: decoders on an ethertype never need the matched key.
    decoder_fn decoder = dispatch_table_lookup(ethertype_table, type);
    if (decoder) {
        decoder(pd, offset, fd, tree);
        return;
    }
    dissect_data(pd, offset, fd, tree);
    if (type == ETHERTYPE_LOOPBACK)
        packet_column_set_text(fd, COLFMT_PROTOCOL, "LOOP");
    else
        packet_column_set_format(fd, COLFMT_PROTOCOL, "0x%04x", type);
    const char *name = packet_value_name(type, ethertype_names);
    if (name)
        packet_column_set_text(fd, COLFMT_INFO, name);
}

void eth_count_packet(const uint8_t *pd, int offset, capture_tally *tally)
{
    std::optional<uint16_t> type_or_length = frame_reader(pd, offset, ETH_HEADER_LENGTH).peek_be16(12);
    if (!type_or_length) {
        tally->other++;
        return;
    }
    int payload = offset + ETH_HEADER_LENGTH;
    if (*type_or_length > ETH_MAX_LENGTH) {
        ethertype_count_packet(*type_or_length, payload, pd, tally);
        return;
    }
    bool raw_netware = is_raw_netware(pd, offset);
    if (is_isl_destination(pd, offset)) {
        isl_count_packet(pd, offset, tally);
        return;
    }
    decode_state_narrow(payload + *type_or_length);
    if (raw_netware)
        ipx_count_packet(pd, payload, tally);
    else
        llc_count_packet(pd, payload, tally);
}

void ethertype_count_packet(uint16_t type, int offset, const uint8_t *pd, capture_tally *tally)
{
    switch (type) {
    case 0x0800:
        ip_count_packet(pd, offset, tally);
        break;
    case 0x0BAD:
        vines_count_packet(pd, offset, tally);
        break;
    case 0x8100:
        vlan_count_packet(pd, offset, tally);
        break;
    case 0x8137:
        ipx_count_packet(pd, offset, tally);
        break;
    default:
        tally->other++;
        break;
    }
}
