// OSPF version 2: the common header with its authentication, the five packet types, LSA headers and
// bodies, and the traffic-engineering TLVs of opaque LSAs.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"
#include "text-format.h"

namespace {

constexpr int OSPF_HEADER_LENGTH = 24;
constexpr int OSPF_LSA_HEADER_LENGTH = 20;
constexpr int OSPF_LS_REQUEST_LENGTH = 12;
constexpr int OSPF_ROUTER_LINK_LENGTH = 12;
constexpr int OSPF_DIGEST_ITEM_LENGTH = 16;
constexpr int OSPF_AUTH_TEXT_LENGTH = 8;

enum {
    OSPF_HELLO = 1,
    OSPF_DB_DESC = 2,
    OSPF_LS_REQ = 3,
    OSPF_LS_UPD = 4,
    OSPF_LS_ACK = 5
};

enum {
    OSPF_LSTYPE_ROUTER = 1,
    OSPF_LSTYPE_NETWORK = 2,
    OSPF_LSTYPE_SUMMARY = 3,
    OSPF_LSTYPE_ASBR = 4,
    OSPF_LSTYPE_ASEXT = 5,
    OSPF_LSTYPE_OP_LINKLOCAL = 9,
    OSPF_LSTYPE_OP_AREALOCAL = 10,
    OSPF_LSTYPE_OP_ASWIDE = 11
};

constexpr uint8_t OSPF_OPAQUE_TE = 1;
constexpr uint16_t OSPF_TLV_ROUTER_ADDRESS = 1;
constexpr uint16_t OSPF_TLV_LINK = 2;

int proto_ospf = -1;
int ett_ospf = 0;
int ett_ospf_hdr = 0;
int ett_ospf_hello = 0;
int ett_ospf_desc = 0;
int ett_ospf_lsr = 0;
int ett_ospf_lsa = 0;
int ett_ospf_lsa_upd = 0;
int ett_ospf_lsa_mpls = 0;
int ett_ospf_lsa_mpls_router = 0;
int ett_ospf_lsa_mpls_link = 0;
int ett_ospf_lsa_mpls_link_stlv = 0;

const value_name ospf_packet_type_names[] = {
    {OSPF_HELLO, "Hello Packet"},
    {OSPF_DB_DESC, "DB Descr."},
    {OSPF_LS_REQ, "LS Request"},
    {OSPF_LS_UPD, "LS Update"},
    {OSPF_LS_ACK, "LS Acknowledge"},
    {0, nullptr},
};

const value_name ospf_lsa_type_names[] = {
    {OSPF_LSTYPE_ROUTER, "Router LSA"},
    {OSPF_LSTYPE_NETWORK, "Network LSA"},
    {OSPF_LSTYPE_SUMMARY, "Summary LSA"},
    {OSPF_LSTYPE_ASBR, "ASBR LSA"},
    {OSPF_LSTYPE_ASEXT, "AS-external-LSA"},
    {OSPF_LSTYPE_OP_LINKLOCAL, "Opaque LSA, Link-local scope"},
    {OSPF_LSTYPE_OP_AREALOCAL, "Opaque LSA, Area-local scope"},
    {OSPF_LSTYPE_OP_ASWIDE, "Opaque LSA, AS-wide scope"},
    {0, nullptr},
};

// The LS types of a request entry, as its "LS Type" item names them.
const value_name ospf_ls_request_type_names[] = {
    {OSPF_LSTYPE_ROUTER, "Router-LSA"},
    {OSPF_LSTYPE_NETWORK, "Network-LSA"},
    {OSPF_LSTYPE_SUMMARY, "Summary-LSA (IP network)"},
    {OSPF_LSTYPE_ASBR, "Summary-LSA (ASBR)"},
    {OSPF_LSTYPE_ASEXT, "AS-External-LSA (ASBR)"},
    {0, nullptr},
};

// Router LSA links: what the type means, and what the link ID then is.
const value_name ospf_link_type_names[] = {
    {1, "Point-to-point connection to another router"},
    {2, "Connection to a transit network"},
    {3, "Connection to a stub network"},
    {4, "Virtual link"},
    {0, nullptr},
};

const value_name ospf_link_id_labels[] = {
    {1, "Neighboring router's Router ID"},
    {2, "IP address of Designated Router"},
    {3, "IP network/subnet number"},
    {4, "Neighboring router's Router ID"},
    {0, nullptr},
};

const value_name ospf_te_subtlv_names[] = {
    {1, "Link Type"},
    {2, "Link ID"},
    {3, "Local Interface IP Address"},
    {4, "Remote Interface IP Address"},
    {5, "Traffic Engineering Metric"},
    {6, "Maximum Bandwidth"},
    {7, "Maximum Reservable Bandwidth"},
    {8, "Unreserved Bandwidth"},
    {9, "Resource Class/Color"},
    {0, nullptr},
};

// The text of an options or flags byte: the pieces of its set bits, in the table's order.
struct bit_piece {
    uint8_t mask;
    const char *text;
};

const bit_piece hello_option_pieces[] = {
    {0x02, "E"},
    {0x04, "/MC"},
    {0x08, "/NP"},
    {0x10, "/EA"},
    {0x20, "/DC"},
};

const bit_piece dd_option_pieces[] = {
    {0x02, "_E_"},
    {0x04, "_MC_"},
    {0x08, "_NP_"},
    {0x10, "_EA_"},
    {0x20, "_DC_"},
};

// 0x01 is the master/slave bit.
const bit_piece dd_flag_pieces[] = {
    {0x01, "_MS_"},
    {0x02, "_M_"},
    {0x04, "_I_"},
};

template <size_t N>
std::string bit_pieces_text(uint8_t value, const bit_piece (&pieces)[N])
{
    std::string text;
    for (const bit_piece &piece : pieces)
        if (value & piece.mask)
            text += piece.text;
    return text;
}

// "<name>: %u (<pieces>)" over the next byte; FALSE when it was not captured.
template <size_t N>
bool add_bits_item(proto_node *tree, frame_reader &r, const char *name, const bit_piece (&pieces)[N])
{
    std::optional<uint8_t> value = r.u8();
    if (value)
        proto_tree_add_text(tree, r.last(), 1, "%s: %u (%s)", name, *value, bit_pieces_text(*value, pieces).c_str());
    return value.has_value();
}

// "<name>: <dotted quad><suffix>" over the next 4 bytes; FALSE when they were not captured.
bool add_ipv4_item(proto_node *tree, frame_reader &r, const char *name, const char *suffix = "")
{
    const uint8_t *address = r.bytes(4);
    if (!address)
        return false;
    proto_tree_add_text(tree, r.last(), 4, "%s: %s%s", name, packet_ipv4_text(address), suffix);
    return true;
}

bool ospf_is_opaque_type(uint8_t ls_type)
{
    return ls_type == OSPF_LSTYPE_OP_LINKLOCAL || ls_type == OSPF_LSTYPE_OP_AREALOCAL ||
           ls_type == OSPF_LSTYPE_OP_ASWIDE;
}

// ---- The header ----

// The authentication items by type, from the header's offset 14 on; the digest of cryptographic
// authentication follows the packet, at offset + packet length, and is shown only as far as it was
// captured.
void add_authentication(const uint8_t *pd, int offset, int packet_length, frame_reader &r, proto_node *tree)
{
    uint16_t auth_type = *r.be16();
    int type_at = r.last();
    switch (auth_type) {
    case 0:
        proto_tree_add_text(tree, type_at, 2, "Auth Type: none");
        proto_tree_add_text(tree, r.offset(), 8, "Auth Data (none)");
        break;
    case 1: {
        const char *text = reinterpret_cast<const char *>(r.bytes(OSPF_AUTH_TEXT_LENGTH));
        proto_tree_add_text(tree, type_at, 2, "Auth Type: simple");
        proto_tree_add_text(tree,
                            r.last(),
                            OSPF_AUTH_TEXT_LENGTH,
                            "Auth Data: %.*s",
                            static_cast<int>(strnlen(text, OSPF_AUTH_TEXT_LENGTH)),
                            text);
        break;
    }
    case 2: {
        proto_tree_add_text(tree, type_at, 2, "Auth Type: crypt");
        r.skip(2);
        field_add_text(tree, r, 1, "Auth Key ID: %u");
        uint8_t data_length = field_add_text(tree, r, 1, "Auth Data Length: %u").value;
        field_add_text(tree, r, 4, "Auth Crypto Sequence Number: 0x%x");
        if (packet_length < OSPF_HEADER_LENGTH)
            break;  // the packet's end, and so the digest's place, is not known
        frame_reader digest(pd, offset + packet_length, OSPF_DIGEST_ITEM_LENGTH);
        int shown = std::min<int>(data_length, OSPF_DIGEST_ITEM_LENGTH);
        const uint8_t *bytes = digest.rest().bytes(shown);
        if (!bytes) {
            packet_rest_as_data(digest, tree);
            break;
        }
        std::string text;
        for (int i = 0; i < shown; i++) {
            char hex[3];
            text_format(hex, sizeof hex, "%02x", bytes[i]);
            text += hex;
        }
        proto_tree_add_text(tree, digest.offset(), digest.left(), "Auth Data: %s", text.c_str());
        break;
    }
    default:
        proto_tree_add_text(tree, type_at, 2, "Auth Type (unknown)");
        proto_tree_add_text(tree, r.offset(), 8, "Auth Data (unknown)");
        break;
    }
}

// The header, which the caller found captured whole: every read of it succeeds.
void add_header(const uint8_t *pd, int offset, uint16_t packet_length, proto_node *tree)
{
    frame_reader r(pd, offset, OSPF_HEADER_LENGTH);
    proto_node *item = proto_tree_add_text(tree, offset, OSPF_HEADER_LENGTH, "OSPF Header");
    proto_node *header_tree = proto_item_make_subtree(item, ett_ospf_hdr);
    field_add_text(header_tree, r, 1, "OSPF Version: %u");
    uint8_t type = *r.u8();
    proto_tree_add_text(header_tree,
                        r.last(),
                        1,
                        "OSPF Packet Type: %u (%s)",
                        type,
                        packet_value_name_or(type, ospf_packet_type_names, "Unknown"));
    field_add_text(header_tree, r, 2, "Packet Length: %u");
    add_ipv4_item(header_tree, r, "Source OSPF Router ID");
    if (r.peek_be32() == 0u) {
        r.skip(4);
        proto_tree_add_text(header_tree, r.last(), 4, "Area ID: Backbone");
    } else {
        add_ipv4_item(header_tree, r, "Area ID");
    }
    field_add_text(header_tree, r, 2, "Packet Checksum: 0x%x");
    add_authentication(pd, offset, packet_length, r, header_tree);
}

// ---- LSAs ----

// One element of the traffic-engineering TLVs (a TLV or a Link sub-TLV): 2 bytes of type, 2 of the
// value's length, the value.
struct te_element {
    uint16_t type;
    uint16_t length;
    int start;
    frame_reader value;
};

// The next element of list, moving past it. An element cut short or running past the list is shown
// as raw data, and the walk ends there.
std::optional<te_element> next_te_element(frame_reader &list, proto_node *tree)
{
    std::optional<uint16_t> type = list.peek_be16(0);
    std::optional<uint16_t> length = list.peek_be16(2);
    if (!type || !length) {
        packet_rest_as_data(list, tree);
        return std::nullopt;
    }
    int start = list.offset();
    frame_reader element = list.sub(4 + *length);
    if (!element.fits()) {
        packet_rest_as_data(element, tree);
        return std::nullopt;
    }
    element.skip(4);
    return te_element{*type, *length, start, element};
}

// The text of a Link sub-TLV's value (types 1 to 7 and 9) and its width; false when the value is
// not all there.
bool subtlv_value_text(uint16_t type, frame_reader value, char *text, size_t size, int *width)
{
    if (type == 1) {
        std::optional<uint8_t> number = value.u8();
        if (number)
            text_format(text, size, "%u", *number);
        *width = 1;
        return number.has_value();
    }
    *width = 4;
    const uint8_t *bytes = value.bytes(4);
    if (!bytes)
        return false;
    uint32_t word = read_be32(bytes);
    switch (type) {
    case 2:
        text_format(text, size, "%s (%x)", packet_ipv4_text(bytes), word);
        break;
    case 3:
    case 4:
        text_format(text, size, "%s", packet_ipv4_text(bytes));
        break;
    case 6:
    case 7:
        text_format(text, size, "%d", ospf_float_to_int(word));
        break;
    default:
        text_format(text, size, "%u", word);
        break;
    }
    return true;
}

void add_link_subtlv(te_element &stlv, proto_node *tree)
{
    const char *name = packet_value_name(stlv.type, ospf_te_subtlv_names);
    if (!name) {
        proto_tree_add_text(tree, stlv.start, stlv.length + 4, "Unknown Link sub-TLV: %u", stlv.type);
        return;
    }
    proto_node *item = proto_tree_add_text(tree, stlv.start, stlv.length + 4, "%s", name);
    proto_node *sub = proto_item_make_subtree(item, ett_ospf_lsa_mpls_link_stlv);
    proto_tree_add_text(sub, stlv.start, 2, "TLV Type: %u: %s", stlv.type, name);
    proto_tree_add_text(sub, stlv.start + 2, 2, "TLV Length: %u", stlv.length);
    frame_reader &value = stlv.value;
    bool whole = true;
    if (stlv.type == 8) {
        for (int priority = 0; priority < 8 && whole; priority++) {
            std::optional<uint32_t> word = value.be32();
            whole = word.has_value();
            if (whole)
                proto_tree_add_text(sub, value.last(), 4, "Pri %d: %d", priority, ospf_float_to_int(*word));
        }
    } else {
        // The sub-TLV's item and its value item show the same text.
        char text[64];
        int width;
        whole = subtlv_value_text(stlv.type, value, text, sizeof text, &width);
        if (whole) {
            proto_item_set_label(item, "%s: %s", name, text);
            proto_tree_add_text(sub, value.offset(), width, "%s: %s", name, text);
        }
    }
    if (!whole)
        packet_rest_as_data(value, sub);
}

// The sub-TLVs of a Link TLV's value; each value is padded to a multiple of 4 bytes.
void add_link_subtlvs(frame_reader &value, proto_node *tree)
{
    while (!value.done()) {
        std::optional<te_element> stlv = next_te_element(value, tree);
        if (!stlv)
            return;
        add_link_subtlv(*stlv, tree);
        value.skip(std::min((4 - stlv->length % 4) % 4, value.left()));
    }
}

// The traffic-engineering LSA's TLVs, which fill the LSA body.
void ospf_dissect_te_lsa(frame_reader &body, int lsa_length, proto_node *tree)
{
    int b = body.offset();
    proto_node *item = proto_tree_add_text(
        tree, b, lsa_length - OSPF_LSA_HEADER_LENGTH, "MPLS Traffic Engineering LSA");
    proto_node *te_tree = proto_item_make_subtree(item, ett_ospf_lsa_mpls);
    while (!body.done()) {
        std::optional<te_element> tlv = next_te_element(body, te_tree);
        if (!tlv)
            return;
        int p = tlv->start;
        uint16_t n = tlv->length;
        frame_reader &value = tlv->value;
        bool router_address = tlv->type == OSPF_TLV_ROUTER_ADDRESS;
        bool link = tlv->type == OSPF_TLV_LINK;
        proto_node *tlv_item;
        if (router_address)
            tlv_item = proto_tree_add_text(
                te_tree, p, n + 4, "Router Address: %s", packet_ipv4_text(value.rest().bytes(4)));
        else if (link)
            tlv_item = proto_tree_add_text(te_tree, p, n + 4, "Link Information");
        else
            tlv_item = proto_tree_add_text(te_tree, p, n + 4, "Unknown LSA: %u", tlv->type);
        // Unknown TLVs share the Link TLV's subtree kind.
        proto_node *tlv_tree = proto_item_make_subtree(
            tlv_item, router_address ? ett_ospf_lsa_mpls_router : ett_ospf_lsa_mpls_link);
        proto_tree_add_text(tlv_tree,
                            p,
                            2,
                            "TLV Type: %u - %s",
                            tlv->type,
                            router_address ? "Router Address"
                            : link         ? "Link Information"
                                           : "Unknown");
        proto_tree_add_text(tlv_tree, p + 2, 2, "TLV Length: %u", n);
        if (router_address) {
            if (!add_ipv4_item(tlv_tree, value, "Router Address"))
                packet_rest_as_data(value, tlv_tree);
        } else if (link) {
            add_link_subtlvs(value, tlv_tree);
        } else {
            proto_tree_add_text(tlv_tree, p + 4, value.left(), "TLV Data");
        }
    }
}

void ospf_dissect_opaque_lsa(frame_reader &body, uint8_t opaque_type, int lsa_length, proto_node *tree)
{
    if (opaque_type == OSPF_OPAQUE_TE)
        ospf_dissect_te_lsa(body, lsa_length, tree);
    else
        proto_tree_add_text(tree, body.offset(), body.left(), "Unknown LSA Type");
}

// A router LSA's links, each with its TOS entries; FALSE at a field the LSA or the capture cuts short.
bool add_router_links(frame_reader &body, proto_node *tree)
{
    if (!field_add_text(tree, body, 1, "Flags: 0x%02x ") || !body.skip(1))
        return false;
    field_read links = field_add_text(tree, body, 2, "Nr. of Links: %u ");
    if (!links)
        return false;
    for (uint32_t link = 1; link <= links.value; link++) {
        std::optional<uint8_t> type = body.peek_u8(8);
        std::optional<uint8_t> tos_count = body.peek_u8(9);
        if (!type || !tos_count || !body.has(OSPF_ROUTER_LINK_LENGTH))
            return false;
        add_ipv4_item(tree, body, packet_value_name_or(*type, ospf_link_id_labels, "unknown link id"));
        add_ipv4_item(tree, body, "Link Data");
        body.skip(1);
        proto_tree_add_text(tree,
                            body.last(),
                            1,
                            "Link Type: %u - %s",
                            *type,
                            packet_value_name_or(*type, ospf_link_type_names, "unknown link type"));
        field_add_text(tree, body, 1, "Nr. of TOS metrics: %u");
        field_add_text(tree, body, 2, "TOS 0 metric: %u");
        for (int i = 0; i < *tos_count; i++) {
            std::optional<uint8_t> tos = body.peek_u8(0);
            std::optional<uint16_t> metric = body.peek_be16(2);
            if (!tos || !metric)
                return false;
            proto_tree_add_text(tree, body.offset(), 1, "TOS: %u, Metric: %u", *tos, *metric);
            body.skip(4);
        }
    }
    return true;
}

bool add_as_external(frame_reader &body, proto_node *tree)
{
    if (!add_ipv4_item(tree, body, "Netmask"))
        return false;
    std::optional<uint8_t> external = body.peek_u8(0);
    if (!external)
        return false;
    if (*external & 0x80)
        proto_tree_add_text(
            tree, body.offset(), 1, "External Type: Type 2 (metric is larger than any other link state path)");
    else
        proto_tree_add_text(
            tree, body.offset(), 1, "External Type: Type 1 (metric is specified in the same units as interface cost)");
    body.skip(1);
    return field_add_text(tree, body, 3, "Metric: %u") && add_ipv4_item(tree, body, "Forwarding Address") &&
           field_add_text(tree, body, 4, "External Route Tag: %u");
}

// The body of a full LSA, bounded by the LSA's length, by its LS type.
void add_lsa_body(frame_reader &body, uint8_t ls_type, uint8_t opaque_type, int lsa_length, proto_node *tree)
{
    bool whole = true;
    switch (ls_type) {
    case OSPF_LSTYPE_ROUTER:
        whole = add_router_links(body, tree);
        break;
    case OSPF_LSTYPE_NETWORK:
        whole = add_ipv4_item(tree, body, "Netmask");
        while (whole && body.has(4))
            add_ipv4_item(tree, body, "Attached Router");
        break;
    case OSPF_LSTYPE_SUMMARY:
    case OSPF_LSTYPE_ASBR:
        whole = add_ipv4_item(tree, body, "Netmask");
        return;  // the metric and TOS entries are not shown
    case OSPF_LSTYPE_ASEXT:
        whole = add_as_external(body, tree);
        break;
    case OSPF_LSTYPE_OP_LINKLOCAL:
    case OSPF_LSTYPE_OP_AREALOCAL:
    case OSPF_LSTYPE_OP_ASWIDE:
        ospf_dissect_opaque_lsa(body, opaque_type, lsa_length, tree);
        return;
    default:
        proto_tree_add_text(tree, body.offset(), body.left(), "Unknown LSA Type");
        return;
    }
    // What is left over: a part element, or bytes past the last one the LSA names.
    if (!whole || body.element_left() > 0)
        packet_rest_as_data(body, tree);
}

// The LSA at offset, whose 20-byte header the caller found captured: its header and, when full,
// its body. Returns its length field.
uint16_t ospf_dissect_lsa(const uint8_t *pd, int offset, proto_node *tree, bool full)
{
    frame_reader header(pd, offset, OSPF_LSA_HEADER_LENGTH);
    uint8_t ls_type = *header.peek_u8(3);
    uint16_t lsa_length = *header.peek_be16(18);
    if (!tree)
        return lsa_length;
    const char *type_name = packet_value_name_or(ls_type, ospf_lsa_type_names, "unknown");
    proto_node *item = full ? proto_tree_add_text(tree, offset, lsa_length, "%s (Type: %u)", type_name, ls_type)
                            : proto_tree_add_text(tree, offset, OSPF_LSA_HEADER_LENGTH, "LSA Header");
    proto_node *lsa_tree = proto_item_make_subtree(item, ett_ospf_lsa);
    field_add_text(lsa_tree, header, 2, "LS Age: %u seconds");
    field_add_text(lsa_tree, header, 1, "Options: %u ");
    header.skip(1);
    proto_tree_add_text(lsa_tree, header.last(), 1, "LSA Type: %u (%s)", ls_type, type_name);
    uint8_t opaque_type = *header.peek_u8();
    if (ospf_is_opaque_type(ls_type)) {
        field_add_text(lsa_tree, header, 1, "Link State ID Opaque Type: %u ");
        field_add_text(lsa_tree, header, 3, "Link State ID Opaque ID: %u ");
    } else {
        add_ipv4_item(lsa_tree, header, "Link State ID", " ");
    }
    add_ipv4_item(lsa_tree, header, "Advertising Router", " ");
    field_add_text(lsa_tree, header, 4, "LS Sequence Number: 0x%04x ");
    field_add_text(lsa_tree, header, 2, "LS Checksum: %u ");
    field_add_text(lsa_tree, header, 2, "Length: %u ");
    if (!full)
        return OSPF_LSA_HEADER_LENGTH;
    frame_reader body(pd, offset + OSPF_LSA_HEADER_LENGTH, lsa_length - OSPF_LSA_HEADER_LENGTH);
    add_lsa_body(body, ls_type, opaque_type, lsa_length, lsa_tree);
    return lsa_length;
}

// LSA headers, 20 bytes each, from r's offset to its end.
void add_lsa_headers(const uint8_t *pd, frame_reader &r, proto_node *tree)
{
    while (r.has(OSPF_LSA_HEADER_LENGTH)) {
        ospf_dissect_lsa(pd, r.offset(), tree, false);
        r.skip(OSPF_LSA_HEADER_LENGTH);
    }
    packet_rest_as_data(r, tree);
}

// ---- The packet types, each given its body's offset and the OSPF subtree ----

void ospf_dissect_hello(const uint8_t *pd, int body, proto_node *tree)
{
    frame_reader r(pd, body);
    proto_node *item = proto_tree_add_text(tree, body, r.left(), "OSPF Hello Packet");
    proto_node *hello = proto_item_make_subtree(item, ett_ospf_hello);
    bool whole = add_ipv4_item(hello, r, "Network Mask") && field_add_text(hello, r, 2, "Hello Interval: %u seconds") &&
                 add_bits_item(hello, r, "Options", hello_option_pieces) &&
                 field_add_text(hello, r, 1, "Router Priority: %u") &&
                 field_add_text(hello, r, 4, "Router Dead Interval: %u seconds") &&
                 add_ipv4_item(hello, r, "Designated Router") && add_ipv4_item(hello, r, "Backup Designated Router");
    while (whole && r.has(4))
        add_ipv4_item(hello, r, "Active Neighbor");
    packet_rest_as_data(r, hello);
}

void ospf_dissect_db_desc(const uint8_t *pd, int body, proto_node *tree)
{
    frame_reader r(pd, body);
    proto_node *item = proto_tree_add_text(tree, body, r.left(), "OSPF DB Description");
    proto_node *desc = proto_item_make_subtree(item, ett_ospf_desc);
    if (!field_add_text(desc, r, 2, "Interface MTU: %u") || !add_bits_item(desc, r, "Options", dd_option_pieces) ||
        !add_bits_item(desc, r, "Flags", dd_flag_pieces) || !field_add_text(desc, r, 4, "DD Sequence: %u")) {
        packet_rest_as_data(r, desc);
        return;
    }
    // The headers stand beside the description, not inside it.
    add_lsa_headers(pd, r, tree);
}

void ospf_dissect_ls_request(const uint8_t *pd, int body, proto_node *tree)
{
    frame_reader r(pd, body);
    while (r.has(OSPF_LS_REQUEST_LENGTH)) {
        proto_node *item = proto_tree_add_text(tree, r.offset(), OSPF_LS_REQUEST_LENGTH, "Link State Request");
        proto_node *entry = proto_item_make_subtree(item, ett_ospf_lsr);
        uint32_t ls_type = *r.be32();
        const char *name = packet_value_name(ls_type, ospf_ls_request_type_names);
        if (name)
            proto_tree_add_text(entry, r.last(), 4, "LS Type: %s (%u)", name, ls_type);
        else
            proto_tree_add_text(entry, r.last(), 4, "LS Type: %u (unknown)", ls_type);
        add_ipv4_item(entry, r, "Link State ID ");
        add_ipv4_item(entry, r, "Advertising Router ");
    }
    packet_rest_as_data(r, tree);
}

void ospf_dissect_ls_update(const uint8_t *pd, int body, proto_node *tree)
{
    frame_reader r(pd, body);
    proto_node *item = proto_tree_add_text(tree, body, r.left(), "LS Update Packet");
    proto_node *update = proto_item_make_subtree(item, ett_ospf_lsa_upd);
    field_read count = field_add_text(update, r, 4, "Nr oF LSAs: %u");
    for (uint32_t i = 0; count && i < count.value; i++) {
        // An LSA shorter than its own header would have the walk take its bytes again.
        std::optional<uint16_t> length = r.peek_be16(18);
        if (!length || *length < OSPF_LSA_HEADER_LENGTH)
            break;
        ospf_dissect_lsa(pd, r.offset(), update, true);
        if (!r.skip(*length))
            return;  // the LSA took what was captured of the packet
    }
    packet_rest_as_data(r, update);
}

void ospf_dissect_ls_ack(const uint8_t *pd, int body, proto_node *tree)
{
    frame_reader r(pd, body);
    add_lsa_headers(pd, r, tree);
}

// dstate's lengths, lowered to the OSPF packet while its body is decoded and put back on every way out.
class packet_bound {
public:
    packet_bound() : wire_length_(dstate.wire_length), captured_length_(dstate.captured_length) {}
    ~packet_bound() { restore(); }
    packet_bound(const packet_bound &) = delete;
    packet_bound &operator=(const packet_bound &) = delete;
    void narrow(int end) { decode_state_narrow(end); }
    void restore()
    {
        dstate.wire_length = wire_length_;
        dstate.captured_length = captured_length_;
    }

private:
    int wire_length_;
    int captured_length_;
};

void dissect_ospf(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "OSPF");
    if (!packet_need_bytes(pd, offset, OSPF_HEADER_LENGTH, fd, tree))
        return;
    frame_reader header(pd, offset, OSPF_HEADER_LENGTH);
    uint8_t type = *header.peek_u8(1);
    uint16_t packet_length = *header.peek_be16(2);
    packet_column_set_text(fd, COLFMT_INFO, packet_value_name_or(type, ospf_packet_type_names, "Unknown (%u)"));
    // The bodies add nothing but items.
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_ospf, offset, packet_length);
    proto_node *ospf_tree = proto_item_make_subtree(item, ett_ospf);
    add_header(pd, offset, packet_length, ospf_tree);

    int body = offset + OSPF_HEADER_LENGTH;
    if (packet_length < OSPF_HEADER_LENGTH) {
        // A length that does not cover the header bounds nothing.
        dissect_data(pd, body, fd, ospf_tree);
        return;
    }
    packet_bound bound;
    bound.narrow(offset + packet_length);
    switch (type) {
    case OSPF_HELLO:
        ospf_dissect_hello(pd, body, ospf_tree);
        break;
    case OSPF_DB_DESC:
        ospf_dissect_db_desc(pd, body, ospf_tree);
        break;
    case OSPF_LS_REQ:
        ospf_dissect_ls_request(pd, body, ospf_tree);
        break;
    case OSPF_LS_UPD:
        ospf_dissect_ls_update(pd, body, ospf_tree);
        break;
    case OSPF_LS_ACK:
        ospf_dissect_ls_ack(pd, body, ospf_tree);
        break;
    default:
        bound.restore();
        dissect_data(pd, body, fd, tree);
        break;
    }
}

}  // namespace

int32_t ospf_float_to_int(uint32_t word)
{
    bool negative = word & 0x80000000;
    int exponent = static_cast<int>((word >> 23) & 0xFF);
    if ((word & 0x7FFFFFFF) == 0)
        return 0;
    if (exponent == 0xFF)
        return negative ? INT32_MIN : INT32_MAX;
    int e = exponent - 127;
    if (e < 0)
        return 0;
    // From 2^31 on the number leaves the 32-bit range: it saturates to the largest of its sign.
    if (e >= 31)
        return negative ? INT32_MIN : INT32_MAX;
    uint32_t significand = (word & 0x7FFFFF) | 0x800000;
    uint32_t magnitude = e <= 23 ? significand >> (23 - e) : significand << (e - 23);
    return negative ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
}

void register_ospf()
{
    static int *subtrees[] = {
        &ett_ospf,
        &ett_ospf_hdr,
        &ett_ospf_hello,
        &ett_ospf_desc,
        &ett_ospf_lsr,
        &ett_ospf_lsa,
        &ett_ospf_lsa_upd,
        &ett_ospf_lsa_mpls,
        &ett_ospf_lsa_mpls_router,
        &ett_ospf_lsa_mpls_link,
        &ett_ospf_lsa_mpls_link_stlv,
    };
    proto_ospf = proto_declare_protocol("Open Shortest Path First", "ospf");
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_ospf()
{
    dispatch_table_add("ip.proto", 89, dissect_ospf);
}
