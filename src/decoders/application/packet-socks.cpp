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

const char *command_name(uint32_t command)
{
    return packet_value_name_or(command, command_names, "Unknown");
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
    ROLE_V5_BIND_REMOTE
};

// One TCP connection's handshake, advanced by the first decodes of its frames in order.
struct socks_val {
    int state;
    int version;  // the first byte of the connection's first payload
    uint32_t command;
    int remote_port;  // -1 until known; for a UDP ASSOCIATE the client's UDP port
    uint32_t udp_relay_port;
    int handshake_ended;  // the frames first decoded from now on carry relayed data
    int remote_address_known;
    uint8_t remote_address[4];
    int host_name_follows;  // a 4A request: the host name comes after the user name
};

// What a handshake frame's first decode found: which message it held, and its Info text.
struct socks_frame {
    int role;
    std::string info;
};

conversation_records<socks_val> records;
frame_keep<socks_frame> kept_frames;

void socks_init()
{
    records.clear();
    kept_frames.clear();
}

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
    std::memcpy(rec->remote_address, address, 4);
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
        set_remote_address(rec, request.bytes(4));
        rec->host_name_follows = is_v4a_address(rec->remote_address);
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
    conversation *conv = conversation_add(&dstate.src,
                                          &dstate.dst,
                                          PORT_UDP,
                                          rec->udp_relay_port,
                                          static_cast<uint32_t>(rec->remote_port),
                                          rec);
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

// TRUE when n more bytes were captured; otherwise the short-frame line, which ends the items.
bool need(proto_node *tree, const frame_reader &r, int n)
{
    if (r.has(n))
        return true;
    proto_tree_add_text(tree, r.offset(), 0, "%s", too_short);
    return false;
}

// A length byte and that many bytes of text, with a subtree of the two.
bool add_counted_string(proto_node *tree, frame_reader &r, const char *label)
{
    std::optional<uint8_t> length = r.peek_u8();
    if (!length || !need(tree, r, *length + 1)) {
        if (!length)
            need(tree, r, 1);
        return false;
    }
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
