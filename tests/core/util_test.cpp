// Paths, temporary files, EBCDIC, the interface list and the home directory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "test-files.h"
#include "util.h"

namespace {

TEST(Paths, BaseAndDirectoryNames)
{
    const struct {
        const char *path;
        const char *base;
        const char *dir;  // null: none
    } cases[] = {
        {"/caps/a.cap", "a.cap", "/caps"},
        {"caps/sub/a.cap", "a.cap", "caps/sub"},
        {"a.cap", "a.cap", nullptr},
        {"/a.cap", "a.cap", "/"},
        {"dir/", "", "dir"},
        {"D:\\caps\\a.cap", "D:\\caps\\a.cap", nullptr},  // only "/" separates
    };
    for (const auto &c : cases) {
        EXPECT_STREQ(util_base_name(c.path), c.base) << c.path;
        char *copy = g_strdup(c.path);
        char *dir = util_dir_name(copy);
        if (c.dir) {
            EXPECT_STREQ(dir, c.dir) << c.path;
        } else {
            EXPECT_EQ(dir, nullptr) << c.path;
        }
        g_free(copy);
    }
    EXPECT_EQ(util_last_separator("none"), nullptr);
}

TEST(Paths, JoinArguments)
{
    char a[] = "prog", b[] = "host", c[] = "and", d[] = "port";
    char *args[] = {a, b, c, d};
    const struct {
        int first;
        const char *joined;
    } cases[] = {{1, "host and port"}, {3, "port"}, {4, ""}, {0, "prog host and port"}};
    for (const auto &c : cases) {
        char *joined = util_join_args(4, args, c.first);
        EXPECT_STREQ(joined, c.joined);
        g_free(joined);
    }
}

class TempFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *var : {"TMPDIR", "TEMP"}) {
            const char *v = std::getenv(var);
            saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    void TearDown() override
    {
        const char *vars[] = {"TMPDIR", "TEMP"};
        for (int i = 0; i < 2; i++) {
            if (saved[i])
                setenv(vars[i], saved[i]->c_str(), 1);
            else
                unsetenv(vars[i]);
        }
    }
    temp_dir made;
    const std::string &dir = made.dir;
    std::vector<std::optional<std::string>> saved;
};

TEST_F(TempFiles, MadeInTmpdirThenTemp)
{
    // TMPDIR set (with or without its final "/") wins; unset, TEMP is next.
    const struct {
        const char *tmpdir;  // relative to the test's directory; null: unset
        bool temp_set;
        const char *expected_dir;
    } cases[] = {{"a", true, "a"}, {nullptr, true, "b"}, {"a/", false, "a"}, {"", true, "b"}};
    mkdir((dir + "/a").c_str(), 0700);
    mkdir((dir + "/b").c_str(), 0700);
    for (const auto &c : cases) {
        if (c.tmpdir && *c.tmpdir)
            setenv("TMPDIR", (dir + "/" + c.tmpdir).c_str(), 1);
        else if (c.tmpdir)
            setenv("TMPDIR", "", 1);
        else
            unsetenv("TMPDIR");
        if (c.temp_set)
            setenv("TEMP", (dir + "/b").c_str(), 1);
        else
            unsetenv("TEMP");
        char name[129];
        int fd = util_make_temp_file(name, sizeof name, "orvan");
        ASSERT_GE(fd, 0);
        std::string expected_dir = dir + "/" + c.expected_dir;
        std::string made = name;
        EXPECT_EQ(made.substr(0, expected_dir.size() + 6), expected_dir + "/orvan") << made;
        EXPECT_EQ(made.size(), expected_dir.size() + 6 + 6);
        struct stat st;
        ASSERT_EQ(fstat(fd, &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 0);
        close(fd);
        unlink(name);
    }
}

TEST_F(TempFiles, TooSmallBufferIsNameTooLongAndTheNextCandidateIsTried)
{
    std::string longdir = dir + "/" + std::string(100, 'd');
    mkdir(longdir.c_str(), 0700);
    setenv("TMPDIR", longdir.c_str(), 1);
    setenv("TEMP", dir.c_str(), 1);
    char name[60];
    errno = 0;
    EXPECT_EQ(util_try_temp_dir(name, sizeof name, (longdir + "/").c_str(), "orvan"), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(std::string(name).size(), sizeof name - 1);  // as much as fits
    int fd = util_make_temp_file(name, sizeof name, "orvan");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(std::string(name).rfind(dir + "/orvan", 0), 0u);
    close(fd);
    unlink(name);
}

TEST_F(TempFiles, NoCandidateFitsLeavesTheLastError)
{
    setenv("TMPDIR", dir.c_str(), 1);
    char name[8];
    errno = 0;
    EXPECT_EQ(util_make_temp_file(name, sizeof name, "follow"), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST(Ebcdic, ToAscii)
{
    uint8_t hello[] = {0xc8, 0x85, 0x93, 0x93, 0x96};
    util_ebcdic_to_ascii(hello, sizeof hello);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(hello), sizeof hello), "Hello");
    const struct {
        uint8_t ebcdic;
        char ascii;
    } cases[] = {{0x4a, '.'}, {0x40, ' '}, {0x5a, '!'}, {0x7c, '@'}, {0x7d, '\''}, {0x7f, '"'},  {0xe0, '\\'},
                 {0xf9, '9'}, {0xa1, '~'}, {0x30, '.'}, {0x3e, '.'}, {0x3f, 0x3f}, {0x05, 0x05}, {0xff, '.'},
                 {0xd0, '}'}, {0xc0, '{'}, {0xad, '['}, {0xbd, ']'}, {0x6a, '|'},  {0x4f, '|'}};
    for (const auto &c : cases)
        EXPECT_EQ(util_ebcdic_to_ascii_char(c.ebcdic), static_cast<uint8_t>(c.ascii)) << int(c.ebcdic);
}

TEST(Ebcdic, FromAsciiRoundTripsEveryPrintable)
{
    for (int c = 0x20; c < 0x7f; c++) {
        uint8_t e = util_ascii_to_ebcdic_char(static_cast<uint8_t>(c));
        if (c == '`') {
            EXPECT_EQ(e, 0x7d);
        } else {
            EXPECT_EQ(util_ebcdic_to_ascii_char(e), c) << c;
        }
    }
    EXPECT_EQ(util_ascii_to_ebcdic_char('|'), 0x6a);
    EXPECT_EQ(util_ascii_to_ebcdic_char(0x7f), 0x4b);
    EXPECT_EQ(util_ascii_to_ebcdic_char(0x80), 0x4b);
    EXPECT_EQ(util_ascii_to_ebcdic_char(0x0a), 0x0a);
    uint8_t buf[] = {'A', 'z'};
    EXPECT_EQ(util_ascii_to_ebcdic(buf, 2), 2u);
    EXPECT_EQ(buf[0], 0xc1);
    EXPECT_EQ(buf[1], 0xa9);
}

TEST(Interfaces, ListOrErrorKind)
{
    int err_kind = -1;
    char errbuf[256];
    GList *list = util_interface_list(&err_kind, errbuf);
    if (list) {
        for (GList *l = list; l; l = l->next)
            EXPECT_STRNE(static_cast<char *>(l->data), "any");
    } else {
        EXPECT_TRUE(err_kind == 0 || err_kind == 1);
    }
    util_interface_list_free(list);
    util_interface_list_free(nullptr);
}

TEST(HomeDir, FromHomeAndTheUserDirectory)
{
    // The home directory is computed once per process, perhaps by a test before this one: the
    // child is a fresh run of this test alone, which sets HOME before anything asks.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            temp_dir made("orvandel-home");
            const std::string &home = made.dir;
            setenv("HOME", home.c_str(), 1);
            bool ok = std::string(util_home_dir()) == home;
            char *path = util_user_file_path("preferences");
            ok = ok && std::string(path) == home + "/.orvandel/preferences";
            g_free(path);
            ok = ok && util_make_user_dir() == 0 && util_make_user_dir() == 0;
            struct stat st;
            ok = ok && stat((home + "/.orvandel").c_str(), &st) == 0 && (st.st_mode & 0777) == 0700;
            remove_tree(home);  // exit does not run the destructor
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "");
}

}  // namespace
