// The capture dialog: interface, count, capture filter, save file, capture length and options, then capture_start.
#include "capture-dialog.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "capture-mode.h"
#include "capture.h"
#include "dialog-utils.h"
#include "file-browse.h"
#include "file-ops.h"
#include "file.h"
#include "filter-dialog.h"
#include "gui-text.h"
#include "menus.h"
#include "resolv.h"
#include "ui-calls.h"
#include "util.h"

GtkWidget *cap_open_w = nullptr;
void (*capture_dialog_start)(char *save_file) = capture_start;

namespace {

const file_browse_member capture_file_browse = {"Orvandel: Capture File",
                                                "cap_file_te",
                                                capture_file_browse_ok_cb,
                                                capture_file_browse_cancel_cb,
                                                capture_file_browse_destroy_cb};

GtkWidget *widget_of(gpointer window, const char *key)
{
    return static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(window), key));
}

const char *combo_text(GtkWidget *combo)
{
    return gtk_entry_get_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(combo))));
}

// The first word of the text, words separated by blanks and tabs; "" when there is none.
std::string first_word(const char *text)
{
    const char *p = text;
    while (*p == ' ' || *p == '\t')
        p++;
    const char *end = p;
    while (*end && *end != ' ' && *end != '\t')
        end++;
    return std::string(p, end);
}

// The leading decimal number of the text, 0 when it has none; a number too large for the limit
// is no limit rather than a wrapped one.
uint32_t leading_count(const char *text)
{
    uint64_t value = 0;
    for (const char *p = text; g_ascii_isdigit(*p); p++) {
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        if (value > INT32_MAX)
            return 0;
    }
    return static_cast<uint32_t>(value);
}

void set_text(char **field, const std::string &value)
{
    g_free(*field);
    *field = g_strdup(value.c_str());
}

}  // namespace

void capture_start_menu_cb(GtkWidget *, gpointer, guint)
{
    if (cap_open_w) {
        window_raise(cap_open_w);
        return;
    }

    int err_kind = 0;
    char errbuf[256] = "";
    GList *interfaces = util_interface_list(&err_kind, errbuf);
    if (!interfaces && err_kind == 0)
        message_box(MESSAGE_BOX_WARNING, nullptr, "Can't get list of interfaces: %s", errbuf);

    GtkWidget *window = cap_open_w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Orvandel: Capture Preferences");
    g_signal_connect(window, "destroy", G_CALLBACK(capture_dialog_destroy_cb), nullptr);
    GtkAccelGroup *accel_group = gtk_accel_group_new();
    gtk_window_add_accel_group(GTK_WINDOW(window), accel_group);
    g_object_unref(accel_group);

    GtkWidget *main_vb = gtk_box_new(GTK_ORIENTATION_VERTICAL, 3);
    gtk_container_set_border_width(GTK_CONTAINER(main_vb), 5);
    gtk_container_add(GTK_CONTAINER(window), main_vb);

    GtkWidget *if_hb = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 3);
    gtk_box_pack_start(GTK_BOX(main_vb), if_hb, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(if_hb), gtk_label_new("Interface:"), FALSE, FALSE, 0);
    GtkWidget *if_cb = gtk_combo_box_text_new_with_entry();
    for (GList *item = interfaces; item; item = item->next)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(if_cb),
                                       gui_text(static_cast<const char *>(item->data)).c_str());
    const char *initial_if = cf.interface ? cf.interface
                             : interfaces ? static_cast<const char *>(interfaces->data)
                                          : "";
    gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(if_cb))), gui_text(initial_if).c_str());
    util_interface_list_free(interfaces);
    gtk_box_pack_start(GTK_BOX(if_hb), if_cb, FALSE, FALSE, 0);
    g_object_set_data(G_OBJECT(window), "cap_iface", if_cb);

    GtkWidget *count_hb = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 3);
    gtk_box_pack_start(GTK_BOX(main_vb), count_hb, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(count_hb), gtk_label_new("Count:"), FALSE, FALSE, 0);
    GtkWidget *count_cb = gtk_combo_box_text_new_with_entry();
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(count_cb), "0 (Infinite)");
    if (cf.count != 0)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(count_cb), std::to_string(cf.count).c_str());
    // The entry shows the limit in force, so that OK keeps it.
    gtk_combo_box_set_active(GTK_COMBO_BOX(count_cb), cf.count != 0 ? 1 : 0);
    gtk_box_pack_start(GTK_BOX(count_hb), count_cb, FALSE, FALSE, 0);
    g_object_set_data(G_OBJECT(window), "cap_count", count_cb);

    GtkWidget *filter_hb = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 3);
    gtk_box_pack_start(GTK_BOX(main_vb), filter_hb, FALSE, FALSE, 0);
    // The filter dialog takes its entry from the button when it is opened from here.
    GtkWidget *filter_button = gtk_button_new_with_label("Filter:");
    gtk_box_pack_start(GTK_BOX(filter_hb), filter_button, FALSE, FALSE, 0);
    GtkWidget *filter_te = gtk_entry_new();
    if (cf.capture_filter_text)
        gtk_entry_set_text(GTK_ENTRY(filter_te), gui_text(cf.capture_filter_text).c_str());
    g_object_set_data(G_OBJECT(filter_button), "filter_te_ptr", filter_te);
    g_signal_connect(filter_button, "clicked", G_CALLBACK(filter_button_clicked_cb), nullptr);
    gtk_box_pack_start(GTK_BOX(filter_hb), filter_te, TRUE, TRUE, 0);
    g_object_set_data(G_OBJECT(window), "cap_filter_te", filter_te);

    GtkWidget *file_hb = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 1);
    gtk_box_pack_start(GTK_BOX(main_vb), file_hb, FALSE, FALSE, 0);
    GtkWidget *file_button = gtk_button_new_with_label("File:");
    gtk_box_pack_start(GTK_BOX(file_hb), file_button, FALSE, FALSE, 3);
    GtkWidget *file_te = gtk_entry_new();
    gtk_box_pack_start(GTK_BOX(file_hb), file_te, TRUE, TRUE, 3);
    g_signal_connect(file_button, "clicked", G_CALLBACK(capture_file_browse_cb), file_te);
    g_object_set_data(G_OBJECT(window), "cap_file_te", file_te);

    GtkWidget *snap_hb = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 3);
    gtk_box_pack_start(GTK_BOX(main_vb), snap_hb, FALSE, FALSE, 0);
    GtkWidget *snap_label = gtk_label_new("Capture length");
    gtk_label_set_xalign(GTK_LABEL(snap_label), 0.0f);
    gtk_box_pack_start(GTK_BOX(snap_hb), snap_label, FALSE, FALSE, 6);
    GtkAdjustment *adjustment = gtk_adjustment_new(
        capture_clamp_snapshot_length(cf.snapshot_length), 68, 65535, 1, 10, 0);
    GtkWidget *snap_sb = gtk_spin_button_new(adjustment, 0, 0);
    gtk_spin_button_set_wrap(GTK_SPIN_BUTTON(snap_sb), TRUE);
    gtk_widget_set_size_request(snap_sb, 80, -1);
    gtk_box_pack_start(GTK_BOX(snap_hb), snap_sb, FALSE, FALSE, 0);
    g_object_set_data(G_OBJECT(window), "cap_snap", snap_sb);

    GtkWidget *sync_cb = dialog_check_button_mnemonic("_Update list of packets in real time", accel_group);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(sync_cb), capture_sync_mode);
    // Real-time updates are not built: the button only shows the option, except that the -S of the
    // command line, which every capture refuses, can be cleared here.
    gtk_widget_set_sensitive(sync_cb, capture_sync_mode);
    gtk_box_pack_start(GTK_BOX(main_vb), sync_cb, FALSE, FALSE, 0);
    g_object_set_data(G_OBJECT(window), "cap_sync", sync_cb);

    GtkWidget *scroll_cb = dialog_check_button_mnemonic("_Automatic scrolling in live capture", accel_group);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(scroll_cb), capture_auto_scroll);
    gtk_widget_set_sensitive(scroll_cb, FALSE);
    gtk_box_pack_start(GTK_BOX(main_vb), scroll_cb, FALSE, FALSE, 0);
    g_object_set_data(G_OBJECT(window), "cap_auto_scroll", scroll_cb);

    GtkWidget *resolv_cb = dialog_check_button_mnemonic("Enable _name resolution", accel_group);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(resolv_cb), name_resolution);
    gtk_box_pack_start(GTK_BOX(main_vb), resolv_cb, FALSE, FALSE, 0);
    g_object_set_data(G_OBJECT(window), "cap_resolve", resolv_cb);

    GtkWidget *bbox = dialog_end_button_box(main_vb);
    GtkWidget *ok = dialog_add_button(bbox, "OK", G_CALLBACK(capture_dialog_ok_cb), window);
    GtkWidget *cancel = dialog_add_button(bbox, "Cancel", G_CALLBACK(capture_dialog_cancel_cb), window);
    gtk_widget_grab_default(ok);

    dialog_enter_activates(filter_te, ok);
    dialog_enter_activates(file_te, ok);
    dialog_escape_activates(window, cancel);
    gtk_widget_show_all(window);
}

void capture_dialog_ok_cb(GtkWidget *, gpointer window)
{
    std::string interface = first_word(combo_text(widget_of(window, "cap_iface")));
    if (interface.empty()) {
        message_box(MESSAGE_BOX_WARNING, nullptr, "You didn't specify an interface on which to capture packets.");
        return;
    }
    set_text(&cf.interface, interface);
    set_text(&cf.capture_filter_text, gtk_entry_get_text(GTK_ENTRY(widget_of(window, "cap_filter_te"))));
    const char *file_text = gtk_entry_get_text(GTK_ENTRY(widget_of(window, "cap_file_te")));
    char *save_file = file_text[0] ? g_strdup(file_text) : nullptr;
    cf.count = leading_count(combo_text(widget_of(window, "cap_count")));
    int snap = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget_of(window, "cap_snap")));
    cf.snapshot_length = capture_clamp_snapshot_length(snap < 0 ? 0 : static_cast<uint32_t>(snap));
    capture_sync_mode = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget_of(window, "cap_sync")));
    capture_auto_scroll = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget_of(window, "cap_auto_scroll")));
    name_resolution = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget_of(window, "cap_resolve")));

    gtk_widget_destroy(GTK_WIDGET(window));
    capture_dialog_start(save_file);
}

void capture_dialog_cancel_cb(GtkWidget *, gpointer window)
{
    gtk_grab_remove(GTK_WIDGET(window));
    gtk_widget_destroy(GTK_WIDGET(window));
}

void capture_dialog_destroy_cb(GtkWidget *window, gpointer)
{
    if (GtkWidget *filter_dialog = widget_of(window, "filter_dialog_ptr"))
        gtk_widget_destroy(filter_dialog);
    if (GtkWidget *selection = widget_of(window, "file_sel_dialog_ptr"))
        gtk_widget_destroy(selection);
    cap_open_w = nullptr;
}

void capture_file_browse_cb(GtkWidget *button, gpointer entry)
{
    file_browse_open(capture_file_browse, button, GTK_WIDGET(entry));
}

void capture_file_browse_ok_cb(GtkWidget *, gpointer selection)
{
    file_browse_take_name(capture_file_browse, selection);
    gtk_widget_destroy(GTK_WIDGET(selection));
}

void capture_file_browse_cancel_cb(GtkWidget *, gpointer selection)
{
    gtk_widget_destroy(GTK_WIDGET(selection));
}

void capture_file_browse_destroy_cb(GtkWidget *selection, gpointer)
{
    file_browse_forget(selection);
}
