// The summary window: three framed groups of lines formatted from a capture_summary, and Close.
#include "summary-window.h"

#include <cinttypes>

#include "dialog-utils.h"
#include "gui-text.h"
#include "kelvane.h"
#include "attributes.h"

namespace {

// Every line is cut to what a buffer of 1,024 bytes holds.
void add_line(GtkWidget *box, const char *format, ...) ORV_PRINTF(2, 3);
void add_line(GtkWidget *box, const char *format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    g_vsnprintf(line, sizeof line, format, args);
    va_end(args);
    summary_window_add_line(line, box);
}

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

} // namespace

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
    double span = s->stop_time - s->start_time;

    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Orvandel: Summary");
    GtkWidget *main_vb = gtk_box_new(GTK_ORIENTATION_VERTICAL, 3);
    gtk_box_set_homogeneous(GTK_BOX(main_vb), FALSE);
    gtk_container_set_border_width(GTK_CONTAINER(main_vb), 5);
    gtk_container_add(GTK_CONTAINER(window), main_vb);

    GtkWidget *file_box = add_frame(main_vb, "File");
    add_line(file_box, "Name: %s", s->file_name ? s->file_name : "");
    add_line(file_box, "Length: %" PRId64, s->file_size);
    const char *format_name = kvn_file_type_name(s->file_type);
    add_line(file_box, "Format: %s", format_name ? format_name : "");
    add_line(file_box, "Snapshot length: %u", s->snapshot_length);

    GtkWidget *data_box = add_frame(main_vb, "Data");
    add_line(data_box, "Elapsed time: %.3f seconds", s->elapsed_time);
    add_line(data_box, "Between first and last packet: %.3f seconds", span);
    add_line(data_box, "Packet count: %u", s->packet_count);
    add_line(data_box, "Filtered packet count: %u", s->displayed_count);
    if (span > 0)
        add_line(data_box, "Avg. packets/sec: %.3f", s->packet_count / span);
    add_line(data_box, "Dropped packets: %u", s->drops);
    add_line(data_box, "Bytes of traffic: %" PRIu64, s->total_bytes);
    if (span > 0)
        add_line(data_box, "Avg. bytes/sec: %.3f", static_cast<double>(s->total_bytes) / span);

    GtkWidget *capture_box = add_frame(main_vb, "Capture");
    if (s->interface)
        add_line(capture_box, "Interface: %s", s->interface);
    else
        add_line(capture_box, "Interface: unknown");
    if (s->display_filter)
        add_line(capture_box, "Display filter: %s", s->display_filter);
    else
        add_line(capture_box, "Display filter: none");
    if (s->capture_filter && s->capture_filter[0])
        add_line(capture_box, "Capture filter: %s", s->capture_filter);
    else
        add_line(capture_box, "Capture filter: none");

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
