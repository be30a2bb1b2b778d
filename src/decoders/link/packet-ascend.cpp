// Lucent/Ascend debug traces: the record's session, user, called number and task, then the frame
// itself as PPP or Ethernet.
#include <cstring>
#include <string>

#include "column.h"
#include "decoder-entries.h"

namespace {

enum {
    ASCEND_PPP_TRANSMIT = 1,
    ASCEND_PPP_RECEIVE = 2,
    ASCEND_ETHERNET = 3
};

int proto_ascend = -1;
int hf_ascend_type = -1;
int hf_ascend_session = -1;
int hf_ascend_called_number = -1;
int hf_ascend_chunk = -1;
int hf_ascend_task = -1;
int hf_ascend_user = -1;
int ett_ascend = 0;

const value_name ascend_type_names[] = {
    {ASCEND_PPP_TRANSMIT, "PPP Transmit"},
    {ASCEND_PPP_RECEIVE, "PPP Receive"},
    {ASCEND_ETHERNET, "Ethernet"},
    {0, nullptr},
};

// What the capture-file reader put into the record's pseudo-header.
struct ascend_record {
    uint32_t type;
    std::string user;
    uint32_t session;
    std::string called_number;
    uint32_t chunk;
    uint32_t task;
};

// A name field of the pseudo-header: it ends at its NUL, or after its last character when it has none.
template <size_t N>
std::string pseudo_header_text(const char (&text)[N])
{
    return std::string(text, strnlen(text, N));
}

// The only place that reads the pseudo-header.
ascend_record read_ascend_record(const frame_data *fd)
{
    const kvn_ascend_pseudo &ph = frame_pseudo_header(fd)->ascend;
    return {ph.type, pseudo_header_text(ph.user), ph.session, pseudo_header_text(ph.called_number), ph.chunk, ph.task};
}

void add_record_lines(proto_node *tree, const ascend_record &record)
{
    proto_node *item = proto_tree_add_text(tree, 0, 0, "Lucent/Ascend packet trace");
    proto_node *ascend_tree = proto_item_make_subtree(item, ett_ascend);
    proto_tree_add_item(ascend_tree, hf_ascend_type, 0, 0, record.type);
    if (record.type == ASCEND_ETHERNET) {
        proto_tree_add_item(ascend_tree, hf_ascend_called_number, 0, 0, record.called_number.c_str());
        proto_tree_add_item(ascend_tree, hf_ascend_chunk, 0, 0, record.chunk);
        proto_tree_add_hidden_item(ascend_tree, hf_ascend_session, 0, 0, 0u);
    } else {
        proto_tree_add_item(ascend_tree, hf_ascend_user, 0, 0, record.user.c_str());
        proto_tree_add_item(ascend_tree, hf_ascend_session, 0, 0, record.session);
        proto_tree_add_hidden_item(ascend_tree, hf_ascend_chunk, 0, 0, 0u);
    }
    proto_tree_add_item(ascend_tree, hf_ascend_task, 0, 0, record.task);
}

}  // namespace

void dissect_ascend(const uint8_t *pd, frame_data *fd, proto_node *tree)
{
    ascend_record record = read_ascend_record(fd);
    packet_column_set_text(fd, COLFMT_RES_DL_SRC, "N/A");
    packet_column_set_text(fd, COLFMT_RES_DL_DST, "N/A");
    packet_column_set_text(fd, COLFMT_PROTOCOL, "N/A");
    packet_column_set_text(fd, COLFMT_INFO, "Lucent/Ascend packet trace");
    if (tree)
        add_record_lines(tree, record);
    switch (record.type) {
    case ASCEND_PPP_TRANSMIT:
    case ASCEND_PPP_RECEIVE:
        dissect_ppp(pd, 0, fd, tree);
        break;
    case ASCEND_ETHERNET:
        dissect_eth(pd, 0, fd, tree);
        break;
    default:
        // A record type with no link layer: its bytes are still shown.
        dissect_data(pd, 0, fd, tree);
        break;
    }
}

void register_ascend()
{
    static field_reg fields[] = {
        {&hf_ascend_type, {"Link type", "ascend.type", FT_UINT32, DISPLAY_DECIMAL, ascend_type_names}},
        {&hf_ascend_session, {"Session ID", "ascend.sess", FT_UINT32, DISPLAY_DECIMAL}},
        {&hf_ascend_called_number, {"Called number", "ascend.number", FT_STRING, DISPLAY_NONE}},
        {&hf_ascend_chunk, {"WDD Chunk", "ascend.chunk", FT_UINT32, DISPLAY_HEX}},
        {&hf_ascend_task, {"Task", "ascend.task", FT_UINT32, DISPLAY_HEX}},
        {&hf_ascend_user, {"User name", "ascend.user", FT_STRING, DISPLAY_NONE}},
    };
    static int *subtrees[] = {&ett_ascend};
    proto_ascend = proto_declare_protocol("Lucent/Ascend debug output", "ascend");
    proto_declare_fields(proto_ascend, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
