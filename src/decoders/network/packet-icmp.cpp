// ICMP for IPv4: echo, errors with their quoted datagram, redirects, router discovery,
// timestamps and address masks.
#include "column.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "frame-bytes.h"
#include "packet.h"

namespace {

void dissect_icmp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);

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
    g_snprintf(buf, size, "(%s)", names[code]);
    return buf;
}

const char *dotted(const uint8_t *pd, int offset)
{
    return packet_ipv4_text(frame_ptr(pd, offset, 4));
}

// The bytes after the first 8 only where the type has them; each item only when it was captured.
void add_type_fields(const uint8_t *pd, int offset, frame_data *fd, uint8_t type, uint8_t code, proto_node *icmp_tree)
{
    switch (type) {
    case ICMP_ECHOREPLY:
    case ICMP_ECHO:
    case ICMP_TSTAMP:
    case ICMP_TSTAMPREPLY:
    case ICMP_IREQ:
    case ICMP_IREQREPLY:
    case ICMP_MASKREQ:
    case ICMP_MASKREPLY:
        if (frame_has_bytes(offset + 4, 2))
            proto_tree_add_text(icmp_tree, offset + 4, 2, "Identifier: 0x%04x", frame_be16(pd, offset + 4));
        if (frame_has_bytes(offset + 6, 2))
            proto_tree_add_text(icmp_tree, offset + 6, 2, "Sequence number: %u", frame_be16(pd, offset + 6));
        break;
    case ICMP_UNREACH:
        if (code == ICMP_FRAG_NEEDED && frame_has_bytes(offset + 6, 2))
            proto_tree_add_text(icmp_tree, offset + 6, 2, "MTU of next hop: %u", frame_be16(pd, offset + 6));
        break;
    case ICMP_REDIRECT:
        if (frame_has_bytes(offset + 4, 4))
            proto_tree_add_text(icmp_tree, offset + 4, 4, "Gateway address: %s", dotted(pd, offset + 4));
        break;
    case ICMP_RTRADVERT:
        if (frame_has_bytes(offset + 4, 1))
            proto_tree_add_text(icmp_tree, offset + 4, 1, "Number of addresses: %u", frame_u8(pd, offset + 4));
        if (frame_has_bytes(offset + 5, 1))
            proto_tree_add_text(icmp_tree, offset + 5, 1, "Address entry size: %u", frame_u8(pd, offset + 5));
        if (frame_has_bytes(offset + 6, 2))
            proto_tree_add_text(
                icmp_tree, offset + 6, 2, "Lifetime: %s", packet_duration_text(frame_be16(pd, offset + 6)));
        break;
    case ICMP_PARAMPROB:
        if (frame_has_bytes(offset + 4, 1))
            proto_tree_add_text(icmp_tree, offset + 4, 1, "Pointer: %u", frame_u8(pd, offset + 4));
        break;
    }

    switch (type) {
    case ICMP_ECHOREPLY:
    case ICMP_UNREACH:
    case ICMP_SOURCEQUENCH:
    case ICMP_REDIRECT:
    case ICMP_ECHO:
    case ICMP_TIMXCEED:
    case ICMP_PARAMPROB:
        dissect_data(pd, offset + 8, fd, icmp_tree);
        break;
    case ICMP_RTRADVERT: {
        unsigned count = frame_u8(pd, offset + 4);
        if (frame_u8(pd, offset + 5) != 2) {
            dissect_data(pd, offset + 8, fd, icmp_tree);
            break;
        }
        // Entries past the captured bytes are not shown.
        for (unsigned i = 0; i < count; i++) {
            int at = offset + 8 + 8 * static_cast<int>(i);
            if (!frame_has_bytes(at, 8))
                break;
            proto_tree_add_text(icmp_tree, at, 4, "Router address: %s", dotted(pd, at));
            proto_tree_add_text(icmp_tree, at + 4, 4, "Preference level: %u", frame_be32(pd, at + 4));
        }
        break;
    }
    case ICMP_TSTAMP:
    case ICMP_TSTAMPREPLY:
        if (frame_has_bytes(offset + 8, 4))
            proto_tree_add_text(icmp_tree, offset + 8, 4, "Originate timestamp: %u", frame_be32(pd, offset + 8));
        if (frame_has_bytes(offset + 12, 4))
            proto_tree_add_text(icmp_tree, offset + 12, 4, "Receive timestamp: %u", frame_be32(pd, offset + 12));
        if (frame_has_bytes(offset + 16, 4))
            proto_tree_add_text(icmp_tree, offset + 16, 4, "Transmit timestamp: %u", frame_be32(pd, offset + 16));
        break;
    case ICMP_MASKREQ:
    case ICMP_MASKREPLY:
        if (frame_has_bytes(offset + 8, 4))
            proto_tree_add_text(icmp_tree,
                                offset + 8,
                                4,
                                "Address mask: %s (0x%8x)",
                                dotted(pd, offset + 8),
                                frame_be32(pd, offset + 8));
        break;
    }
}

}  // namespace

void register_icmp()
{
    static field_reg fields[] = {
        {&hf_icmp_type, {"Type", "icmp.type", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_icmp_code, {"Code", "icmp.code", FT_UINT8, DISPLAY_HEX, nullptr, 0, ""}},
        {&hf_icmp_checksum, {"Checksum", "icmp.checksum", FT_UINT16, DISPLAY_HEX, nullptr, 0, ""}},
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

namespace {

void dissect_icmp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!frame_has_bytes(offset, 4)) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    uint8_t type = frame_u8(pd, offset);
    uint8_t code = frame_u8(pd, offset + 1);
    const char *type_text = packet_value_name_or(type, icmp_type_names, "Unknown ICMP (obsolete or malformed?)");
    packet_column_set_text(fd, COLFMT_PROTOCOL, "ICMP");
    packet_column_set_text(fd, COLFMT_INFO, type_text);
    if (!tree)
        return;
    char code_buf[64];
    proto_node *item = proto_tree_add_item(tree, proto_icmp, offset, 4);
    proto_node *icmp_tree = proto_item_make_subtree(item, ett_icmp);
    proto_tree_add_uint_labelled(icmp_tree, hf_icmp_type, offset, 1, type, "Type: %u (%s)", type, type_text);
    proto_tree_add_uint_labelled(icmp_tree,
                                 hf_icmp_code,
                                 offset + 1,
                                 1,
                                 code,
                                 "Code: %u %s",
                                 code,
                                 code_text(type, code, code_buf, sizeof code_buf));
    proto_tree_add_item(icmp_tree, hf_icmp_checksum, offset + 2, 2, frame_be16(pd, offset + 2));
    add_type_fields(pd, offset, fd, type, code, icmp_tree);
}

}  // namespace
