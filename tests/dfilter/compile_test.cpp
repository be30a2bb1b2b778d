// Filter text in, compiled program or the exact message out: the filter language's contract.
#include <gtest/gtest.h>

#include <string>

#include "dfilter.h"
#include "filter-fixture.h"

namespace {

class FilterCompile : public ::testing::Test {
protected:
    void SetUp() override { filter_fixture_setup(); }
};

struct compile_case {
    const char *text;
    const char *message;  // null: the text compiles
};

std::string unable(const std::string &text)
{
    return "Unable to parse filter string \"" + text + "\".";
}

const compile_case compile_cases[] = {
    // Relations on every field type, with every spelling of the operators.
    {"xtcp.port == 80", nullptr},
    {"xtcp.port eq 80", nullptr},
    {"xtcp.port==80", nullptr},
    {"xtcp.port != 80 || xtcp.port ne 80", nullptr},
    {"xtcp.port > 1 && xtcp.port gt 1 and xtcp.port >= 1 and xtcp.port ge 1", nullptr},
    {"xtcp.port < 1 or xtcp.port lt 1 or xtcp.port <= 1 or xtcp.port le 1", nullptr},
    {"xtcp.port eq 0x50", nullptr},
    {"xtcp.port eq 0X1F", nullptr},
    {"xtcp.port eq 0120", nullptr},
    {"xtcp.port eq -5", nullptr},
    {"xtcp.port eq +5", nullptr},
    {"xtcp.port eq 4294967295", nullptr},
    {"xtcp.port eq xip.len", nullptr},
    {"xall.int8 lt xtcp.port and xall.int16 ge xall.int24 and xall.int32 le xall.uint24", nullptr},
    {"xtcp.seq eq 16909060 and xip.version eq 4", nullptr},
    {"xall.double eq 1.5", nullptr},
    {"xall.double gt 1e5 and xall.double lt -5 and xall.double ge .5", nullptr},
    {"xall.double eq 1.2.3", nullptr},
    {"xall.double le xall.double2", nullptr},
    {"xeth.src eq 00:a0:c9:14:c8:29", nullptr},
    {"xeth.src eq 00-a0-c9-14-c8-29", nullptr},
    {"xeth.src ne 0.a0.c9.14.c8.29", nullptr},
    {"xeth.src eq xeth.dst", nullptr},
    {"xip.addr eq 10.0.0.1", nullptr},
    {"xip.addr eq 192.168.0.1", nullptr},
    {"xip.addr eq 10.0.0.0/8", nullptr},
    {"xip.src gt 10.0.0.0/0 and xip.src le 10.0.0.0/32", nullptr},
    {"xip.src ne xip.dst", nullptr},
    {"xip.dst eq gateway.test", nullptr},
    {"xall.ipv6 eq ::1", nullptr},
    {"xall.ipv6 ne fe80::1", nullptr},
    {"xall.ipv6 eq 1:2:3:4:5:6:7:8", nullptr},
    {"xall.ipv6 eq xall.ipv6", nullptr},
    {"xall.ipxnet eq 0x0a0b0c0d", nullptr},
    {"xall.ipxnet ne xall.ipxnet", nullptr},
    // Byte ranges on any field or protocol.
    {"frame[12:2] eq 08:00", nullptr},
    {"frame[-2:2] eq 0d:0a", nullptr},
    {"frame[0] eq 01:02:03", nullptr},
    {"frame[1] eq 0x2c", nullptr},
    {"frame[1] eq 255", nullptr},
    {"frame[ 3 ] eq frame[ 5 ]", nullptr},
    {"frame[ -4 : 2 ] ne 01:02", nullptr},
    {"frame[01:02] eq 01:02", nullptr},
    {"frame[0:2] eq frame[6:2]", nullptr},
    {"frame[0:2] gt ff-ff or frame[0:2] lt 1.5", nullptr},
    {"xeth.src[0:2] gt 00:a0", nullptr},
    {"xeth.src[0:3] eq 00:a0:c9", nullptr},
    {"xip.src[-2:2] eq 0a:0b", nullptr},
    {"xall.bytes[0:2] eq 20:21 and xall.string[0:1] eq 61 and xtcp.flags.syn[0:1] eq 01", nullptr},
    // Tests, logic and grouping.
    {"xtcp", nullptr},
    {"xtcp.flags.syn", nullptr},
    {"xall.string and xall.bytes and xall.flag and xtcp.port", nullptr},
    {"not xtcp", nullptr},
    {"!xtcp", nullptr},
    {"not not xtcp", nullptr},
    {"xtcp and xudp or xip", nullptr},
    {"xtcp xor xudp ^^ xip", nullptr},
    {"((xtcp.port eq 80) or (xudp.port eq 53))", nullptr},
    {"not xtcp.port eq 80", nullptr},
    // Line ends pasted with the text.
    {"xtcp.port eq 80\r\n", nullptr},
    {"xtcp\n", nullptr},
    {"xtcp\r", nullptr},

    // Syntax errors: the whole text is quoted.
    {"xip.addr eq", "Unable to parse filter string \"xip.addr eq\"."},
    {"xtcp xudp", "Unable to parse filter string \"xtcp xudp\"."},
    {"xtcp.port eq 80 eq 1", "Unable to parse filter string \"xtcp.port eq 80 eq 1\"."},
    {"80 eq xtcp.port", "Unable to parse filter string \"80 eq xtcp.port\"."},
    {"xeth.src gt 00:a0:c9:14:c8:29", "Unable to parse filter string \"xeth.src gt 00:a0:c9:14:c8:29\"."},
    {"xeth.src eq 00a0c914c829", "Unable to parse filter string \"xeth.src eq 00a0c914c829\"."},
    {"xall.ipxnet eq 0a.0b", "Unable to parse filter string \"xall.ipxnet eq 0a.0b\"."},
    {"xall.ipv6 gt ::1", "Unable to parse filter string \"xall.ipv6 gt ::1\"."},
    {"frame[0:2] ge 01:02", "Unable to parse filter string \"frame[0:2] ge 01:02\"."},
    {"frame[0:2] le 01:02", "Unable to parse filter string \"frame[0:2] le 01:02\"."},
    {"frame[1:-2] eq 01", "Unable to parse filter string \"frame[1:-2] eq 01\"."},
    {"frame[1:2:3] eq 01", "Unable to parse filter string \"frame[1:2:3] eq 01\"."},
    {"frame[0:2] eq xtcp.port", "Unable to parse filter string \"frame[0:2] eq xtcp.port\"."},
    {"xtcp.port eq 1.5", "Unable to parse filter string \"xtcp.port eq 1.5\"."},
    {"xtcp.port eq ff-ff", "Unable to parse filter string \"xtcp.port eq ff-ff\"."},
    {"xtcp.port eq 10.0.0.1", "Unable to parse filter string \"xtcp.port eq 10.0.0.1\"."},
    {"xtcp.port eq xip.src", "Unable to parse filter string \"xtcp.port eq xip.src\"."},
    {"xip.proto eq xtcp", "Unable to parse filter string \"xip.proto eq xtcp\"."},
    {"xtcp.flags.syn eq 1", "Unable to parse filter string \"xtcp.flags.syn eq 1\"."},
    {"xall.string eq abc", "Unable to parse filter string \"xall.string eq abc\"."},
    {"xtcp AND xudp", "Unable to parse filter string \"xtcp AND xudp\"."},
    {"xtcp.port Eq 80", "Unable to parse filter string \"xtcp.port Eq 80\"."},
    {"andy", "Unable to parse filter string \"andy\"."},
    {"x", "Unable to parse filter string \"x\"."},
    {"\"xtcp\"", "Unable to parse filter string \"\"xtcp\"\"."},
    {"xtcp.port = 80", "Unable to parse filter string \"xtcp.port = 80\"."},
    {"xtcp, xudp", "Unable to parse filter string \"xtcp, xudp\"."},
    {"xtcp\rxudp", "Unable to parse filter string \"xtcp\rxudp\"."},
    {"xip.addr eq 10.0.0.0/", "Unable to parse filter string \"xip.addr eq 10.0.0.0/\"."},
    {"()", "Unable to parse filter string \"()\"."},
    {"(xtcp", "Unable to parse filter string \"(xtcp\"."},
    {"xtcp)", "Unable to parse filter string \"xtcp)\"."},
    {"xtcp and", "Unable to parse filter string \"xtcp and\"."},
    {"not", "Unable to parse filter string \"not\"."},
    {"[3]", "Unable to parse filter string \"[3]\"."},

    // Values.
    {"xtcp.port eq 80x", "\"80x\" is not a valid number."},
    {"xtcp.port eq 1e5", "\"1e5\" is not a valid number."},
    {"xtcp.port eq 08", "\"08\" is not a valid number."},
    {"xtcp.port eq 0x", "\"0x\" is not a valid number."},
    {"xtcp.port eq 99999999999x", "\"99999999999x\" is not a valid number."},
    {"xtcp.port eq 99999999999", "\"99999999999\" causes an integer overflow."},
    {"xtcp.port eq 4294967296", "\"4294967296\" causes an integer overflow."},
    {"xtcp.port eq -4294967296", "\"-4294967296\" causes an integer overflow."},
    {"xall.ipxnet eq 0x1ffffffff", "\"0x1ffffffff\" causes an integer overflow."},
    {"xall.double eq abc", "\"abc\" is not a valid floating-point number."},
    {"xall.double eq 1e999", "\"1e999\" causes a floating-point overflow."},
    {"xall.double eq 1e-999", "\"1e-999\" causes a floating-point underflow."},
    {"xall.double eq -1e999", "\"-1e999\" is not a valid floating-point."},
    {"xeth.src eq 00:a0:c9:14:c8", "\"00:a0:c9:14:c8\" is not a valid hardware address."},
    {"xeth.src eq ff-ff", "\"ff-ff\" is not a valid hardware address."},
    {"xeth.src eq 00:a0:c9:14:c8:29:01", "\"00:a0:c9:14:c8:29:01\" is not a valid hardware address."},
    {"xip.addr eq 10.0.0.0/33", "The number of netmask bits in \"10.0.0.0/33\" should be between 0 and 32."},
    {"xip.addr eq 10.0.0.0/-1", "The number of netmask bits in \"10.0.0.0/-1\" should be between 0 and 32."},
    {"xip.addr eq 10.0.0.0/8x", "\"8x\" is not a valid number."},
    {"xip.addr eq nosuch.test", "\"nosuch.test\" isn't a valid host name or IP address."},
    {"xip.addr eq nosuch.test/8", "\"nosuch.test\" isn't a valid host name or IP address."},
    {"xall.ipv6 eq 1.2.3.4", "\"1.2.3.4\" isn't a valid IPv6 address."},
    {"xall.ipv6 eq fe80:::1", "\"fe80:::1\" isn't a valid IPv6 address."},
    {"frame[1] eq 300",
     "The value \"300\" cannot be stored in a single-byte byte-string. Use the multi-byte "
     "\"xx:yy\" representation."},
    {"frame[1] eq 2c", "\"2c\" is not a valid number."},

    // Byte-range lengths and widths.
    {"frame[0:2] eq 01:02:03", "Field \"frame\" has 2 bytes being compared, but 3 bytes were supplied."},
    {"frame[0:1] eq 01:02", "Field \"frame\" has 1 byte being compared, but 2 bytes were supplied."},
    {"frame[0:2] eq 0x01", "Field \"frame\" has 2 bytes being compared, but 1 byte was supplied."},
    {"xip.src[0:5] eq 01:02:03:04:05", "The \"xip.src\" field is only 4 bytes wide, but 5 bytes were supplied."},
    {"xip.ttl[1] eq 01", "The \"xip.ttl\" field is only 1 byte wide, but 1 byte at offset 1 was asked for."},
    {"xip.src[-1:2] eq 01:02", "The \"xip.src\" field is only 4 bytes wide, but 2 bytes at offset -1 were asked for."},
    {"xip.src[-5:1] eq 01", "The \"xip.src\" field is only 4 bytes wide, but 1 byte at offset -5 was asked for."},
    {"xeth.src[0:2] eq xip.src[3:2]",
     "The \"xip.src\" field is only 4 bytes wide, but 2 bytes at offset 3 were asked for."},
    {"xip.src[2147483647:1] eq 01",
     "The \"xip.src\" field is only 4 bytes wide, but 1 byte at offset 2147483647 was asked for."},
    // Numbers in ranges that do not fit are syntax errors.
    {"frame[99999999999999999999:1] eq 01", "Unable to parse filter string \"frame[99999999999999999999:1] eq 01\"."},
    {"xip.src[4294967295:1] eq 01", "Unable to parse filter string \"xip.src[4294967295:1] eq 01\"."},
    {"frame[0:4294967296] eq 01", "Unable to parse filter string \"frame[0:4294967296] eq 01\"."},
    {"frame[0:2] eq xip.src[0:4]",
     "Fields \"frame\" and \"xip.src\" are being compared with disparate lengths of 2 bytes and 4 bytes."},
    {"frame[0:1] eq frame[3]",
     "Fields \"frame\" and \"frame\" are being compared with disparate lengths of 1 byte and 0 bytes."},

    // Fields that cannot be filtered on; the scanner ends the text there.
    {"frame.time",
     "Sorry, you can't filter on field \"frame.time\", as we don't yet support filtering on "
     "time-of-day values."},
    {"xtcp frame.time",
     "Sorry, you can't filter on field \"frame.time\", as we don't yet support filtering on "
     "time-of-day values."},
    {"xtcp and xall.abstime",
     "Sorry, you can't filter on field \"xall.abstime\", as we don't yet support "
     "filtering on time-of-day values."},
    {"xall.reltime eq 1",
     "Sorry, you can't filter on field \"xall.reltime\", as we don't yet support filtering "
     "on time-delta values."},
    {"text", "Sorry, you can't filter on field \"text\", as it holds no value."},

    // The first message of a compile wins.
    {"xtcp.port eq 99999999999x and frame.time", "\"99999999999x\" is not a valid number."},
    {"xtcp.port eq 80 and frame.time",
     "Sorry, you can't filter on field \"frame.time\", as we don't yet "
     "support filtering on time-of-day values."},
    {"xip.addr eq nosuch.test frame.time",
     "Sorry, you can't filter on field \"frame.time\", as we don't yet "
     "support filtering on time-of-day values."},
};

TEST_F(FilterCompile, TextCompilesOrGivesItsMessage)
{
    for (const compile_case &c : compile_cases) {
        SCOPED_TRACE(c.text);
        dfilter_program *program = nullptr;
        int result = dfilter_build(c.text, &program);
        if (!c.message) {
            EXPECT_EQ(result, 0) << (dfilter_error_text ? dfilter_error_text : "");
            EXPECT_EQ(dfilter_error_text, nullptr);
            EXPECT_NE(program, nullptr);
        } else {
            EXPECT_NE(result, 0);
            EXPECT_STREQ(dfilter_error_text, c.message);
            EXPECT_EQ(program, nullptr);
        }
        dfilter_release(program);
    }
}

TEST_F(FilterCompile, BlankTextGivesNoProgram)
{
    for (const char *text : {"", "   ", " \t\n ", "\r\n"}) {
        SCOPED_TRACE(text);
        dfilter_program *program = reinterpret_cast<dfilter_program *>(&program);
        EXPECT_EQ(dfilter_build(text, &program), 0);
        EXPECT_EQ(program, nullptr);
        EXPECT_EQ(dfilter_error_text, nullptr);
    }
}

TEST_F(FilterCompile, FailureLeavesTheCallersProgramAlone)
{
    dfilter_program *kept = nullptr;
    ASSERT_EQ(dfilter_build("xtcp", &kept), 0);
    dfilter_program *program = kept;
    EXPECT_NE(dfilter_build("xip.addr eq", &program), 0);
    EXPECT_EQ(program, kept);
    dfilter_release(kept);
}

TEST_F(FilterCompile, MessageLastsUntilTheNextCompile)
{
    dfilter_program *program = nullptr;
    ASSERT_NE(dfilter_build("xtcp.port eq 80x", &program), 0);
    EXPECT_STREQ(dfilter_error_text, "\"80x\" is not a valid number.");
    ASSERT_EQ(dfilter_build("xudp", &program), 0);
    EXPECT_EQ(dfilter_error_text, nullptr);
    dfilter_release(program);
}

TEST_F(FilterCompile, ReleasingNoProgramDoesNothing)
{
    dfilter_release(nullptr);
}

TEST_F(FilterCompile, NestingIsRefusedOnlyBeyondTheParseDepth)
{
    std::string deep_not;
    for (int i = 0; i < 5000; i++)
        deep_not += "not ";
    deep_not += "xtcp";
    dfilter_program *program = nullptr;
    EXPECT_EQ(dfilter_build(deep_not.c_str(), &program), 0);
    dfilter_release(program);

    std::string parens = std::string(5000, '(') + "xtcp" + std::string(5000, ')');
    program = nullptr;
    EXPECT_EQ(dfilter_build(parens.c_str(), &program), 0);
    dfilter_release(program);

    std::string too_deep = std::string(10001, '(') + "xtcp" + std::string(10001, ')');
    program = nullptr;
    EXPECT_NE(dfilter_build(too_deep.c_str(), &program), 0);
    // The message quotes the text as far as the message buffer reaches.
    EXPECT_TRUE(dfilter_error_text && dfilter_error_text == unable(too_deep).substr(0, 1023));
    EXPECT_EQ(program, nullptr);
}

TEST_F(FilterCompile, LongMessagesAreCutToTheBuffer)
{
    std::string text = "xtcp.port eq " + std::string(2000, '9') + "x";
    dfilter_program *program = nullptr;
    ASSERT_NE(dfilter_build(text.c_str(), &program), 0);
    ASSERT_NE(dfilter_error_text, nullptr);
    std::string expected = "\"";
    expected.append(text, 13, std::string::npos).append("\" is not a valid number.");
    EXPECT_EQ(std::string(dfilter_error_text), expected.substr(0, 1023));
}

}  // namespace
