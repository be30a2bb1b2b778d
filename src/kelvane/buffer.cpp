// The growable byte buffer: compacts and grows, never shrinks.
#include "buffer.h"

#include <cstring>
#include <glib.h>

void buffer_init(buffer *buf, uint32_t size)
{
    buf->data = static_cast<uint8_t *>(g_malloc(size ? size : 1));
    buf->allocated = size;
    buf->start = 0;
    buf->first_free = 0;
}

void buffer_free(buffer *buf)
{
    g_free(buf->data);
    buf->data = nullptr;
    buf->allocated = buf->start = buf->first_free = 0;
}

void buffer_assure_space(buffer *buf, uint32_t size)
{
    if (size <= buf->allocated - buf->first_free)
        return;
    bool compaction_suffices = buf->start >= size;
    if (buf->start > 0) {
        std::memmove(buf->data, buf->data + buf->start, buf->first_free - buf->start);
        buf->first_free -= buf->start;
        buf->start = 0;
    }
    if (compaction_suffices)
        return;
    buf->allocated += size + 1024;
    buf->data = static_cast<uint8_t *>(g_realloc(buf->data, buf->allocated));
}

void buffer_append(buffer *buf, const uint8_t *bytes, uint32_t size)
{
    if (size == 0)
        return;
    buffer_assure_space(buf, size);
    std::memcpy(buf->data + buf->first_free, bytes, size);
    buf->first_free += size;
}

void buffer_remove_start(buffer *buf, uint32_t size)
{
    if (size > buf->first_free - buf->start) {
        g_error("buffer_remove_start trying to remove %u bytes. s=%u ff=%u!\n", size, buf->start, buf->first_free);
    }
    buf->start += size;
    if (buf->start == buf->first_free)
        buf->start = buf->first_free = 0;
}
