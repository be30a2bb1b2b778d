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
