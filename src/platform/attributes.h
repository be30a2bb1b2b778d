// Compiler attributes shared by every module: printf checking and optional links.
#pragma once

// Marks a printf-style function: fmt is the 1-based index of the format, args that of the first argument.
#define ORV_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

// A function that may be absent from the link (a decoder not built yet); its address is then null.
#define ORV_WEAK __attribute__((weak))
