// Dialog keyboard behaviour: Enter presses OK, Escape presses Cancel, mnemonic radio and check buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog-utils.h"
#include "gui-fixture.h"
#include "main-window.h"
#include "ui-calls.h"

namespace {

void count_click(GtkWidget *, gpointer counter)
{
    ++*static_cast<int *>(counter);
}

// A small dialog: an entry, a radio pair, a check button and OK / Cancel, with its accelerator group.
struct test_dialog {
    GtkWidget *window, *entry, *forward, *backward, *check, *plain, *ok, *cancel;
    GtkAccelGroup *accel_group;
    int ok_clicks = 0, cancel_clicks = 0;

    test_dialog()
    {
        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(window), "dialog under test");
        accel_group = gtk_accel_group_new();
        gtk_window_add_accel_group(GTK_WINDOW(window), accel_group);
        GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
        gtk_container_add(GTK_CONTAINER(window), box);
        entry = gtk_entry_new();
        forward = dialog_radio_button_mnemonic(nullptr, "_Forward", accel_group);
        backward = dialog_radio_button_mnemonic(
            gtk_radio_button_get_group(GTK_RADIO_BUTTON(forward)), "_Backward", accel_group);
        check = dialog_check_button_mnemonic("_Hex dump", accel_group);
        plain = dialog_check_button_mnemonic("Plain", accel_group);
        ok = gtk_button_new_with_label("OK");
        cancel = gtk_button_new_with_label("Cancel");
        for (GtkWidget *w : {entry, forward, backward, check, plain, ok, cancel})
            gtk_box_pack_start(GTK_BOX(box), w, FALSE, FALSE, 0);
        g_signal_connect(ok, "clicked", G_CALLBACK(count_click), &ok_clicks);
        g_signal_connect(cancel, "clicked", G_CALLBACK(count_click), &cancel_clicks);
        dialog_enter_activates(entry, ok);
        dialog_escape_activates(window, cancel);
        gtk_widget_show_all(window);
        gui_process_events();
    }
    ~test_dialog()
    {
        gtk_widget_destroy(window);
        g_object_unref(accel_group);
        gui_process_events();
    }
    void focus(GtkWidget *widget) { gtk_window_set_focus(GTK_WINDOW(window), widget); }
    bool active(GtkWidget *button) const { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)); }
};

std::vector<std::string> criticals;

void collect_critical(const gchar *, GLogLevelFlags, const gchar *message, gpointer)
{
    criticals.emplace_back(message);
}

TEST(DialogUtils, EnterInTheEntryPressesOk)
{
    test_dialog d;
    d.focus(d.entry);
    gui_send_key(d.window, GDK_KEY_Return);
    EXPECT_EQ(d.ok_clicks, 1);
    EXPECT_EQ(d.cancel_clicks, 0);
    // Enter elsewhere is the focused widget's business.
    d.focus(d.check);
    gui_send_key(d.window, GDK_KEY_Return);
    EXPECT_EQ(d.ok_clicks, 1);
}

TEST(DialogUtils, EscapePressesCancelOtherKeysGoOn)
{
    test_dialog d;
    d.focus(d.entry);
    gui_send_key(d.window, GDK_KEY_Escape);
    EXPECT_EQ(d.cancel_clicks, 1);
    EXPECT_EQ(d.ok_clicks, 0);
    gui_send_key(d.window, GDK_KEY_x);
    EXPECT_EQ(d.cancel_clicks, 1);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(d.entry)), "x");

    GdkEvent *event = gdk_event_new(GDK_KEY_PRESS);
    event->key.keyval = GDK_KEY_Escape;
    EXPECT_TRUE(dialog_escape_key_cb(d.window, &event->key, d.cancel));
    event->key.keyval = GDK_KEY_Tab;
    EXPECT_FALSE(dialog_escape_key_cb(d.window, &event->key, d.cancel));
    EXPECT_EQ(d.cancel_clicks, 2);

    // Without a widget or an event it complains and consumes nothing.
    criticals.clear();
    guint handler = g_log_set_handler(
        nullptr, static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_FLAG_FATAL), collect_critical, nullptr);
    EXPECT_FALSE(dialog_escape_key_cb(nullptr, &event->key, d.cancel));
    EXPECT_FALSE(dialog_escape_key_cb(d.window, nullptr, d.cancel));
    g_log_remove_handler(nullptr, handler);
    gdk_event_free(event);
    ASSERT_EQ(criticals.size(), 2u);
    EXPECT_NE(criticals[0].find("assertion `widget != NULL' failed."), std::string::npos) << criticals[0];
    EXPECT_EQ(criticals[0].rfind("file dialog-utils.cpp: line ", 0), 0u) << criticals[0];
    EXPECT_NE(criticals[1].find("assertion `event != NULL' failed."), std::string::npos) << criticals[1];
    EXPECT_EQ(d.cancel_clicks, 2);
}

TEST(DialogUtils, MnemonicLabels)
{
    test_dialog d;
    GtkWidget *label = gtk_bin_get_child(GTK_BIN(d.forward));
    ASSERT_TRUE(GTK_IS_LABEL(label));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "Forward");
    EXPECT_EQ(gtk_label_get_mnemonic_keyval(GTK_LABEL(label)), GDK_KEY_f);
    EXPECT_EQ(gtk_label_get_xalign(GTK_LABEL(label)), 0.0f);
    EXPECT_EQ(gtk_label_get_yalign(GTK_LABEL(label)), 0.5f);
    EXPECT_EQ(gtk_radio_button_get_group(GTK_RADIO_BUTTON(d.forward)),
              gtk_radio_button_get_group(GTK_RADIO_BUTTON(d.backward)));

    // Two accelerators (the letter, and Alt with it) on each mnemonic button; none without an underscore.
    GList *closures = gtk_widget_list_accel_closures(d.forward);
    EXPECT_EQ(g_list_length(closures), 2u);
    g_list_free(closures);
    closures = gtk_widget_list_accel_closures(d.plain);
    EXPECT_EQ(closures, nullptr);
    g_list_free(closures);
}

TEST(DialogUtils, MnemonicsPressTheirButtons)
{
    test_dialog d;
    d.focus(d.ok);
    ASSERT_TRUE(d.active(d.forward));
    gui_send_key(d.window, GDK_KEY_b);
    EXPECT_TRUE(d.active(d.backward));
    gui_send_key(d.window, GDK_KEY_f, GDK_MOD1_MASK);
    EXPECT_TRUE(d.active(d.forward));
    gui_send_key(d.window, GDK_KEY_h);
    EXPECT_TRUE(d.active(d.check));
    gui_send_key(d.window, GDK_KEY_h, GDK_MOD1_MASK);
    EXPECT_FALSE(d.active(d.check));
    EXPECT_EQ(d.ok_clicks, 0);
}

TEST(DialogUtils, BareLettersAreTextInAnEntry)
{
    test_dialog d;
    d.focus(d.entry);
    gui_send_key(d.window, GDK_KEY_b);
    gui_send_key(d.window, GDK_KEY_h);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(d.entry)), "bh");
    EXPECT_TRUE(d.active(d.forward));
    EXPECT_FALSE(d.active(d.check));
    // With Alt the letter still presses the button.
    gui_send_key(d.window, GDK_KEY_b, GDK_MOD1_MASK);
    EXPECT_TRUE(d.active(d.backward));
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(d.entry)), "bh");
}

// Dialogs are transient for the window they were opened from, so that the window manager puts them
// over it; a window that stands alone is not.
TEST(DialogUtils, DialogsAreTransientForTheWindowTheyCameFrom)
{
    const struct {
        const char *path, *title;
    } dialogs[] = {
        {"/Edit/Preferences...", "Orvandel: Preferences"},
        {"/Display/Options...", "Orvandel: Display Options"},
        {"/Edit/Filters...", "Orvandel: Filters"},
        {"/File/Open...", "Orvandel: Open Capture File"},
    };
    for (const auto &d : dialogs) {
        SCOPED_TRACE(d.path);
        GtkWidget *window = gui_open_from_menu(d.path, d.title);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(window)), GTK_WINDOW(main_window_widget));
        gtk_widget_destroy(window);
        gui_process_events();
    }
    message_box(MESSAGE_BOX_WARNING, nullptr, "%s", "over the main window");
    GtkWidget *box = gui_only_window("Orvandel: Warning");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(box)), GTK_WINDOW(main_window_widget));
    gtk_widget_destroy(box);

    GtkWidget *alone = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    window_stands_alone(alone);
    gtk_widget_show(alone);
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(alone)), nullptr);
    gtk_widget_destroy(alone);
}

}  // namespace
