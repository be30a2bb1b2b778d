// The print dialog: format, destination and what to print, handed to file_print; and Print Packet.
#include "print-dialog.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "dialog-utils.h"
#include "file-browse.h"
#include "file-ops.h"
#include "file.h"
#include "gui-text.h"
#include "menus.h"
#include "prefs.h"
#include "print.h"
#include "ui-calls.h"

int print_dialog_format = 0;
int print_dialog_to_file = 0;

namespace {

const char command_label_key[] = "printer_command_label";
const char command_entry_key[] = "printer_command_entry";
const char file_button_key[] = "printer_file_button";
const char file_entry_key[] = "printer_file_entry";
const char expand_all_key[] = "printer_expand_all_radio_button";
const char as_displayed_key[] = "printer_as_displayed_radio_button";
const char hex_key[] = "printer_hex_check_button";
const char format_key[] = "printer_format_radio_button";
const char destination_key[] = "printer_destination_radio_button";
const char summary_key[] = "printer_summary_radio_button";
const char file_sel_key[] = "file_sel_dialog_ptr";

const file_browse_member print_file_browse = {"Orvandel: Print to File",
                                              file_entry_key,
                                              print_file_browse_ok_cb,
                                              print_file_browse_cancel_cb,
                                              print_file_browse_destroy_cb};

// At most one dialog is open; the command raises it instead of building another.
GtkWidget *print_w = nullptr;

GtkWidget *widget_data(gpointer object, const char *key)
{
    return static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(object), key));
}

bool is_active(GtkWidget *toggle)
{
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggle));
}

GtkWidget *right_aligned_label(const char *text)
{
    GtkWidget *label = gtk_label_new(text);
    gtk_widget_set_halign(label, GTK_ALIGN_END);
    return label;
}

GtkWidget *radio_row(GtkWidget **first, GtkWidget **second, const char *first_text, const char *second_text,
                     bool second_active, GtkAccelGroup *accel_group)
{
    GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    *first = dialog_radio_button_mnemonic(nullptr, first_text, accel_group);
    *second = dialog_radio_button_mnemonic(
        gtk_radio_button_get_group(GTK_RADIO_BUTTON(*first)), second_text, accel_group);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(second_active ? *second : *first), TRUE);
    gtk_box_pack_start(GTK_BOX(row), *first, FALSE, FALSE, 10);
    gtk_box_pack_start(GTK_BOX(row), *second, FALSE, FALSE, 10);
    return row;
}

GtkWidget *option_column()
{
    GtkWidget *column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    gtk_container_set_border_width(GTK_CONTAINER(column), 5);
    return column;
}

}  // namespace

void print_menu_cb(GtkWidget *, gpointer, guint)
{
    if (print_w) {
        window_raise(print_w);
        return;
    }
    GtkWidget *window = print_w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Orvandel: Print");
    g_signal_connect(window, "destroy", G_CALLBACK(print_dialog_destroy_cb), nullptr);
    GtkAccelGroup *accel_group = gtk_accel_group_new();
    gtk_window_add_accel_group(GTK_WINDOW(window), accel_group);
    g_object_unref(accel_group);

    GtkWidget *main_vb = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    gtk_container_set_border_width(GTK_CONTAINER(main_vb), 5);
    gtk_container_add(GTK_CONTAINER(window), main_vb);

    GtkWidget *table = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(table), 10);
    gtk_grid_set_column_spacing(GTK_GRID(table), 15);
    gtk_box_pack_start(GTK_BOX(main_vb), table, FALSE, FALSE, 0);

    GtkWidget *text_rb, *postscript_rb;
    gtk_grid_attach(GTK_GRID(table), right_aligned_label("Format:"), 0, 0, 1, 1);
    gtk_grid_attach(
        GTK_GRID(table),
        radio_row(&text_rb, &postscript_rb, "Plain _Text", "_PostScript", print_dialog_format == 1, accel_group),
        1,
        0,
        1,
        1);

    GtkWidget *command_rb, *file_rb;
    gtk_grid_attach(GTK_GRID(table), right_aligned_label("Print to:"), 0, 1, 1, 1);
    gtk_grid_attach(GTK_GRID(table),
                    radio_row(&command_rb, &file_rb, "_Command", "_File", print_dialog_to_file != 0, accel_group),
                    1,
                    1,
                    1,
                    1);

    GtkWidget *command_label = right_aligned_label("Command:");
    gtk_grid_attach(GTK_GRID(table), command_label, 0, 2, 1, 1);
    GtkWidget *command_entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(command_entry), gui_text(user_prefs.print_command).c_str());
    gtk_widget_set_hexpand(command_entry, TRUE);
    gtk_grid_attach(GTK_GRID(table), command_entry, 1, 2, 1, 1);

    GtkWidget *file_button = gtk_button_new_with_label("File:");
    gtk_grid_attach(GTK_GRID(table), file_button, 0, 3, 1, 1);
    GtkWidget *file_entry = gtk_entry_new();
    gtk_grid_attach(GTK_GRID(table), file_entry, 1, 3, 1, 1);
    g_signal_connect(file_button, "clicked", G_CALLBACK(print_file_browse_cb), file_entry);

    g_object_set_data(G_OBJECT(file_rb), command_label_key, command_label);
    g_object_set_data(G_OBJECT(file_rb), command_entry_key, command_entry);
    g_object_set_data(G_OBJECT(file_rb), file_button_key, file_button);
    g_object_set_data(G_OBJECT(file_rb), file_entry_key, file_entry);
    g_signal_connect(file_rb, "toggled", G_CALLBACK(print_destination_toggled_cb), nullptr);
    print_destination_toggled_cb(file_rb, nullptr);

    GtkWidget *options_hb = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    gtk_box_pack_start(GTK_BOX(main_vb), options_hb, FALSE, FALSE, 0);
    GtkWidget *left_vb = option_column();
    gtk_box_pack_start(GTK_BOX(options_hb), left_vb, FALSE, FALSE, 0);
    GtkWidget *summary_rb = dialog_radio_button_mnemonic(nullptr, "Print _summary", accel_group);
    GtkWidget *detail_rb = dialog_radio_button_mnemonic(
        gtk_radio_button_get_group(GTK_RADIO_BUTTON(summary_rb)), "Print _detail", accel_group);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(detail_rb), TRUE);
    GtkWidget *hex_cb = dialog_check_button_mnemonic("Print _hex data", accel_group);
    gtk_box_pack_start(GTK_BOX(left_vb), summary_rb, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(left_vb), detail_rb, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(left_vb), hex_cb, FALSE, FALSE, 0);

    GtkWidget *right_vb = option_column();
    gtk_box_pack_start(GTK_BOX(options_hb), right_vb, FALSE, FALSE, 0);
    GtkWidget *expand_all_rb = dialog_radio_button_mnemonic(nullptr, "_Expand all levels", accel_group);
    GtkWidget *as_displayed_rb = dialog_radio_button_mnemonic(
        gtk_radio_button_get_group(GTK_RADIO_BUTTON(expand_all_rb)), "Print _as displayed", accel_group);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(expand_all_rb), TRUE);
    gtk_box_pack_start(GTK_BOX(right_vb), expand_all_rb, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(right_vb), as_displayed_rb, FALSE, FALSE, 0);

    g_object_set_data(G_OBJECT(detail_rb), expand_all_key, expand_all_rb);
    g_object_set_data(G_OBJECT(detail_rb), as_displayed_key, as_displayed_rb);
    g_object_set_data(G_OBJECT(detail_rb), hex_key, hex_cb);
    g_signal_connect(detail_rb, "toggled", G_CALLBACK(print_detail_toggled_cb), nullptr);

    GtkWidget *bbox = dialog_end_button_box(main_vb);
    GtkWidget *ok = gtk_button_new_with_label("OK");
    g_object_set_data(G_OBJECT(ok), format_key, postscript_rb);
    g_object_set_data(G_OBJECT(ok), destination_key, file_rb);
    g_object_set_data(G_OBJECT(ok), command_entry_key, command_entry);
    g_object_set_data(G_OBJECT(ok), file_entry_key, file_entry);
    g_object_set_data(G_OBJECT(ok), summary_key, summary_rb);
    g_object_set_data(G_OBJECT(ok), hex_key, hex_cb);
    g_object_set_data(G_OBJECT(ok), expand_all_key, expand_all_rb);
    g_signal_connect(ok, "clicked", G_CALLBACK(print_dialog_ok_cb), window);
    gtk_widget_set_can_default(ok, TRUE);
    gtk_box_pack_start(GTK_BOX(bbox), ok, TRUE, TRUE, 0);
    GtkWidget *cancel = gtk_button_new_with_label("Cancel");
    g_signal_connect(cancel, "clicked", G_CALLBACK(print_dialog_cancel_cb), window);
    gtk_widget_set_can_default(cancel, TRUE);
    gtk_box_pack_start(GTK_BOX(bbox), cancel, TRUE, TRUE, 0);
    gtk_widget_grab_default(ok);

    dialog_enter_activates(command_entry, ok);
    dialog_enter_activates(file_entry, ok);
    dialog_escape_activates(window, cancel);
    gtk_widget_show_all(window);
}

void print_destination_toggled_cb(GtkWidget *file_radio, gpointer)
{
    bool to_file = is_active(file_radio);
    gtk_widget_set_sensitive(widget_data(file_radio, file_button_key), to_file);
    gtk_widget_set_sensitive(widget_data(file_radio, file_entry_key), to_file);
    gtk_widget_set_sensitive(widget_data(file_radio, command_label_key), !to_file);
    gtk_widget_set_sensitive(widget_data(file_radio, command_entry_key), !to_file);
}

void print_detail_toggled_cb(GtkWidget *detail_radio, gpointer)
{
    bool detail = is_active(detail_radio);
    gtk_widget_set_sensitive(widget_data(detail_radio, expand_all_key), detail);
    gtk_widget_set_sensitive(widget_data(detail_radio, as_displayed_key), detail);
    gtk_widget_set_sensitive(widget_data(detail_radio, hex_key), detail);
}

void print_dialog_ok_cb(GtkWidget *ok_button, gpointer window)
{
    // The dialog stays for another try once the running operation is over.
    if (file_refuse_while_busy())
        return;
    print_options options = {};
    print_dialog_to_file = is_active(widget_data(ok_button, destination_key)) ? 1 : 0;
    options.to_file = print_dialog_to_file;
    GtkWidget *entry = widget_data(ok_button, options.to_file ? file_entry_key : command_entry_key);
    std::string destination = gtk_entry_get_text(GTK_ENTRY(entry));
    options.destination = destination.c_str();
    print_dialog_format = is_active(widget_data(ok_button, format_key)) ? 1 : 0;
    options.format = print_dialog_format;
    // Read even while insensitive: the states are passed on as they stand.
    options.print_summary = is_active(widget_data(ok_button, summary_key));
    options.print_hex = is_active(widget_data(ok_button, hex_key));
    options.expand_all = is_active(widget_data(ok_button, expand_all_key));

    gtk_widget_destroy(GTK_WIDGET(window));

    errno = 0;
    if (!file_print(&cf, &options))
        print_failure_message_box(options.to_file, options.destination, errno);
}

void print_dialog_cancel_cb(GtkWidget *, gpointer window)
{
    gtk_grab_remove(GTK_WIDGET(window));
    gtk_widget_destroy(GTK_WIDGET(window));
}

void print_dialog_destroy_cb(GtkWidget *window, gpointer)
{
    if (GtkWidget *selection = widget_data(window, file_sel_key))
        gtk_widget_destroy(selection);
    print_w = nullptr;
}

void print_file_browse_cb(GtkWidget *file_button, gpointer entry)
{
    file_browse_open(print_file_browse, file_button, GTK_WIDGET(entry));
}

void print_file_browse_ok_cb(GtkWidget *, gpointer selection)
{
    file_browse_take_name(print_file_browse, selection);
    gtk_widget_destroy(GTK_WIDGET(selection));
}

void print_file_browse_cancel_cb(GtkWidget *, gpointer selection)
{
    gtk_widget_destroy(GTK_WIDGET(selection));
}

void print_file_browse_destroy_cb(GtkWidget *selection, gpointer)
{
    file_browse_forget(selection);
}

void print_packet_menu_cb(GtkWidget *, gpointer, guint)
{
    // Reachable only with a packet selected; a stale accelerator must not print nothing as something.
    if (!cf.current_frame || !cf.selected_tree)
        return;
    int to_file;
    const char *destination;
    if (!print_prefs_destination(&to_file, &destination))
        return;
    std::string name = destination;
    errno = 0;
    FILE *stream = print_open(to_file, name.c_str());
    if (!stream) {
        print_failure_message_box(to_file, name.c_str(), errno);
        return;
    }
    print_options options = {};
    options.to_file = to_file;
    options.destination = name.c_str();
    options.format = user_prefs.print_format;
    options.print_summary = FALSE;
    options.print_hex = FALSE;
    options.expand_all = TRUE;
    print_begin(stream, options.format);
    print_tree(&options, cf.selected_tree, cf.packet_bytes, cf.current_frame, stream);
    print_end(stream, options.format);
    // A full disk or a command that fails is as much a failure as one that never started.
    errno = 0;
    if (!print_close(to_file, stream))
        print_failure_message_box(to_file, name.c_str(), errno);
}

int print_prefs_destination(int *to_file, const char **destination)
{
    const char *name;
    switch (user_prefs.print_destination) {
    case 0:
        name = user_prefs.print_command;
        break;
    case 1:
        name = user_prefs.print_file;
        break;
    default:
        return FALSE;
    }
    *to_file = user_prefs.print_destination == 1;
    *destination = name ? name : "";
    return TRUE;
}

void print_failure_message_box(int to_file, const char *destination, int err)
{
    if (to_file)
        file_error_message_box(file_write_error_text(err != 0 ? err : ENOENT), destination);
    else
        message_box(MESSAGE_BOX_WARNING, nullptr, "Couldn't run print command %s.", destination);
}
