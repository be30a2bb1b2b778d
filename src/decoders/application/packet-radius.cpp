// RADIUS: the message header and one line per attribute, its value shown by the attribute's kind.
#include <cctype>
#include <cstdio>
#include <string>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int RADIUS_HEADER_LENGTH = 20;
constexpr int RADIUS_AUTHENTICATOR_OFFSET = 4;
constexpr int RADIUS_AUTHENTICATOR_LENGTH = 16;

int proto_radius = -1;
int hf_radius_code = -1;
int hf_radius_id = -1;
int hf_radius_length = -1;
int ett_radius = 0;
int ett_radius_avp = 0;

const value_name radius_code_names[] = {
    {1, "Access Request"},
    {2, "Access Accept"},
    {3, "Access Reject"},
    {4, "Accounting Request"},
    {5, "Accounting Response"},
    {11, "Accounting challenge"},
    {12, "StatusServer"},
    {13, "StatusClient"},
    {255, "Reserved"},
    {0, nullptr},
};

// How an attribute's value is shown.
enum {
    KIND_UNKNOWN = 0,
    KIND_STRING = 1,
    KIND_BINARY_STRING = 2,
    KIND_INTEGER = 3,
    KIND_ADDRESS = 4,
    KIND_SERVICE_TYPE = 5,
    KIND_FRAMED_PROTOCOL = 6,
    KIND_FRAMED_ROUTING = 7,
    KIND_FRAMED_COMPRESSION = 8,
    KIND_LOGIN_SERVICE = 9,
    KIND_UNASSIGNED = 10,
    KIND_IPX_NETWORK = 11,
    KIND_TERMINATING_ACTION = 12,
    KIND_ACCT_STATUS_TYPE = 13,
    KIND_ACCT_AUTHENTIC = 14,
    KIND_TERMINATE_CAUSE = 15,
    KIND_NAS_PORT_TYPE = 16,
    KIND_TUNNEL_TYPE = 17,
    KIND_TUNNEL_MEDIUM_TYPE = 18,
    KIND_TAGGED_STRING = 19,
    KIND_VENDOR_SPECIFIC = 20
};

struct attribute_row {
    uint32_t type;
    const char *name;
    int kind;
};

const attribute_row attribute_rows[] = {
    {1, "User Name", KIND_STRING},
    {2, "User Password", KIND_BINARY_STRING},
    {3, "Chap Password", KIND_BINARY_STRING},
    {4, "NAS IP Address", KIND_ADDRESS},
    {5, "NAS Port", KIND_INTEGER},
    {6, "Service Type", KIND_SERVICE_TYPE},
    {7, "Framed Protocol", KIND_FRAMED_PROTOCOL},
    {8, "Framed IP Address", KIND_ADDRESS},
    {9, "Framed IP Netmask", KIND_ADDRESS},
    {10, "Framed Routing", KIND_FRAMED_ROUTING},
    {11, "Filter Id", KIND_STRING},
    {12, "Framed MTU", KIND_INTEGER},
    {13, "Framed Compression", KIND_FRAMED_COMPRESSION},
    {14, "Login IP Host", KIND_ADDRESS},
    {15, "Login Service", KIND_LOGIN_SERVICE},
    {16, "Login TCP Port", KIND_INTEGER},
    {17, "Unassigned", KIND_UNASSIGNED},
    {18, "Reply Message", KIND_STRING},
    {19, "Callback Number", KIND_BINARY_STRING},
    {20, "Callback Id", KIND_BINARY_STRING},
    {21, "Unassigned", KIND_UNASSIGNED},
    {22, "Framed Route", KIND_STRING},
    {23, "Framed IPX network", KIND_IPX_NETWORK},
    {24, "State", KIND_BINARY_STRING},
    {25, "Class", KIND_BINARY_STRING},
    {26, "Vendor Specific", KIND_VENDOR_SPECIFIC},
    {27, "Session Timeout", KIND_INTEGER},
    {28, "Idle Timeout", KIND_INTEGER},
    {29, "Terminating Action", KIND_TERMINATING_ACTION},
    {30, "Called Station Id", KIND_BINARY_STRING},
    {31, "Calling Station Id", KIND_BINARY_STRING},
    {32, "NAS identifier", KIND_BINARY_STRING},
    {33, "Proxy State", KIND_BINARY_STRING},
    {34, "Login LAT Service", KIND_BINARY_STRING},
    {35, "Login LAT Node", KIND_BINARY_STRING},
    {36, "Login LAT Group", KIND_BINARY_STRING},
    {37, "Framed Appletalk Link", KIND_INTEGER},
    {38, "Framed Appletalk Network", KIND_INTEGER},
    {39, "Framed Appletalk Zone", KIND_BINARY_STRING},
    {40, "Acct Status Type", KIND_ACCT_STATUS_TYPE},
    {41, "Acct Delay Time", KIND_INTEGER},
    {42, "Acct Input Octets", KIND_INTEGER},
    {43, "Acct Output Octets", KIND_INTEGER},
    {44, "Acct Session Id", KIND_STRING},
    {45, "Acct Authentic", KIND_ACCT_AUTHENTIC},
    {46, "Acct Session Time", KIND_INTEGER},
    {47, "Acct Input Packets", KIND_INTEGER},
    {48, "Acct Output Packets", KIND_INTEGER},
    {49, "Acct Terminate Cause", KIND_TERMINATE_CAUSE},
    {50, "Acct Multi Session Id", KIND_STRING},
    {51, "Acct Link Count", KIND_INTEGER},
    {60, "Chap Challenge", KIND_BINARY_STRING},
    {61, "NAS Port Type", KIND_NAS_PORT_TYPE},
    {62, "Port Limit", KIND_INTEGER},
    {63, "Login LAT Port", KIND_BINARY_STRING},
    {64, "Tunnel Type", KIND_TUNNEL_TYPE},
    {65, "Tunnel Medium Type", KIND_TUNNEL_MEDIUM_TYPE},
    {66, "Tunnel Client Endpoint", KIND_TAGGED_STRING},
    {67, "Tunnel Server Endpoint", KIND_TAGGED_STRING},
    {69, "Tunnel Password", KIND_TAGGED_STRING},
    {82, "Tunnel Assignment ID", KIND_TAGGED_STRING},
};

const value_name service_type_names[] = {
    {1, "Login"},
    {2, "Framed"},
    {3, "Callback Login"},
    {4, "Callback Framed"},
    {5, "Outbound"},
    {6, "Administrative"},
    {7, "NAS Prompt"},
    {8, "Authenticate Only"},
    {9, "Callback NAS Prompt"},
    {10, "Call Check"},
    {0, nullptr},
};

const value_name framed_protocol_names[] = {
    {1, "PPP"},
    {2, "SLIP"},
    {3, "Appletalk Remote Access Protocol (ARAP)"},
    {4, "Gandalf proprietary Singlelink/Multilink Protocol"},
    {5, "Xylogics proprietary IPX/SLIP"},
    {6, "X.75 Synchronous"},
    {0, nullptr},
};

const value_name framed_routing_names[] = {
    {1, "Send Routing Packets"},
    {2, "Listen for routing packets"},
    {3, "Send and Listen"},
    {0, "None"},
    {0, nullptr},
};

const value_name framed_compression_names[] = {
    {1, "VJ TCP/IP Header Compression"},
    {2, "IPX Header Compression"},
    {3, "Stac-LZS compression"},
    {0, "None"},
    {0, nullptr},
};

const value_name login_service_names[] = {
    {1, "Rlogin"},
    {2, "TCP Clear"},
    {3, "Portmaster"},
    {4, "LAT"},
    {5, "X.25-PAD"},
    {6, "X.25T3POS"},
    {8, "TCP Clear Quit"},
    {0, "Telnet"},
    {0, nullptr},
};

const value_name terminating_action_names[] = {
    {1, "RADIUS-Request"},
    {0, "Default"},
    {0, nullptr},
};

const value_name acct_status_type_names[] = {
    {1, "Start"},
    {2, "Stop"},
    {7, "Accounting-On"},
    {8, "Accounting-Off"},
    {0, nullptr},
};

const value_name acct_authentic_names[] = {
    {1, "Radius"},
    {2, "Local"},
    {7, "Remote"},
    {0, nullptr},
};

const value_name terminate_cause_names[] = {
    {1, "User Request"},    {2, "Lost Carrier"},    {3, "Lost Service"},
    {4, "Idle Timeout"},    {5, "Session Timeout"}, {6, "Admin Reset"},
    {7, "Admin Reboot"},    {8, "Port Error"},      {9, "NAS Error"},
    {10, "NAS Request"},    {11, "NAS Reboot"},     {12, "Port Unneeded"},
    {13, "Port Preempted"}, {14, "Port Suspended"}, {15, "Service Unavailable"},
    {16, "Callback"},       {17, "User Error"},     {18, "Host Request"},
    {0, nullptr},
};

const value_name nas_port_type_names[] = {
    {0, "Async"},
    {1, "Sync"},
    {2, "ISDN Sync"},
    {3, "ISDN Async V.120"},
    {4, "ISDN Async V.110"},
    {5, "Virtual"},
    {6, "PIAFS"},
    {7, "HDLC Clear Channel"},
    {8, "X.25"},
    {9, "X.75"},
    {10, "G.3 Fax"},
    {11, "SDSL"},
    {12, "ADSL-CAP"},
    {13, "ADSL-DMT"},
    {14, "IDSL - ISDN"},
    {0, nullptr},
};

const value_name tunnel_type_names[] = {
    {1, "PPTP"},
    {2, "L2F"},
    {3, "L2TP"},
    {4, "ATMP"},
    {5, "VTP"},
    {6, "AH"},
    {7, "IP-IP-Encap"},
    {8, "MIN-IP-IP"},
    {9, "ESP"},
    {10, "GRE"},
    {11, "DVS"},
    {12, "IP-IP"},
    {0, nullptr},
};

const value_name tunnel_medium_type_names[] = {
    {1, "IPv4"},
    {2, "IPv6"},
    {3, "NSAP"},
    {4, "HDLC"},
    {5, "BBN"},
    {6, "IEEE-802"},
    {7, "E-163"},
    {8, "E-164"},
    {9, "F-69"},
    {10, "X-121"},
    {11, "IPX"},
    {12, "Appletalk"},
    {13, "Decnet4"},
    {14, "Vines"},
    {15, "E-164-NSAP"},
    {0, nullptr},
};

const value_name vendor_names[] = {
    {5, "ACC"},
    {9, "Cisco"},
    {123, "Ascend"},
    {166, "Shiva"},
    {307, "Livingston"},
    {429, "3Com"},
    {1584, "Bay Networks"},
    {0, nullptr},
};

// The enumeration of a kind whose value is a name, or null.
const value_name *kind_names(int kind)
{
    switch (kind) {
    case KIND_SERVICE_TYPE:
        return service_type_names;
    case KIND_FRAMED_PROTOCOL:
        return framed_protocol_names;
    case KIND_FRAMED_ROUTING:
        return framed_routing_names;
    case KIND_FRAMED_COMPRESSION:
        return framed_compression_names;
    case KIND_LOGIN_SERVICE:
        return login_service_names;
    case KIND_TERMINATING_ACTION:
        return terminating_action_names;
    case KIND_ACCT_STATUS_TYPE:
        return acct_status_type_names;
    case KIND_ACCT_AUTHENTIC:
        return acct_authentic_names;
    case KIND_TERMINATE_CAUSE:
        return terminate_cause_names;
    case KIND_NAS_PORT_TYPE:
        return nas_port_type_names;
    case KIND_TUNNEL_TYPE:
        return tunnel_type_names;
    case KIND_TUNNEL_MEDIUM_TYPE:
        return tunnel_medium_type_names;
    default:
        return nullptr;
    }
}

const attribute_row *find_attribute(uint32_t type)
{
    for (const attribute_row &row : attribute_rows)
        if (row.type == type)
            return &row;
    return nullptr;
}

// The value between double quotes: letters, digits, punctuation and spaces as they are, every other
// byte as a backslash and three decimal digits.
std::string quoted(const uint8_t *bytes, int length)
{
    std::string out = "\"";
    for (int i = 0; i < length; i++) {
        unsigned char c = bytes[i];
        if (c < 0x80 && (std::isalnum(c) || std::ispunct(c) || c == ' ')) {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03u", c);
            out += escape;
        }
    }
    return out + "\"";
}

std::string enumerated(uint32_t value, const value_name *names)
{
    if (const char *name = packet_value_name(value, names))
        return name;
    char text[32];
    std::snprintf(text, sizeof text, "Undefined(%d)", static_cast<int>(value));
    return text;
}

// The bytes a kind's value needs at least; an attribute holding fewer shows them quoted.
int kind_value_size(int kind)
{
    switch (kind) {
    case KIND_STRING:
    case KIND_BINARY_STRING:
        return 0;
    case KIND_TAGGED_STRING:
        return 1;
    default:
        return 4;
    }
}

// The text of a value of the kind, from the reader over the value's bytes.
std::string value_text(int kind, frame_reader value)
{
    if (kind == KIND_UNKNOWN || kind == KIND_UNASSIGNED || kind > KIND_VENDOR_SPECIFIC)
        return "Unknown Value Type";
    int length = value.left();
    if (length < kind_value_size(kind) || kind == KIND_STRING || kind == KIND_BINARY_STRING)
        return "Value:" + quoted(value.bytes(length), length);
    char text[64];
    switch (kind) {
    case KIND_INTEGER:
        std::snprintf(text, sizeof text, "Value:%u", static_cast<unsigned>(*value.be32()));
        return text;
    case KIND_ADDRESS:
    case KIND_IPX_NETWORK: {
        const uint8_t *b = value.bytes(4);
        std::snprintf(text,
                      sizeof text,
                      kind == KIND_ADDRESS ? "Value:%u.%u.%u.%u" : "Value:%u:%u:%u:%u",
                      b[0],
                      b[1],
                      b[2],
                      b[3]);
        return text;
    }
    case KIND_TUNNEL_TYPE:
    case KIND_TUNNEL_MEDIUM_TYPE: {
        uint8_t tag = *value.peek_u8();
        if (tag == 0)
            return "Value:" + enumerated(*value.be32(), kind_names(kind));
        value.skip(1);
        std::snprintf(text, sizeof text, "Tag:%d, Value:", tag);
        return text + enumerated(*value.be24(), kind_names(kind));
    }
    case KIND_TAGGED_STRING: {
        uint8_t tag = *value.peek_u8();
        if (tag >= 32)
            return "Value:" + quoted(value.bytes(length), length);
        value.skip(1);
        std::snprintf(text, sizeof text, "Tag:%d, Value:", tag);
        return text + quoted(value.bytes(length - 1), length - 1);
    }
    case KIND_VENDOR_SPECIFIC: {
        uint32_t vendor = *value.be32();
        return std::string("Vendor:") + packet_value_name_or(vendor, vendor_names, "Unknown") +
               ", Value:" + quoted(value.bytes(length - 4), length - 4);
    }
    default:
        return "Value:" + enumerated(*value.be32(), kind_names(kind));
    }
}

// The attributes of the list r: each a line, until one does not fit in the captured bytes or the
// list (the rest is then raw data) or is shorter than its type and length bytes (shown, and the
// list ends there).
void add_attributes(frame_reader &r, proto_node *tree)
{
    while (r.element_left() > 0) {
        int at = r.offset();
        std::optional<uint8_t> type = r.peek_u8(0);
        std::optional<uint8_t> length = r.peek_u8(1);
        int span = length && *length > 2 ? *length : 2;
        if (!type || !length || !r.has(span)) {
            packet_rest_as_data(r, tree);
            return;
        }
        const attribute_row *row = find_attribute(*type);
        frame_reader attribute = r.sub(span);
        attribute.skip(2);
        std::string text = value_text(row ? row->kind : KIND_UNKNOWN, attribute);
        proto_tree_add_text(
            tree, at, *length, "t:%s(%d) l:%d, %s", row ? row->name : "Unknown Type", *type, *length, text.c_str());
        if (*length < 2)
            return;
    }
}

void dissect_radius(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, 4, fd, tree))
        return;
    frame_reader r(pd, offset);
    uint8_t code = *r.u8();
    uint8_t id = *r.u8();
    uint16_t length = *r.be16();
    const char *code_name = packet_value_name_or(code, radius_code_names, "Unknown Packet");
    packet_column_set_text(fd, COLFMT_PROTOCOL, "RADIUS");
    packet_column_set_format(fd, COLFMT_INFO, "%s(%d) (id=%d, l=%d)", code_name, code, id, length);
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_radius, offset, length);
    proto_node *radius_tree = proto_item_make_subtree(item, ett_radius);
    proto_tree_add_uint_labelled(
        radius_tree, hf_radius_code, offset, 1, code, "Packet code:0x%01x (%s)", code, code_name);
    proto_tree_add_uint_labelled(
        radius_tree, hf_radius_id, offset + 1, 1, id, "Packet identifier: 0x%01x (%d)", id, id);
    proto_tree_add_uint_labelled(
        radius_tree, hf_radius_length, offset + 2, 2, length, "Packet length: 0x%02x(%d)", length, length);
    if (!r.has(RADIUS_AUTHENTICATOR_LENGTH)) {
        packet_rest_as_data(r, radius_tree);
        return;
    }
    proto_tree_add_text(
        radius_tree, offset + RADIUS_AUTHENTICATOR_OFFSET, RADIUS_AUTHENTICATOR_LENGTH, "Authenticator");
    r.skip(RADIUS_AUTHENTICATOR_LENGTH);
    // A length below the header's own holds no attributes.
    int list_length = length > RADIUS_HEADER_LENGTH ? length - RADIUS_HEADER_LENGTH : 0;
    proto_node *list_item = proto_tree_add_text(radius_tree, r.offset(), list_length, "Attribute value pairs");
    proto_node *list_tree = proto_item_make_subtree(list_item, ett_radius_avp);
    if (length == RADIUS_HEADER_LENGTH) {
        proto_tree_add_text(list_tree, r.offset(), 0, "No Attribute Value Pairs Found");
        return;
    }
    frame_reader attributes = r.sub(list_length);
    add_attributes(attributes, list_tree);
}

}  // namespace

void register_radius()
{
    static field_reg fields[] = {
        {&hf_radius_code, {"Code", "radius.code", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_radius_id, {"Identifier", "radius.id", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_radius_length, {"Length", "radius.length", FT_UINT16, DISPLAY_DECIMAL}},
    };
    static int *subtrees[] = {&ett_radius, &ett_radius_avp};
    proto_radius = proto_declare_protocol("Radius Protocol", "radius");
    proto_declare_fields(proto_radius, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_radius()
{
    for (uint32_t port : {1645u, 1812u, 1646u, 1813u})
        dispatch_table_add("udp.port", port, dissect_radius);
}
