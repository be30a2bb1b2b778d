// Big- and little-endian readers over bytes the caller has already bounds-checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The first N bytes at p as an unsigned number, most significant byte first when big_endian.
template <size_t N, bool big_endian>
inline uint32_t read_uint(const void *p)
{
    uint8_t b[N];
    std::memcpy(b, p, N);
    uint32_t v = 0;
    for (size_t i = 0; i < N; i++)
        v = (v << 8) | b[big_endian ? i : N - 1 - i];
    return v;
}

// v as N bytes at p, most significant byte first when big_endian.
template <size_t N, bool big_endian>
inline void write_uint(void *p, uint32_t v)
{
    uint8_t b[N];
    for (size_t i = 0; i < N; i++)
        b[big_endian ? N - 1 - i : i] = static_cast<uint8_t>(v >> (8 * i));
    std::memcpy(p, b, N);
}

inline uint16_t read_be16(const void *p)
{
    return static_cast<uint16_t>(read_uint<2, true>(p));
}
inline uint32_t read_be24(const void *p)
{
    return read_uint<3, true>(p);
}
inline uint32_t read_be32(const void *p)
{
    return read_uint<4, true>(p);
}
inline uint16_t read_le16(const void *p)
{
    return static_cast<uint16_t>(read_uint<2, false>(p));
}
inline uint32_t read_le24(const void *p)
{
    return read_uint<3, false>(p);
}
inline uint32_t read_le32(const void *p)
{
    return read_uint<4, false>(p);
}

inline void write_be16(void *p, uint16_t v)
{
    write_uint<2, true>(p, v);
}
inline void write_be32(void *p, uint32_t v)
{
    write_uint<4, true>(p, v);
}
inline void write_le16(void *p, uint16_t v)
{
    write_uint<2, false>(p, v);
}
inline void write_le32(void *p, uint32_t v)
{
    write_uint<4, false>(p, v);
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
