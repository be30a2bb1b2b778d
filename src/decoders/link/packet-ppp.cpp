// PPP: the optional address and control bytes, the protocol field and its hand-off through
// "ppp.protocol", LCP and IPCP packets with their options, Multilink, and the PPP capture counter.
#include <optional>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr uint8_t PPP_ALL_STATIONS = 0xFF;  // the address byte of an HDLC-framed PPP frame
constexpr int PPP_HEADER_LENGTH = 4;        // address, control and an uncompressed protocol
constexpr int CP_HEADER_LENGTH = 4;         // LCP and IPCP: code, identifier, length
constexpr int MP_HEADER_LENGTH = 4;

constexpr uint32_t PPP_IP = 0x0021;
constexpr uint32_t PPP_IPX = 0x002B;
constexpr uint32_t PPP_VINES = 0x0035;
constexpr uint32_t PPP_MP = 0x003D;
constexpr uint32_t PPP_IPCP = 0x8021;
constexpr uint32_t PPP_LCP = 0xC021;

int proto_ppp = -1;
int ett_ppp = 0;
int ett_lcp = 0;
int ett_lcp_options = 0;
int ett_lcp_mru = 0;
int ett_lcp_async_map = 0;
int ett_lcp_authprot = 0;
int ett_lcp_qualprot = 0;
int ett_lcp_magicnum = 0;
int ett_lcp_fcs_alternatives = 0;
int ett_lcp_numbered_mode = 0;
int ett_lcp_callback = 0;
int ett_lcp_multilink_ep_disc = 0;
int ett_lcp_internationalization = 0;
int ett_ipcp = 0;
int ett_ipcp_options = 0;
int ett_ipcp_ipaddrs = 0;
int ett_ipcp_compressprot = 0;

int proto_mp = -1;
int hf_mp_first = -1;
int hf_mp_last = -1;
int hf_mp_seq = -1;
int ett_mp = 0;
int ett_mp_flags = 0;

dispatch_table *ppp_protocol_table;

const value_name ppp_protocol_names[] = {
    {0x0021, "IP"},
    {0x0029, "Appletalk"},
    {0x002B, "Netware IPX/SPX"},
    {0x002D, "VJ compressed TCP"},
    {0x002F, "VJ uncompressed TCP"},
    {0x0035, "Vines"},
    {0x003D, "Multilink"},
    {0x0057, "IPv6"},
    {0x00FD, "compressed packet"},
    {0x8021, "IP Control Protocol"},
    {0x8029, "AppleTalk Control Protocol"},
    {0x802B, "IPX Control Protocol"},
    {0x80FD, "Compression Control Protocol"},
    {0xC021, "Link Control Protocol"},
    {0xC023, "Password Authentication Protocol"},
    {0xC025, "Link Quality Report protocol"},
    {0xC223, "Cryptographic Handshake Auth. Protocol"},
    {0xC029, "Callback Control Protocol"},
    {0, nullptr},
};

const value_name lcp_code_names[] = {
    {1, "Configuration Request"},
    {2, "Configuration Ack"},
    {3, "Configuration Nak"},
    {4, "Configuration Reject"},
    {5, "Termination Request"},
    {6, "Termination Ack"},
    {7, "Code Reject"},
    {8, "Protocol Reject"},
    {9, "Echo Request"},
    {10, "Echo Reply"},
    {11, "Discard Request"},
    {12, "Identification"},
    {13, "Time Remaining"},
    {0, nullptr},
};

// The first seven LCP codes; IPCP has no others.
const value_name ipcp_code_names[] = {
    {1, "Configuration Request"},
    {2, "Configuration Ack"},
    {3, "Configuration Nak"},
    {4, "Configuration Reject"},
    {5, "Termination Request"},
    {6, "Termination Ack"},
    {7, "Code Reject"},
    {0, nullptr},
};

const value_name ppp_callback_operation_names[] = {
    {0, "Location is determined by user authentication"},
    {1, "Message is dialing string"},
    {2, "Message is location identifier"},
    {3, "Message is E.164"},
    {4, "Message is distinguished name"},
    {0, nullptr},
};

const value_name ppp_endpoint_class_names[] = {
    {0, "Null"},
    {1, "Locally assigned address"},
    {2, "IP address"},
    {3, "IEEE 802.1 globally assigned MAC address"},
    {4, "PPP magic-number block"},
    {5, "Public switched network directory number"},
    {0, nullptr},
};

const value_name ppp_charset_names[] = {
    {105, "UTF-8"},
    {0, nullptr},
};

const char *plural(int n)
{
    return n == 1 ? "" : "s";
}

const char *protocol_name(uint32_t protocol)
{
    return packet_value_name_or(protocol, ppp_protocol_names, "Unknown");
}

// The protocol field: one byte when that byte is odd (the compressed form), else two. Nothing is
// read (and the reader does not move) when the field is not all there.
std::optional<uint32_t> read_protocol(frame_reader &r)
{
    std::optional<uint8_t> first = r.peek_u8();
    if (!first)
        return std::nullopt;
    if (*first & 1)
        return r.u8();
    return r.be16();
}

// The option handlers below are only called for options whose bytes the option walker has seen
// captured, at the row's fixed length or at least its minimum: their reads cannot fail.

// "%s: %u byte%s" over the whole option, made the row's subtree.
proto_node *option_header(const ip_option_row *row, int offset, int length, proto_node *tree)
{
    proto_node *item = proto_tree_add_text(tree, offset, length, "%s: %d byte%s", row->name, length, plural(length));
    return proto_item_make_subtree(item, *row->subtree);
}

void ppp_option_mru(const ip_option_row *, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    proto_tree_add_text(tree, offset, length, "MRU: %u", *frame_reader(pd, offset + 2, 2).be16());
}

void ppp_option_async_map(const ip_option_row *, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    proto_tree_add_text(
        tree, offset, length, "Async characters to map: 0x%08x", *frame_reader(pd, offset + 2, 4).be32());
}

void ppp_option_magic_number(const ip_option_row *, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    proto_tree_add_text(tree, offset, length, "Magic number: 0x%08x", *frame_reader(pd, offset + 2, 4).be32());
}

void ppp_option_padding(const ip_option_row *, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    proto_tree_add_text(
        tree, offset, length, "Maximum octets of self-describing padding: %u", *frame_reader(pd, offset + 2, 1).u8());
}

void ppp_option_mrru(const ip_option_row *, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    proto_tree_add_text(tree, offset, length, "Multilink MRRU: %u", *frame_reader(pd, offset + 2, 2).be16());
}

void ppp_option_bap_link_discriminator(const ip_option_row *, const uint8_t *pd, int offset, int length,
                                       proto_node *tree)
{
    proto_tree_add_text(
        tree, offset, length, "Link discriminator for BAP: 0x%04x", *frame_reader(pd, offset + 2, 2).be16());
}

void ppp_option_protocol(const ip_option_row *row, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    proto_node *sub = option_header(row, offset, length, tree);
    uint16_t protocol = *frame_reader(pd, offset + 2, 2).be16();
    proto_tree_add_text(sub, offset + 2, 2, "%s: %s (0x%02x)", row->name, protocol_name(protocol), protocol);
    if (length > 4)
        proto_tree_add_text(sub, offset + 4, length - 4, "Data (%d byte%s)", length - 4, plural(length - 4));
}

void ppp_option_fcs_alternatives(const ip_option_row *row, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    static const char *const fcs_names[] = {"Null FCS", "CCITT 16-bit FCS", "CCITT 32-bit FCS"};
    uint8_t flags = *frame_reader(pd, offset + 2, 1).u8();
    proto_node *item = proto_tree_add_text(tree, offset, length, "%s: 0x%02x", row->name, flags);
    proto_node *sub = proto_item_make_subtree(item, *row->subtree);
    for (int bit = 0; bit < array_length(fcs_names); bit++) {
        uint32_t mask = 1u << bit;
        if (flags & mask)
            proto_tree_add_text(
                sub, offset + 2, 1, "%s", packet_bits_bool_text(flags, mask, 8, fcs_names[bit], fcs_names[bit]));
    }
}

void ppp_option_numbered_mode(const ip_option_row *row, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    proto_node *sub = option_header(row, offset, length, tree);
    proto_tree_add_text(sub, offset + 2, 1, "Window: %u", *frame_reader(pd, offset + 2, 1).u8());
    if (length > 3)
        proto_tree_add_text(sub, offset + 3, length - 3, "Address (%d byte%s)", length - 3, plural(length - 3));
}

void ppp_option_callback(const ip_option_row *row, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    proto_node *sub = option_header(row, offset, length, tree);
    uint8_t operation = *frame_reader(pd, offset + 2, 1).u8();
    proto_tree_add_text(sub,
                        offset + 2,
                        1,
                        "Operation: %s (0x%02x)",
                        packet_value_name_or(operation, ppp_callback_operation_names, "Unknown"),
                        operation);
    if (length > 3)
        proto_tree_add_text(sub, offset + 3, length - 3, "Message (%d byte%s)", length - 3, plural(length - 3));
}

void ppp_option_endpoint_discriminator(const ip_option_row *row, const uint8_t *pd, int offset, int length,
                                       proto_node *tree)
{
    proto_node *sub = option_header(row, offset, length, tree);
    uint8_t endpoint_class = *frame_reader(pd, offset + 2, 1).u8();
    proto_tree_add_text(sub,
                        offset + 2,
                        1,
                        "Class: %s (%u)",
                        packet_value_name_or(endpoint_class, ppp_endpoint_class_names, "Unknown"),
                        endpoint_class);
    int at = offset + 3;
    int n = length - 3;
    if (n <= 0)
        return;
    const uint8_t *address = frame_reader(pd, at, n).bytes(n);
    const char *s = plural(n);
    switch (endpoint_class) {
    case 0:
        proto_tree_add_text(sub, at, n, "Address (%d byte%s), should have been empty", n, s);
        break;
    case 1:
    case 4:
        if (n <= 20)
            proto_tree_add_text(sub, at, n, "Address (%d byte%s)", n, s);
        else
            proto_tree_add_text(sub, at, n, "Address (%d byte%s), should have been <20", n, s);
        break;
    case 2:
        if (n == 4)
            proto_tree_add_text(sub, at, n, "Address: %s", packet_ipv4_text(address));
        else
            proto_tree_add_text(sub, at, n, "Address (%d byte%s), should have been 4", n, s);
        break;
    case 3:
        if (n == 6)
            proto_tree_add_text(sub, at, n, "Address: %s", packet_ether_text(address));
        else
            proto_tree_add_text(sub, at, n, "Address (%d byte%s), should have been 6", n, s);
        break;
    case 5:
        if (n <= 15)
            proto_tree_add_text(sub, at, n, "Address (%d byte%s)", n, s);
        else
            proto_tree_add_text(sub, at, n, "Address (%d byte%s), should have been <=15", n, s);
        break;
    default:
        proto_tree_add_text(sub, at, n, "Address (%d byte%s)", n, s);
        break;
    }
}

void ppp_option_internationalization(const ip_option_row *row, const uint8_t *pd, int offset, int length,
                                     proto_node *tree)
{
    proto_node *sub = option_header(row, offset, length, tree);
    uint32_t charset = *frame_reader(pd, offset + 2, 4).be32();
    proto_tree_add_text(sub,
                        offset + 2,
                        4,
                        "Character set: %s (0x%04x)",
                        packet_value_name_or(charset, ppp_charset_names, "Unknown"),
                        charset);
    if (length > 6)
        proto_tree_add_text(sub, offset + 6, length - 6, "Language tag (%d byte%s)", length - 6, plural(length - 6));
}

void ppp_option_ip_addresses(const ip_option_row *row, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    proto_node *sub = option_header(row, offset, length, tree);
    frame_reader r(pd, offset + 2, 8);
    proto_tree_add_text(sub, offset + 2, 4, "Source IP address: %s", packet_ipv4_text(r.bytes(4)));
    proto_tree_add_text(sub, offset + 6, 4, "Destination IP address: %s", packet_ipv4_text(r.bytes(4)));
}

void ppp_option_ip_address(const ip_option_row *row, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    proto_tree_add_text(
        tree, offset, length, "%s: %s", row->name, packet_ipv4_text(frame_reader(pd, offset + 2, 4).bytes(4)));
}

const ip_option_row lcp_option_rows[] = {
    {1, "Maximum Receive Unit", &ett_lcp_mru, OPTLEN_FIXED, 4, ppp_option_mru},
    {2, "Async Control Character Map", &ett_lcp_async_map, OPTLEN_FIXED, 6, ppp_option_async_map},
    {3, "Authentication protocol", &ett_lcp_authprot, OPTLEN_VARIABLE, 4, ppp_option_protocol},
    {4, "Quality protocol", &ett_lcp_qualprot, OPTLEN_VARIABLE, 4, ppp_option_protocol},
    {5, "Magic number", &ett_lcp_magicnum, OPTLEN_FIXED, 6, ppp_option_magic_number},
    {7, "Protocol field compression", nullptr, OPTLEN_FIXED, 2, nullptr},
    {8, "Address/control field compression", nullptr, OPTLEN_FIXED, 2, nullptr},
    {9, "FCS alternatives", &ett_lcp_fcs_alternatives, OPTLEN_FIXED, 3, ppp_option_fcs_alternatives},
    {10, "Self-describing padding", nullptr, OPTLEN_FIXED, 3, ppp_option_padding},
    {11, "Numbered mode", &ett_lcp_numbered_mode, OPTLEN_VARIABLE, 4, ppp_option_numbered_mode},
    {13, "Callback", &ett_lcp_callback, OPTLEN_VARIABLE, 3, ppp_option_callback},
    {15, "Compound frames", nullptr, OPTLEN_FIXED, 2, nullptr},
    {17, "Multilink MRRU", nullptr, OPTLEN_FIXED, 4, ppp_option_mrru},
    {18, "Use short sequence number headers", nullptr, OPTLEN_FIXED, 2, nullptr},
    {19,
     "Multilink endpoint discriminator",
     &ett_lcp_multilink_ep_disc,
     OPTLEN_VARIABLE,
     3,
     ppp_option_endpoint_discriminator},
    {21, "DCE identifier", nullptr, OPTLEN_VARIABLE, 2, nullptr},
    {22, "Multilink Plus Procedure", nullptr, OPTLEN_VARIABLE, 2, nullptr},
    {23, "BAP link discriminator", nullptr, OPTLEN_FIXED, 4, ppp_option_bap_link_discriminator},
    {24, "LCP authentication", nullptr, OPTLEN_VARIABLE, 2, nullptr},
    {25, "Consistent Overhead Byte Stuffing", nullptr, OPTLEN_VARIABLE, 2, nullptr},
    {26, "Prefix elision", nullptr, OPTLEN_VARIABLE, 2, nullptr},
    {27, "Multilink header format", nullptr, OPTLEN_VARIABLE, 2, nullptr},
    {28, "Internationalization", &ett_lcp_internationalization, OPTLEN_VARIABLE, 7, ppp_option_internationalization},
    {29, "Simple data link on SONET/SDH", nullptr, OPTLEN_VARIABLE, 2, nullptr},
};

const ip_option_row ipcp_option_rows[] = {
    {1, "IP addresses (deprecated)", &ett_ipcp_ipaddrs, OPTLEN_FIXED, 10, ppp_option_ip_addresses},
    {2, "IP compression protocol", &ett_ipcp_compressprot, OPTLEN_VARIABLE, 4, ppp_option_protocol},
    {3, "IP address", nullptr, OPTLEN_FIXED, 6, ppp_option_ip_address},
    {4, "Mobile node's home IP address", nullptr, OPTLEN_FIXED, 6, ppp_option_ip_address},
    {129, "Primary DNS server IP address", nullptr, OPTLEN_FIXED, 6, ppp_option_ip_address},
    {130, "Primary WINS server IP address", nullptr, OPTLEN_FIXED, 6, ppp_option_ip_address},
    {131, "Secondary DNS server IP address", nullptr, OPTLEN_FIXED, 6, ppp_option_ip_address},
    {132, "Secondary WINS server IP address", nullptr, OPTLEN_FIXED, 6, ppp_option_ip_address},
};

// What tells LCP and IPCP apart: the same packet format with their own texts, codes and options.
struct control_protocol {
    const char *info_prefix;  // "L" or "IP", before "CP" in the Info column
    const char *item_word;    // "Link" or "IP", before "Control Protocol" in the tree
    int *subtree;
    const value_name *codes;
    int *options_subtree;
    const ip_option_row *options;
    int option_count;
};

const control_protocol lcp = {
    "L",
    "Link",
    &ett_lcp,
    lcp_code_names,
    &ett_lcp_options,
    lcp_option_rows,
    array_length(lcp_option_rows),
};
const control_protocol ipcp = {
    "IP",
    "IP",
    &ett_ipcp,
    ipcp_code_names,
    &ett_ipcp_options,
    ipcp_option_rows,
    array_length(ipcp_option_rows),
};

// "<what> (%d byte%s)" over [offset, offset + count) when count is above 0.
void add_counted(proto_node *tree, int offset, int count, const char *what)
{
    if (count > 0)
        proto_tree_add_text(tree, offset, count, "%s (%d byte%s)", what, count, plural(count));
}

// The code-specific data of an LCP or IPCP packet of the given length at offset; body is its
// bytes after the header, bounded by that length.
void cp_data(const uint8_t *pd, int offset, uint8_t code, int length, const control_protocol &cp, proto_node *cp_tree,
             frame_reader &body)
{
    int n = length - CP_HEADER_LENGTH;
    switch (code) {
    case 1:
    case 2:
    case 3:
    case 4:
        if (n > 0) {
            proto_node *item = proto_tree_add_text(cp_tree, body.offset(), n, "Options: (%d byte%s)", n, plural(n));
            proto_node *options_tree = proto_item_make_subtree(item, *cp.options_subtree);
            ip_option_walk(pd, body.offset(), n, cp.options, cp.option_count, -1, options_tree);
        }
        break;
    case 5:
    case 6:
        add_counted(cp_tree, body.offset(), n, "Data");
        break;
    case 7:
        add_counted(cp_tree, body.offset(), n, "Rejected packet");
        break;
    case 8: {
        std::optional<uint16_t> rejected = body.be16();
        if (!rejected) {
            packet_rest_as_data(body, cp_tree);
            return;
        }
        proto_tree_add_text(
            cp_tree, body.last(), 2, "Rejected protocol: %s (0x%04x)", protocol_name(*rejected), *rejected);
        add_counted(cp_tree, offset + 6, length - 6, "Rejected packet");
        break;
    }
    case 9:
    case 10:
    case 11:
    case 12:
    case 13: {
        std::optional<uint32_t> magic = body.be32();
        if (!magic) {
            packet_rest_as_data(body, cp_tree);
            return;
        }
        proto_tree_add_text(cp_tree, body.last(), 4, "Magic number: 0x%08x", *magic);
        int message_at = 8;
        if (code == 13) {
            std::optional<uint32_t> seconds = body.be32();
            if (!seconds) {
                packet_rest_as_data(body, cp_tree);
                return;
            }
            proto_tree_add_text(cp_tree, body.last(), 4, "Seconds remaining: %u", *seconds);
            message_at = 12;
        }
        add_counted(cp_tree, offset + message_at, length - message_at, "Message");
        break;
    }
    default:
        add_counted(cp_tree, body.offset(), n, "Stuff");
        break;
    }
}

// One LCP or IPCP packet at offset.
void ppp_dissect_cp(const uint8_t *pd, int offset, const control_protocol &cp, frame_data *fd, proto_node *tree)
{
    frame_reader r(pd, offset);
    std::optional<uint8_t> code = r.u8();
    if (!code)
        return;
    const char *code_text = packet_value_name_or(*code, cp.codes, "Unknown");
    packet_column_set_format(fd, COLFMT_INFO, "%sCP %s", cp.info_prefix, code_text);
    if (!tree)
        return;
    proto_node *item = proto_tree_add_text(tree, offset, CP_HEADER_LENGTH, "%s Control Protocol", cp.item_word);
    proto_node *cp_tree = proto_item_make_subtree(item, *cp.subtree);
    proto_tree_add_text(cp_tree, r.last(), 1, "Code: %s (0x%02x)", code_text, *code);
    std::optional<uint8_t> identifier = r.u8();
    if (!identifier) {
        packet_rest_as_data(r, cp_tree);
        return;
    }
    proto_tree_add_text(cp_tree, r.last(), 1, "Identifier: 0x%02x", *identifier);
    std::optional<uint16_t> length = r.be16();
    if (!length) {
        packet_rest_as_data(r, cp_tree);
        return;
    }
    proto_tree_add_text(cp_tree, r.last(), 2, "Length: %u", *length);
    // A length shorter than the header itself cannot be right.
    if (*length < CP_HEADER_LENGTH) {
        packet_rest_as_data(r, cp_tree);
        return;
    }
    frame_reader body(pd, r.offset(), *length - CP_HEADER_LENGTH);
    cp_data(pd, offset, *code, *length, cp, cp_tree, body);
}

int ppp_dissect_protocol(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, proto_node *ppp_tree,
                         int *unclaimed_protocol = nullptr);

// The Multilink flags byte as a whole: only the three combinations of the two flags have a name.
const char *fragment_text(uint8_t flags)
{
    switch (flags) {
    case 0x40:
        return "Last";
    case 0x80:
        return "First";
    case 0xC0:
        return "First, Last";
    default:
        return "Unknown";
    }
}

// The Multilink header at offset, then the protocol it carries.
void dissect_mp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_INFO, "PPP Multilink");
    if (!packet_need_bytes(pd, offset, MP_HEADER_LENGTH, fd, tree))
        return;
    if (tree) {
        frame_reader r(pd, offset, MP_HEADER_LENGTH);
        proto_node *item = proto_tree_add_item(tree, proto_mp, offset, MP_HEADER_LENGTH);
        proto_node *mp_tree = proto_item_make_subtree(item, ett_mp);
        uint8_t flags = *r.u8();  // inside the checked header
        proto_node *flags_item = proto_tree_add_text(
            mp_tree, offset, 1, "Fragment: 0x%2X (%s)", flags, fragment_text(flags));
        proto_node *flags_tree = proto_item_make_subtree(flags_item, ett_mp_flags);
        proto_tree_add_boolean_labelled(flags_tree,
                                        hf_mp_first,
                                        offset,
                                        1,
                                        (flags & 0x80) != 0,
                                        "%s",
                                        packet_bits_bool_text(flags, 0x80, 8, "first", "not first"));
        proto_tree_add_boolean_labelled(flags_tree,
                                        hf_mp_last,
                                        offset,
                                        1,
                                        (flags & 0x40) != 0,
                                        "%s",
                                        packet_bits_bool_text(flags, 0x40, 8, "last", "not last"));
        proto_tree_add_text(flags_tree, offset, 1, "%s", packet_bits_bool_text(flags, 0x3F, 8, "reserved", "reserved"));
        field_add(mp_tree, hf_mp_seq, r);
    }
    int inner = offset + MP_HEADER_LENGTH;
    if (!frame_has_bytes(inner, 1))
        return;
    proto_node *inner_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_ppp, inner, 1);
        inner_tree = proto_item_make_subtree(item, ett_ppp);
    }
    ppp_dissect_protocol(pd, inner, fd, tree, inner_tree);
}

// Decodes the protocol field at offset (its line goes into ppp_tree) and hands the payload on:
// TRUE when a decoder took it. When it goes to the raw-data decoder instead, unclaimed_protocol
// (if asked for) gets the protocol; otherwise -1.
int ppp_dissect_protocol(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, proto_node *ppp_tree,
                         int *unclaimed_protocol)
{
    if (unclaimed_protocol)
        *unclaimed_protocol = -1;
    nesting_guard nesting;  // Multilink inside Multilink, PPP inside the tunnels it carries
    if (nesting.too_deep()) {
        dissect_data(pd, offset, fd, tree);
        return FALSE;
    }
    frame_reader r(pd, offset);
    std::optional<uint32_t> protocol = read_protocol(r);
    if (!protocol) {
        packet_rest_as_data(r, tree);
        return FALSE;
    }
    const char *name = protocol_name(*protocol);
    proto_tree_add_text(ppp_tree, r.last(), r.offset() - r.last(), "Protocol: %s (0x%04x)", name, *protocol);
    int payload = r.offset();
    if (dispatch_table_try(ppp_protocol_table, *protocol, pd, payload, fd, tree))
        return TRUE;
    switch (*protocol) {
    case PPP_MP:
        dissect_mp(pd, payload, fd, tree);
        return TRUE;
    case PPP_IPCP:
        ppp_dissect_cp(pd, payload, ipcp, fd, tree);
        return TRUE;
    case PPP_LCP:
        ppp_dissect_cp(pd, payload, lcp, fd, tree);
        return TRUE;
    default:
        break;
    }
    packet_column_set_format(fd, COLFMT_INFO, "PPP %s (0x%04x)", name, *protocol);
    dissect_data(pd, payload, fd, tree);
    if (unclaimed_protocol)
        *unclaimed_protocol = static_cast<int>(*protocol);
    return FALSE;
}

}  // namespace

void register_ppp()
{
    static int *subtrees[] = {
        &ett_ppp,
        &ett_lcp,
        &ett_lcp_options,
        &ett_lcp_mru,
        &ett_lcp_async_map,
        &ett_lcp_authprot,
        &ett_lcp_qualprot,
        &ett_lcp_magicnum,
        &ett_lcp_fcs_alternatives,
        &ett_lcp_numbered_mode,
        &ett_lcp_callback,
        &ett_lcp_multilink_ep_disc,
        &ett_lcp_internationalization,
        &ett_ipcp,
        &ett_ipcp_options,
        &ett_ipcp_ipaddrs,
        &ett_ipcp_compressprot,
    };
    proto_ppp = proto_declare_protocol("Point-to-Point Protocol", "ppp");
    proto_declare_subtrees(subtrees, array_length(subtrees));
    ppp_protocol_table = dispatch_table_new("ppp.protocol");
}

void register_mp()
{
    static field_reg fields[] = {
        {&hf_mp_first, {"First fragment", "mp.first", FT_BOOLEAN, 0}},
        {&hf_mp_last, {"Last fragment", "mp.last", FT_BOOLEAN, 0}},
        {&hf_mp_seq, {"Sequence number", "mp.seq", FT_UINT24, DISPLAY_DECIMAL}},
    };
    static int *subtrees[] = {&ett_mp, &ett_mp_flags};
    proto_mp = proto_declare_protocol("PPP Multilink Protocol", "mp");
    proto_declare_fields(proto_mp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void dissect_ppp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_RES_DL_SRC, "N/A");
    packet_column_set_text(fd, COLFMT_RES_DL_DST, "N/A");
    packet_column_set_text(fd, COLFMT_PROTOCOL, "PPP");
    frame_reader r(pd, offset);
    if (r.done())
        return;
    proto_node *ppp_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_ppp, offset, PPP_HEADER_LENGTH);
        ppp_tree = proto_item_make_subtree(item, ett_ppp);
    }
    int protocol_at = offset;
    if (r.peek_u8() == PPP_ALL_STATIONS) {
        proto_tree_add_text(ppp_tree, offset, 1, "Address: %02x", *r.u8());
        if (std::optional<uint8_t> control = r.u8())
            proto_tree_add_text(ppp_tree, r.last(), 1, "Control: %02x", *control);
        protocol_at = offset + 2;
    }
    int unclaimed = -1;
    if (!ppp_dissect_protocol(pd, protocol_at, fd, tree, ppp_tree, &unclaimed) && unclaimed >= 0)
        packet_column_set_format(fd, COLFMT_PROTOCOL, "0x%04x", static_cast<unsigned>(unclaimed));
}

int ppp_dissect_payload(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    proto_node *ppp_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_ppp, offset, 2);
        ppp_tree = proto_item_make_subtree(item, ett_ppp);
    }
    return ppp_dissect_protocol(pd, offset, fd, tree, ppp_tree);
}

void ppp_count_packet(const uint8_t *pd, capture_tally *tally)
{
    frame_reader r(pd, 0);
    if (r.peek_u8() == PPP_ALL_STATIONS && !r.skip(2)) {
        tally->other++;
        return;
    }
    std::optional<uint32_t> protocol = read_protocol(r);
    if (!protocol) {
        tally->other++;
        return;
    }
    switch (*protocol) {
    case PPP_IP:
        ip_count_packet(pd, r.offset(), tally);
        break;
    case PPP_IPX:
        ipx_count_packet(pd, r.offset(), tally);
        break;
    case PPP_VINES:
        vines_count_packet(pd, r.offset(), tally);
        break;
    default:
        tally->other++;
        break;
    }
}
