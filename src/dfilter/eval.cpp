// Testing a compiled filter against a decoded packet: logical operators, relations, value gathering.
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "dfilter-int.h"

namespace {

void gather_item(proto_node *node, proto_walk_state *walk)
{
    auto *gather = static_cast<dfilter_gather_state *>(walk->data);
    const field_info *item = proto_item_info(node);
    if (item && item->hfinfo->id == gather->operand->value.field_id)
        gather->operand->fill_array_func(gather, item);
}

void dfilter_gather_field_values(const dfilter_node *operand, proto_node *tree, dfilter_gather_state *gather)
{
    if (!tree)
        return;
    gather->operand = operand;
    proto_walk_state walk{gather_item, gather};
    proto_tree_each_protocol_item(tree, proto_subtree_walk_cb, &walk);
}

void dfilter_gather_literal_values(const dfilter_node *operand, dfilter_gather_state *gather)
{
    gather->operand = operand;
    operand->fill_array_func(gather, nullptr);
}

gboolean dfilter_eval_relation(int op, const dfilter_node *left, const dfilter_node *right, proto_node *tree,
                               const uint8_t *bytes, uint32_t captured_length)
{
    uint32_t compared_length = 0;
    if (left->relation_test_func == relation_test_bytes)
        compared_length = std::min(left->range_length, right->range_length);

    // Kept between calls so that a relation costs no allocation (nothing in here calls back into filters).
    static dfilter_value_list left_values, right_values;
    left_values.clear();
    right_values.clear();
    dfilter_gather_state gather{nullptr, bytes, captured_length, compared_length, nullptr};
    const dfilter_node *operands[2] = {left, right};
    dfilter_value_list *lists[2] = {&left_values, &right_values};
    for (int i = 0; i < 2; i++) {
        gather.values = lists[i];
        if (operands[i]->ntype == variable)
            dfilter_gather_field_values(operands[i], tree, &gather);
        else
            dfilter_gather_literal_values(operands[i], &gather);
        // Every test is an any-pair test, false with an empty side.
        if (lists[i]->empty())
            return FALSE;
    }
    return left->relation_test_func(op, left_values, right_values, compared_length);
}

gboolean dfilter_eval_existence(const dfilter_node *node, proto_node *tree)
{
    return tree && proto_tree_has_field(tree, node->value.field_id);
}

gboolean dfilter_eval_test(const dfilter_node *node, proto_node *tree, const uint8_t *bytes, uint32_t captured_length)
{
    switch (node->ntype) {
    case relation:
        return dfilter_eval_relation(node->value.op, node->left, node->right, tree, bytes, captured_length);
    case existence:
        return dfilter_eval_existence(node, tree);
    default:
        ORV_NOT_REACHED();
    }
}

// A logical node on the way down: whether its right operand is being evaluated, and its left's result.
struct pending_logical {
    const dfilter_node *node;
    bool right_started;
    gboolean left_result;
};

// Logical nodes are evaluated with a stack of their own, not by recursion: a chain of and, or and xor
// groups from the left, so a long chain makes a tree as deep as it is long. The order is the
// recursive one: left before right, and and or skip the right operand when the left decides.
gboolean dfilter_eval_node(const dfilter_node *root, proto_node *tree, const uint8_t *bytes, uint32_t captured_length)
{
    // Kept between calls so that a packet costs no allocation; nothing in here calls back into filters.
    static std::vector<pending_logical> pending;
    pending.clear();
    const dfilter_node *node = root;
    for (;;) {
        while (node->ntype == logical) {
            pending.push_back({node, false, FALSE});
            node = node->left;
        }
        gboolean result = dfilter_eval_test(node, tree, bytes, captured_length);
        for (;;) {
            if (pending.empty())
                return result;
            pending_logical &top = pending.back();
            int op = top.node->value.op;
            if (top.right_started) {
                if (op == TOK_XOR)
                    result = top.left_result != result;
                pending.pop_back();
                continue;
            }
            if (op == TOK_NOT) {
                result = !result;
                pending.pop_back();
                continue;
            }
            if (op == TOK_AND ? !result : op == TOK_OR ? result : false) {
                pending.pop_back();
                continue;
            }
            if (op != TOK_AND && op != TOK_OR && op != TOK_XOR)
                ORV_NOT_REACHED();
            top.right_started = true;
            top.left_result = result;
            node = top.node->right;
            break;
        }
    }
}

// Appends one value whose member is a copy of from (an item's value or the literal's own).
template <typename T>
void append_copy(dfilter_gather_state *state, T dfilter_value::*member, const T &from)
{
    dfilter_value v{};
    if constexpr (std::is_array_v<T>)
        std::memcpy(v.*member, from, sizeof(T));
    else
        v.*member = from;
    state->values->push_back(v);
}

// The any-pair rule: TRUE for the first pair of a left and a right value that satisfies the test.
template <typename Pair>
gboolean any_pair(const dfilter_value_list &a, const dfilter_value_list &b, Pair satisfies)
{
    for (const dfilter_value &x : a)
        for (const dfilter_value &y : b)
            if (satisfies(x, y))
                return TRUE;
    return FALSE;
}

template <typename T>
gboolean ordered_test(int op, const dfilter_value_list &a, const dfilter_value_list &b, T dfilter_value::*member)
{
    switch (op) {
    case TOK_EQ:
        return any_pair(a, b, [&](auto &x, auto &y) { return x.*member == y.*member; });
    case TOK_NE:
        return any_pair(a, b, [&](auto &x, auto &y) { return x.*member != y.*member; });
    case TOK_GT:
        return any_pair(a, b, [&](auto &x, auto &y) { return x.*member > y.*member; });
    case TOK_GE:
        return any_pair(a, b, [&](auto &x, auto &y) { return x.*member >= y.*member; });
    case TOK_LT:
        return any_pair(a, b, [&](auto &x, auto &y) { return x.*member < y.*member; });
    case TOK_LE:
        return any_pair(a, b, [&](auto &x, auto &y) { return x.*member <= y.*member; });
    default:
        ORV_NOT_REACHED();
    }
}

template <size_t N>
gboolean equality_test(int op, const dfilter_value_list &a, const dfilter_value_list &b,
                       uint8_t (dfilter_value::*member)[N])
{
    auto same = [&](const dfilter_value &x, const dfilter_value &y) {
        return std::memcmp(x.*member, y.*member, N) == 0;
    };
    switch (op) {
    case TOK_EQ:
        return any_pair(a, b, same);
    case TOK_NE:
        return any_pair(a, b, [&](auto &x, auto &y) { return !same(x, y); });
    default:
        ORV_NOT_REACHED();
    }
}

}  // namespace

gboolean dfilter_matches(const dfilter_program *program, proto_node *tree, const uint8_t *bytes,
                         uint32_t captured_length)
{
    if (!program || !program->root)
        return FALSE;
    return dfilter_eval_node(program->root, tree, bytes, captured_length);
}

uint64_t dfilter_serial(const dfilter_program *program)
{
    return program ? program->serial : 0;
}

void dfilter_add_fields(const dfilter_program *program, proto_field_set *fields)
{
    if (!program)
        return;
    for (const dfilter_node &node : program->node_memchunk)
        if (node.ntype == variable || node.ntype == existence)
            fields->add(node.value.field_id);
}

void fill_array_numeric_variable(dfilter_gather_state *state, const field_info *item)
{
    append_copy(state, &dfilter_value::numeric, item->value.uinteger);
}

void fill_array_floating_variable(dfilter_gather_state *state, const field_info *item)
{
    append_copy(state, &dfilter_value::floating, item->value.floating);
}

void fill_array_ether_variable(dfilter_gather_state *state, const field_info *item)
{
    append_copy(state, &dfilter_value::ether, item->value.ether);
}

void fill_array_ipv4_variable(dfilter_gather_state *state, const field_info *item)
{
    append_copy(state, &dfilter_value::ipv4, item->value.ipv4);
}

void fill_array_ipv6_variable(dfilter_gather_state *state, const field_info *item)
{
    append_copy(state, &dfilter_value::ipv6, item->value.ipv6);
}

// A slice of the packet at the operand's offset inside the item (from its end
// when negative), taken only when it lies inside both the item and the captured bytes.
void fill_array_bytes_variable(dfilter_gather_state *state, const field_info *item)
{
    int64_t start = item->start;
    int64_t item_length = item->length;
    int64_t position = state->operand->range_offset;
    int64_t length = state->compared_length;
    if (position < 0)
        position += item_length;
    if (position < 0 || position >= item_length || position + length > item_length)
        return;
    int64_t from = start + position;
    if (!state->packet || from < 0 || from + length > state->captured_length)
        return;
    append_copy(state, &dfilter_value::bytes, state->packet + from);
}

void fill_array_numeric_value(dfilter_gather_state *state, const field_info *)
{
    append_copy(state, &dfilter_value::numeric, state->operand->value.numeric);
}

void fill_array_floating_value(dfilter_gather_state *state, const field_info *)
{
    append_copy(state, &dfilter_value::floating, state->operand->value.floating);
}

void fill_array_ether_value(dfilter_gather_state *state, const field_info *)
{
    append_copy(state, &dfilter_value::ether, state->operand->value.ether);
}

void fill_array_ipv4_value(dfilter_gather_state *state, const field_info *)
{
    append_copy(state, &dfilter_value::ipv4, state->operand->value.ipv4);
}

void fill_array_ipv6_value(dfilter_gather_state *state, const field_info *)
{
    append_copy(state, &dfilter_value::ipv6, state->operand->value.ipv6);
}

void fill_array_bytes_value(dfilter_gather_state *state, const field_info *)
{
    append_copy(state, &dfilter_value::bytes, state->operand->value.bytes->data());
}

gboolean relation_test_numeric(int op, const dfilter_value_list &a, const dfilter_value_list &b, uint32_t)
{
    return ordered_test(op, a, b, &dfilter_value::numeric);
}

gboolean relation_test_floating(int op, const dfilter_value_list &a, const dfilter_value_list &b, uint32_t)
{
    return ordered_test(op, a, b, &dfilter_value::floating);
}

gboolean relation_test_ipv4(int op, const dfilter_value_list &a, const dfilter_value_list &b, uint32_t)
{
    gboolean (*compare)(const ipv4_masked_addr *, const ipv4_masked_addr *);
    switch (op) {
    case TOK_EQ:
    case TOK_NE:
        compare = ipv4_masked_eq;
        break;
    case TOK_GT:
        compare = ipv4_masked_gt;
        break;
    case TOK_GE:
        compare = ipv4_masked_ge;
        break;
    case TOK_LT:
        compare = ipv4_masked_lt;
        break;
    case TOK_LE:
        compare = ipv4_masked_le;
        break;
    default:
        ORV_NOT_REACHED();
    }
    bool wanted = op != TOK_NE;
    return any_pair(a, b, [&](auto &x, auto &y) { return bool(compare(&x.ipv4, &y.ipv4)) == wanted; });
}

gboolean relation_test_ipv6(int op, const dfilter_value_list &a, const dfilter_value_list &b, uint32_t)
{
    return equality_test(op, a, b, &dfilter_value::ipv6);
}

gboolean relation_test_ether(int op, const dfilter_value_list &a, const dfilter_value_list &b, uint32_t)
{
    return equality_test(op, a, b, &dfilter_value::ether);
}

gboolean relation_test_bytes(int op, const dfilter_value_list &a, const dfilter_value_list &b, uint32_t compared_length)
{
    auto order = [&](const dfilter_value &x, const dfilter_value &y) {
        return compared_length ? std::memcmp(x.bytes, y.bytes, compared_length) : 0;
    };
    switch (op) {
    case TOK_EQ:
        return any_pair(a, b, [&](auto &x, auto &y) { return order(x, y) == 0; });
    case TOK_NE:
        return any_pair(a, b, [&](auto &x, auto &y) { return order(x, y) != 0; });
    case TOK_GT:
        return any_pair(a, b, [&](auto &x, auto &y) { return order(x, y) > 0; });
    case TOK_LT:
        return any_pair(a, b, [&](auto &x, auto &y) { return order(x, y) < 0; });
    default:
        ORV_NOT_REACHED();
    }
}
