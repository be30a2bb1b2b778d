// ICMPv6: error messages with their quoted packet, echo, multicast listener discovery, neighbour
// discovery with its options, and router renumbering.
#include <string>

#include "column.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "frame-bytes.h"
#include "proto.h"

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

// A message type: its text, its code texts (null: the type has none) and the length of the protocol item.
struct message_kind {
    uint8_t type;
    const char *text;
    const value_name *codes;
    int item_length;
};

const message_kind message_kinds[] = {
    {1, "Unreachable", unreachable_codes, 8},
    {2, "Too big", nullptr, 8},
    {3, "Time exceeded", time_exceeded_codes, 8},
    {4, "Parameter problem", parameter_problem_codes, 8},
    {128, "Echo request", nullptr, 8},
    {129, "Echo reply", nullptr, 8},
    {130, "Multicast listener query", nullptr, 8},
    {131, "Multicast listener report", nullptr, 8},
    {132, "Multicast listener done", nullptr, 8},
    {133, "Router solicitation", nullptr, 8},
    {134, "Router advertisement", nullptr, 16},
    {135, "Neighbor solicitation", nullptr, 24},
    {136, "Neighbor advertisement", nullptr, 24},
    {137, "Redirect", nullptr, 40},
    {138, "Router renumbering", renumbering_codes, 24},
};

const value_name option_types[] = {
    {1, "Source link-layer address"},
    {2, "Target link-layer address"},
    {3, "Prefix information"},
    {4, "Redirected header"},
    {5, "MTU"},
    {0, nullptr},
};

// Captured bytes each message type's fixed fields need, counted from the message's start.
int fixed_fields_length(int type)
{
    switch (type) {
    case 130:
    case 131:
    case 132:
    case 135:
    case 136:
        return 24;
    case 134:
        return 16;
    case 137:
        return 40;
    case 138:
        return 12;
    default:
        return 8;
    }
}

const message_kind *find_kind(uint8_t type)
{
    for (const message_kind &kind : message_kinds)
        if (kind.type == type)
            return &kind;
    return nullptr;
}

// A packet quoted inside a message, up to end: it is shown under the message, but its decoders may
// neither rewrite the packet-list columns nor leave its addresses and ports in dstate, so the list
// reads the same whether or not a tree is built.
void quoted_packet(const uint8_t *pd, int offset, int end, frame_data *fd, proto_node *subtree)
{
    if (frame_u8(pd, offset) >> 4 != 6) {
        dissect_data(pd, offset, fd, subtree);
        return;
    }
    decode_state outer = dstate;
    decode_state_narrow(end);
    column_table *columns = fd ? fd->columns : nullptr;
    if (fd)
        fd->columns = nullptr;
    dissect_ipv6(pd, offset, fd, subtree);
    if (fd)
        fd->columns = columns;
    dstate = outer;
}

void add_ipv6_text(proto_node *tree, const uint8_t *pd, int offset, const char *name)
{
    const uint8_t *address = frame_ptr(pd, offset, 16);
    if (address)
        proto_tree_add_text(tree, offset, 16, "%s: %s", name, packet_ipv6_text(address));
}

// A flags item showing value in digits hex digits and, under it, one bit text per row.
struct flag_bit {
    uint32_t mask;
    const char *set_text;
    const char *clear_text;
};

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

void option_body(const uint8_t *pd, int offset, int length, int type, frame_data *fd, proto_node *subtree)
{
    // A field is shown only when it lies inside the option and was captured.
    auto fits = [&](int at, int size) { return at + size <= length && frame_has_bytes(offset + at, size); };
    switch (type) {
    case 1:
    case 2: {
        std::string text;
        for (int i = 2; i < length && frame_has_bytes(offset + i, 1); i++) {
            char digits[4];
            g_snprintf(digits, sizeof digits, i == 2 ? "%02x" : ":%02x", frame_u8(pd, offset + i));
            text += digits;
        }
        proto_tree_add_text(subtree, offset + 2, length - 2, "Link-layer address: %s", text.c_str());
        break;
    }
    case 3:
        if (fits(2, 1))
            proto_tree_add_text(subtree, offset + 2, 1, "Prefix length: %d", frame_u8(pd, offset + 2));
        if (fits(3, 1))
            add_flags(subtree, offset + 3, 1, frame_u8(pd, offset + 3), 2, 8, prefix_flags);
        if (fits(4, 4))
            proto_tree_add_text(subtree, offset + 4, 4, "Valid lifetime: 0x%08x", frame_be32(pd, offset + 4));
        if (fits(8, 4))
            proto_tree_add_text(subtree, offset + 8, 4, "Preferred lifetime: 0x%08x", frame_be32(pd, offset + 8));
        if (fits(16, 16))
            add_ipv6_text(subtree, pd, offset + 16, "Prefix");
        break;
    case 4:
        if (length > 8) {
            proto_tree_add_text(subtree, offset + 8, length - 8, "Redirected packet");
            quoted_packet(pd, offset + 8, offset + length, fd, subtree);
        }
        break;
    case 5:
        if (fits(4, 4))
            proto_tree_add_text(subtree, offset + 4, 4, "MTU: %d", static_cast<int>(frame_be32(pd, offset + 4)));
        break;
    default:
        break;
    }
}

void icmpv6_options(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!tree)
        return;
    while (offset < dstate.captured_length) {
        uint8_t type = frame_u8(pd, offset);
        int units = frame_u8(pd, offset + 1);
        int length = units * 8;
        proto_node *item = proto_tree_add_text(tree, offset, length > 0 ? length : 2, "ICMPv6 options");
        proto_node *subtree = proto_item_make_subtree(item, ett_icmpv6_option);
        proto_tree_add_text(
            subtree, offset, 1, "Type: 0x%02x (%s)", type, packet_value_name_or(type, option_types, "Unknown"));
        if (!frame_has_bytes(offset + 1, 1))
            break;
        proto_tree_add_text(subtree, offset + 1, 1, "Length: %d bytes (0x%02x)", length, units);
        // A length of 0 would never move on; no valid option has it, so the list ends there.
        if (length == 0) {
            proto_tree_add_text(subtree, offset + 1, 1, "Invalid option length 0: the option list ends here");
            break;
        }
        option_body(pd, offset, length, type, fd, subtree);
        offset += length;
    }
}

void dissect_icmpv6(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!frame_has_bytes(offset, 4)) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    uint8_t type = frame_u8(pd, offset);
    uint8_t code = frame_u8(pd, offset + 1);
    const message_kind *kind = find_kind(type);
    char type_text[32];
    char code_text[32];
    if (kind)
        g_strlcpy(type_text, kind->text, sizeof type_text);
    else
        g_snprintf(type_text, sizeof type_text, "Unknown (0x%02x)", type);
    const value_name *codes = kind ? kind->codes : nullptr;
    if (codes)
        g_strlcpy(code_text, packet_value_name_or(code, codes, "Unknown (0x%02x)"), sizeof code_text);

    packet_column_set_text(fd, COLFMT_PROTOCOL, "ICMPv6");
    if (packet_column_wanted(fd, COLFMT_INFO)) {
        if (codes)
            packet_column_set_format(fd, COLFMT_INFO, "%s (%s)", type_text, code_text);
        else
            packet_column_set_text(fd, COLFMT_INFO, type_text);
    }
    if (!tree)
        return;

    proto_node *item = proto_tree_add_item(tree, proto_icmpv6, offset, kind ? kind->item_length : 8);
    proto_node *subtree = proto_item_make_subtree(item, ett_icmpv6);
    proto_tree_add_uint_labelled(subtree, hf_icmpv6_type, offset, 1, type, "Type: 0x%02x (%s)", type, type_text);
    if (codes)
        proto_tree_add_uint_labelled(
            subtree, hf_icmpv6_code, offset + 1, 1, code, "Code: 0x%02x (%s)", code, code_text);
    proto_tree_add_item(subtree, hf_icmpv6_checksum, offset + 2, 2, frame_be16(pd, offset + 2));

    if (!kind) {
        dissect_data(pd, offset + 8, fd, tree);
        return;
    }
    // A message too short for its type's fields shows its body as raw data.
    if (!frame_has_bytes(offset, fixed_fields_length(type))) {
        dissect_data(pd, offset + 4, fd, subtree);
        return;
    }
    int message_end = dstate.captured_length;
    switch (type) {
    case 2:
        proto_tree_add_text(subtree, offset + 4, 4, "MTU: %d", static_cast<int>(frame_be32(pd, offset + 4)));
        quoted_packet(pd, offset + 8, message_end, fd, subtree);
        break;
    case 1:
    case 3:
        quoted_packet(pd, offset + 8, message_end, fd, subtree);
        break;
    case 4:
        proto_tree_add_text(subtree, offset + 4, 4, "Problem pointer: 0x%04x", frame_be32(pd, offset + 4));
        quoted_packet(pd, offset + 8, message_end, fd, subtree);
        break;
    case 128:
    case 129:
        proto_tree_add_text(subtree, offset + 4, 2, "ID: 0x%04x", frame_be16(pd, offset + 4));
        proto_tree_add_text(subtree, offset + 6, 2, "Sequence: 0x%04x", frame_be16(pd, offset + 6));
        dissect_data(pd, offset + 8, fd, subtree);
        break;
    case 130:
    case 131:
    case 132:
        proto_tree_add_text(subtree, offset + 4, 2, "Maximum response delay: %d", frame_be16(pd, offset + 4));
        add_ipv6_text(subtree, pd, offset + 8, "Multicast Address");
        break;
    case 133:
        icmpv6_options(pd, offset + 8, fd, subtree);
        break;
    case 134:
        proto_tree_add_text(subtree, offset + 4, 1, "Cur hop limit: %d", frame_u8(pd, offset + 4));
        add_flags(subtree, offset + 5, 4, frame_be32(pd, offset + 5), 8, 32, router_advert_flags);
        proto_tree_add_text(subtree, offset + 6, 2, "Router lifetime: %d", frame_be16(pd, offset + 6));
        proto_tree_add_text(subtree, offset + 8, 4, "Reachable time: %d", static_cast<int>(frame_be32(pd, offset + 8)));
        proto_tree_add_text(subtree, offset + 12, 4, "Retrans time: %d", static_cast<int>(frame_be32(pd, offset + 12)));
        icmpv6_options(pd, offset + 16, fd, subtree);
        break;
    case 135:
        add_ipv6_text(subtree, pd, offset + 8, "Target");
        icmpv6_options(pd, offset + 24, fd, subtree);
        break;
    case 136:
        add_flags(subtree, offset + 4, 4, frame_be32(pd, offset + 4), 8, 32, neighbor_advert_flags);
        add_ipv6_text(subtree, pd, offset + 8, "Target");
        icmpv6_options(pd, offset + 24, fd, subtree);
        break;
    case 137:
        add_ipv6_text(subtree, pd, offset + 8, "Target");
        add_ipv6_text(subtree, pd, offset + 24, "Destination");
        icmpv6_options(pd, offset + 40, fd, subtree);
        break;
    case 138:
        proto_tree_add_text(subtree, offset + 4, 4, "Sequence number: 0x%08x", frame_be32(pd, offset + 4));
        proto_tree_add_text(subtree, offset + 8, 1, "Segment number: 0x%02x", frame_u8(pd, offset + 8));
        add_flags(subtree, offset + 9, 4, frame_u8(pd, offset + 9), 8, 8, renumbering_flags);
        proto_tree_add_text(subtree, offset + 10, 2, "Max delay: 0x%04x", frame_be16(pd, offset + 10));
        dissect_data(pd, offset + 24, fd, tree);
        break;
    }
}

}  // namespace

void register_icmpv6()
{
    static field_reg fields[] = {
        {&hf_icmpv6_type, {"Type", "icmpv6.type", FT_UINT8, DISPLAY_HEX, nullptr, 0, ""}},
        {&hf_icmpv6_code, {"Code", "icmpv6.code", FT_UINT8, DISPLAY_HEX, nullptr, 0, ""}},
        {&hf_icmpv6_checksum, {"Checksum", "icmpv6.checksum", FT_UINT16, DISPLAY_HEX, nullptr, 0, ""}},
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
