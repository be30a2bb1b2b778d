// Who: the remote-who status broadcast of a host, with its load and logged-in users.
#include <cstring>

#include "column.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int WHO_HEADER_LENGTH = 60;
constexpr int WHO_ENTRY_LENGTH = 24;
constexpr int WHO_MAX_ENTRIES = 42;  // what fits in the sender's 1,024-byte buffer
constexpr int WHO_HOSTNAME_LENGTH = 32;

int proto_who = -1;
int hf_who_vers = -1;
int hf_who_type = -1;
int hf_who_sendtime = -1;
int hf_who_recvtime = -1;
int hf_who_hostname = -1;
int hf_who_loadav_5 = -1;
int hf_who_loadav_10 = -1;
int hf_who_loadav_15 = -1;
int hf_who_boottime = -1;
int hf_who_whoent = -1;
int hf_who_tty = -1;
int hf_who_uid = -1;
int hf_who_timeon = -1;
int hf_who_idle = -1;
int ett_who = 0;
int ett_whoent = 0;

void add_time(proto_node *tree, int hf, frame_reader &r)
{
    uint32_t secs = *r.be32();
    time_pair t = {static_cast<int32_t>(secs), 0};
    proto_tree_add_item(tree, hf, r.last(), 4, &t);
}

void dissect_who(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "WHO");
    if (!frame_has_bytes(offset, WHO_HEADER_LENGTH))
        return;
    // Inside the checked header every read succeeds.
    frame_reader r(pd, offset);
    const char *hostname = reinterpret_cast<const char *>(frame_ptr(pd, offset + 12, WHO_HOSTNAME_LENGTH));
    int hostname_length = static_cast<int>(strnlen(hostname, WHO_HOSTNAME_LENGTH));
    double load[3];
    for (int i = 0; i < 3; i++)
        load[i] = *r.peek_be32(44 + 4 * i) / 100.0;
    packet_column_set_format(
        fd, COLFMT_INFO, "%.*s: %.02f %.02f %.02f", hostname_length, hostname, load[0], load[1], load[2]);
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_who, offset, frame_bytes_left(offset));
    proto_node *who_tree = proto_item_make_subtree(item, ett_who);
    field_add(who_tree, hf_who_vers, r);
    field_add(who_tree, hf_who_type, r);
    r.skip(2);  // padding
    add_time(who_tree, hf_who_sendtime, r);
    add_time(who_tree, hf_who_recvtime, r);
    field_add_length(who_tree, hf_who_hostname, r, WHO_HOSTNAME_LENGTH);
    const int load_fields[3] = {hf_who_loadav_5, hf_who_loadav_10, hf_who_loadav_15};
    for (int i = 0; i < 3; i++) {
        r.skip(4);
        proto_tree_add_item(who_tree, load_fields[i], r.last(), 4, load[i]);
    }
    add_time(who_tree, hf_who_boottime, r);

    for (int n = 0; n < WHO_MAX_ENTRIES && r.has(WHO_ENTRY_LENGTH); n++) {
        frame_reader entry = r.sub(WHO_ENTRY_LENGTH);
        proto_node *entry_item = proto_tree_add_item(who_tree, hf_who_whoent, entry.offset(), WHO_ENTRY_LENGTH);
        proto_node *entry_tree = proto_item_make_subtree(entry_item, ett_whoent);
        field_add_length(entry_tree, hf_who_tty, entry, 8);
        field_add_length(entry_tree, hf_who_uid, entry, 8);
        add_time(entry_tree, hf_who_timeon, entry);
        uint32_t idle = *entry.be32();
        proto_tree_add_uint_labelled(
            entry_tree, hf_who_idle, entry.last(), 4, idle, "Idle: %s", packet_duration_text(idle));
    }
}

}  // namespace

void register_who()
{
    static field_reg fields[] = {
        {&hf_who_vers, {"Version", "who.vers", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_who_type, {"Type", "who.type", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_who_sendtime, {"Send Time", "who.sendtime", FT_ABSOLUTE_TIME, DISPLAY_NONE}},
        {&hf_who_recvtime, {"Receive Time", "who.recvtime", FT_ABSOLUTE_TIME, DISPLAY_NONE}},
        {&hf_who_hostname, {"Hostname", "who.hostname", FT_STRING, DISPLAY_NONE}},
        {&hf_who_loadav_5, {"Load Average Over Past  5 Minutes", "who.loadav_5", FT_DOUBLE, DISPLAY_NONE}},
        {&hf_who_loadav_10, {"Load Average Over Past 10 Minutes", "who.loadav_10", FT_DOUBLE, DISPLAY_NONE}},
        {&hf_who_loadav_15, {"Load Average Over Past 15 Minutes", "who.loadav_15", FT_DOUBLE, DISPLAY_NONE}},
        {&hf_who_boottime, {"Boot Time", "who.boottime", FT_ABSOLUTE_TIME, DISPLAY_NONE}},
        {&hf_who_whoent, {"Who utmp Entry", "who.whoent", FT_NONE, DISPLAY_NONE}},
        {&hf_who_tty, {"TTY Name", "who.tty", FT_STRING, DISPLAY_NONE}},
        {&hf_who_uid, {"User ID", "who.uid", FT_STRING, DISPLAY_NONE}},
        {&hf_who_timeon, {"Time On", "who.timeon", FT_ABSOLUTE_TIME, DISPLAY_NONE}},
        {&hf_who_idle, {"Time Idle", "who.idle", FT_UINT32, DISPLAY_NONE}},
    };
    static int *subtrees[] = {&ett_who, &ett_whoent};
    proto_who = proto_declare_protocol("Who", "who");
    proto_declare_fields(proto_who, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_who()
{
    dispatch_table_add("udp.port", 513, dissect_who);
}
