// LPD: a print-spooler command with its printer and options, a one-byte answer, or job data.
#include <cstring>

#include "column.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "frame-reader.h"

namespace {

int proto_lpd = -1;
int hf_lpd_response = -1;
int hf_lpd_request = -1;
int ett_lpd = 0;

const value_name lpd_request_names[] = {
    {0, "Unknown command"},
    {1, "LPC: start print / jobcmd: abort"},
    {2, "LPR: transfer a printer job / jobcmd: receive control file"},
    {3, "LPQ: print short form of queue status / jobcmd: receive data file"},
    {4, "LPQ: print long form of queue status"},
    {5, "LPRM: remove jobs"},
    {6, "LPRng lpc: do control operation"},
    {7, "LPRng lpr: transfer a block format print job"},
    {8, "LPRng lpc: secure command transfer"},
    {9, "LPRng lpq: verbose status information"},
    {0, nullptr},
};

const value_name lpd_response_names[] = {
    {0, "Success: accepted, proceed"},
    {1, "Queue not accepting jobs"},
    {2, "Queue temporarily full, retry later"},
    {3, "Bad job format, do not retry"},
    {0, nullptr},
};

constexpr uint8_t LPD_LAST_COMMAND = 9;

// The kind is told by the bytes, not by the port: one byte answers, a command byte begins a request.
void dissect_lpd(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    frame_reader r(pd, offset);
    int captured = r.left();
    const uint8_t *bytes = r.bytes(captured);
    proto_node *lpd_tree = request_response_begin(fd, tree, proto_lpd, ett_lpd, offset, "LPD");
    if (captured == 0)  // nothing captured tells the kind
        return;
    int is_response = captured == 1;
    int is_continuation = !is_response && bytes[0] > LPD_LAST_COMMAND;
    if (is_response)
        packet_column_set_text(fd, COLFMT_INFO, "LPD response");
    else if (is_continuation)
        packet_column_set_text(fd, COLFMT_INFO, "LPD continuation");
    else
        packet_column_set_text(fd, COLFMT_INFO, packet_value_name(bytes[0], lpd_request_names));
    if (!lpd_tree)
        return;
    proto_tree_add_hidden_item(lpd_tree, is_response ? hf_lpd_response : hf_lpd_request, offset, 0, TRUE);
    if (is_response) {
        if (const char *text = packet_value_name(bytes[0], lpd_response_names))
            proto_tree_add_text(lpd_tree, offset, 1, "Response: %s", text);
        else
            dissect_data(pd, offset, fd, tree);
        return;
    }
    if (is_continuation) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    // The printer and options run to the first NUL or LF.
    const uint8_t *text = bytes + 1;
    const uint8_t *text_end = text;
    while (text_end < bytes + captured && *text_end != '\0' && *text_end != '\n')
        text_end++;
    if (text_end == bytes + captured) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    int text_length = static_cast<int>(text_end - text);
    proto_tree_add_text(lpd_tree, offset, 1, "%s", packet_value_name(bytes[0], lpd_request_names));
    proto_tree_add_text(
        lpd_tree, offset + 1, text_length, "Printer/options: %.*s", text_length, reinterpret_cast<const char *>(text));
}

}  // namespace

void register_lpd()
{
    static field_reg fields[] = {
        {&hf_lpd_response, {"Response", "lpd.response", FT_BOOLEAN, DISPLAY_NONE, nullptr, 0, "TRUE if LPD response"}},
        {&hf_lpd_request, {"Request", "lpd.request", FT_BOOLEAN, DISPLAY_NONE, nullptr, 0, "TRUE if LPD request"}},
    };
    static int *subtrees[] = {&ett_lpd};
    proto_lpd = proto_declare_protocol("Line Printer Daemon Protocol", "lpd");
    proto_declare_fields(proto_lpd, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_lpd()
{
    dispatch_table_add("tcp.port", 515, dissect_lpd);
}
