// Kelvane: the capture-file library's whole public interface.
#pragma once

#include <cstdint>
#include <cstdio>

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Encapsulations (link type of a record).
enum {
    KVN_ENCAP_PER_PACKET = -1,
    KVN_ENCAP_UNKNOWN = 0,
    KVN_ENCAP_ETHER = 1,
    KVN_ENCAP_TR = 2,
    KVN_ENCAP_SLIP = 3,
    KVN_ENCAP_PPP = 4,
    KVN_ENCAP_FDDI = 5,
    KVN_ENCAP_FDDI_SWAPPED = 6,
    KVN_ENCAP_RAWIP = 7,
    KVN_ENCAP_ARCNET = 8,
    KVN_ENCAP_ATM_RFC1483 = 9,
    KVN_ENCAP_LINUX_ATM_CLIP = 10,
    KVN_ENCAP_LAPB = 11,
    KVN_ENCAP_ATM_SNIFFER = 12,
    KVN_ENCAP_NULL = 13,
    KVN_ENCAP_ASCEND = 14,
    KVN_ENCAP_LAPD = 15,
    KVN_ENCAP_V120 = 16,
};
#define KVN_NUM_ENCAP_TYPES 17

// File types, in the order of the file-type table.
enum {
    KVN_FILE_UNKNOWN = 0,
    KVN_FILE_KELVANE = 1,
    KVN_FILE_LIBPCAP = 2,
    KVN_FILE_MODLIBPCAP = 3,
    KVN_FILE_RH6_1LIBPCAP = 4,
    KVN_FILE_LANALYZER = 5,
    KVN_FILE_NGSNIFFER = 6,
    KVN_FILE_SNOOP = 7,
    KVN_FILE_IPTRACE_1_0 = 8,
    KVN_FILE_IPTRACE_2_0 = 9,
    KVN_FILE_NETMON1 = 10,
    KVN_FILE_NETMON2 = 11,
    KVN_FILE_NETXRAY = 12,
    KVN_FILE_NGWSNIFFER_1_1 = 13,
    KVN_FILE_NGWSNIFFER_2_001 = 14,
    KVN_FILE_RADCOM = 15,
    KVN_FILE_ASCEND = 16,
    KVN_FILE_NETTL = 17,
    KVN_FILE_TOSHIBA = 18,
    KVN_FILE_I4B = 19,
};
#define KVN_NUM_FILE_TYPES 20

// Error codes; a code >= 0 is an errno value.
enum {
    KVN_ERR_NOT_PLAIN_FILE = -1,
    KVN_ERR_UNKNOWN_FORMAT = -2,
    KVN_ERR_UNSUPPORTED_DATA = -3,
    KVN_ERR_OPEN_FAILED = -4,
    KVN_ERR_CANT_SAVE_FORMAT = -5,
    KVN_ERR_NETWORK_TYPE = -6,
    KVN_ERR_PER_PACKET_ENCAP = -7,
    KVN_ERR_CLOSE_FAILED = -8,
    KVN_ERR_READ_FAILED = -9,
    KVN_ERR_TRUNCATED = -10,
    KVN_ERR_INVALID_RECORD = -11,
    KVN_ERR_WRITE_INCOMPLETE = -12,
};

// The largest record any reader hands on.
#define KVN_MAX_PACKET_SIZE 65535

// Per-record link information. The LAPB direction byte and the ISDN
// direction word overlap in the first four bytes: read and write those two
// only through the accessors below, never by punning the union.
struct kvn_lapb_pseudo {
    uint8_t flags;  // 0x80: sent by the DCE, or by the network side of an ISDN link
};

struct kvn_atm_pseudo {
    uint8_t traffic;  // AAL code in the low four bits, traffic type in the high four
    uint8_t subtype;
    uint16_t vpi;
    uint16_t vci;
    uint16_t channel;  // 0 DCE to DTE, 1 DTE to DCE
    uint16_t cells;
    uint16_t aal5_uu;
    uint16_t aal5_length;
    uint32_t aal5_checksum;
};

struct kvn_ascend_pseudo {
    uint16_t type;  // 1 PPP transmit, 2 PPP receive, 3 Ethernet
    char user[64];
    uint32_t session;
    char called_number[64];
    uint32_t chunk;
    uint32_t task;
};

union kvn_pseudo_header {
    kvn_lapb_pseudo lapb;
    kvn_atm_pseudo atm;
    kvn_ascend_pseudo ascend;
    unsigned char bytes[144];
};

uint8_t kvn_pseudo_lapb_flags(const kvn_pseudo_header *ph);
void kvn_pseudo_set_lapb_flags(kvn_pseudo_header *ph, uint8_t flags);
uint32_t kvn_pseudo_isdn_from_network(const kvn_pseudo_header *ph);
void kvn_pseudo_set_isdn_from_network(kvn_pseudo_header *ph, uint32_t from_network);

struct kvn_packet_header {
    int32_t seconds;
    int32_t microseconds;
    uint32_t captured_length;
    uint32_t wire_length;
    int encapsulation;
    kvn_pseudo_header pseudo_header;
};

struct kvn_reader;
struct kvn_writer;

// Callback of kvn_reader_for_each; both pointers are valid until the next read.
typedef void (*kvn_for_each_fn)(void *user_data, const kvn_packet_header *header, int64_t data_offset,
                                const uint8_t *data);

// Reading.
kvn_reader *kvn_reader_open(const char *file_name, int *err);
FILE *kvn_reader_stream(const kvn_reader *reader);
int kvn_reader_descriptor(const kvn_reader *reader);
int kvn_reader_file_type(const kvn_reader *reader);
int kvn_reader_snapshot_length(const kvn_reader *reader);
int kvn_reader_encapsulation(const kvn_reader *reader);
int kvn_reader_for_each(kvn_reader *reader, int count, kvn_for_each_fn callback, void *user_data, int *err);
int64_t kvn_reader_next(kvn_reader *reader, int *err);
const kvn_packet_header *kvn_reader_header(const kvn_reader *reader);
const uint8_t *kvn_reader_data(const kvn_reader *reader);
void kvn_reader_close(kvn_reader *reader);

// Re-reads the data of one record at a data offset an earlier read returned.
// TRUE when exactly length bytes were read; FALSE with *err set otherwise.
int kvn_reread_record(int file_type, FILE *stream, int64_t data_offset, uint8_t *dest, int length, int *err);
int kvn_reread_plain(FILE *stream, int64_t data_offset, uint8_t *dest, int length, int *err);

// Re-reads through a window of the file: records re-read in file order cost a copy each instead of
// a seek and a read. The window reads with pread on the stream's descriptor, so it never moves the
// stream; a format whose records are not plain bytes at their data offset is re-read by
// kvn_reread_record. Same result and error codes as kvn_reread_record.
struct kvn_reread_window;
kvn_reread_window *kvn_reread_window_new(void);
void kvn_reread_window_free(kvn_reread_window *window);
// Forgets what the window holds: its file was closed, or another may have its descriptor now.
void kvn_reread_window_clear(kvn_reread_window *window);
int kvn_reread_through(kvn_reread_window *window, int file_type, FILE *stream, int64_t data_offset, uint8_t *dest,
                       int length, int *err);

// Names and texts.
const char *kvn_error_text(int code);
const char *kvn_file_type_name(int file_type);
const char *kvn_file_type_short_name(int file_type);
int kvn_file_type_from_short_name(const char *name);
const char *kvn_encapsulation_name(int encapsulation);
const char *kvn_encapsulation_short_name(int encapsulation);
int kvn_encapsulation_from_short_name(const char *name);
int kvn_encapsulation_from_link_type(int link_type);

// Writing.
int kvn_can_write_file_type(int file_type);
int kvn_can_write_encapsulation(int file_type, int encapsulation);
kvn_writer *kvn_writer_open(const char *file_name, int file_type, int encapsulation, int snapshot_length, int *err);
kvn_writer *kvn_writer_open_fd(int descriptor, int file_type, int encapsulation, int snapshot_length, int *err);
// The same for a writer of many records a second: a thread of its own writes the file, so that the
// caller seldom waits for the disk. A failed write shows at a later write, and at the latest at
// kvn_writer_flush or the close, so the caller flushes as often as a failure must show.
kvn_writer *kvn_writer_open_fd_background(int descriptor, int file_type, int encapsulation, int snapshot_length,
                                          int *err);
FILE *kvn_writer_stream(const kvn_writer *writer);
// Puts everything written so far into the file (waiting for the writer's thread): TRUE, or FALSE
// with *err the errno of the failed write (KVN_ERR_WRITE_INCOMPLETE when there is none).
int kvn_writer_flush(kvn_writer *writer, int *err);
int kvn_write_record(kvn_writer *writer, const kvn_packet_header *header, const uint8_t *data, int *err);
int kvn_writer_close(kvn_writer *writer, int *err);

// The stream's errno when its error indicator is set, else 0.
int kvn_stream_error(FILE *stream);
