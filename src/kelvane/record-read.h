// Helpers of the binary readers: byte-order readers over fixed-size record headers and the probe's read rule.
#pragma once

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kelvane-int.h"

// Fields of a fixed-size header read at a constant offset: the bound is
// checked when the reader is compiled, so a reader cannot look past the
// bytes it read.
template <size_t Off, size_t N> inline uint8_t kvn_hdr_u8(const std::array<uint8_t, N> &h)
{
    static_assert(Off + 1 <= N, "field past the header");
    return h[Off];
}

template <size_t Off, size_t N> inline uint16_t kvn_hdr_le16(const std::array<uint8_t, N> &h)
{
    static_assert(Off + 2 <= N, "field past the header");
    uint8_t b[2];
    std::memcpy(b, h.data() + Off, 2);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

template <size_t Off, size_t N> inline uint32_t kvn_hdr_le32(const std::array<uint8_t, N> &h)
{
    static_assert(Off + 4 <= N, "field past the header");
    uint8_t b[4];
    std::memcpy(b, h.data() + Off, 4);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

template <size_t Off, size_t N> inline uint16_t kvn_hdr_be16(const std::array<uint8_t, N> &h)
{
    static_assert(Off + 2 <= N, "field past the header");
    uint8_t b[2];
    std::memcpy(b, h.data() + Off, 2);
    return static_cast<uint16_t>(b[0] << 8 | b[1]);
}

template <size_t Off, size_t N> inline uint32_t kvn_hdr_be32(const std::array<uint8_t, N> &h)
{
    static_assert(Off + 4 <= N, "field past the header");
    uint8_t b[4];
    std::memcpy(b, h.data() + Off, 4);
    return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 |
           static_cast<uint32_t>(b[3]);
}

// A probe's read: 1 when all bytes came; 0 when the file ended first (then
// it is not of this format, and *err is cleared); -1 on an input error.
inline int kvn_probe_read(FILE *stream, void *dest, size_t size, int *err)
{
    if (kvn_read_exact(stream, dest, size, err, false))
        return 1;
    if (*err == KVN_ERR_TRUNCATED || *err == 0) {
        *err = 0;
        return 0;
    }
    return -1;
}

// A read hook's read: 1 when all bytes came; 0 when the file ended cleanly
// (only where at_record_start allows it); -1 with *err set otherwise.
inline int kvn_hook_read(FILE *stream, void *dest, size_t size, int *err, bool at_record_start)
{
    *err = 0;
    if (kvn_read_exact(stream, dest, size, err, at_record_start))
        return 1;
    return *err == 0 ? 0 : -1;
}

// Seeks the stream; false with *err = the error number when it fails.
inline bool kvn_seek(FILE *stream, int64_t offset, int whence, int *err)
{
    errno = 0;
    if (fseeko(stream, static_cast<off_t>(offset), whence) == 0)
        return true;
    *err = errno != 0 ? errno : KVN_ERR_READ_FAILED;
    return false;
}

// Stores a time stamp; whole seconds in the microseconds carry over, so the
// header's microseconds stay below one second whatever the file holds.
inline void kvn_set_time(kvn_packet_header *ph, int64_t seconds, uint32_t microseconds)
{
    ph->seconds = static_cast<int32_t>(seconds + microseconds / 1000000);
    ph->microseconds = static_cast<int32_t>(microseconds % 1000000);
}
