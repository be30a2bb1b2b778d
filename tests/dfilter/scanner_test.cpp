// The scanner's longest-match and tie rules, token by token.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dfilter-int.h"
#include "filter-fixture.h"

namespace {

// Kinds and texts of every token of text, as "KIND:text" or "KIND" or the character itself.
std::vector<std::string> tokens(const char *text)
{
    dfilter_scanner scanner;
    dfilter_scanner_start(&scanner, text);
    std::vector<std::string> out;
    for (;;) {
        dfilter_token_value value;
        int kind = dfilter_lex(&scanner, &value);
        switch (kind) {
        case TOK_END:
            dfilter_scanner_end(&scanner);
            return out;
        case TOK_WORD:
            out.push_back("WORD:" + value.text);
            break;
        case TOK_BYTES_TEXT:
            out.push_back("BYTES:" + value.text);
            break;
        case TOK_RANGE:
            out.push_back("RANGE:" + std::to_string(value.range_offset) + "," + std::to_string(value.range_length));
            break;
        case TOK_AND:
            out.push_back("AND");
            break;
        case TOK_OR:
            out.push_back("OR");
            break;
        case TOK_NOT:
            out.push_back("NOT");
            break;
        case TOK_XOR:
            out.push_back("XOR");
            break;
        case TOK_EQ:
            out.push_back("EQ");
            break;
        case TOK_NE:
            out.push_back("NE");
            break;
        case TOK_GT:
            out.push_back("GT");
            break;
        case TOK_GE:
            out.push_back("GE");
            break;
        case TOK_LT:
            out.push_back("LT");
            break;
        case TOK_LE:
            out.push_back("LE");
            break;
        default:
            if (dfilter_is_field_token(kind))
                out.push_back("FIELD:" + std::string(proto_field_abbrev(value.field_id)));
            else
                out.push_back(std::string(1, static_cast<char>(kind)));
        }
    }
}

struct token_case {
    const char *text;
    std::vector<std::string> expected;
};

TEST(FilterScanner, LongestMatchThenEarlierRule)
{
    filter_fixture_setup();
    const token_case cases[] = {
        {"xtcp.port==80", {"FIELD:xtcp.port", "EQ", "WORD:80"}},
        {"xtcp.port eq 80", {"FIELD:xtcp.port", "EQ", "WORD:80"}},
        {"and && or || not ! xor ^^", {"AND", "AND", "OR", "OR", "NOT", "NOT", "XOR", "XOR"}},
        {"eq == ne != gt > ge >= lt < le <=", {"EQ", "EQ", "NE", "NE", "GT", "GT", "GE", "GE", "LT", "LT", "LE", "LE"}},
        {"!xtcp", {"NOT", "FIELD:xtcp"}},
        {"andy AND Eq note", {"WORD:andy", "WORD:AND", "WORD:Eq", "WORD:note"}},
        {"10.0.0.1", {"BYTES:10.0.0.1"}},
        {"00:a0:c9:14:c8:29", {"BYTES:00:a0:c9:14:c8:29"}},
        {"ff-ff", {"BYTES:ff-ff"}},
        {"1.5", {"BYTES:1.5"}},
        {"192.168.0.1", {"WORD:192.168.0.1"}},
        {"0x1F", {"WORD:0x1F"}},
        {"-5", {"WORD:-5"}},
        {"+5", {"WORD:+5"}},
        {"1e5", {"WORD:1e5"}},
        {"-1.5e-3", {"WORD:-1.5e-3"}},
        {".5", {"WORD:.5"}},
        {"::1", {"WORD:::1"}},
        {".", {"WORD:."}},
        {":", {"WORD::"}},
        {"a:bcd", {"WORD:a:bcd"}},
        {"a:bc(", {"BYTES:a:bc", "("}},
        {"frame[-4:2]", {"FIELD:frame", "RANGE:-4,2"}},
        {"[ 3 ]", {"RANGE:3,0"}},
        {"[\t01 :\t02 ]", {"RANGE:1,2"}},
        {"[1:-2]", {"[", "WORD:1:-2", "]"}},
        {"[1:2:3]", {"[", "BYTES:1:2:3", "]"}},
        {"[ ]", {"[", "]"}},
        // Offsets are signed 32-bit numbers and lengths unsigned ones: whatever does not fit is no
        // range, only its bracket.
        {"[-2147483648:4294967295]", {"RANGE:-2147483648,4294967295"}},
        {"[2147483648]", {"["}},
        {"[-2147483649:1]", {"["}},
        {"[0:4294967296]", {"["}},
        {"[99999999999999999999:1]", {"["}},
        {"10.0.0.0/8", {"BYTES:10.0.0.0", "/", "WORD:8"}},
        {"x \"y\" , = &", {"x", "\"", "y", "\"", ",", "=", "&"}},
        {" \t\n xtcp \n", {"FIELD:xtcp"}},
        {"xtcp\r\n", {"FIELD:xtcp"}},
        {"xtcp\rxudp", {"FIELD:xtcp", "\r", "FIELD:xudp"}},
        {"xtcp frame.time xudp", {"FIELD:xtcp"}},
    };
    for (const token_case &c : cases)
        EXPECT_EQ(tokens(c.text), c.expected) << c.text;
}

}  // namespace
