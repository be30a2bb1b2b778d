// The packet list's model: one small record per row, the texts in blocks that never move or made when
// shown, colours from a palette.
#include "packet-list-model.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gui-text.h"

namespace {

struct row_record {
    frame_data *frame;
    const char *texts;                // the row's texts, one after another, each ending in a NUL; null: made when shown
    uint16_t foreground, background;  // palette entries
};

// The texts made for a row that has none of its own. The list asks for the cells of the rows it draws,
// one cell at a time and again at every redraw: the rows in view are kept.
struct made_row {
    int row = -1;   // -1: nothing kept
    int stamp = 0;  // the model's made_stamp when made
    std::vector<std::string> texts;
};
constexpr size_t made_rows_kept = 256;

// Texts are written one after another into blocks that never move, so that a large capture
// neither copies its texts while it grows nor holds twice their size while it does.
struct text_blocks {
    static constexpr size_t block_size = 1 << 20;
    std::vector<std::unique_ptr<char[]>> blocks;
    size_t used = block_size;
    size_t bytes = 0;

    // Room for a row's texts: at most six columns of 4,096 bytes.
    char *reserve(size_t n)
    {
        if (used + n > block_size) {
            blocks.push_back(std::make_unique<char[]>(n > block_size ? n : block_size));
            used = 0;
            bytes += n > block_size ? n : block_size;
        }
        return blocks.back().get() + used;
    }
    void commit(size_t n) { used += n; }
    void clear()
    {
        blocks.clear();
        used = block_size;
        bytes = 0;
    }
};

struct model_data {
    int text_columns = 0;
    // Per column, its longest text so far: what the column must be wide enough for, found without
    // measuring every row.
    std::vector<std::string> longest;
    std::vector<bool> has_longest;
    std::deque<row_record> rows;
    text_blocks texts;
    std::vector<GdkRGBA> palette;
    size_t live_bytes = 0;  // of the texts rows point to; the rest was rewritten
    bool quiet = false;
    int stamp = 1;
    int made_stamp = 1;     // moves on when the kept made texts no longer hold
    size_t last_foreground = 0, last_background = 0;  // the palette entries found last
    size_t rows_without_texts = 0;
    std::array<made_row, made_rows_kept> made;
    packet_list_text_maker maker = nullptr;
    gpointer maker_data = nullptr;
    packet_list_longer_text_fn on_longer = nullptr;
    gpointer on_longer_data = nullptr;
    // Texts set into rows without texts of their own, by row and then column.
    std::unordered_map<int, std::vector<std::pair<int, std::string>>> set_texts;
};

// last is the entry this role (foreground or background) found last: rows mostly take the colours
// the row before took.
uint16_t palette_entry(model_data *d, const GdkRGBA *color, size_t &last)
{
    static const GdkRGBA none = {0, 0, 0, 0};
    const GdkRGBA &c = color ? *color : none;
    if (last < d->palette.size() && gdk_rgba_equal(&d->palette[last], &c))
        return static_cast<uint16_t>(last);
    for (size_t i = 0; i < d->palette.size(); i++)
        if (gdk_rgba_equal(&d->palette[i], &c)) {
            last = i;
            return static_cast<uint16_t>(i);
        }
    // Colour filters are few; should there be more colours than entries, the last one is reused.
    if (d->palette.size() < 65535)
        d->palette.push_back(c);
    last = d->palette.size() - 1;
    return static_cast<uint16_t>(last);
}

// Copies a row's texts into the blocks, each made valid UTF-8 by gui_text (column texts may
// carry packet bytes, and GTK takes only valid UTF-8).
const char *store_texts(text_blocks &blocks, int count, const char *const *texts, size_t *lengths)
{
    std::deque<std::string> made_valid;
    static std::vector<const char *> cells;  // reused: this runs for every row of a file
    cells.resize(static_cast<size_t>(count));
    size_t total = 0;
    for (int i = 0; i < count; i++) {
        const char *text = texts && texts[i] ? texts[i] : "";
        // Valid texts, nearly all of them, are taken as they are.
        if (!g_utf8_validate(text, -1, nullptr)) {
            made_valid.push_back(gui_text(text));
            text = made_valid.back().c_str();
        }
        cells[static_cast<size_t>(i)] = text;
        lengths[i] = strlen(text);
        total += lengths[i] + 1;
    }
    char *start = blocks.reserve(total);
    char *p = start;
    for (const char *cell : cells) {
        size_t n = strlen(cell) + 1;
        memcpy(p, cell, n);
        p += n;
    }
    blocks.commit(total);
    return start;
}

size_t row_text_bytes(const char *texts, int columns)
{
    const char *p = texts;
    for (int i = 0; i < columns; i++)
        p += strlen(p) + 1;
    return static_cast<size_t>(p - texts);
}

bool valid_row(const model_data *d, int row)
{
    return row >= 0 && static_cast<size_t>(row) < d->rows.size();
}

// Keeps a column's text in mind when it is the longest so far, and says so.
void note_text(model_data *d, size_t column, const char *text, size_t length)
{
    if (d->has_longest[column] && length <= d->longest[column].size())
        return;
    d->longest[column].assign(text, length);
    d->has_longest[column] = true;
    if (!d->quiet && d->on_longer)
        d->on_longer(static_cast<int>(column), d->on_longer_data);
}

// The texts of a row without its own, made when first asked for and kept while it is in view.
const made_row &made_texts(model_data *d, int row)
{
    made_row &m = d->made[static_cast<size_t>(row) % made_rows_kept];
    if (m.row == row && m.stamp == d->made_stamp)
        return m;
    m.texts.assign(static_cast<size_t>(d->text_columns), std::string());
    m.row = -1;
    std::vector<const char *> cells(static_cast<size_t>(d->text_columns), nullptr);
    if (!d->maker || !d->maker(d->rows[static_cast<size_t>(row)].frame, cells.data(), d->maker_data))
        return m;
    m.row = row;
    m.stamp = d->made_stamp;
    for (size_t i = 0; i < cells.size(); i++) {
        const char *text = cells[i] ? cells[i] : "";
        m.texts[i] = g_utf8_validate(text, -1, nullptr) ? std::string(text) : gui_text(text);
    }
    auto set = d->set_texts.find(row);
    if (set != d->set_texts.end())
        for (const auto &[column, text] : set->second)
            m.texts[static_cast<size_t>(column)] = text;
    // Told only once the row is kept: a column made wider may draw this row again.
    for (size_t i = 0; i < cells.size(); i++)
        note_text(d, i, m.texts[i].c_str(), m.texts[i].size());
    return m;
}

const char *cell_text(model_data *d, int row, int column)
{
    const char *p = d->rows[static_cast<size_t>(row)].texts;
    if (!p)
        return made_texts(d, row).texts[static_cast<size_t>(column)].c_str();
    for (int i = 0; i < column; i++)
        p += strlen(p) + 1;
    return p;
}

// Stores a row's texts and keeps the longest text of each column in mind.
const char *store_row_texts(model_data *d, const char *const *texts)
{
    static std::vector<size_t> lengths;
    lengths.resize(static_cast<size_t>(d->text_columns));
    const char *stored = store_texts(d->texts, d->text_columns, texts, lengths.data());
    const char *p = stored;
    for (size_t i = 0; i < lengths.size(); i++) {
        d->live_bytes += lengths[i] + 1;
        note_text(d, i, p, lengths[i]);
        p += lengths[i] + 1;
    }
    return stored;
}

}  // namespace

struct _PacketListModel {
    GObject parent;
    model_data *d;
};

typedef struct _PacketListModelClass {
    GObjectClass parent_class;
} PacketListModelClass;

static void packet_list_model_tree_model_init(GtkTreeModelIface *iface);

G_DEFINE_TYPE_WITH_CODE(PacketListModel, packet_list_model, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, packet_list_model_tree_model_init))

namespace {

model_data *data_of(GtkTreeModel *model)
{
    return PACKET_LIST_MODEL(model)->d;
}

int row_of(const GtkTreeIter *iter)
{
    return static_cast<int>(GPOINTER_TO_SIZE(iter->user_data));
}

gboolean set_iter(model_data *d, GtkTreeIter *iter, int row)
{
    if (!valid_row(d, row)) {
        iter->stamp = 0;
        return FALSE;
    }
    iter->stamp = d->stamp;
    iter->user_data = GSIZE_TO_POINTER(static_cast<gsize>(row));
    iter->user_data2 = nullptr;
    iter->user_data3 = nullptr;
    return TRUE;
}

GtkTreeModelFlags get_flags(GtkTreeModel *)
{
    return GTK_TREE_MODEL_LIST_ONLY;
}

gint get_n_columns(GtkTreeModel *model)
{
    return data_of(model)->text_columns + 3;
}

GType get_column_type(GtkTreeModel *model, gint column)
{
    int texts = data_of(model)->text_columns;
    if (column < texts)
        return G_TYPE_STRING;
    return column == texts ? G_TYPE_POINTER : GDK_TYPE_RGBA;
}

gboolean get_iter(GtkTreeModel *model, GtkTreeIter *iter, GtkTreePath *path)
{
    if (gtk_tree_path_get_depth(path) != 1)
        return FALSE;
    return set_iter(data_of(model), iter, gtk_tree_path_get_indices(path)[0]);
}

GtkTreePath *get_path(GtkTreeModel *model, GtkTreeIter *iter)
{
    g_return_val_if_fail(iter->stamp == data_of(model)->stamp, nullptr);
    return gtk_tree_path_new_from_indices(row_of(iter), -1);
}

void get_value(GtkTreeModel *model, GtkTreeIter *iter, gint column, GValue *value)
{
    model_data *d = data_of(model);
    g_value_init(value, get_column_type(model, column));
    int row = row_of(iter);
    if (iter->stamp != d->stamp || !valid_row(d, row))
        return;
    const row_record &r = d->rows[static_cast<size_t>(row)];
    if (column < d->text_columns)
        g_value_set_string(value, cell_text(d, row, column));
    else if (column == d->text_columns)
        g_value_set_pointer(value, r.frame);
    else
        g_value_set_boxed(value, &d->palette[column == d->text_columns + 1 ? r.foreground : r.background]);
}

gboolean iter_next(GtkTreeModel *model, GtkTreeIter *iter)
{
    return set_iter(data_of(model), iter, row_of(iter) + 1);
}

gboolean iter_previous(GtkTreeModel *model, GtkTreeIter *iter)
{
    return set_iter(data_of(model), iter, row_of(iter) - 1);
}

gboolean iter_children(GtkTreeModel *model, GtkTreeIter *iter, GtkTreeIter *parent)
{
    if (parent)
        return FALSE;
    return set_iter(data_of(model), iter, 0);
}

gboolean iter_has_child(GtkTreeModel *, GtkTreeIter *)
{
    return FALSE;
}

gint iter_n_children(GtkTreeModel *model, GtkTreeIter *iter)
{
    return iter ? 0 : static_cast<gint>(data_of(model)->rows.size());
}

gboolean iter_nth_child(GtkTreeModel *model, GtkTreeIter *iter, GtkTreeIter *parent, gint n)
{
    if (parent)
        return FALSE;
    return set_iter(data_of(model), iter, n);
}

gboolean iter_parent(GtkTreeModel *, GtkTreeIter *, GtkTreeIter *)
{
    return FALSE;
}

void row_changed(PacketListModel *model, int row)
{
    model_data *d = model->d;
    if (d->quiet)
        return;
    GtkTreeIter iter;
    set_iter(d, &iter, row);
    GtkTreePath *path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_model_row_changed(GTK_TREE_MODEL(model), path, &iter);
    gtk_tree_path_free(path);
}

}  // namespace

static void packet_list_model_tree_model_init(GtkTreeModelIface *iface)
{
    iface->get_flags = get_flags;
    iface->get_n_columns = get_n_columns;
    iface->get_column_type = get_column_type;
    iface->get_iter = get_iter;
    iface->get_path = get_path;
    iface->get_value = get_value;
    iface->iter_next = iter_next;
    iface->iter_previous = iter_previous;
    iface->iter_children = iter_children;
    iface->iter_has_child = iter_has_child;
    iface->iter_n_children = iter_n_children;
    iface->iter_nth_child = iter_nth_child;
    iface->iter_parent = iter_parent;
}

static void packet_list_model_finalize(GObject *object)
{
    delete PACKET_LIST_MODEL(object)->d;
    G_OBJECT_CLASS(packet_list_model_parent_class)->finalize(object);
}

static void packet_list_model_class_init(PacketListModelClass *klass)
{
    G_OBJECT_CLASS(klass)->finalize = packet_list_model_finalize;
}

static void packet_list_model_init(PacketListModel *model)
{
    model->d = new model_data;
}

PacketListModel *packet_list_model_new(int text_columns)
{
    auto *model = PACKET_LIST_MODEL(g_object_new(PACKET_LIST_TYPE_MODEL, nullptr));
    model->d->text_columns = text_columns;
    model->d->longest.assign(static_cast<size_t>(text_columns), std::string());
    model->d->has_longest.assign(static_cast<size_t>(text_columns), false);
    return model;
}

int packet_list_model_text_columns(PacketListModel *model)
{
    return model->d->text_columns;
}

void packet_list_model_set_quiet(PacketListModel *model, gboolean quiet)
{
    model->d->quiet = quiet;
}

int packet_list_model_append(PacketListModel *model, char *const *texts, const GdkRGBA *foreground,
                             const GdkRGBA *background, frame_data *frame)
{
    model_data *d = model->d;
    int row = static_cast<int>(d->rows.size());
    row_record r{
        frame, texts ? store_row_texts(d, texts) : nullptr, palette_entry(d, foreground, d->last_foreground),
                   palette_entry(d, background, d->last_background)};
    if (!texts)
        d->rows_without_texts++;
    d->rows.push_back(r);
    if (!d->quiet) {
        GtkTreeIter iter;
        set_iter(d, &iter, row);
        GtkTreePath *path = gtk_tree_path_new_from_indices(row, -1);
        gtk_tree_model_row_inserted(GTK_TREE_MODEL(model), path, &iter);
        gtk_tree_path_free(path);
    }
    return row;
}

void packet_list_model_clear(PacketListModel *model)
{
    model_data *d = model->d;
    if (!d->quiet) {
        // From the end, so that every path handed out is that of a row still there.
        while (!d->rows.empty()) {
            d->rows.pop_back();
            GtkTreePath *path = gtk_tree_path_new_from_indices(static_cast<int>(d->rows.size()), -1);
            gtk_tree_model_row_deleted(GTK_TREE_MODEL(model), path);
            gtk_tree_path_free(path);
        }
    }
    d->rows.clear();
    d->rows.shrink_to_fit();
    d->texts.clear();
    d->live_bytes = 0;
    d->palette.clear();
    d->longest.assign(static_cast<size_t>(d->text_columns), std::string());
    d->has_longest.assign(static_cast<size_t>(d->text_columns), false);
    d->rows_without_texts = 0;
    d->set_texts.clear();
    d->stamp++;
    d->made_stamp++;
}

void packet_list_model_remake_texts(PacketListModel *model)
{
    model->d->set_texts.clear();
    model->d->made_stamp++;
}

void packet_list_model_set_text(PacketListModel *model, int row, int column, const char *text)
{
    model_data *d = model->d;
    if (!valid_row(d, row) || column < 0 || column >= d->text_columns)
        return;
    // A row without texts of its own keeps what is set into it apart.
    if (!d->rows[static_cast<size_t>(row)].texts) {
        std::string valid = text && g_utf8_validate(text, -1, nullptr) ? std::string(text) : gui_text(text);
        auto &set = d->set_texts[row];
        auto same = std::find_if(set.begin(), set.end(), [column](const auto &s) { return s.first == column; });
        if (same != set.end())
            same->second = valid;
        else
            set.emplace_back(column, valid);
        note_text(d, static_cast<size_t>(column), valid.c_str(), valid.size());
        made_row &m = d->made[static_cast<size_t>(row) % made_rows_kept];
        if (m.row == row)
            m.row = -1;
        row_changed(model, row);
        return;
    }
    // The row's texts are written anew at the end of the block; times are rewritten rarely.
    std::vector<std::string> cells;
    for (int i = 0; i < d->text_columns; i++)
        cells.emplace_back(i == column ? (text ? text : "") : cell_text(d, row, i));
    std::vector<const char *> pointers;
    for (const std::string &cell : cells)
        pointers.push_back(cell.c_str());
    d->live_bytes -= row_text_bytes(d->rows[static_cast<size_t>(row)].texts, d->text_columns);
    d->rows[static_cast<size_t>(row)].texts = store_row_texts(d, pointers.data());
    row_changed(model, row);
}

int packet_list_model_rows(PacketListModel *model)
{
    return static_cast<int>(model->d->rows.size());
}

frame_data *packet_list_model_frame(PacketListModel *model, int row)
{
    return valid_row(model->d, row) ? model->d->rows[static_cast<size_t>(row)].frame : nullptr;
}

const char *packet_list_model_text(PacketListModel *model, int row, int column)
{
    model_data *d = model->d;
    if (!valid_row(d, row) || column < 0 || column >= d->text_columns)
        return nullptr;
    return cell_text(d, row, column);
}

gboolean packet_list_model_colors(PacketListModel *model, int row, GdkRGBA *foreground, GdkRGBA *background)
{
    model_data *d = model->d;
    if (!valid_row(d, row))
        return FALSE;
    const row_record &r = d->rows[static_cast<size_t>(row)];
    if (foreground)
        *foreground = d->palette[r.foreground];
    if (background)
        *background = d->palette[r.background];
    return TRUE;
}

size_t packet_list_model_memory(PacketListModel *model)
{
    model_data *d = model->d;
    return d->rows.size() * sizeof(row_record) + d->texts.bytes + d->palette.capacity() * sizeof(GdkRGBA);
}

const char *packet_list_model_longest_text(PacketListModel *model, int column)
{
    model_data *d = model->d;
    if (column < 0 || column >= d->text_columns || !d->has_longest[static_cast<size_t>(column)])
        return nullptr;
    return d->longest[static_cast<size_t>(column)].c_str();
}

void packet_list_model_set_text_maker(PacketListModel *model, packet_list_text_maker maker, gpointer data)
{
    model->d->maker = maker;
    model->d->maker_data = data;
    model->d->made_stamp++;
}

void packet_list_model_on_longer_text(PacketListModel *model, packet_list_longer_text_fn fn, gpointer data)
{
    model->d->on_longer = fn;
    model->d->on_longer_data = data;
}

gboolean packet_list_model_has_made_rows(PacketListModel *model)
{
    return model->d->rows_without_texts > 0;
}

void packet_list_model_compact(PacketListModel *model)
{
    model_data *d = model->d;
    if (d->texts.bytes <= 2 * d->live_bytes + text_blocks::block_size)
        return;
    text_blocks fresh;
    std::vector<const char *> cells(static_cast<size_t>(d->text_columns));
    std::vector<size_t> lengths(static_cast<size_t>(d->text_columns));
    for (row_record &r : d->rows) {
        if (!r.texts)
            continue;
        const char *p = r.texts;
        for (auto &cell : cells) {
            cell = p;
            p += strlen(p) + 1;
        }
        r.texts = store_texts(fresh, d->text_columns, cells.data(), lengths.data());
    }
    d->texts = std::move(fresh);
}
