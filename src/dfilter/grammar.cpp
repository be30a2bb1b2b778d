// The filter grammar: an operator-precedence parser over the scanner's tokens, and its value actions.
#include "dfilter-int.h"
#include "resolv.h"

namespace {

// Beyond this many pending operators and parentheses the text is refused.
constexpr size_t max_parse_depth = 10000;

const char *plural(uint32_t n)
{
    return n == 1 ? "" : "s";
}
const char *was_were(uint32_t n)
{
    return n == 1 ? "was" : "were";
}

struct parser {
    dfilter_scanner *scanner;
    dfilter_program *program;
    bool have_token = false;
    int token = TOK_END;
    dfilter_token_value value;

    // The next token is scanned only when the parse needs it, so that an action
    // runs before the scanner looks further (and records its own messages).
    int peek()
    {
        if (!have_token) {
            value = dfilter_token_value{};
            token = dfilter_lex(scanner, &value);
            have_token = true;
        }
        return token;
    }

    int take()
    {
        int kind = peek();
        have_token = false;
        return kind;
    }
};

bool is_numeric_relop(int t)
{
    return t >= TOK_EQ && t <= TOK_LE;
}
bool is_equality_relop(int t)
{
    return t == TOK_EQ || t == TOK_NE;
}
bool is_bytes_relop(int t)
{
    return t == TOK_EQ || t == TOK_NE || t == TOK_GT || t == TOK_LT;
}

bool is_integer_field(int t)
{
    return t >= TOK_FIELD_UINT8 && t <= TOK_FIELD_INT32;
}

dfilter_node *new_byte_string(parser &p, const std::string &text)
{
    std::vector<uint8_t> &string = p.program->byte_strings.emplace_back();
    dfilter_parse_byte_string(text, &string);
    return dfilter_make_bytes_value(p.program, &string);
}

dfilter_node *new_single_byte_string(parser &p, const std::string &text)
{
    uint32_t number;
    if (!dfilter_parse_number(text, &number))
        return nullptr;
    if (number > 255) {
        dfilter_set_error("The value \"%s\" cannot be stored in a single-byte byte-string. Use the multi-byte "
                          "\"xx:yy\" representation.",
                          text.c_str());
        return nullptr;
    }
    std::vector<uint8_t> &string = p.program->byte_strings.emplace_back(1, static_cast<uint8_t>(number));
    return dfilter_make_bytes_value(p.program, &string);
}

bool dfilter_check_range_width(const dfilter_node *range)
{
    int width = dfilter_node_field_width(range);
    if (width <= 0)
        return true;
    int64_t written = dfilter_node_range_offset(range);
    int64_t offset = written < 0 ? written + width : written;
    uint32_t length = dfilter_node_range_length(range);
    if (offset >= 0 && offset + length <= width)
        return true;
    if (written == 0)
        dfilter_set_error("The \"%s\" field is only %u byte%s wide, but %u byte%s %s supplied.",
                          dfilter_node_abbrev(range),
                          static_cast<unsigned>(width),
                          plural(width),
                          length,
                          plural(length),
                          was_were(length));
    else
        // The offset is what goes past the field, or helps to: say so.
        dfilter_set_error("The \"%s\" field is only %u byte%s wide, but %u byte%s at offset %lld %s asked for.",
                          dfilter_node_abbrev(range),
                          static_cast<unsigned>(width),
                          plural(width),
                          length,
                          plural(length),
                          static_cast<long long>(written),
                          was_were(length));
    return false;
}

// range_variable bytes_relop (bytes_value | range_variable), the range already taken.
dfilter_node *parse_bytes_relation(parser &p, dfilter_node *left)
{
    int op = p.take();
    if (!is_bytes_relop(op))
        return nullptr;
    int t = p.take();
    if (t == TOK_BYTES_TEXT || t == TOK_WORD) {
        dfilter_node *right = t == TOK_BYTES_TEXT ? new_byte_string(p, p.value.text)
                                                  : new_single_byte_string(p, p.value.text);
        if (!right)
            return nullptr;
        uint32_t supplied = dfilter_node_bytes_length(right);
        if (dfilter_node_range_length(left) == 0)
            dfilter_node_set_range_length(left, supplied);
        if (!dfilter_check_range_width(left))
            return nullptr;
        uint32_t compared = dfilter_node_range_length(left);
        if (compared != supplied) {
            dfilter_set_error("Field \"%s\" has %u byte%s being compared, but %u byte%s %s supplied.",
                              dfilter_node_abbrev(left),
                              compared,
                              plural(compared),
                              supplied,
                              plural(supplied),
                              was_were(supplied));
            return nullptr;
        }
        return dfilter_make_join(p.program, relation, op, left, right);
    }
    if (!dfilter_is_field_token(t))
        return nullptr;
    int field_id = p.value.field_id;
    if (p.take() != TOK_RANGE)
        return nullptr;
    dfilter_node *right = dfilter_make_bytes_variable(p.program, field_id, p.value.range_offset, p.value.range_length);
    if (!dfilter_check_range_width(left) || !dfilter_check_range_width(right))
        return nullptr;
    uint32_t left_length = dfilter_node_range_length(left);
    uint32_t right_length = dfilter_node_range_length(right);
    if (left_length != right_length) {
        dfilter_set_error("Fields \"%s\" and \"%s\" are being compared with disparate lengths of %u byte%s and %u "
                          "byte%s.",
                          dfilter_node_abbrev(left),
                          dfilter_node_abbrev(right),
                          left_length,
                          plural(left_length),
                          right_length,
                          plural(right_length));
        return nullptr;
    }
    return dfilter_make_join(p.program, relation, op, left, right);
}

dfilter_node *ipv4_value(parser &p, const std::string &address_text)
{
    // The bits after a "/" decide between the two forms, so look past the address first.
    std::string bits_text;
    bool has_bits = p.peek() == '/';
    if (has_bits) {
        p.take();
        if (p.take() != TOK_WORD)
            return nullptr;
        bits_text = p.value.text;
    }
    uint32_t address;
    if (!resolv_host_ipv4(address_text.c_str(), &address)) {
        dfilter_set_error("\"%s\" isn't a valid host name or IP address.", address_text.c_str());
        return nullptr;
    }
    uint32_t bits = 32;
    if (has_bits) {
        if (!dfilter_parse_number(bits_text, &bits))
            return nullptr;
        if (bits > 32) {
            dfilter_set_error("The number of netmask bits in \"%s/%s\" should be between 0 and 32.",
                              address_text.c_str(),
                              bits_text.c_str());
            return nullptr;
        }
    }
    ipv4_masked_addr masked{};
    ipv4_set_host_order(&masked, address);
    ipv4_set_netmask_bits(&masked, bits);
    return dfilter_make_ipv4_value(p.program, masked);
}

// The variable node of a field of the given token kind, on either side of a relation.
dfilter_node *make_variable(parser &p, int kind, int id)
{
    switch (kind) {
    case TOK_FIELD_DOUBLE:
        return dfilter_make_floating_variable(p.program, id);
    case TOK_FIELD_ETHER:
        return dfilter_make_ether_variable(p.program, id);
    case TOK_FIELD_IPXNET:
        return dfilter_make_ipxnet_variable(p.program, id);
    case TOK_FIELD_IPv4:
        return dfilter_make_ipv4_variable(p.program, id);
    case TOK_FIELD_IPv6:
        return dfilter_make_ipv6_variable(p.program, id);
    default:
        return dfilter_make_numeric_variable(p.program, id);
    }
}

// The right operand of a relation on a field of the given token kind; null on
// a syntax error or a refused value.
dfilter_node *parse_right_operand(parser &p, int kind)
{
    int t = p.take();
    const std::string &text = p.value.text;
    if (t == kind || (is_integer_field(kind) && is_integer_field(t)))
        return make_variable(p, kind, p.value.field_id);
    bool word = t == TOK_WORD;
    bool bytes_text = t == TOK_BYTES_TEXT;
    switch (kind) {
    case TOK_FIELD_DOUBLE: {
        double number;
        if (!(word || bytes_text) || !dfilter_parse_floating(text, &number))
            return nullptr;
        return dfilter_make_floating_value(p.program, number);
    }
    case TOK_FIELD_ETHER: {
        uint8_t address[6];
        if (!bytes_text || !dfilter_parse_ether(text, address))
            return nullptr;
        return dfilter_make_ether_value(p.program, address);
    }
    case TOK_FIELD_IPXNET: {
        uint32_t network;
        if (!word || !dfilter_parse_number(text, &network))
            return nullptr;
        return dfilter_make_ipxnet_value(p.program, network);
    }
    case TOK_FIELD_IPv4: {
        if (!(word || bytes_text))
            return nullptr;
        std::string address_text = text;
        return ipv4_value(p, address_text);
    }
    case TOK_FIELD_IPv6: {
        uint8_t address[16];
        if (!(word || bytes_text))
            return nullptr;
        if (!resolv_parse_ipv6(text.c_str(), address)) {
            dfilter_set_error("\"%s\" isn't a valid IPv6 address.", text.c_str());
            return nullptr;
        }
        return dfilter_make_ipv6_value(p.program, address);
    }
    default: {
        uint32_t number;
        if (!word || !dfilter_parse_number(text, &number))
            return nullptr;
        return dfilter_make_numeric_value(p.program, number);
    }
    }
}

// A test that starts with a field: a relation, a byte-range relation, or the field alone.
dfilter_node *parse_test(parser &p)
{
    int kind = p.take();
    int id = p.value.field_id;
    int t = p.peek();
    if (t == TOK_RANGE) {
        p.take();
        dfilter_node *range = dfilter_make_bytes_variable(p.program, id, p.value.range_offset, p.value.range_length);
        return parse_bytes_relation(p, range);
    }
    bool comparable;
    switch (kind) {
    case TOK_FIELD_ETHER:
    case TOK_FIELD_IPXNET:
    case TOK_FIELD_IPv6:
        comparable = is_equality_relop(t);
        break;
    case TOK_FIELD_DOUBLE:
    case TOK_FIELD_IPv4:
        comparable = is_numeric_relop(t);
        break;
    default:
        comparable = is_integer_field(kind) && is_numeric_relop(t);
        break;
    }
    if (comparable) {
        int op = p.take();
        dfilter_node *left = make_variable(p, kind, id);
        dfilter_node *right = parse_right_operand(p, kind);
        return right ? dfilter_make_join(p.program, relation, op, left, right) : nullptr;
    }
    if (kind == TOK_FIELD_BOOLEAN) {
        // A boolean alone is set when its value is not 0, as its label reads.
        return dfilter_make_join(p.program,
                                 relation,
                                 TOK_NE,
                                 dfilter_make_numeric_variable(p.program, id),
                                 dfilter_make_numeric_value(p.program, 0));
    }
    return dfilter_make_existence(p.program, id);
}

int precedence(int op)
{
    switch (op) {
    case TOK_NOT:
        return 3;
    case TOK_OR:
    case TOK_XOR:
        return 2;
    case TOK_AND:
        return 1;
    default:
        return 0;  // an open parenthesis
    }
}

void reduce(parser &p, std::vector<int> &operators, std::vector<dfilter_node *> &operands)
{
    int op = operators.back();
    operators.pop_back();
    dfilter_node *right = operands.back();
    operands.pop_back();
    if (op == TOK_NOT) {
        operands.push_back(dfilter_make_unary(p.program, op, right));
        return;
    }
    dfilter_node *left = operands.back();
    operands.back() = dfilter_make_join(p.program, logical, op, left, right);
}

}  // namespace

int dfilter_parse(dfilter_scanner *scanner, dfilter_program *program)
{
    parser p{scanner, program, false, TOK_END, {}};
    if (p.peek() == TOK_END) {
        program->root = nullptr;
        return 0;
    }
    // Not binds most tightly, then or and xor, then and; all group from the left.
    std::vector<int> operators;
    std::vector<dfilter_node *> operands;
    for (;;) {
        int t = p.peek();
        if (t == '(' || t == TOK_NOT) {
            p.take();
            if (operators.size() >= max_parse_depth)
                return 1;
            operators.push_back(t);
            continue;
        }
        if (!dfilter_is_field_token(t))
            return 1;
        dfilter_node *test = parse_test(p);
        if (!test)
            return 1;
        operands.push_back(test);

        for (;;) {
            t = p.peek();
            if (t == TOK_AND || t == TOK_OR || t == TOK_XOR) {
                p.take();
                while (!operators.empty() && precedence(operators.back()) >= precedence(t))
                    reduce(p, operators, operands);
                operators.push_back(t);
                break;
            }
            if (t == ')') {
                p.take();
                while (!operators.empty() && operators.back() != '(')
                    reduce(p, operators, operands);
                if (operators.empty())
                    return 1;
                operators.pop_back();
                continue;
            }
            if (t != TOK_END)
                return 1;
            while (!operators.empty()) {
                if (operators.back() == '(')
                    return 1;
                reduce(p, operators, operands);
            }
            program->root = operands.back();
            return 0;
        }
    }
}
