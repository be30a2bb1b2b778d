// The print dialog and Print Packet: options set through the widgets reach the printout, and failures are shown.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <glib.h>

#include "file-ops.h"
#include "file.h"
#include "gui-fixture.h"
#include "menus.h"
#include "prefs.h"
#include "print-dialog.h"
#include "print.h"

namespace {

const bool registered = [] {
    gui_register_start({{"-n", "-r", ORVANDEL_SOURCE_DIR "/samples/sample.pcap"}, {}});
    return true;
}();

const char print_title[] = "Orvandel: Print";

// The button, radio or check button with this label (a mnemonic's underscore included).
GtkWidget *button_labelled(GtkWidget *root, const char *label)
{
    std::string shown;
    for (const char *p = label; *p; p++) {
        if (*p != '_')
            shown += *p;
    }
    for (GtkWidget *button : gui_find_all(root, GTK_TYPE_BUTTON)) {
        if (g_strcmp0(gtk_button_get_label(GTK_BUTTON(button)), label) == 0)
            return button;
        std::vector<std::string> labels = gui_label_texts(button);
        if (labels.size() == 1 && labels[0] == shown)
            return button;
    }
    ADD_FAILURE() << "no button " << label;
    return nullptr;
}

bool active(GtkWidget *root, const char *label)
{
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button_labelled(root, label)));
}

void choose(GtkWidget *root, const char *label)
{
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button_labelled(root, label)), TRUE);
}

std::string out_path(const char *name)
{
    return gui_home() + "/" + name;
}

std::string contents(const std::string &path)
{
    gchar *text = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &text, &length, nullptr))
        return "<unreadable>";
    std::string result(text, length);
    g_free(text);
    return result;
}

// What the printing code writes for these options, as the reference for the dialog's printout.
std::string printed_directly(print_options options, const char *name)
{
    std::string path = out_path(name);
    options.to_file = TRUE;
    options.destination = path.c_str();
    EXPECT_TRUE(file_print(&cf, &options));
    return contents(path);
}

GtkWidget *open_dialog()
{
    gtk_menu_item_activate(GTK_MENU_ITEM(menus_bar_item("/File/Print...")));
    return gui_only_window(print_title);
}

void set_prefs_text(char **field, const char *text)
{
    g_free(*field);
    *field = g_strdup(text);
}

size_t count_of(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

TEST(PrintDialog, SummaryToAFileThenRemembersFormatAndDestination)
{
    set_prefs_text(&user_prefs.print_command, "lpr -Pdesk");
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    // The first dialog of a run: plain text to the preference command, detail with every level.
    EXPECT_TRUE(active(window, "Plain _Text"));
    EXPECT_TRUE(active(window, "_Command"));
    EXPECT_TRUE(active(window, "Print _detail"));
    EXPECT_TRUE(active(window, "_Expand all levels"));
    EXPECT_FALSE(active(window, "Print _hex data"));
    GtkWidget *file_radio = button_labelled(window, "_File");
    GtkWidget *command_entry = gui_data_widget(file_radio, "printer_command_entry");
    GtkWidget *file_entry = gui_data_widget(file_radio, "printer_file_entry");
    ASSERT_NE(command_entry, nullptr);
    ASSERT_NE(file_entry, nullptr);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(command_entry)), "lpr -Pdesk");
    EXPECT_TRUE(gtk_widget_get_sensitive(command_entry));
    EXPECT_FALSE(gtk_widget_get_sensitive(file_entry));
    EXPECT_FALSE(gtk_widget_get_sensitive(button_labelled(window, "File:")));

    // The command again raises this dialog.
    gtk_menu_item_activate(GTK_MENU_ITEM(menus_bar_item("/File/Print...")));
    EXPECT_EQ(gui_only_window(print_title), window);

    choose(window, "_File");
    EXPECT_FALSE(gtk_widget_get_sensitive(command_entry));
    EXPECT_FALSE(gtk_widget_get_sensitive(gui_data_widget(file_radio, "printer_command_label")));
    EXPECT_TRUE(gtk_widget_get_sensitive(file_entry));
    EXPECT_TRUE(gtk_widget_get_sensitive(button_labelled(window, "File:")));

    // Summary makes the detail options insensitive, but their states still travel.
    choose(window, "Print _hex data");
    choose(window, "Print _summary");
    EXPECT_FALSE(gtk_widget_get_sensitive(button_labelled(window, "Print _hex data")));
    EXPECT_FALSE(gtk_widget_get_sensitive(button_labelled(window, "_Expand all levels")));
    EXPECT_FALSE(gtk_widget_get_sensitive(button_labelled(window, "Print _as displayed")));
    choose(window, "_PostScript");

    std::string path = out_path("summary.ps");
    gtk_entry_set_text(GTK_ENTRY(file_entry), path.c_str());
    // Enter in the file entry presses OK.
    g_signal_emit_by_name(file_entry, "activate");
    EXPECT_EQ(gui_take_warning(), "");
    EXPECT_TRUE(gui_windows_titled(print_title).empty());

    std::string printed = contents(path);
    EXPECT_EQ(printed, printed_directly({TRUE, nullptr, PRINT_FORMAT_POSTSCRIPT, TRUE, TRUE, TRUE}, "ref.ps"));
    EXPECT_EQ(printed.rfind("%!\n%!PS-Adobe-2.0\n", 0), 0u);
    // The column titles and one line per frame, each inside a hexdump string.
    EXPECT_EQ(count_of(printed, ") hexdump\n"), 1u + cf.count);
    EXPECT_EQ(print_dialog_format, 1);
    EXPECT_EQ(print_dialog_to_file, 1);

    // The next dialog starts with PostScript to a file, but an empty file entry and the preference command.
    window = open_dialog();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(active(window, "_PostScript"));
    EXPECT_TRUE(active(window, "_File"));
    file_radio = button_labelled(window, "_File");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(gui_data_widget(file_radio, "printer_file_entry"))), "");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(gui_data_widget(file_radio, "printer_command_entry"))), "lpr -Pdesk");
    EXPECT_TRUE(gtk_widget_get_sensitive(gui_data_widget(file_radio, "printer_file_entry")));
    EXPECT_FALSE(gtk_widget_get_sensitive(gui_data_widget(file_radio, "printer_command_entry")));
    EXPECT_TRUE(active(window, "Print _detail"));

    // Escape cancels, and the remembered choice stays.
    gui_send_key(window, GDK_KEY_Escape);
    gui_process_events();
    EXPECT_TRUE(gui_windows_titled(print_title).empty());
    EXPECT_EQ(print_dialog_format, 1);
}

TEST(PrintDialog, DetailThroughACommand)
{
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    choose(window, "Plain _Text");
    choose(window, "_Command");
    choose(window, "Print _detail");
    choose(window, "Print _as displayed");
    choose(window, "Print _hex data");
    std::string path = out_path("detail.txt");
    GtkWidget *command_entry = gui_data_widget(button_labelled(window, "_File"), "printer_command_entry");
    gtk_entry_set_text(GTK_ENTRY(command_entry), ("cat > '" + path + "'").c_str());
    gtk_button_clicked(GTK_BUTTON(button_labelled(window, "OK")));
    EXPECT_EQ(gui_take_warning(), "");
    EXPECT_TRUE(gui_windows_titled(print_title).empty());
    EXPECT_EQ(print_dialog_to_file, 0);
    EXPECT_EQ(print_dialog_format, 0);

    std::string printed = contents(path);
    EXPECT_EQ(printed, printed_directly({TRUE, nullptr, PRINT_FORMAT_TEXT, FALSE, TRUE, FALSE}, "ref.txt"));
    EXPECT_EQ(printed.rfind("Frame 1", 0), 0u) << printed.substr(0, 80);
    // Every frame's tree is followed by its whole-frame dump, which starts at offset 0.
    EXPECT_EQ(count_of(printed, "\n   0  "), cf.count);
    // As displayed, nothing below the top level is expanded in a fresh run.
    EXPECT_EQ(count_of(printed, "\n    "), 0u);
}

TEST(PrintDialog, FailuresAreShownAfterTheDialogCloses)
{
    const struct {
        bool to_file;
        std::string destination;
        std::string warning;
    } cases[] = {
        {false, "exit 3", "Couldn't run print command exit 3."},
        {false, "", "Couldn't run print command ."},
        {true,
         out_path("no-such-dir/out.txt"),
         "An error occurred while writing to the file \"" + out_path("no-such-dir/out.txt") +
             "\": No such file or directory."},
        {true, "", "An error occurred while writing to the file \"\": No such file or directory."},
    };
    for (const auto &c : cases) {
        GtkWidget *window = open_dialog();
        ASSERT_NE(window, nullptr);
        choose(window, c.to_file ? "_File" : "_Command");
        GtkWidget *file_radio = button_labelled(window, "_File");
        GtkWidget *entry = gui_data_widget(file_radio, c.to_file ? "printer_file_entry" : "printer_command_entry");
        gtk_entry_set_text(GTK_ENTRY(entry), c.destination.c_str());
        gtk_button_clicked(GTK_BUTTON(button_labelled(window, "OK")));
        EXPECT_TRUE(gui_windows_titled(print_title).empty()) << c.destination;
        EXPECT_EQ(gui_take_warning(), c.warning) << c.destination;
    }
}

TEST(PrintDialog, BrowseFillsTheFileEntryAndDiesWithTheDialog)
{
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    choose(window, "_File");
    GtkWidget *browse = button_labelled(window, "File:");
    gtk_button_clicked(GTK_BUTTON(browse));
    GtkWidget *selection = gui_only_window("Orvandel: Print to File");
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(gui_data_widget(window, "file_sel_dialog_ptr"), selection);
    // A second press raises the open selection.
    gtk_button_clicked(GTK_BUTTON(browse));
    EXPECT_EQ(gui_only_window("Orvandel: Print to File"), selection);

    std::string path = out_path("chosen.txt");
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(selection), gui_home().c_str());
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(selection), "chosen.txt");
    ASSERT_TRUE(gui_chooser_shows(selection, path));
    gtk_button_clicked(GTK_BUTTON(button_labelled(selection, "OK")));
    gui_process_events();
    EXPECT_TRUE(gui_windows_titled("Orvandel: Print to File").empty());
    EXPECT_EQ(gui_data_widget(window, "file_sel_dialog_ptr"), nullptr);
    GtkWidget *file_entry = gui_data_widget(button_labelled(window, "_File"), "printer_file_entry");
    EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(file_entry)), path);

    // Closing the dialog closes a selection still open.
    gtk_button_clicked(GTK_BUTTON(browse));
    ASSERT_NE(gui_only_window("Orvandel: Print to File"), nullptr);
    gtk_button_clicked(GTK_BUTTON(button_labelled(window, "Cancel")));
    gui_process_events();
    EXPECT_TRUE(gui_windows_titled("Orvandel: Print to File").empty());
    EXPECT_TRUE(gui_windows_titled(print_title).empty());
}

TEST(PrintPacket, PrintsTheSelectedTreeFullyExpanded)
{
    // The HTTP response, whose body is raw data.
    ASSERT_EQ(file_goto_frame(&cf, 10), FILE_GOTO_SELECTED);
    gui_process_events();
    ASSERT_TRUE(gtk_widget_get_sensitive(menus_bar_item("/File/Print Packet")));
    // Whatever the dialog used last, Print Packet follows the preferences.
    print_dialog_format = 1;
    std::string path = out_path("packet.txt");
    user_prefs.print_destination = 1;
    user_prefs.print_format = PRINT_FORMAT_TEXT;
    set_prefs_text(&user_prefs.print_file, path.c_str());
    gtk_menu_item_activate(GTK_MENU_ITEM(menus_bar_item("/File/Print Packet")));
    EXPECT_EQ(gui_take_warning(), "");

    std::string printed = contents(path);
    EXPECT_EQ(printed.rfind("Frame 10", 0), 0u) << printed.substr(0, 80);
    EXPECT_EQ(count_of(printed, "\nFrame "), 0u) << "one frame only";
    // Every level; the payload gets a dump of its own bytes, and no whole-frame dump follows.
    EXPECT_NE(printed.find("\n        0000 00.. = Differentiated Services Codepoint"), std::string::npos);
    EXPECT_NE(printed.find("\n    Data (38 bytes)\n\n   0  3c68 746d "), std::string::npos);
    EXPECT_EQ(count_of(printed, "\n   0  "), 1u);

    // PostScript through a command.
    std::string ps_path = out_path("packet.ps");
    user_prefs.print_destination = 0;
    user_prefs.print_format = PRINT_FORMAT_POSTSCRIPT;
    set_prefs_text(&user_prefs.print_command, ("cat > '" + ps_path + "'").c_str());
    print_packet_menu_cb(nullptr, nullptr, 0);
    EXPECT_EQ(gui_take_warning(), "");
    std::string ps = contents(ps_path);
    EXPECT_EQ(ps.rfind("%!\n%!PS-Adobe-2.0\n", 0), 0u);
    EXPECT_NE(ps.find("\n0 (Frame 10"), std::string::npos);
    EXPECT_NE(ps.find("\n2 (0000 00.. = Differentiated Services Codepoint"), std::string::npos);
    EXPECT_EQ(ps.substr(ps.size() - 10), "\nshowpage\n");
}

TEST(PrintPacket, FailuresAreShownAndNothingIsPrinted)
{
    ASSERT_EQ(file_goto_frame(&cf, 1), FILE_GOTO_SELECTED);
    gui_process_events();
    user_prefs.print_format = PRINT_FORMAT_TEXT;
    const struct {
        int destination;
        const char *command;
        std::string file;
        std::string warning;
    } cases[] = {
        {0, "exit 1", "", "Couldn't run print command exit 1."},
        {1,
         "",
         out_path("no-such-dir/packet.txt"),
         "An error occurred while writing to the file \"" + out_path("no-such-dir/packet.txt") +
             "\": No such file or directory."},
        {1,
         "",
         "/dev/full",
         "The file \"/dev/full\" could not be saved because there is no space left on the file system."},
        // No destination of either kind: nothing happens.
        {2, "exit 1", out_path("no-such-dir/x"), ""},
    };
    for (const auto &c : cases) {
        user_prefs.print_destination = c.destination;
        set_prefs_text(&user_prefs.print_command, c.command);
        set_prefs_text(&user_prefs.print_file, c.file.c_str());
        print_packet_menu_cb(nullptr, nullptr, 0);
        EXPECT_EQ(gui_take_warning(), c.warning) << c.command << " " << c.file;
    }
    user_prefs.print_destination = 0;
}

}  // namespace
