// The capture dialog: its start from cf and the interface list, OK's checks and what it stores, the
// capture it starts failing on an interface that does not exist.
#include <gtest/gtest.h>
#include <pcap/pcap.h>

#include <cstring>
#include <string>
#include <vector>

#include "capture-dialog.h"
#include "capture-mode.h"
#include "file-ops.h"
#include "file.h"
#include "gui-fixture.h"
#include "menus.h"
#include "resolv.h"

// The interface look-up of this program, in place of libpcap's, so that no real interface is
// ever named: "ok" finds two made-up interfaces, "fail" fails, "empty" finds none.
namespace {
const char *findalldevs_mode = "ok";
pcap_if_t fake_devices[2];
char fake_name0[] = "orvfake0";
char fake_name1[] = "orvfake1";
}  // namespace

extern "C" int pcap_findalldevs(pcap_if_t **devices, char *errbuf)
{
    *devices = nullptr;
    if (strcmp(findalldevs_mode, "fail") == 0) {
        strcpy(errbuf, "fake look-up failure");
        return -1;
    }
    if (strcmp(findalldevs_mode, "ok") == 0) {
        fake_devices[0] = {};
        fake_devices[1] = {};
        fake_devices[0].name = fake_name0;
        fake_devices[0].next = &fake_devices[1];
        fake_devices[1].name = fake_name1;
        *devices = &fake_devices[0];
    }
    return 0;
}

extern "C" void pcap_freealldevs(pcap_if_t *) {}

namespace {

const bool registered = [] {
    gui_register_start({{"-n", "-r", ORVANDEL_SOURCE_DIR "/samples/sample.pcap"}, {}});
    return true;
}();

const char dialog_title[] = "Orvandel: Capture Preferences";

GtkEntry *combo_entry(GtkWidget *window, const char *key)
{
    return GTK_ENTRY(gtk_bin_get_child(GTK_BIN(gui_data_widget(window, key))));
}

std::vector<std::string> combo_items(GtkWidget *window, const char *key)
{
    GtkTreeModel *model = gtk_combo_box_get_model(GTK_COMBO_BOX(gui_data_widget(window, key)));
    std::vector<std::string> items;
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
        char *text = nullptr;
        gtk_tree_model_get(model, &iter, 0, &text, -1);
        items.push_back(text ? text : "");
        g_free(text);
    }
    return items;
}

bool check_active(GtkWidget *window, const char *key)
{
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(gui_data_widget(window, key)));
}

GtkWidget *open_dialog()
{
    return gui_open_from_menu("/Capture/Start...", dialog_title);
}

void press(GtkWidget *window, const char *label)
{
    GtkWidget *button = gui_button_labelled(window, label);
    ASSERT_NE(button, nullptr) << label;
    gtk_button_clicked(GTK_BUTTON(button));
    gui_process_events();
}

void set_text(char **field, const char *value)
{
    g_free(*field);
    *field = value ? g_strdup(value) : nullptr;
}

TEST(CaptureDialog, StartsFromTheInterfaceListAndTheDefaults)
{
    findalldevs_mode = "ok";
    set_text(&cf.interface, nullptr);
    set_text(&cf.capture_filter_text, "");
    cf.count = 0;
    cf.snapshot_length = 65535;
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(gui_take_warning(), "");
    EXPECT_EQ(combo_items(window, "cap_iface"), (std::vector<std::string>{"orvfake0", "orvfake1"}));
    EXPECT_STREQ(gtk_entry_get_text(combo_entry(window, "cap_iface")), "orvfake0");
    EXPECT_EQ(combo_items(window, "cap_count"), (std::vector<std::string>{"0 (Infinite)"}));
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(gui_data_widget(window, "cap_filter_te"))), "");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(gui_data_widget(window, "cap_file_te"))), "");
    EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(gui_data_widget(window, "cap_snap"))), 65535);

    // A second command raises the dialog rather than building another.
    gtk_menu_item_activate(GTK_MENU_ITEM(menus_bar_item("/Capture/Start...")));
    EXPECT_EQ(gui_only_window(dialog_title), window);
    EXPECT_EQ(cap_open_w, window);

    press(window, "Cancel");
    EXPECT_TRUE(gui_windows_titled(dialog_title).empty());
    EXPECT_EQ(cap_open_w, nullptr);
    EXPECT_EQ(cf.interface, nullptr);
}

TEST(CaptureDialog, ShowsCfAndTheFlagsAndCancelKeepsThem)
{
    findalldevs_mode = "ok";
    set_text(&cf.interface, "orvset9");
    set_text(&cf.capture_filter_text, "tcp port 80");
    cf.count = 25;
    cf.snapshot_length = 1514;
    capture_sync_mode = FALSE;
    capture_auto_scroll = TRUE;
    name_resolution = 0;
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(gtk_entry_get_text(combo_entry(window, "cap_iface")), "orvset9");
    EXPECT_EQ(combo_items(window, "cap_count"), (std::vector<std::string>{"0 (Infinite)", "25"}));
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(gui_data_widget(window, "cap_filter_te"))), "tcp port 80");
    EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(gui_data_widget(window, "cap_snap"))), 1514);
    EXPECT_FALSE(check_active(window, "cap_sync"));
    EXPECT_TRUE(check_active(window, "cap_auto_scroll"));
    EXPECT_FALSE(check_active(window, "cap_resolve"));
    // The real-time and scrolling options are shown, not changed here.
    EXPECT_FALSE(gtk_widget_get_sensitive(gui_data_widget(window, "cap_sync")));
    EXPECT_FALSE(gtk_widget_get_sensitive(gui_data_widget(window, "cap_auto_scroll")));
    EXPECT_TRUE(gtk_widget_get_sensitive(gui_data_widget(window, "cap_resolve")));

    gtk_entry_set_text(combo_entry(window, "cap_iface"), "orvother1");
    gtk_entry_set_text(GTK_ENTRY(gui_data_widget(window, "cap_filter_te")), "udp");
    gui_send_key(window, GDK_KEY_Escape);
    gui_process_events();
    EXPECT_TRUE(gui_windows_titled(dialog_title).empty());
    EXPECT_STREQ(cf.interface, "orvset9");
    EXPECT_STREQ(cf.capture_filter_text, "tcp port 80");
    EXPECT_EQ(cf.count, 25u);
    EXPECT_EQ(cf.snapshot_length, 1514u);
}

TEST(CaptureDialog, AFailedOrEmptyInterfaceListStillBuildsTheDialog)
{
    set_text(&cf.interface, nullptr);
    const struct {
        const char *mode;
        const char *warning;
    } cases[] = {
        {"fail", "Can't get list of interfaces: fake look-up failure"},
        {"empty", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        findalldevs_mode = c.mode;
        gtk_menu_item_activate(GTK_MENU_ITEM(menus_bar_item("/Capture/Start...")));
        EXPECT_EQ(gui_take_warning(), c.warning);
        GtkWidget *window = gui_only_window(dialog_title);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(combo_items(window, "cap_iface").empty());
        EXPECT_STREQ(gtk_entry_get_text(combo_entry(window, "cap_iface")), "");

        // No interface word: a warning, the dialog stays and nothing is stored.
        gtk_entry_set_text(combo_entry(window, "cap_iface"), " \t ");
        gtk_entry_set_text(GTK_ENTRY(gui_data_widget(window, "cap_filter_te")), "udp");
        press(window, "OK");
        EXPECT_EQ(gui_take_warning(), "You didn't specify an interface on which to capture packets.");
        EXPECT_EQ(gui_only_window(dialog_title), window);
        EXPECT_EQ(cf.interface, nullptr);
        press(window, "Cancel");
    }
    findalldevs_mode = "ok";
}

TEST(CaptureDialog, FileButtonOpensOneSelectionClosedWithTheDialog)
{
    findalldevs_mode = "ok";
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    press(window, "File:");
    GtkWidget *selection = gui_only_window("Orvandel: Capture File");
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(gui_data_widget(window, "file_sel_dialog_ptr"), selection);
    press(window, "File:");
    EXPECT_EQ(gui_only_window("Orvandel: Capture File"), selection);

    // OK puts the chosen name into the save-file entry.
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(selection), gui_home().c_str());
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(selection), "chosen.pcap");
    ASSERT_TRUE(gui_chooser_shows(selection, gui_home() + "/chosen.pcap"));
    gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(selection), GTK_RESPONSE_ACCEPT)));
    gui_process_events();
    EXPECT_TRUE(gui_windows_titled("Orvandel: Capture File").empty());
    EXPECT_EQ(gui_data_widget(window, "file_sel_dialog_ptr"), nullptr);
    // The folder is changed in the background; the name is what counts.
    char *chosen = g_path_get_basename(gtk_entry_get_text(GTK_ENTRY(gui_data_widget(window, "cap_file_te"))));
    EXPECT_STREQ(chosen, "chosen.pcap");
    g_free(chosen);

    press(window, "File:");
    selection = gui_only_window("Orvandel: Capture File");
    ASSERT_NE(selection, nullptr);

    gtk_widget_destroy(window);
    gui_process_events();
    EXPECT_TRUE(gui_windows_titled("Orvandel: Capture File").empty());
    EXPECT_EQ(cap_open_w, nullptr);
}

TEST(CaptureDialog, OkStoresTheSettingsAndTheCaptureFailsOnAnUnknownInterface)
{
    struct ok_case {
        const char *interface_text;
        const char *count_text;
        int snap;
        const char *interface;
        uint32_t count;
        uint32_t snapshot_length;
        bool named_file;
    };
    const ok_case cases[] = {
        {"  orvnosuch0 extra words", "12 packets", 100, "orvnosuch0", 12, 100, true},
        {"\torvnosuch1", "0 (Infinite)", 68, "orvnosuch1", 0, 68, false},
        {"orvnosuch2", "many", 65535, "orvnosuch2", 0, 65535, true},
    };
    findalldevs_mode = "ok";
    capture_sync_mode = FALSE;
    capture_auto_scroll = FALSE;
    for (const ok_case &c : cases) {
        SCOPED_TRACE(c.interface_text);
        name_resolution = 0;
        GtkWidget *window = open_dialog();
        ASSERT_NE(window, nullptr);
        gtk_entry_set_text(combo_entry(window, "cap_iface"), c.interface_text);
        gtk_entry_set_text(combo_entry(window, "cap_count"), c.count_text);
        gtk_entry_set_text(GTK_ENTRY(gui_data_widget(window, "cap_filter_te")), "ip");
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(gui_data_widget(window, "cap_snap")), c.snap);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(gui_data_widget(window, "cap_resolve")), TRUE);
        const std::string save_file = gui_home() + "/capture-dialog.pcap";
        if (c.named_file)
            gtk_entry_set_text(GTK_ENTRY(gui_data_widget(window, "cap_file_te")), save_file.c_str());
        // Enter in the filter entry presses OK as the button does.
        if (c.named_file)
            g_signal_emit_by_name(gui_data_widget(window, "cap_filter_te"), "activate");
        else
            press(window, "OK");

        std::string warning = gui_take_warning();
        EXPECT_EQ(warning.rfind("The capture session could not be initiated (", 0), 0u) << warning;
        EXPECT_TRUE(gui_windows_titled(dialog_title).empty());
        EXPECT_EQ(cap_open_w, nullptr);
        EXPECT_STREQ(cf.interface, c.interface);
        EXPECT_STREQ(cf.capture_filter_text, "ip");
        EXPECT_EQ(cf.count, c.count);
        EXPECT_EQ(cf.snapshot_length, c.snapshot_length);
        EXPECT_EQ(name_resolution, 1);
        EXPECT_FALSE(capture_sync_mode);
        EXPECT_FALSE(capture_auto_scroll);
        // A capture that could not be set up leaves no save file and the open file as it was.
        EXPECT_EQ(cf.save_file, nullptr);
        EXPECT_STREQ(cf.file_name, ORVANDEL_SOURCE_DIR "/samples/sample.pcap");
        EXPECT_FALSE(g_file_test(save_file.c_str(), G_FILE_TEST_EXISTS));
    }
}

// What OK hands to the capture, recorded instead of capturing.
struct started_capture {
    int calls = 0;
    bool named = false;
    std::string save_file;
};
started_capture started;

void record_start(char *save_file)
{
    started.calls++;
    started.named = save_file != nullptr;
    started.save_file = save_file ? save_file : "";
    g_free(save_file);
}

struct RecordedStart {
    RecordedStart()
    {
        started = {};
        capture_dialog_start = record_start;
    }
    ~RecordedStart() { capture_dialog_start = saved; }
    void (*saved)(char *) = capture_dialog_start;
};

// A limit given with -c is what the count entry shows, so OK keeps it; the other entries go to the
// capture as the table of the dialog says.
TEST(CaptureDialog, OkKeepsALimitAndHandsTheSettingsToTheCapture)
{
    RecordedStart recorder;
    findalldevs_mode = "ok";
    set_text(&cf.interface, nullptr);
    cf.count = 25;
    cf.snapshot_length = 1514;
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(gtk_entry_get_text(combo_entry(window, "cap_count")), "25");
    press(window, "OK");
    EXPECT_EQ(gui_take_warning(), "");
    EXPECT_EQ(started.calls, 1);
    EXPECT_FALSE(started.named);  // an empty save-file entry: a temporary file
    EXPECT_EQ(cf.count, 25u);
    EXPECT_STREQ(cf.interface, "orvfake0");
    EXPECT_EQ(cf.snapshot_length, 1514u);

    struct count_case {
        const char *count_text;
        uint32_t count;
        int snap;  // asked of the spin button, which keeps 68..65535
        uint32_t snapshot_length;
    };
    const count_case cases[] = {
        {"25abc", 25, 10, 68},
        {"abc", 0, 70000, 65535},
        {"0 (Infinite)", 0, 68, 68},
        {"", 0, 65535, 65535},
    };
    for (const count_case &c : cases) {
        SCOPED_TRACE(c.count_text);
        window = open_dialog();
        ASSERT_NE(window, nullptr);
        gtk_entry_set_text(combo_entry(window, "cap_count"), c.count_text);
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(gui_data_widget(window, "cap_snap")), c.snap);
        const std::string save_file = gui_home() + "/named.pcap";
        gtk_entry_set_text(GTK_ENTRY(gui_data_widget(window, "cap_file_te")), save_file.c_str());
        press(window, "OK");
        EXPECT_EQ(cf.count, c.count);
        EXPECT_EQ(cf.snapshot_length, c.snapshot_length);
        EXPECT_TRUE(started.named);
        EXPECT_EQ(started.save_file, save_file);
    }
    EXPECT_EQ(started.calls, 5);
    cf.count = 0;
}

TEST(CaptureDialog, ClosingTheDialogClosesItsFilterDialog)
{
    findalldevs_mode = "ok";
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    press(window, "Filter:");
    GtkWidget *filters = gui_only_window("Orvandel: Filters");
    ASSERT_NE(filters, nullptr);
    EXPECT_EQ(gui_data_widget(window, "filter_dialog_ptr"), filters);
    gtk_widget_destroy(window);
    gui_process_events();
    EXPECT_TRUE(gui_windows_titled("Orvandel: Filters").empty());
    EXPECT_EQ(cap_open_w, nullptr);
}

// With -S every capture is refused; the dialog lets the option be cleared, so a capture can start.
TEST(CaptureDialog, RealTimeUpdatesRefusedCanBeClearedHere)
{
    findalldevs_mode = "ok";
    capture_sync_mode = TRUE;
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(check_active(window, "cap_sync"));
    ASSERT_TRUE(gtk_widget_get_sensitive(gui_data_widget(window, "cap_sync")));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(gui_data_widget(window, "cap_sync")), FALSE);
    gtk_entry_set_text(combo_entry(window, "cap_iface"), "orvnosuch3");
    press(window, "OK");
    EXPECT_FALSE(capture_sync_mode);
    // The capture was tried (on an interface that is not there), not refused.
    std::string warning = gui_take_warning();
    EXPECT_EQ(warning.rfind("The capture session could not be initiated (", 0), 0u) << warning;
}

}  // namespace
