// SRVLOC: version 1 Service Location Protocol messages, their header flags, the fields of the ten
// functions and the authentication blocks that follow URLs and attribute lists.
#include <ctime>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int SRVLOC_HEADER_LENGTH = 12;
constexpr uint8_t SRVLOC_FLAG_URL_AUTH = 0x20;
constexpr uint8_t SRVLOC_FLAG_ATTR_AUTH = 0x10;
constexpr int64_t SECONDS_1900_TO_1970 = 2208988800LL;

enum srvloc_function : uint8_t {
    SRVREQ = 1,
    SRVRPLY = 2,
    SRVREG = 3,
    SRVDEREG = 4,
    SRVACK = 5,
    ATTRRQST = 6,
    ATTRRPLY = 7,
    DAADVERT = 8,
    SRVTYPERQST = 9,
    SRVTYPERPLY = 10,
};

int proto_srvloc = -1;
int hf_srvloc_version = -1;
int hf_srvloc_function = -1;
int hf_srvloc_flags = -1;
int hf_srvloc_err = -1;
int ett_srvloc = 0;
int ett_srvloc_flags = 0;

const value_name srvloc_functions[] = {
    {1, "Service Request"},
    {2, "Service Reply"},
    {3, "Service Registration"},
    {4, "Service Deregister"},
    {5, "Service Acknowledge"},
    {6, "Attribute Request"},
    {7, "Attribute Reply"},
    {8, "DA Advertisement"},
    {9, "Service Type Request"},
    {10, "Service Type Reply"},
    {0, nullptr},
};

const value_name srvloc_errors[] = {
    {0, "No Error"},
    {1, "Language not supported"},
    {2, "Protocol parse error"},
    {3, "Invalid registration"},
    {4, "Scope not supported"},
    {5, "Character set not understood"},
    {6, "Authentication absent"},
    {7, "Authentication failed"},
    {0, nullptr},
};

// The message being decoded: its body reader and the authentication flags of its header.
struct srvloc_body {
    proto_node *tree;
    frame_reader r;
    uint8_t flags;
};

// "<length label>: %u" and "<text label>: %s" of a counted string; FALSE when it is cut.
int add_string(srvloc_body &b, const char *length_label, const char *text_label)
{
    std::optional<uint16_t> length = b.r.be16();
    if (!length)
        return FALSE;
    proto_tree_add_text(b.tree, b.r.last(), 2, "%s: %u", length_label, *length);
    const uint8_t *text = b.r.bytes(*length);
    if (!text)
        return FALSE;
    proto_tree_add_text(b.tree, b.r.last(), *length, "%s: %s", text_label, packet_escaped_text(text, *length));
    return TRUE;
}

// An authentication block, when the header's flag announces one; FALSE when it is cut.
int add_authentication(srvloc_body &b, uint8_t flag)
{
    if (!(b.flags & flag))
        return TRUE;
    std::optional<uint32_t> seconds = b.r.be32();
    std::optional<uint32_t> fraction = seconds ? b.r.be32() : std::nullopt;
    if (!fraction)
        return FALSE;
    time_t unix_seconds = static_cast<time_t>(static_cast<int64_t>(*seconds) - SECONDS_1900_TO_1970);
    struct tm utc;
    if (gmtime_r(&unix_seconds, &utc))
        proto_tree_add_text(b.tree,
                            b.r.last() - 4,
                            8,
                            "Timestamp: %04d-%02d-%02d %02d:%02d:%07.4f UTC",
                            utc.tm_year + 1900,
                            utc.tm_mon + 1,
                            utc.tm_mday,
                            utc.tm_hour,
                            utc.tm_min,
                            utc.tm_sec + *fraction / 4294967296.0);
    if (!field_add_text(b.tree, b.r, 2, "Block Structure Desciptor: %u"))
        return FALSE;
    std::optional<uint16_t> length = b.r.be16();
    if (!length)
        return FALSE;
    proto_tree_add_text(b.tree, b.r.last(), 2, "Authenticator length: %u", *length);
    const uint8_t *authenticator = b.r.bytes(*length);
    if (!authenticator)
        return FALSE;
    proto_tree_add_text(
        b.tree, b.r.last(), *length, "Authentication block: %s", packet_escaped_text(authenticator, *length));
    return TRUE;
}

int add_error(srvloc_body &b)
{
    std::optional<uint16_t> error = b.r.be16();
    if (!error)
        return FALSE;
    proto_tree_add_uint_labelled(b.tree,
                                 hf_srvloc_err,
                                 b.r.last(),
                                 2,
                                 *error,
                                 "Error Code: %s (%u)",
                                 packet_value_name_or(*error, srvloc_errors, "Unknown"),
                                 *error);
    return TRUE;
}

int add_url_entry(srvloc_body &b, int with_lifetime)
{
    if (with_lifetime && !field_add_text(b.tree, b.r, 2, "URL lifetime: %u"))
        return FALSE;
    return add_string(b, "URL length", "Service URL") && add_authentication(b, SRVLOC_FLAG_URL_AUTH);
}

int add_attribute_list(srvloc_body &b, int with_authentication)
{
    return add_string(b, "Attribute List length", "Attribute List") &&
           (!with_authentication || add_authentication(b, SRVLOC_FLAG_ATTR_AUTH));
}

int add_previous_responses(srvloc_body &b)
{
    return add_string(b, "Previous Response List Length", "Previous Response List");
}

int add_scope_list(srvloc_body &b)
{
    return add_string(b, "Scope List Length", "Scope Response List");
}

// A count and that many entries; the walk ends where the bytes do.
int add_counted(srvloc_body &b, const char *count_label, int (*entry)(srvloc_body &))
{
    std::optional<uint16_t> count = b.r.be16();
    if (!count)
        return FALSE;
    proto_tree_add_text(b.tree, b.r.last(), 2, "%s: %u", count_label, *count);
    for (unsigned i = 0; i < *count; i++)
        if (!entry(b))
            return FALSE;
    return TRUE;
}

// The body of the function; FALSE when it ends before its fields do.
int add_body(srvloc_body &b, uint8_t function)
{
    switch (function) {
    case SRVREQ:
        return add_previous_responses(b) && add_string(b, "Predicate length", "Predicate");
    case SRVRPLY:
        return add_error(b) && add_counted(b, "URL Count", [](srvloc_body &e) { return add_url_entry(e, TRUE); });
    case SRVREG:
        return add_url_entry(b, TRUE) && add_attribute_list(b, TRUE);
    case SRVDEREG:
        return add_url_entry(b, FALSE) && add_attribute_list(b, TRUE);
    case SRVACK:
        return add_error(b);
    case ATTRRQST:
        return add_previous_responses(b) && add_string(b, "URL length", "Service URL") && add_scope_list(b) &&
               add_attribute_list(b, FALSE);
    case ATTRRPLY:
        return add_error(b) && add_attribute_list(b, TRUE);
    case DAADVERT:
        return add_error(b) && add_string(b, "URL length", "Service URL") && add_scope_list(b);
    case SRVTYPERQST:
        return add_previous_responses(b) && add_string(b, "Naming Authority List length", "Naming Authority List") &&
               add_scope_list(b);
    case SRVTYPERPLY:
        return add_error(b) && add_counted(b, "Service Type Count", [](srvloc_body &e) {
                   return add_string(e, "Service Type List length", "Service Type List");
               });
    default:
        proto_tree_add_text(b.tree, b.r.offset(), b.r.left(), "Unknown Function Type");
        return TRUE;
    }
}

void add_flags(proto_node *tree, int offset, uint8_t flags)
{
    proto_node *item = proto_tree_add_item(tree, hf_srvloc_flags, offset, 1, flags);
    proto_node *flags_tree = proto_item_make_subtree(item, ett_srvloc_flags);
    proto_tree_add_text(flags_tree, offset, 0, "Overflow                          %d... .xxx", (flags >> 7) & 1);
    proto_tree_add_text(flags_tree, offset, 0, "Monolingual                       .%d.. .xxx", (flags >> 6) & 1);
    proto_tree_add_text(flags_tree, offset, 0, "URL Authentication Present        ..%d. .xxx", (flags >> 5) & 1);
    proto_tree_add_text(flags_tree, offset, 0, "Attribute Authentication Present  ...%d .xxx", (flags >> 4) & 1);
    proto_tree_add_text(flags_tree, offset, 0, "Fresh Service Entry               .... %dxxx", (flags >> 3) & 1);
}

void dissect_srvloc(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    frame_reader r(pd, offset);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "SRVLOC");
    std::optional<uint8_t> function = r.peek_u8(1);
    if (function)
        packet_column_set_text(
            fd, COLFMT_INFO, packet_value_name_or(*function, srvloc_functions, "Unknown Function (%d)"));
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_srvloc, offset, r.left());
    proto_node *srvloc_tree = proto_item_make_subtree(item, ett_srvloc);
    if (!r.has(SRVLOC_HEADER_LENGTH + 1)) {
        proto_tree_add_text(srvloc_tree, offset, r.left(), "Invalid Packet: Length less than header.");
        proto_tree_add_text(srvloc_tree, offset, r.left(), "Invalid packet: Bad length value");
        return;
    }
    field_read version = field_add(srvloc_tree, hf_srvloc_version, r);
    if (version.value != 1) {
        // Other versions have another layout: only the version is known.
        packet_rest_as_data(r, srvloc_tree);
        return;
    }
    field_add(srvloc_tree, hf_srvloc_function, r);
    field_read length = field_add_text(srvloc_tree, r, 2, "Length: %u");
    const uint8_t flags = *r.peek_u8();
    add_flags(srvloc_tree, r.offset(), flags);
    r.skip(1);
    field_add_text(srvloc_tree, r, 1, "Dialect: %u");
    const uint8_t *language = r.bytes(2);
    proto_tree_add_text(srvloc_tree, r.last(), 2, "Language: %s", packet_escaped_text(language, 2));
    field_add_text(srvloc_tree, r, 2, "Encoding: %u");
    field_add_text(srvloc_tree, r, 2, "Transaction ID: %u");
    if (static_cast<int>(length.value) != SRVLOC_HEADER_LENGTH + r.left()) {
        proto_tree_add_text(srvloc_tree, r.offset(), r.left(), "Invalid packet: Bad length value");
        return;
    }
    proto_tree_add_text(
        srvloc_tree, r.offset(), 0, "%s", packet_value_name_or(*function, srvloc_functions, "Unknown Function (%d)"));
    srvloc_body body = {srvloc_tree, r.sub(r.left()), flags};
    if (!add_body(body, *function))
        packet_rest_as_data(body.r, srvloc_tree);
}

}  // namespace

void register_srvloc()
{
    static field_reg fields[] = {
        {&hf_srvloc_version, {"Version", "srvloc.version", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_srvloc_function, {"Function", "srvloc.function", FT_UINT8, DISPLAY_DECIMAL, srvloc_functions}},
        {&hf_srvloc_flags, {"Flags", "srvloc.flags", FT_UINT8, DISPLAY_HEX}},
        {&hf_srvloc_err, {"Error Code", "srvloc.err", FT_UINT8, DISPLAY_DECIMAL, srvloc_errors}},
    };
    static int *subtrees[] = {&ett_srvloc, &ett_srvloc_flags};
    proto_srvloc = proto_declare_protocol("Service Location Protocol", "srvloc");
    proto_declare_fields(proto_srvloc, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_srvloc()
{
    dispatch_table_add("tcp.port", 427, dissect_srvloc);
    dispatch_table_add("udp.port", 427, dissect_srvloc);
}
