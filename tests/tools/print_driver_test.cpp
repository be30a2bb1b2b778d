// orvandel-print on whole captures: its output in every mode against expected text, its exit statuses.
//
// The expected texts live in tests/fixtures/print/*.txt. After a decoder changes what a capture
// shows, run this test with ORVANDEL_UPDATE_EXPECTED=1 to rewrite them, and review the difference.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string driver = ORVANDEL_BUILD_DIR "/orvandel-print";
const std::string fixtures = ORVANDEL_SOURCE_DIR "/tests/fixtures";
const std::string sample = ORVANDEL_SOURCE_DIR "/samples/sample.pcap";

struct run_result {
    int status = -1;
    std::string out, err;
};

class PrintDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        char *d = g_dir_make_tmp("orvandel-print-home-XXXXXX", nullptr);
        home_ = d;
        g_free(d);
    }
    void TearDown() override
    {
        std::string dot = home_ + "/.orvandel";
        std::string filters = dot + "/colorfilters";
        g_remove(filters.c_str());
        g_rmdir(dot.c_str());
        g_rmdir(home_.c_str());
    }

    run_result run(const std::vector<std::string> &args) const
    {
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(driver.c_str()));
        for (const auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        std::string home = "HOME=" + home_;
        const char *envp[] = {home.c_str(), "TZ=UTC", "ASAN_OPTIONS=detect_leaks=0", nullptr};
        run_result r;
        char *out = nullptr, *err = nullptr;
        int wait_status = 0;
        if (!g_spawn_sync(nullptr,
                          argv.data(),
                          const_cast<char **>(envp),
                          G_SPAWN_DEFAULT,
                          nullptr,
                          nullptr,
                          &out,
                          &err,
                          &wait_status,
                          nullptr))
            return r;
        r.out = out ? out : "";
        r.err = err ? err : "";
        g_free(out);
        g_free(err);
        r.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
        return r;
    }

    std::string home_;
};

std::string read_text(const std::string &path)
{
    gchar *contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr))
        return "<missing " + path + ">";
    std::string text(contents, length);
    g_free(contents);
    return text;
}

struct expected_case {
    const char *name;  // the expected text's file, without ".txt"
    std::vector<std::string> args;
};

TEST_F(PrintDriver, OutputMatchesTheExpectedText)
{
    const std::string mixed = fixtures + "/print/mixed-40.pcap";
    const expected_case cases[] = {
        {"sample-tree", {"-n", sample}},
        {"sample-summary", {"-n", "-S", sample}},
        {"sample-summary-absolute", {"-n", "-S", "-t", "a", sample}},
        {"sample-summary-delta", {"-n", "-S", "-t", "d", sample}},
        {"sample-hex", {"-n", "-x", sample}},
        {"sample-postscript", {"-n", "-P", sample}},
        {"sample-postscript-summary", {"-n", "-P", "-S", sample}},
        {"sample-read-filter", {"-n", "-S", "-R", "frame.pkt_len > 100", sample}},
        {"sample-display-filter", {"-n", "-S", "-d", "frame.number >= 5 and frame.number <= 8", sample}},
        {"sample-display-filter-tree", {"-n", "-d", "frame.cap_len < frame.pkt_len", sample}},
        {"sample-tcp-port-80", {"-n", "-S", "-d", "tcp.port == 80", sample}},
        {"sample-ipv6-read-filter", {"-n", "-R", "ipv6", sample}},
        {"mixed-summary", {"-n", "-S", mixed}},
        {"mixed-tree-hex", {"-n", "-x", "-d", "frame.number <= 6", mixed}},
    };
    const bool update = getenv("ORVANDEL_UPDATE_EXPECTED") != nullptr;
    for (const auto &c : cases) {
        run_result r = run(c.args);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, "") << c.name;
        std::string path = fixtures + "/print/" + c.name + ".txt";
        if (update) {
            ASSERT_TRUE(g_file_set_contents(path.c_str(), r.out.data(), static_cast<gssize>(r.out.size()), nullptr));
        }
        EXPECT_EQ(r.out, read_text(path)) << c.name;
    }
}

// Real L2TP and PPTP control traffic, made by tests/fixtures/tunnels/make-fixtures.sh: every message
// decodes to its last field, with nothing left as raw data.
TEST_F(PrintDriver, TunnelCapturesDecodeWithoutRawData)
{
    const bool update = getenv("ORVANDEL_UPDATE_EXPECTED") != nullptr;
    for (const std::string name : {"l2tp", "pptp"}) {
        std::string capture = fixtures + "/tunnels/" + name + ".pcap";
        for (const char *mode : {"tree", "summary"}) {
            run_result r = run(std::string(mode) == "tree" ? std::vector<std::string>{"-n", capture}
                                                           : std::vector<std::string>{"-n", "-S", capture});
            EXPECT_EQ(r.status, 0) << name << ": " << r.err;
            EXPECT_EQ(r.out.find("Data ("), std::string::npos) << name;
            std::string path = fixtures + "/tunnels/" + name + "-" + mode + ".txt";
            if (update) {
                ASSERT_TRUE(
                    g_file_set_contents(path.c_str(), r.out.data(), static_cast<gssize>(r.out.size()), nullptr));
            }
            EXPECT_EQ(r.out, read_text(path)) << name << " " << mode;
        }
    }
}

// Captures of real servers and clients (tests/fixtures/udp-services/make-captures.sh makes them):
// no frame holds raw data, and the trees read as reviewed in the expected texts beside them.
TEST_F(PrintDriver, GenuineUdpServiceCapturesDecodeWhole)
{
    const bool update = getenv("ORVANDEL_UPDATE_EXPECTED") != nullptr;
    for (const char *name : {"dns", "dhcp", "ntp", "tftp"}) {
        std::string capture = fixtures + "/udp-services/" + name + ".pcap";
        run_result r = run({"-n", "-q", "-d", "data", capture});
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_NE(r.out.find(" frames, 0 displayed\n"), std::string::npos) << name << ": " << r.out;
        r = run({"-n", capture});
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        std::string path = fixtures + "/udp-services/" + name + "-tree.txt";
        if (update) {
            ASSERT_TRUE(g_file_set_contents(path.c_str(), r.out.data(), static_cast<gssize>(r.out.size()), nullptr));
        }
        EXPECT_EQ(r.out, read_text(path)) << name;
    }
}

TEST_F(PrintDriver, QuietModeCountsFramesAndDisplayedRows)
{
    struct quiet_case {
        std::vector<std::string> args;
        const char *line;
    } cases[] = {
        {{"-q", sample}, "22 frames, 22 displayed\n"},
        {{"-q", "-n", "-d", "frame.pkt_len == 60", sample}, "22 frames, 10 displayed\n"},
        {{"-q", "-R", "frame.pkt_len > 100", sample}, "5 frames, 5 displayed\n"},
        {{"-q", "-R", "frame.pkt_len > 100", "-d", "frame.number < 3", sample}, "5 frames, 2 displayed\n"},
        {{"-q", "-R", "frame.pkt_len > 100000", sample}, "0 frames, 0 displayed\n"},
    };
    for (const auto &c : cases) {
        run_result r = run(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.line);
    }
}

TEST_F(PrintDriver, FilesThatCannotBeReadExitWithOne)
{
    std::string missing = home_ + "/missing.pcap";
    run_result r = run({"-q", missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "The file \"" + missing + "\" does not exist.\n");

    r = run({"-q", fixtures + "/print/make-fixtures.sh"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "The file \"" + fixtures +
                  "/print/make-fixtures.sh\" is not a capture file in a format Orvandel understands.\n");

    // A record cut short: the frames before it are printed, then the error.
    r = run({"-n", "-S", fixtures + "/print/cut.pcap"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "The capture file appears to have been cut short in the middle of a packet.\n");
    size_t lines = 0;
    for (char ch : r.out)
        lines += ch == '\n';
    EXPECT_EQ(lines, 1u + 21u);  // the header and every frame but the last
}

TEST_F(PrintDriver, FiltersThatDoNotCompileExitWithTwo)
{
    for (const char *option : {"-R", "-d"}) {
        run_result r = run({option, "frame.pkt_len >", sample});
        EXPECT_EQ(r.status, 2) << option;
        EXPECT_EQ(r.out, "") << option;
        EXPECT_NE(r.err, "") << option;
        // The display filter is checked before the file is opened.
        r = run({option, "no.such.field", home_ + "/missing.pcap"});
        EXPECT_EQ(r.status, 2) << option;
        EXPECT_EQ(r.err.find("does not exist"), std::string::npos) << option;
    }
}

TEST_F(PrintDriver, UsageErrorsExitWithTwo)
{
    for (const auto &args :
         std::vector<std::vector<std::string>>{{}, {"-t", "x", sample}, {"-Z", sample}, {sample, sample}}) {
        run_result r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind("usage: orvandel-print", 0), 0u);
    }
}

TEST_F(PrintDriver, EveryFixtureCapturePrintsInEveryMode)
{
    std::vector<std::string> captures = {sample};
    for (const char *dir : {"/kelvane", "/print", "/rpc", "/tunnels", "/snmp-ldap", "/udp-services", "/nfs"}) {
        GDir *d = g_dir_open((fixtures + dir).c_str(), 0, nullptr);
        ASSERT_NE(d, nullptr);
        while (const char *name = g_dir_read_name(d)) {
            std::string n = name;
            if (n.size() < 4 || n.substr(n.size() - 4) == ".txt" || n.substr(n.size() - 3) == ".sh" ||
                n.substr(n.size() - 3) == ".py")
                continue;
            captures.push_back(fixtures + dir + "/" + n);
        }
        g_dir_close(d);
    }
    ASSERT_GT(captures.size(), 10u);
    const std::vector<std::vector<std::string>> modes = {
        {"-n"},
        {"-n", "-S"},
        {"-n", "-x"},
        {"-n", "-P", "-x"},
        {"-n", "-q"},
        {"-n", "-t", "d", "-S"},
        {"-n", "-d", "frame"},
    };
    for (const auto &capture : captures) {
        for (auto args : modes) {
            args.push_back(capture);
            run_result r = run(args);
            // A damaged fixture may end with its read error; nothing may crash.
            EXPECT_TRUE(r.status == 0 || r.status == 1) << capture << " " << args[1] << ": " << r.err;
            if (r.status == 0) {
                EXPECT_NE(r.out, "") << capture;
            }
        }
    }
}

TEST_F(PrintDriver, ColourFiltersOfTheHomeDirectoryAreRead)
{
    std::string dot = home_ + "/.orvandel";
    g_mkdir(dot.c_str(), 0700);
    std::string filters = dot + "/colorfilters";
    std::string text = "@bad@frame.pkt_len >@[1,2,3][4,5,6]\n";
    ASSERT_TRUE(g_file_set_contents(filters.c_str(), text.c_str(), -1, nullptr));
    run_result r = run({"-q", sample});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "22 frames, 22 displayed\n");
    EXPECT_EQ(r.err.rfind("Could not compile color filter bad from saved filters.\n", 0), 0u);
}

// Long chains: as options (as long as one argument may be) and in the colour-filter file.
TEST_F(PrintDriver, LongChainsDoNotExhaustTheStack)
{
    auto chain = [](int terms, const char *op) {
        std::string text = "ip";
        for (int i = 1; i < terms; i++)
            text.append(op).append("ip");
        return text;
    };
    for (const char *op : {"&&", "||", "^^"}) {
        SCOPED_TRACE(op);
        std::string text = chain(30000, op);
        run_result r = run({"-q", "-R", text, "-d", text, sample});
        EXPECT_EQ(r.status, 0) << r.err.substr(0, 200);
        // 14 of the sample's frames are IP; an even number of xor terms is never true.
        EXPECT_EQ(r.out, std::string(op) == "^^" ? "0 frames, 0 displayed\n" : "14 frames, 14 displayed\n");
    }
    std::string dot = home_ + "/.orvandel";
    g_mkdir(dot.c_str(), 0700);
    std::string filters = "@long@" + chain(100000, "||") + "@[1,2,3][4,5,6]\n";
    ASSERT_TRUE(g_file_set_contents((dot + "/colorfilters").c_str(), filters.c_str(), -1, nullptr));
    run_result r = run({"-q", sample});
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 200);
    EXPECT_EQ(r.out, "22 frames, 22 displayed\n");
    EXPECT_EQ(r.err, "");
}

}  // namespace
