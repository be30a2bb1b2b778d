// Small process-wide utilities: paths, temporary files, EBCDIC, capture interfaces, the home directory.
#pragma once

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// "/" is the only path separator.
const char *util_last_separator(const char *path);  // the last "/", or null
const char *util_base_name(const char *path);       // after the last "/", or the whole path
char *util_dir_name(char *path);                    // cut in place at the last "/"; null when none

// The arguments first .. count-1 joined by one blank, in a new string (g_free it).
char *util_join_args(int count, char *const *args, int first);

// Creates a unique file prefix + six characters in the first temporary directory that works
// ($TMPDIR, $TEMP, /tmp); its name goes to buf. Returns the open descriptor, or -1 with errno set
// (ENAMETOOLONG when the name does not fit the buffer).
int util_make_temp_file(char *buf, size_t size, const char *prefix);
int util_try_temp_dir(char *buf, size_t size, const char *dir, const char *prefix);

void util_ebcdic_to_ascii(uint8_t *buf, size_t count);
uint8_t util_ebcdic_to_ascii_char(uint8_t c);
size_t util_ascii_to_ebcdic(uint8_t *buf, size_t count);
uint8_t util_ascii_to_ebcdic_char(uint8_t c);

// A GList of g_malloc'ed interface names, or null with *err_kind 0 (the look-up failed; errbuf,
// 256 bytes, says why) or 1 (no interface at all).
GList *util_interface_list(int *err_kind, char *errbuf);
void util_interface_list_free(GList *list);

// The home directory ($HOME), computed once.
const char *util_home_dir();
// "<home>/.orvandel/<name>" in a new string (g_free it); name may be "" for the directory itself.
char *util_user_file_path(const char *name);
// Creates "<home>/.orvandel" with mode 0700 when missing: 0, or an errno value.
int util_make_user_dir();

// Reads one line of any length into line, without its newline; false at the end of the stream.
bool util_read_line(FILE *stream, std::string &line);

// A file rewritten in place of another: written beside it and renamed over it only once complete
// and closed, so a failed write (a full disk) leaves the old file whole and no part of the new one.
// A link is followed (the file it names is replaced, the link stays) and the old file's permissions
// are kept; a new file gets 0644 less the umask.
struct util_replacement {
    std::string target;  // the file the new one replaces
    std::string temp;    // where the new one is written
};
// Creates the temporary file beside path (a plain file or none yet): its open descriptor, or -1
// with errno set.
int util_replacement_begin(util_replacement *r, const char *path);
// With written TRUE renames the temporary file over the target: 0, or the error number; otherwise
// (and on failure) removes it.
int util_replacement_end(util_replacement *r, int written);
// The same for a text file: the stream to write it through (null, errno set, when it cannot be made),
// then its end: fflush, fclose and rename checked, 0 or the error number. A target that exists and
// is no plain file (a device, a FIFO) is written directly, as it cannot be replaced.
FILE *util_replacement_open(util_replacement *r, const char *path);
int util_replacement_close(util_replacement *r, FILE *stream);
