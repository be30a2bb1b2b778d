// Following one IPv4 TCP connection: its filter, the per-direction reassembly into the follow file, and reading that file back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "packet.h"

// The follow file's record header; on disk 12 bytes: address, port (little-endian), 2 bytes of
// padding, data length (little-endian).
struct follow_record_header {
    uint8_t src_addr[4];  // network order, as in the packet
    uint16_t src_port;
    uint32_t data_length;
};
enum {
    FOLLOW_RECORD_HEADER_SIZE = 12
};

// The file the TCP decoder writes to while it is set (owned by the follow command).
extern FILE *follow_stream_file;
// Sets follow_stream_file and has the TCP decoder feed every segment to reassemble_tcp until
// follow_end; the caller keeps the stream and closes it.
void follow_begin(FILE *stream);
void follow_end(void);
// Some of the connection's payload was not captured, or not written to the follow file.
extern int follow_incomplete;
// The error of the first record that could not be written to the follow file, or 0.
extern int follow_write_error;

// Forgets the followed connection and every held segment.
void follow_reset(void);
// The filter text selecting the last decoded packet's IPv4 TCP connection, which becomes the
// followed one; null (state untouched) for anything else. Released with free().
char *follow_filter_text(const decode_state *state);
// Feeds one decoded segment: writes what is now in sequence, holds what came early.
void reassemble_tcp(uint32_t sequence, uint32_t segment_length, const uint8_t *data, uint32_t data_length, int syn,
                    const net_address *net_src, const net_address *net_dst, uint32_t src_port, uint32_t dst_port);
// Writes one record (header and header.data_length bytes) to follow_stream_file; a failed write
// sets follow_incomplete and, the first time, follow_write_error.
void follow_record(const follow_record_header *header, const uint8_t *data);

enum {
    FOLLOW_MODE_ASCII = 0,
    FOLLOW_MODE_EBCDIC = 1,
    FOLLOW_MODE_HEXDUMP = 2
};
// Receives one piece of the stream as shown in the mode; is_server tells the side.
typedef void (*follow_sink)(const char *bytes, size_t count, int is_server, void *datum);
// Reads the follow file and hands the pieces to the sink; failures are shown as warnings.
void follow_file_read(const char *filename, int mode, follow_sink sink, void *datum);
