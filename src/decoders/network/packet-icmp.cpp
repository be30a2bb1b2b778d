// ICMP for IPv4: echo, errors with their quoted datagram, redirects, router discovery,
// timestamps and address masks.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"
#include "text-format.h"

namespace {

enum {
    ICMP_ECHOREPLY = 0,
    ICMP_UNREACH = 3,
    ICMP_SOURCEQUENCH = 4,
    ICMP_REDIRECT = 5,
    ICMP_ECHO = 8,
    ICMP_RTRADVERT = 9,
    ICMP_RTRSOLICIT = 10,
    ICMP_TIMXCEED = 11,
    ICMP_PARAMPROB = 12,
    ICMP_TSTAMP = 13,
    ICMP_TSTAMPREPLY = 14,
    ICMP_IREQ = 15,
    ICMP_IREQREPLY = 16,
    ICMP_MASKREQ = 17,
    ICMP_MASKREPLY = 18
};

constexpr int ICMP_HEADER_LENGTH = 4;
constexpr int ICMP_FRAG_NEEDED = 4;

int proto_icmp = -1;
int hf_icmp_type = -1;
int hf_icmp_code = -1;
int hf_icmp_checksum = -1;
int ett_icmp = 0;

const value_name icmp_type_names[] = {
    {ICMP_ECHOREPLY, "Echo (ping) reply"},
    {ICMP_UNREACH, "Destination unreachable"},
    {ICMP_SOURCEQUENCH, "Source quench (flow control)"},
    {ICMP_REDIRECT, "Redirect"},
    {ICMP_ECHO, "Echo (ping) request"},
    {ICMP_RTRADVERT, "Router advertisement"},
    {ICMP_RTRSOLICIT, "Router solicitation"},
    {ICMP_TIMXCEED, "Time-to-live exceeded"},
    {ICMP_PARAMPROB, "Parameter problem"},
    {ICMP_TSTAMP, "Timestamp request"},
    {ICMP_TSTAMPREPLY, "Timestamp reply"},
    {ICMP_IREQ, "Information request"},
    {ICMP_IREQREPLY, "Information reply"},
    {ICMP_MASKREQ, "Address mask request"},
    {ICMP_MASKREPLY, "Address mask reply"},
    {0, nullptr},
};

const char *const unreach_codes[] = {
    "Network unreachable",
    "Host unreachable",
    "Protocol unreachable",
    "Port unreachable",
    "Fragmentation needed",
    "Source route failed",
    "Destination network unknown",
    "Destination host unknown",
    "Source host isolated",
    "Network administratively prohibited",
    "Host administratively prohibited",
    "Network unreachable for TOS",
    "Host unreachable for TOS",
    "Communication administratively filtered",
    "Host precedence violation",
    "Precedence cutoff in effect",
};
const char *const redirect_codes[] = {
    "Redirect for network",
    "Redirect for host",
    "Redirect for TOS and network",
    "Redirect for TOS and host",
};
const char *const ttl_codes[] = {
    "TTL equals 0 during transit",
    "TTL equals 0 during reassembly",
};
const char *const parameter_codes[] = {
    "IP header bad",
    "Required option missing",
};

// "(name)" for the code, "(Unknown - error?)" past the type's list, "" for types without codes.
const char *code_text(uint8_t type, uint8_t code, char *buf, size_t size)
{
    const char *const *names = nullptr;
    size_t count = 0;
    switch (type) {
    case ICMP_UNREACH:
        names = unreach_codes;
        count = G_N_ELEMENTS(unreach_codes);
        break;
    case ICMP_REDIRECT:
        names = redirect_codes;
        count = G_N_ELEMENTS(redirect_codes);
        break;
    case ICMP_TIMXCEED:
        names = ttl_codes;
        count = G_N_ELEMENTS(ttl_codes);
        break;
    case ICMP_PARAMPROB:
        names = parameter_codes;
        count = G_N_ELEMENTS(parameter_codes);
        break;
    default:
        return "";
    }
    if (code >= count)
        return "(Unknown - error?)";
    text_format(buf, size, "(%s)", names[code]);
    return buf;
}

// The identifier and sequence number of the echo, timestamp, information and address mask messages.
bool add_id_and_sequence(proto_node *tree, frame_reader &r)
{
    return field_add_text(tree, r, 2, "Identifier: 0x%04x") && field_add_text(tree, r, 2, "Sequence number: %u");
}

// A dotted-quad text item "<name>: %s".
bool add_address(proto_node *tree, frame_reader &r, const char *name)
{
    const uint8_t *address = r.bytes(4);
    if (address)
        proto_tree_add_text(tree, r.last(), 4, "%s: %s", name, packet_ipv4_text(address));
    return address != nullptr;
}

// The lifetime and, when the entries are of the size known, the router entries that follow it;
// TRUE when what is left is raw data (entries of another size, or a field cut short).
bool add_router_advertisement(proto_node *tree, frame_reader &r)
{
    field_read count = field_add_text(tree, r, 1, "Number of addresses: %u");
    if (!count)
        return true;
    field_read entry_size = field_add_text(tree, r, 1, "Address entry size: %u");
    if (!entry_size)
        return true;
    std::optional<uint16_t> lifetime = r.be16();
    if (!lifetime)
        return true;
    proto_tree_add_text(tree, r.last(), 2, "Lifetime: %s", packet_duration_text(*lifetime));
    if (entry_size.value != 2)
        return true;
    for (unsigned i = 0; i < count.value; i++)
        if (!add_address(tree, r, "Router address") || !field_add_text(tree, r, 4, "Preference level: %u"))
            return true;
    return false;
}

// Shows the fields after the first four bytes of a message, r standing at byte 4. TRUE when what is
// left from r on is raw data: what a type carries from byte 8 on (an error's quoted datagram, the
// echo data), or the rest of a message cut short inside a field.
bool add_type_fields(proto_node *tree, frame_reader &r, uint8_t type, uint8_t code)
{
    switch (type) {
    case ICMP_ECHOREPLY:
    case ICMP_ECHO:
        add_id_and_sequence(tree, r);
        return true;
    case ICMP_UNREACH:
        // Only "fragmentation needed" uses the word after the checksum.
        if (code != ICMP_FRAG_NEEDED)
            r.skip(4);
        else if (r.skip(2))
            field_add_text(tree, r, 2, "MTU of next hop: %u");
        return true;
    case ICMP_SOURCEQUENCH:
    case ICMP_TIMXCEED:
        r.skip(4);
        return true;
    case ICMP_REDIRECT:
        add_address(tree, r, "Gateway address");
        return true;
    case ICMP_PARAMPROB:
        if (field_add_text(tree, r, 1, "Pointer: %u"))
            r.skip(3);
        return true;
    case ICMP_RTRADVERT:
        return add_router_advertisement(tree, r);
    case ICMP_TSTAMP:
    case ICMP_TSTAMPREPLY:
        return !(add_id_and_sequence(tree, r) && field_add_text(tree, r, 4, "Originate timestamp: %u") &&
                 field_add_text(tree, r, 4, "Receive timestamp: %u") &&
                 field_add_text(tree, r, 4, "Transmit timestamp: %u"));
    case ICMP_IREQ:
    case ICMP_IREQREPLY:
        return !add_id_and_sequence(tree, r);
    case ICMP_MASKREQ:
    case ICMP_MASKREPLY: {
        if (!add_id_and_sequence(tree, r))
            return true;
        const uint8_t *mask = r.bytes(4);
        if (!mask)
            return true;
        proto_tree_add_text(tree, r.last(), 4, "Address mask: %s (0x%8x)", packet_ipv4_text(mask), read_be32(mask));
        return false;
    }
    default:
        return false;
    }
}

void dissect_icmp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, ICMP_HEADER_LENGTH, fd, tree))
        return;
    // The message runs to the datagram's end; its first four bytes were captured.
    frame_reader r(pd, offset);
    uint8_t type = *r.u8();
    uint8_t code = *r.u8();
    const char *type_text = packet_value_name_or(type, icmp_type_names, "Unknown ICMP (obsolete or malformed?)");
    packet_column_set_text(fd, COLFMT_PROTOCOL, "ICMP");
    packet_column_set_text(fd, COLFMT_INFO, type_text);
    if (!proto_tree_keeps_protocol(tree, proto_icmp))
        return;
    char code_buf[64];
    proto_node *icmp_tree = proto_item_make_subtree(proto_tree_add_item(tree, proto_icmp, offset, ICMP_HEADER_LENGTH),
                                                    ett_icmp);
    proto_tree_add_uint_labelled(icmp_tree, hf_icmp_type, offset, 1, type, "Type: %u (%s)", type, type_text);
    proto_tree_add_uint_labelled(icmp_tree,
                                 hf_icmp_code,
                                 offset + 1,
                                 1,
                                 code,
                                 "Code: %u %s",
                                 code,
                                 code_text(type, code, code_buf, sizeof code_buf));
    field_add(icmp_tree, hf_icmp_checksum, r);
    if (add_type_fields(icmp_tree, r, type, code))
        packet_rest_as_data(r, icmp_tree);
}

}  // namespace

void register_icmp()
{
    static field_reg fields[] = {
        {&hf_icmp_type, {"Type", "icmp.type", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_icmp_code, {"Code", "icmp.code", FT_UINT8, DISPLAY_HEX}},
        {&hf_icmp_checksum, {"Checksum", "icmp.checksum", FT_UINT16, DISPLAY_HEX}},
    };
    static int *subtrees[] = {&ett_icmp};
    proto_icmp = proto_declare_protocol("Internet Control Message Protocol", "icmp");
    proto_declare_fields(proto_icmp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_icmp()
{
    dispatch_table_add("ip.proto", 1, dissect_icmp);
}
