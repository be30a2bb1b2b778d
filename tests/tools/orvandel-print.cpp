// orvandel-print: reads a capture file as the program does, with the recording UI, and prints it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <glib.h>

#include "color-filters.h"
#include "column.h"
#include "dfilter.h"
#include "file-ops.h"
#include "packet.h"
#include "print.h"
#include "resolv.h"
#include "ui-record.h"

namespace {

void usage()
{
    fprintf(stderr,
            "usage: orvandel-print [-R read filter] [-d display filter] [-S] [-x] [-P] [-n] [-t r|a|d] [-q] "
            "file\n");
}

// The program's default packet-list columns.
GList *default_columns()
{
    static const char *const columns[][2] = {
        {"No.", "%m"},
        {"Time", "%t"},
        {"Source", "%s"},
        {"Destination", "%d"},
        {"Protocol", "%p"},
        {"Info", "%i"},
    };
    GList *list = nullptr;
    for (const auto &c : columns) {
        auto *entry = g_new0(column_format_entry, 1);
        entry->title = g_strdup(c[0]);
        entry->format = g_strdup(c[1]);
        list = g_list_append(list, entry);
    }
    return list;
}

}  // namespace

int main(int argc, char **argv)
{
    const char *read_filter_text = nullptr;
    const char *display_filter_text = nullptr;
    print_options options = {TRUE, "/dev/stdout", PRINT_FORMAT_TEXT, FALSE, FALSE, TRUE};
    bool quiet = false;
    int opt;
    opterr = 0;
    while ((opt = getopt(argc, argv, "+R:d:SxPnt:q")) != -1) {
        switch (opt) {
        case 'R':
            read_filter_text = optarg;
            break;
        case 'd':
            display_filter_text = optarg;
            break;
        case 'S':
            options.print_summary = TRUE;
            break;
        case 'x':
            options.print_hex = TRUE;
            break;
        case 'P':
            options.format = PRINT_FORMAT_POSTSCRIPT;
            break;
        case 'n':
            name_resolution = FALSE;
            break;
        case 'q':
            quiet = true;
            break;
        case 't':
            if (strcmp(optarg, "r") == 0)
                time_display = TIME_RELATIVE;
            else if (strcmp(optarg, "a") == 0)
                time_display = TIME_ABSOLUTE;
            else if (strcmp(optarg, "d") == 0)
                time_display = TIME_DELTA;
            else {
                usage();
                return 2;
            }
            break;
        default:
            usage();
            return 2;
        }
    }
    if (optind != argc - 1) {
        usage();
        return 2;
    }
    const char *file_name = argv[optind];

    // Messages that the window would show go to standard error; rows keep no texts.
    ui_record_echo_messages(stderr);
    ui_record_keep_row_texts(false);

    GList *columns = default_columns();
    column_attach_pref_list(&columns);
    packet_startup();
    capture_file_reset(&cf);
    column_table_build(&cf.columns);
    cf.color_filters = color_filters_init();

    dfilter_program *read_filter = nullptr;
    if (read_filter_text && dfilter_build(read_filter_text, &read_filter) != 0) {
        fprintf(stderr, "%s\n", dfilter_error_text ? dfilter_error_text : "");
        return 2;
    }
    // A filter in force when the file is opened, as in the window's filter bar: the frames are
    // decoded once, as they are read.
    if (display_filter_text && !file_set_display_filter(&cf, g_strdup(display_filter_text)))
        return 2;
    if (file_open(file_name, FALSE, &cf) != 0) {
        dfilter_release(read_filter);
        return 1;
    }
    cf.read_filter = read_filter;
    int status = 0;
    int err;
    if (quiet) {
        err = file_read_all(&cf);
        printf("%u frames, %d displayed\n", cf.count, packet_list_row_count());
    } else {
        // Printed as it is read, in the one pass.
        fflush(stdout);
        int printed;
        err = file_read_and_print(&cf, &options, &printed);
        if (!printed) {
            fprintf(stderr, "orvandel-print: the output could not be written\n");
            status = 1;
        }
    }
    if (err != 0)
        status = 1;
    fflush(stdout);
    file_close(&cf);
    return status;
}
