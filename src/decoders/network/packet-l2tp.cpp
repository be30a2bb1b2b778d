// L2TP on UDP port 1701: the header, the attribute-value pairs of control messages, and the PPP
// frames of data messages.
#include <glib.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <optional>
#include <string>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "text-format.h"

namespace {

constexpr uint32_t L2TP_UDP_PORT = 1701;
constexpr uint16_t L2TP_TYPE_CONTROL = 0x8000;
constexpr uint16_t L2TP_LENGTH_PRESENT = 0x4000;
constexpr uint16_t L2TP_SEQUENCE_PRESENT = 0x0800;
constexpr uint16_t L2TP_OFFSET_PRESENT = 0x0200;
constexpr int L2TP_ZLB_LENGTH = 12;
constexpr int AVP_HEADER_LENGTH = 6;
constexpr uint16_t AVP_MANDATORY = 0x8000;
constexpr uint16_t AVP_HIDDEN = 0x4000;
constexpr uint16_t AVP_LENGTH_MASK = 0x03FF;
constexpr uint32_t L2TP_CODE_VALUE = 10;  // every line of the tree is an "l2tp.code" item holding it

int proto_l2tp = -1;
int hf_l2tp_code = -1;
int hf_l2tp_id = -1;
int hf_l2tp_length = -1;
int ett_l2tp = 0;
int ett_l2tp_avp = 0;

const char *const l2tp_message_type_abbrevs[] = {
    "Unknown ",
    "SCCRQ   ",
    "SCCRP   ",
    "SCCCN   ",
    "StopCCN ",
    "Reserved",
    "Hello   ",
    "OCRQ    ",
    "OCRP    ",
    "OCCN    ",
    "ICRQ    ",
    "ICRP    ",
    "ICCN    ",
    "Reserved",
    "CDN     ",
    "WEN     ",
    "SLI     ",
};

const char *const l2tp_message_type_names[] = {
    "Unknown Call Type           ",
    "Start_Control_Request       ",
    "Start_Control_Reply         ",
    "Start_Control_Connected     ",
    "Stop_Control_Notification   ",
    "Reserved                    ",
    "Hello                       ",
    "Outgoing_Call_Request       ",
    "Outgoing_Call_Reply         ",
    "Outgoing_Call_Connected     ",
    "Incoming_Call_Request       ",
    "Incoming_Call_Reply         ",
    "Incoming_Call_Connected     ",
    "Reserved                    ",
    "Call_Disconnect_Notification",
    "WAN_Error_Notify            ",
    "Set_Link_Info               ",
};

const char *const l2tp_avp_names[] = {
    "Control Message ",
    "Result-Error Code ",
    "Protocol Version ",
    "Framing Capabilities ",
    "Bearer Capabilities  ",
    "Tie Breaker ",
    "Firmware Revision ",
    "Host Name ",
    "Vendor Name ",
    "Assigned Tunnel ID ",
    "Receive Window Size ",
    "Challenge ",
    "Cause Code ",
    "Challenge Response ",
    "Assigned Session ",
    "Call Serial Number ",
    "Minimun BPS ",
    "Maximum bps ",
    "Bearer Type ",
    "Framing Type ",
    "Unknown Message ",
    "Called Number ",
    "Calling Number ",
    "Sub-Address ",
    "Connect Speed ",
    "Physical Channel ",
    "Initial Received lcP ",
    "Last Send LCP CONFREQ ",
    "Last Received LCP CONFREQ ",
    "Proxy Authen Type ",
    "Proxy Authen Name ",
    "Proxy Authen Challenge ",
    "Proxy Authen ID ",
    "Proxy Authen Response ",
    "Call status AVPs ",
    "ACCM ",
    "Unknown Message ",
    "Private group ID ",
    "RxConnect Speed ",
    "Sequencing Required ",
};

const char *const l2tp_authen_type_names[] = {
    "Reserved",
    "Textual username and password",
    "PPP CHAP",
    "PPP PAP",
    "No Authentication",
    "Microsoft CHAP Version 1",
};

template <size_t N>
const char *name_at(const char *const (&names)[N], uint32_t index)
{
    return index < N ? names[index] : "Unknown";
}

// How a value line of an AVP reads and shows its value.
enum value_kind {
    LABEL,  // the text alone
    U8,     // the text and the number
    U16,
    U32,
    BIT,           // the text and "True" or "False" for one bit of the low 16 bits of a 32-bit value
    TEXT_100,      // the text and the bytes up to the first NUL, at most 99 of them
    TEXT_200,      // the same, at most 199
    FIRMWARE,      // the 16-bit value in decimal and in hex
    TIE_BREAKER,   // the first 32 bits of the tie breaker in decimal and in hex
    MESSAGE_TYPE,  // the 16-bit message type in brackets and its name
    AUTHEN_TYPE    // the 16-bit proxy authentication type's name
};

constexpr int TO_AVP_END = -1;  // a width: from the line's start to the AVP's end

// One value line: AVP type, offset from the value (AVP start + 6), width of the line's bytes,
// how it shows its value, its text, the AVP length it needs to be shown at all, and a bit mask.
struct value_line {
    uint16_t type;
    int at;
    int width;
    value_kind kind;
    const char *text;
    int min_avp_length = 0;
    uint32_t mask = 0;
};

const value_line value_lines[] = {
    {0, 0, 2, MESSAGE_TYPE, " Control Message Type: "},
    {1, 0, 2, U16, " Result code: ", 8},
    {1, 2, 2, U16, " Error code: ", 10},
    {1, 4, TO_AVP_END, TEXT_100, " Error Message: ", 11},
    {2, 0, 1, U8, " Version: "},
    {2, 1, 1, U8, " Revision: "},
    {3, 0, 4, BIT, " ASYNC FRAMING: ", 0, 0x0001},
    {3, 0, 4, BIT, " SYNC FRAMING: ", 0, 0x0002},
    {4, 0, 4, BIT, " Analog Access: ", 0, 0x0001},
    {4, 0, 4, BIT, " Digital Access: ", 0, 0x0002},
    {5, 0, 1, TIE_BREAKER, " TIE_BREAKER "},
    {6, 0, 2, FIRMWARE, " Firmware Revision: "},
    {7, 0, TO_AVP_END, TEXT_100, " Host Name: "},
    {8, 0, TO_AVP_END, TEXT_200, " Vendor Name: "},
    {9, 0, 2, U16, " Tunnel ID: "},
    {10, 0, 2, U16, " Receive Window Size: "},
    {11, 0, TO_AVP_END, LABEL, "  CHAP Challenge: "},
    {12, 0, 1, LABEL, " Cause Code: "},
    {13, 0, TO_AVP_END, LABEL, "  CHAP Challenge Response: "},
    {14, 0, 2, U16, " Assigned Session: "},
    {15, 0, 4, U32, " Call Serial Number: "},
    {16, 0, 4, LABEL, " Minimum BPS: "},
    {17, 0, 4, LABEL, " Maximum BPS "},
    {18, 0, 4, LABEL, " Bearer Type: "},
    {19, 0, 4, LABEL, " Framing Type: "},
    {20, 0, 1, LABEL, " Unknown Message: "},
    {21, 0, TO_AVP_END, TEXT_200, " Called Number: "},
    {22, 0, TO_AVP_END, TEXT_200, " Calling Number: "},
    {23, 0, TO_AVP_END, TEXT_200, " Sub-Address: "},
    {24, 0, 4, LABEL, " Connect Speed: "},
    {25, 0, 4, LABEL, " Physical Channel: "},
    {26, 0, TO_AVP_END, LABEL, " Initial LCP Conf REQ: "},
    {27, 0, TO_AVP_END, LABEL, " Last Sent LCP Conf REQ: "},
    {28, 0, TO_AVP_END, LABEL, " Last Received LCP Conf REQ: "},
    {29, 0, 1, AUTHEN_TYPE, " Proxy Authen Type: "},
    {30, 0, TO_AVP_END, LABEL, " Proxy Authen Name: "},
    {31, 0, TO_AVP_END, LABEL, " Proxy Authen Challenge: "},
    {32, 0, 2, LABEL, " Paorx Authen ID: "},
    {33, 0, TO_AVP_END, LABEL, " Proxy Authen Response: "},
    {34, 0, 4, LABEL, "  CRC Errors: "},
    {34, 4, 4, LABEL, "  Framing Errors: "},
    {34, 8, 4, LABEL, "  Hardware Overruns: "},
    {34, 12, 4, LABEL, "  Buffer Overruns: "},
    {34, 16, 4, LABEL, "  Time-out Errors: "},
    {34, 20, 4, LABEL, "  Alignment Errors: "},
    {35, 0, 2, LABEL, " Reserve Quantity: "},
    {35, 2, 4, LABEL, " Send ACCM: "},
    {35, 6, 4, LABEL, " Recv ACCM: "},
    {37, 0, 1, LABEL, " Private Group ID: "},
    {38, 0, 4, LABEL, " RX Connect Speed: "},
    {39, -AVP_HEADER_LENGTH, 1, LABEL, " Sequencing Required: "},
};

// The bytes a line's value is read from; 0 for a line that shows none (and for text, whose width
// is the line's).
int read_width(value_kind kind)
{
    switch (kind) {
    case U8:
        return 1;
    case U16:
    case FIRMWARE:
    case MESSAGE_TYPE:
    case AUTHEN_TYPE:
        return 2;
    case U32:
    case BIT:
    case TIE_BREAKER:
        return 4;
    default:
        return 0;
    }
}

proto_node *l2tp_line(proto_node *tree, int start, int length, const char *format, ...) ORV_PRINTF(4, 5);

// A line of the L2TP tree: an "l2tp.code" item with a label of its own.
proto_node *l2tp_line(proto_node *tree, int start, int length, const char *format, ...)
{
    if (!tree)
        return nullptr;
    char label[ITEM_LABEL_LENGTH];
    va_list args;
    va_start(args, format);
    text_vformat(label, sizeof label, format, args);
    va_end(args);
    return proto_tree_add_uint_labelled(tree, hf_l2tp_code, start, length, L2TP_CODE_VALUE, "%s", label);
}

// Text up to the first NUL, at most limit characters.
std::string value_text(const uint8_t *bytes, int length, int limit)
{
    const char *text = reinterpret_cast<const char *>(bytes);
    return std::string(text, strnlen(text, static_cast<size_t>(std::min(length, limit))));
}

// One line of the AVP [avp, avp_end); FALSE when its value was not there (what was left of the
// AVP is then shown as data).
bool show_value_line(const uint8_t *pd, const value_line &line, int avp, int avp_end, proto_node *avp_tree)
{
    int at = avp + AVP_HEADER_LENGTH + line.at;
    int room = std::max(0, avp_end - at);
    int width = line.width == TO_AVP_END ? room : line.width;
    frame_reader value(pd, at, room);
    if (line.kind == LABEL) {
        l2tp_line(avp_tree, at, std::min(width, room), "%s", line.text);
        return true;
    }
    int reads = line.kind == TEXT_100 || line.kind == TEXT_200 ? width : read_width(line.kind);
    if (!value.has(reads)) {
        packet_rest_as_data(value, avp_tree);
        return false;
    }
    if (line.kind == TEXT_100 || line.kind == TEXT_200) {
        std::string text = value_text(value.bytes(reads), reads, line.kind == TEXT_100 ? 99 : 199);
        l2tp_line(avp_tree, at, width, "%s%s", line.text, text.c_str());
        return true;
    }
    uint32_t v = *value.uint(reads);  // checked above
    switch (line.kind) {
    case BIT:
        l2tp_line(avp_tree, at, width, "%s%s", line.text, (v & 0xFFFF & line.mask) ? "True" : "False");
        break;
    case FIRMWARE:
        l2tp_line(avp_tree, at, width, "%s%u 0x%x", line.text, v, v);
        break;
    case TIE_BREAKER:
        l2tp_line(avp_tree,
                  at,
                  width,
                  "%s%lu 0x%lx",
                  line.text,
                  static_cast<unsigned long>(v),
                  static_cast<unsigned long>(v));
        break;
    case MESSAGE_TYPE:
        l2tp_line(avp_tree, at, width, "%s(%u)  %s", line.text, v, name_at(l2tp_message_type_names, v));
        break;
    case AUTHEN_TYPE:
        l2tp_line(avp_tree, at, width, "%s%s ", line.text, name_at(l2tp_authen_type_names, v));
        break;
    default:
        l2tp_line(avp_tree, at, width, "%s%u", line.text, v);
        break;
    }
    return true;
}

// The AVPs of a control message in r. An AVP shorter than its own header, or one that runs past
// the message or the captured bytes, ends the walk with the rest shown as data.
void avp_walk(const uint8_t *pd, frame_reader &r, proto_node *tree)
{
    while (!r.done()) {
        std::optional<uint16_t> flags_and_length = r.peek_be16();
        int length = flags_and_length.value_or(0) & AVP_LENGTH_MASK;
        if (length < AVP_HEADER_LENGTH) {
            packet_rest_as_data(r, tree);
            return;
        }
        frame_reader avp = r.sub(length);
        if (!avp.fits() || !avp.has(AVP_HEADER_LENGTH)) {
            packet_rest_as_data(avp, tree);
            return;
        }
        int start = avp.offset();
        uint16_t flags = *avp.be16();  // inside the checked AVP header
        avp.skip(2);                   // the vendor id, not shown
        uint16_t type = *avp.be16();
        proto_node *item = l2tp_line(tree, start, length, "AVP Type  %s  ", name_at(l2tp_avp_names, type));
        proto_node *avp_tree = proto_item_make_subtree(item, ett_l2tp_avp);
        l2tp_line(avp_tree, start, 1, " Mandatory:%s", (flags & AVP_MANDATORY) ? "True" : "False");
        l2tp_line(avp_tree, start, 1, " Hidden:%s", (flags & AVP_HIDDEN) ? "True" : "False");
        l2tp_line(avp_tree, start + 1, 1, " Length:%d", length);
        if (flags & AVP_HIDDEN)
            continue;
        for (const value_line &line : value_lines) {
            if (line.type != type || length < line.min_avp_length)
                continue;
            if (!show_value_line(pd, line, start, start + length, avp_tree))
                break;
        }
    }
}

// The header fields, as far as they were captured.
struct l2tp_header {
    uint16_t flags;
    std::optional<uint16_t> length;  // only with the length bit
    std::optional<uint16_t> tunnel_id;
    std::optional<uint16_t> session_id;
    std::optional<uint16_t> ns, nr;  // only with the sequence bit
    int header_length;               // what the flags call for, captured or not
};

l2tp_header read_header(frame_reader &r)
{
    l2tp_header h{};
    h.flags = *r.be16();  // the caller checked the flags word
    h.header_length = 6;
    bool whole = true;
    if (h.flags & L2TP_LENGTH_PRESENT) {
        h.length = r.be16();
        whole = h.length.has_value();
        h.header_length += 2;
    }
    h.tunnel_id = whole ? r.be16() : std::nullopt;
    h.session_id = h.tunnel_id ? r.be16() : std::nullopt;
    whole = h.session_id.has_value();
    if (h.flags & L2TP_SEQUENCE_PRESENT) {
        h.ns = whole ? r.be16() : std::nullopt;
        h.nr = h.ns ? r.be16() : std::nullopt;
        h.header_length += 4;
    }
    return h;
}

void set_info(const uint8_t *pd, int offset, const l2tp_header &h, frame_data *fd)
{
    if (!h.session_id)
        return;
    int tunnel = *h.tunnel_id;
    int session = *h.session_id;
    if (!(h.flags & L2TP_TYPE_CONTROL)) {
        packet_column_set_format(
            fd, COLFMT_INFO, "%s            (tunnel id=%d, session id=%d)", "Data    Message", tunnel, session);
        return;
    }
    if (h.length == L2TP_ZLB_LENGTH) {
        packet_column_set_format(
            fd, COLFMT_INFO, "%s - ZLB      (tunnel id=%d, session id=%d)", "Control Message", tunnel, session);
        return;
    }
    frame_reader first_avp(pd, offset + h.header_length);
    std::optional<uint16_t> type = first_avp.peek_be16(4);
    std::optional<uint16_t> message_type = first_avp.peek_be16(6);
    if (type == 0 && message_type)
        packet_column_set_format(fd,
                                 COLFMT_INFO,
                                 "%s - %s (tunnel id=%d, session id=%d)",
                                 "Control Message",
                                 name_at(l2tp_message_type_abbrevs, *message_type),
                                 tunnel,
                                 session);
    else
        packet_column_set_format(
            fd, COLFMT_INFO, "%s (tunnel id=%d, session id=%d)", "Control Message", tunnel, session);
}

void dissect_l2tp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    nesting_guard nesting;  // L2TP carries PPP, which can carry IP and UDP again
    if (nesting.too_deep()) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    packet_column_set_text(fd, COLFMT_PROTOCOL, "L2TP");
    if (!packet_need_bytes(pd, offset, 2, fd, tree))
        return;
    frame_reader r(pd, offset);
    l2tp_header h = read_header(r);
    set_info(pd, offset, h, fd);
    bool control = (h.flags & L2TP_TYPE_CONTROL) != 0;
    // Without a length field the message runs to the end of the captured bytes.
    int message_length = h.length ? *h.length : frame_bytes_left(offset);
    proto_node *l2tp_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_l2tp, offset, message_length);
        l2tp_tree = proto_item_make_subtree(item, ett_l2tp);
    }
    if (!h.session_id) {
        packet_rest_as_data(frame_reader(pd, offset), l2tp_tree);
        return;
    }
    l2tp_line(l2tp_tree,
              offset,
              1,
              "Packet Type: %s Tunnel Id=%d Session Id=%d",
              control ? "Control Message" : "Data    Message",
              *h.tunnel_id,
              *h.session_id);
    if (h.length)
        l2tp_line(l2tp_tree, offset + 2, 2, "Length: %d ", *h.length);
    int q = h.length ? offset + 2 : offset;
    if (h.flags & L2TP_SEQUENCE_PRESENT) {
        if (!h.nr) {
            packet_rest_as_data(r, l2tp_tree);
            return;
        }
        l2tp_line(l2tp_tree, q + 6, 4, "Ns: %d Nr: %d ", *h.ns, *h.nr);
        q += 6;
    }
    if (h.length == L2TP_ZLB_LENGTH)
        l2tp_line(l2tp_tree, q, 1, "Zero Length Bit message");

    int payload = offset + h.header_length;
    // A message length that does not even cover the header cannot be right.
    if (message_length < h.header_length) {
        packet_rest_as_data(frame_reader(pd, payload), l2tp_tree);
        return;
    }
    frame_reader body(pd, payload, message_length - h.header_length);
    if (control) {
        avp_walk(pd, body, l2tp_tree);
        return;
    }
    l2tp_line(l2tp_tree, payload, body.left(), "Data: ");
    // The offset field, which this decoder does not read, would move the PPP frame.
    if (!(h.flags & L2TP_OFFSET_PRESENT))
        dissect_ppp(pd, payload, fd, tree);
}

}  // namespace

void register_l2tp()
{
    static field_reg fields[] = {
        {&hf_l2tp_code, {"Code", "l2tp.code", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_l2tp_id, {"Identifier", "l2tp.id", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_l2tp_length, {"Length", "l2tp.length", FT_UINT16, DISPLAY_DECIMAL}},
    };
    static int *subtrees[] = {&ett_l2tp, &ett_l2tp_avp};
    proto_l2tp = proto_declare_protocol("L2TP Protocol", "l2tp");
    proto_declare_fields(proto_l2tp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_l2tp()
{
    dispatch_table_add("udp.port", L2TP_UDP_PORT, dissect_l2tp);
}
