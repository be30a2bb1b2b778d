// The plug-ins window over a build of the test plug-in that exports no plugin_init: Enable warns and
// the plug-in stays disabled, in the list and in the core.
#include <gtest/gtest.h>

#include <glib.h>

#include <string>
#include <vector>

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
    gui_register_start({{}, {{"plugins/", ""}, {"plugins/orvnoinit.so", plugin_bytes()}}});
    return true;
}();

std::string enabled_cell(GtkWidget *list)
{
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(list));
    GtkTreeIter iter;
    if (!gtk_tree_model_iter_children(model, &iter, nullptr))
        return "<no row>";
    char *text = nullptr;
    gtk_tree_model_get(model, &iter, PLUGINS_COL_ENABLED, &text, -1);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

TEST(PluginsWithoutInit, EnableWarnsAndLeavesThePluginDisabled)
{
    plugin_entry *entry = plugins_find("orvnoinit.so", "0.1");
    ASSERT_NE(entry, nullptr);
    GtkWidget *window = gui_open_from_menu("/Tools/Plugins...", "Orvandel: Plugins");
    ASSERT_NE(window, nullptr);
    std::vector<GtkWidget *> lists = gui_find_all(window, GTK_TYPE_TREE_VIEW);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(enabled_cell(lists[0]), "No");
    GtkTreePath *path = gtk_tree_path_new_first();
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(lists[0])), path);
    gtk_tree_path_free(path);
    gui_process_events();

    for (int attempt = 0; attempt < 2; attempt++) {
        gui_click_labelled(window, "Enable");
        EXPECT_EQ(gui_take_warning(), "Failed to find plugin_init()") << attempt;
        EXPECT_EQ(enabled_cell(lists[0]), "No") << attempt;
        EXPECT_FALSE(entry->enabled) << attempt;
        EXPECT_EQ(plugins_enabled_count, 0u) << attempt;
    }
    // "No" is true: Disable has nothing to do.
    gui_click_labelled(window, "Disable");
    EXPECT_EQ(gui_take_warning(), "");
    EXPECT_EQ(plugins_enabled_count, 0u);
}

}  // namespace
