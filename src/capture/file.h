// The open capture file: the one capture_file_state cf and the frame_data records of its frames.
#pragma once

#include <pcap/pcap.h>

#include <cstdint>
#include <cstdio>

#include "column.h"
#include "kelvane.h"
#include "packet.h"

struct dfilter_program;

// Colour-filter bookkeeping kept in cf: the number of colour filters and the colour-filter
// dialog's selected row (-1 for none).
struct color_filter_set {
    int count;
    int row_selected;
};

// Allocator of one file's frame_data records: blocks of 1,024 records, freed as a whole.
struct frame_data_chunk;

#define PACKET_BYTES_SIZE 65536

struct capture_file_state {
    FILE *file_stream;    // the open file, read at random to re-read frames
    int file_descriptor;  // of the reader while reading, then of file_stream
    char *file_name;      // owned
    int is_temporary;     // a temporary capture file, removed when closed
    int user_saved;       // saved under a name the user chose
    int64_t file_size;
    uint16_t file_type;  // KVN_FILE_*
    int encapsulation;   // file-wide KVN_ENCAP_*, known after every record was read
    uint32_t count;      // frames kept (before a capture: the packet limit, 0 = none)
    uint32_t drops;
    uint32_t elapsed_secs, elapsed_usecs;  // of the frame last added to the packet list
    uint32_t snapshot_length;
    int progress_on;
    int64_t progress_quantum;  // bytes between two progress updates
    int64_t progress_next;     // data offset of the next progress update
    char *interface;           // capture interface (owned)
    char *save_file;           // file a live capture writes to (owned)
    int save_file_fd;
    kvn_reader *reader;  // only while records are read
    dfilter_program *read_filter;
    char *display_filter_text;  // owned
    color_filter_set color_filters;
    dfilter_program *display_filter;
    char *capture_filter_text;  // owned, "" at start
    struct bpf_program capture_filter_program;
    char *find_filter_text;  // owned
    int find_backward;
    uint8_t packet_bytes[PACKET_BYTES_SIZE];  // bytes of the frame last re-read
    frame_data_chunk *frame_chunk;
    frame_data *first_frame, *last_frame;
    frame_data *first_displayed, *last_displayed;
    column_table columns;
    frame_data *current_frame;
    int current_row;  // packet-list row of current_frame, -1 when not displayed
    int frame_selected;
    proto_node *selected_tree;
    FILE *print_stream;  // only while a print runs
};

extern capture_file_state cf;

// Start-up state: no file, no filters, capture filter "", save-file descriptor -1, snapshot
// length 65535, count 0. The column record is left alone.
void capture_file_reset(capture_file_state *cf);

// Frame records of one file.
frame_data_chunk *frame_data_chunk_new();
frame_data *frame_data_chunk_alloc(frame_data_chunk *chunk);  // zeroed
void frame_data_chunk_give_back(frame_data_chunk *chunk, frame_data *fd);
void frame_data_chunk_destroy(frame_data_chunk *chunk);

// A new frame record from a record header and its data offset: lengths, time stamp,
// encapsulation and a copy of the pseudo-header; not yet in the frame list.
frame_data *frame_data_from_record(frame_data_chunk *chunk, const kvn_packet_header *header, int64_t data_offset);
// Appends a kept frame to cf's frame list and numbers it.
void capture_file_append_frame(capture_file_state *cf, frame_data *fd);
int frame_passed_display_filter(const frame_data *fd);

// Opening, reading and closing a capture file, and the display filter and row selection on it;
// the other operations on the open file are in file-ops.h.
// file_open: 0, or an errno value or KVN_ERR_* code after showing why; the previous file stays
// open when the new one cannot be opened.
int file_open(const char *name, int is_temporary, capture_file_state *cf);
// Reads every record of the file file_open opened into the frame list and the packet list: 0, or
// the read error code after showing it (the frames read before it stay).
int file_read_all(capture_file_state *cf);
// Closes whatever is open (nothing open is fine) and puts the window back to its empty state.
void file_close(capture_file_state *cf);
// Takes the text over (null for none): TRUE when it compiled and is in force, FALSE after showing why not.
int file_set_display_filter(capture_file_state *cf, char *text);
// Selects the frame of a packet-list row: re-reads it, decodes it with labels, fills both views.
void file_select_row(capture_file_state *cf, int row);
void file_unselect(capture_file_state *cf);

// Long operations on cf (reading, re-filtering, finding, printing, saving, capturing) run the
// pending events as they go, so any command may be given meanwhile. Each brackets its work with
// begin and end (they nest). While one runs, file_close and file_refilter wait: the outermost end
// closes the file, or else re-filters it, when that was asked for. The commands that would replace
// or re-read cf otherwise (open, save, print, find, capture) are refused, and their menu items are
// insensitive.
void file_busy_begin(capture_file_state *cf);
void file_busy_end(capture_file_state *cf);
int file_is_busy(void);
// A close is waiting: a running loop stops at its next step and leaves cf to it.
int file_close_pending(void);
// While busy: remembers a close (close TRUE) or a re-filter for the end, and returns TRUE.
int file_defer_while_busy(int close);
// While busy: shows that the command must wait and returns TRUE.
int file_refuse_while_busy(void);
