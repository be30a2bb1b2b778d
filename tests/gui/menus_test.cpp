// The menus: their items, mnemonics and accelerators, their state with no file open, the state groups, About.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "gui-fixture.h"
#include "main-window.h"
#include "menus.h"
#include "packet.h"
#include "resolv.h"
#include "ui-calls.h"

namespace {

std::string without_underscores(const char *text)
{
    std::string result;
    for (const char *p = text; *p; p++) {
        if (*p != '_')
            result += *p;
    }
    return result;
}

// Every item below a menu shell as "/Path/Item", with whether it is sensitive; submenus are walked.
void walk(GtkWidget *shell, const std::string &prefix, std::vector<std::pair<std::string, bool>> *items)
{
    GList *children = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList *l = children; l; l = l->next) {
        GtkWidget *item = GTK_WIDGET(l->data);
        if (GTK_IS_SEPARATOR_MENU_ITEM(item))
            continue;
        std::string path = prefix + "/" + without_underscores(gtk_menu_item_get_label(GTK_MENU_ITEM(item)));
        if (GtkWidget *submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)))
            walk(submenu, path, items);
        else
            items->emplace_back(path, gtk_widget_get_sensitive(item));
    }
    g_list_free(children);
}

std::vector<std::pair<std::string, bool>> bar_items()
{
    std::vector<std::pair<std::string, bool>> items;
    GtkWidget *bar = gui_find_all(main_window_widget, GTK_TYPE_MENU_BAR).at(0);
    walk(bar, "", &items);
    return items;
}

std::set<std::string> sensitive(const std::vector<std::pair<std::string, bool>> &items)
{
    std::set<std::string> result;
    for (const auto &[path, on] : items) {
        if (on)
            result.insert(path);
    }
    return result;
}

std::vector<std::pair<std::string, bool>> popup_items(const char *key)
{
    std::vector<std::pair<std::string, bool>> items;
    walk(menus_popup_menu(key), "", &items);
    return items;
}

gboolean same_closure(GtkAccelKey *, GClosure *closure, gpointer data)
{
    return closure == data;
}

// The accelerators of a widget, as key and modifiers.
std::vector<std::pair<guint, GdkModifierType>> accelerators(GtkWidget *widget)
{
    std::vector<std::pair<guint, GdkModifierType>> keys;
    GList *closures = gtk_widget_list_accel_closures(widget);
    for (GList *l = closures; l; l = l->next) {
        auto *closure = static_cast<GClosure *>(l->data);
        GtkAccelGroup *group = gtk_accel_group_from_accel_closure(closure);
        if (GtkAccelKey *key = group ? gtk_accel_group_find(group, same_closure, closure) : nullptr)
            keys.emplace_back(key->accel_key, key->accel_mods);
    }
    g_list_free(closures);
    return keys;
}

bool on(GtkWidget *item)
{
    return item && gtk_widget_get_sensitive(item);
}

// A file's menus back to the state with no file open, as closing it leaves them.
void no_file_state()
{
    menus_set_file_open(FALSE);
    menus_set_file_unsaved(FALSE);
    menus_set_have_packets(FALSE);
    menus_set_packet_selected(FALSE);
    menus_set_capturing(FALSE);
}

const std::set<std::string> no_file_items = {
    "/File/Open...",
    "/File/Quit",
    "/Edit/Preferences...",
    "/Edit/Filters...",
    "/Capture/Start...",
    "/Display/Options...",
    "/Tools/Plugins...",
    "/Help/About Orvandel...",
};

TEST(Menus, SensitiveItemsWithNoFileOpen)
{
    std::vector<std::pair<std::string, bool>> items = bar_items();
    EXPECT_EQ(items.size(), 26u);
    EXPECT_EQ(sensitive(items), no_file_items);
    EXPECT_EQ(sensitive(popup_items("popup_menu_packet_list")), std::set<std::string>{"/Filters..."});
    EXPECT_EQ(sensitive(popup_items("popup_menu_tree_view")), std::set<std::string>{"/Filters..."});
    EXPECT_EQ(popup_items("popup_menu_packet_list").size(), 7u);
    EXPECT_EQ(popup_items("popup_menu_tree_view").size(), 6u);
}

TEST(Menus, BarOrderMnemonicsAndHelpAtTheRight)
{
    GtkWidget *bar = gui_find_all(main_window_widget, GTK_TYPE_MENU_BAR).at(0);
    std::vector<std::string> labels;
    GList *children = gtk_container_get_children(GTK_CONTAINER(bar));
    for (GList *l = children; l; l = l->next)
        labels.emplace_back(gtk_menu_item_get_label(GTK_MENU_ITEM(l->data)));
    g_list_free(children);
    EXPECT_EQ(labels, (std::vector<std::string>{"_File", "_Edit", "_Capture", "_Display", "_Tools", "_Help"}));
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    EXPECT_TRUE(gtk_menu_item_get_right_justified(GTK_MENU_ITEM(menus_bar_item("/Help"))));
    EXPECT_FALSE(gtk_menu_item_get_right_justified(GTK_MENU_ITEM(menus_bar_item("/Tools"))));
    G_GNUC_END_IGNORE_DEPRECATIONS
    EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(menus_bar_item("/File/Print Packet"))), "Print Pac_ket");
    EXPECT_TRUE(gtk_menu_item_get_use_underline(GTK_MENU_ITEM(menus_bar_item("/File/Print Packet"))));
    EXPECT_EQ(menus_bar_item("/File/_Open..."), nullptr);  // items are found by their paths without underscores
    EXPECT_EQ(menus_popup_item(0, "/Resolve Name"), nullptr);
    EXPECT_NE(menus_popup_item(1, "/Resolve Name"), nullptr);
}

TEST(Menus, Accelerators)
{
    const struct {
        const char *path;
        guint key;
    } cases[] = {
        {"/File/Open...", GDK_KEY_o},
        {"/File/Close", GDK_KEY_w},
        {"/File/Save", GDK_KEY_s},
        {"/File/Reload", GDK_KEY_r},
        {"/File/Print Packet", GDK_KEY_p},
        {"/File/Quit", GDK_KEY_q},
        {"/Edit/Cut", GDK_KEY_x},
        {"/Edit/Copy", GDK_KEY_c},
        {"/Edit/Paste", GDK_KEY_v},
        {"/Edit/Find Frame...", GDK_KEY_f},
        {"/Edit/Go To Frame...", GDK_KEY_g},
        {"/Capture/Start...", GDK_KEY_k},
        {"/File/Save As...", 0},
        {"/Tools/Summary", 0},
    };
    for (const auto &c : cases) {
        GtkWidget *item = menus_bar_item(c.path);
        ASSERT_NE(item, nullptr) << c.path;
        std::vector<std::pair<guint, GdkModifierType>> keys = accelerators(item);
        if (c.key)
            EXPECT_EQ(keys, (std::vector<std::pair<guint, GdkModifierType>>{{c.key, GDK_CONTROL_MASK}})) << c.path;
        else
            EXPECT_TRUE(keys.empty()) << c.path;
    }
}

TEST(Menus, ControlQQuits)
{
    main_window_set_title("trace.pcap - Orvandel");
    menus_set_file_open(TRUE);
    gui_send_key(main_window_widget, GDK_KEY_q, GDK_CONTROL_MASK);
    // Closing the file leaves the title and the menus as with no file open.
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(main_window_widget)), "The Orvandel Network Analyzer");
    EXPECT_EQ(sensitive(bar_items()), no_file_items);
}

TEST(Menus, StateGroups)
{
    struct group_case {
        void (*group)(int);
        std::set<std::string> items;
    } cases[] = {
        {menus_set_file_open, {"/File/Save As...", "/File/Close", "/File/Reload"}},
        {menus_set_file_unsaved, {"/File/Save"}},
        {menus_set_have_packets,
         {"/File/Print...",
          "/Edit/Find Frame...",
          "/Edit/Go To Frame...",
          "/Display/Match Selected",
          "/Display/Colorize Display...",
          "/Tools/Summary"}},
        {menus_set_packet_selected,
         {"/File/Print Packet", "/Display/Collapse All", "/Display/Expand All", "/Display/Show Packet In New Window"}},
    };
    dstate.ip_protocol = 17;
    for (const group_case &c : cases) {
        no_file_state();
        c.group(TRUE);
        std::set<std::string> expected = no_file_items;
        expected.insert(c.items.begin(), c.items.end());
        EXPECT_EQ(sensitive(bar_items()), expected);
        c.group(FALSE);
    }
    // Capturing: Open and Start are off while it runs.
    no_file_state();
    menus_set_capturing(TRUE);
    std::set<std::string> expected = no_file_items;
    expected.erase("/File/Open...");
    expected.erase("/Capture/Start...");
    EXPECT_EQ(sensitive(bar_items()), expected);
    no_file_state();
    EXPECT_EQ(sensitive(bar_items()), no_file_items);
    dstate.ip_protocol = 0;
}

TEST(Menus, PopupsFollowTheBar)
{
    no_file_state();
    menus_set_have_packets(TRUE);
    menus_set_packet_selected(TRUE);
    EXPECT_EQ(sensitive(popup_items("popup_menu_packet_list")),
              (std::set<std::string>{"/Match Selected",
                                     "/Filters...",
                                     "/Colorize Display...",
                                     "/Print...",
                                     "/Print Packet",
                                     "/Show Packet In New Window"}));
    EXPECT_EQ(sensitive(popup_items("popup_menu_tree_view")),
              (std::set<std::string>{"/Match Selected", "/Filters...", "/Collapse All", "/Expand All"}));
    no_file_state();
}

TEST(Menus, FollowTcpStreamOnlyForTcp)
{
    const char *path = "/Follow TCP Stream";
    for (int protocol : {17, 6}) {
        decode_state_clear();
        dstate.ip_protocol = protocol;
        menus_set_packet_selected(TRUE);
        bool tcp = protocol == 6;
        EXPECT_EQ(on(menus_bar_item("/Tools/Follow TCP Stream")), tcp);
        EXPECT_EQ(on(menus_popup_item(0, path)), tcp);
        EXPECT_EQ(on(menus_popup_item(1, path)), tcp);
        menus_set_packet_selected(FALSE);
        EXPECT_FALSE(on(menus_popup_item(0, path)));
    }
    dstate.ip_protocol = 0;
}

TEST(Menus, ResolveNameOnlyWithoutNameResolution)
{
    GtkWidget *item = menus_popup_item(1, "/Resolve Name");
    menus_set_packet_selected(TRUE);
    EXPECT_FALSE(on(item));
    name_resolution = 0;
    menus_set_packet_selected(TRUE);
    EXPECT_TRUE(on(item));
    menus_set_packet_selected(FALSE);
    EXPECT_FALSE(on(item));
    name_resolution = 1;
}

TEST(Menus, EditItemsStayOff)
{
    no_file_state();
    menus_set_file_open(TRUE);
    menus_set_have_packets(TRUE);
    menus_set_packet_selected(TRUE);
    for (const char *path : {"/Edit/Cut", "/Edit/Copy", "/Edit/Paste"})
        EXPECT_FALSE(on(menus_bar_item(path))) << path;
    no_file_state();
}

// Every command item of the three tables has its callback; only Cut, Copy and Paste have none.
TEST(Menus, EveryCommandHasItsCallback)
{
    const std::set<std::string> without_command = {"/Edit/Cut", "/Edit/Copy", "/Edit/Paste"};
    struct table {
        const menu_entry *entries;
        size_t count;
    };
    int commands = 0;
    for (const table &t : {table{menu_bar_entries, std::size(menu_bar_entries)},
                           table{packet_list_popup_entries, std::size(packet_list_popup_entries)},
                           table{tree_view_popup_entries, std::size(tree_view_popup_entries)}}) {
        for (size_t i = 0; i < t.count; i++) {
            const menu_entry &e = t.entries[i];
            if (e.item_type)  // a branch or a separator
                continue;
            if (without_command.count(e.path)) {
                EXPECT_EQ(e.command, nullptr) << e.path;
                continue;
            }
            EXPECT_NE(e.command, nullptr) << e.path;
            commands++;
        }
    }
    EXPECT_EQ(commands, 23 + 7 + 6);
}

TEST(Menus, SecondCreateGivesTheSameBar)
{
    GtkWidget *bar = nullptr;
    GtkAccelGroup *group = nullptr;
    menus_create(&bar, &group);
    EXPECT_EQ(bar, gui_find_all(main_window_widget, GTK_TYPE_MENU_BAR).at(0));
    GSList *groups = gtk_accel_groups_from_object(G_OBJECT(main_window_widget));
    EXPECT_EQ(g_slist_find(groups, group), nullptr);
    g_object_unref(group);
}

TEST(Menus, AboutShowsTheVersions)
{
    gtk_menu_item_activate(GTK_MENU_ITEM(menus_bar_item("/Help/About Orvandel...")));
    gui_process_events();
    std::vector<GtkWidget *> boxes = gui_windows_titled("Orvandel: Information");
    ASSERT_EQ(boxes.size(), 1u);
    std::vector<std::string> texts = gui_label_texts(boxes[0]);
    ASSERT_FALSE(texts.empty());
    std::string text = texts[0];
    char gtk_version[64];
    snprintf(gtk_version,
             sizeof gtk_version,
             "GTK+ %u.%u.%u, with libpcap ",
             gtk_get_major_version(),
             gtk_get_minor_version(),
             gtk_get_micro_version());
    EXPECT_EQ(text.rfind("Orvandel - Network Protocol Analyzer\nVersion 0.8.8\nCompiled with ", 0), 0u) << text;
    EXPECT_NE(text.find(gtk_version), std::string::npos) << text;
    EXPECT_NE(text.find("\n\nCheck the man page for complete documentation and\nfor the list of contributors.\n\n"),
              std::string::npos);
    gui_destroy_windows_titled("Orvandel: Information");
}

TEST(Menus, TitleSetter)
{
    main_window_set_title("capture.pcap - Orvandel");
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(main_window_widget)), "capture.pcap - Orvandel");
    // Names from files need not be UTF-8; the title still is.
    main_window_set_title("caf\xe9.pcap - Orvandel");
    EXPECT_TRUE(g_utf8_validate(gtk_window_get_title(GTK_WINDOW(main_window_widget)), -1, nullptr));
    main_window_set_title("The Orvandel Network Analyzer");
}

}  // namespace
