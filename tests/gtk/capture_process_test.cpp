// The program's captures as processes: the capture child and its standard-output protocol, -Q and
// its exit statuses, and the interface list that cannot be had. Live captures run on the loopback
// of a network namespace of the test's own, with UDP to 127.0.0.1 sent from inside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <glib.h>

#include "kelvane.h"
#include "netns.h"

namespace {

constexpr uint16_t UDP_PORT = 9999;

struct program_run {
    std::string program = "orvandel";
    std::vector<std::string> args;
    bool display = false;
    std::string descriptor_3_file;  // opened read-write as descriptor 3 when not empty
    rlim_t file_size_limit = 0;     // RLIMIT_FSIZE when not 0
    std::vector<std::pair<std::string, std::string>> environment;
    bool send_udp = false;  // one datagram about every 10 ms while it runs
};

struct run_result {
    int status = -1;
    std::string out, err;
    int sent = 0;
};

void read_available(int fd, std::string *into)
{
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        into->append(buf, static_cast<size_t>(n));
}

[[noreturn]] void exec_child(const program_run &r, const std::string &home, int out_fd, int err_fd)
{
    dup2(out_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    if (!r.descriptor_3_file.empty()) {
        int fd = open(r.descriptor_3_file.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (fd != 3) {
            dup2(fd, 3);
            close(fd);
        }
    }
    if (r.file_size_limit) {
        rlimit limit = {r.file_size_limit, r.file_size_limit};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    }
    std::string path = std::string(ORVANDEL_BUILD_DIR "/") + r.program;
    std::vector<std::string> storage = {path};
    storage.insert(storage.end(), r.args.begin(), r.args.end());
    std::vector<char *> argv;
    for (std::string &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    char **envp = g_get_environ();
    envp = g_environ_setenv(envp, "HOME", home.c_str(), TRUE);
    if (!r.display) {
        envp = g_environ_unsetenv(envp, "DISPLAY");
        envp = g_environ_unsetenv(envp, "WAYLAND_DISPLAY");
    }
    for (const auto &[name, value] : r.environment)
        envp = g_environ_setenv(envp, name.c_str(), value.c_str(), TRUE);
    execve(path.c_str(), argv.data(), envp);
    _exit(127);
}

run_result run_program(const program_run &r, const std::string &home)
{
    run_result result;
    int out_pipe[2], err_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe";
        return result;
    }
    pid_t pid = fork();
    if (pid == 0)
        exec_child(r, home, out_pipe[1], err_pipe[1]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    fcntl(out_pipe[0], F_SETFL, O_NONBLOCK);
    fcntl(err_pipe[0], F_SETFL, O_NONBLOCK);

    std::unique_ptr<test_udp_sink> sink;
    if (r.send_udp)
        sink = std::make_unique<test_udp_sink>(UDP_PORT);
    int status = 0;
    bool done = false;
    // At most about a minute; a capture that does not end is a failure, not a hang.
    for (int round = 0; round < 6000 && !done; round++) {
        pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
        poll(fds, 2, 10);
        read_available(out_pipe[0], &result.out);
        read_available(err_pipe[0], &result.err);
        if (r.send_udp && result.sent < 2000 && test_send_udp(UDP_PORT, 1000))
            result.sent++;
        done = waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!done) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << r.program << " did not end";
    }
    read_available(out_pipe[0], &result.out);
    read_available(err_pipe[0], &result.err);
    close(out_pipe[0]);
    close(err_pipe[0]);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

size_t saved_records(const std::string &path)
{
    int err = 0;
    kvn_reader *reader = kvn_reader_open(path.c_str(), &err);
    if (!reader) {
        ADD_FAILURE() << path << ": " << kvn_error_text(err);
        return 0;
    }
    size_t n = 0;
    while (kvn_reader_next(reader, &err) > 0)  // 0 at the end, -1 on an error
        n++;
    kvn_reader_close(reader);
    return n;
}

bool exists(const std::string &path)
{
    return access(path.c_str(), F_OK) == 0;
}

class CaptureProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        char *dir = g_dir_make_tmp("orvandel-capture-XXXXXX", nullptr);
        ASSERT_NE(dir, nullptr);
        home = dir;
        g_free(dir);
    }
    void TearDown() override
    {
        netns.leave();
        std::string command = "rm -rf '" + home + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }
    bool have_display() const { return getenv("DISPLAY") != nullptr; }

    std::string home;
    test_netns netns;
};

// "0;" once the file is ready, then "%d*" reports; the numbers add up to the packets saved.
TEST_F(CaptureProcess, ChildReportsProgressOnStandardOutput)
{
    std::string why = netns.enter();
    if (!why.empty())
        GTEST_SKIP() << why;
    std::string path = home + "/child.pcap";
    program_run r;
    r.program = "orvandel-capture";
    r.args = {"-i", "lo", "-c", "5", "-W", "3"};
    r.descriptor_3_file = path;
    r.send_udp = true;
    run_result result = run_program(r, home);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    ASSERT_TRUE(std::regex_match(result.out, std::regex("0;([1-9][0-9]*\\*)+"))) << result.out;
    int total = 0;
    const std::regex report("([0-9]+)\\*");
    for (std::sregex_iterator it(result.out.begin(), result.out.end(), report), end; it != end; ++it)
        total += std::stoi((*it)[1]);
    EXPECT_EQ(total, 5) << result.out;
    EXPECT_EQ(saved_records(path), 5u);
}

TEST_F(CaptureProcess, ChildSetUpErrorIsItsLengthAndText)
{
    struct set_up_case {
        const char *name;
        std::vector<std::string> args;
        bool live;
        const char *text_start;
    };
    const set_up_case cases[] = {
        {"no such interface", {"-i", "orvnosuch0", "-W", "3"}, false, "The capture session could not be initiated ("},
        {"bad capture filter",
         {"-i", "lo", "-f", "not a filter at all", "-W", "3"},
         true,
         "Unable to parse filter string ("},
        {"descriptor not open",
         {"-i", "lo", "-W", "7"},
         true,
         "The file to which the capture would be saved (\"descriptor 7\") could not be opened: "},
    };
    for (const set_up_case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.live && !netns.entered()) {
            std::string why = netns.enter();
            if (!why.empty()) {
                std::cout << "skipped: " << why << "\n";
                continue;
            }
        }
        program_run r;
        r.program = "orvandel-capture";
        r.args = c.args;
        r.descriptor_3_file = home + "/untouched.pcap";
        run_result result = run_program(r, home);
        EXPECT_EQ(result.status, 1);
        size_t semicolon = result.out.find(';');
        ASSERT_NE(semicolon, std::string::npos) << result.out;
        std::string text = result.out.substr(semicolon + 1);
        EXPECT_EQ(result.out.substr(0, semicolon), std::to_string(text.size()));
        EXPECT_EQ(text.rfind(c.text_start, 0), 0u) << text;
    }
}

// A save file that stops taking data ends the capture with a message; it does not run on,
// dropping packets unseen.
TEST_F(CaptureProcess, ChildStopsWhenTheSaveFileIsFull)
{
    std::string why = netns.enter();
    if (!why.empty())
        GTEST_SKIP() << why;
    program_run r;
    r.program = "orvandel-capture";
    r.args = {"-i", "lo", "-W", "3"};  // no packet limit: only the failed write ends it
    r.descriptor_3_file = home + "/full.pcap";
    r.file_size_limit = 8192;
    r.send_udp = true;
    run_result result = run_program(r, home);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err,
              "orvandel-capture: The capture was stopped: a packet could not be written to the file to which the "
              "capture was being saved (\"descriptor 3\"): File too large.\n");
    EXPECT_EQ(result.out.rfind("0;", 0), 0u) << result.out;
}

TEST_F(CaptureProcess, QuitAfterTheCaptureEndsWithZero)
{
    if (!have_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    std::string why = netns.enter();
    if (!why.empty())
        GTEST_SKIP() << why;
    std::string path = home + "/quit.pcap";
    program_run r;
    r.args = {"-i", "lo", "-Q", "-c", "5", "-w", path};
    r.display = true;
    r.send_udp = true;
    run_result result = run_program(r, home);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(saved_records(path), 5u);
}

// -Q after a capture that could not be set up says so with status 1, and makes no file.
TEST_F(CaptureProcess, QuitAfterAFailedCaptureEndsWithOne)
{
    if (!have_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    std::string path = home + "/never.pcap";
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"-i", "orvnosuch0", "-Q", "-w", path}, {"-i", "lo", "-S", "-Q", "-w", path}}) {
        program_run r;
        r.args = args;
        r.display = true;
        run_result result = run_program(r, home);
        EXPECT_EQ(result.status, 1) << args[1] << " " << args[2];
        EXPECT_FALSE(exists(path));
    }
}

TEST_F(CaptureProcess, NoInterfaceToCaptureOnEndsWithTwo)
{
    const struct {
        const char *program;
        const char *mode;
        const char *message;
    } cases[] = {
        {"orvandel", "fail", "orvandel: Can't get list of interfaces: fake look-up failure\n"},
        {"orvandel", "empty", "orvandel: There are no interfaces on which a capture can be done\n"},
        {"orvandel-capture", "empty", "orvandel-capture: There are no interfaces on which a capture can be done\n"},
    };
    std::string asan = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
    for (const auto &c : cases) {
        for (const char *start : {"-k", "-Q"}) {
            SCOPED_TRACE(std::string(c.program) + " " + c.mode + " " + start);
            program_run r;
            r.program = c.program;
            r.args = {start, "-W", "3"};
            r.environment = {{"LD_PRELOAD", ORVANDEL_BUILD_DIR "/fake_findalldevs.so"},
                             {"ORVTEST_FINDALLDEVS", c.mode},
                             // The sanitizer runtime need not come first when a library is preloaded.
                             {"ASAN_OPTIONS", asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0"}};
            run_result result = run_program(r, home);
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.err, c.message);
            EXPECT_EQ(result.out, "");
        }
    }
}

}  // namespace
