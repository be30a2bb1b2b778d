// AFS file server and callback: the layouts of their operations, and the access control lists the
// file server stores and fetches.
#include <cctype>
#include <string>

#include "decoder-entries.h"
#include "field-add.h"

namespace {

int hf_fs_fid[3] = {-1, -1, -1};  // volume, vnode, uniquifier
int hf_fs_offset = -1;
int hf_fs_length = -1;
int hf_fs_flength = -1;
int hf_fs_errcode = -1;
int hf_fs_data = -1;
int hf_fs_oldname = -1;
int hf_fs_newname = -1;
int hf_fs_name = -1;
int hf_fs_symlink_name = -1;
int hf_fs_symlink_content = -1;
int hf_fs_volid = -1;
int hf_fs_volname = -1;
int hf_fs_timestamp = -1;
int hf_fs_acl_count_positive = -1;
int hf_fs_acl_count_negative = -1;
int hf_fs_acl_datasize = -1;
int hf_fs_acl_entity = -1;
int hf_fs_acl_rights[7] = {-1, -1, -1, -1, -1, -1, -1};  // r, l, i, d, w, k, a
int hf_fs_callback_version = -1;
int hf_fs_callback_expires = -1;
int hf_fs_callback_type = -1;
int hf_cb_errcode = -1;
int hf_cb_callback_version = -1;
int hf_cb_callback_expires = -1;
int hf_cb_callback_type = -1;
int hf_cb_fid[3] = {-1, -1, -1};
int ett_afs_acl = 0;
int ett_afs_fid = 0;
int ett_afs_callback = 0;

const value_name callback_type_names[] = {
    {1, "exclusive"},
    {2, "shared"},
    {3, "dropped"},
    {0, nullptr},
};

// ---- Access control lists: "p n" and then p positive and n negative "name rights" entries, as text.

// The rights bits in the order their letters are written.
const struct {
    uint32_t bit;
    char letter;
} acl_letters[] = {{0x1, 'r'}, {0x8, 'l'}, {0x4, 'i'}, {0x10, 'd'}, {0x2, 'w'}, {0x20, 'k'}, {0x40, 'a'}};

// Reads the text of an ACL, which ends at its size or at a zero byte.
struct acl_text {
    const uint8_t *bytes;
    int length;
    int pos = 0;

    int space_at(int i) const { return i < length && std::isspace(bytes[i]); }
    int skip_spaces()
    {
        int start = pos;
        while (space_at(pos))
            pos++;
        return pos - start;
    }
    // A decimal number that fits a signed word; FALSE (pos unmoved) when there is none.
    int number(uint32_t *value)
    {
        int start = pos;
        uint64_t v = 0;
        while (pos < length && std::isdigit(bytes[pos]) && v <= INT32_MAX)
            v = v * 10 + (bytes[pos++] - '0');
        if (pos == start || v > INT32_MAX) {
            pos = start;
            return FALSE;
        }
        *value = static_cast<uint32_t>(v);
        return TRUE;
    }
    // A run of characters that are not white space.
    int name_length() const
    {
        int end = pos;
        while (end < length && !std::isspace(bytes[end]))
            end++;
        return end - pos;
    }
};

int acl_count(acl_text &text, int base, proto_node *tree, int field, uint32_t *count)
{
    int start = text.pos;
    if (!text.number(count))
        return FALSE;
    text.skip_spaces();
    proto_tree_add_item(tree, field, base + start, text.pos - start, *count);
    return TRUE;
}

int acl_entry(acl_text &text, int base, proto_node *tree, int negative)
{
    int start = text.pos;
    int name_length = text.name_length();
    if (name_length == 0)
        return FALSE;
    std::string name(reinterpret_cast<const char *>(text.bytes + start), static_cast<size_t>(name_length));
    text.pos += name_length;
    uint32_t rights = 0;
    if (text.skip_spaces() == 0 || !text.number(&rights)) {
        text.pos = start;
        return FALSE;
    }
    text.skip_spaces();
    std::string letters;
    for (const auto &letter : acl_letters)
        if (rights & letter.bit)
            letters += letter.letter;
    proto_node *item = proto_tree_add_text(tree,
                                           base + start,
                                           text.pos - start,
                                           "ACL:  %s %s%s",
                                           name.c_str(),
                                           letters.c_str(),
                                           negative ? " (negative)" : "");
    proto_node *entry = proto_item_make_subtree(item, ett_afs_acl);
    proto_tree_add_item(entry, hf_fs_acl_entity, base + start, name_length, name.c_str());
    int rights_start = start + name_length + 1;
    for (int hf : hf_fs_acl_rights)
        proto_tree_add_item(entry, hf, base + rights_start, text.pos - rights_start, rights);
    return TRUE;
}

int decode_acl(const uint8_t *pd, int64_t *offset, proto_node *tree, const afs_part *)
{
    frame_reader size_word(pd, static_cast<int>(*offset), 4);
    field_read size = field_add(tree, hf_fs_acl_datasize, size_word);
    if (!size) {
        afs_add_truncated(tree, *offset);
        return FALSE;
    }
    int base = size_word.offset();
    frame_reader contents(pd, base, -1);
    const uint8_t *bytes = size.value <= INT32_MAX ? contents.bytes(static_cast<int>(size.value)) : nullptr;
    if (!bytes) {
        afs_add_truncated(tree, base);
        return FALSE;
    }
    int length = 0;
    while (length < static_cast<int>(size.value) && bytes[length] != '\0')
        length++;
    acl_text text = {bytes, length};
    uint32_t positive = 0, negative = 0;
    if (!acl_count(text, base, tree, hf_fs_acl_count_positive, &positive) ||
        !acl_count(text, base, tree, hf_fs_acl_count_negative, &negative))
        return TRUE;
    for (uint32_t i = 0; i < positive; i++)
        if (!acl_entry(text, base, tree, FALSE))
            return TRUE;
    for (uint32_t i = 0; i < negative; i++)
        if (!acl_entry(text, base, tree, TRUE))
            return TRUE;
    *offset = base + int64_t{size.value};
    return TRUE;
}

// ---- Layouts

const afs_part fs_fid[] = {afs_word(&hf_fs_fid[0]), afs_word(&hf_fs_fid[1]), afs_word(&hf_fs_fid[2]), afs_end()};
const afs_part cb_fid[] = {afs_word(&hf_cb_fid[0]), afs_word(&hf_cb_fid[1]), afs_word(&hf_cb_fid[2]), afs_end()};

constexpr afs_part fid(const char *label)
{
    return afs_group(label, 12, &ett_afs_fid, fs_fid);
}

const afs_part target[] = {fid("FileID (Target)"), afs_end()};
const afs_part fetch_data_args[] = {
    fid("FileID (Source)"), afs_word(&hf_fs_offset), afs_word(&hf_fs_length), afs_end()};
const afs_part store_data_args[] = {fid("FileID (Destination)"),
                                    afs_skip(24),  // the status to store
                                    afs_word(&hf_fs_offset),
                                    afs_word(&hf_fs_length),
                                    afs_word(&hf_fs_flength),
                                    afs_end()};
const afs_part acl[] = {afs_custom(decode_acl), afs_end()};
const afs_part store_acl_args[] = {fid("FileID (Target)"), afs_custom(decode_acl), afs_end()};
const afs_part named_target[] = {fid("FileID (Target)"), afs_counted(&hf_fs_name), afs_end()};
const afs_part rename_args[] = {
    fid("FileID (Old)"), afs_counted(&hf_fs_oldname), fid("FileID (New)"), afs_counted(&hf_fs_newname), afs_end()};
const afs_part symlink_args[] = {
    fid("FileID (File)"), afs_counted(&hf_fs_symlink_name), afs_counted(&hf_fs_symlink_content), afs_end()};
const afs_part link_args[] = {
    fid("FileID (Link From (Old File))"), afs_counted(&hf_fs_name), fid("FileID (Link To (New File))"), afs_end()};
const afs_part volume_name[] = {afs_counted(&hf_fs_volname), afs_end()};
const afs_part volume_id[] = {afs_word(&hf_fs_volid), afs_end()};
const afs_part bulk_stat_args[] = {afs_list(nullptr, target), afs_end()};
const afs_part fetch_data_results[] = {afs_rest(&hf_fs_data), afs_end()};
const afs_part new_file[] = {fid("FileID (New File)"), afs_end()};
const afs_part new_directory[] = {fid("FileID (New Directory)"), afs_end()};
const afs_part server_time[] = {afs_time(&hf_fs_timestamp), afs_end()};

const afs_operation fs_operations[] = {
    {130, fetch_data_args, fetch_data_results},
    {131, target, acl},
    {132, target, nullptr},
    {133, store_data_args, nullptr},
    {134, store_acl_args, nullptr},
    {135, target, nullptr},
    {136, named_target, nullptr},
    {137, named_target, new_file},
    {138, rename_args, nullptr},
    {139, symlink_args, nullptr},
    {140, link_args, nullptr},
    {141, named_target, new_directory},
    {142, named_target, nullptr},
    {143, target, nullptr},
    {144, target, nullptr},
    {145, target, nullptr},
    {148, volume_name, nullptr},
    {149, volume_id, nullptr},
    {150, volume_id, nullptr},
    {151, nullptr, volume_name},
    {153, nullptr, server_time},
    {154, volume_name, nullptr},
    {155, bulk_stat_args, nullptr},
    {156, target, nullptr},
    {157, target, nullptr},
    {158, target, nullptr},
};

const afs_part callback_words[] = {
    afs_word(&hf_cb_callback_version), afs_word(&hf_cb_callback_expires), afs_word(&hf_cb_callback_type), afs_end()};
const afs_part cb_target[] = {afs_group("FileID (Target)", 12, &ett_afs_fid, cb_fid), afs_end()};
const afs_part callback[] = {afs_group("Callback", 12, &ett_afs_callback, callback_words), afs_end()};
const afs_part callback_args[] = {afs_list(nullptr, cb_target), afs_list(nullptr, callback), afs_end()};

const afs_operation cb_operations[] = {
    {204, callback_args, nullptr},
};

field_reg fs_fields[] = {
    {&hf_fs_fid[0],
     {"FileID (Volume)", "afs.fs.fid.volume", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "File ID (Volume)"}},
    {&hf_fs_fid[1], {"FileID (VNode)", "afs.fs.fid.vnode", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "File ID (VNode)"}},
    {&hf_fs_fid[2],
     {"FileID (Uniqifier)", "afs.fs.fid.uniq", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "File ID (Uniqifier)"}},
    {&hf_fs_offset, {"Offset", "afs.fs.offset", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Offset"}},
    {&hf_fs_length, {"Length", "afs.fs.length", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Length"}},
    {&hf_fs_flength, {"FLength", "afs.fs.flength", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "FLength"}},
    {&hf_fs_errcode, {"Error Code", "afs.fs.errcode", FT_UINT32, DISPLAY_DECIMAL, afs_error_names, 0, "Error Code"}},
    {&hf_fs_data, {"Data", "afs.fs.data", FT_BYTES, DISPLAY_NONE, nullptr, 0, "Data"}},
    {&hf_fs_oldname, {"Old Name", "afs.fs.oldname", FT_STRING, DISPLAY_NONE, nullptr, 0, "Old Name"}},
    {&hf_fs_newname, {"New Name", "afs.fs.newname", FT_STRING, DISPLAY_NONE, nullptr, 0, "New Name"}},
    {&hf_fs_name, {"Name", "afs.fs.name", FT_STRING, DISPLAY_NONE, nullptr, 0, "Name"}},
    {&hf_fs_symlink_name, {"Symlink Name", "afs.fs.symlink.name", FT_STRING, DISPLAY_NONE, nullptr, 0, "Symlink Name"}},
    {&hf_fs_symlink_content,
     {"Symlink Content", "afs.fs.symlink.content", FT_STRING, DISPLAY_NONE, nullptr, 0, "Symlink Content"}},
    {&hf_fs_volid, {"Volume ID", "afs.fs.volid", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Volume ID"}},
    {&hf_fs_volname, {"Volume Name", "afs.fs.volname", FT_STRING, DISPLAY_NONE, nullptr, 0, "Volume Name"}},
    {&hf_fs_timestamp, {"Timestamp", "afs.fs.timestamp", FT_ABSOLUTE_TIME, DISPLAY_NONE, nullptr, 0, "Timestamp"}},
    {&hf_fs_acl_count_positive,
     {"ACL Count (Positive)",
      "afs.fs.acl.count.positive",
      FT_UINT32,
      DISPLAY_DECIMAL,
      nullptr,
      0,
      "Number of Positive ACLs"}},
    {&hf_fs_acl_count_negative,
     {"ACL Count (Negative)",
      "afs.fs.acl.count.negative",
      FT_UINT32,
      DISPLAY_DECIMAL,
      nullptr,
      0,
      "Number of Negative ACLs"}},
    {&hf_fs_acl_datasize, {"ACL Size", "afs.fs.acl.datasize", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "ACL Data Size"}},
    {&hf_fs_acl_entity,
     {"Entity (User/Group)", "afs.fs.acl.entity", FT_STRING, DISPLAY_NONE, nullptr, 0, "ACL Entity (User/Group)"}},
    {&hf_fs_acl_rights[0], {"_R_ead", "afs.fs.acl.r", FT_UINT8, DISPLAY_DECIMAL_4, nullptr, 0x1, "Read"}},
    {&hf_fs_acl_rights[1], {"_L_ookup", "afs.fs.acl.l", FT_UINT8, DISPLAY_DECIMAL_4, nullptr, 0x8, "Lookup"}},
    {&hf_fs_acl_rights[2], {"_I_nsert", "afs.fs.acl.i", FT_UINT8, DISPLAY_DECIMAL_4, nullptr, 0x4, "Insert"}},
    {&hf_fs_acl_rights[3], {"_D_elete", "afs.fs.acl.d", FT_UINT8, DISPLAY_DECIMAL_4, nullptr, 0x10, "Delete"}},
    {&hf_fs_acl_rights[4], {"_W_rite", "afs.fs.acl.w", FT_UINT8, DISPLAY_DECIMAL_4, nullptr, 0x2, "Write"}},
    {&hf_fs_acl_rights[5], {"_L_ock", "afs.fs.acl.k", FT_UINT8, DISPLAY_DECIMAL_4, nullptr, 0x20, "Lock"}},
    {&hf_fs_acl_rights[6], {"_A_dminister", "afs.fs.acl.a", FT_UINT8, DISPLAY_DECIMAL_4, nullptr, 0x40, "Administer"}},
    {&hf_fs_callback_version,
     {"Version", "afs.fs.callback.version", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Version"}},
    {&hf_fs_callback_expires,
     {"Expires", "afs.fs.callback.expires", FT_ABSOLUTE_TIME, DISPLAY_NONE, nullptr, 0, "Expires"}},
    {&hf_fs_callback_type,
     {"Type", "afs.fs.callback.type", FT_UINT32, DISPLAY_DECIMAL, callback_type_names, 0, "Type"}},
};

field_reg cb_fields[] = {
    {&hf_cb_errcode, {"Error Code", "afs.cb.errcode", FT_UINT32, DISPLAY_DECIMAL, afs_error_names, 0, "Error Code"}},
    {&hf_cb_callback_version,
     {"Version", "afs.cb.callback.version", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Version"}},
    {&hf_cb_callback_expires,
     {"Expires", "afs.cb.callback.expires", FT_ABSOLUTE_TIME, DISPLAY_NONE, nullptr, 0, "Expires"}},
    {&hf_cb_callback_type,
     {"Type", "afs.cb.callback.type", FT_UINT32, DISPLAY_DECIMAL, callback_type_names, 0, "Type"}},
    {&hf_cb_fid[0],
     {"FileID (Volume)", "afs.cb.fid.volume", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "File ID (Volume)"}},
    {&hf_cb_fid[1], {"FileID (VNode)", "afs.cb.fid.vnode", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "File ID (VNode)"}},
    {&hf_cb_fid[2],
     {"FileID (Uniqifier)", "afs.cb.fid.uniq", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "File ID (Uniqifier)"}},
};

int *const fs_subtrees[] = {&ett_afs_acl, &ett_afs_fid, &ett_afs_callback};

}  // namespace

const afs_service_parts afs_fs_service = {fs_fields,
                                          array_length(fs_fields),
                                          fs_subtrees,
                                          array_length(fs_subtrees),
                                          &hf_fs_errcode,
                                          fs_operations,
                                          array_length(fs_operations)};

const afs_service_parts afs_cb_service = {
    cb_fields, array_length(cb_fields), nullptr, 0, &hf_cb_errcode, cb_operations, array_length(cb_operations)};
