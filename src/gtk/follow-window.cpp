// The Follow TCP Stream command and its window: the connection's data in the stream colours, as ASCII, EBCDIC or a hex dump.
#include "follow-window.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "dialog-utils.h"
#include "file-ops.h"
#include "file.h"
#include "follow.h"
#include "fonts.h"
#include "gui-text.h"
#include "main.h"
#include "menus.h"
#include "orv-assert.h"
#include "prefs.h"
#include "print-dialog.h"
#include "print.h"
#include "ui-calls.h"
#include "util.h"
#include "view.h"

namespace {

GdkRGBA rgba_of(const pref_color &c)
{
    return GdkRGBA{c.red / 65535.0, c.green / 65535.0, c.blue / 65535.0, 1.0};
}

// The window's sink: appends the piece in the side's colours.
void follow_window_insert_chunk(const char *bytes, size_t count, int is_server, void *datum)
{
    GtkTextBuffer *buffer = static_cast<GtkTextBuffer *>(datum);
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    std::string text = gui_text(bytes, count);
    gtk_text_buffer_insert_with_tags_by_name(
        buffer, &end, text.c_str(), static_cast<gint>(text.size()), is_server ? "server" : "client", nullptr);
}

// The printing sink: the piece unchanged, and the error of the first write that failed.
struct print_sink {
    FILE *out;
    int err;
};

void follow_print_chunk(const char *bytes, size_t count, int, void *datum)
{
    auto *sink = static_cast<print_sink *>(datum);
    if (fwrite(bytes, 1, count, sink->out) != count && sink->err == 0)
        sink->err = errno ? errno : EIO;
}

GtkWidget *window_data(GtkWidget *w, const char *key)
{
    return static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(w), key));
}

int active(GtkWidget *button)
{
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button));
}

void follow_window_mode_toggled_cb(GtkWidget *, gpointer data)
{
    GtkWidget *window = GTK_WIDGET(data);
    GtkWidget *b_ebcdic = window_data(window, "follow_ebcdic_key");
    GtkWidget *b_hexdump = window_data(window, "follow_hexdump_key");
    GtkWidget *text = window_data(window, "follow_text_key");
    const char *filename = static_cast<const char *>(g_object_get_data(G_OBJECT(window), "follow_filename_key"));
    ORV_ASSERT(b_ebcdic);
    ORV_ASSERT(b_hexdump);
    ORV_ASSERT(text);
    ORV_ASSERT(filename);
    int mode = active(b_ebcdic) ? FOLLOW_MODE_EBCDIC : active(b_hexdump) ? FOLLOW_MODE_HEXDUMP : FOLLOW_MODE_ASCII;
    follow_window_fill(text, filename, mode);
}

void follow_window_print_cb(GtkWidget *, gpointer data)
{
    GtkWidget *window = GTK_WIDGET(data);
    int to_file;
    const char *destination;
    if (!print_prefs_destination(&to_file, &destination)) {
        message_box(
            MESSAGE_BOX_WARNING, nullptr, "Couldn't figure out where to send the print job. Check your preferences.");
        return;
    }
    errno = 0;
    FILE *out = print_open(to_file, destination);
    if (out == nullptr) {
        print_failure_message_box(to_file, destination, errno);
        return;
    }
    GtkWidget *b_ascii = window_data(window, "follow_ascii_key");
    GtkWidget *b_ebcdic = window_data(window, "follow_ebcdic_key");
    GtkWidget *b_hexdump = window_data(window, "follow_hexdump_key");
    ORV_ASSERT(b_ascii);
    ORV_ASSERT(b_ebcdic);
    ORV_ASSERT(b_hexdump);
    int mode = active(b_hexdump) ? FOLLOW_MODE_HEXDUMP : active(b_ebcdic) ? FOLLOW_MODE_EBCDIC : FOLLOW_MODE_ASCII;
    const char *filename = static_cast<const char *>(g_object_get_data(G_OBJECT(window), "follow_filename_key"));
    if (filename == nullptr) {
        message_box(MESSAGE_BOX_WARNING, nullptr, "Could not find data to print.");
        print_close(to_file, out);
        return;
    }
    // A stream is always printed as plain text.
    print_sink sink = {out, 0};
    print_begin(out, PRINT_FORMAT_TEXT);
    follow_file_read(filename, mode, follow_print_chunk, &sink);
    print_end(out, PRINT_FORMAT_TEXT);
    errno = 0;
    int closed = print_close(to_file, out);
    if (!closed || sink.err != 0)
        print_failure_message_box(to_file, destination, sink.err != 0 ? sink.err : errno);
}

void follow_window_destroy_cb(GtkWidget *window, gpointer data)
{
    char *filename = static_cast<char *>(g_object_get_data(G_OBJECT(window), "follow_filename_key"));
    if (filename) {
        unlink(filename);
        g_object_set_data(G_OBJECT(window), "follow_filename_key", nullptr);
        g_free(filename);
    }
    scrolled_windows_remove(GTK_WIDGET(data));
}

void close_clicked_cb(GtkWidget *, gpointer data)
{
    gtk_widget_destroy(GTK_WIDGET(data));
}

GtkWidget *follow_window_new(char *filename)
{
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    window_stands_alone(window);
    gtk_widget_set_name(window, "TCP stream window");
    gtk_window_set_title(GTK_WINDOW(window),
                         follow_incomplete ? "Contents of TCP stream (incomplete)" : "Contents of TCP stream");
    gtk_widget_set_size_request(window, 750, 550);
    gtk_container_set_border_width(GTK_CONTAINER(window), 2);

    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(window), box);

    GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    // Lines are not wrapped: Pango marks a break inside a run of letters with a hyphen, which the
    // stream does not hold. Long lines scroll sideways instead.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC, GTK_POLICY_ALWAYS);
    scrolled_window_place_scrollbar(scrolled, user_prefs.gui_scrollbar_on_right);
    scrolled_windows_add(scrolled);
    gtk_box_pack_start(GTK_BOX(box), scrolled, TRUE, TRUE, 0);

    GtkWidget *text = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(text), FALSE);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(text), GTK_WRAP_NONE);
    gtk_container_add(GTK_CONTAINER(scrolled), text);
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text));
    GdkRGBA client_fg = rgba_of(user_prefs.stream_client_fg), client_bg = rgba_of(user_prefs.stream_client_bg);
    GdkRGBA server_fg = rgba_of(user_prefs.stream_server_fg), server_bg = rgba_of(user_prefs.stream_server_bg);
    gtk_text_buffer_create_tag(buffer,
                               "client",
                               "font-desc",
                               medium_font,
                               "foreground-rgba",
                               &client_fg,
                               "background-rgba",
                               &client_bg,
                               nullptr);
    gtk_text_buffer_create_tag(buffer,
                               "server",
                               "font-desc",
                               medium_font,
                               "foreground-rgba",
                               &server_fg,
                               "background-rgba",
                               &server_bg,
                               nullptr);

    GtkWidget *buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 1);
    gtk_box_pack_end(GTK_BOX(box), buttons, FALSE, FALSE, 0);
    GtkWidget *b_ascii = gtk_radio_button_new_with_label(nullptr, "ASCII");
    GtkWidget *b_ebcdic = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(b_ascii), "EBCDIC");
    GtkWidget *b_hexdump = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(b_ascii), "Hex. Dump");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b_ascii), TRUE);
    for (GtkWidget *b : {b_ascii, b_ebcdic, b_hexdump}) {
        gtk_box_pack_start(GTK_BOX(buttons), b, FALSE, FALSE, 0);
        g_signal_connect(b, "toggled", G_CALLBACK(follow_window_mode_toggled_cb), window);
    }
    GtkWidget *close = gtk_button_new_with_label("Close");
    gtk_box_pack_end(GTK_BOX(buttons), close, FALSE, FALSE, 0);
    g_signal_connect(close, "clicked", G_CALLBACK(close_clicked_cb), window);
    GtkWidget *print = gtk_button_new_with_label("Print");
    gtk_box_pack_end(GTK_BOX(buttons), print, FALSE, FALSE, 0);
    g_signal_connect(print, "clicked", G_CALLBACK(follow_window_print_cb), window);

    g_object_set_data(G_OBJECT(window), "follow_ascii_key", b_ascii);
    g_object_set_data(G_OBJECT(window), "follow_ebcdic_key", b_ebcdic);
    g_object_set_data(G_OBJECT(window), "follow_hexdump_key", b_hexdump);
    g_object_set_data(G_OBJECT(window), "follow_text_key", text);
    g_object_set_data(G_OBJECT(window), "follow_filename_key", filename);
    g_signal_connect(window, "destroy", G_CALLBACK(follow_window_destroy_cb), scrolled);
    return window;
}

}  // namespace

void follow_window_fill(GtkWidget *text, const char *filename, int mode)
{
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text));
    gtk_text_buffer_set_text(buffer, "", 0);
    follow_file_read(filename, mode, follow_window_insert_chunk, buffer);
}

namespace {

// The decode state describes the frame decoded last, which after a print or a re-filter need not
// be the selected one: decode the selected frame again. FALSE when there is none to decode.
bool decode_selected_frame()
{
    int err;
    // While a file is read its reader owns the stream a re-read would move.
    if (cf.reader || !cf.current_frame || !cf.frame_selected || !file_reread_frame(&cf, cf.current_frame, &err))
        return false;
    packet_decode_frame(cf.packet_bytes, cf.current_frame, nullptr);
    return true;
}

}  // namespace

void follow_tcp_stream_menu_cb(GtkWidget *item, gpointer, guint)
{
    if (!decode_selected_frame() || dstate.ip_protocol != 6) {
        message_box(
            MESSAGE_BOX_WARNING, nullptr, "Error following stream.  Please make\nsure you have a TCP packet selected.");
        return;
    }
    char name[129] = "";
    int fd = util_make_temp_file(name, sizeof name, "follow");
    if (fd < 0) {
        message_box(MESSAGE_BOX_WARNING, nullptr, "Could not create temporary file %s: %s", name, g_strerror(errno));
        return;
    }
    FILE *stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        int err = errno;
        message_box(MESSAGE_BOX_WARNING, nullptr, "Could not create temporary file %s: %s", name, g_strerror(err));
        close(fd);
        unlink(name);
        return;
    }
    follow_reset();
    char *filter = follow_filter_text(&dstate);
    if (filter == nullptr) {
        // TCP over something other than IPv4: nothing to follow.
        message_box(
            MESSAGE_BOX_WARNING, nullptr, "Error following stream.  Please make\nsure you have a TCP packet selected.");
        fclose(stream);
        unlink(name);
        return;
    }
    follow_begin(stream);
    GtkWidget *entry = item ? window_data(item, "display_filter_entry") : nullptr;
    if (entry == nullptr) {
        // The popups' items carry no entry; the bar's does.
        if (GtkWidget *bar_item = menus_bar_item("/Tools/Follow TCP Stream"))
            entry = window_data(bar_item, "display_filter_entry");
    }
    if (entry)
        gtk_entry_set_text(GTK_ENTRY(entry), filter);
    file_set_display_filter(&cf, filter);
    // The last buffered records reach the file only now.
    if (fclose(stream) != 0 && follow_write_error == 0)
        follow_write_error = errno ? errno : EIO;
    follow_end();
    if (follow_write_error != 0) {
        follow_incomplete = TRUE;
        file_error_message_box(file_write_error_text(follow_write_error), name);
    }

    GtkWidget *window = follow_window_new(g_strdup(name));
    follow_window_fill(window_data(window, "follow_text_key"), name, FOLLOW_MODE_ASCII);
    gui_destroy_at_exit(window);
    gtk_widget_show_all(window);
}
