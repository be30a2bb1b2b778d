// The preferences dialog's Printing and Columns pages, and what its buttons do to all four pages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "column.h"
#include "file.h"
#include "gui-fixture.h"
#include "main-window.h"
#include "prefs.h"
#include "view.h"

namespace {

const bool registered = [] {
    gui_register_start({{"-r", ORVANDEL_SOURCE_DIR "/samples/sample.pcap"}, {}});
    return true;
}();

const char title[] = "Orvandel: Preferences";
const char browse_title[] = "Orvandel: Print to a File";

GtkWidget *open_dialog()
{
    return gui_open_from_menu("/Edit/Preferences...", title);
}

GtkWidget *page_of(GtkWidget *window, const char *key)
{
    GtkWidget *page = gui_data_widget(window, key);
    EXPECT_NE(page, nullptr) << key;
    return page;
}

// The Printing page's two entries, by their keys on the page.
GtkEntry *printing_entry(GtkWidget *window, const char *key)
{
    return GTK_ENTRY(gui_data_widget(page_of(window, "printer_options_page"), key));
}

GtkWidget *button(GtkWidget *root, const char *label)
{
    GtkWidget *found = gui_button_labelled(root, label);
    EXPECT_NE(found, nullptr) << label;
    return found;
}

bool active(GtkWidget *root, const char *label)
{
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button(root, label)));
}

void choose(GtkWidget *root, const char *label)
{
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button(root, label)), TRUE);
    gui_process_events();
}

void close_by_window_manager(GtkWidget *window)
{
    GdkEvent *event = gdk_event_new(GDK_DELETE);
    event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    gtk_main_do_event(event);
    gdk_event_free(event);
    gui_process_events();
}

std::string text_or_null(const char *text)
{
    return text ? text : "(null)";
}

// The Columns page, seen through its widgets.
struct columns_page {
    GtkWidget *page;
    GtkListBox *list;
    GtkEntry *title;
    GtkComboBox *format;

    explicit columns_page(GtkWidget *window)
        : page(page_of(window, "column_options_page")), list(GTK_LIST_BOX(gui_find_all(page, GTK_TYPE_LIST_BOX).at(0))),
          title(GTK_ENTRY(gui_find_all(page, GTK_TYPE_ENTRY).at(0))),
          format(GTK_COMBO_BOX(gui_find_all(page, GTK_TYPE_COMBO_BOX).at(0)))
    {
    }

    // The titles the list shows, top to bottom.
    std::vector<std::string> shown() const
    {
        std::vector<std::string> titles;
        for (GtkWidget *row : gui_find_all(GTK_WIDGET(list), GTK_TYPE_LIST_BOX_ROW))
            titles.push_back(gtk_label_get_text(GTK_LABEL(g_object_get_data(G_OBJECT(row), "column_label"))));
        return titles;
    }
    void select(int i)
    {
        gtk_list_box_select_row(list, gtk_list_box_get_row_at_index(list, i));
        gui_process_events();
    }
    int selected() const
    {
        GtkListBoxRow *row = gtk_list_box_get_selected_row(list);
        return row ? gtk_list_box_row_get_index(row) : -1;
    }
    void press(const char *label)
    {
        gtk_button_clicked(GTK_BUTTON(button(page, label)));
        gui_process_events();
    }
    bool sensitive(const char *label) { return gtk_widget_get_sensitive(button(page, label)); }
    // New or Change with this title and format index.
    void edit(const char *label, const char *text, int format_index)
    {
        gtk_entry_set_text(title, text);
        gtk_combo_box_set_active(format, format_index);
        press(label);
    }
};

using column_pairs = std::vector<std::pair<std::string, std::string>>;

column_pairs pref_columns()
{
    column_pairs columns;
    for (GList *l = user_prefs.column_list; l; l = l->next) {
        auto *c = static_cast<const column_format_entry *>(l->data);
        columns.emplace_back(c->title, c->format);
    }
    return columns;
}

std::vector<std::string> pref_titles()
{
    std::vector<std::string> titles;
    for (const auto &column : pref_columns())
        titles.push_back(column.first);
    return titles;
}

void set_pref_columns(const column_pairs &columns)
{
    for (GList *l = user_prefs.column_list; l; l = l->next)
        prefs_column_entry_free(static_cast<column_format_entry *>(l->data));
    g_list_free(user_prefs.column_list);
    user_prefs.column_list = nullptr;
    for (const auto &column : columns)
        user_prefs.column_list = g_list_append(user_prefs.column_list,
                                               prefs_column_entry_new(column.first.c_str(), column.second.c_str()));
    user_prefs.column_count = static_cast<int>(columns.size());
}

void set_text(char **field, const char *text)
{
    g_free(*field);
    *field = g_strdup(text);
}

const std::vector<std::string> default_titles = {"No.", "Time", "Source", "Destination", "Protocol", "Info"};

struct PrefsPages : testing::Test {
    void SetUp() override
    {
        prefs_set_defaults();
        tree_views_set_expander_style_all(user_prefs.gui_protocol_tree_expander_style);
        remove((gui_home() + "/.orvandel/preferences").c_str());
    }
    void TearDown() override
    {
        gui_destroy_windows_titled(browse_title);
        gui_destroy_windows_titled(title);
        gui_process_events();
    }
};

}  // namespace

TEST_F(PrefsPages, EachButtonRunsEveryPagesOperation)
{
    enum {
        OK,
        SAVE,
        CANCEL,
        CLOSE
    };
    struct button_case {
        int how;
        bool entries_copied;  // Printing: OK and Save copy the entries
        bool columns_torn;    // Columns: every way out but Save tears the page down
        bool colours_copied;  // TCP Streams: OK and Save copy the working colours
        bool gui_committed;   // GUI: OK and Save commit, Cancel puts the views back
        bool expanders_shown;
        bool stays_open;
    };
    const button_case cases[] = {
        {OK, true, true, true, true, false, false},
        {SAVE, true, false, true, true, false, true},
        {CANCEL, false, true, false, false, true, false},
        {CLOSE, false, true, false, false, false, false},
    };
    for (const button_case &c : cases) {
        SCOPED_TRACE(c.how);
        SetUp();
        GtkWidget *window = open_dialog();
        ASSERT_NE(window, nullptr);
        gtk_entry_set_text(printing_entry(window, "printer_command_entry"), "lpr -Pnew");
        gtk_button_clicked(GTK_BUTTON(button(page_of(window, "printer_options_page"), "File:")));
        ASSERT_NE(gui_only_window(browse_title), nullptr);
        columns_page columns(window);
        GtkWidget *column_box = GTK_WIDGET(g_object_ref(columns.page));
        columns.select(1);
        GtkWidget *stream_page = page_of(window, "tcp_stream_options_page");
        gtk_combo_box_set_active(GTK_COMBO_BOX(gui_find_all(stream_page, GTK_TYPE_COMBO_BOX).at(0)), 2);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        GdkRGBA white = {1.0, 1.0, 1.0, 1.0};
        gtk_color_selection_set_current_rgba(
            GTK_COLOR_SELECTION(g_object_get_data(G_OBJECT(stream_page), "stream_colorselection")), &white);
        G_GNUC_END_IGNORE_DEPRECATIONS
        GtkWidget *gui_page = page_of(window, "gui_options_page");
        std::vector<GtkWidget *> gui_options = gui_find_all(gui_page, GTK_TYPE_COMBO_BOX);
        // The grid lists its children newest first: the expander style's menu, set to none, live.
        gtk_combo_box_set_active(GTK_COMBO_BOX(gui_options.front()), 0);
        gui_process_events();

        switch (c.how) {
        case OK:
            gui_click_labelled(window, "OK");
            break;
        case SAVE:
            gui_click_labelled(window, "Save");
            break;
        case CANCEL:
            gui_click_labelled(window, "Cancel");
            break;
        case CLOSE:
            close_by_window_manager(window);
            break;
        }

        EXPECT_EQ(std::string(user_prefs.print_command), c.entries_copied ? "lpr -Pnew" : "lpr");
        EXPECT_TRUE(gui_windows_titled(browse_title).empty());  // every page operation closes it
        EXPECT_EQ(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(column_box), "in_col_cancel_mode")),
                  c.columns_torn ? 1 : 0);
        EXPECT_EQ(gtk_widget_get_parent(column_box) == nullptr, c.columns_torn);
        g_object_unref(column_box);
        EXPECT_EQ(user_prefs.stream_server_fg.red, c.colours_copied ? 65535 : 0);
        EXPECT_EQ(user_prefs.gui_protocol_tree_expander_style, c.gui_committed ? 0 : 1);
        EXPECT_EQ(gtk_tree_view_get_show_expanders(GTK_TREE_VIEW(proto_tree_widget)), c.expanders_shown);
        EXPECT_EQ(gui_windows_titled(title).size(), c.stays_open ? 1u : 0u);
        EXPECT_EQ(g_file_test((gui_home() + "/.orvandel/preferences").c_str(), G_FILE_TEST_EXISTS), c.how == SAVE);
        TearDown();
    }
}

TEST_F(PrefsPages, PrintingStartsFromUserPrefs)
{
    struct start_case {
        int format, destination;
        const char *command, *file;
        const char *active_format, *active_destination;
    };
    const start_case cases[] = {
        {0, 0, "lpr", "orvandel.out", "Plain Text", "Command"},
        {1, 1, "lpr -Pcolour", "/tmp/out.ps", "PostScript", "File"},
        {1, 0, nullptr, nullptr, "PostScript", "Command"},
    };
    for (const start_case &c : cases) {
        SCOPED_TRACE(c.active_format + std::string(" ") + text_or_null(c.command));
        user_prefs.print_format = c.format;
        user_prefs.print_destination = c.destination;
        set_text(&user_prefs.print_command, c.command);
        set_text(&user_prefs.print_file, c.file);
        GtkWidget *window = open_dialog();
        ASSERT_NE(window, nullptr);
        GtkWidget *page = page_of(window, "printer_options_page");
        EXPECT_TRUE(active(page, c.active_format));
        EXPECT_TRUE(active(page, c.active_destination));
        EXPECT_STREQ(gtk_entry_get_text(printing_entry(window, "printer_command_entry")), c.command ? c.command : "");
        EXPECT_STREQ(gtk_entry_get_text(printing_entry(window, "printer_file_entry")), c.file ? c.file : "");
        // Building the page writes nothing.
        EXPECT_EQ(user_prefs.print_format, c.format);
        EXPECT_EQ(user_prefs.print_destination, c.destination);
        // Whichever destination, everything stays usable.
        for (GtkWidget *w : {GTK_WIDGET(printing_entry(window, "printer_command_entry")),
                             GTK_WIDGET(printing_entry(window, "printer_file_entry")),
                             button(page, "File:")})
            EXPECT_TRUE(gtk_widget_get_sensitive(w));
        gui_click_labelled(window, "Cancel");
    }
}

TEST_F(PrefsPages, PrintingRadiosWriteAtOnceAndCancelKeepsThemButNotTheEntries)
{
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    GtkWidget *page = page_of(window, "printer_options_page");
    choose(page, "PostScript");
    EXPECT_EQ(user_prefs.print_format, 1);
    choose(page, "File");
    EXPECT_EQ(user_prefs.print_destination, 1);
    gtk_entry_set_text(printing_entry(window, "printer_command_entry"), "lpr -Pother");
    gtk_entry_set_text(printing_entry(window, "printer_file_entry"), "other.out");
    gui_click_labelled(window, "Cancel");
    EXPECT_EQ(user_prefs.print_format, 1);
    EXPECT_EQ(user_prefs.print_destination, 1);
    EXPECT_STREQ(user_prefs.print_command, "lpr");
    EXPECT_STREQ(user_prefs.print_file, "orvandel.out");

    window = open_dialog();
    ASSERT_NE(window, nullptr);
    page = page_of(window, "printer_options_page");
    EXPECT_TRUE(active(page, "PostScript"));
    choose(page, "Plain Text");
    choose(page, "Command");
    EXPECT_EQ(user_prefs.print_format, 0);
    EXPECT_EQ(user_prefs.print_destination, 0);
}

TEST_F(PrefsPages, PrintingOkAndSaveCopyBothEntries)
{
    struct entry_case {
        const char *button;
        const char *command, *file;
    };
    const entry_case cases[] = {
        {"OK", "lpr -P \"colour\" # second tray", "/tmp/print out.ps"},
        {"Save", "a2ps", "prints.txt"},
        {"OK", "", ""},  // an empty entry gives an empty text
        {"Save", "", "kept.ps"},
    };
    for (const entry_case &c : cases) {
        SCOPED_TRACE(std::string(c.button) + " [" + c.command + "] [" + c.file + "]");
        GtkWidget *window = open_dialog();
        ASSERT_NE(window, nullptr);
        gtk_entry_set_text(printing_entry(window, "printer_command_entry"), c.command);
        gtk_entry_set_text(printing_entry(window, "printer_file_entry"), c.file);
        gui_click_labelled(window, c.button);
        ASSERT_NE(user_prefs.print_command, nullptr);
        ASSERT_NE(user_prefs.print_file, nullptr);
        EXPECT_STREQ(user_prefs.print_command, c.command);
        EXPECT_STREQ(user_prefs.print_file, c.file);
        gui_destroy_windows_titled(title);
    }
}

TEST_F(PrefsPages, PrintingEntryLeftAsShownKeepsTheStoredBytes)
{
    // A file name that is not UTF-8 is shown with replacement characters; OK must not store those.
    set_text(&user_prefs.print_file, "/tmp/\xe9t\xe9.ps");
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    gui_click_labelled(window, "OK");
    EXPECT_STREQ(user_prefs.print_file, "/tmp/\xe9t\xe9.ps");
}

TEST_F(PrefsPages, PrintToAFileSelectionFillsTheEntryAndClosesWithThePage)
{
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    GtkWidget *page = page_of(window, "printer_options_page");
    GtkWidget *file_button = button(page, "File:");
    gtk_button_clicked(GTK_BUTTON(file_button));
    GtkWidget *selection = gui_only_window(browse_title);
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(gui_data_widget(window, "file_sel_dialog_ptr"), selection);
    EXPECT_EQ(gui_data_widget(selection, "printer_file_entry"),
              GTK_WIDGET(printing_entry(window, "printer_file_entry")));
    gtk_button_clicked(GTK_BUTTON(file_button));  // raises the open one
    EXPECT_EQ(gui_only_window(browse_title), selection);

    // OK puts the chosen name into the file entry and closes the selection.
    std::string path = gui_home() + "/chosen.ps";
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(selection), gui_home().c_str());
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(selection), "chosen.ps");
    ASSERT_TRUE(gui_chooser_shows(selection, path));
    gtk_button_clicked(GTK_BUTTON(button(selection, "OK")));
    gui_process_events();
    EXPECT_TRUE(gui_windows_titled(browse_title).empty());
    EXPECT_EQ(gui_data_widget(window, "file_sel_dialog_ptr"), nullptr);
    EXPECT_EQ(gtk_entry_get_text(printing_entry(window, "printer_file_entry")), path);
    EXPECT_STREQ(user_prefs.print_file, "orvandel.out");  // only OK or Save stores it

    // Cancel closes it and leaves the entry.
    gtk_button_clicked(GTK_BUTTON(file_button));
    selection = gui_only_window(browse_title);
    ASSERT_NE(selection, nullptr);
    gtk_button_clicked(GTK_BUTTON(button(selection, "Cancel")));
    gui_process_events();
    EXPECT_TRUE(gui_windows_titled(browse_title).empty());
    EXPECT_EQ(gtk_entry_get_text(printing_entry(window, "printer_file_entry")), path);

    // Save closes an open selection while the dialog stays open.
    gtk_button_clicked(GTK_BUTTON(file_button));
    ASSERT_NE(gui_only_window(browse_title), nullptr);
    gui_click_labelled(window, "Save");
    EXPECT_TRUE(gui_windows_titled(browse_title).empty());
    EXPECT_EQ(gui_windows_titled(title).size(), 1u);
    EXPECT_EQ(std::string(user_prefs.print_file), path);

    // However the dialog goes, a selection still open goes with it.
    gtk_button_clicked(GTK_BUTTON(file_button));
    ASSERT_NE(gui_only_window(browse_title), nullptr);
    gtk_widget_destroy(window);
    gui_process_events();
    EXPECT_TRUE(gui_windows_titled(browse_title).empty());
    EXPECT_NE(open_dialog(), nullptr);
}

TEST_F(PrefsPages, ColumnsOfferTheFormatTableByTitleAndStoreItsStrings)
{
    const char *const titles[NUM_COL_FMTS] = {"Number",
                                              "Time (command line specified)",
                                              "Relative time",
                                              "Absolute time",
                                              "Delta time",
                                              "Source address",
                                              "Src addr (resolved)",
                                              "Src addr (unresolved)",
                                              "Hardware src addr",
                                              "Hw src addr (resolved)",
                                              "Hw src addr (unresolved)",
                                              "Network src addr",
                                              "Net src addr (resolved)",
                                              "Net src addr (unresolved)",
                                              "Destination address",
                                              "Dest addr (resolved)",
                                              "Dest addr (unresolved)",
                                              "Hardware dest addr",
                                              "Hw dest addr (resolved)",
                                              "Hw dest addr (unresolved)",
                                              "Network dest addr",
                                              "Net dest addr (resolved)",
                                              "Net dest addr (unresolved)",
                                              "Source port",
                                              "Src port (resolved)",
                                              "Src port (unresolved)",
                                              "Destination port",
                                              "Dest port (resolved)",
                                              "Dest port (unresolved)",
                                              "Protocol",
                                              "Information",
                                              "Packet length (bytes)"};
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    columns_page columns(window);
    EXPECT_EQ(gtk_combo_box_get_active(columns.format), 0);
    GtkTreeModel *model = gtk_combo_box_get_model(columns.format);
    ASSERT_EQ(gtk_tree_model_iter_n_children(model, nullptr), NUM_COL_FMTS);
    for (int i = 0; i < NUM_COL_FMTS; i++) {
        GtkTreeIter iter;
        ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &iter, nullptr, i));
        gchar *text = nullptr;
        gtk_tree_model_get(model, &iter, 0, &text, -1);
        EXPECT_STREQ(text, titles[i]) << i;
        g_free(text);
    }
    const std::pair<int, const char *> stored[] = {{2, "%Rt"}, {9, "%rhs"}, {22, "%und"}, {25, "%uS"}, {31, "%L"}};
    for (const auto &[index, format] : stored) {
        columns.edit("New", titles[index], index);
        EXPECT_EQ(pref_columns().back(), std::make_pair(std::string(titles[index]), std::string(format)));
        // Selecting it shows its format again.
        columns.select(0);
        EXPECT_EQ(gtk_combo_box_get_active(columns.format), 0);
        columns.select(static_cast<int>(pref_columns().size()) - 1);
        EXPECT_EQ(gtk_combo_box_get_active(columns.format), index);
    }
}

TEST_F(PrefsPages, ColumnsNewAndChangeEditUserPrefsAtOnce)
{
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    columns_page columns(window);
    EXPECT_EQ(columns.shown(), default_titles);

    // An empty title adds nothing, and changes nothing.
    columns.edit("New", "", 31);
    EXPECT_EQ(pref_titles(), default_titles);
    EXPECT_EQ(columns.shown(), default_titles);
    columns.select(0);
    columns.edit("Change", "", 31);
    EXPECT_EQ(pref_columns().front(), std::make_pair(std::string("No."), std::string("%m")));

    // New appends, counts and selects.
    columns.edit("New", "Length", 31);
    EXPECT_EQ(pref_columns().back(), std::make_pair(std::string("Length"), std::string("%L")));
    EXPECT_EQ(user_prefs.column_count, 7);
    EXPECT_EQ(columns.shown().back(), "Length");
    EXPECT_EQ(columns.selected(), 6);
    EXPECT_STREQ(gtk_entry_get_text(columns.title), "Length");
    EXPECT_TRUE(columns.sensitive("Up"));
    EXPECT_FALSE(columns.sensitive("Down"));

    // Change replaces the selected column's title and format, and the item shows the title.
    columns.select(2);
    EXPECT_STREQ(gtk_entry_get_text(columns.title), "Source");
    columns.edit("Change", "Src port", 23);
    EXPECT_EQ(pref_columns()[2], std::make_pair(std::string("Src port"), std::string("%S")));
    EXPECT_EQ(columns.shown()[2], "Src port");
    EXPECT_EQ(user_prefs.column_count, 7);

    // The running packet list keeps its columns until the next start.
    EXPECT_EQ(cf.columns.count, 6);
    EXPECT_STREQ(cf.columns.titles[2], "Source");
    EXPECT_EQ(gtk_tree_view_get_n_columns(GTK_TREE_VIEW(pkt_list_widget)), 6u);
    gui_click_labelled(window, "OK");
    EXPECT_EQ(pref_titles().back(), "Length");
    EXPECT_EQ(cf.columns.count, 6);
}

TEST_F(PrefsPages, ColumnsButtonSensitivityFollowsTheSelection)
{
    struct sensitivity_case {
        column_pairs columns;
        int select;  // -1: select, then unselect
        const char *title;
        bool change, remove, up, down;
    };
    const column_pairs three = {{"No.", "%m"}, {"Source", "%s"}, {"Info", "%i"}};
    const sensitivity_case cases[] = {
        {three, 0, "No.", true, true, false, true},
        {three, 1, "Source", true, true, true, true},
        {three, 2, "Info", true, true, true, false},
        {three, -1, "", false, false, false, false},
        {{{"Only", "%i"}}, 0, "Only", true, false, false, false},  // the last column stays
    };
    for (const sensitivity_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.columns.size()) + " columns, row " + std::to_string(c.select));
        set_pref_columns(c.columns);
        GtkWidget *window = open_dialog();
        ASSERT_NE(window, nullptr);
        columns_page columns(window);
        for (const char *label : {"Change", "Delete", "Up", "Down"})
            EXPECT_FALSE(columns.sensitive(label)) << "before any selection: " << label;
        EXPECT_TRUE(columns.sensitive("New"));
        columns.select(c.select < 0 ? 0 : c.select);
        if (c.select < 0) {
            gtk_list_box_unselect_all(columns.list);
            gui_process_events();
        }
        EXPECT_STREQ(gtk_entry_get_text(columns.title), c.title);
        EXPECT_EQ(columns.sensitive("Change"), c.change);
        EXPECT_EQ(columns.sensitive("Delete"), c.remove);
        EXPECT_EQ(columns.sensitive("Up"), c.up);
        EXPECT_EQ(columns.sensitive("Down"), c.down);
        gui_click_labelled(window, "Cancel");
    }
}

TEST_F(PrefsPages, ColumnsUpAndDownMoveTheColumnAndKeepItSelected)
{
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    columns_page columns(window);
    columns.select(1);
    GtkListBoxRow *row = gtk_list_box_get_selected_row(columns.list);
    auto *time_column = static_cast<column_format_entry *>(g_object_get_data(G_OBJECT(row), "column_name"));
    GtkWidget *label = GTK_WIDGET(g_object_get_data(G_OBJECT(row), "column_label"));
    columns.press("Up");
    const std::vector<std::string> moved = {"Time", "No.", "Source", "Destination", "Protocol", "Info"};
    EXPECT_EQ(pref_titles(), moved);
    EXPECT_EQ(columns.shown(), moved);
    EXPECT_EQ(columns.selected(), 0);
    EXPECT_EQ(gtk_list_box_get_selected_row(columns.list), row);  // the same item, with its references
    EXPECT_EQ(g_object_get_data(G_OBJECT(row), "column_name"), time_column);
    EXPECT_EQ(g_object_get_data(G_OBJECT(row), "column_label"), label);
    EXPECT_EQ(user_prefs.column_list->data, time_column);
    EXPECT_FALSE(columns.sensitive("Up"));
    EXPECT_TRUE(columns.sensitive("Down"));
    // Up at the top, pressed anyway, moves nothing.
    columns.press("Up");
    EXPECT_EQ(pref_titles(), moved);

    // Down to the end.
    for (int i = 0; i < 5; i++)
        columns.press("Down");
    const std::vector<std::string> last = {"No.", "Source", "Destination", "Protocol", "Info", "Time"};
    EXPECT_EQ(pref_titles(), last);
    EXPECT_EQ(columns.shown(), last);
    EXPECT_EQ(columns.selected(), 5);
    EXPECT_FALSE(columns.sensitive("Down"));
    columns.press("Down");
    EXPECT_EQ(pref_titles(), last);
}

TEST_F(PrefsPages, ColumnsFormatWithoutAKnownLetterShowsNumber)
{
    set_pref_columns({{"Odd", "%x"}, {"Delta", "%Tt"}, {"Empty", ""}});
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    columns_page columns(window);
    const std::pair<int, int> shown[] = {{1, 4}, {0, 0}, {1, 4}, {2, 0}};
    for (const auto &[row, format] : shown) {
        columns.select(row);
        EXPECT_EQ(gtk_combo_box_get_active(columns.format), format) << row;
    }
}

TEST_F(PrefsPages, ColumnsDeleteStaysAfterCancelAndTheLastColumnStays)
{
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    columns_page columns(window);
    columns.select(3);
    columns.press("Delete");
    const std::vector<std::string> five = {"No.", "Time", "Source", "Protocol", "Info"};
    EXPECT_EQ(pref_titles(), five);
    EXPECT_EQ(columns.shown(), five);
    EXPECT_EQ(user_prefs.column_count, 5);
    EXPECT_EQ(columns.selected(), -1);
    EXPECT_STREQ(gtk_entry_get_text(columns.title), "");
    EXPECT_FALSE(columns.sensitive("Delete"));
    gui_click_labelled(window, "Cancel");
    EXPECT_EQ(pref_titles(), five);

    // Down to one column: Delete turns insensitive, and pressing it anyway keeps the column.
    window = open_dialog();
    ASSERT_NE(window, nullptr);
    columns_page again(window);
    for (int i = 0; i < 4; i++) {
        again.select(0);
        EXPECT_TRUE(again.sensitive("Delete"));
        again.press("Delete");
    }
    EXPECT_EQ(pref_titles(), std::vector<std::string>{"Info"});
    again.select(0);
    EXPECT_FALSE(again.sensitive("Delete"));
    again.press("Delete");
    EXPECT_EQ(pref_titles(), std::vector<std::string>{"Info"});
    EXPECT_EQ(user_prefs.column_count, 1);
    EXPECT_EQ(again.shown(), std::vector<std::string>{"Info"});

    // Saved, the one column reads back as itself, not as the defaults.
    gui_click_labelled(window, "Save");
    set_pref_columns({{"No.", "%m"}});
    char *path = nullptr;
    prefs_read(&path);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(pref_columns(), (column_pairs{{"Info", "%i"}}));
}

TEST_F(PrefsPages, ColumnsTeardownLeavesTheEntryAndButtonsAlone)
{
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    columns_page columns(window);
    EXPECT_EQ(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(columns.page), "in_col_cancel_mode")), 0);
    columns.select(2);
    // While the flag is set, a selection change leaves the entry and the buttons as they are.
    g_object_set_data(G_OBJECT(columns.page), "in_col_cancel_mode", GINT_TO_POINTER(1));
    gtk_list_box_unselect_all(columns.list);
    gui_process_events();
    EXPECT_EQ(columns.selected(), -1);
    EXPECT_STREQ(gtk_entry_get_text(columns.title), "Source");
    for (const char *label : {"Change", "Delete", "Up", "Down"})
        EXPECT_TRUE(columns.sensitive(label)) << label;
    g_object_set_data(G_OBJECT(columns.page), "in_col_cancel_mode", GINT_TO_POINTER(0));

    // The teardown sets it before the page goes.
    columns.select(2);
    GtkWidget *box = GTK_WIDGET(g_object_ref(columns.page));
    gui_click_labelled(window, "OK");
    EXPECT_EQ(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(box), "in_col_cancel_mode")), 1);
    EXPECT_EQ(gtk_widget_get_parent(box), nullptr);
    g_object_unref(box);
    EXPECT_EQ(pref_titles(), default_titles);
}

TEST_F(PrefsPages, SavedPrintingAndColumnsReadBackToTheSameRecord)
{
    GtkWidget *window = open_dialog();
    ASSERT_NE(window, nullptr);
    GtkWidget *printing = page_of(window, "printer_options_page");
    choose(printing, "PostScript");
    choose(printing, "File");
    gtk_entry_set_text(printing_entry(window, "printer_command_entry"), "lpr -P \"tray 2\" # duplex");
    gtk_entry_set_text(printing_entry(window, "printer_file_entry"), "/tmp/out #1.ps");
    columns_page columns(window);
    columns.edit("New", "Say \"hi\"", 30);
    columns.edit("New", "back\\slash", 26);
    columns.edit("New", "both \\\" and # too", 3);
    columns.select(0);
    columns.edit("Change", "\"No.\"", 0);
    columns.press("Down");
    gui_click_labelled(window, "Save");
    ASSERT_TRUE(gui_take_warning().empty());

    const int format = user_prefs.print_format, destination = user_prefs.print_destination;
    const std::string command = user_prefs.print_command, file = user_prefs.print_file;
    const column_pairs saved = pref_columns();
    EXPECT_EQ(saved.size(), 9u);
    EXPECT_EQ(saved[1], std::make_pair(std::string("\"No.\""), std::string("%m")));

    prefs_set_defaults();
    char *path = nullptr;
    prefs_read(&path);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(user_prefs.print_format, format);
    EXPECT_EQ(user_prefs.print_destination, destination);
    EXPECT_EQ(user_prefs.print_command, command);
    EXPECT_EQ(user_prefs.print_file, file);
    EXPECT_EQ(pref_columns(), saved);
    EXPECT_EQ(user_prefs.column_count, 9);
}
