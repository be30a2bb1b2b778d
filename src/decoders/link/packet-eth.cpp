// Ethernet II and IEEE 802.3 frames, the "ethertype" dispatch table, and their capture counters.
#include "decoder-entries.h"

#include <cstring>

#include "column.h"
#include "dispatch.h"
#include "frame-bytes.h"

// Decoders of other families; while one is not built its payload is shown as data.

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
    const uint8_t *dst = frame_ptr(pd, offset, 5);
    return dst && std::memcmp(dst, isl_prefix, sizeof isl_prefix) == 0;
}

// A raw NetWare payload is IPX without an LLC header; its checksum field is always FF FF.
bool is_raw_netware(const uint8_t *pd, int offset)
{
    return frame_has_bytes(offset + ETH_HEADER_LENGTH, 2) && frame_be16(pd, offset + ETH_HEADER_LENGTH) == 0xFFFF;
}

void add_addresses(proto_node *eth_tree, const uint8_t *pd, int offset)
{
    const uint8_t *dst = frame_ptr(pd, offset, 6);
    const uint8_t *src = frame_ptr(pd, offset + 6, 6);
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
        {&hf_eth_len, {"Length", "eth.len", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_eth_type, {"Type", "eth.type", FT_UINT16, DISPLAY_HEX, ethertype_names, 0, ""}},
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
    if (!frame_has_bytes(offset, ETH_HEADER_LENGTH)) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    const uint8_t *dst = frame_ptr(pd, offset, 6);
    const uint8_t *src = frame_ptr(pd, offset + 6, 6);
    net_address_set(&dstate.dl_src, ADDR_ETHER, 6, src);
    net_address_set(&dstate.src, ADDR_ETHER, 6, src);
    net_address_set(&dstate.dl_dst, ADDR_ETHER, 6, dst);
    net_address_set(&dstate.dst, ADDR_ETHER, 6, dst);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "Ethernet");

    uint16_t type_or_length = frame_be16(pd, offset + 12);
    if (type_or_length > ETH_MAX_LENGTH) {
        packet_column_set_text(fd, COLFMT_INFO, "Ethernet II");
        proto_node *eth_tree = nullptr;
        if (tree) {
            proto_node *item = proto_tree_add_protocol_labelled(
                tree, proto_eth, offset, ETH_HEADER_LENGTH, "Ethernet II");
            eth_tree = proto_item_make_subtree(item, ett_ether2);
            add_addresses(eth_tree, pd, offset);
        }
        dissect_ethertype(type_or_length, offset + ETH_HEADER_LENGTH, pd, fd, tree, eth_tree, hf_eth_type);
        return;
    }

    bool raw_netware = is_raw_netware(pd, offset);
    if (is_isl_destination(pd, offset)) {
        packet_call_or_data(dissect_isl, pd, offset, fd, tree);
        return;
    }
    const char *raw_text = raw_netware ? "Raw " : "";
    packet_column_set_format(fd, COLFMT_INFO, "IEEE 802.3 %s", raw_text);
    if (tree) {
        proto_node *item = proto_tree_add_protocol_labelled(
            tree, proto_eth, offset, ETH_HEADER_LENGTH, "IEEE 802.3 %s", raw_text);
        proto_node *eth_tree = proto_item_make_subtree(item, ett_ieee8023);
        add_addresses(eth_tree, pd, offset);
        proto_tree_add_item(eth_tree, hf_eth_len, offset + 12, 2, type_or_length);
    }
    // The length field hides the padding of short frames from every later decoder.
    decode_state_narrow(offset + ETH_HEADER_LENGTH + type_or_length);
    if (raw_netware)
        packet_call_or_data(dissect_ipx, pd, offset + ETH_HEADER_LENGTH, fd, tree);
    else
        dissect_llc(pd, offset + ETH_HEADER_LENGTH, fd, tree);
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
    if (!frame_has_bytes(offset, ETH_HEADER_LENGTH)) {
        tally->other++;
        return;
    }
    uint16_t type_or_length = frame_be16(pd, offset + 12);
    if (type_or_length > ETH_MAX_LENGTH) {
        ethertype_count_packet(type_or_length, offset + ETH_HEADER_LENGTH, pd, tally);
        return;
    }
    bool raw_netware = is_raw_netware(pd, offset);
    if (is_isl_destination(pd, offset)) {
        capture_count_or_other(isl_count_packet, pd, offset, tally);
        return;
    }
    decode_state_narrow(offset + ETH_HEADER_LENGTH + type_or_length);
    if (raw_netware)
        capture_count_or_other(ipx_count_packet, pd, offset + ETH_HEADER_LENGTH, tally);
    else
        llc_count_packet(pd, offset + ETH_HEADER_LENGTH, tally);
}

void ethertype_count_packet(uint16_t type, int offset, const uint8_t *pd, capture_tally *tally)
{
    switch (type) {
    case 0x0800:
        ip_count_packet(pd, offset, tally);
        break;
    case 0x0BAD:
        capture_count_or_other(vines_count_packet, pd, offset, tally);
        break;
    case 0x8100:
        capture_count_or_other(vlan_count_packet, pd, offset, tally);
        break;
    case 0x8137:
        capture_count_or_other(ipx_count_packet, pd, offset, tally);
        break;
    default:
        tally->other++;
        break;
    }
}
