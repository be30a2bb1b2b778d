// The filter dialog: a list of the named filters, their name and text entries, and what hands one back.
#include "filter-dialog.h"

#include "dialog-utils.h"
#include "filters.h"
#include "gui-text.h"
#include "menus.h"
#include "orv-assert.h"
#include "ui-calls.h"

namespace {

GtkWidget *global_filter_w = nullptr;

// What the handlers of one dialog work on; the caller and its entry are weak references.
struct filter_dialog_parts {
    GtkWidget *window;
    GtkWidget *list;
    GtkWidget *name_entry;
    GtkWidget *text_entry;
    GtkWidget *change, *copy, *del, *apply;
    GtkWidget *caller;
    GtkWidget *caller_entry;
};

filter_dialog_parts *parts_of(gpointer window)
{
    return static_cast<filter_dialog_parts *>(g_object_get_data(G_OBJECT(window), "filter_dialog_parts"));
}

// The selected filter, or null; an item whose filter another dialog has deleted is dropped.
named_filter *selected_filter(filter_dialog_parts *parts)
{
    GtkListBoxRow *row = gtk_list_box_get_selected_row(GTK_LIST_BOX(parts->list));
    if (!row)
        return nullptr;
    auto *filter = static_cast<named_filter *>(g_object_get_data(G_OBJECT(row), "filter_name"));
    if (named_filter_alive(filter))
        return filter;
    gtk_widget_destroy(GTK_WIDGET(row));
    return nullptr;
}

GtkListBoxRow *add_item(filter_dialog_parts *parts, named_filter *filter)
{
    GtkWidget *row = gtk_list_box_row_new();
    GtkWidget *label = gtk_label_new(gui_text(filter->name.c_str()).c_str());
    gtk_widget_set_halign(label, GTK_ALIGN_START);
    gtk_container_add(GTK_CONTAINER(row), label);
    g_object_set_data(G_OBJECT(row), "filter_label", label);
    g_object_set_data(G_OBJECT(row), "filter_name", filter);
    gtk_widget_show_all(row);
    gtk_container_add(GTK_CONTAINER(parts->list), row);
    return GTK_LIST_BOX_ROW(row);
}

void filter_sel_changed_cb(GtkListBox *list, GtkListBoxRow *, gpointer window)
{
    if (g_object_get_data(G_OBJECT(list), "in_cancel_mode"))
        return;
    filter_dialog_parts *parts = parts_of(window);
    named_filter *filter = selected_filter(parts);
    gtk_entry_set_text(GTK_ENTRY(parts->name_entry), filter ? gui_text(filter->name.c_str()).c_str() : "");
    gtk_entry_set_text(GTK_ENTRY(parts->text_entry), filter ? gui_text(filter->text.c_str()).c_str() : "");
    for (GtkWidget *button : {parts->change, parts->copy, parts->del, parts->apply})
        gtk_widget_set_sensitive(button, filter != nullptr);
}

// A name or text the filters file could not hold is refused with a warning.
bool refused(const char *name, const char *text)
{
    const char *why = named_filter_refusal(name, text);
    if (why)
        message_box(MESSAGE_BOX_WARNING, nullptr, "%s", why);
    return why != nullptr;
}

void append_and_select(filter_dialog_parts *parts, named_filter *filter)
{
    named_filter_list = g_list_append(named_filter_list, filter);
    gtk_list_box_select_row(GTK_LIST_BOX(parts->list), add_item(parts, filter));
}

void filter_new_cb(GtkWidget *, gpointer window)
{
    filter_dialog_parts *parts = parts_of(window);
    const char *name = gtk_entry_get_text(GTK_ENTRY(parts->name_entry));
    const char *text = gtk_entry_get_text(GTK_ENTRY(parts->text_entry));
    if (!*name || !*text || refused(name, text))
        return;
    append_and_select(parts, new named_filter{name, text});
}

void filter_change_cb(GtkWidget *, gpointer window)
{
    filter_dialog_parts *parts = parts_of(window);
    named_filter *filter = selected_filter(parts);
    const char *name = gtk_entry_get_text(GTK_ENTRY(parts->name_entry));
    const char *text = gtk_entry_get_text(GTK_ENTRY(parts->text_entry));
    if (!filter || !*name || !*text || refused(name, text))
        return;
    filter->name = name;
    filter->text = text;
    GtkListBoxRow *row = gtk_list_box_get_selected_row(GTK_LIST_BOX(parts->list));
    gtk_label_set_text(GTK_LABEL(g_object_get_data(G_OBJECT(row), "filter_label")), gui_text(name).c_str());
}

void filter_copy_cb(GtkWidget *, gpointer window)
{
    filter_dialog_parts *parts = parts_of(window);
    named_filter *filter = selected_filter(parts);
    if (!filter)
        return;
    append_and_select(parts, new named_filter{"Copy of " + filter->name, filter->text});
}

void filter_delete_cb(GtkWidget *, gpointer window)
{
    filter_dialog_parts *parts = parts_of(window);
    named_filter *filter = selected_filter(parts);
    if (!filter)
        return;
    named_filter_delete(filter);
    gtk_widget_destroy(GTK_WIDGET(gtk_list_box_get_selected_row(GTK_LIST_BOX(parts->list))));
    filter_sel_changed_cb(GTK_LIST_BOX(parts->list), nullptr, window);
}

// Puts the selected filter's text into the caller's entry; false when there was none to put.
bool hand_back(filter_dialog_parts *parts)
{
    named_filter *filter = selected_filter(parts);
    if (!filter || !parts->caller_entry)
        return false;
    gtk_entry_set_text(GTK_ENTRY(parts->caller_entry), gui_text(filter->text.c_str()).c_str());
    return true;
}

void filter_apply_cb(GtkWidget *, gpointer window)
{
    filter_dialog_parts *parts = parts_of(window);
    if (hand_back(parts))
        gtk_widget_activate(parts->caller_entry);
}

void take_down(filter_dialog_parts *parts)
{
    g_object_set_data(G_OBJECT(parts->list), "in_cancel_mode", GINT_TO_POINTER(TRUE));
    gtk_widget_destroy(parts->window);
}

void filter_ok_cb(GtkWidget *, gpointer window)
{
    filter_dialog_parts *parts = parts_of(window);
    hand_back(parts);
    take_down(parts);
}

void filter_save_cb(GtkWidget *, gpointer)
{
    filters_write();
}

void filter_cancel_cb(GtkWidget *, gpointer window)
{
    take_down(parts_of(window));
}

void filter_dialog_destroy_cb(GtkWidget *win, gpointer)
{
    filter_dialog_parts *parts = parts_of(win);
    if (g_object_get_data(G_OBJECT(win), "filter_caller_ptr")) {
        if (parts->caller)
            g_object_set_data(G_OBJECT(parts->caller), "filter_dialog_ptr", nullptr);
    } else {
        ORV_ASSERT(win == global_filter_w);
        global_filter_w = nullptr;
    }
}

void parts_free(gpointer data)
{
    auto *parts = static_cast<filter_dialog_parts *>(data);
    if (parts->caller)
        g_object_remove_weak_pointer(G_OBJECT(parts->caller), reinterpret_cast<gpointer *>(&parts->caller));
    if (parts->caller_entry)
        g_object_remove_weak_pointer(G_OBJECT(parts->caller_entry), reinterpret_cast<gpointer *>(&parts->caller_entry));
    delete parts;
}

GtkWidget *dialog_button(GtkWidget *box, const char *label, GCallback handler, GtkWidget *window)
{
    GtkWidget *button = gtk_button_new_with_label(label);
    g_signal_connect(button, "clicked", handler, window);
    gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
    return button;
}

// The list part: read the file, fill the list, and select the filter the caller's entry holds.
GtkWidget *filter_list_widget_new(filter_dialog_parts *parts, GtkWidget *entry)
{
    filters_read();
    parts->list = gtk_list_box_new();
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(parts->list), GTK_SELECTION_SINGLE);
    g_object_set_data(G_OBJECT(parts->list), "filter_te_ptr", entry);
    std::string caller_text = entry ? gtk_entry_get_text(GTK_ENTRY(entry)) : "";
    GtkListBoxRow *match = nullptr;
    for (GList *item = named_filter_list; item; item = item->next) {
        auto *filter = static_cast<named_filter *>(item->data);
        GtkListBoxRow *row = add_item(parts, filter);
        // The last filter whose text is exactly the caller's is the one selected.
        if (entry && filter->text == caller_text)
            match = row;
    }
    g_signal_connect(parts->list, "row-selected", G_CALLBACK(filter_sel_changed_cb), parts->window);
    if (match)
        gtk_list_box_select_row(GTK_LIST_BOX(parts->list), match);
    else if (!caller_text.empty()) {
        gtk_entry_set_text(GTK_ENTRY(parts->name_entry), "New filter");
        gtk_entry_set_text(GTK_ENTRY(parts->text_entry), caller_text.c_str());
    }
    return parts->list;
}

}  // namespace

GtkWidget *filter_dialog_build(GtkWidget *caller, GtkWidget *entry)
{
    auto *parts = new filter_dialog_parts{};
    GtkWidget *window = parts->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Orvandel: Filters");
    gtk_container_set_border_width(GTK_CONTAINER(window), 5);
    g_object_set_data_full(G_OBJECT(window), "filter_dialog_parts", parts, parts_free);
    parts->caller = caller;
    parts->caller_entry = entry;
    if (caller)
        g_object_add_weak_pointer(G_OBJECT(caller), reinterpret_cast<gpointer *>(&parts->caller));
    if (entry)
        g_object_add_weak_pointer(G_OBJECT(entry), reinterpret_cast<gpointer *>(&parts->caller_entry));

    GtkWidget *main_vb = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    gtk_container_add(GTK_CONTAINER(window), main_vb);
    GtkWidget *top_hb = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    gtk_box_pack_start(GTK_BOX(main_vb), top_hb, TRUE, TRUE, 0);

    GtkWidget *button_vb = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    gtk_box_pack_start(GTK_BOX(top_hb), button_vb, FALSE, FALSE, 0);
    dialog_button(button_vb, "New", G_CALLBACK(filter_new_cb), window);
    parts->change = dialog_button(button_vb, "Change", G_CALLBACK(filter_change_cb), window);
    parts->copy = dialog_button(button_vb, "Copy", G_CALLBACK(filter_copy_cb), window);
    parts->del = dialog_button(button_vb, "Delete", G_CALLBACK(filter_delete_cb), window);
    parts->apply = dialog_button(button_vb, "Apply", G_CALLBACK(filter_apply_cb), window);
    for (GtkWidget *button : {parts->change, parts->copy, parts->del, parts->apply})
        gtk_widget_set_sensitive(button, FALSE);

    GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    gtk_widget_set_size_request(scrolled, 250, 150);
    gtk_box_pack_start(GTK_BOX(top_hb), scrolled, TRUE, TRUE, 0);

    GtkWidget *grid = gtk_grid_new();
    gtk_grid_set_column_spacing(GTK_GRID(grid), 5);
    gtk_box_pack_start(GTK_BOX(main_vb), grid, FALSE, FALSE, 0);
    gtk_grid_attach(GTK_GRID(grid), gtk_label_new("Filter name:"), 0, 0, 1, 1);
    parts->name_entry = gtk_entry_new();
    gtk_widget_set_hexpand(parts->name_entry, TRUE);
    gtk_grid_attach(GTK_GRID(grid), parts->name_entry, 1, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), gtk_label_new("Filter string:"), 0, 1, 1, 1);
    parts->text_entry = gtk_entry_new();
    gtk_grid_attach(GTK_GRID(grid), parts->text_entry, 1, 1, 1, 1);

    GtkWidget *bbox = dialog_end_button_box(main_vb);
    GtkWidget *ok = dialog_button(bbox, "OK", G_CALLBACK(filter_ok_cb), window);
    dialog_button(bbox, "Save", G_CALLBACK(filter_save_cb), window);
    dialog_button(bbox, "Cancel", G_CALLBACK(filter_cancel_cb), window);

    GtkWidget *list = filter_list_widget_new(parts, entry);
    gtk_container_add(GTK_CONTAINER(scrolled), list);
    g_object_set_data(G_OBJECT(window), "filter_widget", list);
    g_signal_connect(window, "destroy", G_CALLBACK(filter_dialog_destroy_cb), nullptr);

    gtk_widget_set_can_default(ok, TRUE);
    gtk_widget_show_all(window);
    gtk_widget_grab_default(ok);
    return window;
}

void filter_button_clicked_cb(GtkWidget *button, gpointer)
{
    GtkWidget *caller = gtk_widget_get_toplevel(button);
    if (auto *open = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(caller), "filter_dialog_ptr"))) {
        window_raise(open);
        return;
    }
    auto *entry = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(button), "filter_te_ptr"));
    GtkWidget *dialog = filter_dialog_build(caller, entry);
    g_object_set_data(G_OBJECT(dialog), "filter_caller_ptr", caller);
    g_object_set_data(G_OBJECT(caller), "filter_dialog_ptr", dialog);
}

void filter_dialog_menu_cb(GtkWidget *, gpointer, guint)
{
    if (global_filter_w) {
        window_raise(global_filter_w);
        return;
    }
    global_filter_w = filter_dialog_build(nullptr, nullptr);
}
