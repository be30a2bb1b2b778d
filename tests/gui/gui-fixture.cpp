// The in-process start-up of GUI tests and the synthetic key and button events they drive widgets with.
#include "gui-fixture.h"

#include <gtest/gtest.h>

#include <glib/gstdio.h>

#include <cstdlib>

#include "main.h"
#include "menus.h"

namespace {

std::string home_dir;

class gui_environment : public ::testing::Environment {
public:
    explicit gui_environment(gui_start_config config) : config_(std::move(config)) {}

    void SetUp() override
    {
        if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
            GTEST_SKIP() << "no display: run under xvfb-run";
        char *dir = g_dir_make_tmp("orvandel-gui-XXXXXX", nullptr);
        ASSERT_NE(dir, nullptr);
        home_dir = dir;
        g_free(dir);
        setenv("HOME", home_dir.c_str(), 1);
        std::string user_dir = home_dir + "/.orvandel";
        g_mkdir(user_dir.c_str(), 0700);
        for (const auto &[name, contents] : config_.user_files) {
            std::string path = user_dir + "/" + name;
            if (!name.empty() && name.back() == '/')
                g_mkdir(path.c_str(), 0700);
            else
                g_file_set_contents(path.c_str(), contents.data(), static_cast<gssize>(contents.size()), nullptr);
        }
        args_.push_back(g_strdup("orvandel"));
        for (const std::string &arg : config_.args)
            args_.push_back(g_strdup(arg.c_str()));
        args_.push_back(nullptr);
        orvandel_start(static_cast<int>(args_.size()) - 1, args_.data());
        // Scrolls land at once: an animated scroll moves only while the frame clock ticks, and on a
        // loaded machine it was once seen to stop half-way.
        if (GtkSettings *settings = gtk_settings_get_default())
            g_object_set(settings, "gtk-enable-animations", FALSE, nullptr);
        gui_process_events();
    }

    void TearDown() override
    {
        if (home_dir.empty())
            return;
        std::string command = "rm -rf '" + home_dir + "'";
        if (system(command.c_str()) != 0)
            ADD_FAILURE() << "could not remove " << home_dir;
    }

private:
    gui_start_config config_;
    std::vector<char *> args_;  // kept: GTK and the options may keep pointers into them
};

void collect(GtkWidget *widget, GType type, std::vector<GtkWidget *> *found)
{
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type))
        found->push_back(widget);
    if (GTK_IS_CONTAINER(widget)) {
        GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList *l = children; l; l = l->next)
            collect(GTK_WIDGET(l->data), type, found);
        g_list_free(children);
    }
}

void deliver(GdkEvent *event)
{
    gtk_main_do_event(event);
    gdk_event_free(event);
}

GdkSeat *seat()
{
    return gdk_display_get_default_seat(gdk_display_get_default());
}

}  // namespace

void gui_register_start(const gui_start_config &config)
{
    ::testing::AddGlobalTestEnvironment(new gui_environment(config));
}

const std::string &gui_home()
{
    return home_dir;
}

void gui_process_events()
{
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

std::vector<GtkWidget *> gui_windows_titled(const char *title)
{
    std::vector<GtkWidget *> found;
    GList *windows = gtk_window_list_toplevels();
    for (GList *l = windows; l; l = l->next) {
        GtkWidget *window = GTK_WIDGET(l->data);
        const char *t = gtk_window_get_title(GTK_WINDOW(window));
        if (t && g_strcmp0(t, title) == 0 && gtk_widget_get_visible(window))
            found.push_back(window);
    }
    g_list_free(windows);
    return found;
}

void gui_destroy_windows_titled(const char *title)
{
    for (GtkWidget *window : gui_windows_titled(title))
        gtk_widget_destroy(window);
    gui_process_events();
}

GtkWidget *gui_only_window(const char *title)
{
    gui_process_events();
    std::vector<GtkWidget *> windows = gui_windows_titled(title);
    EXPECT_EQ(windows.size(), 1u) << title;
    return windows.empty() ? nullptr : windows.back();
}

GtkWidget *gui_open_from_menu(const char *menu_path, const char *title)
{
    gtk_menu_item_activate(GTK_MENU_ITEM(menus_bar_item(menu_path)));
    return gui_only_window(title);
}

std::string gui_take_warning()
{
    gui_process_events();
    std::vector<GtkWidget *> boxes = gui_windows_titled("Orvandel: Warning");
    if (boxes.empty())
        return "";
    EXPECT_EQ(boxes.size(), 1u);
    std::vector<std::string> labels = gui_label_texts(boxes[0]);
    gui_destroy_windows_titled("Orvandel: Warning");
    gui_process_events();
    return labels.empty() ? "<no label>" : labels[0];
}

GtkWidget *gui_data_widget(GtkWidget *object, const char *key)
{
    return static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(object), key));
}

std::vector<GtkWidget *> gui_find_all(GtkWidget *root, GType type)
{
    std::vector<GtkWidget *> found;
    collect(root, type, &found);
    return found;
}

std::vector<std::string> gui_label_texts(GtkWidget *root)
{
    std::vector<std::string> texts;
    for (GtkWidget *label : gui_find_all(root, GTK_TYPE_LABEL))
        texts.emplace_back(gtk_label_get_text(GTK_LABEL(label)));
    return texts;
}

GtkWidget *gui_button_labelled(GtkWidget *root, const char *label)
{
    for (GtkWidget *button : gui_find_all(root, GTK_TYPE_BUTTON)) {
        if (g_strcmp0(gtk_button_get_label(GTK_BUTTON(button)), label) == 0)
            return button;
    }
    return nullptr;
}

void gui_click_labelled(GtkWidget *window, const char *label)
{
    for (GtkWidget *button : gui_find_all(window, GTK_TYPE_BUTTON)) {
        if (g_strcmp0(gtk_button_get_label(GTK_BUTTON(button)), label) == 0) {
            gtk_button_clicked(GTK_BUTTON(button));
            gui_process_events();
            return;
        }
    }
    ADD_FAILURE() << "no button " << label;
}

std::vector<std::string> gui_button_labels(GtkWidget *root)
{
    std::vector<std::string> labels;
    for (GtkWidget *button : gui_find_all(root, GTK_TYPE_BUTTON)) {
        const char *label = gtk_button_get_label(GTK_BUTTON(button));
        labels.emplace_back(label ? label : "");
    }
    return labels;
}

void gui_send_key(GtkWidget *window, guint keyval, GdkModifierType state)
{
    GdkWindow *gdk_window = gtk_widget_get_window(window);
    ASSERT_NE(gdk_window, nullptr) << "the window must be shown";
    guint16 keycode = 0;
    guint8 group = 0;
    GdkKeymapKey *keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(
            gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &count) &&
        count > 0) {
        keycode = static_cast<guint16>(keys[0].keycode);
        group = static_cast<guint8>(keys[0].group);
    }
    g_free(keys);
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent *event = gdk_event_new(type);
        event->key.window = GDK_WINDOW(g_object_ref(gdk_window));
        event->key.send_event = TRUE;
        event->key.time = GDK_CURRENT_TIME;
        event->key.state = type == GDK_KEY_PRESS ? state : static_cast<GdkModifierType>(0);
        event->key.keyval = keyval;
        event->key.hardware_keycode = keycode;
        event->key.group = group;
        gdk_event_set_device(event, gdk_seat_get_keyboard(seat()));
        deliver(event);
    }
    gui_process_events();
}

void gui_send_button_press(GdkWindow *window, guint button)
{
    GdkEvent *event = gdk_event_new(GDK_BUTTON_PRESS);
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = 5;
    event->button.y = 5;
    event->button.button = button;
    int x_root = 0, y_root = 0;
    gdk_window_get_root_coords(window, 5, 5, &x_root, &y_root);
    event->button.x_root = x_root;
    event->button.y_root = y_root;
    gdk_event_set_device(event, gdk_seat_get_pointer(seat()));
    deliver(event);
    gui_process_events();
}

bool gui_chooser_shows(GtkWidget *chooser, const std::string &name)
{
    for (int i = 0; i < 500; i++) {
        gui_process_events();
        char *current = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
        bool same = current && name == current;
        g_free(current);
        if (same)
            return true;
        g_usleep(2000);
    }
    return false;
}
