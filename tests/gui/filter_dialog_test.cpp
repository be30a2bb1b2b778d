// The filter dialog opened from Find Frame's "Filter:" button: what it selects, and what it hands back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filters.h"
#include "gui-fixture.h"
#include "menus.h"

namespace {

const bool registered = [] {
    gui_register_start({{"-n"}, {{"filters", "\"Telnet\" tcp.port eq 23\n\"Web\" tcp.port eq 80\n"}}});
    return true;
}();

const char filters_title[] = "Orvandel: Filters";

void click(GtkWidget *root, const char *label)
{
    GtkWidget *button = gui_button_labelled(root, label);
    ASSERT_NE(button, nullptr) << label;
    gtk_button_clicked(GTK_BUTTON(button));
    gui_process_events();
}

std::vector<GtkWidget *> entries(GtkWidget *root)
{
    return gui_find_all(root, GTK_TYPE_ENTRY);
}

std::string text_of(GtkWidget *entry)
{
    return gtk_entry_get_text(GTK_ENTRY(entry));
}

GtkWidget *open_find_frame(const char *text)
{
    gtk_menu_item_activate(GTK_MENU_ITEM(menus_bar_item("/Edit/Find Frame...")));
    gui_process_events();
    std::vector<GtkWidget *> windows = gui_windows_titled("Orvandel: Find Frame");
    EXPECT_EQ(windows.size(), 1u);
    if (windows.empty())
        return nullptr;
    gtk_entry_set_text(GTK_ENTRY(entries(windows[0]).at(0)), text);
    return windows[0];
}

// The dialog's name and string entries, found by their place beside their labels.
std::vector<GtkWidget *> name_and_string(GtkWidget *dialog)
{
    std::vector<GtkWidget *> grids = gui_find_all(dialog, GTK_TYPE_GRID);
    if (grids.size() != 1)
        return {};
    return {gtk_grid_get_child_at(GTK_GRID(grids[0]), 1, 0), gtk_grid_get_child_at(GTK_GRID(grids[0]), 1, 1)};
}

GtkWidget *only_filter_dialog()
{
    std::vector<GtkWidget *> windows = gui_windows_titled(filters_title);
    EXPECT_EQ(windows.size(), 1u);
    return windows.empty() ? nullptr : windows[0];
}

TEST(FilterDialog, FromFindFrameSelectsTheMatchingFilterAndOkFillsTheEntry)
{
    GtkWidget *find = open_find_frame("tcp.port eq 80");
    ASSERT_NE(find, nullptr);
    GtkWidget *find_entry = entries(find).at(0);
    click(find, "Filter:");
    click(find, "Filter:");  // a second press raises the same dialog
    GtkWidget *dialog = only_filter_dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(g_object_get_data(G_OBJECT(dialog), "filter_caller_ptr"), find);
    EXPECT_EQ(g_object_get_data(G_OBJECT(find), "filter_dialog_ptr"), dialog);
    auto fields = name_and_string(dialog);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(text_of(fields[0]), "Web");
    EXPECT_EQ(text_of(fields[1]), "tcp.port eq 80");
    EXPECT_TRUE(gtk_widget_get_sensitive(gui_button_labelled(dialog, "Apply")));

    // Pick the other filter, copy it, and hand the copy's text back.
    auto *list = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(dialog), "filter_widget"));
    gtk_list_box_select_row(GTK_LIST_BOX(list), gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), 0));
    gui_process_events();
    EXPECT_EQ(text_of(fields[0]), "Telnet");
    click(dialog, "Copy");
    EXPECT_EQ(text_of(fields[0]), "Copy of Telnet");
    EXPECT_EQ(g_list_length(named_filter_list), 3u);
    click(dialog, "OK");
    EXPECT_TRUE(gui_windows_titled(filters_title).empty());
    EXPECT_EQ(text_of(find_entry), "tcp.port eq 23");
    EXPECT_EQ(g_object_get_data(G_OBJECT(find), "filter_dialog_ptr"), nullptr);
    gui_destroy_windows_titled("Orvandel: Find Frame");
    gui_process_events();
}

TEST(FilterDialog, AnUnknownTextIsOfferedAsANewFilterAndClosingTheCallerClosesTheDialog)
{
    GtkWidget *find = open_find_frame("udp");
    ASSERT_NE(find, nullptr);
    click(find, "Filter:");
    GtkWidget *dialog = only_filter_dialog();
    ASSERT_NE(dialog, nullptr);
    auto fields = name_and_string(dialog);
    EXPECT_EQ(text_of(fields[0]), "New filter");
    EXPECT_EQ(text_of(fields[1]), "udp");
    EXPECT_FALSE(gtk_widget_get_sensitive(gui_button_labelled(dialog, "Delete")));
    guint before = g_list_length(named_filter_list);
    gtk_entry_set_text(GTK_ENTRY(fields[0]), "");
    click(dialog, "New");  // an empty name stores nothing
    EXPECT_EQ(g_list_length(named_filter_list), before);
    gtk_entry_set_text(GTK_ENTRY(fields[0]), "New filter");
    click(dialog, "New");
    EXPECT_EQ(g_list_length(named_filter_list), before + 1);
    click(dialog, "Delete");
    EXPECT_EQ(g_list_length(named_filter_list), before);
    gui_destroy_windows_titled("Orvandel: Find Frame");
    gui_process_events();
    EXPECT_TRUE(gui_windows_titled(filters_title).empty());
}

TEST(FilterDialog, TheMenuOpensOneDialogWithNoCaller)
{
    gtk_menu_item_activate(GTK_MENU_ITEM(menus_bar_item("/Edit/Filters...")));
    gtk_menu_item_activate(GTK_MENU_ITEM(menus_bar_item("/Edit/Filters...")));
    gui_process_events();
    GtkWidget *dialog = only_filter_dialog();
    ASSERT_NE(dialog, nullptr);
    click(dialog, "Cancel");
    EXPECT_TRUE(gui_windows_titled(filters_title).empty());
}

void count_activate(GtkEntry *, gpointer count)
{
    ++*static_cast<int *>(count);
}

TEST(FilterDialog, ApplyFromTheFilterBarActivatesItsEntryAndOkOnlyFillsIt)
{
    auto *bar_entry = static_cast<GtkWidget *>(
        g_object_get_data(G_OBJECT(menus_bar_item("/File/Open...")), "display_filter_entry"));
    ASSERT_NE(bar_entry, nullptr);
    GtkWidget *main_window = gtk_widget_get_toplevel(bar_entry);
    int activations = 0;
    gulong handler = g_signal_connect(bar_entry, "activate", G_CALLBACK(count_activate), &activations);
    gtk_entry_set_text(GTK_ENTRY(bar_entry), "tcp.port eq 23");
    click(main_window, "Filter:");
    GtkWidget *dialog = only_filter_dialog();
    ASSERT_NE(dialog, nullptr);
    auto *list = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(dialog), "filter_widget"));
    gtk_list_box_select_row(GTK_LIST_BOX(list), gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), 1));
    gui_process_events();
    click(dialog, "Apply");
    EXPECT_EQ(text_of(bar_entry), "tcp.port eq 80");
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(only_filter_dialog(), dialog);
    gtk_list_box_select_row(GTK_LIST_BOX(list), gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), 0));
    gui_process_events();
    click(dialog, "OK");
    EXPECT_EQ(text_of(bar_entry), "tcp.port eq 23");
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(gui_windows_titled(filters_title).empty());
    g_signal_handler_disconnect(bar_entry, handler);
}

GtkWidget *list_of(GtkWidget *dialog)
{
    return static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(dialog), "filter_widget"));
}

void select_item(GtkWidget *dialog, int row)
{
    gtk_list_box_select_row(GTK_LIST_BOX(list_of(dialog)),
                            gtk_list_box_get_row_at_index(GTK_LIST_BOX(list_of(dialog)), row));
    gui_process_events();
}

// Two dialogs share the list: one deletes a filter, and the other no longer uses the filter it shows.
TEST(FilterDialog, AFilterDeletedInOneDialogIsNotUsedByAnother)
{
    GtkWidget *find = open_find_frame("");
    ASSERT_NE(find, nullptr);
    GtkWidget *find_entry = entries(find).at(0);
    click(find, "Filter:");
    GtkWidget *from_find = only_filter_dialog();
    ASSERT_NE(from_find, nullptr);
    gtk_menu_item_activate(GTK_MENU_ITEM(menus_bar_item("/Edit/Filters...")));
    gui_process_events();
    std::vector<GtkWidget *> dialogs = gui_windows_titled(filters_title);
    ASSERT_EQ(dialogs.size(), 2u);
    GtkWidget *from_menu = dialogs[0] == from_find ? dialogs[1] : dialogs[0];

    guint before = g_list_length(named_filter_list);
    select_item(from_find, 0);
    auto *first = static_cast<named_filter *>(named_filter_list->data);
    std::string first_text = first->text;
    select_item(from_menu, 0);
    click(from_menu, "Delete");
    EXPECT_EQ(g_list_length(named_filter_list), before - 1);

    // Change, Copy and Apply find no filter to act on; the stale item goes.
    auto fields = name_and_string(from_find);
    gtk_entry_set_text(GTK_ENTRY(fields[0]), "Renamed");
    click(from_find, "Change");
    click(from_find, "Copy");
    click(from_find, "Apply");
    EXPECT_EQ(g_list_length(named_filter_list), before - 1);
    for (GList *l = named_filter_list; l; l = l->next)
        EXPECT_NE(static_cast<named_filter *>(l->data)->name, "Renamed");
    EXPECT_STRNE(text_of(find_entry).c_str(), first_text.c_str());
    EXPECT_EQ(gtk_list_box_get_row_at_index(GTK_LIST_BOX(list_of(from_find)), static_cast<int>(before - 1)), nullptr);

    click(from_menu, "Cancel");
    click(from_find, "Cancel");
    gui_destroy_windows_titled("Orvandel: Find Frame");
    gui_process_events();
}

// A name the filters file could not read back is refused, by New and by Change.
TEST(FilterDialog, ANameWithADoubleQuoteIsRefused)
{
    gtk_menu_item_activate(GTK_MENU_ITEM(menus_bar_item("/Edit/Filters...")));
    gui_process_events();
    GtkWidget *dialog = only_filter_dialog();
    ASSERT_NE(dialog, nullptr);
    auto fields = name_and_string(dialog);
    guint before = g_list_length(named_filter_list);
    gtk_entry_set_text(GTK_ENTRY(fields[0]), "say \"hi\"");
    gtk_entry_set_text(GTK_ENTRY(fields[1]), "tcp");
    click(dialog, "New");
    EXPECT_EQ(gui_take_warning(), "Filter names must not use the '\"' character.");
    EXPECT_EQ(g_list_length(named_filter_list), before);

    select_item(dialog, 0);
    std::string name = static_cast<named_filter *>(named_filter_list->data)->name;
    // Each row carries its label and its filter.
    GtkListBoxRow *row = gtk_list_box_get_row_at_index(GTK_LIST_BOX(list_of(dialog)), 0);
    EXPECT_EQ(g_object_get_data(G_OBJECT(row), "filter_name"), named_filter_list->data);
    EXPECT_EQ(gtk_label_get_text(GTK_LABEL(g_object_get_data(G_OBJECT(row), "filter_label"))), name);
    gtk_entry_set_text(GTK_ENTRY(fields[0]), "a\"b");
    click(dialog, "Change");
    EXPECT_EQ(gui_take_warning(), "Filter names must not use the '\"' character.");
    EXPECT_EQ(static_cast<named_filter *>(named_filter_list->data)->name, name);
    click(dialog, "Cancel");
}

}  // namespace
