// Reader of the Toshiba Compact ISDN Router's snoop traces: text records, each a header and a hex dump.
#include "record-read.h"

namespace {

constexpr size_t LINE_LIMIT = 240;  // longer lines are read in pieces
constexpr int BANNER_LINES = 200;
constexpr char BANNER[] = "T O S H I B A";
constexpr size_t BANNER_SIZE = sizeof BANNER - 1;
constexpr char RECORD_MARK[] = "[No.";
constexpr size_t RECORD_MARK_SIZE = sizeof RECORD_MARK - 1;
constexpr char RULER[] = "OFFSET 0001-0203";
constexpr size_t RULER_SIZE = sizeof RULER - 1;
constexpr size_t LEN_COLUMN = 64;
constexpr int MAX_PACKET_LEN = 16384;
constexpr int BYTES_PER_LINE = 16;
constexpr size_t DUMP_FIRST_COLUMN = 7;
constexpr size_t DUMP_GROUP_STRIDE = 5;
constexpr size_t DUMP_LAST_COLUMN = 45;
constexpr size_t WORD_LIMIT = 9;

// One line piece as the router's own reader saw it.
struct text_line {
    char text[LINE_LIMIT + 1];
    size_t size;
};

// Reads up to LINE_LIMIT characters, stopping after a newline. FALSE when
// nothing was left to read.
bool read_line(FILE *stream, text_line *line)
{
    line->size = 0;
    int c;
    while (line->size < LINE_LIMIT && (c = getc(stream)) != EOF) {
        line->text[line->size++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    line->text[line->size] = '\0';
    return line->size > 0;
}

// The code for a file that ended (or failed) where more text was needed.
int end_of_text_error(FILE *stream)
{
    return ferror(stream) ? kvn_stream_error(stream) : KVN_ERR_TRUNCATED;
}

bool kvn_toshiba_find_banner(kvn_reader *reader, int *err)
{
    text_line line;
    for (int i = 0; i < BANNER_LINES && read_line(reader->stream, &line); i++) {
        if (line.size < BANNER_SIZE)
            continue;
        kvn_running_match banner{BANNER, BANNER_SIZE};
        for (size_t k = 0; k < line.size; k++)
            if (banner.feed(static_cast<unsigned char>(line.text[k])))
                return true;
    }
    if (ferror(reader->stream))
        *err = end_of_text_error(reader->stream);
    return false;
}

// Data offset (the position just after the next "[No." plus 1), 0 when the
// text ends without one, -1 on an input error.
int64_t kvn_toshiba_find_record(FILE *stream, int *err)
{
    int64_t position;
    if (!kvn_tell(stream, &position, err))
        return -1;
    kvn_running_match mark{RECORD_MARK, RECORD_MARK_SIZE};
    int c;
    while ((c = getc(stream)) != EOF) {
        position++;
        if (mark.feed(c))
            return position + 1;
    }
    if (ferror(stream)) {
        *err = end_of_text_error(stream);
        return -1;
    }
    return 0;
}

// A cursor over a line that converts the way the header's scan form does,
// but refuses numbers that do not fit instead of wrapping.
struct line_scan {
    const char *p;
    const char *end;

    void skip_blanks()
    {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f'))
            p++;
    }
    bool literal(char c)
    {
        if (p < end && *p == c) {
            p++;
            return true;
        }
        return false;
    }
    bool decimal(int64_t *value)
    {
        skip_blanks();
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        if (p >= end || *p < '0' || *p > '9')
            return false;
        int64_t v = 0;
        while (p < end && *p >= '0' && *p <= '9') {
            v = v * 10 + (*p++ - '0');
            if (v > INT32_MAX)
                return false;
        }
        *value = negative ? -v : v;
        return true;
    }
    bool word(char *out)
    {
        skip_blanks();
        size_t n = 0;
        while (p < end && n < WORD_LIMIT &&
               !(*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f'))
            out[n++] = *p++;
        out[n] = '\0';
        return n > 0;
    }
};

struct record_header {
    int64_t hours, minutes, seconds, hundredths;
    char channel[WORD_LIMIT + 1];
    char direction[WORD_LIMIT + 1];
};

// "%d] %d:%d:%d.%d %9s %9s" after the "[No." mark; all seven items are needed.
bool scan_header_line(const text_line &line, record_header *h)
{
    line_scan s{line.text, line.text + line.size};
    int64_t number;
    if (!s.decimal(&number) || !s.literal(']'))
        return false;
    s.skip_blanks();
    return s.decimal(&h->hours) && s.literal(':') && s.decimal(&h->minutes) && s.literal(':') &&
           s.decimal(&h->seconds) && s.literal('.') && s.decimal(&h->hundredths) && s.word(h->channel) &&
           s.word(h->direction);
}

// The record's length from the ruler line's "LEN=%d", or -1.
int64_t scan_ruler_length(const text_line &line)
{
    if (line.size <= LEN_COLUMN)
        return -1;
    line_scan s{line.text + LEN_COLUMN, line.text + line.size};
    int64_t length;
    if (!s.literal('L') || !s.literal('E') || !s.literal('N') || !s.literal('=') || !s.decimal(&length))
        return -1;
    return length;
}

// Parses the header line and the lines up to the ruler; returns the record's
// length or -1 (*err set). With a packet header, fills it.
int kvn_toshiba_parse_header(kvn_packet_header *ph, FILE *stream, int *err)
{
    text_line line;
    if (!read_line(stream, &line)) {
        *err = end_of_text_error(stream);
        return -1;
    }
    record_header h;
    if (!scan_header_line(line, &h)) {
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }
    // A time of day: negative fields, or hundredths past 99, make no time stamp.
    if (h.hours < 0 || h.minutes < 0 || h.seconds < 0 || h.hundredths < 0 || h.hundredths > 99) {
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }
    const int64_t seconds = h.hours * 3600 + h.minutes * 60 + h.seconds;
    if (seconds > INT32_MAX) {
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }

    do {
        if (!read_line(stream, &line)) {
            *err = end_of_text_error(stream);
            return -1;
        }
    } while (line.size < RULER_SIZE || std::memcmp(line.text, RULER, RULER_SIZE) != 0);
    const int64_t length = scan_ruler_length(line);
    // The dump must fit the room a record is given.
    if (length < 0 || length > MAX_PACKET_LEN) {
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }

    if (ph) {
        ph->seconds = static_cast<int32_t>(seconds);
        ph->microseconds = static_cast<int32_t>(h.hundredths * 10000);
        ph->captured_length = static_cast<uint32_t>(length);
        ph->wire_length = static_cast<uint32_t>(length);
        switch (h.channel[0]) {
        case 'B':
            ph->encapsulation = KVN_ENCAP_PPP;
            break;
        case 'D':
            ph->encapsulation = KVN_ENCAP_LAPD;
            kvn_pseudo_set_isdn_from_network(&ph->pseudo_header, h.direction[0] == 'R' ? 1 : 0);
            break;
        default:
            ph->encapsulation = KVN_ENCAP_ETHER;
            break;
        }
    }
    return static_cast<int>(length);
}

// One dump line into 16 bytes. Columns past the line's end, blanks and the
// line end itself read as the digit 0, so a short last line pads with zeros.
bool kvn_toshiba_parse_dump_line(const text_line &line, uint8_t bytes[BYTES_PER_LINE], int offset)
{
    size_t col = 0;
    while (col < 4 && col < line.size && line.text[col] == ' ')
        col++;
    int line_offset = 0;
    size_t digits = 0;
    for (; col < 4 && col < line.size && kvn_hex_digit(line.text[col]) >= 0; col++, digits++)
        line_offset = line_offset * 16 + kvn_hex_digit(line.text[col]);
    if (digits == 0 || line_offset != offset)
        return false;

    auto digit_at = [&line](size_t c) {
        if (c >= line.size)
            return 0;
        const char ch = line.text[c];
        if (ch == ' ' || ch == '\n' || ch == '\r')
            return 0;
        return kvn_hex_digit(ch);
    };
    for (int i = 0; i < BYTES_PER_LINE; i++) {
        const size_t c = DUMP_FIRST_COLUMN + (i / 2) * DUMP_GROUP_STRIDE + (i % 2) * 2;
        static_assert(DUMP_FIRST_COLUMN + 7 * DUMP_GROUP_STRIDE + 3 == DUMP_LAST_COLUMN);
        const int high = digit_at(c), low = digit_at(c + 1);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

// Parses the dump lines of a record of length bytes and hands exactly those
// bytes, line by line, to put(bytes, count): whole lines never reach the
// caller's buffer past the record's end.
template <typename Put>
bool kvn_toshiba_parse_dump(FILE *stream, int length, Put put, int *err)
{
    for (int offset = 0; offset < length; offset += BYTES_PER_LINE) {
        text_line line;
        if (!read_line(stream, &line)) {
            *err = end_of_text_error(stream);
            return false;
        }
        uint8_t bytes[BYTES_PER_LINE];
        if (!kvn_toshiba_parse_dump_line(line, bytes, offset)) {
            *err = KVN_ERR_INVALID_RECORD;
            return false;
        }
        const int count = length - offset < BYTES_PER_LINE ? length - offset : BYTES_PER_LINE;
        put(bytes, static_cast<size_t>(count));
    }
    return true;
}

int64_t kvn_toshiba_read(kvn_reader *reader, int *err)
{
    const int64_t offset = kvn_toshiba_find_record(reader->stream, err);
    if (offset <= 0)
        return offset;
    const int length = kvn_toshiba_parse_header(&reader->current_header, reader->stream, err);
    if (length < 0)
        return -1;
    buffer *frame = &reader->frame_buffer;
    buffer_assure_space(frame, static_cast<uint32_t>(length));
    auto append = [frame](const uint8_t *bytes, size_t count) {
        buffer_append(frame, bytes, static_cast<uint32_t>(count));
    };
    if (!kvn_toshiba_parse_dump(reader->stream, length, append, err))
        return -1;
    reader->data_offset = offset;
    return offset;
}

}  // namespace

int kvn_toshiba_probe(kvn_reader *reader, int *err)
{
    if (!kvn_seek(reader->stream, 0, SEEK_SET, err))
        return -1;
    *err = 0;
    if (!kvn_toshiba_find_banner(reader, err))
        return *err != 0 ? -1 : 0;
    reader->data_offset = 0;
    reader->file_type = KVN_FILE_TOSHIBA;
    reader->read = kvn_toshiba_read;
    reader->encapsulation = KVN_ENCAP_PER_PACKET;
    reader->snapshot_length = MAX_PACKET_LEN;
    return 1;
}

namespace {

// The record at the stream's position, after the seek: its header must give the length asked for.
int kvn_toshiba_reread_record(FILE *stream, uint8_t *dest, int length, int *err)
{
    const int record_length = kvn_toshiba_parse_header(nullptr, stream, err);
    if (record_length < 0)
        return FALSE;
    if (record_length != length) {
        *err = KVN_ERR_INVALID_RECORD;
        return FALSE;
    }
    size_t placed = 0;
    auto copy = [dest, &placed](const uint8_t *bytes, size_t count) {
        std::memcpy(dest + placed, bytes, count);
        placed += count;
    };
    return kvn_toshiba_parse_dump(stream, length, copy, err) ? TRUE : FALSE;
}

}  // namespace

int kvn_toshiba_reread(FILE *stream, int64_t data_offset, uint8_t *dest, int length, int *err)
{
    if (data_offset < 1 || length < 0) {
        *err = KVN_ERR_INVALID_RECORD;
        return FALSE;
    }
    std::clearerr(stream);
    if (!kvn_seek(stream, data_offset - 1, SEEK_SET, err))
        return FALSE;
    return kvn_toshiba_reread_record(stream, dest, length, err);
}
