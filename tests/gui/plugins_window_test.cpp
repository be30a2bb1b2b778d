// The plug-ins window over the project's test plug-in, loaded from a private home: the list, enabling
// and disabling, the filter dialog, and saving the status file.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <string>
#include <vector>

#include "dfilter.h"
#include "gui-fixture.h"
#include "menus.h"
#include "plugins-window.h"
#include "plugins.h"

namespace {

std::string plugin_bytes()
{
    char *contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(ORVANDEL_TEST_PLUGIN, &contents, &length, nullptr))
        return "";
    std::string bytes(contents, length);
    g_free(contents);
    return bytes;
}

const bool registered = [] {
    gui_register_start({{}, {{"plugins/", ""}, {"plugins/orvtest.so", plugin_bytes()}}});
    return true;
}();

const char window_title[] = "Orvandel: Plugins";
const char filter_title[] = "Orvandel: Plugin Filter";

plugin_entry *test_plugin()
{
    return plugins_find("orvtest.so", "0.1");
}

GtkWidget *open_window()
{
    gtk_menu_item_activate(GTK_MENU_ITEM(menus_bar_item("/Tools/Plugins...")));
    gui_process_events();
    std::vector<GtkWidget *> windows = gui_windows_titled(window_title);
    return windows.empty() ? nullptr : windows.back();
}

GtkWidget *list_of(GtkWidget *window)
{
    std::vector<GtkWidget *> lists = gui_find_all(window, GTK_TYPE_TREE_VIEW);
    return lists.size() == 1 ? lists[0] : nullptr;
}

std::vector<std::vector<std::string>> rows(GtkWidget *window)
{
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(list_of(window)));
    std::vector<std::vector<std::string>> result;
    GtkTreeIter iter;
    if (gtk_tree_model_iter_children(model, &iter, nullptr)) {
        do {
            std::vector<std::string> row;
            for (int column = 0; column < PLUGINS_COL_COUNT; column++) {
                char *text = nullptr;
                gtk_tree_model_get(model, &iter, column, &text, -1);
                row.push_back(text ? text : "");
                g_free(text);
            }
            result.push_back(row);
        } while (gtk_tree_model_iter_next(model, &iter));
    }
    return result;
}

std::string enabled_cell(GtkWidget *window)
{
    std::vector<std::vector<std::string>> r = rows(window);
    return r.empty() ? "<no row>" : r[0][PLUGINS_COL_ENABLED];
}

void select_first_row(GtkWidget *window)
{
    GtkTreePath *path = gtk_tree_path_new_from_indices(0, -1);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(list_of(window))), path);
    gtk_tree_path_free(path);
    gui_process_events();
}

void click(GtkWidget *window, const char *label)
{
    for (GtkWidget *button : gui_find_all(window, GTK_TYPE_BUTTON)) {
        const char *text = gtk_button_get_label(GTK_BUTTON(button));
        if (text && std::string(text) == label) {
            gtk_button_clicked(GTK_BUTTON(button));
            gui_process_events();
            return;
        }
    }
    ADD_FAILURE() << "no button " << label;
}

GtkWidget *filter_dialog()
{
    std::vector<GtkWidget *> dialogs = gui_windows_titled(filter_title);
    return dialogs.size() == 1 ? dialogs[0] : nullptr;
}

GtkWidget *filter_entry(GtkWidget *dialog)
{
    return static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(dialog), "plugins_dfilter_te"));
}

// Opens the filter dialog on the selected row, puts the text in and presses the button.
void edit_filter(GtkWidget *window, const char *text, const char *button)
{
    click(window, "Filter");
    GtkWidget *dialog = filter_dialog();
    ASSERT_NE(dialog, nullptr);
    gtk_entry_set_text(GTK_ENTRY(filter_entry(dialog)), text);
    click(dialog, button);
    EXPECT_EQ(filter_dialog(), nullptr);
}

class PluginsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(test_plugin(), nullptr);
        window = open_window();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        plugins_disable("orvtest.so", "0.1");
        gui_destroy_windows_titled(filter_title);
        gui_destroy_windows_titled(window_title);
        gui_process_events();
    }
    GtkWidget *window = nullptr;
};

TEST_F(PluginsWindow, ListsTheLoadedPluginAndTogglesIt)
{
    EXPECT_EQ(rows(window),
              (std::vector<std::vector<std::string>>{{"orvtest.so", "Orvandel test protocol", "0.1", "No"}}));
    GtkTreeView *list = GTK_TREE_VIEW(list_of(window));
    std::vector<std::string> titles;
    for (int i = 0; i < PLUGINS_COL_COUNT; i++)
        titles.push_back(gtk_tree_view_column_get_title(gtk_tree_view_get_column(list, i)));
    EXPECT_EQ(titles, (std::vector<std::string>{"Name", "Description", "Version", "Enabled"}));
    EXPECT_TRUE(gtk_tree_view_get_headers_visible(list));
    EXPECT_EQ(gui_button_labels(window),
              (std::vector<std::string>{"Enable", "Disable", "Filter", "Close", "Save status"}));

    // Without a selected row the buttons do nothing.
    gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(list));
    gui_process_events();
    click(window, "Enable");
    EXPECT_EQ(enabled_cell(window), "No");
    EXPECT_FALSE(test_plugin()->enabled);

    select_first_row(window);
    click(window, "Disable");  // already "No"
    EXPECT_EQ(gui_take_warning(), "");
    EXPECT_EQ(enabled_cell(window), "No");

    // The plug-in's fields are registered by its plugin_init when it is first enabled.
    dfilter_program *program = nullptr;
    click(window, "Enable");
    EXPECT_EQ(gui_take_warning(), "");
    EXPECT_EQ(enabled_cell(window), "Yes");
    EXPECT_TRUE(test_plugin()->enabled);
    EXPECT_TRUE(test_plugin()->initialised);
    EXPECT_EQ(plugins_enabled_count, 1u);
    EXPECT_EQ(dfilter_build("orvtest.type == 1", &program), 0);
    dfilter_release(program);

    click(window, "Enable");  // already "Yes": nothing counted twice
    EXPECT_EQ(plugins_enabled_count, 1u);
    click(window, "Disable");
    EXPECT_EQ(enabled_cell(window), "No");
    EXPECT_FALSE(test_plugin()->enabled);
    EXPECT_EQ(plugins_enabled_count, 0u);
    click(window, "Enable");
    EXPECT_EQ(enabled_cell(window), "Yes");
    EXPECT_EQ(plugins_enabled_count, 1u);

    // A window opened later shows the state of the moment; Close takes the first one away.
    GtkWidget *second = open_window();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, window);
    EXPECT_EQ(enabled_cell(second), "Yes");
    click(window, "Close");
    EXPECT_EQ(gui_windows_titled(window_title), (std::vector<GtkWidget *>{second}));
}

TEST_F(PluginsWindow, FilterDialogCompilesStoresAndKeepsTheOldFilterOnError)
{
    select_first_row(window);
    click(window, "Enable");
    ASSERT_TRUE(test_plugin()->enabled);

    click(window, "Filter");
    GtkWidget *dialog = filter_dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
    // Modal: it holds the grab and stays above the plug-ins window.
    EXPECT_EQ(gtk_grab_get_current(), dialog);
    EXPECT_EQ(GTK_WIDGET(gtk_window_get_transient_for(GTK_WINDOW(dialog))), window);
    EXPECT_EQ(std::string(gtk_entry_get_text(GTK_ENTRY(filter_entry(dialog)))), test_plugin()->filter_text);
    EXPECT_TRUE(gtk_editable_get_editable(GTK_EDITABLE(filter_entry(dialog))));
    EXPECT_EQ(gui_button_labels(dialog), (std::vector<std::string>{"Ok", "Cancel", "Default"}));
    click(dialog, "Cancel");
    EXPECT_EQ(filter_dialog(), nullptr);

    edit_filter(window, "orvtest.type == 1", "Ok");
    EXPECT_EQ(gui_take_warning(), "");
    EXPECT_STREQ(test_plugin()->filter_text, "orvtest.type == 1");
    EXPECT_NE(test_plugin()->filter, nullptr);

    // A syntax error, "%" and all, is shown as the compiler words it; the old filter stays.
    const char bad[] = "orvtest.type == %s%n (";
    dfilter_program *program = nullptr;
    ASSERT_NE(dfilter_build(bad, &program), 0);
    const std::string expected = dfilter_error_text;
    edit_filter(window, bad, "Ok");
    EXPECT_EQ(gui_take_warning(), expected);
    EXPECT_STREQ(test_plugin()->filter_text, "orvtest.type == 1");
    EXPECT_NE(test_plugin()->filter, nullptr);

    // Default brings back the plug-in's own filter, stored only by Ok; Cancel stores nothing.
    click(window, "Filter");
    dialog = filter_dialog();
    ASSERT_NE(dialog, nullptr);
    click(dialog, "Default");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(filter_entry(dialog))), "frame");
    EXPECT_STREQ(test_plugin()->filter_text, "orvtest.type == 1");
    click(dialog, "Cancel");
    EXPECT_STREQ(test_plugin()->filter_text, "orvtest.type == 1");

    // An empty filter compiles to no program, which matches nothing.
    edit_filter(window, "", "Ok");
    EXPECT_EQ(gui_take_warning(), "");
    EXPECT_STREQ(test_plugin()->filter_text, "");
    EXPECT_EQ(test_plugin()->filter, nullptr);

    // A disabled plug-in's filter can be looked at, not changed.
    click(window, "Disable");
    click(window, "Filter");
    dialog = filter_dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(filter_entry(dialog))));
    gtk_entry_set_text(GTK_ENTRY(filter_entry(dialog)), "frame");
    click(dialog, "Ok");
    EXPECT_EQ(filter_dialog(), nullptr);
    EXPECT_STREQ(test_plugin()->filter_text, "");
}

TEST_F(PluginsWindow, SaveStatusWritesTheFileOrSaysWhyNot)
{
    select_first_row(window);
    click(window, "Enable");
    edit_filter(window, "frame.pkt_len > 10", "Ok");
    const std::string path = gui_home() + "/.orvandel/plugins.status";
    click(window, "Save status");
    EXPECT_EQ(gui_take_warning(), "");
    char *contents = nullptr;
    ASSERT_TRUE(g_file_get_contents(path.c_str(), &contents, nullptr, nullptr));
    EXPECT_STREQ(contents, "orvtest.so 0.1 1\nframe.pkt_len > 10\n");
    g_free(contents);

    // A directory in the file's place cannot be written.
    ASSERT_EQ(g_unlink(path.c_str()), 0);
    ASSERT_EQ(g_mkdir(path.c_str(), 0700), 0);
    click(window, "Save status");
    EXPECT_EQ(gui_take_warning(), "Can't open ~/.orvandel/plugins.status\nfor writing");
    g_rmdir(path.c_str());
}

}  // namespace
