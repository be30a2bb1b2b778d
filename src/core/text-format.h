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
