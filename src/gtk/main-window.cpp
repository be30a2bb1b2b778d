// The main window and the callbacks that turn selections and filter entries into file operations.
#include "main-window.h"

#include <cstring>

#include "column.h"
#include "dialog-utils.h"
#include "file-ops.h"
#include "filter-dialog.h"
#include "fonts.h"
#include "gui-text.h"
#include "main.h"
#include "menus.h"
#include "packet-list.h"
#include "packet.h"
#include "tree-view.h"
#include "view.h"

GtkWidget *main_window_widget = nullptr;
GtkWidget *pkt_list_widget = nullptr;
GtkWidget *proto_tree_widget = nullptr;
GtkWidget *byte_view_widget = nullptr;
GtkWidget *progress_bar_widget = nullptr;
GtkWidget *status_bar_widget = nullptr;
guint status_bar_main_context = 0;
guint status_bar_file_context = 0;
const int packet_list_cell_padding = 2;

namespace {

// Rows selected last in the two lists, to turn GTK's one "changed" signal into select and unselect.
int packet_list_row_selected = -1;
bool tree_row_selected = false;
bool packet_list_selection_suspended = false;

void main_window_destroyed_cb(GtkWidget *, gpointer)
{
    main_window_widget = nullptr;
    pkt_list_widget = nullptr;
    proto_tree_widget = nullptr;
    byte_view_widget = nullptr;
    progress_bar_widget = nullptr;
    status_bar_widget = nullptr;
}

void packet_list_selection_changed_cb(GtkTreeSelection *selection, gpointer)
{
    if (packet_list_selection_suspended)
        return;
    GtkTreeModel *model = nullptr;
    GtkTreeIter iter;
    int row = -1;
    if (gtk_tree_selection_get_selected(selection, &model, &iter)) {
        GtkTreePath *path = gtk_tree_model_get_path(model, &iter);
        row = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
    }
    if (row == packet_list_row_selected)
        return;
    GtkWidget *list = GTK_WIDGET(gtk_tree_selection_get_tree_view(selection));
    if (packet_list_row_selected >= 0)
        packet_list_unselect_cb(list);
    packet_list_row_selected = row;
    if (row >= 0)
        packet_list_select_cb(list, row);
}

void tree_view_selection_changed_cb(GtkTreeSelection *selection, gpointer)
{
    GtkTreeIter iter;
    GtkWidget *tree = GTK_WIDGET(gtk_tree_selection_get_tree_view(selection));
    if (gtk_tree_selection_get_selected(selection, nullptr, &iter)) {
        tree_row_selected = true;
        tree_view_select_cb(tree, &iter);
    } else if (tree_row_selected) {
        tree_row_selected = false;
        tree_view_unselect_cb(tree);
    }
}

gboolean popup_button_press_cb(GtkWidget *, GdkEventButton *event, gpointer menu)
{
    return popup_menu_button_press_cb(GTK_WIDGET(menu), reinterpret_cast<GdkEvent *>(event));
}

void connect_popup(GtkWidget *widget, const char *key)
{
    g_signal_connect(widget, "button-press-event", G_CALLBACK(popup_button_press_cb), menus_popup_menu(key));
}

GtkWidget *packet_list_create(const preferences *prefs)
{
    int count = cf.columns.count;
    GtkWidget *list = gtk_tree_view_new_with_model(GTK_TREE_MODEL(packet_list_model_create(count)));
    gtk_widget_set_name(list, "packet list");
    gtk_tree_view_set_headers_clickable(GTK_TREE_VIEW(list), FALSE);
    for (int i = 0; i < count; i++) {
        int format = cf.columns.formats[i];
        GtkCellRenderer *renderer = gtk_cell_renderer_text_new();
        g_object_set(renderer, "xpad", packet_list_cell_padding, nullptr);
        if (medium_font)
            g_object_set(renderer, "font-desc", medium_font, nullptr);
        GtkTreeViewColumn *column = gtk_tree_view_column_new_with_attributes(gui_text(cf.columns.titles[i]).c_str(),
                                                                             renderer,
                                                                             "text",
                                                                             i,
                                                                             "foreground-rgba",
                                                                             count + 1,
                                                                             "background-rgba",
                                                                             count + 2,
                                                                             nullptr);
        gtk_tree_view_column_set_resizable(column, TRUE);
        if (format == COLFMT_NUMBER) {
            g_object_set(renderer, "xalign", 1.0f, nullptr);
            gtk_tree_view_column_set_alignment(column, 1.0f);
        }
        cf.columns.widths[i] = medium_font ? font_text_width(list, medium_font, column_widest_sample(format)) : 0;
        // Address columns keep the width of their widest sample; the others follow their contents.
        if (column_resize_class(format) == 2) {
            gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
            gtk_tree_view_column_set_fixed_width(column, packet_list_column_width_for(list, cf.columns.widths[i]));
        } else {
            gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_AUTOSIZE);
        }
        gtk_tree_view_append_column(GTK_TREE_VIEW(list), column);
    }
    pkt_list_widget = list;
    packet_list_set_browse(prefs->gui_packet_list_sel_browse);
    g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(list)),
                     "changed",
                     G_CALLBACK(packet_list_selection_changed_cb),
                     nullptr);
    return list;
}

GtkWidget *filter_row_create()
{
    GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 1);

    progress_bar_widget = gtk_progress_bar_new();
    gtk_widget_set_valign(progress_bar_widget, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(row), progress_bar_widget, FALSE, TRUE, 3);

    // Its "clicked" opens the named-filter dialog for the entry.
    GtkWidget *filter_button = gtk_button_new_with_label("Filter:");
    gtk_box_pack_start(GTK_BOX(row), filter_button, FALSE, TRUE, 0);

    GtkWidget *combo = gtk_combo_box_text_new_with_entry();
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), "");
    GtkWidget *entry = gtk_bin_get_child(GTK_BIN(combo));
    gtk_box_pack_start(GTK_BOX(row), combo, TRUE, TRUE, 3);
    g_signal_connect(entry, "activate", G_CALLBACK(display_filter_activate_cb), nullptr);

    GtkWidget *reset = gtk_button_new_with_label("Reset");
    g_signal_connect(reset, "clicked", G_CALLBACK(display_filter_reset_cb), nullptr);
    gtk_box_pack_start(GTK_BOX(row), reset, FALSE, TRUE, 1);

    g_object_set_data(G_OBJECT(filter_button), "filter_te_ptr", entry);
    g_signal_connect(filter_button, "clicked", G_CALLBACK(filter_button_clicked_cb), nullptr);
    g_object_set_data(G_OBJECT(entry), "display_filter_combo", combo);
    g_object_set_data(G_OBJECT(entry), "display_filter_list", g_list_append(nullptr, g_strdup("")));
    g_object_set_data(G_OBJECT(reset), "display_filter_entry", entry);
    menus_set_object_data("/File/Open...", "display_filter_entry", entry);
    menus_set_object_data("/File/Reload", "display_filter_entry", entry);
    menus_set_object_data("/Display/Match Selected", "display_filter_entry", entry);
    menus_set_object_data("/Tools/Follow TCP Stream", "display_filter_entry", entry);
    menus_set_object_data("/Edit/Filters...", "filter_te_ptr", entry);

    status_bar_widget = gtk_statusbar_new();
    status_bar_main_context = gtk_statusbar_get_context_id(GTK_STATUSBAR(status_bar_widget), "main");
    status_bar_file_context = gtk_statusbar_get_context_id(GTK_STATUSBAR(status_bar_widget), "file");
    gtk_statusbar_push(GTK_STATUSBAR(status_bar_widget), status_bar_main_context, " Ready to load or capture");
    gtk_box_pack_start(GTK_BOX(row), status_bar_widget, TRUE, TRUE, 0);
    return row;
}

}  // namespace

void packet_list_suspend_selection(gboolean suspended)
{
    packet_list_selection_suspended = suspended;
}

void packet_list_selection_known(int row)
{
    packet_list_row_selected = row;
}

int packet_list_frame_column()
{
    return cf.columns.count;
}

int packet_list_foreground_column()
{
    return cf.columns.count + 1;
}

int packet_list_background_column()
{
    return cf.columns.count + 2;
}

void main_window_create(int packet_list_height, int tree_view_height, int byte_view_height, const preferences *prefs)
{
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    main_window_widget = window;
    dialogs_follow_their_openers(window);
    gtk_widget_set_name(window, "main window");
    gtk_window_set_title(GTK_WINDOW(window), "The Orvandel Network Analyzer");
    gtk_widget_set_size_request(window, 750, -1);
    gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
    g_signal_connect(window, "delete-event", G_CALLBACK(main_window_delete_cb), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(main_window_destroyed_cb), nullptr);
    gui_destroy_at_exit(window);

    GtkWidget *vbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 1);
    gtk_container_set_border_width(GTK_CONTAINER(vbox), 1);
    gtk_container_add(GTK_CONTAINER(window), vbox);

    GtkWidget *menubar = nullptr;
    GtkAccelGroup *accel_group = nullptr;
    menus_create(&menubar, &accel_group);
    gtk_window_add_accel_group(GTK_WINDOW(window), accel_group);
    g_object_unref(accel_group);
    gtk_box_pack_start(GTK_BOX(vbox), menubar, FALSE, TRUE, 0);

    GtkWidget *outer_pane = gtk_paned_new(GTK_ORIENTATION_VERTICAL);
    gtk_box_pack_start(GTK_BOX(vbox), outer_pane, TRUE, TRUE, 0);
    GtkWidget *inner_pane = gtk_paned_new(GTK_ORIENTATION_VERTICAL);
    gtk_paned_pack2(GTK_PANED(outer_pane), inner_pane, TRUE, TRUE);

    GtkWidget *list_window = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(list_window), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    scrolled_window_place_scrollbar(list_window, prefs->gui_scrollbar_on_right);
    scrolled_windows_add(list_window);
    gtk_paned_pack1(GTK_PANED(outer_pane), list_window, FALSE, TRUE);
    GtkWidget *list = packet_list_create(prefs);
    gtk_container_add(GTK_CONTAINER(list_window), list);
    gtk_widget_set_size_request(list_window, -1, packet_list_height);
    connect_popup(list, "popup_menu_packet_list");

    GtkWidget *tree_window = nullptr;
    tree_view_build(
        tree_view_height, prefs, inner_pane, &tree_window, &proto_tree_widget, prefs->gui_scrollbar_on_right);
    g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(proto_tree_widget)),
                     "changed",
                     G_CALLBACK(tree_view_selection_changed_cb),
                     nullptr);
    connect_popup(proto_tree_widget, "popup_menu_tree_view");

    GtkWidget *byte_window = nullptr;
    byte_view_build(byte_view_height, inner_pane, &byte_view_widget, &byte_window, prefs->gui_scrollbar_on_right);

    gtk_box_pack_start(GTK_BOX(vbox), filter_row_create(), FALSE, TRUE, 0);
}

gboolean main_window_delete_cb(GtkWidget *, GdkEvent *, gpointer)
{
    quit_menu_cb(nullptr, nullptr, 0);
    // An operation that ran the events still ends and updates the window: the window goes when
    // the program ends.
    return file_is_busy();
}

void packet_list_select_cb(GtkWidget *, int row)
{
    // Ignored while a file is being read (its reader owns the stream), in sync mode too.
    file_row_selected(&cf, row);
}

void packet_list_unselect_cb(GtkWidget *)
{
    file_unselect(&cf);
}

void tree_view_select_cb(GtkWidget *tree, GtkTreeIter *node)
{
    g_return_if_fail(node != nullptr);
    field_info *finfo = nullptr;
    gtk_tree_model_get(gtk_tree_view_get_model(GTK_TREE_VIEW(tree)), node, TREE_VIEW_COL_FIELD, &finfo, -1);
    if (!finfo)
        return;
    selected_field = finfo;
    if (cf.current_frame)
        byte_view_draw(byte_view_widget,
                       cf.packet_bytes,
                       cf.current_frame->captured_length,
                       finfo->start,
                       finfo->length,
                       frame_encoding(cf.current_frame));
}

void tree_view_unselect_cb(GtkWidget *)
{
    file_forget_main_selected_field(&cf);
    if (cf.current_frame)
        byte_view_draw(byte_view_widget,
                       cf.packet_bytes,
                       cf.current_frame->captured_length,
                       -1,
                       -1,
                       frame_encoding(cf.current_frame));
}

void display_filter_activate_cb(GtkWidget *entry, gpointer)
{
    const char *text = gtk_entry_get_text(GTK_ENTRY(entry));
    char *copy = g_strdup(text);
    if (!file_set_display_filter(&cf, g_strdup(copy))) {
        g_free(copy);
        return;
    }
    auto *history = static_cast<GList *>(g_object_get_data(G_OBJECT(entry), "display_filter_list"));
    bool known = false;
    for (GList *l = history; l; l = l->next) {
        const char *item = static_cast<const char *>(l->data);
        if (item && *item && strcmp(item, copy) == 0) {
            known = true;
            break;
        }
    }
    if (known || !*copy) {
        g_free(copy);
        return;
    }
    history = g_list_append(history, copy);
    g_object_set_data(G_OBJECT(entry), "display_filter_list", history);
    auto *combo = static_cast<GtkComboBoxText *>(g_object_get_data(G_OBJECT(entry), "display_filter_combo"));
    gtk_combo_box_text_remove_all(combo);
    for (GList *l = history; l; l = l->next)
        gtk_combo_box_text_append_text(combo, gui_text(static_cast<const char *>(l->data)).c_str());
    gtk_entry_set_text(GTK_ENTRY(entry), copy);
}

void display_filter_reset_cb(GtkWidget *button, gpointer)
{
    if (GtkWidget *entry = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(button), "display_filter_entry")))
        gtk_entry_set_text(GTK_ENTRY(entry), "");
    file_set_display_filter(&cf, nullptr);
}
