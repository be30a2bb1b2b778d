// Opening a capture file into cf, reading its records into the frame list and the packet list, closing it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <glib.h>

#include "color-filters.h"
#include "conversation.h"
#include "decoder-entries.h"
#include "dfilter.h"
#include "file-ops.h"
#include "plugins.h"
#include "resolv.h"
#include "ui-calls.h"
#include "util.h"

int capture_auto_scroll = FALSE;
file_time first_frame_time;
bool first_frame_time_set = false;
file_time prev_displayed_time;
bool prev_displayed_time_set = false;

namespace {

void set_menus_closed()
{
    menus_set_file_open(FALSE);
    menus_set_file_unsaved(FALSE);
    menus_set_have_packets(FALSE);
    menus_set_packet_selected(FALSE);
    menus_set_capturing(FALSE);
}

// Reads up to count records (0 = all) through file_read_packet_cb: 0 or the read error code.
// Stops early when the file was asked to close meanwhile.
int read_records(capture_file_state *cf, int count)
{
    int err = 0;
    for (int delivered = 0; count <= 0 || delivered < count; delivered++) {
        int64_t offset = kvn_reader_next(cf->reader, &err);
        if (offset <= 0)
            break;
        file_read_packet_cb(cf, kvn_reader_header(cf->reader), offset, kvn_reader_data(cf->reader));
        if (file_close_pending())
            break;
    }
    return err;
}

// A close asked for while records were read happens now, as the read ends: TRUE when it did.
bool end_read_if_closing(capture_file_state *cf)
{
    if (!file_close_pending())
        return false;
    progress_bar_set_fraction(0);
    file_busy_end(cf);
    return true;
}

void update_progress(capture_file_state *cf)
{
    off_t position = lseek(cf->file_descriptor, 0, SEEK_CUR);
    double fraction = cf->file_size > 0 && position > 0
                          ? static_cast<double>(position) / static_cast<double>(cf->file_size)
                          : 0.0;
    progress_bar_set_fraction(fraction > 1.0 ? 1.0 : fraction);
    ui_run_pending_events();
}

// Random access for re-reads, by name: the reader's stream is gone.
void reopen_for_random_access(capture_file_state *cf)
{
    file_reread_forget();
    cf->file_descriptor = open(cf->file_name, O_RDONLY);
    cf->file_stream = cf->file_descriptor >= 0 ? fdopen(cf->file_descriptor, "rb") : nullptr;
    if (cf->file_stream)
        return;
    int err = errno;
    if (cf->file_descriptor >= 0)
        close(cf->file_descriptor);
    cf->file_descriptor = -1;
    // The rows stay; selecting one reports that its bytes cannot be read.
    file_error_message_box(file_open_error_text(err, FALSE), cf->file_name);
}

void scroll_to_last_row()
{
    int rows = packet_list_row_count();
    if (capture_auto_scroll && rows > 0)
        packet_list_moveto(rows - 1, 1.0, 1.0);
}

}  // namespace

void file_time_bases_clear()
{
    first_frame_time_set = false;
    prev_displayed_time_set = false;
}

void file_time_difference(file_time a, file_time b, uint32_t *secs, uint32_t *usecs)
{
    // Three of these for every frame: the usual case, a later time, without the divisions.
    if (a.usecs < 1000000 && b.usecs < 1000000 && a.secs >= b.secs && a.secs - b.secs <= INT32_MAX) {
        uint32_t s = a.secs - b.secs;
        if (a.usecs >= b.usecs) {
            *secs = s;
            *usecs = a.usecs - b.usecs;
            return;
        }
        if (s > 0) {
            *secs = s - 1;
            *usecs = a.usecs + 1000000 - b.usecs;
            return;
        }
    }
    int64_t d = (static_cast<int64_t>(a.secs) * 1000000 + a.usecs) - (static_cast<int64_t>(b.secs) * 1000000 + b.usecs);
    int64_t s = d / 1000000;
    int64_t us = d % 1000000;
    if (us < 0) {
        us += 1000000;
        s -= 1;
    }
    if (s > INT32_MAX)
        s = INT32_MAX;
    else if (s < INT32_MIN)
        s = INT32_MIN;
    *secs = static_cast<uint32_t>(static_cast<int32_t>(s));
    *usecs = static_cast<uint32_t>(us);
}

const char *file_read_failure_text(int code)
{
    static std::string text;
    switch (code) {
    case KVN_ERR_INVALID_RECORD:
        return "The capture file appears to be damaged or corrupt.";
    case KVN_ERR_TRUNCATED:
        return "The capture file appears to have been cut short in the middle of a packet.";
    case KVN_ERR_READ_FAILED:
        return "An attempt to read from the file failed for some unknown reason.";
    case KVN_ERR_NETWORK_TYPE:
        return "The capture file is for a network type that Orvandel doesn't support.";
    default:
        text = std::string("An error occurred while reading the capture file: ") + kvn_error_text(code) + ".";
        return text.c_str();
    }
}

int file_open(const char *name, int is_temporary, capture_file_state *cf)
{
    // Replacing cf under a running loop would free what it walks.
    if (file_refuse_while_busy())
        return KVN_ERR_OPEN_FAILED;
    int err = 0;
    kvn_reader *reader = kvn_reader_open(name, &err);
    if (!reader) {
        file_error_message_box(file_open_error_text(err, FALSE), name);
        return err;
    }
    int descriptor = kvn_reader_descriptor(reader);
    struct stat st;
    if (fstat(descriptor, &st) != 0) {
        err = errno;
        kvn_reader_close(reader);
        file_error_message_box(file_open_error_text(err, FALSE), name);
        return err;
    }
    // The name may be the open file's own: keep a copy before closing it.
    char *name_copy = g_strdup(name);
    file_close(cf);

    conversation_table_reset();
    packet_run_init_routines();

    cf->reader = reader;
    cf->file_stream = kvn_reader_stream(reader);
    cf->file_descriptor = descriptor;
    cf->file_size = static_cast<int64_t>(st.st_size);
    cf->file_name = name_copy;
    cf->is_temporary = is_temporary;
    cf->user_saved = !is_temporary;
    cf->file_type = static_cast<uint16_t>(kvn_reader_file_type(reader));
    cf->count = 0;
    cf->drops = 0;
    cf->elapsed_secs = cf->elapsed_usecs = 0;
    cf->snapshot_length = static_cast<uint32_t>(kvn_reader_snapshot_length(reader));
    cf->progress_on = FALSE;
    cf->progress_quantum = 0;
    cf->progress_next = 0;
    file_time_bases_clear();
    cf->frame_chunk = frame_data_chunk_new();
    return 0;
}

void file_close(capture_file_state *cf)
{
    if (file_defer_while_busy(TRUE))
        return;
    packet_windows_destroy_all();
    // While records are read the stream is the reader's own.
    if (cf->reader) {
        // A growing file is re-read through a stream of its own.
        if (cf->file_stream && cf->file_stream != kvn_reader_stream(cf->reader))
            fclose(cf->file_stream);
        kvn_reader_close(cf->reader);
        cf->reader = nullptr;
    } else if (cf->file_stream) {
        fclose(cf->file_stream);
    }
    cf->file_stream = nullptr;
    cf->file_descriptor = -1;
    file_reread_forget();
    if (cf->file_name) {
        if (cf->is_temporary)
            unlink(cf->file_name);
        g_free(cf->file_name);
        cf->file_name = nullptr;
    }
    cf->user_saved = FALSE;
    // The selection points into the frames about to go.
    file_unselect(cf);
    cf->current_frame = nullptr;
    cf->current_row = -1;
    if (cf->frame_chunk) {
        frame_data_chunk_destroy(cf->frame_chunk);
        cf->frame_chunk = nullptr;
    }
    dfilter_release(cf->read_filter);
    cf->read_filter = nullptr;
    cf->first_frame = cf->last_frame = nullptr;
    cf->first_displayed = cf->last_displayed = nullptr;
    cf->count = 0;
    packet_list_widget_freeze();
    packet_list_widget_clear();
    packet_list_widget_thaw();
    status_bar_pop(STATUS_CONTEXT_FILE);
    main_window_set_title("The Orvandel Network Analyzer");
    set_menus_closed();
}

int file_read_all(capture_file_state *cf)
{
    // Only the read that file_open began; never a second one inside a running operation.
    if (!cf->reader || file_is_busy())
        return KVN_ERR_READ_FAILED;
    std::string loading = std::string(" Loading: ") + util_base_name(cf->file_name) + "...";
    status_bar_push(STATUS_CONTEXT_FILE, loading.c_str());
    cf->progress_on = TRUE;
    cf->progress_next = 0;
    cf->progress_quantum = cf->file_size / 100;
    packet_list_freeze(cf);
    proto_labels_wanted = FALSE;

    file_busy_begin(cf);
    int err = read_records(cf, 0);
    if (end_read_if_closing(cf))
        return 0;

    cf->encapsulation = kvn_reader_encapsulation(cf->reader);
    kvn_reader_close(cf->reader);
    cf->reader = nullptr;
    cf->file_stream = nullptr;
    cf->file_descriptor = -1;
    cf->progress_on = FALSE;
    reopen_for_random_access(cf);
    cf->current_frame = cf->first_displayed;

    packet_list_thaw(cf);
    progress_bar_set_fraction(0);
    status_bar_pop(STATUS_CONTEXT_FILE);
    file_set_title_and_status(cf);
    menus_set_file_open(TRUE);
    menus_set_file_unsaved(!cf->user_saved);
    menus_set_have_packets(TRUE);
    if (cf->first_displayed && cf->file_stream)
        packet_list_select_row(0);
    if (err != 0)
        message_box(MESSAGE_BOX_WARNING, nullptr, "%s", file_read_failure_text(err));
    // A display filter changed meanwhile is applied now.
    file_busy_end(cf);
    return err;
}

namespace {

// The fields the filters of one decode test, and the programs they were gathered from: a filter may
// be replaced between two frames of a pass, and then they are gathered anew.
proto_field_set filter_fields;
std::vector<uint64_t> filter_fields_from, filters_now;

const proto_field_set &fields_tested(const frame_decode_for &what)
{
    filters_now.clear();
    for (const dfilter_program *program : what.filters)
        filters_now.push_back(dfilter_serial(program));
    if (what.colours)
        for (GSList *l = color_filter_list; l; l = l->next)
            filters_now.push_back(dfilter_serial(static_cast<const color_filter *>(l->data)->program));
    if (filters_now == filter_fields_from)
        return filter_fields;
    filter_fields.clear();
    for (const dfilter_program *program : what.filters)
        dfilter_add_fields(program, &filter_fields);
    if (what.colours)
        for (GSList *l = color_filter_list; l; l = l->next)
            dfilter_add_fields(static_cast<const color_filter *>(l->data)->program, &filter_fields);
    filter_fields_from = filters_now;
    return filter_fields;
}

// Name resolution as the rows were added: rows whose texts are made later show them as then.
int rows_name_resolution = FALSE;

// One decode of a frame for the packet list. Its tree is what the filters and colour filters test
// (null when nothing does). What is taken from a shown frame (its columns for the list or a summary
// line, its whole labelled tree for a printed one) is made by the same decode when there is nothing
// to filter, else only once the frame has passed, by a decode of its own.
struct list_decode {
    proto_node *tree;
    column_table *columns;  // the columns to fill for a shown frame, or null
    bool whole_tree;        // a whole labelled tree is printed
    bool made;              // the columns and the printed tree came with the first decode
    bool cannot_pass;       // its bytes alone showed that the deciding filter fails: decoded without a tree
};

// The times the frame has once it is kept and shown, set before it is decoded so that its filters test
// the frame's own numbers (frame.time_delta): the time since the first frame and since the last one
// shown, as if it were shown.
void set_shown_times(frame_data *fd)
{
    file_time now = {fd->abs_secs, fd->abs_usecs};
    file_time_difference(now, first_frame_time_set ? first_frame_time : now, &fd->rel_secs, &fd->rel_usecs);
    file_time_difference(now, prev_displayed_time_set ? prev_displayed_time : now, &fd->delta_secs, &fd->delta_usecs);
}

// A decode of what is taken from a shown frame: its columns filled, and its whole tree with labels
// when one is printed (else a tree only if plug-ins want one).
proto_node *decode_shown(frame_data *fd, const uint8_t *data, const list_decode &d)
{
    // Set for every frame, since what runs between two frames (a selection) may have changed it.
    proto_labels_wanted = d.whole_tree;
    fd->columns = d.columns;
    if (d.columns)
        column_table_clear_texts(d.columns);
    return file_decode_frame(data, fd, frame_decode_for{{nullptr, nullptr, nullptr}, false, d.whole_tree});
}

list_decode decode_for_list(frame_data *fd, capture_file_state *cf, const uint8_t *data,
                            const dfilter_program *read_filter)
{
    set_shown_times(fd);
    const file_row_printer *printer = file_row_printing;
    list_decode d{nullptr, nullptr, printer && printer->whole_tree, false, false};
    if (packet_list_keeps_texts() || (printer && printer->columns))
        d.columns = &cf->columns;
    if (!read_filter && !cf->display_filter && !color_filter_list) {
        d.tree = decode_shown(fd, data, d);
        d.made = true;
        return d;
    }
    proto_labels_wanted = FALSE;
    fd->columns = nullptr;
    // The read filter decides first, else the display filter. A frame that it cannot pass needs no
    // tree, but it is still decoded: what decoders keep from frame to frame (conversations, requests
    // awaiting their replies) must see every frame.
    const dfilter_program *deciding = read_filter ? read_filter : cf->display_filter;
    if (deciding && !file_frame_may_match(deciding, data, fd)) {
        packet_decode_frame(data, fd, nullptr);
        d.cannot_pass = true;
        return d;
    }
    // One that it lets through is likely to pass: its columns come with the filter's decode.
    if (deciding && d.columns && !d.whole_tree && dfilter_tests_bytes(deciding)) {
        fd->columns = d.columns;
        column_table_clear_texts(d.columns);
        d.made = true;
    }
    d.tree = file_decode_frame(data, fd, frame_decode_for{{read_filter, cf->display_filter, nullptr}, true, false});
    return d;
}

void release_decode(frame_data *fd, list_decode &d)
{
    if (d.tree)
        proto_tree_release(d.tree);
    d.tree = nullptr;
    fd->columns = nullptr;
}

// The rest of file_add_to_packet_list once the frame is decoded: the display filter, its colour,
// times, columns and row; the decode's tree is released.
void add_decoded_to_packet_list(frame_data *fd, capture_file_state *cf, const uint8_t *data, list_decode &d)
{
    file_time now = {fd->abs_secs, fd->abs_usecs};
    if (!first_frame_time_set) {
        first_frame_time = now;
        first_frame_time_set = true;
    }
    file_time_difference(now, first_frame_time, &cf->elapsed_secs, &cf->elapsed_usecs);

    bool passed = !d.cannot_pass &&
                  (!cf->display_filter || dfilter_matches(cf->display_filter, d.tree, data, fd->captured_length));
    color_filter_match colour = {nullptr, d.tree, data, fd};
    // Only a shown row needs its colour.
    if (passed && color_filter_list && d.tree)
        g_slist_foreach(color_filter_list, color_filter_match_cb, &colour);
    if (!passed) {
        fd->flags &= ~static_cast<uint32_t>(FRAME_PASSED_DISPLAY_FILTER);
        release_decode(fd, d);
        return;
    }

    fd->flags |= FRAME_PASSED_DISPLAY_FILTER;
    // Its relative and delta times were set before the decode.
    prev_displayed_time = now;
    prev_displayed_time_set = true;
    if (!d.made && (d.columns || d.whole_tree)) {
        release_decode(fd, d);
        d.tree = decode_shown(fd, data, d);
    }
    if (d.columns)
        packet_fill_columns(fd);
    if (!cf->first_displayed)
        cf->first_displayed = fd;
    cf->last_displayed = fd;
    const ui_color *bg = colour.match ? &colour.match->bg_color : &color_white;
    const ui_color *fg = colour.match ? &colour.match->fg_color : &color_black;
    int row = packet_list_append(d.columns ? d.columns->texts : nullptr, bg, fg, fd);
    rows_name_resolution = name_resolution;
    if (fd == cf->current_frame)
        cf->current_row = row;
    if (const file_row_printer *printer = file_row_printing)
        printer->print(printer->data, fd, data, d.tree, d.columns);
    release_decode(fd, d);
}

}  // namespace

const file_row_printer *file_row_printing = nullptr;

int file_frame_may_match(const dfilter_program *program, const uint8_t *data, const frame_data *fd)
{
    // Plug-ins see payloads only in a tree and may add any field there: with plug-ins only the
    // decode can tell.
    return plugins_enabled_count > 0 || dfilter_may_match(program, data, fd->captured_length);
}

proto_node *file_decode_frame(const uint8_t *data, frame_data *fd, const frame_decode_for &what)
{
    bool filtered = what.colours && color_filter_list;
    for (const dfilter_program *program : what.filters)
        filtered = filtered || program;
    // Plug-ins look at payloads only when a tree is built.
    bool plugins = plugins_enabled_count > 0;
    if (!filtered && !what.whole_tree && !plugins) {
        packet_decode_frame(data, fd, nullptr);
        return nullptr;
    }
    proto_node *tree = proto_tree_new();
    // The plug-ins' filters test the tree as it is built, and labels are for a whole tree.
    bool for_filters_only = !what.whole_tree && !plugins && !proto_labels_wanted;
    if (!for_filters_only) {
        packet_decode_frame(data, fd, tree);
        return tree;
    }
    const proto_field_set &tested = fields_tested(what);
    // Protocols none of whose fields are tested are left out, unless one of those fields turns out to
    // lie under one of them (an ICMP error's inner header): then once more, with every protocol.
    proto_tree_keep_only(&tested, TRUE);
    packet_decode_frame(data, fd, tree);
    bool missed = proto_tree_missed_fields();
    proto_tree_keep_only(nullptr);
    if (missed) {
        proto_tree_release(tree);
        tree = proto_tree_new();
        if (fd->columns)
            column_table_clear_texts(fd->columns);
        proto_tree_keep_only(&tested);
        packet_decode_frame(data, fd, tree);
        proto_tree_keep_only(nullptr);
    }
    return tree;
}

void file_read_packet_cb(void *user_data, const kvn_packet_header *header, int64_t data_offset, const uint8_t *data)
{
    auto *cf = static_cast<capture_file_state *>(user_data);
    if (cf->progress_on && data_offset >= cf->progress_next) {
        update_progress(cf);
        cf->progress_next += cf->progress_quantum;
    }
    frame_data *fd = frame_data_from_record(cf->frame_chunk, header, data_offset);
    if (!cf->read_filter) {
        capture_file_append_frame(cf, fd);
        file_add_to_packet_list(fd, cf, data);
        return;
    }
    // The read filter tests the frame as it will be numbered, and when it is kept its tree serves the
    // display filter and the colours too.
    fd->number = cf->count + 1;
    list_decode d = decode_for_list(fd, cf, data, cf->read_filter);
    if (d.cannot_pass || !dfilter_matches(cf->read_filter, d.tree, data, fd->captured_length)) {
        release_decode(fd, d);
        frame_data_chunk_give_back(cf->frame_chunk, fd);
        return;
    }
    capture_file_append_frame(cf, fd);
    add_decoded_to_packet_list(fd, cf, data, d);
}

void file_add_to_packet_list(frame_data *fd, capture_file_state *cf, const uint8_t *data)
{
    list_decode d = decode_for_list(fd, cf, data, nullptr);
    add_decoded_to_packet_list(fd, cf, data, d);
}

int file_make_row_texts(capture_file_state *cf, frame_data *fd, column_table *ct)
{
    column_table_clear_texts(ct);
    // While a file is read its reader owns the stream (and the list is not shown).
    static uint8_t bytes[PACKET_BYTES_SIZE];
    int err;
    if (cf->reader || !file_reread_frame_into(cf, fd, bytes, &err))
        return FALSE;
    // This may run between two frames of a long operation: what that operation set stays as it was.
    decode_state state = dstate;
    int labels = proto_labels_wanted;
    int names = name_resolution;
    tcp_segment_hook follower = tcp_follow_hook;
    column_table *columns = fd->columns;
    proto_labels_wanted = FALSE;
    name_resolution = rows_name_resolution;
    tcp_follow_hook = nullptr;
    fd->columns = ct;
    proto_node *tree = file_decode_frame(bytes, fd, frame_decode_for{{nullptr, nullptr, nullptr}, false, false});
    packet_fill_columns(fd);
    if (tree)
        proto_tree_release(tree);
    fd->columns = columns;
    tcp_follow_hook = follower;
    name_resolution = names;
    proto_labels_wanted = labels;
    dstate = state;
    return TRUE;
}

void file_set_title_and_status(capture_file_state *cf)
{
    const char *name = cf->is_temporary ? "<capture>" : util_base_name(cf->file_name ? cf->file_name : "");
    std::string status = std::string(" File: ") + name + "  Drops: " + std::to_string(cf->drops);
    status_bar_push(STATUS_CONTEXT_FILE, status.c_str());
    std::string title = std::string(name) + " - Orvandel";
    main_window_set_title(title.c_str());
}

void packet_list_freeze(capture_file_state *cf)
{
    for (int i = 0; i < cf->columns.count; i++)
        packet_list_set_column_auto_resize(i, FALSE);
    packet_list_widget_freeze();
}

void packet_list_thaw(capture_file_state *cf)
{
    for (int i = 0; i < cf->columns.count; i++) {
        if (column_resize_class(cf->columns.formats[i]) == 2) {
            packet_list_set_column_width(i, cf->columns.widths ? cf->columns.widths[i] : 0);
        } else {
            packet_list_set_column_auto_resize(i, TRUE);
        }
    }
    packet_list_widget_thaw();
    for (int i = 0; i < cf->columns.count; i++)
        packet_list_set_column_resizeable(i, TRUE);
}

int file_start_tail(const char *name, int is_temporary, capture_file_state *cf)
{
    int err = file_open(name, is_temporary, cf);
    if (err != 0)
        return err;
    menus_set_capturing(TRUE);
    menus_set_have_packets(TRUE);
    for (int i = 0; i < cf->columns.count; i++) {
        if (column_resize_class(cf->columns.formats[i]) == 1) {
            packet_list_set_column_auto_resize(i, TRUE);
        } else {
            packet_list_set_column_auto_resize(i, FALSE);
            packet_list_set_column_width(i, cf->columns.widths ? cf->columns.widths[i] : 0);
            packet_list_set_column_resizeable(i, TRUE);
        }
    }
    // Re-reads go through a stream of our own: the reader's moves on as the file grows.
    cf->file_stream = fopen(name, "rb");
    status_bar_push(STATUS_CONTEXT_FILE, " <live capture in progress>");
    return 0;
}

int file_continue_tail(capture_file_state *cf, int count)
{
    if (!cf->reader)
        return KVN_ERR_READ_FAILED;
    packet_list_widget_freeze();
    proto_labels_wanted = FALSE;
    file_busy_begin(cf);
    int err = read_records(cf, count <= 0 ? 1 : count);
    if (end_read_if_closing(cf))
        return err;
    packet_list_widget_thaw();
    scroll_to_last_row();
    file_busy_end(cf);
    return err;
}

int file_finish_tail(capture_file_state *cf)
{
    if (!cf->reader)
        return KVN_ERR_READ_FAILED;
    packet_list_widget_freeze();
    proto_labels_wanted = FALSE;
    file_busy_begin(cf);
    int err = read_records(cf, 0);
    if (end_read_if_closing(cf))
        return err;
    packet_list_thaw(cf);
    scroll_to_last_row();
    cf->encapsulation = kvn_reader_encapsulation(cf->reader);
    kvn_reader_close(cf->reader);
    cf->reader = nullptr;
    status_bar_pop(STATUS_CONTEXT_FILE);
    file_set_title_and_status(cf);
    menus_set_capturing(FALSE);
    menus_set_file_open(TRUE);
    menus_set_file_unsaved(!cf->user_saved);
    file_busy_end(cf);
    return err;
}
