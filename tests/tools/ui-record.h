// The recording implementation of the UI calls, for tests and headless drivers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ui-calls.h"

// Every UI call in order, one line each, such as "menus_set_file_open 1",
// "main_window_set_title The Orvandel Network Analyzer",
// "message_box 1 The file ... does not exist.", "status_bar_push file  File: a.pcap  Drops: 0".
// Progress updates and pending-event runs are counted, not recorded.
const std::vector<std::string> &ui_record_calls();
// Starts a new recording; the packet list's rows and selection stay as they are.
void ui_record_reset();

// What the calls left behind.
const std::string &ui_record_title();
const std::string &ui_record_status(int context);      // top of the context's stack, "" when empty
const std::vector<std::string> &ui_record_messages();  // texts of every message box
int ui_record_progress_updates();
int ui_record_pending_event_runs();
double ui_record_progress_fraction();
bool ui_record_tree_view_filled();  // a tree is shown in the tree view
bool ui_record_byte_view_drawn();
// The commands a long operation refuses are insensitive now (menus_set_busy, kept but not recorded).
bool ui_record_busy();

// The capture statistics window: the labels it shows now (empty before the first capture), whether
// it is open, and the data its Stop button hands to capture_stop_cb (null while it is closed).
const std::vector<std::string> &ui_record_capture_labels();
bool ui_record_capture_window_open();
void *ui_record_capture_window_data();
// The status ui_exit_program was called with, -1 when it was not.
int ui_record_exit_status();
// The packet list. Appends and cell updates are not recorded as calls; the rows hold them.
struct ui_record_row {
    frame_data *frame;
    ui_color background, foreground;
    std::vector<std::string> texts;  // empty when texts are not kept
};
const std::deque<ui_record_row> &ui_record_rows();
int ui_record_selected_row();  // -1 when none
int ui_record_focus_row();     // -1 when none
int ui_record_top_row();       // the first row in view
bool ui_record_list_frozen();
// Rows in view at once (20 unless set); the rest counts as scrolled away.
void ui_record_set_visible_rows(int rows);
// A headless load keeps only each row's frame and colours, not its texts.
void ui_record_keep_row_texts(bool keep);
// The display refuses this colour from now on (until the next reset).
void ui_record_refuse_color(uint16_t red, uint16_t green, uint16_t blue);

// Runs while a long operation pumps events, as a user acting meanwhile would (until the next reset).
void ui_record_on_pending_events(std::function<void()> action);

// Headless drivers: also write every message box text, and a newline, to this stream (null: none).
void ui_record_echo_messages(FILE *stream);
