// The capture-file record cf and the frame records of the open file.
#include "file.h"

#include <sys/mman.h>

#include <cstring>
#include <memory>
#include <vector>

capture_file_state cf;

// Records come from blocks of 2 MiB, in huge pages where the system has them: a large file then
// costs a few faults per thousand frames instead of one per forty. New memory comes zeroed; a record
// given back is zeroed when it is handed out again.
struct frame_data_chunk {
    static constexpr size_t block_bytes = 2 << 20;
    static constexpr size_t block_records = block_bytes / sizeof(frame_data);
    struct block_unmap {
        void operator()(frame_data *block) const { munmap(block, block_bytes); }
    };
    std::vector<std::unique_ptr<frame_data, block_unmap>> blocks;
    size_t used_in_last = block_records;
    std::vector<frame_data *> given_back;
};

namespace {

// A block on a boundary of its own size, which a huge page needs.
frame_data *new_block()
{
    constexpr size_t size = frame_data_chunk::block_bytes;
    void *mapped = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        g_error("out of memory for %zu frame records", frame_data_chunk::block_records);
    auto start = reinterpret_cast<uintptr_t>(mapped);
    uintptr_t aligned = (start + size - 1) & ~static_cast<uintptr_t>(size - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (aligned + size < start + 2 * size)
        munmap(reinterpret_cast<void *>(aligned + size), start + 2 * size - (aligned + size));
    auto *block = reinterpret_cast<void *>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(block, size, MADV_HUGEPAGE);
#endif
    return static_cast<frame_data *>(block);
}

// The link layers whose decoders read the pseudo-header; any other record keeps one only when it
// says something.
bool record_has_pseudo_header(const kvn_packet_header *header)
{
    switch (header->encapsulation) {
    case KVN_ENCAP_LAPB:
    case KVN_ENCAP_V120:
    case KVN_ENCAP_LAPD:
    case KVN_ENCAP_ATM_SNIFFER:
    case KVN_ENCAP_ASCEND:
        return true;
    default:
        break;
    }
    static const kvn_pseudo_header empty{};
    return memcmp(&header->pseudo_header, &empty, sizeof empty) != 0;
}

}  // namespace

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
    frame_pseudo_headers_reset();
    return new frame_data_chunk;
}

frame_data *frame_data_chunk_alloc(frame_data_chunk *chunk)
{
    if (!chunk->given_back.empty()) {
        frame_data *fd = chunk->given_back.back();
        chunk->given_back.pop_back();
        memset(static_cast<void *>(fd), 0, sizeof *fd);
        return fd;
    }
    if (chunk->used_in_last == frame_data_chunk::block_records) {
        chunk->blocks.emplace_back(new_block());
        chunk->used_in_last = 0;
    }
    // A record never handed out is still as the system gave it: zeros.
    return chunk->blocks.back().get() + chunk->used_in_last++;
}

void frame_data_chunk_give_back(frame_data_chunk *chunk, frame_data *fd)
{
    chunk->given_back.push_back(fd);
}

void frame_data_chunk_destroy(frame_data_chunk *chunk)
{
    delete chunk;
    frame_pseudo_headers_reset();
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
    if (record_has_pseudo_header(header))
        frame_set_pseudo_header(fd, &header->pseudo_header);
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
