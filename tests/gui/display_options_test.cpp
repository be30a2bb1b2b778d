// The display options dialog: its buttons' states, Apply, OK and Cancel on the time column and the settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "column.h"
#include "decoder-entries.h"
#include "decoder-options.h"
#include "display-options.h"
#include "file-ops.h"
#include "gui-fixture.h"
#include "main-window.h"
#include "menus.h"
#include "resolv.h"
#include "ui-calls.h"

namespace {

const bool registered = [] {
    gui_register_start({{"-n", "-r", ORVANDEL_SOURCE_DIR "/samples/sample.pcap"}, {}});
    return true;
}();

const char title[] = "Orvandel: Display Options";

GtkWidget *open_dialog()
{
    return gui_open_from_menu("/Display/Options...", title);
}

GtkToggleButton *toggle(GtkWidget *window, const char *key)
{
    return GTK_TOGGLE_BUTTON(g_object_get_data(G_OBJECT(window), key));
}

// The time column of the third row: frame 3, 1.250 ms after frame 2 and 1.662 ms after frame 1.
std::string time_cell()
{
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(pkt_list_widget));
    GtkTreeIter iter;
    if (!gtk_tree_model_iter_nth_child(model, &iter, nullptr, 2))
        return "<no row>";
    char *text = nullptr;
    gtk_tree_model_get(model, &iter, 1, &text, -1);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

TEST(DisplayOptions, ShowsTheSettingsInForce)
{
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(gui_label_texts(window),
              (std::vector<std::string>{"Time of day",
                                        "Seconds since beginning of capture",
                                        "Seconds since previous frame",
                                        "Automatic scrolling in live capture",
                                        "Enable name resolution",
                                        "Decode IPv4 TOS field as DiffServ Field",
                                        "OK",
                                        "Apply",
                                        "Cancel"}));
    EXPECT_FALSE(gtk_toggle_button_get_active(toggle(window, "display_time_abs")));
    EXPECT_TRUE(gtk_toggle_button_get_active(toggle(window, "display_time_rel")));
    EXPECT_FALSE(gtk_toggle_button_get_active(toggle(window, "display_time_delta")));
    EXPECT_EQ(gtk_toggle_button_get_active(toggle(window, "display_auto_scroll")), capture_auto_scroll != 0);
    EXPECT_FALSE(gtk_toggle_button_get_active(toggle(window, "display_name_resolution")));  // -n
    EXPECT_TRUE(gtk_toggle_button_get_active(toggle(window, "display_ip_dscp")));
    EXPECT_EQ(display_options_initial_time, TIME_RELATIVE);

    // The command again raises this dialog, whose unapplied states stay as they are.
    gtk_toggle_button_set_active(toggle(window, "display_ip_dscp"), FALSE);
    EXPECT_EQ(open_dialog(), window);
    EXPECT_FALSE(gtk_toggle_button_get_active(toggle(window, "display_ip_dscp")));
    EXPECT_TRUE(ip_show_dscp);

    // Escape cancels: nothing unapplied takes effect.
    gui_send_key(window, GDK_KEY_Escape);
    gui_process_events();
    EXPECT_TRUE(gui_windows_titled(title).empty());
    EXPECT_TRUE(ip_show_dscp);
}

TEST(DisplayOptions, CancelUndoesOnlyTheTimeFormat)
{
    ASSERT_EQ(time_cell(), "0.001662");
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    gtk_toggle_button_set_active(toggle(window, "display_time_delta"), TRUE);
    gtk_toggle_button_set_active(toggle(window, "display_name_resolution"), TRUE);
    gtk_toggle_button_set_active(toggle(window, "display_ip_dscp"), FALSE);
    gui_click_labelled(window, "Apply");
    EXPECT_EQ(time_display, TIME_DELTA);
    EXPECT_EQ(time_cell(), "0.001250");
    EXPECT_TRUE(name_resolution);
    EXPECT_FALSE(ip_show_dscp);
    ASSERT_EQ(gui_windows_titled(title).size(), 1u);

    gui_click_labelled(window, "Cancel");
    EXPECT_TRUE(gui_windows_titled(title).empty());
    EXPECT_EQ(time_display, TIME_RELATIVE);
    EXPECT_EQ(time_cell(), "0.001662");
    EXPECT_TRUE(name_resolution);
    EXPECT_FALSE(ip_show_dscp);

    // OK sets them back, and re-times the list even when the format did not change.
    window = open_dialog();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(gtk_toggle_button_get_active(toggle(window, "display_name_resolution")));
    gtk_toggle_button_set_active(toggle(window, "display_name_resolution"), FALSE);
    gtk_toggle_button_set_active(toggle(window, "display_ip_dscp"), TRUE);
    packet_list_set_text(2, 1, "stale");
    ASSERT_EQ(time_cell(), "stale");
    gui_click_labelled(window, "OK");
    EXPECT_TRUE(gui_windows_titled(title).empty());
    EXPECT_EQ(time_cell(), "0.001662");
    EXPECT_FALSE(name_resolution);
    EXPECT_TRUE(ip_show_dscp);
}

TEST(DisplayOptions, ClosedByTheWindowManagerNothingIsRestored)
{
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    gtk_toggle_button_set_active(toggle(window, "display_time_delta"), TRUE);
    gui_click_labelled(window, "Apply");
    gtk_widget_destroy(window);
    gui_process_events();
    EXPECT_EQ(time_display, TIME_DELTA);

    // The next dialog starts from the format in force then.
    window = open_dialog();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(display_options_initial_time, TIME_DELTA);
    EXPECT_TRUE(gtk_toggle_button_get_active(toggle(window, "display_time_delta")));
    gtk_toggle_button_set_active(toggle(window, "display_time_rel"), TRUE);
    gui_click_labelled(window, "OK");
    EXPECT_EQ(time_display, TIME_RELATIVE);
    EXPECT_EQ(time_cell(), "0.001662");
}

}  // namespace
