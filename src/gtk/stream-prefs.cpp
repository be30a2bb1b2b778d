// The TCP Streams preference page: choose one of four colours, edit it, see it on a two-line sample.
#include "stream-prefs.h"

#include "fonts.h"
#include "prefs-dialog.h"
#include "prefs.h"

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace {

pref_color tcp_colors[4];  // client fg, client bg, server fg, server bg
pref_color *curcolor;      // the one the colour selection edits

const char *const set_items[] = {"Client foreground", "Client background", "Server foreground", "Server background"};

void color_copy(pref_color *to, const pref_color *from)
{
    to->pixel = from->pixel;
    to->red = from->red;
    to->green = from->green;
    to->blue = from->blue;
}

void show_color(GtkWidget *colorsel, const pref_color *color)
{
    GdkRGBA rgba = {color->red / 65535.0, color->green / 65535.0, color->blue / 65535.0, 1.0};
    gtk_color_selection_set_current_rgba(GTK_COLOR_SELECTION(colorsel), &rgba);
}

GdkRGBA rgba_of(const pref_color &c)
{
    return {c.red / 65535.0, c.green / 65535.0, c.blue / 65535.0, 1.0};
}

void update_sample(GtkWidget *text)
{
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text));
    GtkTextTagTable *table = gtk_text_buffer_get_tag_table(buffer);
    GtkTextTag *client = gtk_text_tag_table_lookup(table, "client");
    GtkTextTag *server = gtk_text_tag_table_lookup(table, "server");
    GdkRGBA cfg = rgba_of(tcp_colors[0]), cbg = rgba_of(tcp_colors[1]);
    GdkRGBA sfg = rgba_of(tcp_colors[2]), sbg = rgba_of(tcp_colors[3]);
    g_object_set(client, "foreground-rgba", &cfg, "background-rgba", &cbg, nullptr);
    g_object_set(server, "foreground-rgba", &sfg, "background-rgba", &sbg, nullptr);
    gtk_text_buffer_set_text(buffer, "", 0);
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_insert_with_tags(buffer, &end, "Sample client text\n", -1, client, nullptr);
    gtk_text_buffer_insert_with_tags(buffer, &end, "Sample server text\n", -1, server, nullptr);
}

void option_changed_cb(GtkComboBox *combo, gpointer)
{
    int index = gtk_combo_box_get_active(combo);
    if (index >= 0 && index < 4)
        stream_prefs_set_activate_cb(GTK_WIDGET(combo), &tcp_colors[index]);
}

}  // namespace

GtkWidget *stream_prefs_page_new()
{
    color_copy(&tcp_colors[0], &user_prefs.stream_client_fg);
    color_copy(&tcp_colors[1], &user_prefs.stream_client_bg);
    color_copy(&tcp_colors[2], &user_prefs.stream_server_fg);
    color_copy(&tcp_colors[3], &user_prefs.stream_server_bg);
    curcolor = &tcp_colors[0];

    GtkWidget *main_vb = prefs_page_box();
    GtkWidget *grid = prefs_page_table(main_vb);

    gtk_grid_attach(GTK_GRID(grid), prefs_page_label("Set:"), 0, 0, 1, 1);
    GtkWidget *option = gtk_combo_box_text_new();
    for (const char *item : set_items)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(option), item);
    gtk_combo_box_set_active(GTK_COMBO_BOX(option), 0);
    gtk_grid_attach(GTK_GRID(grid), option, 1, 0, 1, 1);

    GtkWidget *text = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(text), FALSE);
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(text), FALSE);
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text));
    // The sample shows the stream's own font, as the stream window does.
    gtk_text_buffer_create_tag(buffer, "client", "font-desc", medium_font, nullptr);
    gtk_text_buffer_create_tag(buffer, "server", "font-desc", medium_font, nullptr);
    gtk_widget_set_size_request(
        text, font_text_width(text, medium_font, "Sample server text"), 2 * font_line_height(text, medium_font));
    gtk_grid_attach(GTK_GRID(grid), text, 2, 0, 1, 2);
    update_sample(text);

    GtkWidget *colorsel = gtk_color_selection_new();
    show_color(colorsel, curcolor);
    g_object_set_data(G_OBJECT(colorsel), "stream_entry", text);
    g_object_set_data(G_OBJECT(option), "stream_colorselection", colorsel);
    g_object_set_data(G_OBJECT(main_vb), "stream_colorselection", colorsel);
    g_signal_connect(colorsel, "color-changed", G_CALLBACK(stream_prefs_color_changed_cb), nullptr);
    gtk_grid_attach(GTK_GRID(grid), colorsel, 0, 2, 3, 1);
    g_signal_connect(option, "changed", G_CALLBACK(option_changed_cb), nullptr);

    gtk_widget_show_all(main_vb);
    return main_vb;
}

void stream_prefs_set_activate_cb(GtkWidget *item, gpointer color)
{
    curcolor = static_cast<pref_color *>(color);
    GtkWidget *colorsel = GTK_WIDGET(g_object_get_data(G_OBJECT(item), "stream_colorselection"));
    // Showing the colour is no change of it: rounding through the selection must not alter it.
    g_signal_handlers_block_by_func(colorsel, reinterpret_cast<gpointer>(stream_prefs_color_changed_cb), nullptr);
    show_color(colorsel, curcolor);
    g_signal_handlers_unblock_by_func(colorsel, reinterpret_cast<gpointer>(stream_prefs_color_changed_cb), nullptr);
}

void stream_prefs_color_changed_cb(GtkWidget *colorsel, gpointer)
{
    GdkRGBA rgba;
    gtk_color_selection_get_current_rgba(GTK_COLOR_SELECTION(colorsel), &rgba);
    curcolor->red = static_cast<uint16_t>(rgba.red * 65535.0);
    curcolor->green = static_cast<uint16_t>(rgba.green * 65535.0);
    curcolor->blue = static_cast<uint16_t>(rgba.blue * 65535.0);
    update_sample(GTK_WIDGET(g_object_get_data(G_OBJECT(colorsel), "stream_entry")));
}

void stream_prefs_ok(GtkWidget *)
{
    color_copy(&user_prefs.stream_client_fg, &tcp_colors[0]);
    color_copy(&user_prefs.stream_client_bg, &tcp_colors[1]);
    color_copy(&user_prefs.stream_server_fg, &tcp_colors[2]);
    color_copy(&user_prefs.stream_server_bg, &tcp_colors[3]);
}

void stream_prefs_save(GtkWidget *page)
{
    stream_prefs_ok(page);
}

void stream_prefs_cancel(GtkWidget *) {}

void stream_prefs_destroy(GtkWidget *) {}

G_GNUC_END_IGNORE_DEPRECATIONS
