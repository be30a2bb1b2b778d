// IEEE 754 single-precision numbers of routing and reservation protocols, shown as integers.
#include "byte-order.h"
#include "decoder-entries.h"

int32_t ieee_float_to_int(const uint8_t *bytes)
{
    uint32_t word = read_be32(bytes);
    bool negative = (word & 0x80000000u) != 0;
    int exponent = static_cast<int>((word >> 23) & 0xFF);
    if ((word & 0x7FFFFFFFu) == 0)
        return 0;
    // Infinities and NaN, and magnitudes an int32_t cannot hold (2^31 and more), saturate by sign.
    if (exponent == 0xFF || exponent >= 127 + 31)
        return negative ? INT32_MIN : INT32_MAX;
    if (exponent < 127)
        return 0;
    uint32_t significand = (word & 0x007FFFFFu) | 0x00800000u;
    // exponent - 150 is the power of two the 24-bit significand is scaled by.
    uint32_t magnitude = exponent > 150 ? significand << (exponent - 150) : significand >> (150 - exponent);
    return negative ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
}
