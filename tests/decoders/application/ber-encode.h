// BER elements for test frames: an identifier octet, the length in its short or long form, and the
// contents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline std::vector<uint8_t> ber(uint8_t identifier, const std::vector<uint8_t> &contents = {})
{
    std::vector<uint8_t> out{identifier};
    size_t n = contents.size();
    if (n < 0x80) {
        out.push_back(static_cast<uint8_t>(n));
    } else if (n < 0x100) {
        out.push_back(0x81);
        out.push_back(static_cast<uint8_t>(n));
    } else {
        out.push_back(0x82);
        out.push_back(static_cast<uint8_t>(n >> 8));
        out.push_back(static_cast<uint8_t>(n));
    }
    out.insert(out.end(), contents.begin(), contents.end());
    return out;
}

// The octets of a text, without its terminator.
inline std::vector<uint8_t> octets(const std::string &text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Universal elements.
inline std::vector<uint8_t> ber_sequence(const std::vector<uint8_t> &contents)
{
    return ber(0x30, contents);
}
inline std::vector<uint8_t> ber_string(const std::string &text)
{
    return ber(0x04, octets(text));
}
inline std::vector<uint8_t> ber_integer(uint8_t value)
{
    return ber(0x02, {value});
}
