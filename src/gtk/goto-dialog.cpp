// The Go To Frame dialog: a frame number read from an entry, handed to file_goto_frame.
#include "goto-dialog.h"

#include <cerrno>
#include <cstdlib>

#include "dialog-utils.h"
#include "file-ops.h"
#include "file.h"
#include "ui-calls.h"

namespace {

const char entry_key[] = "goto_fnumber_te";

// The entry as an unsigned decimal number: leading blanks allowed, nothing after the digits.
bool read_frame_number(const char *text, uint32_t *number)
{
    // strtoul would take a sign, and its range is wider than a frame number's.
    const char *p = text;
    while (g_ascii_isspace(*p))
        p++;
    if (!g_ascii_isdigit(*p))
        return false;
    char *end = nullptr;
    errno = 0;
    unsigned long long value = strtoull(p, &end, 10);
    if (end == p || *end != '\0' || errno == ERANGE || value > UINT32_MAX)
        return false;
    *number = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

void goto_frame_menu_cb(GtkWidget *, gpointer, guint)
{
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Orvandel: Go To Frame");

    GtkWidget *main_vb = gtk_box_new(GTK_ORIENTATION_VERTICAL, 3);
    gtk_container_set_border_width(GTK_CONTAINER(main_vb), 5);
    gtk_container_add(GTK_CONTAINER(window), main_vb);

    GtkWidget *number_hb = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 3);
    gtk_box_pack_start(GTK_BOX(main_vb), number_hb, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(number_hb), gtk_label_new("Frame number:"), FALSE, FALSE, 0);
    GtkWidget *entry = gtk_entry_new();
    gtk_box_pack_start(GTK_BOX(number_hb), entry, FALSE, FALSE, 0);
    g_object_set_data(G_OBJECT(window), entry_key, entry);

    GtkWidget *bbox = dialog_end_button_box(main_vb);
    GtkWidget *ok = dialog_add_button(bbox, "OK", G_CALLBACK(goto_frame_ok_cb), window);
    GtkWidget *cancel = dialog_add_button(bbox, "Cancel", G_CALLBACK(goto_frame_cancel_cb), window);
    gtk_widget_grab_default(ok);

    dialog_enter_activates(entry, ok);
    dialog_escape_activates(window, cancel);
    gtk_widget_grab_focus(entry);
    gtk_widget_show_all(window);
}

void goto_frame_ok_cb(GtkWidget *, gpointer window)
{
    auto *entry = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(window), entry_key));
    uint32_t number = 0;
    if (!read_frame_number(gtk_entry_get_text(GTK_ENTRY(entry)), &number)) {
        message_box(MESSAGE_BOX_WARNING, nullptr, "The frame number you entered isn't a valid number.");
        return;
    }
    switch (file_goto_frame(&cf, number)) {
    case FILE_GOTO_SELECTED:
        gtk_widget_destroy(GTK_WIDGET(window));
        break;
    case FILE_GOTO_NO_FRAME:
        message_box(MESSAGE_BOX_WARNING, nullptr, "There is no frame with that frame number.");
        break;
    case FILE_GOTO_NOT_DISPLAYED:
        message_box(MESSAGE_BOX_WARNING, nullptr, "The frame with that frame number is not currently being displayed.");
        break;
    }
}

void goto_frame_cancel_cb(GtkWidget *, gpointer window)
{
    gtk_grab_remove(GTK_WIDGET(window));
    gtk_widget_destroy(GTK_WIDGET(window));
}
