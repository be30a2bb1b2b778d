// The message box: a window with an icon, the text and OK (and Cancel when asked), shown without waiting.
#include <gtk/gtk.h>

#include <cstdarg>
#include <cstdio>

#include "dialog-utils.h"
#include "gui-text.h"
#include "icons.h"
#include "ui-calls.h"

namespace {

// Texts longer than this are cut (2,047 characters and the terminator).
constexpr size_t message_size = 2048;

void destroy_window_cb(GtkWidget *, gpointer window)
{
    gtk_widget_destroy(GTK_WIDGET(window));
}

void cancel_cb(GtkWidget *, gpointer window)
{
    int *mask = static_cast<int *>(g_object_get_data(G_OBJECT(window), "button mask"));
    if (mask)
        *mask = MESSAGE_BOX_CANCEL;
    gtk_widget_destroy(GTK_WIDGET(window));
}

}  // namespace

void message_box(int type, int *button_mask, const char *format, ...)
{
    const char *title;
    const char *const *picture;
    switch (type) {
    case MESSAGE_BOX_WARNING:
        title = "Orvandel: Warning";
        picture = warning_xpm;
        break;
    case MESSAGE_BOX_CRITICAL:
        title = "Orvandel: Critical";
        picture = warning_xpm;
        break;
    default:
        title = "Orvandel: Information";
        picture = info_xpm;
        break;
    }

    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_set_border_width(GTK_CONTAINER(window), 7);
    gtk_window_set_title(GTK_WINDOW(window), title);
    g_object_set_data(G_OBJECT(window), "button mask", button_mask);

    GtkWidget *vbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    gtk_container_set_border_width(GTK_CONTAINER(vbox), 5);
    gtk_container_add(GTK_CONTAINER(window), vbox);
    GtkWidget *hbox = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_box_pack_start(GTK_BOX(vbox), hbox, FALSE, FALSE, 0);

    // Transparent pixels show the window's own background.
    GdkPixbuf *pixbuf = icon_pixbuf(picture);
    GtkWidget *icon = gtk_image_new_from_pixbuf(pixbuf);
    if (pixbuf)
        g_object_unref(pixbuf);
    gtk_widget_set_halign(icon, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(icon, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(hbox), icon, FALSE, FALSE, 0);

    char text[message_size];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    GtkWidget *label = gtk_label_new(gui_text(text).c_str());
    gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_FILL);
    gtk_box_pack_start(GTK_BOX(hbox), label, FALSE, FALSE, 0);

    GtkWidget *buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
    gtk_box_set_spacing(GTK_BOX(buttons), 5);
    gtk_box_pack_start(GTK_BOX(vbox), buttons, FALSE, FALSE, 0);

    GtkWidget *ok = gtk_button_new_with_label("OK");
    g_signal_connect(ok, "clicked", G_CALLBACK(destroy_window_cb), window);
    gtk_widget_set_can_default(ok, TRUE);
    gtk_box_pack_start(GTK_BOX(buttons), ok, FALSE, FALSE, 0);
    gtk_widget_grab_default(ok);

    GtkWidget *escape_button = ok;
    if (button_mask && (*button_mask & MESSAGE_BOX_CANCEL)) {
        GtkWidget *cancel = gtk_button_new_with_label("Cancel");
        g_signal_connect(cancel, "clicked", G_CALLBACK(cancel_cb), window);
        gtk_widget_set_can_default(cancel, TRUE);
        gtk_box_pack_start(GTK_BOX(buttons), cancel, FALSE, FALSE, 0);
        escape_button = cancel;
    }
    dialog_escape_activates(window, escape_button);

    if (button_mask)
        *button_mask = 0;
    gtk_widget_show_all(window);
}
