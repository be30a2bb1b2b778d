// Save As: the open capture copied byte for byte, or written frame by frame through a writer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <glib.h>
#include <glib/gstdio.h>

#include "file-ops.h"
#include "kelvane.h"
#include "ui-calls.h"
#include "util.h"

namespace {

// Whether the target names the file that is open now (then truncating it would destroy the frames
// being saved).
bool is_open_file(const capture_file_state *cf, const char *target)
{
    struct stat open_st, target_st;
    if (!cf->file_stream || fstat(fileno(cf->file_stream), &open_st) != 0)
        return false;
    if (stat(target, &target_st) != 0)
        return false;
    return open_st.st_dev == target_st.st_dev && open_st.st_ino == target_st.st_ino;
}

// Writes all of the bytes, retrying short writes: 0 or the error code.
int write_all(int fd, const uint8_t *bytes, size_t length)
{
    while (length > 0) {
        ssize_t n = write(fd, bytes, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return KVN_ERR_WRITE_INCOMPLETE;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return 0;
}

// Copies the bytes of source into target, named shown_name in messages: 0 or the error code.
int copy_file(const char *source, const char *target, const char *shown_name)
{
    int from = open(source, O_RDONLY);
    if (from < 0) {
        int err = errno;
        file_error_message_box(file_open_error_text(err, FALSE), source);
        return err;
    }
    int to = open(target, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (to < 0) {
        int err = errno;
        close(from);
        file_error_message_box(file_open_error_text(err, TRUE), shown_name);
        return err;
    }
    std::vector<uint8_t> buffer(65536);
    for (;;) {
        ssize_t n = read(from, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            close(from);
            close(to);
            file_error_message_box(file_read_error_text(err), source);
            return err;
        }
        if (n == 0)
            break;
        int err = write_all(to, buffer.data(), static_cast<size_t>(n));
        if (err != 0) {
            close(from);
            close(to);
            file_error_message_box(file_write_error_text(err), shown_name);
            return err;
        }
    }
    close(from);
    if (close(to) != 0) {
        int err = errno;
        file_error_message_box(file_close_error_text(err), shown_name);
        return err;
    }
    return 0;
}

// Writes the frames through the library's writer into file_name (shown as shown_name).
int write_frames(capture_file_state *cf, const char *file_name, const char *shown_name, int displayed_only,
                 int file_type)
{
    int err = 0;
    kvn_writer *writer = kvn_writer_open(
        file_name, file_type, cf->encapsulation, static_cast<int>(cf->snapshot_length), &err);
    if (!writer) {
        file_error_message_box(file_open_error_text(err, TRUE), shown_name);
        return err;
    }
    file_reread_forget();
    for (frame_data *fd = cf->first_frame; fd; fd = fd->next) {
        if (displayed_only && !frame_passed_display_filter(fd))
            continue;
        kvn_packet_header header{};
        header.seconds = static_cast<int32_t>(fd->abs_secs);
        header.microseconds = static_cast<int32_t>(fd->abs_usecs);
        header.captured_length = fd->captured_length;
        header.wire_length = fd->wire_length;
        header.encapsulation = fd->encapsulation;
        header.pseudo_header = *frame_pseudo_header(fd);
        // A frame that cannot be read again whole is not written as whatever the buffer holds.
        if (!file_reread_frame(cf, fd, &err)) {
            if (err == 0)
                err = KVN_ERR_READ_FAILED;
            int close_err;
            kvn_writer_close(writer, &close_err);
            file_error_message_box(file_read_error_text(err), cf->file_name);
            return err;
        }
        if (!kvn_write_record(writer, &header, cf->packet_bytes, &err)) {
            int close_err;
            kvn_writer_close(writer, &close_err);
            file_error_message_box(file_write_error_text(err), shown_name);
            return err;
        }
    }
    if (!kvn_writer_close(writer, &err)) {
        file_error_message_box(file_close_error_text(err), shown_name);
        return err;
    }
    return 0;
}

// How the new file is made: copied from the open file, or written frame by frame.
struct save_job {
    capture_file_state *cf;
    int copy;
    int displayed_only;
    int file_type;
};

int run_save_job(const save_job &job, const char *file_name, const char *shown_name)
{
    if (job.copy)
        return copy_file(job.cf->file_name, file_name, shown_name);
    return write_frames(job.cf, file_name, shown_name, job.displayed_only, job.file_type);
}

// The new file is written beside the target and renamed over it only once it is complete and
// closed: until then the old file (perhaps the open file itself, whose frames are being written)
// stays whole, and a failure leaves no partial file. A target that exists and is no plain file (a
// device, a FIFO) is written directly: it cannot be replaced.
int save_to(const save_job &job, const char *name)
{
    struct stat st;
    bool exists = stat(name, &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return run_save_job(job, name, name);
    util_replacement replacement;
    int fd = util_replacement_begin(&replacement, name);
    if (fd < 0) {
        int err = errno;
        file_error_message_box(file_open_error_text(err, TRUE), name);
        return err;
    }
    close(fd);
    int err = run_save_job(job, replacement.temp.c_str(), name);
    int renamed = util_replacement_end(&replacement, err == 0);
    if (err == 0 && renamed != 0) {
        err = renamed;
        file_error_message_box(file_write_error_text(err), name);
    }
    return err;
}

}  // namespace

int file_save_as(const char *name, capture_file_state *cf, int displayed_only, int file_type)
{
    if (file_refuse_while_busy())
        return KVN_ERR_OPEN_FAILED;
    if (!cf->file_name || cf->reader) {
        // Nothing to save yet: no file, or one still being read.
        file_error_message_box(file_open_error_text(KVN_ERR_OPEN_FAILED, FALSE), cf->file_name);
        return KVN_ERR_OPEN_FAILED;
    }
    std::string saving = std::string(" Saving: ") + util_base_name(name) + "...";
    status_bar_push(STATUS_CONTEXT_FILE, saving.c_str());

    bool same_file = is_open_file(cf, name);
    // A copy would bring back the records the read filter dropped: then the writer saves what was read.
    save_job job = {cf, !displayed_only && file_type == cf->file_type && !cf->read_filter, displayed_only, file_type};
    file_busy_begin(cf);
    // The open file already holds every byte of its own copy.
    int err = job.copy && same_file ? 0 : save_to(job, name);
    status_bar_pop(STATUS_CONTEXT_FILE);
    // Only once the writing is over may the new file replace the open one.
    file_busy_end(cf);

    if (err == 0 && !displayed_only) {
        cf->user_saved = TRUE;
        // The saved file may be the temporary one itself, which closing would remove.
        if (same_file)
            cf->is_temporary = FALSE;
        // The name may be cf's own, which file_open frees while closing.
        char *copy = g_strdup(name);
        if (file_open(copy, FALSE, cf) == 0) {
            file_read_all(cf);
            menus_set_file_unsaved(FALSE);
        }
        g_free(copy);
    }
    return err;
}
