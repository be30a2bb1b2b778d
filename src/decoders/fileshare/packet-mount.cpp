// Mount (ONC RPC program 100005, versions 1 to 3): the arguments and results of its procedures.
#include <cstdint>
#include <optional>
#include <string>

#include "decoder-entries.h"
#include "frame-bytes.h"
#include "frame-reader.h"

namespace {

constexpr uint32_t MOUNT_PROGRAM = 100005;
constexpr int PATHCONF_LENGTH = 36;

// The PATHCONF reply's mask bits.
enum : uint32_t {
    PC_ERROR_ALL = 0x1,
    PC_ERROR_LINK_MAX = 0x2,
    PC_ERROR_MAX_CANON = 0x4,
    PC_ERROR_MAX_INPUT = 0x8,
    PC_ERROR_NAME_MAX = 0x10,
    PC_ERROR_PATH_MAX = 0x20,
    PC_ERROR_PIPE_BUF = 0x40,
    PC_CHOWN_RESTRICTED = 0x80,
    PC_NO_TRUNC = 0x100,
    PC_ERROR_VDISABLE = 0x200
};

int proto_mount = -1;
int hf_mount_path = -1;
int hf_mount_status = -1;
int hf_mount_dump_hostname = -1;
int hf_mount_dump_directory = -1;
int hf_mount_dump_entry = -1;
int hf_mount_export_group = -1;
int hf_mount_export_groups = -1;
int hf_mount_export_directory = -1;
int hf_mount_export_entry = -1;
int hf_mount_pathconf_link_max = -1;
int hf_mount_pathconf_max_canon = -1;
int hf_mount_pathconf_max_input = -1;
int hf_mount_pathconf_name_max = -1;
int hf_mount_pathconf_path_max = -1;
int hf_mount_pathconf_pipe_buf = -1;
int hf_mount_pathconf_vdisable = -1;
int hf_mount_pathconf_mask = -1;
int hf_mount_pathconf_error_all = -1;
int hf_mount_pathconf_error_link_max = -1;
int hf_mount_pathconf_error_max_canon = -1;
int hf_mount_pathconf_error_max_input = -1;
int hf_mount_pathconf_error_name_max = -1;
int hf_mount_pathconf_error_path_max = -1;
int hf_mount_pathconf_error_pipe_buf = -1;
int hf_mount_pathconf_chown_restricted = -1;
int hf_mount_pathconf_no_trunc = -1;
int hf_mount_pathconf_error_vdisable = -1;
int hf_mount_flavors = -1;
int hf_mount_flavor = -1;
int ett_mount = 0;
int ett_mount_body = 0;
int ett_mount_groups = 0;
int ett_mount_exportlist = 0;
int ett_mount_pathconf_mask = 0;

const value_name mount_status_names[] = {
    {0, "OK"},
    {1, "ERR_PERM"},
    {2, "ERR_NOENT"},
    {5, "ERR_IO"},
    {13, "ERR_ACCESS"},
    {20, "ERR_NOTDIR"},
    {22, "ERR_INVAL"},
    {63, "ERR_NAMETOOLONG"},
    {10004, "ERR_NOTSUPP"},
    {10006, "ERR_SERVERFAULT"},
    {0, nullptr},
};

const bool_text_pair error_all = {"All info invalid", "Some or all info valid"};
const bool_text_pair error_link_max = {"LINK_MAX invalid", "LINK_MAX valid"};
const bool_text_pair error_max_canon = {"MAX_CANON invalid", "MAX_CANON valid"};
const bool_text_pair error_max_input = {"MAX_INPUT invalid", "MAX_INPUT valid"};
const bool_text_pair error_name_max = {"NAME_MAX invalid", "NAME_MAX valid"};
const bool_text_pair error_path_max = {"PATH_MAX invalid", "PATH_MAX valid"};
const bool_text_pair error_pipe_buf = {"PIPE_BUF invalid", "PIPE_BUF valid"};
const bool_text_pair chown_restricted = {"Only a privileged user can change the ownership of a file",
                                         "Users may give away their own files"};
const bool_text_pair no_trunc = {"File names that are too long will get an error",
                                 "File names that are too long will be truncated"};
const bool_text_pair error_vdisable = {"VDISABLE invalid", "VDISABLE valid"};

std::optional<uint32_t> word_at(const uint8_t *pd, int offset)
{
    frame_reader r(pd, offset, 4);
    return r.be32();
}

int path_call(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!tree)
        return offset;
    return rpc_add_xdr_string(pd, offset, fd, tree, hf_mount_path, nullptr);
}

// The status word of a MNT reply: none when it was not captured.
std::optional<uint32_t> add_status(const uint8_t *pd, int offset, proto_node *tree)
{
    auto status = word_at(pd, offset);
    if (status)
        proto_tree_add_item(tree, hf_mount_status, offset, 4, *status);
    return status;
}

int mnt_reply(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    auto status = add_status(pd, offset, tree);
    if (!status)
        return offset;
    if (*status != 0)
        return offset + 4;
    return nfs_add_fh2(pd, offset + 4, fd, tree, "fhandle");
}

int mnt3_reply(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    auto status = add_status(pd, offset, tree);
    if (!status)
        return offset;
    if (*status != 0)
        return offset + 4;
    int at = nfs_add_fh3(pd, offset + 4, fd, tree, "fhandle");
    auto flavors = word_at(pd, at);
    if (!flavors)
        return at;
    proto_tree_add_item(tree, hf_mount_flavors, at, 4, *flavors);
    at += 4;
    // Only the flavors captured; the count cannot carry the walk past them.
    for (uint32_t i = 0; i < *flavors; i++) {
        auto flavor = word_at(pd, at);
        if (!flavor)
            break;
        proto_tree_add_item(tree, hf_mount_flavor, at, 4, *flavor);
        at += 4;
    }
    return at;
}

int mount_list_entry(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    proto_node *item = proto_tree_add_item(tree, hf_mount_dump_entry, offset, frame_bytes_left(offset));
    proto_node *entry_tree = proto_item_make_subtree(item, ett_mount_body);
    std::string host, directory;
    int at = rpc_add_xdr_string(pd, offset, fd, entry_tree, hf_mount_dump_hostname, tree ? &host : nullptr);
    at = rpc_add_xdr_string(pd, at, fd, entry_tree, hf_mount_dump_directory, tree ? &directory : nullptr);
    proto_item_set_label(item, "Mount List Entry: %s:%s", host.c_str(), directory.c_str());
    proto_item_set_length(item, at - offset);
    return at;
}

int dump_reply(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    return rpc_add_xdr_list(pd, offset, fd, tree, mount_list_entry);
}

int export_group(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    return rpc_add_xdr_string(pd, offset, fd, tree, hf_mount_export_group, nullptr);
}

int export_entry(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    proto_node *item = proto_tree_add_item(tree, hf_mount_export_entry, offset, frame_bytes_left(offset));
    proto_node *entry_tree = proto_item_make_subtree(item, ett_mount_exportlist);
    std::string directory;
    int at = rpc_add_xdr_string(pd, offset, fd, entry_tree, hf_mount_export_directory, tree ? &directory : nullptr);
    proto_node *groups = proto_tree_add_item(entry_tree, hf_mount_export_groups, at, frame_bytes_left(at));
    int groups_end = rpc_add_xdr_list(pd, at, fd, proto_item_make_subtree(groups, ett_mount_groups), export_group);
    // Only the list's closing word: no group may mount it.
    if (groups_end - at == 4)
        proto_item_set_label(groups, "Groups: empty");
    proto_item_set_length(groups, groups_end - at);
    proto_item_set_label(item, "Export List Entry: %s", directory.c_str());
    proto_item_set_length(item, groups_end - offset);
    return groups_end;
}

int export_reply(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    return rpc_add_xdr_list(pd, offset, fd, tree, export_entry);
}

// A value of the PATHCONF reply, shown only when none of the mask bits that make it invalid is set.
struct pathconf_value {
    int *hf;
    int at;
    int width;
    uint32_t invalid_bits;
};

int pathconf_reply(const uint8_t *pd, int offset, frame_data *, proto_node *tree)
{
    if (!frame_has_bytes(offset, PATHCONF_LENGTH))
        return offset;
    if (!tree)
        return offset + PATHCONF_LENGTH;
    frame_reader r(pd, offset, PATHCONF_LENGTH);
    uint16_t mask = *r.peek_be16(34);
    const pathconf_value values[] = {
        {&hf_mount_pathconf_link_max, 0, 4, PC_ERROR_ALL | PC_ERROR_LINK_MAX},
        {&hf_mount_pathconf_max_canon, 6, 2, PC_ERROR_ALL | PC_ERROR_MAX_CANON},
        {&hf_mount_pathconf_max_input, 10, 2, PC_ERROR_ALL | PC_ERROR_MAX_INPUT},
        {&hf_mount_pathconf_name_max, 14, 2, PC_ERROR_ALL | PC_ERROR_NAME_MAX},
        {&hf_mount_pathconf_path_max, 18, 2, PC_ERROR_ALL | PC_ERROR_PATH_MAX},
        {&hf_mount_pathconf_pipe_buf, 22, 2, PC_ERROR_ALL | PC_ERROR_PIPE_BUF},
        {&hf_mount_pathconf_vdisable, 31, 1, PC_ERROR_ALL | PC_ERROR_VDISABLE},
    };
    for (const pathconf_value &v : values) {
        if (mask & v.invalid_bits)
            continue;
        uint32_t value = v.width == 4 ? *r.peek_be32(v.at) : v.width == 2 ? *r.peek_be16(v.at) : *r.peek_u8(v.at);
        proto_tree_add_item(tree, *v.hf, offset + v.at, v.width, value);
    }
    proto_node *item = proto_tree_add_item(tree, hf_mount_pathconf_mask, offset + 34, 2, mask);
    proto_node *mask_tree = proto_item_make_subtree(item, ett_mount_pathconf_mask);
    for (int hf : {hf_mount_pathconf_error_all,
                   hf_mount_pathconf_error_link_max,
                   hf_mount_pathconf_error_max_canon,
                   hf_mount_pathconf_error_max_input,
                   hf_mount_pathconf_error_name_max,
                   hf_mount_pathconf_error_path_max,
                   hf_mount_pathconf_error_pipe_buf,
                   hf_mount_pathconf_chown_restricted,
                   hf_mount_pathconf_no_trunc,
                   hf_mount_pathconf_error_vdisable})
        proto_tree_add_item(mask_tree, hf, offset + 34, 2, mask);
    return offset + PATHCONF_LENGTH;
}

const rpc_procedure_row mount_version_1[] = {
    {0, "NULL", nullptr, nullptr},
    {1, "MNT", path_call, mnt_reply},
    {2, "DUMP", nullptr, dump_reply},
    {3, "UMNT", path_call, nullptr},
    {4, "UMNTALL", nullptr, nullptr},
    {5, "EXPORT", nullptr, export_reply},
    {6, "EXPORTALL", nullptr, export_reply},
    {0, nullptr, nullptr, nullptr},
};

const rpc_procedure_row mount_version_2[] = {
    {0, "NULL", nullptr, nullptr},
    {1, "MNT", path_call, mnt_reply},
    {2, "DUMP", nullptr, dump_reply},
    {3, "UMNT", path_call, nullptr},
    {4, "UMNTALL", nullptr, nullptr},
    {5, "EXPORT", nullptr, export_reply},
    {6, "EXPORTALL", nullptr, export_reply},
    {7, "PATHCONF", path_call, pathconf_reply},
    {0, nullptr, nullptr, nullptr},
};

const rpc_procedure_row mount_version_3[] = {
    {0, "NULL", nullptr, nullptr},
    {1, "MNT", path_call, mnt3_reply},
    {2, "DUMP", nullptr, dump_reply},
    {3, "UMNT", path_call, nullptr},
    {4, "UMNTALL", nullptr, nullptr},
    {5, "EXPORT", nullptr, export_reply},
    {0, nullptr, nullptr, nullptr},
};

}  // namespace

void register_mount()
{
    static field_reg fields[] = {
        {&hf_mount_path, {"Path", "mount.path", FT_STRING, DISPLAY_NONE, nullptr, 0, "Path"}},
        {&hf_mount_status, {"Status", "mount.status", FT_UINT32, DISPLAY_DECIMAL, mount_status_names, 0, "Status"}},
        {&hf_mount_dump_hostname, {"Hostname", "mount.dump.hostname", FT_STRING, DISPLAY_NONE, nullptr, 0, "Hostname"}},
        {&hf_mount_dump_directory,
         {"Directory", "mount.dump.directory", FT_STRING, DISPLAY_NONE, nullptr, 0, "Directory"}},
        {&hf_mount_dump_entry,
         {"Mount List Entry", "mount.dump.entry", FT_NONE, DISPLAY_NONE, nullptr, 0, "Mount List Entry"}},
        {&hf_mount_export_group, {"Group", "mount.export.group", FT_STRING, DISPLAY_NONE, nullptr, 0, "Group"}},
        {&hf_mount_export_groups, {"Groups", "mount.export.groups", FT_NONE, DISPLAY_NONE, nullptr, 0, "Groups"}},
        {&hf_mount_export_directory,
         {"Directory", "mount.export.directory", FT_STRING, DISPLAY_NONE, nullptr, 0, "Directory"}},
        {&hf_mount_export_entry,
         {"Export List Entry", "mount.export.entry", FT_NONE, DISPLAY_NONE, nullptr, 0, "Export List Entry"}},
        {&hf_mount_pathconf_link_max,
         {"Maximum number of links to a file",
          "mount.pathconf.link_max",
          FT_UINT32,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "Maximum number of links allowed to a file"}},
        {&hf_mount_pathconf_max_canon,
         {"Maximum terminal input line length",
          "mount.pathconf.max_canon",
          FT_UINT16,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "Max tty input line length"}},
        {&hf_mount_pathconf_max_input,
         {"Terminal input buffer size",
          "mount.pathconf.max_input",
          FT_UINT16,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "Terminal input buffer size"}},
        {&hf_mount_pathconf_name_max,
         {"Maximum file name length",
          "mount.pathconf.name_max",
          FT_UINT16,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "Maximum file name length"}},
        {&hf_mount_pathconf_path_max,
         {"Maximum path name length",
          "mount.pathconf.path_max",
          FT_UINT16,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "Maximum path name length"}},
        {&hf_mount_pathconf_pipe_buf,
         {"Pipe buffer size",
          "mount.pathconf.pipe_buf",
          FT_UINT16,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "Maximum amount of data that can be written atomically to a pipe"}},
        {&hf_mount_pathconf_vdisable,
         {"VDISABLE character",
          "mount.pathconf.vdisable_char",
          FT_UINT8,
          DISPLAY_HEX,
          nullptr,
          0,
          "Character value to disable a terminal special character"}},
        {&hf_mount_pathconf_mask,
         {"Reply error/status bits",
          "mount.pathconf.mask",
          FT_UINT16,
          DISPLAY_HEX,
          nullptr,
          0,
          "Bit mask with error and status bits"}},
        {&hf_mount_pathconf_error_all,
         {"ERROR_ALL", "mount.pathconf.mask.error_all", FT_BOOLEAN, 16, &error_all, PC_ERROR_ALL, ""}},
        {&hf_mount_pathconf_error_link_max,
         {"ERROR_LINK_MAX",
          "mount.pathconf.mask.error_link_max",
          FT_BOOLEAN,
          16,
          &error_link_max,
          PC_ERROR_LINK_MAX,
          ""}},
        {&hf_mount_pathconf_error_max_canon,
         {"ERROR_MAX_CANON",
          "mount.pathconf.mask.error_max_canon",
          FT_BOOLEAN,
          16,
          &error_max_canon,
          PC_ERROR_MAX_CANON,
          ""}},
        {&hf_mount_pathconf_error_max_input,
         {"ERROR_MAX_INPUT",
          "mount.pathconf.mask.error_max_input",
          FT_BOOLEAN,
          16,
          &error_max_input,
          PC_ERROR_MAX_INPUT,
          ""}},
        {&hf_mount_pathconf_error_name_max,
         {"ERROR_NAME_MAX",
          "mount.pathconf.mask.error_name_max",
          FT_BOOLEAN,
          16,
          &error_name_max,
          PC_ERROR_NAME_MAX,
          ""}},
        {&hf_mount_pathconf_error_path_max,
         {"ERROR_PATH_MAX",
          "mount.pathconf.mask.error_path_max",
          FT_BOOLEAN,
          16,
          &error_path_max,
          PC_ERROR_PATH_MAX,
          ""}},
        {&hf_mount_pathconf_error_pipe_buf,
         {"ERROR_PIPE_BUF",
          "mount.pathconf.mask.error_pipe_buf",
          FT_BOOLEAN,
          16,
          &error_pipe_buf,
          PC_ERROR_PIPE_BUF,
          ""}},
        {&hf_mount_pathconf_chown_restricted,
         {"CHOWN_RESTRICTED",
          "mount.pathconf.mask.chown_restricted",
          FT_BOOLEAN,
          16,
          &chown_restricted,
          PC_CHOWN_RESTRICTED,
          ""}},
        {&hf_mount_pathconf_no_trunc,
         {"NO_TRUNC", "mount.pathconf.mask.no_trunc", FT_BOOLEAN, 16, &no_trunc, PC_NO_TRUNC, ""}},
        {&hf_mount_pathconf_error_vdisable,
         {"ERROR_VDISABLE",
          "mount.pathconf.mask.error_vdisable",
          FT_BOOLEAN,
          16,
          &error_vdisable,
          PC_ERROR_VDISABLE,
          ""}},
        {&hf_mount_flavors, {"Flavors", "mount.flavors", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Flavors"}},
        {&hf_mount_flavor, {"Flavor", "mount.flavor", FT_UINT32, DISPLAY_DECIMAL, rpc_auth_flavor_names, 0, "Flavor"}},
    };
    static int *subtrees[] = {
        &ett_mount, &ett_mount_body, &ett_mount_groups, &ett_mount_exportlist, &ett_mount_pathconf_mask};
    proto_mount = proto_declare_protocol("Mount Service", "mount");
    proto_declare_fields(proto_mount, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_mount()
{
    rpc_add_program(proto_mount, MOUNT_PROGRAM, ett_mount);
    rpc_add_procedures(MOUNT_PROGRAM, 1, mount_version_1);
    rpc_add_procedures(MOUNT_PROGRAM, 2, mount_version_2);
    rpc_add_procedures(MOUNT_PROGRAM, 3, mount_version_3);
}
