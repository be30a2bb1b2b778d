// The tree view and the byte view of the main window and of packet windows.
#include "tree-view.h"

#include <algorithm>
#include <string>

#include "fonts.h"
#include "gui-text.h"
#include "orv-assert.h"
#include "packet.h"
#include "util.h"
#include "view.h"

void tree_view_build(int height, const preferences *prefs, GtkWidget *pane, GtkWidget **scrolled_window_out,
                     GtkWidget **tree_out, int scrollbar_on_right)
{
    GtkWidget *scrolled_window = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled_window), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    scrolled_window_place_scrollbar(scrolled_window, scrollbar_on_right);
    scrolled_windows_add(scrolled_window);
    gtk_paned_pack1(GTK_PANED(pane), scrolled_window, TRUE, TRUE);
    gtk_widget_set_size_request(scrolled_window, -1, height);
    gtk_widget_show(scrolled_window);

    GtkTreeStore *store = gtk_tree_store_new(TREE_VIEW_COL_COUNT, G_TYPE_STRING, G_TYPE_POINTER);
    GtkWidget *tree = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    g_object_unref(store);
    gtk_widget_set_name(tree, "tree view");
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(tree), FALSE);
    GtkCellRenderer *renderer = gtk_cell_renderer_text_new();
    if (medium_font)
        g_object_set(renderer, "font-desc", medium_font, nullptr);
    GtkTreeViewColumn *column = gtk_tree_view_column_new_with_attributes(
        "", renderer, "text", TREE_VIEW_COL_LABEL, nullptr);
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_AUTOSIZE);
    gtk_tree_view_append_column(GTK_TREE_VIEW(tree), column);
    tree_view_set_browse(tree, prefs->gui_protocol_tree_sel_browse);
    tree_view_set_line_style(tree, prefs->gui_protocol_tree_line_style);
    tree_view_set_expander_style(tree, prefs->gui_protocol_tree_expander_style);
    gtk_container_add(GTK_CONTAINER(scrolled_window), tree);

    *scrolled_window_out = scrolled_window;
    *tree_out = tree;
}

void byte_view_build(int height, GtkWidget *pane, GtkWidget **text_out, GtkWidget **scrolled_window_out,
                     int scrollbar_on_right)
{
    GtkWidget *scrolled_window = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled_window), GTK_POLICY_NEVER, GTK_POLICY_ALWAYS);
    gtk_paned_pack2(GTK_PANED(pane), scrolled_window, FALSE, FALSE);
    gtk_widget_set_size_request(scrolled_window, -1, height);
    scrolled_window_place_scrollbar(scrolled_window, scrollbar_on_right);
    scrolled_windows_add(scrolled_window);
    gtk_widget_show(scrolled_window);

    GtkWidget *text = gtk_text_view_new();
    gtk_widget_set_name(text, "byte view");
    gtk_text_view_set_editable(GTK_TEXT_VIEW(text), FALSE);
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(text), FALSE);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(text), GTK_WRAP_NONE);
    gtk_text_view_set_monospace(GTK_TEXT_VIEW(text), TRUE);
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text));
    gtk_text_buffer_create_tag(buffer, "medium", "font-desc", medium_font, nullptr);
    gtk_text_buffer_create_tag(buffer, "bold", "font-desc", bold_font, nullptr);
    gtk_container_add(GTK_CONTAINER(scrolled_window), text);
    gtk_widget_show(text);

    *text_out = text;
    *scrolled_window_out = scrolled_window;
}

void tree_view_clear(GtkWidget *tree)
{
    gtk_tree_store_clear(GTK_TREE_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(tree))));
}

void byte_view_clear(GtkWidget *text)
{
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text)), "", 0);
}

namespace {

GtkTreeStore *store_of(GtkWidget *tree)
{
    return GTK_TREE_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(tree)));
}

field_info *row_field(GtkTreeModel *model, GtkTreeIter *iter)
{
    field_info *finfo = nullptr;
    gtk_tree_model_get(model, iter, TREE_VIEW_COL_FIELD, &finfo, -1);
    return finfo;
}

bool subtree_is_expanded(const field_info *finfo)
{
    return finfo->subtree > 0 && finfo->subtree < num_tree_types && subtree_expanded[finfo->subtree] != 0;
}

void set_subtree_expanded(const field_info *finfo, int expanded)
{
    if (finfo->subtree > 0 && finfo->subtree < num_tree_types)
        subtree_expanded[finfo->subtree] = expanded;
}

// Expands, below an expanded row, every branch whose kind of subtree was last shown expanded
// (GTK keeps nothing of a collapsed row's inner expansion).
void expand_remembered_children(GtkTreeView *view, GtkTreeModel *model, GtkTreeIter *parent)
{
    GtkTreeIter child;
    if (!gtk_tree_model_iter_children(model, &child, parent))
        return;
    do {
        field_info *finfo = row_field(model, &child);
        if (finfo && gtk_tree_model_iter_has_child(model, &child) && subtree_is_expanded(finfo)) {
            GtkTreePath *path = gtk_tree_model_get_path(model, &child);
            // Expanding reports back through the expand notification, which goes on below.
            gtk_tree_view_expand_row(view, path, FALSE);
            gtk_tree_path_free(path);
        }
    } while (gtk_tree_model_iter_next(model, &child));
}

void tree_view_expand_cb(GtkTreeView *view, GtkTreeIter *iter, GtkTreePath *, gpointer)
{
    GtkTreeModel *model = gtk_tree_view_get_model(view);
    field_info *finfo = row_field(model, iter);
    ORV_ASSERT(finfo);
    set_subtree_expanded(finfo, 1);
    expand_remembered_children(view, model, iter);
}

void tree_view_collapse_cb(GtkTreeView *view, GtkTreeIter *iter, GtkTreePath *, gpointer)
{
    field_info *finfo = row_field(gtk_tree_view_get_model(view), iter);
    ORV_ASSERT(finfo);
    set_subtree_expanded(finfo, 0);
}

void tree_view_fill_node(GtkTreeStore *store, proto_node *node, GtkTreeIter *parent)
{
    field_info *finfo = proto_item_info(node);
    // A hidden item, or one decoded while labels were not wanted, is left out with its subtree.
    if (!finfo || !finfo->visible)
        return;
    char made[ITEM_LABEL_LENGTH];
    const char *label = finfo->label;
    if (!label) {
        made[0] = '\0';
        proto_item_label_text(finfo, made);
        label = made;
    }
    GtkTreeIter iter;
    gtk_tree_store_insert_with_values(
        store, &iter, parent, -1, TREE_VIEW_COL_LABEL, gui_text(label).c_str(), TREE_VIEW_COL_FIELD, finfo, -1);
    for (proto_node *child = node->children; child; child = child->next)
        tree_view_fill_node(store, child, &iter);
}

// Shows expanded the top-level branches whose kind of subtree is marked; the expand notification
// then opens the marked branches below them.
void expand_marked_rows(GtkWidget *tree)
{
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(tree));
    expand_remembered_children(GTK_TREE_VIEW(tree), model, nullptr);
}

void attach_notifications(GtkWidget *tree)
{
    if (g_object_get_data(G_OBJECT(tree), "tree_view_notifications"))
        return;
    g_signal_connect(tree, "row-expanded", G_CALLBACK(tree_view_expand_cb), nullptr);
    g_signal_connect(tree, "row-collapsed", G_CALLBACK(tree_view_collapse_cb), nullptr);
    g_object_set_data(G_OBJECT(tree), "tree_view_notifications", GINT_TO_POINTER(1));
}

// One run of the byte view's text in one font.
struct byte_view_runs {
    GtkTextBuffer *buffer;
    GtkTextIter end;
    std::string text;
    bool bold = false;

    void add(const char *piece, bool in_bold)
    {
        if (in_bold != bold)
            flush();
        bold = in_bold;
        text += piece;
    }
    void flush()
    {
        if (text.empty())
            return;
        gtk_text_buffer_insert_with_tags_by_name(
            buffer, &end, text.data(), static_cast<gint>(text.size()), bold ? "bold" : "medium", nullptr);
        text.clear();
    }
};

// The byte view scrolls to a line once its text is laid out: GTK lays text out in idle steps of
// a higher priority than this one, and only then knows where the line is.
struct byte_view_scroll {
    GtkWidget *text;
    int line;
};

gboolean scroll_when_laid_out_cb(gpointer data)
{
    auto *scroll = static_cast<byte_view_scroll *>(data);
    GtkTextView *view = GTK_TEXT_VIEW(scroll->text);
    g_object_set_data(G_OBJECT(view), "byte_view_scroll", nullptr);
    GtkTextIter iter;
    gtk_text_buffer_get_iter_at_line(gtk_text_view_get_buffer(view), &iter, scroll->line);
    int y = 0, height = 0;
    gtk_text_view_get_line_yrange(view, &iter, &y, &height);
    GtkAdjustment *adjustment = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view));
    // Where the view can scroll that far.
    double last = gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_page_size(adjustment);
    gtk_adjustment_set_value(adjustment, std::max(0.0, std::min(static_cast<double>(y), last)));
    return G_SOURCE_REMOVE;
}

void scroll_done(gpointer data)
{
    auto *scroll = static_cast<byte_view_scroll *>(data);
    g_object_unref(scroll->text);
    delete scroll;
}

void scroll_to_line(GtkWidget *text, int line)
{
    // A later draw replaces a scroll still waiting.
    if (guint waiting = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(text), "byte_view_scroll")))
        g_source_remove(waiting);
    g_object_set_data(G_OBJECT(text), "byte_view_scroll", nullptr);
    GtkAdjustment *adjustment = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(text));
    gtk_adjustment_set_value(adjustment, 0.0);
    if (line <= 0)
        return;
    auto *scroll = new byte_view_scroll{GTK_WIDGET(g_object_ref(text)), line};
    guint id = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, scroll_when_laid_out_cb, scroll, scroll_done);
    g_object_set_data(G_OBJECT(text), "byte_view_scroll", GUINT_TO_POINTER(id));
}

}  // namespace

void proto_tree_view_fill(proto_node *tree, GtkWidget *tree_view)
{
    if (!tree || !tree_view)
        return;
    attach_notifications(tree_view);
    GtkTreeStore *store = store_of(tree_view);
    // Filled while detached: one redraw for the whole tree.
    g_object_ref(store);
    gtk_tree_view_set_model(GTK_TREE_VIEW(tree_view), nullptr);
    for (proto_node *child = tree->children; child; child = child->next)
        tree_view_fill_node(store, child, nullptr);
    gtk_tree_view_set_model(GTK_TREE_VIEW(tree_view), GTK_TREE_MODEL(store));
    g_object_unref(store);
    expand_marked_rows(tree_view);
}

void tree_view_expand_all(proto_node *tree, GtkWidget *tree_view)
{
    for (int i = 0; i < num_tree_types; i++)
        subtree_expanded[i] = 1;
    tree_view_clear(tree_view);
    proto_tree_view_fill(tree, tree_view);
    gtk_tree_view_expand_all(GTK_TREE_VIEW(tree_view));
}

void tree_view_collapse_all(proto_node *tree, GtkWidget *tree_view)
{
    for (int i = 0; i < num_tree_types; i++)
        subtree_expanded[i] = 0;
    tree_view_clear(tree_view);
    proto_tree_view_fill(tree, tree_view);
}

void byte_view_draw(GtkWidget *text, const uint8_t *bytes, uint32_t length, int highlight_start, int highlight_length,
                    int encoding)
{
    if (!text)
        return;
    if (encoding != FRAME_ENCODING_ASCII && encoding != FRAME_ENCODING_EBCDIC)
        ORV_NOT_REACHED();
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text));
    gtk_text_buffer_set_text(buffer, "", 0);

    // The highlight ends where the captured bytes do.
    int64_t bold_start = 0, bold_end = 0;
    if (highlight_start >= 0 && highlight_length >= 0) {
        bold_start = highlight_start;
        bold_end = std::min<int64_t>(static_cast<int64_t>(highlight_start) + highlight_length, length);
    }
    auto bold_at = [&](uint32_t offset) { return offset >= bold_start && offset < bold_end; };

    byte_view_runs runs{buffer, {}, {}, false};
    gtk_text_buffer_get_end_iter(buffer, &runs.end);
    static const char hex[] = "0123456789abcdef";
    for (uint32_t line = 0; line < length; line += 16) {
        char offset_text[16];
        g_snprintf(offset_text, sizeof offset_text, "%04x  ", line);
        runs.add(offset_text, false);
        for (uint32_t i = 0; i < 16; i++) {
            uint32_t at = line + i;
            char cell[5] = "   ";
            if (at < length) {
                cell[0] = hex[bytes[at] >> 4];
                cell[1] = hex[bytes[at] & 0xf];
            }
            if (i == 7 || i == 15)
                cell[3] = ' ';
            runs.add(cell, bold_at(at));
        }
        runs.add(" ", false);
        for (uint32_t i = 0; i < 16; i++) {
            uint32_t at = line + i;
            char cell[3] = " ";
            if (at < length) {
                uint8_t c = bytes[at];
                if (encoding == FRAME_ENCODING_EBCDIC)
                    c = util_ebcdic_to_ascii_char(c);
                cell[0] = c >= 0x20 && c <= 0x7e ? static_cast<char>(c) : '.';
            }
            if (i == 7 || i == 15)
                cell[1] = ' ';
            runs.add(cell, bold_at(at));
        }
        runs.add("\n", false);
    }
    runs.flush();

    // The insertion point (never shown) stays at the start and asks for no scrolling of its own.
    GtkTextIter start;
    gtk_text_buffer_get_start_iter(buffer, &start);
    gtk_text_buffer_place_cursor(buffer, &start);
    scroll_to_line(text,
                   highlight_start > 0 && static_cast<uint32_t>(highlight_start) < length ? highlight_start / 16 : 0);
}
