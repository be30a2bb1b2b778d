// Formatting without the printf machinery on the paths that run for every frame: decimal numbers, and a
// vsnprintf of the conversions labels and column texts use, giving the text vsnprintf gives.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "attributes.h"

// Writes v in decimal at p (no terminator) and returns the end of what it wrote; p needs 10 bytes.
char *text_put_uint(char *p, uint32_t v);

// As vsnprintf: at most size - 1 characters and a terminator (nothing with size 0), and the length the
// whole text has. Conversions d i u x X o c s and %, with the flags - and 0, a width, a precision and
// the lengths hh h l ll z are done here; a format with anything else is handed to vsnprintf.
int text_vformat(char *buf, size_t size, const char *format, va_list ap) ORV_PRINTF(3, 0);
int text_format(char *buf, size_t size, const char *format, ...) ORV_PRINTF(3, 4);
