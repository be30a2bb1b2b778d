// Bounded copies out of the frame.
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
