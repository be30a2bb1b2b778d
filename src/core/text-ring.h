// A few static text buffers handed out in turn, for helpers whose results are used several at a time.
#pragma once

#include <cstddef>

// next() gives the buffer used longest ago; the last Count results stay valid.
template <size_t Count, size_t Size>
struct text_ring {
    static constexpr size_t size = Size;
    char buffers[Count][Size];
    size_t last = Count - 1;

    char *next()
    {
        last = (last + 1) % Count;
        return buffers[last];
    }
};
