// AFS database servers: the layouts of the protection, volume location and authentication
// operations, and the volume location entry with its servers and partitions.
#include <string>

#include "decoder-entries.h"
#include "field-add.h"

namespace {

constexpr int NAME_CHARACTERS = 64;         // a protection name
constexpr int VOLUME_NAME_CHARACTERS = 65;  // a volume name in the location database
constexpr int UUID_LENGTH = 44;             // a server's UUID, in eleven words
constexpr int PARTITION_LETTERS = 26;       // "/vicepa" to "/vicepz"

int hf_prot_errcode = -1;
int hf_prot_name = -1;
int hf_prot_id = -1;
int hf_prot_oldid = -1;
int hf_prot_newid = -1;
int hf_prot_gid = -1;
int hf_prot_uid = -1;
int hf_prot_count = -1;
int hf_prot_maxgid = -1;
int hf_prot_maxuid = -1;
int hf_prot_pos = -1;
int hf_prot_flag = -1;
int hf_vldb_errcode = -1;
int hf_vldb_type = -1;
int hf_vldb_id = -1;
int hf_vldb_bump = -1;
int hf_vldb_index = -1;
int hf_vldb_count = -1;
int hf_vldb_numservers = -1;
int hf_vldb_nextindex = -1;
int hf_vldb_rovol = -1;
int hf_vldb_rwvol = -1;
int hf_vldb_bkvol = -1;
int hf_vldb_name = -1;
int hf_vldb_partition = -1;
int hf_vldb_server = -1;
int hf_vldb_serveruuid = -1;
int hf_kauth_errcode = -1;
int hf_kauth_princ = -1;
int hf_kauth_realm = -1;
int hf_kauth_domain = -1;
int hf_kauth_name = -1;
int hf_kauth_data = -1;
int hf_kauth_kvno = -1;

const value_name vldb_type_names[] = {
    {0, "read-write"},
    {1, "read-only"},
    {2, "backup"},
    {0, nullptr},
};

// ---- Protection

const afs_part prot_name[] = {afs_chars(&hf_prot_name, NAME_CHARACTERS), afs_end()};
const afs_part prot_id[] = {afs_word(&hf_prot_id), afs_end()};
const afs_part new_user_args[] = {
    afs_counted(&hf_prot_name), afs_word(&hf_prot_id), afs_word(&hf_prot_oldid), afs_end()};
const afs_part position[] = {afs_word(&hf_prot_pos), afs_end()};
const afs_part user_and_group[] = {afs_word(&hf_prot_uid), afs_word(&hf_prot_gid), afs_end()};
const afs_part names[] = {afs_list(&hf_prot_count, prot_name), afs_end()};
const afs_part ids[] = {afs_list(&hf_prot_count, prot_id), afs_end()};
const afs_part new_entry_args[] = {
    afs_counted(&hf_prot_name), afs_word(&hf_prot_flag), afs_word(&hf_prot_oldid), afs_end()};
const afs_part set_max_args[] = {afs_word(&hf_prot_id), afs_word(&hf_prot_flag), afs_end()};
const afs_part change_entry_args[] = {
    afs_word(&hf_prot_id), afs_counted(&hf_prot_name), afs_word(&hf_prot_oldid), afs_word(&hf_prot_newid), afs_end()};
const afs_part update_entry_args[] = {afs_word(&hf_prot_id), afs_counted(&hf_prot_name), afs_end()};
const afs_part list_max_results[] = {afs_word(&hf_prot_maxuid), afs_word(&hf_prot_maxgid), afs_end()};

const afs_operation prot_operations[] = {
    {500, new_user_args, nullptr},
    {501, prot_id, nullptr},
    {502, position, nullptr},
    {503, user_and_group, nullptr},
    {504, names, ids},
    {505, ids, names},
    {506, prot_id, nullptr},
    {507, user_and_group, nullptr},
    {508, prot_id, ids},
    {509, new_entry_args, nullptr},
    {510, nullptr, list_max_results},
    {511, set_max_args, nullptr},
    {512, prot_id, nullptr},
    {513, change_entry_args, nullptr},
    {514, prot_id, ids},
    {515, user_and_group, nullptr},
    {517, prot_id, ids},
    {518, nullptr, ids},
    {519, prot_id, ids},
    {520, update_entry_args, nullptr},
};

// ---- Volume location

// The server slots of an entry (part->count of them, addresses or UUIDs of part->field), their
// partitions and their flags, after the number of servers; only the servers in use are shown.
int decode_servers(const uint8_t *pd, int64_t *offset, proto_node *tree, const afs_part *part)
{
    frame_reader count_word(pd, static_cast<int>(*offset), 4);
    field_read servers = field_add(tree, hf_vldb_numservers, count_word);
    if (!servers) {
        afs_add_truncated(tree, *offset);
        return FALSE;
    }
    int slots = part->count;
    int shown = servers.value < static_cast<uint32_t>(slots) ? static_cast<int>(servers.value) : slots;
    int slot_length = proto_field_type(*part->field) == FT_IPv4 ? 4 : UUID_LENGTH;

    frame_reader slot_words(pd, count_word.offset(), slots * slot_length);
    if (!slot_words.has(slots * slot_length)) {
        afs_add_truncated(tree, slot_words.offset());
        return FALSE;
    }
    for (int i = 0; i < shown; i++)
        field_add_length(tree, *part->field, slot_words, slot_length);

    frame_reader partitions(pd, slot_words.end(), slots * 4);
    if (!partitions.has(slots * 4)) {
        afs_add_truncated(tree, partitions.offset());
        return FALSE;
    }
    for (int i = 0; i < shown; i++) {
        uint32_t partition = *partitions.be32();
        if (partition >= PARTITION_LETTERS)
            continue;
        std::string name = "/vicep";
        name += static_cast<char>('a' + partition);
        proto_tree_add_item(tree, hf_vldb_partition, partitions.last(), 4, name.c_str());
    }

    frame_reader flags(pd, partitions.end(), slots * 4);
    if (!flags.has(slots * 4)) {
        afs_add_truncated(tree, flags.offset());
        return FALSE;
    }
    *offset = flags.end();
    return TRUE;
}

constexpr afs_part volume_entry(int slots, int *server_field)
{
    return afs_custom(decode_servers, server_field, slots);
}

const afs_part vldb_name_array[] = {afs_chars(&hf_vldb_name, VOLUME_NAME_CHARACTERS), afs_end()};
const afs_part id_and_type[] = {afs_word(&hf_vldb_id), afs_word(&hf_vldb_type), afs_end()};
const afs_part vldb_name[] = {afs_counted(&hf_vldb_name), afs_end()};
const afs_part bump[] = {afs_word(&hf_vldb_bump), afs_end()};
const afs_part replace_entry_args[] = {
    afs_word(&hf_vldb_id), afs_word(&hf_vldb_type), afs_chars(&hf_vldb_name, VOLUME_NAME_CHARACTERS), afs_end()};
const afs_part entry_index[] = {afs_word(&hf_vldb_index), afs_end()};
const afs_part vldb_id[] = {afs_word(&hf_vldb_id), afs_end()};
const afs_part count_and_next[] = {afs_word(&hf_vldb_count), afs_word(&hf_vldb_nextindex), afs_end()};

// An entry of 8 slots for addresses, or of 13 for addresses or UUIDs.
const afs_part entry[] = {afs_chars(&hf_vldb_name, VOLUME_NAME_CHARACTERS),
                          volume_entry(8, &hf_vldb_server),
                          afs_word(&hf_vldb_rwvol),
                          afs_word(&hf_vldb_rovol),
                          afs_word(&hf_vldb_bkvol),
                          afs_end()};
const afs_part entry_n[] = {afs_chars(&hf_vldb_name, VOLUME_NAME_CHARACTERS),
                            volume_entry(13, &hf_vldb_server),
                            afs_word(&hf_vldb_rwvol),
                            afs_word(&hf_vldb_rovol),
                            afs_word(&hf_vldb_bkvol),
                            afs_end()};
const afs_part entry_u[] = {afs_chars(&hf_vldb_name, VOLUME_NAME_CHARACTERS),
                            volume_entry(13, &hf_vldb_serveruuid),
                            afs_word(&hf_vldb_rwvol),
                            afs_word(&hf_vldb_rovol),
                            afs_word(&hf_vldb_bkvol),
                            afs_end()};

const afs_operation vldb_operations[] = {
    {501, vldb_name_array, nullptr},
    {502, id_and_type, nullptr},
    {503, id_and_type, entry},
    {504, vldb_name, entry},
    {505, bump, vldb_id},
    {506, replace_entry_args, nullptr},
    {507, id_and_type, nullptr},
    {508, id_and_type, nullptr},
    {509, id_and_type, nullptr},
    {510, entry_index, count_and_next},
    {517, vldb_name_array, nullptr},
    {518, id_and_type, entry_n},
    {519, vldb_name, entry_n},
    {520, replace_entry_args, nullptr},
    {521, entry_index, count_and_next},
    {524, vldb_name, nullptr},
    {526, nullptr, entry_u},
    {527, vldb_name, entry_u},
    {529, nullptr, count_and_next},
};

// ---- Authentication

const afs_part principal_and_data[] = {
    afs_counted(&hf_kauth_princ), afs_counted(&hf_kauth_realm), afs_rest(&hf_kauth_data), afs_end()};
const afs_part get_ticket_args[] = {afs_word(&hf_kauth_kvno),
                                    afs_counted(&hf_kauth_domain),
                                    afs_counted(&hf_kauth_data),
                                    afs_counted(&hf_kauth_princ),
                                    afs_counted(&hf_kauth_realm),
                                    afs_end()};
const afs_part set_password_args[] = {
    afs_counted(&hf_kauth_princ), afs_counted(&hf_kauth_realm), afs_word(&hf_kauth_kvno), afs_end()};
const afs_part kauth_name[] = {afs_counted(&hf_kauth_name), afs_end()};

const afs_operation kauth_operations[] = {
    {1, principal_and_data, nullptr},
    {2, principal_and_data, nullptr},
    {3, get_ticket_args, nullptr},
    {4, set_password_args, nullptr},
    {5, principal_and_data, nullptr},
    {6, principal_and_data, nullptr},
    {7, principal_and_data, nullptr},
    {8, principal_and_data, nullptr},
    {12, kauth_name, nullptr},
    {14, principal_and_data, nullptr},
    {15, principal_and_data, nullptr},
    {21, principal_and_data, nullptr},
    {22, principal_and_data, nullptr},
    {23, get_ticket_args, nullptr},
};

field_reg kauth_fields[] = {
    {&hf_kauth_errcode,
     {"Error Code", "afs.kauth.errcode", FT_UINT32, DISPLAY_DECIMAL, afs_error_names, 0, "Error Code"}},
    {&hf_kauth_princ, {"Principal", "afs.kauth.princ", FT_STRING, DISPLAY_NONE, nullptr, 0, "Principal"}},
    {&hf_kauth_realm, {"Realm", "afs.kauth.realm", FT_STRING, DISPLAY_NONE, nullptr, 0, "Realm"}},
    {&hf_kauth_domain, {"Domain", "afs.kauth.domain", FT_STRING, DISPLAY_NONE, nullptr, 0, "Domain"}},
    {&hf_kauth_name, {"Name", "afs.kauth.name", FT_STRING, DISPLAY_NONE, nullptr, 0, "Name"}},
    {&hf_kauth_data, {"Data", "afs.kauth.data", FT_BYTES, DISPLAY_NONE, nullptr, 0, "Data"}},
    {&hf_kauth_kvno,
     {"Key Version Number", "afs.kauth.kvno", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Key Version Number"}},
};

field_reg vldb_fields[] = {
    {&hf_vldb_errcode,
     {"Error Code", "afs.vldb.errcode", FT_UINT32, DISPLAY_DECIMAL, afs_error_names, 0, "Error Code"}},
    {&hf_vldb_type, {"Volume Type", "afs.vldb.type", FT_UINT32, DISPLAY_DECIMAL, vldb_type_names, 0, "Volume Type"}},
    {&hf_vldb_id, {"Volume ID", "afs.vldb.id", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Volume ID"}},
    {&hf_vldb_bump, {"Bumped Volume ID", "afs.vldb.bump", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Bumped Volume ID"}},
    {&hf_vldb_index, {"Volume Index", "afs.vldb.index", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Volume Index"}},
    {&hf_vldb_count, {"Volume Count", "afs.vldb.count", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Volume Count"}},
    {&hf_vldb_numservers,
     {"Number of Servers", "afs.vldb.numservers", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Number of Servers"}},
    {&hf_vldb_nextindex,
     {"Next Volume Index", "afs.vldb.nextindex", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Next Volume Index"}},
    {&hf_vldb_rovol,
     {"Read-Only Volume ID", "afs.vldb.rovol", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Read-Only Volume ID"}},
    {&hf_vldb_rwvol,
     {"Read-Write Volume ID", "afs.vldb.rwvol", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Read-Write Volume ID"}},
    {&hf_vldb_bkvol,
     {"Backup Volume ID", "afs.vldb.bkvol", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Backup Volume ID"}},
    {&hf_vldb_name, {"Volume Name", "afs.vldb.name", FT_STRING, DISPLAY_NONE, nullptr, 0, "Volume Name"}},
    {&hf_vldb_partition, {"Partition", "afs.vldb.partition", FT_STRING, DISPLAY_NONE, nullptr, 0, "Partition"}},
    {&hf_vldb_server, {"Server", "afs.vldb.server", FT_IPv4, DISPLAY_NONE, nullptr, 0, "Server"}},
    {&hf_vldb_serveruuid, {"Server UUID", "afs.vldb.serveruuid", FT_BYTES, DISPLAY_NONE, nullptr, 0, "Server UUID"}},
};

field_reg prot_fields[] = {
    {&hf_prot_errcode,
     {"Error Code", "afs.prot.errcode", FT_UINT32, DISPLAY_DECIMAL, afs_error_names, 0, "Error Code"}},
    {&hf_prot_name, {"Name", "afs.prot.name", FT_STRING, DISPLAY_NONE, nullptr, 0, "Name"}},
    {&hf_prot_id, {"ID", "afs.prot.id", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "ID"}},
    {&hf_prot_oldid, {"Old ID", "afs.prot.oldid", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Old ID"}},
    {&hf_prot_newid, {"New ID", "afs.prot.newid", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "New ID"}},
    {&hf_prot_gid, {"Group ID", "afs.prot.gid", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Group ID"}},
    {&hf_prot_uid, {"User ID", "afs.prot.uid", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "User ID"}},
    {&hf_prot_count, {"Count", "afs.prot.count", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Count"}},
    {&hf_prot_maxgid,
     {"Maximum Group ID", "afs.prot.maxgid", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Maximum Group ID"}},
    {&hf_prot_maxuid,
     {"Maximum User ID", "afs.prot.maxuid", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Maximum User ID"}},
    {&hf_prot_pos, {"Position", "afs.prot.pos", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Position"}},
    {&hf_prot_flag, {"Flag", "afs.prot.flag", FT_UINT32, DISPLAY_HEX, nullptr, 0, "Flag"}},
};

}  // namespace

const afs_service_parts afs_kauth_service = {kauth_fields,
                                             array_length(kauth_fields),
                                             nullptr,
                                             0,
                                             &hf_kauth_errcode,
                                             kauth_operations,
                                             array_length(kauth_operations)};

const afs_service_parts afs_vldb_service = {vldb_fields,
                                            array_length(vldb_fields),
                                            nullptr,
                                            0,
                                            &hf_vldb_errcode,
                                            vldb_operations,
                                            array_length(vldb_operations)};

const afs_service_parts afs_prot_service = {prot_fields,
                                            array_length(prot_fields),
                                            nullptr,
                                            0,
                                            &hf_prot_errcode,
                                            prot_operations,
                                            array_length(prot_operations)};
