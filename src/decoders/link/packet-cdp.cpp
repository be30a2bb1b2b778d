// The Cisco Discovery Protocol: its header and the TLVs that describe the sending device.
#include <algorithm>
#include <cstring>
#include <string>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "field-add.h"

namespace {

constexpr int CDP_HEADER_LENGTH = 4;
constexpr int TLV_HEADER_LENGTH = 4;
constexpr int ADDRESSES_FIXED_LENGTH = 8;  // the TLV header and the number of addresses
constexpr int PORT_ID_EXTRA_LENGTH = 3;
constexpr int CAPABILITIES_LENGTH = 4;
constexpr size_t MAX_CONTINUATION_INDENT = 64;

enum {
    TLV_DEVICE_ID = 1,
    TLV_ADDRESSES = 2,
    TLV_PORT_ID = 3,
    TLV_CAPABILITIES = 4,
    TLV_SOFTWARE_VERSION = 5,
    TLV_PLATFORM = 6
};

enum {
    ADDRESS_NLPID = 1
};
constexpr uint8_t NLPID_IP = 0xCC;
constexpr int IPV4_ADDRESS_LENGTH = 4;

int proto_cdp = -1;
int hf_cdp_version = -1;
int hf_cdp_flags = -1;
int hf_cdp_ttl = -1;
int hf_cdp_tlv_type = -1;
int hf_cdp_tlv_length = -1;
int ett_cdp = 0;
int ett_cdp_tlv = 0;
int ett_cdp_address = 0;
int ett_cdp_capabilities = 0;

const value_name cdp_tlv_names[] = {
    {TLV_DEVICE_ID, "Device ID"},
    {TLV_ADDRESSES, "Addresses"},
    {TLV_PORT_ID, "Port ID"},
    {TLV_CAPABILITIES, "Capabilities"},
    {TLV_SOFTWARE_VERSION, "Software version"},
    {TLV_PLATFORM, "Platform"},
    {0, nullptr},
};

const value_name address_protocol_type_names[] = {
    {1, "NLPID"},
    {2, "802.2"},
    {0, nullptr},
};

struct capability_bit {
    uint32_t mask;
    const char *set_text;
    const char *clear_text;
};

const capability_bit capability_bits[] = {
    {0x01, "Performs level 3 routing", "Doesn't perform level 3 routing"},
    {0x02, "Performs level 2 transparent bridging", "Doesn't perform level 2 transparent bridging"},
    {0x04, "Performs level 2 source-route bridging", "Doesn't perform level 2 source-route bridging"},
    {0x08, "Performs level 2 switching", "Doesn't perform level 2 switching"},
    {0x10,
     "Sends and receives packets for network-layer protocols",
     "Doesn't send or receive packets for network-layer protocols"},
    {0x20, "Doesn't forward IGMP Report packets on nonrouter ports", "Forwards IGMP Report packets on nonrouter ports"},
    {0x40, "Provides level 1 functionality", "Doesn't provide level 1 functionality"},
};

// The characters of [offset, offset + length) up to the first NUL, ending at the captured bytes.
std::string tlv_text(const uint8_t *pd, int offset, int length)
{
    frame_reader value(pd, offset, std::max(length, 0));
    int n = value.left();
    const char *p = reinterpret_cast<const char *>(value.bytes(n));
    return p ? std::string(p, strnlen(p, static_cast<size_t>(n))) : std::string();
}

// The TLV's subtree, with its type and length fields.
proto_node *tlv_subtree(proto_node *item, int position, uint16_t type, uint16_t length)
{
    proto_node *tlv_tree = proto_item_make_subtree(item, ett_cdp_tlv);
    proto_tree_add_item(tlv_tree, hf_cdp_tlv_type, position, 2, type);
    proto_tree_add_item(tlv_tree, hf_cdp_tlv_length, position + 2, 2, length);
    return tlv_tree;
}

// Marks an address item cut short; what is left of the value, when anything, is shown as hex.
int truncated_address(proto_node *item, proto_node *address_tree, frame_reader &r, const char *name)
{
    proto_item_set_label(item, "Truncated address");
    if (int left = r.left())
        proto_tree_add_text(
            address_tree, r.offset(), left, "%s: %s (truncated)", name, packet_bytes_text(r.bytes(left), left));
    return -1;
}

// One address of the list at offset, with remaining bytes of the TLV left: the bytes it used, or -1
// when it was cut short (the list ends then).
int cdp_dissect_address(const uint8_t *pd, int offset, int remaining, proto_node *tree)
{
    if (remaining < 1)
        return -1;
    frame_reader r(pd, offset, remaining);
    proto_node *item = proto_tree_add_empty_text(tree, offset, remaining);
    proto_node *address_tree = proto_item_make_subtree(item, ett_cdp_address);
    std::optional<uint8_t> protocol_type = r.u8();
    if (!protocol_type) {
        proto_item_set_label(item, "Truncated address");
        return -1;
    }
    proto_tree_add_text(address_tree,
                        r.last(),
                        1,
                        "Protocol type: %s",
                        packet_value_name_or(*protocol_type, address_protocol_type_names, "Unknown (0x%02x)"));
    std::optional<uint8_t> protocol_length = r.u8();
    if (!protocol_length) {
        proto_item_set_label(item, "Truncated address");
        return -1;
    }
    proto_tree_add_text(address_tree, r.last(), 1, "Protocol length: %u", *protocol_length);
    const uint8_t *protocol = r.bytes(*protocol_length);
    if (!protocol)
        return truncated_address(item, address_tree, r, "Protocol");
    bool is_nlpid = *protocol_type == ADDRESS_NLPID && *protocol_length == 1;
    proto_tree_add_text(address_tree,
                        r.last(),
                        *protocol_length,
                        "Protocol: %s",
                        is_nlpid ? packet_value_name_or(protocol[0], osi_nlpid_names, "Unknown (0x%02x)")
                                 : packet_bytes_text(protocol, *protocol_length));
    std::optional<uint16_t> address_length = r.be16();
    if (!address_length) {
        proto_item_set_label(item, "Truncated address");
        return -1;
    }
    proto_tree_add_text(address_tree, r.last(), 2, "Address length: %u", *address_length);
    const uint8_t *address = r.bytes(*address_length);
    if (!address)
        return truncated_address(item, address_tree, r, "Address");
    bool is_ip = is_nlpid && protocol[0] == NLPID_IP && *address_length == IPV4_ADDRESS_LENGTH;
    const char *name = is_ip ? "IP address" : "Address";
    const char *text = is_ip ? packet_ipv4_text(address) : packet_bytes_text(address, *address_length);
    proto_item_set_label(item, "%s: %s", name, text);
    proto_tree_add_text(address_tree, r.last(), *address_length, "%s: %s", name, text);
    return *protocol_length + *address_length + 4;
}

void cdp_dissect_capabilities(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    if (length < CAPABILITIES_LENGTH)
        return;
    frame_reader r(pd, offset, length);
    std::optional<uint32_t> capabilities = r.be32();
    if (!capabilities) {
        packet_rest_as_data(r, tree);
        return;
    }
    proto_node *item = proto_tree_add_text(tree, offset, length, "Capabilities: 0x%08x", *capabilities);
    proto_node *capabilities_tree = proto_item_make_subtree(item, ett_cdp_capabilities);
    for (const capability_bit &bit : capability_bits)
        proto_tree_add_text(capabilities_tree,
                            offset,
                            CAPABILITIES_LENGTH,
                            "%s",
                            packet_bits_bool_text(*capabilities, bit.mask, 32, bit.set_text, bit.clear_text));
}

// One text item per line of the text at offset; the lines after the first are indented as far as
// the prefix reaches.
void cdp_add_multiline_text(proto_node *tree, const uint8_t *pd, int offset, int length, const char *prefix)
{
    std::string text = tlv_text(pd, offset, length);
    std::string indent(std::min(std::strlen(prefix), MAX_CONTINUATION_INDENT), ' ');
    const char *line_prefix = prefix;
    size_t start = 0;
    do {
        size_t line_feed = text.find('\n', start);
        size_t end = line_feed == std::string::npos ? text.size() : line_feed;
        int covered = static_cast<int>(end - start) + (line_feed == std::string::npos ? 0 : 1);
        proto_tree_add_text(tree,
                            offset + static_cast<int>(start),
                            covered,
                            "%s%.*s",
                            line_prefix,
                            static_cast<int>(end - start),
                            text.data() + start);
        line_prefix = indent.c_str();
        start = end + 1;
    } while (start < text.size());
}

// The Addresses TLV at position, length bytes long.
void dissect_addresses(const uint8_t *pd, int position, int length, proto_node *tlv_tree)
{
    frame_reader value(pd, position + TLV_HEADER_LENGTH, length - TLV_HEADER_LENGTH);
    std::optional<uint32_t> count = length >= ADDRESSES_FIXED_LENGTH ? value.be32() : std::nullopt;
    if (!count) {
        // Too short to hold the number of addresses, or cut short.
        packet_rest_as_data(value, tlv_tree);
        return;
    }
    proto_tree_add_text(tlv_tree, value.last(), 4, "Number of addresses: %u", *count);
    int at = position + ADDRESSES_FIXED_LENGTH;
    int remaining = length - ADDRESSES_FIXED_LENGTH;
    for (uint32_t i = 0; i < *count; i++) {
        int used = cdp_dissect_address(pd, at, remaining, tlv_tree);
        if (used < 0)
            break;
        at += used;
        remaining -= used;
    }
}

// A TLV of a known type whose length covers at least its header; returns where the next one starts.
int dissect_known_tlv(const uint8_t *pd, int position, uint16_t type, uint16_t length, proto_node *tree)
{
    int value = position + TLV_HEADER_LENGTH;
    int value_length = length - TLV_HEADER_LENGTH;
    proto_node *item;
    switch (type) {
    case TLV_DEVICE_ID: {
        std::string text = tlv_text(pd, value, value_length);
        item = proto_tree_add_text(tree, position, length, "Device ID: %s", text.c_str());
        proto_tree_add_text(
            tlv_subtree(item, position, type, length), value, value_length, "Device ID: %s", text.c_str());
        return position + length;
    }
    case TLV_ADDRESSES:
        item = proto_tree_add_text(tree, position, length, "Addresses");
        dissect_addresses(pd, position, length, tlv_subtree(item, position, type, length));
        return position + length;
    case TLV_PORT_ID: {
        // Some senders leave three bytes after the interface name out of the length.
        int port_length = length;
        if (frame_reader(pd, position + length).peek_u8().value_or(0) != 0)
            port_length += PORT_ID_EXTRA_LENGTH;
        std::string text = tlv_text(pd, value, port_length - TLV_HEADER_LENGTH);
        item = proto_tree_add_text(tree, position, port_length, "Port ID: %s", text.c_str());
        proto_tree_add_text(tlv_subtree(item, position, type, length),
                            value,
                            port_length - TLV_HEADER_LENGTH,
                            "Sent through Interface: %s",
                            text.c_str());
        return position + port_length;
    }
    case TLV_CAPABILITIES:
        item = proto_tree_add_text(tree, position, length, "Capabilities");
        cdp_dissect_capabilities(pd, value, value_length, tlv_subtree(item, position, type, length));
        return position + length;
    case TLV_SOFTWARE_VERSION:
        item = proto_tree_add_text(tree, position, length, "Software Version");
        cdp_add_multiline_text(
            tlv_subtree(item, position, type, length), pd, value, value_length, "Software Version: ");
        return position + length;
    case TLV_PLATFORM:
    default: {
        std::string text = tlv_text(pd, value, value_length);
        item = proto_tree_add_text(tree, position, length, "Platform: %s", text.c_str());
        proto_tree_add_text(
            tlv_subtree(item, position, type, length), value, value_length, "Platform: %s", text.c_str());
        return position + length;
    }
    }
}

// The TLVs from position to the captured end; a TLV that cannot be walked over ends them, and what
// is left is shown as data.
void dissect_tlvs(const uint8_t *pd, int position, proto_node *cdp_tree)
{
    while (position < dstate.captured_length) {
        frame_reader header(pd, position, TLV_HEADER_LENGTH);
        std::optional<uint16_t> type = header.peek_be16();
        std::optional<uint16_t> length = header.peek_be16(2);
        if (!length)
            break;
        if (packet_value_name(*type, cdp_tlv_names)) {
            if (*length < TLV_HEADER_LENGTH)
                break;
            position = dissect_known_tlv(pd, position, *type, *length, cdp_tree);
            continue;
        }
        proto_node *item = proto_tree_add_text(cdp_tree,
                                               position,
                                               std::max<int>(*length, TLV_HEADER_LENGTH),
                                               "Type: %s, length: %u",
                                               packet_value_name_or(*type, cdp_tlv_names, "Unknown (0x%04x)"),
                                               *length);
        proto_node *tlv_tree = tlv_subtree(item, position, *type, *length);
        if (*length <= TLV_HEADER_LENGTH) {
            position += TLV_HEADER_LENGTH;
            break;
        }
        proto_tree_add_text(tlv_tree, position + TLV_HEADER_LENGTH, *length - TLV_HEADER_LENGTH, "Data");
        position += *length;
    }
    packet_add_data_item(cdp_tree, position, frame_bytes_left(position));
}

}  // namespace

void dissect_cdp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "CDP");
    packet_column_set_text(fd, COLFMT_INFO, "Cisco Discovery Protocol");
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_cdp, offset, frame_bytes_left(offset));
    proto_node *cdp_tree = proto_item_make_subtree(item, ett_cdp);
    frame_reader header(pd, offset, CDP_HEADER_LENGTH);
    if (!header.has(CDP_HEADER_LENGTH)) {
        packet_rest_as_data(header, cdp_tree);
        return;
    }
    field_add(cdp_tree, hf_cdp_version, header);
    uint8_t ttl = *header.u8();
    proto_tree_add_uint_labelled(cdp_tree, hf_cdp_ttl, header.last(), 1, ttl, "TTL: %u seconds", ttl);
    uint16_t checksum = *header.be16();
    proto_tree_add_uint_labelled(cdp_tree, hf_cdp_flags, header.last(), 2, checksum, "Checksum: 0x%04x", checksum);
    dissect_tlvs(pd, offset + CDP_HEADER_LENGTH, cdp_tree);
}

void register_cdp()
{
    static field_reg fields[] = {
        {&hf_cdp_version, {"Version", "cdp.version", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_cdp_flags, {"Flags", "cdp.flags", FT_UINT8, DISPLAY_HEX}},
        {&hf_cdp_ttl, {"TTL", "cdp.ttl", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_cdp_tlv_type, {"Type", "cdp.tlv.type", FT_UINT16, DISPLAY_HEX, cdp_tlv_names}},
        {&hf_cdp_tlv_length, {"Length", "cdp.tlv.len", FT_UINT16, DISPLAY_DECIMAL}},
    };
    static int *subtrees[] = {&ett_cdp, &ett_cdp_tlv, &ett_cdp_address, &ett_cdp_capabilities};
    proto_cdp = proto_declare_protocol("Cisco Discovery Protocol", "cdp");
    proto_declare_fields(proto_cdp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
