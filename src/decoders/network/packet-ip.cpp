// IPv4: the header, its options, the "ip.proto" dispatch, and the IPv4 capture counter.
#include "decoder-entries.h"

#include <algorithm>
#include <cstring>

#include "column.h"
#include "decoder-options.h"
#include "dispatch.h"
#include "frame-bytes.h"
#include "ipproto.h"
#include "resolv.h"

// Returns the length of the AH header at offset; absent while IPsec is not built.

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

// The 4 bytes at offset as a network-order integer, the form FT_IPv4 values and host names take.
uint32_t read_address(const uint8_t *pd, int offset)
{
    uint32_t address = 0;
    frame_copy(pd, offset, 4, &address);
    return address;
}

const char *address_or_dash(uint32_t address)
{
    return address == 0 ? "-" : resolv_host_name(address);
}

void ip_option_security(const ip_option_row *row, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    proto_node *item = proto_tree_add_text(tree, offset, length, "%s:", row->name);
    proto_node *sub = proto_item_make_subtree(item, *row->subtree);
    proto_tree_add_text(sub,
                        offset + 2,
                        2,
                        "Security: %s",
                        packet_value_name_or(frame_be16(pd, offset + 2), ip_security_levels, "Unknown (0x%x)"));
    proto_tree_add_text(sub, offset + 4, 2, "Compartments: %u", frame_be16(pd, offset + 4));
    proto_tree_add_text(
        sub, offset + 6, 2, "Handling restrictions: %c%c", frame_u8(pd, offset + 6), frame_u8(pd, offset + 7));
    proto_tree_add_text(sub,
                        offset + 8,
                        3,
                        "Transmission control code: %c%c%c",
                        frame_u8(pd, offset + 8),
                        frame_u8(pd, offset + 9),
                        frame_u8(pd, offset + 10));
}

void ip_option_route(const ip_option_row *row, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    proto_node *item = proto_tree_add_text(tree, offset, length, "%s (%d bytes)", row->name, length);
    proto_node *sub = proto_item_make_subtree(item, *row->subtree);
    int pointer = frame_u8(pd, offset + 2);
    const char *pointer_note = pointer < 4     ? " (points before first address)"
                               : (pointer & 3) ? " (points to middle of address)"
                                               : "";
    proto_tree_add_text(sub, offset + 2, 1, "Pointer: %d%s", pointer, pointer_note);
    for (int at = 3; at < length; at += 4) {
        if (length - at < 4) {
            proto_tree_add_text(sub, offset + at, length - at, "(suboption would go past end of option)");
            break;
        }
        proto_tree_add_text(sub,
                            offset + at,
                            4,
                            "%s%s",
                            address_or_dash(read_address(pd, offset + at)),
                            at == pointer - 1 ? " <- (current)" : "");
    }
}

void ip_option_stream_id(const ip_option_row *row, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    proto_tree_add_text(tree, offset, length, "%s: %d", row->name, frame_be16(pd, offset + 2));
}

void ip_option_timestamp(const ip_option_row *row, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    proto_node *item = proto_tree_add_text(tree, offset, length, "%s:", row->name);
    proto_node *sub = proto_item_make_subtree(item, *row->subtree);
    int pointer = frame_u8(pd, offset + 2);
    const char *pointer_note = pointer < 5           ? " (points before first address)"
                               : ((pointer - 1) & 3) ? " (points to middle of address)"
                                                     : "";
    proto_tree_add_text(sub, offset + 2, 1, "Pointer: %d%s", pointer, pointer_note);
    uint8_t overflow_flag = frame_u8(pd, offset + 3);
    unsigned flag = overflow_flag & 0x0F;
    proto_tree_add_text(sub, offset + 3, 1, "Overflow: %d", overflow_flag >> 4);
    proto_tree_add_text(
        sub, offset + 3, 1, "Flag: %s", packet_value_name_or(flag, ip_timestamp_flags, "Unknown (0x%x)"));
    int entry_length = flag == 1 ? 8 : 4;
    for (int at = 4; at < length; at += entry_length) {
        if (length - at < entry_length) {
            proto_tree_add_text(sub, offset + at, length - at, "(suboption would go past end of option)");
            break;
        }
        if (flag == 1)
            proto_tree_add_text(sub,
                                offset + at,
                                8,
                                "Address = %s, time stamp = %u",
                                address_or_dash(read_address(pd, offset + at)),
                                frame_be32(pd, offset + at + 4));
        else
            proto_tree_add_text(sub, offset + at, 4, "Time stamp = %u", frame_be32(pd, offset + at));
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

void add_type_of_service(proto_node *ip_tree, int offset, uint8_t tos)
{
    if (ip_show_dscp) {
        unsigned dscp = tos >> 2;
        proto_node *item = proto_tree_add_uint_labelled(ip_tree,
                                                        hf_ip_dsfield,
                                                        offset,
                                                        1,
                                                        tos,
                                                        "Differentiated Services Field: 0x%02x (DSCP 0x%02x: %s)",
                                                        tos,
                                                        dscp,
                                                        packet_value_name_or(dscp, ip_dscp_names, "Unknown DSCP"));
        proto_node *sub = proto_item_make_subtree(item, ett_ip_dsfield);
        proto_tree_add_item(sub, hf_ip_dsfield_dscp, offset, 1, tos);
        proto_tree_add_item(sub, hf_ip_dsfield_cu, offset, 1, tos);
        return;
    }
    proto_node *item = proto_tree_add_uint_labelled(ip_tree,
                                                    hf_ip_tos,
                                                    offset,
                                                    1,
                                                    tos,
                                                    "Type of service: 0x%02x (%s)",
                                                    tos,
                                                    packet_value_name_or(tos & 0x1E, ip_tos_names, "Unknown"));
    proto_node *sub = proto_item_make_subtree(item, ett_ip_tos);
    proto_tree_add_item(sub, hf_ip_tos_precedence, offset, 1, tos);
    proto_tree_add_item(sub, hf_ip_tos_delay, offset, 1, tos);
    proto_tree_add_item(sub, hf_ip_tos_throughput, offset, 1, tos);
    proto_tree_add_item(sub, hf_ip_tos_reliability, offset, 1, tos);
    proto_tree_add_item(sub, hf_ip_tos_cost, offset, 1, tos);
}

// The fixed header, copied out once: a short total length may narrow the bytes decoders see to
// less than the header itself.
struct ip_header {
    uint8_t version_and_length;
    uint8_t tos;
    uint16_t total_length;
    uint16_t id;
    uint16_t flags_and_offset;
    uint8_t ttl;
    uint8_t protocol;
    uint16_t checksum;
    uint32_t src;  // network order
    uint32_t dst;  // network order
};

ip_header read_header(const uint8_t *pd, int offset)
{
    ip_header h;
    h.version_and_length = frame_u8(pd, offset);
    h.tos = frame_u8(pd, offset + 1);
    h.total_length = frame_be16(pd, offset + 2);
    h.id = frame_be16(pd, offset + 4);
    h.flags_and_offset = frame_be16(pd, offset + 6);
    h.ttl = frame_u8(pd, offset + 8);
    h.protocol = frame_u8(pd, offset + 9);
    h.checksum = frame_be16(pd, offset + 10);
    h.src = read_address(pd, offset + 12);
    h.dst = read_address(pd, offset + 16);
    return h;
}

void add_header_items(proto_node *tree, const uint8_t *pd, int offset, const ip_header &h, int header_length,
                      bool bogus_length)
{
    int shown_length = bogus_length ? IP_HEADER_LENGTH : header_length;
    proto_node *item = proto_tree_add_item(tree, proto_ip, offset, shown_length);
    proto_node *ip_tree = proto_item_make_subtree(item, ett_ip);
    proto_tree_add_item(ip_tree, hf_ip_version, offset, 1, h.version_and_length >> 4);
    if (bogus_length)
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
    add_type_of_service(ip_tree, offset + 1, h.tos);
    proto_tree_add_item(ip_tree, hf_ip_len, offset + 2, 2, h.total_length);
    proto_tree_add_item(ip_tree, hf_ip_id, offset + 4, 2, h.id);

    unsigned flags = (h.flags_and_offset & (IP_DF | IP_MF)) >> 12;
    proto_node *flags_item = proto_tree_add_item(ip_tree, hf_ip_flags, offset + 6, 1, flags);
    proto_node *flags_tree = proto_item_make_subtree(flags_item, ett_ip_off);
    proto_tree_add_item(flags_tree, hf_ip_flags_df, offset + 6, 1, flags);
    proto_tree_add_item(flags_tree, hf_ip_flags_mf, offset + 6, 1, flags);
    proto_tree_add_item(ip_tree, hf_ip_frag_offset, offset + 6, 2, h.flags_and_offset & IP_OFFSET_MASK);
    proto_tree_add_item(ip_tree, hf_ip_ttl, offset + 8, 1, h.ttl);
    proto_tree_add_uint_labelled(
        ip_tree, hf_ip_proto, offset + 9, 1, h.protocol, "Protocol: %s (0x%02x)", ipproto_name(h.protocol), h.protocol);
    if (frame_has_bytes(offset, shown_length))
        proto_tree_add_uint_labelled(ip_tree,
                                     hf_ip_checksum,
                                     offset + 10,
                                     2,
                                     h.checksum,
                                     "Header checksum: 0x%04x (%s)",
                                     h.checksum,
                                     ip_checksum_text(pd, offset, shown_length));
    else
        proto_tree_add_uint_labelled(ip_tree,
                                     hf_ip_checksum,
                                     offset + 10,
                                     2,
                                     h.checksum,
                                     "Header checksum: 0x%04x (not checked: header cut short)",
                                     h.checksum);
    proto_tree_add_item(ip_tree, hf_ip_src, offset + 12, 4, h.src);
    proto_tree_add_item(ip_tree, hf_ip_dst, offset + 16, 4, h.dst);
    proto_tree_add_hidden_item(ip_tree, hf_ip_addr, offset + 12, 4, h.src);
    proto_tree_add_hidden_item(ip_tree, hf_ip_addr, offset + 16, 4, h.dst);

    if (shown_length > IP_HEADER_LENGTH) {
        int options_length = shown_length - IP_HEADER_LENGTH;
        proto_node *options_item = proto_tree_add_text(
            ip_tree, offset + IP_HEADER_LENGTH, options_length, "Options: (%d bytes)", options_length);
        proto_node *options_tree = proto_item_make_subtree(options_item, ett_ip_options);
        ip_option_walk(
            pd, offset + IP_HEADER_LENGTH, options_length, ip_options, array_length(ip_options), 0, options_tree);
    }
}

}  // namespace

void ip_option_walk(const uint8_t *pd, int offset, int length, const ip_option_row *table, int row_count,
                    int end_of_list, proto_node *tree)
{
    // Options past the captured bytes are not shown: the walk ends there as if the run did.
    int end = offset + std::min(length, frame_bytes_left(offset));
    char unknown_name[16];
    char unnamed[24];
    while (offset < end) {
        uint8_t type = frame_u8(pd, offset);
        const ip_option_row *row = nullptr;
        for (int i = 0; i < row_count; i++) {
            if (table[i].code == type) {
                row = &table[i];
                break;
            }
        }
        const char *name;
        int length_kind = OPTLEN_VARIABLE;
        int row_length = 2;
        if (row) {
            if (row->name) {
                name = row->name;
            } else {
                g_snprintf(unnamed, sizeof unnamed, "Option (0x%02x)", type);
                name = unnamed;
            }
            length_kind = row->length_kind;
            row_length = row->length;
        } else {
            g_snprintf(unknown_name, sizeof unknown_name, "Unknown (0x%02x)", type);
            name = unknown_name;
        }

        if (length_kind == OPTLEN_NONE) {
            proto_tree_add_text(tree, offset, 1, "%s", name);
            offset++;
        } else {
            int left = end - offset - 1;  // after the type byte
            if (left == 0) {
                proto_tree_add_text(tree, offset, 1, "%s (length byte past end of options)", name);
                return;
            }
            unsigned option_length = frame_u8(pd, offset + 1);
            left--;  // after the length byte too
            if (option_length < 2) {
                proto_tree_add_text(tree,
                                    offset,
                                    2,
                                    "%s (with too-short option length = %u byte%s)",
                                    name,
                                    option_length,
                                    plural(option_length));
                return;
            }
            if (static_cast<int>(option_length) - 2 > left) {
                proto_tree_add_text(tree,
                                    offset,
                                    left,
                                    "%s (option length = %u byte%s says option goes past end of options)",
                                    name,
                                    option_length,
                                    plural(option_length));
                return;
            }
            if (length_kind == OPTLEN_FIXED && static_cast<int>(option_length) != row_length) {
                proto_tree_add_text(tree,
                                    offset,
                                    option_length,
                                    "%s (with option length = %u byte%s; should be %d)",
                                    name,
                                    option_length,
                                    plural(option_length),
                                    row_length);
                return;
            }
            if (length_kind == OPTLEN_VARIABLE && static_cast<int>(option_length) < row_length) {
                proto_tree_add_text(tree,
                                    offset,
                                    option_length,
                                    "%s (with option length = %u byte%s; should be >= %d)",
                                    name,
                                    option_length,
                                    plural(option_length),
                                    row_length);
                return;
            }
            if (!row)
                proto_tree_add_text(
                    tree, offset, option_length, "%s (%u byte%s)", name, option_length, plural(option_length));
            else if (row->handler)
                row->handler(row, pd, offset, static_cast<int>(option_length), tree);
            else
                proto_tree_add_text(tree, offset, option_length, "%s", name);
            offset += option_length;
        }
        if (static_cast<int>(type) == end_of_list)
            return;
    }
}

const char *ip_checksum_text(const uint8_t *pd, int offset, int length)
{
    uint32_t sum = 0;
    for (int i = 0; i + 1 < length; i += 2)
        sum += frame_be16(pd, offset + i);
    sum = (sum & 0xFFFF) + (sum >> 16);
    sum = (sum & 0xFFFF) + (sum >> 16);
    return sum == 0xFFFF ? "correct" : "incorrect";
}

void register_ip()
{
    static field_reg fields[] = {
        {&hf_ip_version, {"Version", "ip.version", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_ip_hdr_len, {"Header Length", "ip.hdr_len", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_ip_dsfield, {"Differentiated Services field", "ip.dsfield", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_ip_dsfield_dscp,
         {"Differentiated Services Codepoint", "ip.dsfield.dscp", FT_UINT8, DISPLAY_HEX, ip_dscp_names, 0xfc, ""}},
        {&hf_ip_dsfield_cu, {"Currently Unused", "ip.dsfield.cu", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0x03, ""}},
        {&hf_ip_tos, {"Type of Service", "ip.tos", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_ip_tos_precedence,
         {"Precedence", "ip.tos.precedence", FT_UINT8, DISPLAY_DECIMAL, ip_precedence_names, 0xe0, ""}},
        {&hf_ip_tos_delay, {"Delay", "ip.tos.delay", FT_BOOLEAN, 8, &low_normal, 0x10, ""}},
        {&hf_ip_tos_throughput, {"Throughput", "ip.tos.throughput", FT_BOOLEAN, 8, &high_normal, 0x08, ""}},
        {&hf_ip_tos_reliability, {"Reliability", "ip.tos.reliability", FT_BOOLEAN, 8, &high_normal, 0x04, ""}},
        {&hf_ip_tos_cost, {"Cost", "ip.tos.cost", FT_BOOLEAN, 8, &low_normal, 0x02, ""}},
        {&hf_ip_len, {"Total Length", "ip.len", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_ip_id, {"Identification", "ip.id", FT_UINT16, DISPLAY_HEX, nullptr, 0, ""}},
        {&hf_ip_dst, {"Destination", "ip.dst", FT_IPv4, DISPLAY_NONE, nullptr, 0, ""}},
        {&hf_ip_src, {"Source", "ip.src", FT_IPv4, DISPLAY_NONE, nullptr, 0, ""}},
        {&hf_ip_addr, {"Source or Destination Address", "ip.addr", FT_IPv4, DISPLAY_NONE, nullptr, 0, ""}},
        {&hf_ip_flags, {"Flags", "ip.flags", FT_UINT8, DISPLAY_HEX, nullptr, 0, ""}},
        {&hf_ip_flags_df, {"Don't fragment", "ip.flags.df", FT_BOOLEAN, 4, &set_not_set, 0x4, ""}},
        {&hf_ip_flags_mf, {"More fragments", "ip.flags.mf", FT_BOOLEAN, 4, &set_not_set, 0x2, ""}},
        {&hf_ip_frag_offset, {"Fragment offset", "ip.frag_offset", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_ip_ttl, {"Time to live", "ip.ttl", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_ip_proto, {"Protocol", "ip.proto", FT_UINT8, DISPLAY_HEX, nullptr, 0, ""}},
        {&hf_ip_checksum, {"Header checksum", "ip.checksum", FT_UINT16, DISPLAY_HEX, nullptr, 0, ""}},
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
    // PPP makes its table only once it is built.
    if (dispatch_table_find("ppp.protocol"))
        dispatch_table_add("ppp.protocol", 0x21, dissect_ip);
    dispatch_table_add("llc.dsap", 0x06, dissect_ip);
    dispatch_table_add("ip.proto", 4, dissect_ip);
}

void dissect_ip(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!frame_has_bytes(offset, IP_HEADER_LENGTH)) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    ip_header h = read_header(pd, offset);
    int header_length = (h.version_and_length & 0x0F) * 4;
    bool bogus_length = header_length < IP_HEADER_LENGTH;
    const uint8_t *src = frame_ptr(pd, offset + 12, 4);
    const uint8_t *dst = frame_ptr(pd, offset + 16, 4);

    // The total length bounds the datagram inside a padded frame, but never cuts into the header;
    // 0 (segmentation offload) leaves the captured bytes as the bound.
    if (h.total_length != 0)
        decode_state_narrow(offset + std::max<int>(h.total_length, bogus_length ? IP_HEADER_LENGTH : header_length));

    if (tree)
        add_header_items(tree, pd, offset, h, header_length, bogus_length);

    dstate.ip_protocol = h.protocol;
    dstate.ip_total_length = h.total_length;
    dstate.ip_header_words = h.version_and_length & 0x0F;
    net_address_set(&dstate.net_src, ADDR_IPV4, 4, src);
    net_address_set(&dstate.src, ADDR_IPV4, 4, src);
    net_address_set(&dstate.net_dst, ADDR_IPV4, 4, dst);
    net_address_set(&dstate.dst, ADDR_IPV4, 4, dst);

    if (bogus_length) {
        // Taking the nibble as it stands would put the payload inside the header, and IP in IP
        // would then decode the same bytes for ever.
        packet_column_set_text(fd, COLFMT_PROTOCOL, "IP");
        packet_column_set_format(
            fd, COLFMT_INFO, "Bogus IP header length (%d, must be at least %d)", header_length, IP_HEADER_LENGTH);
        dissect_data(pd, offset + IP_HEADER_LENGTH, fd, tree);
        return;
    }
    offset += header_length;

    unsigned fragment_offset = h.flags_and_offset & IP_OFFSET_MASK;
    if (fragment_offset != 0) {
        packet_column_set_text(fd, COLFMT_PROTOCOL, "IP");
        packet_column_set_format(fd,
                                 COLFMT_INFO,
                                 "Fragmented IP protocol (proto=%s 0x%02x, off=%u)",
                                 ipproto_name(h.protocol),
                                 h.protocol,
                                 fragment_offset);
        dissect_data(pd, offset, fd, tree);
        return;
    }

    uint8_t protocol = h.protocol;
    while (protocol == IP_PROTO_AH && dissect_ah) {
        int ah_length = dissect_ah(pd, offset, fd, tree);
        protocol = frame_u8(pd, offset);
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
    switch (frame_u8(pd, offset + 9)) {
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
