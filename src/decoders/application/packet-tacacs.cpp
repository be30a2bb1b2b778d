// TACACS: XTACACS over UDP and TACACS+ over TCP, shown as opaque requests and responses.
#include "column.h"
#include "decoder-entries.h"
#include "dispatch.h"

namespace {

int proto_tacacs = -1;
int hf_tacacs_version = -1;
int hf_tacacs_response = -1;
int hf_tacacs_request = -1;
int ett_tacacs = 0;

void dissect_tacacs_version(int offset, frame_data *fd, proto_node *tree, const char *version)
{
    int is_request = request_by_matched_port();
    proto_node *tacacs_tree = request_response_begin(fd, tree, proto_tacacs, ett_tacacs, offset, "TACACS");
    packet_column_set_text(fd, COLFMT_INFO, is_request ? "Request" : "Response");
    if (!tacacs_tree)
        return;
    proto_tree_add_item(tacacs_tree, hf_tacacs_version, offset, 0, version);
    request_response_add_opaque(tacacs_tree, hf_tacacs_request, hf_tacacs_response, is_request, offset);
}

void tacacs_dissect_xtacacs(const uint8_t *, int offset, frame_data *fd, proto_node *tree)
{
    dissect_tacacs_version(offset, fd, tree, "XTacacs");
}

void tacacs_dissect_tacplus(const uint8_t *, int offset, frame_data *fd, proto_node *tree)
{
    dissect_tacacs_version(offset, fd, tree, "Tacacs+");
}

}  // namespace

void register_tacacs()
{
    static field_reg fields[] = {
        {&hf_tacacs_version,
         {"Tacacs Version", "tacacs.version", FT_STRING, DISPLAY_NONE, nullptr, 0, "xtacacs or tacplus"}},
        {&hf_tacacs_response,
         {"Response", "tacacs.response", FT_BOOLEAN, DISPLAY_NONE, nullptr, 0, "TRUE if TACACS response"}},
        {&hf_tacacs_request,
         {"Request", "tacacs.request", FT_BOOLEAN, DISPLAY_NONE, nullptr, 0, "TRUE if TACACS request"}},
    };
    static int *subtrees[] = {&ett_tacacs};
    proto_tacacs = proto_declare_protocol("TACACS", "tacacs");
    proto_declare_fields(proto_tacacs, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_tacacs()
{
    dispatch_table_add("udp.port", 49, tacacs_dissect_xtacacs);
    dispatch_table_add("tcp.port", 49, tacacs_dissect_tacplus);
}
