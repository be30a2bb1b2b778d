// Stand-ins for opening, reading, closing, filtering and selecting, until the file-reading module replaces them.
//
// They keep the contracts callers rely on (a failed open is shown and reported, close leaves the
// window empty, a filter that does not compile is shown and changes nothing) without reading frames.
#include "dfilter.h"
#include "file.h"
#include "ui-calls.h"

int file_open(const char *name, int, capture_file_state *)
{
    message_box(MESSAGE_BOX_WARNING, nullptr, "The file \"%s\" could not be opened: this build does not read capture files yet.",
                name);
    return KVN_ERR_OPEN_FAILED;
}

int file_read_all(capture_file_state *)
{
    return 0;
}

void file_close(capture_file_state *)
{
    status_bar_pop(STATUS_CONTEXT_FILE);
    main_window_set_title("The Orvandel Network Analyzer");
    menus_set_file_open(FALSE);
    menus_set_file_unsaved(FALSE);
    menus_set_have_packets(FALSE);
    menus_set_packet_selected(FALSE);
    menus_set_capturing(FALSE);
}

int file_set_display_filter(capture_file_state *c, char *text)
{
    dfilter_program *program = nullptr;
    if (text) {
        if (dfilter_build(text, &program) != 0) {
            message_box(MESSAGE_BOX_WARNING, nullptr, "%s", dfilter_error_text);
            g_free(text);
            return FALSE;
        }
        if (!program) {
            g_free(text);
            text = nullptr;
        }
    }
    g_free(c->display_filter_text);
    c->display_filter_text = text;
    dfilter_release(c->display_filter);
    c->display_filter = program;
    return TRUE;
}

void file_select_row(capture_file_state *, int)
{
}

void file_unselect(capture_file_state *c)
{
    c->frame_selected = FALSE;
}
