// The text helpers: addresses, bytes, times, durations, value names, bit pictures, lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame-bytes.h"
#include "value-text.h"

namespace {

std::vector<uint8_t> bytes(std::initializer_list<int> list)
{
    std::vector<uint8_t> v;
    for (int b : list)
        v.push_back(static_cast<uint8_t>(b));
    return v;
}

TEST(AddressText, EtherWithAndWithoutSeparator)
{
    auto mac = bytes({0x00, 0xA0, 0xC9, 0x14, 0xC8, 0x29});
    EXPECT_STREQ(packet_ether_text(mac.data()), "00:a0:c9:14:c8:29");
    EXPECT_STREQ(packet_ether_text_sep(mac.data(), 0), "00a0c914c829");
    EXPECT_STREQ(packet_ether_text_sep(mac.data(), '-'), "00-a0-c9-14-c8-29");
}

TEST(AddressText, Ipv4DottedQuad)
{
    const struct {
        std::vector<uint8_t> addr;
        const char *text;
    } cases[] = {
        {bytes({0x0A, 0x00, 0x00, 0x01}), "10.0.0.1"},
        {bytes({0xFF, 0xFF, 0xFF, 0xFF}), "255.255.255.255"},
        {bytes({0xC0, 0xA8, 0x64, 0x00}), "192.168.100.0"},
        {bytes({0x00, 0x00, 0x00, 0x00}), "0.0.0.0"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(packet_ipv4_text(c.addr.data()), c.text);
}

TEST(AddressText, Ipv4RotatesAmongThreeBuffers)
{
    uint8_t a[4] = {1, 1, 1, 1}, b[4] = {2, 2, 2, 2}, c[4] = {3, 3, 3, 3}, d[4] = {4, 4, 4, 4};
    const char *first = packet_ipv4_text(a);
    const char *second = packet_ipv4_text(b);
    const char *third = packet_ipv4_text(c);
    packet_ipv4_text(d);
    EXPECT_STREQ(first, "4.4.4.4");
    EXPECT_STREQ(second, "2.2.2.2");
    EXPECT_STREQ(third, "3.3.3.3");
}

TEST(AddressText, Ipv6Forms)
{
    const struct {
        std::vector<uint8_t> addr;
        const char *text;
    } cases[] = {
        {bytes({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), "2001:db8::1"},
        {bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 168, 0, 1}), "::ffff:192.168.0.1"},
        {bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "::"},
        {bytes({0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2}), "fe80::1:0:0:2"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(packet_ipv6_text(c.addr.data()), c.text);
}

TEST(BytesText, HexUpToSixteenBytesThenDots)
{
    std::vector<uint8_t> data(17);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = static_cast<uint8_t>(0xA0 + i);
    EXPECT_STREQ(packet_bytes_text(data.data(), 0), "");
    EXPECT_STREQ(packet_bytes_text(data.data(), 2), "A0A1");
    EXPECT_STREQ(packet_bytes_text(data.data(), 16), "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF");
    EXPECT_STREQ(packet_bytes_text(data.data(), 17), "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF...");
}

TEST(BytesText, NeverReadsPastTheFrame)
{
    std::vector<uint8_t> frame = bytes({0xDE, 0xAD, 0xBE, 0xEF});
    frame_bytes_set_current(frame.data(), 4);
    EXPECT_STREQ(packet_bytes_text(frame.data() + 2, 100), "BEEF");
    EXPECT_STREQ(packet_escaped_text(frame.data() + 3, 100), "\\357");
    frame_bytes_set_current(nullptr, 0);
}

TEST(EscapedText, PrintableEscapesAndOctal)
{
    const struct {
        std::vector<uint8_t> in;
        const char *out;
    } cases[] = {
        {bytes({0x41, 0x09, 0xFF}), "A\\t\\377"},
        {bytes({0x07, 0x08, 0x0A, 0x0B, 0x0C, 0x0D}), "\\a\\b\\n\\v\\f\\r"},
        {bytes({'\\', ' ', '~', 0x00, 0x7F}), "\\ ~\\000\\177"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(packet_escaped_text(c.in.data(), static_cast<int>(c.in.size())), c.out);
}

TEST(EscapedText, CutAtColumnSixtyTwo)
{
    std::vector<uint8_t> text(100, 'x');
    std::string out = packet_escaped_text(text.data(), 100);
    EXPECT_EQ(out, std::string(62, 'x') + " ...");

    // A byte that would start at column 61 still goes in whole; the next one does not.
    std::vector<uint8_t> mixed(61, 'y');
    mixed.push_back(0xFF);
    mixed.push_back('z');
    out = packet_escaped_text(mixed.data(), static_cast<int>(mixed.size()));
    EXPECT_EQ(out, std::string(61, 'y') + "\\377 ...");
    EXPECT_LE(std::string(packet_escaped_text(std::vector<uint8_t>(100, 0xFF).data(), 100)).size(), 69u);
}

// Escaping a text of known length: the length it ends with, a terminator before it ending the text,
// and escapes that no longer fit the buffer left out whole.
TEST(EscapeControls, TextsOfKnownLength)
{
    const struct {
        const char *text;
        size_t text_length, size;
        const char *escaped;
    } cases[] = {
        {"plain", 5, 16, "plain"},
        {"a\tb\x7f", 4, 16, "a\\tb\\177"},
        {"ab\0c\x01", 5, 16, "ab"},
        {"a\x01\0\x02", 4, 16, "a\\001"},
        {"xyz\x01", 4, 7, "xyz"},
        {"xyz\x01", 4, 8, "xyz\\001"},
        {"\r\n", 2, 4, "\\r"},
        {"", 0, 1, ""},
    };
    for (const auto &c : cases) {
        char buf[32] = {};
        std::memcpy(buf, c.text, c.text_length);
        size_t length = packet_escape_controls_length(buf, c.size, c.text_length);
        EXPECT_STREQ(buf, c.escaped) << c.text;
        EXPECT_EQ(length, std::strlen(c.escaped)) << c.text;
        // The same as escaping the terminated text.
        char again[32] = {};
        std::memcpy(again, c.text, c.text_length);
        packet_escape_controls(again, c.size);
        EXPECT_STREQ(again, c.escaped) << c.text;
    }
}

TEST(TimeText, AbsoluteAndRelative)
{
    // The tests run with TZ=UTC.
    time_pair t = {951782400, 123456};  // 2000-02-29 00:00:00
    EXPECT_STREQ(packet_abs_time_text(&t), "Feb 29, 2000 00:00:00.1234");
    time_pair t2 = {86399 + 5 * 86400, 99};
    EXPECT_STREQ(packet_abs_time_text(&t2), "Jan  6, 1970 23:59:59.0000");
    // Microseconds out of their range, as a file may hold them, and the last second there is.
    const struct {
        time_pair t;
        const char *text;
    } odd[] = {
        {{951782400, -1234}, "Feb 29, 2000 00:00:00.-012"},
        {{951782400, 5000000}, "Feb 29, 2000 00:00:00.50000"},
        {{-1, 999999}, "Feb  7, 2106 06:28:15.9999"},
    };
    for (const auto &c : odd)
        EXPECT_STREQ(packet_abs_time_text(&c.t), c.text);

    const struct {
        time_pair t;
        const char *text;
    } rel[] = {
        {{0, 0}, "0.000000"},
        {{12, 345}, "12.000345"},
        {{3, 999999}, "3.999999"},
        {{0, -500000}, "-0.500000"},
        {{9999999, 999999}, "9999999.999999"},
        {{-10000000, 0}, "-10000000.000000"},
        {{2147483647, 0}, "2147483647.000000"},
        {{-2147483647 - 1, 0}, "-2147483648.00000"},  // cut to the buffer
    };
    for (const auto &c : rel)
        EXPECT_STREQ(packet_rel_time_text(&c.t), c.text);
}

TEST(DurationText, PartsInWords)
{
    const struct {
        uint32_t seconds;
        const char *text;
    } cases[] = {
        {0, "0 time"},
        {1, "1 second"},
        {3600, "1 hour"},
        {7200, "2 hours"},
        {86460, "1 day, 1 minute"},
        {90061, "1 day, 1 hour, 1 minute, 1 second"},
        {4294967295u, "49710 days, 6 hours, 28 minutes, 15 seconds"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(packet_duration_text(c.seconds), c.text) << c.seconds;
}

const value_name colours[] = {{1, "red"}, {2, "green"}, {1, "never reached"}, {0, nullptr}};

TEST(ValueName, FirstRowWinsAndFallbackFormat)
{
    EXPECT_STREQ(packet_value_name(1, colours), "red");
    EXPECT_STREQ(packet_value_name(2, colours), "green");
    EXPECT_EQ(packet_value_name(3, colours), nullptr);
    EXPECT_STREQ(packet_value_name_or(5, colours, "Unknown (%u)"), "Unknown (5)");
    EXPECT_STREQ(packet_value_name_or(0x2A, colours, "Unknown (0x%02x)"), "Unknown (0x2a)");
    EXPECT_STREQ(packet_value_name_or(2, colours, "Unknown"), "green");
}

TEST(BitPicture, MasksOverWidths)
{
    const struct {
        uint32_t value, mask;
        int width;
        const char *picture;
    } cases[] = {
        {0x20, 0x20, 8, "..1. .... = "},
        {0x05, 0x07, 8, ".... .101 = "},
        {0x00, 0x8000, 16, "0... .... .... .... = "},
        {0xFFFFFFFF, 0x80000001, 32, "1... .... .... .... .... .... .... ...1 = "},
        {0x1, 0x1, 3, "..1 = "},
        {0x9, 0x6, 4, ".00. = "},
        {0xA5C, 0xF0F, 12, "1010 .... 1100 = "},
        {0x00ABCDEF, 0x00F0F00F, 24, "1010 .... 1100 .... .... 1111 = "},
        {0x12345678, 0xFFFFFFFF, 32, "0001 0010 0011 0100 0101 0110 0111 1000 = "},
        {0x12345678, 0, 32, ".... .... .... .... .... .... .... .... = "},
        {0x3F, 0x21, 6, "1... .1 = "},
        {0xFF, 0xFF, 0, " = "},
    };
    for (const auto &c : cases) {
        char buf[64];
        char *end = packet_bit_picture(buf, c.value, c.mask, c.width);
        EXPECT_EQ(std::string(buf, end), c.picture);
    }
}

const value_name modes[] = {{0x40, "one"}, {0, nullptr}};

TEST(BitsText, BoolEnumAndNumber)
{
    EXPECT_STREQ(packet_bits_bool_text(0x02, 0x02, 8, "Set", "Not set"), ".... ..1. = Set");
    EXPECT_STREQ(packet_bits_bool_text(0x00, 0x02, 8, "Set", "Not set"), ".... ..0. = Not set");
    EXPECT_STREQ(packet_bits_enum_text(0x45, 0xC0, 8, modes, "Mode: %s"), "01.. .... = Mode: one");
    EXPECT_STREQ(packet_bits_enum_text(0x85, 0xC0, 8, modes, "Mode: %s"), "10.. .... = Mode: Unknown");
    EXPECT_STREQ(packet_bits_number_text(0x50, 0x70, 8, "Number: %u"), ".101 .... = Number: 5");
}

struct line_case {
    std::string data;
    size_t line_length;  // where the line's text ends
    size_t next;         // where the next line starts
};

TEST(LineEnd, CrLfLfAndLfCr)
{
    const line_case cases[] = {
        {"abc\r\ndef", 3, 5},
        {"\nxyz", 0, 1},
        {"abc", 3, 3},
        {"ab\n\rcd", 2, 4},
        {"ab\ncd", 2, 3},
        {"\r\n", 0, 2},
        {"", 0, 0},
        {"a\n", 1, 2},
    };
    for (const auto &c : cases) {
        const uint8_t *start = reinterpret_cast<const uint8_t *>(c.data.data());
        const uint8_t *end = start + c.data.size();
        const uint8_t *line_end = nullptr;
        const uint8_t *next = packet_line_end(start, end, &line_end);
        EXPECT_EQ(static_cast<size_t>(line_end - start), c.line_length) << c.data;
        EXPECT_EQ(static_cast<size_t>(next - start), c.next) << c.data;
    }
}

TEST(TokenLength, EndsAtBlankOrLineEndAndSkipsBlanks)
{
    std::string text = "GET   /index.html HTTP/1.0\r\n";
    const uint8_t *p = reinterpret_cast<const uint8_t *>(text.data());
    const uint8_t *end = p + text.size();
    const uint8_t *next;
    EXPECT_EQ(packet_token_length(p, end, &next), 3);
    EXPECT_EQ(next - p, 6);
    EXPECT_EQ(packet_token_length(next, end, &next), 11);
    EXPECT_EQ(packet_token_length(next, end, &next), 8);
    EXPECT_EQ(*next, '\r');
}

}  // namespace
