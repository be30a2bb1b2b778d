// Packet windows: a frame's own copy of bytes and tree shown apart from the main window.
#include "packet-win.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dialog-utils.h"
#include "file-ops.h"
#include "file.h"
#include "gui-text.h"
#include "main-window.h"
#include "orv-assert.h"
#include "packet-list-model.h"
#include "packet-list.h"
#include "packet.h"
#include "prefs.h"
#include "tree-view.h"
#include "ui-calls.h"
#include "view.h"

std::vector<packet_window *> packet_windows;

namespace {

const int default_width = 750;
const size_t title_size = 1000;

void redraw_bytes(packet_window *record, int start, int length)
{
    byte_view_draw(record->byte_view, record->bytes, record->captured_length, start, length, record->encoding);
}

// GTK reports one "changed" for both: a selected row is a select, none after one an unselect.
void selection_changed_cb(GtkTreeSelection *selection, gpointer data)
{
    auto *record = static_cast<packet_window *>(data);
    GtkTreeIter iter;
    GtkWidget *tree = GTK_WIDGET(gtk_tree_selection_get_tree_view(selection));
    if (gtk_tree_selection_get_selected(selection, nullptr, &iter))
        packet_window_tree_select_cb(tree, &iter, record);
    else if (record->selected)
        packet_window_tree_unselect_cb(record);
}

void packet_window_destroy_cb(GtkWidget *, gpointer data)
{
    auto *record = static_cast<packet_window *>(data);
    packet_windows.erase(std::remove(packet_windows.begin(), packet_windows.end(), record), packet_windows.end());
    scrolled_windows_remove(record->tree_scrolled_window);
    scrolled_windows_remove(record->byte_scrolled_window);
    if (selected_field && selected_field == record->selected)
        selected_field = nullptr;
    // The rows point into the tree: they go before it does.
    tree_view_clear(record->tree_view);
    proto_tree_release(record->tree);
    g_free(record->bytes);
    delete record;
}

}  // namespace

void packet_window_menu_cb(GtkWidget *, gpointer, guint)
{
    // Without a frame read whole there are no bytes to copy.
    if (!cf.current_frame || !cf.frame_selected)
        return;
    int row = packet_list_find_row(cf.current_frame);
    ORV_ASSERT(row != -1);
    std::string title;
    PacketListModel *model = packet_list_model();
    int columns = model ? packet_list_model_text_columns(model) : 0;
    for (int column = 0; column < columns; column++) {
        const char *text = packet_list_model_text(model, row, column);
        if (!text)
            continue;
        // Whole cell texts only, as many as fit the title's buffer.
        if (title.size() + strlen(text) < title_size - 1) {
            title += text;
            title += ' ';
        }
    }
    packet_window_create(title.c_str(), 95, 75);
}

void packet_window_create(const char *title, int tree_view_height, int byte_view_height)
{
    frame_data *fd = cf.current_frame;
    if (!fd || fd->captured_length > sizeof cf.packet_bytes)
        return;

    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    window_stands_alone(window);
    gtk_window_set_title(GTK_WINDOW(window), gui_text(title).c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), default_width, -1);
    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 1);
    gtk_box_set_homogeneous(GTK_BOX(box), FALSE);
    gtk_container_set_border_width(GTK_CONTAINER(box), 1);
    gtk_container_add(GTK_CONTAINER(window), box);
    gtk_widget_show(box);
    GtkWidget *pane = gtk_paned_new(GTK_ORIENTATION_VERTICAL);
    gtk_box_pack_start(GTK_BOX(box), pane, TRUE, TRUE, 0);
    gtk_widget_show(pane);

    auto *record = new packet_window{};
    tree_view_build(tree_view_height,
                    &user_prefs,
                    pane,
                    &record->tree_scrolled_window,
                    &record->tree_view,
                    user_prefs.gui_scrollbar_on_right);
    gtk_widget_show(record->tree_view);
    byte_view_build(
        byte_view_height, pane, &record->byte_view, &record->byte_scrolled_window, user_prefs.gui_scrollbar_on_right);

    record->captured_length = fd->captured_length;
    record->encoding = frame_encoding(fd);
    record->bytes = static_cast<uint8_t *>(g_memdup2(cf.packet_bytes, fd->captured_length ? fd->captured_length : 1));
    record->window = window;
    record->tree = proto_tree_new();
    decode_state_clear();
    proto_labels_wanted = TRUE;
    packet_decode_frame(record->bytes, fd, record->tree);

    packet_windows.push_back(record);

    g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(record->tree_view)),
                     "changed",
                     G_CALLBACK(selection_changed_cb),
                     record);
    g_signal_connect(window, "destroy", G_CALLBACK(packet_window_destroy_cb), record);

    proto_tree_view_fill(record->tree, record->tree_view);
    redraw_bytes(record, -1, -1);
    gtk_widget_show(window);
}

void packet_window_tree_select_cb(GtkWidget *tree, GtkTreeIter *row, packet_window *record)
{
    field_info *finfo = nullptr;
    gtk_tree_model_get(gtk_tree_view_get_model(GTK_TREE_VIEW(tree)), row, TREE_VIEW_COL_FIELD, &finfo, -1);
    if (!finfo)
        return;
    record->selected = finfo;
    selected_field = finfo;
    redraw_bytes(record, finfo->start, finfo->length);
}

void packet_window_tree_unselect_cb(packet_window *record)
{
    if (selected_field == record->selected)
        selected_field = nullptr;
    record->selected = nullptr;
    redraw_bytes(record, -1, -1);
}

void packet_windows_destroy_all(void)
{
    // Each destroy handler takes its record out of the list.
    while (!packet_windows.empty())
        gtk_widget_destroy(packet_windows.front()->window);
}

void packet_windows_set_browse(int browse)
{
    for (packet_window *record : packet_windows)
        tree_view_set_browse(record->tree_view, browse);
}

void packet_windows_set_line_style(int style)
{
    for (packet_window *record : packet_windows)
        tree_view_set_line_style(record->tree_view, style);
}

void packet_windows_set_expander_style(int style)
{
    for (packet_window *record : packet_windows)
        tree_view_set_expander_style(record->tree_view, style);
}
