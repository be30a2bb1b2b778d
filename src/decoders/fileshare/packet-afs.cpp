// AFS over Rx: the service by its server port (or Ubik by operation code), the direction, replies
// matched to their requests, and the layouts of each service's arguments and results.
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>

#include "column.h"
#include "conversation.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "field-add.h"

namespace {

constexpr int RX_HEADER_LENGTH = 28;
constexpr int OPCODE_OFFSET = 28;  // a request's operation word; a reply's results begin here
constexpr int ARGUMENTS_OFFSET = 32;
constexpr uint8_t RX_TYPE_DATA = 1;
constexpr uint8_t RX_TYPE_ABORT = 4;
constexpr uint8_t RX_CLIENT_INITIATED = 0x01;

int proto_afs = -1;
int hf_afs_fs = -1;
int hf_afs_cb = -1;
int hf_afs_prot = -1;
int hf_afs_vldb = -1;
int hf_afs_kauth = -1;
int hf_afs_vol = -1;
int hf_afs_error = -1;
int hf_afs_bos = -1;
int hf_afs_update = -1;
int hf_afs_rmtsys = -1;
int hf_afs_ubik = -1;
int hf_afs_backup = -1;
int hf_afs_fs_opcode = -1;
int hf_afs_cb_opcode = -1;
int hf_afs_prot_opcode = -1;
int hf_afs_vldb_opcode = -1;
int hf_afs_kauth_opcode = -1;
int hf_afs_vol_opcode = -1;
int hf_afs_bos_opcode = -1;
int hf_afs_update_opcode = -1;
int hf_afs_rmtsys_opcode = -1;
int hf_afs_error_opcode = -1;
int hf_afs_backup_opcode = -1;
int hf_afs_ubik_opcode = -1;
int ett_afs = 0;
int ett_afs_op = 0;

const value_name fs_operation_names[] = {
    {130, "fetch-data"},   {131, "fetch-acl"},   {132, "fetch-status"}, {133, "store-data"},  {134, "store-acl"},
    {135, "store-status"}, {136, "remove-file"}, {137, "create-file"},  {138, "rename"},      {139, "symlink"},
    {140, "link"},         {141, "makedir"},     {142, "rmdir"},        {143, "oldsetlock"},  {144, "oldextlock"},
    {145, "oldrellock"},   {146, "get-stats"},   {147, "give-cbs"},     {148, "get-vlinfo"},  {149, "get-vlstats"},
    {150, "set-vlstats"},  {151, "get-rootvl"},  {152, "check-token"},  {153, "get-time"},    {154, "nget-vlinfo"},
    {155, "bulk-stat"},    {156, "setlock"},     {157, "extlock"},      {158, "rellock"},     {159, "xstat-ver"},
    {160, "get-xstat"},    {161, "dfs-lookup"},  {162, "dfs-flushcps"}, {163, "dfs-symlink"}, {0, nullptr},
};
const value_name cb_operation_names[] = {
    {204, "callback"},
    {205, "initcb"},
    {206, "probe"},
    {207, "getlock"},
    {208, "getce"},
    {209, "xstatver"},
    {210, "getxstat"},
    {211, "initcb2"},
    {212, "whoareyou"},
    {213, "initcb3"},
    {214, "probeuuid"},
    {0, nullptr},
};
const value_name prot_operation_names[] = {
    {500, "new-user"},       {501, "where-is-it"},  {502, "dump-entry"},    {503, "add-to-group"},
    {504, "name-to-id"},     {505, "id-to-name"},   {506, "delete"},        {507, "remove-from-group"},
    {508, "get-cps"},        {509, "new-entry"},    {510, "list-max"},      {511, "set-max"},
    {512, "list-entry"},     {513, "change-entry"}, {514, "list-elements"}, {515, "same-mbr-of"},
    {516, "set-fld-sentry"}, {517, "list-owned"},   {518, "get-cps2"},      {519, "get-host-cps"},
    {520, "update-entry"},   {0, nullptr},
};
const value_name vldb_operation_names[] = {
    {501, "create-entry"},        {502, "delete-entry"},
    {503, "get-entry-by-id"},     {504, "get-entry-by-name"},
    {505, "get-new-volume-id"},   {506, "replace-entry"},
    {507, "update-entry"},        {508, "setlock"},
    {509, "releaselock"},         {510, "list-entry"},
    {511, "list-attrib"},         {512, "linked-list"},
    {513, "get-stats"},           {514, "probe"},
    {515, "get-addrs"},           {516, "change-addr"},
    {517, "create-entry-n"},      {518, "get-entry-by-id-n"},
    {519, "get-entry-by-name-n"}, {520, "replace-entry-n"},
    {521, "list-entry-n"},        {522, "list-attrib-n"},
    {523, "linked-list-n"},       {524, "update-entry-by-name"},
    {525, "create-entry-u"},      {526, "get-entry-by-id-u"},
    {527, "get-entry-by-name-u"}, {528, "replace-entry-u"},
    {529, "list-entry-u"},        {530, "list-attrib-u"},
    {531, "linked-list-u"},       {532, "regaddr"},
    {533, "get-addrs-u"},         {0, nullptr},
};
const value_name kauth_operation_names[] = {
    {1, "auth-old"},        {21, "authenticate"}, {22, "authenticate-v2"}, {2, "change-pw"},   {3, "get-ticket-old"},
    {23, "get-ticket"},     {4, "set-pw"},        {5, "set-fields"},       {6, "create-user"}, {7, "delete-user"},
    {8, "get-entry"},       {9, "list-entry"},    {10, "get-stats"},       {11, "debug"},      {12, "get-pw"},
    {13, "get-random-key"}, {14, "unlock"},       {15, "lock-status"},     {0, nullptr},
};
const value_name vol_operation_names[] = {
    {100, "create-volume"},
    {101, "delete-volume"},
    {102, "restore"},
    {103, "forward"},
    {104, "end-trans"},
    {105, "clone"},
    {106, "set-flags"},
    {107, "get-flags"},
    {108, "trans-create"},
    {109, "dump"},
    {110, "get-nth-volume"},
    {111, "set-forwarding"},
    {112, "get-name"},
    {113, "get-status"},
    {114, "sig-restore"},
    {115, "list-partitions"},
    {116, "list-volumes"},
    {117, "set-id-types"},
    {118, "monitor"},
    {119, "partition-info"},
    {120, "reclone"},
    {121, "list-one-volume"},
    {122, "nuke"},
    {123, "set-date"},
    {124, "x-list-volumes"},
    {125, "x-list-one-volume"},
    {126, "set-info"},
    {127, "x-list-partitions"},
    {128, "forward-multiple"},
    {0, nullptr},
};
const value_name bos_operation_names[] = {
    {80, "create-bnode"},
    {81, "delete-bnode"},
    {82, "set-status"},
    {83, "get-status"},
    {84, "enumerate-instance"},
    {85, "get-instance-info"},
    {86, "get-instance-parm"},
    {87, "add-superuser"},
    {88, "delete-superuser"},
    {89, "list-superusers"},
    {90, "list-keys"},
    {91, "add-key"},
    {92, "delete-key"},
    {93, "set-cell-name"},
    {94, "get-cell-name"},
    {95, "get-cell-host"},
    {96, "add-cell-host"},
    {97, "delete-cell-host"},
    {98, "set-t-status"},
    {99, "shutdown-all"},
    {100, "restart-all"},
    {101, "startup-all"},
    {102, "set-noauth-flag"},
    {103, "re-bozo"},
    {104, "restart"},
    {105, "start-bozo-install"},
    {106, "uninstall"},
    {107, "get-dates"},
    {108, "exec"},
    {109, "prune"},
    {110, "set-restart-time"},
    {111, "get-restart-time"},
    {112, "start-bozo-log"},
    {113, "wait-all"},
    {114, "get-instance-strings"},
    {0, nullptr},
};
const value_name ubik_operation_names[] = {
    {10000, "vote-beacon"},        {10001, "vote-debug-old"},  {10002, "vote-sdebug-old"},
    {10003, "vote-getsyncsite"},   {10004, "vote-debug"},      {10005, "vote-sdebug"},
    {20000, "disk-begin"},         {20001, "disk-commit"},     {20002, "disk-lock"},
    {20003, "disk-write"},         {20004, "disk-getversion"}, {20005, "disk-getfile"},
    {20006, "disk-sendfile"},      {20007, "disk-abort"},      {20008, "disk-releaselocks"},
    {20009, "disk-truncate"},      {20010, "disk-probe"},      {20011, "disk-writev"},
    {20012, "disk-interfaceaddr"}, {20013, "disk-setversion"}, {0, nullptr},
};

// A server port's service: its names, hidden field, operation field and table, and its layouts.
struct afs_service {
    uint32_t port;
    const char *info_name;
    const char *tree_name;
    int *hidden;
    int *opcode_field;
    const value_name *operation_names;
    const afs_service_parts *parts;
};

const afs_service afs_services[] = {
    {7000, "FS", "File Server", &hf_afs_fs, &hf_afs_fs_opcode, fs_operation_names, &afs_fs_service},
    {7001, "CB", "Callback Server", &hf_afs_cb, &hf_afs_cb_opcode, cb_operation_names, &afs_cb_service},
    {7002, "PROT", "Protection Server", &hf_afs_prot, &hf_afs_prot_opcode, prot_operation_names, &afs_prot_service},
    {7003,
     "VLDB",
     "Volume Location Database Server",
     &hf_afs_vldb,
     &hf_afs_vldb_opcode,
     vldb_operation_names,
     &afs_vldb_service},
    {7004,
     "KAUTH",
     "Kerberos Authentication Server",
     &hf_afs_kauth,
     &hf_afs_kauth_opcode,
     kauth_operation_names,
     &afs_kauth_service},
    {7005, "VOL", "Volume Server", &hf_afs_vol, &hf_afs_vol_opcode, vol_operation_names, &afs_vol_service},
    {7006, "ERR", "Error Server", &hf_afs_error, &hf_afs_error_opcode, nullptr, nullptr},
    {7007, "BOS", "BOS Server", &hf_afs_bos, &hf_afs_bos_opcode, bos_operation_names, &afs_bos_service},
    {7008, "UPD", "Update? Server", &hf_afs_update, &hf_afs_update_opcode, nullptr, nullptr},
    {7009, "RMT", "Rmtsys? Server", &hf_afs_rmtsys, &hf_afs_rmtsys_opcode, nullptr, nullptr},
    {7021, "BKUP", "Backup Server", &hf_afs_backup, &hf_afs_backup_opcode, nullptr, &afs_backup_service},
};

// A port of no service: named by its number, without fields or layouts.
const afs_service unknown_service = {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

const afs_service *find_service(uint32_t port)
{
    for (const afs_service &service : afs_services)
        if (service.port == port)
            return &service;
    return &unknown_service;
}

int is_ubik_operation(uint32_t opcode)
{
    return (opcode >= 10000 && opcode <= 10005) || (opcode >= 20000 && opcode <= 20013);
}

// A call is one Rx call of one connection: the channel bits are part of the connection id, so calls
// on the channels of a connection, and on the connections of a port pair, never meet.
struct afs_request_key {
    uint32_t conversation;
    uint32_t epoch;
    uint32_t cid;
    uint32_t call;
    uint32_t service;
    bool operator==(const afs_request_key &) const = default;
};
struct afs_request_key_hash {
    size_t operator()(const afs_request_key &k) const
    {
        size_t h = k.conversation;
        for (uint32_t word : {k.epoch, k.cid, k.call, k.service})
            h = h * 1000003u ^ word;
        return h;
    }
};

// The operation of every request seen since the last file open or re-filter; an entry is never
// replaced, so decoding a frame again finds what its first decode stored.
std::unordered_map<afs_request_key, uint32_t, afs_request_key_hash> afs_requests;

}  // namespace

void afs_init()
{
    afs_requests.clear();
}

namespace {

int64_t captured_end()
{
    return dstate.captured_length;
}

int has_bytes(int64_t offset, int64_t length)
{
    return offset >= 0 && length >= 0 && offset + length <= captured_end();
}

int64_t pad_to_4(int64_t length)
{
    return (length + 3) & ~int64_t{3};
}

// A word read at offset: the caller has checked that its 4 bytes were captured.
uint32_t word_at(const uint8_t *pd, int64_t offset)
{
    frame_reader r(pd, static_cast<int>(offset), 4);
    return *r.be32();
}

int add_word(const uint8_t *pd, int64_t *offset, proto_node *tree, int field)
{
    if (!has_bytes(*offset, 4)) {
        afs_add_truncated(tree, *offset);
        return FALSE;
    }
    int at = static_cast<int>(*offset);
    uint32_t word = word_at(pd, at);
    switch (proto_field_type(field)) {
    case FT_ABSOLUTE_TIME: {
        time_pair t = {static_cast<int32_t>(word), 0};
        proto_tree_add_item(tree, field, at, 4, &t);
        break;
    }
    case FT_IPv4: {
        frame_reader r(pd, at, 4);
        field_add(tree, field, r);
        break;
    }
    default:
        proto_tree_add_item(tree, field, at, 4, word);
    }
    *offset += 4;
    return TRUE;
}

int add_counted(const uint8_t *pd, int64_t *offset, proto_node *tree, int field)
{
    if (!has_bytes(*offset, 4)) {
        afs_add_truncated(tree, *offset);
        return FALSE;
    }
    int at = static_cast<int>(*offset);
    int32_t length = static_cast<int32_t>(word_at(pd, at));
    int is_string = proto_field_type(field) == FT_STRING;
    if (length <= 0) {
        // Empty: a string over its length word, data (whose value is the bytes it covers) over none.
        frame_reader r(pd, at, 4);
        if (is_string)
            proto_tree_add_item(tree, field, at, 4, "");
        else
            proto_tree_add_item(tree, field, at, 0, r.bytes(4));
        *offset += 4;
        return TRUE;
    }
    if (!has_bytes(*offset + 4, length)) {
        afs_add_truncated(tree, *offset + 4);
        return FALSE;
    }
    frame_reader r(pd, at + 4, length);
    const uint8_t *bytes = r.bytes(length);
    if (is_string) {
        std::string text(reinterpret_cast<const char *>(bytes), static_cast<size_t>(length));
        proto_tree_add_item(tree, field, at, 4 + length, text.c_str());
    } else {
        // A bytes item's value is the bytes it covers: the data without its length word.
        proto_tree_add_item(tree, field, at + 4, length, bytes);
    }
    // XDR pads the bytes to a whole word; the next part follows the padding.
    *offset += 4 + pad_to_4(length);
    return TRUE;
}

int add_chars(const uint8_t *pd, int64_t *offset, proto_node *tree, int field, int characters)
{
    int64_t length = int64_t{4} * characters;
    if (!has_bytes(*offset, length)) {
        afs_add_truncated(tree, *offset);
        return FALSE;
    }
    int at = static_cast<int>(*offset);
    frame_reader r(pd, at, static_cast<int>(length));
    std::string text;
    bool ended = false;
    for (int i = 0; i < characters; i++) {
        uint32_t word = *r.be32();
        char c = static_cast<char>(word & 0xff);
        ended = ended || c == '\0';
        if (!ended)
            text += c;
    }
    proto_tree_add_item(tree, field, at, static_cast<int>(length), text.c_str());
    *offset += length;
    return TRUE;
}

int add_time(const uint8_t *pd, int64_t *offset, proto_node *tree, int field)
{
    if (!has_bytes(*offset, 8)) {
        afs_add_truncated(tree, *offset);
        return FALSE;
    }
    int at = static_cast<int>(*offset);
    time_pair t = {static_cast<int32_t>(word_at(pd, at)), static_cast<int32_t>(word_at(pd, at + 4))};
    proto_tree_add_item(tree, field, at, 8, &t);
    *offset += 8;
    return TRUE;
}

int add_version(const uint8_t *pd, int64_t *offset, proto_node *tree, const afs_part &part)
{
    if (!has_bytes(*offset, 8)) {
        afs_add_truncated(tree, *offset);
        return FALSE;
    }
    int at = static_cast<int>(*offset);
    uint32_t epoch = word_at(pd, at);
    uint32_t counter = word_at(pd, at + 4);
    proto_node *item = proto_tree_add_text(tree, at, 8, "UBIK Version (%s): %u.%u", part.text, epoch, counter);
    int64_t inner = *offset;
    afs_decode_parts(pd, &inner, proto_item_make_subtree(item, *part.subtree), part.inner);
    *offset += 8;
    return TRUE;
}

int add_list(const uint8_t *pd, int64_t *offset, proto_node *tree, const afs_part &part)
{
    if (!has_bytes(*offset, 4)) {
        afs_add_truncated(tree, *offset);
        return FALSE;
    }
    uint32_t count = word_at(pd, *offset);
    if (part.field)
        add_word(pd, offset, tree, *part.field);
    else
        *offset += 4;
    // Every element takes bytes, so the walk ends with the captured bytes whatever the count says.
    for (uint32_t i = 0; i < count; i++) {
        int64_t before = *offset;
        if (*offset >= captured_end()) {
            afs_add_truncated(tree, *offset);
            return FALSE;
        }
        if (!afs_decode_parts(pd, offset, tree, part.inner))
            return FALSE;
        if (*offset <= before)
            break;
    }
    return TRUE;
}

int decode_part(const uint8_t *pd, int64_t *offset, proto_node *tree, const afs_part &part)
{
    switch (part.kind) {
    case AFS_PART_WORD:
        return add_word(pd, offset, tree, *part.field);
    case AFS_PART_COUNTED:
        return add_counted(pd, offset, tree, *part.field);
    case AFS_PART_CHARS:
        return add_chars(pd, offset, tree, *part.field, part.count);
    case AFS_PART_SKIP:
        *offset += part.count;
        return TRUE;
    case AFS_PART_REST:
        if (*offset >= 0 && *offset < captured_end()) {
            frame_reader r(pd, static_cast<int>(*offset));
            field_add_length(tree, *part.field, r, r.left());
            *offset = captured_end();
        }
        return TRUE;
    case AFS_PART_TIME:
        return add_time(pd, offset, tree, *part.field);
    case AFS_PART_CONST:
        proto_tree_add_item(tree, *part.field, static_cast<int>(*offset), 0, part.count);
        return TRUE;
    case AFS_PART_GROUP: {
        proto_node *item = proto_tree_add_text(tree, static_cast<int>(*offset), part.count, "%s", part.text);
        int64_t inner = *offset;
        if (!afs_decode_parts(pd, &inner, proto_item_make_subtree(item, *part.subtree), part.inner))
            return FALSE;
        *offset += part.count;
        return TRUE;
    }
    case AFS_PART_VERSION:
        return add_version(pd, offset, tree, part);
    case AFS_PART_LIST:
        return add_list(pd, offset, tree, part);
    case AFS_PART_CUSTOM:
        return part.decode(pd, offset, tree, &part);
    }
    return FALSE;
}

const afs_operation *find_operation(const afs_service_parts *parts, uint32_t opcode)
{
    for (int i = 0; i < parts->operation_count; i++)
        if (parts->operations[i].opcode == opcode)
            return &parts->operations[i];
    return nullptr;
}

void decode_request(const afs_service_parts *parts, const uint8_t *pd, int offset, proto_node *tree, uint32_t opcode)
{
    if (!has_bytes(int64_t{offset} + OPCODE_OFFSET, 4)) {
        afs_add_truncated(tree, int64_t{offset} + OPCODE_OFFSET);
        return;
    }
    const afs_operation *operation = find_operation(parts, opcode);
    int64_t at = int64_t{offset} + ARGUMENTS_OFFSET;
    if (operation && operation->request)
        afs_decode_parts(pd, &at, tree, operation->request);
}

void decode_reply(const afs_service_parts *parts, const uint8_t *pd, int offset, proto_node *tree, uint32_t opcode,
                  uint8_t type)
{
    const afs_operation *operation = find_operation(parts, opcode);
    int64_t at = int64_t{offset} + OPCODE_OFFSET;
    if (type == RX_TYPE_ABORT) {
        if (operation && operation->abort)
            afs_decode_parts(pd, &at, tree, operation->abort);
        else if (parts->error_code)
            add_word(pd, &at, tree, *parts->error_code);
    } else if (type == RX_TYPE_DATA && operation && operation->reply) {
        afs_decode_parts(pd, &at, tree, operation->reply);
    }
}

// The Info text's names: a service's own, else the port's number.
const char *service_name(const char *name, uint32_t port, char *buf, size_t size)
{
    if (name)
        return name;
    std::snprintf(buf, size, "Unknown(%u)", port);
    return buf;
}

}  // namespace

const value_name afs_error_names[] = {
    {363520, "ID Exists"},
    {363521, "IO Error"},
    {363522, "Name Exists"},
    {363523, "Create Failed"},
    {363524, "Entry Not Found"},
    {363525, "Empty"},
    {363526, "Entry Deleted"},
    {363527, "Bad Name"},
    {363528, "Bad Index"},
    {363529, "Bad Volume Type"},
    {363530, "Bad Partition"},
    {363531, "Bad Server"},
    {363532, "Bad Replicate Server"},
    {363533, "No Replicate Server"},
    {363534, "Duplicate Replicate Server"},
    {363535, "ReadWrite Volume Not Found"},
    {363536, "Bad Reference Count"},
    {363537, "Size Exceeded"},
    {363538, "Bad Entry"},
    {363539, "Bad Volume ID Bump"},
    {363540, "Already has edit"},
    {363541, "Entry Locked"},
    {363542, "Bad Volume Operation"},
    {363543, "Bad Rel Lock Type"},
    {363544, "Rerelease"},
    {363545, "Bad Server"},
    {363546, "Permission Denied"},
    {363547, "Out of Memory"},
    {180480, "Database Inconsistent"},
    {180481, "Exists"},
    {180482, "IO"},
    {180483, "Create Failed"},
    {180484, "noent"},
    {180485, "Empty"},
    {180486, "Bad Name"},
    {180487, "Bad Index"},
    {180488, "No auth"},
    {180489, "Answer too long"},
    {180490, "Bad Request"},
    {180491, "Old Interface"},
    {180492, "Bad Argument"},
    {180493, "Bad Command"},
    {180494, "No keys"},
    {180495, "Read PW"},
    {180496, "Bad key"},
    {180497, "Ubik Init"},
    {180498, "Ubik Call"},
    {180499, "Bad Protocol"},
    {180500, "No cells"},
    {180501, "No cell"},
    {180502, "Too many ubiks"},
    {180503, "Too many keys"},
    {180504, "Bad ticket"},
    {180505, "Unknown Key"},
    {180506, "Key Cache Invalid"},
    {180507, "Bad Server"},
    {180508, "Bad User"},
    {180509, "Bad CPW"},
    {180510, "Bad Create"},
    {180511, "No ticket"},
    {180512, "Assoc user"},
    {180513, "Not special"},
    {180514, "Clock skew too great"},
    {180515, "No recursion"},
    {180516, "RX failed"},
    {180517, "Null password"},
    {180518, "Internal error"},
    {180519, "Password expired"},
    {180520, "Reused"},
    {180521, "Too soon"},
    {180522, "Locked"},
    {267264, "Exists"},
    {267265, "ID Exists"},
    {267266, "No IDs"},
    {267267, "DB Failed"},
    {267268, "No such entry"},
    {267269, "Permission denied"},
    {267270, "Not group"},
    {267271, "Not user"},
    {267272, "Bad name"},
    {267273, "Bad argument"},
    {267274, "No more"},
    {267275, "Bad DB"},
    {267276, "Group empty"},
    {267277, "Inconsistent"},
    {267278, "DB Address"},
    {267279, "Too many"},
    {267280, "No memory"},
    {1492325120, "Release error"},
    {1492325121, "No op"},
    {1492325122, "Read dump error"},
    {1492325123, "Dump error"},
    {1492325124, "Attach error"},
    {1492325125, "Illegal partition"},
    {1492325126, "Detach error"},
    {1492325127, "Bad access"},
    {1492325128, "VLDB error"},
    {1492325129, "Bad Name"},
    {1492325130, "Volume moved"},
    {1492325131, "Bad operation"},
    {1492325132, "Bad release"},
    {1492325133, "Volume busy"},
    {1492325134, "No memory"},
    {1492325135, "No volume"},
    {1492325136, "Multiple RW volumes"},
    {1492325137, "Failed operation"},
    {0, nullptr},
};

void afs_add_truncated(proto_node *tree, int64_t offset)
{
    int64_t end = captured_end();
    int64_t start = offset < 0 ? 0 : (offset < end ? offset : end);
    proto_tree_add_text(tree, static_cast<int>(start), static_cast<int>(end - start), "Truncated");
}

int afs_decode_parts(const uint8_t *pd, int64_t *offset, proto_node *tree, const afs_part *parts)
{
    for (const afs_part *part = parts; part && part->kind != AFS_PART_END; part++)
        if (!decode_part(pd, offset, tree, *part))
            return FALSE;
    return TRUE;
}

void dissect_afs(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, RX_HEADER_LENGTH, fd, tree))
        return;
    frame_reader rx(pd, offset, RX_HEADER_LENGTH);
    uint32_t epoch = *rx.peek_be32(0);
    uint32_t cid = *rx.peek_be32(4);
    uint32_t call = *rx.peek_be32(8);
    uint8_t type = *rx.peek_u8(20);
    uint8_t flags = *rx.peek_u8(21);
    uint16_t service_id = *rx.peek_be16(26);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "AFS (RX)");

    int is_request = (flags & RX_CLIENT_INITIATED) != 0;
    uint32_t server_port = is_request ? dstate.dst_port : dstate.src_port;
    conversation *conv = conversation_find(
        &dstate.src, &dstate.dst, dstate.port_kind, dstate.src_port, dstate.dst_port);
    if (!conv)
        conv = conversation_add(&dstate.src, &dstate.dst, dstate.port_kind, dstate.src_port, dstate.dst_port, nullptr);

    frame_reader op_reader(pd, offset + OPCODE_OFFSET, 4);
    std::optional<uint32_t> op_word = op_reader.be32();
    afs_request_key key = {conv->index, epoch, cid, call, service_id};
    uint32_t opcode = 0;
    auto found = afs_requests.find(key);
    if (found != afs_requests.end())
        opcode = found->second;
    else if (is_request && op_word)
        opcode = afs_requests.emplace(key, *op_word).first->second;

    const afs_service *service = find_service(server_port);
    const value_name *operation_names = service->operation_names;
    int *opcode_field = service->opcode_field;
    int *hidden = service->hidden;
    const afs_service_parts *parts = service->parts;
    if (is_ubik_operation(opcode)) {
        operation_names = ubik_operation_names;
        opcode_field = &hf_afs_ubik_opcode;
        hidden = &hf_afs_ubik;
        parts = &afs_ubik_service;
    }
    const char *direction = is_request ? "Request" : "Reply";
    char port_name[24];
    if (packet_column_wanted(fd, COLFMT_INFO)) {
        const char *name = service_name(service->info_name, server_port, port_name, sizeof port_name);
        if (operation_names)
            packet_column_set_format(fd,
                                     COLFMT_INFO,
                                     "%s %s: %s (%u)",
                                     name,
                                     direction,
                                     packet_value_name_or(opcode, operation_names, "Unknown(%u)"),
                                     opcode);
        else
            packet_column_set_format(fd, COLFMT_INFO, "%s %s: Unknown(%u)", name, direction, opcode);
    }
    if (!tree)
        return;

    int start = offset + OPCODE_OFFSET;
    int length = dstate.captured_length > start ? dstate.captured_length - start : 0;
    proto_node *afs_tree = proto_item_make_subtree(proto_tree_add_item(tree, proto_afs, start, length), ett_afs);
    const char *tree_name = service_name(service->tree_name, server_port, port_name, sizeof port_name);
    // Only a request carries an operation word; a reply without results (the answer of a call that
    // returns nothing) is whole.
    if (is_request && !op_word) {
        proto_tree_add_text(afs_tree, start, length, "Service: %s %s (Truncated)", tree_name, direction);
        return;
    }
    proto_tree_add_text(afs_tree, start, length, "Service: %s %s", tree_name, direction);
    proto_node *op_item = opcode_field ? proto_tree_add_item(afs_tree, *opcode_field, start, is_request ? 4 : 0, opcode)
                                       : proto_tree_add_text(afs_tree, start, 0, "Operation: Unknown");
    proto_node *op_tree = proto_item_make_subtree(op_item, ett_afs_op);
    if (hidden)
        proto_tree_add_hidden_item(afs_tree, *hidden, start, 0, 1);
    if (!parts)
        return;
    if (is_request)
        decode_request(parts, pd, offset, op_tree, opcode);
    else
        decode_reply(parts, pd, offset, op_tree, opcode, type);
}

void register_afs()
{
    static field_reg fields[] = {
        {&hf_afs_fs, {"File Server", "afs.fs", FT_BOOLEAN, 0, nullptr, 0, "File Server"}},
        {&hf_afs_cb, {"Callback", "afs.cb", FT_BOOLEAN, 0, nullptr, 0, "Callback"}},
        {&hf_afs_prot, {"Protection", "afs.prot", FT_BOOLEAN, 0, nullptr, 0, "Protection"}},
        {&hf_afs_vldb, {"VLDB", "afs.vldb", FT_BOOLEAN, 0, nullptr, 0, "VLDB"}},
        {&hf_afs_kauth, {"Kauth", "afs.kauth", FT_BOOLEAN, 0, nullptr, 0, "Kauth"}},
        {&hf_afs_vol, {"Volume Server", "afs.vol", FT_BOOLEAN, 0, nullptr, 0, "Volume Server"}},
        {&hf_afs_error, {"Error", "afs.error", FT_BOOLEAN, 0, nullptr, 0, "Error"}},
        {&hf_afs_bos, {"BOS", "afs.bos", FT_BOOLEAN, 0, nullptr, 0, "BOS"}},
        {&hf_afs_update, {"Update", "afs.update", FT_BOOLEAN, 0, nullptr, 0, "Update"}},
        {&hf_afs_rmtsys, {"Rmtsys", "afs.rmtsys", FT_BOOLEAN, 0, nullptr, 0, "Rmtsys"}},
        {&hf_afs_ubik, {"Ubik", "afs.ubik", FT_BOOLEAN, 0, nullptr, 0, "Ubik"}},
        {&hf_afs_backup, {"Backup", "afs.backup", FT_BOOLEAN, 0, nullptr, 0, "Backup"}},
        {&hf_afs_fs_opcode,
         {"Operation", "afs.fs.opcode", FT_UINT32, DISPLAY_DECIMAL, fs_operation_names, 0, "Operation"}},
        {&hf_afs_cb_opcode,
         {"Operation", "afs.cb.opcode", FT_UINT32, DISPLAY_DECIMAL, cb_operation_names, 0, "Operation"}},
        {&hf_afs_prot_opcode,
         {"Operation", "afs.prot.opcode", FT_UINT32, DISPLAY_DECIMAL, prot_operation_names, 0, "Operation"}},
        {&hf_afs_vldb_opcode,
         {"Operation", "afs.vldb.opcode", FT_UINT32, DISPLAY_DECIMAL, vldb_operation_names, 0, "Operation"}},
        {&hf_afs_kauth_opcode,
         {"Operation", "afs.kauth.opcode", FT_UINT32, DISPLAY_DECIMAL, kauth_operation_names, 0, "Operation"}},
        {&hf_afs_vol_opcode,
         {"Operation", "afs.vol.opcode", FT_UINT32, DISPLAY_DECIMAL, vol_operation_names, 0, "Operation"}},
        {&hf_afs_bos_opcode,
         {"Operation", "afs.bos.opcode", FT_UINT32, DISPLAY_DECIMAL, bos_operation_names, 0, "Operation"}},
        {&hf_afs_update_opcode,
         {"Operation", "afs.update.opcode", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Operation"}},
        {&hf_afs_rmtsys_opcode,
         {"Operation", "afs.rmtsys.opcode", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Operation"}},
        {&hf_afs_error_opcode, {"Operation", "afs.error.opcode", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Operation"}},
        {&hf_afs_backup_opcode,
         {"Operation", "afs.backup.opcode", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Operation"}},
        {&hf_afs_ubik_opcode,
         {"Operation", "afs.ubik.opcode", FT_UINT32, DISPLAY_DECIMAL, ubik_operation_names, 0, "Operation"}},
    };
    static int *subtrees[] = {&ett_afs, &ett_afs_op};
    // The services' fields follow the dispatcher's, in this order.
    const afs_service_parts *const services[] = {&afs_fs_service,
                                                 &afs_cb_service,
                                                 &afs_bos_service,
                                                 &afs_kauth_service,
                                                 &afs_vol_service,
                                                 &afs_vldb_service,
                                                 &afs_backup_service,
                                                 &afs_prot_service,
                                                 &afs_ubik_service};
    proto_afs = proto_declare_protocol("Andrew File System (AFS)", "afs");
    proto_declare_fields(proto_afs, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
    for (const afs_service_parts *service : services) {
        proto_declare_fields(proto_afs, service->fields, service->field_count);
        proto_declare_subtrees(service->subtrees, service->subtree_count);
    }
    packet_add_init_routine(afs_init);
}
