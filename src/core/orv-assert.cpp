// The fatal assertion's two messages, logged at GLib's error level.
#include "orv-assert.h"

#include <glib.h>

#include <cstdlib>

void orv_assert_failed(const char *file, int line, const char *expression)
{
    g_log(nullptr, G_LOG_LEVEL_ERROR, "file %s: line %d: assertion failed: (%s)", file, line, expression);
    std::abort();  // the error level already ends the program; this tells the compiler so
}

void orv_not_reached(const char *file, int line)
{
    g_log(nullptr, G_LOG_LEVEL_ERROR, "file %s: line %d: should not be reached", file, line);
    std::abort();
}
