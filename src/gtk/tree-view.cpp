// The tree view and the byte view of the main window and of packet windows.
#include "tree-view.h"

#include "fonts.h"
#include "view.h"

field_info *selected_field = nullptr;

void tree_view_build(int height, const preferences *prefs, GtkWidget *pane, GtkWidget **scrolled_window_out,
                     GtkWidget **tree_out, int scrollbar_on_right)
{
    GtkWidget *scrolled_window = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled_window), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    scrolled_window_place_scrollbar(scrolled_window, scrollbar_on_right);
    scrolled_windows_add(scrolled_window);
    gtk_paned_pack1(GTK_PANED(pane), scrolled_window, TRUE, TRUE);
    gtk_widget_set_size_request(scrolled_window, -1, height);
    gtk_widget_show(scrolled_window);

    GtkTreeStore *store = gtk_tree_store_new(TREE_VIEW_COL_COUNT, G_TYPE_STRING, G_TYPE_POINTER);
    GtkWidget *tree = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    g_object_unref(store);
    gtk_widget_set_name(tree, "tree view");
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(tree), FALSE);
    GtkCellRenderer *renderer = gtk_cell_renderer_text_new();
    if (medium_font)
        g_object_set(renderer, "font-desc", medium_font, nullptr);
    GtkTreeViewColumn *column =
        gtk_tree_view_column_new_with_attributes("", renderer, "text", TREE_VIEW_COL_LABEL, nullptr);
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_AUTOSIZE);
    gtk_tree_view_append_column(GTK_TREE_VIEW(tree), column);
    tree_view_set_browse(tree, prefs->gui_protocol_tree_sel_browse);
    tree_view_set_line_style(tree, prefs->gui_protocol_tree_line_style);
    tree_view_set_expander_style(tree, prefs->gui_protocol_tree_expander_style);
    gtk_container_add(GTK_CONTAINER(scrolled_window), tree);

    *scrolled_window_out = scrolled_window;
    *tree_out = tree;
}

void byte_view_build(int height, GtkWidget *pane, GtkWidget **text_out, GtkWidget **scrolled_window_out,
                     int scrollbar_on_right)
{
    GtkWidget *scrolled_window = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled_window), GTK_POLICY_NEVER, GTK_POLICY_ALWAYS);
    gtk_paned_pack2(GTK_PANED(pane), scrolled_window, FALSE, FALSE);
    gtk_widget_set_size_request(scrolled_window, -1, height);
    scrolled_window_place_scrollbar(scrolled_window, scrollbar_on_right);
    scrolled_windows_add(scrolled_window);
    gtk_widget_show(scrolled_window);

    GtkWidget *text = gtk_text_view_new();
    gtk_widget_set_name(text, "byte view");
    gtk_text_view_set_editable(GTK_TEXT_VIEW(text), FALSE);
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(text), FALSE);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(text), GTK_WRAP_NONE);
    gtk_text_view_set_monospace(GTK_TEXT_VIEW(text), TRUE);
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text));
    gtk_text_buffer_create_tag(buffer, "medium", "font-desc", medium_font, nullptr);
    gtk_text_buffer_create_tag(buffer, "bold", "font-desc", bold_font, nullptr);
    gtk_container_add(GTK_CONTAINER(scrolled_window), text);
    gtk_widget_show(text);

    *text_out = text;
    *scrolled_window_out = scrolled_window;
}

void tree_view_clear(GtkWidget *tree)
{
    gtk_tree_store_clear(GTK_TREE_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(tree))));
}

void byte_view_clear(GtkWidget *text)
{
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text)), "", 0);
}

// Rows and the hex dump come with the module that shows a selected frame; until then the views stay empty.
void proto_tree_view_fill(proto_node *, GtkWidget *)
{
}

void byte_view_draw(GtkWidget *, const uint8_t *, uint32_t, int, int, int)
{
}
