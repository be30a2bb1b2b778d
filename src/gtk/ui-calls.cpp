// The UI calls of capture and file handling, on the main window's widgets.
#include "ui-calls.h"

#include <gtk/gtk.h>

#include "gui-text.h"
#include "main-window.h"
#include "tree-view.h"

namespace {

guint context_id(status_context context)
{
    return context == STATUS_CONTEXT_MAIN ? status_bar_main_context : status_bar_file_context;
}

}  // namespace

void main_tree_view_clear(void)
{
    if (proto_tree_widget)
        tree_view_clear(proto_tree_widget);
}

void main_tree_view_fill(proto_node *tree)
{
    if (proto_tree_widget)
        proto_tree_view_fill(tree, proto_tree_widget);
}

void main_byte_view_clear(void)
{
    if (byte_view_widget)
        byte_view_clear(byte_view_widget);
}

void main_byte_view_draw(const uint8_t *bytes, uint32_t length, int highlight_start, int highlight_length, int encoding)
{
    if (byte_view_widget)
        byte_view_draw(byte_view_widget, bytes, length, highlight_start, highlight_length, encoding);
}

void status_bar_push(status_context context, const char *text)
{
    if (status_bar_widget)
        gtk_statusbar_push(GTK_STATUSBAR(status_bar_widget), context_id(context), gui_text(text).c_str());
}

void status_bar_pop(status_context context)
{
    if (status_bar_widget)
        gtk_statusbar_pop(GTK_STATUSBAR(status_bar_widget), context_id(context));
}

void progress_bar_set_fraction(double fraction)
{
    if (progress_bar_widget)
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress_bar_widget), CLAMP(fraction, 0.0, 1.0));
}

void ui_run_pending_events(void)
{
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}
