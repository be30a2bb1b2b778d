// The program run as a process: -h, -v, -G, option errors, no display, the capture child, fonts, the style sheet.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <pcap/pcap.h>
#include <sys/wait.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct run_result {
    int status = -1;
    std::string out, err;
};

// The versions this build runs with, as the program names them.
std::string compile_info()
{
    std::string pcap = pcap_lib_version();
    size_t at = pcap.find("version ");
    std::string pcap_version = pcap.substr(at + 8, pcap.find(' ', at + 8) - (at + 8));
    return "GTK+ " + std::to_string(gtk_get_major_version()) + "." + std::to_string(gtk_get_minor_version()) + "." +
           std::to_string(gtk_get_micro_version()) + ", with libpcap " + pcap_version + ", without libz, without SNMP";
}

std::string usage()
{
    return "This is Vok orvandel 0.8.8, compiled with " + compile_info() +
           "\n"
           "orvandel [ -vh ] [ -kQS ] [ -b <bold font> ] [ -B <byte view height> ]\n"
           "\t[ -c count ] [ -D ] [ -f <capture filter> ] [ -i interface ]\n"
           "\t[ -m <medium font> ] [ -n ] [ -P <packet list height> ] [ -r infile ]\n"
           "\t[ -R <read filter> ] [ -s snaplen ] [ -t <time stamp format> ]\n"
           "\t[ -T <tree view height> ] [ -w savefile ]\n";
}

class Process : public ::testing::Test {
protected:
    void SetUp() override
    {
        char *dir = g_dir_make_tmp("orvandel-home-XXXXXX", nullptr);
        ASSERT_NE(dir, nullptr);
        home = dir;
        g_free(dir);
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + home + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }
    // Runs build/<program> with the arguments in the private home; without a display unless asked.
    // With a time limit, a program still running then is ended and the status is timeout's 124.
    run_result run(const std::vector<std::string> &args, bool with_display = false, const char *program = "orvandel",
                   const std::vector<std::pair<std::string, std::string>> &env = {}, int time_limit_seconds = 0) const
    {
        std::vector<std::string> argv_storage;
        if (time_limit_seconds > 0)
            argv_storage = {"timeout", std::to_string(time_limit_seconds)};
        argv_storage.push_back(std::string(ORVANDEL_BUILD_DIR "/") + program);
        argv_storage.insert(argv_storage.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (std::string &arg : argv_storage)
            argv.push_back(arg.data());
        argv.push_back(nullptr);

        char **envp = g_get_environ();
        envp = g_environ_setenv(envp, "HOME", home.c_str(), TRUE);
        for (const auto &[name, value] : env)
            envp = g_environ_setenv(envp, name.c_str(), value.c_str(), TRUE);
        if (!with_display) {
            envp = g_environ_unsetenv(envp, "DISPLAY");
            envp = g_environ_unsetenv(envp, "WAYLAND_DISPLAY");
        }
        run_result result;
        char *out = nullptr, *err = nullptr;
        int status = 0;
        GError *error = nullptr;
        if (g_spawn_sync(
                nullptr, argv.data(), envp, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err, &status, &error)) {
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            result.out = out;
            result.err = err;
        } else {
            ADD_FAILURE() << error->message;
            g_error_free(error);
        }
        g_free(out);
        g_free(err);
        g_strfreev(envp);
        return result;
    }
    bool have_display() const { return getenv("DISPLAY") != nullptr; }
    std::string home;
};

TEST_F(Process, HelpPrintsTheUsage)
{
    for (const std::vector<std::string> &args : {std::vector<std::string>{"-h"}, {"-n", "-h", "-x"}, {"-hv"}}) {
        run_result r = run(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, usage());
    }
}

TEST_F(Process, VersionNamesTheLibraries)
{
    run_result r = run({"-v"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "orvandel 0.8.8, with " + compile_info() + "\n");
    EXPECT_EQ(r.err, "");
    // The usage an unknown letter asks for comes only after all options: -v ends first.
    r = run({"-x", "-v"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "orvandel 0.8.8, with " + compile_info() + "\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(Process, BadTimeStampType)
{
    run_result r = run({"-n", "-t", "q", "-h"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "orvandel: Invalid time stamp type \"q\"\n"
              "It must be \"r\" for relative, \"a\" for absolute,\n"
              "or \"d\" for delta.\n");
}

TEST_F(Process, RegistryDumpOnlyAsTheFirstArgument)
{
    run_result r = run({"-G", "-h", "-t", "q"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("P\tFrame\tframe\n"), std::string::npos);
    EXPECT_EQ(r.err, "");

    r = run({"-n", "-G"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, usage() + "orvandel: cannot open display\n");
}

// The whole system's registry: 131 protocols and the "text" field as protocol lines, 1,004 fields;
// it needs no display and writes nothing into the home directory.
TEST_F(Process, RegistryDumpOfTheWholeSystem)
{
    run_result r = run({"-G"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    int protocols = 0, fields = 0, others = 0;
    std::vector<std::string> lines;
    for (size_t at = 0, end; at < r.out.size(); at = end + 1) {
        end = r.out.find('\n', at);
        if (end == std::string::npos)
            end = r.out.size();
        lines.push_back(r.out.substr(at, end - at));
        if (lines.back().rfind("P\t", 0) == 0)
            protocols++;
        else if (lines.back().rfind("F\t", 0) == 0)
            fields++;
        else
            others++;
    }
    EXPECT_EQ(protocols, 132);
    EXPECT_EQ(fields, 1004);
    EXPECT_EQ(others, 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "P\tAppletalk Address Resolution Protocol\taarp");
    EXPECT_EQ(lines.back(), "P\tText\ttext");
    EXPECT_NE(r.out.find("\nF\tXID\trpc.xid\tFT_UINT32\trpc\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nF\tProperties\tnfs.fsinfo.propeties\tFT_UINT32\tnfs\n"), std::string::npos);
    GDir *dir = g_dir_open(home.c_str(), 0, nullptr);
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(g_dir_read_name(dir), nullptr);
    g_dir_close(dir);
}

TEST_F(Process, UnknownLetterPrintsUsageAndGoesOn)
{
    for (const std::vector<std::string> &args : {std::vector<std::string>{"-x"}, {"-y", "-z"}, {"-n", "-r"}}) {
        run_result r = run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, usage() + "orvandel: cannot open display\n");
    }
}

TEST_F(Process, NoDisplay)
{
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{}, {"-n", "-t", "a", "-s", "10"}, {"trace.pcap", "-x"}}) {
        run_result r = run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "orvandel: cannot open display\n");
    }
    // Nothing is written into the home directory on the way.
    GDir *dir = g_dir_open(home.c_str(), 0, nullptr);
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(g_dir_read_name(dir), nullptr);
    g_dir_close(dir);
}

TEST_F(Process, CaptureChild)
{
    run_result r = run({}, false, "orvandel-capture");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "orvandel-capture: \"-W\" flag not specified\n");
    // It needs no display; a set-up error goes to its parent on standard output.
    r = run({"-W", "3"}, false, "orvandel-capture");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "60;You didn't specify an interface on which to capture packets.");
}

TEST_F(Process, FontsThatAreNotThere)
{
    if (!have_display())
        GTEST_SKIP() << "needs a display";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"-m", "NoSuchFamilyAtAll 10"}, "orvandel: Error font NoSuchFamilyAtAll 10 not found (use -m option)\n"},
        {{"-b", "NoSuchFamilyAtAll Bold 10"},
         "orvandel: Error font NoSuchFamilyAtAll Bold 10 not found (use -b option)\n"},
        // X font names are translated; a family that is there passes, one that is not does not.
        {{"-m", "-*-dejavu sans mono-medium-r-*-*-*-100-*-*-*-*-*-*", "-b", "-*-lucida console-bold-*-*-*-*-100-*"},
         "orvandel: Error font -*-lucida console-bold-*-*-*-*-100-* not found (use -b option)\n"},
    };
    for (const auto &c : cases) {
        run_result r = run(c.args, true);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(Process, StyleSheetErrorsAreWarnings)
{
    if (!have_display())
        GTEST_SKIP() << "needs a display";
    std::string dir = home + "/.orvandel";
    g_mkdir(dir.c_str(), 0700);
    std::string css = "label { color: red; }\nthis is { not css\n";
    g_file_set_contents((dir + "/gtk.css").c_str(), css.c_str(), -1, nullptr);
    // A missing font ends start-up right after the style sheet is read.
    run_result r = run({"-m", "NoSuchFamilyAtAll"}, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("WARNING"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(dir + "/gtk.css line 2: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("orvandel: Error font NoSuchFamilyAtAll not found (use -m option)\n"), std::string::npos);
}

// Closing the main window while the file of -r loads ends the program, with status 0.
TEST_F(Process, ClosingTheWindowDuringTheStartUpLoadEnds)
{
    if (!have_display())
        GTEST_SKIP() << "needs a display";
    std::string capture = home + "/large.pcap";
    std::string generate = std::string(ORVANDEL_BUILD_DIR "/orvandel-gen-capture mixed 30000 ") + capture;
    ASSERT_EQ(system(generate.c_str()), 0);
    run_result r = run(
        {"-n", "-r", capture}, true, "orvandel", {{"GTK_MODULES", ORVANDEL_BUILD_DIR "/close_window_module.so"}}, 120);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("closed while loading\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("CRITICAL"), std::string::npos) << r.err;
}

}  // namespace
