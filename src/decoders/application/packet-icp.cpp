// ICP: the Internet Cache Protocol (version 2) header, its options and the URLs and objects of queries
// and replies.
#include <cstring>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int ICP_HEADER_LENGTH = 20;
constexpr int ICP_URL_MAX_CHARACTERS = 599;
constexpr uint32_t ICP_FLAG_HIT_OBJ = 0x80000000;
constexpr uint32_t ICP_FLAG_SRC_RTT = 0x40000000;

enum icp_opcode : uint8_t {
    ICP_QUERY = 1,
    ICP_HIT = 2,
    ICP_MISS = 3,
    ICP_HIT_OBJ = 23,
};

int proto_icp = -1;
int hf_icp_opcode = -1;
int hf_icp_version = -1;
int hf_icp_length = -1;
int hf_icp_nr = -1;
int ett_icp = 0;
int ett_icp_payload = 0;

const value_name icp_opcode_names[] = {
    {0, "ICP_INVALID"},
    {1, "ICP_QUERY"},
    {2, "ICP_HIT"},
    {3, "ICP_MISS"},
    {4, "ICP_ERR"},
    {5, "ICP_SEND"},
    {6, "ICP_SENDA"},
    {7, "ICP_DATABEG"},
    {8, "ICP_DATA"},
    {9, "ICP_DATA_END"},
    {10, "ICP_SECHO"},
    {11, "ICP_DECHO"},
    {21, "ICP_MISS_NOFETCH"},
    {22, "ICP_DENIED"},
    {23, "ICP_HIT_OBJ"},
    {0, nullptr},
};

// "URL: %s" over the URL's characters (at most 599, never past the captured bytes) and its NUL;
// the reader moves past them.
void add_url(proto_node *tree, frame_reader &r)
{
    int left = r.left();
    int scan = left < ICP_URL_MAX_CHARACTERS ? left : ICP_URL_MAX_CHARACTERS;
    const char *url = reinterpret_cast<const char *>(r.frame() + r.offset());
    int characters = static_cast<int>(strnlen(url, static_cast<size_t>(scan)));
    int covered = characters < left ? characters + 1 : characters;
    proto_tree_add_text(tree, r.offset(), covered, "URL: %.*s", characters, url);
    r.skip(covered);
}

void add_ipv4_text(proto_node *tree, frame_reader &r, const char *label)
{
    const uint8_t *a = r.bytes(4);
    if (a)
        proto_tree_add_text(tree, r.last(), 4, "%s %u.%u.%u.%u", label, a[0], a[1], a[2], a[3]);
}

void add_hit_object(proto_node *tree, frame_reader &r)
{
    add_url(tree, r);
    std::optional<uint16_t> object_length = r.be16();
    if (!object_length) {
        packet_rest_as_data(r, tree);
        return;
    }
    proto_tree_add_text(tree, r.last(), 2, "object length: %u", *object_length);
    int after = r.element_left();
    proto_tree_add_text(tree, r.offset(), r.left(), "object data");
    if (*object_length > after)
        proto_tree_add_text(tree, r.offset(), 0, "Packet is fragmented, rest of object is in next udp packet");
}

void add_payload(proto_node *tree, uint8_t opcode, frame_reader &payload)
{
    switch (opcode) {
    case ICP_QUERY:
        if (!payload.has(4)) {
            packet_rest_as_data(payload, tree);
            return;
        }
        add_ipv4_text(tree, payload, "Requester Host Address");
        add_url(tree, payload);
        break;
    case ICP_HIT:
    case ICP_MISS:
        add_url(tree, payload);
        break;
    case ICP_HIT_OBJ:
        add_hit_object(tree, payload);
        break;
    default:
        break;
    }
}

void add_options(proto_node *tree, uint8_t opcode, frame_reader &r)
{
    uint32_t options = *r.peek_be32(8);
    if (opcode == ICP_QUERY) {
        if (options & ICP_FLAG_HIT_OBJ)
            proto_tree_add_text(tree, r.offset() + 8, 4, "option: ICP_FLAG_HIT_OBJ");
        if (options & ICP_FLAG_SRC_RTT)
            proto_tree_add_text(tree, r.offset() + 8, 4, "option:ICP_FLAG_SRC_RTT");
    } else if (options & ICP_FLAG_SRC_RTT) {
        uint32_t rtt = *r.peek_be32(12) & 0xFFFF;
        proto_tree_add_text(tree, r.offset() + 8, 8, "option: ICP_FLAG_SCR_RTT RTT=%u", rtt);
    }
}

void dissect_icp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, ICP_HEADER_LENGTH, fd, tree))
        return;
    // The message's bytes end at the captured ones, whatever its wire length says.
    frame_reader r(pd, offset);
    uint8_t opcode = *r.peek_u8();
    uint32_t request_number = *r.peek_be32(4);
    const char *opcode_text = packet_value_name_or(opcode, icp_opcode_names, "UNKNOWN OPCODE");
    packet_column_set_text(fd, COLFMT_PROTOCOL, "ICP");
    packet_column_set_format(fd, COLFMT_INFO, "opc: %s(%u), Req Nr: %u", opcode_text, opcode, request_number);
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_icp, offset, r.left());
    proto_node *icp_tree = proto_item_make_subtree(item, ett_icp);
    proto_tree_add_uint_labelled(icp_tree, hf_icp_opcode, offset, 1, opcode, "Opcode:0x%01x (%s)", opcode, opcode_text);
    uint8_t version = *r.peek_u8(1);
    proto_tree_add_uint_labelled(
        icp_tree, hf_icp_version, offset + 1, 1, version, "Version: 0x%01x (%d)", version, version);
    uint16_t length = *r.peek_be16(2);
    proto_tree_add_uint_labelled(icp_tree, hf_icp_length, offset + 2, 2, length, "Length: 0x%02x (%d)", length, length);
    proto_tree_add_uint_labelled(icp_tree,
                                 hf_icp_nr,
                                 offset + 4,
                                 4,
                                 request_number,
                                 "Request Number: 0x%04x (%u)",
                                 request_number,
                                 request_number);
    add_options(icp_tree, opcode, r);
    r.skip(16);
    add_ipv4_text(icp_tree, r, "Sender Host IP address");
    proto_node *payload_item = proto_tree_add_text(icp_tree, r.offset(), r.left(), "Payload");
    proto_node *payload_tree = proto_item_make_subtree(payload_item, ett_icp_payload);
    frame_reader payload = r.sub(r.left());
    add_payload(payload_tree, opcode, payload);
}

}  // namespace

void register_icp()
{
    static field_reg fields[] = {
        {&hf_icp_opcode, {"Opcode", "icp.opcode", FT_UINT8, DISPLAY_HEX}},
        {&hf_icp_version, {"Version", "icp.version", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_icp_length, {"Length", "icp.length", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_icp_nr, {"Request Number", "icp.nr", FT_UINT32, DISPLAY_DECIMAL}},
    };
    static int *subtrees[] = {&ett_icp, &ett_icp_payload};
    proto_icp = proto_declare_protocol("Internet Cache Protocol", "icp");
    proto_declare_fields(proto_icp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_icp()
{
    dispatch_table_add("udp.port", 3130, dissect_icp);
}
