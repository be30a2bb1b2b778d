// The capture-file record cf and the frame records of the open file.
#include "file.h"

#include <cstring>
#include <memory>
#include <vector>

capture_file_state cf;

struct frame_data_chunk {
    static constexpr size_t block_records = 1024;
    std::vector<std::unique_ptr<frame_data[]>> blocks;
    size_t used_in_last = block_records;
    std::vector<frame_data *> given_back;
};

void capture_file_reset(capture_file_state *c)
{
    column_table columns = c->columns;
    memset(static_cast<void *>(c), 0, sizeof *c);
    c->columns = columns;
    c->file_descriptor = -1;
    c->save_file_fd = -1;
    c->snapshot_length = 65535;
    c->capture_filter_text = g_strdup("");
    c->color_filters.row_selected = -1;
    c->current_row = -1;
}

frame_data_chunk *frame_data_chunk_new()
{
    return new frame_data_chunk;
}

frame_data *frame_data_chunk_alloc(frame_data_chunk *chunk)
{
    frame_data *fd;
    if (!chunk->given_back.empty()) {
        fd = chunk->given_back.back();
        chunk->given_back.pop_back();
    } else {
        if (chunk->used_in_last == frame_data_chunk::block_records) {
            chunk->blocks.push_back(std::make_unique<frame_data[]>(frame_data_chunk::block_records));
            chunk->used_in_last = 0;
        }
        fd = &chunk->blocks.back()[chunk->used_in_last++];
    }
    memset(static_cast<void *>(fd), 0, sizeof *fd);
    return fd;
}

void frame_data_chunk_give_back(frame_data_chunk *chunk, frame_data *fd)
{
    chunk->given_back.push_back(fd);
}

void frame_data_chunk_destroy(frame_data_chunk *chunk)
{
    delete chunk;
}

frame_data *frame_data_from_record(frame_data_chunk *chunk, const kvn_packet_header *header, int64_t data_offset)
{
    frame_data *fd = frame_data_chunk_alloc(chunk);
    fd->wire_length = header->wire_length;
    fd->captured_length = header->captured_length;
    fd->abs_secs = static_cast<uint32_t>(header->seconds);
    fd->abs_usecs = static_cast<uint32_t>(header->microseconds);
    fd->encapsulation = header->encapsulation;
    fd->data_offset = data_offset;
    fd->pseudo_header = header->pseudo_header;
    return fd;
}

void capture_file_append_frame(capture_file_state *c, frame_data *fd)
{
    fd->next = nullptr;
    fd->prev = c->last_frame;
    if (c->last_frame)
        c->last_frame->next = fd;
    else
        c->first_frame = fd;
    c->last_frame = fd;
    c->count++;
    fd->number = c->count;
}

int frame_passed_display_filter(const frame_data *fd)
{
    return (fd->flags & FRAME_PASSED_DISPLAY_FILTER) != 0;
}
