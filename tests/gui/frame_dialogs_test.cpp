// Go To Frame and Find Frame: opened from their menu items, their checks and warnings, the selection they make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file-ops.h"
#include "find-dialog.h"
#include "goto-dialog.h"
#include "gui-fixture.h"
#include "main-window.h"
#include "menus.h"

namespace {

const bool registered = [] {
    gui_register_start({{"-n", "-r", ORVANDEL_SOURCE_DIR "/samples/sample.pcap"}, {}});
    return true;
}();

const char goto_title[] = "Orvandel: Go To Frame";
const char find_title[] = "Orvandel: Find Frame";

void activate_menu(const char *path)
{
    gtk_menu_item_activate(GTK_MENU_ITEM(menus_bar_item(path)));
    gui_process_events();
}

void set_filter_bar(const char *text)
{
    auto *entry = static_cast<GtkWidget *>(
        g_object_get_data(G_OBJECT(menus_bar_item("/File/Open...")), "display_filter_entry"));
    gtk_entry_set_text(GTK_ENTRY(entry), text);
    g_signal_emit_by_name(entry, "activate");
    gui_process_events();
}

TEST(GoToFrame, ChecksTheNumberAndSelectsTheFrame)
{
    ASSERT_TRUE(gtk_widget_get_sensitive(menus_bar_item("/Edit/Go To Frame...")));
    activate_menu("/Edit/Go To Frame...");
    GtkWidget *window = gui_only_window(goto_title);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(gui_label_texts(window), (std::vector<std::string>{"Frame number:", "OK", "Cancel"}));
    EXPECT_EQ(gui_button_labels(window), (std::vector<std::string>{"OK", "Cancel"}));
    GtkWidget *entry = gui_data_widget(window, "goto_fnumber_te");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), entry);
    EXPECT_TRUE(gtk_widget_has_default(gui_button_labelled(window, "OK")));

    const struct {
        const char *text;
        const char *warning;
    } cases[] = {
        {"", "The frame number you entered isn't a valid number."},
        {"12a", "The frame number you entered isn't a valid number."},
        {"abc", "The frame number you entered isn't a valid number."},
        {"12 ", "The frame number you entered isn't a valid number."},
        {"-3", "The frame number you entered isn't a valid number."},
        // Beyond a frame number's range rather than cut down to one.
        {"4294967299", "The frame number you entered isn't a valid number."},
        {"23", "There is no frame with that frame number."},
        {"4294967295", "There is no frame with that frame number."},
    };
    for (const auto &c : cases) {
        gtk_entry_set_text(GTK_ENTRY(entry), c.text);
        // Enter in the entry runs the same check as OK.
        g_signal_emit_by_name(entry, "activate");
        EXPECT_EQ(gui_take_warning(), c.warning) << c.text;
        EXPECT_EQ(gui_windows_titled(goto_title).size(), 1u) << "the dialog stays open after: " << c.text;
    }

    gtk_entry_set_text(GTK_ENTRY(entry), "  12");
    gtk_button_clicked(GTK_BUTTON(gui_button_labelled(window, "OK")));
    EXPECT_EQ(gui_take_warning(), "");
    EXPECT_TRUE(gui_windows_titled(goto_title).empty());
    ASSERT_NE(cf.current_frame, nullptr);
    EXPECT_EQ(cf.current_frame->number, 12u);
}

TEST(GoToFrame, AHiddenFrameIsNotDisplayedAndEscapeCancels)
{
    set_filter_bar("arp");
    goto_frame_menu_cb(nullptr, nullptr, 0);
    goto_frame_menu_cb(nullptr, nullptr, 0);
    gui_process_events();
    // Each use opens a dialog of its own.
    std::vector<GtkWidget *> windows = gui_windows_titled(goto_title);
    ASSERT_EQ(windows.size(), 2u);
    GtkWidget *entry = gui_data_widget(windows[0], "goto_fnumber_te");
    gtk_entry_set_text(GTK_ENTRY(entry), "5");
    g_signal_emit_by_name(entry, "activate");
    EXPECT_EQ(gui_take_warning(), "The frame with that frame number is not currently being displayed.");
    gtk_entry_set_text(GTK_ENTRY(entry), "2");
    g_signal_emit_by_name(entry, "activate");
    EXPECT_EQ(gui_take_warning(), "");
    EXPECT_EQ(cf.current_frame->number, 2u);

    gui_send_key(windows[1], GDK_KEY_Escape);
    gui_process_events();
    EXPECT_TRUE(gui_windows_titled(goto_title).empty());
    set_filter_bar("");
}

TEST(FindFrame, SearchesBothWaysAndRemembersTheSearch)
{
    g_free(cf.find_filter_text);
    cf.find_filter_text = nullptr;
    cf.find_backward = FALSE;
    ASSERT_EQ(file_goto_frame(&cf, 3), FILE_GOTO_SELECTED);
    gui_process_events();

    activate_menu("/Edit/Find Frame...");
    GtkWidget *window = gui_only_window(find_title);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(gui_label_texts(window), (std::vector<std::string>{"Filter:", "Forward", "Backward", "OK", "Cancel"}));
    std::vector<GtkWidget *> radios = gui_find_all(window, GTK_TYPE_RADIO_BUTTON);
    ASSERT_EQ(radios.size(), 2u);
    GtkWidget *entry = gui_data_widget(window, "find_filter_te");
    GtkWidget *backward = gui_data_widget(window, "find_backward");
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(backward, nullptr);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "");
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(backward)));
    EXPECT_EQ(g_object_get_data(G_OBJECT(gui_button_labelled(window, "Filter:")), "filter_te_ptr"), entry);

    // Choosing the command again raises this dialog.
    activate_menu("/Edit/Find Frame...");
    EXPECT_EQ(gui_only_window(find_title), window);

    // Nothing to search with changes neither the text nor the direction.
    gtk_entry_set_text(GTK_ENTRY(entry), "   ");
    g_signal_emit_by_name(entry, "activate");
    EXPECT_EQ(gui_take_warning(), "You didn't specify a filter to use when searching for a frame.");
    EXPECT_EQ(cf.find_filter_text, nullptr);

    // A filter that does not compile says why, verbatim.
    gtk_entry_set_text(GTK_ENTRY(entry), "udp.port ==");
    g_signal_emit_by_name(entry, "activate");
    EXPECT_NE(gui_take_warning(), "");
    EXPECT_EQ(cf.find_filter_text, nullptr);
    EXPECT_EQ(gui_only_window(find_title), window);

    // No match: the text and direction are kept all the same, and the dialog stays.
    gtk_entry_set_text(GTK_ENTRY(entry), "ip.src == 1.2.3.4");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(backward), TRUE);
    gtk_button_clicked(GTK_BUTTON(gui_button_labelled(window, "OK")));
    EXPECT_EQ(gui_take_warning(), "No packet matched that filter.");
    EXPECT_STREQ(cf.find_filter_text, "ip.src == 1.2.3.4");
    EXPECT_TRUE(cf.find_backward);
    EXPECT_EQ(cf.current_frame->number, 3u);
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), entry);

    // Backward from frame 3 goes round to the last ICMPv6 frame.
    gtk_entry_set_text(GTK_ENTRY(entry), "icmpv6");
    gtk_button_clicked(GTK_BUTTON(gui_button_labelled(window, "OK")));
    EXPECT_EQ(gui_take_warning(), "");
    EXPECT_TRUE(gui_windows_titled(find_title).empty());
    EXPECT_EQ(cf.current_frame->number, 17u);
    EXPECT_STREQ(cf.find_filter_text, "icmpv6");

    // The next dialog starts from the last search; forward from 17 goes round to 16.
    find_frame_menu_cb(nullptr, nullptr, 0);
    window = gui_only_window(find_title);
    ASSERT_NE(window, nullptr);
    entry = gui_data_widget(window, "find_filter_te");
    backward = gui_data_widget(window, "find_backward");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "icmpv6");
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(backward)));
    radios = gui_find_all(window, GTK_TYPE_RADIO_BUTTON);
    ASSERT_EQ(radios.size(), 2u);
    EXPECT_EQ(radios[1], backward);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(radios[0]), TRUE);
    g_signal_emit_by_name(entry, "activate");
    EXPECT_EQ(gui_take_warning(), "");
    EXPECT_EQ(cf.current_frame->number, 16u);
    EXPECT_FALSE(cf.find_backward);
}

TEST(FindFrame, ClosingTakesItsFilterDialogAlongAndForgetsTheDialog)
{
    g_free(cf.find_filter_text);
    cf.find_filter_text = g_strdup("tcp");
    cf.find_backward = FALSE;
    find_frame_menu_cb(nullptr, nullptr, 0);
    GtkWidget *window = gui_only_window(find_title);
    ASSERT_NE(window, nullptr);
    GtkWidget *filter_dialog = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(filter_dialog), "filter dialog");
    gtk_widget_show(filter_dialog);
    g_object_set_data(G_OBJECT(window), "filter_dialog_ptr", filter_dialog);
    gtk_button_clicked(GTK_BUTTON(gui_button_labelled(window, "Cancel")));
    gui_process_events();
    EXPECT_TRUE(gui_windows_titled(find_title).empty());
    EXPECT_TRUE(gui_windows_titled("filter dialog").empty());

    // A new one is built next time; the direction's mnemonics work from the entry, Escape closes it.
    find_frame_menu_cb(nullptr, nullptr, 0);
    window = gui_only_window(find_title);
    ASSERT_NE(window, nullptr);
    GtkWidget *backward = gui_data_widget(window, "find_backward");
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(backward)));
    gui_send_key(window, GDK_KEY_b, GDK_MOD1_MASK);
    gui_process_events();
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(backward)));
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(gui_data_widget(window, "find_filter_te"))), "tcp");
    EXPECT_FALSE(cf.find_backward);  // until OK
    gui_send_key(window, GDK_KEY_Escape);
    gui_process_events();
    EXPECT_TRUE(gui_windows_titled(find_title).empty());
}

}  // namespace
