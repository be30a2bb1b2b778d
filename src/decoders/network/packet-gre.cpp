// GRE: the plain and keyed header, the enhanced form PPTP uses, WCCP version 2's redirect header,
// and the hand-off of the encapsulated IPv4 or PPP packet.
#include <optional>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int GRE_BASE_LENGTH = 4;
constexpr int GRE_SRE_HEADER_LENGTH = 4;
constexpr int WCCP_REDIRECT_LENGTH = 4;
constexpr uint8_t IP_PROTO_GRE = 47;

constexpr uint16_t GRE_CHECKSUM = 0x8000;
constexpr uint16_t GRE_ROUTING = 0x4000;
constexpr uint16_t GRE_KEY = 0x2000;
constexpr uint16_t GRE_SEQUENCE = 0x1000;
constexpr uint16_t GRE_STRICT_ROUTE = 0x0800;
constexpr uint16_t GRE_RECURSION = 0x0700;
constexpr uint16_t GRE_ACK = 0x0080;
constexpr uint16_t GRE_ENHANCED_FLAGS = 0x0078;
constexpr uint16_t GRE_FLAGS = 0x00F8;
constexpr uint16_t GRE_VERSION = 0x0007;

constexpr uint16_t GRE_IP = 0x0800;
constexpr uint16_t GRE_PPP = 0x880B;  // the enhanced form of PPTP
constexpr uint16_t GRE_WCCP = 0x883E;

int proto_gre = -1;
int hf_gre_proto = -1;
int ett_gre = 0;
int ett_gre_flags = 0;

const value_name gre_protocol_names[] = {
    {GRE_PPP, "PPP"},
    {GRE_IP, "IP"},
    {GRE_WCCP, "WCCP"},
    {0, nullptr},
};

// The flags-and-version line and its bits.
void gre_dissect_flags(proto_node *gre_tree, uint16_t flags, int offset, bool enhanced)
{
    proto_node *item = proto_tree_add_text(gre_tree, offset, 2, "Flags and version: %#04x", flags);
    proto_node *flags_tree = proto_item_make_subtree(item, ett_gre_flags);
    auto bit = [&](uint16_t mask, const char *set, const char *clear) {
        proto_tree_add_text(flags_tree, offset, 2, "%s", packet_bits_bool_text(flags, mask, 16, set, clear));
    };
    auto number = [&](uint16_t mask, const char *format) {
        proto_tree_add_text(flags_tree, offset, 2, "%s", packet_bits_number_text(flags, mask, 16, format));
    };
    bit(GRE_CHECKSUM, "Checksum", "No checksum");
    bit(GRE_ROUTING, "Routing", "No routing");
    bit(GRE_KEY, "Key", "No key");
    bit(GRE_SEQUENCE, "Sequence number", "No sequence number");
    bit(GRE_STRICT_ROUTE, "Strict source route", "No strict source route");
    number(GRE_RECURSION, "Recursion control: %u");
    if (enhanced) {
        bit(GRE_ACK, "Acknowledgment number", "No acknowledgment number");
        number(GRE_ENHANCED_FLAGS, "Flags: %u");
    } else {
        number(GRE_FLAGS, "Flags: %u");
    }
    number(GRE_VERSION, "Version: %u");
}

// The source route entries from r's offset on, up to the entry with family and length 0. FALSE
// when an entry was cut short by the capture (what was left is then shown as data).
bool source_route(frame_reader &r, proto_node *gre_tree)
{
    for (;;) {
        if (!r.has(GRE_SRE_HEADER_LENGTH)) {
            packet_rest_as_data(r, gre_tree);
            return false;
        }
        // Inside the checked entry header.
        uint16_t family = *r.be16();
        proto_tree_add_text(gre_tree, r.last(), 2, "Address family: %u", family);
        uint8_t sre_offset = *r.u8();
        proto_tree_add_text(gre_tree, r.last(), 1, "SRE offset: %u", sre_offset);
        uint8_t sre_length = *r.u8();
        proto_tree_add_text(gre_tree, r.last(), 1, "SRE length: %u", sre_length);
        if (family == 0 && sre_length == 0)
            return true;
        if (!r.skip(sre_length)) {
            packet_rest_as_data(r, gre_tree);
            return false;
        }
    }
}

void dissect_gre(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    nesting_guard nesting;  // GRE in IP in GRE ...
    if (nesting.too_deep()) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    packet_column_set_text(fd, COLFMT_PROTOCOL, "GRE");
    if (!packet_need_bytes(pd, offset, GRE_BASE_LENGTH, fd, tree))
        return;
    frame_reader r(pd, offset);
    uint16_t flags = *r.be16();  // inside the checked base header
    uint16_t type = *r.peek_be16();
    packet_column_set_format(
        fd, COLFMT_INFO, "Encapsulated %s", packet_value_name_or(type, gre_protocol_names, "0x%04X (unknown)"));
    bool enhanced = type == GRE_PPP;
    // WCCP's redirect header is told from a bare IPv4 header by the version nibble where it starts.
    std::optional<uint8_t> after_base = r.peek_u8(2);
    bool wccp_redirect = type == GRE_WCCP && after_base && *after_base >> 4 != 4;

    int header_length = GRE_BASE_LENGTH;
    if (flags & (GRE_CHECKSUM | GRE_ROUTING))
        header_length += 4;
    if (flags & GRE_KEY)
        header_length += 4;
    if (flags & GRE_SEQUENCE)
        header_length += 4;
    if (enhanced && (flags & GRE_ACK))
        header_length += 4;
    if (wccp_redirect)
        header_length += WCCP_REDIRECT_LENGTH;

    proto_node *gre_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_protocol_labelled(
            tree,
            proto_gre,
            offset,
            header_length,
            "Generic Routing Encapsulation (%s)",
            packet_value_name_or(type, gre_protocol_names, "0x%04X - unknown"));
        gre_tree = proto_item_make_subtree(item, ett_gre);
        gre_dissect_flags(gre_tree, flags, offset, enhanced);
    }
    field_add(gre_tree, hf_gre_proto, r);

    // The optional fields, each shown once read whole: a field cut short ends the decode there.
    auto field16 = [&](const char *name) {
        std::optional<uint16_t> v = r.be16();
        if (v)
            proto_tree_add_text(gre_tree, r.last(), 2, "%s: %u", name, *v);
        return v.has_value();
    };
    auto field32 = [&](const char *name) {
        std::optional<uint32_t> v = r.be32();
        if (v)
            proto_tree_add_text(gre_tree, r.last(), 4, "%s: %u", name, *v);
        return v.has_value();
    };
    bool whole = true;
    if (flags & (GRE_CHECKSUM | GRE_ROUTING))
        whole = field16("Checksum") && field16("Offset");
    if (whole && (flags & GRE_KEY))
        whole = enhanced ? field16("Payload length") && field16("Call ID") : field32("Key");
    if (whole && (flags & GRE_SEQUENCE))
        whole = field32("Sequence number");
    if (whole && enhanced && (flags & GRE_ACK))
        whole = field32("Acknowledgement number");
    if (!whole) {
        packet_rest_as_data(r, gre_tree);
        return;
    }
    if ((flags & GRE_ROUTING) && !source_route(r, gre_tree))
        return;

    int payload = r.offset();
    switch (type) {
    case GRE_IP:
        dissect_ip(pd, payload, fd, tree);
        break;
    case GRE_PPP:
        dissect_ppp(pd, payload, fd, tree);
        break;
    case GRE_WCCP:
        if (wccp_redirect) {
            if (!r.skip(WCCP_REDIRECT_LENGTH)) {
                packet_rest_as_data(r, gre_tree);
                return;
            }
            proto_tree_add_text(gre_tree, payload, WCCP_REDIRECT_LENGTH, "WCCPv2 Data");
            payload = r.offset();
        }
        dissect_ip(pd, payload, fd, tree);
        break;
    default:
        dissect_data(pd, payload, fd, gre_tree);
        break;
    }
}

}  // namespace

void register_gre()
{
    static field_reg fields[] = {
        {&hf_gre_proto,
         {"Protocol Type",
          "gre.proto",
          FT_UINT16,
          DISPLAY_HEX,
          gre_protocol_names,
          0,
          "The protocol that is GRE encapsulated"}},
    };
    static int *subtrees[] = {&ett_gre, &ett_gre_flags};
    proto_gre = proto_declare_protocol("Generic Routing Encapsulation", "gre");
    proto_declare_fields(proto_gre, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_gre()
{
    dispatch_table_add("ip.proto", IP_PROTO_GRE, dissect_gre);
}
