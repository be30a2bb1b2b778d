// HTTP: the start line and the header lines of a message; the body goes on as raw data, or to the
// IPP decoder for traffic to or from port 631.
#include <cstring>

#include "column.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "frame-reader.h"

namespace {

int proto_http = -1;
int hf_http_response = -1;
int hf_http_request = -1;
int ett_http = 0;

constexpr uint32_t IPP_PORT = 631;

// What the start line says the message is; undecided until a start line is seen.
enum {
    HTTP_REQUEST = 0,
    HTTP_RESPONSE = 1,
    HTTP_UNDECIDED = 2
};

// TRUE when the line begins a request or a response (its first word compared without regard to
// case); an undecided kind is then decided, a decided one kept.
int http_line_starts_message(const uint8_t *line, int length, int *kind)
{
    static const char *const request_words[] = {"GET", "PUT", "HEAD", "POST", "TRACE", "DELETE", "OPTIONS", "CONNECT"};
    auto begins_with = [line, length](const char *word) {
        int n = static_cast<int>(strlen(word));
        return length >= n &&
               g_ascii_strncasecmp(reinterpret_cast<const char *>(line), word, static_cast<size_t>(n)) == 0;
    };
    int found = HTTP_UNDECIDED;
    for (const char *word : request_words)
        if (begins_with(word))
            found = HTTP_REQUEST;
    if (found == HTTP_UNDECIDED && begins_with("HTTP/"))
        found = HTTP_RESPONSE;
    if (found == HTTP_UNDECIDED)
        return FALSE;
    if (*kind == HTTP_UNDECIDED)
        *kind = found;
    return TRUE;
}

// A header line: a token of printable characters other than the separators (blanks allowed), then
// a colon.
int is_header_line(const uint8_t *line, int length)
{
    static const char separators[] = "\"(),/;<=>?@[\\]{}";
    for (int i = 0; i < length; i++) {
        uint8_t c = line[i];
        if (c == ':')
            return i > 0;
        if (c < 0x20 || c > 0x7E || strchr(separators, c))
            return FALSE;
    }
    return FALSE;
}

// Walks the start and header lines from start (at offset in the frame), each shown under subtree
// when there is one, up to the first line that is none of them: the body's offset.
int walk_header_lines(const uint8_t *start, const uint8_t *end, int offset, proto_node *subtree, int *kind)
{
    const uint8_t *line = start;
    while (line < end) {
        const uint8_t *line_end;
        const uint8_t *next = packet_line_end(line, end, &line_end);
        int content = static_cast<int>(line_end - line);
        // An empty line with its line end: LF, CR LF or LF CR.
        int is_blank = content == 0 && next > line;
        if (!http_line_starts_message(line, content, kind) && !is_blank && !is_header_line(line, content))
            break;
        int length = static_cast<int>(next - line);
        if (subtree)
            proto_tree_add_text(
                subtree, offset + static_cast<int>(line - start), length, "%s", packet_escaped_text(line, length));
        line = next;
    }
    return offset + static_cast<int>(line - start);
}

}  // namespace

void dissect_http(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    int ipp_mode = dstate.src_port == IPP_PORT || dstate.dst_port == IPP_PORT;
    frame_reader r(pd, offset);
    int captured = r.left();
    const uint8_t *start = r.bytes(captured);
    const uint8_t *end = start + captured;

    packet_column_set_text(fd, COLFMT_PROTOCOL, ipp_mode ? "IPP" : "HTTP");
    if (packet_column_wanted(fd, COLFMT_INFO)) {
        const uint8_t *line_end;
        const uint8_t *next = packet_line_end(start, end, &line_end);
        int first_kind = HTTP_UNDECIDED;
        if (http_line_starts_message(start, static_cast<int>(line_end - start), &first_kind))
            packet_column_set_text(fd, COLFMT_INFO, packet_escaped_text(start, static_cast<int>(next - start)));
        else
            packet_column_set_text(fd, COLFMT_INFO, "Continuation");
    }
    // Without a tree only IPP needs the body, whose decoder sets the columns.
    if (!tree && !ipp_mode)
        return;

    proto_node *http_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_http, offset, captured);
        http_tree = proto_item_make_subtree(item, ett_http);
    }
    int kind = HTTP_UNDECIDED;
    int body = walk_header_lines(start, end, offset, http_tree, &kind);
    if (kind == HTTP_REQUEST)
        proto_tree_add_hidden_item(http_tree, hf_http_request, offset, 0, TRUE);
    else if (kind == HTTP_RESPONSE)
        proto_tree_add_hidden_item(http_tree, hf_http_response, offset, 0, TRUE);
    if (frame_bytes_left(body) == 0)
        return;
    if (ipp_mode)
        dissect_ipp(pd, body, fd, tree);
    else
        dissect_data(pd, body, fd, http_tree);
}

void register_http()
{
    static field_reg fields[] = {
        {&hf_http_response,
         {"Response", "http.response", FT_BOOLEAN, DISPLAY_NONE, nullptr, 0, "TRUE if HTTP response"}},
        {&hf_http_request, {"Request", "http.request", FT_BOOLEAN, DISPLAY_NONE, nullptr, 0, "TRUE if HTTP request"}},
    };
    static int *subtrees[] = {&ett_http};
    proto_http = proto_declare_protocol("Hypertext Transfer Protocol", "http");
    proto_declare_fields(proto_http, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_http()
{
    for (uint32_t port : {80u, 8080u, 3128u, 3132u})
        dispatch_table_add("tcp.port", port, dissect_http);
}
