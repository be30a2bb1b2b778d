// IMAP: a client's tagged command or a server's response, by its first line.
#include "column.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "frame-bytes.h"

namespace {

int proto_imap = -1;
int hf_imap_response = -1;
int hf_imap_request = -1;
int ett_imap = 0;

void dissect_imap(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    int is_request = request_by_matched_port();
    const char *kind = is_request ? "Request" : "Response";
    first_line_split line = split_first_line(pd, offset, FIRST_LINE_MAIL);
    proto_node *imap_tree = request_response_begin(fd, tree, proto_imap, ett_imap, offset, "IMAP");
    packet_column_set_format(fd, COLFMT_INFO, "%s: %s %s", kind, line.word.c_str(), line.rest.c_str());
    if (!imap_tree)
        return;
    proto_tree_add_hidden_item(
        imap_tree, is_request ? hf_imap_request : hf_imap_response, offset, line.word_length, TRUE);
    proto_tree_add_text(imap_tree, offset, line.word_length, "%s Tag: %s", kind, line.word.c_str());
    proto_tree_add_text(
        imap_tree, line.rest_offset, frame_bytes_left(line.rest_offset), "%s: %s", kind, line.rest.c_str());
}

}  // namespace

void register_imap()
{
    static field_reg fields[] = {
        {&hf_imap_response,
         {"Response", "imap.response", FT_BOOLEAN, DISPLAY_NONE, nullptr, 0, "TRUE if IMAP response"}},
        {&hf_imap_request, {"Request", "imap.request", FT_BOOLEAN, DISPLAY_NONE, nullptr, 0, "TRUE if IMAP request"}},
    };
    static int *subtrees[] = {&ett_imap};
    proto_imap = proto_declare_protocol("Internet Message Access Protocol", "imap");
    proto_declare_fields(proto_imap, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_imap()
{
    dispatch_table_add("tcp.port", 143, dissect_imap);
}
