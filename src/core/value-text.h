// Value tables and the text helpers every decoder uses for values, addresses, times and bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "attributes.h"

// One row of a value table; a table ends with a row whose text is null.
struct value_name {
    uint32_t value;
    const char *text;
};

// The texts of an FT_BOOLEAN field when set and when clear.
struct bool_text_pair {
    const char *true_text;
    const char *false_text;
};

// A time as {seconds, microseconds}; absolute times count seconds since 1970 (read as unsigned).
struct time_pair {
    int32_t secs;
    int32_t usecs;
};

// Number of elements of a static array.
template <class T, size_t N>
constexpr int array_length(const T (&)[N])
{
    return static_cast<int>(N);
}

// Every result is a static buffer (some rotate among a few); use or copy it before the next call.
// An address helper given a null pointer, or bytes that run past the captured frame, returns
// PACKET_NOT_CAPTURED_TEXT instead of an address made up of zeros.
#define PACKET_NOT_CAPTURED_TEXT "(not captured)"

const char *packet_ether_text(const uint8_t *ad);                   // "00:a0:c9:14:c8:29"
const char *packet_ether_text_sep(const uint8_t *ad, char sep);     // sep 0: twelve digits
const char *packet_ipv4_text(const uint8_t *ad);                    // dotted quad of network-order bytes
const char *packet_ipv6_text(const uint8_t *ad);                    // inet_ntop form
const char *packet_bytes_text(const uint8_t *bytes, int length);    // upper-case hex, 16 bytes then "..."
const char *packet_escaped_text(const uint8_t *bytes, int length);  // one printable line, octal escapes
// Rewrites the control bytes of the text in buf (a buffer of size bytes) in the escapes of
// packet_escaped_text, cutting what no longer fits; labels and column texts pass through it so
// that no packet byte below 0x20 (or 0x7F) reaches a line of output.
void packet_escape_controls(char *buf, size_t size);
// The same for a text whose length (at most size - 1) is known, or which ends sooner at a
// terminator: returns the length of the escaped text.
size_t packet_escape_controls_length(char *buf, size_t size, size_t length);

const char *packet_abs_time_text(const time_pair *t);  // "Jan  1, 1970 00:00:00.0000", local time
const char *packet_rel_time_text(const time_pair *t);  // "%ld.%06ld"
const char *packet_duration_text(uint32_t seconds);    // "1 day, 1 hour, 1 minute, 1 second"

const char *packet_value_name(uint32_t value, const value_name *table);  // null when no row
// The row's text, or the value printed with fmt (fmt receives the value, an unsigned 32-bit int).
const char *packet_value_name_or(uint32_t value, const value_name *table, const char *fmt) ORV_PRINTF(3, 0);

// Writes the bit picture of mask over width positions and " = "; returns the end of what it wrote
// (the buffer needs width + width/4 + 4 bytes).
char *packet_bit_picture(char *buf, uint32_t value, uint32_t mask, int width);
const char *packet_bits_bool_text(uint32_t value, uint32_t mask, int width, const char *true_text,
                                  const char *false_text);
// fmt receives the name (a string) of (value & mask) in the table.
const char *packet_bits_enum_text(uint32_t value, uint32_t mask, int width, const value_name *table, const char *fmt)
    ORV_PRINTF(5, 0);
// fmt receives (value & mask) shifted to the mask's lowest bit, as an unsigned 32-bit int.
const char *packet_bits_number_text(uint32_t value, uint32_t mask, int width, const char *fmt) ORV_PRINTF(4, 0);

// Lines and tokens of text protocols over [start, end).
const uint8_t *packet_line_end(const uint8_t *start, const uint8_t *end, const uint8_t **line_end);
int packet_token_length(const uint8_t *start, const uint8_t *end, const uint8_t **next_token);
