// Printing decoded frames as plain text or PostScript, to a file or through a command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "proto.h"

struct capture_file_state;
struct frame_data;

enum {
    PRINT_FORMAT_TEXT = 0,
    PRINT_FORMAT_POSTSCRIPT = 1,
};

struct print_options {
    int to_file;              // TRUE: a file; FALSE: a command that reads the output
    const char *destination;  // the file name or the command line
    int format;               // PRINT_FORMAT_*
    int print_summary;        // one line per frame instead of the trees
    int print_hex;            // after each tree, a hex dump of the whole frame
    int expand_all;           // every level of the trees, not only the expanded ones
};

// Opens the output; null when the file cannot be created or the command not started.
// While a command's pipe is open a broken pipe is an error on the stream, not a signal.
FILE *print_open(int to_file, const char *destination);
// Closes the output: TRUE when everything was written, the file closed and the
// command exited with status 0; FALSE otherwise (errno set for a file).
int print_close(int to_file, FILE *stream);

void print_begin(FILE *stream, int format);
void print_end(FILE *stream, int format);
void print_line(FILE *stream, int format, const char *line);
void print_tree(const print_options *options, proto_node *tree, const uint8_t *packet_bytes, const frame_data *frame,
                FILE *stream);
void print_hex_dump(FILE *stream, int format, const uint8_t *bytes, uint32_t length, int encoding);
// Copies the text with "(", ")" and "\" escaped; stops where the next character
// or escaped pair would not fit, and always terminates.
void print_postscript_escape(char *output, const char *input, size_t output_size);

// Prints every displayed frame of the open file. FALSE when the output could
// not be opened or did not take everything (the caller reports it).
int file_print(capture_file_state *cf, const print_options *options);
// Reads the file file_open opened, as file_read_all does, and prints each frame the packet list shows
// as it is added, from the one decode that adds it: what file_print would print after the read, in
// one pass. Returns the read's error code; *printed is TRUE when the output took everything (FALSE,
// and nothing read, when it could not be opened).
int file_read_and_print(capture_file_state *cf, const print_options *options, int *printed);

// The PostScript pieces (print-ps.cpp).
void print_ps_preamble(FILE *stream);
void print_ps_trailer(FILE *stream);
void print_ps_hex_dump_start(FILE *stream);
