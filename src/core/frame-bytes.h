// Bounded reads of the frame being decoded: every offset and length is checked against
// dstate.captured_length, and a read that does not fit yields 0 (or null) without touching memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "byte-order.h"
#include "packet.h"

// Bytes captured from offset on (0 when offset is negative or at or past the end).
inline int frame_bytes_left(int offset)
{
    if (offset < 0 || offset >= dstate.captured_length)
        return 0;
    return dstate.captured_length - offset;
}

// TRUE when all of [offset, offset + length) was captured.
inline int frame_has_bytes(int offset, int length)
{
    return offset >= 0 && length >= 0 && offset <= dstate.captured_length && length <= dstate.captured_length - offset;
}

// Pointer to length captured bytes at offset, or null.
inline const uint8_t *frame_ptr(const uint8_t *pd, int offset, int length)
{
    return frame_has_bytes(offset, length) ? pd + offset : nullptr;
}

inline uint8_t frame_u8(const uint8_t *pd, int offset)
{
    return frame_has_bytes(offset, 1) ? pd[offset] : 0;
}
inline uint16_t frame_be16(const uint8_t *pd, int offset)
{
    return frame_has_bytes(offset, 2) ? read_be16(pd + offset) : 0;
}
inline uint32_t frame_be24(const uint8_t *pd, int offset)
{
    return frame_has_bytes(offset, 3) ? read_be24(pd + offset) : 0;
}
inline uint32_t frame_be32(const uint8_t *pd, int offset)
{
    return frame_has_bytes(offset, 4) ? read_be32(pd + offset) : 0;
}
inline uint16_t frame_le16(const uint8_t *pd, int offset)
{
    return frame_has_bytes(offset, 2) ? read_le16(pd + offset) : 0;
}
inline uint32_t frame_le24(const uint8_t *pd, int offset)
{
    return frame_has_bytes(offset, 3) ? read_le24(pd + offset) : 0;
}
inline uint32_t frame_le32(const uint8_t *pd, int offset)
{
    return frame_has_bytes(offset, 4) ? read_le32(pd + offset) : 0;
}

// Copies length captured bytes at offset into dst: TRUE; FALSE (dst untouched) when they are not all there.
int frame_copy(const uint8_t *pd, int offset, int length, void *dst);

// The bytes of the frame being decoded, which item values and text helpers never read past.
// packet_decode_frame sets them for the length of one decode; tests that add items directly may too.
struct frame_bytes_bounds {
    const uint8_t *bytes;
    size_t length;
};
inline frame_bytes_bounds frame_bytes_current;
inline void frame_bytes_set_current(const uint8_t *pd, int length)
{
    frame_bytes_current = {pd, pd && length > 0 ? static_cast<size_t>(length) : 0};
}
// The current frame's length, or -1 outside a decode. (These run for nearly every item added: inline.)
inline int frame_bytes_current_length()
{
    return frame_bytes_current.bytes ? static_cast<int>(frame_bytes_current.length) : -1;
}
// How many of length bytes at p may be read: none for a null pointer, all when p is not inside the
// current frame, else at most up to the frame's end.
inline size_t frame_bytes_clip(const void *p, size_t length)
{
    if (!p)
        return 0;
    const uint8_t *current_bytes = frame_bytes_current.bytes;
    size_t current_length = frame_bytes_current.length;
    if (!current_bytes)
        return length;
    // Compared as integers: p may point anywhere, not only into the frame.
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    uintptr_t begin = reinterpret_cast<uintptr_t>(current_bytes);
    uintptr_t end = begin + current_length;
    if (at < begin || at >= end) {
        // A pointer just past the end is the frame's end too: nothing left to read.
        return at == end && current_length > 0 ? 0 : length;
    }
    size_t left = end - at;
    return length < left ? length : left;
}
// TRUE when all length bytes at p may be read (p not null, and not running past the current frame).
inline int frame_bytes_whole(const void *p, size_t length)
{
    return p && frame_bytes_clip(p, length) == length;
}
// Copies n bytes from p into dst, zeros for any that lie past the current frame's captured end.
inline void frame_bytes_copy_clipped(void *dst, const void *p, size_t n)
{
    std::memset(dst, 0, n);
    std::memcpy(dst, p, frame_bytes_clip(p, n));
}
