// DNS over UDP: the header and its flags, the question and resource-record sections, and the data
// of the common record types; the name, class and record routines are shared with NetBIOS.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"
#include "ipproto.h"
#include "resolv.h"
#include "text-format.h"

namespace {

constexpr int DNS_HEADER_LENGTH = 12;
constexpr int DNS_MAX_NAME = 1025;  // a dotted name of 255 octets, escapes and all, fits many times over

constexpr uint16_t F_RESPONSE = 0x8000;
constexpr uint16_t F_OPCODE = 0x7800;
constexpr uint16_t F_AUTHORITATIVE = 0x0400;
constexpr uint16_t F_TRUNCATED = 0x0200;
constexpr uint16_t F_RECURSION_DESIRED = 0x0100;
constexpr uint16_t F_RECURSION_AVAILABLE = 0x0080;
constexpr uint16_t F_AUTHENTICATED = 0x0020;
constexpr uint16_t F_CHECKING_DISABLED = 0x0010;
constexpr uint16_t F_RCODE = 0x000F;

constexpr uint16_t T_A = 1, T_NS = 2, T_CNAME = 5, T_SOA = 6, T_WKS = 11, T_PTR = 12, T_HINFO = 13, T_MX = 15,
                   T_TXT = 16, T_SIG = 24, T_KEY = 25, T_AAAA = 28, T_LOC = 29, T_NXT = 30, T_OPT = 41;

int proto_dns = -1;
int hf_dns_response = -1;
int hf_dns_query = -1;
int hf_dns_flags = -1;
int hf_dns_transaction_id = -1;
int hf_dns_count_questions = -1;
int hf_dns_count_answers = -1;
int hf_dns_count_auth_rr = -1;
int hf_dns_count_add_rr = -1;

int ett_dns = 0;
int ett_dns_qd = 0;
int ett_dns_rr = 0;
int ett_dns_qry = 0;
int ett_dns_ans = 0;
int ett_dns_flags = 0;
int ett_t_key_flags = 0;

const value_name opcode_names[] = {
    {0x0000, "Standard query"},
    {0x0800, "Inverse query"},
    {0x1000, "Server status request"},
    {0, nullptr},
};

const value_name rcode_names[] = {
    {0, "No error"},
    {1, "Format error"},
    {2, "Server failure"},
    {3, "Name error"},
    {4, "Not implemented"},
    {5, "Refused"},
    {0, nullptr},
};

const value_name key_algorithm_names[] = {
    {1, "MD5/RSA"},
    {253, "Expiration date"},
    {254, "Private use"},
    {0, nullptr},
};

// A record type: its short name and its description.
struct rr_type_row {
    uint16_t type;
    const char *short_name;
    const char *description;
};

const rr_type_row rr_types[] = {
    {0, "unused", "unused"},
    {1, "A", "Host address"},
    {2, "NS", "Authoritative name server"},
    {3, "MD", "Mail destination"},
    {4, "MF", "Mail forwarder"},
    {5, "CNAME", "Canonical name for an alias"},
    {6, "SOA", "Start of zone of authority"},
    {7, "MB", "Mailbox domain name"},
    {8, "MG", "Mail group member"},
    {9, "MR", "Mail rename domain name"},
    {10, "NULL", "Null resource record"},
    {11, "WKS", "Well-known service description"},
    {12, "PTR", "Domain name pointer"},
    {13, "HINFO", "Host information"},
    {14, "MINFO", "Mailbox or mail list information"},
    {15, "MX", "Mail exchange"},
    {16, "TXT", "Text strings"},
    {17, "RP", "Responsible person"},
    {18, "AFSDB", "AFS data base location"},
    {19, "X25", "X.25 address"},
    {20, "ISDN", "ISDN number"},
    {21, "RT", "Route through"},
    {22, "NSAP", "OSI NSAP"},
    {23, "NSAP-PTR", "OSI NSAP name pointer"},
    {24, "SIG", "Signature"},
    {25, "KEY", "Public key"},
    {26, "PX", "Pointer to X.400/RFC822 mapping info"},
    {27, "GPOS", "Geographical position"},
    {28, "AAAA", "IPv6 address"},
    {29, "LOC", "Location"},
    {30, "NXT", "Next"},
    {31, "EID", "EID"},
    {32, "NIMLOC", "NIMLOC"},
    {33, "SRV", "Service location"},
    {34, "ATMA", "ATMA"},
    {35, "NAPTR", "Naming authority pointer"},
    {38, "A6", "IPv6 address with indirection"},
    {41, "OPT", "EDNS0 option"},
    {100, "UINFO", "UINFO"},
    {101, "UID", "UID"},
    {102, "GID", "GID"},
    {103, "UNSPEC", "UNSPEC"},
    {251, "IXFR", "Request for incremental zone transfer"},
    {252, "AXFR", "Request for full zone transfer"},
    {253, "MAILB", "Request for mailbox-related records"},
    {254, "MAILA", "Request for mail agent resource records"},
    {255, "ANY", "Request for all records"},
};

const rr_type_row *find_rr_type(uint16_t type)
{
    for (const rr_type_row &row : rr_types)
        if (row.type == type)
            return &row;
    return nullptr;
}

const char *dns_type_short_name(uint16_t type)
{
    const rr_type_row *row = find_rr_type(type);
    return row ? row->short_name : "unknown";
}

const char *dns_type_description(uint16_t type)
{
    static char unknown[32];
    if (const rr_type_row *row = find_rr_type(type))
        return row->description;
    // The gap between NAPTR and A6, and the type before OPT, were never named.
    if (type == 36 || type == 37 || type == 39 || type == 40)
        return "unknown";
    text_format(unknown, sizeof unknown, "Unknown RR type (%d)", type);
    return unknown;
}

const char *opcode_text(uint16_t flags)
{
    return packet_value_name_or(flags & F_OPCODE, opcode_names, "Unknown operation");
}

const char *rcode_text(uint16_t flags)
{
    return packet_value_name_or(flags & F_RCODE, rcode_names, "Unknown error");
}

// A name, its type and its class. The result is the bytes they take, or -1 when the type or the
// class was not captured.
struct name_type_class {
    char name[DNS_MAX_NAME];
    int name_length;
    uint16_t type;
    uint16_t rr_class;
};

int dns_read_name_type_class(const uint8_t *pd, int offset, int message_start, name_type_class *out)
{
    out->name_length = dns_expand_name(pd, offset, message_start, out->name, DNS_MAX_NAME);
    frame_reader r(pd, offset + out->name_length, 4);
    std::optional<uint16_t> type = r.be16();
    std::optional<uint16_t> rr_class = r.be16();
    if (!type || !rr_class)
        return -1;
    out->type = *type;
    out->rr_class = *rr_class;
    return out->name_length + 4;
}

// The Info text is gathered here and set once the sections that add to it are read; null when the
// column is not wanted or the section adds nothing. Each word goes after a blank.
void append_info(std::string *info, std::initializer_list<std::string_view> words)
{
    if (!info)
        return;
    for (std::string_view word : words) {
        *info += ' ';
        *info += word;
    }
}

int dns_dissect_query(const uint8_t *pd, int offset, int message_start, std::string *info, proto_node *tree)
{
    name_type_class q;
    int length = dns_read_name_type_class(pd, offset, message_start, &q);
    if (length < 0)
        return 0;
    const char *short_name = dns_type_short_name(q.type);
    append_info(info, {short_name, q.name});
    if (tree) {
        proto_node *item = proto_tree_add_text(
            tree, offset, length, "%s: type %s, class %s", q.name, short_name, dns_class_text(q.rr_class));
        proto_node *q_tree = proto_item_make_subtree(item, ett_dns_qd);
        proto_tree_add_text(q_tree, offset, q.name_length, "Name: %s", q.name);
        proto_tree_add_text(q_tree, offset + q.name_length, 2, "Type: %s", dns_type_description(q.type));
        proto_tree_add_text(q_tree, offset + q.name_length + 2, 2, "Class: %s", dns_class_text(q.rr_class));
    }
    return length;
}

// The EDNS0 pseudo-record reuses the class as the payload size and the time to live as flags.
proto_node *dns_add_opt_subtree(proto_node *item, int offset, const name_type_class &rr, uint32_t ttl,
                                uint16_t data_length)
{
    proto_node *rr_tree = proto_item_make_subtree(item, ett_dns_rr);
    int at = offset + rr.name_length;
    proto_tree_add_text(rr_tree, offset, rr.name_length, "Name: %s", rr.name);
    proto_tree_add_text(rr_tree, at, 2, "Type: %s", dns_type_description(rr.type));
    proto_tree_add_text(rr_tree, at + 2, 2, "UDP payload size: %u", rr.rr_class);
    proto_tree_add_text(rr_tree, at + 4, 1, "Higher bits in extended RCODE: 0x%x", (ttl >> 20) & 0xFF0);
    proto_tree_add_text(rr_tree, at + 5, 1, "EDNS0 version: %u", (ttl >> 16) & 0xFF);
    proto_tree_add_text(rr_tree, at + 6, 2, "Must be zero: 0x%x", ttl & 0xFFFF);
    proto_tree_add_text(rr_tree, at + 8, 2, "Data length: %u", data_length);
    return rr_tree;
}

const char *dns_loc_angle_text(uint32_t value, const char *hemispheres)
{
    static char text[40];
    uint32_t ms;
    char hemisphere;
    if (value >= 0x80000000u) {
        ms = value - 0x80000000u;
        hemisphere = hemispheres[0];
    } else {
        ms = 0x80000000u - value;
        hemisphere = hemispheres[1];
    }
    text_format(text,
               sizeof text,
               "%u deg %u min %u.%03u sec %c",
               ms / 3600000,
               ms / 60000 % 60,
               ms / 1000 % 60,
               ms % 1000,
               hemisphere);
    return text;
}

// A LOC size or precision byte: a mantissa in the high nibble and a power of ten in the low one,
// in centimetres.
double dns_loc_size_metres(uint8_t value)
{
    return (value >> 4) * std::pow(10.0, value & 0x0F) / 100.0;
}

// One record's data, read through a reader bounded by its data length. A field that lies inside
// the data but past the captured bytes stops the section (as the "goes past end" texts do); a field
// the data length leaves no room for makes a record that cannot be right: its rest is raw data and
// the section goes on after it. Either way the columns come out the same with and without a tree,
// since a record the capture cuts leaves no captured room for the next one.
class rr_data {
public:
    rr_data(const uint8_t *pd, int offset, int length, int record_length, proto_node *rr_tree)
        : r(pd, offset, length), record_length_(record_length), tree_(rr_tree)
    {
    }
    // TRUE when the next n bytes lie inside the data but were not all captured.
    int cut_by_capture(int n) const { return r.offset() + n <= r.end() && !r.has(n); }
    // The next n bytes could not be read: the rest as raw data, and the bytes the record uses
    // (0 when the capture ended inside it).
    int fail(int n) const
    {
        packet_rest_as_data(r, tree_);
        return cut_by_capture(n) ? 0 : record_length_;
    }
    // The same where the design words the capture's end: an item from here to the captured end.
    int fail_past_end(int n, const char *text) const
    {
        if (!cut_by_capture(n))
            return fail(n);
        proto_tree_add_text(tree_, r.offset(), frame_bytes_left(r.offset()), "%s", text);
        return 0;
    }

    frame_reader r;

private:
    int record_length_;
    proto_node *tree_;
};

// TRUE when the item shows a label: trees built for filtering have none, so their label texts
// need not be made.
int shows_label(proto_node *item)
{
    field_info *fi = proto_item_info(item);
    return fi && fi->visible;
}

// One line of the header flags' bit picture, with the caller's text for the masked value.
void add_flag_line(proto_node *tree, int offset, uint16_t flags, uint16_t mask, const char *text)
{
    if (!shows_label(tree)) {
        proto_tree_add_empty_text(tree, offset, 2);
        return;
    }
    char picture[32];
    packet_bit_picture(picture, flags, mask, 16);
    proto_tree_add_text(tree, offset, 2, "%s%s", picture, text);
}

void add_key_flags(proto_node *rr_tree, int offset, uint16_t flags)
{
    proto_node *item = proto_tree_add_text(rr_tree, offset, 2, "Flags: 0x%04X", flags);
    proto_node *flags_tree = proto_item_make_subtree(item, ett_t_key_flags);
    auto line = [&](uint16_t mask, const char *set, const char *clear) {
        proto_tree_add_text(flags_tree, offset, 2, "%s", packet_bits_bool_text(flags, mask, 16, set, clear));
    };
    line(0x8000, "Key prohibited for authentication", "Key allowed for authentication");
    line(0x4000, "Key prohibited for confidentiality", "Key allowed for confidentiality");
    // A key prohibited for both carries no further flags.
    if ((flags & 0xC000) == 0xC000)
        return;
    line(0x2000, "Key is experimental or optional", "Key is required");
    line(0x0400, "Key is associated with a user", "Key is not associated with a user");
    line(0x0200, "Key is associated with the named entity", "Key is not associated with the named entity");
    line(0x0100, "This is the zone key for the specified zone", "This is not a zone key");
    line(0x0080, "Key is valid for use with IPSEC", "Key is not valid for use with IPSEC");
    line(0x0040,
         "Key is valid for use with MIME security multiparts",
         "Key is not valid for use with MIME security multiparts");
    proto_tree_add_text(flags_tree, offset, 2, "%s", packet_bits_number_text(flags, 0x000F, 16, "Signatory = %u"));
}

// The port list of one WKS bit-map byte, from its most significant bit: service names for TCP and UDP.
std::string wks_port_list(uint8_t bits, uint32_t first_port, uint8_t protocol)
{
    std::string list;
    for (int bit = 0; bit < 8; bit++) {
        if (!(bits & (0x80 >> bit)))
            continue;
        uint32_t port = first_port + bit;
        if (!list.empty())
            list += ", ";
        if (protocol == 6)
            list += resolv_tcp_port_name(port);
        else if (protocol == 17)
            list += resolv_udp_port_name(port);
        else
            list += std::to_string(port);
    }
    return list;
}

int rr_wks(rr_data &d, proto_node *rr_tree)
{
    std::optional<uint8_t> protocol = d.r.u8();
    if (!protocol)
        return d.fail_past_end(1, "<Protocol goes past end of captured data in packet>");
    proto_tree_add_text(rr_tree, d.r.last(), 1, "Protocol: %s", ipproto_name(*protocol));
    uint32_t port = 0;
    while (d.r.element_left() > 0) {
        std::optional<uint8_t> bits = d.r.u8();
        if (!bits)
            return d.fail_past_end(1, "<Bit map goes past end of captured data in packet>");
        if (*bits)
            proto_tree_add_text(
                rr_tree, d.r.last(), 1, "Bits: 0x%02x (%s)", *bits, wks_port_list(*bits, port, *protocol).c_str());
        port += 8;
    }
    return -1;
}

int rr_txt(rr_data &d, proto_node *rr_tree)
{
    while (d.r.element_left() > 0) {
        std::optional<uint8_t> length = d.r.peek_u8();
        int n = length ? 1 + *length : 1;
        if (!d.r.has(n))
            return d.fail_past_end(n, "<String goes past end of captured data in packet>");
        frame_reader text = d.r.sub(n);
        proto_tree_add_text(
            rr_tree, text.offset(), n, "Text: %.*s", *length, reinterpret_cast<const char *>(text.bytes(n) + 1));
    }
    return -1;
}

int rr_sig(rr_data &d, const uint8_t *pd, int message_start, proto_node *rr_tree)
{
    std::optional<uint16_t> covered = d.r.be16();
    if (!covered)
        return d.fail(2);
    proto_tree_add_text(
        rr_tree, d.r.last(), 2, "Type covered: %s (%s)", dns_type_short_name(*covered), dns_type_description(*covered));
    std::optional<uint8_t> algorithm = d.r.u8();
    if (!algorithm)
        return d.fail(1);
    proto_tree_add_text(rr_tree,
                        d.r.last(),
                        1,
                        "Algorithm: %s",
                        packet_value_name_or(*algorithm, key_algorithm_names, "Unknown (0x%02X)"));
    std::optional<uint8_t> labels = d.r.u8();
    if (!labels)
        return d.fail(1);
    proto_tree_add_text(rr_tree, d.r.last(), 1, "Labels: %u", *labels);
    std::optional<uint32_t> original_ttl = d.r.be32();
    if (!original_ttl)
        return d.fail(4);
    proto_tree_add_text(rr_tree, d.r.last(), 4, "Original TTL: %s", packet_duration_text(*original_ttl));
    for (const char *what : {"Signature expiration", "Time signed"}) {
        std::optional<uint32_t> secs = d.r.be32();
        if (!secs)
            return d.fail(4);
        time_pair t = {static_cast<int32_t>(*secs), 0};
        proto_tree_add_text(rr_tree, d.r.last(), 4, "%s: %s", what, packet_abs_time_text(&t));
    }
    std::optional<uint16_t> footprint = d.r.be16();
    if (!footprint)
        return d.fail(2);
    proto_tree_add_text(rr_tree, d.r.last(), 2, "Key footprint: 0x%04x", *footprint);
    char signer[DNS_MAX_NAME];
    int signer_length = dns_expand_name(pd, d.r.offset(), message_start, signer, DNS_MAX_NAME);
    proto_tree_add_text(rr_tree, d.r.offset(), signer_length, "Signer's name: %s", signer);
    if (!d.r.skip(signer_length))
        return d.fail(signer_length);
    proto_tree_add_text(rr_tree, d.r.offset(), d.r.element_left(), "Signature");
    return -1;
}

int rr_key(rr_data &d, proto_node *rr_tree)
{
    std::optional<uint16_t> flags = d.r.be16();
    if (!flags)
        return d.fail(2);
    add_key_flags(rr_tree, d.r.last(), *flags);
    std::optional<uint8_t> protocol = d.r.u8();
    if (!protocol)
        return d.fail(1);
    proto_tree_add_text(rr_tree, d.r.last(), 1, "Protocol: %u", *protocol);
    std::optional<uint8_t> algorithm = d.r.u8();
    if (!algorithm)
        return d.fail(1);
    proto_tree_add_text(rr_tree,
                        d.r.last(),
                        1,
                        "Algorithm: %s",
                        packet_value_name_or(*algorithm, key_algorithm_names, "Unknown (0x%02X)"));
    proto_tree_add_text(rr_tree, d.r.offset(), d.r.element_left(), "Public key");
    return -1;
}

int rr_loc(rr_data &d, int data_offset, int data_length, proto_node *rr_tree)
{
    std::optional<uint8_t> version = d.r.u8();
    if (!version)
        return d.fail(1);
    proto_tree_add_text(rr_tree, d.r.last(), 1, "Version: %u", *version);
    if (*version != 0) {
        proto_tree_add_text(rr_tree, data_offset, data_length, "Data");
        return -1;
    }
    for (const char *what : {"Size", "Horizontal precision", "Vertical precision"}) {
        std::optional<uint8_t> size = d.r.u8();
        if (!size)
            return d.fail(1);
        proto_tree_add_text(rr_tree, d.r.last(), 1, "%s: %g m", what, dns_loc_size_metres(*size));
    }
    for (const char *what : {"Latitude", "Longitude"}) {
        std::optional<uint32_t> angle = d.r.be32();
        if (!angle)
            return d.fail(4);
        proto_tree_add_text(
            rr_tree, d.r.last(), 4, "%s: %s", what, dns_loc_angle_text(*angle, what[1] == 'a' ? "NS" : "EW"));
    }
    std::optional<uint32_t> altitude = d.r.be32();
    if (!altitude)
        return d.fail(4);
    proto_tree_add_text(rr_tree, d.r.last(), 4, "Altitude: %g m", (static_cast<int64_t>(*altitude) - 10000000) / 100.0);
    return -1;
}

int rr_nxt_bitmap(rr_data &d, proto_node *rr_tree)
{
    for (int i = 0; d.r.element_left() > 0; i++) {
        std::optional<uint8_t> bits = d.r.u8();
        if (!bits)
            return d.fail_past_end(1, "<Bit map goes past end of captured data in packet>");
        for (int j = 0; j < 8; j++)
            if (*bits & (0x80 >> j)) {
                uint16_t type = static_cast<uint16_t>(i * 8 + j);
                proto_tree_add_text(rr_tree,
                                    d.r.last(),
                                    1,
                                    "RR type in bit map: %s (%s)",
                                    dns_type_short_name(type),
                                    dns_type_description(type));
            }
    }
    return -1;
}

// A character string of HINFO: its length octet and text; null when not all there.
const uint8_t *character_string(rr_data &d, int *length)
{
    std::optional<uint8_t> n = d.r.peek_u8();
    *length = n ? *n : 0;
    return n ? d.r.bytes(1 + *n) : nullptr;
}

// One resource record; the bytes it uses, 0 to end the section.
int dns_dissect_rr(const uint8_t *pd, int offset, int message_start, std::string *info, proto_node *tree)
{
    name_type_class rr;
    int length = dns_read_name_type_class(pd, offset, message_start, &rr);
    if (length < 0)
        return 0;
    frame_reader fixed(pd, offset + length, 6);
    std::optional<uint32_t> ttl = fixed.be32();
    std::optional<uint16_t> data_length = fixed.be16();
    if (!ttl || !data_length)
        return 0;
    const int cur = offset + length + 6;
    const int record_length = length + 6 + *data_length;
    const char *short_name = dns_type_short_name(rr.type);
    append_info(info, {short_name});

    proto_node *record_item = nullptr;
    proto_node *rr_tree = nullptr;
    if (tree) {
        record_item = proto_tree_add_empty_text(tree, offset, record_length);
        if (rr.type == T_OPT)
            rr_tree = dns_add_opt_subtree(record_item, offset, rr, *ttl, *data_length);
        else
            rr_tree = dns_add_rr_subtree(record_item,
                                         ett_dns_rr,
                                         offset,
                                         rr.name,
                                         rr.name_length,
                                         dns_type_description(rr.type),
                                         dns_class_text(rr.rr_class),
                                         *ttl,
                                         *data_length);
    }
    // Every label opens with the name, the type and the class; item is null when none is shown.
    proto_node *item = shows_label(record_item) ? record_item : nullptr;
    char head[DNS_MAX_NAME + 64] = "";
    if (item)
        text_format(head, sizeof head, "%s: type %s, class %s", rr.name, short_name, dns_class_text(rr.rr_class));
    rr_data d(pd, cur, *data_length, record_length, rr_tree);
    char name[DNS_MAX_NAME];
    int result = -1;
    switch (rr.type) {
    case T_A:
    case T_WKS:
    case T_AAAA: {
        const int size = rr.type == T_AAAA ? 16 : 4;
        const uint8_t *addr = d.r.bytes(size);
        if (!addr) {
            if (d.cut_by_capture(size)) {
                proto_item_set_label(item, "%s, <Address goes past end of captured data in packet>", head);
                return 0;
            }
            proto_item_set_label(item, "%s", head);
            return d.fail(size);
        }
        const char *text = size == 16 ? packet_ipv6_text(addr) : packet_ipv4_text(addr);
        append_info(info, {text});
        proto_item_set_label(item, "%s, addr %s", head, text);
        proto_tree_add_text(rr_tree, cur, size, "Addr: %s", text);
        if (rr.type == T_WKS && tree)
            result = rr_wks(d, rr_tree);
        break;
    }
    case T_NS:
    case T_CNAME:
    case T_PTR: {
        int name_length = dns_expand_name(pd, cur, message_start, name, DNS_MAX_NAME);
        append_info(info, {name});
        const char *word = rr.type == T_NS ? "ns" : rr.type == T_CNAME ? "cname" : "ptr";
        const char *what = rr.type == T_NS ? "Name server" : rr.type == T_CNAME ? "Primary name" : "Domain name";
        proto_item_set_label(item, "%s, %s %s", head, word, name);
        proto_tree_add_text(rr_tree, cur, name_length, "%s: %s", what, name);
        break;
    }
    case T_SOA: {
        int name_length = dns_expand_name(pd, cur, message_start, name, DNS_MAX_NAME);
        append_info(info, {name});
        if (!tree)
            break;
        proto_item_set_label(item, "%s, mname %s", head, name);
        proto_tree_add_text(rr_tree, cur, name_length, "Primary name server: %s", name);
        if (!d.r.skip(name_length))
            return d.fail(name_length);
        name_length = dns_expand_name(pd, d.r.offset(), message_start, name, DNS_MAX_NAME);
        proto_tree_add_text(rr_tree, d.r.offset(), name_length, "Responsible authority's mailbox: %s", name);
        if (!d.r.skip(name_length))
            return d.fail(name_length);
        std::optional<uint32_t> serial = d.r.be32();
        if (!serial)
            return d.fail(4);
        proto_tree_add_text(rr_tree, d.r.last(), 4, "Serial number: %u", *serial);
        for (const char *what : {"Refresh interval", "Retry interval", "Expiration limit", "Minimum TTL"}) {
            std::optional<uint32_t> seconds = d.r.be32();
            if (!seconds)
                return d.fail(4);
            proto_tree_add_text(rr_tree, d.r.last(), 4, "%s: %s", what, packet_duration_text(*seconds));
        }
        break;
    }
    case T_HINFO: {
        int cpu_length, os_length;
        const uint8_t *cpu = character_string(d, &cpu_length);
        if (!cpu) {
            if (d.cut_by_capture(1 + cpu_length)) {
                proto_item_set_label(item, "%s, <CPU goes past end of captured data in packet>", head);
                return 0;
            }
            proto_item_set_label(item, "%s", head);
            return d.fail(1 + cpu_length);
        }
        const char *cpu_text = reinterpret_cast<const char *>(cpu + 1);
        const uint8_t *os = character_string(d, &os_length);
        if (!os) {
            if (d.cut_by_capture(1 + os_length)) {
                proto_item_set_label(
                    item, "%s, CPU %.*s, <OS goes past end of captured data in packet>", head, cpu_length, cpu_text);
                return 0;
            }
            proto_item_set_label(item, "%s", head);
            return d.fail(1 + os_length);
        }
        const char *os_text = reinterpret_cast<const char *>(os + 1);
        append_info(info,
                    {std::string_view(cpu_text, strnlen(cpu_text, cpu_length)),
                     std::string_view(os_text, strnlen(os_text, os_length))});
        proto_item_set_label(item, "%s, CPU %.*s, OS %.*s", head, cpu_length, cpu_text, os_length, os_text);
        proto_tree_add_text(rr_tree, cur, 1 + cpu_length, "CPU: %.*s", cpu_length, cpu_text);
        proto_tree_add_text(rr_tree, cur + 1 + cpu_length, 1 + os_length, "OS: %.*s", os_length, os_text);
        break;
    }
    case T_MX: {
        std::optional<uint16_t> preference = d.r.be16();
        if (!preference) {
            if (d.cut_by_capture(2)) {
                proto_item_set_label(item, "%s, <preference goes past end of captured data in packet>", head);
                return 0;
            }
            proto_item_set_label(item, "%s", head);
            return d.fail(2);
        }
        int name_length = dns_expand_name(pd, d.r.offset(), message_start, name, DNS_MAX_NAME);
        append_info(info, {std::to_string(*preference), name});
        proto_item_set_label(item, "%s, preference %u, mx %s", head, *preference, name);
        proto_tree_add_text(rr_tree, cur, 2, "Preference: %u", *preference);
        proto_tree_add_text(rr_tree, d.r.offset(), name_length, "Mail exchange: %s", name);
        break;
    }
    case T_NXT: {
        int name_length = dns_expand_name(pd, cur, message_start, name, DNS_MAX_NAME);
        append_info(info, {name});
        if (!tree)
            break;
        proto_item_set_label(item, "%s, next domain name %s", head, name);
        proto_tree_add_text(rr_tree, cur, name_length, "Next domain name: %s", name);
        if (!d.r.skip(name_length))
            return d.fail(name_length);
        result = rr_nxt_bitmap(d, rr_tree);
        break;
    }
    case T_TXT:
    case T_SIG:
    case T_KEY:
    case T_LOC:
        // Only the tree shows these.
        if (!tree)
            break;
        proto_item_set_label(item, "%s", head);
        if (rr.type == T_TXT)
            result = rr_txt(d, rr_tree);
        else if (rr.type == T_SIG)
            result = rr_sig(d, pd, message_start, rr_tree);
        else if (rr.type == T_KEY)
            result = rr_key(d, rr_tree);
        else
            result = rr_loc(d, cur, *data_length, rr_tree);
        break;
    case T_OPT:
        proto_item_set_label(item, "%s: type %s", rr.name, short_name);
        proto_tree_add_text(rr_tree, cur, *data_length, "Data");
        break;
    default:
        proto_item_set_label(item, "%s", head);
        proto_tree_add_text(rr_tree, cur, *data_length, "Data");
        break;
    }
    return result >= 0 ? result : record_length;
}

// A section: a title item over its entries, each decoded while the count lasts and it uses bytes.
int dns_dissect_section(const uint8_t *pd, int offset, int message_start, int count, const char *title,
                        int is_questions, std::string *info, proto_node *tree)
{
    proto_node *title_item = nullptr;
    proto_node *section_tree = nullptr;
    if (tree) {
        title_item = proto_tree_add_text(tree, offset, 0, "%s", title);
        section_tree = proto_item_make_subtree(title_item, is_questions ? ett_dns_qry : ett_dns_ans);
    }
    int used = 0;
    for (int i = 0; i < count; i++) {
        int n = is_questions ? dns_dissect_query(pd, offset + used, message_start, info, section_tree)
                             : dns_dissect_rr(pd, offset + used, message_start, info, section_tree);
        if (n <= 0)
            break;
        used += n;
    }
    proto_item_set_length(title_item, used);
    return used;
}

void dissect_dns(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "DNS");
    if (!frame_has_bytes(offset, DNS_HEADER_LENGTH)) {
        packet_column_set_text(fd, COLFMT_INFO, "Short DNS packet");
        dissect_data(pd, offset, fd, tree);
        return;
    }
    frame_reader r(pd, offset, DNS_HEADER_LENGTH);
    uint16_t flags = *r.peek_be16(2);
    uint16_t counts[4];
    for (int i = 0; i < 4; i++)
        counts[i] = *r.peek_be16(4 + 2 * i);
    const int response = (flags & F_RESPONSE) != 0;
    const int rcode = flags & F_RCODE;

    std::string info_text;
    std::string *info = packet_column_wanted(fd, COLFMT_INFO) ? &info_text : nullptr;
    if (info) {
        info_text = packet_value_name_or(flags & F_OPCODE, opcode_names, "Unknown operation (%x)");
        if (response) {
            info_text += " response";
            if (rcode != 0) {
                info_text += ", ";
                info_text += packet_value_name_or(rcode, rcode_names, "Unknown error (%x)");
            }
        }
    }

    proto_node *dns_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_protocol_labelled(
            tree, proto_dns, offset, 4, "Domain Name System (%s)", response ? "response" : "query");
        dns_tree = proto_item_make_subtree(item, ett_dns);
        proto_tree_add_hidden_item(dns_tree, response ? hf_dns_response : hf_dns_query, offset, 4, 1);
        field_add(dns_tree, hf_dns_transaction_id, r);
        std::string flags_text;
        if (shows_label(item)) {
            flags_text = opcode_text(flags);
            if (response) {
                flags_text += " response, ";
                flags_text += rcode_text(flags);
            }
        }
        r.skip(2);  // the flags, read above
        proto_node *flags_item = proto_tree_add_uint_labelled(
            dns_tree, hf_dns_flags, r.last(), 2, flags, "Flags: 0x%04x (%s)", flags, flags_text.c_str());
        proto_node *flags_tree = proto_item_make_subtree(flags_item, ett_dns_flags);
        int at = r.last();
        auto bit = [&](uint16_t mask, const char *set, const char *clear) {
            add_flag_line(flags_tree, at, flags, mask, (flags & mask) ? set : clear);
        };
        bit(F_RESPONSE, "Response", "Query");
        add_flag_line(flags_tree, at, flags, F_OPCODE, opcode_text(flags));
        if (response)
            bit(F_AUTHORITATIVE, "Server is an authority for domain", "Server isn't an authority for domain");
        bit(F_TRUNCATED, "Message is truncated", "Message is not truncated");
        bit(F_RECURSION_DESIRED, "Do query recursively", "Don't do query recursively");
        if (response) {
            bit(F_RECURSION_AVAILABLE, "Server can do recursive queries", "Server can't do recursive queries");
            bit(F_AUTHENTICATED,
                "Answer/authority portion was autenticated by the server",
                "Answer/authority portion was not autenticated by the server");
        } else {
            bit(F_CHECKING_DISABLED, "Non-authenticated data is acceptable", "Non-authenticated data is unacceptable");
        }
        if (response)
            add_flag_line(flags_tree, at, flags, F_RCODE, rcode_text(flags));
        field_add(dns_tree, hf_dns_count_questions, r);
        field_add(dns_tree, hf_dns_count_answers, r);
        field_add(dns_tree, hf_dns_count_auth_rr, r);
        field_add(dns_tree, hf_dns_count_add_rr, r);
    }

    // The records show only in the tree and the Info line.
    if (!dns_tree && !info)
        return;
    int cur = offset + DNS_HEADER_LENGTH;
    if (counts[0] != 0)
        cur += dns_dissect_section(pd, cur, offset, counts[0], "Queries", TRUE, response ? nullptr : info, dns_tree);
    if (counts[1] != 0)
        cur += dns_dissect_section(pd, cur, offset, counts[1], "Answers", FALSE, response ? info : nullptr, dns_tree);
    if (info)
        packet_column_set_text(fd, COLFMT_INFO, info_text.c_str());
    // The other two sections add nothing to the columns.
    if (!tree)
        return;
    if (counts[2] != 0)
        cur += dns_dissect_section(pd, cur, offset, counts[2], "Authoritative nameservers", FALSE, nullptr, dns_tree);
    if (counts[3] != 0)
        dns_dissect_section(pd, cur, offset, counts[3], "Additional records", FALSE, nullptr, dns_tree);
}

}  // namespace

const char *dns_class_text(uint16_t dns_class)
{
    switch (dns_class) {
    case 1:
        return "inet";
    case 3:
        return "chaos";
    case 4:
        return "hesiod";
    default:
        return "unknown";
    }
}

int dns_expand_name(const uint8_t *pd, int offset, int message_start, char *name, int max_length)
{
    // The bracketed texts need 63 bytes, which the callers' buffers always hold.
    const int text_room = max_length > 63 ? max_length : 63;
    auto finish = [&](const char *text) { g_strlcpy(name, text, static_cast<gsize>(text_room)); };
    int cp = offset;
    int out = 0;
    int room = max_length - 1;
    int result = -1;
    int processed = 0;
    // A name that keeps coming back has processed more octets than the message holds. The captured
    // bytes bound the count too, so a huge wire length cannot make a looping name run for long.
    const int end = std::min(dstate.wire_length, dstate.captured_length);
    const int data_size = end - message_start;
    auto consumed = [&] { return result >= 0 ? result : (cp > offset ? cp - offset : 0); };
    for (;;) {
        if (!frame_has_bytes(cp, 1)) {
            finish("<Name goes past end of captured data in packet>");
            return consumed();
        }
        uint8_t component = frame_u8(pd, cp++);
        if (component == 0 || (component & 0xC0) == 0x40 || (component & 0xC0) == 0x80) {
            name[out] = '\0';
            if (out == 0)
                finish("<Root>");
            return consumed();
        }
        processed++;
        if ((component & 0xC0) == 0) {
            if (out > 0 && room > 0) {
                name[out++] = '.';
                room--;
            }
            if (!frame_has_bytes(cp, component)) {
                finish("<Name goes past end of captured data in packet>");
                return consumed();
            }
            for (int i = 0; i < component; i++) {
                if (room > 0) {
                    name[out++] = static_cast<char>(frame_u8(pd, cp));
                    room--;
                }
                cp++;
                processed++;
            }
            continue;
        }
        // A compression pointer.
        if (!frame_has_bytes(cp, 1)) {
            finish("<Name goes past end of captured data in packet>");
            return consumed();
        }
        int target = message_start + (((component & 0x3F) << 8) | frame_u8(pd, cp++));
        processed++;
        if (result < 0)
            result = cp - offset;
        if (target >= dstate.wire_length) {
            finish("<Name contains a pointer that goes past the end of the packet>");
            return result;
        }
        if (processed >= data_size) {
            finish("<Name contains a pointer that loops>");
            return result;
        }
        cp = target;
    }
}

proto_node *dns_add_rr_subtree(proto_node *item, int subtree_id, int offset, const char *name, int name_length,
                               const char *type_text, const char *class_text, uint32_t ttl, uint32_t data_length)
{
    proto_node *rr_tree = proto_item_make_subtree(item, subtree_id);
    int at = offset + name_length;
    proto_tree_add_text(rr_tree, offset, name_length, "Name: %s", name);
    proto_tree_add_text(rr_tree, at, 2, "Type: %s", type_text);
    proto_tree_add_text(rr_tree, at + 2, 2, "Class: %s", class_text);
    proto_tree_add_text(rr_tree, at + 4, 4, "Time to live: %s", shows_label(item) ? packet_duration_text(ttl) : "");
    proto_tree_add_text(rr_tree, at + 8, 2, "Data length: %u", data_length & 0xFFFF);
    return rr_tree;
}

void register_dns()
{
    static field_reg fields[] = {
        {&hf_dns_response, {"Response", "dns.response", FT_BOOLEAN, 0, nullptr, 0, "TRUE if DNS response"}},
        {&hf_dns_query, {"Query", "dns.query", FT_BOOLEAN, 0, nullptr, 0, "TRUE if DNS query"}},
        {&hf_dns_flags, {"Flags", "dns.flags", FT_UINT16, DISPLAY_HEX}},
        {&hf_dns_transaction_id,
         {"Transaction ID", "dns.id", FT_UINT16, DISPLAY_HEX, nullptr, 0, "Identification of transaction"}},
        {&hf_dns_count_questions,
         {"Questions", "dns.count.queries", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, "Number of queries in packet"}},
        {&hf_dns_count_answers,
         {"Answer RRs", "dns.count.answers", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, "Number of answers in packet"}},
        {&hf_dns_count_auth_rr,
         {"Authority RRs",
          "dns.count.auth_rr",
          FT_UINT16,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "Number of authoritative records in packet"}},
        {&hf_dns_count_add_rr,
         {"Additional RRs",
          "dns.count.add_rr",
          FT_UINT16,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "Number of additional records in packet"}},
    };
    static int *subtrees[] = {
        &ett_dns, &ett_dns_qd, &ett_dns_rr, &ett_dns_qry, &ett_dns_ans, &ett_dns_flags, &ett_t_key_flags};
    proto_dns = proto_declare_protocol("Domain Name Service", "dns");
    proto_declare_fields(proto_dns, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_dns()
{
    dispatch_table_add("udp.port", 53, dissect_dns);
}
