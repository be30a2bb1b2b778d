// The Find Frame dialog: a filter text and a direction, kept in cf, handed to file_find_next.
#include "find-dialog.h"

#include "dfilter.h"
#include "dialog-utils.h"
#include "file-ops.h"
#include "file.h"
#include "filter-dialog.h"
#include "gui-text.h"
#include "menus.h"
#include "ui-calls.h"

namespace {

const char entry_key[] = "find_filter_te";
const char backward_key[] = "find_backward";

// At most one dialog is open; the command raises it instead of building another.
GtkWidget *find_frame_w = nullptr;

}  // namespace

void find_frame_menu_cb(GtkWidget *, gpointer, guint)
{
    if (find_frame_w) {
        window_raise(find_frame_w);
        return;
    }
    GtkWidget *window = find_frame_w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Orvandel: Find Frame");
    g_signal_connect(window, "destroy", G_CALLBACK(find_frame_destroy_cb), nullptr);
    GtkAccelGroup *accel_group = gtk_accel_group_new();
    gtk_window_add_accel_group(GTK_WINDOW(window), accel_group);
    g_object_unref(accel_group);

    GtkWidget *main_vb = gtk_box_new(GTK_ORIENTATION_VERTICAL, 3);
    gtk_container_set_border_width(GTK_CONTAINER(main_vb), 5);
    gtk_container_add(GTK_CONTAINER(window), main_vb);

    GtkWidget *filter_hb = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 3);
    gtk_box_pack_start(GTK_BOX(main_vb), filter_hb, FALSE, FALSE, 0);
    // The filter dialog takes its entry from the button when it is opened from here.
    GtkWidget *filter_button = gtk_button_new_with_label("Filter:");
    gtk_box_pack_start(GTK_BOX(filter_hb), filter_button, FALSE, FALSE, 0);
    GtkWidget *entry = gtk_entry_new();
    g_object_set_data(G_OBJECT(filter_button), "filter_te_ptr", entry);
    g_signal_connect(filter_button, "clicked", G_CALLBACK(filter_button_clicked_cb), nullptr);
    if (cf.find_filter_text)
        gtk_entry_set_text(GTK_ENTRY(entry), gui_text(cf.find_filter_text).c_str());
    gtk_box_pack_start(GTK_BOX(filter_hb), entry, TRUE, TRUE, 0);
    g_object_set_data(G_OBJECT(window), entry_key, entry);

    GtkWidget *direction_hb = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 3);
    gtk_box_pack_start(GTK_BOX(main_vb), direction_hb, FALSE, FALSE, 0);
    GtkWidget *forward = dialog_radio_button_mnemonic(nullptr, "_Forward", accel_group);
    gtk_box_pack_start(GTK_BOX(direction_hb), forward, TRUE, TRUE, 0);
    GtkWidget *backward = dialog_radio_button_mnemonic(
        gtk_radio_button_get_group(GTK_RADIO_BUTTON(forward)), "_Backward", accel_group);
    gtk_box_pack_start(GTK_BOX(direction_hb), backward, TRUE, TRUE, 0);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(cf.find_backward ? backward : forward), TRUE);
    g_object_set_data(G_OBJECT(window), backward_key, backward);

    GtkWidget *bbox = dialog_end_button_box(main_vb);
    GtkWidget *ok = dialog_add_button(bbox, "OK", G_CALLBACK(find_frame_ok_cb), window);
    GtkWidget *cancel = dialog_add_button(bbox, "Cancel", G_CALLBACK(find_frame_cancel_cb), window);
    gtk_widget_grab_default(ok);

    dialog_enter_activates(entry, ok);
    dialog_escape_activates(window, cancel);
    gtk_widget_grab_focus(entry);
    gtk_widget_show_all(window);
}

void find_frame_ok_cb(GtkWidget *, gpointer window)
{
    // The dialog stays for another try once the running operation is over.
    if (file_refuse_while_busy())
        return;
    auto *entry = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(window), entry_key));
    auto *backward = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(window), backward_key));
    const char *text = gtk_entry_get_text(GTK_ENTRY(entry));
    dfilter_program *program = nullptr;
    if (dfilter_build(text, &program) != 0) {
        message_box(MESSAGE_BOX_WARNING, nullptr, "%s", dfilter_error_text ? dfilter_error_text : "");
        return;
    }
    if (!program) {
        message_box(MESSAGE_BOX_WARNING, nullptr, "You didn't specify a filter to use when searching for a frame.");
        return;
    }
    g_free(cf.find_filter_text);
    cf.find_filter_text = g_strdup(text);
    cf.find_backward = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(backward));
    int found = file_find_next(&cf, program);
    dfilter_release(program);
    if (!found) {
        message_box(MESSAGE_BOX_WARNING, nullptr, "No packet matched that filter.");
        return;
    }
    gtk_widget_destroy(GTK_WIDGET(window));
}

void find_frame_cancel_cb(GtkWidget *, gpointer window)
{
    gtk_grab_remove(GTK_WIDGET(window));
    gtk_widget_destroy(GTK_WIDGET(window));
}

void find_frame_destroy_cb(GtkWidget *window, gpointer)
{
    if (auto *filter_dialog = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(window), "filter_dialog_ptr")))
        gtk_widget_destroy(filter_dialog);
    find_frame_w = nullptr;
}
