// The File menu's commands on whole capture files: Open with a read filter, Close, Save, Save As, Reload.
#include "file-dialogs.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "dfilter.h"
#include "dialog-utils.h"
#include "file-ops.h"
#include "filter-dialog.h"
#include "kelvane.h"
#include "main-window.h"
#include "main.h"
#include "menus.h"
#include "ui-calls.h"
#include "util.h"

GtkWidget *file_open_selection = nullptr;
GtkWidget *file_save_as_selection = nullptr;
int save_as_displayed_only = FALSE;
int save_as_file_type = KVN_FILE_UNKNOWN;
GtkWidget *save_as_type_menu = nullptr;
GtkWidget *save_as_displayed_button = nullptr;

namespace {

char *chooser_filename(GtkWidget *selection)
{
    return gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(selection));
}

}  // namespace

char *(*file_selection_filename)(GtkWidget *selection) = chooser_filename;

namespace {

// The types behind the items of the type menu, in their order.
std::vector<int> type_menu_types;
gulong type_menu_changed_id = 0;

GtkWidget *new_selection(const char *title, GtkFileChooserAction action, const char *ok_label)
{
    GtkWidget *selection = gtk_file_chooser_dialog_new(
        title, nullptr, action, "_Cancel", GTK_RESPONSE_CANCEL, ok_label, GTK_RESPONSE_ACCEPT, nullptr);
    GtkWidget *cancel = gtk_dialog_get_widget_for_response(GTK_DIALOG(selection), GTK_RESPONSE_CANCEL);
    g_signal_connect_swapped(cancel, "clicked", G_CALLBACK(gtk_widget_destroy), selection);
    dialog_escape_activates(selection, cancel);
    return selection;
}

GtkWidget *ok_button(GtkWidget *selection)
{
    return gtk_dialog_get_widget_for_response(GTK_DIALOG(selection), GTK_RESPONSE_ACCEPT);
}

// The selected name, "" when none.
std::string selection_name(GtkWidget *selection)
{
    char *name = file_selection_filename(selection);
    std::string result = name ? name : "";
    g_free(name);
    return result;
}

// The chooser lets an accept through at once for a name chosen in its list; for a typed one it holds
// the accept back, looks the name up, and then presses OK once more. The first press acts (a name
// that cannot be looked up never gets the second); the chooser's own repeat of it is dropped, so
// that a failure is reported once.
const char accept_seen_key[] = "accept_seen";
const char unaccepted_name_key[] = "unaccepted_name";

void open_response_cb(GtkDialog *selection, gint response, gpointer)
{
    if (response == GTK_RESPONSE_ACCEPT)
        g_object_set_data(G_OBJECT(selection), accept_seen_key, GINT_TO_POINTER(TRUE));
}

// Whether this press of OK only repeats the last one, for the same name.
bool repeated_press(GtkWidget *selection, const std::string &name)
{
    bool accepted = g_object_get_data(G_OBJECT(selection), accept_seen_key) != nullptr;
    g_object_set_data(G_OBJECT(selection), accept_seen_key, nullptr);
    auto *unaccepted = static_cast<const char *>(g_object_get_data(G_OBJECT(selection), unaccepted_name_key));
    bool repeat = accepted && unaccepted && name == unaccepted;
    g_object_set_data_full(
        G_OBJECT(selection), unaccepted_name_key, accepted ? nullptr : g_strdup(name.c_str()), g_free);
    return repeat;
}

void type_menu_changed_cb(GtkComboBox *combo, gpointer)
{
    int index = gtk_combo_box_get_active(combo);
    if (index >= 0 && static_cast<size_t>(index) < type_menu_types.size())
        file_save_as_type_activate_cb(GTK_WIDGET(combo), GINT_TO_POINTER(type_menu_types[static_cast<size_t>(index)]));
}

}  // namespace

void file_open_menu_cb(GtkWidget *item, gpointer, guint)
{
    if (file_open_selection) {
        window_raise(file_open_selection);
        return;
    }
    // A remembered directory gone since: start wherever we are.
    bool in_last_dir = last_open_dir && chdir(last_open_dir) == 0;
    file_open_selection = new_selection("Orvandel: Open Capture File", GTK_FILE_CHOOSER_ACTION_OPEN, "_OK");
    GtkWidget *selection = file_open_selection;
    g_signal_connect(selection, "destroy", G_CALLBACK(file_open_destroy_cb), nullptr);
    char *start = in_last_dir ? g_strdup(last_open_dir) : g_get_current_dir();
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(selection), start);
    g_free(start);

    GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 1);
    gtk_container_set_border_width(GTK_CONTAINER(row), 0);
    GtkWidget *filter_button = gtk_button_new_with_label("Filter:");
    gtk_box_pack_start(GTK_BOX(row), filter_button, FALSE, FALSE, 0);
    GtkWidget *filter_entry = gtk_entry_new();
    gtk_box_pack_start(GTK_BOX(row), filter_entry, TRUE, TRUE, 3);
    g_object_set_data(G_OBJECT(filter_button), "filter_te_ptr", filter_entry);
    g_signal_connect(filter_button, "clicked", G_CALLBACK(filter_button_clicked_cb), nullptr);
    gtk_widget_show_all(row);
    gtk_file_chooser_set_extra_widget(GTK_FILE_CHOOSER(selection), row);

    GtkWidget *ok = ok_button(selection);
    g_object_set_data(G_OBJECT(ok), "read_filter_te", filter_entry);
    gpointer display_entry = item ? g_object_get_data(G_OBJECT(item), "display_filter_entry") : nullptr;
    g_object_set_data(G_OBJECT(ok), "display_filter_entry", display_entry);
    g_signal_connect(selection, "response", G_CALLBACK(open_response_cb), nullptr);
    g_signal_connect(ok, "clicked", G_CALLBACK(file_open_ok_cb), selection);
    gtk_widget_show(selection);
}

void file_open_ok_cb(GtkWidget *button, gpointer selection_ptr)
{
    GtkWidget *selection = GTK_WIDGET(selection_ptr);
    std::string name = selection_name(selection);
    if (repeated_press(selection, name))
        return;

    auto *filter_entry = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(button), "read_filter_te"));
    const char *filter_text = filter_entry ? gtk_entry_get_text(GTK_ENTRY(filter_entry)) : "";
    dfilter_program *read_filter = nullptr;
    if (dfilter_build(filter_text, &read_filter) != 0) {
        message_box(MESSAGE_BOX_WARNING, nullptr, "%s", dfilter_error_text ? dfilter_error_text : "");
        return;
    }

    // A directory is entered, not opened.
    if (!name.empty() && chdir(name.c_str()) == 0) {
        g_free(last_open_dir);
        last_open_dir = g_strconcat(name.c_str(), "/", nullptr);
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(selection), last_open_dir);
        dfilter_release(read_filter);
        return;
    }

    if (file_open(name.c_str(), FALSE, &cf) != 0) {
        dfilter_release(read_filter);
        return;
    }
    cf.read_filter = read_filter;
    gtk_widget_hide(selection);
    gtk_widget_destroy(selection);
    file_read_all(&cf);

    std::vector<char> cut(name.begin(), name.end());
    cut.push_back('\0');
    if (util_dir_name(cut.data())) {
        if (!last_open_dir || g_strcmp0(last_open_dir, cut.data()) != 0) {
            g_free(last_open_dir);
            last_open_dir = g_strdup(cut.data());
        }
    } else {
        g_free(last_open_dir);
        last_open_dir = nullptr;
    }
}

void file_open_destroy_cb(GtkWidget *selection, gpointer)
{
    // A filter dialog opened from the "Filter:" button goes with the selection.
    if (auto *filter_dialog = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(selection), "filter_dialog_ptr")))
        gtk_widget_destroy(filter_dialog);
    file_open_selection = nullptr;
}

void file_close_menu_cb(GtkWidget *, gpointer, guint)
{
    file_close(&cf);
}

void file_save_menu_cb(GtkWidget *item, gpointer data, guint action)
{
    if (!cf.user_saved)
        file_save_as_menu_cb(item, data, action);
}

int file_save_as_can_write(int file_type)
{
    return kvn_can_write_file_type(file_type) && kvn_can_write_encapsulation(file_type, cf.encapsulation);
}

void file_save_as_type_menu_build(GtkWidget *option_menu)
{
    GtkComboBoxText *combo = GTK_COMBO_BOX_TEXT(option_menu);
    if (type_menu_changed_id)
        g_signal_handler_block(combo, type_menu_changed_id);
    gtk_combo_box_text_remove_all(combo);
    type_menu_types.clear();
    int current = 0;
    for (int type = 0; type < 20; type++) {
        bool own_copy = !save_as_displayed_only && type == cf.file_type;
        if (!own_copy && !file_save_as_can_write(type))
            continue;
        if (type == save_as_file_type)
            current = static_cast<int>(type_menu_types.size());
        const char *name = kvn_file_type_name(type);
        gtk_combo_box_text_append_text(combo, name ? name : "");
        type_menu_types.push_back(type);
    }
    if (!type_menu_types.empty())
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), current);
    if (type_menu_changed_id)
        g_signal_handler_unblock(combo, type_menu_changed_id);
}

int file_save_as_type_menu_count()
{
    return static_cast<int>(type_menu_types.size());
}

int file_save_as_type_menu_type(int index)
{
    return index >= 0 && index < file_save_as_type_menu_count() ? type_menu_types[static_cast<size_t>(index)] : -1;
}

void file_save_as_type_activate_cb(GtkWidget *, gpointer file_type)
{
    int type = GPOINTER_TO_INT(file_type);
    if (type == save_as_file_type)
        return;
    if (save_as_displayed_button)
        gtk_widget_set_sensitive(save_as_displayed_button, file_save_as_can_write(type));
    save_as_file_type = type;
}

void file_save_as_displayed_toggled_cb(GtkWidget *button, gpointer)
{
    int on = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button));
    if (on == save_as_displayed_only)
        return;
    save_as_displayed_only = on;
    if (save_as_type_menu)
        file_save_as_type_menu_build(save_as_type_menu);
}

void file_save_as_menu_cb(GtkWidget *, gpointer, guint)
{
    if (file_save_as_selection) {
        window_raise(file_save_as_selection);
        return;
    }
    save_as_displayed_only = FALSE;
    save_as_file_type = cf.file_type;

    file_save_as_selection = new_selection("Orvandel: Save Capture File As", GTK_FILE_CHOOSER_ACTION_SAVE, "_OK");
    GtkWidget *selection = file_save_as_selection;
    g_signal_connect(selection, "destroy", G_CALLBACK(file_save_as_destroy_cb), nullptr);

    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 3);
    gtk_container_set_border_width(GTK_CONTAINER(box), 5);
    save_as_displayed_button = gtk_check_button_new_with_label("Save only packets currently being displayed");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(save_as_displayed_button), FALSE);
    gtk_widget_set_sensitive(save_as_displayed_button, file_save_as_can_write(save_as_file_type));
    g_signal_connect(save_as_displayed_button, "toggled", G_CALLBACK(file_save_as_displayed_toggled_cb), nullptr);
    gtk_box_pack_start(GTK_BOX(box), save_as_displayed_button, FALSE, FALSE, 0);

    GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 3);
    gtk_box_pack_start(GTK_BOX(row), gtk_label_new("File type:"), FALSE, FALSE, 0);
    save_as_type_menu = gtk_combo_box_text_new();
    type_menu_changed_id = 0;
    file_save_as_type_menu_build(save_as_type_menu);
    type_menu_changed_id = g_signal_connect(save_as_type_menu, "changed", G_CALLBACK(type_menu_changed_cb), nullptr);
    gtk_box_pack_start(GTK_BOX(row), save_as_type_menu, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 0);
    gtk_widget_show_all(box);
    gtk_file_chooser_set_extra_widget(GTK_FILE_CHOOSER(selection), box);

    g_signal_connect(ok_button(selection), "clicked", G_CALLBACK(file_save_as_ok_cb), selection);
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(selection), "");
    gtk_widget_show(selection);
}

void file_save_as_ok_cb(GtkWidget *, gpointer selection_ptr)
{
    GtkWidget *selection = GTK_WIDGET(selection_ptr);
    char *name = g_strdup(selection_name(selection).c_str());
    gtk_widget_hide(selection);
    gtk_widget_destroy(selection);
    file_save_as(name, &cf, save_as_displayed_only, save_as_file_type);
    g_free(name);
}

void file_save_as_destroy_cb(GtkWidget *, gpointer)
{
    file_save_as_selection = nullptr;
    save_as_type_menu = nullptr;
    save_as_displayed_button = nullptr;
    type_menu_changed_id = 0;
    type_menu_types.clear();
}

void file_reload_menu_cb(GtkWidget *, gpointer, guint)
{
    if (!cf.file_name)
        return;
    // The reading applies the display filter compiled last, so cf keeps that filter's text: the
    // entry may hold text typed since and never applied.
    char *name = g_strdup(cf.file_name);
    int is_temporary = cf.is_temporary;
    // Closing the old file inside file_open must not delete the temporary file about to be reopened.
    cf.is_temporary = FALSE;
    if (file_open(name, is_temporary, &cf) == 0)
        file_read_all(&cf);
    cf.is_temporary = is_temporary;
    g_free(name);
}
