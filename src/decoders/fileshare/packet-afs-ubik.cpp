// Ubik, the database replication of the AFS servers: the layouts of its voting and disk operations.
#include "decoder-entries.h"

namespace {

int hf_ubik_errcode = -1;
int hf_ubik_version_epoch = -1;
int hf_ubik_votestart = -1;
int hf_ubik_voteend = -1;
int hf_ubik_version_counter = -1;
int hf_ubik_file = -1;
int hf_ubik_position = -1;
int hf_ubik_length = -1;
int hf_ubik_locktype = -1;
int hf_ubik_votetype = -1;
int hf_ubik_syncsite = -1;
int hf_ubik_site = -1;
int ett_ubik_version = 0;

const value_name ubik_lock_type_names[] = {
    {1, "read"},
    {2, "write"},
    {3, "wait"},
    {0, nullptr},
};

const afs_part version_words[] = {afs_word(&hf_ubik_version_epoch), afs_word(&hf_ubik_version_counter), afs_end()};

constexpr afs_part version(const char *role)
{
    return afs_version(role, &ett_ubik_version, version_words);
}

const afs_part beacon_args[] = {
    afs_word(&hf_ubik_syncsite), afs_word(&hf_ubik_votestart), version("DB Version"), version("TID"), afs_end()};
const afs_part site[] = {afs_word(&hf_ubik_site), afs_end()};
const afs_part tid[] = {version("TID"), afs_end()};
const afs_part lock_args[] = {version("TID"),
                              afs_word(&hf_ubik_file),
                              afs_word(&hf_ubik_position),
                              afs_word(&hf_ubik_length),
                              afs_word(&hf_ubik_locktype),
                              afs_end()};
const afs_part write_args[] = {version("TID"), afs_word(&hf_ubik_file), afs_word(&hf_ubik_position), afs_end()};
const afs_part file[] = {afs_word(&hf_ubik_file), afs_end()};
const afs_part send_file_args[] = {
    afs_word(&hf_ubik_file), afs_word(&hf_ubik_length), version("DB Version"), afs_end()};
const afs_part truncate_args[] = {version("TID"), afs_word(&hf_ubik_file), afs_word(&hf_ubik_length), afs_end()};
const afs_part set_version_args[] = {version("TID"), version("Old DB Version"), version("New DB Version"), afs_end()};
const afs_part db_version[] = {version("DB Version"), afs_end()};
// A beacon's answer is a vote: a reply says yes, an abort says no and until when.
const afs_part vote_yes[] = {afs_const(&hf_ubik_votetype, 0), afs_end()};
const afs_part vote_no[] = {afs_const(&hf_ubik_votetype, 1), afs_word(&hf_ubik_voteend), afs_end()};

const afs_operation ubik_operations[] = {
    {10000, beacon_args, vote_yes, vote_no},
    {10003, site, nullptr},
    {20000, tid, nullptr},
    {20001, tid, nullptr},
    {20002, lock_args, nullptr},
    {20003, write_args, nullptr},
    {20004, nullptr, db_version},
    {20005, file, nullptr},
    {20006, send_file_args, nullptr},
    {20007, tid, nullptr},
    {20008, tid, nullptr},
    {20009, truncate_args, nullptr},
    {20010, tid, nullptr},
    {20013, set_version_args, nullptr},
};

field_reg ubik_fields[] = {
    {&hf_ubik_errcode,
     {"Error Code", "afs.ubik.errcode", FT_UINT32, DISPLAY_DECIMAL, afs_error_names, 0, "Error Code"}},
    {&hf_ubik_version_epoch, {"Epoch", "afs.ubik.version.epoch", FT_ABSOLUTE_TIME, DISPLAY_NONE, nullptr, 0, "Epoch"}},
    {&hf_ubik_votestart,
     {"Vote Started", "afs.ubik.votestart", FT_ABSOLUTE_TIME, DISPLAY_NONE, nullptr, 0, "Vote Started"}},
    {&hf_ubik_voteend, {"Vote Ends", "afs.ubik.voteend", FT_ABSOLUTE_TIME, DISPLAY_NONE, nullptr, 0, "Vote Ends"}},
    {&hf_ubik_version_counter,
     {"Counter", "afs.ubik.version.counter", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Counter"}},
    {&hf_ubik_file, {"File", "afs.ubik.file", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "File"}},
    {&hf_ubik_position, {"Position", "afs.ubik.position", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Position"}},
    {&hf_ubik_length, {"Length", "afs.ubik.length", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Length"}},
    {&hf_ubik_locktype,
     {"Lock Type", "afs.ubik.locktype", FT_UINT32, DISPLAY_DECIMAL, ubik_lock_type_names, 0, "Lock Type"}},
    {&hf_ubik_votetype, {"Vote Type", "afs.ubik.votetype", FT_BOOLEAN, 2, nullptr, 0, "Vote Type"}},
    {&hf_ubik_syncsite, {"Syncsite", "afs.ubik.syncsite", FT_BOOLEAN, 2, nullptr, 0, "Syncsite"}},
    {&hf_ubik_site, {"Site", "afs.ubik.site", FT_IPv4, DISPLAY_NONE, nullptr, 0, "Site"}},
};

int *const ubik_subtrees[] = {&ett_ubik_version};

}  // namespace

const afs_service_parts afs_ubik_service = {ubik_fields,
                                            array_length(ubik_fields),
                                            ubik_subtrees,
                                            array_length(ubik_subtrees),
                                            &hf_ubik_errcode,
                                            ubik_operations,
                                            array_length(ubik_operations)};
