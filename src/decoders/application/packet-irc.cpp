// IRC: the lines of a client's or a server's segment.
#include "column.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "frame-reader.h"

namespace {

int proto_irc = -1;
int hf_irc_response = -1;
int hf_irc_request = -1;
int hf_irc_command = -1;
int ett_irc = 0;

int is_line_end(uint8_t c)
{
    return c == '\r' || c == '\n';
}

void dissect_irc(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    int is_request = request_by_matched_port();
    const char *kind = is_request ? "Request" : "Response";
    proto_node *irc_tree = request_response_begin(fd, tree, proto_irc, ett_irc, offset, "IRC");
    packet_column_set_text(fd, COLFMT_INFO, kind);
    if (!irc_tree)
        return;
    frame_reader r(pd, offset);
    int captured = r.left();
    const uint8_t *start = r.bytes(captured);
    const uint8_t *end = start + captured;
    // Lines end at runs of CR and LF; the empty lines between them show nothing.
    for (const uint8_t *p = start; p < end;) {
        const uint8_t *line = p;
        while (p < end && !is_line_end(*p))
            p++;
        int line_length = static_cast<int>(p - line);
        while (p < end && is_line_end(*p))
            p++;
        if (line_length == 0)
            continue;
        int line_offset = offset + static_cast<int>(line - start);
        int length = static_cast<int>(p - line);
        proto_tree_add_hidden_item(irc_tree, is_request ? hf_irc_request : hf_irc_response, line_offset, length, TRUE);
        proto_tree_add_text(
            irc_tree, line_offset, length, "%s Line: %.*s", kind, line_length, reinterpret_cast<const char *>(line));
    }
}

}  // namespace

void register_irc()
{
    static field_reg fields[] = {
        {&hf_irc_response, {"Response", "irc.response", FT_BOOLEAN, DISPLAY_NONE, nullptr, 0, "TRUE if IRC response"}},
        {&hf_irc_request, {"Request", "irc.request", FT_BOOLEAN, DISPLAY_NONE, nullptr, 0, "TRUE if IRC request"}},
        // Registered for filters; no item of it is added.
        {&hf_irc_command,
         {"Command", "irc.command", FT_STRING, DISPLAY_NONE, nullptr, 0, "Command associated with request"}},
    };
    static int *subtrees[] = {&ett_irc};
    proto_irc = proto_declare_protocol("Internet Relay Chat", "irc");
    proto_declare_fields(proto_irc, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_irc()
{
    dispatch_table_add("tcp.port", 6667, dissect_irc);
}
