// Re-filtering the packet list, finding a frame, going to a frame, and rewriting the time columns.
#include <string>

#include <glib.h>

#include "color-filters.h"
#include "conversation.h"
#include "dfilter.h"
#include "file-ops.h"
#include "ui-calls.h"

namespace {

// Progress over the frame list: at most a hundred steps, each running the pending events.
struct frame_progress {
    uint32_t count;
    uint32_t quantum;
    uint32_t next_step = 0;

    explicit frame_progress(uint32_t frames) : count(frames), quantum(frames / 100) {}

    void at(uint32_t i)
    {
        if (i < next_step)
            return;
        progress_bar_set_fraction(count ? static_cast<double>(i) / static_cast<double>(count) : 0.0);
        next_step += quantum;
        ui_run_pending_events();
    }
};

// Frames whose bytes could not be read again, reported once when the operation ends.
struct unreadable_frames {
    uint32_t count = 0;
    int first_error = 0;

    void add(int err)
    {
        if (count++ == 0)
            first_error = err;
    }

    void report(const char *left_out) const
    {
        if (count == 0)
            return;
        message_box(MESSAGE_BOX_WARNING,
                    nullptr,
                    "%u frame%s could not be read again from the file and %s %s.\n%s",
                    count,
                    count == 1 ? "" : "s",
                    count == 1 ? "was" : "were",
                    left_out,
                    file_read_failure_text(first_error));
    }
};

void show_and_select_row(int row)
{
    if (!packet_list_row_is_visible(row))
        packet_list_moveto(row, 0.0, 0.0);
    packet_list_set_focus_row(row);
    packet_list_select_row(row);
}

}  // namespace

int file_set_display_filter(capture_file_state *cf, char *text)
{
    dfilter_program *program = nullptr;
    if (text) {
        if (dfilter_build(text, &program) != 0) {
            message_box(MESSAGE_BOX_WARNING, nullptr, "%s", dfilter_error_text ? dfilter_error_text : "");
            g_free(text);
            return FALSE;
        }
        // Nothing but white space is no filter.
        if (!program) {
            g_free(text);
            text = nullptr;
        }
    }
    g_free(cf->display_filter_text);
    cf->display_filter_text = text;
    dfilter_release(cf->display_filter);
    cf->display_filter = program;
    file_refilter(cf);
    return TRUE;
}

void file_refilter(capture_file_state *cf)
{
    // A read, or another re-filter, is walking the frames: re-filter once it has ended.
    if (file_defer_while_busy(FALSE))
        return;
    file_busy_begin(cf);
    file_reread_forget();
    conversation_table_reset();
    // Every frame is decoded for the first time again, so what decoders keep from a first decode is
    // rebuilt in frame order after their init routines have emptied it.
    for (frame_data *fd = cf->first_frame; fd; fd = fd->next)
        fd->flags &= ~static_cast<uint32_t>(FRAME_VISITED);
    packet_run_init_routines();
    progress_bar_set_fraction(0);
    packet_list_widget_freeze();
    packet_list_widget_clear();
    cf->first_displayed = cf->last_displayed = nullptr;
    cf->current_row = -1;
    file_time_bases_clear();
    proto_labels_wanted = FALSE;

    frame_progress progress(cf->count);
    unreadable_frames unreadable;
    uint32_t i = 0;
    for (frame_data *fd = cf->first_frame; fd; fd = fd->next, i++) {
        progress.at(i);
        if (file_close_pending())
            break;
        int err;
        if (!file_reread_frame(cf, fd, &err)) {
            // No row rather than one decoded from another frame's bytes.
            fd->flags &= ~static_cast<uint32_t>(FRAME_PASSED_DISPLAY_FILTER);
            unreadable.add(err);
            continue;
        }
        file_add_to_packet_list(fd, cf, cf->packet_bytes);
    }
    progress_bar_set_fraction(0);

    // The toolkit's list takes a selection only once it is attached again.
    packet_list_widget_thaw();
    if (file_close_pending()) {
        file_busy_end(cf);
        return;
    }
    if (cf->current_row == -1) {
        file_unselect(cf);
        cf->current_frame = cf->first_displayed;
    } else {
        if (!packet_list_row_is_visible(cf->current_row))
            packet_list_moveto(cf->current_row, 0.0, 0.0);
        if (cf->frame_selected)
            packet_list_select_row(cf->current_row);
        file_forget_main_selected_field(cf);
    }
    unreadable.report("not shown");
    file_busy_end(cf);
}

void color_filter_match_cb(void *filter_data, void *state_data)
{
    auto *filter = static_cast<color_filter *>(filter_data);
    auto *state = static_cast<color_filter_match *>(state_data);
    if (!filter->program || state->match)
        return;
    if (dfilter_matches(filter->program, state->tree, state->bytes, state->frame->captured_length))
        state->match = filter;
}

int file_find_next(capture_file_state *cf, const dfilter_program *program)
{
    if (file_refuse_while_busy())
        return FALSE;
    frame_data *start = cf->current_frame;
    if (!start)
        return FALSE;
    file_busy_begin(cf);
    file_reread_forget();
    progress_bar_set_fraction(0);
    proto_labels_wanted = FALSE;
    frame_progress progress(cf->count);
    unreadable_frames unreadable;
    frame_data *found = nullptr;
    frame_data *fd = start;
    for (uint32_t i = 0;; i++) {
        progress.at(i);
        if (file_close_pending())
            break;
        if (cf->find_backward)
            fd = fd->prev ? fd->prev : cf->last_frame;
        else
            fd = fd->next ? fd->next : cf->first_frame;
        if (frame_passed_display_filter(fd)) {
            int err;
            if (file_reread_frame(cf, fd, &err)) {
                // A tree of what the program tests, unless the bytes alone rule the frame out.
                bool match = false;
                if (file_frame_may_match(program, cf->packet_bytes, fd)) {
                    proto_node *tree = file_decode_frame(
                        cf->packet_bytes, fd, frame_decode_for{{program, nullptr, nullptr}, false, false});
                    match = dfilter_matches(program, tree, cf->packet_bytes, fd->captured_length);
                    if (tree)
                        proto_tree_release(tree);
                }
                if (match) {
                    found = fd;
                    break;
                }
            } else {
                unreadable.add(err);
            }
        }
        // The start frame is tested last, after a full circuit.
        if (fd == start)
            break;
    }
    progress_bar_set_fraction(0);
    if (file_close_pending()) {
        file_busy_end(cf);
        return FALSE;
    }
    unreadable.report("not searched");
    file_busy_end(cf);
    if (!found)
        return FALSE;
    int row = packet_list_find_row(found);
    if (row < 0)
        return FALSE;
    show_and_select_row(row);
    return TRUE;
}

int file_goto_frame(capture_file_state *cf, uint32_t number)
{
    frame_data *fd = cf->first_frame;
    while (fd && fd->number < number)
        fd = fd->next;
    if (!fd)
        return FILE_GOTO_NO_FRAME;
    if (!frame_passed_display_filter(fd))
        return FILE_GOTO_NOT_DISPLAYED;
    int row = packet_list_find_row(fd);
    if (row < 0)
        return FILE_GOTO_NOT_DISPLAYED;
    show_and_select_row(row);
    return FILE_GOTO_SELECTED;
}

void file_retime(capture_file_state *cf)
{
    // The rows are being built: the re-filter that follows the running operation formats the times.
    if (file_defer_while_busy(FALSE))
        return;
    column_table *ct = &cf->columns;
    packet_list_freeze(cf);
    // Rows hold the displayed frames in list order; a list that makes the texts of the rows it shows
    // makes them anew.
    if (!packet_list_keeps_texts())
        packet_list_remake_texts();
    int row = 0;
    for (frame_data *fd = packet_list_keeps_texts() ? cf->first_frame : nullptr; fd; fd = fd->next) {
        if (!frame_passed_display_filter(fd))
            continue;
        fd->columns = ct;
        for (int i = 0; i < ct->count; i++) {
            if (ct->formats[i] != COLFMT_TIME)
                continue;
            ct->texts[i][0] = '\0';
            packet_fill_time_column(fd, i);
            packet_list_set_text(row, i, ct->texts[i]);
        }
        fd->columns = nullptr;
        row++;
    }
    for (int i = 0; i < ct->count; i++) {
        if (ct->formats[i] != COLFMT_TIME)
            continue;
        int width = packet_list_text_width(column_widest_sample(COLFMT_TIME));
        if (ct->widths)
            ct->widths[i] = width;
        packet_list_set_column_width(i, width);
    }
    packet_list_thaw(cf);
}
