// The Cisco Group Management Protocol: joins and leaves of multicast groups, one address pair each.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "field-add.h"

namespace {

constexpr int CGMP_RESERVED_LENGTH = 2;

int proto_cgmp = -1;
int hf_cgmp_version = -1;
int hf_cgmp_type = -1;
int hf_cgmp_count = -1;
int hf_cgmp_gda = -1;
int hf_cgmp_usa = -1;
int ett_cgmp = 0;

const value_name cgmp_type_names[] = {
    {0, "Join"},
    {1, "Leave"},
    {0, nullptr},
};

// The fields from r on; the first one not captured ends them, and what is left is shown as data.
void dissect_fields(frame_reader &r, proto_node *tree)
{
    std::optional<uint8_t> count;
    if (field_add_bits(tree, r, {hf_cgmp_version, hf_cgmp_type}) && r.skip(CGMP_RESERVED_LENGTH))
        if (field_read read = field_add(tree, hf_cgmp_count, r))
            count = static_cast<uint8_t>(read.value);
    if (!count) {
        packet_rest_as_data(r, tree);
        return;
    }
    for (int i = 0; i < *count; i++)
        if (!field_add(tree, hf_cgmp_gda, r) || !field_add(tree, hf_cgmp_usa, r))
            break;
    packet_rest_as_data(r, tree);
}

}  // namespace

void dissect_cgmp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "CGMP");
    packet_column_set_text(fd, COLFMT_INFO, "Cisco Group Management Protocol");
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_cgmp, offset, frame_bytes_left(offset));
    frame_reader r(pd, offset);
    dissect_fields(r, proto_item_make_subtree(item, ett_cgmp));
}

void register_cgmp()
{
    static field_reg fields[] = {
        {&hf_cgmp_version, {"Version", "cgmp.version", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0xF0, ""}},
        {&hf_cgmp_type, {"Type", "cgmp.type", FT_UINT8, DISPLAY_DECIMAL, cgmp_type_names, 0x0F, ""}},
        {&hf_cgmp_count, {"Count", "cgmp.count", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_cgmp_gda,
         {"Group Destination Address", "cgmp.gda", FT_ETHER, DISPLAY_NONE, nullptr, 0, "Group Destination Address"}},
        {&hf_cgmp_usa,
         {"Unicast Source Address", "cgmp.usa", FT_ETHER, DISPLAY_NONE, nullptr, 0, "Unicast Source Address"}},
    };
    static int *subtrees[] = {&ett_cgmp};
    proto_cgmp = proto_declare_protocol("Cisco Group Management Protocol", "cgmp");
    proto_declare_fields(proto_cgmp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
