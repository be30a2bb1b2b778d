// Large buffers for reading and writing files, starting on a page boundary.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

// The kernel copies file bytes into and out of a buffer that starts on a page boundary several times
// faster than into one that does not, and a plain malloc of this size starts 16 bytes into a page.
constexpr size_t page_buffer_alignment = 4096;

struct page_buffer_release {
    void operator()(void *bytes) const { std::free(bytes); }
};

template <typename T>
using page_buffer = std::unique_ptr<T[], page_buffer_release>;

// size bytes (rounded up to whole pages) on a page boundary, or null when there is no memory for them.
template <typename T = char>
page_buffer<T> page_buffer_new(size_t size)
{
    size_t rounded = (size + page_buffer_alignment - 1) / page_buffer_alignment * page_buffer_alignment;
    return page_buffer<T>(static_cast<T *>(std::aligned_alloc(page_buffer_alignment, rounded)));
}
