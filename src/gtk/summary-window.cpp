// The summary window: three framed groups of lines formatted from a capture_summary, and Close.
#include "summary-window.h"

#include "dialog-utils.h"
#include "gui-text.h"

namespace {

GtkWidget *add_frame(GtkWidget *main_vb, const char *title)
{
    GtkWidget *frame = gtk_frame_new(title);
    gtk_box_pack_start(GTK_BOX(main_vb), frame, TRUE, TRUE, 0);
    GtkWidget *vb = gtk_box_new(GTK_ORIENTATION_VERTICAL, 3);
    gtk_container_add(GTK_CONTAINER(frame), vb);
    return vb;
}

void close_cb(GtkWidget *, gpointer window)
{
    gtk_widget_destroy(GTK_WIDGET(window));
}

}  // namespace

void summary_window_add_line(const char *text, GtkWidget *box)
{
    GtkWidget *label = gtk_label_new(gui_text(text).c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_yalign(GTK_LABEL(label), 0.5f);
    gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
    gtk_widget_show(label);
}

GtkWidget *summary_window_new(const capture_summary *s)
{
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Orvandel: Summary");
    GtkWidget *main_vb = gtk_box_new(GTK_ORIENTATION_VERTICAL, 3);
    gtk_box_set_homogeneous(GTK_BOX(main_vb), FALSE);
    gtk_container_set_border_width(GTK_CONTAINER(main_vb), 5);
    gtk_container_add(GTK_CONTAINER(window), main_vb);

    for (const summary_group &group : summary_lines(s)) {
        GtkWidget *box = add_frame(main_vb, group.title);
        for (const std::string &line : group.lines)
            summary_window_add_line(line.c_str(), box);
    }

    GtkWidget *close = gtk_button_new_with_label("Close");
    g_signal_connect(close, "clicked", G_CALLBACK(close_cb), window);
    gtk_box_pack_start(GTK_BOX(main_vb), close, FALSE, FALSE, 0);
    gtk_widget_set_can_default(close, TRUE);
    gtk_widget_grab_default(close);
    dialog_escape_activates(window, close);

    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_MOUSE);
    gtk_widget_show_all(window);
    return window;
}

void summary_menu_cb(GtkWidget *, gpointer, guint)
{
    capture_summary summary;
    summary_collect(&summary);
    summary_window_new(&summary);
}
