// Big- and little-endian readers over bytes the caller has already bounds-checked.
#pragma once

#include <cstdint>
#include <cstring>

inline uint16_t read_be16(const void *p)
{
    uint8_t b[2];
    std::memcpy(b, p, 2);
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

inline uint32_t read_be24(const void *p)
{
    uint8_t b[3];
    std::memcpy(b, p, 3);
    return (static_cast<uint32_t>(b[0]) << 16) | (static_cast<uint32_t>(b[1]) << 8) | b[2];
}

inline uint32_t read_be32(const void *p)
{
    uint8_t b[4];
    std::memcpy(b, p, 4);
    return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
           (static_cast<uint32_t>(b[2]) << 8) | b[3];
}

inline uint16_t read_le16(const void *p)
{
    uint8_t b[2];
    std::memcpy(b, p, 2);
    return static_cast<uint16_t>((b[1] << 8) | b[0]);
}

inline uint32_t read_le24(const void *p)
{
    uint8_t b[3];
    std::memcpy(b, p, 3);
    return (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[1]) << 8) | b[0];
}

inline uint32_t read_le32(const void *p)
{
    uint8_t b[4];
    std::memcpy(b, p, 4);
    return (static_cast<uint32_t>(b[3]) << 24) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[1]) << 8) | b[0];
}

inline void write_be16(void *p, uint16_t v)
{
    uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    std::memcpy(p, b, 2);
}

inline void write_be32(void *p, uint32_t v)
{
    uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                    static_cast<uint8_t>(v)};
    std::memcpy(p, b, 4);
}

inline void write_le16(void *p, uint16_t v)
{
    uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    std::memcpy(p, b, 2);
}

inline void write_le32(void *p, uint32_t v)
{
    uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                    static_cast<uint8_t>(v >> 24)};
    std::memcpy(p, b, 4);
}

// Network order <-> host order for a 32-bit address held as the in-memory bytes.
inline uint32_t net_to_host32(uint32_t net)
{
    return read_be32(&net);
}

inline uint32_t host_to_net32(uint32_t host)
{
    uint32_t net;
    write_be32(&net, host);
    return net;
}
