// Printing trees, summary lines and hex dumps, and printing a whole capture file.
#include "print.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>
#include <sys/wait.h>

#include <glib.h>

#include "packet.h"
#include "proto.h"
#include "text-format.h"
#include "util.h"

namespace {

constexpr int indent_per_level = 4;
constexpr int max_indent = 40;
constexpr int label_size = 256;
constexpr int hex_line_length = 59;
constexpr int hex_char_column = 42;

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
    int print_hex_for_data; // no whole-frame dump follows: raw data gets its own
    int encoding;
    int format;             // PRINT_FORMAT_*
};

// The item's label, or one made from its field and value into made (ITEM_LABEL_LENGTH bytes, so
// within the label size either way).
const char *item_label(const field_info *fi, char *made)
{
    static_assert(ITEM_LABEL_LENGTH <= label_size, "a made label fits the printed one");
    if (fi->label)
        return fi->label;
    made[0] = '\0';
    proto_item_label_text(fi, made);
    return made;
}

bool subtree_is_expanded(int subtree)
{
    return subtree > 0 && subtree < num_tree_types && subtree_expanded[subtree] != 0;
}

bool is_raw_data(const field_info *fi)
{
    return fi->hfinfo->id == proto_data;
}

// Raw data gets a hex dump of its captured bytes when no whole-frame dump follows.
void print_raw_data(const print_data *pd, const field_info *fi)
{
    if (!is_raw_data(fi) || !pd->print_hex_for_data)
        return;
    const uint8_t *bytes = nullptr;
    uint32_t length = 0;
    if (fi->start >= 0 && fi->length > 0 && static_cast<uint32_t>(fi->start) < pd->captured_length) {
        bytes = pd->packet_bytes + fi->start;
        length = std::min<uint32_t>(fi->length, pd->captured_length - fi->start);
    }
    print_hex_dump(pd->stream, pd->format, bytes, length, pd->encoding);
}

std::string escaped(const char *text)
{
    size_t size = 2 * strlen(text) + 1;
    std::string out(size, '\0');
    print_postscript_escape(out.data(), text, size);
    out.resize(strlen(out.c_str()));
    return out;
}

void print_item(proto_node *node, print_data *pd);

void print_children(proto_node *node, print_data *pd)
{
    for (proto_node *child = node->children; child; child = child->next)
        print_item(child, pd);
}

// One item's line, written at once: "%*s%s\n" with the indentation, or "%d (%s) putline\n".
void write_item_line(const print_data *pd, const char *label)
{
    char line[2 * label_size + 32];
    char *p = line;
    size_t length = strnlen(label, label_size - 1);
    if (pd->format == PRINT_FORMAT_POSTSCRIPT) {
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
    } else {
        int indent = std::min(pd->level * indent_per_level, max_indent);
        if (indent > 0) {
            memset(p, ' ', static_cast<size_t>(indent));
            p += indent;
        }
        memcpy(p, label, length);
        p += length;
        *p++ = '\n';
    }
    fwrite(line, 1, static_cast<size_t>(p - line), pd->stream);
}

void print_item(proto_node *node, print_data *pd)
{
    const field_info *fi = proto_item_info(node);
    if (!fi || !fi->visible)
        return;
    char made[ITEM_LABEL_LENGTH];
    write_item_line(pd, item_label(fi, made));
    bool postscript = pd->format == PRINT_FORMAT_POSTSCRIPT;
    print_raw_data(pd, fi);
    // PostScript output always shows every level.
    if (postscript || pd->expand_all || subtree_is_expanded(fi->subtree)) {
        pd->level++;
        print_children(node, pd);
        pd->level--;
    }
}

} // namespace

FILE *print_open(int to_file, const char *destination)
{
    if (!destination || !*destination)
        return nullptr;
    if (to_file)
        return fopen(destination, "w");
    if (pipes_open == 0) {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &saved_sigpipe);
    }
    FILE *stream = popen(destination, "w");
    if (stream)
        pipes_open++;
    else if (pipes_open == 0)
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
        if (fclose(stream) != 0)
            return FALSE;
        errno = saved_errno;
        return written;
    }
    int status = pclose(stream);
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

void print_tree(const print_options *options, proto_node *tree, const uint8_t *packet_bytes,
                const frame_data *frame, FILE *stream)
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
    print_children(tree, &pd);
}

void print_hex_dump(FILE *stream, int format, const uint8_t *bytes, uint32_t length, int encoding)
{
    static const char digits[] = "0123456789abcdef";
    bool postscript = format == PRINT_FORMAT_POSTSCRIPT;
    if (postscript)
        print_ps_hex_dump_start(stream);
    char line[hex_line_length + 1];
    // The whole dump is built in one buffer and written at once.
    static std::string dump;
    dump.clear();
    auto write_line = [&](uint32_t offset) {
        char start[16];
        int n = text_format(start, sizeof start, postscript ? "(%4x  " : "\n%4x  ", offset);
        dump.append(start, static_cast<size_t>(n));
        if (postscript)
            dump += escaped(line) + ") hexdump\n";
        else
            dump.append(line, hex_line_length);
    };
    memset(line, ' ', hex_line_length);
    line[hex_line_length] = '\0';
    uint32_t line_start = 0;
    int k = 0;
    for (uint32_t i = 0; bytes && i < length; i++) {
        uint8_t byte = bytes[i];
        int pos = k * 2 + k / 2;
        line[pos] = digits[byte >> 4];
        line[pos + 1] = digits[byte & 0x0f];
        uint8_t shown = encoding == 1 ? util_ebcdic_to_ascii_char(byte) : byte;
        line[hex_char_column + k] = shown >= 0x20 && shown <= 0x7e ? static_cast<char>(shown) : '.';
        if (++k == 16) {
            write_line(line_start);
            memset(line, ' ', hex_line_length);
            line_start += 16;
            k = 0;
        }
    }
    if (k > 0)
        write_line(line_start);
    if (!postscript)
        dump += '\n';
    fwrite(dump.data(), 1, dump.size(), stream);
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
