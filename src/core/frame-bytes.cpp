// Bounded copies out of the frame, and the bounds of the frame being decoded.
#include "frame-bytes.h"

#include <cstring>

int frame_copy(const uint8_t *pd, int offset, int length, void *dst)
{
    if (!frame_has_bytes(offset, length))
        return 0;
    if (length > 0)
        std::memcpy(dst, pd + offset, static_cast<size_t>(length));
    return 1;
}

int frame_bytes_current_length()
{
    return frame_bytes_current.bytes ? static_cast<int>(frame_bytes_current.length) : -1;
}

size_t frame_bytes_clip(const void *p, size_t length)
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

void frame_bytes_copy_clipped(void *dst, const void *p, size_t n)
{
    std::memset(dst, 0, n);
    std::memcpy(dst, p, frame_bytes_clip(p, n));
}
