// PPTP: the control connection on TCP port 1723, one control message per segment, field by field.
#include <cstring>
#include <optional>
#include <string>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"

namespace {

constexpr int PPTP_HEADER_LENGTH = 12;
constexpr uint32_t PPTP_TCP_PORT = 1723;

int ett_pptp = 0;

// A name table indexed by the value itself, with its own text for values past its last row.
struct pptp_names {
    const char *const *rows;
    uint32_t count;
    const char *out_of_range;
};

template <size_t N>
constexpr pptp_names names_of(const char *const (&rows)[N], const char *out_of_range)
{
    return {rows, static_cast<uint32_t>(N), out_of_range};
}

const char *pptp_name(const pptp_names &names, uint32_t value)
{
    return value < names.count ? names.rows[value] : names.out_of_range;
}

const char *const message_type_rows[] = {"UNKNOWN-MESSAGE-TYPE", "CONTROL-MESSAGE", "MANAGEMENT-MESSAGE"};
const char *const framing_rows[] = {"UNKNOWN-FRAMING-TYPE", "ASYNCHRONOUS", "SYNCHRONOUS", "EITHER"};
const char *const bearer_rows[] = {"UNKNOWN-BEARER-TYPE", "ANALOG", "DIGITAL", "EITHER"};
const char *const start_result_rows[] = {"UNKNOWN-CNTRLRESULT-TYPE",
                                         "SUCCESS",
                                         "GENERAL-ERROR",
                                         "COMMAND-CHANNEL-EXISTS",
                                         "NOT-AUTHORIZED",
                                         "VERSION-NOT-SUPPORTED"};
const char *const error_rows[] = {
    "NONE", "NOT-CONNECTED", "BAD-FORMAT", "BAD-VALUE", "NO-RESOURCE", "BAD-CALL-ID", "PAC-ERROR"};
const char *const stop_reason_rows[] = {"UNKNOWN-REASON-TYPE", "NONE", "STOP-PROTOCOL", "STOP-LOCAL-SHUTDOWN"};
const char *const stop_result_rows[] = {"UNKNOWN-STOPRESULT-TYPE", "SUCCESS", "GENERAL-ERROR"};
const char *const echo_result_rows[] = {"UNKNOWN-ECHORESULT-TYPE", "SUCCESS", "GENERAL-ERROR"};
const char *const out_result_rows[] = {"UNKNOWN-OUTRESULT-TYPE",
                                       "CONNECTED",
                                       "GENERAL-ERROR",
                                       "NO-CARRIER",
                                       "BUSY",
                                       "NO-DIAL-TONE",
                                       "TIME-OUT",
                                       "DO-NOT-ACCEPT"};
const char *const in_result_rows[] = {"UNKNOWN-INRESULT-TYPE", "CONNECT", "GENERAL-ERROR", "DO-NOT-ACCEPT"};
const char *const disc_result_rows[] = {
    "UNKNOWN-DISCRESULT-TYPE", "LOST-CARRIER", "GENERAL-ERROR", "ADMIN-SHUTDOWN", "REQUEST"};
const char *const control_type_rows[] = {
    "UNKNOWN-CONTROL-TYPE",
    "START-CONTROL-REQUEST",
    "START-CONTROL-REPLY",
    "STOP-CONTROL-REQUEST",
    "STOP-CONTROL-REPLY",
    "ECHO-REQUEST",
    "ECHO-REPLY",
    "OUTGOING-CALL-REQUEST",
    "OUTGOING-CALL-REPLY",
    "INCOMING-CALL-REQUEST",
    "INCOMING-CALL-REPLY",
    "INCOMING-CALL-CONNECTED",
    "CLEAR-CALL-REQUEST",
    "DISCONNECT-NOTIFY",
    "ERROR-NOTIFY",
    "SET-LINK",
};

const pptp_names message_types = names_of(message_type_rows, "UNKNOWN-MESSAGES-TYPE");
const pptp_names framing = names_of(framing_rows, "UNKNOWN-FRAMING-TYPE");
const pptp_names bearer = names_of(bearer_rows, "UNKNOWN-BEARER-TYPE");
const pptp_names start_results = names_of(start_result_rows, "UNKNOWN-CNTRLRESULT-TYPE");
const pptp_names errors = names_of(error_rows, "UNKNOWN-ERROR-TYPE");
const pptp_names stop_reasons = names_of(stop_reason_rows, "UNKNOWN-REASON-TYPE");
const pptp_names stop_results = names_of(stop_result_rows, "UNKNOWN-STOPRESULT-TYPE");
const pptp_names echo_results = names_of(echo_result_rows, "UNKNOWN-ECHORESULT-TYPE");
const pptp_names out_results = names_of(out_result_rows, "UNKNOWN-OUTRESULT-TYPE");
const pptp_names in_results = names_of(in_result_rows, "UNKNOWN-INRESULT-TYPE");
const pptp_names disc_results = names_of(disc_result_rows, "UNKNOWN-DISCRESULT-TYPE");
const pptp_names control_types = names_of(control_type_rows, "UNKNOWN-CONTROL-TYPE");

// How one field of a message is shown.
enum field_kind {
    NUMBER,   // "<label>: %u"
    NAMED,    // "<label>: %s (%u)" with the field's name table
    VERSION,  // "<label>: %u.%u", major and minor byte
    HEX,      // "<label>: %#08x"
    TEXT      // "<label>: %s", the characters up to the first NUL, never past the field
};

struct pptp_field {
    int width;
    field_kind kind;
    const char *label;
    const pptp_names *names = nullptr;
};

// Fields every message begins with.
const pptp_field header_fields[] = {
    {2, NUMBER, "Length"},
    {2, NAMED, "Message type", &message_types},
    {4, HEX, "Cookie"},
    {2, NAMED, "Control type", &control_types},
    {2, NUMBER, "Reserved"},
};

// The bodies of the control messages, after the header, one list per control type.
const pptp_field pptp_start_req_fields[] = {
    {2, VERSION, "Protocol version"},
    {2, NUMBER, "Reserved"},
    {4, NAMED, "Framing capabilities", &framing},
    {4, NAMED, "Bearer capabilities", &bearer},
    {2, NUMBER, "Maximum channels"},
    {2, NUMBER, "Firmware revision"},
    {64, TEXT, "Hostname"},
    {64, TEXT, "Vendor"},
};
const pptp_field pptp_start_reply_fields[] = {
    {2, VERSION, "Protocol version"},
    {1, NAMED, "Result", &start_results},
    {1, NAMED, "Error", &errors},
    {4, NAMED, "Framing capabilities", &framing},
    {4, NAMED, "Bearer capabilities", &bearer},
    {2, NUMBER, "Maximum channels"},
    {2, NUMBER, "Firmware revision"},
    {64, TEXT, "Hostname"},
    {64, TEXT, "Vendor"},
};
const pptp_field pptp_stop_req_fields[] = {
    {1, NAMED, "Reason", &stop_reasons},
    {1, NUMBER, "Reserved"},
    {2, NUMBER, "Reserved"},
};
const pptp_field pptp_stop_reply_fields[] = {
    {1, NAMED, "Result", &stop_results},
    {1, NAMED, "Error", &errors},
    {2, NUMBER, "Reserved"},
};
const pptp_field pptp_echo_req_fields[] = {
    {4, NUMBER, "Identifier"},
};
const pptp_field pptp_echo_reply_fields[] = {
    {4, NUMBER, "Identifier"},
    {1, NAMED, "Result", &echo_results},
    {1, NAMED, "Error", &errors},
    {2, NUMBER, "Reserved"},
};
const pptp_field pptp_out_req_fields[] = {
    {2, NUMBER, "Call ID"},
    {2, NUMBER, "Call Serial Number"},
    {4, NUMBER, "Minimum BPS"},
    {4, NUMBER, "Maximum BPS"},
    {4, NAMED, "Bearer capabilities", &bearer},
    {4, NAMED, "Framing capabilities", &framing},
    {2, NUMBER, "Receive window size"},
    {2, NUMBER, "Processing delay"},
    {2, NUMBER, "Phone number length"},
    {2, NUMBER, "Reserved"},
    {64, TEXT, "Phone number"},
    {64, TEXT, "Subaddress"},
};
const pptp_field pptp_out_reply_fields[] = {
    {2, NUMBER, "Call ID"},
    {2, NUMBER, "Peer's call ID"},
    {1, NAMED, "Result", &out_results},
    {1, NAMED, "Error", &errors},
    {2, NUMBER, "Cause code"},
    {4, NUMBER, "Connect speed"},
    {2, NUMBER, "Receive window size"},
    {2, NUMBER, "Processing delay"},
    {4, NUMBER, "Physical channel ID"},
};
const pptp_field pptp_in_req_fields[] = {
    {2, NUMBER, "Call ID"},
    {2, NUMBER, "Call serial number"},
    {4, NAMED, "Bearer capabilities", &bearer},
    {4, NUMBER, "Physical channel ID"},
    {2, NUMBER, "Dialed number length"},
    {2, NUMBER, "Dialing number length"},
    {64, TEXT, "Dialed number"},
    {64, TEXT, "Dialing number"},
    {64, TEXT, "Subaddress"},
};
const pptp_field pptp_in_reply_fields[] = {
    {2, NUMBER, "Call ID"},
    {2, NUMBER, "Peer's call ID"},
    {1, NAMED, "Result", &in_results},
    {1, NAMED, "Error", &errors},
    {2, NUMBER, "Receive window size"},
    {2, NUMBER, "Processing delay"},
    {2, NUMBER, "Reserved"},
};
const pptp_field pptp_in_connected_fields[] = {
    {2, NUMBER, "Peer's call ID"},
    {2, NUMBER, "Reserved"},
    {4, NUMBER, "Connect speed"},
    {2, NUMBER, "Receive window size"},
    {2, NUMBER, "Processing delay"},
    {4, NAMED, "Framing capabilities", &framing},
};
const pptp_field pptp_clear_req_fields[] = {
    {2, NUMBER, "Call ID"},
    {2, NUMBER, "Reserved"},
};
const pptp_field pptp_disc_notify_fields[] = {
    {2, NUMBER, "Call ID"},
    {1, NAMED, "Result", &disc_results},
    {1, NAMED, "Error", &errors},
    {2, NUMBER, "Cause code"},
    {2, NUMBER, "Reserved"},
    {128, TEXT, "Call statistics"},
};
const pptp_field pptp_error_notify_fields[] = {
    {2, NUMBER, "Peer's call ID"},
    {2, NUMBER, "Reserved"},
    {4, NUMBER, "CRC errors"},
    {4, NUMBER, "Framing errors"},
    {4, NUMBER, "Hardware overruns"},
    {4, NUMBER, "Buffer overruns"},
    {4, NUMBER, "Time-out errors"},
    {4, NUMBER, "Alignment errors"},
};
const pptp_field pptp_set_link_fields[] = {
    {2, NUMBER, "Peer's call ID"},
    {2, NUMBER, "Reserved"},
    {4, HEX, "Send ACCM"},
    {4, HEX, "Recv ACCM"},
};

// The body of each control type, indexed by the type; type 0 has none, its body is raw data.
struct pptp_body {
    const pptp_field *fields;
    int count;
};

template <size_t N>
constexpr pptp_body body_of(const pptp_field (&fields)[N])
{
    return {fields, static_cast<int>(N)};
}

const pptp_body pptp_bodies[] = {
    {nullptr, 0},
    body_of(pptp_start_req_fields),
    body_of(pptp_start_reply_fields),
    body_of(pptp_stop_req_fields),
    body_of(pptp_stop_reply_fields),
    body_of(pptp_echo_req_fields),
    body_of(pptp_echo_reply_fields),
    body_of(pptp_out_req_fields),
    body_of(pptp_out_reply_fields),
    body_of(pptp_in_req_fields),
    body_of(pptp_in_reply_fields),
    body_of(pptp_in_connected_fields),
    body_of(pptp_clear_req_fields),
    body_of(pptp_disc_notify_fields),
    body_of(pptp_error_notify_fields),
    body_of(pptp_set_link_fields),
};
static_assert(sizeof pptp_bodies / sizeof pptp_bodies[0] == sizeof control_type_rows / sizeof control_type_rows[0]);

// Shows the fields in order from r; FALSE when one was cut short by the capture (what is left is
// then shown as data).
bool show_fields(frame_reader &r, const pptp_field *fields, int count, proto_node *tree)
{
    for (int i = 0; i < count; i++) {
        const pptp_field &f = fields[i];
        if (f.kind == TEXT) {
            const uint8_t *text = r.bytes(f.width);
            if (!text) {
                packet_rest_as_data(r, tree);
                return false;
            }
            size_t length = strnlen(reinterpret_cast<const char *>(text), static_cast<size_t>(f.width));
            std::string shown(reinterpret_cast<const char *>(text), length);
            proto_tree_add_text(tree, r.last(), f.width, "%s: %s", f.label, shown.c_str());
            continue;
        }
        std::optional<uint32_t> value = r.uint(f.width);
        if (!value) {
            packet_rest_as_data(r, tree);
            return false;
        }
        switch (f.kind) {
        case NAMED:
            proto_tree_add_text(tree, r.last(), f.width, "%s: %s (%u)", f.label, pptp_name(*f.names, *value), *value);
            break;
        case VERSION:
            proto_tree_add_text(tree, r.last(), f.width, "%s: %u.%u", f.label, *value >> 8, *value & 0xFF);
            break;
        case HEX:
            proto_tree_add_text(tree, r.last(), f.width, "%s: %#08x", f.label, *value);
            break;
        default:
            proto_tree_add_text(tree, r.last(), f.width, "%s: %u", f.label, *value);
            break;
        }
    }
    return true;
}

void dissect_pptp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    frame_reader r(pd, offset);
    std::optional<uint16_t> control_type = r.peek_be16(8);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "PPTP");
    if (control_type)
        packet_column_set_text(fd, COLFMT_INFO, pptp_name(control_types, *control_type));
    if (r.done() || !tree)
        return;
    std::optional<uint16_t> length = r.peek_be16();
    proto_node *item = proto_tree_add_text(tree, offset, length ? *length : r.left(), "PPTP Control Channel");
    proto_node *pptp_tree = proto_item_make_subtree(item, ett_pptp);
    if (!show_fields(r, header_fields, array_length(header_fields), pptp_tree))
        return;
    // Only this one message is decoded, whatever its length says about more bytes.
    if (*control_type < array_length(pptp_bodies) && pptp_bodies[*control_type].fields) {
        const pptp_body &body = pptp_bodies[*control_type];
        show_fields(r, body.fields, body.count, pptp_tree);
    } else {
        dissect_data(pd, r.offset(), fd, pptp_tree);
    }
}

}  // namespace

void register_pptp()
{
    static int *subtrees[] = {&ett_pptp};
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_pptp()
{
    dispatch_table_add("tcp.port", PPTP_TCP_PORT, dissect_pptp);
}
