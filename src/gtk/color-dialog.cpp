// The colour-filter dialog: the list of colour filters, their edit windows and colour selections.
#include "color-dialog.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "color-filters.h"
#include "dfilter.h"
#include "dialog-utils.h"
#include "file-ops.h"
#include "file.h"
#include "menus.h"
#include "packet-list.h"
#include "ui-calls.h"

GtkWidget *color_dialog_w = nullptr;
int (*color_dialog_alloc)(ui_color *color) = color_alloc;

namespace {

enum {
    COL_NAME,
    COL_TEXT,
    COL_FG,
    COL_BG,
    COL_FILTER,
    COL_COUNT
};

const char list_key[] = "color_filters_cl";
const char edit_button_key[] = "color_edit_lb";
const char filter_key[] = "color_filter";
const char name_entry_key[] = "*colorize_filter_name";
const char text_entry_key[] = "*colorize_filter_text";
const char sel_fg_key[] = "color_selection_fg";
const char sel_bg_key[] = "color_selection_bg";
const char sel_parent_key[] = "color_selection_parent";
// The edit window's working colours, until its OK.
const char working_fg_key[] = "color_working_fg";
const char working_bg_key[] = "color_working_bg";
const char entry_css_key[] = "color_entry_css";

color_filter_set *filter_set()
{
    return &cf.color_filters;
}

GtkWidget *data_widget(gpointer object, const char *key)
{
    return static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(object), key));
}

GtkListStore *list_store(GtkWidget *list)
{
    return GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(list)));
}

void set_row(GtkWidget *list, GtkTreeIter *iter, color_filter *filter)
{
    GdkRGBA fg = packet_list_rgba(&filter->fg_color), bg = packet_list_rgba(&filter->bg_color);
    gtk_list_store_set(list_store(list),
                       iter,
                       COL_NAME,
                       filter->name,
                       COL_TEXT,
                       filter->filter_text,
                       COL_FG,
                       &fg,
                       COL_BG,
                       &bg,
                       COL_FILTER,
                       filter,
                       -1);
}

void select_row(GtkWidget *list, int row)
{
    GtkTreePath *path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(list)), path);
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(list), path, nullptr, FALSE, 0, 0);
    gtk_tree_path_free(path);
}

GtkWidget *dialog_list()
{
    return color_dialog_w ? data_widget(color_dialog_w, list_key) : nullptr;
}

// Each entry has a style provider of its own holding the working colours; above the user's style
// sheet, as they are the filter's colours being chosen.
void apply_entry_colors(GtkWidget *edit, const ui_color *fg, const ui_color *bg)
{
    GdkRGBA f = packet_list_rgba(fg), b = packet_list_rgba(bg);
    char *fg_text = gdk_rgba_to_string(&f), *bg_text = gdk_rgba_to_string(&b);
    char *css = g_strdup_printf("entry { color: %s; background-color: %s; background-image: none; }", fg_text, bg_text);
    for (const char *key : {name_entry_key, text_entry_key}) {
        GtkWidget *entry = data_widget(edit, key);
        auto *provider = static_cast<GtkCssProvider *>(g_object_get_data(G_OBJECT(entry), entry_css_key));
        if (!provider) {
            provider = gtk_css_provider_new();
            gtk_style_context_add_provider(gtk_widget_get_style_context(entry),
                                           GTK_STYLE_PROVIDER(provider),
                                           GTK_STYLE_PROVIDER_PRIORITY_USER + 1);
            g_object_set_data_full(G_OBJECT(entry), entry_css_key, provider, g_object_unref);
        }
        gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    }
    g_free(css);
    g_free(fg_text);
    g_free(bg_text);
}

ui_color *working_color(GtkWidget *edit, bool foreground)
{
    return static_cast<ui_color *>(g_object_get_data(G_OBJECT(edit), foreground ? working_fg_key : working_bg_key));
}

// Colour selections.

void color_sel_close(GtkWidget *selection)
{
    auto *edit = data_widget(selection, sel_parent_key);
    if (edit) {
        if (data_widget(edit, sel_fg_key) == selection)
            g_object_set_data(G_OBJECT(edit), sel_fg_key, nullptr);
        if (data_widget(edit, sel_bg_key) == selection)
            g_object_set_data(G_OBJECT(edit), sel_bg_key, nullptr);
        g_object_set_data(G_OBJECT(selection), sel_parent_key, nullptr);
    }
    gtk_widget_destroy(selection);
}

void color_sel_destroy_cb(GtkWidget *selection, gpointer)
{
    // Destroyed from outside (the window manager): forget it on its edit window.
    auto *edit = data_widget(selection, sel_parent_key);
    if (!edit)
        return;
    if (data_widget(edit, sel_fg_key) == selection)
        g_object_set_data(G_OBJECT(edit), sel_fg_key, nullptr);
    if (data_widget(edit, sel_bg_key) == selection)
        g_object_set_data(G_OBJECT(edit), sel_bg_key, nullptr);
}

GtkColorSelection *selection_widget(GtkWidget *selection)
{
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    return GTK_COLOR_SELECTION(gtk_color_selection_dialog_get_color_selection(GTK_COLOR_SELECTION_DIALOG(selection)));
    G_GNUC_END_IGNORE_DEPRECATIONS
}

void color_sel_ok_cb(GtkWidget *, gpointer selection_p)
{
    auto *selection = GTK_WIDGET(selection_p);
    GdkRGBA rgba;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_color_selection_get_current_rgba(selection_widget(selection), &rgba);
    G_GNUC_END_IGNORE_DEPRECATIONS
    ui_color color = {0,
                      static_cast<uint16_t>(rgba.red * 65535),
                      static_cast<uint16_t>(rgba.green * 65535),
                      static_cast<uint16_t>(rgba.blue * 65535)};
    if (!color_dialog_alloc(&color)) {
        message_box(MESSAGE_BOX_WARNING, nullptr, "Could not allocate color.  Try again.");
        return;
    }
    GtkWidget *edit = data_widget(selection, sel_parent_key);
    bool foreground = edit && data_widget(edit, sel_fg_key) == selection;
    color_sel_close(selection);
    if (!edit)
        return;
    *working_color(edit, foreground) = color;
    apply_entry_colors(edit, working_color(edit, true), working_color(edit, false));
}

void color_sel_cancel_cb(GtkWidget *, gpointer selection)
{
    color_sel_close(GTK_WIDGET(selection));
}

GtkWidget *color_sel_dialog_new(GtkWidget *edit, bool foreground)
{
    auto *filter = static_cast<color_filter *>(g_object_get_data(G_OBJECT(edit), filter_key));
    char *title = g_strdup_printf(
        foreground ? "Choose foreground color for \"%s\"" : "Choose background color for \"%s\"", filter->name);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget *selection = gtk_color_selection_dialog_new(title);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_free(title);
    gtk_container_set_border_width(GTK_CONTAINER(selection), 10);
    GdkRGBA start = packet_list_rgba(working_color(edit, foreground));
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_color_selection_set_current_rgba(selection_widget(selection), &start);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_object_set_data(G_OBJECT(selection), sel_parent_key, edit);
    GtkWidget *ok = nullptr, *cancel = nullptr;
    g_object_get(selection, "ok-button", &ok, "cancel-button", &cancel, nullptr);
    g_signal_connect(ok, "clicked", G_CALLBACK(color_sel_ok_cb), selection);
    g_signal_connect(cancel, "clicked", G_CALLBACK(color_sel_cancel_cb), selection);
    g_signal_connect(selection, "destroy", G_CALLBACK(color_sel_destroy_cb), nullptr);
    gtk_widget_show_all(selection);
    return selection;
}

void choose_color(GtkWidget *edit, bool foreground)
{
    const char *key = foreground ? sel_fg_key : sel_bg_key;
    if (GtkWidget *open = data_widget(edit, key)) {
        window_raise(open);
        return;
    }
    g_object_set_data(G_OBJECT(edit), key, color_sel_dialog_new(edit, foreground));
}

void color_edit_fg_cb(GtkWidget *, gpointer edit)
{
    choose_color(GTK_WIDGET(edit), true);
}

void color_edit_bg_cb(GtkWidget *, gpointer edit)
{
    choose_color(GTK_WIDGET(edit), false);
}

// Edit windows.

void color_edit_ok_cb(GtkWidget *, gpointer edit_p)
{
    auto *edit = GTK_WIDGET(edit_p);
    auto *filter = static_cast<color_filter *>(g_object_get_data(G_OBJECT(edit), filter_key));
    ui_color fg = *working_color(edit, true), bg = *working_color(edit, false);
    const char *name = gtk_entry_get_text(GTK_ENTRY(data_widget(edit, name_entry_key)));
    const char *text = gtk_entry_get_text(GTK_ENTRY(data_widget(edit, text_entry_key)));
    if (strchr(name, '@') || strchr(text, '@')) {
        message_box(
            MESSAGE_BOX_WARNING, nullptr, "Filter names and strings must not use the '@' character. Filter unchanged.");
        return;
    }
    dfilter_program *program = nullptr;
    if (dfilter_build(text, &program) != 0) {
        message_box(MESSAGE_BOX_WARNING,
                    nullptr,
                    "Filter \"%s\" did not compile correctly.\n Please try again. Filter unchanged.\n%s\n",
                    name,
                    dfilter_error_text ? dfilter_error_text : "");
        return;
    }
    char *new_name = g_strdup(name), *new_text = g_strdup(text);
    g_free(filter->name);
    g_free(filter->filter_text);
    filter->name = new_name;
    filter->filter_text = new_text;
    filter->fg_color = fg;
    filter->bg_color = bg;
    dfilter_release(filter->program);
    filter->program = program;

    if (GtkWidget *list = dialog_list()) {
        GtkTreeModel *model = GTK_TREE_MODEL(list_store(list));
        GtkTreeIter iter;
        for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
             ok = gtk_tree_model_iter_next(model, &iter)) {
            gpointer row_filter = nullptr;
            gtk_tree_model_get(model, &iter, COL_FILTER, &row_filter, -1);
            if (row_filter == filter) {
                set_row(list, &iter, filter);
                break;
            }
        }
    }
    gtk_widget_destroy(edit);
}

void color_edit_cancel_cb(GtkWidget *, gpointer edit)
{
    gtk_widget_destroy(GTK_WIDGET(edit));
}

void color_edit_destroy_cb(GtkWidget *edit, gpointer)
{
    auto *filter = static_cast<color_filter *>(g_object_get_data(G_OBJECT(edit), filter_key));
    if (filter && filter->edit_dialog == edit)
        filter->edit_dialog = nullptr;
    for (const char *key : {sel_fg_key, sel_bg_key}) {
        if (GtkWidget *selection = data_widget(edit, key))
            color_sel_close(selection);
    }
}

GtkWidget *labelled_entry(GtkWidget *box, const char *label, const char *text, const char *tooltip)
{
    GtkWidget *hb = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 3);
    gtk_box_pack_start(GTK_BOX(box), hb, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(hb), gtk_label_new(label), FALSE, FALSE, 0);
    GtkWidget *entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), text);
    gtk_widget_set_tooltip_text(entry, tooltip);
    gtk_box_pack_start(GTK_BOX(hb), entry, TRUE, TRUE, 0);
    return entry;
}

GtkWidget *box_button(GtkWidget *box, GtkWidget *window, const char *label, const char *key, const char *tooltip,
                      GCallback handler, gpointer data)
{
    GtkWidget *button = gtk_button_new_with_label(label);
    gtk_widget_set_tooltip_text(button, tooltip);
    gtk_widget_set_can_default(button, TRUE);
    g_object_set_data(G_OBJECT(window), key, button);
    g_signal_connect(button, "clicked", handler, data);
    gtk_box_pack_start(GTK_BOX(box), button, TRUE, TRUE, 0);
    return button;
}

GtkWidget *color_edit_dialog_new(color_filter *filter)
{
    GtkWidget *edit = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_type_hint(GTK_WINDOW(edit), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_title(GTK_WINDOW(edit), "Edit color filter");
    g_object_set_data(G_OBJECT(edit), filter_key, filter);
    g_object_set_data_full(G_OBJECT(edit), working_fg_key, g_memdup2(&filter->fg_color, sizeof(ui_color)), g_free);
    g_object_set_data_full(G_OBJECT(edit), working_bg_key, g_memdup2(&filter->bg_color, sizeof(ui_color)), g_free);

    GtkWidget *vb = gtk_box_new(GTK_ORIENTATION_VERTICAL, 3);
    gtk_container_set_border_width(GTK_CONTAINER(vb), 5);
    gtk_container_add(GTK_CONTAINER(edit), vb);
    GtkWidget *name = labelled_entry(
        vb, "Name: ", filter->name, "This is the editable name of the filter. (No @ characters allowed.)");
    GtkWidget *text = labelled_entry(
        vb, "Filter text:", filter->filter_text, "This is the editable text of the filter");
    g_object_set_data(G_OBJECT(edit), name_entry_key, name);
    g_object_set_data(G_OBJECT(edit), text_entry_key, text);
    apply_entry_colors(edit, &filter->fg_color, &filter->bg_color);

    GtkWidget *colors = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    gtk_box_pack_start(GTK_BOX(vb), colors, FALSE, FALSE, 0);
    box_button(colors,
               edit,
               "Choose \nforeground\ncolor",
               "colorize_filter_fg",
               "Select color for data display",
               G_CALLBACK(color_edit_fg_cb),
               edit);
    box_button(colors,
               edit,
               "Choose\nbackground\ncolor",
               "colorize_filter_bg",
               "Select color for data display",
               G_CALLBACK(color_edit_bg_cb),
               edit);

    GtkWidget *bbox = dialog_end_button_box(vb);
    GtkWidget *ok = box_button(
        bbox, edit, "OK", "edit_color_filter_ok", "Accept filter color change", G_CALLBACK(color_edit_ok_cb), edit);
    g_object_set_data(G_OBJECT(ok), filter_key, filter);
    g_object_set_data(G_OBJECT(ok), list_key, dialog_list());
    GtkWidget *cancel = box_button(bbox,
                                   edit,
                                   "Cancel",
                                   "edit_color_filter_cancel",
                                   "Reject filter color change",
                                   G_CALLBACK(color_edit_cancel_cb),
                                   edit);
    gtk_widget_grab_default(ok);
    dialog_enter_activates(name, ok);
    dialog_enter_activates(text, ok);
    dialog_escape_activates(edit, cancel);
    g_signal_connect(edit, "destroy", G_CALLBACK(color_edit_destroy_cb), nullptr);
    filter->edit_dialog = edit;
    gtk_widget_show_all(edit);
    return edit;
}

void open_edit(color_filter *filter)
{
    if (filter->edit_dialog)
        window_raise(static_cast<GtkWidget *>(filter->edit_dialog));
    else
        color_edit_dialog_new(filter);
}

// The list dialog.

color_filter *row_filter(GtkWidget *list, int row)
{
    GtkTreeIter iter;
    if (row < 0 || !gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(list_store(list)), &iter, nullptr, row))
        return nullptr;
    gpointer filter = nullptr;
    gtk_tree_model_get(GTK_TREE_MODEL(list_store(list)), &iter, COL_FILTER, &filter, -1);
    return static_cast<color_filter *>(filter);
}

void color_list_changed_cb(GtkTreeSelection *selection, gpointer set_p)
{
    auto *set = static_cast<color_filter_set *>(set_p);
    GtkTreeModel *model = nullptr;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(selection, &model, &iter))
        return;
    GtkTreePath *path = gtk_tree_model_get_path(model, &iter);
    set->row_selected = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
}

// Swaps the selected row with the one delta rows away, in the widget and in the filter list.
void move_selected(GtkWidget *button, color_filter_set *set, int delta)
{
    GtkWidget *list = data_widget(button, list_key);
    int row = set->row_selected, other = row + delta;
    if (row < 0 || set->count < 2 || other < 0 || other >= set->count)
        return;
    GtkListStore *store = list_store(list);
    GtkTreeIter a, b;
    if (!gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store), &a, nullptr, row) ||
        !gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store), &b, nullptr, other))
        return;
    gtk_list_store_swap(store, &a, &b);
    GSList *link = g_slist_nth(color_filter_list, static_cast<guint>(row));
    GSList *other_link = g_slist_nth(color_filter_list, static_cast<guint>(other));
    if (link && other_link)
        std::swap(link->data, other_link->data);
    set->row_selected = other;
    select_row(list, other);
}

void color_filter_up_cb(GtkWidget *button, gpointer set)
{
    move_selected(button, static_cast<color_filter_set *>(set), -1);
}

void color_filter_down_cb(GtkWidget *button, gpointer set)
{
    move_selected(button, static_cast<color_filter_set *>(set), 1);
}

void color_new_cb(GtkWidget *button, gpointer set_p)
{
    auto *set = static_cast<color_filter_set *>(set_p);
    GtkWidget *list = data_widget(button, list_key);
    color_filter *filter = color_filter_new(set, "name", "filter");
    GtkTreeIter iter;
    gtk_list_store_append(list_store(list), &iter);
    set_row(list, &iter, filter);
    gtk_widget_set_sensitive(data_widget(button, edit_button_key), TRUE);
    set->row_selected = set->count;
    set->count++;
    select_row(list, set->row_selected);
    open_edit(filter);
}

void color_edit_cb(GtkWidget *button, gpointer set_p)
{
    auto *set = static_cast<color_filter_set *>(set_p);
    GtkWidget *list = data_widget(button, list_key);
    if (set->row_selected < 0) {
        if (set->count == 0)
            return;
        set->row_selected = 0;
        select_row(list, 0);
    }
    if (color_filter *filter = row_filter(list, set->row_selected))
        open_edit(filter);
}

void color_delete_cb(GtkWidget *button, gpointer set_p)
{
    auto *set = static_cast<color_filter_set *>(set_p);
    GtkWidget *list = data_widget(button, list_key);
    color_filter *filter = row_filter(list, set->row_selected);
    if (!filter)
        return;
    GtkTreeIter iter;
    gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(list_store(list)), &iter, nullptr, set->row_selected);
    gtk_list_store_remove(list_store(list), &iter);
    if (filter->edit_dialog)
        gtk_widget_destroy(static_cast<GtkWidget *>(filter->edit_dialog));
    color_filter_delete(filter);
    set->count--;
    if (set->count == 0) {
        set->row_selected = -1;
        gtk_widget_set_sensitive(data_widget(button, edit_button_key), FALSE);
        return;
    }
    if (set->row_selected > 0)
        set->row_selected--;
    select_row(list, set->row_selected);
}

void color_save_cb(GtkWidget *, gpointer)
{
    if (!color_filters_write())
        message_box(MESSAGE_BOX_WARNING, nullptr, "Could not open filter file: %s", g_strerror(errno));
}

void color_ok_cb(GtkWidget *, gpointer)
{
    file_refilter(&cf);
    if (color_dialog_w)
        gtk_widget_destroy(color_dialog_w);
}

void color_apply_cb(GtkWidget *, gpointer)
{
    file_refilter(&cf);
}

void color_cancel_cb(GtkWidget *, gpointer)
{
    if (color_dialog_w)
        gtk_widget_destroy(color_dialog_w);
}

void color_dialog_destroy_cb(GtkWidget *, gpointer)
{
    color_dialog_w = nullptr;
    // Edit windows live as long as the list dialog; copy first, as each destroy clears its filter's pointer.
    GSList *open = nullptr;
    for (GSList *l = color_filter_list; l; l = l->next) {
        auto *filter = static_cast<color_filter *>(l->data);
        if (filter->edit_dialog)
            open = g_slist_prepend(open, filter->edit_dialog);
    }
    for (GSList *l = open; l; l = l->next)
        gtk_widget_destroy(GTK_WIDGET(l->data));
    g_slist_free(open);
}

GtkWidget *add_text_column(GtkWidget *list, const char *title, int column)
{
    GtkCellRenderer *renderer = gtk_cell_renderer_text_new();
    GtkTreeViewColumn *col = gtk_tree_view_column_new_with_attributes(
        title, renderer, "text", column, "foreground-rgba", COL_FG, "cell-background-rgba", COL_BG, nullptr);
    gtk_tree_view_column_set_sizing(col, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_fixed_width(col, 80);
    gtk_tree_view_column_set_resizable(col, TRUE);
    gtk_tree_view_append_column(GTK_TREE_VIEW(list), col);
    return list;
}

GtkWidget *color_dialog_new(color_filter_set *set)
{
    set->row_selected = -1;
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_title(GTK_WINDOW(window), "Add color to protocols");

    GtkWidget *vb = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    gtk_container_set_border_width(GTK_CONTAINER(vb), 5);
    gtk_container_add(GTK_CONTAINER(window), vb);
    GtkWidget *top = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    gtk_box_pack_start(GTK_BOX(vb), top, TRUE, TRUE, 0);

    GtkListStore *store = gtk_list_store_new(
        COL_COUNT, G_TYPE_STRING, G_TYPE_STRING, GDK_TYPE_RGBA, GDK_TYPE_RGBA, G_TYPE_POINTER);
    GtkWidget *list = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    g_object_unref(store);
    add_text_column(list, "Name", COL_NAME);
    add_text_column(list, "Filter String", COL_TEXT);
    g_object_set_data(G_OBJECT(window), list_key, list);

    GtkWidget *updown = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    gtk_box_pack_start(GTK_BOX(top), updown, FALSE, FALSE, 0);
    GtkWidget *up = box_button(
        updown, window, "Up", "color_filter_up", "Move filter higher in list", G_CALLBACK(color_filter_up_cb), set);
    GtkWidget *label = gtk_label_new("Move filter\nup or down\n[List is processed \nin order until\nmatch is found]");
    g_object_set_data(G_OBJECT(window), "label4", label);
    gtk_box_pack_start(GTK_BOX(updown), label, FALSE, FALSE, 0);
    GtkWidget *down = box_button(updown,
                                 window,
                                 "Down",
                                 "color_filter_down",
                                 "Move filter lower in list",
                                 G_CALLBACK(color_filter_down_cb),
                                 set);

    GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    gtk_widget_set_size_request(scrolled, 300, -1);
    gtk_container_add(GTK_CONTAINER(scrolled), list);
    gtk_box_pack_start(GTK_BOX(top), scrolled, TRUE, TRUE, 0);

    GtkWidget *edit_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    gtk_box_pack_start(GTK_BOX(vb), edit_row, FALSE, FALSE, 0);
    GtkWidget *new_b = box_button(edit_row,
                                  window,
                                  "New",
                                  "color_new",
                                  "Create a new colorization filter after selected filter",
                                  G_CALLBACK(color_new_cb),
                                  set);
    GtkWidget *edit_b = box_button(
        edit_row, window, "Edit", "color_edit", "Change color of selected filter", G_CALLBACK(color_edit_cb), set);
    GtkWidget *delete_b = box_button(edit_row,
                                     window,
                                     "Delete",
                                     "color_delete",
                                     "Delete selected colorization filter",
                                     G_CALLBACK(color_delete_cb),
                                     set);
    box_button(edit_row, window, "Save", "color_save", "Save all filters to disk", G_CALLBACK(color_save_cb), set);
    gtk_widget_set_sensitive(edit_b, set->count != 0);
    for (GtkWidget *b : {up, down, new_b, edit_b, delete_b})
        g_object_set_data(G_OBJECT(b), list_key, list);
    for (GtkWidget *b : {new_b, delete_b})
        g_object_set_data(G_OBJECT(b), edit_button_key, edit_b);

    GtkWidget *bbox = dialog_end_button_box(vb);
    GtkWidget *ok = box_button(
        bbox, window, "OK", "color_ok", "Accept filter list; apply changes", G_CALLBACK(color_ok_cb), set);
    box_button(bbox, window, "Apply", "color_apply", "Apply filters in list", G_CALLBACK(color_apply_cb), set);
    GtkWidget *cancel = box_button(bbox,
                                   window,
                                   "Cancel",
                                   "color_cancel",
                                   "No more filter changes; don't apply",
                                   G_CALLBACK(color_cancel_cb),
                                   set);
    gtk_widget_grab_default(ok);
    dialog_escape_activates(window, cancel);

    for (GSList *l = color_filter_list; l; l = l->next) {
        GtkTreeIter iter;
        gtk_list_store_append(store, &iter);
        set_row(list, &iter, static_cast<color_filter *>(l->data));
    }
    g_signal_connect(
        gtk_tree_view_get_selection(GTK_TREE_VIEW(list)), "changed", G_CALLBACK(color_list_changed_cb), set);
    g_signal_connect(window, "destroy", G_CALLBACK(color_dialog_destroy_cb), nullptr);
    gtk_widget_grab_focus(list);
    gtk_widget_show_all(window);
    return window;
}

}  // namespace

void color_display_cb(GtkWidget *, gpointer, guint)
{
    if (color_dialog_w) {
        window_raise(color_dialog_w);
        return;
    }
    color_dialog_w = color_dialog_new(filter_set());
}
