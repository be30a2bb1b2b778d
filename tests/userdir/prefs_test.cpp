// The preferences file: reading every key, malformed lines, continuations and comments, and writing it back.
#include <gtest/gtest.h>

#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "column.h"
#include "home-fixture.h"
#include "prefs.h"

namespace {

std::vector<std::string> warnings;

void collect_warning(const gchar *, GLogLevelFlags, const gchar *message, gpointer)
{
    warnings.emplace_back(message);
}

std::string prefs_path()
{
    return test_user_dir() + "/preferences";
}

using column_pairs = std::vector<std::pair<std::string, std::string>>;

column_pairs columns()
{
    column_pairs result;
    for (GList *l = user_prefs.column_list; l; l = l->next) {
        auto *entry = static_cast<column_format_entry *>(l->data);
        result.emplace_back(entry->title, entry->format);
    }
    return result;
}

const column_pairs default_columns = {
    {"No.", "%m"}, {"Time", "%t"}, {"Source", "%s"}, {"Destination", "%d"}, {"Protocol", "%p"}, {"Info", "%i"}};

std::vector<std::string> strings(GList *list)
{
    std::vector<std::string> result;
    for (GList *l = list; l; l = l->next)
        result.emplace_back(static_cast<const char *>(l->data));
    return result;
}

// A preferences record by value, for comparing two of them.
struct prefs_copy {
    int print_format, print_destination;
    std::string print_file, print_command;
    column_pairs columns;
    int column_count;
    std::vector<int> colors;
    int scrollbar, list_browse, tree_browse, line_style, expander_style;

    bool operator==(const prefs_copy &) const = default;
};

void PrintTo(const prefs_copy &c, std::ostream *os)
{
    *os << c.print_format << " " << c.print_destination << " [" << c.print_file << "] [" << c.print_command << "] "
        << c.column_count << " columns:";
    for (const auto &column : c.columns)
        *os << " [" << column.first << "|" << column.second << "]";
    *os << " colours:";
    for (int part : c.colors)
        *os << " " << part;
    *os << " gui: " << c.scrollbar << c.list_browse << c.tree_browse << c.line_style << c.expander_style;
}

std::vector<int> color_parts(const pref_color &c)
{
    return {static_cast<int>(c.pixel), c.red, c.green, c.blue};
}

prefs_copy snapshot()
{
    prefs_copy c;
    c.print_format = user_prefs.print_format;
    c.print_destination = user_prefs.print_destination;
    c.print_file = user_prefs.print_file;
    c.print_command = user_prefs.print_command;
    c.columns = columns();
    c.column_count = user_prefs.column_count;
    for (const pref_color *color : {&user_prefs.stream_client_fg,
                                    &user_prefs.stream_client_bg,
                                    &user_prefs.stream_server_fg,
                                    &user_prefs.stream_server_bg}) {
        std::vector<int> parts = color_parts(*color);
        c.colors.insert(c.colors.end(), parts.begin(), parts.end());
    }
    c.scrollbar = user_prefs.gui_scrollbar_on_right;
    c.list_browse = user_prefs.gui_packet_list_sel_browse;
    c.tree_browse = user_prefs.gui_protocol_tree_sel_browse;
    c.line_style = user_prefs.gui_protocol_tree_line_style;
    c.expander_style = user_prefs.gui_protocol_tree_expander_style;
    return c;
}

class Prefs : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_remove(prefs_path().c_str());
        prefs_set_defaults();
        warnings.clear();
        handler = g_log_set_handler(
            nullptr, static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_FLAG_FATAL), collect_warning, nullptr);
    }
    void TearDown() override
    {
        g_log_remove_handler(nullptr, handler);
        g_remove(prefs_path().c_str());
    }
    // Reads a file of this text over the defaults; the path returned for an unreadable file is kept.
    void read(const std::string &text)
    {
        write_text_file(prefs_path(), text);
        prefs_set_defaults();
        error_path = nullptr;
        prefs_read(&error_path);
    }
    std::string warning_at(int line, const char *what) const
    {
        return prefs_path() + " line " + std::to_string(line) + ": " + what;
    }
    guint handler = 0;
    char *error_path = nullptr;
};

TEST_F(Prefs, DefaultsWithoutAFile)
{
    char *path = reinterpret_cast<char *>(1);
    preferences *p = prefs_read(&path);
    EXPECT_EQ(p, &user_prefs);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(p->print_format, 0);
    EXPECT_EQ(p->print_destination, 0);
    EXPECT_STREQ(p->print_file, "orvandel.out");
    EXPECT_STREQ(p->print_command, "lpr");
    EXPECT_EQ(columns(), default_columns);
    EXPECT_EQ(p->column_count, 6);
    EXPECT_EQ(color_parts(p->stream_client_fg), (std::vector<int>{0, 0x7F7F, 0, 0}));
    EXPECT_EQ(color_parts(p->stream_client_bg), (std::vector<int>{0, 0xFFFF, 0xFFFF, 0xFFFF}));
    EXPECT_EQ(color_parts(p->stream_server_fg), (std::vector<int>{0, 0, 0, 0x7F7F}));
    EXPECT_EQ(color_parts(p->stream_server_bg), (std::vector<int>{0, 0xFFFF, 0xFFFF, 0xFFFF}));
    EXPECT_TRUE(p->gui_scrollbar_on_right);
    EXPECT_FALSE(p->gui_packet_list_sel_browse);
    EXPECT_FALSE(p->gui_protocol_tree_sel_browse);
    EXPECT_EQ(p->gui_protocol_tree_line_style, 0);
    EXPECT_EQ(p->gui_protocol_tree_expander_style, 1);
    EXPECT_TRUE(warnings.empty());
    // The column module reads the same list.
    EXPECT_EQ(column_format_at(5), COLFMT_INFO);
    EXPECT_STREQ(column_title_at(0), "No.");
}

TEST_F(Prefs, EveryKeyIsRead)
{
    read("print.format: postscript\n"
         "print.destination: file\n"
         "print.file: /tmp/orvandel print.ps\n"
         "print.command: lpr -Pcolour\n"
         "column.format: \"No.\", \"%m\", \"Length\", \"%L\"\n"
         "stream.client.fg: ff8000\n"
         "stream.client.bg: 000000\n"
         "stream.server.fg: 00ff00\n"
         "stream.server.bg: 0a0b0c\n"
         "gui.scrollbar_on_right: FALSE\n"
         "gui.packet_list_sel_browse: TRUE\n"
         "gui.protocol_tree_sel_browse: TRUE\n"
         "gui.protocol_tree_line_style: TABBED\n"
         "gui.protocol_tree_expander_style: CIRCULAR\n");
    EXPECT_TRUE(warnings.empty()) << warnings[0];
    EXPECT_EQ(error_path, nullptr);
    EXPECT_EQ(user_prefs.print_format, 1);
    EXPECT_EQ(user_prefs.print_destination, 1);
    EXPECT_STREQ(user_prefs.print_file, "/tmp/orvandel print.ps");
    EXPECT_STREQ(user_prefs.print_command, "lpr -Pcolour");
    EXPECT_EQ(columns(), (column_pairs{{"No.", "%m"}, {"Length", "%L"}}));
    EXPECT_EQ(user_prefs.column_count, 2);
    EXPECT_EQ(color_parts(user_prefs.stream_client_fg), (std::vector<int>{0, 65535, 32896, 0}));
    EXPECT_EQ(color_parts(user_prefs.stream_client_bg), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(color_parts(user_prefs.stream_server_fg), (std::vector<int>{0, 0, 65535, 0}));
    EXPECT_EQ(color_parts(user_prefs.stream_server_bg), (std::vector<int>{0, 0x0a0a, 0x0b0b, 0x0c0c}));
    EXPECT_FALSE(user_prefs.gui_scrollbar_on_right);
    EXPECT_TRUE(user_prefs.gui_packet_list_sel_browse);
    EXPECT_TRUE(user_prefs.gui_protocol_tree_sel_browse);
    EXPECT_EQ(user_prefs.gui_protocol_tree_line_style, 3);
    EXPECT_EQ(user_prefs.gui_protocol_tree_expander_style, 3);
}

struct value_case {
    const char *name;
    std::string file;
    std::function<bool()> holds;
    std::vector<std::string> warning_texts;  // "line: text"
};

class PrefsValues : public Prefs, public ::testing::WithParamInterface<value_case> {};

TEST_P(PrefsValues, ReadAs)
{
    const value_case &c = GetParam();
    read(c.file);
    EXPECT_TRUE(c.holds());
    std::vector<std::string> expected;
    for (const std::string &w : c.warning_texts) {
        size_t colon = w.find(':');
        expected.push_back(warning_at(std::stoi(w.substr(0, colon)), w.c_str() + colon + 2));
    }
    EXPECT_EQ(warnings, expected);
}

const std::string name_of_48(48, 'n');
const std::string value_of_1025(1025, 'v');

INSTANTIATE_TEST_SUITE_P(
    Lines, PrefsValues,
    ::testing::Values(value_case{"CommentAfterValue",
                                 "print.format: postscript   # the printer wants it\n",
                                 [] { return user_prefs.print_format == 1; },
                                 {}},
                      value_case{"CaseMatters",
                                 "print.format: PostScript\n",
                                 [] { return user_prefs.print_format == 0; },
                                 {"1: Bogus preference"}},
                      value_case{"UnknownDestination",
                                 "print.destination: printer\n",
                                 [] { return user_prefs.print_destination == 0; },
                                 {"1: Bogus preference"}},
                      value_case{"TrailingBlanksKept",
                                 "print.command: lpr   \n",
                                 [] { return strcmp(user_prefs.print_command, "lpr   ") == 0; },
                                 {}},
                      value_case{"ContinuationJoinsWithoutSeparator",
                                 "print.command: lpr\n   -Pcolour\n",
                                 [] { return strcmp(user_prefs.print_command, "lpr-Pcolour") == 0; },
                                 {}},
                      value_case{"CommentRightAfterValue",
                                 "print.destination: file#printer\n",
                                 [] { return user_prefs.print_destination == 1; },
                                 {}},
                      // File names and commands are free text: a "#" there is part of them.
                      value_case{"HashInAFileName",
                                 "print.file: out #1.ps\n",
                                 [] { return strcmp(user_prefs.print_file, "out #1.ps") == 0; },
                                 {}},
                      value_case{"HashInACommand",
                                 "print.command: lpr -J#1  # x\n",
                                 [] { return strcmp(user_prefs.print_command, "lpr -J#1  # x") == 0; },
                                 {}},
                      value_case{"HashInsideQuotesOnly",
                                 "column.format: \"a # b\", \"%m\" # two\n",
                                 [] {
                                     return columns() == column_pairs{{"a # b", "%m"}};
                                 },
                                 {}},
                      value_case{"LowerCaseTrueIsFalse",
                                 "gui.scrollbar_on_right: true\n",
                                 [] { return user_prefs.gui_scrollbar_on_right == 0; },
                                 {}},
                      value_case{"UnknownLineStyle",
                                 "gui.protocol_tree_line_style: WAVY\n",
                                 [] { return user_prefs.gui_protocol_tree_line_style == 0; },
                                 {}},
                      value_case{"UnknownExpanderStyle",
                                 "gui.protocol_tree_expander_style: ROUND\n",
                                 [] { return user_prefs.gui_protocol_tree_expander_style == 1; },
                                 {}},
                      value_case{"NoFinalNewline",
                                 "gui.protocol_tree_line_style: DOTTED",
                                 [] { return user_prefs.gui_protocol_tree_line_style == 2; },
                                 {}},
                      value_case{"IndentedNameWithoutPending",
                                 "  print.destination: file\n",
                                 [] { return user_prefs.print_destination == 1; },
                                 {"1: Malformed line", "1: Malformed line"}},
                      value_case{"IncompletePreference",
                                 "print.format\nprint.destination: file\n",
                                 [] { return user_prefs.print_destination == 1 && user_prefs.print_format == 0; },
                                 {"1: Incomplete preference"}},
                      value_case{"UnknownNameAtItsOwnLine",
                                 "# settings\n\nno.such.key: 1\n  more\n",
                                 [] { return true; },
                                 {"3: Bogus preference"}},
                      value_case{"CommentsAndBlankLines",
                                 "# one\n#two\n\nprint.destination: file\n\n# three\n",
                                 [] { return user_prefs.print_destination == 1; },
                                 {}},
                      value_case{"NameOf48",
                                 name_of_48 + ": x\nprint.destination: file\n",
                                 [] { return user_prefs.print_destination == 1; },
                                 {"1: Variable too long"}},
                      // One warning for the long value; the lines after it are read as usual.
                      value_case{"ValueTooLong",
                                 "print.file: " + value_of_1025 + "\nprint.command: after\nprint.destination: file\n",
                                 [] {
                                     return strcmp(user_prefs.print_file, "orvandel.out") == 0 &&
                                            strcmp(user_prefs.print_command, "after") == 0 &&
                                            user_prefs.print_destination == 1;
                                 },
                                 {"1: Value too long"}},
                      value_case{"ValueOf1024Fits",
                                 "print.file: " + std::string(1024, 'w') + "\n",
                                 [] { return strlen(user_prefs.print_file) == 1024; },
                                 {}},
                      value_case{
                          "ColourUpToFirstNonDigit",
                          "stream.server.bg: 0000ffzz\n",
                          [] {
                              return color_parts(user_prefs.stream_server_bg) == std::vector<int>{0, 0, 0, 65535};
                          },
                          {}}),
    [](const ::testing::TestParamInfo<value_case> &info) { return std::string(info.param.name); });

TEST_F(Prefs, ColumnFormats)
{
    struct column_case {
        const char *file;
        column_pairs expected;
    } cases[] = {
        // A list continued on a line that starts with a tab.
        {"column.format: \"No.\", \"%m\",\n\t\"Source\", \"%s\"\n", {{"No.", "%m"}, {"Source", "%s"}}},
        {"column.format: \"Say \\\"hi\\\" \\\\ # here\", \"%i\"\n", {{"Say \"hi\" \\ # here", "%i"}}},
        {"column.format: \"No.\", \"%m\", \"Source\"\n", default_columns},
        {"column.format: \"No.\", \"%m\", \"Source\n", default_columns},
        {"column.format: \"No.\" \"%m\"\n", default_columns},
        {"column.format: \n", default_columns},
    };
    for (const column_case &c : cases) {
        read(c.file);
        EXPECT_EQ(columns(), c.expected) << c.file;
        EXPECT_EQ(user_prefs.column_count, static_cast<int>(c.expected.size())) << c.file;
        EXPECT_TRUE(warnings.empty()) << c.file;
    }
}

TEST(PrefsStringList, Parse)
{
    struct list_case {
        const char *text;
        bool valid;
        std::vector<std::string> texts;
    } cases[] = {
        {"\"a\"", true, {"a"}},
        {" \"a\" ,\n\t\"b c\" , \"\"", true, {"a", "b c", ""}},
        {"\"a\\\"b\", \"c\\\\d\"", true, {"a\"b", "c\\d"}},
        {"\"a\",", false, {}},
        {"\"a\" \"b\"", false, {}},
        {"\"a", false, {}},
        {"", false, {}},
        {"a, b", false, {}},
    };
    for (const list_case &c : cases) {
        GList *list = prefs_parse_string_list(c.text);
        EXPECT_EQ(list != nullptr, c.valid) << c.text;
        EXPECT_EQ(strings(list), c.texts) << c.text;
        prefs_free_string_list(list);
    }
    // Texts keep their first 255 characters.
    std::string long_text = "\"" + std::string(300, 'x') + "\"";
    GList *list = prefs_parse_string_list(long_text.c_str());
    EXPECT_EQ(strings(list), std::vector<std::string>{std::string(255, 'x')});
    prefs_free_string_list(list);
}

TEST(PrefsFindIndex, FirstEqualTextOrDefault)
{
    const char *const table[] = {"NONE", "SOLID", "SOLID", nullptr};
    EXPECT_EQ(prefs_find_index("SOLID", table, 7), 1);
    EXPECT_EQ(prefs_find_index("solid", table, 7), 7);
    EXPECT_EQ(prefs_find_index("", table, -1), -1);
}

TEST_F(Prefs, WritesTheLayout)
{
    char *path = nullptr;
    ASSERT_EQ(prefs_write(&path), 0);
    EXPECT_EQ(read_text_file(prefs_path()),
              "# Configuration file for Orvandel 0.8.8.\n"
              "#\n"
              "# This file is regenerated each time preferences are saved within\n"
              "# Orvandel.  Making manual changes should be safe, however.\n"
              "\n"
              "######## Printing ########\n"
              "\n"
              "# Can be one of \"text\" or \"postscript\".\n"
              "print.format: text\n"
              "\n"
              "# Can be one of \"command\" or \"file\".\n"
              "print.destination: command\n"
              "\n"
              "# This is the file that gets written to when the destination is set to \"file\"\n"
              "print.file: orvandel.out\n"
              "\n"
              "# Output gets piped to this command when the destination is set to \"command\"\n"
              "print.command: lpr\n"
              "\n"
              "# Packet list column format.  Each pair of strings consists of a column title \n"
              "# and its format.\n"
              "column.format: \"No.\", \"%m\", \"Time\", \"%t\", \"Source\", \"%s\", \"Destination\",\n"
              "\t\"%d\", \"Protocol\", \"%p\", \"Info\", \"%i\"\n"
              "\n"
              "# TCP stream window color preferences.  Each value is a six digit hexadecimal value in the form "
              "rrggbb.\n"
              "stream.client.fg: 7f0000\n"
              "stream.client.bg: ffffff\n"
              "stream.server.fg: 00007f\n"
              "stream.server.bg: ffffff\n"
              "\n"
              "# Vertical scrollbars should be on right side? TRUE/FALSE\n"
              "gui.scrollbar_on_right: TRUE\n"
              "\n"
              "# Packet-list selection bar can be used to browse w/o selecting? TRUE/FALSE\n"
              "gui.packet_list_sel_browse: FALSE\n"
              "\n"
              "# Protocol-tree selection bar can be used to browse w/o selecting? TRUE/FALSE\n"
              "gui.protocol_tree_sel_browse: FALSE\n"
              "\n"
              "# Protocol-tree line style. One of: NONE, SOLID, DOTTED, TABBED\n"
              "gui.protocol_tree_line_style: NONE\n"
              "\n"
              "# Protocol-tree expander style. One of: NONE, SQUARE, TRIANGLE, CIRCULAR\n"
              "gui.protocol_tree_expander_style: SQUARE\n");
}

TEST_F(Prefs, DefaultsReadBackTheSame)
{
    prefs_copy before = snapshot();
    char *path = nullptr;
    ASSERT_EQ(prefs_write(&path), 0);
    prefs_set_defaults();
    user_prefs.print_format = 1;  // changed, so that the read must put it back
    prefs_read(&path);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(Prefs, ChangedRecordReadsBackTheSame)
{
    user_prefs.print_format = 1;
    user_prefs.print_destination = 1;
    g_free(user_prefs.print_file);
    user_prefs.print_file = g_strdup("/tmp/trace #2.ps");
    g_free(user_prefs.print_command);
    user_prefs.print_command = g_strdup("lpr -o 'title=#1' -P\"lab\"");
    prefs_set_pref("column.format",
                   "\"Say \\\"hi\\\"\", \"%m\", \"C:\\\\dir # x\", \"%i\", "
                   "\"A rather long column title of forty chars\", \"%rhs\"");
    ASSERT_EQ(user_prefs.column_count, 3);
    user_prefs.stream_client_fg = pref_color{0, 0x1212, 0x3434, 0x5656};
    user_prefs.stream_server_bg = pref_color{0, 0, 0xffff, 0x8080};
    user_prefs.gui_scrollbar_on_right = FALSE;
    user_prefs.gui_packet_list_sel_browse = TRUE;
    user_prefs.gui_protocol_tree_sel_browse = TRUE;
    user_prefs.gui_protocol_tree_line_style = 2;
    user_prefs.gui_protocol_tree_expander_style = 0;
    // Colours keep no pixel value in the file.
    user_prefs.stream_client_bg.pixel = 0;
    user_prefs.stream_server_fg.pixel = 0;
    prefs_copy before = snapshot();

    char *path = nullptr;
    ASSERT_EQ(prefs_write(&path), 0);
    prefs_set_defaults();
    prefs_read(&path);
    EXPECT_EQ(snapshot(), before) << read_text_file(prefs_path());
    EXPECT_TRUE(warnings.empty());
}

TEST_F(Prefs, UnreadableFileGivesItsPath)
{
    ASSERT_EQ(g_mkdir(prefs_path().c_str(), 0700), 0);
    char *path = nullptr;
    errno = 0;
    prefs_read(&path);
    int err = errno;
    g_rmdir(prefs_path().c_str());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path, prefs_path());
    EXPECT_EQ(err, EISDIR);
    EXPECT_EQ(columns(), default_columns);
}

TEST_F(Prefs, WriteFailureGivesPathAndError)
{
    const std::string dir = test_user_dir();
    const std::string moved = dir + ".moved";
    ASSERT_EQ(g_rename(dir.c_str(), moved.c_str()), 0);
    write_text_file(dir, "not a directory");
    char *path = nullptr;
    int err = prefs_write(&path);
    g_remove(dir.c_str());
    g_rename(moved.c_str(), dir.c_str());
    EXPECT_EQ(err, ENOTDIR);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path, prefs_path());
}

TEST_F(Prefs, WriteMakesTheDirectory)
{
    const std::string dir = test_user_dir();
    const std::string moved = dir + ".moved";
    ASSERT_EQ(g_rename(dir.c_str(), moved.c_str()), 0);
    char *path = nullptr;
    int err = prefs_write(&path);
    bool written = g_file_test(prefs_path().c_str(), G_FILE_TEST_IS_REGULAR);
    GStatBuf st;
    int mode = g_stat(dir.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
    g_remove(prefs_path().c_str());
    g_rmdir(dir.c_str());
    g_rename(moved.c_str(), dir.c_str());
    EXPECT_EQ(err, 0);
    EXPECT_TRUE(written);
    EXPECT_EQ(mode, 0700);
}

}  // namespace
