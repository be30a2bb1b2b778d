// Value and address texts in one fixed style, built in static buffers.
#include "value-text.h"

#include <glib.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "frame-bytes.h"
#include "text-format.h"
#include "text-ring.h"

// The formats handed to the helpers below are the decoders' constants, checked where they are
// written by the format attributes of the declarations.
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

namespace {

const char hex_lower[] = "0123456789abcdef";
const char hex_upper[] = "0123456789ABCDEF";

char *put_dotted_quad(char *p, const uint8_t *b)
{
    for (int i = 0; i < 4; i++) {
        if (i > 0)
            *p++ = '.';
        unsigned v = b[i];
        if (v >= 100)
            *p++ = static_cast<char>('0' + v / 100);
        if (v >= 10)
            *p++ = static_cast<char>('0' + v / 10 % 10);
        *p++ = static_cast<char>('0' + v % 10);
    }
    return p;
}

// As inet_ntop writes an IPv6 address: lower-case words without leading zeros, the first longest run
// of two or more zero words as "::", and an IPv4-compatible or -mapped address with its last four
// bytes as a dotted quad.
char *put_ipv6(char *p, const uint8_t *b)
{
    unsigned words[8];
    for (int i = 0; i < 8; i++)
        words[i] = static_cast<unsigned>(b[2 * i] << 8 | b[2 * i + 1]);
    int best = -1, best_length = 0, run = -1, run_length = 0;
    for (int i = 0; i <= 8; i++) {
        if (i < 8 && words[i] == 0) {
            if (run < 0)
                run = i, run_length = 0;
            run_length++;
        } else if (run >= 0) {
            if (best < 0 || run_length > best_length)
                best = run, best_length = run_length;
            run = -1;
        }
    }
    if (best_length < 2)
        best = -1;
    for (int i = 0; i < 8; i++) {
        if (best >= 0 && i >= best && i < best + best_length) {
            if (i == best)
                *p++ = ':';
            continue;
        }
        if (i != 0)
            *p++ = ':';
        if (i == 6 && best == 0 && (best_length == 6 || (best_length == 5 && words[5] == 0xffff)))
            return put_dotted_quad(p, b + 12);
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            unsigned digit = words[i] >> shift & 0xF;
            if (digit || started || shift == 0) {
                *p++ = hex_lower[digit];
                started = true;
            }
        }
    }
    if (best >= 0 && best + best_length == 8)
        *p++ = ':';
    return p;
}

}  // namespace

const char *packet_ether_text_sep(const uint8_t *ad, char sep)
{
    if (!frame_bytes_whole(ad, 6))
        return PACKET_NOT_CAPTURED_TEXT;
    static text_ring<3, 18> ring;
    char *buf = ring.next();
    uint8_t b[6];
    frame_bytes_copy_clipped(b, ad, 6);
    char *p = buf;
    for (int i = 0; i < 6; i++) {
        if (i > 0 && sep)
            *p++ = sep;
        *p++ = hex_lower[b[i] >> 4];
        *p++ = hex_lower[b[i] & 0xF];
    }
    *p = '\0';
    return buf;
}

const char *packet_ether_text(const uint8_t *ad)
{
    return packet_ether_text_sep(ad, ':');
}

const char *packet_ipv4_text(const uint8_t *ad)
{
    if (!frame_bytes_whole(ad, 4))
        return PACKET_NOT_CAPTURED_TEXT;
    static text_ring<3, 16> ring;
    char *buf = ring.next();
    uint8_t b[4];
    frame_bytes_copy_clipped(b, ad, 4);
    *put_dotted_quad(buf, b) = '\0';
    return buf;
}

const char *packet_ipv6_text(const uint8_t *ad)
{
    if (!frame_bytes_whole(ad, 16))
        return PACKET_NOT_CAPTURED_TEXT;
    static char buf[46];
    uint8_t b[16];
    frame_bytes_copy_clipped(b, ad, 16);
    *put_ipv6(buf, b) = '\0';
    return buf;
}

const char *packet_bytes_text(const uint8_t *bytes, int length)
{
    static text_ring<6, 36> ring;
    char *buf = ring.next();
    size_t n = length > 0 ? frame_bytes_clip(bytes, static_cast<size_t>(length)) : 0;
    size_t shown = n < 16 ? n : 16;
    char *p = buf;
    for (size_t i = 0; i < shown; i++) {
        *p++ = hex_upper[bytes[i] >> 4];
        *p++ = hex_upper[bytes[i] & 0xF];
    }
    if (n > 16) {
        std::memcpy(p, "...", 3);
        p += 3;
    }
    *p = '\0';
    return buf;
}

namespace {

int is_control(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// The escape of one byte as packet_escaped_text writes it; returns its length (1 to 4).
int escape_byte(uint8_t c, char out[4])
{
    static const char escapes[] = "abtnvfr";  // for the bytes 7 to 13
    if (c >= 0x20 && c <= 0x7E) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    out[0] = '\\';
    if (c >= 7 && c <= 13) {
        out[1] = escapes[c - 7];
        return 2;
    }
    out[1] = static_cast<char>('0' + (c >> 6));
    out[2] = static_cast<char>('0' + ((c >> 3) & 7));
    out[3] = static_cast<char>('0' + (c & 7));
    return 4;
}

}  // namespace

namespace {

// Where the first control byte of the n bytes at s is, n when there is none; s is readable for size
// bytes (at least n). Every label and column text of every frame is looked at: sixteen bytes at a
// time where the processor has SSE2, the last part too when the buffer goes on far enough.
size_t first_control(const char *s, size_t n, size_t size)
{
    size_t i = 0;
#ifdef __SSE2__
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i below_space = _mm_set1_epi8(static_cast<char>(0x20 ^ 0x80));
    const __m128i del = _mm_set1_epi8(0x7F);
    auto controls = [&](size_t at) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + at));
        // Unsigned c < 0x20 as a signed comparison of both sides with their top bits flipped.
        __m128i control = _mm_or_si128(_mm_cmplt_epi8(_mm_xor_si128(v, bias), below_space), _mm_cmpeq_epi8(v, del));
        return static_cast<unsigned>(_mm_movemask_epi8(control));
    };
    for (; i + 16 <= n; i += 16)
        if (unsigned mask = controls(i))
            return i + static_cast<size_t>(__builtin_ctz(mask));
    if (i < n && i + 16 <= size) {
        // The bytes past the text are read, and left out of the answer.
        unsigned mask = controls(i) & ((1u << (n - i)) - 1);
        return mask ? i + static_cast<size_t>(__builtin_ctz(mask)) : n;
    }
#endif
    for (; i < n; i++)
        if (is_control(static_cast<unsigned char>(s[i])))
            return i;
    return n;
}

}  // namespace

void packet_escape_controls(char *buf, size_t size)
{
    if (size == 0)
        return;
    packet_escape_controls_length(buf, size, strnlen(buf, size - 1));
}

size_t packet_escape_controls_length(char *buf, size_t size, size_t length)
{
    if (size == 0)
        return 0;
    // Most texts have no control byte; a terminator before the length is one, and ends the text.
    size_t first = first_control(buf, length, size);
    if (first == length || buf[first] == '\0')
        return first;
    // Escapes only grow the text, so it is rebuilt from a copy of the rest.
    char *rest = g_strndup(buf + first, length - first);
    size_t out = first;
    for (const char *p = rest; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        char piece[4];
        int n = is_control(c) ? escape_byte(c, piece) : (piece[0] = static_cast<char>(c), 1);
        if (out + static_cast<size_t>(n) > size - 1)
            break;
        std::memcpy(buf + out, piece, static_cast<size_t>(n));
        out += static_cast<size_t>(n);
    }
    buf[out] = '\0';
    g_free(rest);
    return out;
}

const char *packet_escaped_text(const uint8_t *bytes, int length)
{
    static char buf[70];
    size_t n = length > 0 ? frame_bytes_clip(bytes, static_cast<size_t>(length)) : 0;
    size_t column = 0;
    char *p = buf;
    for (size_t i = 0; i < n; i++) {
        if (column >= 62) {
            std::memcpy(p, " ...", 4);
            p += 4;
            break;
        }
        int w = escape_byte(bytes[i], p);
        p += w;
        column += static_cast<size_t>(w);
    }
    *p = '\0';
    return buf;
}

const char *packet_abs_time_text(const time_pair *t)
{
    static const char *const months[] = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static text_ring<3, 32> ring;
    char *buf = ring.next();
    // Capture files store seconds as an unsigned 32-bit count.
    time_t secs = static_cast<time_t>(static_cast<uint32_t>(t->secs));
    // Frames come many to the second: the local time of the last second asked for is kept, with the
    // time zone it was taken in.
    static time_t last_secs = -1;
    static std::string last_zone;
    static struct tm last_tm;
    static bool last_ok = false;
    const char *zone = getenv("TZ");
    if (secs != last_secs || last_zone != (zone ? zone : "\x01")) {
        last_secs = secs;
        last_zone = zone ? zone : "\x01";
        last_ok = localtime_r(&secs, &last_tm) != nullptr;
    }
    if (!last_ok) {
        g_strlcpy(buf, "Not representable", ring.size);
        return buf;
    }
    const struct tm &tm = last_tm;
    long ten_thousandths = static_cast<long>(t->usecs) / 100;
    // Every time a capture holds has these ranges: written here without the formatter.
    if (tm.tm_mon >= 0 && tm.tm_mon < 12 && tm.tm_mday >= 1 && tm.tm_mday <= 31 && tm.tm_year + 1900 >= 1000 &&
        tm.tm_year + 1900 <= 9999 && tm.tm_hour >= 0 && tm.tm_hour <= 23 && tm.tm_min >= 0 && tm.tm_min <= 59 &&
        tm.tm_sec >= 0 && tm.tm_sec <= 60 && ten_thousandths >= 0 && ten_thousandths <= 9999) {
        auto two = [](char *p, int v) {
            p[0] = static_cast<char>('0' + v / 10);
            p[1] = static_cast<char>('0' + v % 10);
        };
        char *p = buf;
        std::memcpy(p, months[tm.tm_mon], 3);
        p[3] = ' ';
        two(p + 4, tm.tm_mday);
        if (tm.tm_mday < 10)
            p[4] = ' ';
        p[6] = ',';
        p[7] = ' ';
        two(p + 8, (tm.tm_year + 1900) / 100);
        two(p + 10, (tm.tm_year + 1900) % 100);
        p[12] = ' ';
        two(p + 13, tm.tm_hour);
        p[15] = ':';
        two(p + 16, tm.tm_min);
        p[18] = ':';
        two(p + 19, tm.tm_sec);
        p[21] = '.';
        two(p + 22, static_cast<int>(ten_thousandths / 100));
        two(p + 24, static_cast<int>(ten_thousandths % 100));
        p[26] = '\0';
        return buf;
    }
    text_format(buf,
                ring.size,
                "%s %2d, %d %02d:%02d:%02d.%04ld",
                months[tm.tm_mon],
                tm.tm_mday,
                tm.tm_year + 1900,
                tm.tm_hour,
                tm.tm_min,
                tm.tm_sec,
                ten_thousandths);
    return buf;
}

const char *packet_rel_time_text(const time_pair *t)
{
    static text_ring<3, 18> ring;
    char *buf = ring.next();
    long long total = static_cast<long long>(t->secs) * 1000000 + t->usecs;
    const char *sign = total < 0 ? "-" : "";
    if (total < 0)
        total = -total;
    long long whole = total / 1000000;
    if (whole <= 9999999) {
        // Short enough for the buffer: written here without the formatter.
        char *p = buf;
        if (*sign)
            *p++ = '-';
        p = text_put_uint(p, static_cast<uint32_t>(whole));
        *p++ = '.';
        uint32_t fraction = static_cast<uint32_t>(total % 1000000);
        for (int i = 6; i-- > 0; fraction /= 10)
            p[i] = static_cast<char>('0' + fraction % 10);
        p[6] = '\0';
        return buf;
    }
    text_format(
        buf, ring.size, "%s%ld.%06ld", sign, static_cast<long>(total / 1000000), static_cast<long>(total % 1000000));
    return buf;
}

const char *packet_duration_text(uint32_t seconds)
{
    static text_ring<3, 45> ring;
    char *buf = ring.next();
    if (seconds == 0) {
        g_strlcpy(buf, "0 time", ring.size);
        return buf;
    }
    const struct {
        uint32_t count;
        const char *unit;
    } parts[] = {
        {seconds / 86400, "day"},
        {seconds / 3600 % 24, "hour"},
        {seconds / 60 % 60, "minute"},
        {seconds % 60, "second"},
    };
    size_t used = 0;
    buf[0] = '\0';
    for (const auto &part : parts) {
        if (part.count == 0)
            continue;
        used += static_cast<size_t>(text_format(buf + used,
                                               ring.size - used,
                                               "%s%u %s%s",
                                               used ? ", " : "",
                                               part.count,
                                               part.unit,
                                               part.count > 1 ? "s" : ""));
        if (used >= ring.size)
            break;
    }
    return buf;
}

const char *packet_value_name(uint32_t value, const value_name *table)
{
    if (!table)
        return nullptr;
    for (const value_name *row = table; row->text; row++)
        if (row->value == value)
            return row->text;
    return nullptr;
}

const char *packet_value_name_or(uint32_t value, const value_name *table, const char *fmt)
{
    const char *text = packet_value_name(value, table);
    if (text)
        return text;
    static text_ring<3, 64> ring;
    char *buf = ring.next();
    text_format(buf, ring.size, fmt, value);
    return buf;
}

char *packet_bit_picture(char *buf, uint32_t value, uint32_t mask, int width)
{
    char *p = buf;
    if (width % 4 == 0 && width <= 32) {
        // Whole nibbles, the shape of every field's picture: four characters of a table at a time.
        static const auto nibbles = [] {
            struct {
                char text[16][16][4];  // by mask, then value
            } t;
            for (int m = 0; m < 16; m++)
                for (int v = 0; v < 16; v++)
                    for (int j = 0; j < 4; j++) {
                        int b = 1 << (3 - j);
                        t.text[m][v][j] = !(m & b) ? '.' : (v & b) ? '1' : '0';
                    }
            return t;
        }();
        for (int shift = width - 4; shift >= 0; shift -= 4) {
            std::memcpy(p, nibbles.text[(mask >> shift) & 0xf][(value >> shift) & 0xf], 4);
            p += 4;
            if (shift > 0)
                *p++ = ' ';
        }
    } else {
        for (int i = 0; i < width; i++) {
            int bit = width - 1 - i;
            uint32_t b = bit < 32 ? 1u << bit : 0;
            if (i > 0 && i % 4 == 0)
                *p++ = ' ';
            *p++ = !(mask & b) ? '.' : (value & b) ? '1' : '0';
        }
    }
    std::memcpy(p, " = ", 4);
    return p + 3;
}

namespace {

// The bit-field texts share this shape: a picture, then the formatted rest.
char bits_buf[1025];

const char *bits_text(uint32_t value, uint32_t mask, int width, const char *fmt, ...) ORV_PRINTF(4, 5);
const char *bits_text(uint32_t value, uint32_t mask, int width, const char *fmt, ...)
{
    if (width < 0)
        width = 0;
    if (width > 32)
        width = 32;
    char *p = packet_bit_picture(bits_buf, value, mask, width);
    va_list ap;
    va_start(ap, fmt);
    text_vformat(p, sizeof bits_buf - static_cast<size_t>(p - bits_buf), fmt, ap);
    va_end(ap);
    return bits_buf;
}

int lowest_bit(uint32_t mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!(mask & (1u << shift)))
        shift++;
    return shift;
}

}  // namespace

const char *packet_bits_bool_text(uint32_t value, uint32_t mask, int width, const char *true_text,
                                  const char *false_text)
{
    return bits_text(value, mask, width, "%s", (value & mask) ? true_text : false_text);
}

const char *packet_bits_enum_text(uint32_t value, uint32_t mask, int width, const value_name *table, const char *fmt)
{
    static char rest[1025];
    const char *name = packet_value_name(value & mask, table);
    text_format(rest, sizeof rest, fmt, name ? name : "Unknown");
    return bits_text(value, mask, width, "%s", rest);
}

const char *packet_bits_number_text(uint32_t value, uint32_t mask, int width, const char *fmt)
{
    static char rest[1025];
    text_format(rest, sizeof rest, fmt, (value & mask) >> lowest_bit(mask));
    return bits_text(value, mask, width, "%s", rest);
}

const uint8_t *packet_line_end(const uint8_t *start, const uint8_t *end, const uint8_t **line_end)
{
    const uint8_t *lf = start < end ? static_cast<const uint8_t *>(std::memchr(start, '\n', end - start)) : nullptr;
    if (!lf) {
        *line_end = end;
        return end;
    }
    if (lf > start && lf[-1] == '\r') {
        *line_end = lf - 1;
        return lf + 1;
    }
    *line_end = lf;
    const uint8_t *next = lf + 1;
    if (next < end && *next == '\r')
        next++;
    return next;
}

int packet_token_length(const uint8_t *start, const uint8_t *end, const uint8_t **next_token)
{
    const uint8_t *p = start;
    while (p < end && *p != ' ' && *p != '\r' && *p != '\n')
        p++;
    int length = static_cast<int>(p - start);
    while (p < end && *p == ' ')
        p++;
    *next_token = p;
    return length;
}
