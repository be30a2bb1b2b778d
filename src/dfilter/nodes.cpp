// Node makers of the filter grammar and the node inspection its checks use.
#include <cstring>

#include "dfilter-int.h"

namespace {

dfilter_node *new_node(dfilter_program *program, dfilter_ntype ntype, dfilter_test_fn test, dfilter_fill_fn fill)
{
    dfilter_node &node = program->node_memchunk.emplace_back();
    node.ntype = ntype;
    node.relation_test_func = test;
    node.fill_array_func = fill;
    return &node;
}

dfilter_node *new_variable(dfilter_program *program, int field_id, dfilter_test_fn test, dfilter_fill_fn fill)
{
    dfilter_node *node = new_node(program, variable, test, fill);
    node->value.field_id = field_id;
    return node;
}

}  // namespace

dfilter_node *dfilter_make_join(dfilter_program *program, dfilter_ntype ntype, int op, dfilter_node *left,
                                dfilter_node *right)
{
    if (ntype != relation && ntype != logical)
        ORV_NOT_REACHED();
    dfilter_node *node = new_node(program, ntype, nullptr, nullptr);
    node->value.op = op;
    node->left = left;
    node->right = right;
    return node;
}

dfilter_node *dfilter_make_unary(dfilter_program *program, int op, dfilter_node *operand)
{
    dfilter_node *node = new_node(program, logical, nullptr, nullptr);
    node->value.op = op;
    node->left = operand;
    return node;
}

dfilter_node *dfilter_make_numeric_variable(dfilter_program *program, int field_id)
{
    return new_variable(program, field_id, relation_test_numeric, fill_array_numeric_variable);
}

dfilter_node *dfilter_make_floating_variable(dfilter_program *program, int field_id)
{
    return new_variable(program, field_id, relation_test_floating, fill_array_floating_variable);
}

dfilter_node *dfilter_make_ether_variable(dfilter_program *program, int field_id)
{
    return new_variable(program, field_id, relation_test_ether, fill_array_ether_variable);
}

dfilter_node *dfilter_make_ipxnet_variable(dfilter_program *program, int field_id)
{
    return new_variable(program, field_id, relation_test_numeric, fill_array_numeric_variable);
}

dfilter_node *dfilter_make_ipv4_variable(dfilter_program *program, int field_id)
{
    return new_variable(program, field_id, relation_test_ipv4, fill_array_ipv4_variable);
}

dfilter_node *dfilter_make_ipv6_variable(dfilter_program *program, int field_id)
{
    return new_variable(program, field_id, relation_test_ipv6, fill_array_ipv6_variable);
}

dfilter_node *dfilter_make_bytes_variable(dfilter_program *program, int field_id, int32_t offset, uint32_t length)
{
    dfilter_node *node = new_variable(program, field_id, relation_test_bytes, fill_array_bytes_variable);
    node->range_offset = offset;
    node->range_length = length;
    return node;
}

dfilter_node *dfilter_make_existence(dfilter_program *program, int field_id)
{
    dfilter_node *node = new_node(program, existence, nullptr, nullptr);
    node->value.field_id = field_id;
    return node;
}

dfilter_node *dfilter_make_numeric_value(dfilter_program *program, uint32_t number)
{
    dfilter_node *node = new_node(program, numeric, relation_test_numeric, fill_array_numeric_value);
    node->value.numeric = number;
    return node;
}

dfilter_node *dfilter_make_floating_value(dfilter_program *program, double number)
{
    dfilter_node *node = new_node(program, floating, relation_test_floating, fill_array_floating_value);
    node->value.floating = number;
    return node;
}

dfilter_node *dfilter_make_ether_value(dfilter_program *program, const uint8_t address[6])
{
    dfilter_node *node = new_node(program, ether, relation_test_ether, fill_array_ether_value);
    std::memcpy(node->value.ether, address, 6);
    return node;
}

dfilter_node *dfilter_make_ipxnet_value(dfilter_program *program, uint32_t network)
{
    dfilter_node *node = new_node(program, ipxnet, relation_test_numeric, fill_array_numeric_value);
    node->value.numeric = network;
    return node;
}

dfilter_node *dfilter_make_ipv4_value(dfilter_program *program, const ipv4_masked_addr &address)
{
    // An IPv4 literal counts as numeric.
    dfilter_node *node = new_node(program, numeric, relation_test_ipv4, fill_array_ipv4_value);
    node->value.ipv4 = address;
    return node;
}

dfilter_node *dfilter_make_ipv6_value(dfilter_program *program, const uint8_t address[16])
{
    dfilter_node *node = new_node(program, ipv6, relation_test_ipv6, fill_array_ipv6_value);
    std::memcpy(node->value.ipv6, address, 16);
    return node;
}

dfilter_node *dfilter_make_bytes_value(dfilter_program *program, const std::vector<uint8_t> *byte_string)
{
    dfilter_node *node = new_node(program, bytes, relation_test_bytes, fill_array_bytes_value);
    node->value.bytes = byte_string;
    node->range_length = static_cast<uint32_t>(byte_string->size());
    return node;
}

int32_t dfilter_node_range_offset(const dfilter_node *node)
{
    return node->range_offset;
}

uint32_t dfilter_node_range_length(const dfilter_node *node)
{
    return node->range_length;
}

void dfilter_node_set_range_length(dfilter_node *node, uint32_t length)
{
    node->range_length = length;
}

int dfilter_node_field_width(const dfilter_node *node)
{
    return proto_field_width(node->value.field_id);
}

const char *dfilter_node_abbrev(const dfilter_node *node)
{
    return proto_field_abbrev(node->value.field_id);
}

uint32_t dfilter_node_bytes_length(const dfilter_node *node)
{
    ORV_ASSERT(node->ntype == bytes);
    return static_cast<uint32_t>(node->value.bytes->size());
}
