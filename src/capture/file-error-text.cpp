// The messages of failed file operations: an error code becomes a format with "%s" for the file name.
#include <cerrno>
#include <string>

#include <glib.h>

#include "file-ops.h"
#include "ui-calls.h"

namespace {

// "%" of an inserted library text doubled, so that the result stays a format with one "%s".
std::string as_format_text(const char *text)
{
    std::string out;
    for (const char *p = text ? text : ""; *p; p++) {
        out += *p;
        if (*p == '%')
            out += '%';
    }
    return out;
}

const char *with_library_text(std::string &buffer, const char *before, int code, const char *after)
{
    buffer = before;
    buffer += as_format_text(kvn_error_text(code));
    buffer += after;
    return buffer.c_str();
}

}  // namespace

const char *file_open_error_text(int code, int for_writing)
{
    static std::string buffer;
    switch (code) {
    case ENOENT:
        return for_writing ? "The path to the file \"%s\" does not exist." : "The file \"%s\" does not exist.";
    case EACCES:
        return for_writing ? "You do not have permission to create or write to the file \"%s\"."
                           : "You do not have permission to read the file \"%s\".";
    case KVN_ERR_WRITE_INCOMPLETE:
        return "A full header couldn't be written to the file \"%s\".";
    case KVN_ERR_INVALID_RECORD:
        return "The file \"%s\" appears to be damaged or corrupt.";
    case KVN_ERR_TRUNCATED:
        return "The file \"%s\" appears to have been cut short in the middle of a packet.";
    case KVN_ERR_PER_PACKET_ENCAP:
    case KVN_ERR_NETWORK_TYPE:
        return for_writing ? "Orvandel cannot save this capture in that format."
                           : "The file \"%s\" is a capture for a network type that Orvandel doesn't support.";
    case KVN_ERR_CANT_SAVE_FORMAT:
        return "Orvandel does not support writing capture files in that format.";
    case KVN_ERR_OPEN_FAILED:
        return for_writing ? "The file \"%s\" could not be created for some unknown reason."
                           : "The file \"%s\" could not be opened for some unknown reason.";
    case KVN_ERR_UNSUPPORTED_DATA:
    case KVN_ERR_UNKNOWN_FORMAT:
        return "The file \"%s\" is not a capture file in a format Orvandel understands.";
    case KVN_ERR_NOT_PLAIN_FILE:
        // A directory or a FIFO: "invalid" would not say what is wrong with it.
        return "The file \"%s\" isn't a plain file.";
    default:
        return with_library_text(buffer, "The file \"%s\" could not be opened: ", code, ".");
    }
}

const char *file_read_error_text(int code)
{
    static std::string buffer;
    return with_library_text(buffer, "An error occurred while reading from the file \"%s\": ", code, ".");
}

const char *file_write_error_text(int code)
{
    static std::string buffer;
    if (code == ENOSPC)
        return "The file \"%s\" could not be saved because there is no space left on the file system.";
    return with_library_text(buffer, "An error occurred while writing to the file \"%s\": ", code, ".");
}

const char *file_close_error_text(int code)
{
    static std::string buffer;
    switch (code) {
    case ENOSPC:
        return "The file \"%s\" could not be saved because there is no space left on the file system.";
    case KVN_ERR_WRITE_INCOMPLETE:
        return "Not all the data could be written to the file \"%s\".";
    case KVN_ERR_CLOSE_FAILED:
        return "The file \"%s\" couldn't be closed for some unknown reason.";
    default:
        return with_library_text(buffer, "An error occurred while closing the file \"%s\": ", code, ".");
    }
}

void file_error_message_box(const char *format, const char *file_name)
{
    // Filled here rather than handed to message_box as a format: the format carries library text.
    std::string text;
    bool name_used = false;
    for (const char *p = format; *p; p++) {
        if (p[0] == '%' && p[1] == '%') {
            text += '%';
            p++;
        } else if (p[0] == '%' && p[1] == 's' && !name_used) {
            text += file_name ? file_name : "";
            name_used = true;
            p++;
        } else {
            text += *p;
        }
    }
    message_box(MESSAGE_BOX_WARNING, nullptr, "%s", text.c_str());
}
