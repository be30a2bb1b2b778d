// The File menu's dialogs: Open with its read filter and directories, Save As's type menu, Save, Close, Reload.
#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dfilter.h"
#include "file-dialogs.h"
#include "file-ops.h"
#include "gui-fixture.h"
#include "kelvane.h"
#include "main-window.h"
#include "main.h"
#include "menus.h"

namespace {

const bool registered = [] {
    gui_register_start({{"-n"}, {}});
    return true;
}();

// A directory of this test program's own under its home, made once.
const std::string &work_dir()
{
    static std::string dir = [] {
        std::string d = gui_home() + "/captures";
        g_mkdir(d.c_str(), 0700);
        return d;
    }();
    return dir;
}

// A libpcap Ethernet capture of frames of these lengths, one a second.
std::string write_capture(const std::string &name, const std::vector<uint32_t> &lengths)
{
    std::string path = work_dir() + "/" + name;
    int err = 0;
    kvn_writer *w = kvn_writer_open(path.c_str(), KVN_FILE_LIBPCAP, KVN_ENCAP_ETHER, 65535, &err);
    EXPECT_NE(w, nullptr);
    if (!w)
        return path;
    uint32_t second = 1000000000;
    for (uint32_t length : lengths) {
        std::vector<uint8_t> bytes(length, 0x11);
        kvn_packet_header h{};
        h.seconds = static_cast<int32_t>(second++);
        h.captured_length = h.wire_length = length;
        h.encapsulation = KVN_ENCAP_ETHER;
        EXPECT_TRUE(kvn_write_record(w, &h, bytes.data(), &err));
    }
    EXPECT_TRUE(kvn_writer_close(w, &err));
    return path;
}

GtkWidget *ok_of(GtkWidget *selection)
{
    return gtk_dialog_get_widget_for_response(GTK_DIALOG(selection), GTK_RESPONSE_ACCEPT);
}

GtkWidget *open_dialog()
{
    file_open_menu_cb(menus_bar_item("/File/Open..."), nullptr, 0);
    gui_process_events();
    return file_open_selection;
}

std::vector<std::string> warnings()
{
    gui_process_events();
    std::vector<std::string> texts;
    for (GtkWidget *box : gui_windows_titled("Orvandel: Warning")) {
        std::vector<std::string> labels = gui_label_texts(box);
        texts.push_back(labels.empty() ? "" : labels[0]);
    }
    gui_destroy_windows_titled("Orvandel: Warning");
    return texts;
}

std::vector<std::string> type_menu_names()
{
    std::vector<std::string> names;
    for (int i = 0; i < file_save_as_type_menu_count(); i++)
        names.push_back(kvn_file_type_name(file_save_as_type_menu_type(i)));
    return names;
}

std::string active_type_name()
{
    char *text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(save_as_type_menu));
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

// Chooses the type's item in the type menu, as the user would.
void select_type(int type)
{
    for (int i = 0; i < file_save_as_type_menu_count(); i++) {
        if (file_save_as_type_menu_type(i) == type)
            gtk_combo_box_set_active(GTK_COMBO_BOX(save_as_type_menu), i);
    }
}

TEST(FileDialogs, MenuItemsRunTheCommands)
{
    const struct {
        const char *path;
        menu_command_fn command;
    } items[] = {
        {"/File/_Open...", file_open_menu_cb},
        {"/File/_Close", file_close_menu_cb},
        {"/File/_Save", file_save_menu_cb},
        {"/File/Save _As...", file_save_as_menu_cb},
        {"/File/_Reload", file_reload_menu_cb},
    };
    for (const auto &item : items) {
        bool found = false;
        for (const menu_entry &entry : menu_bar_entries) {
            if (g_strcmp0(entry.path, item.path) == 0) {
                EXPECT_EQ(entry.command, item.command) << item.path;
                found = true;
            }
        }
        EXPECT_TRUE(found) << item.path;
    }
}

TEST(FileDialogs, OpenWithAReadFilterRemembersTheDirectory)
{
    std::string path = write_capture("three.pcap", {60, 100, 200});
    GtkWidget *selection = open_dialog();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(gui_windows_titled("Orvandel: Open Capture File").size(), 1u);
    // A second Open only raises the first.
    EXPECT_EQ(open_dialog(), selection);
    EXPECT_EQ(gui_windows_titled("Orvandel: Open Capture File").size(), 1u);

    GtkWidget *ok = ok_of(selection);
    auto *filter_entry = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(ok), "read_filter_te"));
    ASSERT_NE(filter_entry, nullptr);
    EXPECT_NE(g_object_get_data(G_OBJECT(ok), "display_filter_entry"), nullptr);
    std::vector<std::string> buttons = gui_button_labels(selection);
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), "Filter:"), buttons.end());

    gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(selection), path.c_str());
    ASSERT_TRUE(gui_chooser_shows(selection, path));

    // A filter that does not compile opens nothing and keeps the selection.
    gtk_entry_set_text(GTK_ENTRY(filter_entry), "frame.pkt_len >");
    gtk_button_clicked(GTK_BUTTON(ok));
    std::vector<std::string> shown = warnings();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].empty());
    EXPECT_EQ(file_open_selection, selection);
    EXPECT_EQ(cf.file_name, nullptr);

    gtk_entry_set_text(GTK_ENTRY(filter_entry), "frame.pkt_len > 60");
    gtk_button_clicked(GTK_BUTTON(ok));
    gui_process_events();
    EXPECT_EQ(file_open_selection, nullptr);
    EXPECT_TRUE(gui_windows_titled("Orvandel: Open Capture File").empty());
    ASSERT_NE(cf.file_name, nullptr);
    EXPECT_EQ(std::string(cf.file_name), path);
    EXPECT_EQ(cf.count, 2u);
    EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(main_window_widget))), "three.pcap - Orvandel");
    ASSERT_NE(last_open_dir, nullptr);
    EXPECT_EQ(std::string(last_open_dir), work_dir());

    // Reload drops the read filter.
    file_reload_menu_cb(menus_bar_item("/File/Reload"), nullptr, 0);
    EXPECT_EQ(cf.count, 3u);
    EXPECT_EQ(cf.read_filter, nullptr);

    // The next Open starts in that directory.
    g_assert(chdir("/") == 0);
    selection = open_dialog();
    char *cwd = g_get_current_dir();
    EXPECT_EQ(std::string(cwd), work_dir());
    g_free(cwd);
    // Its filter dialog goes with it.
    GtkWidget *filter_dialog = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(filter_dialog), "Orvandel: Filters");
    gtk_widget_show(filter_dialog);
    g_object_set_data(G_OBJECT(selection), "filter_dialog_ptr", filter_dialog);
    gtk_widget_destroy(selection);
    gui_process_events();
    EXPECT_EQ(file_open_selection, nullptr);
    EXPECT_TRUE(gui_windows_titled("Orvandel: Filters").empty());

    file_close_menu_cb(menus_bar_item("/File/Close"), nullptr, 0);
    EXPECT_EQ(cf.file_name, nullptr);
    EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(main_window_widget))), "The Orvandel Network Analyzer");
}

TEST(FileDialogs, OpenOfADirectoryEntersIt)
{
    std::string sub = work_dir() + "/sub";
    g_mkdir(sub.c_str(), 0700);
    GtkWidget *selection = open_dialog();
    ASSERT_NE(selection, nullptr);
    gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(selection), sub.c_str());
    ASSERT_TRUE(gui_chooser_shows(selection, sub));
    gtk_button_clicked(GTK_BUTTON(ok_of(selection)));
    EXPECT_EQ(file_open_selection, selection);
    ASSERT_NE(last_open_dir, nullptr);
    EXPECT_EQ(std::string(last_open_dir), sub + "/");
    char *cwd = g_get_current_dir();
    EXPECT_EQ(std::string(cwd), sub);
    g_free(cwd);
    EXPECT_TRUE(warnings().empty());
    gtk_widget_destroy(selection);
}

TEST(FileDialogs, OpenOfAMissingFileKeepsTheLoadedOne)
{
    std::string path = write_capture("loaded.pcap", {60});
    ASSERT_EQ(file_open(path.c_str(), FALSE, &cf), 0);
    ASSERT_EQ(file_read_all(&cf), 0);
    GtkWidget *selection = open_dialog();
    // The file goes away between choosing and OK.
    GtkWidget *ok = ok_of(selection);
    gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(selection), path.c_str());
    ASSERT_TRUE(gui_chooser_shows(selection, path));
    g_remove(path.c_str());
    gtk_button_clicked(GTK_BUTTON(ok));
    std::vector<std::string> shown = warnings();
    EXPECT_EQ(shown, (std::vector<std::string>{"The file \"" + path + "\" does not exist."}));
    EXPECT_EQ(file_open_selection, selection);
    ASSERT_NE(cf.file_name, nullptr);
    EXPECT_EQ(std::string(cf.file_name), path);
    EXPECT_EQ(cf.count, 1u);
    gtk_widget_destroy(selection);
    file_close(&cf);
}

// A name typed into the chooser's location bar: the chooser checks it before it lets OK through,
// and the failure to open it is shown once, as for a name chosen in the list.
TEST(FileDialogs, OpenOfATypedNameReportsAFailureOnce)
{
    std::string junk = work_dir() + "/typed.txt";
    ASSERT_TRUE(g_file_set_contents(junk.c_str(), "not a capture file at all\n", -1, nullptr));
    GtkWidget *selection = open_dialog();
    ASSERT_NE(selection, nullptr);
    gui_process_events();
    // Ctrl+L shows the location bar, as it does for a user.
    gui_send_key(selection, GDK_KEY_l, GDK_CONTROL_MASK);
    gui_process_events();
    GtkWidget *location = nullptr;
    for (GtkWidget *entry : gui_find_all(selection, GTK_TYPE_ENTRY))
        if (gtk_widget_get_mapped(entry) && gtk_widget_has_focus(entry))
            location = entry;
    ASSERT_NE(location, nullptr);
    gtk_entry_set_text(GTK_ENTRY(location), junk.c_str());
    gui_process_events();
    gtk_button_clicked(GTK_BUTTON(ok_of(selection)));
    // The chooser looks the name up in the background: wait for the first warning, then a while
    // longer for a second one.
    for (int i = 0; i < 500 && gui_windows_titled("Orvandel: Warning").empty(); i++) {
        g_usleep(10000);
        gui_process_events();
    }
    for (int i = 0; i < 50; i++) {
        g_usleep(10000);
        gui_process_events();
    }
    EXPECT_EQ(warnings(),
              (std::vector<std::string>{"The file \"" + junk +
                                        "\" is not a capture file in a format Orvandel understands."}));
    EXPECT_EQ(file_open_selection, selection);
    gtk_widget_destroy(selection);
    g_remove(junk.c_str());
}

TEST(FileDialogs, SaveAsTypeMenuFollowsTheWritersAndTheCheckButton)
{
    std::string path = write_capture("types.pcap", {60, 100});
    ASSERT_EQ(file_open(path.c_str(), FALSE, &cf), 0);
    ASSERT_EQ(file_read_all(&cf), 0);

    file_save_as_menu_cb(nullptr, nullptr, 0);
    gui_process_events();
    ASSERT_NE(file_save_as_selection, nullptr);
    EXPECT_EQ(gui_windows_titled("Orvandel: Save Capture File As").size(), 1u);
    std::vector<std::string> all_types, expected;
    for (int type = 0; type < 20; type++) {
        if (type == KVN_FILE_NETXRAY)
            expected.push_back(kvn_file_type_name(type));
        if (kvn_can_write_encapsulation(type, KVN_ENCAP_ETHER)) {
            all_types.push_back(kvn_file_type_name(type));
            expected.push_back(kvn_file_type_name(type));
        }
    }
    EXPECT_EQ(type_menu_names(), all_types);
    EXPECT_EQ(active_type_name(), kvn_file_type_name(KVN_FILE_LIBPCAP));
    EXPECT_TRUE(gtk_widget_get_sensitive(save_as_displayed_button));
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(save_as_displayed_button)));
    std::vector<std::string> labels = gui_label_texts(file_save_as_selection);
    EXPECT_NE(std::find(labels.begin(), labels.end(), "File type:"), labels.end());
    gtk_widget_destroy(file_save_as_selection);
    EXPECT_EQ(save_as_type_menu, nullptr);

    // A file whose own type has no writer: that type for a plain copy, then the writable ones.
    cf.file_type = KVN_FILE_NETXRAY;
    file_save_as_menu_cb(nullptr, nullptr, 0);
    EXPECT_EQ(type_menu_names(), expected);
    EXPECT_EQ(active_type_name(), kvn_file_type_name(KVN_FILE_NETXRAY));
    EXPECT_FALSE(gtk_widget_get_sensitive(save_as_displayed_button));

    gtk_combo_box_set_active(GTK_COMBO_BOX(save_as_type_menu), 0);  // a writable type
    EXPECT_EQ(save_as_file_type, file_save_as_type_menu_type(0));
    EXPECT_TRUE(gtk_widget_get_sensitive(save_as_displayed_button));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(save_as_displayed_button), TRUE);
    EXPECT_TRUE(save_as_displayed_only);
    EXPECT_EQ(type_menu_names(), all_types);
    EXPECT_EQ(active_type_name(), kvn_file_type_name(save_as_file_type));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(save_as_displayed_button), FALSE);
    EXPECT_EQ(type_menu_names(), expected);
    gtk_widget_destroy(file_save_as_selection);
    cf.file_type = KVN_FILE_LIBPCAP;
    file_close(&cf);
}

TEST(FileDialogs, SaveAsOkSavesAndOpensTheNewFile)
{
    std::string path = write_capture("orig.pcap", {60, 100, 200});
    ASSERT_EQ(file_open(path.c_str(), FALSE, &cf), 0);
    ASSERT_EQ(file_read_all(&cf), 0);
    file_save_as_menu_cb(nullptr, nullptr, 0);
    GtkWidget *selection = file_save_as_selection;
    ASSERT_NE(selection, nullptr);
    select_type(KVN_FILE_SNOOP);
    ASSERT_EQ(save_as_file_type, KVN_FILE_SNOOP);
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(selection), work_dir().c_str());
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(selection), "saved.snoop");
    std::string target = work_dir() + "/saved.snoop";
    ASSERT_TRUE(gui_chooser_shows(selection, target));
    gtk_button_clicked(GTK_BUTTON(ok_of(selection)));
    gui_process_events();
    EXPECT_EQ(file_save_as_selection, nullptr);
    EXPECT_TRUE(warnings().empty());
    ASSERT_NE(cf.file_name, nullptr);
    EXPECT_EQ(std::string(cf.file_name), target);
    EXPECT_EQ(cf.file_type, KVN_FILE_SNOOP);
    EXPECT_EQ(cf.count, 3u);
    EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(main_window_widget))), "saved.snoop - Orvandel");
    file_close(&cf);
}

TEST(FileDialogs, SaveActsOnlyOnAnUnsavedTemporaryCapture)
{
    std::string path = write_capture("named.pcap", {60});
    ASSERT_EQ(file_open(path.c_str(), FALSE, &cf), 0);
    ASSERT_EQ(file_read_all(&cf), 0);
    file_save_menu_cb(nullptr, nullptr, 0);
    EXPECT_EQ(file_save_as_selection, nullptr);

    std::string temp = write_capture("orvandelTEMP01", {60, 60});
    ASSERT_EQ(file_open(temp.c_str(), TRUE, &cf), 0);
    ASSERT_EQ(file_read_all(&cf), 0);
    file_save_menu_cb(nullptr, nullptr, 0);
    ASSERT_NE(file_save_as_selection, nullptr);
    gtk_widget_destroy(file_save_as_selection);

    // Reload keeps a temporary capture temporary and on disk.
    file_reload_menu_cb(nullptr, nullptr, 0);
    EXPECT_TRUE(cf.is_temporary);
    EXPECT_TRUE(g_file_test(temp.c_str(), G_FILE_TEST_EXISTS));
    EXPECT_EQ(cf.count, 2u);
    file_close(&cf);
    EXPECT_FALSE(g_file_test(temp.c_str(), G_FILE_TEST_EXISTS));
}

// The name OK takes, as the chooser would report it once its folder has loaded.
std::string chosen_name;
char *chosen_filename(GtkWidget *)
{
    return chosen_name.empty() ? nullptr : g_strdup(chosen_name.c_str());
}

struct ChosenName {
    explicit ChosenName(const std::string &name)
    {
        chosen_name = name;
        file_selection_filename = chosen_filename;
    }
    ~ChosenName() { file_selection_filename = saved; }
    char *(*saved)(GtkWidget *) = file_selection_filename;
};

GtkWidget *display_filter_entry()
{
    return static_cast<GtkWidget *>(
        g_object_get_data(G_OBJECT(menus_bar_item("/File/Open...")), "display_filter_entry"));
}

// A name without a directory is taken in the working directory and forgets the remembered one; a
// read filter that does not compile shows the compiler's own words.
TEST(FileDialogs, ARelativeNameForgetsTheRememberedDirectory)
{
    std::string path = write_capture("relative.pcap", {60, 100});
    ASSERT_EQ(chdir(work_dir().c_str()), 0);
    g_free(last_open_dir);
    last_open_dir = g_strdup("/");
    ChosenName chosen("relative.pcap");
    GtkWidget *selection = open_dialog();
    ASSERT_NE(selection, nullptr);
    // Opening the dialog went to the remembered directory: come back for the relative name.
    ASSERT_EQ(chdir(work_dir().c_str()), 0);
    GtkWidget *ok = ok_of(selection);
    auto *filter_entry = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(ok), "read_filter_te"));
    gtk_entry_set_text(GTK_ENTRY(filter_entry), "frame.pkt_len ==");
    gtk_button_clicked(GTK_BUTTON(ok));
    dfilter_program *program = nullptr;
    ASSERT_NE(dfilter_build("frame.pkt_len ==", &program), 0);
    EXPECT_EQ(warnings(), (std::vector<std::string>{dfilter_error_text}));
    EXPECT_EQ(file_open_selection, selection);

    gtk_entry_set_text(GTK_ENTRY(filter_entry), "");
    gtk_button_clicked(GTK_BUTTON(ok));
    gui_process_events();
    EXPECT_EQ(file_open_selection, nullptr);
    ASSERT_NE(cf.file_name, nullptr);
    EXPECT_STREQ(cf.file_name, "relative.pcap");
    EXPECT_EQ(cf.count, 2u);
    EXPECT_EQ(last_open_dir, nullptr);
    file_close(&cf);
}

// Reload reads the file again under the display filter in force, and cf keeps that filter's text,
// not text typed into the entry since.
TEST(FileDialogs, ReloadKeepsTheTextOfTheFilterInForce)
{
    std::string path = write_capture("reload.pcap", {60, 100, 100});
    ASSERT_EQ(file_open(path.c_str(), FALSE, &cf), 0);
    ASSERT_EQ(file_read_all(&cf), 0);
    GtkWidget *entry = display_filter_entry();
    gtk_entry_set_text(GTK_ENTRY(entry), "frame.pkt_len == 100");
    g_signal_emit_by_name(entry, "activate");
    gui_process_events();
    ASSERT_STREQ(cf.display_filter_text, "frame.pkt_len == 100");
    gtk_entry_set_text(GTK_ENTRY(entry), "frame.pkt_len == 60");
    file_reload_menu_cb(menus_bar_item("/File/Reload"), nullptr, 0);
    gui_process_events();
    EXPECT_STREQ(cf.display_filter_text, "frame.pkt_len == 100");
    EXPECT_EQ(cf.count, 3u);
    EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(pkt_list_widget)), nullptr), 2);
    gtk_entry_set_text(GTK_ENTRY(entry), "");
    g_signal_emit_by_name(entry, "activate");
    file_close(&cf);
}

// Save As's OK hands the chosen name, the check button and the type menu's choice to the save.
TEST(FileDialogs, SaveAsOkSavesOnlyTheDisplayedFramesWhenAsked)
{
    std::string path = write_capture("shown.pcap", {60, 100, 100});
    ASSERT_EQ(file_open(path.c_str(), FALSE, &cf), 0);
    ASSERT_EQ(file_read_all(&cf), 0);
    ASSERT_TRUE(file_set_display_filter(&cf, g_strdup("frame.pkt_len == 100")));
    std::string target = work_dir() + "/shown.snoop";
    ChosenName chosen(target);
    file_save_as_menu_cb(nullptr, nullptr, 0);
    ASSERT_NE(file_save_as_selection, nullptr);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(save_as_displayed_button), TRUE);
    select_type(KVN_FILE_SNOOP);
    gtk_button_clicked(GTK_BUTTON(ok_of(file_save_as_selection)));
    gui_process_events();
    EXPECT_EQ(file_save_as_selection, nullptr);
    EXPECT_TRUE(warnings().empty());
    // Only displayed frames: the open file stays the one it was.
    EXPECT_EQ(std::string(cf.file_name), path);
    int err = 0;
    kvn_reader *reader = kvn_reader_open(target.c_str(), &err);
    ASSERT_NE(reader, nullptr) << err;
    EXPECT_EQ(kvn_reader_file_type(reader), KVN_FILE_SNOOP);
    int records = 0;
    kvn_reader_for_each(
        reader,
        0,
        [](void *n, const kvn_packet_header *, int64_t, const uint8_t *) { ++*static_cast<int *>(n); },
        &records,
        &err);
    kvn_reader_close(reader);
    EXPECT_EQ(records, 2);
    ASSERT_TRUE(file_set_display_filter(&cf, nullptr));
    file_close(&cf);
}

}  // namespace
