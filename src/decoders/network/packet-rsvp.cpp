// RSVP: the common header and the walk over a message's objects, each object shown by its class
// and C-type (sessions, hops, errors, styles, the integrated-services and label-switching objects).
#include <optional>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int RSVP_HEADER_LENGTH = 8;
constexpr int RSVP_OBJECT_HEADER_LENGTH = 4;
constexpr int RSVP_FIRST_UNKNOWN_TYPE = 40;  // message types from here on end the decode
constexpr uint32_t IP_PROTO_RSVP = 46;
constexpr int RSVP_NAME_SHOWN = 60;  // session attribute names are shown up to this many bytes

int proto_rsvp = -1;
int hf_rsvp_msg = -1;
int hf_rsvp_path = -1;
int hf_rsvp_resv = -1;
int hf_rsvp_perr = -1;
int hf_rsvp_rerr = -1;
int hf_rsvp_ptear = -1;
int hf_rsvp_rtear = -1;
int hf_rsvp_resvconf = -1;
int hf_rsvp_object = -1;
int hf_rsvp_session = -1;
int hf_rsvp_hop = -1;
int hf_rsvp_integrity = -1;
int hf_rsvp_time = -1;
int hf_rsvp_error = -1;
int hf_rsvp_scope = -1;
int hf_rsvp_style = -1;
int hf_rsvp_flowspec = -1;
int hf_rsvp_filter = -1;
int hf_rsvp_sender = -1;
int hf_rsvp_tspec = -1;
int hf_rsvp_adspec = -1;
int hf_rsvp_policy = -1;
int hf_rsvp_confirm = -1;
int hf_rsvp_label = -1;
int hf_rsvp_label_request = -1;
int hf_rsvp_session_attribute = -1;
int hf_rsvp_explicit_route = -1;
int hf_rsvp_record_route = -1;
int hf_rsvp_obj_unknown = -1;
int hf_rsvp_session_ip = -1;
int hf_rsvp_session_port = -1;
int hf_rsvp_session_proto = -1;
int hf_rsvp_session_tunnel_id = -1;
int hf_rsvp_session_ext_tunnel_id = -1;
int hf_rsvp_sender_ip = -1;
int hf_rsvp_sender_port = -1;
int hf_rsvp_sender_lsp_id = -1;

int ett_rsvp = 0;
int ett_rsvp_hdr = 0;
int ett_rsvp_session = 0;
int ett_rsvp_hop = 0;
int ett_rsvp_time_values = 0;
int ett_rsvp_error = 0;
int ett_rsvp_scope = 0;
int ett_rsvp_style = 0;
int ett_rsvp_confirm = 0;
int ett_rsvp_sender_template = 0;
int ett_rsvp_filter_spec = 0;
int ett_rsvp_sender_tspec = 0;
int ett_rsvp_flowspec = 0;
int ett_rsvp_adspec = 0;
int ett_rsvp_adspec_service = 0;
int ett_rsvp_integrity = 0;
int ett_rsvp_policy = 0;
int ett_rsvp_label = 0;
int ett_rsvp_label_request = 0;
int ett_rsvp_session_attribute = 0;
int ett_rsvp_session_attribute_flags = 0;
int ett_rsvp_explicit_route = 0;
int ett_rsvp_explicit_route_subobj = 0;
int ett_rsvp_record_route = 0;
int ett_rsvp_record_route_subobj = 0;
int ett_rsvp_unknown_class = 0;

const value_name message_type_names[] = {
    {1, "PATH Message"},
    {2, "RESV Message"},
    {3, "PATH ERROR Message"},
    {4, "RESV ERROR Message"},
    {5, "PATH TEAR Message"},
    {6, "RESV TEAR Message"},
    {7, "CONFIRM Message"},
    {10, "RESV TEAR CONFIRM Message"},
    {0, nullptr},
};

const value_name class_names[] = {
    {0, "NULL object"},
    {1, "SESSION object"},
    {3, "HOP object"},
    {4, "INTEGRITY object"},
    {5, "TIME VALUES object"},
    {6, "ERROR object"},
    {7, "SCOPE object"},
    {8, "STYLE object"},
    {9, "FLOWSPEC object"},
    {10, "FILTER SPEC object"},
    {11, "SENDER TEMPLATE object"},
    {12, "SENDER TSPEC object"},
    {13, "ADSPEC object"},
    {14, "POLICY object"},
    {15, "CONFIRM object"},
    {16, "LABEL object"},
    {19, "LABEL REQUEST object"},
    {20, "EXPLICIT ROUTE object"},
    {21, "RECORD ROUTE object"},
    {207, "SESSION ATTRIBUTE object"},
    {0, nullptr},
};

const value_name error_code_names[] = {
    {0, "Confirmation"},
    {1, "Admission Control Failure "},
    {2, "Policy Control Failure"},
    {3, "No PATH information for this RESV message"},
    {4, "No sender information for this RESV message"},
    {5, "Conflicting reservation styles"},
    {6, "Unknown reservation style"},
    {7, "Conflicting destination ports"},
    {8, "Conflicting source ports"},
    {12, "Service preempted"},
    {13, "Unknown object class"},
    {14, "Unknown object C-type"},
    {21, "Traffic Control Error"},
    {22, "Traffic Control System Error"},
    {0, nullptr},
};

const value_name style_names[] = {
    {17, "Wildcard Filter"},
    {10, "Fixed Filter"},
    {18, "Shared-Explicit"},
    {0, nullptr},
};

const value_name ip_protocol_names[] = {
    {1, "ICMP"},
    {2, "IGMP"},
    {6, "TCP"},
    {17, "UDP"},
    {89, "OSPF"},
    {0, nullptr},
};

const value_name tspec_service_names[] = {
    {128, "Qualitative QoS"},
    {5, "Controlled-load QoS"},
    {2, "Guaranteed rate QoS"},
    {1, "Traffic specification"},
    {0, nullptr},
};

const value_name flowspec_service_names[] = {
    {1, "Default General Parameters"},
    {2, "Guaranteed"},
    {5, "Controlled Load"},
    {128, "Qualitative"},
    {0, nullptr},
};

const value_name parameter_names[] = {
    {127, "Token bucket TSpec"},
    {128, "Qualitative TSpec"},
    {130, "Guaranteed-rate RSpec"},
    {0, nullptr},
};

const value_name adspec_parameter_names[] = {
    {4, "IS Hop Count"},
    {6, "Path b/w estimate"},
    {8, "Minimum path latency"},
    {10, "Composed MTU"},
    {133, "End-to-end composed value for C"},
    {134, "End-to-end composed value for D"},
    {135, "Since-last-reshaping point composed C"},
    {136, "Since-last-reshaping point composed D"},
    {0, nullptr},
};

// The hidden items of message types 1 to 7.
int *const message_fields[] = {
    &hf_rsvp_path, &hf_rsvp_resv, &hf_rsvp_perr, &hf_rsvp_rerr, &hf_rsvp_ptear, &hf_rsvp_rtear, &hf_rsvp_resvconf};

// One object of the walk, wholly captured: its start, its length (header included), class and C-type.
struct rsvp_object {
    const uint8_t *pd;
    int offset;
    int length;
    uint8_t class_number;
    uint8_t ctype;
    int body_offset() const { return offset + RSVP_OBJECT_HEADER_LENGTH; }
    int body_length() const { return length - RSVP_OBJECT_HEADER_LENGTH; }
    frame_reader body() const { return frame_reader(pd, body_offset(), body_length()); }
};

// How one line of a fixed-layout object body is shown.
enum line_kind {
    FIELD,       // the registered field's item
    IPV4_TEXT,   // "<label>: <dotted quad>"
    IPV6_TEXT,   // "<label>: <IPv6 text>"
    DECIMAL,     // "<label>: %u"
    HEX,         // "<label>: %x"
    HEX2,        // "<label>: %02x"
    NAMED,       // "<label>: %u - <name>", the name from the line's table ("Unknown" when absent)
    EXT_TUNNEL,  // the extended tunnel id as number and dotted quad, and its hidden field
    REFRESH,     // the refresh interval in milliseconds and seconds
    EACH_IPV4,   // one "<label>: <dotted quad>" per 4 bytes to the end of the body
    EACH_IPV6    // one "<label>: <IPv6 text>" per 16 bytes to the end of the body
};

struct rsvp_line {
    int at;  // offset in the body
    int width;
    line_kind kind;
    const char *label;
    int *field = nullptr;
    const value_name *names = nullptr;
};

// The lines of one C-type of a fixed-layout class.
struct rsvp_ctype {
    uint8_t ctype;
    const char *ctype_text;
    const rsvp_line *lines;
    int count;
};

template <size_t N>
constexpr rsvp_ctype ctype_of(uint8_t ctype, const char *text, const rsvp_line (&lines)[N])
{
    return {ctype, text, lines, static_cast<int>(N)};
}

const rsvp_line session_ipv4_lines[] = {
    {0, 4, FIELD, nullptr, &hf_rsvp_session_ip},
    {4, 1, FIELD, nullptr, &hf_rsvp_session_proto},
    {5, 1, HEX, "Flags"},
    {6, 2, FIELD, nullptr, &hf_rsvp_session_port},
};
const rsvp_line session_ipv6_lines[] = {
    {0, 16, IPV6_TEXT, "Destination address"},
    {16, 1, DECIMAL, "Protocol"},
    {17, 1, HEX, "Flags"},
    {18, 2, DECIMAL, "Destination port"},
};
const rsvp_line session_lsp_lines[] = {
    {0, 4, FIELD, nullptr, &hf_rsvp_session_ip},
    {6, 2, FIELD, nullptr, &hf_rsvp_session_tunnel_id},
    {8, 4, EXT_TUNNEL, "Extended Tunnel ID"},
};
const rsvp_line hop_ipv4_lines[] = {
    {0, 4, IPV4_TEXT, "Neighbor address"},
    {4, 4, HEX, "Logical interface"},
};
const rsvp_line hop_ipv6_lines[] = {
    {0, 16, IPV6_TEXT, "Neighbor address"},
    {16, 4, HEX, "Logical interface"},
};
const rsvp_line time_values_lines[] = {
    {0, 4, REFRESH, "Refresh interval"},
};
const rsvp_line error_ipv4_lines[] = {
    {0, 4, IPV4_TEXT, "Error node"},
    {4, 1, HEX2, "Flags"},
    {5, 1, NAMED, "Error code", nullptr, error_code_names},
    {6, 2, DECIMAL, "Error value"},
};
const rsvp_line error_ipv6_lines[] = {
    {0, 16, IPV6_TEXT, "Error node"},
    {16, 1, HEX2, "Flags"},
    {17, 1, NAMED, "Error code", nullptr, error_code_names},
    {18, 2, DECIMAL, "Error value"},
};
const rsvp_line scope_ipv4_lines[] = {
    {0, 4, EACH_IPV4, "IPv4 Address"},
};
const rsvp_line scope_ipv6_lines[] = {
    {0, 16, EACH_IPV6, "IPv6 Address"},
};
const rsvp_line style_lines[] = {
    {0, 4, NAMED, "Style", nullptr, style_names},
};
const rsvp_line sender_ipv4_lines[] = {
    {0, 4, FIELD, nullptr, &hf_rsvp_sender_ip},
    {6, 2, FIELD, nullptr, &hf_rsvp_sender_port},
};
const rsvp_line sender_ipv6_lines[] = {
    {0, 16, IPV6_TEXT, "Source address"},
    {18, 2, DECIMAL, "Source port"},
};
const rsvp_line sender_lsp_lines[] = {
    {0, 4, FIELD, nullptr, &hf_rsvp_sender_ip},
    {6, 2, FIELD, nullptr, &hf_rsvp_sender_lsp_id},
};
const rsvp_line confirm_ipv4_lines[] = {
    {0, 4, IPV4_TEXT, "Receiver address"},
};
const rsvp_line confirm_ipv6_lines[] = {
    {0, 16, IPV6_TEXT, "Receiver address"},
};

const rsvp_ctype session_ctypes[] = {
    ctype_of(1, "C-type: 1 - IPv4", session_ipv4_lines),
    ctype_of(2, "C-type: 2 - IPv6", session_ipv6_lines),
    ctype_of(7, "C-type: 7 - IPv4 LSP", session_lsp_lines),
};
const rsvp_ctype hop_ctypes[] = {
    ctype_of(1, "C-type: 1 - IPv4", hop_ipv4_lines),
    ctype_of(2, "C-type: 2 - IPv6", hop_ipv6_lines),
};
const rsvp_ctype time_values_ctypes[] = {
    ctype_of(1, "C-type: 1", time_values_lines),
};
const rsvp_ctype error_ctypes[] = {
    ctype_of(1, "C-type: 1 - IPv4", error_ipv4_lines),
    ctype_of(2, "C-type: 2 - IPv6", error_ipv6_lines),
};
const rsvp_ctype scope_ctypes[] = {
    ctype_of(1, "C-type: 1 - IPv4", scope_ipv4_lines),
    ctype_of(2, "C-type: 2 - IPv6", scope_ipv6_lines),
};
const rsvp_ctype style_ctypes[] = {
    ctype_of(1, "C-type: 1", style_lines),
};
const rsvp_ctype sender_ctypes[] = {
    ctype_of(1, "C-type: 1 - IPv4", sender_ipv4_lines),
    ctype_of(2, "C-type: 2 - IPv6", sender_ipv6_lines),
    ctype_of(7, "C-type: 7 - IPv4 LSP", sender_lsp_lines),
};
const rsvp_ctype confirm_ctypes[] = {
    ctype_of(1, "C-type: 1 - IPv4", confirm_ipv4_lines),
    ctype_of(2, "C-type: 2 - IPv6", confirm_ipv6_lines),
};

// "Length" and "Class number" lines every shown object begins with.
void add_object_header(const rsvp_object &o, proto_node *tree)
{
    proto_tree_add_text(tree, o.offset, 2, "Length: %d", o.length);
    proto_tree_add_text(tree,
                        o.offset + 2,
                        1,
                        "Class number: %u - %s",
                        o.class_number,
                        packet_value_name_or(o.class_number, class_names, "Unknown"));
}

// A C-type the class does not know: its line, and the body as raw data.
void add_unknown_ctype(const rsvp_object &o, proto_node *tree)
{
    proto_tree_add_text(tree, o.offset + 3, 1, "C-type: Unknown (%u)", o.ctype);
    packet_add_data_item(tree, o.body_offset(), o.body_length());
}

void add_ctype_line(const rsvp_object &o, proto_node *tree, const char *text)
{
    proto_tree_add_text(tree, o.offset + 3, 1, "%s", text);
}

// One line of a fixed-layout body whose bytes [start, start + width) lie inside the object.
void add_fixed_line(const rsvp_line &line, const uint8_t *pd, int start, proto_node *tree)
{
    frame_reader r(pd, start, line.width);
    // The addresses have no number; every line's bytes were captured with the object.
    uint32_t value = r.rest().uint(line.width).value_or(0);
    if (line.kind == FIELD) {
        field_add(tree, *line.field, r);
        return;
    }
    const uint8_t *bytes = r.bytes(line.width);
    switch (line.kind) {
    case FIELD:
        break;
    case IPV4_TEXT:
    case EACH_IPV4:
        proto_tree_add_text(tree, start, 4, "%s: %s", line.label, packet_ipv4_text(bytes));
        break;
    case IPV6_TEXT:
    case EACH_IPV6:
        proto_tree_add_text(tree, start, 16, "%s: %s", line.label, packet_ipv6_text(bytes));
        break;
    case DECIMAL:
        proto_tree_add_text(tree, start, line.width, "%s: %u", line.label, value);
        break;
    case HEX:
        proto_tree_add_text(tree, start, line.width, "%s: %x", line.label, value);
        break;
    case HEX2:
        proto_tree_add_text(tree, start, line.width, "%s: %02x", line.label, value);
        break;
    case NAMED:
        proto_tree_add_text(tree,
                            start,
                            line.width,
                            "%s: %u - %s",
                            line.label,
                            value,
                            packet_value_name_or(value, line.names, "Unknown"));
        break;
    case EXT_TUNNEL:
        proto_tree_add_text(tree, start, 4, "%s: %u (%s)", line.label, value, packet_ipv4_text(bytes));
        proto_tree_add_hidden_item(tree, hf_rsvp_session_ext_tunnel_id, start, 4, value);
        break;
    case REFRESH:
        proto_tree_add_text(tree, start, 4, "%s: %u ms (%u seconds)", line.label, value, value / 1000);
        break;
    }
}

// The body of a fixed-layout class by its C-type. A line that the object's length cuts short ends
// the body, the rest of it shown as raw data.
void show_fixed_layout(const rsvp_object &o, proto_node *tree, const rsvp_ctype *ctypes, int count)
{
    const rsvp_ctype *ctype = nullptr;
    for (int i = 0; i < count; i++)
        if (ctypes[i].ctype == o.ctype)
            ctype = &ctypes[i];
    if (!ctype) {
        add_unknown_ctype(o, tree);
        return;
    }
    add_ctype_line(o, tree, ctype->ctype_text);
    const int body_length = o.body_length();
    int covered = 0;  // the end of the last line shown
    for (int i = 0; i < ctype->count; i++) {
        const rsvp_line &line = ctype->lines[i];
        bool each = line.kind == EACH_IPV4 || line.kind == EACH_IPV6;
        int at = line.at;
        do {
            if (at + line.width > body_length) {
                packet_add_data_item(tree, o.body_offset() + at, body_length - at);
                return;
            }
            add_fixed_line(line, o.pd, o.body_offset() + at, tree);
            at += line.width;
            covered = at;
        } while (each && at < body_length);
    }
    // A body longer than its layout: what follows the last line is not decoded.
    packet_add_data_item(tree, o.body_offset() + covered, body_length - covered);
}

// ---- The integrated-services objects

// A float line: FALSE when its 4 bytes are not in r.
bool add_float_line(frame_reader &r, proto_node *tree, const char *label)
{
    std::optional<uint32_t> word = r.be32();
    if (!word)
        return false;
    proto_tree_add_text(tree, r.last(), 4, "%s: %d", label, ospf_float_to_int(*word));
    return true;
}

// The three lines of a parameter header: FALSE when its 4 bytes are not in r.
bool add_parameter_header(frame_reader &r, proto_node *tree)
{
    std::optional<uint8_t> id = r.peek_u8(0);
    std::optional<uint8_t> flags = r.peek_u8(1);
    std::optional<uint16_t> words = r.peek_be16(2);
    if (!id || !flags || !words)
        return false;
    int at = r.offset();
    proto_tree_add_text(tree, at, 1, "Parameter %u - %s", *id, packet_value_name_or(*id, parameter_names, "Unknown"));
    proto_tree_add_text(tree, at + 1, 1, "Parameter %u flags: %x", *id, *flags);
    proto_tree_add_text(tree, at + 2, 2, "Parameter %u data length: %u words, not including header", *id, *words);
    r.skip(4);
    return true;
}

// A token-bucket TSpec parameter.
bool add_token_bucket(frame_reader &r, proto_node *tree)
{
    return add_parameter_header(r, tree) && add_float_line(r, tree, "Token bucket rate") &&
           add_float_line(r, tree, "Token bucket size") && add_float_line(r, tree, "Peak data rate") &&
           field_add_text(tree, r, 4, "Minimum policed unit: %u") &&
           field_add_text(tree, r, 4, "Maximum policed unit: %u");
}

// A qualitative TSpec parameter.
bool add_qualitative(frame_reader &r, proto_node *tree)
{
    return add_parameter_header(r, tree) && field_add_text(tree, r, 4, "Maximum policed unit: %u");
}

// A guaranteed-rate RSpec parameter.
bool add_rspec(frame_reader &r, proto_node *tree)
{
    return add_parameter_header(r, tree) && add_float_line(r, tree, "Rate") &&
           field_add_text(tree, r, 4, "Slack term: %u");
}

// One service of an integrated-services body, its 4-byte header not yet read.
typedef void (*service_fn)(frame_reader &service, uint8_t number, uint16_t words, proto_node *tree);

// The service header lines of SENDER TSPEC and FLOWSPEC, with the service's name from names.
void add_service_header(frame_reader &service, uint8_t number, uint16_t words, const value_name *names,
                        proto_node *tree)
{
    int at = service.offset();
    proto_tree_add_text(tree, at, 1, "Service header: %u - %s", number, packet_value_name_or(number, names, "Unknown"));
    proto_tree_add_text(tree, at + 2, 2, "Length of service %u data: %u words, not including header", number, words);
    service.skip(4);
}

void tspec_service(frame_reader &service, uint8_t number, uint16_t words, proto_node *tree)
{
    add_service_header(service, number, words, tspec_service_names, tree);
    if (number == 1)
        add_token_bucket(service, tree);
    else if (number == 128)
        add_qualitative(service, tree);
    packet_rest_as_data(service, tree);
}

void flowspec_service(frame_reader &service, uint8_t number, uint16_t words, proto_node *tree)
{
    add_service_header(service, number, words, flowspec_service_names, tree);
    if (number == 2) {
        if (add_token_bucket(service, tree))
            add_rspec(service, tree);
    } else if (number == 5)
        add_token_bucket(service, tree);
    else if (number == 128)
        add_qualitative(service, tree);
    packet_rest_as_data(service, tree);
}

// An ADSPEC service: an item of its own holding the header and one line per parameter.
void adspec_service(frame_reader &service, uint8_t number, uint16_t words, proto_node *tree)
{
    int at = service.offset();
    const char *name = packet_value_name_or(number, flowspec_service_names, "Unknown");
    proto_node *item = proto_tree_add_text(tree, at, service.element_left(), "%s", name);
    proto_node *service_tree = proto_item_make_subtree(item, ett_rsvp_adspec_service);
    uint8_t break_byte = *service.peek_u8(1);  // the header was read by the walk
    proto_tree_add_text(service_tree, at, 1, "Service header %u - %s", number, name);
    proto_tree_add_text(service_tree, at + 1, 1, "%s", (break_byte & 0x80) ? "Break bit set" : "Break bit not set");
    proto_tree_add_text(service_tree, at + 2, 2, "Data length: %u words, not including header", words);
    service.skip(4);
    while (!service.done()) {
        std::optional<uint8_t> id = service.peek_u8(0);
        std::optional<uint16_t> length = service.peek_be16(2);
        if (!length)
            break;
        frame_reader parameter = service.sub(4 + 4 * *length);
        if (!parameter.fits()) {
            packet_rest_as_data(parameter, service_tree);
            return;
        }
        const char *parameter_name = packet_value_name(*id, adspec_parameter_names);
        std::optional<uint32_t> value = parameter.peek_be32(4);
        bool numeric = *id == 4 || *id == 6 || *id == 8 || *id == 10 || (*id >= 133 && *id <= 136);
        int extent = parameter.element_left();
        if (numeric && value) {
            int32_t shown = *id == 6 ? ospf_float_to_int(*value) : static_cast<int32_t>(*value);
            if (*id == 6)
                proto_tree_add_text(service_tree,
                                    parameter.offset(),
                                    extent,
                                    "%s - %d (type %u, length %u)",
                                    parameter_name,
                                    shown,
                                    *id,
                                    *length);
            else
                proto_tree_add_text(service_tree,
                                    parameter.offset(),
                                    extent,
                                    "%s - %u (type %u, length %u)",
                                    parameter_name,
                                    *value,
                                    *id,
                                    *length);
        } else {
            // A parameter too short for its value is shown by its name alone.
            proto_tree_add_text(service_tree,
                                parameter.offset(),
                                extent,
                                "%s (type %u, length %u)",
                                parameter_name ? parameter_name : "Unknown",
                                *id,
                                *length);
        }
    }
    packet_rest_as_data(service, service_tree);
}

// The message header of an integrated-services body, then its services, each skipped by its length.
void show_intserv(const rsvp_object &o, proto_node *tree, service_fn service_lines)
{
    frame_reader body = o.body();
    std::optional<uint8_t> version = body.peek_u8(0);
    std::optional<uint16_t> words = body.peek_be16(2);
    if (!version || !words) {
        packet_rest_as_data(body, tree);
        return;
    }
    proto_tree_add_text(tree, o.body_offset(), 1, "Message format version: %u", *version >> 4);
    proto_tree_add_text(tree, o.body_offset() + 2, 2, "Data length: %u words, not including header", *words);
    body.skip(4);
    while (!body.done()) {
        std::optional<uint8_t> number = body.peek_u8(0);
        std::optional<uint16_t> length = body.peek_be16(2);
        if (!length) {
            packet_rest_as_data(body, tree);
            return;
        }
        // A service that runs past its object is shown as far as the object holds it.
        frame_reader service = body.sub(4 + 4 * *length);
        service_lines(service, *number, *length, tree);
    }
}

void show_tspec(const rsvp_object &o, proto_node *tree)
{
    show_intserv(o, tree, tspec_service);
}

void show_flowspec(const rsvp_object &o, proto_node *tree)
{
    show_intserv(o, tree, flowspec_service);
}

void show_adspec(const rsvp_object &o, proto_node *tree)
{
    show_intserv(o, tree, adspec_service);
}

// ---- The label-switching objects

void show_label(const rsvp_object &o, proto_node *tree)
{
    if (o.ctype != 1) {
        add_unknown_ctype(o, tree);
        return;
    }
    add_ctype_line(o, tree, "C-type: 1");
    frame_reader body = o.body();
    int count = o.body_length() / 4;
    for (int i = 1; i <= count; i++) {
        uint32_t label = *body.be32();
        proto_tree_add_text(
            tree, body.last(), 4, "Label %d: %d %s", i, static_cast<int32_t>(label), i == count ? "(Top label)" : "");
    }
    packet_rest_as_data(body, tree);
}

void show_label_request(const rsvp_object &o, proto_node *tree)
{
    if (o.ctype != 1) {
        add_unknown_ctype(o, tree);
        return;
    }
    add_ctype_line(o, tree, "C-type: 1");
    frame_reader body = o.body();
    if (!body.skip(2) || !field_add_text(tree, body, 2, "L3PID: 0x%04x")) {
        packet_rest_as_data(o.body(), tree);
        return;
    }
    packet_rest_as_data(body, tree);
}

void show_session_attribute(const rsvp_object &o, proto_node *tree)
{
    if (o.ctype != 7) {
        add_unknown_ctype(o, tree);
        return;
    }
    add_ctype_line(o, tree, "C-type: 7 - IPv4 LSP");
    frame_reader body = o.body();
    if (!field_add_text(tree, body, 1, "Setup priority: %u") || !field_add_text(tree, body, 1, "Hold priority: %u")) {
        packet_rest_as_data(body, tree);
        return;
    }
    field_read flags = field_add_text(tree, body, 1, "Flags: %x");
    if (!flags) {
        packet_rest_as_data(body, tree);
        return;
    }
    proto_node *flags_tree = proto_item_make_subtree(flags.item, ett_rsvp_session_attribute_flags);
    unsigned f = flags.value;
    proto_tree_add_text(
        flags_tree, body.last(), 1, ".......%u: Local protection: %s", f & 1, (f & 0x01) ? "Set" : "Not set");
    proto_tree_add_text(
        flags_tree, body.last(), 1, "......%u.: Merging permitted: %s", (f >> 1) & 1, (f & 0x02) ? "Set" : "Not set");
    proto_tree_add_text(flags_tree,
                        body.last(),
                        1,
                        ".....%u..: Ingress note may reroute: %s",
                        (f >> 2) & 1,
                        (f & 0x04) ? "Set" : "Not set");
    field_read name_length = field_add_text(tree, body, 1, "Name length: %u");
    const uint8_t *name = name_length ? body.bytes(static_cast<int>(name_length.value)) : nullptr;
    if (!name) {
        packet_rest_as_data(body, tree);
        return;
    }
    int shown = name_length.value > RSVP_NAME_SHOWN ? RSVP_NAME_SHOWN : static_cast<int>(name_length.value);
    proto_tree_add_text(tree,
                        body.last(),
                        static_cast<int>(name_length.value),
                        "Name: %.*s%s",
                        shown,
                        reinterpret_cast<const char *>(name),
                        name_length.value > RSVP_NAME_SHOWN ? "..." : "");
    // The padding after the name, or whatever else follows it.
    packet_rest_as_data(body, tree);
}

// The subobjects of an EXPLICIT ROUTE (is_explicit) or RECORD ROUTE object.
void show_route(const rsvp_object &o, proto_node *tree, bool is_explicit)
{
    if (o.ctype != 1) {
        add_unknown_ctype(o, tree);
        return;
    }
    add_ctype_line(o, tree, "C-type: 1");
    int subtree = is_explicit ? ett_rsvp_explicit_route_subobj : ett_rsvp_record_route_subobj;
    frame_reader body = o.body();
    while (!body.done()) {
        std::optional<uint8_t> first = body.peek_u8(0);
        std::optional<uint8_t> length = body.peek_u8(1);
        // A subobject shorter than its own type and length bytes cannot move the walk on.
        if (!length || *length < 2) {
            packet_rest_as_data(body, tree);
            return;
        }
        int type = is_explicit ? (*first & 0x7F) : *first;
        bool known = type == 1 || type == 2 || (is_explicit && (type == 32 || type == 64));
        int fixed = type == 1 ? 8 : type == 2 ? 20 : 4;
        if (known && *length < fixed) {
            packet_rest_as_data(body, tree);
            return;
        }
        frame_reader sub = body.sub(*length);
        if (!sub.fits()) {
            packet_rest_as_data(sub, tree);
            return;
        }
        int at = sub.offset();
        const uint8_t *bytes = sub.bytes(sub.left());
        bool loose = (*first & 0x80) != 0;
        const char *loose_line = loose ? "Loose Hop " : "Strict Hop";
        proto_node *item = nullptr;
        if (type == 1 && is_explicit)
            item = proto_tree_add_text(
                tree, at, 8, "IPv4 Subobject - %s, %s", packet_ipv4_text(bytes + 2), loose ? "Loose" : "Strict");
        else if (type == 1)
            item = proto_tree_add_text(tree, at, 8, "IPv4 Subobject - %s", packet_ipv4_text(bytes + 2));
        else if (type == 2)
            item = proto_tree_add_text(tree, at, 20, "IPv6 Subobject");
        else if (type == 32 && is_explicit)
            item = proto_tree_add_text(tree, at, 4, "Autonomous System %u", read_be16(bytes + 2));
        else if (type == 64 && is_explicit)
            item = proto_tree_add_text(tree, at, 4, "LSP Path Termination");
        else
            item = proto_tree_add_text(tree, at, *length, "Unknown subobject: %d", type);
        proto_node *sub_tree = proto_item_make_subtree(item, subtree);
        if (is_explicit || !known)
            proto_tree_add_text(sub_tree, at, 1, "%s", loose_line);
        switch (known ? type : 0) {
        case 1:
            proto_tree_add_text(sub_tree, at, 1, "Type: 1 (IPv4)");
            proto_tree_add_text(sub_tree, at + 1, 1, "Length: %u", *length);
            proto_tree_add_text(sub_tree, at + 2, 4, "IPv4 hop: %s", packet_ipv4_text(bytes + 2));
            proto_tree_add_text(sub_tree, at + 6, 1, "Prefix length: %u", bytes[6]);
            break;
        case 2:
            proto_tree_add_text(sub_tree, at, 1, "Type: 2 (IPv6)");
            proto_tree_add_text(sub_tree, at + 1, 1, "Length: %u", *length);
            proto_tree_add_text(sub_tree, at + 2, 16, "IPv6 hop: %s", packet_ipv6_text(bytes + 2));
            proto_tree_add_text(sub_tree, at + 18, 1, "Prefix length: %u", bytes[18]);
            break;
        case 32:
            proto_tree_add_text(sub_tree, at, 1, "Type: 32 (Autonomous System Number)");
            proto_tree_add_text(sub_tree, at + 1, 1, "Length: %u", *length);
            proto_tree_add_text(sub_tree, at + 2, 2, "Autonomous System %u", read_be16(bytes + 2));
            break;
        case 64:
            proto_tree_add_text(sub_tree, at, 1, "Type: 64 (MPLS LSP Path Termination)");
            proto_tree_add_text(sub_tree, at + 1, 1, "Length: %u", *length);
            break;
        default:
            proto_tree_add_text(sub_tree, at, 1, "Type: %d (Unknown)", type);
            proto_tree_add_text(sub_tree, at + 1, 1, "Length: %u", *length);
            break;
        }
        if (known && *length > fixed)
            packet_add_data_item(sub_tree, at + fixed, *length - fixed);
    }
}

void show_explicit_route(const rsvp_object &o, proto_node *tree)
{
    show_route(o, tree, true);
}

void show_record_route(const rsvp_object &o, proto_node *tree)
{
    show_route(o, tree, false);
}

// ---- The classes

// How an object of one class is shown: its class field, its subtree, and its body by a C-type
// table (fixed layouts) or a routine; neither: the body is raw data, without a C-type line.
struct rsvp_class {
    uint32_t number;
    int *field;
    int *subtree;
    const rsvp_ctype *ctypes = nullptr;
    int ctype_count = 0;
    void (*body)(const rsvp_object &o, proto_node *tree) = nullptr;
};

template <size_t N>
constexpr rsvp_class fixed_class(uint32_t number, int *field, int *subtree, const rsvp_ctype (&ctypes)[N])
{
    return {number, field, subtree, ctypes, static_cast<int>(N)};
}

const rsvp_class rsvp_classes[] = {
    fixed_class(1, &hf_rsvp_session, &ett_rsvp_session, session_ctypes),
    fixed_class(3, &hf_rsvp_hop, &ett_rsvp_hop, hop_ctypes),
    {4, &hf_rsvp_integrity, &ett_rsvp_integrity},
    fixed_class(5, &hf_rsvp_time, &ett_rsvp_time_values, time_values_ctypes),
    fixed_class(6, &hf_rsvp_error, &ett_rsvp_error, error_ctypes),
    fixed_class(7, &hf_rsvp_scope, &ett_rsvp_scope, scope_ctypes),
    fixed_class(8, &hf_rsvp_style, &ett_rsvp_style, style_ctypes),
    {9, &hf_rsvp_flowspec, &ett_rsvp_flowspec, nullptr, 0, show_flowspec},
    fixed_class(10, &hf_rsvp_filter, &ett_rsvp_filter_spec, sender_ctypes),
    fixed_class(11, &hf_rsvp_sender, &ett_rsvp_sender_template, sender_ctypes),
    {12, &hf_rsvp_tspec, &ett_rsvp_sender_tspec, nullptr, 0, show_tspec},
    {13, &hf_rsvp_adspec, &ett_rsvp_adspec, nullptr, 0, show_adspec},
    {14, &hf_rsvp_policy, &ett_rsvp_policy},
    fixed_class(15, &hf_rsvp_confirm, &ett_rsvp_confirm, confirm_ctypes),
    {16, &hf_rsvp_label, &ett_rsvp_label, nullptr, 0, show_label},
    {19, &hf_rsvp_label_request, &ett_rsvp_label_request, nullptr, 0, show_label_request},
    {20, &hf_rsvp_explicit_route, &ett_rsvp_explicit_route, nullptr, 0, show_explicit_route},
    {21, &hf_rsvp_record_route, &ett_rsvp_record_route, nullptr, 0, show_record_route},
    {207, &hf_rsvp_session_attribute, &ett_rsvp_session_attribute, nullptr, 0, show_session_attribute},
};

const rsvp_class *rsvp_find_class(uint32_t number)
{
    for (const rsvp_class &c : rsvp_classes)
        if (c.number == number)
            return &c;
    return nullptr;
}

// The field of a class's item: its own, or rsvp.obj_unknown for every other class (0 included).
int rsvp_class_field_index(uint32_t number)
{
    const rsvp_class *c = rsvp_find_class(number);
    return c ? *c->field : hf_rsvp_obj_unknown;
}

void dissect_object(const rsvp_object &o, proto_node *rsvp_tree)
{
    proto_tree_add_hidden_item(rsvp_tree, hf_rsvp_object, o.offset, o.length, o.class_number);
    proto_node *item = proto_tree_add_item(
        rsvp_tree, rsvp_class_field_index(o.class_number), o.offset, o.length, o.class_number);
    if (o.class_number == 0)
        return;
    const rsvp_class *c = rsvp_find_class(o.class_number);
    proto_node *tree = proto_item_make_subtree(item, c ? *c->subtree : ett_rsvp_unknown_class);
    add_object_header(o, tree);
    if (c && c->ctypes)
        show_fixed_layout(o, tree, c->ctypes, c->ctype_count);
    else if (c && c->body)
        c->body(o, tree);
    else
        packet_add_data_item(tree, o.body_offset(), o.body_length());
}

void dissect_rsvp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    // The columns name the message even when its header is cut short.
    frame_reader header(pd, offset, RSVP_HEADER_LENGTH);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "RSVP");
    if (std::optional<uint8_t> type = header.peek_u8(1))
        packet_column_set_text(fd, COLFMT_INFO, packet_value_name_or(*type, message_type_names, "Unknown (%u)"));
    if (!packet_need_bytes(pd, offset, RSVP_HEADER_LENGTH, fd, tree) || !tree)
        return;
    // The check above holds the whole common header: its reads cannot fail.
    uint8_t version_flags = *header.u8();
    uint8_t type = *header.u8();
    uint16_t message_length = *header.peek_be16(4);

    proto_node *rsvp_item = proto_tree_add_item(tree, proto_rsvp, offset, message_length);
    proto_node *rsvp_tree = proto_item_make_subtree(rsvp_item, ett_rsvp);
    proto_node *header_item = proto_tree_add_text(rsvp_tree, offset, RSVP_HEADER_LENGTH, "RSVP Header");
    proto_node *header_tree = proto_item_make_subtree(header_item, ett_rsvp_hdr);
    proto_tree_add_text(header_tree, offset, 1, "RSVP Version: %u", version_flags >> 4);
    proto_tree_add_text(header_tree, offset, 1, "Flags: %02X", version_flags & 0x0F);
    proto_tree_add_item(header_tree, hf_rsvp_msg, offset + 1, 1, type);
    if (type >= RSVP_FIRST_UNKNOWN_TYPE) {
        proto_tree_add_text(header_tree, offset + 1, 1, "Message Type: %u - Unknown", type);
        return;
    }
    if (type >= 1 && type <= 7)
        proto_tree_add_hidden_item(header_tree, *message_fields[type - 1], offset + 1, 1, 1);
    proto_tree_add_text(header_tree, offset + 2, 2, "Message Checksum");
    proto_tree_add_text(header_tree, offset + 4, 1, "Sending TTL: %u", *header.peek_u8(2));
    proto_tree_add_text(header_tree, offset + 6, 2, "Message length: %u", message_length);

    // The objects, while the lengths walked so far leave room in the message.
    const int message_end = offset + message_length;
    int at = offset + RSVP_HEADER_LENGTH;
    uint32_t total = 0;
    while (total + RSVP_HEADER_LENGTH < message_length) {
        frame_reader object_header(pd, at, RSVP_OBJECT_HEADER_LENGTH);
        std::optional<uint16_t> length = object_header.peek_be16(0);
        if (!length || !frame_has_bytes(at, *length)) {
            proto_tree_add_text(rsvp_tree, at, 1, "Further data not captured");
            return;
        }
        // An object shorter than its own header cannot move the walk on: the rest is not read.
        if (*length < RSVP_OBJECT_HEADER_LENGTH) {
            int left = frame_bytes_left(at);
            packet_add_data_item(rsvp_tree, at, message_end - at < left ? message_end - at : left);
            return;
        }
        rsvp_object o = {pd, at, *length, *object_header.peek_u8(2), *object_header.peek_u8(3)};
        dissect_object(o, rsvp_tree);
        at += *length;
        total += *length;
    }
}

}  // namespace

void register_rsvp()
{
    static field_reg fields[] = {
        {&hf_rsvp_msg, {"Message Type", "rsvp.msg", FT_UINT8, DISPLAY_NONE, message_type_names}},
        {&hf_rsvp_path, {"Path Message", "rsvp.path", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_resv, {"Resv Message", "rsvp.resv", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_perr, {"Path Error Message", "rsvp.perr", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_rerr, {"Resv Error Message", "rsvp.rerr", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_ptear, {"Path Tear Message", "rsvp.ptear", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_rtear, {"Resv Tear Message", "rsvp.rtear", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_resvconf, {"Resv Confirm Message", "rsvp.resvconf", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_object, {"", "rsvp.object", FT_UINT8, DISPLAY_NONE, class_names}},
        {&hf_rsvp_session, {"SESSION", "rsvp.session", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_hop, {"HOP", "rsvp.hop", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_integrity, {"INTEGRITY", "rsvp.integrity", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_time, {"TIME VALUES", "rsvp.time", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_error, {"ERROR", "rsvp.error", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_scope, {"SCOPE", "rsvp.scope", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_style, {"STYLE", "rsvp.style", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_flowspec, {"FLOWSPEC", "rsvp.flowspec", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_filter, {"FILTERSPEC", "rsvp.filter", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_sender, {"SENDER TEMPLATE", "rsvp.sender", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_tspec, {"SENDER TSPEC", "rsvp.tspec", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_adspec, {"ADSPEC", "rsvp.adspec", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_policy, {"POLICY", "rsvp.policy", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_confirm, {"CONFIRM", "rsvp.confirm", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_label, {"LABEL", "rsvp.label", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_label_request, {"LABEL REQUEST", "rsvp.label_request", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_session_attribute, {"SESSION ATTRIBUTE", "rsvp.session_attribute", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_explicit_route, {"EXPLICIT ROUTE", "rsvp.explicit_route", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_record_route, {"RECORD ROUTE", "rsvp.record_route", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_obj_unknown, {"Unknown object", "rsvp.obj_unknown", FT_UINT8, DISPLAY_NONE}},
        {&hf_rsvp_session_ip, {"Destination address", "rsvp.session.ip", FT_IPv4, DISPLAY_NONE}},
        {&hf_rsvp_session_port, {"Port number", "rsvp.session.port", FT_UINT16, DISPLAY_NONE}},
        {&hf_rsvp_session_proto, {"Protocol", "rsvp.session.proto", FT_UINT8, DISPLAY_NONE, ip_protocol_names}},
        {&hf_rsvp_session_tunnel_id, {"Tunnel ID", "rsvp.session.tunnel_id", FT_UINT16, DISPLAY_NONE}},
        {&hf_rsvp_session_ext_tunnel_id, {"Extended tunnel ID", "rsvp.session.ext_tunnel_id", FT_UINT32, DISPLAY_NONE}},
        {&hf_rsvp_sender_ip, {"Sender IPv4 address", "rsvp.sender.ip", FT_IPv4, DISPLAY_NONE}},
        {&hf_rsvp_sender_port, {"Sender port number", "rsvp.sender.port", FT_UINT16, DISPLAY_NONE}},
        {&hf_rsvp_sender_lsp_id, {"Sender LSP ID", "rsvp.sender.lsp_id", FT_UINT16, DISPLAY_NONE}},
    };
    static int *subtrees[] = {
        &ett_rsvp,
        &ett_rsvp_hdr,
        &ett_rsvp_session,
        &ett_rsvp_hop,
        &ett_rsvp_time_values,
        &ett_rsvp_error,
        &ett_rsvp_scope,
        &ett_rsvp_style,
        &ett_rsvp_confirm,
        &ett_rsvp_sender_template,
        &ett_rsvp_filter_spec,
        &ett_rsvp_sender_tspec,
        &ett_rsvp_flowspec,
        &ett_rsvp_adspec,
        &ett_rsvp_adspec_service,
        &ett_rsvp_integrity,
        &ett_rsvp_policy,
        &ett_rsvp_label,
        &ett_rsvp_label_request,
        &ett_rsvp_session_attribute,
        &ett_rsvp_session_attribute_flags,
        &ett_rsvp_explicit_route,
        &ett_rsvp_explicit_route_subobj,
        &ett_rsvp_record_route,
        &ett_rsvp_record_route_subobj,
        &ett_rsvp_unknown_class,
    };
    proto_rsvp = proto_declare_protocol("Resource ReserVation Protocol (RSVP)", "rsvp");
    proto_declare_fields(proto_rsvp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_rsvp()
{
    dispatch_table_add("ip.proto", IP_PROTO_RSVP, dissect_rsvp);
}
