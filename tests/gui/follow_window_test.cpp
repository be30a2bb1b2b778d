// Follow TCP Stream on the sample's HTTP exchange: the filter it sets, the two-coloured text, the three modes, printing and closing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <glib.h>
#include <glib/gstdio.h>

#include "file.h"
#include "follow-window.h"
#include "gui-fixture.h"
#include "main-window.h"
#include "main.h"
#include "menus.h"
#include "packet.h"
#include "prefs.h"
#include "print.h"
#include "util.h"

namespace {

const bool registered = [] {
    gui_register_start({{"-n", "-r", ORVANDEL_SOURCE_DIR "/samples/sample.pcap"}, {}});
    return true;
}();

const std::string request = "GET /index.html HTTP/1.0\r\nHost: www.example.com\r\nUser-Agent: orvandel-sample\r\n"
                            "Accept: */*\r\n\r\n";
const std::string response = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 38\r\n\r\n"
                             "<html><body>Hello, world</body></html>";
const char *const title = "Contents of TCP stream";
// Rows of the sample: 0 is an ARP request, 4 the HTTP connection's SYN.
const int arp_row = 0;
const int syn_row = 4;

// The stream as the window shows it, one character a byte: here each carriage return a ".".
std::string as_shown(std::string bytes)
{
    for (char &c : bytes)
        if (c == '\r')
            c = '.';
    return bytes;
}

std::string file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FollowWindow : public testing::Test {
protected:
    void TearDown() override
    {
        gui_destroy_windows_titled(title);
        gui_destroy_windows_titled("Orvandel: Warning");
        file_set_display_filter(&cf, nullptr);
        gui_process_events();
    }

    // Selects the row and runs the command through the menu bar's item; the stream window made.
    GtkWidget *follow_row(int row)
    {
        file_select_row(&cf, row);
        gtk_menu_item_activate(GTK_MENU_ITEM(menus_bar_item("/Tools/Follow TCP Stream")));
        gui_process_events();
        std::vector<GtkWidget *> windows = gui_windows_titled(title);
        return windows.size() == 1 ? windows[0] : nullptr;
    }
    static GtkWidget *data(GtkWidget *window, const char *key)
    {
        return static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(window), key));
    }
    static std::string shown(GtkWidget *window)
    {
        GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(data(window, "follow_text_key")));
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        char *text = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
        std::string result = text;
        g_free(text);
        return result;
    }
    // The name of the side's tag at a character offset of the text.
    static std::string side_at(GtkWidget *window, int offset)
    {
        GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(data(window, "follow_text_key")));
        GtkTextIter at;
        gtk_text_buffer_get_iter_at_offset(buffer, &at, offset);
        std::string sides;
        GSList *tags = gtk_text_iter_get_tags(&at);
        for (GSList *l = tags; l; l = l->next) {
            char *name = nullptr;
            g_object_get(l->data, "name", &name, nullptr);
            sides += name ? name : "";
            g_free(name);
        }
        g_slist_free(tags);
        return sides;
    }
    static std::string filename(GtkWidget *window)
    {
        auto *name = static_cast<const char *>(g_object_get_data(G_OBJECT(window), "follow_filename_key"));
        return name ? name : "";
    }
    static GtkWidget *button(GtkWidget *window, const char *label)
    {
        for (GtkWidget *b : gui_find_all(window, GTK_TYPE_BUTTON))
            if (g_strcmp0(gtk_button_get_label(GTK_BUTTON(b)), label) == 0)
                return b;
        return nullptr;
    }
};

TEST_F(FollowWindow, ShowsBothSidesInTheirColoursAndKeepsTheConnectionsFilter)
{
    GtkWidget *window = follow_row(syn_row);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(gtk_widget_get_name(window), "TCP stream window");
    EXPECT_EQ(shown(window), as_shown(request + response));
    EXPECT_EQ(side_at(window, 0), "client");
    EXPECT_EQ(side_at(window, static_cast<int>(request.size()) - 1), "client");
    EXPECT_EQ(side_at(window, static_cast<int>(request.size())), "server");

    const char *filter = "(ip.addr eq 192.168.1.10 and ip.addr eq 10.0.0.80) and (tcp.port eq 1026 and tcp.port eq 80)";
    GtkWidget *entry = data(menus_bar_item("/Tools/Follow TCP Stream"), "display_filter_entry");
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), filter);
    EXPECT_STREQ(cf.display_filter_text, filter);
    EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(pkt_list_widget)), nullptr), 8);
    EXPECT_EQ(gui_button_labels(window), (std::vector<std::string>{"ASCII", "EBCDIC", "Hex. Dump", "Print", "Close"}));

    // The follow file lives as long as its window.
    std::string name = filename(window);
    char *base = g_path_get_basename(name.c_str());
    EXPECT_EQ(std::string(base).rfind("follow", 0), 0u) << base;
    g_free(base);
    EXPECT_EQ(access(name.c_str(), F_OK), 0);
    gtk_button_clicked(GTK_BUTTON(button(window, "Close")));
    gui_process_events();
    EXPECT_TRUE(gui_windows_titled(title).empty());
    EXPECT_NE(access(name.c_str(), F_OK), 0);
}

TEST_F(FollowWindow, ModesRefillTheWholeText)
{
    GtkWidget *window = follow_row(syn_row);
    ASSERT_NE(window, nullptr);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(data(window, "follow_hexdump_key")), TRUE);
    std::string hex = shown(window);
    EXPECT_EQ(hex.rfind("00000000  47 45 54 20 2f 69 6e 64  65 78 2e 68 74 6d 6c 20\n"
                        "00000010  48 54 54 50 2f 31 2e 30  0d 0a 48 6f 73 74 3a 20\n",
                        0),
              0u);
    std::string server_first = std::string(63, ' ') + "00000000  48 54 54 50 2f 31 2e 30  20 32 30 30 20 4f 4b 0d\n";
    EXPECT_NE(hex.find(server_first), std::string::npos);
    EXPECT_EQ(side_at(window, static_cast<int>(hex.find(server_first))), "server");
    // The request's 93 bytes end in a short line of 13.
    EXPECT_NE(hex.find("\n00000050  63 65 70 74 3a 20 2a 2f  2a 0d 0a 0d 0a \n"), std::string::npos);

    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(data(window, "follow_ebcdic_key")), TRUE);
    std::string converted = request + response;
    util_ebcdic_to_ascii(reinterpret_cast<uint8_t *>(converted.data()), converted.size());
    for (char &c : converted)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n')
            c = '.';
    EXPECT_EQ(shown(window), converted);

    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(data(window, "follow_ascii_key")), TRUE);
    EXPECT_EQ(shown(window), as_shown(request + response));
}

TEST_F(FollowWindow, PrintsTheModesTextAsPlainText)
{
    GtkWidget *window = follow_row(syn_row);
    ASSERT_NE(window, nullptr);
    std::string out = gui_home() + "/stream.txt";
    char *old_file = user_prefs.print_file;
    int old_destination = user_prefs.print_destination;
    int old_format = user_prefs.print_format;
    user_prefs.print_file = g_strdup(out.c_str());
    user_prefs.print_destination = 1;
    user_prefs.print_format = 1;  // PostScript: a stream is printed as plain text all the same
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(data(window, "follow_ebcdic_key")), TRUE);
    gtk_button_clicked(GTK_BUTTON(button(window, "Print")));
    std::string converted = request + response;
    util_ebcdic_to_ascii(reinterpret_cast<uint8_t *>(converted.data()), converted.size());
    EXPECT_EQ(file_bytes(out), converted);
    g_free(user_prefs.print_file);
    user_prefs.print_file = old_file;
    user_prefs.print_destination = old_destination;
    user_prefs.print_format = old_format;
}

TEST_F(FollowWindow, NonTcpPacketIsAWarning)
{
    EXPECT_EQ(follow_row(arp_row), nullptr);
    std::vector<GtkWidget *> boxes = gui_windows_titled("Orvandel: Warning");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(gui_label_texts(boxes[0]).at(0),
              "Error following stream.  Please make\nsure you have a TCP packet selected.");
}

// A long run of letters in a narrow window: the text is the data, and it is shown as one line that
// scrolls sideways, so no hyphen or other mark is ever drawn into it.
TEST_F(FollowWindow, LongLinesAreShownWithoutMarks)
{
    GtkWidget *window = follow_row(syn_row);
    ASSERT_NE(window, nullptr);
    gtk_window_resize(GTK_WINDOW(window), 200, 300);
    std::string letters;
    for (int i = 0; i < 2000; i++)
        letters += static_cast<char>('a' + i % 26);
    std::string path = filename(window);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const char header[12] = {10, 0, 0, 80, 80, 0, 0, 0, static_cast<char>(2000 & 0xff), 2000 >> 8, 0, 0};
        out.write(header, sizeof header);
        out << letters;
    }
    GtkWidget *text = data(window, "follow_text_key");
    follow_window_fill(text, path.c_str(), 0);
    gui_process_events();
    EXPECT_EQ(shown(window), letters);
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text));
    GtkTextIter at;
    gtk_text_buffer_get_start_iter(buffer, &at);
    gtk_text_view_forward_display_line_end(GTK_TEXT_VIEW(text), &at);
    EXPECT_EQ(gtk_text_iter_get_offset(&at), 2000);
}

}  // namespace

namespace {

// The follow files of this test program go to a directory of their own.
std::string follow_dir()
{
    static std::string dir = [] {
        std::string d = gui_home() + "/tmp";
        g_mkdir(d.c_str(), 0700);
        g_setenv("TMPDIR", d.c_str(), TRUE);
        return d;
    }();
    return dir;
}

int follow_files()
{
    int n = 0;
    GDir *dir = g_dir_open(follow_dir().c_str(), 0, nullptr);
    while (const char *name = dir ? g_dir_read_name(dir) : nullptr)
        n += g_str_has_prefix(name, "follow");
    if (dir)
        g_dir_close(dir);
    return n;
}

GdkRGBA tag_color(GtkWidget *window, const char *tag_name, const char *property)
{
    GtkWidget *text = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(window), "follow_text_key"));
    GtkTextTag *tag = gtk_text_tag_table_lookup(
        gtk_text_buffer_get_tag_table(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text))), tag_name);
    GdkRGBA *color = nullptr;
    if (tag)
        g_object_get(tag, property, &color, nullptr);
    GdkRGBA result = color ? *color : GdkRGBA{-1, -1, -1, -1};
    if (color)
        gdk_rgba_free(color);
    return result;
}

bool same_color(const GdkRGBA &shown, const pref_color &pref)
{
    return shown.red == pref.red / 65535.0 && shown.green == pref.green / 65535.0 && shown.blue == pref.blue / 65535.0;
}

}  // namespace

// The colours of the two sides are the preferences'; the follow file is the user's alone.
TEST_F(FollowWindow, SideColoursAndTheFollowFileOfThisUserOnly)
{
    follow_dir();
    GtkWidget *window = follow_row(syn_row);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(same_color(tag_color(window, "client", "foreground-rgba"), user_prefs.stream_client_fg));
    EXPECT_TRUE(same_color(tag_color(window, "client", "background-rgba"), user_prefs.stream_client_bg));
    EXPECT_TRUE(same_color(tag_color(window, "server", "foreground-rgba"), user_prefs.stream_server_fg));
    EXPECT_TRUE(same_color(tag_color(window, "server", "background-rgba"), user_prefs.stream_server_bg));
    std::string name = filename(window);
    EXPECT_EQ(name.rfind(follow_dir() + "/follow", 0), 0u) << name;
    struct stat st;
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// After Print the decode state holds the last printed frame (here frame 22, of another connection):
// the command follows the selected frame's connection all the same.
TEST_F(FollowWindow, AfterPrintTheSelectedFramesConnectionIsFollowed)
{
    file_select_row(&cf, syn_row);
    std::string out = gui_home() + "/all.txt";
    print_options options = {TRUE, out.c_str(), PRINT_FORMAT_TEXT, TRUE, FALSE, FALSE};
    ASSERT_TRUE(file_print(&cf, &options));
    ASSERT_EQ(dstate.src_port, 80u);
    ASSERT_EQ(dstate.dst_port, 1027u);
    gtk_menu_item_activate(GTK_MENU_ITEM(menus_bar_item("/Tools/Follow TCP Stream")));
    gui_process_events();
    std::vector<GtkWidget *> windows = gui_windows_titled(title);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(shown(windows[0]), as_shown(request + response));
    EXPECT_STREQ(cf.display_filter_text,
                 "(ip.addr eq 192.168.1.10 and ip.addr eq 10.0.0.80) and (tcp.port eq 1026 and tcp.port eq 80)");
}

// TCP over IPv6 builds no filter: a warning, no follow file left, the display filter as it was.
TEST_F(FollowWindow, TcpOverIpv6IsAWarningAndLeavesNothingBehind)
{
    follow_dir();
    ASSERT_TRUE(file_set_display_filter(&cf, g_strdup("tcp")));
    int files = follow_files();
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(pkt_list_widget));
    int rows = gtk_tree_model_iter_n_children(model, nullptr);
    // Frame 19, the IPv6 SYN, comes after the eight TCP frames of IPv4.
    EXPECT_EQ(follow_row(8), nullptr);
    EXPECT_EQ(gui_take_warning(), "Error following stream.  Please make\nsure you have a TCP packet selected.");
    EXPECT_EQ(follow_files(), files);
    EXPECT_STREQ(cf.display_filter_text, "tcp");
    EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), rows);
}

// A follow file that cannot be written whole is named in a warning, and the stream is not shown as
// complete.
TEST_F(FollowWindow, AFollowFileThatCannotBeWrittenIsReported)
{
    follow_dir();
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct sigaction ignore = {}, old_action;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old_action);
    struct rlimit small = old_limit;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    GtkWidget *window = follow_row(syn_row);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    sigaction(SIGXFSZ, &old_action, nullptr);
    ASSERT_EQ(window, nullptr);
    std::vector<GtkWidget *> windows = gui_windows_titled("Contents of TCP stream (incomplete)");
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(gui_take_warning(),
              "An error occurred while writing to the file \"" + filename(windows[0]) + "\": " + g_strerror(EFBIG) +
                  ".");
    // What reached the file is shown: the start of the request.
    std::string partial = shown(windows[0]);
    EXPECT_LT(partial.size(), request.size());
    EXPECT_EQ(as_shown(request).rfind(partial, 0), 0u);
    gui_destroy_windows_titled("Contents of TCP stream (incomplete)");
}

// Printing from the window tells why it could not print.
TEST_F(FollowWindow, PrintFailuresAreShown)
{
    GtkWidget *window = follow_row(syn_row);
    ASSERT_NE(window, nullptr);
    int old_destination = user_prefs.print_destination;
    char *old_command = user_prefs.print_command, *old_file = user_prefs.print_file;
    user_prefs.print_command = g_strdup("exit 1");
    const std::string missing = gui_home() + "/no-such-dir/stream.txt";
    const struct {
        int destination;
        std::string file;
        std::string warning;
    } cases[] = {
        {0, "", "Couldn't run print command exit 1."},
        {1, missing, "An error occurred while writing to the file \"" + missing + "\": No such file or directory."},
        {1,
         "/dev/full",
         "The file \"/dev/full\" could not be saved because there is no space left on the file system."},
        {2, "", "Couldn't figure out where to send the print job. Check your preferences."},
    };
    for (const auto &c : cases) {
        user_prefs.print_destination = c.destination;
        user_prefs.print_file = g_strdup(c.file.c_str());
        gtk_button_clicked(GTK_BUTTON(button(window, "Print")));
        EXPECT_EQ(gui_take_warning(), c.warning) << c.file;
        g_free(user_prefs.print_file);
    }
    g_free(user_prefs.print_command);
    user_prefs.print_command = old_command;
    user_prefs.print_file = old_file;
    user_prefs.print_destination = old_destination;
}

// The last test of the program: the end of the program destroys the stream windows still open, and
// with them their follow files (and the main window, so nothing can follow this test).
TEST_F(FollowWindow, TheProgramsEndRemovesTheFollowFiles)
{
    GtkWidget *window = follow_row(syn_row);
    ASSERT_NE(window, nullptr);
    std::string name = filename(window);
    ASSERT_EQ(access(name.c_str(), F_OK), 0);
    gui_destroy_exit_windows();
    gui_process_events();
    EXPECT_TRUE(gui_windows_titled(title).empty());
    EXPECT_NE(access(name.c_str(), F_OK), 0);
}
