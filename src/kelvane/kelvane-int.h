// The handles and hooks shared by the reader/writer core and the formats.
#pragma once

#include "buffer.h"
#include "kelvane.h"

// Private state (priv) of readers and writers is allocated with GLib. A
// reader's close hook releases it; the core calls the hook whenever priv is
// set: at close, and after a probe that declined or failed.
// A writer's priv is released by the core with g_free after its close hook.
typedef int (*kvn_probe_fn)(kvn_reader *reader, int *err);     // 1 mine, 0 not mine, -1 mine but unusable
typedef int64_t (*kvn_read_fn)(kvn_reader *reader, int *err);  // data offset (> 0), 0 at end, -1 on error
typedef void (*kvn_close_fn)(kvn_reader *reader);
typedef int (*kvn_can_write_fn)(int file_type, int encapsulation);  // 0 or a KVN_ERR_* code
typedef int (*kvn_writer_open_fn)(kvn_writer *writer, int *err);
typedef int (*kvn_write_fn)(kvn_writer *writer, const kvn_packet_header *header, const uint8_t *data, int *err);
typedef int (*kvn_writer_close_fn)(kvn_writer *writer, int *err);
// A text format's re-read: TRUE when exactly length bytes were placed at dest; FALSE with *err set.
typedef int (*kvn_reread_fn)(FILE *stream, int64_t data_offset, uint8_t *dest, int length, int *err);

struct kvn_reader {
    FILE *stream;
    char *stream_buffer;  // the stream's buffer, freed once the stream is closed
    int descriptor;
    int file_type;
    int snapshot_length;
    buffer frame_buffer;
    // The current record's bytes where they lie in the stream's buffer, read in place (null when
    // they were copied into frame_buffer); valid until the stream is next used.
    const uint8_t *record_in_place;
    uint32_t record_in_place_length;
    kvn_packet_header current_header;
    int64_t data_offset;
    void *priv;
    kvn_read_fn read;
    kvn_close_fn close;
    int encapsulation;
};

// A write-only stream whose data a thread of its own writes to the descriptor, which the stream
// takes over: the writer's caller waits for the disk only when far ahead of it. A failed write
// fails the stream's next write and every one after. Null with errno when it cannot be made (the
// descriptor stays the caller's).
struct background_sink;
FILE *background_stream_open(int descriptor, background_sink **sink);
// Waits until the thread has written all the stream handed it: 0, or the first failed write's errno.
int background_sink_drain(background_sink *sink);

struct kvn_writer {
    FILE *stream;
    char *stream_buffer;    // a large buffer of the stream's, freed once the stream is closed; else null
    background_sink *sink;  // the thread that writes the stream's data, when it has one
    int file_type;
    int snapshot_length;
    int encapsulation;
    void *priv;
    kvn_write_fn write;
    kvn_writer_close_fn close;
};

// Record data and the frame buffer. Before every read hook the core empties
// the frame buffer (start = first_free = 0) and zeroes the current packet
// header; afterwards it rejects, as KVN_ERR_INVALID_RECORD, a record whose
// captured length exceeds KVN_MAX_PACKET_SIZE or the bytes the hook put into
// the buffer (first_free - start). So a read hook must mark what it placed:
// binary formats read the data with kvn_read_record_data, text formats put
// each decoded piece in with buffer_append.

// Reads length bytes of record data into the frame buffer and marks them.
// 1 when all were read; 0 with *err set otherwise (a short read is
// KVN_ERR_TRUNCATED, an input error the stream's errno).
int kvn_read_record_data(kvn_reader *reader, uint32_t length, int *err);

// As kvn_read_record_data, but bytes that lie whole in the stream's buffer are left there and
// read in place (the common case, which saves a copy of every record). Only for a format whose
// hook does nothing more with the data and whose records are re-read as plain bytes, since
// nothing may use the stream until the record has been consumed.
int kvn_read_record_data_in_place(kvn_reader *reader, uint32_t length, int *err);

// The next size bytes of the stream: where they lie whole in its buffer, taken there (as a read
// takes them), else read into scratch (size bytes or more). Null with *err set as kvn_read_exact
// sets it when they cannot all be had.
const uint8_t *kvn_read_in_place(FILE *stream, uint8_t *scratch, size_t size, int *err, bool at_record_start);

// Writes size bytes. TRUE when all were written; FALSE with *err = the
// stream's errno, or KVN_ERR_WRITE_INCOMPLETE for a short write without one.
int kvn_write_exact(FILE *stream, const void *src, size_t size, int *err);

// Reads exactly size bytes. Returns 1 when all were read; otherwise 0 with
// *err = the stream's errno, or KVN_ERR_TRUNCATED after a short read (or 0
// when nothing at all was read and at_record_start is set: a clean end).
int kvn_read_exact(FILE *stream, void *dest, size_t size, int *err, bool at_record_start);

// The probes kvn_reader_open tries, in order, ending with a null entry.
extern const kvn_probe_fn kvn_probe_order[];

// Each format's hooks. A format's probe joins kvn_probe_order in core.cpp,
// and its can-write check, writer-open hook and, for the text formats, its
// re-read join its row of kvn_file_types there.
int kvn_libpcap_probe(kvn_reader *reader, int *err);
int kvn_libpcap_can_write(int file_type, int encapsulation);
int kvn_libpcap_writer_open(kvn_writer *writer, int *err);

int kvn_lanalyzer_probe(kvn_reader *reader, int *err);

int kvn_ngsniffer_probe(kvn_reader *reader, int *err);
int kvn_ngsniffer_can_write(int file_type, int encapsulation);
int kvn_ngsniffer_writer_open(kvn_writer *writer, int *err);

int kvn_snoop_probe(kvn_reader *reader, int *err);
int kvn_snoop_can_write(int file_type, int encapsulation);
int kvn_snoop_writer_open(kvn_writer *writer, int *err);

int kvn_iptrace_probe(kvn_reader *reader, int *err);

int kvn_netmon_probe(kvn_reader *reader, int *err);
int kvn_netmon_can_write(int file_type, int encapsulation);
int kvn_netmon_writer_open(kvn_writer *writer, int *err);

int kvn_netxray_probe(kvn_reader *reader, int *err);
int kvn_netxray_can_write(int file_type, int encapsulation);
int kvn_netxray_writer_open(kvn_writer *writer, int *err);

int kvn_radcom_probe(kvn_reader *reader, int *err);
int kvn_nettl_probe(kvn_reader *reader, int *err);

int kvn_ascend_probe(kvn_reader *reader, int *err);
// The two text formats' re-reads (kvn_reread_fn): seek to data_offset - 1.
int kvn_ascend_reread(FILE *stream, int64_t data_offset, uint8_t *dest, int length, int *err);

int kvn_toshiba_probe(kvn_reader *reader, int *err);
int kvn_toshiba_reread(FILE *stream, int64_t data_offset, uint8_t *dest, int length, int *err);

int kvn_i4b_probe(kvn_reader *reader, int *err);
