// Making texts safe to show: GTK takes only valid UTF-8.
#include "gui-text.h"

#include <glib.h>

std::string gui_text(const char *text)
{
    if (!text)
        return std::string();
    if (g_utf8_validate(text, -1, nullptr))
        return std::string(text);
    char *valid = g_utf8_make_valid(text, -1);
    std::string result(valid);
    g_free(valid);
    return result;
}

std::string gui_text(const char *bytes, size_t length)
{
    if (length == 0)
        return std::string();
    char *valid = g_utf8_make_valid(bytes, static_cast<gssize>(length));
    std::string result(valid);
    g_free(valid);
    return result;
}
