// Start-up that meets errors: a read filter that does not compile and an unreadable preferences
// file are shown in message boxes, and so is a capture (-k) on an interface that is not there,
// after which Open stays usable; closing the window ends the main loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dfilter.h"
#include "file.h"
#include "gui-fixture.h"
#include "main-window.h"
#include "main.h"
#include "menus.h"
#include "ui-calls.h"

namespace {

const char bad_filter[] = "frame.number ==";

const bool registered = [] {
    gui_register_start(
        {{"-r", "/nonexistent-dir/trace.pcap", "-R", bad_filter, "-k", "-i", "orvnosuch0"}, {{"preferences/", ""}}});
    return true;
}();

std::vector<std::string> warning_texts()
{
    std::vector<std::string> texts;
    for (GtkWidget *box : gui_windows_titled("Orvandel: Warning")) {
        std::vector<std::string> labels = gui_label_texts(box);
        if (!labels.empty())
            texts.push_back(labels[0]);
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

TEST(StartupErrors, ShownInMessageBoxes)
{
    dfilter_program *probe = nullptr;
    ASSERT_NE(dfilter_build(bad_filter, &probe), 0);
    std::vector<std::string> expected = {
        "Could not open preferences file\n\"" + gui_home() + "/.orvandel/preferences\": Is a directory.",
        dfilter_error_text,
    };
    std::vector<std::string> texts = warning_texts();
    const std::string capture_failed = "The capture session could not be initiated (";
    auto capture_message = std::find_if(
        texts.begin(), texts.end(), [&](const std::string &text) { return text.rfind(capture_failed, 0) == 0; });
    ASSERT_NE(capture_message, texts.end());
    texts.erase(capture_message);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(texts, expected);
    // Nothing was opened, so the open dialog's directory is not set.
    EXPECT_EQ(last_open_dir, nullptr);
    EXPECT_EQ(cf.read_filter, nullptr);
    // The preferences' defaults are in force.
    EXPECT_EQ(cf.columns.count, 6);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(main_window_widget)), "The Orvandel Network Analyzer");
}

TEST(StartupErrors, OpenStaysUsableAfterACommandLineCapture)
{
    EXPECT_STREQ(cf.interface, "orvnosuch0");
    EXPECT_TRUE(gtk_widget_get_sensitive(menus_bar_item("/File/Open...")));
    EXPECT_TRUE(gtk_widget_get_sensitive(menus_bar_item("/Capture/Start...")));
}

gboolean close_main_window(gpointer)
{
    gtk_window_close(GTK_WINDOW(main_window_widget));
    return G_SOURCE_REMOVE;
}

// Last: it ends the main window.
TEST(StartupErrors, ClosingTheWindowEndsTheMainLoop)
{
    ASSERT_NE(main_window_widget, nullptr);
    main_window_set_title("trace.pcap - Orvandel");
    g_idle_add(close_main_window, nullptr);
    gtk_main();
    gui_process_events();
    EXPECT_EQ(main_window_widget, nullptr);
    EXPECT_EQ(gtk_main_level(), 0u);
}

}  // namespace
