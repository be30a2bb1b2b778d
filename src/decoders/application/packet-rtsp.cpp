// RTSP: the text lines of a streaming-control message, its SDP body, and the RTP and RTCP
// conversations that a Transport header announces.
#include <glib.h>
#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "column.h"
#include "conversation.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr size_t RTSP_TRANSPORT_COPY = 255;

int proto_rtsp = -1;
int hf_rtsp_method = -1;
int hf_rtsp_url = -1;
int hf_rtsp_status = -1;
int ett_rtsp = 0;

const char *const rtsp_methods[] = {
    "DESCRIBE",
    "ANNOUNCE",
    "GET_PARAMETER",
    "OPTIONS",
    "PAUSE",
    "PLAY",
    "RECORD",
    "REDIRECT",
    "SETUP",
    "SET_PARAMETER",
    "TEARDOWN",
};

int starts_with(const uint8_t *line, int length, const char *prefix)
{
    const int n = static_cast<int>(std::strlen(prefix));
    return length >= n && strncasecmp(reinterpret_cast<const char *>(line), prefix, static_cast<size_t>(n)) == 0;
}

int is_blank(uint8_t c)
{
    return c == ' ' || c == '\t';
}

// The number of bytes from at on that are not white space, within length.
int word_length(const uint8_t *line, int at, int length)
{
    int end = at;
    while (end < length && !std::isspace(line[end]))
        end++;
    return end - at;
}

int skip_white(const uint8_t *line, int at, int length)
{
    while (at < length && std::isspace(line[at]))
        at++;
    return at;
}

// TRUE for a request line (it begins with a method) or a status line (it begins with "RTSP/");
// with a tree, adds the hidden method and URL, or status, of the line found at offset.
int rtsp_is_message_line(const uint8_t *line, int offset, int length, proto_node *tree)
{
    for (const char *method : rtsp_methods) {
        if (!starts_with(line, length, method))
            continue;
        if (tree) {
            const int method_length = static_cast<int>(std::strlen(method));
            proto_tree_add_hidden_item(tree, hf_rtsp_method, offset, method_length, method);
            int url = skip_white(line, method_length, length);
            int url_length = word_length(line, url, length);
            proto_tree_add_hidden_item(tree, hf_rtsp_url, offset + url, url_length, line + url);
        }
        return TRUE;
    }
    if (length < 5 || !starts_with(line, length, "RTSP/"))
        return FALSE;
    if (tree) {
        int digits = skip_white(line, word_length(line, 0, length), length);
        uint32_t status = 0;
        int end = digits;
        while (end < length && std::isdigit(line[end]) && end - digits < 9)
            status = status * 10 + static_cast<uint32_t>(line[end++] - '0');
        if (end > digits)
            proto_tree_add_hidden_item(tree, hf_rtsp_status, offset + digits, end - digits, status);
    }
    return TRUE;
}

// A header line: printable characters that are no separators, then ':'.
int is_header_line(const uint8_t *line, int length)
{
    static const char separators[] = "\"(),/;<=>?@[\\]{}";
    for (int i = 0; i < length; i++) {
        if (line[i] == ':')
            return i > 0;
        if (line[i] < 0x21 || line[i] > 0x7E || std::strchr(separators, line[i]))
            return FALSE;
    }
    return FALSE;
}

int rtsp_is_sdp_content_type(const uint8_t *line, int length)
{
    static const char header[] = "Content-Type:";
    static const char sdp[] = "application/sdp";
    if (!starts_with(line, length, header))
        return FALSE;
    int at = static_cast<int>(sizeof header - 1);
    while (at < length && is_blank(line[at]))
        at++;
    if (!starts_with(line + at, length - at, sdp))
        return FALSE;
    at += static_cast<int>(sizeof sdp - 1);
    return at == length || std::isspace(line[at]);
}

// The two ports of "name=%u-%u" in the value; 0 where the parameter or a number is missing.
void parse_ports(const char *value, const char *name, const char *warning, uint32_t *rtp, uint32_t *rtcp)
{
    *rtp = *rtcp = 0;
    const char *parameter = std::strstr(value, name);
    if (!parameter)
        return;
    const char *digits = parameter + std::strlen(name);
    if (!std::isdigit(static_cast<unsigned char>(*digits))) {
        g_warning("%s", warning);
        return;
    }
    char *end;
    unsigned long first = std::strtoul(digits, &end, 10);
    if (first > 0xFFFF)
        return;
    *rtp = static_cast<uint32_t>(first);
    if (*end == '-' && std::isdigit(static_cast<unsigned char>(end[1]))) {
        unsigned long second = std::strtoul(end + 1, &end, 10);
        if (second <= 0xFFFF)
            *rtcp = static_cast<uint32_t>(second);
    }
}

// Attaches decoder to the UDP conversation of the ports, unless one is already there.
void attach_media_conversation(uint32_t server_port, uint32_t client_port, decoder_fn decoder)
{
    if (conversation_find(&dstate.src, &dstate.dst, PORT_UDP, server_port, client_port))
        return;
    conversation *c = conversation_add(&dstate.src, &dstate.dst, PORT_UDP, server_port, client_port, nullptr);
    c->decoder = decoder;
}

void rtsp_setup_media_conversations(const uint8_t *line, const uint8_t *line_end)
{
    size_t length = static_cast<size_t>(line_end - line);
    std::string copy(reinterpret_cast<const char *>(line), length < RTSP_TRANSPORT_COPY ? length : RTSP_TRANSPORT_COPY);
    const char *value = copy.c_str() + std::strlen("Transport:");
    while (std::isspace(static_cast<unsigned char>(*value)))
        value++;
    if (strncasecmp(value, "rtp/avp", 7) != 0)
        return;
    uint32_t server_rtp, server_rtcp, client_rtp, client_rtcp;
    parse_ports(value, "server_port=", "rtsp: failed to parse server_port", &server_rtp, &server_rtcp);
    parse_ports(value, "client_port=", "rtsp: failed to parse client_port", &client_rtp, &client_rtcp);
    if (!server_rtp || !client_rtp)
        return;
    attach_media_conversation(server_rtp, client_rtp, dissect_rtp);
    if (server_rtcp && client_rtcp)
        attach_media_conversation(server_rtcp, client_rtcp, dissect_rtcp);
}

void dissect_rtsp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    frame_reader r(pd, offset);
    const uint8_t *end = pd + offset + r.left();
    proto_node *item = proto_tree_add_item(tree, proto_rtsp, offset, r.left());
    proto_node *rtsp_tree = proto_item_make_subtree(item, ett_rtsp);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "RTSP");
    {
        const uint8_t *first = pd + offset;
        const uint8_t *first_end;
        packet_line_end(first, end, &first_end);
        const int first_length = static_cast<int>(first_end - first);
        if (!r.done() && rtsp_is_message_line(first, offset, first_length, nullptr))
            packet_column_set_text(fd, COLFMT_INFO, packet_escaped_text(first, first_length));
        else
            packet_column_set_text(fd, COLFMT_INFO, "Continuation");
    }
    if (r.done()) {
        proto_tree_add_text(rtsp_tree, offset, 0, "Unexpected end of packet");
        return;
    }
    int sdp_body = FALSE;
    while (!r.done()) {
        const uint8_t *line = r.frame() + r.offset();
        const uint8_t *line_end;
        const int length = static_cast<int>(packet_line_end(line, end, &line_end) - line);
        const int text_length = static_cast<int>(line_end - line);
        if (rtsp_is_message_line(line, r.offset(), text_length, rtsp_tree) || text_length == 0) {
            // shown as it stands
        } else if (is_header_line(line, text_length)) {
            if (rtsp_is_sdp_content_type(line, text_length))
                sdp_body = TRUE;
            if (text_length > 10 && starts_with(line, text_length, "Transport:"))
                rtsp_setup_media_conversations(line, line_end);
        } else {
            break;  // the body begins
        }
        proto_tree_add_text(rtsp_tree, r.offset(), length, "%s", packet_escaped_text(line, length));
        r.skip(length);
    }
    // A message sent as two segments declares its description in the first and carries it in the
    // second (a continuation): the first has no description to hand over.
    if (sdp_body && !r.done()) {
        dissect_sdp(pd, r.offset(), fd, tree);
        packet_column_set_text(fd, COLFMT_PROTOCOL, "RTSP/SDP");
    } else if (!r.done()) {
        packet_rest_as_data(r, rtsp_tree);
    }
}

}  // namespace

void register_rtsp()
{
    static field_reg fields[] = {
        {&hf_rtsp_method, {"Method", "rtsp.method", FT_STRING, DISPLAY_NONE}},
        {&hf_rtsp_url, {"URL", "rtsp.url", FT_STRING, DISPLAY_NONE}},
        {&hf_rtsp_status, {"Status", "rtsp.status", FT_UINT32, DISPLAY_DECIMAL}},
    };
    static int *subtrees[] = {&ett_rtsp};
    proto_rtsp = proto_declare_protocol("Real Time Streaming Protocol", "rtsp");
    proto_declare_fields(proto_rtsp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_rtsp()
{
    dispatch_table_add("tcp.port", 554, dissect_rtsp);
}
