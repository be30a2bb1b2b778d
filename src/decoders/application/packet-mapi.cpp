// MAPI: Exchange's remote procedure traffic, shown as an opaque request or response.
#include "column.h"
#include "decoder-entries.h"
#include "dispatch.h"

namespace {

int proto_mapi = -1;
int hf_mapi_response = -1;
int hf_mapi_request = -1;
int ett_mapi = 0;

void dissect_mapi(const uint8_t *, int offset, frame_data *fd, proto_node *tree)
{
    int is_request = request_by_matched_port();
    proto_node *mapi_tree = request_response_begin(fd, tree, proto_mapi, ett_mapi, offset, "MAPI");
    packet_column_set_text(fd, COLFMT_INFO, is_request ? "Request" : "Response");
    if (mapi_tree)
        request_response_add_opaque(mapi_tree, hf_mapi_request, hf_mapi_response, is_request, offset);
}

}  // namespace

void register_mapi()
{
    static field_reg fields[] = {
        {&hf_mapi_response,
         {"Response", "mapi.response", FT_BOOLEAN, DISPLAY_NONE, nullptr, 0, "TRUE if MAPI response"}},
        {&hf_mapi_request, {"Request", "mapi.request", FT_BOOLEAN, DISPLAY_NONE, nullptr, 0, "TRUE if MAPI request"}},
    };
    static int *subtrees[] = {&ett_mapi};
    proto_mapi = proto_declare_protocol("MAPI", "mapi");
    proto_declare_fields(proto_mapi, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_mapi()
{
    dispatch_table_add("tcp.port", 1065, dissect_mapi);
}
