// NNTP: a command or a response with the lines of text that follow it.
#include "column.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "frame-reader.h"

namespace {

int proto_nntp = -1;
int hf_nntp_response = -1;
int hf_nntp_request = -1;
int ett_nntp = 0;

void dissect_nntp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    int is_request = request_by_matched_port();
    frame_reader r(pd, offset);
    int captured = r.left();
    const uint8_t *start = r.bytes(captured);
    const uint8_t *end = start + captured;
    proto_node *nntp_tree = request_response_begin(fd, tree, proto_nntp, ett_nntp, offset, "NNTP");
    if (packet_column_wanted(fd, COLFMT_INFO)) {
        const uint8_t *line_end;
        packet_line_end(start, end, &line_end);
        packet_column_set_format(fd,
                                 COLFMT_INFO,
                                 "%s: %s",
                                 is_request ? "Request" : "Response",
                                 packet_escaped_text(start, static_cast<int>(line_end - start)));
    }
    if (!nntp_tree)
        return;
    proto_tree_add_hidden_item(nntp_tree, is_request ? hf_nntp_request : hf_nntp_response, offset, 0, TRUE);
    for (const uint8_t *line = start; line < end;) {
        const uint8_t *line_end;
        const uint8_t *next = packet_line_end(line, end, &line_end);
        int length = static_cast<int>(next - line);
        proto_tree_add_text(
            nntp_tree, offset + static_cast<int>(line - start), length, "%s", packet_escaped_text(line, length));
        line = next;
    }
}

}  // namespace

void register_nntp()
{
    static field_reg fields[] = {
        {&hf_nntp_response,
         {"Response", "nntp.response", FT_BOOLEAN, DISPLAY_NONE, nullptr, 0, "TRUE if NNTP response"}},
        {&hf_nntp_request, {"Request", "nntp.request", FT_BOOLEAN, DISPLAY_NONE, nullptr, 0, "TRUE if NNTP request"}},
    };
    static int *subtrees[] = {&ett_nntp};
    proto_nntp = proto_declare_protocol("Network News Transfer Protocol", "nntp");
    proto_declare_fields(proto_nntp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_nntp()
{
    dispatch_table_add("tcp.port", 119, dissect_nntp);
}
