// PIM: the header of versions 1 and 2 and the version 2 message bodies, whose Register hands the
// encapsulated IPv4 or IPv6 packet on.
#include <optional>
#include <string>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int PIM_HEADER_LENGTH = 4;
constexpr uint16_t PIM_HOLDTIME_INFINITE = 0xFFFF;

enum {
    PIM_HELLO = 0,
    PIM_REGISTER = 1,
    PIM_REGISTER_STOP = 2,
    PIM_JOIN_PRUNE = 3,
    PIM_BOOTSTRAP = 4,
    PIM_ASSERT = 5,
    PIM_GRAFT = 6,
    PIM_GRAFT_ACK = 7,
    PIM_CANDIDATE_RP = 8
};

// The three kinds of encoded address.
enum {
    PIM_UNICAST = 0,
    PIM_GROUP = 1,
    PIM_SOURCE = 2
};

int proto_pim = -1;
int hf_pim_version = -1;
int hf_pim_type = -1;
int hf_pim_cksum = -1;
int ett_pim = 0;

const value_name pim_v1_type_names[] = {
    {0, "Query"},
    {1, "Register"},
    {2, "Register-stop"},
    {3, "Join/Prune"},
    {4, "RP-Reachable"},
    {5, "Assert"},
    {6, "Graft"},
    {7, "Graft-Ack"},
    {8, "Mode"},
    {0, nullptr},
};

const value_name pim_v2_type_names[] = {
    {PIM_HELLO, "Hello"},
    {PIM_REGISTER, "Register"},
    {PIM_REGISTER_STOP, "Register-stop"},
    {PIM_JOIN_PRUNE, "Join/Prune"},
    {PIM_BOOTSTRAP, "Bootstrap"},
    {PIM_ASSERT, "Assert"},
    {PIM_GRAFT, "Graft"},
    {PIM_GRAFT_ACK, "Graft-Ack"},
    {PIM_CANDIDATE_RP, "Candidate-RP-Advertisement"},
    {0, nullptr},
};

// An encoded address read from a body: its text, and where it starts.
struct encoded_address {
    std::string text;
    int start;
    int length;
};

// The encoded address of the kind at r's offset, moving past it; nothing (and no move) for a family
// other than IPv4 and IPv6, a non-zero encoding type, or an address cut by the capture.
std::optional<encoded_address> pim_encoded_address(frame_reader &r, int kind)
{
    std::optional<uint8_t> family = r.peek_u8(0);
    std::optional<uint8_t> encoding = r.peek_u8(1);
    if (!family || !encoding || (*family != 1 && *family != 2) || *encoding != 0)
        return std::nullopt;
    int address_length = *family == 1 ? 4 : 16;
    int header_length = kind == PIM_UNICAST ? 2 : 4;
    frame_reader encoded = r.rest();
    encoded.skip(2);
    std::optional<uint8_t> flags = kind == PIM_UNICAST ? std::optional<uint8_t>(0) : encoded.u8();
    std::optional<uint8_t> mask_length = kind == PIM_UNICAST ? std::optional<uint8_t>(0) : encoded.u8();
    const uint8_t *address = flags && mask_length ? encoded.bytes(address_length) : nullptr;
    if (!address)
        return std::nullopt;
    encoded_address out{*family == 1 ? packet_ipv4_text(address) : packet_ipv6_text(address),
                        r.offset(),
                        header_length + address_length};
    if (kind != PIM_UNICAST)
        out.text += "/" + std::to_string(*mask_length);
    if (kind == PIM_SOURCE && *flags != 0) {
        out.text += " (";
        out.text += *flags & 0x04 ? "S" : "";
        out.text += *flags & 0x02 ? "W" : "";
        out.text += *flags & 0x01 ? "R" : "";
        out.text += ")";
    }
    r.skip(out.length);
    return out;
}

// "<name>: <address>" over the encoded address of the kind; the item (null without a tree) when the
// address could be read, nothing otherwise (*ok FALSE).
proto_node *add_address(proto_node *tree, frame_reader &r, int kind, const char *name, bool *ok)
{
    std::optional<encoded_address> address = pim_encoded_address(r, kind);
    *ok = address.has_value();
    if (!address)
        return nullptr;
    return proto_tree_add_text(tree, address->start, address->length, "%s: %s", name, address->text.c_str());
}

// "Holdtime: %u%s" over the next 2 bytes.
void add_holdtime(proto_node *tree, frame_reader &r)
{
    uint16_t holdtime = *r.be16();
    proto_tree_add_text(
        tree, r.last(), 2, "Holdtime: %u%s", holdtime, holdtime == PIM_HOLDTIME_INFINITE ? " (infty)" : "");
}

void dissect_hello(frame_reader &r, proto_node *tree)
{
    while (!r.done()) {
        std::optional<uint16_t> type = r.peek_be16(0);
        std::optional<uint16_t> length = r.peek_be16(2);
        if (!type || !length) {
            packet_rest_as_data(r, tree);
            return;
        }
        // Only the holdtime is shown; the walk ends at any other option.
        if (*type != 1 || *length != 2)
            return;
        std::optional<uint16_t> holdtime = r.peek_be16(4);
        if (!holdtime) {
            packet_rest_as_data(r, tree);
            return;
        }
        proto_tree_add_text(
            tree, r.offset(), 6, "Holdtime: %u%s", *holdtime, *holdtime == PIM_HOLDTIME_INFINITE ? " (infty)" : "");
        r.skip(6);
    }
}

// The encapsulated packet goes to the decoder of its IP version, which sets the columns.
void dissect_register(frame_reader &r, frame_data *fd, proto_node *tree)
{
    field_read flags = field_add_text(tree, r, 4, "Flags: 0x%08x");
    if (!flags) {
        packet_rest_as_data(r, tree);
        return;
    }
    proto_node *flags_tree = proto_item_make_subtree(flags.item, ett_pim);
    proto_tree_add_text(
        flags_tree, r.last(), 1, "%s", packet_bits_bool_text(flags.value, 0x80000000, 32, "Border", "Not border"));
    proto_tree_add_text(flags_tree,
                        r.last(),
                        1,
                        "%s",
                        packet_bits_bool_text(flags.value, 0x40000000, 32, "Null-Register", "Not Null-Register"));
    std::optional<uint8_t> first = r.peek_u8();
    if (!first)
        return;
    int inner = r.offset();
    switch (*first >> 4) {
    case 4:
        dissect_ip(r.frame(), inner, fd, tree);
        break;
    case 6:
        dissect_ipv6(r.frame(), inner, fd, tree);
        break;
    default:
        proto_tree_add_text(tree, inner, r.left(), "Unknown IP version %d", *first >> 4);
        break;
    }
}

void dissect_register_stop(frame_reader &r, proto_node *tree)
{
    bool ok;
    add_address(tree, r, PIM_GROUP, "Group", &ok);
    if (ok)
        add_address(tree, r, PIM_UNICAST, "Source", &ok);
}

// "<name>: %d" over the count of sources at count_at, with a subtree holding that many sources
// from r's offset on; FALSE when a source could not be read.
bool add_sources(proto_node *tree, frame_reader &r, int count_at, uint16_t count, const char *name)
{
    proto_node *item = proto_tree_add_text(tree, count_at, 2, "%s: %u", name, count);
    proto_node *sources = proto_item_make_subtree(item, ett_pim);
    bool ok = true;
    for (uint16_t i = 0; i < count && ok; i++)
        add_address(sources, r, PIM_SOURCE, "IP address", &ok);
    return ok;
}

// Join/Prune, Graft and Graft-Ack: the upstream neighbour (not in Graft-Ack), the groups with their
// joined and pruned sources.
void dissect_join_prune(frame_reader &r, int type, proto_node *tree)
{
    bool ok = true;
    if (type != PIM_GRAFT_ACK)
        add_address(tree, r, PIM_UNICAST, "Upstream-neighbor", &ok);
    std::optional<uint8_t> groups = r.peek_u8(1);
    if (!ok || !groups)
        return;
    proto_tree_add_text(tree, r.offset() + 1, 1, "Groups: %u", *groups);
    if (!r.has(4))
        return;
    r.skip(2);
    if (type != PIM_GRAFT_ACK)
        add_holdtime(tree, r);
    else
        r.skip(2);
    for (int i = 0; i < *groups && !r.done(); i++) {
        proto_node *item = add_address(tree, r, PIM_GROUP, ("Group " + std::to_string(i)).c_str(), &ok);
        std::optional<uint16_t> joined = r.peek_be16(0);
        std::optional<uint16_t> pruned = r.peek_be16(2);
        if (!ok || !joined || !pruned)
            return;
        proto_node *group = proto_item_make_subtree(item, ett_pim);
        int counts = r.offset();
        r.skip(4);
        if (!add_sources(group, r, counts, *joined, "Join") || !add_sources(group, r, counts + 2, *pruned, "Prune"))
            return;
    }
}

void dissect_bootstrap(frame_reader &r, proto_node *tree)
{
    if (!r.has(2))
        return;
    field_add_text(tree, r, 2, "Fragment tag: 0x%04x");
    if (!r.has(2))
        return;
    field_add_text(tree, r, 1, "Hash mask len: %u");
    field_add_text(tree, r, 1, "BSR priority: %u");
    bool ok;
    add_address(tree, r, PIM_UNICAST, "BSR", &ok);
    for (int i = 0; ok && !r.done(); i++) {
        proto_node *item = add_address(tree, r, PIM_GROUP, ("Group " + std::to_string(i)).c_str(), &ok);
        if (!ok || !r.has(2))
            return;
        proto_node *group = proto_item_make_subtree(item, ett_pim);
        field_add_text(group, r, 1, "RP count: %u");
        uint32_t fragment_rps = field_add_text(group, r, 1, "FRP count: %u").value;
        if (!r.skip(2))
            return;
        for (uint32_t j = 0; j < fragment_rps && !r.done(); j++) {
            add_address(group, r, PIM_UNICAST, ("RP " + std::to_string(j)).c_str(), &ok);
            if (!ok || !r.has(4))
                return;
            add_holdtime(group, r);
            field_add_text(group, r, 1, "Priority: %u");
            r.skip(1);
        }
    }
}

void dissect_assert(frame_reader &r, proto_node *tree)
{
    bool ok;
    add_address(tree, r, PIM_GROUP, "Group", &ok);
    if (ok)
        add_address(tree, r, PIM_UNICAST, "Source", &ok);
    std::optional<uint32_t> word = r.peek_be32();
    if (!ok || !word)
        return;
    proto_tree_add_text(
        tree, r.offset(), 1, "%s", packet_bits_bool_text(*word >> 24, 0x80, 8, "RP Tree", "Not RP Tree"));
    proto_tree_add_text(tree, r.offset(), 4, "Preference: %u", *word & 0x7FFFFFFF);
    r.skip(4);
    field_add_text(tree, r, 4, "Metric: %u");
}

void dissect_candidate_rp(frame_reader &r, proto_node *tree)
{
    if (!r.has(4))
        return;
    uint32_t prefix_count = field_add_text(tree, r, 1, "Prefix-count: %u").value;
    field_add_text(tree, r, 1, "Priority: %u");
    add_holdtime(tree, r);
    bool ok;
    add_address(tree, r, PIM_UNICAST, "RP", &ok);
    for (uint32_t i = 0; ok && i < prefix_count && !r.done(); i++)
        add_address(tree, r, PIM_GROUP, ("Group " + std::to_string(i)).c_str(), &ok);
}

// A version 2 body of a known type at r's offset; an address that cannot be read ends it.
void dissect_body(frame_reader &r, int type, frame_data *fd, proto_node *tree)
{
    switch (type) {
    case PIM_HELLO:
        dissect_hello(r, tree);
        break;
    case PIM_REGISTER:
        dissect_register(r, fd, tree);
        break;
    case PIM_REGISTER_STOP:
        dissect_register_stop(r, tree);
        break;
    case PIM_JOIN_PRUNE:
    case PIM_GRAFT:
    case PIM_GRAFT_ACK:
        dissect_join_prune(r, type, tree);
        break;
    case PIM_BOOTSTRAP:
        dissect_bootstrap(r, tree);
        break;
    case PIM_ASSERT:
        dissect_assert(r, tree);
        break;
    case PIM_CANDIDATE_RP:
        dissect_candidate_rp(r, tree);
        break;
    }
}

void dissect_pim(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    nesting_guard nesting;  // IP in PIM Register in IP ...
    if (nesting.too_deep()) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    if (!packet_need_bytes(pd, offset, PIM_HEADER_LENGTH, fd, tree))
        return;
    frame_reader r(pd, offset);
    uint8_t version = *r.peek_u8() >> 4;
    uint8_t type = *r.peek_u8() & 0x0F;
    const value_name *names = version == 1 ? pim_v1_type_names : version == 2 ? pim_v2_type_names : nullptr;
    const char *type_name = names ? packet_value_name_or(type, names, "Unknown") : "Unknown";
    packet_column_set_format(fd, COLFMT_PROTOCOL, "PIM version %u", version);
    packet_column_set_text(fd, COLFMT_INFO, type_name);

    proto_node *item = proto_tree_add_item(tree, proto_pim, offset, r.left());
    proto_node *pim_tree = proto_item_make_subtree(item, ett_pim);
    proto_tree_add_item(pim_tree, hf_pim_version, offset, 1, version);
    proto_tree_add_uint_labelled(pim_tree, hf_pim_type, offset, 1, type, "Type: %s (%u)", type_name, type);
    r.skip(2);
    field_add(pim_tree, hf_pim_cksum, r);
    if (r.done())
        return;
    proto_node *parameters_item = proto_tree_add_text(pim_tree, r.offset(), r.left(), "PIM parameters");
    proto_node *parameters = proto_item_make_subtree(parameters_item, ett_pim);
    // Without a tree only the Register's hand-off matters: its packet sets the columns.
    if (version == 2 && (tree || type == PIM_REGISTER))
        dissect_body(r, type, fd, parameters);
}

}  // namespace

void register_pim()
{
    static field_reg fields[] = {
        {&hf_pim_version, {"Version", "pim.version", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_pim_type, {"Type", "pim.type", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_pim_cksum, {"Checksum", "pim.cksum", FT_UINT16, DISPLAY_HEX}},
    };
    static int *subtrees[] = {&ett_pim};
    proto_pim = proto_declare_protocol("Protocol Independent Multicast", "pim");
    proto_declare_fields(proto_pim, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_pim()
{
    dispatch_table_add("ip.proto", 103, dissect_pim);
}
