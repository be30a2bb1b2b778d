// SOCKS versions 4 and 5: a connection's handshake is followed on the first decode of its frames,
// which keeps what each frame held; after it the relayed payload goes to the remote port's decoder,
// and the datagrams of a UDP ASSOCIATE to the port their SOCKS header names.
#include <cstring>
#include <string>

#include "column.h"
#include "conversation-records.h"
#include "conversation.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"
#include "frame-keep.h"
#include "proxy-relay.h"
#include "value-text.h"

namespace {

constexpr uint32_t SOCKS_PORT = 1080;
constexpr int V4_REQUEST_LENGTH = 8;
constexpr int V4_RESPONSE_LENGTH = 8;
const char *const too_short = "*** FRAME TOO SHORT ***";

int proto_socks = -1;
int hf_socks_ver = -1;
int hf_socks_ip_dst = -1;
int hf_socks_ip6_dst = -1;
int hf_socks_username = -1;
int hf_socks_dstport = -1;
int hf_socks_command = -1;
int ett_socks = 0;
int ett_socks_auth = 0;
int ett_socks_name = 0;

enum {
    CMD_CONNECT = 1,
    CMD_BIND = 2,
    CMD_UDP_ASSOCIATE = 3,
    CMD_PING = 128,
    CMD_TRACEROUTE = 129
};

enum {
    ADDRESS_IPV4 = 1,
    ADDRESS_DOMAIN_NAME = 3,
    ADDRESS_IPV6 = 4
};

const value_name command_names[] = {
    {0, "Unknow"},
    {CMD_CONNECT, "Connect"},
    {CMD_BIND, "Bind"},
    {CMD_UDP_ASSOCIATE, "UdpAssociate"},
    {CMD_PING, "Ping"},
    {CMD_TRACEROUTE, "Traceroute"},
    {0, nullptr},
};

const value_name address_type_names[] = {
    {ADDRESS_IPV4, "IPv4"},
    {ADDRESS_DOMAIN_NAME, "Domain Name"},
    {ADDRESS_IPV6, "IPv6"},
    {0, nullptr},
};

const value_name v4_result_names[] = {
    {90, "Granted"},
    {91, "Rejected or Failed"},
    {92, "Rejected because SOCKS server cannot connect to identd on the client"},
    {93, "Rejected because the client program and identd report different user-ids"},
    {0, nullptr},
};

const value_name v5_reply_names[] = {
    {0, "Succeeded"},
    {1, "General SOCKS server failure"},
    {2, "Connection not allowed by ruleset"},
    {3, "Network unreachable"},
    {4, "Host unreachable"},
    {5, "Connection refused"},
    {6, "TTL expired"},
    {7, "Command not supported"},
    {8, "Address type not supported"},
    {0, nullptr},
};

const value_name auth_method_names[] = {
    {0, "No authentication"},
    {1, "GSSAPI"},
    {2, "Username/Password"},
    {3, "Chap"},
    {255, "no acceptable method"},
    {0, nullptr},
};

const char *auth_method_name(uint8_t method)
{
    if (const char *name = packet_value_name(method, auth_method_names))
        return name;
    return method < 128 ? "IANA assigned" : "private method";
}

const char *command_name(int command)
{
    return packet_value_name_or(static_cast<uint32_t>(command), command_names, "Unknown");
}

// Handshake states (the two versions number theirs apart); STATE_DONE ends the handshake.
enum {
    STATE_START = 0,
    V4_RESPONSE = 1,
    V4_USER_NAME = 2,
    V4_HOST_NAME = 3,
    V5_METHOD_SELECTION = 1,
    V5_COMMAND_REQUEST = 4,
    V5_COMMAND_RESPONSE = 5,
    V5_BIND_REMOTE = 6,
    V5_USER_PASSWORD = 7,
    V5_AUTH_REPLY = 9,
    STATE_DONE = 10
};

// Which handshake message a frame held.
enum {
    ROLE_NONE,
    ROLE_V4_REQUEST,
    ROLE_V4_USER_NAME,
    ROLE_V4_HOST_NAME,
    ROLE_V4_RESPONSE,
    ROLE_V5_METHOD_REQUEST,
    ROLE_V5_METHOD_SELECTION,
    ROLE_V5_USER_PASSWORD,
    ROLE_V5_AUTH_REPLY,
    ROLE_V5_COMMAND_REQUEST,
    ROLE_V5_COMMAND_RESPONSE,
    ROLE_V5_BIND_REMOTE,
    ROLE_RELAYED  // after the handshake: the payload goes to the remote port's decoder
};

// One TCP connection's handshake, advanced by the first decodes of its frames in order.
struct socks_val {
    int state;
    int version;      // the first byte of the connection's first payload
    int command;      // -1 until a request names it
    int remote_port;  // -1 until known; for a UDP ASSOCIATE the client's UDP port
    uint32_t udp_relay_port;
    int handshake_ended;  // the frames first decoded from now on carry relayed data
    int remote_address_known;
    uint32_t remote_address;  // network order: the bytes as in the packet
    int host_name_follows;    // a 4A request: the host name comes after the user name
};

// What a frame's first decode found: which message it held, its Info text and the connection's
// record as the frame left it, which every later decode shows again.
struct socks_frame {
    int role;
    std::string info;
    socks_val seen;
};

conversation_records<socks_val> records;
frame_keep<socks_frame> kept_frames;

}  // namespace

void socks_init()
{
    records.clear();
    kept_frames.clear();
}

namespace {

// ---- Reading the messages

// The NUL-terminated name at r's offset: its length and the bytes it takes with its NUL (the
// captured rest when no NUL was captured).
struct name_extent {
    int length;
    int span;
};

name_extent name_at(const frame_reader &r)
{
    int left = r.left();
    const uint8_t *start = r.rest().bytes(left);
    const void *nul = left > 0 ? std::memchr(start, 0, static_cast<size_t>(left)) : nullptr;
    int length = nul ? static_cast<int>(static_cast<const uint8_t *>(nul) - start) : left;
    return {length, nul ? length + 1 : length};
}

// A version 4 request for 0.0.0.x, x not 0, is version 4A: the host name follows the user name.
int is_v4a_address(const uint8_t *a)
{
    return a[0] == 0 && a[1] == 0 && a[2] == 0 && a[3] != 0;
}

// Moves past an address type and its address: FALSE when they were not all captured. A type 1
// address is given back in ipv4.
int skip_address(frame_reader &r, const uint8_t **ipv4)
{
    std::optional<uint8_t> type = r.u8();
    if (!type)
        return FALSE;
    switch (*type) {
    case ADDRESS_IPV4:
        *ipv4 = r.bytes(4);
        return *ipv4 != nullptr;
    case ADDRESS_DOMAIN_NAME: {
        std::optional<uint8_t> length = r.u8();
        return length && r.skip(*length);
    }
    case ADDRESS_IPV6:
        return r.skip(16);
    default:
        return TRUE;
    }
}

// The address of a version 5 command message or UDP header after its first reserved bytes, read
// without showing it: whether it was captured, a type 1 address, the port after it and where that
// port ends.
struct v5_address {
    int captured;
    const uint8_t *ipv4;
    std::optional<uint16_t> port;
    int end;
};

v5_address read_v5_address(frame_reader r, int reserved)
{
    v5_address address = {FALSE, nullptr, std::nullopt, 0};
    if (!r.skip(reserved) || !skip_address(r, &address.ipv4))
        return address;
    address.captured = TRUE;
    address.port = r.be16();
    address.end = r.offset();
    return address;
}

// ---- The handshake, on each frame's first decode

void set_remote_address(socks_val *rec, const uint8_t *address)
{
    std::memcpy(&rec->remote_address, address, sizeof rec->remote_address);
    rec->remote_address_known = TRUE;
}

int v4_step(const frame_reader &r, socks_val *rec, std::string &info)
{
    int wire_end = dstate.wire_length;
    switch (rec->state) {
    case STATE_START: {
        info += " Connect to server request";
        rec->state = V4_RESPONSE;
        frame_reader request = r;
        if (!request.has(V4_REQUEST_LENGTH)) {
            rec->state = STATE_DONE;
            return ROLE_V4_REQUEST;
        }
        request.skip(1);
        rec->command = *request.u8();
        uint16_t port = *request.be16();
        if (rec->command == CMD_CONNECT)
            rec->remote_port = port;
        const uint8_t *address = request.bytes(4);
        set_remote_address(rec, address);
        rec->host_name_follows = is_v4a_address(address);
        if (request.offset() == wire_end) {
            rec->state = V4_USER_NAME;
        } else if (rec->host_name_follows) {
            int name_end = request.offset() + name_at(request).span;
            rec->state = name_end < wire_end ? V4_RESPONSE : V4_HOST_NAME;
        }
        return ROLE_V4_REQUEST;
    }
    case V4_USER_NAME:
        info += " Connect Request (User name)";
        rec->state = V4_RESPONSE;
        // A 4A host name may follow in this segment or come in the next.
        if (rec->host_name_follows && r.offset() + name_at(r).span >= wire_end)
            rec->state = V4_HOST_NAME;
        return ROLE_V4_USER_NAME;
    case V4_HOST_NAME:
        rec->state = V4_RESPONSE;
        return ROLE_V4_HOST_NAME;
    case V4_RESPONSE:
        info += " Connect Response";
        rec->state = STATE_DONE;
        return ROLE_V4_RESPONSE;
    default:
        rec->state = STATE_DONE;
        return ROLE_NONE;
    }
}

void socks_dissect_udp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);

// The UDP conversation of a UDP ASSOCIATE: the relay's port and the client's.
void socks_add_udp_conversation(socks_val *rec)
{
    conversation *conv = conversation_add(
        &dstate.src, &dstate.dst, PORT_UDP, rec->udp_relay_port, static_cast<uint32_t>(rec->remote_port), rec);
    conv->decoder = socks_dissect_udp;
}

int v5_command_request(const frame_reader &r, socks_val *rec, std::string &info)
{
    std::optional<uint8_t> command = r.peek_u8(1);
    if (!command) {
        rec->state = STATE_DONE;
        return ROLE_V5_COMMAND_REQUEST;
    }
    rec->command = *command;
    info += std::string(" Command Request - ") + command_name(rec->command);
    rec->state = V5_COMMAND_RESPONSE;
    v5_address address = read_v5_address(r, 3);
    if (address.ipv4)
        set_remote_address(rec, address.ipv4);
    int needs_port = rec->command == CMD_CONNECT || rec->command == CMD_UDP_ASSOCIATE;
    if (!address.captured || (needs_port && !address.port))
        rec->state = STATE_DONE;
    else if (needs_port)
        rec->remote_port = *address.port;
    return ROLE_V5_COMMAND_REQUEST;
}

int v5_command_response(const frame_reader &r, socks_val *rec, std::string &info)
{
    info += std::string(" Command Response - ") + command_name(rec->command);
    switch (rec->command) {
    case CMD_CONNECT:
    case CMD_PING:
    case CMD_TRACEROUTE:
        rec->state = STATE_DONE;
        break;
    case CMD_BIND:
        rec->state = V5_BIND_REMOTE;
        break;
    case CMD_UDP_ASSOCIATE: {
        v5_address address = read_v5_address(r, 3);
        if (address.ipv4)
            set_remote_address(rec, address.ipv4);
        if (!address.port) {
            rec->state = STATE_DONE;
            break;
        }
        // The state stays: the connection only keeps the association alive.
        rec->udp_relay_port = *address.port;
        socks_add_udp_conversation(rec);
        break;
    }
    }
    return ROLE_V5_COMMAND_RESPONSE;
}

int v5_step(const frame_reader &r, socks_val *rec, std::string &info)
{
    switch (rec->state) {
    case STATE_START:
        info += " Connect to server request";
        rec->state = r.peek_u8(1) ? V5_METHOD_SELECTION : STATE_DONE;
        return ROLE_V5_METHOD_REQUEST;
    case V5_METHOD_SELECTION: {
        info += " Connect to server response";
        std::optional<uint8_t> method = r.peek_u8(1);
        rec->state = method == 0 ? V5_COMMAND_REQUEST : method == 2 ? V5_USER_PASSWORD : STATE_DONE;
        return ROLE_V5_METHOD_SELECTION;
    }
    case V5_USER_PASSWORD:
        info += " User authentication response";
        rec->state = V5_AUTH_REPLY;
        return ROLE_V5_USER_PASSWORD;
    case V5_AUTH_REPLY:
        info += " User authentication reply";
        rec->state = V5_COMMAND_REQUEST;
        return ROLE_V5_AUTH_REPLY;
    case V5_COMMAND_REQUEST:
        return v5_command_request(r, rec, info);
    case V5_COMMAND_RESPONSE:
        return v5_command_response(r, rec, info);
    case V5_BIND_REMOTE:
        info += " Command Response: Bind remote host info";
        rec->state = STATE_DONE;
        return ROLE_V5_BIND_REMOTE;
    default:
        rec->state = STATE_DONE;
        return ROLE_NONE;
    }
}

// ---- The items of each message

// TRUE when n more bytes of r were captured; otherwise the short-frame line, which ends the items.
bool need(proto_node *tree, const frame_reader &r, int n)
{
    if (r.has(n))
        return true;
    proto_tree_add_text(tree, r.offset(), 0, "%s", too_short);
    return false;
}

// A length byte and that many bytes of text, with a subtree of the two; nothing is used of a string
// not captured whole.
bool add_counted_string(proto_node *tree, frame_reader &r, const char *label)
{
    std::optional<uint8_t> length = r.peek_u8();
    if (!need(tree, r, length ? *length + 1 : 1))
        return false;
    int at = r.offset();
    r.skip(1);
    const char *text = reinterpret_cast<const char *>(r.bytes(*length));
    proto_node *item = proto_tree_add_text(tree, at, *length + 1, "%s: %.*s", label, *length, text);
    proto_node *string_tree = proto_item_make_subtree(item, ett_socks_name);
    proto_tree_add_text(string_tree, at, 1, "Length: %d", *length);
    proto_tree_add_text(string_tree, at + 1, *length, "String: %.*s", *length, text);
    return true;
}

// The address type and the address of a version 5 command message or UDP header.
bool add_address(proto_node *tree, frame_reader &r)
{
    if (!need(tree, r, 1))
        return false;
    uint8_t type = *r.u8();
    proto_tree_add_text(
        tree, r.last(), 1, "Address Type: %d (%s)", type, packet_value_name_or(type, address_type_names, "Unknown"));
    switch (type) {
    case ADDRESS_IPV4:
        return field_add(tree, hf_socks_ip_dst, r) || need(tree, r, 4);
    case ADDRESS_DOMAIN_NAME:
        return add_counted_string(tree, r, "Remote name");
    case ADDRESS_IPV6:
        return field_add(tree, hf_socks_ip6_dst, r) || need(tree, r, 16);
    default:
        return true;
    }
}

// "Version: %u " over the first byte, which every message but the version 5 method messages starts with.
bool add_version(proto_node *tree, frame_reader &r)
{
    return field_add_text(tree, r, 1, "Version: %u ") || need(tree, r, 1);
}

void add_v4_request(proto_node *tree, frame_reader &r)
{
    if (!need(tree, r, V4_REQUEST_LENGTH))
        return;
    add_version(tree, r);
    uint8_t command = *r.u8();
    proto_tree_add_text(tree, r.last(), 1, "Command: %u (%s)", command, command_name(command));
    field_add(tree, hf_socks_dstport, r);
    field_add(tree, hf_socks_ip_dst, r);
    name_extent name = name_at(r);
    if (name.span > 0) {
        std::string text(reinterpret_cast<const char *>(r.bytes(name.span)), static_cast<size_t>(name.length));
        proto_tree_add_string_labelled(
            tree, hf_socks_username, r.last(), name.span, text.c_str(), "User Name: %s", text.c_str());
    }
}

void add_v4_response(proto_node *tree, frame_reader &r)
{
    if (!need(tree, r, V4_RESPONSE_LENGTH))
        return;
    field_add_text(tree, r, 1, "Version: %u (should be 0) ");
    uint8_t code = *r.u8();
    proto_tree_add_text(
        tree, r.last(), 1, "Result Code: %u (%s)", code, packet_value_name_or(code, v4_result_names, "Unknown"));
    field_add(tree, hf_socks_dstport, r);
    field_add(tree, hf_socks_ip_dst, r);
}

// A user name sent in a segment of its own, after the request.
void add_v4_user_name(proto_node *tree, frame_reader &r)
{
    name_extent name = name_at(r);
    std::string text(reinterpret_cast<const char *>(r.bytes(name.length)), static_cast<size_t>(name.length));
    proto_tree_add_string_labelled(
        tree, hf_socks_username, r.last(), name.length, text.c_str(), "User Name: %s", text.c_str());
}

void add_v5_method_request(proto_node *tree, frame_reader &r)
{
    if (!need(tree, r, 2))
        return;
    field_add(tree, hf_socks_ver, r);
    uint8_t count = *r.peek_u8();
    proto_node *item = proto_tree_add_text(tree, r.offset(), 1, "Client Authentication Methods");
    proto_node *methods_tree = proto_item_make_subtree(item, ett_socks_auth);
    field_add_text(methods_tree, r, 1, "Count: %u ");
    if (!need(methods_tree, r, count))
        return;
    for (int i = 0; i < count; i++) {
        uint8_t method = *r.u8();
        proto_tree_add_text(methods_tree, r.last(), 1, "Method[%d]: %u (%s)", i, method, auth_method_name(method));
    }
}

void add_v5_method_selection(proto_node *tree, frame_reader &r)
{
    if (!need(tree, r, 2))
        return;
    r.skip(1);
    uint8_t method = *r.u8();
    proto_tree_add_text(tree, r.last(), 1, "Accepted Auth Method: 0x%0x (%s)", method, auth_method_name(method));
}

void add_v5_user_password(proto_node *tree, frame_reader &r)
{
    if (add_version(tree, r) && add_counted_string(tree, r, "User name"))
        add_counted_string(tree, r, "Password");
}

// The status byte after the version, named as a command reply's.
bool add_v5_status(proto_node *tree, frame_reader &r)
{
    std::optional<uint8_t> status = r.u8();
    if (!status)
        return need(tree, r, 1);
    proto_tree_add_text(
        tree, r.last(), 1, "Status: %d (%s)", *status, packet_value_name_or(*status, v5_reply_names, "Unknown"));
    return true;
}

// A command request, its reply or the second reply of a Bind.
void add_v5_command(proto_node *tree, frame_reader &r, int role)
{
    if (!add_version(tree, r))
        return;
    if (role == ROLE_V5_COMMAND_REQUEST) {
        std::optional<uint8_t> command = r.u8();
        if (!command) {
            need(tree, r, 1);
            return;
        }
        proto_tree_add_text(tree, r.last(), 1, "Command: %u (%s)", *command, command_name(*command));
    } else if (!add_v5_status(tree, r)) {
        return;
    }
    if (!(field_add_text(tree, r, 1, "Reserved: 0x%0x (should = 0x00)") || need(tree, r, 1)) || !add_address(tree, r))
        return;
    if (std::optional<uint16_t> port = r.be16())
        proto_tree_add_text(tree,
                            r.last(),
                            2,
                            "%sPort: %d",
                            role == ROLE_V5_BIND_REMOTE ? "Remote Host " : "",
                            static_cast<int>(*port));
}

void add_handshake_items(proto_node *tree, frame_reader &r, int role)
{
    switch (role) {
    case ROLE_V4_REQUEST:
        add_v4_request(tree, r);
        break;
    case ROLE_V4_USER_NAME:
        add_v4_user_name(tree, r);
        break;
    case ROLE_V4_RESPONSE:
        add_v4_response(tree, r);
        break;
    case ROLE_V5_METHOD_REQUEST:
        add_v5_method_request(tree, r);
        break;
    case ROLE_V5_METHOD_SELECTION:
        add_v5_method_selection(tree, r);
        break;
    case ROLE_V5_USER_PASSWORD:
        add_v5_user_password(tree, r);
        break;
    case ROLE_V5_AUTH_REPLY:
        if (add_version(tree, r))
            add_v5_status(tree, r);
        break;
    case ROLE_V5_COMMAND_REQUEST:
    case ROLE_V5_COMMAND_RESPONSE:
    case ROLE_V5_BIND_REMOTE:
        add_v5_command(tree, r, role);
        break;
    default:
        break;
    }
}

// What the connection leads to, without bytes: the command, the remote address and port.
void add_relay_items(proto_node *tree, int offset, const socks_val &seen)
{
    if (seen.command >= 0)
        proto_tree_add_text(tree, offset, 0, "Command: %d (%s)", seen.command, command_name(seen.command));
    if (seen.remote_address_known)
        proto_tree_add_item(tree, hf_socks_ip_dst, offset, 0, seen.remote_address);
    if (seen.command != CMD_PING && seen.command != CMD_TRACEROUTE && seen.remote_port >= 0)
        proto_tree_add_item(tree, hf_socks_dstport, offset, 0, static_cast<uint32_t>(seen.remote_port));
}

// ---- Relayed payloads

// Ping and Traceroute: the client's end command, or the server's results a line an item.
void dissect_ping_results(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, int command)
{
    const char *name = command == CMD_PING ? "Ping" : "Traceroute";
    frame_reader r(pd, offset);
    if (dstate.dst_port == SOCKS_PORT) {
        packet_column_append_text(fd, COLFMT_INFO, ", Terminate Request");
        if (r.has(1))
            proto_tree_add_text(tree, offset, 1, "%s: End command", name);
        return;
    }
    packet_column_append_text(fd, COLFMT_INFO, ", Results");
    int left = r.left();
    proto_tree_add_text(tree, offset, left, command == CMD_PING ? "Ping Results:" : "Traceroute Results");
    const uint8_t *start = r.bytes(left);
    const uint8_t *end = start + left;
    for (const uint8_t *line = start; line && line < end;) {
        const uint8_t *line_end = nullptr;
        const uint8_t *next = packet_line_end(line, end, &line_end);
        proto_tree_add_text(tree,
                            offset + static_cast<int>(line - start),
                            static_cast<int>(next - line),
                            "%s",
                            packet_escaped_text(line, static_cast<int>(line_end - line)));
        line = next;
    }
}

// ---- The decoders

// A frame's first decode: finds or makes the connection's record, moves its handshake on by this
// frame and keeps what the frame was.
const socks_frame *first_decode(const uint8_t *pd, int offset, frame_data *fd)
{
    frame_reader r(pd, offset);
    conversation *conv = conversation_find(&dstate.src, &dstate.dst, PORT_TCP, dstate.src_port, dstate.dst_port);
    socks_val *rec = records.of(conv);
    if (!rec) {
        std::optional<uint8_t> version = r.peek_u8();
        socks_val fresh = {STATE_START, version ? *version : -1, -1, -1, 0, FALSE, FALSE, 0, FALSE};
        if (fresh.version != 4 && fresh.version != 5)
            fresh.state = STATE_DONE;
        rec = records.add(fresh);
        conversation_add(&dstate.src, &dstate.dst, PORT_TCP, dstate.src_port, dstate.dst_port, rec);
    }

    std::string info = rec->version == 4 || rec->version == 5 ? "Version: " + std::to_string(rec->version) : "Unknown";
    if (rec->command == CMD_PING)
        info += ", Ping Req";
    else if (rec->command == CMD_TRACEROUTE)
        info += ", Traceroute Req";
    if (rec->remote_port >= 0)
        info += ", Remote Port: " + std::to_string(rec->remote_port);

    int role = ROLE_NONE;
    if (rec->handshake_ended) {
        role = ROLE_RELAYED;
    } else if (rec->state != STATE_DONE) {
        role = rec->version == 4 ? v4_step(r, rec, info) : v5_step(r, rec, info);
        rec->handshake_ended = rec->state == STATE_DONE;
    }
    return kept_frames.keep(fd, proto_socks, offset, socks_frame{role, info, *rec});
}

void dissect_socks(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    const socks_frame *frame = kept_frames.find(fd, proto_socks, offset);
    if (!frame && !frame_visited(fd))
        frame = first_decode(pd, offset, fd);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "Socks");
    // A frame decoded before without reaching this decoder: where it stood in a handshake is not known.
    if (!frame) {
        packet_column_set_text(fd, COLFMT_INFO, "Unknown");
        dissect_data(pd, offset, fd, tree);
        return;
    }
    packet_column_set_text(fd, COLFMT_INFO, frame->info.c_str());
    const socks_val &seen = frame->seen;
    proto_node *socks_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_socks, offset, frame_bytes_left(offset));
        socks_tree = proto_item_make_subtree(item, ett_socks);
        frame_reader r(pd, offset);
        add_handshake_items(socks_tree, r, frame->role);
        if (frame->role == ROLE_RELAYED)
            add_relay_items(socks_tree, offset, seen);
    }
    if (frame->role != ROLE_RELAYED)
        return;
    if (seen.command == CMD_PING || seen.command == CMD_TRACEROUTE)
        dissect_ping_results(pd, offset, fd, socks_tree, seen.command);
    else if (seen.remote_port >= 0)
        proxy_relay_payload(
            pd, offset, fd, tree, PORT_TCP, dstate.dst_port == SOCKS_PORT, static_cast<uint32_t>(seen.remote_port));
    else
        dissect_data(pd, offset, fd, tree);
}

// A datagram of a UDP ASSOCIATE: its SOCKS header, then the payload for the port the header names.
void socks_dissect_udp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    const socks_val *rec = records.of(
        conversation_find(&dstate.src, &dstate.dst, PORT_UDP, dstate.src_port, dstate.dst_port));
    packet_column_set_text(fd, COLFMT_PROTOCOL, "Socks");
    packet_column_set_text(fd, COLFMT_INFO, "Version: 5, UDP Associated packet");
    if (!rec) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    frame_reader r(pd, offset);
    proto_node *socks_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_socks, offset, frame_bytes_left(offset));
        socks_tree = proto_item_make_subtree(item, ett_socks);
        frame_reader items = r;
        if (need(socks_tree, items, 3)) {
            proto_tree_add_text(socks_tree, items.offset(), 2, "Reserved");
            items.skip(2);
            field_add_text(socks_tree, items, 1, "Fragment Number: %d");
            if (add_address(socks_tree, items) && !field_add(socks_tree, hf_socks_dstport, items))
                need(socks_tree, items, 2);
        }
    }
    v5_address address = read_v5_address(r, 3);
    if (!address.port)
        return;
    // From the client the destination is the relay's port, else the source is.
    int from_client = dstate.src_port == static_cast<uint32_t>(rec->remote_port);
    proxy_relay_payload(pd, address.end, fd, tree, PORT_UDP, from_client, *address.port);
}

}  // namespace

void register_socks()
{
    static field_reg fields[] = {
        {&hf_socks_ver, {"Version", "socks.ver", FT_UINT8, DISPLAY_NONE}},
        {&hf_socks_ip_dst, {"Remote Address", "socks.dst", FT_IPv4, DISPLAY_NONE}},
        {&hf_socks_ip6_dst, {"Remote Address", "socks.dstV6", FT_IPv6, DISPLAY_NONE}},
        {&hf_socks_username, {"User Name", "socks.username", FT_STRING, DISPLAY_NONE}},
        {&hf_socks_dstport, {"Remote Port", "socks.dstport", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_socks_command, {"Command", "socks.command", FT_UINT16, DISPLAY_DECIMAL}},
    };
    static int *subtrees[] = {&ett_socks, &ett_socks_auth, &ett_socks_name};
    proto_socks = proto_declare_protocol("Socks Protocol", "socks");
    proto_declare_fields(proto_socks, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
    packet_add_init_routine(socks_init);
}

void handoff_socks()
{
    dispatch_table_add("tcp.port", SOCKS_PORT, dissect_socks);
}
