// NFS (ONC RPC program 100003, versions 2 and 3): the arguments and results of its procedures.
#include <cstdint>
#include <optional>
#include <string>

#include "decoder-entries.h"
#include "frame-bytes.h"
#include "frame-reader.h"

namespace {

constexpr uint32_t NFS_PROGRAM = 100003;
constexpr int FHSIZE = 32;                  // a version 2 handle
constexpr int HANDLE_ROW = 16;              // bytes of a handle shown on one line
constexpr uint32_t NO_VALUE = 0xFFFFFFFFu;  // a version 2 settable attribute left as it is

int proto_nfs = -1;
int hf_nfs_status2 = -1;
int hf_nfs_name = -1;
int hf_nfs_readlink_data = -1;
int hf_nfs_read_offset = -1;
int hf_nfs_read_count = -1;
int hf_nfs_read_totalcount = -1;
int hf_nfs_data = -1;
int hf_nfs_write_beginoffset = -1;
int hf_nfs_write_offset = -1;
int hf_nfs_write_totalcount = -1;
int hf_nfs_symlink_to = -1;
int hf_nfs_readdir_cookie = -1;
int hf_nfs_readdir_count = -1;
int hf_nfs_readdir_value_follows = -1;
int hf_nfs_readdir_entry = -1;
int hf_nfs_readdir_entry_fileid = -1;
int hf_nfs_readdir_entry_name = -1;
int hf_nfs_readdirplus_entry_name = -1;
int hf_nfs_readdir_entry_cookie = -1;
int hf_nfs_readdir_eof = -1;
int hf_nfs_statfs_tsize = -1;
int hf_nfs_statfs_bsize = -1;
int hf_nfs_statfs_blocks = -1;
int hf_nfs_statfs_bfree = -1;
int hf_nfs_statfs_bavail = -1;
int hf_nfs_ftype3 = -1;
int hf_nfs_nfsstat3 = -1;
int hf_nfs_read_eof = -1;
int hf_nfs_write_stable = -1;
int hf_nfs_write_committed = -1;
int hf_nfs_createmode3 = -1;
int hf_nfs_fsstat_invarsec = -1;
int hf_nfs_fsinfo_rtmax = -1;
int hf_nfs_fsinfo_rtpref = -1;
int hf_nfs_fsinfo_rtmult = -1;
int hf_nfs_fsinfo_wtmax = -1;
int hf_nfs_fsinfo_wtpref = -1;
int hf_nfs_fsinfo_wtmult = -1;
int hf_nfs_fsinfo_dtpref = -1;
int hf_nfs_fsinfo_properties = -1;
int hf_nfs_pathconf_linkmax = -1;
int hf_nfs_pathconf_name_max = -1;
int hf_nfs_pathconf_no_trunc = -1;
int hf_nfs_pathconf_chown_restricted = -1;
int hf_nfs_pathconf_case_insensitive = -1;
int hf_nfs_pathconf_case_preserving = -1;

int ett_nfs = 0;
int ett_nfs_fh2 = 0;
int ett_nfs_timeval = 0;
int ett_nfs_mode = 0;
int ett_nfs_fattr = 0;
int ett_nfs_sattr = 0;
int ett_nfs_diropargs = 0;
int ett_nfs_readdir_entry = 0;
int ett_nfs_mode3 = 0;
int ett_nfs_specdata3 = 0;
int ett_nfs_fh3 = 0;
int ett_nfs_nfstime3 = 0;
int ett_nfs_fattr3 = 0;
int ett_nfs_post_op_fh3 = 0;
int ett_nfs_sattr3 = 0;
int ett_nfs_diropargs3 = 0;
int ett_nfs_sattrguard3 = 0;
int ett_nfs_set_mode3 = 0;
int ett_nfs_set_uid3 = 0;
int ett_nfs_set_gid3 = 0;
int ett_nfs_set_size3 = 0;
int ett_nfs_set_atime = 0;
int ett_nfs_set_mtime = 0;
int ett_nfs_pre_op_attr = 0;
int ett_nfs_post_op_attr = 0;
int ett_nfs_wcc_attr = 0;
int ett_nfs_wcc_data = 0;
int ett_nfs_access = 0;
int ett_nfs_fsinfo_properties = 0;

const bool_text_pair yes_no = {"Yes", "No"};

const value_name nfs2_status_names[] = {
    {0, "OK"},          {1, "ERR_PERM"},         {2, "ERR_NOENT"},     {5, "ERR_IO"},
    {6, "ERR_NX_IO"},   {13, "ERR_ACCES"},       {17, "ERR_EXIST"},    {19, "ERR_NODEV"},
    {20, "ERR_NOTDIR"}, {21, "ERR_ISDIR"},       {27, "ERR_FBIG"},     {28, "ERR_NOSPC"},
    {30, "ERR_ROFS"},   {63, "ERR_NAMETOOLONG"}, {66, "ERR_NOTEMPTY"}, {69, "ERR_DQUOT"},
    {70, "ERR_STALE"},  {99, "ERR_WFLUSH"},      {0, nullptr},
};

const value_name nfs3_status_names[] = {
    {0, "OK"},
    {1, "ERR_PERM"},
    {2, "ERR_NOENT"},
    {5, "ERR_IO"},
    {6, "ERR_NX_IO"},
    {13, "ERR_ACCES"},
    {17, "ERR_EXIST"},
    {18, "ERR_XDEV"},
    {19, "ERR_NODEV"},
    {20, "ERR_NOTDIR"},
    {21, "ERR_ISDIR"},
    {22, "ERR_INVAL"},
    {27, "ERR_FBIG"},
    {28, "ERR_NOSPC"},
    {30, "ERR_ROFS"},
    {31, "ERR_MLINK"},
    {63, "ERR_NAMETOOLONG"},
    {66, "ERR_NOTEMPTY"},
    {69, "ERR_DQUOT"},
    {70, "ERR_STALE"},
    {71, "ERR_REMOTE"},
    {10001, "ERR_BADHANDLE"},
    {10002, "ERR_NOT_SYNC"},
    {10003, "ERR_BAD_COOKIE"},
    {10004, "ERR_NOTSUPP"},
    {10005, "ERR_TOOSMALL"},
    {10006, "ERR_SERVERFAULT"},
    {10007, "ERR_BADTYPE"},
    {10008, "ERR_JUKEBOX"},
    {0, nullptr},
};

const value_name nfs3_type_names[] = {
    {1, "Regular File"},
    {2, "Directory"},
    {3, "Block Special Device"},
    {4, "Character Special Device"},
    {5, "Symbolic Link"},
    {6, "Socket"},
    {7, "Named Pipe"},
    {0, nullptr},
};

const value_name stable_mode_names[] = {
    {0, "UNSTABLE"},
    {1, "DATA_SYNC"},
    {2, "FILE_SYNC"},
    {0, nullptr},
};

const value_name create_mode_names[] = {
    {0, "UNCHECKED"},
    {1, "GUARDED"},
    {2, "EXCLUSIVE"},
    {0, nullptr},
};

const value_name nfs2_type_names[] = {
    {0, "Non-File"},
    {1, "Regular File"},
    {2, "Directory"},
    {3, "Block Special Device"},
    {4, "Character Special Device"},
    {5, "Symbolic Link"},
    {0, nullptr},
};

// Looked up with the mode masked by 0xE000 and not shifted.
const value_name nfs2_mode_format_names[] = {
    {0x4000, "Directory"},
    {0x2000, "Character Special Device"},
    {0x6000, "Block Special Device"},
    {0x8000, "Regular File"},
    {0xA000, "Symbolic Link"},
    {0xC000, "Named Socket"},
    {0, nullptr},
};

// The texts of the switch words in front of optional parts.
const value_name follows_names[] = {
    {0, "no value"},
    {1, "value follows"},
    {0, nullptr},
};
const value_name set_time_names[] = {
    {0, "don't change"},
    {1, "set to server time"},
    {2, "set to client time"},
    {0, nullptr},
};
constexpr uint32_t VALUE_FOLLOWS = 1;
constexpr uint32_t SET_TO_CLIENT_TIME = 2;

// One bit of a word shown as a picture and the text for set or clear.
struct bit_text {
    uint32_t mask;
    const char *set;
    const char *clear;
};

const bit_text permission_bits[] = {
    {0x800, "Set user id on exec", "not SUID"},
    {0x400, "Set group id on exec", "not SGID"},
    {0x200, "Save swapped text even after use", "not save swapped text"},
    {0x100, "Read permission for owner", "no Read permission for owner"},
    {0x80, "Write permission for owner", "no Write permission for owner"},
    {0x40, "Execute permission for owner", "no Execute permission for owner"},
    {0x20, "Read permission for group", "no Read permission for group"},
    {0x10, "Write permission for group", "no Write permission for group"},
    {0x8, "Execute permission for group", "no Execute permission for group"},
    {0x4, "Read permission for others", "no Read permission for others"},
    {0x2, "Write permission for others", "no Write permission for others"},
    {0x1, "Execute permission for others", "no Execute permission for others"},
};

const bit_text access_bits[] = {
    {0x1, "allow READ", "not allow READ"},
    {0x2, "allow LOOKUP", "not allow LOOKUP"},
    {0x4, "allowed MODIFY", "not allow MODIFY"},
    {0x8, "allow EXTEND", "not allow EXTEND"},
    {0x10, "allow DELETE", "not allow DELETE"},
    {0x20, "allow EXECUTE", "not allow EXECUTE"},
};

const bit_text fsinfo_property_bits[] = {
    {0x10, "SETATTR can set time on server", "SETATTR can't set time on server"},
    {0x8, "PATHCONF is valid for all files", "PATHCONF should be get for every single file"},
    {0x2, "File System supports symbolic links", "File System does not symbolic hard links"},
    {0x1, "File System supports hard links", "File System does not support hard links"},
};

// Where the next part of a procedure's arguments or results begins. The offset is 64-bit because
// a handle's length word may carry it far past the frame. Once a part was missing, or the offset
// lies past the captured bytes, no later part adds anything: the procedure ends where it stopped.
struct nfs_cursor {
    const uint8_t *pd;
    frame_data *fd;
    int64_t offset;
    int stopped = FALSE;

    // TRUE when the next n bytes were captured and nothing was missing before them.
    int has(int64_t n) const { return !stopped && offset >= 0 && n >= 0 && offset + n <= dstate.captured_length; }
    // TRUE when parts may still be tried here: nothing missing and the offset within the capture.
    int live() const { return !stopped && offset >= 0 && offset <= dstate.captured_length; }
    // The offset of a part that has() or live() allowed (never past the captured bytes).
    int at() const { return end(); }
    // The next n bytes, or the end of the procedure when they were not captured.
    int need(int64_t n)
    {
        if (has(n))
            return TRUE;
        stopped = TRUE;
        return FALSE;
    }
    uint32_t word_at(int64_t from) const { return *frame_reader(pd, static_cast<int>(from), 4).be32(); }
    // The next word, moving past it; none (and the end) when it was not captured.
    std::optional<uint32_t> take_word()
    {
        if (!need(4))
            return std::nullopt;
        uint32_t value = word_at(offset);
        offset += 4;
        return value;
    }
    // What the procedure decoder returns: where it stopped, no further than the captured bytes.
    int end() const { return offset < dstate.captured_length ? static_cast<int>(offset) : dstate.captured_length; }
};

// An item's length from start, no longer than the captured bytes.
int clipped(int start, int64_t length)
{
    int64_t left = frame_bytes_left(start);
    return static_cast<int>(length < left ? (length < 0 ? 0 : length) : left);
}

// Whether a group shows when none of its bytes were captured.
enum group_kind {
    GROUP_OF_BYTES,  // no: nothing is shown, and the procedure ends there
    GROUP_MARKED     // yes: a directory entry, whose label then says it was cut
};

// A group item: a text item (or an item of a field) that first runs to the end of the captured
// bytes and, once its parts are added, covers what they took; a group cut short keeps running to
// the end of the captured bytes.
class nfs_group {
public:
    nfs_group(nfs_cursor &c, proto_node *tree, int subtree, const char *name, int hf = -1,
              group_kind kind = GROUP_OF_BYTES)
        : c_(c)
    {
        if (kind == GROUP_MARKED ? !c.live() : !c.has(1)) {
            c.stopped = TRUE;
            return;
        }
        start_ = c.at();
        int length = frame_bytes_left(start_);
        item_ = hf >= 0 ? proto_tree_add_item(tree, hf, start_, length)
                        : proto_tree_add_text(tree, start_, length, "%s", name ? name : "");
        tree_ = proto_item_make_subtree(item_, subtree);
        opened_ = TRUE;
    }
    ~nfs_group()
    {
        if (opened_ && !c_.stopped)
            proto_item_set_length(item_, clipped(start_, c_.offset - start_));
    }
    nfs_group(const nfs_group &) = delete;
    nfs_group &operator=(const nfs_group &) = delete;

    explicit operator bool() const { return opened_; }
    proto_node *tree() const { return tree_; }
    proto_node *item() const { return item_; }

private:
    nfs_cursor &c_;
    int start_ = 0;
    int opened_ = FALSE;
    proto_node *item_ = nullptr;
    proto_node *tree_ = nullptr;
};

// ---- Scalars and the parts every version uses

void add_uint32(nfs_cursor &c, proto_node *tree, const char *name)
{
    if (c.need(4))
        c.offset = rpc_add_xdr_uint32_text(c.pd, c.at(), c.fd, tree, name);
}

void add_uint64(nfs_cursor &c, proto_node *tree, const char *name)
{
    if (c.need(8))
        c.offset = rpc_add_xdr_uint64_text(c.pd, c.at(), c.fd, tree, name);
}

// A 4-byte item of the field.
void add_field(nfs_cursor &c, proto_node *tree, int hf)
{
    if (c.need(4))
        c.offset = rpc_add_xdr_uint32(c.pd, c.at(), c.fd, tree, hf);
}

// A counted string or opaque data; the counted worker shows itself what was cut of it.
void add_string(nfs_cursor &c, proto_node *tree, int hf, std::string *text = nullptr)
{
    if (!c.live()) {
        c.stopped = TRUE;
        return;
    }
    c.offset = rpc_add_xdr_string(c.pd, c.at(), c.fd, tree, hf, text);
}

void add_opaque(nfs_cursor &c, proto_node *tree, int hf)
{
    if (!c.live()) {
        c.stopped = TRUE;
        return;
    }
    c.offset = rpc_add_xdr_opaque(c.pd, c.at(), c.fd, tree, hf);
}

// A word's bits, one line each over its bytes.
template <size_t N>
void add_bit_lines(proto_node *tree, int start, uint32_t value, int width, const bit_text (&bits)[N])
{
    if (!tree)
        return;
    for (const bit_text &bit : bits)
        proto_tree_add_text(tree, start, 4, "%s", packet_bits_bool_text(value, bit.mask, width, bit.set, bit.clear));
}

// A file handle's bytes as lines of at most 16, only those captured.
void add_handle_rows(const uint8_t *pd, proto_node *tree, int start, int64_t length)
{
    if (!tree)
        return;
    int shown = clipped(start, length);
    for (int row = 0; row < shown; row += HANDLE_ROW) {
        int n = shown - row < HANDLE_ROW ? shown - row : HANDLE_ROW;
        proto_tree_add_text(tree,
                            start + row,
                            n,
                            "%s%s",
                            row == 0 ? "data: " : "      ",
                            packet_bytes_text(frame_ptr(pd, start + row, n), n));
    }
}

// A switch word in front of an optional part: "name: text (value)".
std::optional<uint32_t> add_switch(nfs_cursor &c, proto_node *tree, const char *name, const value_name *texts)
{
    int start = c.at();
    auto value = c.take_word();
    if (value)
        proto_tree_add_text(
            tree, start, 4, "%s: %s (%u)", name, packet_value_name_or(*value, texts, "Unknown"), *value);
    return value;
}

// ---- Version 2

void add_fh2(nfs_cursor &c, proto_node *tree, const char *name)
{
    if (!c.need(1))
        return;
    int start = c.at();
    proto_node *item = proto_tree_add_text(tree, start, clipped(start, FHSIZE), "%s", name);
    add_handle_rows(c.pd, proto_item_make_subtree(item, ett_nfs_fh2), start, FHSIZE);
    // Counted whole even when cut: the parts after it then find nothing captured.
    c.offset += FHSIZE;
}

// The status goes to the caller, which goes on only after 0; none when it was not captured.
std::optional<uint32_t> add_status2(nfs_cursor &c, proto_node *tree)
{
    int start = c.at();
    auto status = c.take_word();
    if (status)
        proto_tree_add_uint_labelled(tree,
                                     hf_nfs_status2,
                                     start,
                                     4,
                                     *status,
                                     "Status: %s (%u)",
                                     packet_value_name_or(*status, nfs2_status_names, "%u"),
                                     *status);
    return status;
}

void add_ftype2(nfs_cursor &c, proto_node *tree, const char *name)
{
    int start = c.at();
    if (auto type = c.take_word())
        proto_tree_add_text(
            tree, start, 4, "%s: %s (%u)", name, packet_value_name_or(*type, nfs2_type_names, "%u"), *type);
}

// Version 2 counts microseconds, version 3 nanoseconds.
void add_time(nfs_cursor &c, proto_node *tree, const char *name, int nanoseconds)
{
    if (!c.need(8))
        return;
    int start = c.at();
    uint32_t seconds = c.word_at(start);
    uint32_t fraction = c.word_at(start + 4);
    c.offset += 8;
    if (!tree)
        return;
    proto_node *item;
    proto_node *time_tree;
    if (nanoseconds) {
        item = proto_tree_add_text(tree, start, 8, "%s: %u.%09u", name, seconds, fraction);
        time_tree = proto_item_make_subtree(item, ett_nfs_nfstime3);
    } else {
        item = proto_tree_add_text(tree, start, 8, "%s: %u.%06u", name, seconds, fraction);
        time_tree = proto_item_make_subtree(item, ett_nfs_timeval);
    }
    proto_tree_add_text(time_tree, start, 4, "seconds: %u", seconds);
    if (nanoseconds)
        proto_tree_add_text(time_tree, start + 4, 4, "nano seconds: %u", fraction);
    else
        proto_tree_add_text(time_tree, start + 4, 4, "micro seconds: %u", fraction);
}

void add_timeval(nfs_cursor &c, proto_node *tree, const char *name)
{
    add_time(c, tree, name, FALSE);
}

// Version 2 shows the file format bits too, version 3 the permissions alone.
void add_mode(nfs_cursor &c, proto_node *tree, const char *name, int version)
{
    int start = c.at();
    auto mode = c.take_word();
    if (!mode || !tree)
        return;
    proto_node *item = proto_tree_add_text(tree, start, 4, "%s: 0%o", name, *mode);
    if (version == 2) {
        proto_node *mode_tree = proto_item_make_subtree(item, ett_nfs_mode);
        proto_tree_add_text(
            mode_tree, start, 4, "%s", packet_bits_enum_text(*mode, 0xE000, 16, nfs2_mode_format_names, "%s"));
        add_bit_lines(mode_tree, start, *mode, 16, permission_bits);
    } else {
        add_bit_lines(proto_item_make_subtree(item, ett_nfs_mode3), start, *mode, 12, permission_bits);
    }
}

void add_fattr2(nfs_cursor &c, proto_node *tree, const char *name)
{
    nfs_group g(c, tree, ett_nfs_fattr, name);
    if (!g)
        return;
    add_ftype2(c, g.tree(), "type");
    add_mode(c, g.tree(), "mode", 2);
    for (const char *word : {"nlink", "uid", "gid", "size", "blocksize", "rdev", "blocks", "fsid", "fileid"})
        add_uint32(c, g.tree(), word);
    for (const char *time : {"atime", "mtime", "ctime"})
        add_timeval(c, g.tree(), time);
}

// A settable attribute of version 2 whose first word is all ones is left as it is: TRUE when it
// was (or was not captured, which ends the attributes).
int unchanged2(nfs_cursor &c, proto_node *tree, const char *name, int width)
{
    if (!c.need(width))
        return TRUE;
    if (c.word_at(c.offset) != NO_VALUE)
        return FALSE;
    proto_tree_add_text(tree, c.at(), width, "%s: no value", name);
    c.offset += width;
    return TRUE;
}

void add_sattr2(nfs_cursor &c, proto_node *tree, const char *name)
{
    nfs_group g(c, tree, ett_nfs_sattr, name);
    if (!g)
        return;
    if (!unchanged2(c, g.tree(), "mode", 4))
        add_mode(c, g.tree(), "mode", 2);
    for (const char *word : {"uid", "gid", "size"})
        if (!unchanged2(c, g.tree(), word, 4))
            add_uint32(c, g.tree(), word);
    for (const char *time : {"atime", "mtime"})
        if (!unchanged2(c, g.tree(), time, 8))
            add_timeval(c, g.tree(), time);
}

void add_diropargs2(nfs_cursor &c, proto_node *tree, const char *name)
{
    nfs_group g(c, tree, ett_nfs_diropargs, name);
    if (!g)
        return;
    add_fh2(c, g.tree(), "dir");
    add_string(c, g.tree(), hf_nfs_name);
}

// A directory's entries, each after a "value follows" word of 1, and the end-of-file word. Every
// pass moves on by at least its word, and the walk ends at the captured bytes' end.
void add_entries(nfs_cursor &c, proto_node *tree, void (*entry)(nfs_cursor &, proto_node *))
{
    while (c.has(4)) {
        int start = c.at();
        uint32_t follows = c.word_at(start);
        proto_tree_add_item(tree, hf_nfs_readdir_value_follows, start, 4, follows);
        c.offset += 4;
        if (follows != VALUE_FOLLOWS)
            break;
        entry(c, tree);
    }
    add_field(c, tree, hf_nfs_readdir_eof);
}

void add_entry2(nfs_cursor &c, proto_node *tree)
{
    nfs_group g(c, tree, ett_nfs_readdir_entry, nullptr, hf_nfs_readdir_entry, GROUP_MARKED);
    if (!g)
        return;
    int start = c.at();
    auto fileid = c.take_word();
    if (!fileid) {
        proto_item_set_label(g.item(), "Entry: <TRUNCATED>");
        return;
    }
    proto_tree_add_item(g.tree(), hf_nfs_readdir_entry_fileid, start, 4, *fileid);
    std::string name;
    add_string(c, g.tree(), hf_nfs_readdir_entry_name, tree ? &name : nullptr);
    proto_item_set_label(g.item(), "Entry: file ID %u, name %s", *fileid, name.c_str());
    add_field(c, g.tree(), hf_nfs_readdir_entry_cookie);
}

// Version 2 arguments.

void object_call2(nfs_cursor &c, proto_node *tree)
{
    add_fh2(c, tree, "object");
}

void setattr_call2(nfs_cursor &c, proto_node *tree)
{
    add_fh2(c, tree, "file");
    add_sattr2(c, tree, "attributes");
}

void where_call2(nfs_cursor &c, proto_node *tree)
{
    add_diropargs2(c, tree, "where");
}

void read_call2(nfs_cursor &c, proto_node *tree)
{
    add_fh2(c, tree, "file");
    if (c.need(12))
        for (int hf : {hf_nfs_read_offset, hf_nfs_read_count, hf_nfs_read_totalcount})
            add_field(c, tree, hf);
}

void write_call2(nfs_cursor &c, proto_node *tree)
{
    add_fh2(c, tree, "file");
    if (c.need(12))
        for (int hf : {hf_nfs_write_beginoffset, hf_nfs_write_offset, hf_nfs_write_totalcount})
            add_field(c, tree, hf);
    add_opaque(c, tree, hf_nfs_data);
}

void create_call2(nfs_cursor &c, proto_node *tree)
{
    add_diropargs2(c, tree, "where");
    add_sattr2(c, tree, "attributes");
}

void rename_call2(nfs_cursor &c, proto_node *tree)
{
    add_diropargs2(c, tree, "from");
    add_diropargs2(c, tree, "to");
}

void link_call2(nfs_cursor &c, proto_node *tree)
{
    add_fh2(c, tree, "from");
    add_diropargs2(c, tree, "to");
}

void symlink_call2(nfs_cursor &c, proto_node *tree)
{
    add_diropargs2(c, tree, "from");
    add_string(c, tree, hf_nfs_symlink_to);
    add_sattr2(c, tree, "attributes");
}

void readdir_call2(nfs_cursor &c, proto_node *tree)
{
    add_fh2(c, tree, "dir");
    if (c.need(8))
        for (int hf : {hf_nfs_readdir_cookie, hf_nfs_readdir_count})
            add_field(c, tree, hf);
}

// Version 2 results: each begins with the status and goes on only after 0.

void status_reply2(nfs_cursor &c, proto_node *tree)
{
    add_status2(c, tree);
}

void attrstat_reply2(nfs_cursor &c, proto_node *tree)
{
    if (add_status2(c, tree) == 0u)
        add_fattr2(c, tree, "attributes");
}

void diropres_reply2(nfs_cursor &c, proto_node *tree)
{
    if (add_status2(c, tree) != 0u)
        return;
    add_fh2(c, tree, "file");
    add_fattr2(c, tree, "attributes");
}

void readlink_reply2(nfs_cursor &c, proto_node *tree)
{
    if (add_status2(c, tree) == 0u)
        add_string(c, tree, hf_nfs_readlink_data);
}

void read_reply2(nfs_cursor &c, proto_node *tree)
{
    if (add_status2(c, tree) != 0u)
        return;
    add_fattr2(c, tree, "attributes");
    add_opaque(c, tree, hf_nfs_data);
}

void readdir_reply2(nfs_cursor &c, proto_node *tree)
{
    if (add_status2(c, tree) == 0u)
        add_entries(c, tree, add_entry2);
}

void statfs_reply2(nfs_cursor &c, proto_node *tree)
{
    if (add_status2(c, tree) != 0u || !c.need(20))
        return;
    for (int hf :
         {hf_nfs_statfs_tsize, hf_nfs_statfs_bsize, hf_nfs_statfs_blocks, hf_nfs_statfs_bfree, hf_nfs_statfs_bavail})
        add_field(c, tree, hf);
}

// ---- Version 3

void add_fh3(nfs_cursor &c, proto_node *tree, const char *name)
{
    if (!c.need(4))
        return;
    int start = c.at();
    uint32_t length = c.word_at(start);
    int64_t padded = rpc_pad_to_4(length);
    proto_node *item = proto_tree_add_text(tree, start, clipped(start, 4 + padded), "%s", name);
    proto_node *fh_tree = proto_item_make_subtree(item, ett_nfs_fh3);
    proto_tree_add_text(fh_tree, start, 4, "length: %u", length);
    add_handle_rows(c.pd, fh_tree, start + 4, length);
    // Counted whole even when cut, however long it says it is: the parts after it add nothing.
    c.offset += 4 + padded;
}

std::optional<uint32_t> add_status3(nfs_cursor &c, proto_node *tree)
{
    int start = c.at();
    auto status = c.take_word();
    if (status)
        proto_tree_add_item(tree, hf_nfs_nfsstat3, start, 4, *status);
    return status;
}

void add_verifier(nfs_cursor &c, proto_node *tree)
{
    if (!c.need(8))
        return;
    proto_tree_add_text(tree, c.at(), 8, "Verifier: Opaque Data");
    c.offset += 8;
}

void add_time3(nfs_cursor &c, proto_node *tree, const char *name)
{
    add_time(c, tree, name, TRUE);
}

void add_specdata3(nfs_cursor &c, proto_node *tree, const char *name)
{
    if (!c.need(8))
        return;
    int start = c.at();
    uint32_t major = c.word_at(start);
    uint32_t minor = c.word_at(start + 4);
    c.offset += 8;
    proto_node *item = proto_tree_add_text(tree, start, 8, "%s: %u,%u", name, major, minor);
    proto_node *spec_tree = proto_item_make_subtree(item, ett_nfs_specdata3);
    proto_tree_add_text(spec_tree, start, 4, "specdata1: %u", major);
    proto_tree_add_text(spec_tree, start + 4, 4, "specdata2: %u", minor);
}

void add_mode3(nfs_cursor &c, proto_node *tree, const char *name)
{
    add_mode(c, tree, name, 3);
}

void add_access(nfs_cursor &c, proto_node *tree, const char *name)
{
    int start = c.at();
    auto access = c.take_word();
    if (!access)
        return;
    proto_node *item = proto_tree_add_text(tree, start, 4, "%s: 0x%02x", name, *access);
    add_bit_lines(proto_item_make_subtree(item, ett_nfs_access), start, *access, 6, access_bits);
}

void add_fattr3(nfs_cursor &c, proto_node *tree, const char *name)
{
    nfs_group g(c, tree, ett_nfs_fattr3, name);
    if (!g)
        return;
    add_field(c, g.tree(), hf_nfs_ftype3);
    add_mode3(c, g.tree(), "mode");
    for (const char *word : {"nlink", "uid", "gid"})
        add_uint32(c, g.tree(), word);
    for (const char *size : {"size", "used"})
        add_uint64(c, g.tree(), size);
    add_specdata3(c, g.tree(), "rdev");
    for (const char *id : {"fsid", "fileid"})
        add_uint64(c, g.tree(), id);
    for (const char *time : {"atime", "mtime", "ctime"})
        add_time3(c, g.tree(), time);
}

void add_post_op_attr(nfs_cursor &c, proto_node *tree, const char *name)
{
    nfs_group g(c, tree, ett_nfs_post_op_attr, name);
    if (g && add_switch(c, g.tree(), "attributes_follow", follows_names) == VALUE_FOLLOWS)
        add_fattr3(c, g.tree(), "attributes");
}

void add_wcc_attr(nfs_cursor &c, proto_node *tree, const char *name)
{
    nfs_group g(c, tree, ett_nfs_wcc_attr, name);
    if (!g)
        return;
    add_uint64(c, g.tree(), "size");
    add_time3(c, g.tree(), "mtime");
    add_time3(c, g.tree(), "ctime");
}

void add_pre_op_attr(nfs_cursor &c, proto_node *tree, const char *name)
{
    nfs_group g(c, tree, ett_nfs_pre_op_attr, name);
    if (g && add_switch(c, g.tree(), "attributes_follow", follows_names) == VALUE_FOLLOWS)
        add_wcc_attr(c, g.tree(), "attributes");
}

void add_wcc_data(nfs_cursor &c, proto_node *tree, const char *name)
{
    nfs_group g(c, tree, ett_nfs_wcc_data, name);
    if (!g)
        return;
    add_pre_op_attr(c, g.tree(), "before");
    add_post_op_attr(c, g.tree(), "after");
}

void add_post_op_fh3(nfs_cursor &c, proto_node *tree, const char *name)
{
    nfs_group g(c, tree, ett_nfs_post_op_fh3, name);
    if (g && add_switch(c, g.tree(), "handle_follows", follows_names) == VALUE_FOLLOWS)
        add_fh3(c, g.tree(), "handle");
}

void add_diropargs3(nfs_cursor &c, proto_node *tree, const char *name)
{
    nfs_group g(c, tree, ett_nfs_diropargs3, name);
    if (!g)
        return;
    add_fh3(c, g.tree(), "dir");
    add_string(c, g.tree(), hf_nfs_name);
}

typedef void (*nfs_part)(nfs_cursor &c, proto_node *tree, const char *name);

// A switched part of the settable attributes (or the SETATTR guard): "name: switch text" over the
// switch word and what follows it, holding the switch as "label: text (value)" and, when the
// switch is the one that brings it, the value named name.
void add_switched(nfs_cursor &c, proto_node *tree, int subtree, const char *name, const char *label,
                  const value_name *texts, uint32_t brings_value, nfs_part value)
{
    if (!c.has(4)) {
        c.stopped = TRUE;
        return;
    }
    uint32_t which = c.word_at(c.offset);
    nfs_group g(c, tree, subtree, name);
    proto_item_set_label(g.item(), "%s: %s", name, packet_value_name_or(which, texts, "Unknown"));
    add_switch(c, g.tree(), label, texts);
    if (which == brings_value)
        value(c, g.tree(), name);
}

void add_sattr3(nfs_cursor &c, proto_node *tree, const char *name)
{
    nfs_group g(c, tree, ett_nfs_sattr3, name);
    if (!g)
        return;
    add_switched(c, g.tree(), ett_nfs_set_mode3, "mode", "set_it", follows_names, VALUE_FOLLOWS, add_mode3);
    add_switched(c, g.tree(), ett_nfs_set_uid3, "uid", "set_it", follows_names, VALUE_FOLLOWS, add_uint32);
    add_switched(c, g.tree(), ett_nfs_set_gid3, "gid", "set_it", follows_names, VALUE_FOLLOWS, add_uint32);
    add_switched(c, g.tree(), ett_nfs_set_size3, "size", "set_it", follows_names, VALUE_FOLLOWS, add_uint64);
    add_switched(c, g.tree(), ett_nfs_set_atime, "atime", "set_it", set_time_names, SET_TO_CLIENT_TIME, add_time3);
    add_switched(c, g.tree(), ett_nfs_set_mtime, "mtime", "set_it", set_time_names, SET_TO_CLIENT_TIME, add_time3);
}

void add_obj_ctime(nfs_cursor &c, proto_node *tree, const char *)
{
    add_time3(c, tree, "obj_ctime");
}

void add_guard(nfs_cursor &c, proto_node *tree, const char *name)
{
    add_switched(c, tree, ett_nfs_sattrguard3, name, "check", follows_names, VALUE_FOLLOWS, add_obj_ctime);
}

void add_entry3(nfs_cursor &c, proto_node *tree, int name_field, int plus)
{
    nfs_group g(c, tree, ett_nfs_readdir_entry, nullptr, hf_nfs_readdir_entry);
    if (!g)
        return;
    add_uint64(c, g.tree(), "fileid");
    std::string name;
    add_string(c, g.tree(), name_field, tree ? &name : nullptr);
    if (!name.empty())
        proto_item_set_label(g.item(), "Entry: name %s", name.c_str());
    add_uint64(c, g.tree(), "cookie");
    if (plus) {
        add_post_op_attr(c, g.tree(), "name_attributes");
        add_post_op_fh3(c, g.tree(), "name_handle");
    }
}

void add_readdir_entry3(nfs_cursor &c, proto_node *tree)
{
    add_entry3(c, tree, hf_nfs_readdir_entry_name, FALSE);
}

void add_readdirplus_entry3(nfs_cursor &c, proto_node *tree)
{
    add_entry3(c, tree, hf_nfs_readdirplus_entry_name, TRUE);
}

// Version 3 arguments.

void object_call3(nfs_cursor &c, proto_node *tree)
{
    add_fh3(c, tree, "object");
}

void setattr_call3(nfs_cursor &c, proto_node *tree)
{
    add_fh3(c, tree, "object");
    add_sattr3(c, tree, "new_attributes");
    add_guard(c, tree, "guard");
}

void lookup_call3(nfs_cursor &c, proto_node *tree)
{
    add_diropargs3(c, tree, "what");
}

void access_call3(nfs_cursor &c, proto_node *tree)
{
    add_fh3(c, tree, "object");
    add_access(c, tree, "access");
}

// READ and COMMIT: the file, where and how much.
void range_call3(nfs_cursor &c, proto_node *tree)
{
    add_fh3(c, tree, "file");
    add_uint64(c, tree, "offset");
    add_uint32(c, tree, "count");
}

void write_call3(nfs_cursor &c, proto_node *tree)
{
    range_call3(c, tree);
    add_field(c, tree, hf_nfs_write_stable);
    add_opaque(c, tree, hf_nfs_data);
}

void create_call3(nfs_cursor &c, proto_node *tree)
{
    add_diropargs3(c, tree, "where");
    int start = c.at();
    auto mode = c.take_word();
    if (!mode)
        return;
    proto_tree_add_item(tree, hf_nfs_createmode3, start, 4, *mode);
    if (*mode == 0 || *mode == 1)
        add_sattr3(c, tree, "obj_attributes");
    else if (*mode == 2)
        add_verifier(c, tree);
}

void mkdir_call3(nfs_cursor &c, proto_node *tree)
{
    add_diropargs3(c, tree, "where");
    add_sattr3(c, tree, "attributes");
}

void symlink_call3(nfs_cursor &c, proto_node *tree)
{
    add_diropargs3(c, tree, "where");
    add_sattr3(c, tree, "symlink_attributes");
    add_string(c, tree, hf_nfs_symlink_to);
}

void mknod_call3(nfs_cursor &c, proto_node *tree)
{
    add_diropargs3(c, tree, "where");
    int start = c.at();
    auto type = c.take_word();
    if (!type)
        return;
    proto_tree_add_item(tree, hf_nfs_ftype3, start, 4, *type);
    if (*type == 3 || *type == 4) {
        add_sattr3(c, tree, "dev_attributes");
        add_specdata3(c, tree, "spec");
    } else if (*type == 6 || *type == 7) {
        add_sattr3(c, tree, "pipe_attributes");
    }
}

void remove_call3(nfs_cursor &c, proto_node *tree)
{
    add_diropargs3(c, tree, "object");
}

void rename_call3(nfs_cursor &c, proto_node *tree)
{
    add_diropargs3(c, tree, "from");
    add_diropargs3(c, tree, "to");
}

void link_call3(nfs_cursor &c, proto_node *tree)
{
    add_fh3(c, tree, "file");
    add_diropargs3(c, tree, "link");
}

void readdir_call3(nfs_cursor &c, proto_node *tree)
{
    add_fh3(c, tree, "dir");
    add_uint64(c, tree, "cookie");
    add_verifier(c, tree);
    add_uint32(c, tree, "count");
}

void readdirplus_call3(nfs_cursor &c, proto_node *tree)
{
    add_fh3(c, tree, "dir");
    add_uint64(c, tree, "cookie");
    add_verifier(c, tree);
    add_uint32(c, tree, "dircount");
    add_uint32(c, tree, "maxcount");
}

// Version 3 results: what follows the status whatever it is, and what only after 0.

void getattr_reply3(nfs_cursor &c, proto_node *tree)
{
    if (add_status3(c, tree) == 0u)
        add_fattr3(c, tree, "obj_attributes");
}

void setattr_reply3(nfs_cursor &c, proto_node *tree)
{
    if (add_status3(c, tree))
        add_wcc_data(c, tree, "obj_wcc");
}

void lookup_reply3(nfs_cursor &c, proto_node *tree)
{
    auto status = add_status3(c, tree);
    if (!status)
        return;
    if (*status == 0) {
        add_fh3(c, tree, "object");
        add_post_op_attr(c, tree, "obj_attributes");
    }
    add_post_op_attr(c, tree, "dir_attributes");
}

void access_reply3(nfs_cursor &c, proto_node *tree)
{
    auto status = add_status3(c, tree);
    if (!status)
        return;
    add_post_op_attr(c, tree, "obj_attributes");
    if (*status == 0)
        add_access(c, tree, "access");
}

void readlink_reply3(nfs_cursor &c, proto_node *tree)
{
    auto status = add_status3(c, tree);
    if (!status)
        return;
    add_post_op_attr(c, tree, "symlink_attributes");
    if (*status == 0)
        add_string(c, tree, hf_nfs_readlink_data);
}

void read_reply3(nfs_cursor &c, proto_node *tree)
{
    auto status = add_status3(c, tree);
    if (!status)
        return;
    add_post_op_attr(c, tree, "file_attributes");
    if (*status != 0)
        return;
    add_uint32(c, tree, "count");
    add_field(c, tree, hf_nfs_read_eof);
    add_opaque(c, tree, hf_nfs_data);
}

void write_reply3(nfs_cursor &c, proto_node *tree)
{
    auto status = add_status3(c, tree);
    if (!status)
        return;
    add_wcc_data(c, tree, "file_wcc");
    if (*status != 0)
        return;
    add_uint32(c, tree, "count");
    add_field(c, tree, hf_nfs_write_committed);
    add_verifier(c, tree);
}

// CREATE, MKDIR, SYMLINK and MKNOD.
void creation_reply3(nfs_cursor &c, proto_node *tree)
{
    auto status = add_status3(c, tree);
    if (!status)
        return;
    if (*status == 0) {
        add_post_op_fh3(c, tree, "obj");
        add_post_op_attr(c, tree, "obj_attributes");
    }
    add_wcc_data(c, tree, "dir_wcc");
}

void remove_reply3(nfs_cursor &c, proto_node *tree)
{
    if (add_status3(c, tree))
        add_wcc_data(c, tree, "dir_wcc");
}

void rename_reply3(nfs_cursor &c, proto_node *tree)
{
    if (!add_status3(c, tree))
        return;
    add_wcc_data(c, tree, "fromdir_wcc");
    add_wcc_data(c, tree, "todir_wcc");
}

void link_reply3(nfs_cursor &c, proto_node *tree)
{
    if (!add_status3(c, tree))
        return;
    add_post_op_attr(c, tree, "file_attributes");
    add_wcc_data(c, tree, "linkdir_wcc");
}

// The replies whose results after a failure are the attributes alone: TRUE when the rest follows.
int status_and_attributes(nfs_cursor &c, proto_node *tree, const char *name)
{
    auto status = add_status3(c, tree);
    if (!status)
        return FALSE;
    add_post_op_attr(c, tree, name);
    return *status == 0;
}

void readdir_reply3(nfs_cursor &c, proto_node *tree)
{
    if (!status_and_attributes(c, tree, "dir_attributes"))
        return;
    add_verifier(c, tree);
    add_entries(c, tree, add_readdir_entry3);
}

void readdirplus_reply3(nfs_cursor &c, proto_node *tree)
{
    if (!status_and_attributes(c, tree, "dir_attributes"))
        return;
    add_verifier(c, tree);
    add_entries(c, tree, add_readdirplus_entry3);
}

void fsstat_reply3(nfs_cursor &c, proto_node *tree)
{
    if (!status_and_attributes(c, tree, "obj_attributes"))
        return;
    for (const char *count : {"tbytes", "fbytes", "abytes", "tfiles", "ffiles", "afiles"})
        add_uint64(c, tree, count);
    add_field(c, tree, hf_nfs_fsstat_invarsec);
}

void fsinfo_reply3(nfs_cursor &c, proto_node *tree)
{
    if (!status_and_attributes(c, tree, "obj_attributes"))
        return;
    for (int hf : {hf_nfs_fsinfo_rtmax,
                   hf_nfs_fsinfo_rtpref,
                   hf_nfs_fsinfo_rtmult,
                   hf_nfs_fsinfo_wtmax,
                   hf_nfs_fsinfo_wtpref,
                   hf_nfs_fsinfo_wtmult,
                   hf_nfs_fsinfo_dtpref})
        add_field(c, tree, hf);
    add_uint64(c, tree, "maxfilesize");
    add_time3(c, tree, "time_delta");
    int start = c.at();
    auto properties = c.take_word();
    if (!properties)
        return;
    proto_node *item = proto_tree_add_item(tree, hf_nfs_fsinfo_properties, start, 4, *properties);
    add_bit_lines(
        proto_item_make_subtree(item, ett_nfs_fsinfo_properties), start, *properties, 5, fsinfo_property_bits);
}

void pathconf_reply3(nfs_cursor &c, proto_node *tree)
{
    if (!status_and_attributes(c, tree, "obj_attributes"))
        return;
    for (int hf : {hf_nfs_pathconf_linkmax,
                   hf_nfs_pathconf_name_max,
                   hf_nfs_pathconf_no_trunc,
                   hf_nfs_pathconf_chown_restricted,
                   hf_nfs_pathconf_case_insensitive,
                   hf_nfs_pathconf_case_preserving})
        add_field(c, tree, hf);
}

void commit_reply3(nfs_cursor &c, proto_node *tree)
{
    auto status = add_status3(c, tree);
    if (!status)
        return;
    add_wcc_data(c, tree, "file_wcc");
    if (*status == 0)
        add_verifier(c, tree);
}

// A procedure's call or reply decoder from its parts: it returns where the parts stopped.
typedef void (*nfs_parts)(nfs_cursor &c, proto_node *tree);
template <nfs_parts parts>
int decode(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    nfs_cursor c{pd, fd, offset};
    parts(c, tree);
    return c.end();
}

const rpc_procedure_row nfs_version_2[] = {
    {0, "NULL", nullptr, nullptr},
    {1, "GETATTR", decode<object_call2>, decode<attrstat_reply2>},
    {2, "SETATTR", decode<setattr_call2>, decode<attrstat_reply2>},
    {3, "ROOT", nullptr, nullptr},
    {4, "LOOKUP", decode<where_call2>, decode<diropres_reply2>},
    {5, "READLINK", decode<object_call2>, decode<readlink_reply2>},
    {6, "READ", decode<read_call2>, decode<read_reply2>},
    {7, "WRITECACHE", nullptr, nullptr},
    {8, "WRITE", decode<write_call2>, decode<attrstat_reply2>},
    {9, "CREATE", decode<create_call2>, decode<diropres_reply2>},
    {10, "REMOVE", decode<where_call2>, decode<status_reply2>},
    {11, "RENAME", decode<rename_call2>, decode<status_reply2>},
    {12, "LINK", decode<link_call2>, decode<status_reply2>},
    {13, "SYMLINK", decode<symlink_call2>, decode<status_reply2>},
    {14, "MKDIR", decode<create_call2>, decode<diropres_reply2>},
    {15, "RMDIR", decode<where_call2>, decode<status_reply2>},
    {16, "READDIR", decode<readdir_call2>, decode<readdir_reply2>},
    {17, "STATFS", decode<object_call2>, decode<statfs_reply2>},
    {0, nullptr, nullptr, nullptr},
};

const rpc_procedure_row nfs_version_3[] = {
    {0, "NULL", nullptr, nullptr},
    {1, "GETATTR", decode<object_call3>, decode<getattr_reply3>},
    {2, "SETATTR", decode<setattr_call3>, decode<setattr_reply3>},
    {3, "LOOKUP", decode<lookup_call3>, decode<lookup_reply3>},
    {4, "ACCESS", decode<access_call3>, decode<access_reply3>},
    {5, "READLINK", decode<object_call3>, decode<readlink_reply3>},
    {6, "READ", decode<range_call3>, decode<read_reply3>},
    {7, "WRITE", decode<write_call3>, decode<write_reply3>},
    {8, "CREATE", decode<create_call3>, decode<creation_reply3>},
    {9, "MKDIR", decode<mkdir_call3>, decode<creation_reply3>},
    {10, "SYMLINK", decode<symlink_call3>, decode<creation_reply3>},
    {11, "MKNOD", decode<mknod_call3>, decode<creation_reply3>},
    {12, "REMOVE", decode<remove_call3>, decode<remove_reply3>},
    {13, "RMDIR", decode<remove_call3>, decode<remove_reply3>},
    {14, "RENAME", decode<rename_call3>, decode<rename_reply3>},
    {15, "LINK", decode<link_call3>, decode<link_reply3>},
    {16, "READDIR", decode<readdir_call3>, decode<readdir_reply3>},
    {17, "READDIRPLUS", decode<readdirplus_call3>, decode<readdirplus_reply3>},
    {18, "FSSTAT", decode<object_call3>, decode<fsstat_reply3>},
    {19, "FSINFO", decode<object_call3>, decode<fsinfo_reply3>},
    {20, "PATHCONF", decode<object_call3>, decode<pathconf_reply3>},
    {21, "COMMIT", decode<range_call3>, decode<commit_reply3>},
    {0, nullptr, nullptr, nullptr},
};

}  // namespace

int nfs_add_fh2(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, const char *name)
{
    nfs_cursor c{pd, fd, offset};
    add_fh2(c, tree, name);
    return c.end();
}

int nfs_add_fh3(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, const char *name)
{
    nfs_cursor c{pd, fd, offset};
    add_fh3(c, tree, name);
    return c.end();
}

void register_nfs()
{
    static field_reg fields[] = {
        {&hf_nfs_status2, {"Status", "nfs.status2", FT_UINT32, DISPLAY_DECIMAL, nfs2_status_names, 0, "Reply status"}},
        {&hf_nfs_name, {"Name", "nfs.name", FT_STRING, DISPLAY_NONE, nullptr, 0, "Name"}},
        {&hf_nfs_readlink_data,
         {"Data", "nfs.readlink.data", FT_STRING, DISPLAY_NONE, nullptr, 0, "Symbolic Link Data"}},
        {&hf_nfs_read_offset, {"Offset", "nfs.read.offset", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Read Offset"}},
        {&hf_nfs_read_count, {"Count", "nfs.read.count", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Read Count"}},
        {&hf_nfs_read_totalcount,
         {"Total Count", "nfs.read.totalcount", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Total Count (obsolete)"}},
        {&hf_nfs_data, {"Data", "nfs.data", FT_STRING, DISPLAY_NONE, nullptr, 0, "Data"}},
        {&hf_nfs_write_beginoffset,
         {"Begin Offset", "nfs.write.beginoffset", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Begin offset (obsolete)"}},
        {&hf_nfs_write_offset, {"Offset", "nfs.write.offset", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Offset"}},
        {&hf_nfs_write_totalcount,
         {"Total Count", "nfs.write.totalcount", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Total Count (obsolete)"}},
        {&hf_nfs_symlink_to,
         {"To", "nfs.symlink.to", FT_STRING, DISPLAY_NONE, nullptr, 0, "Symbolic link destination name"}},
        {&hf_nfs_readdir_cookie,
         {"Cookie", "nfs.readdir.cookie", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Directory Cookie"}},
        {&hf_nfs_readdir_count,
         {"Count", "nfs.readdir.count", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Directory Count"}},
        {&hf_nfs_readdir_value_follows,
         {"Value Follows", "nfs.readdir.value_follows", FT_BOOLEAN, 0, &yes_no, 0, "Value Follows"}},
        {&hf_nfs_readdir_entry, {"Entry", "nfs.readdir.entry", FT_NONE, DISPLAY_NONE, nullptr, 0, "Directory Entry"}},
        {&hf_nfs_readdir_entry_fileid,
         {"File ID", "nfs.readdir.entry.fileid", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "File ID"}},
        {&hf_nfs_readdir_entry_name, {"Name", "nfs.readdir.entry.name", FT_STRING, DISPLAY_NONE, nullptr, 0, "Name"}},
        {&hf_nfs_readdirplus_entry_name,
         {"Name", "nfs.readdirplus.entry.name", FT_STRING, DISPLAY_NONE, nullptr, 0, "Name"}},
        {&hf_nfs_readdir_entry_cookie,
         {"Cookie", "nfs.readdir.entry.cookie", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Directory Cookie"}},
        {&hf_nfs_readdir_eof, {"EOF", "nfs.readdir.eof", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "EOF"}},
        {&hf_nfs_statfs_tsize,
         {"Transfer Size", "nfs.statfs.tsize", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Transfer Size"}},
        {&hf_nfs_statfs_bsize,
         {"Block Size", "nfs.statfs.bsize", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Block Size"}},
        {&hf_nfs_statfs_blocks,
         {"Total Blocks", "nfs.statfs.blocks", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Total Blocks"}},
        {&hf_nfs_statfs_bfree,
         {"Free Blocks", "nfs.statfs.bfree", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Free Blocks"}},
        {&hf_nfs_statfs_bavail,
         {"Available Blocks", "nfs.statfs.bavail", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Available Blocks"}},
        {&hf_nfs_ftype3, {"Type", "nfs.type", FT_UINT32, DISPLAY_DECIMAL, nfs3_type_names, 0, "File Type"}},
        {&hf_nfs_nfsstat3, {"Status", "nfs.status", FT_UINT32, DISPLAY_DECIMAL, nfs3_status_names, 0, "Reply status"}},
        {&hf_nfs_read_eof, {"EOF", "nfs.read.eof", FT_BOOLEAN, 0, &yes_no, 0, "EOF"}},
        {&hf_nfs_write_stable,
         {"Stable", "nfs.write.stable", FT_UINT32, DISPLAY_DECIMAL, stable_mode_names, 0, "Stable"}},
        {&hf_nfs_write_committed,
         {"Committed", "nfs.write.committed", FT_UINT32, DISPLAY_DECIMAL, stable_mode_names, 0, "Committed"}},
        {&hf_nfs_createmode3,
         {"Create Mode", "nfs.createmode", FT_UINT32, DISPLAY_DECIMAL, create_mode_names, 0, "Create Mode"}},
        {&hf_nfs_fsstat_invarsec,
         {"invarsec",
          "nfs.fsstat.invarsec",
          FT_UINT32,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "probable number of seconds of file system invariance"}},
        {&hf_nfs_fsinfo_rtmax,
         {"rtmax", "nfs.fsinfo.rtmax", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "maximum READ request"}},
        {&hf_nfs_fsinfo_rtpref,
         {"rtpref", "nfs.fsinfo.rtpref", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "preferred READ request"}},
        {&hf_nfs_fsinfo_rtmult,
         {"rtmult", "nfs.fsinfo.rtmult", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "suggested READ multiple"}},
        {&hf_nfs_fsinfo_wtmax,
         {"wtmax", "nfs.fsinfo.wtmax", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "maximum WRITE request"}},
        {&hf_nfs_fsinfo_wtpref,
         {"wtpref", "nfs.fsinfo.wtpref", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "preferred WRITE request"}},
        {&hf_nfs_fsinfo_wtmult,
         {"wtmult", "nfs.fsinfo.wtmult", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "suggested WRITE multiple"}},
        {&hf_nfs_fsinfo_dtpref,
         {"dtpref", "nfs.fsinfo.dtpref", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "preferred READDIR request"}},
        // The filter name keeps its spelling: saved filters may name it so.
        {&hf_nfs_fsinfo_properties,
         {"Properties", "nfs.fsinfo.propeties", FT_UINT32, DISPLAY_HEX, nullptr, 0, "File System Properties"}},
        {&hf_nfs_pathconf_linkmax,
         {"linkmax", "nfs.pathconf.linkmax", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Maximum number of hard links"}},
        {&hf_nfs_pathconf_name_max,
         {"name_max", "nfs.pathconf.name_max", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Maximum file name length"}},
        {&hf_nfs_pathconf_no_trunc,
         {"no_trunc", "nfs.pathconf.no_trunc", FT_BOOLEAN, 0, &yes_no, 0, "No long file name truncation"}},
        {&hf_nfs_pathconf_chown_restricted,
         {"chown_restricted",
          "nfs.pathconf.chown_restricted",
          FT_BOOLEAN,
          0,
          &yes_no,
          0,
          "chown is restricted to root"}},
        {&hf_nfs_pathconf_case_insensitive,
         {"case_insensitive",
          "nfs.pathconf.case_insensitive",
          FT_BOOLEAN,
          0,
          &yes_no,
          0,
          "file names are treated case insensitive"}},
        {&hf_nfs_pathconf_case_preserving,
         {"case_preserving",
          "nfs.pathconf.case_preserving",
          FT_BOOLEAN,
          0,
          &yes_no,
          0,
          "file name cases are preserved"}},
    };
    static int *subtrees[] = {
        &ett_nfs,
        &ett_nfs_fh2,
        &ett_nfs_timeval,
        &ett_nfs_mode,
        &ett_nfs_fattr,
        &ett_nfs_sattr,
        &ett_nfs_diropargs,
        &ett_nfs_readdir_entry,
        &ett_nfs_mode3,
        &ett_nfs_specdata3,
        &ett_nfs_fh3,
        &ett_nfs_nfstime3,
        &ett_nfs_fattr3,
        &ett_nfs_post_op_fh3,
        &ett_nfs_sattr3,
        &ett_nfs_diropargs3,
        &ett_nfs_sattrguard3,
        &ett_nfs_set_mode3,
        &ett_nfs_set_uid3,
        &ett_nfs_set_gid3,
        &ett_nfs_set_size3,
        &ett_nfs_set_atime,
        &ett_nfs_set_mtime,
        &ett_nfs_pre_op_attr,
        &ett_nfs_post_op_attr,
        &ett_nfs_wcc_attr,
        &ett_nfs_wcc_data,
        &ett_nfs_access,
        &ett_nfs_fsinfo_properties,
    };
    proto_nfs = proto_declare_protocol("Network File System", "nfs");
    proto_declare_fields(proto_nfs, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_nfs()
{
    rpc_add_program(proto_nfs, NFS_PROGRAM, ett_nfs);
    rpc_add_procedures(NFS_PROGRAM, 2, nfs_version_2);
    rpc_add_procedures(NFS_PROGRAM, 3, nfs_version_3);
}
