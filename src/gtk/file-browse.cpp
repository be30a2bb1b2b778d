// The browse selections shared by the capture dialog, the print dialog and the Printing preference page.
#include "file-browse.h"

#include "dialog-utils.h"
#include "file-dialogs.h"
#include "gui-text.h"
#include "menus.h"

namespace {

const char file_sel_key[] = "file_sel_dialog_ptr";
const char caller_key[] = "fs_caller_ptr";

GtkWidget *widget_data(gpointer object, const char *key)
{
    return static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(object), key));
}

}  // namespace

void file_browse_open(const file_browse_member &member, GtkWidget *button, GtkWidget *entry)
{
    GtkWidget *caller = gtk_widget_get_toplevel(button);
    if (GtkWidget *open = widget_data(caller, file_sel_key)) {
        window_raise(open);
        return;
    }
    GtkWidget *selection = gtk_file_chooser_dialog_new(
        member.title, nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    // The selection fills a widget of its caller: it must not outlive it, whoever closes the caller.
    if (GTK_IS_WINDOW(caller)) {
        gtk_window_set_transient_for(GTK_WINDOW(selection), GTK_WINDOW(caller));
        gtk_window_set_destroy_with_parent(GTK_WINDOW(selection), TRUE);
    }
    g_object_set_data(G_OBJECT(selection), member.entry_key, entry);
    g_object_set_data(G_OBJECT(selection), caller_key, caller);
    g_object_set_data(G_OBJECT(caller), file_sel_key, selection);
    g_signal_connect(selection, "destroy", G_CALLBACK(member.destroy), nullptr);
    GtkWidget *cancel = gtk_dialog_add_button(GTK_DIALOG(selection), "Cancel", GTK_RESPONSE_CANCEL);
    GtkWidget *ok = gtk_dialog_add_button(GTK_DIALOG(selection), "OK", GTK_RESPONSE_ACCEPT);
    g_signal_connect(ok, "clicked", G_CALLBACK(member.ok), selection);
    g_signal_connect(cancel, "clicked", G_CALLBACK(member.cancel), selection);
    dialog_escape_activates(selection, cancel);
    // Not show_all: that would also show the chooser's own hidden parts.
    gtk_widget_show(selection);
}

void file_browse_take_name(const file_browse_member &member, gpointer selection)
{
    GtkWidget *entry = widget_data(selection, member.entry_key);
    char *name = file_selection_filename(GTK_WIDGET(selection));
    if (name && entry)
        gtk_entry_set_text(GTK_ENTRY(entry), gui_text(name).c_str());
    g_free(name);
}

void file_browse_forget(GtkWidget *selection)
{
    if (GtkWidget *caller = widget_data(selection, caller_key))
        g_object_set_data(G_OBJECT(caller), file_sel_key, nullptr);
    gtk_grab_remove(selection);
}
