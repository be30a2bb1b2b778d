// Printing trees, summary lines and hex dumps, and printing a whole capture file.
#include "print.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <sys/wait.h>
#include <vector>

#include <glib.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "packet.h"
#include "page-buffer.h"
#include "proto.h"
#include "text-format.h"
#include "util.h"

namespace {

// A whole print is many small writes: a buffer of our own makes them a few thousand (setvbuf without
// one keeps the default size). Each open print stream's buffer, freed once the stream is closed.
constexpr size_t print_buffer_size = 1 << 18;
std::unordered_map<FILE *, page_buffer<char>> print_buffers;

void give_print_buffer(FILE *stream)
{
    page_buffer<char> buffer = page_buffer_new(print_buffer_size);
    if (buffer && setvbuf(stream, buffer.get(), _IOFBF, print_buffer_size) == 0)
        print_buffers[stream] = std::move(buffer);
}

constexpr int indent_per_level = 4;
constexpr int max_indent = 40;
constexpr int label_size = 256;
constexpr int hex_line_length = 59;
constexpr int hex_char_column = 42;
constexpr char hex_digits[] = "0123456789abcdef";

// A command that dies while we write to it must not take the program with it.
struct sigaction saved_sigpipe;
int pipes_open = 0;

// The state of one tree print.
struct print_data {
    int level;
    FILE *stream;
    const uint8_t *packet_bytes;
    uint32_t captured_length;
    int expand_all;
    int print_hex_for_data;  // no whole-frame dump follows: raw data gets its own
    int encoding;
    int format;  // PRINT_FORMAT_*
};

// The items' lines not yet written: a tree is written in one piece. Each line is put straight into
// it, the label too, so that no label is copied or measured twice.
struct line_buffer {
    std::unique_ptr<char[]> data;
    size_t size = 0;
    size_t capacity = 0;

    // Room for n more bytes at the end (used once written, by commit).
    char *room(size_t n)
    {
        if (capacity - size < n) {
            size_t grown = std::max(capacity * 2, size + n + 4096);
            auto bigger = std::make_unique_for_overwrite<char[]>(grown);
            if (size)
                memcpy(bigger.get(), data.get(), size);
            data = std::move(bigger);
            capacity = grown;
        }
        return data.get() + size;
    }
    void commit(size_t n) { size += n; }
    void append(const char *text, size_t n)
    {
        memcpy(room(n), text, n);
        commit(n);
    }
};

line_buffer lines;

void write_lines(print_data *pd)
{
    if (lines.size)
        fwrite(lines.data.get(), 1, lines.size, pd->stream);
    lines.size = 0;
}

bool subtree_is_expanded(int subtree)
{
    return subtree > 0 && subtree < num_tree_types && subtree_expanded[subtree] != 0;
}

bool is_raw_data(const field_info *fi)
{
    return fi->hfinfo->id == proto_data;
}

// What each byte of an EBCDIC frame shows as in a hex dump, in both columns (the others are made
// sixteen at a time), and the offsets of the lines of a dump of up to 64 KiB ("%4x": four places, the
// leading zeros blank).
struct hex_dump_tables {
    char pairs[256][2];
    char plain_ebcdic[256];
    char offsets[0x10000 / 16][4];
};

const hex_dump_tables &hex_tables()
{
    static const auto tables = [] {
        auto t = std::make_unique<hex_dump_tables>();
        auto shown = [](int c) { return c >= 0x20 && c <= 0x7e ? static_cast<char>(c) : '.'; };
        for (int b = 0; b < 256; b++) {
            t->pairs[b][0] = hex_digits[b >> 4];
            t->pairs[b][1] = hex_digits[b & 0x0f];
            t->plain_ebcdic[b] = shown(util_ebcdic_to_ascii_char(static_cast<uint8_t>(b)));
        }
        for (unsigned line = 0; line < 0x10000 / 16; line++) {
            unsigned offset = line * 16;
            char *out = t->offsets[line];
            for (int d = 0; d < 4; d++)
                out[d] = hex_digits[(offset >> (4 * (3 - d))) & 0xf];
            for (int i = 0; i < 3 && out[i] == '0'; i++)
                out[i] = ' ';
        }
        return t;
    }();
    return *tables;
}

constexpr size_t hex_line_room = 8 + 2 + hex_line_length;  // the most one line of a dump takes

// "%4x  ": the offset of a line in lower-case hex, at least four wide, and two blanks. Returns the end
// of what it wrote (at most 10 bytes).
char *put_hex_offset(char *out, const hex_dump_tables &tables, uint32_t offset)
{
    if (offset <= 0xffff) {
        memcpy(out, tables.offsets[offset / 16], 4);
        out += 4;
    } else {
        out = text_put_hex(out, offset, 5);
    }
    *out++ = ' ';
    *out++ = ' ';
    return out;
}

// count whole lines of a dump of plain bytes, from the bytes at `at`, the first at offset, each followed
// by a line feed: the offset, eight groups of two bytes in lower-case hex, each group followed by a
// blank, then the sixteen as characters ('.' for those not printable). Nearly every line of a dump is
// one of these. Returns the end of what it wrote (at most count * (hex_line_room + 1) bytes).
char *put_whole_lines(char *p, const hex_dump_tables &tables, const uint8_t *at, uint32_t offset, uint32_t count)
{
#ifdef __SSE2__
    const __m128i nibble = _mm_set1_epi8(0x0f);
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i zero_digit = _mm_set1_epi8('0');
    const __m128i letters_above = _mm_set1_epi8('a' - '0' - 10);
    // Printable is 0x20 to 0x7e: as signed comparisons of both sides with their top bits flipped.
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i below_space = _mm_set1_epi8(static_cast<char>(0x20 ^ 0x80));
    const __m128i above_tilde = _mm_set1_epi8(static_cast<char>(0x7e ^ 0x80));
    const __m128i dot = _mm_set1_epi8('.');
    auto hex = [&](__m128i x) {
        // '0' + x, and 'a' - '0' - 10 more above 9.
        __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(x, nine), letters_above);
        return _mm_add_epi8(_mm_add_epi8(x, zero_digit), letters);
    };
#endif
    for (uint32_t i = 0; i < count; i++, at += 16, offset += 16) {
        p = put_hex_offset(p, tables, offset);
        memset(p, ' ', hex_line_length);
#ifdef __SSE2__
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        __m128i high = hex(_mm_and_si128(_mm_srli_epi16(v, 4), nibble));
        __m128i low = hex(_mm_and_si128(v, nibble));
        alignas(16) char pairs[32];
        _mm_store_si128(reinterpret_cast<__m128i *>(pairs), _mm_unpacklo_epi8(high, low));
        _mm_store_si128(reinterpret_cast<__m128i *>(pairs + 16), _mm_unpackhi_epi8(high, low));
        for (int group = 0; group < 8; group++)
            memcpy(p + group * 5, pairs + group * 4, 4);
        __m128i flipped = _mm_xor_si128(v, bias);
        __m128i unprintable = _mm_or_si128(_mm_cmplt_epi8(flipped, below_space), _mm_cmpgt_epi8(flipped, above_tilde));
        __m128i shown = _mm_or_si128(_mm_andnot_si128(unprintable, v), _mm_and_si128(unprintable, dot));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p + hex_char_column), shown);
#else
        for (int k = 0; k < 16; k++) {
            memcpy(p + k * 2 + k / 2, tables.pairs[at[k]], 2);
            p[hex_char_column + k] = at[k] >= 0x20 && at[k] <= 0x7e ? static_cast<char>(at[k]) : '.';
        }
#endif
        p[hex_line_length] = '\n';
        p += hex_line_length + 1;
    }
    return p;
}

// The line of the dump of the length bytes at bytes that starts at offset, followed by a line feed.
// Returns the end of what it wrote (at most hex_line_room + 1 bytes).
char *put_hex_line(char *out, const hex_dump_tables &tables, const uint8_t *bytes, uint32_t length, uint32_t offset,
                   int encoding)
{
    uint32_t n = length - offset < 16 ? length - offset : 16;
    const uint8_t *at = bytes + offset;
    if (encoding != 1) {
        if (n == 16)
            return put_whole_lines(out, tables, at, offset, 1);
        // A last part line as a whole one of its bytes and zeros, the places past them blanked.
        uint8_t part[16] = {};
        memcpy(part, at, n);
        char *end = put_whole_lines(out, tables, part, offset, 1);
        char *line = end - 1 - hex_line_length;
        size_t hex_end = (n - 1) * 2 + (n - 1) / 2 + 2;
        memset(line + hex_end, ' ', hex_char_column - hex_end);
        memset(line + hex_char_column + n, ' ', 16 - n);
        return end;
    }
    out = put_hex_offset(out, tables, offset);
    memset(out, ' ', hex_line_length);
    for (uint32_t k = 0; k < n; k++) {
        memcpy(out + k * 2 + k / 2, tables.pairs[at[k]], 2);
        out[hex_char_column + k] = tables.plain_ebcdic[at[k]];
    }
    out[hex_line_length] = '\n';
    return out + hex_line_length + 1;
}

// A plain text hex dump at the end of the lines to write: a line feed, then each line followed by one.
void put_hex_dump(line_buffer &out, const uint8_t *bytes, uint32_t length, int encoding)
{
    const hex_dump_tables &tables = hex_tables();
    char *start = out.room(static_cast<size_t>(length / 16 + 1) * (hex_line_room + 1) + 1);
    char *p = start;
    *p++ = '\n';
    uint32_t offset = encoding == 1 ? 0 : length & ~15u;
    p = put_whole_lines(p, tables, bytes, 0, offset / 16);
    for (; offset < length; offset += 16)
        p = put_hex_line(p, tables, bytes, length, offset, encoding);
    out.commit(static_cast<size_t>(p - start));
}

// Raw data gets a hex dump of its captured bytes when no whole-frame dump follows: in plain text with
// the tree's lines, in PostScript after them.
void print_raw_data(print_data *pd, const field_info *fi)
{
    const uint8_t *bytes = nullptr;
    uint32_t length = 0;
    if (fi->start >= 0 && fi->length > 0 && static_cast<uint32_t>(fi->start) < pd->captured_length) {
        bytes = pd->packet_bytes + fi->start;
        length = std::min<uint32_t>(fi->length, pd->captured_length - fi->start);
    }
    if (pd->format == PRINT_FORMAT_POSTSCRIPT) {
        write_lines(pd);
        print_hex_dump(pd->stream, pd->format, bytes, length, pd->encoding);
    } else {
        put_hex_dump(lines, bytes, length, pd->encoding);
    }
}

std::string escaped(const char *text)
{
    size_t size = 2 * strlen(text) + 1;
    std::string out(size, '\0');
    print_postscript_escape(out.data(), text, size);
    out.resize(strlen(out.c_str()));
    return out;
}

// One item's PostScript line: "%d (%s) putline\n".
void put_postscript_item_line(const print_data *pd, const field_info *fi)
{
    static_assert(ITEM_LABEL_LENGTH <= label_size, "every label is printed whole");
    char label[ITEM_LABEL_LENGTH];
    size_t length = proto_item_label_copy(fi, label);
    char line[2 * label_size + 32];
    char *p = line;
    if (pd->level < 0)
        *p++ = '-';
    p = text_put_uint(p, static_cast<uint32_t>(pd->level < 0 ? -pd->level : pd->level));
    *p++ = ' ';
    *p++ = '(';
    for (size_t i = 0; i < length; i++) {
        if (label[i] == '(' || label[i] == ')' || label[i] == '\\')
            *p++ = '\\';
        *p++ = label[i];
    }
    memcpy(p, ") putline\n", 10);
    p += 10;
    lines.append(line, static_cast<size_t>(p - line));
}

// The PostScript lines of the visible items under node, every level of them.
void put_postscript_children(proto_node *node, print_data *pd)
{
    for (proto_node *child = node->children; child; child = child->next) {
        const field_info *fi = proto_item_info(child);
        if (!fi || !fi->visible)
            continue;
        put_postscript_item_line(pd, fi);
        if (is_raw_data(fi) && pd->print_hex_for_data)
            print_raw_data(pd, fi);
        pd->level++;
        put_postscript_children(child, pd);
        pd->level--;
    }
}

// The text lines of the visible items under node, at level, and below each those of its subtree when
// that is shown expanded: "%*s%s\n", the indentation and the label, put straight into the lines to
// write.
void put_text_children(proto_node *node, int level, print_data *pd)
{
    static_assert(max_indent <= ITEM_LABEL_LENGTH, "the blanks are put within the room of the line");
    static const char blanks[max_indent + 1] = "                                        ";
    size_t indent = static_cast<size_t>(std::max(0, std::min(level * indent_per_level, max_indent)));
    for (proto_node *child = node->children; child; child = child->next) {
        const field_info *fi = proto_item_info(child);
        if (!fi || !fi->visible)
            continue;
        char *line = lines.room(indent + ITEM_LABEL_LENGTH + 1);
        memcpy(line, blanks, max_indent);  // all of them, the label written over the rest
        size_t length = proto_item_label_copy(fi, line + indent);
        line[indent + length] = '\n';
        lines.commit(indent + length + 1);
        if (is_raw_data(fi) && pd->print_hex_for_data)
            print_raw_data(pd, fi);
        if (child->children && (pd->expand_all || subtree_is_expanded(fi->subtree)))
            put_text_children(child, level + 1, pd);
    }
}

}  // namespace

FILE *print_open(int to_file, const char *destination)
{
    if (!destination || !*destination)
        return nullptr;
    if (to_file) {
        FILE *stream = fopen(destination, "w");
        if (stream)
            give_print_buffer(stream);
        return stream;
    }
    if (pipes_open == 0) {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &saved_sigpipe);
    }
    FILE *stream = popen(destination, "w");
    if (stream) {
        give_print_buffer(stream);
        pipes_open++;
    } else if (pipes_open == 0)
        sigaction(SIGPIPE, &saved_sigpipe, nullptr);
    return stream;
}

int print_close(int to_file, FILE *stream)
{
    if (!stream)
        return FALSE;
    bool written = fflush(stream) == 0 && !ferror(stream);
    int saved_errno = errno;
    if (to_file) {
        int closed = fclose(stream);
        print_buffers.erase(stream);
        if (closed != 0)
            return FALSE;
        errno = saved_errno;
        return written;
    }
    int status = pclose(stream);
    print_buffers.erase(stream);
    if (--pipes_open == 0)
        sigaction(SIGPIPE, &saved_sigpipe, nullptr);
    return written && status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void print_begin(FILE *stream, int format)
{
    if (format == PRINT_FORMAT_POSTSCRIPT)
        print_ps_preamble(stream);
}

void print_end(FILE *stream, int format)
{
    if (format == PRINT_FORMAT_POSTSCRIPT)
        print_ps_trailer(stream);
}

void print_line(FILE *stream, int format, const char *line)
{
    if (format == PRINT_FORMAT_POSTSCRIPT)
        fprintf(stream, "(%s) hexdump\n", escaped(line).c_str());
    else
        fputs(line, stream);
}

void print_tree(const print_options *options, proto_node *tree, const uint8_t *packet_bytes, const frame_data *frame,
                FILE *stream)
{
    if (!tree)
        return;
    print_data pd = {};
    pd.level = 0;
    pd.stream = stream;
    pd.packet_bytes = packet_bytes;
    pd.captured_length = packet_bytes ? frame->captured_length : 0;
    pd.expand_all = options->expand_all;
    pd.print_hex_for_data = !options->print_hex;
    pd.encoding = frame_encoding(frame);
    pd.format = options->format;
    lines.size = 0;
    // PostScript output always shows every level.
    if (pd.format == PRINT_FORMAT_POSTSCRIPT)
        put_postscript_children(tree, &pd);
    else
        put_text_children(tree, 0, &pd);
    write_lines(&pd);
}

void print_hex_dump(FILE *stream, int format, const uint8_t *bytes, uint32_t length, int encoding)
{
    if (!bytes)
        length = 0;
    if (format == PRINT_FORMAT_POSTSCRIPT) {
        print_ps_hex_dump_start(stream);
        std::string dump;
        for (uint32_t offset = 0; offset < length; offset += 16) {
            char line[hex_line_room + 1];
            put_hex_line(line, hex_tables(), bytes, length, offset, encoding)[-1] = '\0';
            // The offset's digits need no escape: the whole line is escaped alike.
            dump += '(';
            dump += escaped(line);
            dump += ") hexdump\n";
        }
        fwrite(dump.data(), 1, dump.size(), stream);
        return;
    }
    // The whole dump is built in one buffer and written at once.
    static line_buffer dump;
    dump.size = 0;
    put_hex_dump(dump, bytes, length, encoding);
    fwrite(dump.data.get(), 1, dump.size, stream);
}

void print_postscript_escape(char *output, const char *input, size_t output_size)
{
    if (output_size == 0)
        return;
    size_t out = 0;
    for (const char *in = input; *in; in++) {
        bool escape = *in == '(' || *in == ')' || *in == '\\';
        size_t need = escape ? 2 : 1;
        if (out + need >= output_size)
            break;
        if (escape)
            output[out++] = '\\';
        output[out++] = *in;
    }
    output[out] = '\0';
}
