// Portmap and rpcbind (ONC RPC program 100000, versions 1 to 4): the arguments and results of their procedures.
#include <optional>

#include "decoder-entries.h"
#include "frame-bytes.h"
#include "frame-reader.h"
#include "ipproto.h"

namespace {

constexpr uint32_t PORTMAP_PROGRAM = 100000;
constexpr int MAPPING_LENGTH = 16;  // program, version, protocol, port

int proto_portmap = -1;
int hf_portmap_prog = -1;
int hf_portmap_port = -1;
int hf_portmap_proc = -1;
int hf_portmap_proto = -1;
int hf_portmap_version = -1;
int hf_portmap_answer = -1;
int hf_portmap_rpcb = -1;
int hf_portmap_rpcb_prog = -1;
int hf_portmap_rpcb_version = -1;
int hf_portmap_rpcb_netid = -1;
int hf_portmap_rpcb_addr = -1;
int hf_portmap_rpcb_owner = -1;
int hf_portmap_uaddr = -1;
int hf_portmap_value_follows = -1;
int ett_portmap = 0;
int ett_portmap_rpcb = 0;
int ett_portmap_entry = 0;

const bool_text_pair yes_no = {"Yes", "No"};

std::optional<uint32_t> word_at(const uint8_t *pd, int offset)
{
    frame_reader r(pd, offset, 4);
    return r.be32();
}

// The four words of a mapping, all captured.
struct mapping {
    uint32_t program, version, protocol, port;
};
std::optional<mapping> mapping_at(const uint8_t *pd, int offset)
{
    if (!frame_has_bytes(offset, MAPPING_LENGTH))
        return std::nullopt;
    return mapping{*word_at(pd, offset), *word_at(pd, offset + 4), *word_at(pd, offset + 8), *word_at(pd, offset + 12)};
}

// How the calls that carry a mapping label its program and protocol.
enum mapping_labels {
    UNSIGNED_LABELS,  // GETPORT
    SIGNED_LABELS,    // SET
    UNSET_LABELS      // UNSET: the program signed, the protocol by the field alone
};

int add_mapping_call(const uint8_t *pd, int offset, proto_node *tree, mapping_labels labels)
{
    std::optional<mapping> m = mapping_at(pd, offset);
    if (!m)
        return offset;
    if (!tree)
        return offset + MAPPING_LENGTH;
    const char *program = rpc_program_short_name(m->program);
    if (labels == UNSIGNED_LABELS)
        proto_tree_add_uint_labelled(
            tree, hf_portmap_prog, offset, 4, m->program, "Program: %s (%u)", program, m->program);
    else
        proto_tree_add_uint_labelled(tree,
                                     hf_portmap_prog,
                                     offset,
                                     4,
                                     m->program,
                                     "Program: %s (%d)",
                                     program,
                                     static_cast<int32_t>(m->program));
    proto_tree_add_item(tree, hf_portmap_version, offset + 4, 4, m->version);
    if (labels == UNSET_LABELS)
        proto_tree_add_item(tree, hf_portmap_proto, offset + 8, 4, m->protocol);
    else if (labels == SIGNED_LABELS)
        proto_tree_add_uint_labelled(tree,
                                     hf_portmap_proto,
                                     offset + 8,
                                     4,
                                     m->protocol,
                                     "Proto: %s (%d)",
                                     ipproto_name(m->protocol),
                                     static_cast<int32_t>(m->protocol));
    else
        proto_tree_add_uint_labelled(tree,
                                     hf_portmap_proto,
                                     offset + 8,
                                     4,
                                     m->protocol,
                                     "Proto: %s (%u)",
                                     ipproto_name(m->protocol),
                                     m->protocol);
    proto_tree_add_item(tree, hf_portmap_port, offset + 12, 4, m->port);
    return offset + MAPPING_LENGTH;
}

int getport_call(const uint8_t *pd, int offset, frame_data *, proto_node *tree)
{
    return add_mapping_call(pd, offset, tree, UNSIGNED_LABELS);
}

int set_call(const uint8_t *pd, int offset, frame_data *, proto_node *tree)
{
    return add_mapping_call(pd, offset, tree, SIGNED_LABELS);
}

int unset_call(const uint8_t *pd, int offset, frame_data *, proto_node *tree)
{
    return add_mapping_call(pd, offset, tree, UNSET_LABELS);
}

int getport_reply(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    return rpc_add_xdr_uint32(pd, offset, fd, tree, hf_portmap_port);
}

int set_unset_reply(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!tree)
        return offset;
    return rpc_add_xdr_uint32(pd, offset, fd, tree, hf_portmap_answer);
}

// One entry of a version 2 DUMP reply, whose 16 bytes were captured.
int dump_entry(const uint8_t *pd, int offset, frame_data *, proto_node *tree)
{
    std::optional<mapping> m = mapping_at(pd, offset);
    if (!m)
        return offset;
    if (tree) {
        const char *program = rpc_program_short_name(m->program);
        proto_node *item = proto_tree_add_text(tree,
                                               offset,
                                               MAPPING_LENGTH,
                                               "Map Entry: %s (%u) V%d",
                                               program,
                                               m->program,
                                               static_cast<int32_t>(m->version));
        proto_node *entry_tree = proto_item_make_subtree(item, ett_portmap_entry);
        proto_tree_add_uint_labelled(
            entry_tree, hf_portmap_prog, offset, 4, m->program, "Program: %s (%u)", program, m->program);
        proto_tree_add_item(entry_tree, hf_portmap_version, offset + 4, 4, m->version);
        proto_tree_add_uint_labelled(entry_tree,
                                     hf_portmap_proto,
                                     offset + 8,
                                     4,
                                     m->protocol,
                                     "Protocol: %s (0x%02x)",
                                     ipproto_name(m->protocol),
                                     m->protocol);
        proto_tree_add_item(entry_tree, hf_portmap_port, offset + 12, 4, m->port);
    }
    return offset + MAPPING_LENGTH;
}

// An rpcbind entry: program, version, and the network id, universal address and owner strings.
int rpcb_entry(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    proto_node *item = proto_tree_add_item(tree, hf_portmap_rpcb, offset, frame_bytes_left(offset));
    proto_node *entry_tree = proto_item_make_subtree(item, ett_portmap_rpcb);
    auto program = word_at(pd, offset);
    if (!program)
        return offset;
    proto_tree_add_uint_labelled(entry_tree,
                                 hf_portmap_rpcb_prog,
                                 offset,
                                 4,
                                 *program,
                                 "Program: %s (%u)",
                                 rpc_program_short_name(*program),
                                 *program);
    int at = rpc_add_xdr_uint32(pd, offset + 4, fd, entry_tree, hf_portmap_rpcb_version);
    if (at == offset + 4)
        return at;
    at = rpc_add_xdr_string(pd, at, fd, entry_tree, hf_portmap_rpcb_netid, nullptr);
    at = rpc_add_xdr_string(pd, at, fd, entry_tree, hf_portmap_rpcb_addr, nullptr);
    at = rpc_add_xdr_string(pd, at, fd, entry_tree, hf_portmap_rpcb_owner, nullptr);
    proto_item_set_length(item, at - offset);
    return at;
}

int getaddr_reply(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    return rpc_add_xdr_string(pd, offset, fd, tree, hf_portmap_uaddr, nullptr);
}

// The two dump lists: entries each after a "value follows" word. Version 2 goes on after any word
// but 0 and needs a whole entry; rpcbind goes on only after a 1.
int dump_list(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, rpc_decoder entry, int version_2)
{
    for (;;) {
        auto follows = word_at(pd, offset);
        if (!follows)
            return offset;
        proto_tree_add_item(tree, hf_portmap_value_follows, offset, 4, *follows);
        offset += 4;
        if (version_2 ? *follows == 0 : *follows != 1)
            return offset;
        int next = entry(pd, offset, fd, tree);
        if (next == offset && version_2)
            return offset;
        offset = next;
    }
}

int dump_reply(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    return dump_list(pd, offset, fd, tree, dump_entry, TRUE);
}

int rpcb_dump_reply(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    return dump_list(pd, offset, fd, tree, rpcb_entry, FALSE);
}

const rpc_procedure_row portmap_version_1[] = {
    {0, "NULL", nullptr, nullptr},
    {1, "SET", nullptr, nullptr},
    {2, "UNSET", nullptr, nullptr},
    {3, "GETPORT", nullptr, nullptr},
    {4, "DUMP", nullptr, nullptr},
    {5, "CALLIT", nullptr, nullptr},
    {0, nullptr, nullptr, nullptr},
};

const rpc_procedure_row portmap_version_2[] = {
    {0, "NULL", nullptr, nullptr},
    {1, "SET", set_call, set_unset_reply},
    {2, "UNSET", unset_call, set_unset_reply},
    {3, "GETPORT", getport_call, getport_reply},
    {4, "DUMP", nullptr, dump_reply},
    {5, "CALLIT", nullptr, nullptr},
    {0, nullptr, nullptr, nullptr},
};

const rpc_procedure_row portmap_version_3[] = {
    {0, "NULL", nullptr, nullptr},
    {1, "SET", nullptr, nullptr},
    {2, "UNSET", nullptr, nullptr},
    {3, "GETADDR", rpcb_entry, getaddr_reply},
    {4, "DUMP", nullptr, rpcb_dump_reply},
    {5, "CALLIT", nullptr, nullptr},
    {6, "GETTIME", nullptr, nullptr},
    {7, "UADDR2TADDR", nullptr, nullptr},
    {8, "TADDR2UADDR", nullptr, nullptr},
    {0, nullptr, nullptr, nullptr},
};

const rpc_procedure_row portmap_version_4[] = {
    {0, "NULL", nullptr, nullptr},
    {1, "SET", nullptr, nullptr},
    {2, "UNSET", nullptr, nullptr},
    {3, "GETADDR", rpcb_entry, getaddr_reply},
    {4, "DUMP", nullptr, rpcb_dump_reply},
    {5, "BCAST", nullptr, nullptr},
    {6, "GETTIME", nullptr, nullptr},
    {7, "UADDR2TADDR", nullptr, nullptr},
    {8, "TADDR2UADDR", nullptr, nullptr},
    {9, "GETVERSADDR", nullptr, nullptr},
    {10, "INDIRECT", nullptr, nullptr},
    {11, "GETADDRLIST", nullptr, nullptr},
    {12, "GETSTAT", nullptr, nullptr},
    {0, nullptr, nullptr, nullptr},
};

}  // namespace

void register_portmap()
{
    static field_reg fields[] = {
        {&hf_portmap_prog, {"Program", "portmap.prog", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Program"}},
        {&hf_portmap_port, {"Port", "portmap.port", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Port"}},
        {&hf_portmap_proc, {"Procedure", "portmap.proc", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Procedure"}},
        {&hf_portmap_proto, {"Protocol", "portmap.proto", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Protocol"}},
        {&hf_portmap_version, {"Version", "portmap.version", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Version"}},
        {&hf_portmap_answer, {"Answer", "portmap.answer", FT_BOOLEAN, 1, nullptr, 0, "Answer"}},
        {&hf_portmap_rpcb, {"RPCB", "portmap.rpcb", FT_NONE, DISPLAY_NONE, nullptr, 0, "RPCB"}},
        {&hf_portmap_rpcb_prog, {"Program", "portmap.rpcb.prog", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Program"}},
        {&hf_portmap_rpcb_version,
         {"Version", "portmap.rpcb.version", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Version"}},
        {&hf_portmap_rpcb_netid,
         {"Network Id", "portmap.rpcb.netid", FT_STRING, DISPLAY_NONE, nullptr, 0, "Network Id"}},
        {&hf_portmap_rpcb_addr,
         {"Universal Address", "portmap.rpcb.addr", FT_STRING, DISPLAY_NONE, nullptr, 0, "Universal Address"}},
        {&hf_portmap_rpcb_owner,
         {"Owner of this Service", "portmap.rpcb.owner", FT_STRING, DISPLAY_NONE, nullptr, 0, "Owner of this Service"}},
        {&hf_portmap_uaddr,
         {"Universal Address", "portmap.uaddr", FT_STRING, DISPLAY_NONE, nullptr, 0, "Universal Address"}},
        {&hf_portmap_value_follows,
         {"Value Follows", "portmap.value_follows", FT_BOOLEAN, 0, &yes_no, 0, "Value Follows"}},
    };
    static int *subtrees[] = {&ett_portmap, &ett_portmap_rpcb, &ett_portmap_entry};
    proto_portmap = proto_declare_protocol("Portmap", "portmap");
    proto_declare_fields(proto_portmap, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_portmap()
{
    rpc_add_program(proto_portmap, PORTMAP_PROGRAM, ett_portmap);
    rpc_add_procedures(PORTMAP_PROGRAM, 1, portmap_version_1);
    rpc_add_procedures(PORTMAP_PROGRAM, 2, portmap_version_2);
    rpc_add_procedures(PORTMAP_PROGRAM, 3, portmap_version_3);
    rpc_add_procedures(PORTMAP_PROGRAM, 4, portmap_version_4);
}
