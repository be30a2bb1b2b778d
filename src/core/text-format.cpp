// Decimal numbers and a vsnprintf of the common conversions, written out by hand.
#include "text-format.h"

#include <sys/types.h>

#include <cstdio>
#include <cstring>

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// A conversion as written: its flags, width, precision (-1 for none) and length.
struct conversion {
    bool left = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
    char length = 0;  // 0, 'H' (hh), 'h', 'l', 'L' (ll), 'z'
    char kind = 0;
};

// Reads a conversion after its '%' without taking arguments: false for one this file does not do.
bool parse(const char *&p, conversion &c, bool *width_star, bool *precision_star)
{
    *width_star = *precision_star = false;
    for (;; p++) {
        if (*p == '-')
            c.left = true;
        else if (*p == '0')
            c.zero = true;
        else
            break;
    }
    if (*p == '*') {
        *width_star = true;
        p++;
    } else {
        while (is_digit(*p))
            c.width = c.width * 10 + (*p++ - '0');
    }
    if (*p == '.') {
        p++;
        c.precision = 0;
        if (*p == '*') {
            *precision_star = true;
            p++;
        } else {
            while (is_digit(*p))
                c.precision = c.precision * 10 + (*p++ - '0');
        }
    }
    if (*p == 'h') {
        c.length = *++p == 'h' ? (p++, 'H') : 'h';
    } else if (*p == 'l') {
        c.length = *++p == 'l' ? (p++, 'L') : 'l';
    } else if (*p == 'z') {
        c.length = 'z';
        p++;
    }
    c.kind = *p;
    switch (c.kind) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        break;
    case 'c':
    case 's':
        // Wide characters and zero padding of text are vsnprintf's.
        if (c.length || c.zero)
            return false;
        break;
    default:
        return false;
    }
    p++;
    return true;
}

void put_padded(text_sink &out, const conversion &c, const char *text, size_t n)
{
    size_t width = c.width > 0 ? static_cast<size_t>(c.width) : 0;
    size_t padding = width > n ? width - n : 0;
    if (!c.left)
        out.repeat(' ', padding);
    out.put(text, n);
    if (c.left)
        out.repeat(' ', padding);
}

void put_integer(text_sink &out, const conversion &c, unsigned long long magnitude, bool negative)
{
    static const char lower[] = "0123456789abcdef";
    static const char upper[] = "0123456789ABCDEF";
    unsigned base = c.kind == 'x' || c.kind == 'X' ? 16 : c.kind == 'o' ? 8 : 10;
    const char *digits = c.kind == 'X' ? upper : lower;
    char reversed[24];
    size_t count = 0;
    if (!(c.precision == 0 && magnitude == 0)) {
        // Shifts for hex and a constant divisor for decimal: a division by a variable base is slow.
        if (base == 16) {
            do {
                reversed[count++] = digits[magnitude & 0xf];
                magnitude >>= 4;
            } while (magnitude);
        } else if (base == 10) {
            do {
                reversed[count++] = static_cast<char>('0' + magnitude % 10);
                magnitude /= 10;
            } while (magnitude);
        } else {
            do {
                reversed[count++] = digits[magnitude & 7];
                magnitude >>= 3;
            } while (magnitude);
        }
    }
    size_t precision = c.precision > 0 ? static_cast<size_t>(c.precision) : 0;
    size_t zeros = precision > count ? precision - count : 0;
    size_t body = count + zeros + (negative ? 1 : 0);
    size_t width = c.width > 0 ? static_cast<size_t>(c.width) : 0;
    size_t padding = width > body ? width - body : 0;
    bool zero_padded = c.zero && !c.left && c.precision < 0;
    if (!c.left && !zero_padded)
        out.repeat(' ', padding);
    if (negative)
        out.put('-');
    if (zero_padded)
        out.repeat('0', padding);
    out.repeat('0', zeros);
    char forward[24];
    for (size_t i = 0; i < count; i++)
        forward[i] = reversed[count - 1 - i];
    out.put(forward, count);
    if (c.left)
        out.repeat(' ', padding);
}

long long signed_argument(const conversion &c, va_list &ap)
{
    switch (c.length) {
    case 'H':
        return static_cast<signed char>(va_arg(ap, int));
    case 'h':
        return static_cast<short>(va_arg(ap, int));
    case 'l':
        return va_arg(ap, long);
    case 'L':
        return va_arg(ap, long long);
    case 'z':
        return va_arg(ap, ssize_t);
    default:
        return va_arg(ap, int);
    }
}

unsigned long long unsigned_argument(const conversion &c, va_list &ap)
{
    switch (c.length) {
    case 'H':
        return static_cast<unsigned char>(va_arg(ap, unsigned));
    case 'h':
        return static_cast<unsigned short>(va_arg(ap, unsigned));
    case 'l':
        return va_arg(ap, unsigned long);
    case 'L':
        return va_arg(ap, unsigned long long);
    case 'z':
        return va_arg(ap, size_t);
    default:
        return va_arg(ap, unsigned);
    }
}

}  // namespace

char *text_put_uint(char *p, uint32_t v)
{
    // Two digits at a time, from the end, which the number of digits gives.
    static const char pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                "8081828384858687888990919293949596979899";
    int n = 1;
    for (uint64_t bound = 10; n < 10 && v >= bound; bound *= 10)
        n++;
    char *end = p + n;
    char *q = end;
    while (v >= 100) {
        q -= 2;
        std::memcpy(q, pairs + 2 * (v % 100), 2);
        v /= 100;
    }
    if (v >= 10) {
        q -= 2;
        std::memcpy(q, pairs + 2 * v, 2);
    } else {
        *--q = static_cast<char>('0' + v);
    }
    return end;
}

int text_vformat(char *buf, size_t size, const char *format, va_list ap)
{
    // The arguments are taken from a copy, so that a conversion not done here hands the whole format
    // to vsnprintf with them as they came.
    va_list args;
    va_copy(args, ap);
    text_sink out{buf, size};
    const char *p = format;
    while (*p) {
        // The text up to the next conversion.
        const char *start = p;
        p = strchrnul(p, '%');
        out.put(start, static_cast<size_t>(p - start));
        if (!*p)
            break;
        p++;
        if (*p == '%') {
            out.put('%');
            p++;
            continue;
        }
        // The plain conversions, most of every label, straight away.
        if (*p == 's') {
            const char *s = va_arg(args, const char *);
            s = s ? s : "(null)";
            out.put(s, strlen(s));
            p++;
            continue;
        }
        if (*p == 'u' || *p == 'd') {
            bool negative = false;
            unsigned magnitude;
            if (*p == 'd') {
                int v = va_arg(args, int);
                negative = v < 0;
                magnitude = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
            } else {
                magnitude = va_arg(args, unsigned);
            }
            p++;
            // Straight into the buffer when the longest number fits.
            if (out.room() >= 11) {
                if (negative)
                    *out.p++ = '-';
                out.p = text_put_uint(out.p, magnitude);
                continue;
            }
            char digits[12];
            char *start = digits;
            if (negative)
                *start++ = '-';
            char *end = text_put_uint(start, magnitude);
            out.put_digits(digits, static_cast<size_t>(end - digits));
            continue;
        }
        // "%0Nx", the other shape of most labels' numbers.
        if (*p == '0' && p[1] >= '1' && p[1] <= '9' && (p[2] == 'x' || p[2] == 'X')) {
            char text[9];
            char *end = text_put_hex(text, va_arg(args, unsigned), p[1] - '0', p[2] == 'X');
            out.put_digits(text, static_cast<size_t>(end - text));
            p += 3;
            continue;
        }
        conversion c;
        bool width_star, precision_star;
        if (!parse(p, c, &width_star, &precision_star)) {
            va_end(args);
            return vsnprintf(buf, size, format, ap);
        }
        if (width_star) {
            int width = va_arg(args, int);
            if (width < 0) {
                c.left = true;
                width = width == -2147483647 - 1 ? 2147483647 : -width;
            }
            c.width = width;
        }
        if (precision_star) {
            int precision = va_arg(args, int);
            c.precision = precision < 0 ? -1 : precision;
        }
        switch (c.kind) {
        case 'd':
        case 'i': {
            long long v = signed_argument(c, args);
            unsigned long long magnitude = v < 0 ? 0ULL - static_cast<unsigned long long>(v)
                                                 : static_cast<unsigned long long>(v);
            put_integer(out, c, magnitude, v < 0);
            break;
        }
        case 'c': {
            char ch = static_cast<char>(va_arg(args, int));
            put_padded(out, c, &ch, 1);
            break;
        }
        case 's': {
            const char *s = va_arg(args, const char *);
            // As the C library shows a null text: whole, or nothing when it would be cut.
            if (!s)
                s = c.precision < 0 || c.precision >= 6 ? "(null)" : "";
            size_t n = c.precision < 0 ? strlen(s) : strnlen(s, static_cast<size_t>(c.precision));
            put_padded(out, c, s, n);
            break;
        }
        default:
            put_integer(out, c, unsigned_argument(c, args), false);
            break;
        }
    }
    va_end(args);
    return out.end(buf);
}

int text_format(char *buf, size_t size, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    int n = text_vformat(buf, size, format, ap);
    va_end(ap);
    return n;
}
