// The display options dialog: radio buttons for the time column, check buttons for three view settings.
#include "display-options.h"

#include "attributes.h"
#include "column.h"
#include "decoder-options.h"
#include "dialog-utils.h"
#include "file-ops.h"
#include "file.h"
#include "menus.h"
#include "resolv.h"

// The IPv4 decoder's DiffServ choice; absent until that decoder is linked in.

int display_options_initial_time = TIME_RELATIVE;

namespace {

GtkWidget *display_options_w = nullptr;

struct time_choice {
    const char *key;
    const char *label;
    int value;
};
const time_choice time_choices[] = {
    {"display_time_abs", "_Time of day", TIME_ABSOLUTE},
    {"display_time_rel", "Seconds since _beginning of capture", TIME_RELATIVE},
    {"display_time_delta", "Seconds since _previous frame", TIME_DELTA},
};

struct flag_choice {
    const char *key;
    const char *label;
    int *setting;  // null when the setting's module is not linked in
};
flag_choice flag_choices[] = {
    {"display_auto_scroll", "_Automatic scrolling in live capture", &capture_auto_scroll},
    {"display_name_resolution", "Enable _name resolution", &name_resolution},
    {"display_ip_dscp", "Decode IPv4 TOS field as _DiffServ Field", nullptr},
};

GtkToggleButton *toggle(gpointer window, const char *key)
{
    return GTK_TOGGLE_BUTTON(g_object_get_data(G_OBJECT(window), key));
}

void apply(gpointer window)
{
    for (const time_choice &c : time_choices) {
        if (gtk_toggle_button_get_active(toggle(window, c.key)))
            time_display = c.value;
    }
    for (const flag_choice &c : flag_choices) {
        if (c.setting)
            *c.setting = gtk_toggle_button_get_active(toggle(window, c.key));
    }
}

}  // namespace

void display_options_menu_cb(GtkWidget *, gpointer, guint)
{
    if (display_options_w) {
        window_raise(display_options_w);
        return;
    }
    flag_choices[2].setting = &ip_show_dscp;
    display_options_initial_time = time_display;

    GtkWidget *window = display_options_w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Orvandel: Display Options");
    g_signal_connect(window, "destroy", G_CALLBACK(display_options_destroy_cb), nullptr);
    GtkAccelGroup *accel_group = gtk_accel_group_new();
    gtk_window_add_accel_group(GTK_WINDOW(window), accel_group);
    g_object_unref(accel_group);

    GtkWidget *main_vb = gtk_box_new(GTK_ORIENTATION_VERTICAL, 3);
    gtk_container_set_border_width(GTK_CONTAINER(main_vb), 5);
    gtk_container_add(GTK_CONTAINER(window), main_vb);

    GSList *group = nullptr;
    for (const time_choice &c : time_choices) {
        GtkWidget *radio = dialog_radio_button_mnemonic(group, c.label, accel_group);
        group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(radio));
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(radio), time_display == c.value);
        g_object_set_data(G_OBJECT(window), c.key, radio);
        gtk_box_pack_start(GTK_BOX(main_vb), radio, TRUE, TRUE, 0);
    }
    for (const flag_choice &c : flag_choices) {
        GtkWidget *check = dialog_check_button_mnemonic(c.label, accel_group);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), c.setting && *c.setting);
        // Without the IPv4 decoder there is nothing for its choice to change.
        gtk_widget_set_sensitive(check, c.setting != nullptr);
        g_object_set_data(G_OBJECT(window), c.key, check);
        gtk_box_pack_start(GTK_BOX(main_vb), check, TRUE, TRUE, 0);
    }

    GtkWidget *bbox = dialog_end_button_box(main_vb);
    GtkWidget *ok = dialog_add_button(bbox, "OK", G_CALLBACK(display_options_ok_cb), window);
    dialog_add_button(bbox, "Apply", G_CALLBACK(display_options_apply_cb), window);
    GtkWidget *cancel = dialog_add_button(bbox, "Cancel", G_CALLBACK(display_options_cancel_cb), window);
    gtk_widget_grab_default(ok);
    dialog_escape_activates(window, cancel);
    gtk_widget_show_all(window);
}

void display_options_ok_cb(GtkWidget *, gpointer window)
{
    apply(window);
    gtk_widget_destroy(GTK_WIDGET(window));
    file_retime(&cf);
}

void display_options_apply_cb(GtkWidget *, gpointer window)
{
    apply(window);
    file_retime(&cf);
}

void display_options_cancel_cb(GtkWidget *, gpointer window)
{
    if (time_display != display_options_initial_time) {
        time_display = display_options_initial_time;
        file_retime(&cf);
    }
    gtk_grab_remove(GTK_WIDGET(window));
    gtk_widget_destroy(GTK_WIDGET(window));
}

void display_options_destroy_cb(GtkWidget *, gpointer)
{
    display_options_w = nullptr;
}
