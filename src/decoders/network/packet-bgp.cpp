// BGP-4 on TCP port 179: the messages of a payload found by their marker, their headers, and the
// OPEN, NOTIFICATION and UPDATE bodies (path attributes and multiprotocol routes included).
#include <cstdarg>
#include <cstring>
#include <optional>
#include <string>

#include <glib.h>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr uint32_t BGP_TCP_PORT = 179;
constexpr int BGP_MARKER_LENGTH = 16;
constexpr int BGP_HEADER_LENGTH = 19;
constexpr int BGP_MAX_MESSAGE_LENGTH = 4096;
constexpr int BGP_PREFIX_TEXT_SIZE = 256;

enum {
    BGP_OPEN = 1,
    BGP_UPDATE = 2,
    BGP_NOTIFICATION = 3,
    BGP_KEEPALIVE = 4
};

// Path attribute types and flags.
enum {
    BGP_ATTR_ORIGIN = 1,
    BGP_ATTR_AS_PATH = 2,
    BGP_ATTR_NEXT_HOP = 3,
    BGP_ATTR_MULTI_EXIT_DISC = 4,
    BGP_ATTR_LOCAL_PREF = 5,
    BGP_ATTR_ATOMIC_AGGREGATE = 6,
    BGP_ATTR_AGGREGATOR = 7,
    BGP_ATTR_COMMUNITIES = 8,
    BGP_ATTR_ORIGINATOR_ID = 9,
    BGP_ATTR_CLUSTER_LIST = 10,
    BGP_ATTR_MP_REACH_NLRI = 14,
    BGP_ATTR_MP_UNREACH_NLRI = 15
};
constexpr uint8_t BGP_ATTR_FLAG_OPTIONAL = 0x80;
constexpr uint8_t BGP_ATTR_FLAG_TRANSITIVE = 0x40;
constexpr uint8_t BGP_ATTR_FLAG_PARTIAL = 0x20;
constexpr uint8_t BGP_ATTR_FLAG_EXTENDED_LENGTH = 0x10;

enum {
    AS_SET = 1,
    AS_SEQUENCE = 2,
    AS_CONFED_SEQUENCE = 3,
    AS_CONFED_SET = 4
};

enum {
    AFI_IPV4 = 1,
    AFI_IPV6 = 2
};

int proto_bgp = -1;
int ett_bgp = 0;
int ett_bgp_unfeas = 0;
int ett_bgp_attrs = 0;
int ett_bgp_attr = 0;
int ett_bgp_attr_flags = 0;
int ett_bgp_mp_nhna = 0;
int ett_bgp_mp_reach_nlri = 0;
int ett_bgp_nlri = 0;
int ett_bgp_open = 0;
int ett_bgp_update = 0;
int ett_bgp_notification = 0;
int ett_bgp_as_path = 0;
int ett_bgp_communities = 0;
int ett_bgp_cluster_list = 0;

const value_name bgp_message_type_names[] = {
    {1, "OPEN Message"},
    {2, "UPDATE Message"},
    {3, "NOTIFICATION Message"},
    {4, "KEEPALIVE Message"},
    {0, nullptr},
};

const value_name bgp_error_code_names[] = {
    {1, "Message Header Error"},
    {2, "OPEN Message Error"},
    {3, "UPDATE Message Error"},
    {4, "Hold Timer Expired"},
    {5, "Finite State Machine Error"},
    {6, "Cease"},
    {0, nullptr},
};

const value_name bgp_message_header_error_names[] = {
    {1, "Connection Not Synchronized"},
    {2, "Bad Message Length"},
    {3, "Bad Message Type"},
    {0, nullptr},
};

const value_name bgp_open_message_error_names[] = {
    {1, "Unsupported Version Number"},
    {2, "Bad Peer AS"},
    {3, "Bad BGP Identifier"},
    {4, "Unsupported Optional Parameter"},
    {5, "Authentication Failure"},
    {6, "Unacceptable Hold Time"},
    {0, nullptr},
};

const value_name bgp_update_message_error_names[] = {
    {1, "Malformed Attribute List"},
    {2, "Unrecognized Well-known Attribute"},
    {3, "Missing Well-known Attribute"},
    {4, "Attribute Flags Error"},
    {5, "Attribute Length Error"},
    {6, "Invalid ORIGIN Attribute"},
    {7, "AS Routing Loop"},
    {8, "Invalid NEXT_HOP Attribute"},
    {9, "Optional Attribute Error"},
    {10, "Invalid Network Field"},
    {11, "Malformed AS_PATH"},
    {0, nullptr},
};

// The subcodes of each error code, indexed by the code; codes without a table have a null row.
const value_name *const bgp_error_subcode_tables[] = {
    nullptr,
    bgp_message_header_error_names,
    bgp_open_message_error_names,
    bgp_update_message_error_names,
};

const value_name bgp_attr_type_names[] = {
    {1, "ORIGIN"},
    {2, "AS_PATH"},
    {3, "NEXT_HOP"},
    {4, "MULTI_EXIT_DISC"},
    {5, "LOCAL_PREF"},
    {6, "ATOMIC_AGGREGATE"},
    {7, "AGGREGATOR"},
    {8, "COMMUNITIES"},
    {9, "ORIGINATOR_ID"},
    {10, "CLUSTER_LIST"},
    {14, "MP_REACH_NLRI"},
    {15, "MP_UNREACH_NLRI"},
    {0, nullptr},
};

const value_name bgp_origin_names[] = {
    {0, "IGP"},
    {1, "EGP"},
    {2, "INCOMPLETE"},
    {0, nullptr},
};

const value_name bgp_as_segment_type_names[] = {
    {1, "AS_SET"},
    {2, "AS_SEQUENCE"},
    {3, "AS_CONFED_SEQUENCE"},
    {4, "AS_CONFED_SET"},
    {0, nullptr},
};

const value_name bgp_afi_names[] = {
    {0, "Reserved"},
    {1, "IPv4"},
    {2, "IPv6"},
    {3, "NSAP"},
    {4, "HDLC"},
    {5, "BBN 1822"},
    {6, "802"},
    {7, "E.163"},
    {8, "E.164"},
    {9, "F.69"},
    {10, "X.121"},
    {11, "IPX"},
    {12, "Appletalk"},
    {13, "Decnet IV"},
    {14, "Banyan Vines"},
    {15, "E.164 with NSAP subaddress"},
    {65535, "Reserved"},
    {0, nullptr},
};

const value_name bgp_safi_names[] = {
    {0, "Reserved"},
    {1, "Unicast"},
    {2, "Multicast"},
    {3, "Unicast+Multicast"},
    {0, nullptr},
};

// The well-known communities.
const value_name bgp_community_names[] = {
    {0xFFFFFF01, "NO_EXPORT"},
    {0xFFFFFF02, "NO_ADVERTISE"},
    {0xFFFFFF03, "NO_EXPORT_SUBCONFED"},
    {0, nullptr},
};

const char *byte_unit(uint32_t count)
{
    return count == 1 ? "byte" : "bytes";
}

std::string text_printf(const char *format, ...) ORV_PRINTF(1, 2);
std::string text_printf(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    char *text = g_strdup_vprintf(format, ap);
    va_end(ap);
    std::string result(text);
    g_free(text);
    return result;
}

// The prefix at prefix as "%s/%d", with the address of width bytes written by address_text.
int prefix_text(const uint8_t *prefix, char *buf, size_t size, int width, const char *(*address_text)(const uint8_t *))
{
    if (!frame_bytes_whole(prefix, 1) || prefix[0] > width * 8) {
        g_snprintf(buf, size, "%s", frame_bytes_whole(prefix, 1) ? "" : PACKET_NOT_CAPTURED_TEXT);
        return -1;
    }
    int bits = prefix[0];
    int carried = (bits + 7) / 8;
    if (!frame_bytes_whole(prefix, static_cast<size_t>(1 + carried))) {
        g_snprintf(buf, size, "%s", PACKET_NOT_CAPTURED_TEXT);
        return -1;
    }
    uint8_t address[16] = {};
    std::memcpy(address, prefix + 1, static_cast<size_t>(carried));
    if (bits % 8)
        address[carried - 1] &= static_cast<uint8_t>(0xFF << (8 - bits % 8));
    g_snprintf(buf, size, "%s/%d", address_text(address), bits);
    return 1 + carried;
}

// The AS numbers of one segment, opened, separated and closed by its type (the edit of the end
// touches only this segment's own text, so a segment without numbers leaves what came before it).
void append_segment_text(std::string &text, uint8_t type, const uint8_t *numbers, int count)
{
    bool is_set = type == AS_SET || type == AS_CONFED_SET;
    if (type == AS_SET)
        text += '{';
    else if (type == AS_CONFED_SET)
        text += '[';
    else if (type == AS_CONFED_SEQUENCE)
        text += '(';
    for (int i = 0; i < count; i++) {
        text += std::to_string(read_be16(numbers + 2 * i));
        text += is_set ? ", " : " ";
    }
    if (count == 0)
        return;
    if (is_set)
        text[text.size() - 2] = type == AS_SET ? '}' : ']';
    else if (type == AS_CONFED_SEQUENCE)
        text.back() = ')';
    else
        text.pop_back();
}

// ---- The message bodies

// The prefixes of a section, each labelled (label: text, or the text alone); a prefix whose
// length is beyond the family's or that runs past the section ends the walk, the rest shown as
// raw data.
void show_prefixes(frame_reader &section, proto_node *tree, int afi, const char *label)
{
    while (!section.done()) {
        std::optional<uint8_t> bits = section.peek_u8();
        int width = afi == AFI_IPV6 ? 16 : 4;
        if (*bits > width * 8)
            break;
        const uint8_t *prefix = section.bytes(1 + (*bits + 7) / 8);
        if (!prefix)
            break;
        char text[BGP_PREFIX_TEXT_SIZE];
        int length = afi == AFI_IPV6 ? bgp_prefix_ipv6_text(prefix, text, sizeof text)
                                     : bgp_prefix_ipv4_text(prefix, text, sizeof text);
        if (label)
            proto_tree_add_text(tree, section.last(), length, "%s: %s", label, text);
        else
            proto_tree_add_text(tree, section.last(), length, "%s", text);
    }
    packet_rest_as_data(section, tree);
}

void bgp_dissect_open(const uint8_t *pd, int m, frame_data *, proto_node *tree)
{
    uint16_t length = frame_be16(pd, m + BGP_MARKER_LENGTH);  // the message was captured whole
    frame_reader r(pd, m, length);
    if (!r.skip(BGP_HEADER_LENGTH))
        return;
    if (!field_add_text(tree, r, 1, "Version: %u") || !field_add_text(tree, r, 2, "My AS: %u") ||
        !field_add_text(tree, r, 2, "Hold time: %u")) {
        packet_rest_as_data(r, tree);
        return;
    }
    const uint8_t *identifier = r.bytes(4);
    if (!identifier) {
        packet_rest_as_data(r, tree);
        return;
    }
    proto_tree_add_text(tree, r.last(), 4, "BGP identifier: %s", packet_ipv4_text(identifier));
    std::optional<uint8_t> parameters_length = r.u8();
    if (!parameters_length) {
        packet_rest_as_data(r, tree);
        return;
    }
    proto_tree_add_text(
        tree, r.last(), 1, "Optional parameters length: %u %s", *parameters_length, byte_unit(*parameters_length));
    if (r.left() > 0)
        proto_tree_add_text(tree, r.offset(), r.left(), "Optional parameters");
}

void bgp_dissect_notification(const uint8_t *pd, int m, frame_data *, proto_node *tree)
{
    uint16_t length = frame_be16(pd, m + BGP_MARKER_LENGTH);
    frame_reader r(pd, m, length);
    if (!r.skip(BGP_HEADER_LENGTH))
        return;
    std::optional<uint8_t> code = r.u8();
    if (!code) {
        packet_rest_as_data(r, tree);
        return;
    }
    proto_tree_add_text(
        tree, r.last(), 1, "Error code: %s (%u)", packet_value_name_or(*code, bgp_error_code_names, "Unknown"), *code);
    std::optional<uint8_t> subcode = r.u8();
    if (!subcode) {
        packet_rest_as_data(r, tree);
        return;
    }
    const char *subcode_name;
    if (*code >= 1 && *code < array_length(bgp_error_subcode_tables))
        subcode_name = packet_value_name_or(*subcode, bgp_error_subcode_tables[*code], "Unknown");
    else
        subcode_name = *subcode == 0 ? "Unspecified" : "Unknown";
    proto_tree_add_text(tree, r.last(), 1, "Error subcode: %s (%u)", subcode_name, *subcode);
    if (r.left() > 0)
        proto_tree_add_text(tree, r.offset(), r.left(), "Data");
}

// ---- Path attributes

// One attribute: where it starts, its flags, type, header and value lengths, and its value.
struct bgp_attribute {
    int start;
    uint8_t flags;
    uint8_t type;
    int header_length;
    uint32_t length;
    const uint8_t *value;  // length captured bytes
    int value_offset() const { return start + header_length; }
    int total() const { return header_length + static_cast<int>(length); }
};

std::string dotted_quad_list(const uint8_t *value, uint32_t length)
{
    std::string text;
    for (uint32_t at = 0; at + 4 <= length; at += 4) {
        text += packet_ipv4_text(value + at);
        text += ' ';
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

// The one-line summary of an attribute: its type's name, what its value says, and its size.
std::string attribute_summary(const bgp_attribute &a)
{
    const char *name = packet_value_name_or(a.type, bgp_attr_type_names, "Unknown");
    std::string size = text_printf("(%u %s)", a.total(), byte_unit(a.total()));
    const uint8_t *v = a.value;
    switch (a.type) {
    case BGP_ATTR_ORIGIN:
        if (a.length == 1)
            return text_printf(
                "%s: %s %s", name, packet_value_name_or(v[0], bgp_origin_names, "Unknown"), size.c_str());
        break;
    case BGP_ATTR_AS_PATH:
        return text_printf(
            "%s: %s %s", name, a.length == 0 ? "empty" : bgp_as_path_text(v, a.length).c_str(), size.c_str());
    case BGP_ATTR_NEXT_HOP:
    case BGP_ATTR_ORIGINATOR_ID:
        if (a.length == 4)
            return text_printf("%s: %s %s", name, packet_ipv4_text(v), size.c_str());
        break;
    case BGP_ATTR_MULTI_EXIT_DISC:
    case BGP_ATTR_LOCAL_PREF:
        if (a.length == 4)
            return text_printf("%s: %u %s", name, read_be32(v), size.c_str());
        break;
    case BGP_ATTR_AGGREGATOR:
        if (a.length == 6)
            return text_printf("%s: AS: %u origin: %s %s", name, read_be16(v), packet_ipv4_text(v + 2), size.c_str());
        break;
    case BGP_ATTR_COMMUNITIES:
        if (a.length % 4 == 0)
            return text_printf("%s: %s %s", name, bgp_communities_text(v, a.length).c_str(), size.c_str());
        break;
    case BGP_ATTR_CLUSTER_LIST:
        if (a.length % 4 == 0)
            return text_printf("%s: %s %s", name, dotted_quad_list(v, a.length).c_str(), size.c_str());
        break;
    }
    return text_printf("%s %s", name, size.c_str());
}

void add_attribute_flags(const bgp_attribute &a, proto_node *tree)
{
    std::string text;
    text += (a.flags & BGP_ATTR_FLAG_OPTIONAL) ? "Optional, " : "Well-known, ";
    text += (a.flags & BGP_ATTR_FLAG_TRANSITIVE) ? "Transitive, " : "Non-transitive, ";
    text += (a.flags & BGP_ATTR_FLAG_PARTIAL) ? "Partial, " : "Complete, ";
    if (a.flags & BGP_ATTR_FLAG_EXTENDED_LENGTH)
        text += "Extended Length, ";
    text.resize(text.size() - 2);
    proto_node *item = proto_tree_add_text(tree, a.start, 1, "Flags: 0x%02x (%s)", a.flags, text.c_str());
    proto_node *flags_tree = proto_item_make_subtree(item, ett_bgp_attr_flags);
    struct flag_bit {
        uint8_t mask;
        const char *set;
        const char *clear;
    };
    static const flag_bit bits[] = {
        {BGP_ATTR_FLAG_OPTIONAL, "Optional", "Well-known"},
        {BGP_ATTR_FLAG_TRANSITIVE, "Transitive", "Non-transitive"},
        {BGP_ATTR_FLAG_PARTIAL, "Partial", "Complete"},
        {BGP_ATTR_FLAG_EXTENDED_LENGTH, "Extended length", "Regular length"},
    };
    for (const flag_bit &bit : bits)
        proto_tree_add_text(
            flags_tree, a.start, 1, "%s", packet_bits_bool_text(a.flags, bit.mask, 8, bit.set, bit.clear));
}

// "<what> (invalid): %u %s" over the value of an attribute whose length its type does not allow.
void add_invalid_value(const bgp_attribute &a, proto_node *tree, const char *what)
{
    proto_tree_add_text(
        tree, a.value_offset(), static_cast<int>(a.length), "%s (invalid): %u %s", what, a.length, byte_unit(a.length));
}

void show_as_path(const bgp_attribute &a, const uint8_t *pd, proto_node *tree)
{
    if (a.length == 0)
        return;
    proto_node *item = proto_tree_add_text(
        tree, a.value_offset(), static_cast<int>(a.length), "AS path: %s", bgp_as_path_text(a.value, a.length).c_str());
    proto_node *path_tree = proto_item_make_subtree(item, ett_bgp_as_path);
    frame_reader r(pd, a.value_offset(), static_cast<int>(a.length));
    while (!r.done()) {
        std::optional<uint8_t> type = r.peek_u8(0);
        std::optional<uint8_t> count = r.peek_u8(1);
        if (!count)
            break;
        frame_reader segment = r.sub(2 + 2 * *count);
        if (!segment.fits()) {
            packet_rest_as_data(segment, path_tree);
            return;
        }
        int s = segment.offset();
        const uint8_t *bytes = segment.bytes(2 + 2 * *count);
        proto_node *segment_item = proto_tree_add_text(
            path_tree, s, 2 + 2 * *count, "AS path segment: %s", bgp_as_path_text(bytes, 2 + 2 * *count).c_str());
        proto_node *segment_tree = proto_item_make_subtree(segment_item, ett_bgp_as_path);
        proto_tree_add_text(segment_tree,
                            s,
                            1,
                            "Path segment type: %s (%u)",
                            packet_value_name_or(*type, bgp_as_segment_type_names, "Unknown"),
                            *type);
        proto_tree_add_text(segment_tree, s + 1, 1, "Path segment length: %u %s", *count, *count == 1 ? "AS" : "ASs");
        std::string numbers;
        for (int i = 0; i < *count; i++)
            numbers += (i ? " " : "") + std::to_string(read_be16(bytes + 2 + 2 * i));
        proto_tree_add_text(segment_tree, s + 2, 2 * *count, "Path segment value: %s", numbers.c_str());
    }
    packet_rest_as_data(r, path_tree);
}

void show_communities(const bgp_attribute &a, proto_node *tree)
{
    if (a.length % 4 != 0) {
        add_invalid_value(a, tree, "Communities");
        return;
    }
    proto_node *item = proto_tree_add_text(tree,
                                           a.value_offset(),
                                           static_cast<int>(a.length),
                                           "Communities: %s",
                                           bgp_communities_text(a.value, a.length).c_str());
    proto_node *communities_tree = proto_item_make_subtree(item, ett_bgp_communities);
    for (uint32_t at = 0; at < a.length; at += 4) {
        int q = a.value_offset() + static_cast<int>(at);
        uint32_t community = read_be32(a.value + at);
        uint32_t as = community >> 16;
        if (as != 0 && as != 0xFFFF) {
            proto_node *c = proto_tree_add_text(communities_tree, q, 4, "Community: %u:%u", as, community & 0xFFFF);
            proto_node *c_tree = proto_item_make_subtree(c, ett_bgp_communities);
            proto_tree_add_text(c_tree, q, 2, "Community AS: %u", as);
            proto_tree_add_text(c_tree, q + 2, 2, "Community value: %u", community & 0xFFFF);
        } else if (const char *name = packet_value_name(community, bgp_community_names)) {
            proto_tree_add_text(communities_tree, q, 4, "Community: %s (0x%x)", name, community);
        } else {
            proto_tree_add_text(communities_tree, q, 4, "Community (reserved): 0x%x", community);
        }
    }
}

void show_cluster_list(const bgp_attribute &a, proto_node *tree)
{
    if (a.length % 4 != 0) {
        add_invalid_value(a, tree, "Cluster list");
        return;
    }
    proto_node *item = proto_tree_add_text(tree,
                                           a.value_offset(),
                                           static_cast<int>(a.length),
                                           "Cluster list: %s",
                                           dotted_quad_list(a.value, a.length).c_str());
    proto_node *list_tree = proto_item_make_subtree(item, ett_bgp_cluster_list);
    for (uint32_t at = 0; at < a.length; at += 4)
        proto_tree_add_text(list_tree,
                            a.value_offset() + static_cast<int>(at),
                            4,
                            "Cluster identifier: %s",
                            packet_ipv4_text(a.value + at));
}

// The address family lines every multiprotocol attribute opens with; FALSE (the value shown as
// raw data) when the value is too short for them.
bool add_address_family(frame_reader &r, proto_node *tree, uint16_t *afi)
{
    std::optional<uint16_t> family = r.peek_be16(0);
    std::optional<uint8_t> safi = r.peek_u8(2);
    if (!family || !safi) {
        packet_rest_as_data(r, tree);
        return false;
    }
    *afi = *family;
    proto_tree_add_text(tree,
                        r.offset(),
                        2,
                        "Address family: %s (%u)",
                        packet_value_name_or(*family, bgp_afi_names, "Unknown"),
                        *family);
    const char *safi_name = packet_value_name(*safi, bgp_safi_names);
    if (!safi_name)
        safi_name = *safi >= 128 ? "Vendor specific" : "Unknown";
    proto_tree_add_text(tree, r.offset() + 2, 1, "Subsequent address family identifier: %s (%u)", safi_name, *safi);
    r.skip(3);
    return true;
}

bool is_ip_family(uint16_t afi)
{
    return afi == AFI_IPV4 || afi == AFI_IPV6;
}

// The prefixes of a multiprotocol attribute; those of families other than IPv4 and IPv6 are not
// decoded and show as raw data.
void show_mp_prefixes(frame_reader &r, proto_node *tree, uint16_t afi, const char *label)
{
    if (is_ip_family(afi))
        show_prefixes(r, tree, afi, label);
    else
        packet_rest_as_data(r, tree);
}

void show_mp_reach(const bgp_attribute &a, const uint8_t *pd, proto_node *tree)
{
    frame_reader r(pd, a.value_offset(), static_cast<int>(a.length));
    uint16_t afi;
    if (!add_address_family(r, tree, &afi))
        return;
    std::optional<uint8_t> next_hop_length = r.u8();
    if (!next_hop_length) {
        packet_rest_as_data(r, tree);
        return;
    }
    proto_node *next_hop_item = proto_tree_add_text(
        tree, r.last(), 1, "Next hop network address (%d %s)", *next_hop_length, byte_unit(*next_hop_length));
    frame_reader next_hops = r.sub(*next_hop_length);
    if (!next_hops.fits()) {
        packet_rest_as_data(next_hops, tree);
        return;
    }
    if (is_ip_family(afi)) {
        proto_node *hops_tree = proto_item_make_subtree(next_hop_item, ett_bgp_mp_nhna);
        int width = afi == AFI_IPV6 ? 16 : 4;
        while (const uint8_t *hop = next_hops.bytes(width))
            proto_tree_add_text(hops_tree,
                                next_hops.last(),
                                width,
                                "Next hop: %s",
                                afi == AFI_IPV6 ? packet_ipv6_text(hop) : packet_ipv4_text(hop));
        packet_rest_as_data(next_hops, hops_tree);
    } else {
        packet_rest_as_data(next_hops, tree);
    }

    std::optional<uint8_t> snpa_count = r.u8();
    if (!snpa_count) {
        packet_rest_as_data(r, tree);
        return;
    }
    proto_node *snpa_item = proto_tree_add_text(tree, r.last(), 1, "Subnetwork points of attachment: %u", *snpa_count);
    if (*snpa_count) {
        proto_node *snpa_tree = proto_item_make_subtree(snpa_item, ett_bgp_mp_nhna);
        for (int i = 0; i < *snpa_count; i++) {
            std::optional<uint8_t> snpa_length = r.u8();
            if (!snpa_length) {
                packet_rest_as_data(r, snpa_tree);
                return;
            }
            proto_tree_add_text(snpa_tree, r.last(), 1, "SNPA length: %u", *snpa_length);
            if (!r.skip(*snpa_length)) {
                packet_rest_as_data(r, snpa_tree);
                return;
            }
            proto_tree_add_text(
                snpa_tree, r.last(), *snpa_length, "SNPA (%u %s)", *snpa_length, byte_unit(*snpa_length));
        }
    }

    int rest = r.left();
    proto_node *nlri_item = proto_tree_add_text(
        tree, r.offset(), rest, "Network layer reachability information (%d %s)", rest, byte_unit(rest));
    if (rest > 0)
        show_mp_prefixes(r,
                         proto_item_make_subtree(nlri_item, ett_bgp_mp_reach_nlri),
                         afi,
                         "Network layer reachability information");
}

void show_mp_unreach(const bgp_attribute &a, const uint8_t *pd, proto_node *tree)
{
    frame_reader r(pd, a.value_offset(), static_cast<int>(a.length));
    uint16_t afi;
    if (!add_address_family(r, tree, &afi))
        return;
    int rest = r.left();
    proto_node *item = proto_tree_add_text(tree, r.offset(), rest, "Withdrawn routes (%d %s)", rest, byte_unit(rest));
    if (rest > 0)
        show_mp_prefixes(r, proto_item_make_subtree(item, ett_bgp_mp_reach_nlri), afi, "Withdrawn route");
}

// The value of an attribute, by its type, in the attribute's subtree.
void show_attribute_value(const bgp_attribute &a, const uint8_t *pd, proto_node *tree)
{
    int v = a.value_offset();
    switch (a.type) {
    case BGP_ATTR_ORIGIN:
        if (a.length == 1)
            proto_tree_add_text(tree,
                                v,
                                1,
                                "Origin: %s (%u)",
                                packet_value_name_or(a.value[0], bgp_origin_names, "Unknown"),
                                a.value[0]);
        else
            add_invalid_value(a, tree, "Origin");
        break;
    case BGP_ATTR_AS_PATH:
        show_as_path(a, pd, tree);
        break;
    case BGP_ATTR_NEXT_HOP:
        if (a.length == 4)
            proto_tree_add_text(tree, v, 4, "Next hop: %s", packet_ipv4_text(a.value));
        else
            add_invalid_value(a, tree, "Next hop");
        break;
    case BGP_ATTR_MULTI_EXIT_DISC:
        if (a.length == 4)
            proto_tree_add_text(tree, v, 4, "Multiple exit discriminator: %u", read_be32(a.value));
        else
            add_invalid_value(a, tree, "Multiple exit discriminator");
        break;
    case BGP_ATTR_LOCAL_PREF:
        if (a.length == 4)
            proto_tree_add_text(tree, v, 4, "Local preference: %u", read_be32(a.value));
        else
            add_invalid_value(a, tree, "Local preference");
        break;
    case BGP_ATTR_ATOMIC_AGGREGATE:
        if (a.length != 0)
            add_invalid_value(a, tree, "Atomic aggregate");
        break;
    case BGP_ATTR_AGGREGATOR:
        if (a.length == 6) {
            proto_tree_add_text(tree, v, 2, "Aggregator AS: %u", read_be16(a.value));
            proto_tree_add_text(tree, v + 2, 4, "Aggregator origin: %s", packet_ipv4_text(a.value + 2));
        } else {
            add_invalid_value(a, tree, "Aggregator");
        }
        break;
    case BGP_ATTR_COMMUNITIES:
        show_communities(a, tree);
        break;
    case BGP_ATTR_ORIGINATOR_ID:
        if (a.length == 4)
            proto_tree_add_text(tree, v, 4, "Originator identifier: %s", packet_ipv4_text(a.value));
        else
            add_invalid_value(a, tree, "Originator identifier");
        break;
    case BGP_ATTR_CLUSTER_LIST:
        show_cluster_list(a, tree);
        break;
    case BGP_ATTR_MP_REACH_NLRI:
        show_mp_reach(a, pd, tree);
        break;
    case BGP_ATTR_MP_UNREACH_NLRI:
        show_mp_unreach(a, pd, tree);
        break;
    default:
        proto_tree_add_text(tree, v, static_cast<int>(a.length), "Unknown (%u %s)", a.length, byte_unit(a.length));
        break;
    }
}

// The attributes of an UPDATE's attribute area; an attribute whose header or value runs past the
// area ends the walk, the rest of the area shown as raw data.
void show_attributes(frame_reader &area, const uint8_t *pd, proto_node *tree)
{
    while (area.left() >= 3) {
        uint8_t flags = *area.peek_u8(0);
        uint8_t type = *area.peek_u8(1);
        bool extended = (flags & BGP_ATTR_FLAG_EXTENDED_LENGTH) != 0;
        std::optional<uint32_t> length;
        if (!extended)
            length = *area.peek_u8(2);
        else if (std::optional<uint16_t> word = area.peek_be16(2))
            length = *word;
        if (!length)
            break;
        int header_length = extended ? 4 : 3;
        int start = area.offset();
        frame_reader attribute = area.sub(header_length + static_cast<int>(*length));
        if (!attribute.fits()) {
            packet_rest_as_data(attribute, tree);
            return;
        }
        const uint8_t *bytes = attribute.bytes(header_length + static_cast<int>(*length));
        if (!bytes) {
            packet_rest_as_data(attribute, tree);
            return;
        }
        bgp_attribute a = {start, flags, type, header_length, *length, bytes + header_length};
        proto_node *item = proto_tree_add_text(tree, start, a.total(), "%s", attribute_summary(a).c_str());
        proto_node *attribute_tree = proto_item_make_subtree(item, ett_bgp_attr);
        add_attribute_flags(a, attribute_tree);
        proto_tree_add_text(attribute_tree,
                            start + 1,
                            1,
                            "Type code: %s (%u)",
                            packet_value_name_or(type, bgp_attr_type_names, "Unknown"),
                            type);
        proto_tree_add_text(attribute_tree, start + 2, header_length - 2, "Length: %u %s", *length, byte_unit(*length));
        show_attribute_value(a, pd, attribute_tree);
    }
    packet_rest_as_data(area, tree);
}

// A 2-byte section length of an UPDATE, "<label>: %u %s"; empty (the rest shown as raw data)
// when the message is too short for it.
std::optional<uint16_t> add_section_length(frame_reader &r, proto_node *tree, const char *label)
{
    std::optional<uint16_t> length = r.be16();
    if (!length) {
        packet_rest_as_data(r, tree);
        return std::nullopt;
    }
    proto_tree_add_text(tree, r.last(), 2, "%s: %u %s", label, *length, byte_unit(*length));
    return length;
}

void bgp_dissect_update(const uint8_t *pd, int m, frame_data *, proto_node *tree)
{
    uint16_t message_length = frame_be16(pd, m + BGP_MARKER_LENGTH);
    frame_reader r(pd, m, message_length);
    if (!r.skip(BGP_HEADER_LENGTH))
        return;

    std::optional<uint16_t> withdrawn_length = add_section_length(r, tree, "Unfeasible routes length");
    if (!withdrawn_length)
        return;
    if (*withdrawn_length > 0) {
        // A section that claims more than the message holds is not walked.
        frame_reader withdrawn = r.sub(*withdrawn_length);
        if (!withdrawn.fits()) {
            packet_rest_as_data(withdrawn, tree);
            return;
        }
        proto_node *item = proto_tree_add_text(tree, withdrawn.offset(), *withdrawn_length, "Withdrawn routes:");
        show_prefixes(withdrawn, proto_item_make_subtree(item, ett_bgp_unfeas), AFI_IPV4, nullptr);
    }

    std::optional<uint16_t> attributes_length = add_section_length(r, tree, "Total path attribute length");
    if (!attributes_length)
        return;
    if (*attributes_length == 0) {
        // Routes need attributes: anything after an empty attribute area is not read as routes.
        packet_rest_as_data(r, tree);
        return;
    }
    frame_reader attributes = r.sub(*attributes_length);
    if (!attributes.fits()) {
        packet_rest_as_data(attributes, tree);
        return;
    }
    proto_node *attributes_item = proto_tree_add_text(tree, attributes.offset(), *attributes_length, "Path attributes");
    show_attributes(attributes, pd, proto_item_make_subtree(attributes_item, ett_bgp_attrs));

    int nlri_length = r.left();
    if (nlri_length > 0) {
        proto_node *item = proto_tree_add_text(tree,
                                               r.offset(),
                                               nlri_length,
                                               "Network layer reachability information: %d %s",
                                               nlri_length,
                                               byte_unit(nlri_length));
        show_prefixes(r, proto_item_make_subtree(item, ett_bgp_nlri), AFI_IPV4, nullptr);
    }
}

// ---- Messages

// Where the next message of the payload starts, at or after p: the first 16 bytes of 0xFF; -1
// when no whole marker is left.
int find_marker(const uint8_t *payload, int size, int p)
{
    while (p < size) {
        const void *ff = std::memchr(payload + p, 0xFF, static_cast<size_t>(size - p));
        if (!ff)
            return -1;
        p = static_cast<int>(static_cast<const uint8_t *>(ff) - payload);
        if (p + BGP_MARKER_LENGTH > size)
            return -1;
        int run = 1;
        while (run < BGP_MARKER_LENGTH && payload[p + run] == 0xFF)
            run++;
        if (run == BGP_MARKER_LENGTH)
            return p;
        p++;
    }
    return -1;
}

// The message at p: its length and type, FALSE when its header was not captured whole.
bool read_header(const uint8_t *payload, int size, int p, uint16_t *length, uint8_t *type)
{
    if (p + BGP_HEADER_LENGTH > size)
        return false;
    *length = read_be16(payload + p + BGP_MARKER_LENGTH);
    *type = payload[p + BGP_MARKER_LENGTH + 2];
    return true;
}

// Where the scan goes on after a message: by its length, or by one byte when that is 0.
int after_message(int p, uint16_t length)
{
    return p + (length ? length : 1);
}

void dissect_bgp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    int size = frame_bytes_left(offset);
    const uint8_t *payload = frame_ptr(pd, offset, size);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "BGP");
    uint16_t length;
    uint8_t type;
    if (payload && packet_column_wanted(fd, COLFMT_INFO)) {
        bool first = true;
        for (int p = find_marker(payload, size, 0); p >= 0 && read_header(payload, size, p, &length, &type);
             p = find_marker(payload, size, after_message(p, length))) {
            const char *name = packet_value_name_or(type, bgp_message_type_names, "Unknown Message");
            if (first)
                packet_column_set_text(fd, COLFMT_INFO, name);
            else
                packet_column_append_format(fd, COLFMT_INFO, ", %s", name);
            first = false;
        }
    }
    if (!tree)
        return;

    proto_node *bgp_item = proto_tree_add_item(tree, proto_bgp, offset, size);
    proto_node *bgp_tree = proto_item_make_subtree(bgp_item, ett_bgp);
    if (!payload)
        return;
    for (int p = find_marker(payload, size, 0); p >= 0; p = find_marker(payload, size, after_message(p, length))) {
        int m = offset + p;
        // A marker too near the end for the length and type: the rest is not a message we can read.
        if (!read_header(payload, size, p, &length, &type)) {
            packet_add_data_item(bgp_tree, m, size - p);
            return;
        }
        const char *name = packet_value_name_or(type, bgp_message_type_names, "Unknown Message");
        bool whole = p + length <= size;
        proto_node *item = whole ? proto_tree_add_text(bgp_tree, m, length, "%s", name)
                                 : proto_tree_add_text(bgp_tree, m, size - p, "%s (truncated)", name);
        int subtree = type == BGP_OPEN           ? ett_bgp_open
                      : type == BGP_UPDATE       ? ett_bgp_update
                      : type == BGP_NOTIFICATION ? ett_bgp_notification
                                                 : ett_bgp;
        proto_node *message_tree = proto_item_make_subtree(item, subtree);
        proto_tree_add_text(message_tree, m, BGP_MARKER_LENGTH, "Marker: 16 bytes");
        bool valid = length >= BGP_HEADER_LENGTH && length <= BGP_MAX_MESSAGE_LENGTH;
        proto_tree_add_text(message_tree,
                            m + BGP_MARKER_LENGTH,
                            2,
                            valid ? "Length: %u %s" : "Length (invalid): %u %s",
                            length,
                            byte_unit(length));
        proto_tree_add_text(message_tree, m + BGP_MARKER_LENGTH + 2, 1, "Type: %s (%u)", name, type);
        if (!whole)
            return;
        if (type == BGP_OPEN)
            bgp_dissect_open(pd, m, fd, message_tree);
        else if (type == BGP_UPDATE)
            bgp_dissect_update(pd, m, fd, message_tree);
        else if (type == BGP_NOTIFICATION)
            bgp_dissect_notification(pd, m, fd, message_tree);
        else if (length > BGP_HEADER_LENGTH)
            // KEEPALIVE and unknown types have no body to decode.
            packet_add_data_item(message_tree, m + BGP_HEADER_LENGTH, length - BGP_HEADER_LENGTH);
    }
}

}  // namespace

int bgp_prefix_ipv4_text(const uint8_t *prefix, char *buf, size_t size)
{
    return prefix_text(prefix, buf, size, 4, packet_ipv4_text);
}

int bgp_prefix_ipv6_text(const uint8_t *prefix, char *buf, size_t size)
{
    return prefix_text(prefix, buf, size, 16, packet_ipv6_text);
}

std::string bgp_as_path_text(const uint8_t *value, int length)
{
    std::string text;
    int at = 0;
    while (at + 2 <= length) {
        int count = value[at + 1];
        if (at + 2 + 2 * count > length)
            break;
        append_segment_text(text, value[at], value + at + 2, count);
        at += 2 + 2 * count;
    }
    return text;
}

std::string bgp_communities_text(const uint8_t *value, int length)
{
    std::string text;
    for (int at = 0; at + 4 <= length; at += 4) {
        uint32_t community = read_be32(value + at);
        if (const char *name = packet_value_name(community, bgp_community_names))
            text += name;
        else
            text += std::to_string(community >> 16) + ":" + std::to_string(community & 0xFFFF);
        text += ' ';
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

void register_bgp()
{
    static int *subtrees[] = {
        &ett_bgp,
        &ett_bgp_unfeas,
        &ett_bgp_attrs,
        &ett_bgp_attr,
        &ett_bgp_attr_flags,
        &ett_bgp_mp_nhna,
        &ett_bgp_mp_reach_nlri,
        &ett_bgp_nlri,
        &ett_bgp_open,
        &ett_bgp_update,
        &ett_bgp_notification,
        &ett_bgp_as_path,
        &ett_bgp_communities,
        &ett_bgp_cluster_list,
    };
    proto_bgp = proto_declare_protocol("Border Gateway Protocol", "bgp");
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_bgp()
{
    dispatch_table_add("tcp.port", BGP_TCP_PORT, dissect_bgp);
}
