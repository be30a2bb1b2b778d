// The calls through which capture and file handling reaches the user interface.
//
// gtk/ implements them on the main window; tests and headless drivers link
// the recording implementation (library ui_record in tests/tools). Nothing
// here names a toolkit type, so capture/ never needs a GTK header.
#pragma once

#include <cstdint>

#include "attributes.h"
#include "proto.h"

struct frame_data;

// Menu-state groups: each makes its group of menu items sensitive or not.
void menus_set_file_open(int on);
void menus_set_file_unsaved(int on);
void menus_set_capturing(int on);
void menus_set_have_packets(int on);
void menus_set_packet_selected(int on);
// While a long operation runs, the items of the commands it refuses (open, save, reload, print,
// find, capture) are insensitive whatever their groups say.
void menus_set_busy(int on);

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
void message_box(int type, int *button_mask, const char *format, ...) ORV_PRINTF(3, 4);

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
    STATUS_CONTEXT_MAIN = 0,  // " Ready to load or capture"
    STATUS_CONTEXT_FILE = 1,  // the message of the current file operation
};
void status_bar_push(status_context context, const char *text);
void status_bar_pop(status_context context);

// Progress bar of the main window: a fraction from 0 to 1, 0 when idle.
void progress_bar_set_fraction(double fraction);
// Runs the toolkit's pending events, so that long operations keep the window alive.
void ui_run_pending_events(void);

// A colour as the display knows it: the pixel the display gave it and its 16-bit components.
struct ui_color {
    uint32_t pixel;
    uint16_t red, green, blue;
};
// Makes the colour usable on the display (filling in its pixel): TRUE on success.
int color_alloc(ui_color *color);

// The packet list: one row per displayed frame, its cells the texts of cf's columns in order,
// the frame itself its row data. A frozen list is not redrawn (the toolkit may detach its model)
// until it is thawed; freezes do not nest.
void packet_list_widget_freeze(void);
void packet_list_widget_thaw(void);
void packet_list_widget_clear(void);
void packet_list_set_column_auto_resize(int column, int on);
void packet_list_set_column_resizeable(int column, int on);
void packet_list_set_column_width(int column, int width);
// Width in pixels of a text in the packet list's font.
int packet_list_text_width(const char *text);
// Appends a row (the texts are copied) and returns its number, counted from 0. Without texts (null)
// the row's texts are made when the list shows them (file_make_row_texts).
int packet_list_append(char *const *texts, const ui_color *background, const ui_color *foreground, frame_data *frame);
// Whether the list keeps the texts of the rows appended to it: else rows are appended without texts,
// since the list makes the texts of the rows it shows itself, or shows none.
int packet_list_keeps_texts(void);
void packet_list_set_text(int row, int column, const char *text);
// The rows appended without texts make them anew when shown (their times as they show now), and
// forget what was set into them.
void packet_list_remake_texts(void);
int packet_list_row_count(void);
frame_data *packet_list_row_frame(int row);         // null for a row without one or out of range
int packet_list_find_row(const frame_data *frame);  // -1 when no row shows the frame
int packet_list_row_is_visible(int row);            // the row is inside the visible part of the list
// Scrolls so that the row sits at row_align (0 top, 1 bottom) of the view.
void packet_list_moveto(int row, double row_align, double column_align);
void packet_list_set_focus_row(int row);
// Selects the row as a click would: the list's selection handler then calls file_row_selected
// (file-ops.h) with it, also when the row was selected already.
void packet_list_select_row(int row);

// Destroys every open packet window (when the capture file is closed).
void packet_windows_destroy_all(void);

// The statistics window of a live capture, "Orvandel: Capture / Playback": its labels, one
// text each, then a Stop button. It holds a modal grab while it exists. Stop calls
// capture_stop_cb and closing the window capture_delete_cb, both with data.
enum {
    CAPTURE_WINDOW_LABELS = 10
};
void capture_window_show(const char *const texts[CAPTURE_WINDOW_LABELS], void *data);
void capture_window_set_labels(const char *const texts[CAPTURE_WINDOW_LABELS]);
void capture_window_destroy(void);

// Ends the program with this exit status once its windows are destroyed. The program's
// implementation does not return; the recording one records the call and returns.
void ui_exit_program(int status);
