// The hand-written formatter against the C library's vsnprintf: every conversion it does itself, cut
// texts, and formats it hands on.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <random>
#include <string>

#include "text-format.h"
#include "value-text.h"

namespace {

// Both formatters into buffers of the given size: the texts and the lengths they report.
struct both {
    std::string ours, theirs;
    int our_length, their_length;
};

both format_both(size_t size, const char *format, ...) ORV_PRINTF(2, 3);
both format_both(size_t size, const char *format, ...)
{
    char a[512], b[512];
    memset(a, 'x', sizeof a);
    memset(b, 'x', sizeof b);
    va_list ap, aq;
    va_start(ap, format);
    va_copy(aq, ap);
    int n = text_vformat(a, size, format, ap);
    int m = vsnprintf(b, size, format, aq);
    va_end(aq);
    va_end(ap);
    // With size 0 nothing at all is written.
    return both{size ? std::string(a) : std::string(a, 1), size ? std::string(b) : std::string(b, 1), n, m};
}

#define EXPECT_SAME(size, ...)                                                                                         \
    do {                                                                                                               \
        both r = format_both(size, __VA_ARGS__);                                                                       \
        EXPECT_EQ(r.ours, r.theirs) << #__VA_ARGS__;                                                                   \
        EXPECT_EQ(r.our_length, r.their_length) << #__VA_ARGS__;                                                       \
    } while (0)

TEST(TextFormat, IntegersAsTheLibraryWritesThem)
{
    EXPECT_SAME(256, "%d %i %u", 0, -1, 4294967295u);
    EXPECT_SAME(256, "%d|%d", INT_MIN, INT_MAX);
    EXPECT_SAME(256, "%x %X %o %08x %#x", 0xdeadbeefu, 0xabcu, 8u, 0x1fu, 0x10u);
    EXPECT_SAME(256, "[%5d][%-5d][%05d][%5.3d][%.0d][%.0u][%3.0d]", 42, 42, -42, 7, 0, 0u, 0);
    EXPECT_SAME(256, "[%*d][%-*d][%*d][%.*d][%.*d]", 6, 12, 6, 12, -6, 12, 4, 5, -3, 5);
    EXPECT_SAME(256, "%hhd %hhu %hd %hu %hhx", 300, 300, 70000, 70000, 0x1ff);
    EXPECT_SAME(256,
                "%ld %lu %lld %llu %zu %zd %lx",
                LONG_MIN,
                ULONG_MAX,
                LLONG_MIN,
                ULLONG_MAX,
                size_t{12345},
                ssize_t{-9},
                0xfeedfaceL);
    EXPECT_SAME(256, "%02d:%02d:%02d.%04u", 14, 5, 9, 0u);
    EXPECT_SAME(256, "%d.%06u", -3, 999999u);
    EXPECT_SAME(256, "0x%0*x", 4, 0xabu);
}

// A null text is passed on purpose: what the library prints for one is what is compared.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-overflow"
TEST(TextFormat, TextsCharactersAndPercents)
{
    const char *null_text = nullptr;
    EXPECT_SAME(256, "%s=%s", "name", "");
    EXPECT_SAME(256, "[%10s][%-10s][%.3s][%-6.2s][%*s][%.*s]", "abc", "abc", "abcdef", "abcdef", 5, "x", 2, "xyz");
    EXPECT_SAME(256, "[%s][%.3s][%.6s][%8s]", null_text, null_text, null_text, null_text);
    EXPECT_SAME(256, "%c%c[%3c][%-3c]", 'a', 0x41, 'z', 'q');
    EXPECT_SAME(256, "100%% %s %%d", "sure");
    EXPECT_SAME(256, "no conversions at all");
    EXPECT_SAME(256, "%s", "");
}
#pragma GCC diagnostic pop

TEST(TextFormat, CutTextsReportTheirWholeLength)
{
    for (size_t size : {size_t{0}, size_t{1}, size_t{2}, size_t{5}, size_t{12}, size_t{13}, size_t{14}}) {
        EXPECT_SAME(size, "%s > %s [%s]", "1025", "http", "SYN");
        EXPECT_SAME(size, "%08d|%-8s|", 12345, "ab");
        EXPECT_SAME(size, "%u", 4000000000u);
        EXPECT_SAME(size, "0x%04x (%02X)", 0xbeefu, 0x7u);
    }
}

TEST(TextFormat, OtherConversionsAreTheLibrarys)
{
    EXPECT_SAME(256, "%g %f %e %.3f", 1.5, 2.25, 1e10, 3.14159);
    EXPECT_SAME(256, "%+d % d %#o", 5, 5, 8u);
    EXPECT_SAME(256, "%5.2f%%", 99.5);
    EXPECT_SAME(256, "%lc|%ls", L'x', L"wide");
    EXPECT_SAME(256, "%a|%s", 1.0, "after it");
    void *p = reinterpret_cast<void *>(0x1234);
    EXPECT_SAME(256, "%p", p);
}

// The formats are made by the test, one integer conversion each.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
TEST(TextFormat, RandomIntegerConversions)
{
    std::mt19937 rng(7);
    const char *kinds = "diuxXo";
    for (int i = 0; i < 5000; i++) {
        std::string format = "%";
        if (rng() % 3 == 0)
            format += '-';
        if (rng() % 3 == 0)
            format += '0';
        if (rng() % 2)
            format += std::to_string(rng() % 14);
        if (rng() % 3 == 0) {
            format += '.';
            format += std::to_string(rng() % 12);
        }
        format += kinds[rng() % 6];
        int value = static_cast<int>(rng());
        if (rng() % 4 == 0)
            value %= 1000;
        char a[64], b[64];
        int n = text_format(a, sizeof a, format.c_str(), value);
        int m = snprintf(b, sizeof b, format.c_str(), value);
        ASSERT_STREQ(a, b) << format << " " << value;
        ASSERT_EQ(n, m) << format;
    }
}
#pragma GCC diagnostic pop

TEST(TextFormat, DecimalNumbers)
{
    for (uint32_t v : {0u, 7u, 10u, 99u, 100u, 65535u, 1000000u, 4294967295u}) {
        char buf[16];
        *text_put_uint(buf, v) = '\0';
        EXPECT_EQ(std::string(buf), std::to_string(v));
    }
}

// IPv6 addresses are written by hand too: as inet_ntop writes them, the zero runs, the embedded IPv4
// forms and the single zero words included.
TEST(TextFormat, Ipv6AddressesAsInetNtopWritesThem)
{
    auto expect_same = [](const uint8_t *address) {
        char theirs[INET6_ADDRSTRLEN];
        ASSERT_NE(inet_ntop(AF_INET6, address, theirs, sizeof theirs), nullptr);
        EXPECT_STREQ(packet_ipv6_text(address), theirs);
    };
    const uint16_t words[][8] = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 1},
        {0, 0, 0, 0, 0, 0xffff, 0x0a00, 1},
        {0, 0, 0, 0, 0, 0, 0x0a00, 1},
        {0x2001, 0xdb8, 0, 0, 1, 0, 0, 1},
        {0x2001, 0xdb8, 0, 1, 0, 0, 0, 1},
        {0xfe80, 0, 0, 0, 0x211, 0x22ff, 0xfe33, 0x4455},
        {1, 0, 2, 0, 3, 0, 4, 0},
        {0, 1, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 1, 0x0a00, 1},
        {0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff},
        {0, 0, 0, 0, 0, 0xfffe, 0x0a00, 1},
        {1, 2, 3, 4, 5, 6, 7, 0},
        {0, 0, 0, 0, 0, 0, 1, 0},
    };
    for (const auto &w : words) {
        uint8_t address[16];
        for (int i = 0; i < 8; i++) {
            address[2 * i] = static_cast<uint8_t>(w[i] >> 8);
            address[2 * i + 1] = static_cast<uint8_t>(w[i]);
        }
        expect_same(address);
    }
    std::mt19937 rng(11);
    for (int i = 0; i < 20000; i++) {
        uint8_t address[16];
        for (int k = 0; k < 8; k++) {
            // Mostly zero words, so that runs of every length and place come up.
            uint16_t word = rng() % 3 ? 0 : static_cast<uint16_t>(rng() % 4 == 0 ? rng() : rng() % 16);
            address[2 * k] = static_cast<uint8_t>(word >> 8);
            address[2 * k + 1] = static_cast<uint8_t>(word);
        }
        expect_same(address);
    }
}

}  // namespace
