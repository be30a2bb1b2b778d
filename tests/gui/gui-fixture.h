// Starting the program inside a GUI test, and driving its widgets with synthetic events.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

// What one test program starts with: the arguments after the program name, and the files of its
// private home's ".orvandel" directory (name, contents; a name ending in "/" is made a directory).
struct gui_start_config {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> user_files;
};

// Registers the start-up of this test program; it runs once, before the first test, and every
// test is skipped when there is no display.
void gui_register_start(const gui_start_config &config);
const std::string &gui_home();

// Runs every pending event.
void gui_process_events();
// Runs events until the file chooser reports this file name: it settles a name only once its
// folder is loaded. FALSE when it never does.
bool gui_chooser_shows(GtkWidget *chooser, const std::string &name);
// Visible toplevel windows with this title, oldest first.
std::vector<GtkWidget *> gui_windows_titled(const char *title);
void gui_destroy_windows_titled(const char *title);
// After running pending events, the one visible window with this title (a test failure when
// there is not exactly one; the newest of several, nullptr for none).
GtkWidget *gui_only_window(const char *title);
// Activates the menu bar item at this path and returns the one window with this title it opened.
GtkWidget *gui_open_from_menu(const char *menu_path, const char *title);
// The text of the one warning shown, which is then closed; "" when there was none.
std::string gui_take_warning();
// The widget stored as the object's data under this key (nullptr for none).
GtkWidget *gui_data_widget(GtkWidget *object, const char *key);
// Every widget of this type below root (root included), in depth-first order.
std::vector<GtkWidget *> gui_find_all(GtkWidget *root, GType type);
// The texts of every label below root, in order.
std::vector<std::string> gui_label_texts(GtkWidget *root);
// The first button below root whose label is this text; nullptr for none.
GtkWidget *gui_button_labelled(GtkWidget *root, const char *label);
// Clicks the first button below window with this label and runs the events that follow; a test
// failure when there is none.
void gui_click_labelled(GtkWidget *window, const char *label);
// The labels of every button below root, in order.
std::vector<std::string> gui_button_labels(GtkWidget *root);

// A key press (and its release) delivered as GTK would deliver it to the window.
void gui_send_key(GtkWidget *window, guint keyval, GdkModifierType state = static_cast<GdkModifierType>(0));
// A button press at (5, 5) of the window (such as a tree view's bin window).
void gui_send_button_press(GdkWindow *window, guint button);
