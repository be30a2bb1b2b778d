// The plug-ins window and its filter dialog, acting on the core's list of loaded plug-ins.
#include "plugins-window.h"

#include <string>

#include "dfilter.h"
#include "dialog-utils.h"
#include "gui-text.h"
#include "plugins.h"
#include "ui-calls.h"

namespace {

// The selection, shared by every plug-ins window: the list it is in, its row and its texts.
struct plugins_selection {
    GtkListStore *store = nullptr;
    int row = -1;
    std::string name, version, enabled;
};
plugins_selection selected;

// What the filter dialog was opened on; its Ok acts on this, whatever is selected by then.
struct filter_target {
    std::string name, version;
    bool enabled;
};

const char *exported_text(GModule *module, const char *symbol)
{
    gpointer address = nullptr;
    if (!module || !g_module_symbol(module, symbol, &address))
        return nullptr;
    return static_cast<const char *>(address);
}

std::string cell_text(GtkListStore *store, int row, int column)
{
    GtkTreeIter iter;
    if (!gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store), &iter, nullptr, row))
        return "";
    char *text = nullptr;
    gtk_tree_model_get(GTK_TREE_MODEL(store), &iter, column, &text, -1);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

void set_enabled_cell(const char *text)
{
    GtkTreeIter iter;
    if (selected.store && gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(selected.store), &iter, nullptr, selected.row))
        gtk_list_store_set(selected.store, &iter, PLUGINS_COL_ENABLED, text, -1);
    selected.enabled = text;
}

void list_selection_changed_cb(GtkTreeSelection *selection, gpointer store)
{
    GtkTreeModel *model = nullptr;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(selection, &model, &iter)) {
        // Only the list that holds the selection gives it up.
        if (selected.store == store)
            plugins_list_unselect_cb();
        return;
    }
    GtkTreePath *path = gtk_tree_model_get_path(model, &iter);
    int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    plugins_list_select_cb(GTK_LIST_STORE(store), row);
}

void list_destroyed_cb(GtkWidget *, gpointer store)
{
    if (selected.store == store) {
        selected.store = nullptr;
        selected.row = -1;
    }
}

GtkWidget *make_list()
{
    GtkListStore *store = gtk_list_store_new(
        PLUGINS_COL_COUNT, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
    for (plugin_entry *e = plugin_entries; e; e = e->next) {
        const char *desc = exported_text(e->module, "desc");
        if (!desc)
            continue;
        gtk_list_store_insert_with_values(store,
                                          nullptr,
                                          -1,
                                          PLUGINS_COL_NAME,
                                          gui_text(e->file_name).c_str(),
                                          PLUGINS_COL_DESC,
                                          gui_text(desc).c_str(),
                                          PLUGINS_COL_VERSION,
                                          gui_text(e->version).c_str(),
                                          PLUGINS_COL_ENABLED,
                                          e->enabled ? "Yes" : "No",
                                          -1);
    }
    GtkWidget *list = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    g_object_unref(store);
    static const char *const titles[PLUGINS_COL_COUNT] = {"Name", "Description", "Version", "Enabled"};
    for (int column = 0; column < PLUGINS_COL_COUNT; column++) {
        GtkTreeViewColumn *c = gtk_tree_view_column_new_with_attributes(
            titles[column], gtk_cell_renderer_text_new(), "text", column, nullptr);
        gtk_tree_view_column_set_sizing(c, GTK_TREE_VIEW_COLUMN_AUTOSIZE);
        gtk_tree_view_append_column(GTK_TREE_VIEW(list), c);
    }
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(list), TRUE);
    gtk_tree_view_set_headers_clickable(GTK_TREE_VIEW(list), FALSE);
    GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(list));
    gtk_tree_selection_set_mode(selection, GTK_SELECTION_SINGLE);
    gtk_tree_selection_unselect_all(selection);
    g_signal_connect(selection, "changed", G_CALLBACK(list_selection_changed_cb), store);
    g_signal_connect(list, "destroy", G_CALLBACK(list_destroyed_cb), store);
    return list;
}

GtkWidget *add_button(GtkWidget *box, const char *label, GCallback callback, gpointer data)
{
    GtkWidget *button = gtk_button_new_with_label(label);
    g_signal_connect(button, "clicked", callback, data);
    gtk_container_add(GTK_CONTAINER(box), button);
    gtk_widget_show(button);
    return button;
}

void close_filter_dialog(GtkWidget *dialog)
{
    gtk_grab_remove(dialog);
    gtk_widget_destroy(dialog);
}

}  // namespace

void plugins_menu_cb(GtkWidget *, gpointer, guint)
{
    plugins_window_new();
}

GtkWidget *plugins_window_new(void)
{
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Orvandel: Plugins");
    GtkWidget *main_vb = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_set_homogeneous(GTK_BOX(main_vb), FALSE);
    gtk_container_add(GTK_CONTAINER(window), main_vb);
    gtk_widget_show(main_vb);

    GtkWidget *frame = gtk_frame_new("Plugins List");
    gtk_container_set_border_width(GTK_CONTAINER(frame), 10);
    gtk_box_pack_start(GTK_BOX(main_vb), frame, TRUE, TRUE, 0);
    gtk_widget_show(frame);
    GtkWidget *hbox = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_container_set_border_width(GTK_CONTAINER(hbox), 5);
    gtk_container_add(GTK_CONTAINER(frame), hbox);
    gtk_widget_show(hbox);

    GtkWidget *scrolled_window = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled_window), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    gtk_widget_set_size_request(scrolled_window, 400, 150);
    gtk_box_pack_start(GTK_BOX(hbox), scrolled_window, TRUE, TRUE, 0);
    gtk_widget_show(scrolled_window);
    GtkWidget *list = make_list();
    gtk_container_add(GTK_CONTAINER(scrolled_window), list);
    gtk_widget_show(list);

    GtkWidget *side = gtk_button_box_new(GTK_ORIENTATION_VERTICAL);
    gtk_container_set_border_width(GTK_CONTAINER(side), 20);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(side), GTK_BUTTONBOX_SPREAD);
    gtk_box_pack_start(GTK_BOX(hbox), side, FALSE, FALSE, 0);
    gtk_widget_show(side);
    add_button(side, "Enable", G_CALLBACK(plugins_enable_cb), nullptr);
    add_button(side, "Disable", G_CALLBACK(plugins_disable_cb), nullptr);
    add_button(side, "Filter", G_CALLBACK(plugins_filter_cb), nullptr);

    GtkWidget *bottom = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_container_set_border_width(GTK_CONTAINER(bottom), 10);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(bottom), GTK_BUTTONBOX_SPREAD);
    gtk_box_pack_start(GTK_BOX(main_vb), bottom, FALSE, FALSE, 0);
    gtk_widget_show(bottom);
    GtkWidget *close = add_button(bottom, "Close", G_CALLBACK(plugins_window_close_cb), window);
    add_button(bottom, "Save status", G_CALLBACK(plugins_save_status_cb), nullptr);
    dialog_escape_activates(window, close);

    gtk_widget_show(window);
    return window;
}

void plugins_list_select_cb(GtkListStore *store, int row)
{
    selected.store = store;
    selected.row = row;
    selected.name = cell_text(store, row, PLUGINS_COL_NAME);
    selected.version = cell_text(store, row, PLUGINS_COL_VERSION);
    selected.enabled = cell_text(store, row, PLUGINS_COL_ENABLED);
}

void plugins_list_unselect_cb(void)
{
    selected.row = -1;
}

void plugins_enable_cb(GtkWidget *, gpointer)
{
    if (selected.row < 0 || selected.enabled == "Yes")
        return;
    plugin_entry *entry = plugins_enable(selected.name.c_str(), selected.version.c_str());
    if (!entry) {
        message_box(MESSAGE_BOX_WARNING, nullptr, "Plugin not found");
        return;
    }
    if (!plugins_run_init(entry)) {
        // Never decode with a plug-in whose fields were not registered: the list and the core agree on "No".
        plugins_disable(selected.name.c_str(), selected.version.c_str());
        message_box(MESSAGE_BOX_WARNING, nullptr, "Failed to find plugin_init()");
        return;
    }
    set_enabled_cell("Yes");
}

void plugins_disable_cb(GtkWidget *, gpointer)
{
    if (selected.row < 0 || selected.enabled == "No")
        return;
    if (!plugins_disable(selected.name.c_str(), selected.version.c_str())) {
        message_box(MESSAGE_BOX_WARNING, nullptr, "Plugin not found");
        return;
    }
    set_enabled_cell("No");
}

void plugins_window_close_cb(GtkWidget *, gpointer window)
{
    gtk_grab_remove(GTK_WIDGET(window));
    gtk_widget_destroy(GTK_WIDGET(window));
}

void plugins_save_status_cb(GtkWidget *, gpointer)
{
    if (plugins_save_status() != 0)
        message_box(MESSAGE_BOX_WARNING, nullptr, "Can't open ~/.orvandel/plugins.status\nfor writing");
}

void plugins_filter_cb(GtkWidget *button, gpointer)
{
    if (selected.row < 0)
        return;
    plugin_entry *entry = plugins_find(selected.name.c_str(), selected.version.c_str());
    if (!entry) {
        message_box(MESSAGE_BOX_WARNING, nullptr, "Plugin not found");
        return;
    }
    bool enabled = selected.enabled == "Yes";

    GtkWidget *dialog = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(dialog), "Orvandel: Plugin Filter");
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // Kept above the plug-ins window it was opened from.
    GtkWidget *parent = button ? gtk_widget_get_toplevel(button) : nullptr;
    if (parent && GTK_IS_WINDOW(parent))
        gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(parent));
    g_object_set_data_full(G_OBJECT(dialog),
                           "plugins_filter_target",
                           new filter_target{selected.name, selected.version, enabled},
                           [](gpointer p) { delete static_cast<filter_target *>(p); });
    GtkWidget *main_vb = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(dialog), main_vb);
    gtk_widget_show(main_vb);

    GtkWidget *frame = gtk_frame_new("Plugin Filter");
    gtk_container_set_border_width(GTK_CONTAINER(frame), 10);
    gtk_box_pack_start(GTK_BOX(main_vb), frame, TRUE, TRUE, 0);
    gtk_widget_show(frame);
    GtkWidget *entry_widget = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry_widget), gui_text(entry->filter_text).c_str());
    gtk_editable_set_editable(GTK_EDITABLE(entry_widget), enabled);
    gtk_container_add(GTK_CONTAINER(frame), entry_widget);
    gtk_widget_show(entry_widget);
    g_object_set_data(G_OBJECT(dialog), "plugins_dfilter_te", entry_widget);

    GtkWidget *buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_container_set_border_width(GTK_CONTAINER(buttons), 10);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
    gtk_box_set_spacing(GTK_BOX(buttons), 5);
    gtk_box_pack_start(GTK_BOX(main_vb), buttons, FALSE, FALSE, 0);
    gtk_widget_show(buttons);
    GtkWidget *ok = add_button(buttons, "Ok", G_CALLBACK(plugins_filter_ok_cb), dialog);
    gtk_widget_set_can_default(ok, TRUE);
    GtkWidget *cancel = add_button(buttons, "Cancel", G_CALLBACK(plugins_filter_cancel_cb), dialog);
    add_button(buttons, "Default", G_CALLBACK(plugins_filter_default_cb), dialog);
    dialog_enter_activates(entry_widget, ok);
    dialog_escape_activates(dialog, cancel);

    gtk_widget_show(dialog);
    gtk_widget_grab_default(ok);
    gtk_grab_add(dialog);
}

void plugins_filter_ok_cb(GtkWidget *, gpointer data)
{
    GtkWidget *dialog = GTK_WIDGET(data);
    auto *target = static_cast<filter_target *>(g_object_get_data(G_OBJECT(dialog), "plugins_filter_target"));
    auto *entry = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(dialog), "plugins_dfilter_te"));
    if (target && target->enabled) {
        std::string text = gtk_entry_get_text(GTK_ENTRY(entry));
        dfilter_program *program = nullptr;
        if (dfilter_build(text.c_str(), &program) != 0) {
            message_box(MESSAGE_BOX_WARNING, nullptr, "%s", dfilter_error_text ? dfilter_error_text : "");
        } else if (!plugins_find(target->name.c_str(), target->version.c_str())) {
            dfilter_release(program);
            message_box(MESSAGE_BOX_WARNING, nullptr, "Plugin not found");
        } else {
            plugins_set_filter(target->name.c_str(), target->version.c_str(), text.c_str(), program);
        }
    }
    close_filter_dialog(dialog);
}

void plugins_filter_cancel_cb(GtkWidget *, gpointer dialog)
{
    close_filter_dialog(GTK_WIDGET(dialog));
}

void plugins_filter_default_cb(GtkWidget *, gpointer data)
{
    GtkWidget *dialog = GTK_WIDGET(data);
    auto *target = static_cast<filter_target *>(g_object_get_data(G_OBJECT(dialog), "plugins_filter_target"));
    auto *entry = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(dialog), "plugins_dfilter_te"));
    plugin_entry *plugin = target ? plugins_find(target->name.c_str(), target->version.c_str()) : nullptr;
    if (const char *text = plugin ? exported_text(plugin->module, "filter_string") : nullptr)
        gtk_entry_set_text(GTK_ENTRY(entry), gui_text(text).c_str());
}
