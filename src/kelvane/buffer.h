// The growable byte buffer each read handle keeps its record data in.
#pragma once

#include <cstdint>

struct buffer {
    uint8_t *data;
    uint32_t allocated;
    uint32_t start;
    uint32_t first_free;
};

void buffer_init(buffer *buf, uint32_t size);
void buffer_free(buffer *buf);
void buffer_assure_space(buffer *buf, uint32_t size);
void buffer_append(buffer *buf, const uint8_t *bytes, uint32_t size);
void buffer_remove_start(buffer *buf, uint32_t size);
inline uint8_t *buffer_start_ptr(const buffer *buf)
{
    return buf->data + buf->start;
}
inline uint32_t buffer_length(const buffer *buf)
{
    return buf->first_free - buf->start;
}
