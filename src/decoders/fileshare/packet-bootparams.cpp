// Boot Parameters (ONC RPC program 100026): the WHOAMI and GETFILE arguments and results.
#include <optional>

#include "decoder-entries.h"
#include "frame-reader.h"

namespace {

constexpr uint32_t BOOTPARAMS_PROGRAM = 100026;
constexpr uint32_t ADDRESS_TYPE_IPV4 = 1;

int proto_bootparams = -1;
int hf_bootparams_host = -1;
int hf_bootparams_domain = -1;
int hf_bootparams_fileid = -1;
int hf_bootparams_filepath = -1;
int hf_bootparams_hostaddr = -1;
int hf_bootparams_routeraddr = -1;
int ett_bootparams = 0;

// An address: its type word, and for an IPv4 address four words each holding one byte in its last.
int add_address(const uint8_t *pd, int offset, proto_node *tree, int hf)
{
    frame_reader r(pd, offset);
    auto type = r.be32();
    if (!type)
        return offset;
    if (*type != ADDRESS_TYPE_IPV4)
        return offset + 4;
    const uint8_t *words = r.bytes(16);
    if (!words)
        return offset + 4;
    const uint8_t address[4] = {words[3], words[7], words[11], words[15]};
    proto_tree_add_item(tree, hf, offset + 4, 16, address);
    return offset + 20;
}

int whoami_call(const uint8_t *pd, int offset, frame_data *, proto_node *tree)
{
    if (!tree)
        return offset;
    return add_address(pd, offset, tree, hf_bootparams_hostaddr);
}

int whoami_reply(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!tree)
        return offset;
    offset = rpc_add_xdr_string(pd, offset, fd, tree, hf_bootparams_host, nullptr);
    offset = rpc_add_xdr_string(pd, offset, fd, tree, hf_bootparams_domain, nullptr);
    return add_address(pd, offset, tree, hf_bootparams_routeraddr);
}

int getfile_call(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!tree)
        return offset;
    offset = rpc_add_xdr_string(pd, offset, fd, tree, hf_bootparams_host, nullptr);
    return rpc_add_xdr_string(pd, offset, fd, tree, hf_bootparams_fileid, nullptr);
}

int getfile_reply(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!tree)
        return offset;
    offset = rpc_add_xdr_string(pd, offset, fd, tree, hf_bootparams_host, nullptr);
    offset = add_address(pd, offset, tree, hf_bootparams_hostaddr);
    return rpc_add_xdr_string(pd, offset, fd, tree, hf_bootparams_filepath, nullptr);
}

const rpc_procedure_row bootparams_version_1[] = {
    {0, "NULL", nullptr, nullptr},
    {1, "WHOAMI", whoami_call, whoami_reply},
    {2, "GETFILE", getfile_call, getfile_reply},
    {0, nullptr, nullptr, nullptr},
};

}  // namespace

void register_bootparams()
{
    static field_reg fields[] = {
        {&hf_bootparams_host, {"Client Host", "bootparams.host", FT_STRING, DISPLAY_NONE, nullptr, 0, "Client Host"}},
        {&hf_bootparams_domain,
         {"Client Domain", "bootparams.domain", FT_STRING, DISPLAY_NONE, nullptr, 0, "Client Domain"}},
        {&hf_bootparams_fileid, {"File ID", "bootparams.fileid", FT_STRING, DISPLAY_NONE, nullptr, 0, "File ID"}},
        {&hf_bootparams_filepath,
         {"File Path", "bootparams.filepath", FT_STRING, DISPLAY_NONE, nullptr, 0, "File Path"}},
        {&hf_bootparams_hostaddr,
         {"Client Address", "bootparams.hostaddr", FT_IPv4, DISPLAY_NONE, nullptr, 0, "Address"}},
        {&hf_bootparams_routeraddr,
         {"Router Address", "bootparams.routeraddr", FT_IPv4, DISPLAY_NONE, nullptr, 0, "Router Address"}},
    };
    proto_bootparams = rpc_declare_program_protocol("Boot Parameters", "bootparams", &ett_bootparams);
    proto_declare_fields(proto_bootparams, fields, array_length(fields));
}

void handoff_bootparams()
{
    rpc_add_program(proto_bootparams, BOOTPARAMS_PROGRAM, ett_bootparams);
    rpc_add_procedures(BOOTPARAMS_PROGRAM, 1, bootparams_version_1);
}
