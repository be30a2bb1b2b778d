// Printing trees and hex dumps as plain text and PostScript, and the print output's failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "command-output.h"
#include "print-fixture.h"
#include "print.h"
#include "stream-text.h"

namespace {

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        print_fixture_setup();
        bytes_ = counting_bytes(8);
        fd_.captured_length = 8;
        fd_.wire_length = 8;
        tree_ = print_fixture_tree(bytes_.data(), &fd_);
        for (int i = 0; i < num_tree_types; i++)
            subtree_expanded[i] = 0;
    }
    void TearDown() override { proto_tree_release(tree_); }

    std::string printed(proto_node *tree, int format, int expand_all, int print_hex)
    {
        print_options options = {TRUE, "unused", format, FALSE, print_hex, expand_all};
        return stream_text([&](FILE *f) { print_tree(&options, tree, bytes_.data(), &fd_, f); });
    }
    std::string tree_text(int format, int expand_all, int print_hex)
    {
        return printed(tree_, format, expand_all, print_hex);
    }

    temp_dir tmp_;
    std::vector<uint8_t> bytes_;
    frame_data fd_{};
    proto_node *tree_ = nullptr;
};

const std::string data_dump = "\n   0  0405 0607" + std::string(33, ' ') + "...." + std::string(13, ' ') + "\n";

TEST_F(PrintTest, TextTreeWithEveryLevel)
{
    EXPECT_EQ(tree_text(PRINT_FORMAT_TEXT, TRUE, FALSE),
              "Test Protocol, label (paren)\n"
              "    Flags: 0x05\n"
              "    Inner\n"
              "        Deep item\n"
              "    Last\n"
              "Data (4 bytes)\n" +
                  data_dump);
}

TEST_F(PrintTest, TextTreeAsDisplayedLeavesCollapsedSubtreesOut)
{
    EXPECT_EQ(tree_text(PRINT_FORMAT_TEXT, FALSE, FALSE), "Test Protocol, label (paren)\nData (4 bytes)\n" + data_dump);
    subtree_expanded[pfx.ett_outer] = 1;
    EXPECT_EQ(tree_text(PRINT_FORMAT_TEXT, FALSE, FALSE),
              "Test Protocol, label (paren)\n    Flags: 0x05\n    Inner\n    Last\nData (4 bytes)\n" + data_dump);
}

TEST_F(PrintTest, RawDataHasItsOwnDumpOnlyWithoutTheWholeFrameDump)
{
    std::string text = tree_text(PRINT_FORMAT_TEXT, TRUE, TRUE);
    EXPECT_EQ(text.find("0405 0607"), std::string::npos);
    EXPECT_NE(text.find("Data (4 bytes)\n"), std::string::npos);
}

TEST_F(PrintTest, IndentationStopsAtFortyBlanks)
{
    proto_node *root = proto_tree_new();
    proto_node *node = root;
    for (int level = 0; level < 12; level++)
        node = proto_item_make_subtree(proto_tree_add_text(node, 0, 0, "level %d", level), pfx.ett_inner);
    std::string text = printed(root, PRINT_FORMAT_TEXT, TRUE, FALSE);
    proto_tree_release(root);
    auto line = [](size_t indent, const char *label) { return std::string(indent, ' ').append(label); };
    EXPECT_NE(text.find(line(36, "level 9\n")), std::string::npos);
    EXPECT_NE(text.find(line(40, "level 10\n")), std::string::npos);
    EXPECT_NE(text.find(line(40, "level 11\n")), std::string::npos);
}

TEST_F(PrintTest, ItemsWithoutLabelsPrintTheirGeneratedLabel)
{
    proto_labels_wanted = TRUE;
    proto_node *root = proto_tree_new();
    proto_tree_add_item(root, pfx.hf_flags, 0, 1, 0xabu);
    proto_tree_add_empty_text(root, 0, 1);  // never given a label
    proto_labels_wanted = FALSE;
    proto_tree_add_text(root, 0, 1, "decoded for the list: invisible");
    proto_labels_wanted = TRUE;
    std::string text = printed(root, PRINT_FORMAT_TEXT, TRUE, FALSE);
    proto_tree_release(root);
    EXPECT_EQ(text, "Flags: 0xab\nText\n");
}

// Each line is the label as stored, however it was cut, escaped or ended early.
TEST_F(PrintTest, LabelsPrintAsStored)
{
    proto_labels_wanted = TRUE;
    proto_node *root = proto_tree_new();
    const std::string zs(300, 'z'), ys(237, 'y');
    proto_tree_add_text(root, 0, 1, "%s", zs.c_str());
    proto_tree_add_text(root, 0, 1, "%s\x01", ys.c_str());  // its escape no longer fits
    proto_tree_add_text(root, 0, 1, "ab%cde", '\0');
    proto_tree_add_text(root, 0, 1, "tab\there\r");
    proto_node *relabelled = proto_tree_add_text(root, 0, 1, "%s", zs.c_str());
    proto_item_set_label(relabelled, "short %u", 7u);
    std::string text = printed(root, PRINT_FORMAT_TEXT, TRUE, FALSE);
    std::string postscript = printed(root, PRINT_FORMAT_POSTSCRIPT, TRUE, FALSE);
    proto_tree_release(root);
    EXPECT_EQ(text, std::string(239, 'z') + "\n" + ys + "\nab\ntab\\there\\r\nshort 7\n");
    EXPECT_EQ(postscript,
              "0 (" + std::string(239, 'z') + ") putline\n0 (" + ys +
                  ") putline\n0 (ab) putline\n0 (tab\\\\there\\\\r) putline\n0 (short 7) putline\n");
}

TEST_F(PrintTest, HexDumpLines)
{
    std::vector<uint8_t> frame = counting_bytes(20);
    frame[0x10] = 'A';
    frame[0x11] = '~';
    frame[0x12] = 0x7f;
    std::string text = stream_text([&](FILE *f) { print_hex_dump(f, PRINT_FORMAT_TEXT, frame.data(), 20, 0); });
    EXPECT_EQ(text,
              "\n   0  0001 0203 0405 0607 0809 0a0b 0c0d 0e0f   ................ "
              "\n  10  417e 7f13" +
                  std::string(33, ' ') + "A~.." + std::string(13, ' ') + "\n");
    EXPECT_EQ(stream_text([&](FILE *f) { print_hex_dump(f, PRINT_FORMAT_TEXT, frame.data(), 0, 0); }), "\n");
}

// Every byte value, in whole lines and last part lines of every length, and offsets past four hex
// digits: each line is "%4x  ", the bytes as "%02x" in groups of two with a blank after each group,
// and the bytes as characters ('.' for those outside 0x20-0x7e) from column 42, padded to 59.
TEST_F(PrintTest, HexDumpOfEveryByteValueAndLongOffsets)
{
    std::vector<size_t> sizes = {0x10000 + 21};
    for (size_t size = 1; size <= 33; size++)
        sizes.push_back(size);
    for (size_t size : sizes) {
        std::vector<uint8_t> frame(size);
        for (size_t i = 0; i < frame.size(); i++)
            frame[i] = static_cast<uint8_t>(i * 7 + i / 256 + size);
        std::string expected;
        for (size_t offset = 0; offset < frame.size(); offset += 16) {
            size_t n = std::min<size_t>(16, frame.size() - offset);
            std::string line(59, ' ');
            for (size_t k = 0; k < n; k++) {
                char pair[3];
                snprintf(pair, sizeof pair, "%02x", frame[offset + k]);
                line.replace(k * 2 + k / 2, 2, pair);
                uint8_t c = frame[offset + k];
                line[42 + k] = c >= 0x20 && c <= 0x7e ? static_cast<char>(c) : '.';
            }
            char start[32];
            snprintf(start, sizeof start, "%4zx  ", offset);
            expected += "\n" + std::string(start) + line;
        }
        expected += "\n";
        EXPECT_EQ(stream_text([&](FILE *f) {
                      print_hex_dump(f, PRINT_FORMAT_TEXT, frame.data(), static_cast<uint32_t>(frame.size()), 0);
                  }),
                  expected)
            << size;
    }
}

TEST_F(PrintTest, HexDumpOfAnEbcdicFrameShowsConvertedCharacters)
{
    const uint8_t hello[5] = {0xc8, 0x85, 0x93, 0x93, 0x96};
    std::string text = stream_text([&](FILE *f) { print_hex_dump(f, PRINT_FORMAT_TEXT, hello, 5, 1); });
    EXPECT_EQ(text, "\n   0  c885 9393 96" + std::string(30, ' ') + "Hello" + std::string(12, ' ') + "\n");
}

TEST_F(PrintTest, PostScriptTreeShowsEveryLevelWithEscapedLabels)
{
    std::string ps = tree_text(PRINT_FORMAT_POSTSCRIPT, FALSE, FALSE);
    EXPECT_EQ(ps,
              "0 (Test Protocol, label \\(paren\\)) putline\n"
              "1 (Flags: 0x05) putline\n"
              "1 (Inner) putline\n"
              "2 (Deep item) putline\n"
              "1 (Last) putline\n"
              "0 (Data \\(4 bytes\\)) putline\n"
              "% Set the font to 10 point\n"
              "/Courier findfont 10 scalefont setfont\n"
              "() hexdump\n"
              "(   0  0405 0607" +
                  std::string(33, ' ') + "...." + std::string(13, ' ') + ") hexdump\n");
}

TEST_F(PrintTest, PostScriptLinesAreEscapedWhole)
{
    std::string ps = stream_text([&](FILE *f) { print_line(f, PRINT_FORMAT_POSTSCRIPT, "1  (a) \\ b\n"); });
    EXPECT_EQ(ps, "(1  \\(a\\) \\\\ b\n) hexdump\n");
    EXPECT_EQ(stream_text([&](FILE *f) { print_line(f, PRINT_FORMAT_TEXT, "as is (%s)\n"); }), "as is (%s)\n");
}

TEST_F(PrintTest, PostScriptEscapeStopsWhereTheNextCharacterWouldNotFit)
{
    const struct {
        const char *input;
        size_t size;
        const char *expected;
    } cases[] = {
        {"ab(c", 256, "ab\\(c"},
        {"ab(c", 5, "ab\\("},
        {"ab(c", 4, "ab"},
        {"\\", 3, "\\\\"},
        {"", 1, ""},
        {"abc", 1, ""},
    };
    for (const auto &c : cases) {
        char out[256];
        print_postscript_escape(out, c.input, c.size);
        EXPECT_STREQ(out, c.expected) << c.input << " in " << c.size;
    }
}

// Ghostscript renders the whole document, over several pages.
TEST_F(PrintTest, GhostscriptAcceptsThePostScriptOutput)
{
    std::string path = tmp_.path("out.ps");
    FILE *f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    print_begin(f, PRINT_FORMAT_POSTSCRIPT);
    print_line(f, PRINT_FORMAT_POSTSCRIPT, "No.  Time  Source (a)\n");
    print_options options = {TRUE, "unused", PRINT_FORMAT_POSTSCRIPT, FALSE, TRUE, TRUE};
    for (int i = 0; i < 40; i++) {
        print_tree(&options, tree_, bytes_.data(), &fd_, f);
        std::vector<uint8_t> frame = counting_bytes(256);
        print_hex_dump(f, PRINT_FORMAT_POSTSCRIPT, frame.data(), 256, 0);
    }
    print_end(f, PRINT_FORMAT_POSTSCRIPT);
    fclose(f);
    run_result gs = run("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=nullpage '" + path + "' 2>&1");
    EXPECT_EQ(gs.status, 0) << gs.output;
    EXPECT_EQ(gs.output, "");
    std::string ps = read_text_file(path);
    EXPECT_EQ(ps.rfind("%!\n%!PS-Adobe-2.0\n%\n% Orvandel - Network traffic analyzer\n%\n%%Creator: Orvandel\n", 0),
              0u);
    EXPECT_NE(ps.find("(Orvandel) titleline\n"), std::string::npos);
    EXPECT_EQ(ps.substr(ps.size() - 9), "showpage\n");
}

TEST_F(PrintTest, TextOutputHasNoPreambleOrTrailer)
{
    EXPECT_EQ(stream_text([&](FILE *f) {
                  print_begin(f, PRINT_FORMAT_TEXT);
                  print_end(f, PRINT_FORMAT_TEXT);
              }),
              "");
}

class PrintOutputTest : public ::testing::Test {
protected:
    temp_dir tmp_;
};

TEST_F(PrintOutputTest, ToAFile)
{
    std::string path = tmp_.path("printed");
    FILE *f = print_open(TRUE, path.c_str());
    ASSERT_NE(f, nullptr);
    print_line(f, PRINT_FORMAT_TEXT, "one line\n");
    EXPECT_TRUE(print_close(TRUE, f));
    EXPECT_EQ(read_text_file(path), "one line\n");
    EXPECT_EQ(print_open(TRUE, tmp_.path("no/such/dir").c_str()), nullptr);
    EXPECT_EQ(print_open(TRUE, ""), nullptr);
}

TEST_F(PrintOutputTest, ThroughACommand)
{
    std::string path = tmp_.path("piped");
    std::string command = "cat > '" + path + "'";
    FILE *f = print_open(FALSE, command.c_str());
    ASSERT_NE(f, nullptr);
    print_line(f, PRINT_FORMAT_TEXT, "through the pipe\n");
    EXPECT_TRUE(print_close(FALSE, f));
    EXPECT_EQ(read_text_file(path), "through the pipe\n");
}

TEST_F(PrintOutputTest, ACommandThatFailsOrCannotRunIsAFailure)
{
    for (const char *command : {"exit 3", "/nonexistent/print-command", "kill -TERM $$"}) {
        FILE *f = print_open(FALSE, command);
        ASSERT_NE(f, nullptr) << command;
        print_line(f, PRINT_FORMAT_TEXT, "lost\n");
        EXPECT_FALSE(print_close(FALSE, f)) << command;
    }
}

TEST_F(PrintOutputTest, ACommandThatStopsReadingDoesNotEndTheProgram)
{
    FILE *f = print_open(FALSE, "head -c 1 > /dev/null");
    ASSERT_NE(f, nullptr);
    std::string block(4096, 'x');
    block += '\n';
    for (int i = 0; i < 1024; i++)
        print_line(f, PRINT_FORMAT_TEXT, block.c_str());
    EXPECT_FALSE(print_close(FALSE, f));
    // Still here, and a broken pipe outside printing is a signal again.
    struct sigaction current;
    sigaction(SIGPIPE, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}

}  // namespace
