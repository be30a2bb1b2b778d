// ICMPv6: error messages with their quoted packet, echo, multicast listener discovery, neighbour
// discovery with its options, and router renumbering.
#include <string>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"
#include "text-format.h"

namespace {

int proto_icmpv6 = -1;
int hf_icmpv6_type = -1;
int hf_icmpv6_code = -1;
int hf_icmpv6_checksum = -1;
int ett_icmpv6 = 0;
int ett_icmpv6_option = 0;
int ett_icmpv6_flags = 0;

const value_name unreachable_codes[] = {
    {0, "Route unreachable"},
    {1, "Administratively prohibited"},
    {2, "Not a neighbor"},
    {3, "Address unreachable"},
    {4, "Port unreachable"},
    {0, nullptr},
};

const value_name time_exceeded_codes[] = {
    {0, "In-transit"},
    {1, "Reassembly"},
    {0, nullptr},
};

const value_name parameter_problem_codes[] = {
    {0, "Header"},
    {1, "Next header"},
    {2, "Option"},
    {0, nullptr},
};

const value_name renumbering_codes[] = {
    {0, "Command"},
    {1, "Result"},
    {0, nullptr},
};

const value_name option_types[] = {
    {1, "Source link-layer address"},
    {2, "Target link-layer address"},
    {3, "Prefix information"},
    {4, "Redirected header"},
    {5, "MTU"},
    {0, nullptr},
};

// A message of a known type, its fields all captured: the reads at the designed offsets cannot fail.
struct message {
    frame_reader bytes;  // from the message's type byte on
    frame_data *fd;
    proto_node *subtree;  // the message's own
    proto_node *tree;     // the one the message item is in
    int at(int byte) const { return bytes.offset() + byte; }
    uint8_t u8(int byte) const { return *bytes.peek_u8(byte); }
    uint16_t be16(int byte) const { return *bytes.peek_be16(byte); }
    uint32_t be32(int byte) const { return *bytes.peek_be32(byte); }
    void ipv6_text(int byte, const char *name) const
    {
        const uint8_t *address = frame_reader(bytes.frame(), at(byte), 16).bytes(16);
        proto_tree_add_text(subtree, at(byte), 16, "%s: %s", name, packet_ipv6_text(address));
    }
};

// ---- Flags, options and quoted packets ----

struct flag_bit {
    uint32_t mask;
    const char *set_text;
    const char *clear_text;
};

const flag_bit router_advert_flags[] = {
    {0x80000000, "Managed", "Not managed"},
    {0x40000000, "Other", "Not other"},
};

const flag_bit neighbor_advert_flags[] = {
    {0x80000000, "Router", "Not router"},
    {0x40000000, "Solicited", "Not adverted"},
    {0x20000000, "Override", "Not override"},
};

const flag_bit renumbering_flags[] = {
    {0x80, "Test command", "Not test command"},
    {0x40, "Result requested", "Result not requested"},
    {0x20, "All interfaces", "Not all interfaces"},
    {0x10, "Site specific", "Not site specific"},
    {0x08, "Processed previously", "Complete result"},
};

const flag_bit prefix_flags[] = {
    {0x80, "Onlink", "Not onlink"},
    {0x40, "Auto", "Not auto"},
};

// A flags item showing value in digits hex digits and, under it, one bit text per row, each a
// picture of width bits.
template <size_t N>
void add_flags(proto_node *tree, int offset, int length, uint32_t value, int digits, int width,
               const flag_bit (&bits)[N])
{
    proto_node *item = proto_tree_add_text(tree, offset, length, "Flags: 0x%0*x", digits, value);
    proto_node *subtree = proto_item_make_subtree(item, ett_icmpv6_flags);
    for (const flag_bit &bit : bits)
        proto_tree_add_text(
            subtree, offset, length, "%s", packet_bits_bool_text(value, bit.mask, width, bit.set_text, bit.clear_text));
}

// A packet quoted inside a message, from offset up to end: an IPv6 packet is decoded under the
// message, any other is raw data.
void quoted_packet(const uint8_t *pd, int offset, int end, frame_data *fd, proto_node *tree)
{
    std::optional<uint8_t> first = frame_reader(pd, offset).peek_u8();
    if (!first || *first >> 4 != 6) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    // Its decoders neither rewrite the packet-list columns nor leave its addresses and ports behind,
    // so the list reads the same whether or not a tree is built.
    nested_decode_scope quoted(fd, end);
    dissect_ipv6(pd, offset, fd, tree);
}

// What follows an option's type and length bytes, by type; FALSE at a field that body (bounded by
// the option's length and the capture) cuts short.
bool add_option_body(frame_reader &body, uint8_t type, frame_data *fd, proto_node *tree)
{
    switch (type) {
    case 1:
    case 2: {
        int length = body.element_left();
        const uint8_t *address = body.bytes(length);
        if (!address)
            return false;
        std::string text;
        for (int i = 0; i < length; i++) {
            char digits[4];
            text_format(digits, sizeof digits, i == 0 ? "%02x" : ":%02x", address[i]);
            text += digits;
        }
        proto_tree_add_text(tree, body.last(), length, "Link-layer address: %s", text.c_str());
        return true;
    }
    case 3: {
        if (!field_add_text(tree, body, 1, "Prefix length: %d"))
            return false;
        std::optional<uint8_t> flags = body.u8();
        if (!flags)
            return false;
        add_flags(tree, body.last(), 1, *flags, 2, 8, prefix_flags);
        if (!field_add_text(tree, body, 4, "Valid lifetime: 0x%08x") ||
            !field_add_text(tree, body, 4, "Preferred lifetime: 0x%08x") || !body.skip(4))
            return false;
        const uint8_t *prefix = body.bytes(16);
        if (!prefix)
            return false;
        proto_tree_add_text(tree, body.last(), 16, "Prefix: %s", packet_ipv6_text(prefix));
        return true;
    }
    case 4:
        // Six reserved bytes, then the packet when the option holds one.
        if (body.element_left() <= 6)
            return true;
        if (!body.skip(6))
            return false;
        proto_tree_add_text(tree, body.offset(), body.element_left(), "Redirected packet");
        quoted_packet(body.frame(), body.offset(), body.end(), fd, tree);
        return true;
    case 5:
        return body.skip(2) && field_add_text(tree, body, 4, "MTU: %d");
    default:
        return true;
    }
}

// The options from offset to the end of the captured bytes, shown with a tree.
void icmpv6_options(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!tree)
        return;
    frame_reader list(pd, offset);
    while (!list.done()) {
        int start = list.offset();
        uint8_t type = *list.u8();
        std::optional<uint8_t> units = list.u8();
        int length = units ? *units * 8 : 0;
        proto_node *item = proto_tree_add_text(tree, start, length > 0 ? length : 2, "ICMPv6 options");
        proto_node *subtree = proto_item_make_subtree(item, ett_icmpv6_option);
        proto_tree_add_text(
            subtree, start, 1, "Type: 0x%02x (%s)", type, packet_value_name_or(type, option_types, "Unknown"));
        if (!units)
            return;
        proto_tree_add_text(subtree, list.last(), 1, "Length: %d bytes (0x%02x)", length, *units);
        // A length of 0 would never move on; no valid option has it, so the list ends there.
        if (length == 0) {
            proto_tree_add_text(subtree, list.last(), 1, "Invalid option length 0: the option list ends here");
            return;
        }
        frame_reader body(pd, list.offset(), length - 2);
        if (!add_option_body(body, type, fd, subtree))
            packet_rest_as_data(body, subtree);
        if (!list.skip(length - 2))
            return;  // the option ran past the captured bytes
    }
}

// ---- The message types ----

void show_quoted_packet(const message &m)
{
    quoted_packet(m.bytes.frame(), m.at(8), dstate.captured_length, m.fd, m.subtree);
}

void show_too_big(const message &m)
{
    proto_tree_add_text(m.subtree, m.at(4), 4, "MTU: %d", static_cast<int>(m.be32(4)));
    show_quoted_packet(m);
}

void show_parameter_problem(const message &m)
{
    proto_tree_add_text(m.subtree, m.at(4), 4, "Problem pointer: 0x%04x", m.be32(4));
    show_quoted_packet(m);
}

void show_echo(const message &m)
{
    proto_tree_add_text(m.subtree, m.at(4), 2, "ID: 0x%04x", m.be16(4));
    proto_tree_add_text(m.subtree, m.at(6), 2, "Sequence: 0x%04x", m.be16(6));
    dissect_data(m.bytes.frame(), m.at(8), m.fd, m.subtree);
}

void show_listener(const message &m)
{
    proto_tree_add_text(m.subtree, m.at(4), 2, "Maximum response delay: %d", m.be16(4));
    m.ipv6_text(8, "Multicast Address");
}

void show_router_solicitation(const message &m)
{
    icmpv6_options(m.bytes.frame(), m.at(8), m.fd, m.subtree);
}

void show_router_advertisement(const message &m)
{
    proto_tree_add_text(m.subtree, m.at(4), 1, "Cur hop limit: %d", m.u8(4));
    add_flags(m.subtree, m.at(5), 4, m.be32(5), 8, 32, router_advert_flags);
    proto_tree_add_text(m.subtree, m.at(6), 2, "Router lifetime: %d", m.be16(6));
    proto_tree_add_text(m.subtree, m.at(8), 4, "Reachable time: %d", static_cast<int>(m.be32(8)));
    proto_tree_add_text(m.subtree, m.at(12), 4, "Retrans time: %d", static_cast<int>(m.be32(12)));
    icmpv6_options(m.bytes.frame(), m.at(16), m.fd, m.subtree);
}

void show_neighbor_solicitation(const message &m)
{
    m.ipv6_text(8, "Target");
    icmpv6_options(m.bytes.frame(), m.at(24), m.fd, m.subtree);
}

void show_neighbor_advertisement(const message &m)
{
    add_flags(m.subtree, m.at(4), 4, m.be32(4), 8, 32, neighbor_advert_flags);
    show_neighbor_solicitation(m);
}

void show_redirect(const message &m)
{
    m.ipv6_text(8, "Target");
    m.ipv6_text(24, "Destination");
    icmpv6_options(m.bytes.frame(), m.at(40), m.fd, m.subtree);
}

void show_renumbering(const message &m)
{
    proto_tree_add_text(m.subtree, m.at(4), 4, "Sequence number: 0x%08x", m.be32(4));
    proto_tree_add_text(m.subtree, m.at(8), 1, "Segment number: 0x%02x", m.u8(8));
    add_flags(m.subtree, m.at(9), 4, m.u8(9), 8, 8, renumbering_flags);
    proto_tree_add_text(m.subtree, m.at(10), 2, "Max delay: 0x%04x", m.be16(10));
    dissect_data(m.bytes.frame(), m.at(24), m.fd, m.tree);
}

// One row per message type: its text, its code texts (null: the type has none), the length of the
// protocol item, the bytes its fields need from the message's start, and what shows them.
struct message_kind {
    uint8_t type;
    const char *text;
    const value_name *codes;
    int item_length;
    int fields_length;
    void (*show)(const message &m);
};

const message_kind message_kinds[] = {
    {1, "Unreachable", unreachable_codes, 8, 8, show_quoted_packet},
    {2, "Too big", nullptr, 8, 8, show_too_big},
    {3, "Time exceeded", time_exceeded_codes, 8, 8, show_quoted_packet},
    {4, "Parameter problem", parameter_problem_codes, 8, 8, show_parameter_problem},
    {128, "Echo request", nullptr, 8, 8, show_echo},
    {129, "Echo reply", nullptr, 8, 8, show_echo},
    {130, "Multicast listener query", nullptr, 8, 24, show_listener},
    {131, "Multicast listener report", nullptr, 8, 24, show_listener},
    {132, "Multicast listener done", nullptr, 8, 24, show_listener},
    {133, "Router solicitation", nullptr, 8, 8, show_router_solicitation},
    {134, "Router advertisement", nullptr, 16, 16, show_router_advertisement},
    {135, "Neighbor solicitation", nullptr, 24, 24, show_neighbor_solicitation},
    {136, "Neighbor advertisement", nullptr, 24, 24, show_neighbor_advertisement},
    {137, "Redirect", nullptr, 40, 40, show_redirect},
    {138, "Router renumbering", renumbering_codes, 24, 12, show_renumbering},
};

const message_kind *find_kind(uint8_t type)
{
    for (const message_kind &kind : message_kinds)
        if (kind.type == type)
            return &kind;
    return nullptr;
}

void dissect_icmpv6(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, 4, fd, tree))
        return;
    frame_reader r(pd, offset);
    uint8_t type = *r.u8();
    uint8_t code = *r.u8();
    const message_kind *kind = find_kind(type);
    char unknown_type[24];
    if (!kind)
        text_format(unknown_type, sizeof unknown_type, "Unknown (0x%02x)", type);
    const char *type_text = kind ? kind->text : unknown_type;
    const value_name *codes = kind ? kind->codes : nullptr;
    const char *code_text = codes ? packet_value_name_or(code, codes, "Unknown (0x%02x)") : nullptr;

    packet_column_set_text(fd, COLFMT_PROTOCOL, "ICMPv6");
    if (!code_text)
        packet_column_set_text(fd, COLFMT_INFO, type_text);
    else if (packet_column_wanted(fd, COLFMT_INFO))
        packet_column_set_format(fd, COLFMT_INFO, "%s (%s)", type_text, code_text);
    if (!tree)
        return;

    proto_node *item = proto_tree_add_item(tree, proto_icmpv6, offset, kind ? kind->item_length : 8);
    proto_node *subtree = proto_item_make_subtree(item, ett_icmpv6);
    proto_tree_add_uint_labelled(subtree, hf_icmpv6_type, offset, 1, type, "Type: 0x%02x (%s)", type, type_text);
    if (code_text)
        proto_tree_add_uint_labelled(
            subtree, hf_icmpv6_code, offset + 1, 1, code, "Code: 0x%02x (%s)", code, code_text);
    field_add(subtree, hf_icmpv6_checksum, r);
    if (!kind)
        dissect_data(pd, offset + 8, fd, tree);
    else if (!r.has(kind->fields_length - 4))
        packet_rest_as_data(r, subtree);  // a message too short for its type's fields
    else
        kind->show(message{frame_reader(pd, offset), fd, subtree, tree});
}

}  // namespace

void register_icmpv6()
{
    static field_reg fields[] = {
        {&hf_icmpv6_type, {"Type", "icmpv6.type", FT_UINT8, DISPLAY_HEX}},
        {&hf_icmpv6_code, {"Code", "icmpv6.code", FT_UINT8, DISPLAY_HEX}},
        {&hf_icmpv6_checksum, {"Checksum", "icmpv6.checksum", FT_UINT16, DISPLAY_HEX}},
    };
    static int *subtrees[] = {&ett_icmpv6, &ett_icmpv6_option, &ett_icmpv6_flags};
    proto_icmpv6 = proto_declare_protocol("Internet Control Message Protocol v6", "icmpv6");
    proto_declare_fields(proto_icmpv6, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_icmpv6()
{
    dispatch_table_add("ip.proto", 58, dissect_icmpv6);
}
