// Dialog helpers: the end-aligned button row, Enter and Escape handlers, buttons with mnemonic accelerators.
#include "dialog-utils.h"

#include "gui-text.h"

namespace {

// Presses the button now, as a click does (GTK's own activation clicks only after a visible delay).
void press(GtkWidget *button)
{
    if (GTK_IS_BUTTON(button))
        gtk_button_clicked(GTK_BUTTON(button));
    else
        gtk_widget_activate(button);
}

void activate_button_cb(GtkWidget *, gpointer button)
{
    press(GTK_WIDGET(button));
}

bool text_entry_has_focus(GtkWidget *widget)
{
    GtkWidget *toplevel = gtk_widget_get_toplevel(widget);
    if (!GTK_IS_WINDOW(toplevel))
        return false;
    GtkWidget *focus = gtk_window_get_focus(GTK_WINDOW(toplevel));
    return focus && (GTK_IS_EDITABLE(focus) || GTK_IS_TEXT_VIEW(focus));
}

// A bare letter typed into a text entry is text, not a button press: only Alt+letter goes through there.
gboolean mnemonic_can_activate_cb(GtkWidget *widget, guint, gpointer)
{
    GdkEvent *event = gtk_get_current_event();
    bool bare_key = false;
    if (event) {
        GdkModifierType state = static_cast<GdkModifierType>(0);
        bare_key = event->type == GDK_KEY_PRESS && gdk_event_get_state(event, &state) &&
                   !(state & (GDK_MOD1_MASK | GDK_CONTROL_MASK));
        gdk_event_free(event);
    }
    if (bare_key && text_entry_has_focus(widget)) {
        g_signal_stop_emission_by_name(widget, "can-activate-accel");
        return FALSE;
    }
    return gtk_widget_is_sensitive(widget);
}

GtkWidget *label_button(GtkWidget *button, const char *label_text, GtkAccelGroup *accel_group)
{
    GtkWidget *label = gtk_label_new(nullptr);
    gtk_label_set_text_with_mnemonic(GTK_LABEL(label), gui_text(label_text).c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_yalign(GTK_LABEL(label), 0.5f);
    gtk_container_add(GTK_CONTAINER(button), label);
    gtk_widget_show(label);

    guint key = gtk_label_get_mnemonic_keyval(GTK_LABEL(label));
    if (key != GDK_KEY_VoidSymbol && accel_group) {
        gtk_widget_add_accelerator(
            button, "clicked", accel_group, key, static_cast<GdkModifierType>(0), GTK_ACCEL_LOCKED);
        gtk_widget_add_accelerator(button, "clicked", accel_group, key, GDK_MOD1_MASK, GTK_ACCEL_LOCKED);
        g_signal_connect(button, "can-activate-accel", G_CALLBACK(mnemonic_can_activate_cb), nullptr);
    }
    return button;
}

}  // namespace

void dialog_enter_activates(GtkWidget *widget, GtkWidget *button)
{
    g_signal_connect(widget, "activate", G_CALLBACK(activate_button_cb), button);
}

void dialog_escape_activates(GtkWidget *window, GtkWidget *button)
{
    g_signal_connect(window, "key-press-event", G_CALLBACK(dialog_escape_key_cb), button);
}

gboolean dialog_escape_key_cb(GtkWidget *widget, GdkEventKey *event, gpointer button)
{
    if (!widget) {
        g_log(nullptr,
              G_LOG_LEVEL_CRITICAL,
              "file %s: line %d: assertion `%s' failed.",
              __FILE_NAME__,
              __LINE__,
              "widget != NULL");
        return FALSE;
    }
    if (!event) {
        g_log(nullptr,
              G_LOG_LEVEL_CRITICAL,
              "file %s: line %d: assertion `%s' failed.",
              __FILE_NAME__,
              __LINE__,
              "event != NULL");
        return FALSE;
    }
    if (event->keyval == GDK_KEY_Escape) {
        press(GTK_WIDGET(button));
        return TRUE;
    }
    return FALSE;
}

GtkWidget *dialog_radio_button_mnemonic(GSList *group, const char *label_text, GtkAccelGroup *accel_group)
{
    return label_button(gtk_radio_button_new(group), label_text, accel_group);
}

GtkWidget *dialog_check_button_mnemonic(const char *label_text, GtkAccelGroup *accel_group)
{
    return label_button(gtk_check_button_new(), label_text, accel_group);
}

GtkWidget *dialog_end_button_box(GtkWidget *parent)
{
    GtkWidget *bbox = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(bbox), GTK_BUTTONBOX_END);
    gtk_box_set_spacing(GTK_BOX(bbox), 5);
    gtk_box_pack_start(GTK_BOX(parent), bbox, FALSE, FALSE, 0);
    return bbox;
}

GtkWidget *dialog_add_button(GtkWidget *bbox, const char *label, GCallback clicked, GtkWidget *window)
{
    GtkWidget *button = gtk_button_new_with_label(label);
    g_signal_connect(button, "clicked", clicked, window);
    gtk_widget_set_can_default(button, TRUE);
    gtk_box_pack_start(GTK_BOX(bbox), button, TRUE, TRUE, 0);
    return button;
}

namespace {

const char stands_alone_key[] = "window_stands_alone";
GtkWidget *opener_of_last_resort = nullptr;

GtkWindow *active_window_other_than(GtkWindow *window)
{
    GtkWindow *active = nullptr;
    GList *toplevels = gtk_window_list_toplevels();
    for (GList *l = toplevels; l && !active; l = l->next) {
        auto *candidate = GTK_WINDOW(l->data);
        if (candidate != window && gtk_window_is_active(candidate) && gtk_widget_get_visible(GTK_WIDGET(candidate)))
            active = candidate;
    }
    g_list_free(toplevels);
    return active;
}

gboolean window_shown_hook(GSignalInvocationHint *, guint, const GValue *values, gpointer)
{
    auto *widget = static_cast<GtkWidget *>(g_value_get_object(&values[0]));
    if (!GTK_IS_WINDOW(widget) || widget == opener_of_last_resort || !opener_of_last_resort)
        return TRUE;
    GtkWindow *window = GTK_WINDOW(widget);
    if (gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL || gtk_window_get_transient_for(window) ||
        g_object_get_data(G_OBJECT(widget), stands_alone_key))
        return TRUE;
    GtkWindow *opener = active_window_other_than(window);
    gtk_window_set_transient_for(window, opener ? opener : GTK_WINDOW(opener_of_last_resort));
    return TRUE;
}

}  // namespace

void dialogs_follow_their_openers(GtkWidget *main_window)
{
    if (!opener_of_last_resort) {
        // Before a window is shown, so that the window manager knows its place when it maps it.
        g_signal_add_emission_hook(g_signal_lookup("show", GTK_TYPE_WIDGET), 0, window_shown_hook, nullptr, nullptr);
        g_object_add_weak_pointer(G_OBJECT(main_window), reinterpret_cast<gpointer *>(&opener_of_last_resort));
    }
    opener_of_last_resort = main_window;
}

void window_stands_alone(GtkWidget *window)
{
    g_object_set_data(G_OBJECT(window), stands_alone_key, GINT_TO_POINTER(TRUE));
}
