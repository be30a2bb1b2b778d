// What the simple request/response decoders share: request or response by port, their common first
// steps, and the first-line splitter of FTP, IMAP and POP.
#include <cstring>

#include "column.h"
#include "decoder-entries.h"
#include "frame-reader.h"

int request_by_matched_port()
{
    return dstate.matched_key == dstate.dst_port;
}

proto_node *request_response_begin(frame_data *fd, proto_node *tree, int proto, int subtree_id, int offset,
                                   const char *protocol_text)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, protocol_text);
    if (!tree)
        return nullptr;
    proto_node *item = proto_tree_add_item(tree, proto, offset, frame_bytes_left(offset));
    return proto_item_make_subtree(item, subtree_id);
}

void request_response_add_opaque(proto_node *tree, int hf_request, int hf_response, int is_request, int offset)
{
    int length = frame_bytes_left(offset);
    proto_tree_add_hidden_item(tree, is_request ? hf_request : hf_response, offset, length, TRUE);
    proto_tree_add_text(tree, offset, length, "%s: <opaque data>", is_request ? "Request" : "Response");
}

namespace {

std::string text_of(const uint8_t *bytes, size_t length, size_t most)
{
    return std::string(reinterpret_cast<const char *>(bytes), length < most ? length : most);
}

const uint8_t *find_byte(const uint8_t *start, const uint8_t *end, uint8_t byte)
{
    return start < end ? static_cast<const uint8_t *>(std::memchr(start, byte, static_cast<size_t>(end - start)))
                       : nullptr;
}

}  // namespace

first_line_split split_first_line(const uint8_t *pd, int offset, int rules)
{
    frame_reader r(pd, offset);
    int captured = r.left();
    const uint8_t *start = r.bytes(captured);
    const uint8_t *end = start ? start + captured : nullptr;
    const uint8_t *blank = find_byte(start, end, ' ');
    if (!blank || (rules == FIRST_LINE_MAIL && blank == start)) {
        // The whole payload is the word, shown without its line end.
        size_t shown = captured >= 2 ? static_cast<size_t>(captured - 2) : 0;
        return {captured, start ? text_of(start, shown, FIRST_LINE_WORD_MAX) : std::string(), offset + captured, ""};
    }
    const uint8_t *rest = blank + 1;
    const uint8_t *rest_end = find_byte(rest, end, '\r');
    if (!rest_end && rules == FIRST_LINE_MAIL)
        rest_end = find_byte(rest, end, '\n');
    if (!rest_end)
        rest_end = end;
    int word_length = static_cast<int>(blank - start);
    return {word_length,
            text_of(start, static_cast<size_t>(word_length), FIRST_LINE_WORD_MAX),
            offset + word_length + 1,
            text_of(rest, static_cast<size_t>(rest_end - rest), FIRST_LINE_REST_MAX)};
}
