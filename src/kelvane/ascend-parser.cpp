// The Lucent/Ascend record parser: a longest-match scanner over the record's text and its two-header grammar.
#include "ascend-parser.h"

#include <cerrno>
#include <cstring>
#include <iterator>

#include "record-read.h"

namespace {

// Look-ahead window; a token never needs more than KVN_ASCEND_MAX_TOKEN + 1.
constexpr size_t WINDOW = 4096;
static_assert(KVN_ASCEND_MAX_TOKEN + 1 < WINDOW);

constexpr size_t NAME_SIZE = 64;  // user and called number, NUL included
constexpr int DUMP_LINES = 8;
constexpr int DUMP_LINE_BYTES = 16;

// Internal: the scanner could not go on (an over-long token or an input error).
constexpr int TOK_ERROR = -1;

struct ascend_input {
    FILE *stream;
    char buf[WINDOW];
    size_t pos = 0;
    size_t len = 0;
    bool at_end = false;
    int64_t consumed = 0;  // characters taken since the record's start

    void fill(size_t need)
    {
        if (len - pos >= need || at_end)
            return;
        if (pos > 0) {
            std::memmove(buf, buf + pos, len - pos);
            len -= pos;
            pos = 0;
        }
        while (len < need && !at_end) {
            const size_t got = std::fread(buf + len, 1, WINDOW - len, stream);
            len += got;
            if (got == 0)
                at_end = true;
        }
    }
    int peek(size_t i)
    {
        fill(i + 1);
        return pos + i < len ? static_cast<unsigned char>(buf[pos + i]) : EOF;
    }
    void consume(size_t n)
    {
        pos += n;
        consumed += static_cast<int64_t>(n);
    }
};

bool is_dec(int c)
{
    return c >= '0' && c <= '9';
}
bool is_hex(int c)
{
    return kvn_hex_digit(c) >= 0;
}
bool is_blank_or_eol(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

enum scan_action {
    ACT_NONE,
    ACT_XMIT,
    ACT_RECV,
    ACT_USER,
    ACT_DECIMAL,
    ACT_HEX,
    ACT_FRACTION,
    ACT_BYTE,
    ACT_CALLED_NUMBER,
};

struct rule_match {
    size_t len = 0;
    int token = 0;  // 0: the text is discarded
    int next_state = 0;
    scan_action action = ACT_NONE;
};

struct ascend_scanner {
    ascend_input in;
    int state = ASC_START;
    uint64_t value = 0;
    bool overflow = false;  // the last number does not fit 32 bits
    int error = 0;
    char user[NAME_SIZE] = {};
    char called_number[NAME_SIZE] = {};

    bool starts_with(const char *text)
    {
        for (size_t i = 0; text[i] != '\0'; i++)
            if (in.peek(i) != static_cast<unsigned char>(text[i]))
                return false;
        return true;
    }
    // Length of the run of characters pred accepts, counted to one past the token limit.
    template <typename Pred>
    size_t run(Pred pred, size_t from = 0)
    {
        size_t n = 0;
        while (n <= KVN_ASCEND_MAX_TOKEN && pred(in.peek(from + n)))
            n++;
        return n;
    }
    size_t exact_digits(size_t count) { return run(is_dec) >= count ? count : 0; }
    void offer(rule_match *best, rule_match candidate)
    {
        if (candidate.len > best->len)
            *best = candidate;
    }

    // "[", four hexadecimal digits, "]:".
    size_t dump_offset_length()
    {
        if (in.peek(0) != '[')
            return 0;
        for (size_t i = 1; i <= 4; i++)
            if (!is_hex(in.peek(i)))
                return 0;
        return in.peek(5) == ']' && in.peek(6) == ':' ? 7 : 0;
    }
    size_t literal_length(const char *text) { return starts_with(text) ? std::strlen(text) : 0; }

    rule_match state_rule();
    void apply(const rule_match &m);
};

rule_match ascend_scanner::state_rule()
{
    rule_match best;
    switch (state) {
    case ASC_START:
    case ASC_DUMP_BYTES:
        offer(&best, {literal_length("XMIT-"), TOK_DIRECTION, ASC_USER, ACT_XMIT});
        offer(&best, {literal_length("RECV-"), TOK_DIRECTION, ASC_USER, ACT_RECV});
        offer(&best, {literal_length("Date:"), TOK_KEYWORD, ASC_DATE_1, ACT_NONE});
        if (state == ASC_DUMP_BYTES) {
            offer(&best, {run(is_hex) >= 2 ? 2u : 0u, TOK_BYTE, ASC_DUMP_BYTES, ACT_BYTE});
            offer(&best, {dump_offset_length(), TOK_DUMP_OFFSET, ASC_DUMP_BYTES, ACT_NONE});
        }
        break;
    case ASC_USER:
        offer(&best, {run([](int c) { return c != EOF && c != ':'; }), TOK_STRING, ASC_SESSION, ACT_USER});
        break;
    case ASC_SESSION:
        offer(&best, {run(is_dec), TOK_DECNUM, ASC_TASK, ACT_DECIMAL});
        break;
    case ASC_TASK:
        offer(&best, {run(is_hex), TOK_HEXNUM, ASC_SECONDS, ACT_HEX});
        break;
    case ASC_SECONDS:
        offer(&best, {run(is_dec), TOK_DECNUM, ASC_FRACTION, ACT_DECIMAL});
        break;
    case ASC_FRACTION:
        offer(&best, {run(is_dec), TOK_DECNUM, ASC_LENGTH, ACT_FRACTION});
        break;
    case ASC_LENGTH:
        offer(&best, {run(is_dec), TOK_DECNUM, ASC_DUMP_OFFSET, ACT_DECIMAL});
        break;
    case ASC_DUMP_OFFSET:
        offer(&best, {dump_offset_length(), TOK_DUMP_OFFSET, ASC_DUMP_BYTES, ACT_NONE});
        break;
    case ASC_DATE_1:
        offer(&best, {exact_digits(2), TOK_DECNUM, ASC_DATE_2, ACT_DECIMAL});
        break;
    case ASC_DATE_2:
        offer(&best, {exact_digits(2), TOK_DECNUM, ASC_DATE_YEAR, ACT_DECIMAL});
        break;
    case ASC_DATE_YEAR:
        offer(&best, {exact_digits(4), TOK_DECNUM, ASC_TIME_KEYWORD, ACT_DECIMAL});
        break;
    case ASC_TIME_KEYWORD:
        offer(&best, {literal_length("Time:"), TOK_KEYWORD, ASC_TIME_1, ACT_NONE});
        break;
    case ASC_TIME_1:
        offer(&best, {exact_digits(2), TOK_DECNUM, ASC_TIME_2, ACT_DECIMAL});
        break;
    case ASC_TIME_2:
        offer(&best, {exact_digits(2), TOK_DECNUM, ASC_TIME_3, ACT_DECIMAL});
        break;
    case ASC_TIME_3:
        offer(&best, {exact_digits(2), TOK_DECNUM, ASC_CAUSE, ACT_DECIMAL});
        break;
    case ASC_CAUSE:
        offer(&best, {literal_length("Cause an attempt to place call to "), TOK_KEYWORD, ASC_CALLED_NUMBER, ACT_NONE});
        break;
    case ASC_CALLED_NUMBER:
        offer(&best,
              {run([](int c) { return c != EOF && !is_blank_or_eol(c); }),
               TOK_STRING,
               ASC_CHUNK_KEYWORD,
               ACT_CALLED_NUMBER});
        break;
    case ASC_CHUNK_KEYWORD:
        offer(&best, {literal_length("WD_DIALOUT_DISP: chunk"), TOK_KEYWORD, ASC_CHUNK, ACT_NONE});
        break;
    case ASC_CHUNK:
        offer(&best, {run(is_hex), TOK_HEXNUM, ASC_TYPE, ACT_HEX});
        break;
    case ASC_TYPE:
        if (starts_with("type ")) {
            const size_t word = run([](int c) { return c != EOF && !is_blank_or_eol(c); }, 5);
            if (word > 0)
                offer(&best, {5 + word, TOK_KEYWORD, ASC_TASK, ACT_NONE});
        }
        break;
    }
    return best;
}

void ascend_scanner::apply(const rule_match &m)
{
    switch (m.action) {
    case ACT_NONE:
        break;
    case ACT_XMIT:
        value = 1;
        break;
    case ACT_RECV:
        value = 2;
        break;
    case ACT_USER:
    case ACT_CALLED_NUMBER: {
        char *name = m.action == ACT_USER ? user : called_number;
        const size_t n = m.len < NAME_SIZE - 1 ? m.len : NAME_SIZE - 1;
        for (size_t i = 0; i < n; i++)
            name[i] = static_cast<char>(in.peek(i));
        name[n] = '\0';
        break;
    }
    case ACT_DECIMAL:
    case ACT_HEX: {
        const unsigned base = m.action == ACT_HEX ? 16 : 10;
        value = 0;
        overflow = false;
        for (size_t i = 0; i < m.len; i++) {
            value = value * base + static_cast<unsigned>(kvn_hex_digit(in.peek(i)));
            if (value > UINT32_MAX) {
                overflow = true;
                break;
            }
        }
        break;
    }
    case ACT_FRACTION: {
        // Digits of a fraction of a second: microseconds, further digits dropped.
        value = 0;
        overflow = false;
        for (size_t i = 0; i < 6; i++)
            value = value * 10 + (i < m.len ? static_cast<unsigned>(in.peek(i) - '0') : 0);
        break;
    }
    case ACT_BYTE:
        value = static_cast<uint64_t>(kvn_hex_digit(in.peek(0)) << 4 | kvn_hex_digit(in.peek(1)));
        break;
    }
}

// Restarts the scanner on the stream, in its first state.
void kvn_ascend_reset_scanner(ascend_scanner *scanner, FILE *stream)
{
    scanner->in.stream = stream;
    scanner->state = ASC_START;
}

// The scanner proper: the next token's code, its value left in the scanner.
int kvn_ascend_next_token(ascend_scanner *scanner)
{
    ascend_scanner &s = *scanner;
    for (;;) {
        const int c = s.in.peek(0);
        if (c == EOF) {
            if (ferror(s.in.stream)) {
                const int e = kvn_stream_error(s.in.stream);
                s.error = e > 0 ? e : KVN_ERR_READ_FAILED;
                return TOK_ERROR;
            }
            return 0;
        }

        const rule_match own = s.state_rule();
        rule_match chosen = own;
        if (s.state == ASC_CALLED_NUMBER) {
            // Only the number itself counts here; blanks and line ends are dropped.
            if (own.len == 0) {
                s.in.consume(1);
                continue;
            }
        } else {
            rule_match common;
            if (s.starts_with("octets"))
                common = {6, TOK_KEYWORD, s.state, ACT_NONE};
            else if (s.starts_with("task:") || s.starts_with("time:"))
                common = {5, TOK_KEYWORD, s.state, ACT_NONE};
            else if (is_hex(c))
                common = {s.run(is_hex), TOK_HEXNUM, s.state, ACT_NONE};
            else
                common = {1, 0, s.state, ACT_NONE};
            // The longest text wins; on a tie the state's own rule does.
            if (own.len == 0 || common.len > own.len)
                chosen = common;
        }

        if (chosen.len > KVN_ASCEND_MAX_TOKEN) {
            s.error = KVN_ERR_INVALID_RECORD;
            return TOK_ERROR;
        }
        s.apply(chosen);
        s.in.consume(chosen.len);
        s.state = chosen.next_state;
        if (chosen.token != 0)
            return chosen.token;
    }
}

// Where a header token's value goes.
enum header_slot {
    SLOT_NONE,
    SLOT_DIRECTION,
    SLOT_SESSION,
    SLOT_TASK,
    SLOT_SECONDS,
    SLOT_USEC,
    SLOT_LENGTH,
    SLOT_CHUNK
};

struct header_step {
    int token;
    header_slot slot;
};

// "XMIT-"/"RECV-" user session task: task time: seconds.fraction length octets word
constexpr header_step xmit_recv_header[] = {
    {TOK_DIRECTION, SLOT_DIRECTION},
    {TOK_STRING, SLOT_NONE},
    {TOK_DECNUM, SLOT_SESSION},
    {TOK_KEYWORD, SLOT_NONE},
    {TOK_HEXNUM, SLOT_TASK},
    {TOK_KEYWORD, SLOT_NONE},
    {TOK_DECNUM, SLOT_SECONDS},
    {TOK_DECNUM, SLOT_USEC},
    {TOK_DECNUM, SLOT_LENGTH},
    {TOK_KEYWORD, SLOT_NONE},
    {TOK_HEXNUM, SLOT_NONE},
};

// "Date:" d d yyyy "Time:" hh mm ss "Cause ..." number "WD_DIALOUT_DISP: chunk" chunk "type x" task: task
// time: seconds.fraction length octets word
constexpr header_step dialout_header[] = {
    {TOK_KEYWORD, SLOT_NONE},   {TOK_DECNUM, SLOT_NONE},  {TOK_DECNUM, SLOT_NONE},   {TOK_DECNUM, SLOT_NONE},
    {TOK_KEYWORD, SLOT_NONE},   {TOK_DECNUM, SLOT_NONE},  {TOK_DECNUM, SLOT_NONE},   {TOK_DECNUM, SLOT_NONE},
    {TOK_KEYWORD, SLOT_NONE},   {TOK_STRING, SLOT_NONE},  {TOK_KEYWORD, SLOT_NONE},  {TOK_HEXNUM, SLOT_CHUNK},
    {TOK_KEYWORD, SLOT_NONE},   {TOK_KEYWORD, SLOT_NONE}, {TOK_HEXNUM, SLOT_TASK},   {TOK_KEYWORD, SLOT_NONE},
    {TOK_DECNUM, SLOT_SECONDS}, {TOK_DECNUM, SLOT_USEC},  {TOK_DECNUM, SLOT_LENGTH}, {TOK_KEYWORD, SLOT_NONE},
    {TOK_HEXNUM, SLOT_NONE},
};

struct header_values {
    uint64_t slot[SLOT_CHUNK + 1] = {};
};

// The parser's error routine: the code for a token where the grammar wanted another.
int kvn_ascend_parse_error(const ascend_scanner &scanner, int token)
{
    if (token == TOK_ERROR)
        return scanner.error;
    return token == 0 ? KVN_ERR_TRUNCATED : KVN_ERR_INVALID_RECORD;
}

// Runs the header steps after the first token; FALSE with *err set on a syntax error or a number too large.
bool parse_header(ascend_scanner *scanner, const header_step *steps, size_t count, int first_token,
                  header_values *values, int *err)
{
    for (size_t i = 0; i < count; i++) {
        const int token = i == 0 ? first_token : kvn_ascend_next_token(scanner);
        if (token != steps[i].token) {
            *err = kvn_ascend_parse_error(*scanner, token);
            return false;
        }
        if (steps[i].slot != SLOT_NONE) {
            if (scanner->overflow || (steps[i].slot == SLOT_SECONDS && scanner->value > INT32_MAX)) {
                *err = KVN_ERR_INVALID_RECORD;
                return false;
            }
            values->slot[steps[i].slot] = scanner->value;
        }
    }
    return true;
}

}  // namespace

int kvn_ascend_parse_record(FILE *stream, uint8_t *dest, kvn_pseudo_header *pseudo, kvn_packet_header *header,
                            int length_asked, int64_t *consumed, int *err)
{
    ascend_scanner scanner;
    kvn_ascend_reset_scanner(&scanner, stream);

    const int first = kvn_ascend_next_token(&scanner);
    header_values v;
    bool dialout;
    if (first == TOK_DIRECTION) {
        dialout = false;
        if (!parse_header(&scanner, xmit_recv_header, std::size(xmit_recv_header), first, &v, err))
            return FALSE;
    } else if (first == TOK_KEYWORD) {
        dialout = true;
        if (!parse_header(&scanner, dialout_header, std::size(dialout_header), first, &v, err))
            return FALSE;
    } else {
        // Nothing at all is no record either.
        *err = kvn_ascend_parse_error(scanner, first);
        return FALSE;
    }

    const uint32_t wire_length = static_cast<uint32_t>(v.slot[SLOT_LENGTH]);
    uint32_t captured_length = wire_length < static_cast<uint32_t>(KVN_ASCEND_MAX_PKT_LEN) ? wire_length
                                                                                           : KVN_ASCEND_MAX_PKT_LEN;
    if (length_asked >= 0) {
        // A re-read wants the very record it read before.
        if (captured_length < static_cast<uint32_t>(length_asked)) {
            *err = KVN_ERR_INVALID_RECORD;
            return FALSE;
        }
        captured_length = static_cast<uint32_t>(length_asked);
    }

    if (pseudo) {
        kvn_ascend_pseudo &a = pseudo->ascend;
        if (dialout) {
            a.type = 3;
            a.user[0] = '\0';
            a.session = 0;
            a.chunk = static_cast<uint32_t>(v.slot[SLOT_CHUNK]);
            std::memcpy(a.called_number, scanner.called_number, sizeof a.called_number);
        } else {
            a.type = static_cast<uint16_t>(v.slot[SLOT_DIRECTION]);
            std::memcpy(a.user, scanner.user, sizeof a.user);
            a.session = static_cast<uint32_t>(v.slot[SLOT_SESSION]);
            a.called_number[0] = '\0';
            a.chunk = 0;
        }
        a.task = static_cast<uint32_t>(v.slot[SLOT_TASK]);
    }

    int token = kvn_ascend_next_token(&scanner);
    if (token != TOK_DUMP_OFFSET) {
        *err = kvn_ascend_parse_error(scanner, token);
        return FALSE;
    }
    uint32_t count = 0;
    int lines = 1;
    int line_bytes = 0;
    for (;;) {
        token = kvn_ascend_next_token(&scanner);
        if (token == TOK_BYTE) {
            if (line_bytes == DUMP_LINE_BYTES) {
                *err = KVN_ERR_INVALID_RECORD;
                return FALSE;
            }
            line_bytes++;
            if (count < captured_length)
                dest[count++] = static_cast<uint8_t>(scanner.value);
            if (count == captured_length)
                break;
        } else if (token == TOK_DUMP_OFFSET && line_bytes > 0 && lines < DUMP_LINES) {
            lines++;
            line_bytes = 0;
        } else {
            *err = kvn_ascend_parse_error(scanner, token);
            return FALSE;
        }
    }

    if (header) {
        // Both record kinds count seconds on the access server's own clock,
        // so dial-out and XMIT/RECV records share one time axis.
        header->seconds = static_cast<int32_t>(v.slot[SLOT_SECONDS]);
        header->microseconds = static_cast<int32_t>(v.slot[SLOT_USEC]);
        header->captured_length = captured_length;
        header->wire_length = wire_length;
    }
    if (consumed)
        *consumed = scanner.in.consumed;
    return TRUE;
}
