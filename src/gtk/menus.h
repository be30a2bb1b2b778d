// The menu bar and the two right-button menus, built from tables of entries, and the menu-state groups.
#pragma once

#include <gtk/gtk.h>

// A menu command: called with the activated menu item, a null datum and the entry's action.
typedef void (*menu_command_fn)(GtkWidget *item, gpointer data, guint action);

// One row of a menu table. The path's levels are separated by "/", an underscore marks the mnemonic.
struct menu_entry {
    const char *path;
    const char *accelerator;  // as gtk_accelerator_parse reads it ("<control>O"), or null
    menu_command_fn command;  // null: the item does nothing
    guint action;
    const char *item_type;  // null for an item, "<Branch>", "<LastBranch>" (at the bar's right end), "<Separator>"
};

extern const menu_entry menu_bar_entries[36];
extern const menu_entry packet_list_popup_entries[8];
extern const menu_entry tree_view_popup_entries[7];

// A fresh accelerator group and the menu bar (built on the first call only).
void menus_create(GtkWidget **menubar, GtkAccelGroup **table);

// The item at the full path (without underscores, "/File/Open...") in the menu bar, and the one at
// the path's last component ("/Open...") in each popup: one call covers all three menus.
void menus_set_sensitive(const char *path, int sensitive);
void menus_set_object_data(const char *path, const char *key, gpointer data);

// The popup menus, under "popup_menu_packet_list" and "popup_menu_tree_view"; null before menus_create.
GtkWidget *menus_popup_menu(const char *key);
// Pops the menu up at the pointer for a press of button 3: TRUE when it did (the press is consumed).
gboolean popup_menu_button_press_cb(GtkWidget *menu, GdkEvent *event);

// The menu bar's item at a path without underscores, and a popup's (0 packet list, 1 tree view); null for none.
GtkWidget *menus_bar_item(const char *path);
GtkWidget *menus_popup_item(int popup, const char *path);

// Brings an open window to the front.
void window_raise(GtkWidget *window);
