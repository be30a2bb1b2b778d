// The Columns preference page: New, Change, Delete, Up and Down act on user_prefs' column list at once.
#include "column-prefs.h"

#include "column.h"
#include "gui-text.h"
#include "prefs-dialog.h"
#include "prefs.h"

namespace {

const char cancel_mode_key[] = "in_col_cancel_mode";
const char column_key[] = "column_name";
const char label_key[] = "column_label";

// The page's widgets while it exists, and the format the option menu shows.
GtkWidget *column_page, *column_l, *title_te, *fmt_m, *chg_bt, *del_bt, *up_bt, *dn_bt;
int cur_fmt;

column_format_entry *column_of(GtkListBoxRow *row)
{
    return static_cast<column_format_entry *>(g_object_get_data(G_OBJECT(row), column_key));
}

GtkListBoxRow *selected_row()
{
    return column_l ? gtk_list_box_get_selected_row(GTK_LIST_BOX(column_l)) : nullptr;
}

void count_columns()
{
    user_prefs.column_count = static_cast<int>(g_list_length(user_prefs.column_list));
}

GtkWidget *column_row_new(column_format_entry *column)
{
    GtkWidget *label = gtk_label_new(gui_text(column->title).c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    GtkWidget *row = gtk_list_box_row_new();
    gtk_container_add(GTK_CONTAINER(row), label);
    g_object_set_data(G_OBJECT(row), column_key, column);
    g_object_set_data(G_OBJECT(row), label_key, label);
    gtk_widget_show_all(row);
    return row;
}

// The list shows the columns in the order of user_prefs' list, so a move there is a move here.
int column_order_cb(GtkListBoxRow *a, GtkListBoxRow *b, gpointer)
{
    return g_list_index(user_prefs.column_list, column_of(a)) - g_list_index(user_prefs.column_list, column_of(b));
}

void format_changed_cb(GtkComboBox *combo, gpointer)
{
    int index = gtk_combo_box_get_active(combo);
    if (index >= 0)
        column_prefs_format_activate_cb(GTK_WIDGET(combo), GINT_TO_POINTER(index));
}

GtkWidget *list_button(GtkWidget *box, const char *label, GCallback clicked, bool sensitive)
{
    GtkWidget *button = gtk_button_new_with_label(label);
    g_signal_connect(button, "clicked", clicked, nullptr);
    gtk_widget_set_sensitive(button, sensitive);
    gtk_container_add(GTK_CONTAINER(box), button);
    return button;
}

// However the page goes, selection changes on the way leave the entry and buttons alone, and the
// page's widgets are forgotten.
void page_destroy_cb(GtkWidget *page, gpointer)
{
    g_object_set_data(G_OBJECT(page), cancel_mode_key, GINT_TO_POINTER(1));
    if (page != column_page)
        return;
    column_page = column_l = title_te = fmt_m = chg_bt = del_bt = up_bt = dn_bt = nullptr;
}

}  // namespace

GtkWidget *column_prefs_page_new()
{
    cur_fmt = 0;
    GtkWidget *main_vb = column_page = prefs_page_box();
    g_object_set_data(G_OBJECT(main_vb), cancel_mode_key, GINT_TO_POINTER(0));
    g_signal_connect(main_vb, "destroy", G_CALLBACK(page_destroy_cb), nullptr);

    GtkWidget *top_hb = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    gtk_box_pack_start(GTK_BOX(main_vb), top_hb, TRUE, TRUE, 0);
    GtkWidget *list_bb = gtk_button_box_new(GTK_ORIENTATION_VERTICAL);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(list_bb), GTK_BUTTONBOX_START);
    gtk_box_pack_start(GTK_BOX(top_hb), list_bb, FALSE, FALSE, 0);
    list_button(list_bb, "New", G_CALLBACK(column_prefs_new_cb), true);
    chg_bt = list_button(list_bb, "Change", G_CALLBACK(column_prefs_change_cb), false);
    del_bt = list_button(list_bb, "Delete", G_CALLBACK(column_prefs_delete_cb), false);
    GtkWidget *arrow_hb = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 3);
    gtk_box_set_homogeneous(GTK_BOX(arrow_hb), TRUE);
    gtk_container_add(GTK_CONTAINER(list_bb), arrow_hb);
    up_bt = list_button(arrow_hb, "Up", G_CALLBACK(column_prefs_move_cb), false);
    dn_bt = list_button(arrow_hb, "Down", G_CALLBACK(column_prefs_move_cb), false);

    GtkWidget *list_sc = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(list_sc), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    gtk_widget_set_size_request(list_sc, 250, 150);
    gtk_box_pack_start(GTK_BOX(top_hb), list_sc, TRUE, TRUE, 0);
    column_l = gtk_list_box_new();
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(column_l), GTK_SELECTION_SINGLE);
    gtk_list_box_set_sort_func(GTK_LIST_BOX(column_l), column_order_cb, nullptr, nullptr);
    for (GList *l = user_prefs.column_list; l; l = l->next)
        gtk_container_add(GTK_CONTAINER(column_l), column_row_new(static_cast<column_format_entry *>(l->data)));
    g_signal_connect(column_l, "selected-rows-changed", G_CALLBACK(column_prefs_selection_changed_cb), main_vb);
    gtk_container_add(GTK_CONTAINER(list_sc), column_l);

    GtkWidget *grid = prefs_page_table(main_vb);
    gtk_grid_attach(GTK_GRID(grid), prefs_page_label("Column title:"), 0, 0, 1, 1);
    title_te = gtk_entry_new();
    // One line: a title of several would break the preferences file's column list apart.
    g_object_set(title_te, "truncate-multiline", TRUE, nullptr);
    gtk_widget_set_hexpand(title_te, TRUE);
    gtk_grid_attach(GTK_GRID(grid), title_te, 1, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), prefs_page_label("Column format:"), 0, 1, 1, 1);
    fmt_m = gtk_combo_box_text_new();
    for (int i = 0; i < NUM_COL_FMTS; i++)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(fmt_m), column_format_title(i));
    gtk_combo_box_set_active(GTK_COMBO_BOX(fmt_m), cur_fmt);
    g_signal_connect(fmt_m, "changed", G_CALLBACK(format_changed_cb), nullptr);
    gtk_grid_attach(GTK_GRID(grid), fmt_m, 1, 1, 1, 1);

    gtk_widget_show_all(main_vb);
    return main_vb;
}

void column_prefs_selection_changed_cb(GtkWidget *list, gpointer page)
{
    bool cancel_mode = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(page), cancel_mode_key)) != 0;
    GtkListBoxRow *row = gtk_list_box_get_selected_row(GTK_LIST_BOX(list));
    const char *title = "";
    bool change = false, remove = false, up = false, down = false;
    if (row) {
        const column_format_entry *column = column_of(row);
        cur_fmt = column_format_parse(column->format);
        title = column->title;
        int position = g_list_index(user_prefs.column_list, column);
        int count = static_cast<int>(g_list_length(user_prefs.column_list));
        change = true;
        remove = count > 1;  // the packet list needs a column: the last one stays
        up = position > 0;
        down = position < count - 1;
    }
    if (cancel_mode)
        return;
    if (row)
        gtk_combo_box_set_active(GTK_COMBO_BOX(fmt_m), cur_fmt);
    gtk_entry_set_text(GTK_ENTRY(title_te), gui_text(title).c_str());
    gtk_widget_set_sensitive(chg_bt, change);
    gtk_widget_set_sensitive(del_bt, remove);
    gtk_widget_set_sensitive(up_bt, up);
    gtk_widget_set_sensitive(dn_bt, down);
}

void column_prefs_new_cb(GtkWidget *, gpointer)
{
    const char *title = gtk_entry_get_text(GTK_ENTRY(title_te));
    if (!*title)
        return;
    column_format_entry *column = prefs_column_entry_new(title, column_format_string(cur_fmt));
    user_prefs.column_list = g_list_append(user_prefs.column_list, column);
    count_columns();
    GtkWidget *row = column_row_new(column);
    gtk_container_add(GTK_CONTAINER(column_l), row);
    gtk_list_box_select_row(GTK_LIST_BOX(column_l), GTK_LIST_BOX_ROW(row));
}

void column_prefs_change_cb(GtkWidget *, gpointer)
{
    GtkListBoxRow *row = selected_row();
    const char *title = gtk_entry_get_text(GTK_ENTRY(title_te));
    if (!row || !*title)
        return;
    column_format_entry *column = column_of(row);
    g_free(column->title);
    column->title = g_strdup(title);
    g_free(column->format);
    column->format = g_strdup(column_format_string(cur_fmt));
    gtk_label_set_text(GTK_LABEL(g_object_get_data(G_OBJECT(row), label_key)), gui_text(column->title).c_str());
}

void column_prefs_delete_cb(GtkWidget *, gpointer)
{
    GtkListBoxRow *row = selected_row();
    if (!row || g_list_length(user_prefs.column_list) <= 1)
        return;
    column_format_entry *column = column_of(row);
    // The row goes first: the selection change it brings must not find a freed column.
    gtk_widget_destroy(GTK_WIDGET(row));
    user_prefs.column_list = g_list_remove(user_prefs.column_list, column);
    prefs_column_entry_free(column);
    count_columns();
}

void column_prefs_move_cb(GtkWidget *button, gpointer)
{
    GtkListBoxRow *row = selected_row();
    if (!row)
        return;
    column_format_entry *column = column_of(row);
    int from = g_list_index(user_prefs.column_list, column);
    int to = button == up_bt ? from - 1 : from + 1;
    if (from < 0 || to < 0 || to >= static_cast<int>(g_list_length(user_prefs.column_list)))
        return;
    user_prefs.column_list = g_list_remove(user_prefs.column_list, column);
    user_prefs.column_list = g_list_insert(user_prefs.column_list, column, to);
    // The row itself moves, still selected, with its references.
    gtk_list_box_invalidate_sort(GTK_LIST_BOX(column_l));
    gtk_list_box_select_row(GTK_LIST_BOX(column_l), row);
    column_prefs_selection_changed_cb(column_l, column_page);
}

void column_prefs_format_activate_cb(GtkWidget *, gpointer index)
{
    cur_fmt = GPOINTER_TO_INT(index);
}

void column_prefs_ok(GtkWidget *page)
{
    column_prefs_destroy(page);
}

void column_prefs_save(GtkWidget *) {}

void column_prefs_cancel(GtkWidget *page)
{
    column_prefs_destroy(page);
}

void column_prefs_destroy(GtkWidget *page)
{
    g_object_set_data(G_OBJECT(page), cancel_mode_key, GINT_TO_POINTER(1));
    gtk_widget_destroy(page);
}
