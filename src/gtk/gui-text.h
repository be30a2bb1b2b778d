// Texts handed to GTK: every label, title, column text and file name goes through here.
#pragma once

#include <cstddef>
#include <string>

// The text as valid UTF-8 (invalid bytes replaced), "" for null; packet and file bytes are never shown raw.
std::string gui_text(const char *text);
// A run of bytes, nul bytes included, as text of one character per byte: printable ASCII, tab and
// newline as they are, every other control byte as ".", a byte from 0x80 as its Latin-1 character.
std::string gui_text(const char *bytes, size_t length);
