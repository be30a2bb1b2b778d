// The Lucent/Ascend record parser: scanner states, token kinds and the one entry the trace reader calls.
#pragma once

#include <cstdint>
#include <cstdio>

#include "kelvane.h"

// No record yields more data bytes than this.
constexpr int KVN_ASCEND_MAX_PKT_LEN = 128;
// No token of a record may be longer; a longer one makes the record invalid.
constexpr size_t KVN_ASCEND_MAX_TOKEN = 1024;

// Token kinds; 0 is the end of the input.
enum {
    TOK_STRING = 257,
    TOK_KEYWORD,
    TOK_DUMP_OFFSET,
    TOK_DIRECTION,  // 1 "XMIT-", 2 "RECV-"
    TOK_DECNUM,
    TOK_HEXNUM,
    TOK_BYTE,
};

enum kvn_ascend_scanner_state {
    ASC_START,
    ASC_TASK,
    ASC_SECONDS,
    ASC_FRACTION,
    ASC_LENGTH,
    ASC_DUMP_OFFSET,
    ASC_DUMP_BYTES,
    ASC_USER,
    ASC_SESSION,
    ASC_DATE_1,
    ASC_DATE_2,
    ASC_DATE_YEAR,
    ASC_TIME_KEYWORD,
    ASC_TIME_1,
    ASC_TIME_2,
    ASC_TIME_3,
    ASC_CAUSE,
    ASC_CALLED_NUMBER,
    ASC_CHUNK_KEYWORD,
    ASC_CHUNK,
    ASC_TYPE,
};

// Parses the record that starts at the stream's position. length_asked < 0
// reads the record as it is (up to KVN_ASCEND_MAX_PKT_LEN bytes into dest);
// length_asked >= 0 is a re-read of exactly that many bytes, and dest needs
// room for no more. pseudo, header and consumed may be null; consumed gets
// the number of characters the record took. TRUE only when every
// captured byte of the record was read; otherwise FALSE with *err set
// (KVN_ERR_INVALID_RECORD, KVN_ERR_TRUNCATED for a record the file cuts
// short, or the stream's error number).
int kvn_ascend_parse_record(FILE *stream, uint8_t *dest, kvn_pseudo_header *pseudo, kvn_packet_header *header,
                            int length_asked, int64_t *consumed, int *err);
