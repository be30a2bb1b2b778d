// The menus: entry tables, the builder that turns them into GTK menus keyed by path, and the state groups.
#include "menus.h"

#include <string>
#include <unordered_map>

#include "capture-dialog.h"
#include "color-dialog.h"
#include "display-options.h"
#include "file-dialogs.h"
#include "filter-dialog.h"
#include "find-dialog.h"
#include "follow-window.h"
#include "goto-dialog.h"
#include "gui-text.h"
#include "main-window.h"
#include "main.h"
#include "orv-assert.h"
#include "packet-win.h"
#include "packet.h"
#include "plugins-window.h"
#include "prefs-dialog.h"
#include "print-dialog.h"
#include "resolv.h"
#include "summary-window.h"
#include "ui-calls.h"
#include "view.h"

const menu_entry menu_bar_entries[36] = {
    {"/_File", nullptr, nullptr, 0, "<Branch>"},
    {"/File/_Open...", "<control>O", file_open_menu_cb, 0, nullptr},
    {"/File/_Close", "<control>W", file_close_menu_cb, 0, nullptr},
    {"/File/_Save", "<control>S", file_save_menu_cb, 0, nullptr},
    {"/File/Save _As...", nullptr, file_save_as_menu_cb, 0, nullptr},
    {"/File/_Reload", "<control>R", file_reload_menu_cb, 0, nullptr},
    {"/File/<separator>", nullptr, nullptr, 0, "<Separator>"},
    {"/File/_Print...", nullptr, print_menu_cb, 0, nullptr},
    {"/File/Print Pac_ket", "<control>P", print_packet_menu_cb, 0, nullptr},
    {"/File/<separator>", nullptr, nullptr, 0, "<Separator>"},
    {"/File/_Quit", "<control>Q", quit_menu_cb, 0, nullptr},
    {"/_Edit", nullptr, nullptr, 0, "<Branch>"},
    {"/Edit/Cut", "<control>X", nullptr, 0, nullptr},
    {"/Edit/Copy", "<control>C", nullptr, 0, nullptr},
    {"/Edit/Paste", "<control>V", nullptr, 0, nullptr},
    {"/Edit/<separator>", nullptr, nullptr, 0, "<Separator>"},
    {"/Edit/_Find Frame...", "<control>F", find_frame_menu_cb, 0, nullptr},
    {"/Edit/_Go To Frame...", "<control>G", goto_frame_menu_cb, 0, nullptr},
    {"/Edit/<separator>", nullptr, nullptr, 0, "<Separator>"},
    {"/Edit/_Preferences...", nullptr, preferences_menu_cb, 4294967295u, nullptr},  // no page chosen
    {"/Edit/_Filters...", nullptr, filter_dialog_menu_cb, 0, nullptr},
    {"/_Capture", nullptr, nullptr, 0, "<Branch>"},
    {"/Capture/_Start...", "<control>K", capture_start_menu_cb, 0, nullptr},
    {"/_Display", nullptr, nullptr, 0, "<Branch>"},
    {"/Display/_Options...", nullptr, display_options_menu_cb, 0, nullptr},
    {"/Display/_Match Selected", nullptr, match_selected_menu_cb, 0, nullptr},
    {"/Display/_Colorize Display...", nullptr, color_display_cb, 0, nullptr},
    {"/Display/Collapse _All", nullptr, collapse_all_menu_cb, 0, nullptr},
    {"/Display/_Expand All", nullptr, expand_all_menu_cb, 0, nullptr},
    {"/Display/_Show Packet In New Window", nullptr, packet_window_menu_cb, 0, nullptr},
    {"/_Tools", nullptr, nullptr, 0, "<Branch>"},
    {"/Tools/_Plugins...", nullptr, plugins_menu_cb, 0, nullptr},
    {"/Tools/_Follow TCP Stream", nullptr, follow_tcp_stream_menu_cb, 0, nullptr},
    {"/Tools/_Summary", nullptr, summary_menu_cb, 0, nullptr},
    {"/_Help", nullptr, nullptr, 0, "<LastBranch>"},
    {"/Help/_About Orvandel...", nullptr, about_menu_cb, 0, nullptr},
};

const menu_entry packet_list_popup_entries[8] = {
    {"/Match Selected", nullptr, match_selected_menu_cb, 0, nullptr},
    {"/Follow TCP Stream", nullptr, follow_tcp_stream_menu_cb, 0, nullptr},
    {"/Filters...", nullptr, filter_dialog_menu_cb, 0, nullptr},
    {"/<separator>", nullptr, nullptr, 0, "<Separator>"},
    {"/Colorize Display...", nullptr, color_display_cb, 0, nullptr},
    {"/Print...", nullptr, print_menu_cb, 0, nullptr},
    {"/Print Packet", nullptr, print_packet_menu_cb, 0, nullptr},
    {"/Show Packet In New Window", nullptr, packet_window_menu_cb, 0, nullptr},
};

const menu_entry tree_view_popup_entries[7] = {
    {"/Match Selected", nullptr, match_selected_menu_cb, 0, nullptr},
    {"/Resolve Name", nullptr, resolve_name_menu_cb, 0, nullptr},
    {"/Follow TCP Stream", nullptr, follow_tcp_stream_menu_cb, 0, nullptr},
    {"/Filters...", nullptr, filter_dialog_menu_cb, 0, nullptr},
    {"/<separator>", nullptr, nullptr, 0, "<Separator>"},
    {"/Collapse All", nullptr, collapse_all_menu_cb, 0, nullptr},
    {"/Expand All", nullptr, expand_all_menu_cb, 0, nullptr},
};

namespace {

// One built menu: its top widget and its items and submenus by path without underscores.
struct menu_factory {
    GtkWidget *root = nullptr;
    GtkAccelGroup *accel_group = nullptr;
    std::unordered_map<std::string, GtkWidget *> items;
    std::unordered_map<std::string, GtkWidget *> submenus;
};

menu_factory bar_factory;
menu_factory popup_factories[2];  // packet list, tree view
GtkWidget *popup_owner = nullptr;
bool first_build = true;

// The items of the commands a long operation refuses, with the sensitivity their groups gave them
// last: while busy they are insensitive, and get that sensitivity back afterwards.
std::unordered_map<std::string, bool> refused_while_busy = {
    {"/File/Open...", true},
    {"/File/Save", true},
    {"/File/Save As...", true},
    {"/File/Reload", true},
    {"/File/Print...", true},
    {"/Edit/Find Frame...", true},
    {"/Capture/Start...", true},
};
bool menus_busy = false;

std::string without_underscores(const std::string &path)
{
    std::string key;
    for (char c : path) {
        if (c != '_')
            key += c;
    }
    return key;
}

bool is_type(const menu_entry &entry, const char *type)
{
    return entry.item_type && g_strcmp0(entry.item_type, type) == 0;
}

void menu_item_activate_cb(GtkMenuItem *item, gpointer data)
{
    const menu_entry *entry = static_cast<const menu_entry *>(data);
    entry->command(GTK_WIDGET(item), nullptr, entry->action);
}

void build_entry(menu_factory &factory, const menu_entry &entry)
{
    std::string path = entry.path;
    size_t slash = path.rfind('/');
    ORV_ASSERT(slash != std::string::npos);
    std::string parent_key = without_underscores(path.substr(0, slash));
    std::string label = path.substr(slash + 1);

    GtkWidget *parent = factory.root;
    if (!parent_key.empty()) {
        auto found = factory.submenus.find(parent_key);
        ORV_ASSERT(found != factory.submenus.end());
        parent = found->second;
    }

    GtkWidget *item;
    if (is_type(entry, "<Separator>")) {
        item = gtk_separator_menu_item_new();
    } else {
        item = gtk_menu_item_new_with_mnemonic(gui_text(label.c_str()).c_str());
        factory.items[without_underscores(path)] = item;
    }
    if (is_type(entry, "<Branch>") || is_type(entry, "<LastBranch>")) {
        GtkWidget *submenu = gtk_menu_new();
        if (factory.accel_group)
            gtk_menu_set_accel_group(GTK_MENU(submenu), factory.accel_group);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
        factory.submenus[without_underscores(path)] = submenu;
        if (is_type(entry, "<LastBranch>")) {
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            gtk_menu_item_set_right_justified(GTK_MENU_ITEM(item), TRUE);
            G_GNUC_END_IGNORE_DEPRECATIONS
        }
    }
    if (entry.command)
        g_signal_connect(item, "activate", G_CALLBACK(menu_item_activate_cb), const_cast<menu_entry *>(&entry));
    if (entry.accelerator && factory.accel_group) {
        guint key = 0;
        GdkModifierType mods = static_cast<GdkModifierType>(0);
        gtk_accelerator_parse(entry.accelerator, &key, &mods);
        if (key)
            gtk_widget_add_accelerator(item, "activate", factory.accel_group, key, mods, GTK_ACCEL_VISIBLE);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(parent), item);
    gtk_widget_show(item);
}

void build_factory(menu_factory &factory, GtkWidget *root, GtkAccelGroup *accel_group, const menu_entry *entries,
                   size_t count)
{
    factory.root = root;
    factory.accel_group = accel_group;
    for (size_t i = 0; i < count; i++)
        build_entry(factory, entries[i]);
}

GtkWidget *find_item(const menu_factory &factory, const std::string &key)
{
    auto found = factory.items.find(key);
    return found == factory.items.end() ? nullptr : found->second;
}

// The menu bar's item at the full path and each popup's at the last component.
template <typename Action>
void for_each_item(const char *path, Action action)
{
    std::string key = without_underscores(path);
    if (GtkWidget *item = find_item(bar_factory, key))
        action(item);
    size_t slash = key.rfind('/');
    std::string last = slash == std::string::npos ? key : key.substr(slash);
    for (const menu_factory &popup : popup_factories) {
        if (GtkWidget *item = find_item(popup, last))
            action(item);
    }
}

void menus_build_factories(GtkAccelGroup *accel_group)
{
    if (!first_build)
        return;
    first_build = false;

    popup_owner = gtk_label_new(nullptr);
    g_object_ref_sink(popup_owner);

    GtkWidget *packet_list_menu = gtk_menu_new();
    build_factory(popup_factories[0],
                  packet_list_menu,
                  nullptr,
                  packet_list_popup_entries,
                  G_N_ELEMENTS(packet_list_popup_entries));
    g_object_set_data(G_OBJECT(popup_owner), "popup_menu_packet_list", packet_list_menu);
    GtkWidget *tree_view_menu = gtk_menu_new();
    build_factory(
        popup_factories[1], tree_view_menu, nullptr, tree_view_popup_entries, G_N_ELEMENTS(tree_view_popup_entries));
    g_object_set_data(G_OBJECT(popup_owner), "popup_menu_tree_view", tree_view_menu);

    GtkWidget *menubar = gtk_menu_bar_new();
    build_factory(bar_factory, menubar, accel_group, menu_bar_entries, G_N_ELEMENTS(menu_bar_entries));

    menus_set_file_unsaved(FALSE);
    menus_set_file_open(FALSE);
    menus_set_sensitive("/Edit/Cut", FALSE);
    menus_set_sensitive("/Edit/Copy", FALSE);
    menus_set_sensitive("/Edit/Paste", FALSE);
    menus_set_have_packets(FALSE);
    menus_set_packet_selected(FALSE);
}

}  // namespace

void menus_create(GtkWidget **menubar, GtkAccelGroup **table)
{
    GtkAccelGroup *accel_group = gtk_accel_group_new();
    menus_build_factories(accel_group);
    *menubar = bar_factory.root;
    *table = accel_group;
}

void menus_set_sensitive(const char *path, int sensitive)
{
    auto refused = refused_while_busy.find(without_underscores(path));
    if (refused != refused_while_busy.end()) {
        refused->second = sensitive != 0;
        sensitive = sensitive && !menus_busy;
    }
    for_each_item(path, [sensitive](GtkWidget *item) { gtk_widget_set_sensitive(item, sensitive); });
}

void menus_set_object_data(const char *path, const char *key, gpointer data)
{
    for_each_item(path, [key, data](GtkWidget *item) { g_object_set_data(G_OBJECT(item), key, data); });
}

GtkWidget *menus_popup_menu(const char *key)
{
    return popup_owner ? static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(popup_owner), key)) : nullptr;
}

gboolean popup_menu_button_press_cb(GtkWidget *menu, GdkEvent *event)
{
    if (!menu || !event || event->type != GDK_BUTTON_PRESS || event->button.button != 3)
        return FALSE;
    gtk_menu_popup_at_pointer(GTK_MENU(menu), event);
    return TRUE;
}

GtkWidget *menus_bar_item(const char *path)
{
    return find_item(bar_factory, path);
}

GtkWidget *menus_popup_item(int popup, const char *path)
{
    if (popup < 0 || popup > 1)
        return nullptr;
    return find_item(popup_factories[popup], path);
}

void window_raise(GtkWidget *window)
{
    gtk_window_present(GTK_WINDOW(window));
}

void main_window_set_title(const char *title)
{
    if (!main_window_widget)
        return;
    std::string text = gui_text(title);
    gtk_window_set_title(GTK_WINDOW(main_window_widget), text.c_str());
    if (GdkWindow *window = gtk_widget_get_window(main_window_widget))
        gdk_window_set_icon_name(window, text.c_str());
}

void menus_set_file_open(int on)
{
    menus_set_sensitive("/File/Open...", on);
    menus_set_sensitive("/File/Save As...", on);
    menus_set_sensitive("/File/Close", on);
    menus_set_sensitive("/File/Reload", on);
}

void menus_set_file_unsaved(int on)
{
    menus_set_sensitive("/File/Save", on);
}

void menus_set_capturing(int on)
{
    menus_set_sensitive("/File/Open...", !on);
    menus_set_sensitive("/Capture/Start...", !on);
}

void menus_set_have_packets(int on)
{
    menus_set_sensitive("/File/Print...", on);
    menus_set_sensitive("/Edit/Find Frame...", on);
    menus_set_sensitive("/Edit/Go To Frame...", on);
    menus_set_sensitive("/Display/Match Selected", on);
    menus_set_sensitive("/Display/Colorize Display...", on);
    menus_set_sensitive("/Tools/Summary", on);
}

void menus_set_busy(int on)
{
    menus_busy = on != 0;
    for (const auto &[path, sensitive] : refused_while_busy)
        menus_set_sensitive(path.c_str(), sensitive);
}

void menus_set_packet_selected(int on)
{
    menus_set_sensitive("/File/Print Packet", on);
    menus_set_sensitive("/Display/Collapse All", on);
    menus_set_sensitive("/Display/Expand All", on);
    menus_set_sensitive("/Display/Show Packet In New Window", on);
    menus_set_sensitive("/Tools/Follow TCP Stream", on && dstate.ip_protocol == 6);
    menus_set_sensitive("/Resolve Name", on && !name_resolution);
}
