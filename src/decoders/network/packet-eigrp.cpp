// EIGRP: the fixed header of Cisco's Enhanced Interior Gateway Routing Protocol (the routing data
// after it is not decoded).
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int EIGRP_HEADER_LENGTH = 16;

int proto_eigrp = -1;
int ett_eigrp = 0;

const value_name eigrp_opcode_names[] = {
    {1, "Update"},
    {2, "Request"},
    {3, "Query"},
    {4, "Reply"},
    {5, "Hello/Ack"},
    {0, nullptr},
};

void dissect_eigrp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    frame_reader r(pd, offset, EIGRP_HEADER_LENGTH);
    std::optional<uint8_t> opcode = r.peek_u8(1);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "EIGRP");
    packet_column_set_text(
        fd, COLFMT_INFO, opcode ? packet_value_name_or(*opcode, eigrp_opcode_names, "Unknown (0x%04x)") : "EIGRP");
    if (!tree || r.done())
        return;
    proto_node *item = proto_tree_add_item(tree, proto_eigrp, offset, frame_bytes_left(offset));
    proto_node *eigrp_tree = proto_item_make_subtree(item, ett_eigrp);
    field_add_text(eigrp_tree, r, 1, "Version: %u");
    if (r.skip(1))
        proto_tree_add_text(eigrp_tree,
                            r.last(),
                            1,
                            "Opcode: %u (%s)",
                            *opcode,
                            packet_value_name_or(*opcode, eigrp_opcode_names, "Unknown"));
    if (!field_add_text(eigrp_tree, r, 2, "Checksum: 0x%x") ||
        !field_add_text(eigrp_tree, r, 2, "Subnets in local net: %u") ||
        !field_add_text(eigrp_tree, r, 2, "Networks in Autonomous System: %d") ||
        !field_add_text(eigrp_tree, r, 4, "Sequence Number: 0x%x") ||
        !field_add_text(eigrp_tree, r, 4, "Autonomous System number: %u"))
        packet_rest_as_data(r, eigrp_tree);
}

}  // namespace

void register_eigrp()
{
    static int *subtrees[] = {&ett_eigrp};
    proto_eigrp = proto_declare_protocol("Enhanced Interior Gateway Routing Protocol", "eigrp");
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_eigrp()
{
    dispatch_table_add("ip.proto", 88, dissect_eigrp);
}
