// The Printing preference page: the radios write user_prefs at once, the entries only on OK or Save.
#include "printer-prefs.h"

#include "file-browse.h"
#include "gui-text.h"
#include "prefs-dialog.h"
#include "prefs.h"

namespace {

const char command_entry_key[] = "printer_command_entry";
const char file_entry_key[] = "printer_file_entry";
const char file_sel_key[] = "file_sel_dialog_ptr";

const file_browse_member prefs_print_file_browse = {"Orvandel: Print to a File",
                                                    file_entry_key,
                                                    prefs_print_file_browse_ok_cb,
                                                    prefs_print_file_browse_cancel_cb,
                                                    prefs_print_file_browse_destroy_cb};

GtkWidget *widget_data(gpointer object, const char *key)
{
    return static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(object), key));
}

// Two radios side by side, the second active when second_active; returns the row, the second radio in *second.
GtkWidget *radio_pair(const char *first_text, const char *second_text, bool second_active, GtkWidget **second)
{
    GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    GtkWidget *first = gtk_radio_button_new_with_label(nullptr, first_text);
    *second = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(first), second_text);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(second_active ? *second : first), TRUE);
    gtk_box_pack_start(GTK_BOX(row), first, FALSE, FALSE, 10);
    gtk_box_pack_start(GTK_BOX(row), *second, FALSE, FALSE, 10);
    return row;
}

// One line: a paste of several lines would break the preferences file's value apart.
GtkWidget *text_entry(const char *text)
{
    GtkWidget *entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), gui_text(text).c_str());
    g_object_set(entry, "truncate-multiline", TRUE, nullptr);
    gtk_widget_set_hexpand(entry, TRUE);
    return entry;
}

// An entry still showing the stored text keeps the stored bytes, which need not be valid UTF-8
// (a file name); only a text the user changed replaces them.
void take_entry_text(char **field, GtkWidget *entry)
{
    const char *text = gtk_entry_get_text(GTK_ENTRY(entry));
    if (*field && gui_text(*field) == text)
        return;
    g_free(*field);
    *field = g_strdup(text);
}

}  // namespace

GtkWidget *printer_prefs_page_new()
{
    GtkWidget *main_vb = prefs_page_box();
    GtkWidget *grid = prefs_page_table(main_vb);

    GtkWidget *postscript_rb, *file_rb;
    gtk_grid_attach(GTK_GRID(grid), prefs_page_label("Format:"), 0, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid),
                    radio_pair("Plain Text", "PostScript", user_prefs.print_format == 1, &postscript_rb),
                    1,
                    0,
                    1,
                    1);
    g_signal_connect(postscript_rb, "toggled", G_CALLBACK(printer_prefs_format_toggled_cb), nullptr);

    gtk_grid_attach(GTK_GRID(grid), prefs_page_label("Print to:"), 0, 1, 1, 1);
    gtk_grid_attach(
        GTK_GRID(grid), radio_pair("Command", "File", user_prefs.print_destination == 1, &file_rb), 1, 1, 1, 1);
    g_signal_connect(file_rb, "toggled", G_CALLBACK(printer_prefs_dest_toggled_cb), nullptr);

    gtk_grid_attach(GTK_GRID(grid), prefs_page_label("Command:"), 0, 2, 1, 1);
    GtkWidget *command_entry = text_entry(user_prefs.print_command);
    gtk_grid_attach(GTK_GRID(grid), command_entry, 1, 2, 1, 1);

    GtkWidget *file_button = gtk_button_new_with_label("File:");
    gtk_grid_attach(GTK_GRID(grid), file_button, 0, 3, 1, 1);
    GtkWidget *file_entry = text_entry(user_prefs.print_file);
    gtk_grid_attach(GTK_GRID(grid), file_entry, 1, 3, 1, 1);
    g_signal_connect(file_button, "clicked", G_CALLBACK(prefs_print_file_browse_cb), file_entry);

    g_object_set_data(G_OBJECT(main_vb), command_entry_key, command_entry);
    g_object_set_data(G_OBJECT(main_vb), file_entry_key, file_entry);
    gtk_widget_show_all(main_vb);
    return main_vb;
}

void printer_prefs_format_toggled_cb(GtkWidget *postscript_radio, gpointer)
{
    user_prefs.print_format = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(postscript_radio)) ? 1 : 0;
}

void printer_prefs_dest_toggled_cb(GtkWidget *file_radio, gpointer)
{
    user_prefs.print_destination = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(file_radio)) ? 1 : 0;
}

void printer_prefs_ok(GtkWidget *page)
{
    take_entry_text(&user_prefs.print_command, widget_data(page, command_entry_key));
    take_entry_text(&user_prefs.print_file, widget_data(page, file_entry_key));
    printer_prefs_destroy(page);
}

void printer_prefs_save(GtkWidget *page)
{
    printer_prefs_ok(page);
}

void printer_prefs_cancel(GtkWidget *page)
{
    printer_prefs_destroy(page);
}

void printer_prefs_destroy(GtkWidget *page)
{
    if (GtkWidget *selection = widget_data(gtk_widget_get_toplevel(page), file_sel_key))
        gtk_widget_destroy(selection);
}

void prefs_print_file_browse_cb(GtkWidget *file_button, gpointer entry)
{
    file_browse_open(prefs_print_file_browse, file_button, GTK_WIDGET(entry));
}

void prefs_print_file_browse_ok_cb(GtkWidget *, gpointer selection)
{
    file_browse_take_name(prefs_print_file_browse, selection);
    prefs_print_file_browse_cancel_cb(nullptr, selection);
}

void prefs_print_file_browse_cancel_cb(GtkWidget *, gpointer selection)
{
    gtk_widget_destroy(GTK_WIDGET(selection));
}

void prefs_print_file_browse_destroy_cb(GtkWidget *selection, gpointer)
{
    file_browse_forget(selection);
}
