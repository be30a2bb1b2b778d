// SNMP versions 1 and 2 over UDP and Ethernet, and the message decoder ILMI shares.
#include <glib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "column.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "frame-bytes.h"

namespace {

constexpr uint16_t ETHERTYPE_SNMP = 0x814C;
// Object-identifier and dotted-octet texts stop short of this many characters.
constexpr size_t SNMP_TEXT_LENGTH = 1024;

int proto_snmp = -1;
int ett_snmp = 0;

enum {
    PDU_TRAP_V1 = 4,
    PDU_GETBULK = 5,
    PDU_LAST = 8
};

const value_name snmp_versions[] = {
    {0, "1"},
    {1, "2C"},
    {2, "2U"},
    {3, "3"},
    {0, nullptr},
};

const value_name snmp_pdu_types[] = {
    {0, "GET"},
    {1, "GET-NEXT"},
    {2, "RESPONSE"},
    {3, "SET"},
    {4, "TRAP-V1"},
    {5, "GETBULK"},
    {6, "INFORM"},
    {7, "TRAP-V2"},
    {8, "REPORT"},
    {0, nullptr},
};

const value_name snmp_error_statuses[] = {
    {0, "NO ERROR"},
    {1, "TOOBIG"},
    {2, "NO SUCH NAME"},
    {3, "BAD VALUE"},
    {4, "READ ONLY"},
    {5, "GENERIC ERROR"},
    {6, "NO ACCESS"},
    {7, "WRONG TYPE"},
    {8, "WRONG LENGTH"},
    {9, "WRONG ENCODING"},
    {10, "WRONG VALUE"},
    {11, "NO CREATION"},
    {12, "INCONSISTENT VALUE"},
    {13, "RESOURCE UNAVAILABLE"},
    {14, "COMMIT FAILED"},
    {15, "UNDO FAILED"},
    {16, "AUTHORIZATION ERROR"},
    {17, "NOT WRITABLE"},
    {18, "INCONSISTENT NAME"},
    {0, nullptr},
};

const value_name snmp_trap_types[] = {
    {0, "COLD START"},
    {1, "WARM START"},
    {2, "LINK DOWN"},
    {3, "LINK UP"},
    {4, "AUTHENTICATION FAILED"},
    {5, "EGP NEIGHBORLOSS"},
    {6, "ENTERPRISE SPECIFIC"},
    {0, nullptr},
};

// How a value is shown, by the kind of its type.
enum {
    KIND_NULL = 0,
    KIND_INTEGER = 1,
    KIND_OCTET_STRING = 2,
    KIND_OBJECTID = 3,
    KIND_IPADDR = 4,
    KIND_COUNTER = 5,
    KIND_GAUGE = 6,
    KIND_TIMETICKS = 7,
    KIND_OPAQUE = 8,
    KIND_BITSTR = 9,
    KIND_COUNTER64 = 11,
    KIND_NOSUCHOBJECT = 12,
    KIND_NOSUCHINSTANCE = 13,
    KIND_ENDOFMIBVIEW = 14
};

struct snmp_value_type {
    int ber_class;
    uint32_t tag;
    int kind;
    const char *name;
};

const snmp_value_type snmp_value_types[] = {
    {BER_CLASS_UNIVERSAL, 5, KIND_NULL, "NULL"},
    {BER_CLASS_UNIVERSAL, 2, KIND_INTEGER, "INTEGER"},
    {BER_CLASS_UNIVERSAL, 4, KIND_OCTET_STRING, "OCTET STRING"},
    {BER_CLASS_UNIVERSAL, 6, KIND_OBJECTID, "OBJECTID"},
    {BER_CLASS_APPLICATION, 0, KIND_IPADDR, "IPADDR"},
    {BER_CLASS_APPLICATION, 1, KIND_COUNTER, "COUNTER"},
    {BER_CLASS_APPLICATION, 2, KIND_GAUGE, "GAUGE"},
    {BER_CLASS_APPLICATION, 3, KIND_TIMETICKS, "TIMETICKS"},
    {BER_CLASS_APPLICATION, 4, KIND_OPAQUE, "OPAQUE"},
    {BER_CLASS_UNIVERSAL, 3, KIND_BITSTR, "BITSTR"},
    {BER_CLASS_APPLICATION, 6, KIND_COUNTER64, "COUNTER64"},
    {BER_CLASS_CONTEXT, 0, KIND_NOSUCHOBJECT, "NOSUCHOBJECT"},
    {BER_CLASS_CONTEXT, 1, KIND_NOSUCHINSTANCE, "NOSUCHINSTANCE"},
    {BER_CLASS_CONTEXT, 2, KIND_ENDOFMIBVIEW, "ENDOFMIBVIEW"},
    {0, 0, -1, nullptr},
};

// The row of a value's class and tag, or the unsupported type's.
snmp_value_type snmp_lookup_value_type(int ber_class, uint32_t tag)
{
    for (const snmp_value_type *row = snmp_value_types; row->kind != -1; row++)
        if (row->ber_class == ber_class && row->tag == tag)
            return *row;
    return {ber_class, tag, KIND_OPAQUE, "unsupported type"};
}

// "1.3.6.1": the first sub-identifier, then each further one after a dot.
std::string snmp_oid_text(const std::vector<uint32_t> &oid)
{
    std::string text;
    char number[16];
    for (size_t i = 0; i < oid.size(); i++) {
        int n = std::snprintf(number, sizeof number, i == 0 ? "%u" : ".%u", oid[i]);
        if (text.size() + static_cast<size_t>(n) >= SNMP_TEXT_LENGTH)
            break;
        text.append(number, static_cast<size_t>(n));
    }
    return text;
}

// The octets themselves when all are printable or white space, else "001.002.003".
std::string snmp_octets_text(const std::vector<uint8_t> &octets)
{
    bool printable = true;
    for (uint8_t b : octets)
        if (!g_ascii_isprint(static_cast<char>(b)) && !g_ascii_isspace(static_cast<char>(b)))
            printable = false;
    if (printable)
        return std::string(octets.begin(), octets.end());
    std::string text;
    char number[8];
    for (size_t i = 0; i < octets.size(); i++) {
        int n = std::snprintf(number, sizeof number, i == 0 ? "%03u" : ".%03u", octets[i]);
        if (text.size() + static_cast<size_t>(n) >= SNMP_TEXT_LENGTH)
            break;
        text.append(number, static_cast<size_t>(n));
    }
    return text;
}

// One message being decoded: its bytes, the trees and the cursor.
struct snmp_message {
    const uint8_t *pd;
    frame_data *fd;
    proto_node *tree;       // the raw data of a failure goes here
    proto_node *snmp_tree;  // every item of the message goes here
    ber_cursor c;
};

// A field that could not be read ends the message: the Info column says which and why, and what
// is left from where the field began is raw data.
void snmp_report_error(snmp_message &m, int offset, const char *what, int code)
{
    packet_column_set_format(m.fd, COLFMT_INFO, "ERROR: Couldn't parse %s: %s", what, ber_error_text(code));
    dissect_data(m.pd, offset, m.fd, m.tree);
}

void snmp_report_text(snmp_message &m, int offset, const char *text)
{
    packet_column_set_text(m.fd, COLFMT_INFO, text);
    dissect_data(m.pd, offset, m.fd, m.tree);
}

// An unsigned INTEGER of the message from *at on, over *used octets; a failure is reported as what
// and gives FALSE.
int snmp_read_number(snmp_message &m, const char *what, uint32_t *value, int *at, int *used)
{
    *at = m.c.pos;
    int code = ber_read_unsigned(&m.c, value, used);
    if (code != BER_OK)
        snmp_report_error(m, *at, what, code);
    return code == BER_OK;
}

// One value of a binding, with its item over the whole element.
int snmp_dissect_value(proto_node *tree, ber_cursor *c, int offset, int *used)
{
    int ber_class, constructed, definite;
    uint32_t tag, length;
    int code = ber_read_header(c, &ber_class, &constructed, &tag, &definite, &length);
    if (code == BER_OK && !definite)
        code = BER_LENGTH_INDEFINITE;
    if (code != BER_OK) {
        *used = c->pos - offset;
        return code;
    }
    snmp_value_type type = snmp_lookup_value_type(ber_class, tag);
    // The item spans the whole element, so it is added once the contents are read.
    auto item_length = [&] { return *used = c->pos - offset; };
    switch (type.kind) {
    case KIND_NULL:
    case KIND_NOSUCHOBJECT:
    case KIND_NOSUCHINSTANCE:
    case KIND_ENDOFMIBVIEW: {
        // Nothing to read; contents that are there all the same are passed over.
        ber_skip(c, length);
        const char *what = type.kind == KIND_NOSUCHOBJECT     ? ": no such object"
                           : type.kind == KIND_NOSUCHINSTANCE ? ": no such instance"
                           : type.kind == KIND_ENDOFMIBVIEW   ? ": end of mib view"
                                                              : "";
        proto_tree_add_text(tree, offset, item_length(), "Value: %s%s", type.name, what);
        return BER_OK;
    }
    case KIND_INTEGER: {
        int32_t value;
        code = ber_read_integer_contents(c, length, &value);
        if (code == BER_OK)
            proto_tree_add_text(
                tree, offset, item_length(), "Value: %s: %d (%#x)", type.name, value, static_cast<uint32_t>(value));
        break;
    }
    case KIND_OBJECTID: {
        std::vector<uint32_t> oid;
        code = ber_read_oid_contents(c, length, &oid);
        if (code == BER_OK)
            proto_tree_add_text(tree, offset, item_length(), "Value: %s: %s", type.name, snmp_oid_text(oid).c_str());
        break;
    }
    case KIND_COUNTER:
    case KIND_GAUGE:
    case KIND_TIMETICKS: {
        uint32_t value;
        code = ber_read_unsigned_contents(c, length, &value);
        if (code == BER_OK)
            proto_tree_add_text(tree, offset, item_length(), "Value: %s: %u (%#x)", type.name, value, value);
        break;
    }
    default: {
        std::vector<uint8_t> octets;
        code = ber_read_octet_string_contents(c, length, &octets);
        if (code == BER_OK)
            proto_tree_add_text(
                tree, offset, item_length(), "Value: %s: %s", type.name, snmp_octets_text(octets).c_str());
        break;
    }
    }
    item_length();
    return code;
}

// The fields of a version 1 trap before its bindings; FALSE once a failure has been reported.
int snmp_dissect_trap(snmp_message &m)
{
    ber_cursor *c = &m.c;
    int offset = c->pos;
    int used;
    std::vector<uint32_t> enterprise;
    int code = ber_read_oid(c, &enterprise, &used);
    if (code != BER_OK) {
        snmp_report_error(m, offset, "enterprise OID", code);
        return FALSE;
    }
    proto_tree_add_text(m.snmp_tree, offset, used, "Enterprise: %s", snmp_oid_text(enterprise).c_str());

    offset = c->pos;
    int ber_class, constructed, definite;
    uint32_t tag, length;
    code = ber_read_header(c, &ber_class, &constructed, &tag, &definite, &length);
    if (code != BER_OK) {
        snmp_report_error(m, offset, "agent address", code);
        return FALSE;
    }
    bool address_type = !constructed && ((ber_class == BER_CLASS_APPLICATION && tag == 0) ||
                                         (ber_class == BER_CLASS_UNIVERSAL && tag == BER_TAG_OCTET_STRING));
    code = !address_type ? BER_WRONG_TYPE : !definite ? BER_LENGTH_INDEFINITE : length != 4 ? BER_WRONG_LENGTH : BER_OK;
    if (code != BER_OK) {
        snmp_report_error(m, offset, "agent_address", code);
        return FALSE;
    }
    std::vector<uint8_t> address;
    code = ber_read_octet_string_contents(c, length, &address);
    if (code != BER_OK) {
        snmp_report_error(m, offset, "agent address", code);
        return FALSE;
    }
    proto_tree_add_text(m.snmp_tree,
                        offset,
                        c->pos - offset,
                        "Agent address: %u.%u.%u.%u",
                        address[0],
                        address[1],
                        address[2],
                        address[3]);

    uint32_t value;
    if (!snmp_read_number(m, "generic trap type", &value, &offset, &used))
        return FALSE;
    proto_tree_add_text(
        m.snmp_tree, offset, used, "Trap type: %s", packet_value_name_or(value, snmp_trap_types, "Unknown (%u)"));
    if (!snmp_read_number(m, "specific trap type", &value, &offset, &used))
        return FALSE;
    proto_tree_add_text(m.snmp_tree, offset, used, "Specific trap type: %u (%#x)", value, value);

    offset = c->pos;
    code = ber_read_header(c, &ber_class, &constructed, &tag, &definite, &length);
    if (code == BER_OK) {
        bool time_type = !constructed && ((ber_class == BER_CLASS_APPLICATION && tag == 3) ||
                                          (ber_class == BER_CLASS_UNIVERSAL && tag == BER_TAG_INTEGER));
        code = !time_type ? BER_WRONG_TYPE : !definite ? BER_LENGTH_INDEFINITE : BER_OK;
    }
    if (code == BER_OK)
        code = ber_read_unsigned_contents(c, length, &value);
    if (code != BER_OK) {
        snmp_report_error(m, offset, "timestamp", code);
        return FALSE;
    }
    proto_tree_add_text(m.snmp_tree, offset, c->pos - offset, "Timestamp: %u", value);
    return TRUE;
}

// Request id, then error status and index (non-repeaters and max repetitions for GETBULK); FALSE
// once a failure has been reported.
int snmp_dissect_request_fields(snmp_message &m, uint32_t pdu_type)
{
    bool bulk = pdu_type == PDU_GETBULK;
    uint32_t value;
    int offset, used;
    if (!snmp_read_number(m, "request ID", &value, &offset, &used))
        return FALSE;
    proto_tree_add_text(m.snmp_tree, offset, used, "Request Id: %#x", value);
    if (!snmp_read_number(m, bulk ? "non-repeaters" : "error status", &value, &offset, &used))
        return FALSE;
    if (bulk)
        proto_tree_add_text(m.snmp_tree, offset, used, "Non-repeaters: %u", value);
    else
        proto_tree_add_text(m.snmp_tree,
                            offset,
                            used,
                            "Error Status: %s",
                            packet_value_name_or(value, snmp_error_statuses, "Unknown (%d)"));
    if (!snmp_read_number(m, bulk ? "max repetitions" : "error index", &value, &offset, &used))
        return FALSE;
    proto_tree_add_text(m.snmp_tree, offset, used, bulk ? "Max repetitions: %u" : "Error Index: %u", value);
    return TRUE;
}

// The variable-binding list: numbered bindings until the octets used reach the list's length.
void snmp_dissect_bindings(snmp_message &m)
{
    ber_cursor *c = &m.c;
    int offset = c->pos;
    uint32_t list_length;
    int used;
    int code = ber_read_sequence(c, &list_length, &used);
    if (code != BER_OK) {
        snmp_report_error(m, offset, "variable bindings header", code);
        return;
    }
    int64_t list_end = static_cast<int64_t>(c->pos) + list_length;
    for (int number = 1; c->pos < list_end; number++) {
        offset = c->pos;
        uint32_t binding_length;
        code = ber_read_sequence(c, &binding_length, &used);
        if (code != BER_OK) {
            snmp_report_error(m, offset, "variable binding header", code);
            return;
        }
        int oid_offset = c->pos;
        std::vector<uint32_t> oid;
        code = ber_read_oid(c, &oid, &used);
        if (code != BER_OK) {
            snmp_report_error(m, oid_offset, "variable binding OID", code);
            return;
        }
        proto_tree_add_text(
            m.snmp_tree, offset, c->pos - offset, "Object identifier %d: %s", number, snmp_oid_text(oid).c_str());
        int value_offset = c->pos;
        code = snmp_dissect_value(m.snmp_tree, c, value_offset, &used);
        if (code != BER_OK) {
            snmp_report_error(m, value_offset, "variable", code);
            return;
        }
    }
}

}  // namespace

void snmp_dissect_message(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, const char *protocol_text,
                          int proto_id, int subtree_id)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, protocol_text);
    int message_length = frame_bytes_left(offset);
    snmp_message m{pd, fd, tree, nullptr, {}};
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_id, offset, message_length);
        m.snmp_tree = proto_item_make_subtree(item, subtree_id);
    }
    ber_cursor *c = &m.c;
    ber_cursor_init(c, pd, offset, message_length);

    uint32_t length;
    int used;
    int code = ber_read_sequence(c, &length, &used);
    if (code != BER_OK) {
        snmp_report_error(m, offset, "message header", code);
        return;
    }

    uint32_t version;
    if (!snmp_read_number(m, "version number", &version, &offset, &used))
        return;
    proto_tree_add_text(
        m.snmp_tree, offset, used, "Version: %s", packet_value_name_or(version, snmp_versions, "Unknown version %#x"));
    // From version 3 on, the header and the security parameters stand where the community did.
    if (version >= 3) {
        snmp_report_text(m, c->pos, "PDU for unknown version of SNMP");
        return;
    }

    offset = c->pos;
    std::vector<uint8_t> community;
    code = ber_read_octet_string(c, &community, &used);
    if (code != BER_OK) {
        snmp_report_error(m, offset, "community", code);
        return;
    }
    std::string community_text(community.begin(), community.end());
    proto_tree_add_text(m.snmp_tree, offset, used, "Community: %s", community_text.c_str());

    offset = c->pos;
    int ber_class, constructed, definite;
    uint32_t pdu_type;
    code = ber_read_header(c, &ber_class, &constructed, &pdu_type, &definite, &length);
    if (code == BER_OK && (ber_class != BER_CLASS_CONTEXT || !constructed))
        code = BER_WRONG_TYPE;
    if (code != BER_OK) {
        snmp_report_error(m, offset, "PDU type", code);
        return;
    }
    const char *type_text = packet_value_name_or(pdu_type, snmp_pdu_types, "Unknown PDU type %#x");
    packet_column_set_text(fd, COLFMT_INFO, type_text);
    proto_tree_add_text(m.snmp_tree, offset, c->pos - offset, "PDU type: %s", type_text);

    if (pdu_type == PDU_TRAP_V1) {
        if (!snmp_dissect_trap(m))
            return;
    } else if (pdu_type <= PDU_LAST) {
        if (!snmp_dissect_request_fields(m, pdu_type))
            return;
    }
    snmp_dissect_bindings(m);
}

void dissect_snmp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    snmp_dissect_message(pd, offset, fd, tree, "SNMP", proto_snmp, ett_snmp);
}

void register_snmp()
{
    static int *subtrees[] = {&ett_snmp};
    proto_snmp = proto_declare_protocol("Simple Network Management Protocol", "snmp");
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_snmp()
{
    dispatch_table_add("udp.port", 161, dissect_snmp);
    dispatch_table_add("udp.port", 162, dissect_snmp);
    dispatch_table_add("ethertype", ETHERTYPE_SNMP, dissect_snmp);
}
