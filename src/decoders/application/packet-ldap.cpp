// LDAP messages over TCP: each message's id and operation, the common operations' fields, and
// search filters rendered as text.
#include <algorithm>
#include <string>
#include <vector>

#include "column.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "frame-bytes.h"

namespace {

// Search filters nest no deeper than this; past it the rendering ends with this code, which lies
// past the BER reader's own.
constexpr int LDAP_FILTER_MAX_DEPTH = 64;
constexpr int LDAP_FILTER_TOO_DEEP = 7;

int proto_ldap = -1;
int hf_ldap_length = -1;
int hf_ldap_message_id = -1;
int hf_ldap_message_type = -1;
int hf_ldap_message_length = -1;
int hf_ldap_result_code = -1;
int hf_ldap_result_matcheddn = -1;
int hf_ldap_result_errormsg = -1;
int hf_ldap_result_referral = -1;
int hf_ldap_bind_version = -1;
int hf_ldap_bind_dn = -1;
int hf_ldap_bind_auth_type = -1;
int hf_ldap_bind_password = -1;
int hf_ldap_search_basedn = -1;
int hf_ldap_search_scope = -1;
int hf_ldap_search_dereference = -1;
int hf_ldap_search_sizelimit = -1;
int hf_ldap_search_timelimit = -1;
int hf_ldap_search_typesonly = -1;
int hf_ldap_search_filter = -1;
int hf_ldap_dn = -1;
int hf_ldap_attribute = -1;
int hf_ldap_value = -1;
int hf_ldap_modrdn_name = -1;
int hf_ldap_modrdn_delete = -1;
int hf_ldap_modrdn_superior = -1;
int hf_ldap_compare_test = -1;
int hf_ldap_modify_add = -1;
int hf_ldap_modify_replace = -1;
int hf_ldap_modify_delete = -1;
int hf_ldap_abandon_msgid = -1;
int ett_ldap = 0;
int ett_ldap_message = 0;
int ett_ldap_referrals = 0;
int ett_ldap_attribute = 0;

enum {
    LDAP_BIND_REQUEST = 0,
    LDAP_BIND_RESULT = 1,
    LDAP_UNBIND_REQUEST = 2,
    LDAP_SEARCH_REQUEST = 3,
    LDAP_SEARCH_ENTRY = 4,
    LDAP_SEARCH_RESULT = 5,
    LDAP_MODIFY_REQUEST = 6,
    LDAP_MODIFY_RESULT = 7,
    LDAP_ADD_REQUEST = 8,
    LDAP_ADD_RESULT = 9,
    LDAP_DELETE_REQUEST = 10,
    LDAP_DELETE_RESULT = 11,
    LDAP_MODRDN_REQUEST = 12,
    LDAP_MODRDN_RESULT = 13,
    LDAP_COMPARE_REQUEST = 14,
    LDAP_COMPARE_RESULT = 15,
    LDAP_ABANDON_REQUEST = 16
};

constexpr uint32_t LDAP_RESULT_REFERRAL = 10;
constexpr uint32_t LDAP_AUTH_SIMPLE = 0;

const value_name ldap_message_types[] = {
    {0, "Bind Request"},
    {2, "Unbind Request"},
    {3, "Search Request"},
    {6, "Modify Request"},
    {8, "Add Request"},
    {10, "Delete Request"},
    {12, "Modify RDN Request"},
    {14, "Compare Request"},
    {16, "Abandon Request"},
    {23, "Extended Request"},
    {1, "Bind Result"},
    {4, "Search Entry"},
    {5, "Search Result"},
    {19, "Search Result Reference"},
    {7, "Modify Result"},
    {9, "Add Result"},
    {11, "Delete Result"},
    {13, "Modify RDN Result"},
    {15, "Compare Result"},
    {24, "Extended Response"},
    {0, nullptr},
};

const value_name ldap_result_codes[] = {
    {0, "Success"},
    {1, "Operations error"},
    {2, "Protocol error"},
    {3, "Time limit exceeded"},
    {4, "Size limit exceeded"},
    {5, "Compare false"},
    {6, "Compare true"},
    {7, "Authentication method not supported"},
    {8, "Strong authentication required"},
    {10, "Referral"},
    {11, "Administrative limit exceeded"},
    {12, "Unavailable critical extension"},
    {13, "Confidentiality required"},
    {14, "SASL bind in progress"},
    {16, "No such attribute"},
    {17, "Undefined attribute type"},
    {18, "Inappropriate matching"},
    {19, "Constraint violation"},
    {20, "Attribute or value exists"},
    {21, "Invalid attribute syntax"},
    {32, "No such object"},
    {33, "Alias problem"},
    {34, "Invalid DN syntax"},
    {36, "Alias derefetencing problem"},
    {48, "Inappropriate authentication"},
    {49, "Invalid credentials"},
    {50, "Insufficient access rights"},
    {51, "Busy"},
    {52, "Unavailable"},
    {53, "Unwilling to perform"},
    {54, "Loop detected"},
    {64, "Naming violation"},
    {65, "Objectclass violation"},
    {66, "Not allowed on non-leaf"},
    {67, "Not allowed on RDN"},
    {68, "Entry already exists"},
    {69, "Objectclass modification prohibited"},
    {71, "Affects multiple DSAs"},
    {80, "Other"},
    {0, nullptr},
};

const value_name ldap_auth_types[] = {
    {0, "Simple"},
    {1, "Kerberos V4 to the LDAP server"},
    {2, "Kerberos V4 to the DSA"},
    {3, "SASL"},
    {0, nullptr},
};

const value_name ldap_scopes[] = {
    {0, "Base"},
    {1, "Single"},
    {2, "Subtree"},
    {0, nullptr},
};

const value_name ldap_dereference[] = {
    {0, "Never"},
    {1, "Searching"},
    {2, "Base Object"},
    {3, "Always"},
    {0, nullptr},
};

int octets_left(const ber_cursor *c)
{
    int position, left;
    ber_cursor_position(c, &position, &left);
    return left;
}

// The next length octets as a cursor of their own (cut where this one ends); c moves past them.
ber_cursor ldap_contents(ber_cursor *c, uint32_t length)
{
    int left = octets_left(c);
    int n = length < static_cast<uint32_t>(left) ? static_cast<int>(length) : left;
    ber_cursor inner = *c;
    inner.end = c->pos + n;
    c->pos += n;
    return inner;
}

// A universal header of the given form and tag; the contents length in *length.
int ldap_read_header_of(ber_cursor *c, int constructed_wanted, uint32_t tag_wanted, uint32_t *length)
{
    int ber_class, constructed, definite;
    uint32_t tag;
    int code = ber_read_header(c, &ber_class, &constructed, &tag, &definite, length);
    if (code != BER_OK)
        return code;
    if (ber_class != BER_CLASS_UNIVERSAL || constructed != constructed_wanted || tag != tag_wanted)
        return BER_WRONG_TYPE;
    return BER_OK;
}

// The contents of a SEQUENCE (or a SET) as a cursor of their own.
int ldap_read_sequence_header(ber_cursor *c, ber_cursor *contents, uint32_t tag = BER_TAG_SEQUENCE)
{
    uint32_t length;
    int code = ldap_read_header_of(c, TRUE, tag, &length);
    if (code == BER_OK)
        *contents = ldap_contents(c, length);
    return code;
}

int ldap_read_set_header(ber_cursor *c, ber_cursor *contents)
{
    return ldap_read_sequence_header(c, contents, BER_TAG_SET);
}

// An INTEGER, ENUMERATED or BOOLEAN (by its universal tag), read unsigned, as an item of field id
// (-1: none) over the whole element.
int ldap_read_integer_field(ber_cursor *c, proto_node *tree, int id, uint32_t tag, uint32_t *value = nullptr)
{
    int start = c->pos;
    uint32_t length, v;
    int code = ldap_read_header_of(c, FALSE, tag, &length);
    if (code == BER_OK)
        code = ber_read_unsigned_contents(c, length, &v);
    if (code != BER_OK)
        return code;
    if (value)
        *value = v;
    if (id >= 0)
        proto_tree_add_item(tree, id, start, c->pos - start, v);
    return BER_OK;
}

// length octets of text, or what of them was captured; no text at all reads "(null)".
std::string ldap_read_text(ber_cursor *c, uint32_t length)
{
    ber_cursor contents = ldap_contents(c, length);
    std::vector<uint8_t> octets;
    ber_read_octet_string_contents(&contents, static_cast<uint32_t>(octets_left(&contents)), &octets);
    if (octets.empty())
        return "(null)";
    return std::string(octets.begin(), octets.end());
}

// An OCTET STRING as an item of field id (-1: none) over the whole element; its text in *text when
// asked.
int ldap_read_string_field(ber_cursor *c, proto_node *tree, int id, std::string *text = nullptr)
{
    int start = c->pos;
    uint32_t length;
    int code = ldap_read_header_of(c, FALSE, BER_TAG_OCTET_STRING, &length);
    if (code != BER_OK)
        return code;
    std::string s = ldap_read_text(c, length);
    if (id >= 0)
        proto_tree_add_item(tree, id, start, c->pos - start, s.c_str());
    if (text)
        *text = std::move(s);
    return BER_OK;
}

// The operation's length octets, as "ldap.message_length".
int ldap_add_message_length(ber_cursor *c, proto_node *tree, uint32_t *length)
{
    int start = c->pos;
    int definite;
    int code = ber_read_length(c, &definite, length);
    if (code == BER_OK)
        proto_tree_add_item(tree, hf_ldap_message_length, start, c->pos - start, *length);
    return code;
}

// Appends octets as "%.*s" would: up to the first NUL.
void ldap_append_octets(std::string *text, const std::vector<uint8_t> &octets)
{
    text->append(octets.begin(), std::find(octets.begin(), octets.end(), 0));
}

// Renders one filter element (and what it holds) onto text.
int ldap_render_filter(ber_cursor *c, std::string *text, int depth)
{
    if (depth > LDAP_FILTER_MAX_DEPTH)
        return LDAP_FILTER_TOO_DEEP;
    int ber_class, constructed, definite;
    uint32_t tag, length;
    int code = ber_read_header(c, &ber_class, &constructed, &tag, &definite, &length);
    if (code != BER_OK)
        return code;
    if (!definite)
        return BER_LENGTH_INDEFINITE;
    if (length > static_cast<uint32_t>(octets_left(c)))
        return BER_RAN_OUT_OF_DATA;
    ber_cursor contents = ldap_contents(c, length);
    // Elements of another class add nothing.
    if (ber_class != BER_CLASS_CONTEXT)
        return BER_OK;
    switch (tag) {
    case 0:  // and
    case 1:  // or
        if (!constructed)
            return BER_WRONG_TYPE;
        text->append(tag == 0 ? "(&" : "(|");
        while (!ber_at_end_of_contents(&contents, contents.end)) {
            code = ldap_render_filter(&contents, text, depth + 1);
            if (code != BER_OK)
                return code;
        }
        text->append(")");
        return BER_OK;
    case 2:  // not
        if (!constructed)
            return BER_WRONG_TYPE;
        text->append("(!");
        code = ldap_render_filter(&contents, text, depth + 1);
        if (code != BER_OK)
            return code;
        text->append(")");
        return BER_OK;
    case 3:    // equality
    case 5:    // greater or equal
    case 6:    // less or equal
    case 8: {  // approximate
        std::vector<uint8_t> attribute, value;
        int used;
        code = ber_read_octet_string(&contents, &attribute, &used);
        if (code == BER_OK)
            code = ber_read_octet_string(&contents, &value, &used);
        if (code != BER_OK)
            return code;
        text->append("(");
        ldap_append_octets(text, attribute);
        text->append(tag == 3 ? "=" : tag == 5 ? ">=" : tag == 6 ? "<=" : "~=");
        ldap_append_octets(text, value);
        text->append(")");
        return BER_OK;
    }
    case 4:  // substrings: left out
        return BER_OK;
    case 7: {  // present
        std::vector<uint8_t> attribute;
        ber_read_octet_string_contents(&contents, length, &attribute);
        text->append("(");
        ldap_append_octets(text, attribute);
        text->append("=*)");
        return BER_OK;
    }
    }
    return BER_WRONG_TYPE;
}

// The filter of a search request as "ldap.search.filter"; one that cannot be rendered gives the
// error item and FALSE.
int ldap_dissect_filter(ber_cursor *c, proto_node *tree)
{
    int start = c->pos;
    std::string text;
    int code = ldap_render_filter(c, &text, 1);
    if (code != BER_OK) {
        proto_tree_add_text(tree, start, 0, "Error parsing filter (%d)", code);
        return FALSE;
    }
    proto_tree_add_item(tree, hf_ldap_search_filter, start, c->pos - start, text.c_str());
    return TRUE;
}

// One string item per element of a SEQUENCE of strings.
int ldap_dissect_string_list(ber_cursor *list, proto_node *tree, int id)
{
    while (!ber_at_end_of_contents(list, list->end))
        if (ldap_read_string_field(list, tree, id) != BER_OK)
            return FALSE;
    return TRUE;
}

// The attribute type (as field id), opening its subtree, and the SET of its values in it.
int ldap_dissect_attribute(ber_cursor *c, proto_node *tree, int id)
{
    int start = c->pos;
    std::string type;
    if (ldap_read_string_field(c, nullptr, -1, &type) != BER_OK)
        return FALSE;
    proto_node *item = proto_tree_add_item(tree, id, start, c->pos - start, type.c_str());
    proto_node *values_tree = proto_item_make_subtree(item, ett_ldap_attribute);
    ber_cursor values;
    if (ldap_read_set_header(c, &values) != BER_OK)
        return FALSE;
    return ldap_dissect_string_list(&values, values_tree, hf_ldap_value);
}

void ldap_dissect_bind_request(ber_cursor *c, proto_node *tree)
{
    if (ldap_read_integer_field(c, tree, hf_ldap_bind_version, BER_TAG_INTEGER) != BER_OK ||
        ldap_read_string_field(c, tree, hf_ldap_bind_dn) != BER_OK)
        return;
    int start = c->pos;
    int ber_class, constructed, definite;
    uint32_t tag, length;
    if (ber_read_header(c, &ber_class, &constructed, &tag, &definite, &length) != BER_OK ||
        ber_class != BER_CLASS_CONTEXT)
        return;
    proto_tree_add_item(tree, hf_ldap_bind_auth_type, start, c->pos - start, tag);
    if (tag == LDAP_AUTH_SIMPLE) {
        std::string password = ldap_read_text(c, length);
        proto_tree_add_item(tree, hf_ldap_bind_password, start, c->pos - start, password.c_str());
    }
}

void ldap_dissect_result(ber_cursor *c, proto_node *tree)
{
    uint32_t result;
    if (ldap_read_integer_field(c, tree, hf_ldap_result_code, BER_TAG_ENUMERATED, &result) != BER_OK ||
        ldap_read_string_field(c, tree, hf_ldap_result_matcheddn) != BER_OK ||
        ldap_read_string_field(c, tree, hf_ldap_result_errormsg) != BER_OK || result != LDAP_RESULT_REFERRAL)
        return;
    int start = c->pos;
    ber_cursor referrals;
    if (ldap_read_sequence_header(c, &referrals) != BER_OK)
        return;
    proto_node *item = proto_tree_add_text(tree, start, c->pos - start, "Referral URLs");
    ldap_dissect_string_list(&referrals, proto_item_make_subtree(item, ett_ldap_referrals), hf_ldap_result_referral);
}

void ldap_dissect_search_request(ber_cursor *c, proto_node *tree)
{
    if (ldap_read_string_field(c, tree, hf_ldap_search_basedn) != BER_OK ||
        ldap_read_integer_field(c, tree, hf_ldap_search_scope, BER_TAG_ENUMERATED) != BER_OK ||
        ldap_read_integer_field(c, tree, hf_ldap_search_dereference, BER_TAG_ENUMERATED) != BER_OK ||
        ldap_read_integer_field(c, tree, hf_ldap_search_sizelimit, BER_TAG_INTEGER) != BER_OK ||
        ldap_read_integer_field(c, tree, hf_ldap_search_timelimit, BER_TAG_INTEGER) != BER_OK ||
        ldap_read_integer_field(c, tree, hf_ldap_search_typesonly, BER_TAG_BOOLEAN) != BER_OK ||
        !ldap_dissect_filter(c, tree))
        return;
    ber_cursor attributes;
    if (ldap_read_sequence_header(c, &attributes) == BER_OK)
        ldap_dissect_string_list(&attributes, tree, hf_ldap_attribute);
}

// Search entries and add requests: a DN and a SEQUENCE of attributes, each with its SET of values.
void ldap_dissect_entry(ber_cursor *c, proto_node *tree)
{
    ber_cursor attributes;
    if (ldap_read_string_field(c, tree, hf_ldap_dn) != BER_OK || ldap_read_sequence_header(c, &attributes) != BER_OK)
        return;
    while (!ber_at_end_of_contents(&attributes, attributes.end)) {
        ber_cursor attribute;
        if (ldap_read_sequence_header(&attributes, &attribute) != BER_OK ||
            !ldap_dissect_attribute(&attribute, tree, hf_ldap_attribute))
            return;
    }
}

void ldap_dissect_modify_request(ber_cursor *c, proto_node *tree)
{
    ber_cursor changes;
    if (ldap_read_string_field(c, tree, hf_ldap_dn) != BER_OK || ldap_read_sequence_header(c, &changes) != BER_OK)
        return;
    while (!ber_at_end_of_contents(&changes, changes.end)) {
        ber_cursor change, modification;
        uint32_t operation;
        if (ldap_read_sequence_header(&changes, &change) != BER_OK ||
            ldap_read_integer_field(&change, nullptr, -1, BER_TAG_ENUMERATED, &operation) != BER_OK ||
            ldap_read_sequence_header(&change, &modification) != BER_OK)
            return;
        int id = operation == 0   ? hf_ldap_modify_add
                 : operation == 1 ? hf_ldap_modify_delete
                 : operation == 2 ? hf_ldap_modify_replace
                                  : hf_ldap_attribute;
        if (!ldap_dissect_attribute(&modification, tree, id))
            return;
    }
}

void ldap_dissect_modrdn_request(ber_cursor *c, proto_node *tree)
{
    if (ldap_read_string_field(c, tree, hf_ldap_dn) != BER_OK ||
        ldap_read_string_field(c, tree, hf_ldap_modrdn_name) != BER_OK ||
        ldap_read_integer_field(c, tree, hf_ldap_modrdn_delete, BER_TAG_BOOLEAN) != BER_OK)
        return;
    if (!ber_at_end_of_contents(c, c->end))
        ldap_read_string_field(c, tree, hf_ldap_modrdn_superior);
}

void ldap_dissect_compare_request(ber_cursor *c, proto_node *tree)
{
    ber_cursor assertion;
    if (ldap_read_string_field(c, tree, hf_ldap_dn) != BER_OK || ldap_read_sequence_header(c, &assertion) != BER_OK)
        return;
    int start = assertion.pos;
    std::string attribute, value;
    if (ldap_read_string_field(&assertion, nullptr, -1, &attribute) != BER_OK ||
        ldap_read_string_field(&assertion, nullptr, -1, &value) != BER_OK)
        return;
    std::string test = attribute + "=" + value;
    proto_tree_add_item(tree, hf_ldap_compare_test, start, assertion.pos - start, test.c_str());
}

// The operation's contents, whose identifier and length have been read.
void ldap_dissect_operation(uint32_t type, ber_cursor *c, proto_node *tree)
{
    switch (type) {
    case LDAP_BIND_REQUEST:
        ldap_dissect_bind_request(c, tree);
        break;
    case LDAP_BIND_RESULT:
    case LDAP_SEARCH_RESULT:
    case LDAP_MODIFY_RESULT:
    case LDAP_ADD_RESULT:
    case LDAP_DELETE_RESULT:
    case LDAP_MODRDN_RESULT:
    case LDAP_COMPARE_RESULT:
        ldap_dissect_result(c, tree);
        break;
    case LDAP_SEARCH_REQUEST:
        ldap_dissect_search_request(c, tree);
        break;
    case LDAP_SEARCH_ENTRY:
    case LDAP_ADD_REQUEST:
        ldap_dissect_entry(c, tree);
        break;
    case LDAP_MODIFY_REQUEST:
        ldap_dissect_modify_request(c, tree);
        break;
    case LDAP_DELETE_REQUEST: {
        int start = c->pos;
        std::string dn = ldap_read_text(c, static_cast<uint32_t>(octets_left(c)));
        proto_tree_add_item(tree, hf_ldap_dn, start, c->pos - start, dn.c_str());
        break;
    }
    case LDAP_MODRDN_REQUEST:
        ldap_dissect_modrdn_request(c, tree);
        break;
    case LDAP_COMPARE_REQUEST:
        ldap_dissect_compare_request(c, tree);
        break;
    case LDAP_ABANDON_REQUEST: {
        int start = c->pos;
        uint32_t id;
        if (ber_read_unsigned_contents(c, static_cast<uint32_t>(octets_left(c)), &id) == BER_OK)
            proto_tree_add_item(tree, hf_ldap_abandon_msgid, start, c->pos - start, id);
        break;
    }
    }
}

void dissect_ldap(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    proto_node *ldap_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_ldap, offset, frame_bytes_left(offset));
        ldap_tree = proto_item_make_subtree(item, ett_ldap);
    }
    ber_cursor c;
    ber_cursor_init(&c, pd, offset, frame_bytes_left(offset));
    for (bool first = true; octets_left(&c) > 0; first = false) {
        int message_start = c.pos;
        uint32_t length;
        int used;
        if (ber_read_sequence(&c, &length, &used) != BER_OK) {
            proto_tree_add_text(ldap_tree, message_start, 1, "Invalid LDAP packet");
            return;
        }
        int left = octets_left(&c);
        if (static_cast<uint32_t>(left) < length) {
            proto_tree_add_text(ldap_tree,
                                message_start,
                                frame_bytes_left(message_start),
                                "Short message! (expected: %u, actual: %u)",
                                length,
                                left);
            return;
        }
        // The message's own bytes; the next message begins after them, whatever this one holds.
        int contents_start = c.pos;
        ber_cursor message = ldap_contents(&c, length);

        int id_start = message.pos;
        uint32_t id;
        if (ldap_read_integer_field(&message, nullptr, -1, BER_TAG_INTEGER, &id) != BER_OK) {
            proto_tree_add_text(ldap_tree, message_start, 1, "Invalid LDAP packet");
            return;
        }
        int id_end = message.pos;
        int ber_class, constructed;
        uint32_t type;
        if (ber_read_identifier(&message, &ber_class, &constructed, &type) != BER_OK) {
            proto_tree_add_text(ldap_tree, message_start, 1, "Invalid LDAP packet");
            return;
        }
        bool application = ber_class == BER_CLASS_APPLICATION;
        const char *type_text = application ? packet_value_name_or(type, ldap_message_types, "Bad message type (%u)")
                                            : "Bad message type (not Application)";
        if (first) {
            packet_column_set_text(fd, COLFMT_PROTOCOL, "LDAP");
            packet_column_set_format(fd, COLFMT_INFO, "MsgId=%u MsgType=%s", id, type_text);
            if (!tree)
                return;
        }
        proto_tree_add_hidden_item(ldap_tree, hf_ldap_message_id, id_start, id_end - id_start, id);
        proto_tree_add_hidden_item(ldap_tree, hf_ldap_message_type, id_end, message.pos - id_end, type);
        proto_node *item = proto_tree_add_text(
            ldap_tree, contents_start, static_cast<int>(length), "Message: Id=%u  %s", id, type_text);
        proto_node *message_tree = proto_item_make_subtree(item, ett_ldap_message);
        uint32_t operation_length;
        if (ldap_add_message_length(&message, message_tree, &operation_length) != BER_OK || !application)
            continue;
        ber_cursor operation = ldap_contents(&message, operation_length);
        ldap_dissect_operation(type, &operation, message_tree);
    }
}

}  // namespace

void register_ldap()
{
    static field_reg fields[] = {
        {&hf_ldap_length, {"Length", "ldap.length", FT_INT32, DISPLAY_DECIMAL, nullptr, 0, "LDAP Length"}},
        {&hf_ldap_message_id,
         {"Message Id", "ldap.message_id", FT_INT32, DISPLAY_DECIMAL, nullptr, 0, "LDAP Message Id"}},
        {&hf_ldap_message_type,
         {"Message Type", "ldap.message_type", FT_UINT8, DISPLAY_HEX, ldap_message_types, 0, "LDAP Message Type"}},
        {&hf_ldap_message_length,
         {"Message Length", "ldap.message_length", FT_INT32, DISPLAY_DECIMAL, nullptr, 0, "LDAP Message Length"}},
        {&hf_ldap_result_code,
         {"Result Code", "ldap.result.code", FT_INT8, DISPLAY_HEX, ldap_result_codes, 0, "LDAP Result Code"}},
        {&hf_ldap_result_matcheddn,
         {"Matched DN", "ldap.result.matcheddn", FT_STRING, DISPLAY_NONE, nullptr, 0, "LDAP Result Matched DN"}},
        {&hf_ldap_result_errormsg,
         {"Error Message", "ldap.result.errormsg", FT_STRING, DISPLAY_NONE, nullptr, 0, "LDAP Result Error Message"}},
        {&hf_ldap_result_referral,
         {"Referral", "ldap.result.referral", FT_STRING, DISPLAY_NONE, nullptr, 0, "LDAP Result Referral URL"}},
        {&hf_ldap_bind_version,
         {"Version", "ldap.bind.version", FT_INT32, DISPLAY_DECIMAL, nullptr, 0, "LDAP Bind Version"}},
        {&hf_ldap_bind_dn, {"DN", "ldap.bind.dn", FT_STRING, DISPLAY_NONE, nullptr, 0, "LDAP Bind Distinguished Name"}},
        {&hf_ldap_bind_auth_type,
         {"Auth Type", "ldap.bind.auth_type", FT_UINT8, DISPLAY_HEX, ldap_auth_types, 0, "LDAP Bind Auth Type"}},
        {&hf_ldap_bind_password,
         {"Password", "ldap.bind.password", FT_STRING, DISPLAY_NONE, nullptr, 0, "LDAP Bind Password"}},
        {&hf_ldap_search_basedn,
         {"Base DN", "ldap.search.basedn", FT_STRING, DISPLAY_NONE, nullptr, 0, "LDAP Search Base Distinguished Name"}},
        {&hf_ldap_search_scope,
         {"Scope", "ldap.search.scope", FT_UINT8, DISPLAY_HEX, ldap_scopes, 0, "LDAP Search Scope"}},
        {&hf_ldap_search_dereference,
         {"Dereference",
          "ldap.search.dereference",
          FT_UINT8,
          DISPLAY_HEX,
          ldap_dereference,
          0,
          "LDAP Search Dereference"}},
        {&hf_ldap_search_sizelimit,
         {"Size Limit", "ldap.search.sizelimit", FT_INT32, DISPLAY_DECIMAL, nullptr, 0, "LDAP Search Size Limit"}},
        {&hf_ldap_search_timelimit,
         {"Time Limit", "ldap.search.timelimit", FT_INT32, DISPLAY_DECIMAL, nullptr, 0, "LDAP Search Time Limit"}},
        {&hf_ldap_search_typesonly,
         {"Attributes Only",
          "ldap.search.typesonly",
          FT_BOOLEAN,
          DISPLAY_NONE,
          nullptr,
          0,
          "LDAP Search Attributes Only"}},
        {&hf_ldap_search_filter,
         {"Filter", "ldap.search.filter", FT_STRING, DISPLAY_NONE, nullptr, 0, "LDAP Search Filter"}},
        {&hf_ldap_dn,
         {"Distinguished Name", "ldap.dn", FT_STRING, DISPLAY_NONE, nullptr, 0, "LDAP Distinguished Name"}},
        {&hf_ldap_attribute, {"Attribute", "ldap.attribute", FT_STRING, DISPLAY_NONE, nullptr, 0, "LDAP Attribute"}},
        {&hf_ldap_value, {"Value", "ldap.value", FT_STRING, DISPLAY_NONE, nullptr, 0, "LDAP Value"}},
        {&hf_ldap_modrdn_name, {"New Name", "ldap.modrdn.name", FT_STRING, DISPLAY_NONE, nullptr, 0, "LDAP New Name"}},
        {&hf_ldap_modrdn_delete,
         {"Delete Values",
          "ldap.modrdn.delete",
          FT_BOOLEAN,
          DISPLAY_NONE,
          nullptr,
          0,
          "LDAP Modify RDN - Delete original values"}},
        {&hf_ldap_modrdn_superior,
         {"New Location",
          "ldap.modrdn.superior",
          FT_STRING,
          DISPLAY_NONE,
          nullptr,
          0,
          "LDAP Modify RDN - New Location"}},
        {&hf_ldap_compare_test,
         {"Test", "ldap.compare.test", FT_STRING, DISPLAY_NONE, nullptr, 0, "LDAP Compare Test"}},
        {&hf_ldap_modify_add, {"Add", "ldap.modify.add", FT_STRING, DISPLAY_NONE, nullptr, 0, "LDAP Add"}},
        {&hf_ldap_modify_replace,
         {"Replace", "ldap.modify.replace", FT_STRING, DISPLAY_NONE, nullptr, 0, "LDAP Replace"}},
        {&hf_ldap_modify_delete, {"Delete", "ldap.modify.delete", FT_STRING, DISPLAY_NONE, nullptr, 0, "LDAP Delete"}},
        {&hf_ldap_abandon_msgid,
         {"Abandon Msg Id", "ldap.abandon.msgid", FT_INT32, DISPLAY_DECIMAL, nullptr, 0, "LDAP Abandon Msg Id"}},
    };
    static int *subtrees[] = {&ett_ldap, &ett_ldap_message, &ett_ldap_referrals, &ett_ldap_attribute};
    proto_ldap = proto_declare_protocol("Lightweight Directory Access Protocol", "ldap");
    proto_declare_fields(proto_ldap, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_ldap()
{
    dispatch_table_add("tcp.port", 389, dissect_ldap);
}
