// ICQ over UDP: version 2 packets named, version 5 server packets with their bodies and
// multi-packet parts, and a hex dump of every version 5 packet.
//
// Version 5 clients scramble their packets with a substitution table that we have no description
// of, so a client packet shows its header with every value unknown (all ones) and its bytes as sent.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int ICQ_CLIENT_HEADER_LENGTH = 24;
constexpr int ICQ_SERVER_HEADER_LENGTH = 21;
constexpr int ICQ_HEX_LINE_BYTES = 16;
constexpr int ICQ_MAX_PART_DEPTH = 8;  // multi-packets inside multi-packets

enum icq_server_command : uint16_t {
    SRV_ACK = 10,
    SRV_GO_AWAY = 40,
    SRV_NEW_UIN = 70,
    SRV_LOGIN_REPLY = 90,
    SRV_BAD_PASS = 100,
    SRV_USER_ONLINE = 110,
    SRV_USER_OFFLINE = 120,
    SRV_RECV_MESSAGE = 220,
    SRV_SYS_DELIVERED_MESS = 260,
    SRV_UPDATE_SUCCESS = 480,
    SRV_MULTI_PACKET = 530,
    SRV_RAND_USER = 590,
    SRV_META_USER = 990,
};

enum icq_message_type : uint16_t {
    MSG_TEXT = 1,
    MSG_URL = 4,
    MSG_AUTH_REQ = 6,
    MSG_AUTH = 8,
    MSG_USER_ADDED = 12,
    MSG_EMAIL = 14,
    MSG_CONTACTS = 19,
};

enum icq_meta_subcommand : uint16_t {
    META_USER_INFO = 200,
    META_ABOUT = 230,
    META_EX_USER_FOUND = 400,
    META_USER_FOUND = 410,
};

int proto_icq = -1;
int hf_icq_type = -1;
int hf_icq_uin = -1;
int hf_icq_sessionid = -1;
int hf_icq_cmd = -1;
int hf_icq_checkcode = -1;
int hf_icq_decode = -1;
int ett_icq = 0;
int ett_icq_header = 0;
int ett_icq_decode = 0;
int ett_icq_body = 0;
int ett_icq_body_parts = 0;

const value_name icq_client_command_names[] = {
    {10, "CMD_ACK"},
    {270, "CMD_SEND_MESSAGE"},
    {1000, "CMD_LOGIN"},
    {1020, "CMD_REG_NEW_USER"},
    {1030, "CMD_CONTACT_LIST"},
    {1050, "CMD_SEARCH_UIN"},
    {1060, "CMD_SEARCH_USER"},
    {1070, "CMD_KEEP_ALIVE"},
    {1080, "CMD_SEND_TEXT_CODE"},
    {1090, "CMD_ACK_MESSAGES"},
    {1100, "CMD_LOGIN_1"},
    {1110, "CMD_MSG_TO_NEW_USER"},
    {1120, "CMD_INFO_REQ"},
    {1130, "CMD_EXT_INFO_REQ"},
    {1180, "CMD_CHANGE_PW"},
    {1190, "CMD_NEW_USER_INFO"},
    {1200, "CMD_UPDATE_EXT_INFO"},
    {1210, "CMD_QUERY_SERVERS"},
    {1220, "CMD_QUERY_ADDONS"},
    {1240, "CMD_STATUS_CHANGE"},
    {1260, "CMD_NEW_USER_1"},
    {1290, "CMD_UPDATE_INFO"},
    {1300, "CMD_AUTH_UPDATE"},
    {1310, "CMD_KEEP_ALIVE2"},
    {1320, "CMD_LOGIN_2"},
    {1340, "CMD_ADD_TO_LIST"},
    {1380, "CMD_RAND_SET"},
    {1390, "CMD_RAND_SEARCH"},
    {1610, "CMD_META_USER"},
    {1700, "CMD_INVIS_LIST"},
    {1710, "CMD_VIS_LIST"},
    {1720, "CMD_UPDATE_LIST"},
    {0, nullptr},
};

const value_name icq_server_command_names[] = {
    {10, "SRV_ACK"},
    {40, "SRV_GO_AWAY"},
    {70, "SRV_NEW_UIN"},
    {90, "SRV_LOGIN_REPLY"},
    {100, "SRV_BAD_PASS"},
    {110, "SRV_USER_ONLINE"},
    {120, "SRV_USER_OFFLINE"},
    {130, "SRV_QUERY"},
    {140, "SRV_USER_FOUND"},
    {160, "SRV_END_OF_SEARCH"},
    {180, "SRV_NEW_USER"},
    {200, "SRV_UPDATE_EXT"},
    {220, "SRV_RECV_MESSAGE"},
    {230, "SRV_X2"},
    {240, "SRV_NOT_CONNECTED"},
    {250, "SRV_TRY_AGAIN"},
    {260, "SRV_SYS_DELIVERED_MESS"},
    {280, "SRV_INFO_REPLY"},
    {290, "SRV_EXT_INFO_REPLY"},
    {420, "SRV_STATUS_UPDATE"},
    {450, "SRV_SYSTEM_MESSAGE"},
    {480, "SRV_UPDATE_SUCCESS"},
    {490, "SRV_UPDATE_FAIL"},
    {500, "SRV_AUTH_UPDATE"},
    {530, "SRV_MULTI_PACKET"},
    {540, "SRV_X1"},
    {590, "SRV_RAND_USER"},
    {990, "SRV_META_USER"},
    {0, nullptr},
};

const value_name icq_status_names[] = {
    {0, "ONLINE"},
    {1, "AWAY"},
    {19, "DND"},
    {256, "INVISIBLE"},
    {16, "OCCUPIED"},
    {4, "NA"},
    {32, "Free for Chat"},
    {0, nullptr},
};

const value_name icq_message_type_names[] = {
    {1, "MSG_TEXT"},
    {4, "MSG_URL"},
    {6, "MSG_AUTH_REQ"},
    {8, "MSG_AUTH"},
    {12, "MSG_USER_ADDED"},
    {14, "MSG_EMAIL"},
    {19, "MSG_CONTACTS"},
    {0, nullptr},
};

const value_name icq_meta_subcommand_names[] = {
    {410, "META_USER_FOUND"},
    {400, "META_EX_USER_FOUND"},
    {230, "META_ABOUT"},
    {200, "META_USER_INFO"},
    {0, nullptr},
};

const char *const icq_user_info_labels[] = {
    "Nick",
    "First name",
    "Last name",
    "Primary email",
    "Secundary email",
    "Old email",
    "City",
    "State",
    "Phone",
    "Fax",
    "Street",
    "Cellphone",
    "Zip",
};

const char *const icq_user_found_labels[] = {"Nick", "First name", "Last name", "Email"};

const char *const icq_auth_request_labels[] = {
    "Nickname", "First name", "Last name", "Email address", "Unknown", "Reason"};
const char *const icq_email_labels[] = {"Nickname", "First name", "Last name", "Email address", "Unknown", "Text\n"};

const char *icq_name(uint32_t value, const value_name *table)
{
    return packet_value_name_or(value, table, "(%x)");
}

const char *yes_no(unsigned value)
{
    return value ? "Yes" : "No";
}

// "%u.%u.%u.%u" of four packet bytes.
std::string ipv4_text(const uint8_t *a)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
    return text;
}

// The characters of a packet text up to its first NUL, within length bytes.
int text_length(const uint8_t *p, int length)
{
    return static_cast<int>(strnlen(reinterpret_cast<const char *>(p), static_cast<size_t>(length)));
}

// One line of the dump: sixteen bytes in hex, a blank more after the eighth, then the bytes as
// characters; a last, shorter line keeps the columns.
std::string hex_dump_line(const uint8_t *p, int count)
{
    std::string line;
    char hex[4];
    for (int i = 0; i < ICQ_HEX_LINE_BYTES; i++) {
        if (i < count) {
            std::snprintf(hex, sizeof hex, "%02x ", p[i]);
            line += hex;
        } else {
            line += "   ";
        }
        if (i == 7)
            line += ' ';
    }
    for (int i = 0; i < ICQ_HEX_LINE_BYTES; i++)
        line += i < count ? (p[i] >= 0x20 && p[i] < 0x7F ? static_cast<char>(p[i]) : '.') : ' ';
    return line;
}

// "Decoded packet" over the packet, one line per 16 bytes beneath it.
void icq_hex_dump(proto_node *tree, frame_reader packet)
{
    proto_node *item = proto_tree_add_text(tree, packet.offset(), packet.left(), "Decoded packet");
    proto_node *dump = proto_item_make_subtree(item, ett_icq_decode);
    while (!packet.done()) {
        int count = packet.left() < ICQ_HEX_LINE_BYTES ? packet.left() : ICQ_HEX_LINE_BYTES;
        const uint8_t *p = packet.bytes(count);
        proto_tree_add_text(dump, packet.last(), count, "%s", hex_dump_line(p, count).c_str());
    }
}

// The text fields of a message, separated by 0xFE bytes; the last ends at the text's end.
struct text_field {
    int offset;
    int length;
    const uint8_t *bytes;
};

std::vector<text_field> split_fields(frame_reader text, size_t most)
{
    std::vector<text_field> fields;
    while (fields.size() < most) {
        int start = text.offset();
        const uint8_t *bytes = text.frame() + start;
        int length = 0;
        while (length < text.left() && bytes[length] != 0xFE)
            length++;
        fields.push_back({start, length, bytes});
        text.skip(length);
        if (!text.skip(1))
            break;  // no separator: that was the last field
    }
    return fields;
}

void add_labelled_fields(proto_node *tree, frame_reader text, const char *const *labels, size_t count,
                         const char *empty)
{
    std::vector<text_field> fields = split_fields(text, count);
    for (size_t i = 0; i < fields.size(); i++) {
        const text_field &f = fields[i];
        int shown = text_length(f.bytes, f.length);
        if (shown == 0)
            proto_tree_add_text(tree, f.offset, f.length, "%s: %s", labels[i], empty);
        else
            proto_tree_add_text(tree, f.offset, f.length, "%s: %.*s", labels[i], shown, f.bytes);
    }
}

void add_contacts(proto_node *tree, frame_reader text)
{
    std::vector<text_field> fields = split_fields(text, SIZE_MAX);
    const text_field &count = fields[0];
    proto_tree_add_text(
        tree, count.offset, count.length, "Number of pairs: %.*s", text_length(count.bytes, count.length), count.bytes);
    for (size_t i = 1; i + 1 < fields.size(); i += 2) {
        const text_field &name = fields[i];
        const text_field &value = fields[i + 1];
        int end = value.offset + value.length + (i + 2 < fields.size() ? 1 : 0);
        proto_tree_add_text(tree,
                            name.offset,
                            end - name.offset,
                            "%.*s:%.*s",
                            text_length(name.bytes, name.length),
                            name.bytes,
                            text_length(value.bytes, value.length),
                            value.bytes);
    }
}

// A message body: its type, a 16-bit length and the text; message is the body's bytes.
void icq_dissect_message(proto_node *tree, frame_reader message)
{
    std::optional<uint16_t> type = message.le16();
    if (!type)
        return;  // no type: nothing more to show
    proto_node *item = proto_tree_add_text(
        tree, message.last(), 2, "Type: %u (%s)", *type, icq_name(*type, icq_message_type_names));
    proto_node *parts = proto_item_make_subtree(item, ett_icq_body_parts);
    if (*type == MSG_AUTH) {
        std::optional<uint8_t> allowed = message.peek_u8();
        if (allowed)
            proto_tree_add_text(
                parts, message.offset(), 1, "Authorization: (%u) %s", *allowed, *allowed ? "Allowed" : "Denied");
        std::optional<uint8_t> x1 = message.peek_u8(1);
        if (x1)
            proto_tree_add_text(parts, message.offset() + 1, 2, "x1: 0x%04x", *x1);
        return;
    }
    if (!message.skip(2))
        return;  // the text's length is not there
    frame_reader text = message.sub(message.left());
    const uint8_t *bytes = text.frame() + text.offset();
    switch (*type) {
    case MSG_TEXT:
        proto_tree_add_text(parts, text.offset(), text.left(), "Msg: %.*s", text_length(bytes, text.left()), bytes);
        break;
    case MSG_URL: {
        std::vector<text_field> fields = split_fields(text, 2);
        const text_field &description = fields[0];
        proto_tree_add_text(parts,
                            description.offset,
                            description.length,
                            "Description: %.*s",
                            text_length(description.bytes, description.length),
                            description.bytes);
        if (fields.size() > 1) {
            const text_field &url = fields[1];
            proto_tree_add_text(
                parts, url.offset, url.length, "URL: %.*s", text_length(url.bytes, url.length), url.bytes);
        }
        break;
    }
    case MSG_AUTH_REQ:
        add_labelled_fields(parts, text, icq_auth_request_labels, 6, "(null)");
        break;
    case MSG_USER_ADDED:
        add_labelled_fields(parts, text, icq_auth_request_labels, 4, "(null)");
        break;
    case MSG_EMAIL:
        add_labelled_fields(parts, text, icq_email_labels, 6, "(empty)");
        break;
    case MSG_CONTACTS:
        add_contacts(parts, text);
        break;
    default:
        std::fprintf(stderr, "Unknown msgType: %u (%04x)\n", *type, *type);
        break;
    }
}

// The "Body" item over length bytes of the body (clipped to what it holds), with its subtree.
proto_node *open_body(proto_node *tree, uint16_t command, const frame_reader &body, int length)
{
    proto_node *item = proto_tree_add_uint_labelled(tree, hf_icq_cmd, body.offset(), length, command, "Body");
    return proto_item_make_subtree(item, ett_icq_body);
}

// "<label> %s" with an address, shown only when the body holds its four bytes at at.
void add_address(proto_node *tree, const frame_reader &body, int at, const char *label)
{
    if (body.element_left() >= at + 4 && body.has(at + 4))
        proto_tree_add_text(
            tree, body.offset() + at, 4, "%s: %s", label, ipv4_text(body.frame() + body.offset() + at).c_str());
}

// A number of width bytes at at, labelled by format, shown only when the body holds it.
void add_number(proto_node *tree, const frame_reader &body, int at, int width, const char *format) ORV_PRINTF(5, 0);
void add_number(proto_node *tree, const frame_reader &body, int at, int width, const char *format)
{
    frame_reader r = body;
    if (r.skip(at))
        field_add_text(tree, r, width, format);
}

void icq_dissect_server_packet(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, int length, int depth);

// A text of a 16-bit length and that many bytes, "%s(%d): %s" (user info) or "About(%d): %s";
// FALSE when the length does not fit.
int add_counted_text(proto_node *tree, frame_reader &r, const char *label)
{
    std::optional<uint16_t> length = r.peek_le16();
    if (!length || !r.has(2 + *length))
        return FALSE;
    r.skip(2);
    const uint8_t *text = r.bytes(*length);
    if (*length > 0)
        proto_tree_add_text(
            tree, r.last() - 2, *length + 2, "%s(%d): %.*s", label, *length, text_length(text, *length), text);
    return TRUE;
}

void add_meta_user_info(proto_node *tree, frame_reader &r)
{
    for (const char *label : icq_user_info_labels)
        if (!add_counted_text(tree, r, label))
            return;
    if (field_add_text(tree, r, 2, "Countrycode: %u") && field_add_text(tree, r, 1, "Timezone: %u")) {
        for (const char *label : {"Authorization", "Webaware", "HideIP"}) {
            std::optional<uint8_t> flag = r.u8();
            if (!flag)
                return;
            proto_tree_add_text(tree, r.last(), 1, "%s: (%u) %s", label, *flag, yes_no(*flag));
        }
    }
}

void add_meta_user_found(proto_node *tree, frame_reader &r)
{
    if (!field_add_text(tree, r, 4, "UIN: %u"))
        return;
    for (const char *label : icq_user_found_labels) {
        std::optional<uint16_t> length = r.peek_le16();
        if (!length)
            return;
        if (!r.has(2 + *length)) {
            field_add_text(tree, r, 2, "Length: %u");
            return;
        }
        r.skip(2);
        const uint8_t *text = r.bytes(*length);
        proto_tree_add_text(
            tree, r.last() - 2, *length + 2, "%s[%u]: %.*s", label, *length, text_length(text, *length), text);
    }
    std::optional<uint8_t> authorization = r.peek_u8();
    if (!authorization || !r.skip(2))
        return;
    proto_tree_add_text(tree, r.last(), 2, "authorization: %s", *authorization == 1 ? "Neccessary" : "Who needs it");
    if (field_add_text(tree, r, 2, "x2: %04x"))
        field_add_text(tree, r, 4, "x3: %08x");
}

void add_meta_user(proto_node *body_tree, frame_reader body)
{
    std::optional<uint16_t> subcommand = body.le16();
    if (!subcommand)
        return;
    proto_node *item = proto_tree_add_text(
        body_tree, body.last(), 2, "%s", icq_name(*subcommand, icq_meta_subcommand_names));
    proto_node *parts = proto_item_make_subtree(item, ett_icq_body_parts);
    std::optional<uint8_t> result = body.u8();
    if (!result)
        return;
    proto_tree_add_text(parts, body.last(), 1, "%s", *result == 10 ? "Success" : "Failure");
    switch (*subcommand) {
    case META_USER_INFO:
        add_meta_user_info(parts, body);
        break;
    case META_ABOUT:
        add_counted_text(parts, body, "About");
        break;
    case META_EX_USER_FOUND:
        if (field_add_text(parts, body, 2, "Length: %u"))
            add_meta_user_found(parts, body);
        break;
    case META_USER_FOUND:
        add_meta_user_found(parts, body);
        break;
    default:
        std::fprintf(stderr, "Meta subcmd: %04x\n", *subcommand);
        break;
    }
}

void add_multi_packet(const uint8_t *pd, frame_data *fd, proto_node *tree, frame_reader body, int depth)
{
    std::optional<uint8_t> count = body.u8();
    if (!count)
        return;
    proto_tree_add_text(tree, body.last(), 1, "Number of pkts: %u", *count);
    if (depth >= ICQ_MAX_PART_DEPTH) {
        packet_rest_as_data(body, tree);
        return;
    }
    for (unsigned part = 0; part < *count && !body.done(); part++) {
        std::optional<uint16_t> length = body.le16();
        if (!length || !body.has(*length)) {
            packet_rest_as_data(body, tree);  // a part longer than what remains ends the list
            return;
        }
        int start = body.offset();
        body.skip(*length);
        icq_dissect_server_packet(pd, start, fd, tree, *length, depth + 1);
    }
}

void add_recv_message(proto_node *tree, frame_reader body)
{
    if (!body.has(4))
        return;
    uint32_t uin = *body.peek_le32();
    proto_tree_add_uint_labelled(tree, hf_icq_uin, body.offset(), 4, uin, "UIN: %u", uin);
    if (body.left() <= 9)
        return;
    const uint8_t *t = body.frame() + body.offset();
    proto_tree_add_text(tree,
                        body.offset() + 4,
                        6,
                        "Time: %u-%u-%u %02u:%02u",
                        t[7],
                        t[6],
                        static_cast<unsigned>(t[4] | (t[5] << 8)),
                        t[8],
                        t[9]);
    body.skip(10);
    icq_dissect_message(tree, body.sub(body.left()));
}

void add_delivered_message(proto_node *tree, frame_reader body)
{
    if (!body.has(8))
        return;
    add_number(tree, body, 0, 4, "Receiver UIN: %u");
    add_number(tree, body, 6, 2, "Length: %u");
    body.skip(4);
    icq_dissect_message(tree, body.sub(body.left()));
}

void add_user_online(proto_node *tree, const frame_reader &body)
{
    add_number(tree, body, 0, 4, "UIN: %u");
    add_address(tree, body, 4, "IP");
    add_number(tree, body, 8, 4, "Port: %u");
    add_address(tree, body, 12, "RealIP");
    frame_reader r = body;
    if (r.skip(19) && r.has(2))
        proto_tree_add_text(tree, r.offset(), 2, "Status: %s", icq_name(*r.peek_le16(), icq_status_names));
    add_number(tree, body, 21, 4, "Version: %08x");
}

void add_random_user(proto_node *tree, const frame_reader &body)
{
    add_number(tree, body, 0, 4, "UIN: %u");
    add_address(tree, body, 4, "IP");
    frame_reader port = body;
    if (port.skip(8) && port.has(4))
        proto_tree_add_text(tree, port.offset(), 4, "Port: %u", *port.peek_le16());
    add_address(tree, body, 12, "RealIP");
    frame_reader r = body;
    if (r.skip(16) && r.has(1))
        proto_tree_add_text(tree, r.offset(), 1, "Class: %s", *r.peek_u8() == 4 ? "Through Server" : "User to User");
    r = body;
    if (r.skip(21) && r.has(4)) {
        uint32_t status = *r.peek_le32();
        proto_tree_add_text(tree, r.offset(), 4, "Status: (%u) %s", status, icq_name(status, icq_status_names));
    }
    add_number(tree, body, 25, 2, "TCPVersion: %u");
}

// The body of a server packet by its command; FALSE for a command without a decoding of its own.
int add_server_body(const uint8_t *pd, frame_data *fd, proto_node *tree, uint16_t command, frame_reader body, int depth)
{
    switch (command) {
    case SRV_ACK:
    case SRV_GO_AWAY:
    case SRV_NEW_UIN:
    case SRV_BAD_PASS:
    case SRV_UPDATE_SUCCESS:
        proto_tree_add_text(open_body(tree, command, body, 0), body.offset(), 0, "No Parameters");
        return TRUE;
    case SRV_LOGIN_REPLY:
        add_address(open_body(tree, command, body, 20), body, 12, "IP");
        return TRUE;
    case SRV_USER_ONLINE:
        add_user_online(open_body(tree, command, body, 20), body);
        return TRUE;
    case SRV_USER_OFFLINE:
        add_number(open_body(tree, command, body, 4), body, 0, 4, "UIN: %u");
        return TRUE;
    case SRV_RECV_MESSAGE:
        add_recv_message(open_body(tree, command, body, 4), body);
        return TRUE;
    case SRV_SYS_DELIVERED_MESS:
        add_delivered_message(open_body(tree, command, body, body.left()), body);
        return TRUE;
    case SRV_MULTI_PACKET:
        add_multi_packet(pd, fd, open_body(tree, command, body, body.left()), body, depth);
        return TRUE;
    case SRV_RAND_USER:
        add_random_user(open_body(tree, command, body, 27), body);
        return TRUE;
    case SRV_META_USER:
        add_meta_user(open_body(tree, command, body, body.left()), body);
        return TRUE;
    default:
        return FALSE;
    }
}

// A server packet: a whole datagram (length -1, which also names the command in the Info column)
// or one part of a multi-packet.
void icq_dissect_server_packet(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, int length, int depth)
{
    frame_reader packet(pd, offset, length, READ_LITTLE_ENDIAN);
    if (!packet.has(ICQ_SERVER_HEADER_LENGTH)) {
        packet_rest_as_data(packet, tree);
        return;
    }
    uint16_t command = *packet.peek_le16(7);
    const char *command_text = icq_name(command, icq_server_command_names);
    if (length < 0)
        packet_column_set_format(fd, COLFMT_INFO, "ICQv5 %s", command_text);
    if (!tree)
        return;
    proto_node *item = proto_tree_add_protocol_labelled(
        tree, proto_icq, offset, packet.left(), "ICQv5 %s (len %u)", command_text, packet.left());
    proto_node *icq_tree = proto_item_make_subtree(item, ett_icq);
    proto_node *header_item = proto_tree_add_uint_labelled(
        icq_tree, hf_icq_type, offset, ICQ_SERVER_HEADER_LENGTH, 1, "Header");
    proto_node *header = proto_item_make_subtree(header_item, ett_icq_header);
    uint32_t session = *packet.peek_le32(3);
    proto_tree_add_uint_labelled(header, hf_icq_sessionid, offset + 3, 4, session, "Session ID: 0x%08x", session);
    proto_tree_add_text(header, offset + 9, 2, "Seq Number1: 0x%04x", *packet.peek_le16(9));
    proto_tree_add_text(header, offset + 11, 2, "Seq Number2: 0x%04x", *packet.peek_le16(11));
    uint32_t uin = *packet.peek_le32(13);
    proto_tree_add_uint_labelled(header, hf_icq_uin, offset + 13, 4, uin, "UIN: %u", uin);
    uint32_t checkcode = *packet.peek_le32(17);
    proto_tree_add_uint_labelled(header, hf_icq_checkcode, offset + 17, 4, checkcode, "Checkcode: 0x%08x", checkcode);
    frame_reader body = packet;
    body.skip(ICQ_SERVER_HEADER_LENGTH);
    if (!add_server_body(pd, fd, icq_tree, command, body.sub(body.left()), depth)) {
        proto_tree_add_uint_labelled(
            icq_tree, hf_icq_cmd, offset + 7, 2, command, "Command: %u (%s)", command, command_text);
        std::fprintf(stderr, "Missing: %s\n", command_text);
    }
    icq_hex_dump(icq_tree, packet);
}

// A client packet: without its descrambling its header values are unknown, so they show as all ones
// and the packet's bytes as they were sent.
void icq_dissect_client_packet(const uint8_t *pd, int offset, proto_node *tree)
{
    frame_reader packet(pd, offset, -1, READ_LITTLE_ENDIAN);
    const uint16_t length = static_cast<uint16_t>(packet.left());
    const uint32_t unknown = 0xFFFFFFFF;
    const uint16_t unknown16 = 0xFFFF;
    const uint16_t command = unknown16;
    const char *command_text = icq_name(command, icq_client_command_names);
    if (!tree)
        return;
    proto_node *item = proto_tree_add_protocol_labelled(
        tree, proto_icq, offset, length, "ICQv5 %s (len %u)", command_text, length);
    proto_node *icq_tree = proto_item_make_subtree(item, ett_icq);
    proto_node *header_item = proto_tree_add_uint_labelled(
        icq_tree, hf_icq_type, offset, ICQ_CLIENT_HEADER_LENGTH, 0, "Header");
    proto_node *header = proto_item_make_subtree(header_item, ett_icq_header);
    proto_tree_add_uint_labelled(header, hf_icq_sessionid, offset + 10, 4, unknown, "Session ID: 0x%08x", unknown);
    proto_tree_add_uint_labelled(header, hf_icq_checkcode, offset + 20, 4, unknown, "Key: 0x%08x", unknown);
    proto_tree_add_uint_labelled(header, hf_icq_uin, offset + 6, 4, unknown, "UIN: %u (0x%08X)", unknown, unknown);
    proto_tree_add_text(header, offset + 16, 2, "Seqnum1: 0x%04x", unknown16);
    proto_tree_add_text(header, offset + 18, 2, "Seqnum2: 0x%04x", unknown16);
    proto_tree_add_uint_labelled(
        icq_tree, hf_icq_cmd, offset + 14, 2, command, "Command: %u (%s)", command, command_text);
    icq_hex_dump(icq_tree, packet);
}

void dissect_icq(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    frame_reader r(pd, offset, -1, READ_LITTLE_ENDIAN);
    std::optional<uint16_t> version = r.peek_le16();
    if (!version) {
        packet_rest_as_data(r, tree);
        return;
    }
    if (*version == 2) {
        packet_column_set_text(fd, COLFMT_PROTOCOL, "ICQv2 (UDP)");
        packet_column_set_text(fd, COLFMT_INFO, "ICQ Version 2 protocol");
        return;
    }
    if (*version != 5) {
        std::fprintf(stderr, "ICQ: Unknown version (%d)\n", *version);
        return;
    }
    packet_column_set_text(fd, COLFMT_PROTOCOL, "ICQv5 (UDP)");
    packet_column_set_text(fd, COLFMT_INFO, "ICQv5 packet");
    std::optional<uint32_t> zero = r.peek_le32(2);
    if (zero && *zero == 0)
        icq_dissect_client_packet(pd, offset, tree);
    else
        icq_dissect_server_packet(pd, offset, fd, tree, -1, 0);
}

}  // namespace

void register_icq()
{
    static field_reg fields[] = {
        {&hf_icq_type, {"Type", "icq.type", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_icq_uin, {"UIN", "icq.uin", FT_UINT32, DISPLAY_DECIMAL}},
        {&hf_icq_sessionid, {"SessionID", "icq.sessionid", FT_UINT32, DISPLAY_HEX}},
        {&hf_icq_cmd, {"Command", "icq.cmd", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_icq_checkcode, {"Checkcode", "icq.checkcode", FT_UINT32, DISPLAY_HEX}},
        {&hf_icq_decode, {"Decode", "icq.decode", FT_STRING, DISPLAY_NONE}},
    };
    static int *subtrees[] = {&ett_icq, &ett_icq_header, &ett_icq_decode, &ett_icq_body, &ett_icq_body_parts};
    proto_icq = proto_declare_protocol("ICQ Protocol", "icq");
    proto_declare_fields(proto_icq, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_icq()
{
    dispatch_table_add("udp.port", 4000, dissect_icq);
}
