// Yahoo Messenger: pager packets on TCP port 5050, found by their signature, with their fixed
// 104-byte header and the content after it.
#include <cstring>

#include "column.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr uint32_t YAHOO_PORT = 5050;
constexpr int YAHOO_HEADER_LENGTH = 104;
constexpr int YAHOO_NICK_LENGTH = 36;

int proto_yhoo = -1;
int hf_yhoo_service = -1;
int hf_yhoo_msgtype = -1;
int hf_yhoo_connection_id = -1;
int hf_yhoo_magic_id = -1;
int hf_yhoo_unknown1 = -1;
int hf_yhoo_len = -1;
int hf_yhoo_nick1 = -1;
int hf_yhoo_nick2 = -1;
int hf_yhoo_content = -1;
int hf_yhoo_version = -1;
int ett_yhoo = 0;

const value_name yhoo_service_names[] = {
    {1, "Pager Logon"},
    {2, "Pager Logoff"},
    {3, "Is Away"},
    {4, "Is Back"},
    {5, "Idle"},
    {6, "Message"},
    {7, "Activate Identity"},
    {8, "Deactivate Identity"},
    {9, "Mail Status"},
    {10, "User Status"},
    {11, "New Mail"},
    {12, "Chat Invitation"},
    {13, "Calendar Reminder"},
    {14, "New Personals Mail"},
    {15, "New Friend"},
    {19, "Group Renamed"},
    {16, "Add Identity"},
    {17, "Add Ignore"},
    {18, "Ping"},
    {20, "System Message"},
    {24, "Conference Invitation"},
    {25, "Conference Logon"},
    {26, "Conference Decline"},
    {27, "Conference Logoff"},
    {29, "Conference Message"},
    {28, "Conference Additional Invitation"},
    {30, "Chat Logon"},
    {31, "Chat Logoff"},
    {32, "Chat Message"},
    {70, "File Transfer"},
    {22, "Passthrough 2"},
    {0, nullptr},
};

const value_name yhoo_msgtype_names[] = {
    {0, "None"},
    {1, "Normal"},
    {2, "Bounce"},
    {4, "Status Update"},
    {0x5A55AA56, "Request Offline"},
    {0, nullptr},
};

}  // namespace

int dissect_yhoo(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (dstate.src_port != YAHOO_PORT && dstate.dst_port != YAHOO_PORT)
        return FALSE;
    frame_reader r(pd, offset, -1, READ_LITTLE_ENDIAN);
    if (!r.has(YAHOO_HEADER_LENGTH + 1))
        return FALSE;
    const uint8_t *signature = r.frame() + offset;
    int request = std::memcmp(signature, "YPNS", 4) == 0;
    if (!request && std::memcmp(signature, "YHOO", 4) != 0)
        return FALSE;
    uint32_t service = *r.peek_le32(12);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "YHOO");
    packet_column_set_format(fd,
                             COLFMT_INFO,
                             "%s: %s",
                             request ? "Request" : "Response",
                             packet_value_name_or(service, yhoo_service_names, "Unknown Service: %u"));
    if (!tree)
        return TRUE;
    proto_node *item = proto_tree_add_item(tree, proto_yhoo, offset, r.left());
    proto_node *yhoo_tree = proto_item_make_subtree(item, ett_yhoo);
    field_add_length(yhoo_tree, hf_yhoo_version, r, 8);
    for (int hf :
         {hf_yhoo_len, hf_yhoo_service, hf_yhoo_connection_id, hf_yhoo_magic_id, hf_yhoo_unknown1, hf_yhoo_msgtype})
        field_add(yhoo_tree, hf, r);
    field_add_length(yhoo_tree, hf_yhoo_nick1, r, YAHOO_NICK_LENGTH);
    field_add_length(yhoo_tree, hf_yhoo_nick2, r, YAHOO_NICK_LENGTH);
    field_add_length(yhoo_tree, hf_yhoo_content, r, r.left());
    return TRUE;
}

void register_yhoo()
{
    static field_reg fields[] = {
        {&hf_yhoo_service,
         {"Service Type", "yhoo.service", FT_UINT32, DISPLAY_DECIMAL, yhoo_service_names, 0, "Service Type"}},
        {&hf_yhoo_msgtype,
         {"Message Type", "yhoo.msgtype", FT_UINT32, DISPLAY_DECIMAL, yhoo_msgtype_names, 0, "Message Type Flags"}},
        {&hf_yhoo_connection_id,
         {"Connection ID", "yhoo.connection_id", FT_UINT32, DISPLAY_HEX, nullptr, 0, "Connection ID"}},
        {&hf_yhoo_magic_id, {"Magic ID", "yhoo.magic_id", FT_UINT32, DISPLAY_HEX, nullptr, 0, "Magic ID"}},
        {&hf_yhoo_unknown1, {"Unknown 1", "yhoo.unknown1", FT_UINT32, DISPLAY_HEX, nullptr, 0, "Unknown 1"}},
        {&hf_yhoo_len, {"Packet Length", "yhoo.len", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Packet Length"}},
        {&hf_yhoo_nick1, {"Real Nick (nick1)", "yhoo.nick1", FT_STRING, DISPLAY_NONE, nullptr, 0, "Real Nick (nick1)"}},
        {&hf_yhoo_nick2,
         {"Active Nick (nick2)", "yhoo.nick2", FT_STRING, DISPLAY_NONE, nullptr, 0, "Active Nick (nick2)"}},
        {&hf_yhoo_content,
         {"Content", "yhoo.content", FT_STRING, DISPLAY_NONE, nullptr, 0, "Data portion of the packet"}},
        {&hf_yhoo_version,
         {"Version", "yhoo.version", FT_STRING, DISPLAY_NONE, nullptr, 0, "Packet version identifier"}},
    };
    static int *subtrees[] = {&ett_yhoo};
    proto_yhoo = proto_declare_protocol("Yahoo Messenger Protocol", "yhoo");
    proto_declare_fields(proto_yhoo, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_yhoo()
{
    heuristic_list_add("tcp", dissect_yhoo);
}
