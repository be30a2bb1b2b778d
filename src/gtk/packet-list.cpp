// The packet-list UI calls on the main window's list: freezing by detaching the model, rows, scrolling and selection.
#include "packet-list.h"

#include <algorithm>
#include <vector>

#include "file-ops.h"
#include "fonts.h"
#include "main-window.h"
#include "ui-calls.h"

namespace {

PacketListModel *list_model = nullptr;
bool frozen = false;
// Columns whose width follows their texts. GTK's own measuring would lay out every cell of every
// row; the list measures the longest text of each such column instead and gives it a fixed
// width, and all rows have one height, so that a list of a million rows draws at once.
std::vector<bool> follows_texts;
// For a column that does not follow its texts, the width it was given (in text pixels); it widens
// only for a text that would not fit.
std::vector<int> given_widths;
// The row selected when the list was frozen, selected again when it thaws (-1: none).
int row_to_restore = -1;
// Detaching the model scrolls the list back to its top. The rows in view when it was frozen are put
// back in view at the thaw, and until the list has laid itself out again they are what counts as
// visible (first row, row count; first -1: none).
int view_first_row = -1, view_row_count = 0;
bool view_restore_pending = false;

GtkTreeView *view()
{
    return pkt_list_widget ? GTK_TREE_VIEW(pkt_list_widget) : nullptr;
}

GtkTreeViewColumn *column(int i)
{
    return view() ? gtk_tree_view_get_column(view(), i) : nullptr;
}

int selected_row()
{
    GtkTreeModel *model = nullptr;
    GtkTreeIter iter;
    if (!view() || !gtk_tree_selection_get_selected(gtk_tree_view_get_selection(view()), &model, &iter))
        return -1;
    GtkTreePath *path = gtk_tree_model_get_path(model, &iter);
    int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return row;
}

// Selects the row in the widget without telling the file handling (it knows already).
void select_quietly(int row)
{
    if (!view() || row < 0 || row >= packet_list_model_rows(list_model))
        return;
    packet_list_suspend_selection(TRUE);
    GtkTreePath *path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(view()), path);
    gtk_tree_path_free(path);
    packet_list_suspend_selection(FALSE);
    packet_list_selection_known(row);
}

// Pixel width of the column's longest text in the list's font, 0 when it has none.
int longest_text_width(int i)
{
    const char *longest = list_model ? packet_list_model_longest_text(list_model, i) : nullptr;
    return longest && medium_font ? font_text_width(pkt_list_widget, medium_font, longest) : 0;
}

// What a column's texts need: its longest text so far, and while some rows have not made theirs yet
// (they are made when shown), the widest sample of its format.
int texts_width(int i)
{
    int width = longest_text_width(i);
    if (list_model && packet_list_model_has_made_rows(list_model) && i < cf.columns.count)
        width = std::max(width, packet_list_text_width(column_widest_sample(cf.columns.formats[i])));
    return width;
}

// Drawn, the list shows its own rows in view again.
gboolean list_drawn_cb(GtkWidget *, cairo_t *, gpointer)
{
    view_restore_pending = false;
    return FALSE;
}

// Fits a column following its texts to its title and its longest text.
void fit_to_texts(int i)
{
    GtkTreeViewColumn *c = column(i);
    if (!c || !list_model)
        return;
    int width = 0;
    if (GtkWidget *button = gtk_tree_view_column_get_button(c))
        gtk_widget_get_preferred_width(button, nullptr, &width);
    width = std::max(width, packet_list_column_width_for(pkt_list_widget, texts_width(i)));
    gtk_tree_view_column_set_sizing(c, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_fixed_width(c, std::max(width, 1));
}

// A column of the width it was given, and never so narrow that a text of the column is cut (an IPv6
// address is wider than the sample of an address column).
void fit_given_width(int i)
{
    GtkTreeViewColumn *c = column(i);
    if (!c)
        return;
    int width = static_cast<size_t>(i) < given_widths.size() ? given_widths[static_cast<size_t>(i)] : 0;
    gtk_tree_view_column_set_sizing(c, GTK_TREE_VIEW_COLUMN_FIXED);
    int padded = packet_list_column_width_for(pkt_list_widget, std::max(width, longest_text_width(i)));
    gtk_tree_view_column_set_fixed_width(c, padded > 0 ? padded : 1);
}

void fit_column(int i)
{
    if (frozen || i < 0 || static_cast<size_t>(i) >= follows_texts.size())
        return;
    if (follows_texts[static_cast<size_t>(i)])
        fit_to_texts(i);
    else
        fit_given_width(i);
}

// While the list draws itself its columns keep their widths, and while it scrolls too: a width
// changed then stops the scroll where it is. What grows meanwhile is fitted once the view has been
// still for a moment.
bool drawing = false;
std::vector<bool> to_fit;
guint fit_source = 0;
double scrolled_to = -1;
constexpr guint still_check_ms = 60;

double scroll_position()
{
    GtkAdjustment *a = view() ? gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view())) : nullptr;
    return a ? gtk_adjustment_get_value(a) : 0;
}

gboolean fit_grown_columns(gpointer)
{
    double now = scroll_position();
    if (now != scrolled_to) {
        scrolled_to = now;
        return G_SOURCE_CONTINUE;
    }
    fit_source = 0;
    for (size_t i = 0; i < to_fit.size(); i++)
        if (to_fit[i]) {
            to_fit[i] = false;
            fit_column(static_cast<int>(i));
        }
    return G_SOURCE_REMOVE;
}

// A freeze fits every column at its thaw: nothing is left to fit.
void forget_grown_columns()
{
    if (fit_source)
        g_source_remove(fit_source);
    fit_source = 0;
    to_fit.assign(to_fit.size(), false);
}

gboolean draw_begins_cb(GtkWidget *, cairo_t *, gpointer)
{
    drawing = true;
    return FALSE;
}

gboolean draw_ends_cb(GtkWidget *, cairo_t *, gpointer)
{
    drawing = false;
    return FALSE;
}

// Once for the list widget.
void watch_draws()
{
    static GtkWidget *watched = nullptr;
    if (!pkt_list_widget || watched == pkt_list_widget)
        return;
    watched = pkt_list_widget;
    g_signal_connect(pkt_list_widget, "draw", G_CALLBACK(draw_begins_cb), nullptr);
    g_signal_connect_after(pkt_list_widget, "draw", G_CALLBACK(draw_ends_cb), nullptr);
}

// A text made for a row is longer than any before it: the column widens if it must, at once or right
// after the draw that made it.
void longer_text_cb(int i, gpointer)
{
    if (!drawing) {
        fit_column(i);
        return;
    }
    if (to_fit.size() < follows_texts.size())
        to_fit.resize(follows_texts.size(), false);
    if (i >= 0 && static_cast<size_t>(i) < to_fit.size())
        to_fit[static_cast<size_t>(i)] = true;
    if (!fit_source) {
        scrolled_to = scroll_position();
        fit_source = g_timeout_add(still_check_ms, fit_grown_columns, nullptr);
    }
}

// The texts of a row the list shows, made from its frame as when it was added.
gboolean make_row_texts_cb(frame_data *frame, const char **texts, gpointer)
{
    static column_table columns{};
    if (columns.count != cf.columns.count) {
        column_table_free(&columns);
        column_table_build_like(&columns, &cf.columns);
    }
    if (!file_make_row_texts(&cf, frame, &columns))
        return FALSE;
    for (int i = 0; i < columns.count; i++)
        texts[i] = columns.texts[i];
    return TRUE;
}

}  // namespace

PacketListModel *packet_list_model_create(int text_columns)
{
    if (list_model)
        g_object_unref(list_model);
    list_model = packet_list_model_new(text_columns);
    packet_list_model_set_text_maker(list_model, make_row_texts_cb, nullptr);
    packet_list_model_on_longer_text(list_model, longer_text_cb, nullptr);
    follows_texts.assign(static_cast<size_t>(text_columns), false);
    given_widths.assign(static_cast<size_t>(text_columns), 0);
    frozen = false;
    row_to_restore = -1;
    return list_model;
}

PacketListModel *packet_list_model()
{
    return list_model;
}

GdkRGBA packet_list_rgba(const ui_color *color)
{
    return GdkRGBA{color->red / 65535.0, color->green / 65535.0, color->blue / 65535.0, 1.0};
}

int color_alloc(ui_color *color)
{
    // GTK draws any colour: the pixel is the colour itself.
    color->pixel = static_cast<uint32_t>(color->red >> 8) << 16 | static_cast<uint32_t>(color->green >> 8) << 8 |
                   static_cast<uint32_t>(color->blue >> 8);
    return TRUE;
}

void packet_list_widget_freeze(void)
{
    if (frozen || !view() || !list_model)
        return;
    row_to_restore = selected_row();
    if (!view_restore_pending) {
        GtkTreePath *start = nullptr, *end = nullptr;
        view_first_row = -1;
        if (gtk_tree_view_get_visible_range(view(), &start, &end)) {
            view_first_row = gtk_tree_path_get_indices(start)[0];
            view_row_count = gtk_tree_path_get_indices(end)[0] - view_first_row + 1;
            gtk_tree_path_free(start);
            gtk_tree_path_free(end);
        }
    }
    forget_grown_columns();
    // A detached model costs nothing per row; the view is rebuilt once at the thaw.
    packet_list_suspend_selection(TRUE);
    gtk_tree_view_set_model(view(), nullptr);
    packet_list_suspend_selection(FALSE);
    packet_list_model_set_quiet(list_model, TRUE);
    frozen = true;
}

void packet_list_widget_thaw(void)
{
    if (!frozen || !view())
        return;
    frozen = false;
    watch_draws();
    packet_list_model_set_quiet(list_model, FALSE);
    packet_list_model_compact(list_model);
    for (size_t i = 0; i < follows_texts.size(); i++)
        if (follows_texts[i])
            fit_to_texts(static_cast<int>(i));
    // Every column has a fixed width now: rows need not be measured one by one.
    bool all_fixed = true;
    for (int i = 0; GtkTreeViewColumn *c = column(i); i++)
        all_fixed = all_fixed && gtk_tree_view_column_get_sizing(c) == GTK_TREE_VIEW_COLUMN_FIXED;
    if (all_fixed)
        gtk_tree_view_set_fixed_height_mode(view(), TRUE);
    packet_list_suspend_selection(TRUE);
    gtk_tree_view_set_model(view(), GTK_TREE_MODEL(list_model));
    packet_list_suspend_selection(FALSE);
    packet_list_selection_known(-1);
    if (row_to_restore >= 0)
        select_quietly(row_to_restore);
    row_to_restore = -1;
    if (view_first_row >= 0 && view_first_row < packet_list_model_rows(list_model)) {
        // Done once the rows are laid out again, before they are drawn.
        GtkTreePath *path = gtk_tree_path_new_from_indices(view_first_row, -1);
        gtk_tree_view_scroll_to_cell(view(), path, nullptr, TRUE, 0.0f, 0.0f);
        gtk_tree_path_free(path);
        view_restore_pending = true;
        static bool watching = false;
        if (!watching) {
            g_signal_connect_after(pkt_list_widget, "draw", G_CALLBACK(list_drawn_cb), nullptr);
            watching = true;
        }
    }
}

void packet_list_widget_clear(void)
{
    if (!list_model)
        return;
    packet_list_suspend_selection(TRUE);
    packet_list_model_clear(list_model);
    packet_list_suspend_selection(FALSE);
    packet_list_selection_known(-1);
    row_to_restore = -1;
}

void packet_list_set_column_auto_resize(int i, int on)
{
    if (i < 0 || static_cast<size_t>(i) >= follows_texts.size())
        return;
    // While frozen the width follows at the thaw; a column that stops following keeps its width.
    follows_texts[static_cast<size_t>(i)] = on != 0;
    if (on && !frozen)
        fit_to_texts(i);
}

void packet_list_set_column_resizeable(int i, int on)
{
    if (GtkTreeViewColumn *c = column(i))
        gtk_tree_view_column_set_resizable(c, on);
}

void packet_list_set_column_width(int i, int width)
{
    if (!column(i))
        return;
    if (static_cast<size_t>(i) < follows_texts.size()) {
        follows_texts[static_cast<size_t>(i)] = false;
        given_widths[static_cast<size_t>(i)] = width;
    }
    fit_given_width(i);
}

int packet_list_column_width_for(GtkWidget *list, int text_width)
{
    int separator = 0;
    if (list)
        gtk_widget_style_get(list, "horizontal-separator", &separator, nullptr);
    return text_width + 2 * packet_list_cell_padding + separator;
}

int packet_list_text_width(const char *text)
{
    return pkt_list_widget && medium_font ? font_text_width(pkt_list_widget, medium_font, text) : 0;
}

// Rows keep no texts: those of the rows shown are made as they are drawn.
int packet_list_keeps_texts(void)
{
    return FALSE;
}

int packet_list_append(char *const *texts, const ui_color *background, const ui_color *foreground, frame_data *frame)
{
    if (!list_model)
        return -1;
    // Rows mostly take the colours the row before took: their conversions are kept.
    struct converted {
        ui_color from{0, 0, 0, 0};
        GdkRGBA rgba = packet_list_rgba(&from);

        const GdkRGBA *of(const ui_color *color)
        {
            if (color->red != from.red || color->green != from.green || color->blue != from.blue) {
                from = *color;
                rgba = packet_list_rgba(color);
            }
            return &rgba;
        }
    };
    static converted fg, bg;
    return packet_list_model_append(list_model, texts, fg.of(foreground), bg.of(background), frame);
}

void packet_list_set_text(int row, int i, const char *text)
{
    if (list_model)
        packet_list_model_set_text(list_model, row, i, text);
}

void packet_list_remake_texts(void)
{
    if (!list_model)
        return;
    packet_list_model_remake_texts(list_model);
    if (pkt_list_widget)
        gtk_widget_queue_draw(pkt_list_widget);
}

int packet_list_row_count(void)
{
    return list_model ? packet_list_model_rows(list_model) : 0;
}

frame_data *packet_list_row_frame(int row)
{
    return list_model ? packet_list_model_frame(list_model, row) : nullptr;
}

int packet_list_find_row(const frame_data *frame)
{
    int rows = packet_list_row_count();
    for (int row = 0; row < rows; row++)
        if (packet_list_model_frame(list_model, row) == frame)
            return row;
    return -1;
}

int packet_list_row_is_visible(int row)
{
    if (view_restore_pending && !frozen)
        return row >= view_first_row && row < view_first_row + view_row_count;
    GtkTreePath *start = nullptr, *end = nullptr;
    if (frozen || !view() || !gtk_tree_view_get_visible_range(view(), &start, &end))
        return FALSE;
    int first = gtk_tree_path_get_indices(start)[0];
    int last = gtk_tree_path_get_indices(end)[0];
    gtk_tree_path_free(start);
    gtk_tree_path_free(end);
    return row >= first && row <= last;
}

void packet_list_moveto(int row, double row_align, double column_align)
{
    if (frozen || !view() || row < 0 || row >= packet_list_row_count())
        return;
    view_restore_pending = false;
    GtkTreePath *path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_view_scroll_to_cell(
        view(), path, nullptr, TRUE, static_cast<gfloat>(row_align), static_cast<gfloat>(column_align));
    gtk_tree_path_free(path);
}

void packet_list_set_focus_row(int row)
{
    if (frozen || !view() || row < 0 || row >= packet_list_row_count())
        return;
    // Moving the cursor selects the row in the widget; the selection that follows tells the file handling.
    packet_list_suspend_selection(TRUE);
    GtkTreePath *path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_view_set_cursor(view(), path, nullptr, FALSE);
    gtk_tree_path_free(path);
    packet_list_suspend_selection(FALSE);
}

void packet_list_select_row(int row)
{
    if (!view() || frozen) {
        // Nothing to click on while the list is detached: the selection happens all the same.
        row_to_restore = row;
        file_row_selected(&cf, row);
        return;
    }
    if (row < 0 || row >= packet_list_row_count())
        return;
    // Selected here and reported here, so that a row selected already is decoded anew as well.
    select_quietly(row);
    file_row_selected(&cf, row);
}
