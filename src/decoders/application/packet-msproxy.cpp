// MS Proxy: the Winsock proxy's control messages on UDP port 1745, which set up proxied TCP and UDP
// connections; their traffic is handed to the decoder of the remote port it is really for.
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

constexpr uint32_t MSPROXY_PORT = 1745;
constexpr int COMMAND_OFFSET = 36;
constexpr int BODY_OFFSET = 38;
// Where texts begin, from the start of the command body.
constexpr int APPLICATION_OFFSET = 118;
constexpr int HELLO_STRINGS_OFFSET = 182;
constexpr int NT_DOMAIN_OFFSET = 182;
constexpr int NTLMSSP_OFFSET = 134;
constexpr int NTLMSSP_LENGTH = 7;
constexpr int RESOLVE_NAME_OFFSET = 18;
constexpr int TEXT_MAX = 255;
const char *const too_short = "****FRAME TOO SHORT***";
const char *const no_information = "No know information (help wanted)";

int proto_msproxy = -1;
int hf_msproxy_cmd = -1;
int hf_msproxy_dstaddr = -1;
int hf_msproxy_srcport = -1;
int hf_msproxy_dstport = -1;
int hf_msproxy_clntport = -1;
int hf_msproxy_server_ext_addr = -1;
int hf_msproxy_server_ext_port = -1;
int hf_msproxy_server_int_addr = -1;
int hf_msproxy_server_int_port = -1;
int hf_msproxy_serverport = -1;
int hf_msproxy_bindport = -1;
int hf_msproxy_boundport = -1;
int hf_msproxy_serveraddr = -1;
int hf_msproxy_bindaddr = -1;
int hf_msproxy_bind_id = -1;
int hf_msproxy_resolvaddr = -1;
int ett_msproxy = 0;
int ett_msproxy_name = 0;

enum {
    CMD_USER_INFO_ACK = 1024,
    CMD_LISTEN = 1030,
    CMD_HELLO = 1280,
    CMD_HELLO_2 = 1535,
    CMD_CONNECT_ACK = 1795,
    CMD_BIND = 1796,
    CMD_UDP_ASSOCIATE = 1797,
    CMD_BIND_OR_ASSOCIATE_ACK = 1798,
    CMD_TCP_BIND = 1799,
    CMD_TCP_BIND_ACK = 1800,
    CMD_BIND_INFO = 1801,
    CMD_BIND_INFO_ACK = 1802,
    CMD_UDP_BIND = 1803,
    CMD_RESOLVE = 1805,
    CMD_RESOLVE_ACK = 1807,
    CMD_CONNECT = 1822,
    CMD_HELLO_ACK_OR_USER_INFO = 4096,
    CMD_AUTHENTICATION = 18176,
    CMD_AUTHENTICATION_2 = 18177,
    CMD_AUTHENTICATION_ACK = 18196,
    CMD_AUTHENTICATION_2_ACK = 18197
};

const value_name command_names[] = {
    {CMD_USER_INFO_ACK, "User Info Acknowledge"},
    {CMD_LISTEN, "Listen"},
    {1068, "Connected"},
    {CMD_HELLO, "Hello"},
    {CMD_HELLO_2, "Hello"},
    {CMD_CONNECT_ACK, "Connect Acknowledge"},
    {CMD_BIND, "Bind"},
    {CMD_UDP_ASSOCIATE, "UDP Associate"},
    {CMD_BIND_OR_ASSOCIATE_ACK, "Bind or Associate Acknowledge"},
    {CMD_TCP_BIND, "TCP Bind"},
    {CMD_TCP_BIND_ACK, "TCP Bind Acknowledge"},
    {CMD_BIND_INFO, "Bind Info"},
    {CMD_BIND_INFO_ACK, "Bind Info Acknowledge"},
    {CMD_UDP_BIND, "UDP Bind"},
    {CMD_RESOLVE, "Resolve"},
    {CMD_RESOLVE_ACK, "Resolve Acknowledge"},
    {CMD_CONNECT, "Connect"},
    {9502, "Session End"},
    {CMD_AUTHENTICATION, "Authentication"},
    {CMD_AUTHENTICATION_2, "Authentication 2"},
    {CMD_AUTHENTICATION_ACK, "Authentication Acknowledge"},
    {CMD_AUTHENTICATION_2_ACK, "Authentication 2 Acknowledge"},
    {0, nullptr},
};

// One command number means one thing from the server and another from the client.
const char *command_name(uint16_t command, int from_server)
{
    if (command == CMD_HELLO_ACK_OR_USER_INFO)
        return from_server ? "Hello Acknowledge" : "User Info";
    return packet_value_name_or(command, command_names, "Unknown");
}

// What the messages of one control conversation have said of the connection they set up.
struct msproxy_conv_info {
    uint32_t remote_address;  // network order: the bytes as in the packet
    uint32_t client_port;
    uint32_t remote_port;
    uint32_t server_int_port;
    int protocol;  // PORT_TCP or PORT_UDP once a message has said which
};

// A proxied connection: the client's port, the port the proxy uses for it, and the remote end it
// leads to.
struct msproxy_redirect {
    uint32_t remote_address;  // network order: the bytes as in the packet
    uint32_t client_port;
    uint32_t remote_port;
    uint32_t proxy_port;
    int protocol;
};

conversation_records<msproxy_conv_info> control_records;
conversation_records<msproxy_redirect> redirect_records;
// Whether a frame's first decode found it in a proxied connection (null when it did not).
frame_keep<const msproxy_redirect *> kept_redirects;

}  // namespace

void msproxy_init()
{
    control_records.clear();
    redirect_records.clear();
    kept_redirects.clear();
}

namespace {

void msproxy_dissect_redirect(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);

// The conversation of the proxied connection a control record describes, from the proxy's port to
// the client's between the current packet's addresses; nothing when there is one already.
void msproxy_add_redirect(const msproxy_conv_info &rec)
{
    if (rec.protocol != PORT_TCP && rec.protocol != PORT_UDP)
        return;
    if (conversation_find(&dstate.src, &dstate.dst, rec.protocol, rec.server_int_port, rec.client_port))
        return;
    msproxy_redirect redirect = {
        rec.remote_address, rec.client_port, rec.remote_port, rec.server_int_port, rec.protocol};
    conversation *conv = conversation_add(
        &dstate.src, &dstate.dst, rec.protocol, rec.server_int_port, rec.client_port, redirect_records.add(redirect));
    conv->decoder = msproxy_dissect_redirect;
}

// The control conversation's record, made with the conversation when there is none.
msproxy_conv_info *control_record()
{
    conversation *conv = conversation_find(&dstate.src, &dstate.dst, PORT_UDP, dstate.src_port, dstate.dst_port);
    if (msproxy_conv_info *rec = control_records.of(conv))
        return rec;
    msproxy_conv_info *rec = control_records.add(msproxy_conv_info{});
    conversation_add(&dstate.src, &dstate.dst, PORT_UDP, dstate.src_port, dstate.dst_port, rec);
    return rec;
}

// ---- The command body

// The fields of a command body at their offsets from its start. The first field not captured gets
// the short-frame line and ends the body; record is null on a frame's later decodes, which show the
// fields but store nothing.
struct body_walk {
    const uint8_t *pd;
    int start;
    proto_node *tree;
    msproxy_conv_info *record;
    bool ended = false;

    bool end_at(int at)
    {
        if (!ended)
            proto_tree_add_text(tree, start + at, 0, "%s", too_short);
        ended = true;
        return false;
    }
    // The field at body offset at; what was read, or nothing (and the body ends).
    field_read field(int id, int at)
    {
        if (ended)
            return field_read{FALSE, nullptr, 0, nullptr};
        frame_reader r(pd, start + at);
        field_read read = field_add(tree, id, r);
        if (!read)
            end_at(at);
        return read;
    }
    void port(int id, int at, uint32_t msproxy_conv_info::*slot)
    {
        field_read read = field(id, at);
        if (read && record)
            record->*slot = read.value;
    }
    void address(int id, int at)
    {
        field_read read = field(id, at);
        if (read && record)
            std::memcpy(&record->remote_address, read.bytes, sizeof record->remote_address);
    }
    void protocol(int kind)
    {
        if (record)
            record->protocol = kind;
    }
    // A NUL-terminated text of at most TEXT_MAX bytes at body offset at, cut at the captured bytes;
    // no bytes (and the body ends) when not one byte of it was captured.
    struct text_bytes {
        const uint8_t *bytes;
        int length;
    };
    text_bytes text_at(int at)
    {
        if (ended)
            return {nullptr, -1};
        frame_reader r(pd, start + at, TEXT_MAX);
        int left = r.left();
        if (left == 0) {
            end_at(at);
            return {nullptr, -1};
        }
        const uint8_t *bytes = r.bytes(left);
        const void *nul = std::memchr(bytes, 0, static_cast<size_t>(left));
        return {bytes, nul ? static_cast<int>(static_cast<const uint8_t *>(nul) - bytes) : left};
    }
    void add_text(int at, text_bytes text, int span, const char *label)
    {
        std::string shown(reinterpret_cast<const char *>(text.bytes), static_cast<size_t>(text.length));
        proto_tree_add_text(tree, start + at, span, "%s: %s", label, shown.c_str());
    }
    // The text as an item over its bytes and its NUL (as far as they were captured); its length, or
    // -1 when it was not captured.
    int text(int at, const char *label)
    {
        text_bytes t = text_at(at);
        if (t.bytes)
            add_text(at, t, frame_has_bytes(start + at, t.length + 1) ? t.length + 1 : t.length, label);
        return t.length;
    }
    void application()
    {
        text_bytes t = text_at(APPLICATION_OFFSET);
        if (t.bytes)
            add_text(APPLICATION_OFFSET, t, t.length, "Application");
    }
    void ntlmssp_signature()
    {
        if (ended)
            return;
        frame_reader r(pd, start + NTLMSSP_OFFSET, NTLMSSP_LENGTH);
        const uint8_t *signature = r.bytes(NTLMSSP_LENGTH);
        if (!signature) {
            end_at(NTLMSSP_OFFSET);
            return;
        }
        proto_tree_add_text(tree,
                            start + NTLMSSP_OFFSET,
                            NTLMSSP_LENGTH,
                            "NTLMSSP signature: %s",
                            std::string(reinterpret_cast<const char *>(signature), NTLMSSP_LENGTH).c_str());
    }
    // A line that says the body is not decoded, over what was captured of it.
    void unknown(const char *text) { proto_tree_add_text(tree, start, frame_bytes_left(start), "%s", text); }
};

// The user, application and computer names of a Hello.
void add_hello_strings(body_walk &b)
{
    int at = HELLO_STRINGS_OFFSET;
    int length = b.text(at, "User name");
    if (length < 0)
        return;
    at += length + 2;
    length = b.text(at, "Application name");
    if (length < 0)
        return;
    b.text(at + length + 1, "Client computer name");
}

// A host name to resolve: its length byte, and the name 18 bytes into the body.
void add_resolve(body_walk &b)
{
    frame_reader r(b.pd, b.start);
    std::optional<uint8_t> length = r.peek_u8();
    frame_reader name(b.pd, b.start + RESOLVE_NAME_OFFSET);
    const uint8_t *text = length ? name.bytes(*length) : nullptr;
    if (!text) {
        b.end_at(length ? RESOLVE_NAME_OFFSET : 0);
        return;
    }
    std::string host(reinterpret_cast<const char *>(text), *length);
    proto_node *item = proto_tree_add_text(b.tree, b.start, *length + 1, "Host Name: %s", host.c_str());
    proto_node *name_tree = proto_item_make_subtree(item, ett_msproxy_name);
    proto_tree_add_text(name_tree, b.start, 1, "Length: %d", *length);
    proto_tree_add_text(name_tree, b.start + RESOLVE_NAME_OFFSET, *length, "String: %s", host.c_str());
}

void add_resolve_ack(body_walk &b)
{
    frame_reader r(b.pd, b.start);
    field_read offset = field_add_text(b.tree, r, 1, "Address offset: %d");
    if (!offset) {
        b.end_at(0);
        return;
    }
    b.field(hf_msproxy_resolvaddr, static_cast<int>(offset.value) + 14);
}

void dissect_request(body_walk &b, uint16_t command)
{
    switch (command) {
    case CMD_LISTEN:
    case CMD_CONNECT:
        b.protocol(PORT_TCP);
        b.port(hf_msproxy_dstport, 20, &msproxy_conv_info::remote_port);
        b.address(hf_msproxy_dstaddr, 22);
        b.port(hf_msproxy_clntport, 34, &msproxy_conv_info::client_port);
        b.application();
        break;
    case CMD_HELLO:
    case CMD_HELLO_2:
        add_hello_strings(b);
        break;
    case CMD_BIND:
        b.field(hf_msproxy_bindaddr, 18);
        b.field(hf_msproxy_bindport, 22);
        b.port(hf_msproxy_clntport, 28, &msproxy_conv_info::client_port);
        b.field(hf_msproxy_boundport, 36);
        b.application();
        break;
    case CMD_UDP_ASSOCIATE:
        b.port(hf_msproxy_clntport, 28, &msproxy_conv_info::client_port);
        b.application();
        break;
    case CMD_TCP_BIND:
    case CMD_AUTHENTICATION_2:
        b.protocol(PORT_TCP);
        b.field(hf_msproxy_bind_id, 6);
        b.field(hf_msproxy_boundport, 22);
        b.application();
        break;
    case CMD_BIND_INFO_ACK:
        b.field(hf_msproxy_bind_id, 6);
        b.field(hf_msproxy_dstport, 20);
        b.field(hf_msproxy_dstaddr, 22);
        b.field(hf_msproxy_server_int_port, 34);
        b.field(hf_msproxy_server_ext_port, 38);
        b.field(hf_msproxy_server_ext_addr, 40);
        b.application();
        break;
    case CMD_UDP_BIND:
        b.protocol(PORT_UDP);
        b.field(hf_msproxy_bind_id, 8);
        b.field(hf_msproxy_dstport, 20);
        b.field(hf_msproxy_dstaddr, 22);
        b.application();
        break;
    case CMD_RESOLVE:
        add_resolve(b);
        break;
    case CMD_AUTHENTICATION:
        b.ntlmssp_signature();
        break;
    default:
        b.unknown("Unhandled request command (report this, please)");
        break;
    }
}

void dissect_reply(body_walk &b, uint16_t command)
{
    switch (command) {
    case CMD_HELLO_ACK_OR_USER_INFO:
        b.field(hf_msproxy_serverport, 60);
        b.field(hf_msproxy_serveraddr, 62);
        break;
    case CMD_USER_INFO_ACK:
    case CMD_AUTHENTICATION_2_ACK:
    case 18198:
        break;
    case CMD_CONNECT_ACK:
        b.protocol(PORT_TCP);
        b.port(hf_msproxy_server_int_port, 20, &msproxy_conv_info::server_int_port);
        // The connection is known once the proxy's port for it is.
        if (!b.ended && b.record)
            msproxy_add_redirect(*b.record);
        b.field(hf_msproxy_server_int_addr, 22);
        b.field(hf_msproxy_server_ext_port, 36);
        b.field(hf_msproxy_server_ext_addr, 38);
        b.application();
        break;
    case CMD_BIND_OR_ASSOCIATE_ACK:
        b.field(hf_msproxy_bind_id, 6);
        b.field(hf_msproxy_server_ext_port, 20);
        b.field(hf_msproxy_server_ext_addr, 22);
        b.application();
        break;
    case CMD_TCP_BIND_ACK:
        b.field(hf_msproxy_bind_id, 6);
        b.field(hf_msproxy_server_int_port, 22);
        b.field(hf_msproxy_server_ext_port, 28);
        b.field(hf_msproxy_server_ext_addr, 30);
        b.application();
        break;
    case CMD_BIND_INFO:
        b.field(hf_msproxy_bind_id, 6);
        b.port(hf_msproxy_dstport, 20, &msproxy_conv_info::remote_port);
        b.address(hf_msproxy_dstaddr, 22);
        b.port(hf_msproxy_server_int_port, 34, &msproxy_conv_info::server_int_port);
        if (!b.ended && b.record)
            msproxy_add_redirect(*b.record);
        b.field(hf_msproxy_server_ext_port, 38);
        b.field(hf_msproxy_server_ext_addr, 40);
        b.application();
        break;
    case CMD_RESOLVE_ACK:
        add_resolve_ack(b);
        break;
    case CMD_AUTHENTICATION_ACK:
        b.ntlmssp_signature();
        // The domain's item spans its whole field, as far as it was captured.
        if (body_walk::text_bytes domain = b.text_at(NT_DOMAIN_OFFSET); domain.bytes) {
            int left = frame_bytes_left(b.start + NT_DOMAIN_OFFSET);
            b.add_text(NT_DOMAIN_OFFSET, domain, left < TEXT_MAX ? left : TEXT_MAX, "NT domain");
        }
        break;
    case 2052:
    case 2078:
        b.unknown(no_information);
        break;
    default:
        b.unknown((command >> 8) == 4 || (command >> 12) == 4 ? no_information
                                                              : "Unhandled response command (report this, please)");
        break;
    }
}

// ---- The message header

// The header lines of a request or a reply; FALSE when one was not captured (the message ends).
bool add_header(proto_node *tree, const uint8_t *pd, int offset, int from_server)
{
    struct header_item {
        int at;
        int width;
        const char *request_format;
        const char *reply_format;
    };
    static const header_item items[] = {
        {0, 4, "Client id: 0x%0x", "Client id: 0x%0x"},
        {4, 4, "Version: 0x%04x", "Version: 0x%04x"},
        {8, 4, "Server id: 0x%0x", "Server id: 0x%04x"},
        {12, 1, "Server ack: %u", "Client ack: 0x%02x"},
        {16, 1, "Sequence Number: %u", "Sequence Number: 0x%02x"},
    };
    for (const header_item &item : items) {
        frame_reader r(pd, offset + item.at, -1, READ_LITTLE_ENDIAN);
        if (!field_add_text(tree, r, item.width, from_server ? item.reply_format : item.request_format)) {
            proto_tree_add_text(tree, offset + item.at, 0, "%s", too_short);
            return false;
        }
    }
    frame_reader r(pd, offset + 24, 4);
    const uint8_t *signature = r.bytes(4);
    if (!signature) {
        proto_tree_add_text(tree, offset + 24, 0, "%s", too_short);
        return false;
    }
    proto_tree_add_text(
        tree, offset + 24, 4, "RWSP signature: %s", std::string(reinterpret_cast<const char *>(signature), 4).c_str());
    return true;
}

// ---- The decoders

void dissect_msproxy(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    int from_server = dstate.src_port == MSPROXY_PORT;
    // What the messages say of a connection is gathered on their first decode only.
    msproxy_conv_info *record = frame_visited(fd) ? nullptr : control_record();
    std::optional<uint16_t> command = frame_reader(pd, offset + COMMAND_OFFSET, 2).be16();

    packet_column_set_text(fd, COLFMT_PROTOCOL, "MSproxy");
    const char *direction = from_server ? "Server message" : "Client message";
    if (command)
        packet_column_set_format(fd, COLFMT_INFO, "%s: %s", direction, command_name(*command, from_server));
    else
        packet_column_set_text(fd, COLFMT_INFO, direction);

    proto_node *msproxy_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_msproxy, offset, frame_bytes_left(offset));
        msproxy_tree = proto_item_make_subtree(item, ett_msproxy);
        if (!add_header(msproxy_tree, pd, offset, from_server))
            return;
    }
    if (!command) {
        proto_tree_add_text(msproxy_tree, offset + COMMAND_OFFSET, 0, "%s", too_short);
        return;
    }
    proto_tree_add_uint_labelled(msproxy_tree,
                                 hf_msproxy_cmd,
                                 offset + COMMAND_OFFSET,
                                 2,
                                 *command,
                                 "Command: 0x%02x (%s)",
                                 *command,
                                 command_name(*command, from_server));
    body_walk body = {pd, offset + BODY_OFFSET, msproxy_tree, record};
    if (from_server)
        dissect_reply(body, *command);
    else
        dissect_request(body, *command);
}

// Traffic of a proxied connection: shown as such, then decoded as if it went to the remote port.
void msproxy_dissect_redirect(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    const msproxy_redirect *const *kept = kept_redirects.find(fd, proto_msproxy, offset);
    const msproxy_redirect *redirect = kept ? *kept : nullptr;
    if (!kept && !frame_visited(fd)) {
        redirect = redirect_records.of(
            conversation_find(&dstate.src, &dstate.dst, dstate.port_kind, dstate.src_port, dstate.dst_port));
        kept_redirects.keep(fd, proto_msproxy, offset, redirect);
    }
    // Not part of a proxied connection when first decoded: handed on as any other payload.
    if (!redirect) {
        proxy_relay_payload(pd, offset, fd, tree, dstate.port_kind, TRUE, dstate.dst_port);
        return;
    }
    packet_column_set_text(fd, COLFMT_PROTOCOL, "MS Proxy");
    packet_column_set_text(fd, COLFMT_INFO, redirect->protocol == PORT_TCP ? "TCP stream" : "UDP packets");
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_msproxy, offset, 0);
        proto_node *msproxy_tree = proto_item_make_subtree(item, ett_msproxy);
        proto_tree_add_item(msproxy_tree, hf_msproxy_dstport, offset, 0, redirect->remote_port);
        proto_tree_add_item(msproxy_tree, hf_msproxy_dstaddr, offset, 0, redirect->remote_address);
    }
    int from_client = dstate.src_port == redirect->client_port;
    proxy_relay_payload(pd, offset, fd, tree, redirect->protocol, from_client, redirect->remote_port);
}

}  // namespace

void register_msproxy()
{
    static field_reg fields[] = {
        {&hf_msproxy_cmd, {"Command", "msproxy.command", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_msproxy_dstaddr, {"Destination Address", "msproxy.dstaddr", FT_IPv4, DISPLAY_NONE}},
        {&hf_msproxy_srcport, {"Source Port", "msproxy.srcport", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_msproxy_dstport, {"Destination Port", "msproxy.dstport", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_msproxy_clntport, {"Client Port", "msproxy.clntport", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_msproxy_server_ext_addr, {"Server External Address", "msproxy.server_ext_addr", FT_IPv4, DISPLAY_NONE}},
        {&hf_msproxy_server_ext_port, {"Server External Port", "msproxy.server_ext_port", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_msproxy_server_int_addr, {"Server Internal Address", "msproxy.server_int_addr", FT_IPv4, DISPLAY_NONE}},
        {&hf_msproxy_server_int_port, {"Server Internal Port", "msproxy.server_int_port", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_msproxy_serverport, {"Server Port", "msproxy.serverport", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_msproxy_bindport, {"Bind Port", "msproxy.bindport", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_msproxy_boundport, {"Bound Port", "msproxy.boundport", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_msproxy_serveraddr, {"Server Address", "msproxy.serveraddr", FT_IPv4, DISPLAY_NONE}},
        {&hf_msproxy_bindaddr, {"Destination", "msproxy.bindaddr", FT_IPv4, DISPLAY_NONE}},
        {&hf_msproxy_bind_id, {"Bound Port Id", "msproxy.bindid", FT_UINT32, DISPLAY_HEX}},
        {&hf_msproxy_resolvaddr, {"Address", "msproxy.resolvaddr", FT_IPv4, DISPLAY_NONE}},
    };
    static int *subtrees[] = {&ett_msproxy, &ett_msproxy_name};
    proto_msproxy = proto_declare_protocol("MSProxy Protocol", "msproxy");
    proto_declare_fields(proto_msproxy, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
    packet_add_init_routine(msproxy_init);
}

void handoff_msproxy()
{
    dispatch_table_add("udp.port", MSPROXY_PORT, dissect_msproxy);
}
