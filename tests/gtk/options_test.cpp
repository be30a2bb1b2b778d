// The options as start-up reads them into cf, the process-wide flags and its own settings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "capture-mode.h"
#include "column.h"
#include "file.h"
#include "main.h"
#include "resolv.h"

namespace {

struct parsed {
    startup_settings settings;
    std::vector<char *> argv;
};

class Options : public ::testing::Test {
protected:
    void SetUp() override
    {
        capture_file_reset(&cf);
        time_display = TIME_RELATIVE;
        name_resolution = 1;
        capture_quit_after = capture_sync_mode = 0;
    }
    // Reads the options of "orvandel args..."; the arguments live as long as the test.
    const startup_settings &parse(const std::vector<std::string> &args)
    {
        storage = args;
        storage.insert(storage.begin(), "orvandel");
        argv.clear();
        for (std::string &arg : storage)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        settings = startup_settings{};
        startup_parse_options(static_cast<int>(storage.size()), argv.data(), &settings);
        return settings;
    }
    std::vector<std::string> storage;
    std::vector<char *> argv;
    startup_settings settings;
};

struct option_case {
    const char *name;
    std::vector<std::string> args;
    std::function<bool(const startup_settings &)> holds;
};

class OptionCases : public Options, public ::testing::WithParamInterface<option_case> {};

TEST_P(OptionCases, Sets)
{
    const option_case &c = GetParam();
    const startup_settings &s = parse(c.args);
    EXPECT_TRUE(c.holds(s));
}

bool same(const char *text, const char *expected)
{
    return text && std::string(text) == expected;
}

INSTANTIATE_TEST_SUITE_P(
    Table, OptionCases,
    ::testing::Values(
        option_case{"Defaults",
                    {},
                    [](const startup_settings &s) {
                        return s.packet_list_height == 280 && s.tree_view_height == 95 && s.byte_view_height == 75 &&
                               !s.read_file && !s.read_filter_text && !s.save_file && !s.start_capture && !s.usage &&
                               cf.snapshot_length == 65535 && cf.save_file_fd == -1 && cf.count == 0 &&
                               same(cf.capture_filter_text, "") && !cf.interface && name_resolution == 1 &&
                               time_display == TIME_RELATIVE;
                    }},
        option_case{"BoldFont",
                    {"-b", "Sans Bold 9"},
                    [](const startup_settings &) { return same(bold_font_name, "Sans Bold 9"); }},
        option_case{"MediumFont",
                    {"-m", "Monospace 12"},
                    [](const startup_settings &) { return same(medium_font_name, "Monospace 12"); }},
        option_case{"Heights",
                    {"-B", "120", "-P", "300", "-T", "50"},
                    [](const startup_settings &s) {
                        return s.byte_view_height == 120 && s.packet_list_height == 300 && s.tree_view_height == 50;
                    }},
        option_case{"NegativeHeight", {"-T", "-9"}, [](const startup_settings &s) { return s.tree_view_height == 0; }},
        option_case{"Count", {"-c", "500"}, [](const startup_settings &) { return cf.count == 500; }},
        option_case{"DiffServOff", {"-D"}, [](const startup_settings &s) { return !s.usage; }},
        option_case{"CaptureFilter",
                    {"-f", "tcp port 80"},
                    [](const startup_settings &) { return same(cf.capture_filter_text, "tcp port 80"); }},
        option_case{"Interface", {"-i", "eth9"}, [](const startup_settings &) { return same(cf.interface, "eth9"); }},
        option_case{
            "StartCapture", {"-k"}, [](const startup_settings &s) { return s.start_capture && !capture_quit_after; }},
        option_case{"QuitAfterCaptureStartsOne",
                    {"-Q"},
                    [](const startup_settings &s) { return s.start_capture && capture_quit_after; }},
        option_case{"NoNameResolution", {"-n"}, [](const startup_settings &) { return name_resolution == 0; }},
        option_case{"ReadFile",
                    {"-r", "dir/trace.pcap"},
                    [](const startup_settings &s) { return same(s.read_file, "dir/trace.pcap"); }},
        option_case{"SyncMode", {"-S"}, [](const startup_settings &) { return capture_sync_mode == 1; }},
        option_case{"SnapshotLength", {"-s", "10"}, [](const startup_settings &) { return cf.snapshot_length == 10; }},
        option_case{
            "AbsoluteTime", {"-t", "a"}, [](const startup_settings &) { return time_display == TIME_ABSOLUTE; }},
        option_case{"DeltaTime", {"-t", "d"}, [](const startup_settings &) { return time_display == TIME_DELTA; }},
        option_case{"RelativeTime",
                    {"-t", "d", "-t", "r"},
                    [](const startup_settings &) { return time_display == TIME_RELATIVE; }},
        option_case{
            "SaveFile", {"-w", "out.pcap"}, [](const startup_settings &s) { return same(s.save_file, "out.pcap"); }},
        option_case{"SaveDescriptor", {"-W", "5"}, [](const startup_settings &) { return cf.save_file_fd == 5; }},
        option_case{"Grouped",
                    {"-nkS"},
                    [](const startup_settings &s) {
                        return name_resolution == 0 && s.start_capture && capture_sync_mode && !s.usage;
                    }},
        option_case{"AttachedArgument", {"-c42"}, [](const startup_settings &) { return cf.count == 42; }},
        option_case{
            "UnknownLetter", {"-x", "-n"}, [](const startup_settings &s) { return s.usage && name_resolution == 0; }},
        option_case{"DumpNotFirst", {"-n", "-G"}, [](const startup_settings &s) { return s.usage; }},
        option_case{"MissingArgument",
                    {"-n", "-t"},
                    [](const startup_settings &s) { return s.usage && time_display == TIME_RELATIVE; }},
        // Options end at the first argument that is not one; nothing is reordered.
        option_case{"StopsAtAFileName",
                    {"trace.pcap", "-n"},
                    [](const startup_settings &s) { return name_resolution == 1 && !s.usage; }},
        option_case{"StopsAtDoubleDash", {"--", "-n"}, [](const startup_settings &) { return name_resolution == 1; }}),
    [](const ::testing::TestParamInfo<option_case> &info) { return std::string(info.param.name); });

TEST_F(Options, ReadFilterIsTheArgumentItself)
{
    const startup_settings &s = parse({"-R", "tcp.port == 80"});
    EXPECT_EQ(s.read_filter_text, argv[2]);
}

TEST_F(Options, SnapshotLengthIsClamped)
{
    const struct {
        const char *arg;
        uint32_t length;
    } cases[] = {{"0", 65535},
                 {"1", 68},
                 {"10", 68},
                 {"67", 68},
                 {"68", 68},
                 {"100", 100},
                 {"65535", 65535},
                 // No record may outgrow the 64 KB packet buffer.
                 {"65536", 65535},
                 {"200000", 65535}};
    for (const auto &c : cases) {
        parse({"-s", c.arg});
        EXPECT_EQ(startup_snapshot_length(cf.snapshot_length), c.length) << c.arg;
    }
}

}  // namespace
