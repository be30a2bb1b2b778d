// Compiler attributes shared by every module: printf checking.
#pragma once

// Marks a printf-style function: fmt is the 1-based index of the format, args that of the first argument.
#define ORV_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
