// Printing every displayed frame of the open file, as summary lines or as trees.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "file.h"
#include "plugins.h"
#include "print.h"
#include "ui-calls.h"

namespace {

// Re-reads a frame's bytes into cf's buffer; false when they cannot be had.
bool reread_frame(capture_file_state *cf, const frame_data *fd, int *err)
{
    *err = 0;
    if (fd->captured_length > sizeof cf->packet_bytes || !cf->file_stream) {
        *err = KVN_ERR_READ_FAILED;
        return false;
    }
    return kvn_reread_record(cf->file_type,
                             cf->file_stream,
                             fd->data_offset,
                             cf->packet_bytes,
                             static_cast<int>(fd->captured_length),
                             err) != 0;
}

// One summary line: each cell at least its column's width, the Number column right-aligned, the
// last column unpadded.
std::string summary_line(const column_table *ct, const std::vector<int> &widths, char *const *cells)
{
    std::string line;
    for (int i = 0; i < ct->count; i++) {
        const char *text = cells[i] ? cells[i] : "";
        size_t length = strlen(text);
        size_t width = static_cast<size_t>(widths[i]);
        size_t pad = width > length ? width - length : 0;
        if (ct->formats[i] == COLFMT_NUMBER)
            line.append(pad, ' ').append(text);
        else
            line.append(text).append(pad, ' ');
        line += i + 1 < ct->count ? ' ' : '\n';
    }
    return line;
}

std::vector<int> summary_widths(const column_table *ct)
{
    std::vector<int> widths(static_cast<size_t>(ct->count), 0);
    for (int i = 0; i + 1 < ct->count; i++) {
        int title = ct->titles[i] ? static_cast<int>(strlen(ct->titles[i])) : 0;
        widths[static_cast<size_t>(i)] = std::max(title, column_widest_sample_length(ct->formats[i]));
    }
    return widths;
}

}  // namespace

int file_print(capture_file_state *cf, const print_options *options)
{
    if (file_refuse_while_busy())
        return FALSE;
    cf->print_stream = print_open(options->to_file, options->destination);
    if (!cf->print_stream)
        return FALSE;
    file_busy_begin(cf);
    FILE *out = cf->print_stream;
    int format = options->format;
    print_begin(out, format);

    column_table *ct = &cf->columns;
    std::vector<int> widths;
    if (options->print_summary) {
        widths = summary_widths(ct);
        print_line(out, format, summary_line(ct, widths, ct->titles).c_str());
    }

    proto_labels_wanted = TRUE;
    uint32_t quantum = cf->count / 100;
    uint32_t next_step = 0;
    uint32_t i = 0;
    bool first = true;
    uint32_t unreadable = 0;
    int reread_error = 0;
    for (frame_data *fd = cf->first_frame; fd; fd = fd->next, i++) {
        if (i >= next_step) {
            progress_bar_set_fraction(static_cast<double>(i) / static_cast<double>(cf->count ? cf->count : 1));
            next_step += quantum;
            ui_run_pending_events();
        }
        // The file is to be closed: what was printed so far is ended properly.
        if (file_close_pending())
            break;
        if (!frame_passed_display_filter(fd))
            continue;
        int err;
        // Never print a frame from the bytes of another.
        if (!reread_frame(cf, fd, &err)) {
            if (unreadable++ == 0)
                reread_error = err;
            continue;
        }
        if (options->print_summary) {
            fd->columns = ct;
            column_table_clear_texts(ct);
            // A tree only for the plug-ins' filters, as when the packet list is filled.
            proto_node *tree = plugins_enabled_count > 0 ? proto_tree_new() : nullptr;
            packet_decode_frame(cf->packet_bytes, fd, tree);
            packet_fill_columns(fd);
            if (tree)
                proto_tree_release(tree);
            print_line(out, format, summary_line(ct, widths, ct->texts).c_str());
            fd->columns = nullptr;
        } else {
            if (!first)
                print_line(out, format, "\n");
            proto_node *tree = proto_tree_new();
            packet_decode_frame(cf->packet_bytes, fd, tree);
            print_tree(options, tree, cf->packet_bytes, fd, out);
            proto_tree_release(tree);
            if (options->print_hex)
                print_hex_dump(out, format, cf->packet_bytes, fd->captured_length, frame_encoding(fd));
        }
        first = false;
    }

    print_end(out, format);
    int complete = print_close(options->to_file, out);
    progress_bar_set_fraction(0);
    cf->print_stream = nullptr;
    file_busy_end(cf);
    if (unreadable > 0)
        message_box(MESSAGE_BOX_WARNING,
                    nullptr,
                    "%u frame%s could not be read again and %s not printed: %s",
                    unreadable,
                    unreadable == 1 ? "" : "s",
                    unreadable == 1 ? "was" : "were",
                    kvn_error_text(reread_error));
    return complete;
}
