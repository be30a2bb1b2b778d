// Names of IP protocol numbers.
#pragma once

#include "value-text.h"

extern const value_name ipproto_names[];

// The number's name or "Unknown", in one static buffer.
const char *ipproto_name(uint32_t number);
