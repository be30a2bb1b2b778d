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

// Checks the output against the reviewed text of the file (rewritten first under
// ORVANDEL_UPDATE_EXPECTED).
void expect_as_reviewed(const std::string &path, const std::string &out)
{
    if (getenv("ORVANDEL_UPDATE_EXPECTED") != nullptr) {
        ASSERT_TRUE(g_file_set_contents(path.c_str(), out.data(), static_cast<gssize>(out.size()), nullptr));
    }
    EXPECT_EQ(out, read_text(path)) << path;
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

// Captures of real servers and clients, made by the scripts beside them: no frame holds raw data,
// and the trees read as reviewed in the expected texts beside them.
TEST_F(PrintDriver, GenuineServiceCapturesDecodeWhole)
{
    struct genuine_capture {
        const char *folder;
        const char *name;
    };
    const genuine_capture captures[] = {
        {"udp-services", "dns"},
        {"udp-services", "dhcp"},
        {"udp-services", "ntp"},
        {"udp-services", "tftp"},
        {"icp", "icp"},
        {"streaming", "sap"},
        {"streaming", "giop"},
    };
    for (const genuine_capture &c : captures) {
        const std::string name = std::string(c.folder) + "/" + c.name;
        std::string capture = fixtures + "/" + name + ".pcap";
        run_result r = run({"-n", "-q", "-d", "data", capture});
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_NE(r.out.find(" frames, 0 displayed\n"), std::string::npos) << name << ": " << r.out;
        r = run({"-n", capture});
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        expect_as_reviewed(fixtures + "/" + name + "-tree.txt", r.out);
    }
}

// The numbers of the frames whose printed tree has a raw-data line ("Data (n bytes)").
std::vector<int> frames_with_raw_data(const std::string &tree)
{
    std::vector<int> frames;
    int frame = 0;
    size_t start = 0;
    while (start < tree.size()) {
        size_t end = tree.find('\n', start);
        if (end == std::string::npos)
            end = tree.size();
        const std::string line = tree.substr(start, end - start);
        start = end + 1;
        if (line.rfind("Frame ", 0) == 0) {
            frame = std::atoi(line.c_str() + 6);
            continue;
        }
        const size_t text = line.find_first_not_of(' ');
        if (text != std::string::npos && line.compare(text, 6, "Data (") == 0 &&
            (frames.empty() || frames.back() != frame))
            frames.push_back(frame);
    }
    return frames;
}

// Genuine streaming captures (tests/fixtures/streaming/make-captures.sh) that keep some raw data:
// the RTP payloads, the SDP body that ffmpeg sends in a segment after its header, the GIOP 1.2
// messages. Only those frames hold raw data, each filter displays the frames said, and the trees
// read as reviewed.
TEST_F(PrintDriver, GenuineStreamingCapturesKeepOnlyTheirMediaRaw)
{
    struct displayed_case {
        const char *filter;
        const char *line;
    };
    struct streaming_capture {
        const char *name;
        std::vector<int> raw_frames;
        std::vector<displayed_case> displayed;
    };
    const streaming_capture captures[] = {
        // ANNOUNCE (its description in frame 10), SETUP and RECORD from ffmpeg to ffmpeg: five RTP
        // packets, a sender report, and a sender report with the BYE.
        {"rtsp-record",
         {10, 18, 20, 21, 22, 23},
         {{"rtsp", "29 frames, 10 displayed\n"},
          {"rtsp.method", "29 frames, 5 displayed\n"},
          {"rtsp.status == 200", "29 frames, 4 displayed\n"},
          {"rtp", "29 frames, 5 displayed\n"},
          {"rtcp", "29 frames, 2 displayed\n"},
          {"sdp", "29 frames, 0 displayed\n"}}},
        // DESCRIBE, SETUP and PLAY from ffmpeg to a GStreamer server: the description decodes; the
        // client's empty RTP and RTCP packets open its ports, then come four RTP packets, the
        // server's reports with their source descriptions and the client's report with its own.
        {"rtsp-play",
         {16, 18, 19, 20},
         {{"rtsp", "28 frames, 10 displayed\n"},
          {"rtsp.method", "28 frames, 5 displayed\n"},
          {"rtsp.status == 200", "28 frames, 5 displayed\n"},
          {"sdp", "28 frames, 1 displayed\n"},
          {"rtp", "28 frames, 5 displayed\n"},
          {"rtcp", "28 frames, 5 displayed\n"}}},
        // The naming context asked with GIOP 1.0 decodes; its iterator, asked with 1.2, is raw data.
        {"giop-1.0-1.2",
         {13, 15, 17, 18, 19, 20, 21, 22, 24},
         {{"giop", "29 frames, 4 displayed\n"}, {"giop and data", "29 frames, 0 displayed\n"}}},
    };
    for (const streaming_capture &c : captures) {
        const std::string capture = fixtures + "/streaming/" + c.name + ".pcap";
        for (const displayed_case &d : c.displayed) {
            run_result r = run({"-n", "-q", "-d", d.filter, capture});
            EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
            EXPECT_EQ(r.out, d.line) << c.name << " " << d.filter;
        }
        run_result r = run({"-n", capture});
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(frames_with_raw_data(r.out), c.raw_frames) << c.name;
        expect_as_reviewed(fixtures + "/streaming/" + c.name + "-tree.txt", r.out);
    }
}

// RADIUS between radclient and freeradius (tests/fixtures/proxies/make-captures.sh makes it): no
// frame holds raw data, and the trees read as reviewed in the expected text beside it.
TEST_F(PrintDriver, GenuineRadiusCaptureDecodesWhole)
{
    std::string capture = fixtures + "/proxies/radius.pcap";
    run_result r = run({"-n", "-q", "-d", "data", capture});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "4 frames, 0 displayed\n");
    r = run({"-n", capture});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string path = fixtures + "/proxies/radius-tree.txt";
    if (getenv("ORVANDEL_UPDATE_EXPECTED") != nullptr) {
        ASSERT_TRUE(g_file_set_contents(path.c_str(), r.out.data(), static_cast<gssize>(r.out.size()), nullptr));
    }
    EXPECT_EQ(r.out, read_text(path));
}

// BGP between two bird2 daemons (tests/fixtures/bgp/make-capture.sh makes it): every message decodes
// with nothing left as raw data, the filter "bgp" keeps exactly the frames that carry BGP messages
// (not the bare TCP handshake and acknowledgements), and the trees read as in bgp-tree.txt.
TEST_F(PrintDriver, BgpCaptureDecodesWholeAndFiltersByProtocol)
{
    const std::string capture = fixtures + "/bgp/bgp.pcap";
    run_result r = run({"-n", "-q", "-d", "data", capture});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "26 frames, 0 displayed\n");

    r = run({"-n", "-S", "-d", "bgp", capture});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<int> numbers;
    gchar **rows = g_strsplit(r.out.c_str(), "\n", -1);
    for (gchar **row = rows; *row; row++)
        if (int number = atoi(*row))
            numbers.push_back(number);
    g_strfreev(rows);
    EXPECT_EQ(numbers, (std::vector<int>{4, 6, 8, 9, 11, 12, 13, 14, 16, 18, 20, 22}));

    r = run({"-n", capture});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string path = fixtures + "/bgp/bgp-tree.txt";
    if (getenv("ORVANDEL_UPDATE_EXPECTED")) {
        ASSERT_TRUE(g_file_set_contents(path.c_str(), r.out.data(), static_cast<gssize>(r.out.size()), nullptr));
    }
    EXPECT_EQ(r.out, read_text(path));
}

// curl through dante and microsocks (the same script): every handshake message of SOCKS 4, 4A, 5,
// 5 with a host name and 5 with a password is followed, and each payload after a handshake goes
// to the decoder of port 80, HTTP.
TEST_F(PrintDriver, GenuineSocksCaptureFollowsEveryHandshake)
{
    std::string capture = fixtures + "/proxies/socks.pcap";
    run_result r = run({"-n", "-S", "-d", "socks", capture});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> handshake;
    size_t relayed = 0;
    size_t start = r.out.find('\n') + 1;  // after the column titles
    for (size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = r.out.substr(start, end - start);
        // The fifth column on: the Protocol column, then the Info column.
        size_t at = 0;
        for (int column = 0; column < 4; column++) {
            at = line.find_first_not_of(' ', at);
            at = line.find(' ', at);
        }
        std::string rest = line.substr(line.find_first_not_of(' ', at));
        std::string protocol = rest.substr(0, rest.find(' '));
        std::string info = rest.substr(rest.find_first_not_of(' ', protocol.size()));
        if (protocol == "HTTP")
            relayed++;
        else
            handshake.push_back(info);
    }
    const std::vector<std::string> v5_handshake = {"Version: 5 Connect to server request",
                                                   "Version: 5 Connect to server response",
                                                   "Version: 5 Command Request - Connect",
                                                   "Version: 5, Remote Port: 80 Command Response - Connect"};
    std::vector<std::string> expected = {
        "Version: 4 Connect to server request",
        "Version: 4, Remote Port: 80 Connect Response",
        // 4A, which dante refuses.
        "Version: 4 Connect to server request",
        "Version: 4, Remote Port: 80 Connect Response",
    };
    expected.insert(expected.end(), v5_handshake.begin(), v5_handshake.end());
    expected.insert(expected.end(), v5_handshake.begin(), v5_handshake.end());
    expected.insert(expected.end(), v5_handshake.begin(), v5_handshake.begin() + 2);
    expected.push_back("Version: 5 User authentication response");
    expected.push_back("Version: 5 User authentication reply");
    expected.insert(expected.end(), v5_handshake.begin() + 2, v5_handshake.end());
    EXPECT_EQ(handshake, expected);
    EXPECT_EQ(relayed, 10u);
    EXPECT_EQ(run({"-n", "-q", "-d", "socks && http", capture}).out, "119 frames, 10 displayed\n");
    r = run({"-n", "-d", "socks", capture});
    EXPECT_EQ(r.out.find("FRAME TOO SHORT"), std::string::npos);
    EXPECT_NE(r.out.find("\n    User name: orvandel\n"), std::string::npos);
    EXPECT_NE(r.out.find("\n    Remote name: localhost\n"), std::string::npos);
    EXPECT_NE(r.out.find("\n    Result Code: 91 (Rejected or Failed)\n"), std::string::npos);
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
    for (const char *dir : {"/kelvane",
                            "/print",
                            "/rpc",
                            "/tunnels",
                            "/snmp-ldap",
                            "/udp-services",
                            "/nfs",
                            "/icp",
                            "/isakmp",
                            "/netbios",
                            "/text-protocols",
                            "/proxies",
                            "/smb",
                            "/bgp",
                            "/afs",
                            "/streaming"}) {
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
