// The preferences dialog: builds its pages into a notebook and fans OK, Save and Cancel out to them.
#include "prefs-dialog.h"

#include <cstring>

#include "column-prefs.h"
#include "dialog-utils.h"
#include "gui-prefs.h"
#include "menus.h"
#include "prefs.h"
#include "printer-prefs.h"
#include "stream-prefs.h"
#include "ui-calls.h"

namespace {

GtkWidget *prefs_w;  // the one dialog, null while none is open

struct prefs_page {
    const char *tab_label;
    const char *key;
    GtkWidget *(*page_new)();
    void (*ok)(GtkWidget *);
    void (*save)(GtkWidget *);
    void (*cancel)(GtkWidget *);
    void (*destroy)(GtkWidget *);
};

const prefs_page pages[] = {
    {"Printing",
     "printer_options_page",
     printer_prefs_page_new,
     printer_prefs_ok,
     printer_prefs_save,
     printer_prefs_cancel,
     printer_prefs_destroy},
    {"Columns",
     "column_options_page",
     column_prefs_page_new,
     column_prefs_ok,
     column_prefs_save,
     column_prefs_cancel,
     column_prefs_destroy},
    {"TCP Streams",
     "tcp_stream_options_page",
     stream_prefs_page_new,
     stream_prefs_ok,
     stream_prefs_save,
     stream_prefs_cancel,
     stream_prefs_destroy},
    {"GUI", "gui_options_page", gui_prefs_page_new, gui_prefs_ok, gui_prefs_save, gui_prefs_cancel, gui_prefs_destroy},
};

GtkWidget *page_of(gpointer window, const prefs_page &page)
{
    return GTK_WIDGET(g_object_get_data(G_OBJECT(window), page.key));
}

}  // namespace

void preferences_menu_cb(GtkWidget *, gpointer, guint)
{
    if (prefs_w) {
        window_raise(prefs_w);
        return;
    }
    GtkWidget *window = prefs_w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Orvandel: Preferences");
    g_signal_connect(window, "delete-event", G_CALLBACK(prefs_dialog_delete_cb), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(prefs_dialog_destroy_cb), nullptr);

    GtkWidget *main_vb = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    gtk_container_set_border_width(GTK_CONTAINER(main_vb), 5);
    gtk_container_add(GTK_CONTAINER(window), main_vb);
    GtkWidget *notebook = gtk_notebook_new();
    gtk_box_pack_start(GTK_BOX(main_vb), notebook, TRUE, TRUE, 0);
    for (const prefs_page &page : pages) {
        GtkWidget *widget = page.page_new();
        g_object_set_data(G_OBJECT(window), page.key, widget);
        gtk_notebook_append_page(GTK_NOTEBOOK(notebook), widget, gtk_label_new(page.tab_label));
    }

    GtkWidget *bbox = dialog_end_button_box(main_vb);
    GtkWidget *ok = dialog_add_button(bbox, "OK", G_CALLBACK(prefs_dialog_ok_cb), window);
    dialog_add_button(bbox, "Save", G_CALLBACK(prefs_dialog_save_cb), window);
    GtkWidget *cancel = dialog_add_button(bbox, "Cancel", G_CALLBACK(prefs_dialog_cancel_cb), window);
    gtk_widget_grab_default(ok);
    dialog_escape_activates(window, cancel);
    gtk_widget_show_all(window);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook), 0);
}

void prefs_dialog_ok_cb(GtkWidget *, gpointer window)
{
    for (const prefs_page &page : pages)
        page.ok(page_of(window, page));
    gtk_widget_destroy(GTK_WIDGET(window));
}

void prefs_dialog_save_cb(GtkWidget *, gpointer window)
{
    for (const prefs_page &page : pages)
        page.save(page_of(window, page));
    char *pf_path = nullptr;
    int err = prefs_write(&pf_path);
    if (err != 0)
        message_box(MESSAGE_BOX_WARNING,
                    nullptr,
                    "Can't open preferences file\n\"%s\": %s.",
                    pf_path ? pf_path : "",
                    g_strerror(err));
}

void prefs_dialog_cancel_cb(GtkWidget *, gpointer window)
{
    for (const prefs_page &page : pages)
        page.cancel(page_of(window, page));
    gtk_widget_destroy(GTK_WIDGET(window));
}

gboolean prefs_dialog_delete_cb(GtkWidget *window, GdkEvent *, gpointer)
{
    for (const prefs_page &page : pages)
        page.destroy(page_of(window, page));
    return FALSE;
}

void prefs_dialog_destroy_cb(GtkWidget *, gpointer)
{
    prefs_w = nullptr;
}

GtkWidget *prefs_page_box()
{
    GtkWidget *page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    gtk_container_set_border_width(GTK_CONTAINER(page), 5);
    return page;
}

GtkWidget *prefs_page_table(GtkWidget *page)
{
    GtkWidget *table = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(table), 10);
    gtk_grid_set_column_spacing(GTK_GRID(table), 15);
    gtk_box_pack_start(GTK_BOX(page), table, FALSE, FALSE, 0);
    return table;
}

GtkWidget *prefs_page_label(const char *text)
{
    GtkWidget *label = gtk_label_new(text);
    gtk_widget_set_halign(label, GTK_ALIGN_END);
    return label;
}
