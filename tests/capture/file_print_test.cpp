// Printing the displayed frames of an open file as summary lines or trees.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "column-list.h"
#include "file.h"
#include "print-fixture.h"
#include "print.h"
#include "resolv.h"
#include "ui-record.h"

namespace {

class FilePrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        print_fixture_setup();
        ui_record_reset();
        name_resolution = 0;
        time_display = TIME_RELATIVE;
        columns_ = std::make_unique<test_column_list>(std::vector<std::pair<std::string, std::string>>{
            {"No.", "%m"}, {"Time", "%t"}, {"Source", "%s"}, {"Protocol", "%p"}, {"Info", "%i"}});
        column_table_free(&cf.columns);
        capture_file_reset(&cf);
        column_table_build(&cf.columns);
        write_capture();
        load_capture();
    }
    void TearDown() override
    {
        if (cf.file_stream)
            fclose(cf.file_stream);
        frame_data_chunk_destroy(cf.frame_chunk);
        column_table_free(&cf.columns);
        g_free(cf.capture_filter_text);
        capture_file_reset(&cf);
        columns_.reset();
        name_resolution = 1;
    }

    // Three Ethernet-sized frames at 1.0, 1.5 and 3.25 seconds. SLIP has no decoder, so the trees
    // hold only the frame items, whatever decoders are built.
    void write_capture()
    {
        int err = 0;
        kvn_writer *w = kvn_writer_open(capture_.c_str(), KVN_FILE_LIBPCAP, KVN_ENCAP_SLIP, 65535, &err);
        ASSERT_NE(w, nullptr) << err;
        const int32_t times[3][2] = {{1, 0}, {1, 500000}, {3, 250000}};
        for (int i = 0; i < 3; i++) {
            std::vector<uint8_t> bytes = counting_bytes(60);
            bytes[0] = static_cast<uint8_t>(0xa0 + i);
            kvn_packet_header h{};
            h.seconds = times[i][0];
            h.microseconds = times[i][1];
            h.captured_length = 60;
            h.wire_length = 60;
            h.encapsulation = KVN_ENCAP_SLIP;
            ASSERT_TRUE(kvn_write_record(w, &h, bytes.data(), &err));
        }
        ASSERT_TRUE(kvn_writer_close(w, &err));
    }

    // What reading the file into the packet list leaves in cf; frames 1 and 3 are displayed.
    void load_capture()
    {
        int err = 0;
        kvn_reader *r = kvn_reader_open(capture_.c_str(), &err);
        ASSERT_NE(r, nullptr) << err;
        cf.frame_chunk = frame_data_chunk_new();
        cf.file_type = static_cast<uint16_t>(kvn_reader_file_type(r));
        ASSERT_TRUE(kvn_reader_for_each(
            r,
            0,
            [](void *, const kvn_packet_header *h, int64_t offset, const uint8_t *) {
                frame_data *fd = frame_data_from_record(cf.frame_chunk, h, offset);
                capture_file_append_frame(&cf, fd);
                fd->rel_secs = fd->abs_secs - 1;
                fd->rel_usecs = fd->abs_usecs;
                if (fd->number != 2)
                    fd->flags |= FRAME_PASSED_DISPLAY_FILTER;
            },
            nullptr,
            &err));
        kvn_reader_close(r);
        cf.file_stream = fopen(capture_.c_str(), "rb");
        ASSERT_NE(cf.file_stream, nullptr);
    }

    std::string print(int format, int summary, int hex, int to_file = TRUE, const char *destination = nullptr)
    {
        std::string out = tmp_.path("printed");
        std::string dest = destination ? destination : out;
        print_options options = {to_file, dest.c_str(), format, summary, hex, TRUE};
        result_ = file_print(&cf, &options);
        return read_text_file(out);
    }

    std::unique_ptr<test_column_list> columns_;
    temp_dir tmp_;
    std::string capture_ = tmp_.path("three.pcap");
    int result_ = -1;
};

std::string frame_tree(int number, const char *arrival, const char *delta)
{
    return "Frame " + std::to_string(number) +
           " (60 on wire, 60 captured)\n"
           "    Arrival Time: " +
           arrival +
           "\n"
           "    Time delta from previous packet: " +
           delta +
           " seconds\n"
           "    Frame Number: " +
           std::to_string(number) +
           "\n"
           "    Packet Length: 60 bytes\n"
           "    Capture Length: 60 bytes\n";
}

TEST_F(FilePrintTest, SummaryLinesOfTheDisplayedFrames)
{
    std::string text = print(PRINT_FORMAT_TEXT, TRUE, FALSE);
    EXPECT_TRUE(result_);
    EXPECT_EQ(text,
              "    No. Time        Source                Protocol Info\n"
              "      1 0.000000                                   \n"
              "      3 2.250000                                   \n");
}

TEST_F(FilePrintTest, TreesOfTheDisplayedFramesSeparatedByOneEmptyLine)
{
    std::string text = print(PRINT_FORMAT_TEXT, FALSE, FALSE);
    EXPECT_TRUE(result_);
    EXPECT_EQ(text,
              frame_tree(1, "Jan  1, 1970 00:00:01.0000", "0.000000") + "\n" +
                  frame_tree(3, "Jan  1, 1970 00:00:03.2500", "0.000000"));
    EXPECT_EQ(ui_record_progress_fraction(), 0.0);
    EXPECT_GT(ui_record_progress_updates(), 0);
    EXPECT_EQ(cf.print_stream, nullptr);
}

TEST_F(FilePrintTest, TreesWithTheWholeFrameDumped)
{
    std::string text = print(PRINT_FORMAT_TEXT, FALSE, TRUE);
    std::string first_line = "\n   0  a001 0203 0405 0607 0809 0a0b 0c0d 0e0f   ................ ";
    size_t at = text.find(first_line);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.compare(0, at, frame_tree(1, "Jan  1, 1970 00:00:01.0000", "0.000000")), 0);
    EXPECT_NE(text.find("\n  30  3031 3233 3435 3637 3839 3a3b" + std::string(13, ' ') + "0123456789:;"),
              std::string::npos);
    EXPECT_NE(text.find("\n   0  a201 0203"), std::string::npos);
    EXPECT_EQ(text.find("a101 0203"), std::string::npos);  // frame 2 is not displayed
}

TEST_F(FilePrintTest, PostScriptSummaryLinesAreHexdumpStrings)
{
    std::string text = print(PRINT_FORMAT_POSTSCRIPT, TRUE, FALSE);
    EXPECT_NE(text.find("(      1 0.000000                                   \n) hexdump\n"), std::string::npos);
    EXPECT_EQ(text.rfind("%!\n", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 9), "showpage\n");
}

TEST_F(FilePrintTest, AnOutputThatCannotBeOpenedPrintsNothing)
{
    print(PRINT_FORMAT_TEXT, TRUE, FALSE, TRUE, "/nonexistent/dir/out");
    EXPECT_FALSE(result_);
    EXPECT_EQ(ui_record_progress_updates(), 0);
}

TEST_F(FilePrintTest, AFailingPrintCommandIsReported)
{
    print(PRINT_FORMAT_TEXT, FALSE, FALSE, FALSE, "cat > /dev/null; exit 1");
    EXPECT_FALSE(result_);
    std::string out = tmp_.path("piped");
    std::string command = "cat > '" + out + "'";
    print(PRINT_FORMAT_TEXT, TRUE, FALSE, FALSE, command.c_str());
    EXPECT_TRUE(result_);
    EXPECT_EQ(read_text_file(out).substr(0, 8), "    No. ");
}

TEST_F(FilePrintTest, FramesThatCannotBeReadAgainAreNotPrintedFromStaleBytes)
{
    fclose(cf.file_stream);
    cf.file_stream = nullptr;
    std::string text = print(PRINT_FORMAT_TEXT, FALSE, FALSE);
    EXPECT_TRUE(result_);
    EXPECT_EQ(text, "");
    ASSERT_EQ(ui_record_messages().size(), 1u);
    EXPECT_EQ(ui_record_messages()[0].rfind("2 frames could not be read again and were not printed: ", 0), 0u);
}

}  // namespace
