// DDTP: the Dynamic DNS Tools Protocol's header and its plain-text update and alive messages.
#include "column.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr uint32_t DDTP_PLAIN_TEXT = 1;

enum ddtp_message_type : uint32_t {
    DDTP_MESSAGE_ERROR = 0,
    DDTP_UPDATE_QUERY = 1,
    DDTP_UPDATE_REPLY = 2,
    DDTP_ALIVE_QUERY = 3,
    DDTP_ALIVE_REPLY = 4,
};

int proto_ddtp = -1;
int hf_ddtp_version = -1;
int hf_ddtp_encrypt = -1;
int hf_ddtp_hostid = -1;
int hf_ddtp_msgtype = -1;
int hf_ddtp_opcode = -1;
int hf_ddtp_ipaddr = -1;
int hf_ddtp_status = -1;
int ett_ddtp = 0;

const value_name ddtp_version_names[] = {
    {0, "Protocol Error"},
    {1, "4"},
    {2, "5"},
    {0, nullptr},
};

const value_name ddtp_encrypt_names[] = {
    {0, "Encryption Error"},
    {1, "Plain text"},
    {2, "Blowfish"},
    {0, nullptr},
};

const value_name ddtp_msgtype_names[] = {
    {DDTP_MESSAGE_ERROR, "Message Error"},
    {DDTP_UPDATE_QUERY, "Update Query"},
    {DDTP_UPDATE_REPLY, "Update Reply"},
    {DDTP_ALIVE_QUERY, "Alive Query"},
    {DDTP_ALIVE_REPLY, "Alive Reply"},
    {0, nullptr},
};

const value_name ddtp_opcode_names[] = {
    {0, "Mark online"},
    {1, "Mark offline"},
    {0, nullptr},
};

const value_name ddtp_status_names[] = {
    {0, "Update succeeded"},
    {1, "Update failed"},
    {2, "Invalid password"},
    {3, "Invalid account"},
    {4, "Invalid opcode"},
    {0, nullptr},
};

// One 32-bit field, or "Frame too short" over what is left when its bytes are not all captured.
field_read add_word(proto_node *tree, int hf, frame_reader &r)
{
    field_read read = field_add(tree, hf, r);
    if (!read)
        proto_tree_add_text(tree, r.offset(), r.left(), "Frame too short");
    return read;
}

// The message type and what it carries; the Info column comes from the type whether or not a tree
// is being built.
void dissect_ddtp_message(frame_data *fd, proto_node *tree, frame_reader &r)
{
    field_read type = add_word(tree, hf_ddtp_msgtype, r);
    if (!type)
        return;
    switch (type.value) {
    case DDTP_MESSAGE_ERROR:
        packet_column_set_text(fd, COLFMT_INFO, "Message Error");
        break;
    case DDTP_UPDATE_QUERY:
        packet_column_set_text(fd, COLFMT_INFO, "Update Query");
        if (add_word(tree, hf_ddtp_opcode, r))
            add_word(tree, hf_ddtp_ipaddr, r);
        break;
    case DDTP_UPDATE_REPLY:
        packet_column_set_text(fd, COLFMT_INFO, "Update Reply");
        add_word(tree, hf_ddtp_status, r);
        break;
    case DDTP_ALIVE_QUERY:
    case DDTP_ALIVE_REPLY:
        packet_column_set_text(fd, COLFMT_INFO, type.value == DDTP_ALIVE_QUERY ? "Alive Query" : "Alive Reply");
        if (!field_add_text(tree, r, 4, "Dummy : %u"))
            proto_tree_add_text(tree, r.offset(), r.left(), "Frame too short");
        break;
    default:
        packet_column_set_text(fd, COLFMT_INFO, "Unknwon type");
        proto_tree_add_text(tree, r.last(), 4, "Unknown type : %u", type.value);
        break;
    }
}

void dissect_ddtp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "DDTP");
    frame_reader r(pd, offset);
    proto_node *item = proto_tree_add_item(tree, proto_ddtp, offset, r.left());
    proto_node *ddtp_tree = proto_item_make_subtree(item, ett_ddtp);
    if (!add_word(ddtp_tree, hf_ddtp_version, r))
        return;
    field_read encryption = add_word(ddtp_tree, hf_ddtp_encrypt, r);
    if (!encryption || !add_word(ddtp_tree, hf_ddtp_hostid, r))
        return;
    if (encryption.value == DDTP_PLAIN_TEXT)
        dissect_ddtp_message(fd, ddtp_tree, r);
}

}  // namespace

void register_ddtp()
{
    static field_reg fields[] = {
        {&hf_ddtp_version, {"Version", "ddtp.version", FT_UINT32, DISPLAY_DECIMAL, ddtp_version_names, 0, "Version"}},
        {&hf_ddtp_encrypt,
         {"Encryption", "ddtp.encrypt", FT_UINT32, DISPLAY_DECIMAL, ddtp_encrypt_names, 0, "Encryption type"}},
        {&hf_ddtp_hostid, {"Hostid", "ddtp.hostid", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Host ID"}},
        {&hf_ddtp_msgtype,
         {"Message type", "ddtp.msgtype", FT_UINT32, DISPLAY_DECIMAL, ddtp_msgtype_names, 0, "Message Type"}},
        {&hf_ddtp_opcode,
         {"Opcode", "ddtp.opcode", FT_UINT32, DISPLAY_DECIMAL, ddtp_opcode_names, 0, "Update query opcode"}},
        {&hf_ddtp_ipaddr, {"IP addres", "ddtp.ipaddr", FT_IPv4, DISPLAY_NONE, nullptr, 0, "IP address"}},
        {&hf_ddtp_status,
         {"Status", "ddtp.status", FT_UINT32, DISPLAY_DECIMAL, ddtp_status_names, 0, "Update reply status"}},
    };
    static int *subtrees[] = {&ett_ddtp};
    proto_ddtp = proto_declare_protocol("Dynamic DNS Tools Protocol", "ddtp");
    proto_declare_fields(proto_ddtp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_ddtp()
{
    dispatch_table_add("udp.port", 58800, dissect_ddtp);
    dispatch_table_add("udp.port", 58801, dissect_ddtp);
}
