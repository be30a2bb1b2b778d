// Commands given while a read, re-filter, find or print runs the pending events: what would free or
// replace the file under the running loop waits for its end or is refused, and nothing is lost.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <functional>
#include <string>
#include <vector>

#include "capture.h"
#include "dfilter.h"
#include "file-fixture.h"
#include "file-ops.h"
#include "print.h"
#include "ui-record.h"

namespace {

const char busy_text[] = "The capture file is busy: try again once the current operation has finished.";
const size_t frames = 500;
const std::vector<size_t> lengths = {60, 1000, 200};

class BusyTest : public FileTest {
protected:
    void SetUp() override
    {
        FileTest::SetUp();
        path_ = capture("busy.pcap", spaced_records(frames, lengths));
        other_ = capture("other.pcap", spaced_records(3, {60}));
    }
    void TearDown() override
    {
        dfilter_release(program_);
        FileTest::TearDown();
    }
    bool apply(const char *text) { return file_set_display_filter(&cf, text ? g_strdup(text) : nullptr); }

    // Runs the action once, at the first pending-event run after the operation has gone a while.
    void once_meanwhile(std::function<void()> action)
    {
        auto done = std::make_shared<bool>(false);
        ui_record_on_pending_events([this, done, action] {
            if (*done || !file_is_busy() || ui_record_pending_event_runs() < 5)
                return;
            *done = true;
            ran_meanwhile_ = true;
            action();
        });
    }

    // Starts one of the long operations on the file read beforehand.
    void run_operation(const std::string &operation)
    {
        if (operation == "read") {
            ASSERT_EQ(file_open(path_.c_str(), FALSE, &cf), 0);
            file_read_all(&cf);
        } else if (operation == "refilter") {
            apply("frame.pkt_len >= 200");
        } else if (operation == "find") {
            ASSERT_EQ(dfilter_build("frame.number == 1", &program_), 0);
            file_find_next(&cf, program_);
        } else if (operation == "print") {
            std::string out = tmp_.path("out.txt");
            print_options options = {1, out.c_str(), 0, 1, 0, 0};
            file_print(&cf, &options);
        } else {
            FAIL() << operation;
        }
    }

    // Every frame of the list is the record it was read from: its length and its first byte.
    void expect_frames_whole()
    {
        ASSERT_EQ(cf.count, frames);
        uint32_t n = 0;
        for (frame_data *fd = cf.first_frame; fd; fd = fd->next, n++) {
            ASSERT_EQ(fd->number, n + 1);
            ASSERT_EQ(fd->captured_length, lengths[n % lengths.size()]) << "frame " << fd->number;
            int err;
            ASSERT_TRUE(file_reread_frame(&cf, fd, &err)) << "frame " << fd->number;
            ASSERT_EQ(cf.packet_bytes[0], static_cast<uint8_t>(n)) << "frame " << fd->number;
        }
    }

    // One row per frame that passes the filter, in frame order, each row its own frame.
    void expect_rows_of(uint32_t min_length)
    {
        std::vector<uint32_t> expected;
        for (frame_data *fd = cf.first_frame; fd; fd = fd->next)
            if (fd->wire_length >= min_length)
                expected.push_back(fd->number);
        EXPECT_EQ(row_numbers(), expected);
    }

    std::string path_, other_;
    dfilter_program *program_ = nullptr;
    bool ran_meanwhile_ = false;
};

// A close, the window's close button or Quit meanwhile stops the operation and closes the file
// once it has let go of the frames.
TEST_F(BusyTest, CloseDuringAnyOperationWaitsForItsEnd)
{
    for (const char *operation : {"read", "refilter", "find", "print"}) {
        SCOPED_TRACE(operation);
        if (std::string(operation) != "read") {
            ASSERT_EQ(open_and_read(path_), 0);
        }
        ui_record_reset();
        ran_meanwhile_ = false;
        once_meanwhile([] {
            file_close(&cf);
            // Nothing is freed yet: the loop still walks the frames.
            EXPECT_NE(cf.first_frame, nullptr);
        });
        run_operation(operation);
        EXPECT_TRUE(ran_meanwhile_);
        EXPECT_FALSE(file_is_busy());
        EXPECT_FALSE(ui_record_busy());
        EXPECT_EQ(cf.file_name, nullptr);
        EXPECT_EQ(cf.first_frame, nullptr);
        EXPECT_EQ(cf.file_stream, nullptr);
        EXPECT_TRUE(ui_record_rows().empty());
        EXPECT_EQ(ui_record_title(), "The Orvandel Network Analyzer");
    }
}

// Open, Save As (which opens the saved file), a capture, Find and Print meanwhile are refused with
// one message; the running operation ends with every frame whole.
TEST_F(BusyTest, CommandsThatReplaceTheFileAreRefused)
{
    std::string saved = tmp_.path("saved.pcap");
    const std::vector<std::pair<const char *, std::function<void()>>> commands = {
        {"open",
         [&] {
             EXPECT_NE(file_open(other_.c_str(), FALSE, &cf), 0);
             EXPECT_NE(file_read_all(&cf), 0);
         }},
        {"save as", [&] { EXPECT_NE(file_save_as(saved.c_str(), &cf, FALSE, KVN_FILE_LIBPCAP), 0); }},
        {"capture", [&] { capture_start(g_strdup(saved.c_str())); }},
        {"find",
         [&] {
             dfilter_program *program = nullptr;
             ASSERT_EQ(dfilter_build("frame", &program), 0);
             EXPECT_FALSE(file_find_next(&cf, program));
             dfilter_release(program);
         }},
        {"print",
         [&] {
             print_options options = {1, saved.c_str(), 0, 1, 0, 0};
             EXPECT_FALSE(file_print(&cf, &options));
         }},
    };
    for (const char *operation : {"read", "refilter", "print"}) {
        for (const auto &[name, command] : commands) {
            SCOPED_TRACE(std::string(operation) + ", then " + name);
            file_close(&cf);
            dfilter_release(program_);
            program_ = nullptr;
            apply(nullptr);
            if (std::string(operation) != "read") {
                ASSERT_EQ(open_and_read(path_), 0);
            }
            ui_record_reset();
            ran_meanwhile_ = false;
            once_meanwhile([&] {
                EXPECT_TRUE(ui_record_busy());
                command();
            });
            run_operation(operation);
            EXPECT_TRUE(ran_meanwhile_);
            EXPECT_EQ(ui_record_messages(), std::vector<std::string>{busy_text});
            EXPECT_EQ(cf.file_name, path_);
            EXPECT_FALSE(g_file_test(saved.c_str(), G_FILE_TEST_EXISTS));
            expect_frames_whole();
            EXPECT_FALSE(ui_record_busy());
        }
    }
}

// A display filter applied while the file is read takes effect when the read ends; the read
// itself goes on undisturbed, with and without a read filter.
TEST_F(BusyTest, DisplayFilterDuringAReadIsAppliedWhenItEnds)
{
    for (const char *read_filter : {static_cast<const char *>(nullptr), "frame.pkt_len != 0"}) {
        SCOPED_TRACE(read_filter ? read_filter : "no read filter");
        file_close(&cf);
        apply(nullptr);
        ui_record_reset();
        once_meanwhile([this] { EXPECT_TRUE(apply("frame.pkt_len >= 200")); });
        ASSERT_EQ(open_and_read(path_, read_filter), 0);
        EXPECT_TRUE(ran_meanwhile_);
        EXPECT_TRUE(ui_record_messages().empty());
        expect_frames_whole();
        EXPECT_STREQ(cf.display_filter_text, "frame.pkt_len >= 200");
        expect_rows_of(200);
        ran_meanwhile_ = false;
    }
}

// Enter or Reset again while a re-filter runs: one more re-filter after it, never rows twice.
TEST_F(BusyTest, RefilterDuringARefilterRunsAfterIt)
{
    ASSERT_EQ(open_and_read(path_), 0);
    for (const char *second : {static_cast<const char *>(nullptr), "frame.pkt_len == 1000"}) {
        SCOPED_TRACE(second ? second : "reset");
        ran_meanwhile_ = false;
        once_meanwhile([second, this] { EXPECT_TRUE(apply(second)); });
        apply("frame.pkt_len >= 200");
        EXPECT_TRUE(ran_meanwhile_);
        expect_rows_of(second ? 1000 : 0);
        if (second) {
            for (size_t i = 0; i < ui_record_rows().size(); i++)
                EXPECT_EQ(ui_record_rows()[i].frame->captured_length, 1000u);
        }
    }
}

// The time display changed while the rows are rebuilt: the re-filter that follows formats them.
TEST_F(BusyTest, RetimeDuringARefilterFollowsIt)
{
    ASSERT_EQ(open_and_read(path_), 0);
    once_meanwhile([] {
        time_display = TIME_DELTA;
        file_retime(&cf);
    });
    apply("frame.pkt_len == 1000");
    EXPECT_TRUE(ran_meanwhile_);
    expect_rows_of(1000);
    ASSERT_GE(ui_record_rows().size(), 2u);
    EXPECT_EQ(cell(0, COL_TIME), "0.000000");
    EXPECT_EQ(cell(1, COL_TIME), "0.300000");
}

}  // namespace
