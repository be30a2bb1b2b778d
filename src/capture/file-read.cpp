// Opening a capture file into cf, reading its records into the frame list and the packet list, closing it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <glib.h>

#include "color-filters.h"
#include "conversation.h"
#include "dfilter.h"
#include "file-ops.h"
#include "plugins.h"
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

void file_read_packet_cb(void *user_data, const kvn_packet_header *header, int64_t data_offset, const uint8_t *data)
{
    auto *cf = static_cast<capture_file_state *>(user_data);
    if (cf->progress_on && data_offset >= cf->progress_next) {
        update_progress(cf);
        cf->progress_next += cf->progress_quantum;
    }
    frame_data *fd = frame_data_from_record(cf->frame_chunk, header, data_offset);
    bool kept = true;
    if (cf->read_filter) {
        proto_node *tree = proto_tree_new();
        packet_decode_frame(data, fd, tree);
        kept = dfilter_matches(cf->read_filter, tree, data, fd->captured_length);
        proto_tree_release(tree);
    }
    if (!kept) {
        frame_data_chunk_give_back(cf->frame_chunk, fd);
        return;
    }
    capture_file_append_frame(cf, fd);
    file_add_to_packet_list(fd, cf, data);
}

void file_add_to_packet_list(frame_data *fd, capture_file_state *cf, const uint8_t *data)
{
    file_time now = {fd->abs_secs, fd->abs_usecs};
    if (!first_frame_time_set) {
        first_frame_time = now;
        first_frame_time_set = true;
    }
    file_time_difference(now, first_frame_time, &cf->elapsed_secs, &cf->elapsed_usecs);

    column_table *ct = &cf->columns;
    fd->columns = ct;
    column_table_clear_texts(ct);
    color_filter_match colour = {nullptr, nullptr, data, fd};
    bool passed = true;
    if (cf->display_filter || color_filter_list) {
        proto_node *tree = proto_tree_new();
        packet_decode_frame(data, fd, tree);
        if (cf->display_filter)
            passed = dfilter_matches(cf->display_filter, tree, data, fd->captured_length);
        // Only a shown row needs its colour.
        if (passed && color_filter_list) {
            colour.tree = tree;
            g_slist_foreach(color_filter_list, color_filter_match_cb, &colour);
        }
        proto_tree_release(tree);
    } else {
        // Plug-ins look at payloads only when a tree is built.
        proto_node *tree = plugins_enabled_count > 0 ? proto_tree_new() : nullptr;
        packet_decode_frame(data, fd, tree);
        if (tree)
            proto_tree_release(tree);
    }

    if (passed) {
        fd->flags |= FRAME_PASSED_DISPLAY_FILTER;
        if (!prev_displayed_time_set) {
            prev_displayed_time = now;
            prev_displayed_time_set = true;
        }
        fd->rel_secs = cf->elapsed_secs;
        fd->rel_usecs = cf->elapsed_usecs;
        file_time_difference(now, prev_displayed_time, &fd->delta_secs, &fd->delta_usecs);
        prev_displayed_time = now;
        packet_fill_columns(fd);
        if (!cf->first_displayed)
            cf->first_displayed = fd;
        cf->last_displayed = fd;
        const ui_color *bg = colour.match ? &colour.match->bg_color : &color_white;
        const ui_color *fg = colour.match ? &colour.match->fg_color : &color_black;
        int row = packet_list_append(ct->texts, bg, fg, fd);
        if (fd == cf->current_frame)
            cf->current_row = row;
    } else {
        fd->flags &= ~static_cast<uint32_t>(FRAME_PASSED_DISPLAY_FILTER);
    }
    fd->columns = nullptr;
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
