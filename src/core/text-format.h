// Formatting without the printf machinery on the paths that run for every frame: decimal numbers, and a
// vsnprintf of the conversions labels and column texts use, giving the text vsnprintf gives.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "attributes.h"

// Writes v in decimal at p (no terminator) and returns the end of what it wrote; p needs 10 bytes.
char *text_put_uint(char *p, uint32_t v);
// Writes v in hex, lower-case unless upper, at least min_digits wide with leading zeros, at p (no
// terminator) and returns the end of what it wrote; p needs max(8, min_digits) bytes.
// (Inline: most labels' hex numbers are written through it.)
inline char *text_put_hex(char *p, uint32_t v, int min_digits, bool upper = false)
{
    const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    int n = 1;
    for (uint32_t rest = v >> 4; rest; rest >>= 4)
        n++;
    n = n > min_digits ? n : min_digits;
    for (int i = n - 1; i >= 0; i--, v >>= 4)
        p[i] = digits[v & 0xf];
    return p + n;
}

// As vsnprintf: at most size - 1 characters and a terminator (nothing with size 0), and the length the
// whole text has. Conversions d i u x X o c s and %, with the flags - and 0, a width, a precision and
// the lengths hh h l ll z are done here; a format with anything else is handed to vsnprintf.
int text_vformat(char *buf, size_t size, const char *format, va_list ap) ORV_PRINTF(3, 0);
int text_format(char *buf, size_t size, const char *format, ...) ORV_PRINTF(3, 4);

// memcpy of a text of a few dozen bytes, as most pieces of labels are: moves of fixed sizes in place
// of a call. (For the digits of a number in a small array, a loop: the compiler takes the longer
// branches here for reads past such an array.)
inline void text_copy(char *to, const char *from, size_t n)
{
    if (n >= 8 && n <= 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n > 16 && n <= 32) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 4 && n < 8) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n < 4) {
        if (n > 0)
            to[0] = from[0];
        if (n > 1)
            to[1] = from[1];
        if (n > 2)
            to[2] = from[2];
    } else {
        std::memcpy(to, from, n);
    }
}

// Where a text goes, as vsnprintf puts it into size bytes: as much as fits and a terminator, and the
// length of all of it. The common case, a short piece that fits, is a few stores.
struct text_sink {
    char *p;          // where the next character goes
    char *last;       // where the terminator goes: no character goes there or after it
    bool terminated;  // false for a buffer of no bytes (last then is buf, and nothing is written)
    size_t cut = 0;   // characters that did not fit

    text_sink(char *buf, size_t size) : p(buf), last(size > 0 ? buf + size - 1 : buf), terminated(size > 0) {}
    size_t room() const { return static_cast<size_t>(last - p); }
    void put(const char *s, size_t n)
    {
        size_t fits = n <= room() ? n : room();
        text_copy(p, s, fits);
        p += fits;
        cut += n - fits;
    }
    // A number's few digits.
    void put_digits(const char *s, size_t n)
    {
        size_t fits = n <= room() ? n : room();
        for (size_t i = 0; i < fits; i++)
            p[i] = s[i];
        p += fits;
        cut += n - fits;
    }
    void put(char c)
    {
        if (room()) {
            *p++ = c;
        } else {
            cut++;
        }
    }
    void repeat(char c, size_t n)
    {
        size_t fits = n <= room() ? n : room();
        std::memset(p, c, fits);
        p += fits;
        cut += n - fits;
    }
    int end(const char *buf)
    {
        if (terminated)
            *p = '\0';
        return static_cast<int>(static_cast<size_t>(p - buf) + cut);
    }
};
