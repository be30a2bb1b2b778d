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
    std::string text;
    text.reserve(length);
    for (size_t i = 0; i < length; i++) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80) {
            // The Latin-1 character of that code, two bytes of UTF-8.
            text += static_cast<char>(0xc0 | byte >> 6);
            text += static_cast<char>(0x80 | (byte & 0x3f));
        } else if (byte >= 0x20 && byte != 0x7f) {
            text += static_cast<char>(byte);
        } else {
            text += byte == '\t' || byte == '\n' ? static_cast<char>(byte) : '.';
        }
    }
    return text;
}
