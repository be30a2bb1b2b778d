// The program itself: the registry dump without a display, and the capture-child name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "command-output.h"
#include "test-files.h"

namespace {

class Program : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Nothing may have been written into the empty home.
        EXPECT_EQ(run("ls -A '" + home + "'").output, "");
    }
    std::string env() const { return "env -u DISPLAY -u WAYLAND_DISPLAY HOME='" + home + "' "; }
    temp_dir made{"orvandel-home"};
    const std::string &home = made.dir;
};

TEST_F(Program, RegistryDumpWithoutADisplay)
{
    run_result r = run(env() + ORVANDEL_BUILD_DIR "/orvandel -G extra arguments");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("P\tFrame\tframe\n"
                            "F\tArrival Time\tframe.time\tFT_ABSOLUTE_TIME\tframe\n"
                            "F\tTime delta from previous packet\tframe.time_delta\tFT_RELATIVE_TIME\tframe\n"
                            "F\tFrame Number\tframe.number\tFT_UINT32\tframe\n"
                            "F\tTotal Frame Length\tframe.pkt_len\tFT_UINT32\tframe\n"
                            "F\tCapture Frame Length\tframe.cap_len\tFT_UINT32\tframe\n"),
              std::string::npos);
    EXPECT_NE(r.output.find("P\tData\tdata\n"), std::string::npos);
    const std::string last = "P\tText\ttext\n";
    ASSERT_GE(r.output.size(), last.size());
    EXPECT_EQ(r.output.substr(r.output.size() - last.size()), last);

    // Protocol lines have three parts, field lines five, none a trailing tab.
    size_t start = 0;
    while (start < r.output.size()) {
        size_t end = r.output.find('\n', start);
        std::string line = r.output.substr(start, end - start);
        int tabs = static_cast<int>(std::count(line.begin(), line.end(), '\t'));
        EXPECT_EQ(tabs, line[0] == 'P' ? 2 : 4) << line;
        EXPECT_NE(line.back(), '\t') << line;
        start = end + 1;
    }
}

TEST_F(Program, DumpOnlyAsTheFirstArgument)
{
    run_result r = run(env() + ORVANDEL_BUILD_DIR "/orvandel -n -G 2>&1");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.output.find("P\tText\ttext"), std::string::npos);
}

TEST_F(Program, CaptureChildIsKnownByItsName)
{
    run_result child = run(env() + ORVANDEL_BUILD_DIR "/orvandel-capture 2>&1");
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(child.output, "orvandel-capture: \"-W\" flag not specified\n");

    run_result plain = run(env() + ORVANDEL_BUILD_DIR "/orvandel 2>&1");
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(plain.output.find("\"-W\" flag not specified"), std::string::npos);

    run_result dump = run(env() + ORVANDEL_BUILD_DIR "/orvandel-capture -G");
    EXPECT_EQ(dump.status, 0);
}

}  // namespace
