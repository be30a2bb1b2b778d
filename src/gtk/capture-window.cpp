// The statistics window of a live capture: the count labels and the Stop button, under a modal grab.
#include <gtk/gtk.h>

#include "capture.h"
#include "gui-text.h"
#include "main-window.h"
#include "ui-calls.h"

namespace {

GtkWidget *capture_window = nullptr;
GtkWidget *label_widgets[CAPTURE_WINDOW_LABELS];

}  // namespace

void capture_window_show(const char *const texts[CAPTURE_WINDOW_LABELS], void *data)
{
    capture_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(capture_window), "Orvandel: Capture / Playback");
    if (main_window_widget)
        gtk_window_set_transient_for(GTK_WINDOW(capture_window), GTK_WINDOW(main_window_widget));

    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 1);
    gtk_box_set_homogeneous(GTK_BOX(box), FALSE);
    gtk_container_set_border_width(GTK_CONTAINER(box), 5);
    gtk_container_add(GTK_CONTAINER(capture_window), box);
    for (int i = 0; i < CAPTURE_WINDOW_LABELS; i++) {
        label_widgets[i] = gtk_label_new(gui_text(texts[i]).c_str());
        gtk_box_pack_start(GTK_BOX(box), label_widgets[i], FALSE, FALSE, 3);
    }

    GtkWidget *stop = gtk_button_new_with_label("Stop");
    gtk_box_pack_end(GTK_BOX(box), stop, FALSE, FALSE, 3);
    gtk_widget_set_can_default(stop, TRUE);
    gtk_widget_grab_default(stop);
    g_signal_connect(stop, "clicked", G_CALLBACK(capture_stop_cb), data);
    g_signal_connect(capture_window, "delete-event", G_CALLBACK(capture_delete_cb), data);

    gtk_widget_show_all(capture_window);
    gtk_grab_add(capture_window);
}

void capture_window_set_labels(const char *const texts[CAPTURE_WINDOW_LABELS])
{
    if (!capture_window)
        return;
    for (int i = 0; i < CAPTURE_WINDOW_LABELS; i++)
        gtk_label_set_text(GTK_LABEL(label_widgets[i]), gui_text(texts[i]).c_str());
}

void capture_window_destroy(void)
{
    if (!capture_window)
        return;
    gtk_grab_remove(capture_window);
    gtk_widget_destroy(capture_window);
    capture_window = nullptr;
}
