// Records the UI calls of capture and file handling instead of showing anything.
#include "ui-record.h"

#include <cstdarg>
#include <cstring>
#include <map>
#include <tuple>

#include "file-ops.h"
#include "ui-calls.h"

namespace {

struct recorder {
    std::vector<std::string> calls;
    std::string title;
    std::map<int, std::vector<std::string>> status;
    std::vector<std::string> messages;
    int progress_updates = 0;
    int pending_event_runs = 0;
    bool busy = false;
    double progress_fraction = 0;
    bool tree_view_filled = false;
    bool byte_view_drawn = false;
    FILE *echo = nullptr;
    std::vector<std::string> capture_labels;
    void *capture_window_data = nullptr;
    bool capture_window_open = false;
    int exit_status = -1;
    std::deque<ui_record_row> rows;  // no copying as a large file's rows grow
    int selected_row = -1;
    int focus_row = -1;
    int top_row = 0;
    int visible_rows = 20;
    bool frozen = false;
    bool keep_texts = true;
    std::vector<std::tuple<uint16_t, uint16_t, uint16_t>> refused_colors;
    std::function<void()> on_pending_events;
};

// Made on first use and never destroyed, so that calls made while the program ends still find it; held
// by a pointer, so that the look-up inlines into the calls made for every frame of a load.
recorder &rec()
{
    static recorder *const r = new recorder;
    return *r;
}

void record(const std::string &line)
{
    rec().calls.push_back(line);
}

void record_flag(const char *name, int on)
{
    record(std::string(name) + (on ? " 1" : " 0"));
}

const char *context_name(status_context context)
{
    return context == STATUS_CONTEXT_MAIN ? "main" : "file";
}

}  // namespace

const std::vector<std::string> &ui_record_calls()
{
    return rec().calls;
}

void ui_record_reset()
{
    // The packet list is the widget's state, not part of the recording: it stays.
    recorder fresh;
    fresh.echo = rec().echo;
    fresh.keep_texts = rec().keep_texts;
    fresh.rows = std::move(rec().rows);
    fresh.selected_row = rec().selected_row;
    fresh.focus_row = rec().focus_row;
    fresh.top_row = rec().top_row;
    fresh.visible_rows = rec().visible_rows;
    fresh.frozen = rec().frozen;
    rec() = std::move(fresh);
}

const std::vector<std::string> &ui_record_capture_labels()
{
    return rec().capture_labels;
}
bool ui_record_capture_window_open()
{
    return rec().capture_window_open;
}
void *ui_record_capture_window_data()
{
    return rec().capture_window_data;
}
int ui_record_exit_status()
{
    return rec().exit_status;
}

const std::string &ui_record_title()
{
    return rec().title;
}

const std::string &ui_record_status(int context)
{
    static const std::string empty;
    auto &stack = rec().status[context];
    return stack.empty() ? empty : stack.back();
}

const std::vector<std::string> &ui_record_messages()
{
    return rec().messages;
}
int ui_record_progress_updates()
{
    return rec().progress_updates;
}
int ui_record_pending_event_runs()
{
    return rec().pending_event_runs;
}
double ui_record_progress_fraction()
{
    return rec().progress_fraction;
}
bool ui_record_tree_view_filled()
{
    return rec().tree_view_filled;
}
bool ui_record_byte_view_drawn()
{
    return rec().byte_view_drawn;
}
void ui_record_echo_messages(FILE *stream)
{
    rec().echo = stream;
}

void menus_set_file_open(int on)
{
    record_flag("menus_set_file_open", on);
}
void menus_set_file_unsaved(int on)
{
    record_flag("menus_set_file_unsaved", on);
}
void menus_set_capturing(int on)
{
    record_flag("menus_set_capturing", on);
}
void menus_set_have_packets(int on)
{
    record_flag("menus_set_have_packets", on);
}
void menus_set_packet_selected(int on)
{
    record_flag("menus_set_packet_selected", on);
}
// Set and cleared by every long operation: kept, not recorded.
void menus_set_busy(int on)
{
    rec().busy = on != 0;
}
bool ui_record_busy()
{
    return rec().busy;
}

void main_window_set_title(const char *title)
{
    rec().title = title ? title : "";
    record("main_window_set_title " + rec().title);
}

void message_box(int type, int *button_mask, const char *format, ...)
{
    char text[2048];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    // Nobody clicks: OK is what happens.
    if (button_mask)
        *button_mask = 0;
    rec().messages.push_back(text);
    record("message_box " + std::to_string(type) + " " + text);
    if (rec().echo) {
        fputs(text, rec().echo);
        fputc('\n', rec().echo);
    }
}

void main_tree_view_clear()
{
    rec().tree_view_filled = false;
    record("main_tree_view_clear");
}

void main_tree_view_fill(proto_node *tree)
{
    rec().tree_view_filled = tree != nullptr;
    record("main_tree_view_fill");
}

void main_byte_view_clear()
{
    rec().byte_view_drawn = false;
    record("main_byte_view_clear");
}

void main_byte_view_draw(const uint8_t *, uint32_t length, int highlight_start, int highlight_length, int encoding)
{
    rec().byte_view_drawn = true;
    record("main_byte_view_draw " + std::to_string(length) + " " + std::to_string(highlight_start) + " " +
           std::to_string(highlight_length) + " " + std::to_string(encoding));
}

void status_bar_push(status_context context, const char *text)
{
    rec().status[context].push_back(text ? text : "");
    record(std::string("status_bar_push ") + context_name(context) + " " + rec().status[context].back());
}

void status_bar_pop(status_context context)
{
    auto &stack = rec().status[context];
    if (!stack.empty())
        stack.pop_back();
    record(std::string("status_bar_pop ") + context_name(context));
}

void progress_bar_set_fraction(double fraction)
{
    rec().progress_updates++;
    rec().progress_fraction = fraction;
}

void ui_run_pending_events()
{
    rec().pending_event_runs++;
    if (rec().on_pending_events) {
        // Once at a time: the action may itself run a long operation.
        auto action = std::move(rec().on_pending_events);
        rec().on_pending_events = nullptr;
        action();
        if (!rec().on_pending_events)
            rec().on_pending_events = std::move(action);
    }
}

void ui_record_on_pending_events(std::function<void()> action)
{
    rec().on_pending_events = std::move(action);
}

void packet_windows_destroy_all()
{
    record("packet_windows_destroy_all");
}

static void keep_capture_labels(const char *const texts[CAPTURE_WINDOW_LABELS])
{
    rec().capture_labels.assign(texts, texts + CAPTURE_WINDOW_LABELS);
}

void capture_window_show(const char *const texts[CAPTURE_WINDOW_LABELS], void *data)
{
    keep_capture_labels(texts);
    rec().capture_window_data = data;
    rec().capture_window_open = true;
    std::string line = "capture_window_show";
    for (int i = 0; i < CAPTURE_WINDOW_LABELS; i++)
        line += std::string(i == 0 ? " " : "|") + texts[i];
    record(line);
}

// Redrawn once a second: kept, not recorded, so that the calls do not depend on the clock.
void capture_window_set_labels(const char *const texts[CAPTURE_WINDOW_LABELS])
{
    keep_capture_labels(texts);
}

void capture_window_destroy()
{
    rec().capture_window_open = false;
    rec().capture_window_data = nullptr;
    record("capture_window_destroy");
}

void ui_exit_program(int status)
{
    rec().exit_status = status;
    record("ui_exit_program " + std::to_string(status));
}

const std::deque<ui_record_row> &ui_record_rows()
{
    return rec().rows;
}
int ui_record_selected_row()
{
    return rec().selected_row;
}
int ui_record_focus_row()
{
    return rec().focus_row;
}
int ui_record_top_row()
{
    return rec().top_row;
}
bool ui_record_list_frozen()
{
    return rec().frozen;
}
void ui_record_set_visible_rows(int rows)
{
    rec().visible_rows = rows;
}
void ui_record_keep_row_texts(bool keep)
{
    rec().keep_texts = keep;
}

void ui_record_refuse_color(uint16_t red, uint16_t green, uint16_t blue)
{
    rec().refused_colors.emplace_back(red, green, blue);
}

int color_alloc(ui_color *color)
{
    for (const auto &refused : rec().refused_colors)
        if (refused == std::make_tuple(color->red, color->green, color->blue))
            return FALSE;
    color->pixel = static_cast<uint32_t>(color->red >> 8) << 16 | static_cast<uint32_t>(color->green >> 8) << 8 |
                   static_cast<uint32_t>(color->blue >> 8);
    return TRUE;
}

void packet_list_widget_freeze()
{
    rec().frozen = true;
    record("packet_list_widget_freeze");
}

void packet_list_widget_thaw()
{
    rec().frozen = false;
    record("packet_list_widget_thaw");
}

void packet_list_widget_clear()
{
    rec().rows.clear();
    rec().selected_row = rec().focus_row = -1;
    rec().top_row = 0;
    record("packet_list_widget_clear");
}

void packet_list_set_column_auto_resize(int column, int on)
{
    record("packet_list_set_column_auto_resize " + std::to_string(column) + (on ? " 1" : " 0"));
}

void packet_list_set_column_resizeable(int column, int on)
{
    record("packet_list_set_column_resizeable " + std::to_string(column) + (on ? " 1" : " 0"));
}

void packet_list_set_column_width(int column, int width)
{
    record("packet_list_set_column_width " + std::to_string(column) + " " + std::to_string(width));
}

// Eight pixels a character, as a fixed font would.
int packet_list_text_width(const char *text)
{
    return text ? static_cast<int>(strlen(text)) * 8 : 0;
}

int packet_list_keeps_texts()
{
    return rec().keep_texts;
}

int packet_list_append(char *const *texts, const ui_color *background, const ui_color *foreground, frame_data *frame)
{
    // Once for every frame of a load: the recorder is fetched once, the row made in place.
    recorder &r = rec();
    ui_record_row &row = r.rows.emplace_back(frame, *background, *foreground);
    if (r.keep_texts && texts) {
        row.texts.reserve(static_cast<size_t>(cf.columns.count));
        for (int i = 0; i < cf.columns.count; i++)
            row.texts.emplace_back(texts[i] ? texts[i] : "");
    }
    return static_cast<int>(r.rows.size()) - 1;
}

void packet_list_set_text(int row, int column, const char *text)
{
    auto &rows = rec().rows;
    if (row < 0 || static_cast<size_t>(row) >= rows.size() || column < 0)
        return;
    auto &texts = rows[static_cast<size_t>(row)].texts;
    if (static_cast<size_t>(column) < texts.size())
        texts[static_cast<size_t>(column)] = text ? text : "";
}

// Rows keep their texts, or have none: nothing to make anew.
void packet_list_remake_texts() {}

int packet_list_row_count()
{
    return static_cast<int>(rec().rows.size());
}

frame_data *packet_list_row_frame(int row)
{
    const auto &rows = rec().rows;
    if (row < 0 || static_cast<size_t>(row) >= rows.size())
        return nullptr;
    return rows[static_cast<size_t>(row)].frame;
}

int packet_list_find_row(const frame_data *frame)
{
    const auto &rows = rec().rows;
    for (size_t i = 0; i < rows.size(); i++)
        if (rows[i].frame == frame)
            return static_cast<int>(i);
    return -1;
}

int packet_list_row_is_visible(int row)
{
    return row >= rec().top_row && row < rec().top_row + rec().visible_rows;
}

void packet_list_moveto(int row, double row_align, double)
{
    int top = row - static_cast<int>(row_align * (rec().visible_rows - 1));
    rec().top_row = top < 0 ? 0 : top;
    record("packet_list_moveto " + std::to_string(row));
}

void packet_list_set_focus_row(int row)
{
    rec().focus_row = row;
    record("packet_list_set_focus_row " + std::to_string(row));
}

void packet_list_select_row(int row)
{
    rec().selected_row = row;
    record("packet_list_select_row " + std::to_string(row));
    // What the list's selection handler does.
    file_row_selected(&cf, row);
}
