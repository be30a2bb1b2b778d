// Start-up of a GUI test program that captures: the program starts in a network namespace of the
// test's own, and while its capture runs a GLib timer sends UDP to 127.0.0.1 inside it and looks
// at the statistics window; the test's hook may press Stop.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <glib.h>

#include "file-ops.h"
#include "file.h"
#include "gui-fixture.h"
#include "main-window.h"
#include "main.h"
#include "netns.h"

struct live_capture_seen {
    int sent = 0;
    bool window_seen = false;          // the statistics window was up while packets were sent
    std::vector<std::string> labels;   // its label texts when first seen
    std::vector<std::string> buttons;  // its buttons' labels
    bool stop_pressed = false;
};

inline live_capture_seen live_seen;

inline GtkWidget *live_capture_window()
{
    std::vector<GtkWidget *> windows = gui_windows_titled("Orvandel: Capture / Playback");
    return windows.empty() ? nullptr : windows[0];
}

class live_capture_environment : public ::testing::Environment {
public:
    // stop_after: press Stop once this many datagrams were sent (-1: never).
    live_capture_environment(std::vector<std::string> args, int stop_after)
        : args_(std::move(args)), stop_after_(stop_after)
    {
    }

    void SetUp() override
    {
        if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
            GTEST_SKIP() << "no display: run under xvfb-run";
        std::string why = netns_.enter();
        if (!why.empty())
            GTEST_SKIP() << why;
        sink_ = std::make_unique<test_udp_sink>(9999);
        char *dir = g_dir_make_tmp("orvandel-gui-XXXXXX", nullptr);
        ASSERT_NE(dir, nullptr);
        home_ = dir;
        g_free(dir);
        setenv("HOME", home_.c_str(), 1);
        g_timeout_add(10, send_cb, this);
        argv_.push_back(g_strdup("orvandel"));
        for (const std::string &arg : args_)
            argv_.push_back(g_strdup(arg.c_str()));
        argv_.push_back(nullptr);
        // The capture runs, and ends, inside start-up.
        orvandel_start(static_cast<int>(argv_.size()) - 1, argv_.data());
        gui_process_events();
    }

    void TearDown() override
    {
        // As Quit would: the temporary capture file goes with it.
        file_close(&cf);
        sink_.reset();
        netns_.leave();
        if (!home_.empty()) {
            std::string command = "rm -rf '" + home_ + "'";
            EXPECT_EQ(system(command.c_str()), 0);
        }
    }

private:
    static gboolean send_cb(gpointer data)
    {
        auto *self = static_cast<live_capture_environment *>(data);
        GtkWidget *window = live_capture_window();
        if (window == nullptr)
            return live_seen.window_seen ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;  // not yet, or over
        if (!live_seen.window_seen) {
            live_seen.window_seen = true;
            live_seen.labels = gui_label_texts(window);
            live_seen.buttons = gui_button_labels(window);
        }
        if (self->stop_after_ >= 0 && live_seen.sent >= self->stop_after_) {
            for (GtkWidget *button : gui_find_all(window, GTK_TYPE_BUTTON))
                gtk_button_clicked(GTK_BUTTON(button));
            live_seen.stop_pressed = true;
            return G_SOURCE_REMOVE;
        }
        if (live_seen.sent < 200 && test_send_udp(9999, 32))
            live_seen.sent++;
        return G_SOURCE_CONTINUE;
    }

    std::vector<std::string> args_;
    int stop_after_;
    test_netns netns_;
    std::unique_ptr<test_udp_sink> sink_;
    std::string home_;
    std::vector<char *> argv_;  // kept: GTK and the options may keep pointers into them
};

// The number of rows of the main window's packet list.
inline int live_packet_list_rows()
{
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(pkt_list_widget));
    return model ? gtk_tree_model_iter_n_children(model, nullptr) : 0;
}
