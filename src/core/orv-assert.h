// The one fatal assertion: logs at GLib's error level, which ends the program.
#pragma once

[[noreturn]] void orv_assert_failed(const char *file, int line, const char *expression);
[[noreturn]] void orv_not_reached(const char *file, int line);

// Logs "file %s: line %d: assertion failed: (%s)" with the expression's text and ends the program.
#define ORV_ASSERT(expr) ((expr) ? (void)0 : orv_assert_failed(__FILE_NAME__, __LINE__, #expr))
// The same, with the text to show when the code's expression reads differently.
#define ORV_ASSERT_TEXT(expr, text) ((expr) ? (void)0 : orv_assert_failed(__FILE_NAME__, __LINE__, text))
// Logs "file %s: line %d: should not be reached" and ends the program.
#define ORV_NOT_REACHED() orv_not_reached(__FILE_NAME__, __LINE__)
