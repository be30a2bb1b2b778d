// RIP versions 1 and 2 over UDP port 520: the header, route entries and authentication entries.
#include <cstring>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int RIP_HEADER_LENGTH = 4;
constexpr int RIP_ENTRY_LENGTH = 20;
constexpr int RIP_PASSWORD_LENGTH = 16;
constexpr uint16_t RIP_FAMILY_IP = 2;
constexpr uint16_t RIP_FAMILY_AUTH = 0xFFFF;
constexpr uint16_t RIP_AUTH_PASSWORD = 2;

int proto_rip = -1;
int ett_rip = 0;
int ett_rip_vec = 0;

// Commands 6 and 7 are accepted but have no name: they show the fallback.
const value_name rip_command_names[] = {
    {0, "never used"},
    {1, "Request"},
    {2, "Response"},
    {3, "Traceon"},
    {4, "Traceoff"},
    {5, "Vendor specific (Sun)"},
    {0, nullptr},
};

const value_name rip_version_names[] = {
    {0, "RIP"},
    {1, "RIPv1"},
    {2, "RIPv2"},
    {0, nullptr},
};

// "<name>: <dotted quad>" over the next 4 bytes of an entry captured whole.
void add_address(proto_node *tree, frame_reader &entry, const char *name)
{
    const uint8_t *address = entry.bytes(4);
    proto_tree_add_text(tree, entry.last(), 4, "%s: %s", name, packet_ipv4_text(address));
}

// A route entry, captured whole; version 1 leaves the tag, netmask and next hop out.
void rip_dissect_route_entry(uint8_t version, frame_reader &entry, proto_node *tree)
{
    bool v2 = version == 2;
    proto_tree_add_text(tree, entry.offset(), 2, "Address Family ID: IP");
    entry.skip(2);
    if (v2)
        field_add_text(tree, entry, 2, "Route Tag: %u");
    else
        entry.skip(2);
    add_address(tree, entry, "IP Address");
    if (v2) {
        add_address(tree, entry, "Netmask");
        add_address(tree, entry, "Next Hop");
    } else {
        entry.skip(8);
    }
    field_add_text(tree, entry, 4, "Metric: %u");
}

// An authentication entry, captured whole.
void rip_dissect_auth_entry(frame_reader &entry, proto_node *tree)
{
    entry.skip(2);
    uint16_t auth_type = *entry.peek_be16();
    field_add_text(tree, entry, 2, "Authentication type: %u");
    if (auth_type != RIP_AUTH_PASSWORD)
        return;
    const char *password = reinterpret_cast<const char *>(entry.bytes(RIP_PASSWORD_LENGTH));
    proto_tree_add_text(tree,
                        entry.last(),
                        RIP_PASSWORD_LENGTH,
                        "Password: %.*s",
                        static_cast<int>(strnlen(password, RIP_PASSWORD_LENGTH)),
                        password);
}

void dissect_rip(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    frame_reader r(pd, offset);
    std::optional<uint8_t> command = r.peek_u8(0);
    std::optional<uint8_t> version = r.peek_u8(1);
    std::optional<uint16_t> domain = r.peek_be16(2);
    bool accepted = domain && (*version == 2 || (*version == 1 && *domain == 0)) && *command >= 1 && *command <= 7;
    if (!accepted) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    const char *command_name = packet_value_name_or(*command, rip_command_names, "Unknown");
    packet_column_set_text(fd, COLFMT_PROTOCOL, packet_value_name(*version, rip_version_names));
    packet_column_set_text(fd, COLFMT_INFO, command_name);
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_rip, offset, r.left());
    proto_node *rip_tree = proto_item_make_subtree(item, ett_rip);
    proto_tree_add_text(rip_tree, offset, 1, "Command: %u (%s)", *command, command_name);
    proto_tree_add_text(rip_tree, offset + 1, 1, "Version: %u", *version);
    if (*version == 2)
        proto_tree_add_text(rip_tree, offset + 2, 2, "Routing Domain: %u", *domain);
    r.skip(RIP_HEADER_LENGTH);

    while (r.has(RIP_ENTRY_LENGTH)) {
        frame_reader entry = r.sub(RIP_ENTRY_LENGTH);
        int e = entry.offset();
        uint16_t family = *entry.peek_be16(0);
        if (family == RIP_FAMILY_IP) {
            proto_node *entry_item = proto_tree_add_text(rip_tree,
                                                         e,
                                                         RIP_ENTRY_LENGTH,
                                                         "IP Address: %s, Metric: %u",
                                                         packet_ipv4_text(frame_reader(pd, e + 4, 4).bytes(4)),
                                                         *entry.peek_be32(16));
            rip_dissect_route_entry(*version, entry, proto_item_make_subtree(entry_item, ett_rip_vec));
        } else if (family == RIP_FAMILY_AUTH) {
            proto_node *entry_item = proto_tree_add_text(rip_tree, e, RIP_ENTRY_LENGTH, "Authentication");
            rip_dissect_auth_entry(entry, proto_item_make_subtree(entry_item, ett_rip_vec));
        } else {
            proto_tree_add_text(rip_tree, e, RIP_ENTRY_LENGTH, "Unknown address family %u", family);
        }
    }
    // A part entry.
    packet_rest_as_data(r, rip_tree);
}

}  // namespace

void register_rip()
{
    static int *subtrees[] = {&ett_rip, &ett_rip_vec};
    proto_rip = proto_declare_protocol("Routing Information Protocol", "rip");
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_rip()
{
    dispatch_table_add("udp.port", 520, dissect_rip);
}
