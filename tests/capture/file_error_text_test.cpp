// Messages of failed file operations: every error code, library texts inserted, the name filled in safely.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "file-ops.h"
#include "kelvane.h"
#include "ui-record.h"

namespace {

std::string shown(const char *format, const char *name)
{
    ui_record_reset();
    file_error_message_box(format, name);
    return ui_record_messages().empty() ? "<nothing>" : ui_record_messages()[0];
}

TEST(FileErrorText, OpenForReadingAndWriting)
{
    struct open_case {
        int code;
        const char *reading, *writing;
    } cases[] = {
        {ENOENT, "The file \"f\" does not exist.", "The path to the file \"f\" does not exist."},
        {EACCES,
         "You do not have permission to read the file \"f\".",
         "You do not have permission to create or write to the file \"f\"."},
        {KVN_ERR_WRITE_INCOMPLETE, "A full header couldn't be written to the file \"f\".", nullptr},
        {KVN_ERR_INVALID_RECORD, "The file \"f\" appears to be damaged or corrupt.", nullptr},
        {KVN_ERR_TRUNCATED, "The file \"f\" appears to have been cut short in the middle of a packet.", nullptr},
        {KVN_ERR_PER_PACKET_ENCAP,
         "The file \"f\" is a capture for a network type that Orvandel doesn't support.",
         "Orvandel cannot save this capture in that format."},
        {KVN_ERR_NETWORK_TYPE,
         "The file \"f\" is a capture for a network type that Orvandel doesn't support.",
         "Orvandel cannot save this capture in that format."},
        {KVN_ERR_CANT_SAVE_FORMAT, "Orvandel does not support writing capture files in that format.", nullptr},
        {KVN_ERR_OPEN_FAILED,
         "The file \"f\" could not be opened for some unknown reason.",
         "The file \"f\" could not be created for some unknown reason."},
        {KVN_ERR_UNSUPPORTED_DATA, "The file \"f\" is not a capture file in a format Orvandel understands.", nullptr},
        {KVN_ERR_UNKNOWN_FORMAT, "The file \"f\" is not a capture file in a format Orvandel understands.", nullptr},
        {KVN_ERR_NOT_PLAIN_FILE, "The file \"f\" isn't a plain file.", nullptr},
        {EISDIR, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        std::string other = std::string("The file \"f\" could not be opened: ") + kvn_error_text(c.code) + ".";
        EXPECT_EQ(shown(file_open_error_text(c.code, FALSE), "f"), c.reading ? c.reading : other) << c.code;
        EXPECT_EQ(shown(file_open_error_text(c.code, TRUE), "f"),
                  c.writing ? c.writing : (c.reading ? c.reading : other))
            << c.code;
    }
}

TEST(FileErrorText, ReadWriteAndClose)
{
    EXPECT_EQ(shown(file_read_error_text(EIO), "f"),
              std::string("An error occurred while reading from the file \"f\": ") + kvn_error_text(EIO) + ".");
    EXPECT_EQ(shown(file_write_error_text(ENOSPC), "f"),
              "The file \"f\" could not be saved because there is no space left on the file system.");
    EXPECT_EQ(shown(file_write_error_text(EIO), "f"),
              std::string("An error occurred while writing to the file \"f\": ") + kvn_error_text(EIO) + ".");
    EXPECT_EQ(shown(file_close_error_text(ENOSPC), "f"),
              "The file \"f\" could not be saved because there is no space left on the file system.");
    EXPECT_EQ(shown(file_close_error_text(KVN_ERR_WRITE_INCOMPLETE), "f"),
              "Not all the data could be written to the file \"f\".");
    EXPECT_EQ(shown(file_close_error_text(KVN_ERR_CLOSE_FAILED), "f"),
              "The file \"f\" couldn't be closed for some unknown reason.");
    EXPECT_EQ(shown(file_close_error_text(EIO), "f"),
              std::string("An error occurred while closing the file \"f\": ") + kvn_error_text(EIO) + ".");
}

TEST(FileErrorText, NamesAreNeverFormats)
{
    EXPECT_EQ(shown(file_open_error_text(ENOENT, FALSE), "%s%n%d 100%.pcap"),
              "The file \"%s%n%d 100%.pcap\" does not exist.");
    // A library text with "%" in it stays text.
    EXPECT_EQ(shown(file_read_error_text(-77), "a%sb"),
              std::string("An error occurred while reading from the file \"a%sb\": ") + kvn_error_text(-77) + ".");
}

}  // namespace
