// The handles and hooks shared by the reader/writer core and the formats.
#pragma once

#include "kelvane.h"
#include "buffer.h"

typedef int (*kvn_probe_fn)(kvn_reader *reader, int *err);       // 1 mine, 0 not mine, -1 mine but unusable
typedef int64_t (*kvn_read_fn)(kvn_reader *reader, int *err);    // data offset (> 0), 0 at end, -1 on error
typedef void (*kvn_close_fn)(kvn_reader *reader);
typedef int (*kvn_can_write_fn)(int file_type, int encapsulation); // 0 or a KVN_ERR_* code
typedef int (*kvn_writer_open_fn)(kvn_writer *writer, int *err);
typedef int (*kvn_write_fn)(kvn_writer *writer, const kvn_packet_header *header, const uint8_t *data, int *err);
typedef int (*kvn_writer_close_fn)(kvn_writer *writer, int *err);

struct kvn_reader {
    FILE *stream;
    int descriptor;
    int file_type;
    int snapshot_length;
    buffer frame_buffer;
    kvn_packet_header current_header;
    int64_t data_offset;
    void *priv;
    kvn_read_fn read;
    kvn_close_fn close;
    int encapsulation;
};

struct kvn_writer {
    FILE *stream;
    int file_type;
    int snapshot_length;
    int encapsulation;
    void *priv;
    kvn_write_fn write;
    kvn_writer_close_fn close;
};

// Reads exactly size bytes. Returns 1 when all were read; otherwise 0 with
// *err = the stream's errno, or KVN_ERR_TRUNCATED after a short read (or 0
// when nothing at all was read and at_record_start is set: a clean end).
int kvn_read_exact(FILE *stream, void *dest, size_t size, int *err, bool at_record_start);

// Each format's hooks. A format's probe joins kvn_probe_order in core.cpp, and
// its can-write check and writer-open hook join the file-type table there.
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
int kvn_ascend_reread(FILE *stream, int64_t data_offset, uint8_t *dest, int length, int *err);

int kvn_toshiba_probe(kvn_reader *reader, int *err);
int kvn_toshiba_reread(FILE *stream, int64_t data_offset, uint8_t *dest, int length, int *err);

int kvn_i4b_probe(kvn_reader *reader, int *err);
