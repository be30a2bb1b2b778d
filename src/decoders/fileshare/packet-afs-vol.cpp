// AFS volume, basic overseer and backup servers: the layouts of their operations.
#include "decoder-entries.h"

namespace {

constexpr int VOLUME_NAME_CHARACTERS = 32;  // a volume name in a volume server's list

int hf_bos_errcode = -1;
int hf_bos_type = -1;
int hf_bos_content = -1;
int hf_bos_instance = -1;
int hf_bos_status = -1;
int hf_bos_number = -1;
int hf_bos_size = -1;
int hf_bos_flags = -1;
int hf_bos_date = -1;
int hf_vol_errcode = -1;
int hf_vol_id = -1;
int hf_vol_count = -1;
int hf_vol_name = -1;
int hf_backup_errcode = -1;

// ---- Basic overseer

const afs_part create_bnode_args[] = {afs_counted(&hf_bos_type), afs_counted(&hf_bos_instance), afs_end()};
const afs_part content[] = {afs_counted(&hf_bos_content), afs_end()};
const afs_part set_status_args[] = {afs_counted(&hf_bos_content), afs_word(&hf_bos_status), afs_end()};
const afs_part number[] = {afs_word(&hf_bos_number), afs_end()};
const afs_part instance_parm_args[] = {afs_counted(&hf_bos_instance), afs_word(&hf_bos_number), afs_end()};
const afs_part start_install_args[] = {
    afs_counted(&hf_bos_content), afs_word(&hf_bos_size), afs_word(&hf_bos_flags), afs_word(&hf_bos_date), afs_end()};
const afs_part instance_type[] = {afs_counted(&hf_bos_type), afs_end()};

const afs_operation bos_operations[] = {
    {80, create_bnode_args, nullptr},
    {81, content, nullptr},
    {82, set_status_args, nullptr},
    {83, content, nullptr},
    {84, number, nullptr},
    {85, content, instance_type},
    {86, instance_parm_args, nullptr},
    {87, content, nullptr},
    {88, content, nullptr},
    {89, number, nullptr},
    {90, number, nullptr},
    {91, number, nullptr},
    {92, number, nullptr},
    {93, content, nullptr},
    {95, number, nullptr},
    {96, content, nullptr},
    {97, content, nullptr},
    {98, set_status_args, nullptr},
    {104, content, nullptr},
    {105, start_install_args, nullptr},
    {106, content, nullptr},
    {108, content, nullptr},
    {112, content, nullptr},
    {114, content, nullptr},
};

// ---- Volume

const afs_part list_one_volume_args[] = {afs_word(&hf_vol_count), afs_word(&hf_vol_id), afs_end()};
const afs_part list_one_volume_results[] = {
    afs_word(&hf_vol_count), afs_chars(&hf_vol_name, VOLUME_NAME_CHARACTERS), afs_end()};

const afs_operation vol_operations[] = {
    {121, list_one_volume_args, list_one_volume_results},
};

field_reg bos_fields[] = {
    {&hf_bos_errcode, {"Error Code", "afs.bos.errcode", FT_UINT32, DISPLAY_DECIMAL, afs_error_names, 0, "Error Code"}},
    {&hf_bos_type, {"Type", "afs.bos.type", FT_STRING, DISPLAY_NONE, nullptr, 0, "Type"}},
    {&hf_bos_content, {"Content", "afs.bos.content", FT_STRING, DISPLAY_NONE, nullptr, 0, "Content"}},
    {&hf_bos_instance, {"Instance", "afs.bos.instance", FT_STRING, DISPLAY_NONE, nullptr, 0, "Instance"}},
    {&hf_bos_status, {"Status", "afs.bos.status", FT_INT32, DISPLAY_DECIMAL, nullptr, 0, "Status"}},
    {&hf_bos_number, {"Number", "afs.bos.number", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Number"}},
    {&hf_bos_size, {"Size", "afs.bos.size", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Size"}},
    {&hf_bos_flags, {"Flags", "afs.bos.flags", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Flags"}},
    {&hf_bos_date, {"Date", "afs.bos.date", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Date"}},
};

field_reg vol_fields[] = {
    {&hf_vol_errcode, {"Error Code", "afs.vol.errcode", FT_UINT32, DISPLAY_DECIMAL, afs_error_names, 0, "Error Code"}},
    {&hf_vol_id, {"Volume ID", "afs.vol.id", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Volume ID"}},
    {&hf_vol_count, {"Volume Count", "afs.vol.count", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Volume Count"}},
    {&hf_vol_name, {"Volume Name", "afs.vol.name", FT_STRING, DISPLAY_NONE, nullptr, 0, "Volume Name"}},
};

field_reg backup_fields[] = {
    {&hf_backup_errcode,
     {"Error Code", "afs.backup.errcode", FT_UINT32, DISPLAY_DECIMAL, afs_error_names, 0, "Error Code"}},
};

}  // namespace

const afs_service_parts afs_bos_service = {
    bos_fields, array_length(bos_fields), nullptr, 0, &hf_bos_errcode, bos_operations, array_length(bos_operations)};

const afs_service_parts afs_vol_service = {
    vol_fields, array_length(vol_fields), nullptr, 0, &hf_vol_errcode, vol_operations, array_length(vol_operations)};

// The backup server's operations carry nothing this decoder shows but an abort's error code.
const afs_service_parts afs_backup_service = {
    backup_fields, array_length(backup_fields), nullptr, 0, &hf_backup_errcode, nullptr, 0};
