// POP: a client's command, a server's +OK or -ERR response, or the message data that follows one.
#include <cstring>

#include "column.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "frame-reader.h"

namespace {

int proto_pop = -1;
int hf_pop_response = -1;
int hf_pop_request = -1;
int ett_pop = 0;

int begins_with(const uint8_t *pd, int offset, const char *word)
{
    size_t n = strlen(word);
    const uint8_t *p = frame_reader(pd, offset).bytes(static_cast<int>(n));
    return p && memcmp(p, word, n) == 0;
}

void dissect_pop(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    int is_request = request_by_matched_port();
    const char *kind = is_request ? "Request" : "Response";
    // A response that is neither +OK nor -ERR carries message data.
    int continuation = !is_request && !begins_with(pd, offset, "+OK") && !begins_with(pd, offset, "-ERR");
    first_line_split line = split_first_line(pd, offset, FIRST_LINE_MAIL);
    proto_node *pop_tree = request_response_begin(fd, tree, proto_pop, ett_pop, offset, "POP");
    if (continuation)
        packet_column_set_text(fd, COLFMT_INFO, "Continuation");
    else
        packet_column_set_format(fd, COLFMT_INFO, "%s: %s %s", kind, line.word.c_str(), line.rest.c_str());
    if (!pop_tree)
        return;
    proto_tree_add_hidden_item(pop_tree, is_request ? hf_pop_request : hf_pop_response, offset, line.word_length, TRUE);
    if (continuation) {
        dissect_data(pd, offset, fd, pop_tree);
        return;
    }
    proto_tree_add_text(pop_tree, offset, line.word_length, "%s: %s", kind, line.word.c_str());
    if (!line.rest.empty())
        proto_tree_add_text(
            pop_tree, line.rest_offset, frame_bytes_left(line.rest_offset), "%s Arg: %s", kind, line.rest.c_str());
}

}  // namespace

void register_pop()
{
    static field_reg fields[] = {
        {&hf_pop_response, {"Response", "pop.response", FT_BOOLEAN, DISPLAY_NONE, nullptr, 0, "TRUE if POP response"}},
        {&hf_pop_request, {"Request", "pop.request", FT_BOOLEAN, DISPLAY_NONE, nullptr, 0, "TRUE if POP request"}},
    };
    static int *subtrees[] = {&ett_pop};
    proto_pop = proto_declare_protocol("Post Office Protocol", "pop");
    proto_declare_fields(proto_pop, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_pop()
{
    dispatch_table_add("tcp.port", 110, dissect_pop);
}
