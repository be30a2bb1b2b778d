// The filter scanner: cuts filter text into tokens by the longest match, the earlier rule on a tie.
#include <climits>
#include <cstring>

#include "dfilter-int.h"

namespace {

bool is_digit(unsigned char c)
{
    return c >= '0' && c <= '9';
}
bool is_hex(unsigned char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_letter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_blank(unsigned char c)
{
    return c == ' ' || c == '\t';
}

// The rules in their order; a match of the same length by an earlier rule wins.
enum rule {
    RULE_SPACE,
    RULE_OPERATOR_FIRST,  // ten rules, one per operator
    RULE_RANGE_WITH_LENGTH = RULE_OPERATOR_FIRST + 10,
    RULE_RANGE,
    RULE_BYTES,
    RULE_HEX_NUMBER,
    RULE_WORD,
    RULE_INTEGER,
    RULE_FLOATING,
    RULE_DIGITS,
    RULE_CHAR,
    RULE_COUNT
};

struct operator_spelling {
    const char *word;
    const char *symbol;
    int token;
};

const operator_spelling operators[10] = {
    {"and", "&&", TOK_AND},
    {"or", "||", TOK_OR},
    {"not", "!", TOK_NOT},
    {"xor", "^^", TOK_XOR},
    {"eq", "==", TOK_EQ},
    {"ne", "!=", TOK_NE},
    {"gt", ">", TOK_GT},
    {"ge", ">=", TOK_GE},
    {"lt", "<", TOK_LT},
    {"le", "<=", TOK_LE},
};

// The scanner's input always ends with a NUL, so looking one past a run is safe.
struct cursor {
    const char *s;

    unsigned char at(size_t i) const { return static_cast<unsigned char>(s[i]); }

    size_t run(size_t i, bool (*in_class)(unsigned char), size_t most = SIZE_MAX) const
    {
        size_t n = 0;
        while (n < most && at(i + n) != '\0' && in_class(at(i + n)))
            n++;
        return n;
    }

    bool starts_with(size_t i, const char *prefix) const
    {
        return std::strncmp(s + i, prefix, std::strlen(prefix)) == 0;
    }
};

size_t match_space(const cursor &c, size_t i)
{
    size_t n = 0;
    while (is_blank(c.at(i + n)) || c.at(i + n) == '\n')
        n++;
    return n;
}

size_t match_operator(const cursor &c, size_t i, const operator_spelling &op)
{
    size_t word = c.starts_with(i, op.word) ? std::strlen(op.word) : 0;
    size_t symbol = c.starts_with(i, op.symbol) ? std::strlen(op.symbol) : 0;
    return word > symbol ? word : symbol;
}

// "[" ws* -?digits ws* ( ":" ws* digits ws* )? "]"; with_length picks which of the two forms.
size_t match_range(const cursor &c, size_t i, bool with_length)
{
    if (c.at(i) != '[')
        return 0;
    size_t j = i + 1;
    j += c.run(j, is_blank);
    if (c.at(j) == '-')
        j++;
    size_t digits = c.run(j, is_digit);
    if (digits == 0)
        return 0;
    j += digits;
    j += c.run(j, is_blank);
    if (with_length) {
        if (c.at(j) != ':')
            return 0;
        j++;
        j += c.run(j, is_blank);
        digits = c.run(j, is_digit);
        if (digits == 0)
            return 0;
        j += digits;
        j += c.run(j, is_blank);
    }
    return c.at(j) == ']' ? j + 1 - i : 0;
}

bool is_byte_separator(unsigned char ch)
{
    return ch == '-' || ch == ':' || ch == '.';
}

// Groups of one or two hex digits joined by "-", ":" or "."; at least two groups.
// Taking two digits whenever there are two is always the longest match: a group
// cut after one digit is followed by a digit, never by a separator.
size_t match_bytes(const cursor &c, size_t i)
{
    size_t j = i + c.run(i, is_hex, 2);
    if (j == i)
        return 0;
    size_t best = 0;
    while (is_byte_separator(c.at(j)) && is_hex(c.at(j + 1))) {
        j += 1 + c.run(j + 1, is_hex, 2);
        best = j - i;
    }
    return best;
}

size_t match_hex_number(const cursor &c, size_t i)
{
    if (c.at(i) != '0' || (c.at(i + 1) != 'x' && c.at(i + 1) != 'X'))
        return 0;
    size_t digits = c.run(i + 2, is_hex);
    return digits ? 2 + digits : 0;
}

bool is_word_char(unsigned char ch)
{
    return is_letter(ch) || is_digit(ch) || ch == '_' || ch == '.' || ch == ':' || ch == '-';
}

size_t match_word(const cursor &c, size_t i)
{
    unsigned char first = c.at(i);
    if (!is_letter(first) && !is_digit(first) && first != ':')
        return 0;
    size_t rest = c.run(i + 1, is_word_char);
    return rest ? 1 + rest : 0;
}

size_t match_sign(const cursor &c, size_t i)
{
    return (c.at(i) == '+' || c.at(i) == '-') ? 1 : 0;
}

size_t match_integer(const cursor &c, size_t i)
{
    size_t sign = match_sign(c, i);
    size_t digits = c.run(i + sign, is_digit);
    return digits ? sign + digits : 0;
}

// sign? (digits* "." digits+ | digits+) ([eE] sign? digits+)?
size_t match_floating(const cursor &c, size_t i)
{
    size_t j = i + match_sign(c, i);
    size_t whole = c.run(j, is_digit);
    size_t end;
    if (c.at(j + whole) == '.' && c.run(j + whole + 1, is_digit) > 0)
        end = j + whole + 1 + c.run(j + whole + 1, is_digit);
    else if (whole > 0)
        end = j + whole;
    else
        return 0;
    if (c.at(end) == 'e' || c.at(end) == 'E') {
        size_t k = end + 1 + match_sign(c, end + 1);
        size_t exponent = c.run(k, is_digit);
        if (exponent)
            end = k + exponent;
    }
    return end - i;
}

bool is_digit_dot_colon(unsigned char ch)
{
    return is_digit(ch) || ch == '.' || ch == ':';
}

size_t match_digits(const cursor &c, size_t i)
{
    return c.run(i, is_digit_dot_colon);
}

// Signed or unsigned decimal inside a range; FALSE when it does not fit in [lowest, highest].
bool range_number(const char *s, size_t *pos, int64_t lowest, int64_t highest, int64_t *number)
{
    while (is_blank(static_cast<unsigned char>(s[*pos])))
        (*pos)++;
    bool negative = s[*pos] == '-';
    if (negative)
        (*pos)++;
    int64_t value = 0;
    while (is_digit(static_cast<unsigned char>(s[*pos]))) {
        // Past 2^33 the number is out of every range; it stops growing there.
        if (value <= (int64_t(1) << 33))
            value = value * 10 + (s[*pos] - '0');
        (*pos)++;
    }
    while (is_blank(static_cast<unsigned char>(s[*pos])))
        (*pos)++;
    *number = negative ? -value : value;
    return *number >= lowest && *number <= highest;
}

// The offset (signed) and length (unsigned) of a range, each of 32 bits: FALSE when one does not fit.
bool scan_range(const char *text, dfilter_token_value *value)
{
    size_t pos = 1;
    int64_t offset = 0, length = 0;
    if (!range_number(text, &pos, INT32_MIN, INT32_MAX, &offset))
        return false;
    value->range_offset = static_cast<int32_t>(offset);
    value->range_length = 0;
    if (text[pos] == ':') {
        pos++;
        if (!range_number(text, &pos, 0, UINT32_MAX, &length))
            return false;
        value->range_length = static_cast<uint32_t>(length);
    }
    return true;
}

int field_token(int field_id)
{
    switch (proto_field_type(field_id)) {
    case FT_NONE:
        return TOK_FIELD_NONE;
    case FT_BOOLEAN:
        return TOK_FIELD_BOOLEAN;
    case FT_UINT8:
        return TOK_FIELD_UINT8;
    case FT_UINT16:
        return TOK_FIELD_UINT16;
    case FT_UINT24:
        return TOK_FIELD_UINT24;
    case FT_UINT32:
        return TOK_FIELD_UINT32;
    case FT_INT8:
        return TOK_FIELD_INT8;
    case FT_INT16:
        return TOK_FIELD_INT16;
    case FT_INT24:
        return TOK_FIELD_INT24;
    case FT_INT32:
        return TOK_FIELD_INT32;
    case FT_DOUBLE:
        return TOK_FIELD_DOUBLE;
    case FT_STRING:
        return TOK_FIELD_STRING;
    case FT_ETHER:
        return TOK_FIELD_ETHER;
    case FT_BYTES:
        return TOK_FIELD_BYTES;
    case FT_IPv4:
        return TOK_FIELD_IPv4;
    case FT_IPv6:
        return TOK_FIELD_IPv6;
    case FT_IPXNET:
        return TOK_FIELD_IPXNET;
    case FT_ABSOLUTE_TIME:
        dfilter_set_error("Sorry, you can't filter on field \"%s\", as we don't yet support filtering on "
                          "time-of-day values.",
                          proto_field_abbrev(field_id));
        return TOK_END;
    case FT_RELATIVE_TIME:
        dfilter_set_error("Sorry, you can't filter on field \"%s\", as we don't yet support filtering on "
                          "time-delta values.",
                          proto_field_abbrev(field_id));
        return TOK_END;
    default:
        dfilter_set_error("Sorry, you can't filter on field \"%s\", as it holds no value.",
                          proto_field_abbrev(field_id));
        return TOK_END;
    }
}

}  // namespace

void dfilter_scanner_start(dfilter_scanner *scanner, const char *text)
{
    scanner->input = text;
    // A line end pasted with the text is not part of the filter.
    while (!scanner->input.empty() && (scanner->input.back() == '\n' || scanner->input.back() == '\r'))
        scanner->input.pop_back();
    scanner->pos = 0;
    scanner->ended = false;
}

void dfilter_scanner_end(dfilter_scanner *scanner)
{
    scanner->input.clear();
    scanner->input.shrink_to_fit();
    scanner->pos = 0;
    scanner->ended = true;
}

int dfilter_lex(dfilter_scanner *scanner, dfilter_token_value *value)
{
    cursor c{scanner->input.c_str()};
    for (;;) {
        if (scanner->ended || scanner->pos >= scanner->input.size())
            return TOK_END;
        size_t i = scanner->pos;

        size_t lengths[RULE_COUNT] = {};
        lengths[RULE_SPACE] = match_space(c, i);
        for (int k = 0; k < 10; k++)
            lengths[RULE_OPERATOR_FIRST + k] = match_operator(c, i, operators[k]);
        lengths[RULE_RANGE_WITH_LENGTH] = match_range(c, i, true);
        lengths[RULE_RANGE] = match_range(c, i, false);
        lengths[RULE_BYTES] = match_bytes(c, i);
        lengths[RULE_HEX_NUMBER] = match_hex_number(c, i);
        lengths[RULE_WORD] = match_word(c, i);
        lengths[RULE_INTEGER] = match_integer(c, i);
        lengths[RULE_FLOATING] = match_floating(c, i);
        lengths[RULE_DIGITS] = match_digits(c, i);
        lengths[RULE_CHAR] = 1;

        int chosen = RULE_CHAR;
        for (int r = 0; r < RULE_COUNT; r++)
            if (lengths[r] > lengths[chosen] || (lengths[r] == lengths[chosen] && r < chosen))
                chosen = r;
        size_t length = lengths[chosen];
        std::string matched = scanner->input.substr(i, length);
        scanner->pos += length;

        if (chosen == RULE_SPACE)
            continue;
        if (chosen >= RULE_OPERATOR_FIRST && chosen < RULE_OPERATOR_FIRST + 10)
            return operators[chosen - RULE_OPERATOR_FIRST].token;
        switch (chosen) {
        case RULE_RANGE_WITH_LENGTH:
        case RULE_RANGE:
            // A number that does not fit is a syntax error: the bracket is no range then.
            if (!scan_range(matched.c_str(), value))
                return '[';
            return TOK_RANGE;
        case RULE_BYTES:
            value->text = std::move(matched);
            return TOK_BYTES_TEXT;
        case RULE_WORD: {
            int field_id = dfilter_lookup_abbrev(matched.c_str());
            if (field_id >= 0) {
                int token = field_token(field_id);
                if (token == TOK_END)
                    scanner->ended = true;
                value->field_id = field_id;
                return token;
            }
            value->text = std::move(matched);
            return TOK_WORD;
        }
        case RULE_CHAR:
            return c.at(i);
        default:  // the number rules
            value->text = std::move(matched);
            return TOK_WORD;
        }
    }
}
