// Helpers every format reader and writer shares: byte-order access to file bytes, reads, seeks, time stamps, log texts.
#pragma once

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <glib.h>

#include "kelvane-int.h"

// The error number a failed call left, or fallback when it left none.
inline int kvn_errno_or(int fallback)
{
    return errno != 0 ? errno : fallback;
}

// Byte-order readers and writers over bytes of the file, by memcpy.
inline uint16_t kvn_get_le16(const uint8_t *p)
{
    uint8_t b[2];
    std::memcpy(b, p, 2);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

inline uint32_t kvn_get_le32(const uint8_t *p)
{
    uint8_t b[4];
    std::memcpy(b, p, 4);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

inline uint16_t kvn_get_be16(const uint8_t *p)
{
    uint8_t b[2];
    std::memcpy(b, p, 2);
    return static_cast<uint16_t>(b[0] << 8 | b[1]);
}

inline uint32_t kvn_get_be32(const uint8_t *p)
{
    uint8_t b[4];
    std::memcpy(b, p, 4);
    return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 |
           static_cast<uint32_t>(b[3]);
}

// The writers keep the low bits of the value; the callers pass wider types.
inline void kvn_put_le16(uint8_t *p, uint32_t v)
{
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    std::memcpy(p, b, 2);
}

inline void kvn_put_le32(uint8_t *p, uint32_t v)
{
    const uint8_t b[4] = {static_cast<uint8_t>(v),
                          static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    std::memcpy(p, b, 4);
}

inline void kvn_put_be32(uint8_t *p, uint32_t v)
{
    const uint8_t b[4] = {static_cast<uint8_t>(v >> 24),
                          static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v)};
    std::memcpy(p, b, 4);
}

// Fields of a fixed-size header at a constant offset: the bound is checked
// when the reader or writer is compiled, so none can reach past the bytes
// it read or will write.
template <size_t Off, size_t Size, size_t N>
constexpr void kvn_hdr_check()
{
    static_assert(Off + Size <= N, "field past the header");
}

template <size_t Off, size_t N>
inline uint8_t kvn_hdr_u8(const std::array<uint8_t, N> &h)
{
    kvn_hdr_check<Off, 1, N>();
    return h[Off];
}

template <size_t Off, size_t N>
inline uint16_t kvn_hdr_le16(const std::array<uint8_t, N> &h)
{
    kvn_hdr_check<Off, 2, N>();
    return kvn_get_le16(h.data() + Off);
}

template <size_t Off, size_t N>
inline uint32_t kvn_hdr_le32(const std::array<uint8_t, N> &h)
{
    kvn_hdr_check<Off, 4, N>();
    return kvn_get_le32(h.data() + Off);
}

template <size_t Off, size_t N>
inline uint16_t kvn_hdr_be16(const std::array<uint8_t, N> &h)
{
    kvn_hdr_check<Off, 2, N>();
    return kvn_get_be16(h.data() + Off);
}

template <size_t Off, size_t N>
inline uint32_t kvn_hdr_be32(const std::array<uint8_t, N> &h)
{
    kvn_hdr_check<Off, 4, N>();
    return kvn_get_be32(h.data() + Off);
}

template <size_t Off, size_t N>
inline void kvn_hdr_set_u8(std::array<uint8_t, N> &h, uint32_t v)
{
    kvn_hdr_check<Off, 1, N>();
    h[Off] = static_cast<uint8_t>(v);
}

template <size_t Off, size_t N>
inline void kvn_hdr_set_le16(std::array<uint8_t, N> &h, uint32_t v)
{
    kvn_hdr_check<Off, 2, N>();
    kvn_put_le16(h.data() + Off, v);
}

template <size_t Off, size_t N>
inline void kvn_hdr_set_le32(std::array<uint8_t, N> &h, uint32_t v)
{
    kvn_hdr_check<Off, 4, N>();
    kvn_put_le32(h.data() + Off, v);
}

template <size_t Off, size_t N>
inline void kvn_hdr_set_be32(std::array<uint8_t, N> &h, uint32_t v)
{
    kvn_hdr_check<Off, 4, N>();
    kvn_put_be32(h.data() + Off, v);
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

// Reads over bytes nobody uses, so that a file ending among them is noticed
// (KVN_ERR_TRUNCATED) where a seek would not notice it.
inline bool kvn_skip(FILE *stream, uint64_t length, int *err)
{
    uint8_t scratch[4096];
    while (length > 0) {
        const size_t chunk = length < sizeof scratch ? static_cast<size_t>(length) : sizeof scratch;
        if (!kvn_read_exact(stream, scratch, chunk, err, false))
            return false;
        length -= chunk;
    }
    return true;
}

// Seeks the stream; false with *err = the error number when it fails.
inline bool kvn_seek(FILE *stream, int64_t offset, int whence, int *err)
{
    errno = 0;
    if (fseeko(stream, static_cast<off_t>(offset), whence) == 0)
        return true;
    *err = kvn_errno_or(KVN_ERR_READ_FAILED);
    return false;
}

// The stream's position; false with *err = the error number when it is unknown.
inline bool kvn_tell(FILE *stream, int64_t *position, int *err)
{
    errno = 0;
    const off_t at = ftello(stream);
    if (at < 0) {
        *err = kvn_errno_or(KVN_ERR_READ_FAILED);
        return false;
    }
    *position = at;
    return true;
}

// Stores a time stamp; whole seconds in the microseconds carry over, so the
// header's microseconds stay below one second whatever the file holds.
inline void kvn_set_time(kvn_packet_header *ph, int64_t seconds, uint32_t microseconds)
{
    ph->seconds = static_cast<int32_t>(seconds + microseconds / 1000000);
    ph->microseconds = static_cast<int32_t>(microseconds % 1000000);
}

// The ATM pseudo-header of a format that tells only the circuit: AAL5,
// traffic type unknown, no cell count or AAL5 trailer.
inline void kvn_set_atm_circuit(kvn_atm_pseudo *atm, uint16_t vpi, uint16_t vci, uint16_t channel)
{
    atm->traffic = 3;
    atm->subtype = 0;
    atm->vpi = vpi;
    atm->vci = vci;
    atm->channel = channel;
    atm->cells = 0;
    atm->aal5_uu = 0;
    atm->aal5_length = 0;
    atm->aal5_checksum = 0;
}

// The close hook of a format whose private state is one GLib allocation.
inline void kvn_close_priv(kvn_reader *reader)
{
    g_free(reader->priv);
    reader->priv = nullptr;
}

// File bytes quoted in a log text: up to the first NUL, the non-printable
// ones escaped, so a hostile file cannot put control characters in the log.
inline std::string kvn_printable(const void *bytes, size_t size)
{
    std::string raw(static_cast<const char *>(bytes), size);
    raw.resize(std::strlen(raw.c_str()));
    gchar *escaped = g_strescape(raw.c_str(), nullptr);
    std::string printable(escaped);
    g_free(escaped);
    return printable;
}

// The value of a hexadecimal digit of a text trace, or -1 for any other character.
inline int kvn_hex_digit(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A running match of a text pattern over a character stream. A mismatch
// restarts it without testing the breaking character again, so "TT O S H I
// B A" holds no "T O S H I B A".
struct kvn_running_match {
    const char *pattern;
    size_t size;
    size_t matched = 0;

    bool feed(int c)
    {
        if (c == static_cast<unsigned char>(pattern[matched])) {
            if (++matched == size) {
                matched = 0;
                return true;
            }
        } else {
            matched = 0;
        }
        return false;
    }
};
