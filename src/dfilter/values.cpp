// Literal values of the filter language: numbers, doubles, hardware addresses and byte strings.
#include <cerrno>
#include <cfloat>
#include <cmath>

#include "dfilter-int.h"

namespace {

bool is_hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

bool is_byte_separator(char c)
{
    return c == '-' || c == ':' || c == '.';
}

}  // namespace

// An unsigned 32-bit number in automatic base ("0x" hex, leading "0" octal);
// a leading "-" gives the two's complement.
bool dfilter_parse_number(const std::string &text, uint32_t *out)
{
    const char *s = text.c_str();
    size_t i = 0;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-')
        negative = s[i++] == '-';
    int base = 10;
    if (s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') && is_hex_digit(s[i + 2])) {
        base = 16;
        i += 2;
    } else if (s[i] == '0') {
        base = 8;
    }
    uint64_t value = 0;
    size_t digits = 0;
    bool overflow = false;
    for (; digit_value(s[i]) < base; i++, digits++) {
        value = value * base + digit_value(s[i]);
        if (value > UINT32_MAX) {
            overflow = true;
            value = UINT32_MAX;
        }
    }
    if (digits == 0 || s[i] != '\0') {
        dfilter_set_error("\"%s\" is not a valid number.", s);
        return false;
    }
    if (overflow) {
        dfilter_set_error("\"%s\" causes an integer overflow.", s);
        return false;
    }
    *out = negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(value)) : static_cast<uint32_t>(value);
    return true;
}

bool dfilter_parse_floating(const std::string &text, double *out)
{
    const char *s = text.c_str();
    char *end = nullptr;
    errno = 0;
    double value = g_ascii_strtod(s, &end);
    if (end == s) {
        dfilter_set_error("\"%s\" is not a valid floating-point number.", s);
        return false;
    }
    if (errno == ERANGE) {
        if (std::fabs(value) < DBL_MIN)
            dfilter_set_error("\"%s\" causes a floating-point underflow.", s);
        else if (value > 0)
            dfilter_set_error("\"%s\" causes a floating-point overflow.", s);
        else
            dfilter_set_error("\"%s\" is not a valid floating-point.", s);
        return false;
    }
    *out = value;
    return true;
}

// Six hex groups joined by "-", ":" or ".", at most 17 characters.
bool dfilter_parse_ether(const std::string &text, uint8_t address[6])
{
    bool ok = text.size() <= 17;
    size_t groups = 0;
    size_t i = 0;
    while (ok) {
        size_t start = i;
        unsigned value = 0;
        while (i < text.size() && is_hex_digit(text[i]))
            value = (value << 4 | digit_value(text[i++])) & 0xFFFF;
        if (i == start || groups == 6) {
            ok = false;
            break;
        }
        address[groups++] = static_cast<uint8_t>(value);
        if (i == text.size())
            break;
        if (!is_byte_separator(text[i++]))
            ok = false;
    }
    if (!ok || groups != 6) {
        dfilter_set_error("\"%s\" is not a valid hardware address.", text.c_str());
        return false;
    }
    return true;
}

// Every piece between "-", ":" and "." read as hex, its low 8 bits kept.
void dfilter_parse_byte_string(const std::string &text, std::vector<uint8_t> *out)
{
    size_t i = 0;
    while (i < text.size()) {
        if (is_byte_separator(text[i])) {
            i++;
            continue;
        }
        unsigned value = 0;
        for (; i < text.size() && !is_byte_separator(text[i]); i++)
            value = (value << 4 | (is_hex_digit(text[i]) ? digit_value(text[i]) : 0)) & 0xFF;
        out->push_back(static_cast<uint8_t>(value));
    }
}
