// Texts handed to GTK: every label, title, column text and file name goes through here.
#pragma once

#include <cstddef>
#include <string>

// The text as valid UTF-8 (invalid bytes replaced), "" for null; packet and file bytes are never shown raw.
std::string gui_text(const char *text);
// The same for a run of bytes that may hold nul bytes: each invalid byte or nul becomes a replacement character.
std::string gui_text(const char *bytes, size_t length);
