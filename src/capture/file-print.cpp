// Printing every displayed frame of the open file, as summary lines or as trees.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "file-ops.h"
#include "plugins.h"
#include "print.h"
#include "ui-calls.h"

namespace {

// One summary line: each cell at least its column's width, the Number column right-aligned, the
// last column unpadded.
const std::string &summary_line(const column_table *ct, const std::vector<int> &widths, char *const *cells)
{
    // One for every frame: its room is kept from line to line.
    static std::string line;
    line.clear();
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

// Prints frames one after another: the header line of a summary, then each frame's line, or its tree
// (after an empty line from the second on) and its hex dump.
struct frame_printer {
    const print_options *options;
    FILE *out;
    std::vector<int> widths;
    bool first = true;

    void begin(column_table *ct)
    {
        print_begin(out, options->format);
        if (options->print_summary) {
            widths = summary_widths(ct);
            print_line(out, options->format, summary_line(ct, widths, ct->titles).c_str());
        }
    }

    // The frame decoded with its columns filled (summary) or into a tree (trees).
    void print(const frame_data *fd, const uint8_t *bytes, proto_node *tree, const column_table *ct)
    {
        if (options->print_summary) {
            const std::string &line = summary_line(ct, widths, ct->texts);
            if (options->format == PRINT_FORMAT_TEXT)
                fwrite(line.data(), 1, line.size(), out);
            else
                print_line(out, options->format, line.c_str());
        } else {
            if (!first)
                print_line(out, options->format, "\n");
            print_tree(options, tree, bytes, fd, out);
            if (options->print_hex)
                print_hex_dump(out, options->format, bytes, fd->captured_length, frame_encoding(fd));
        }
        first = false;
    }
};

void print_added_row_cb(void *data, frame_data *fd, const uint8_t *bytes, proto_node *tree, column_table *columns)
{
    static_cast<frame_printer *>(data)->print(fd, bytes, tree, columns);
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
    file_reread_forget();
    FILE *out = cf->print_stream;
    column_table *ct = &cf->columns;
    frame_printer printer{options, out, {}};
    printer.begin(ct);

    proto_labels_wanted = TRUE;
    uint32_t quantum = cf->count / 100;
    uint32_t next_step = 0;
    uint32_t i = 0;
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
        if (!file_reread_frame(cf, fd, &err)) {
            if (unreadable++ == 0)
                reread_error = err;
            continue;
        }
        if (options->print_summary) {
            fd->columns = ct;
            column_table_clear_texts(ct);
            // A tree only for the plug-ins' filters, as when the packet list is filled.
            proto_node *tree = file_decode_frame(cf->packet_bytes, fd, frame_decode_for{{}, false, false});
            packet_fill_columns(fd);
            if (tree)
                proto_tree_release(tree);
            printer.print(fd, cf->packet_bytes, nullptr, ct);
            fd->columns = nullptr;
        } else {
            proto_node *tree = file_decode_frame(cf->packet_bytes, fd, frame_decode_for{{}, false, true});
            printer.print(fd, cf->packet_bytes, tree, nullptr);
            proto_tree_release(tree);
        }
    }

    print_end(out, options->format);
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

int file_read_and_print(capture_file_state *cf, const print_options *options, int *printed)
{
    *printed = FALSE;
    if (!cf->reader || file_is_busy())
        return KVN_ERR_READ_FAILED;
    FILE *out = print_open(options->to_file, options->destination);
    if (!out)
        return 0;
    frame_printer printer{options, out, {}};
    printer.begin(&cf->columns);
    file_row_printer rows{options->print_summary != 0, options->print_summary == 0, print_added_row_cb, &printer};
    file_row_printing = &rows;
    int err = file_read_all(cf);
    file_row_printing = nullptr;
    print_end(out, options->format);
    *printed = print_close(options->to_file, out);
    return err;
}
