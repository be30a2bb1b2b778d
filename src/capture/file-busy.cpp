// The busy state of cf: what a command asked for while a long operation ran, done once it ends.
#include "file-ops.h"
#include "file.h"
#include "ui-calls.h"

namespace {

// Long operations nest (a find started from a re-filter's events, say): only the outermost end
// acts on what was asked meanwhile.
int busy_depth = 0;
bool close_pending = false;
bool refilter_pending = false;

}  // namespace

void file_busy_begin(capture_file_state *)
{
    if (busy_depth++ == 0)
        menus_set_busy(TRUE);
}

void file_busy_end(capture_file_state *cf)
{
    if (busy_depth == 0 || --busy_depth > 0)
        return;
    menus_set_busy(FALSE);
    // A close makes a re-filter pointless; a re-filter asked for during a re-filter runs once more,
    // with whatever filters are in force by then.
    if (close_pending) {
        close_pending = false;
        refilter_pending = false;
        file_close(cf);
    } else if (refilter_pending) {
        refilter_pending = false;
        file_refilter(cf);
    }
}

int file_is_busy()
{
    return busy_depth > 0;
}

int file_close_pending()
{
    return close_pending;
}

int file_defer_while_busy(int close)
{
    if (busy_depth == 0)
        return FALSE;
    if (close)
        close_pending = true;
    else
        refilter_pending = true;
    return TRUE;
}

int file_refuse_while_busy()
{
    if (busy_depth == 0)
        return FALSE;
    message_box(MESSAGE_BOX_WARNING,
                nullptr,
                "%s",
                "The capture file is busy: try again once the current operation has finished.");
    return TRUE;
}
