// IPv4: the header, its options, the "ip.proto" dispatch, and the IPv4 capture counter.
#include <algorithm>
#include <cstring>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "decoder-options.h"
#include "dispatch.h"
#include "field-add.h"
#include "ipproto.h"
#include "resolv.h"
#include "text-format.h"

namespace {

constexpr int IP_HEADER_LENGTH = 20;
constexpr uint8_t IP_PROTO_AH = 51;
constexpr uint16_t IP_DF = 0x4000;
constexpr uint16_t IP_MF = 0x2000;
constexpr uint16_t IP_OFFSET_MASK = 0x1FFF;

int proto_ip = -1;
int hf_ip_version = -1;
int hf_ip_hdr_len = -1;
int hf_ip_dsfield = -1;
int hf_ip_dsfield_dscp = -1;
int hf_ip_dsfield_cu = -1;
int hf_ip_tos = -1;
int hf_ip_tos_precedence = -1;
int hf_ip_tos_delay = -1;
int hf_ip_tos_throughput = -1;
int hf_ip_tos_reliability = -1;
int hf_ip_tos_cost = -1;
int hf_ip_len = -1;
int hf_ip_id = -1;
int hf_ip_dst = -1;
int hf_ip_src = -1;
int hf_ip_addr = -1;
int hf_ip_flags = -1;
int hf_ip_flags_df = -1;
int hf_ip_flags_mf = -1;
int hf_ip_frag_offset = -1;
int hf_ip_ttl = -1;
int hf_ip_proto = -1;
int hf_ip_checksum = -1;

int ett_ip = 0;
int ett_ip_dsfield = 0;
int ett_ip_tos = 0;
int ett_ip_off = 0;
int ett_ip_options = 0;
int ett_ip_option_sec = 0;
int ett_ip_option_route = 0;
int ett_ip_option_timestamp = 0;

dispatch_table *ip_proto_table;

const value_name ip_dscp_names[] = {
    {0, "Default"},
    {8, "Class Selector 1"},
    {16, "Class Selector 2"},
    {24, "Class Selector 3"},
    {32, "Class Selector 4"},
    {40, "Class Selector 5"},
    {48, "Class Selector 6"},
    {56, "Class Selector 7"},
    {10, "Assured Forwarding 11"},
    {12, "Assured Forwarding 12"},
    {14, "Assured Forwarding 13"},
    {18, "Assured Forwarding 21"},
    {20, "Assured Forwarding 22"},
    {22, "Assured Forwarding 23"},
    {26, "Assured Forwarding 31"},
    {28, "Assured Forwarding 32"},
    {30, "Assured Forwarding 33"},
    {34, "Assured Forwarding 41"},
    {36, "Assured Forwarding 42"},
    {38, "Assured Forwarding 43"},
    {46, "Expedited Forwarding"},
    {0, nullptr},
};

const value_name ip_precedence_names[] = {
    {0, "routine"},
    {1, "priority"},
    {2, "immediate"},
    {3, "flash"},
    {4, "flash override"},
    {5, "CRITIC/ECP"},
    {6, "internetwork control"},
    {7, "network control"},
    {0, nullptr},
};

const value_name ip_tos_names[] = {
    {0, "None"},
    {2, "Minimize cost"},
    {4, "Maximize reliability"},
    {8, "Maximize throughput"},
    {16, "Minimize delay"},
    {30, "Maximize security"},
    {0, nullptr},
};

const value_name ip_security_levels[] = {
    {0x0000, "Unclassified"},
    {0xf135, "Confidential"},
    {0x789a, "EFTO"},
    {0xbc4d, "MMMM"},
    {0xaf13, "Restricted"},
    {0xd788, "Secret"},
    {0x6bc5, "Top secret"},
    {0x35e2, "Reserved"},
    {0x9af1, "Reserved"},
    {0x4d78, "Reserved"},
    {0x24bd, "Reserved"},
    {0x135e, "Reserved"},
    {0x89af, "Reserved"},
    {0xc4d6, "Reserved"},
    {0xe26b, "Reserved"},
    {0, nullptr},
};

const value_name ip_timestamp_flags[] = {
    {0, "Time stamps only"},
    {1, "Time stamp and address"},
    {3, "Time stamps for prespecified addresses"},
    {0, nullptr},
};

const bool_text_pair low_normal = {"Low", "Normal"};
const bool_text_pair high_normal = {"High", "Normal"};
const bool_text_pair set_not_set = {"Set", "Not set"};

const char *plural(unsigned n)
{
    return n == 1 ? "" : "s";
}

// ---- Option handlers: offset is the option's type byte, and all its length bytes were captured ----

// The host name of a 4-byte address, or "-" for the unset address 0.0.0.0.
const char *address_or_dash(const uint8_t *address)
{
    uint32_t network_order;
    std::memcpy(&network_order, address, 4);
    return network_order == 0 ? "-" : resolv_host_name(network_order);
}

// What the pointer of a route or time stamp option says, whose first entry is at option offset first.
const char *pointer_note(int pointer, int first)
{
    if (pointer < first)
        return " (points before first address)";
    return (pointer - first) & 3 ? " (points to middle of address)" : "";
}

// An entry the option's length cuts short: the bytes left of it.
void entry_past_end(proto_node *tree, const frame_reader &entry)
{
    proto_tree_add_text(tree, entry.offset(), entry.left(), "(suboption would go past end of option)");
}

proto_node *option_subtree(const ip_option_row *row, proto_node *item)
{
    return proto_item_make_subtree(item, *row->subtree);
}

void ip_option_security(const ip_option_row *row, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    proto_node *sub = option_subtree(row, proto_tree_add_text(tree, offset, length, "%s:", row->name));
    frame_reader value(pd, offset + 2, length - 2);  // its fixed 9 bytes
    uint16_t level = *value.be16();
    proto_tree_add_text(
        sub, value.last(), 2, "Security: %s", packet_value_name_or(level, ip_security_levels, "Unknown (0x%x)"));
    field_add_text(sub, value, 2, "Compartments: %u");
    const uint8_t *handling = value.bytes(2);
    proto_tree_add_text(sub, value.last(), 2, "Handling restrictions: %c%c", handling[0], handling[1]);
    const uint8_t *tcc = value.bytes(3);
    proto_tree_add_text(sub, value.last(), 3, "Transmission control code: %c%c%c", tcc[0], tcc[1], tcc[2]);
}

void ip_option_route(const ip_option_row *row, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    proto_node *sub = option_subtree(row,
                                     proto_tree_add_text(tree, offset, length, "%s (%d bytes)", row->name, length));
    frame_reader value(pd, offset + 2, length - 2);
    int pointer = *value.u8();
    proto_tree_add_text(sub, value.last(), 1, "Pointer: %d%s", pointer, pointer_note(pointer, 4));
    while (!value.done()) {
        frame_reader entry = value.sub(4);
        if (!entry.fits()) {
            entry_past_end(sub, entry);
            return;
        }
        int at = entry.offset();
        proto_tree_add_text(
            sub, at, 4, "%s%s", address_or_dash(entry.bytes(4)), at - offset == pointer - 1 ? " <- (current)" : "");
    }
}

void ip_option_stream_id(const ip_option_row *row, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    proto_tree_add_text(tree, offset, length, "%s: %d", row->name, *frame_reader(pd, offset + 2, 2).be16());
}

void ip_option_timestamp(const ip_option_row *row, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    proto_node *sub = option_subtree(row, proto_tree_add_text(tree, offset, length, "%s:", row->name));
    frame_reader value(pd, offset + 2, length - 2);
    int pointer = *value.u8();
    proto_tree_add_text(sub, value.last(), 1, "Pointer: %d%s", pointer, pointer_note(pointer, 5));
    uint8_t overflow_and_flag = *value.u8();
    unsigned flag = overflow_and_flag & 0x0F;
    proto_tree_add_text(sub, value.last(), 1, "Overflow: %d", overflow_and_flag >> 4);
    proto_tree_add_text(
        sub, value.last(), 1, "Flag: %s", packet_value_name_or(flag, ip_timestamp_flags, "Unknown (0x%x)"));
    bool with_address = flag == 1;
    while (!value.done()) {
        frame_reader entry = value.sub(with_address ? 8 : 4);
        if (!entry.fits()) {
            entry_past_end(sub, entry);
            return;
        }
        int at = entry.offset();
        if (with_address) {
            const char *address = address_or_dash(entry.bytes(4));
            proto_tree_add_text(sub, at, 8, "Address = %s, time stamp = %u", address, *entry.be32());
        } else {
            proto_tree_add_text(sub, at, 4, "Time stamp = %u", *entry.be32());
        }
    }
}

const ip_option_row ip_options[] = {
    {0, "EOL", nullptr, OPTLEN_NONE, 0, nullptr},
    {1, "NOP", nullptr, OPTLEN_NONE, 0, nullptr},
    {130, "Security", &ett_ip_option_sec, OPTLEN_FIXED, 11, ip_option_security},
    {137, "Strict source route", &ett_ip_option_route, OPTLEN_VARIABLE, 3, ip_option_route},
    {131, "Loose source route", &ett_ip_option_route, OPTLEN_VARIABLE, 3, ip_option_route},
    {7, "Record route", &ett_ip_option_route, OPTLEN_VARIABLE, 3, ip_option_route},
    {136, "Stream identifier", nullptr, OPTLEN_FIXED, 4, ip_option_stream_id},
    {68, "Time stamp", &ett_ip_option_timestamp, OPTLEN_VARIABLE, 5, ip_option_timestamp},
};

// ---- The option walk ----

const ip_option_row *find_option_row(const ip_option_row *table, int row_count, uint8_t type)
{
    for (int i = 0; i < row_count; i++)
        if (table[i].code == type)
            return &table[i];
    return nullptr;
}

// What the walk calls an option: its row's name, or its type for a row without one or for no row.
const char *option_name(const ip_option_row *row, uint8_t type, char (&buf)[24])
{
    if (row && row->name)
        return row->name;
    text_format(buf, sizeof buf, row ? "Option (0x%02x)" : "Unknown (0x%02x)", type);
    return buf;
}

// An option with a length byte, whose type byte run has just read; option stands at that byte.
// FALSE when the option ends the walk: a length that the run or the row rules out is shown as what
// is wrong with it, and an option the capture cuts short is raw data.
bool walk_sized_option(const ip_option_row *row, const char *name, frame_reader &run, const frame_reader &option,
                       proto_node *tree)
{
    int start = option.offset();
    std::optional<uint8_t> length_byte = run.u8();
    if (!length_byte) {
        if (run.element_left() == 0)
            proto_tree_add_text(tree, start, 1, "%s (length byte past end of options)", name);
        else
            packet_rest_as_data(option, tree);
        return false;
    }
    unsigned length = *length_byte;
    int left = run.element_left();  // after the type and length bytes
    int kind = row ? row->length_kind : OPTLEN_VARIABLE;
    unsigned wanted = row ? static_cast<unsigned>(row->length) : 2;
    if (length < 2) {
        proto_tree_add_text(
            tree, start, 2, "%s (with too-short option length = %u byte%s)", name, length, plural(length));
        return false;
    }
    if (static_cast<int>(length) - 2 > left) {
        proto_tree_add_text(tree,
                            start,
                            left,
                            "%s (option length = %u byte%s says option goes past end of options)",
                            name,
                            length,
                            plural(length));
        return false;
    }
    if (kind == OPTLEN_FIXED && length != wanted) {
        proto_tree_add_text(tree,
                            start,
                            length,
                            "%s (with option length = %u byte%s; should be %u)",
                            name,
                            length,
                            plural(length),
                            wanted);
        return false;
    }
    if (kind == OPTLEN_VARIABLE && length < wanted) {
        proto_tree_add_text(tree,
                            start,
                            length,
                            "%s (with option length = %u byte%s; should be >= %u)",
                            name,
                            length,
                            plural(length),
                            wanted);
        return false;
    }
    if (!run.skip(static_cast<int>(length) - 2)) {
        packet_rest_as_data(option, tree);
        return false;
    }
    if (!row)
        proto_tree_add_text(tree, start, length, "%s (%u byte%s)", name, length, plural(length));
    else if (row->handler)
        row->handler(row, option.frame(), start, static_cast<int>(length), tree);
    else
        proto_tree_add_text(tree, start, length, "%s", name);
    return true;
}

// ---- The header ----

void add_type_of_service(proto_node *ip_tree, frame_reader &r)
{
    uint8_t tos = *r.peek_u8();
    if (ip_show_dscp) {
        unsigned dscp = tos >> 2;
        proto_node *item = proto_tree_add_uint_labelled(ip_tree,
                                                        hf_ip_dsfield,
                                                        r.offset(),
                                                        1,
                                                        tos,
                                                        "Differentiated Services Field: 0x%02x (DSCP 0x%02x: %s)",
                                                        tos,
                                                        dscp,
                                                        packet_value_name_or(dscp, ip_dscp_names, "Unknown DSCP"));
        field_add_bits(proto_item_make_subtree(item, ett_ip_dsfield), r, {hf_ip_dsfield_dscp, hf_ip_dsfield_cu});
        return;
    }
    proto_node *item = proto_tree_add_uint_labelled(ip_tree,
                                                    hf_ip_tos,
                                                    r.offset(),
                                                    1,
                                                    tos,
                                                    "Type of service: 0x%02x (%s)",
                                                    tos,
                                                    packet_value_name_or(tos & 0x1E, ip_tos_names, "Unknown"));
    field_add_bits(
        proto_item_make_subtree(item, ett_ip_tos),
        r,
        {hf_ip_tos_precedence, hf_ip_tos_delay, hf_ip_tos_throughput, hf_ip_tos_reliability, hf_ip_tos_cost});
}

// The header's items from r, which stands at the captured fixed header. shown_length is the header
// length, or 20 when the header length is bogus.
void add_header_items(proto_node *tree, frame_reader r, int header_length, int shown_length)
{
    int offset = r.offset();
    proto_node *ip_tree = proto_item_make_subtree(proto_tree_add_item(tree, proto_ip, offset, shown_length), ett_ip);
    proto_tree_add_item(ip_tree, hf_ip_version, offset, 1, *r.u8() >> 4);
    if (header_length < IP_HEADER_LENGTH)
        proto_tree_add_uint_labelled(ip_tree,
                                     hf_ip_hdr_len,
                                     offset,
                                     1,
                                     header_length,
                                     "Header length: %u bytes (bogus, must be at least %d)",
                                     header_length,
                                     IP_HEADER_LENGTH);
    else
        proto_tree_add_uint_labelled(
            ip_tree, hf_ip_hdr_len, offset, 1, header_length, "Header length: %u bytes", header_length);
    add_type_of_service(ip_tree, r);
    field_add(ip_tree, hf_ip_len, r);
    field_add(ip_tree, hf_ip_id, r);

    uint16_t flags_and_offset = *r.be16();
    unsigned flags = (flags_and_offset & (IP_DF | IP_MF)) >> 12;
    proto_node *flags_item = proto_tree_add_item(ip_tree, hf_ip_flags, r.last(), 1, flags);
    proto_node *flags_tree = proto_item_make_subtree(flags_item, ett_ip_off);
    proto_tree_add_item(flags_tree, hf_ip_flags_df, r.last(), 1, flags);
    proto_tree_add_item(flags_tree, hf_ip_flags_mf, r.last(), 1, flags);
    proto_tree_add_item(ip_tree, hf_ip_frag_offset, r.last(), 2, flags_and_offset & IP_OFFSET_MASK);
    field_add(ip_tree, hf_ip_ttl, r);

    uint8_t protocol = *r.u8();
    proto_tree_add_uint_labelled(
        ip_tree, hf_ip_proto, r.last(), 1, protocol, "Protocol: %s (0x%02x)", ipproto_name(protocol), protocol);
    uint16_t checksum = *r.be16();
    if (frame_has_bytes(offset, shown_length))
        proto_tree_add_uint_labelled(ip_tree,
                                     hf_ip_checksum,
                                     r.last(),
                                     2,
                                     checksum,
                                     "Header checksum: 0x%04x (%s)",
                                     checksum,
                                     // Only a label shows the verdict.
                                     proto_labels_wanted ? ip_checksum_text(r.frame(), offset, shown_length) : "");
    else
        proto_tree_add_uint_labelled(ip_tree,
                                     hf_ip_checksum,
                                     r.last(),
                                     2,
                                     checksum,
                                     "Header checksum: 0x%04x (not checked: header cut short)",
                                     checksum);
    frame_reader addresses = r;
    field_add(ip_tree, hf_ip_src, r);
    field_add(ip_tree, hf_ip_dst, r);
    field_add_hidden(ip_tree, hf_ip_addr, addresses);
    field_add_hidden(ip_tree, hf_ip_addr, addresses);

    int options_length = shown_length - IP_HEADER_LENGTH;
    if (options_length > 0) {
        proto_node *item = proto_tree_add_text(
            ip_tree, r.offset(), options_length, "Options: (%d bytes)", options_length);
        ip_option_walk(r.frame(),
                       r.offset(),
                       options_length,
                       ip_options,
                       array_length(ip_options),
                       0,
                       proto_item_make_subtree(item, ett_ip_options));
    }
}

}  // namespace

void ip_option_walk(const uint8_t *pd, int offset, int length, const ip_option_row *table, int row_count,
                    int end_of_list, proto_node *tree)
{
    frame_reader run(pd, offset, std::max(length, 0));
    while (!run.done()) {
        frame_reader option = run;
        uint8_t type = *run.u8();
        const ip_option_row *row = find_option_row(table, row_count, type);
        char buf[24];
        const char *name = option_name(row, type, buf);
        if (row && row->length_kind == OPTLEN_NONE)
            proto_tree_add_text(tree, option.offset(), 1, "%s", name);
        else if (!walk_sized_option(row, name, run, option, tree))
            return;
        if (type == end_of_list)
            return;
    }
}

const char *ip_checksum_text(const uint8_t *pd, int offset, int length)
{
    frame_reader header(pd, offset, length);
    uint32_t sum = 0;
    while (std::optional<uint16_t> word = header.be16())
        sum += *word;
    sum = (sum & 0xFFFF) + (sum >> 16);
    sum = (sum & 0xFFFF) + (sum >> 16);
    return sum == 0xFFFF ? "correct" : "incorrect";
}

void register_ip()
{
    static field_reg fields[] = {
        {&hf_ip_version, {"Version", "ip.version", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_ip_hdr_len, {"Header Length", "ip.hdr_len", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_ip_dsfield, {"Differentiated Services field", "ip.dsfield", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_ip_dsfield_dscp,
         {"Differentiated Services Codepoint", "ip.dsfield.dscp", FT_UINT8, DISPLAY_HEX, ip_dscp_names, 0xfc}},
        {&hf_ip_dsfield_cu, {"Currently Unused", "ip.dsfield.cu", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0x03}},
        {&hf_ip_tos, {"Type of Service", "ip.tos", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_ip_tos_precedence,
         {"Precedence", "ip.tos.precedence", FT_UINT8, DISPLAY_DECIMAL, ip_precedence_names, 0xe0}},
        {&hf_ip_tos_delay, {"Delay", "ip.tos.delay", FT_BOOLEAN, 8, &low_normal, 0x10}},
        {&hf_ip_tos_throughput, {"Throughput", "ip.tos.throughput", FT_BOOLEAN, 8, &high_normal, 0x08}},
        {&hf_ip_tos_reliability, {"Reliability", "ip.tos.reliability", FT_BOOLEAN, 8, &high_normal, 0x04}},
        {&hf_ip_tos_cost, {"Cost", "ip.tos.cost", FT_BOOLEAN, 8, &low_normal, 0x02}},
        {&hf_ip_len, {"Total Length", "ip.len", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_ip_id, {"Identification", "ip.id", FT_UINT16, DISPLAY_HEX}},
        {&hf_ip_dst, {"Destination", "ip.dst", FT_IPv4, DISPLAY_NONE}},
        {&hf_ip_src, {"Source", "ip.src", FT_IPv4, DISPLAY_NONE}},
        {&hf_ip_addr, {"Source or Destination Address", "ip.addr", FT_IPv4, DISPLAY_NONE}},
        {&hf_ip_flags, {"Flags", "ip.flags", FT_UINT8, DISPLAY_HEX}},
        {&hf_ip_flags_df, {"Don't fragment", "ip.flags.df", FT_BOOLEAN, 4, &set_not_set, 0x4}},
        {&hf_ip_flags_mf, {"More fragments", "ip.flags.mf", FT_BOOLEAN, 4, &set_not_set, 0x2}},
        {&hf_ip_frag_offset, {"Fragment offset", "ip.frag_offset", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_ip_ttl, {"Time to live", "ip.ttl", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_ip_proto, {"Protocol", "ip.proto", FT_UINT8, DISPLAY_HEX}},
        {&hf_ip_checksum, {"Header checksum", "ip.checksum", FT_UINT16, DISPLAY_HEX}},
    };
    static int *subtrees[] = {&ett_ip,
                              &ett_ip_dsfield,
                              &ett_ip_tos,
                              &ett_ip_off,
                              &ett_ip_options,
                              &ett_ip_option_sec,
                              &ett_ip_option_route,
                              &ett_ip_option_timestamp};
    proto_ip = proto_declare_protocol("Internet Protocol", "ip");
    proto_declare_fields(proto_ip, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
    ip_proto_table = dispatch_table_new("ip.proto");
}

void handoff_ip()
{
    dispatch_table_add("ethertype", 0x0800, dissect_ip);
    dispatch_table_add("ppp.protocol", 0x21, dissect_ip);
    dispatch_table_add("llc.dsap", 0x06, dissect_ip);
    dispatch_table_add("ip.proto", 4, dissect_ip);
}

void dissect_ip(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    nesting_guard nesting;  // IPv4 and IPv6 inside each other
    if (nesting.too_deep()) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    if (!packet_need_bytes(pd, offset, IP_HEADER_LENGTH, fd, tree))
        return;
    // The fixed header was captured: its reads cannot fail.
    frame_reader r(pd, offset, IP_HEADER_LENGTH);
    uint8_t version_and_length = *r.peek_u8(0);
    uint16_t total_length = *r.peek_be16(2);
    uint16_t flags_and_offset = *r.peek_be16(6);
    uint8_t protocol = *r.peek_u8(9);
    int header_length = (version_and_length & 0x0F) * 4;
    bool bogus_length = header_length < IP_HEADER_LENGTH;
    int shown_length = bogus_length ? IP_HEADER_LENGTH : header_length;

    // The total length bounds the datagram inside a padded frame, but never cuts into the header;
    // 0 (segmentation offload) leaves the captured bytes as the bound.
    if (total_length != 0)
        decode_state_narrow(offset + std::max<int>(total_length, shown_length));
    if (proto_tree_keeps_protocol(tree, proto_ip))
        add_header_items(tree, r, header_length, shown_length);

    frame_reader addresses(pd, offset + 12, 8);
    const uint8_t *src = addresses.bytes(4);
    const uint8_t *dst = addresses.bytes(4);
    dstate.ip_protocol = protocol;
    dstate.ip_total_length = total_length;
    dstate.ip_header_words = version_and_length & 0x0F;
    net_address_set(&dstate.net_src, ADDR_IPV4, 4, src);
    net_address_set(&dstate.src, ADDR_IPV4, 4, src);
    net_address_set(&dstate.net_dst, ADDR_IPV4, 4, dst);
    net_address_set(&dstate.dst, ADDR_IPV4, 4, dst);

    if (bogus_length) {
        // Taking the nibble as it stands would put the payload inside the header, and IP in IP
        // would then decode the same bytes again.
        packet_column_set_text(fd, COLFMT_PROTOCOL, "IP");
        packet_column_set_format(
            fd, COLFMT_INFO, "Bogus IP header length (%d, must be at least %d)", header_length, IP_HEADER_LENGTH);
        dissect_data(pd, offset + IP_HEADER_LENGTH, fd, tree);
        return;
    }
    offset += header_length;

    unsigned fragment_offset = flags_and_offset & IP_OFFSET_MASK;
    if (fragment_offset != 0) {
        packet_column_set_text(fd, COLFMT_PROTOCOL, "IP");
        packet_column_set_format(fd,
                                 COLFMT_INFO,
                                 "Fragmented IP protocol (proto=%s 0x%02x, off=%u)",
                                 ipproto_name(protocol),
                                 protocol,
                                 fragment_offset);
        dissect_data(pd, offset, fd, tree);
        return;
    }

    while (protocol == IP_PROTO_AH) {
        // The AH header's first byte names what follows it; the AH decoder shows a header it cannot read.
        std::optional<uint8_t> next = frame_reader(pd, offset).peek_u8();
        int ah_length = dissect_ah(pd, offset, fd, tree);
        if (!next)
            return;
        protocol = *next;
        offset += std::max(ah_length, 1);
    }
    if (dispatch_table_try(ip_proto_table, protocol, pd, offset, fd, tree))
        return;
    packet_column_set_text(fd, COLFMT_PROTOCOL, "IP");
    packet_column_set_format(fd, COLFMT_INFO, "%s (0x%02x)", ipproto_name(protocol), protocol);
    dissect_data(pd, offset, fd, tree);
}

void ip_count_packet(const uint8_t *pd, int offset, capture_tally *tally)
{
    if (!frame_has_bytes(offset, IP_HEADER_LENGTH)) {
        tally->other++;
        return;
    }
    switch (*frame_reader(pd, offset, IP_HEADER_LENGTH).peek_u8(9)) {
    case 1:
        tally->icmp++;
        break;
    case 6:
        tally->tcp++;
        break;
    case 17:
        tally->udp++;
        break;
    case 47:
        tally->gre++;
        break;
    case 83:
        tally->vines++;
        break;
    case 89:
        tally->ospf++;
        break;
    default:
        tally->other++;
        break;
    }
}
