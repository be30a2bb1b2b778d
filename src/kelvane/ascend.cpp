// Reader of Lucent/Ascend access server traces: finds the records in the debug text and parses each one.
#include "ascend-parser.h"
#include "record-read.h"

namespace {

// How far the probe looks for a first record; a file with none that early is not a trace.
constexpr int64_t PROBE_SEARCH_LIMIT = 100000;
constexpr int64_t NO_SEARCH_LIMIT = -1;

struct ascend_state {
    int64_t adjustment;  // added to every record's seconds: the first record starts at 0
    bool adjusted;
    // Where the next search starts: the record the probe found, then the end
    // of the text the last record took. Markers inside a record's own text
    // are not records, and text overlapping records cannot be parsed again
    // and again.
    int64_t resume_at;
};

// Data offset of the next record (its first character's position plus 1),
// leaving the stream at that character; 0 when the text ends, or the limit
// is reached, first; -1 on an input error. A dial-out record starts at the
// "Date:" before its "WD_DIALOUT_DISP:".
int64_t kvn_ascend_find_record(FILE *stream, int64_t limit, int *err)
{
    int64_t start;
    if (!kvn_tell(stream, &start, err))
        return -1;
    kvn_running_match xmit{"XMIT-", 5}, recv{"RECV-", 5}, date{"Date:", 5}, dialout{"WD_DIALOUT_DISP:", 16};
    int64_t date_at = -1;
    int64_t position = start;  // of the next character
    while (limit < 0 || position - start < limit) {
        const int c = getc(stream);
        if (c == EOF)
            break;
        position++;
        int64_t record = -1;
        // Every match sees every character, as they run side by side.
        const bool is_xmit = xmit.feed(c), is_recv = recv.feed(c), is_date = date.feed(c), is_dialout = dialout.feed(c);
        if (is_xmit || is_recv)
            record = position - 5;
        else if (is_date)
            date_at = position - 5;
        else if (is_dialout && date_at >= 0)
            record = date_at;
        if (record >= 0)
            return kvn_seek(stream, record, SEEK_SET, err) ? record + 1 : -1;
    }
    if (ferror(stream)) {
        *err = kvn_stream_error(stream);
        return -1;
    }
    return 0;
}

int64_t kvn_ascend_read(kvn_reader *reader, int *err)
{
    auto *state = static_cast<ascend_state *>(reader->priv);
    if (!kvn_seek(reader->stream, state->resume_at, SEEK_SET, err))
        return -1;
    // No limit here: a long stretch of other text between records is no end of the file.
    const int64_t offset = kvn_ascend_find_record(reader->stream, NO_SEARCH_LIMIT, err);
    if (offset <= 0)
        return offset;

    uint8_t data[KVN_ASCEND_MAX_PKT_LEN];
    kvn_packet_header parsed = {};
    kvn_packet_header *ph = &reader->current_header;
    int64_t consumed = 0;
    if (!kvn_ascend_parse_record(reader->stream, data, &ph->pseudo_header, &parsed, -1, &consumed, err))
        return -1;
    state->resume_at = offset - 1 + consumed;
    buffer_append(&reader->frame_buffer, data, parsed.captured_length);

    if (!state->adjusted) {
        state->adjustment = -static_cast<int64_t>(parsed.seconds);
        state->adjusted = true;
    }
    // Both are in 0..INT32_MAX, so the difference fits.
    ph->seconds = static_cast<int32_t>(parsed.seconds + state->adjustment);
    ph->microseconds = parsed.microseconds;
    ph->captured_length = parsed.captured_length;
    ph->wire_length = parsed.wire_length;
    ph->encapsulation = KVN_ENCAP_ASCEND;
    reader->data_offset = offset;
    return offset;
}

}  // namespace

int kvn_ascend_probe(kvn_reader *reader, int *err)
{
    if (!kvn_seek(reader->stream, 0, SEEK_SET, err))
        return -1;
    const int64_t offset = kvn_ascend_find_record(reader->stream, PROBE_SEARCH_LIMIT, err);
    if (offset <= 0)
        return offset < 0 ? -1 : 0;
    reader->data_offset = offset;
    reader->file_type = KVN_FILE_ASCEND;
    reader->encapsulation = KVN_ENCAP_ASCEND;
    reader->snapshot_length = KVN_ASCEND_MAX_PKT_LEN;
    reader->read = kvn_ascend_read;
    reader->close = kvn_close_priv;
    auto *state = g_new0(ascend_state, 1);
    state->resume_at = offset - 1;
    reader->priv = state;
    return 1;
}

int kvn_ascend_reread(FILE *stream, int64_t data_offset, uint8_t *dest, int length, int *err)
{
    if (data_offset < 1 || length < 0 || length > KVN_ASCEND_MAX_PKT_LEN) {
        *err = KVN_ERR_INVALID_RECORD;
        return FALSE;
    }
    std::clearerr(stream);
    if (!kvn_seek(stream, data_offset - 1, SEEK_SET, err))
        return FALSE;
    return kvn_ascend_parse_record(stream, dest, nullptr, nullptr, length, nullptr, err);
}
