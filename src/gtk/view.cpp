// View settings over every open view, and the About command.
#include "view.h"

#include <algorithm>
#include <cstdarg>
#include <vector>

#include "file.h"
#include "main-window.h"
#include "main.h"
#include "menus.h"
#include "orv-assert.h"
#include "packet-win.h"
#include "resolv.h"
#include "tree-view.h"
#include "ui-calls.h"

namespace {

std::vector<GtkWidget *> scrolled_windows;

void scrolled_window_destroyed_cb(GtkWidget *scrolled_window, gpointer)
{
    scrolled_windows_remove(scrolled_window);
}

GtkTreeSelection *selection_of(GtkWidget *tree)
{
    return gtk_tree_view_get_selection(GTK_TREE_VIEW(tree));
}

std::string printed(const char *format, ...) G_GNUC_PRINTF(1, 2);
std::string printed(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    char *text = g_strdup_vprintf(format, args);
    va_end(args);
    std::string result = text;
    g_free(text);
    return result;
}

// A value in hex as wide as its type: "0x%02x" for 8 bits up to "0x%08x" for 32.
std::string hex_comparison(const char *abbrev, int type, uint32_t value)
{
    int bits = proto_type_bits(type);
    if (bits < 32)
        value &= (1u << bits) - 1;
    return printed("%s == 0x%0*x", abbrev, bits / 4, value);
}

// The bytes of the frame the selected field came from: a packet window's own copy when it is
// that window's field, else the main window's frame.
bool selected_field_frame(const uint8_t **bytes, uint32_t *length)
{
    for (packet_window *record : packet_windows) {
        if (record->selected == selected_field) {
            *bytes = record->bytes;
            *length = record->captured_length;
            return true;
        }
    }
    if (!cf.current_frame)
        return false;
    *bytes = cf.packet_bytes;
    *length = std::min<uint32_t>(cf.current_frame->captured_length, sizeof cf.packet_bytes);
    return true;
}

GtkWidget *display_filter_entry_of(GtkWidget *item)
{
    auto *entry = item ? static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(item), "display_filter_entry")) : nullptr;
    if (entry == nullptr) {
        // The popups' items carry no entry; the bar's does.
        if (GtkWidget *bar_item = menus_bar_item("/Display/Match Selected"))
            entry = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(bar_item), "display_filter_entry"));
    }
    return entry;
}

bool is_cursor_key(guint keyval)
{
    switch (keyval) {
    case GDK_KEY_Up:
    case GDK_KEY_Down:
    case GDK_KEY_Page_Up:
    case GDK_KEY_Page_Down:
    case GDK_KEY_Home:
    case GDK_KEY_End:
    case GDK_KEY_KP_Up:
    case GDK_KEY_KP_Down:
    case GDK_KEY_KP_Page_Up:
    case GDK_KEY_KP_Page_Down:
    case GDK_KEY_KP_Home:
    case GDK_KEY_KP_End:
        return true;
    default:
        return false;
    }
}

// "Browses": the cursor keys move the bar without selecting; a click or the space bar selects.
gboolean refuse_cursor_moves_cb(GtkTreeSelection *, GtkTreeModel *, GtkTreePath *, gboolean, gpointer)
{
    GdkEvent *event = gtk_get_current_event();
    if (!event)
        return TRUE;
    guint keyval = 0;
    bool cursor_move = event->type == GDK_KEY_PRESS && gdk_event_get_keyval(event, &keyval) && is_cursor_key(keyval);
    gdk_event_free(event);
    return !cursor_move;
}

// TRUE browses (single selection, the bar moving freely), FALSE selects (the selection follows the bar).
void set_selection_behaviour(GtkWidget *tree, int browse)
{
    GtkTreeSelection *selection = selection_of(tree);
    gtk_tree_selection_set_mode(selection, browse ? GTK_SELECTION_SINGLE : GTK_SELECTION_BROWSE);
    gtk_tree_selection_set_select_function(selection, browse ? refuse_cursor_moves_cb : nullptr, nullptr, nullptr);
}

}  // namespace

void scrolled_window_place_scrollbar(GtkWidget *scrolled_window, int on_right)
{
    // An overlay scrollbar floats over the content, on no side of it.
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scrolled_window), FALSE);
    gtk_scrolled_window_set_placement(GTK_SCROLLED_WINDOW(scrolled_window),
                                      on_right ? GTK_CORNER_TOP_LEFT : GTK_CORNER_TOP_RIGHT);
}

void scrolled_windows_add(GtkWidget *scrolled_window)
{
    scrolled_windows.push_back(scrolled_window);
    g_signal_connect(scrolled_window, "destroy", G_CALLBACK(scrolled_window_destroyed_cb), nullptr);
}

void scrolled_windows_remove(GtkWidget *scrolled_window)
{
    scrolled_windows.erase(std::remove(scrolled_windows.begin(), scrolled_windows.end(), scrolled_window),
                           scrolled_windows.end());
}

void scrolled_windows_place_all(int on_right)
{
    for (GtkWidget *scrolled_window : scrolled_windows)
        scrolled_window_place_scrollbar(scrolled_window, on_right);
}

void packet_list_set_browse(int browse)
{
    bool field_selected = selected_field != nullptr;
    if (pkt_list_widget)
        set_selection_behaviour(pkt_list_widget, browse);
    // A new mode makes GTK select the list's anchor row again, so the packet is unselected after it.
    if (field_selected) {
        if (pkt_list_widget)
            gtk_tree_selection_unselect_all(selection_of(pkt_list_widget));
        file_unselect(&cf);
    }
}

void tree_view_set_browse(GtkWidget *tree, int browse)
{
    set_selection_behaviour(tree, browse);
}

void tree_views_set_browse_all(int browse)
{
    if (proto_tree_widget)
        tree_view_set_browse(proto_tree_widget, browse);
    packet_windows_set_browse(browse);
}

void tree_view_set_line_style(GtkWidget *tree, int style)
{
    ORV_ASSERT_TEXT(style >= 0 && style <= 3, "style >= GTK_CTREE_LINES_NONE && style <= GTK_CTREE_LINES_TABBED");
    gtk_tree_view_set_enable_tree_lines(GTK_TREE_VIEW(tree), style != 0);
}

void tree_views_set_line_style_all(int style)
{
    if (proto_tree_widget)
        tree_view_set_line_style(proto_tree_widget, style);
    packet_windows_set_line_style(style);
}

void tree_view_set_expander_style(GtkWidget *tree, int style)
{
    ORV_ASSERT_TEXT(style >= 0 && style <= 3,
                    "style >= GTK_CTREE_EXPANDER_NONE && style <= GTK_CTREE_EXPANDER_CIRCULAR");
    gtk_tree_view_set_show_expanders(GTK_TREE_VIEW(tree), style != 0);
}

void tree_views_set_expander_style_all(int style)
{
    if (proto_tree_widget)
        tree_view_set_expander_style(proto_tree_widget, style);
    packet_windows_set_expander_style(style);
}

void about_menu_cb(GtkWidget *, gpointer, guint)
{
    message_box(MESSAGE_BOX_INFO,
                nullptr,
                "Orvandel - Network Protocol Analyzer\n"
                "Version %s\n"
                "Compiled with %s\n"
                "\n"
                "Check the man page for complete documentation and\n"
                "for the list of contributors.\n"
                "\n"
                "See README.md in the source tree for more information.",
                ORVANDEL_VERSION,
                compile_info_text);
}

std::string match_selected_filter_text(const field_info *finfo, const uint8_t *bytes, uint32_t length)
{
    const hfinfo *hfinfo = finfo->hfinfo;
    ORV_ASSERT(hfinfo);
    const char *abbrev = hfinfo->abbrev;
    const field_value &value = finfo->value;
    switch (hfinfo->type) {
    case FT_BOOLEAN:
        return printed("%s%s", value.uinteger ? "" : "!", abbrev);
    case FT_UINT8:
    case FT_UINT16:
    case FT_UINT24:
    case FT_UINT32:
        if (hfinfo->display < 0 || hfinfo->display > 4)
            ORV_NOT_REACHED();
        if (hfinfo->display == DISPLAY_HEX)
            return hex_comparison(abbrev, hfinfo->type, value.uinteger);
        return printed("%s == %u", abbrev, value.uinteger);
    case FT_INT8:
    case FT_INT16:
    case FT_INT24:
    case FT_INT32:
        if (hfinfo->display < 0 || hfinfo->display > 4)
            ORV_NOT_REACHED();
        // A signed field shown in hex is matched by its bits, as wide as its type.
        if (hfinfo->display == DISPLAY_HEX)
            return hex_comparison(abbrev, hfinfo->type, static_cast<uint32_t>(value.sinteger));
        return printed("%s == %d", abbrev, value.sinteger);
    case FT_DOUBLE:
        return printed("%s == %f", abbrev, value.floating);
    case FT_ETHER:
        return printed("%s == %s", abbrev, packet_ether_text(value.ether));
    case FT_IPv4:
        return printed("%s == %s", abbrev, ipv4_addr_text(&value.ipv4));
    case FT_IPv6:
        return printed("%s == %s", abbrev, packet_ipv6_text(value.ipv6));
    case FT_IPXNET:
        return printed("%s == 0x%08x", abbrev, value.uinteger);
    default:
        break;
    }
    // Only bytes the frame really holds go into the comparison.
    if (finfo->start < 0 || finfo->length < 0 || static_cast<uint32_t>(finfo->start) > length ||
        static_cast<uint32_t>(finfo->length) > length - static_cast<uint32_t>(finfo->start))
        return "";
    std::string text = printed("frame[%d] == ", finfo->start);
    if (finfo->length == 1)
        return text + printed("0x%02x", bytes[finfo->start]);
    for (int i = 0; i < finfo->length; i++)
        text += printed(i == 0 ? "%02x" : ":%02x", bytes[finfo->start + i]);
    return text;
}

void match_selected_menu_cb(GtkWidget *item, gpointer, guint)
{
    const uint8_t *bytes = nullptr;
    uint32_t length = 0;
    std::string text;
    if (selected_field && selected_field_frame(&bytes, &length))
        text = match_selected_filter_text(selected_field, bytes, length);
    if (text.empty()) {
        message_box(MESSAGE_BOX_WARNING,
                    nullptr,
                    "Error determining selected bytes.  Please make\n"
                    "sure you have selected a field within the tree\n"
                    "view to be matched.");
        return;
    }
    if (GtkWidget *entry = display_filter_entry_of(item))
        gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
    file_set_display_filter(&cf, g_strdup(text.c_str()));
}

void collapse_all_menu_cb(GtkWidget *, gpointer, guint)
{
    if (cf.selected_tree && proto_tree_widget)
        tree_view_collapse_all(cf.selected_tree, proto_tree_widget);
}

void expand_all_menu_cb(GtkWidget *, gpointer, guint)
{
    if (cf.selected_tree && proto_tree_widget)
        tree_view_expand_all(cf.selected_tree, proto_tree_widget);
}

void resolve_name_menu_cb(GtkWidget *, gpointer, guint)
{
    if (!cf.selected_tree || !proto_tree_widget)
        return;
    int saved = name_resolution;
    name_resolution = 1;
    tree_view_clear(proto_tree_widget);
    proto_tree_view_fill(cf.selected_tree, proto_tree_widget);
    name_resolution = saved;
}
