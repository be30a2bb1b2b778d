// Operations on the open capture file: opening, reading, closing, filtering, finding and selecting.
#pragma once

#include <cstdint>

#include "file.h"
#include "kelvane.h"
#include "proto.h"

struct color_filter;

// ---- Opening, reading and closing ----
// (file_open, file_read_all, file_close: file.h)

// The per-record callback of kvn_reader_for_each (user data: cf).
void file_read_packet_cb(void *cf, const kvn_packet_header *header, int64_t data_offset, const uint8_t *data);
// Decodes one kept frame for the packet list: display filter, colour, times, columns and its row.
void file_add_to_packet_list(frame_data *frame, capture_file_state *cf, const uint8_t *data);

// What one decode of a frame is for: the filters that test its tree (null entries for none), whether
// the colour filters do too, and whether the tree must be whole (labels, for printing).
struct frame_decode_for {
    const dfilter_program *filters[3];
    bool colours;
    bool whole_tree;
};
// Decodes a frame for that: into a tree only when a filter, colour filter, plug-in or a whole tree
// wants one (null otherwise; release it with proto_tree_release). A tree only for filters keeps only
// the fields they test (proto_tree_keep_only); while plug-ins are enabled it is whole, since their
// filters test it as it is built. The caller sets proto_labels_wanted and the frame's columns.
proto_node *file_decode_frame(const uint8_t *data, frame_data *fd, const frame_decode_for &what);
// FALSE only when the frame's bytes show that no decode of it can match the program (dfilter_may_match),
// so that it needs no tree for it.
int file_frame_may_match(const dfilter_program *program, const uint8_t *data, const frame_data *fd);

// While set, every frame added to the packet list is also printed as it is added, from that same
// decode: with its columns filled (summary lines) or its whole tree (trees).
struct file_row_printer {
    bool columns;
    bool whole_tree;
    void (*print)(void *data, frame_data *frame, const uint8_t *bytes, proto_node *tree, column_table *columns);
    void *data;
};
extern const file_row_printer *file_row_printing;

// The column texts of a row that the packet list shows without having kept them: the frame read again
// and decoded into ct (whose formats are cf's) with the settings the list was filled with. FALSE, with
// every text empty, when its bytes cannot be read now.
int file_make_row_texts(capture_file_state *cf, frame_data *frame, column_table *ct);
// " File: %s  Drops: %u" on the status bar and "%s - Orvandel" as the title.
void file_set_title_and_status(capture_file_state *cf);
// Time bases of the relative and delta times: the first frame added since the last open or
// re-filter, and the last frame that passed the display filter.
struct file_time {
    uint32_t secs, usecs;
};
extern file_time first_frame_time;
extern bool first_frame_time_set;
extern file_time prev_displayed_time;
extern bool prev_displayed_time_set;
void file_time_bases_clear();
// a - b as a signed difference: seconds as the bits of a signed 32-bit number, microseconds 0..999999
// (so a frame earlier than the base comes out as a small negative time).
void file_time_difference(file_time a, file_time b, uint32_t *secs, uint32_t *usecs);

// Bracket every bulk change of the packet list; the thaw gives the address columns their stored
// widths and lets the others fit their contents.
void packet_list_freeze(capture_file_state *cf);
void packet_list_thaw(capture_file_state *cf);

// A file still being written by someone else: open it, read what has arrived in steps of up to
// count records, and finish when the writer is done. Each returns 0 or the error code.
int file_start_tail(const char *name, int is_temporary, capture_file_state *cf);
int file_continue_tail(capture_file_state *cf, int count);
int file_finish_tail(capture_file_state *cf);
// Keep the last row in view while a growing file is read.
extern int capture_auto_scroll;

// ---- Filtering, finding and selecting ----
// (file_set_display_filter, file_select_row, file_unselect: file.h)

// Rebuilds the packet list from the frame list with the current display and colour filters.
void file_refilter(capture_file_state *cf);
// Selects the next frame after the current one (or before it, with find_backward) that passes the
// display filter and matches the program, going round the list: TRUE when one was found.
int file_find_next(capture_file_state *cf, const struct dfilter_program *program);
enum {
    FILE_GOTO_SELECTED = 0,
    FILE_GOTO_NO_FRAME = 1,
    FILE_GOTO_NOT_DISPLAYED = 2,
};
// Selects the first frame whose number is at least the given one: FILE_GOTO_*.
int file_goto_frame(capture_file_state *cf, uint32_t number);
// Reads a frame's bytes again into cf's packet_bytes: FALSE, with *err set, when they cannot be
// had whole (then the buffer must not be decoded as the frame's).
int file_reread_frame(capture_file_state *cf, const frame_data *frame, int *err);
// The same into dest (PACKET_BYTES_SIZE bytes).
int file_reread_frame_into(capture_file_state *cf, const frame_data *frame, uint8_t *dest, int *err);
// Forgets the bytes kept for re-reads: the file they came from is closed or opened again, or an
// operation begins that must find what the file holds now (a file cut short meanwhile is then
// reported, not decoded from the bytes it had).
void file_reread_forget();
// What a selection of a row in the packet list does: nothing while a file is being read (its
// reader owns the stream), else file_select_row.
void file_row_selected(capture_file_state *cf, int row);
void file_clear_views();
// Rewrites the time columns of every row after the time display changed.
void file_retime(capture_file_state *cf);

// The colour-filter matcher for g_slist_foreach over color_filter_list.
struct color_filter_match {
    color_filter *match;  // the first filter that matched, or null
    proto_node *tree;
    const uint8_t *bytes;
    const frame_data *frame;
};
void color_filter_match_cb(void *filter, void *match_state);

// The item of the tree row selected last (main window or a packet window), or null.
extern field_info *selected_field;
// Forgets selected_field when it is an item of cf's selected tree (the main window's); a field of a
// packet window's own tree stays selected.
void file_forget_main_selected_field(capture_file_state *cf);

// ---- Saving ----
// Writes the open file's frames (all, or only those displayed) as file_type into name; a full
// save then opens and reads the new file. 0, or the code of the first failure after showing it.
int file_save_as(const char *name, capture_file_state *cf, int displayed_only, int file_type);

// ---- Messages for failed file operations ----
// Each returns a message format with one "%s" for the file name, valid until its next call; show
// it with file_error_message_box.
const char *file_open_error_text(int code, int for_writing);
const char *file_read_error_text(int code);
const char *file_write_error_text(int code);
const char *file_close_error_text(int code);
// What went wrong while reading records of the open file, as a sentence.
const char *file_read_failure_text(int code);
// The format filled with the file name, as a warning.
void file_error_message_box(const char *format, const char *file_name);
