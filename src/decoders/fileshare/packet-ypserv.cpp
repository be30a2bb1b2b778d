// Yellow Pages Service (ONC RPC program 100004): the domain, FIRST, NEXT and MATCH arguments and results.
#include <initializer_list>

#include "decoder-entries.h"
#include "frame-reader.h"

namespace {

constexpr uint32_t YPSERV_PROGRAM = 100004;
constexpr uint32_t YP_TRUE = 1;

int proto_ypserv = -1;
int hf_ypserv_domain = -1;
int hf_ypserv_servesdomain = -1;
int hf_ypserv_map = -1;
int hf_ypserv_key = -1;
int hf_ypserv_value = -1;
int hf_ypserv_status = -1;
int ett_ypserv = 0;

const bool_text_pair yes_no = {"Yes", "No"};
const bool_text_pair ok_failed = {"Ok", "Failed"};

// The strings of a call, in order.
int add_strings(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, std::initializer_list<int> fields)
{
    if (!tree)
        return offset;
    for (int hf : fields)
        offset = rpc_add_xdr_string(pd, offset, fd, tree, hf, nullptr);
    return offset;
}

int domain_call(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    return add_strings(pd, offset, fd, tree, {hf_ypserv_domain});
}

int domain_reply(const uint8_t *pd, int offset, frame_data *, proto_node *tree)
{
    frame_reader r(pd, offset, 4);
    auto serves = r.be32();
    if (!serves)
        return offset;
    proto_tree_add_item(tree, hf_ypserv_servesdomain, offset, 4, *serves);
    return offset + 4;
}

int first_call(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    return add_strings(pd, offset, fd, tree, {hf_ypserv_domain, hf_ypserv_map});
}

int next_or_match_call(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    return add_strings(pd, offset, fd, tree, {hf_ypserv_domain, hf_ypserv_map, hf_ypserv_key});
}

// The status, then the value and, after FIRST and NEXT, the key. Only YP_TRUE is success: "no more"
// and the errors (negative) are failures.
int status_reply(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, int with_key)
{
    frame_reader r(pd, offset, 4);
    auto status = r.be32();
    if (!tree || !status)
        return offset;
    proto_tree_add_item(tree, hf_ypserv_status, offset, 4, *status == YP_TRUE);
    offset = rpc_add_xdr_string(pd, offset + 4, fd, tree, hf_ypserv_value, nullptr);
    return with_key ? rpc_add_xdr_string(pd, offset, fd, tree, hf_ypserv_key, nullptr) : offset;
}

int match_reply(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    return status_reply(pd, offset, fd, tree, FALSE);
}

int first_or_next_reply(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    return status_reply(pd, offset, fd, tree, TRUE);
}

const rpc_procedure_row ypserv_version_1[] = {
    {0, "NULL", nullptr, nullptr},
    {8, "ALL", nullptr, nullptr},
    {7, "CLEAR", nullptr, nullptr},
    {1, "DOMAIN", nullptr, nullptr},
    {2, "DOMAIN_NONACK", nullptr, nullptr},
    {4, "FIRST", nullptr, nullptr},
    {11, "MAPLIST", nullptr, nullptr},
    {9, "MASTER", nullptr, nullptr},
    {3, "MATCH", nullptr, nullptr},
    {5, "NEXT", nullptr, nullptr},
    {10, "ORDER", nullptr, nullptr},
    {6, "XFR", nullptr, nullptr},
    {0, nullptr, nullptr, nullptr},
};

const rpc_procedure_row ypserv_version_2[] = {
    {0, "NULL", nullptr, nullptr},
    {8, "ALL", nullptr, nullptr},
    {7, "CLEAR", nullptr, nullptr},
    {1, "DOMAIN", domain_call, domain_reply},
    {2, "DOMAIN_NONACK", domain_call, domain_reply},
    {4, "FIRST", first_call, first_or_next_reply},
    {11, "MAPLIST", nullptr, nullptr},
    {9, "MASTER", nullptr, nullptr},
    {3, "MATCH", next_or_match_call, match_reply},
    {5, "NEXT", next_or_match_call, first_or_next_reply},
    {10, "ORDER", nullptr, nullptr},
    {6, "XFR", nullptr, nullptr},
    {0, nullptr, nullptr, nullptr},
};

}  // namespace

void register_ypserv()
{
    static field_reg fields[] = {
        {&hf_ypserv_domain, {"Domain", "ypserv.domain", FT_STRING, DISPLAY_NONE, nullptr, 0, "Domain"}},
        {&hf_ypserv_servesdomain, {"Serves Domain", "ypserv.servesdomain", FT_BOOLEAN, 1, &yes_no, 0, "Serves Domain"}},
        {&hf_ypserv_map, {"Map Name", "ypserv.map", FT_STRING, DISPLAY_NONE, nullptr, 0, "Map Name"}},
        {&hf_ypserv_key, {"Key", "ypserv.key", FT_STRING, DISPLAY_NONE, nullptr, 0, "Key"}},
        {&hf_ypserv_value, {"Value", "ypserv.value", FT_STRING, DISPLAY_NONE, nullptr, 0, "Value"}},
        {&hf_ypserv_status, {"Status", "ypserv.status", FT_BOOLEAN, 1, &ok_failed, 0, "Status"}},
    };
    proto_ypserv = rpc_declare_program_protocol("Yellow Pages Service", "ypserv", &ett_ypserv);
    proto_declare_fields(proto_ypserv, fields, array_length(fields));
}

void handoff_ypserv()
{
    rpc_add_program(proto_ypserv, YPSERV_PROGRAM, ett_ypserv);
    rpc_add_procedures(YPSERV_PROGRAM, 1, ypserv_version_1);
    rpc_add_procedures(YPSERV_PROGRAM, 2, ypserv_version_2);
}
