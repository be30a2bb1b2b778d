// Cisco's Hot Standby Router Protocol over UDP port 1985.
#include <cstring>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int HSRP_LENGTH = 20;
constexpr int HSRP_AUTH_DATA_LENGTH = 8;
constexpr uint8_t HSRP_DEFAULT_HELLOTIME = 3;
constexpr uint8_t HSRP_DEFAULT_HOLDTIME = 10;

int proto_hsrp = -1;
int ett_hsrp = 0;

const value_name hsrp_opcode_names[] = {
    {0, "Hello"},
    {1, "Coup"},
    {2, "Resign"},
    {0, nullptr},
};

const value_name hsrp_state_names[] = {
    {0, "Initial"},
    {1, "Learn"},
    {2, "Listen"},
    {4, "Speak"},
    {8, "Standby"},
    {16, "Active"},
    {0, nullptr},
};

// "<name>: %u second%s (%sdefault)" over the next byte of the captured packet.
void add_timer(proto_node *tree, frame_reader &r, const char *name, uint8_t default_seconds)
{
    uint8_t seconds = *r.u8();
    proto_tree_add_text(tree,
                        r.last(),
                        1,
                        "%s: %u second%s (%sdefault)",
                        name,
                        seconds,
                        seconds == 1 ? "" : "s",
                        seconds == default_seconds ? "" : "non-");
}

void dissect_hsrp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    frame_reader r(pd, offset);
    unsigned captured = static_cast<unsigned>(r.left());
    bool is_short = captured < HSRP_LENGTH;
    const char *opcode_name = is_short ? "" : packet_value_name_or(*r.peek_u8(1), hsrp_opcode_names, "Unknown");
    const char *state_name = is_short ? "" : packet_value_name_or(*r.peek_u8(2), hsrp_state_names, "Unknown");
    packet_column_set_text(fd, COLFMT_PROTOCOL, "HSRP");
    if (is_short)
        packet_column_set_format(fd, COLFMT_INFO, "Short packet, length %u", captured);
    else
        packet_column_set_format(fd, COLFMT_INFO, "%s (state %s)", opcode_name, state_name);
    if (!tree)
        return;
    if (is_short) {
        dissect_data(pd, offset, fd, tree);
        return;
    }

    // The whole packet was captured: its reads cannot fail.
    proto_node *item = proto_tree_add_item(tree, proto_hsrp, offset, static_cast<int>(captured));
    proto_node *hsrp_tree = proto_item_make_subtree(item, ett_hsrp);
    field_add_text(hsrp_tree, r, 1, "Version: %u");
    uint8_t opcode = *r.u8();
    proto_tree_add_text(hsrp_tree, r.last(), 1, "Opcode: %u (%s)", opcode, opcode_name);
    uint8_t state = *r.u8();
    proto_tree_add_text(hsrp_tree, r.last(), 1, "State: %u (%s)", state, state_name);
    add_timer(hsrp_tree, r, "Hellotime", HSRP_DEFAULT_HELLOTIME);
    add_timer(hsrp_tree, r, "Holdtime", HSRP_DEFAULT_HOLDTIME);
    field_add_text(hsrp_tree, r, 1, "Priority: %u");
    field_add_text(hsrp_tree, r, 1, "Group: %u");
    field_add_text(hsrp_tree, r, 1, "Reserved: 0x%x");
    const char *text = reinterpret_cast<const char *>(r.bytes(HSRP_AUTH_DATA_LENGTH));
    proto_tree_add_text(hsrp_tree,
                        r.last(),
                        HSRP_AUTH_DATA_LENGTH,
                        "Authentication Data: `%.*s'",
                        static_cast<int>(strnlen(text, HSRP_AUTH_DATA_LENGTH)),
                        text);
    const uint8_t *address = r.bytes(4);
    proto_tree_add_text(hsrp_tree, r.last(), 4, "Virtual IP address: %s", packet_ipv4_text(address));
}

}  // namespace

void register_hsrp()
{
    static int *subtrees[] = {&ett_hsrp};
    proto_hsrp = proto_declare_protocol("Cisco Hot Standby Router Protocol", "hsrp");
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_hsrp()
{
    dispatch_table_add("udp.port", 1985, dissect_hsrp);
}
