// The calls through which capture and file handling reaches the user interface.
//
// gtk/ implements them on the main window; tests and headless drivers link
// the recording implementation (library ui_record in tests/tools). Nothing
// here names a toolkit type, so capture/ never needs a GTK header.
#pragma once

#include <cstdint>

#include <glib.h>

#include "proto.h"

// Menu-state groups: each makes its group of menu items sensitive or not.
void menus_set_file_open(int on);
void menus_set_file_unsaved(int on);
void menus_set_capturing(int on);
void menus_set_have_packets(int on);
void menus_set_packet_selected(int on);

// Title of the main window.
void main_window_set_title(const char *title);

// Message box kinds and the Cancel bit of the button mask.
enum {
    MESSAGE_BOX_INFO = 0,
    MESSAGE_BOX_WARNING = 1,
    MESSAGE_BOX_CRITICAL = 2,
};
#define MESSAGE_BOX_CANCEL 1

// Shows a message without waiting for it to be read. The text is formatted
// into 2,048 bytes; pass user or file text as an argument, never as the format.
void message_box(int type, int *button_mask, const char *format, ...) G_GNUC_PRINTF(3, 4);

// The main window's tree view and byte view. The tree view shows a tree
// until it is cleared; its owner releases the tree only after clearing it.
void main_tree_view_clear(void);
void main_tree_view_fill(proto_node *tree);
void main_byte_view_clear(void);
// A highlight start or length below 0 highlights nothing; encoding 0 plain, 1 EBCDIC.
void main_byte_view_draw(const uint8_t *bytes, uint32_t length, int highlight_start, int highlight_length,
                         int encoding);

// Status bar: a stack of messages per context.
enum status_context {
    STATUS_CONTEXT_MAIN = 0, // " Ready to load or capture"
    STATUS_CONTEXT_FILE = 1, // the message of the current file operation
};
void status_bar_push(status_context context, const char *text);
void status_bar_pop(status_context context);

// Progress bar of the main window: a fraction from 0 to 1, 0 when idle.
void progress_bar_set_fraction(double fraction);
// Runs the toolkit's pending events, so that long operations keep the window alive.
void ui_run_pending_events(void);

// Destroys every open packet window (when the capture file is closed).
void packet_windows_destroy_all(void);

// The statistics window of a live capture, "Orvandel: Capture / Playback": its labels, one
// text each, then a Stop button. It holds a modal grab while it exists. Stop calls
// capture_stop_cb and closing the window capture_delete_cb, both with data.
enum { CAPTURE_WINDOW_LABELS = 10 };
void capture_window_show(const char *const texts[CAPTURE_WINDOW_LABELS], void *data);
void capture_window_set_labels(const char *const texts[CAPTURE_WINDOW_LABELS]);
void capture_window_destroy(void);

// Ends the program with this exit status once its windows are destroyed. The program's
// implementation does not return; the recording one records the call and returns.
void ui_exit_program(int status);
