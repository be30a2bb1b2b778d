// IPP: the header of an Internet Printing Protocol message and its attribute groups, the body of an
// HTTP message to or from port 631.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

int proto_ipp = -1;
int ett_ipp = 0;
int ett_ipp_group = 0;
int ett_ipp_attribute = 0;

constexpr uint32_t IPP_PORT = 631;

enum {
    TAG_LAST_DELIMITER = 0x0F,
    TAG_END_OF_ATTRIBUTES = 0x03,
    TAG_BOOLEAN = 0x22
};

// The value kinds, by the high nibble of the value tag.
enum {
    VALUE_INTEGER = 0x2,
    VALUE_OCTET_STRING = 0x3,
    VALUE_CHARACTER_STRING = 0x4
};

const value_name operation_names[] = {
    {0x02, "Print-Job"},
    {0x03, "Print-URI"},
    {0x04, "Validate-Job"},
    {0x05, "Create-Job"},
    {0x06, "Send-Document"},
    {0x07, "Send-URI"},
    {0x08, "Cancel-Job"},
    {0x09, "Get-Job-Attributes"},
    {0x0A, "Get-Jobs"},
    {0x0B, "Get-Printer-Attributes"},
    {0, nullptr},
};

const value_name status_names[] = {
    {0x0000, "Successful-OK"},
    {0x0001, "Successful-OK-Ignored-Or-Substituted-Attributes"},
    {0x0002, "Successful-OK-Conflicting-Attributes"},
    {0x0400, "Client-Error-Bad-Request"},
    {0x0401, "Client-Error-Forbidden"},
    {0x0402, "Client-Error-Not-Authenticated"},
    {0x0403, "Client-Error-Not-Authorized"},
    {0x0404, "Client-Error-Not-Possible"},
    {0x0405, "Client-Error-Timeout"},
    {0x0406, "Client-Error-Not-Found"},
    {0x0407, "Client-Error-Gone"},
    {0x0408, "Client-Error-Request-Entity-Too-Large"},
    {0x0409, "Client-Error-Request-Value-Too-Long"},
    {0x040A, "Client-Error-Document-Format-Not-Supported"},
    {0x040B, "Client-Error-Attributes-Or-Values-Not-Supported"},
    {0x040C, "Client-Error-URI-Scheme-Not-Supported"},
    {0x040D, "Client-Error-Charset-Not-Supported"},
    {0x040E, "Client-Error-Conflicting-Attributes"},
    {0x0500, "Server-Error-Internal-Error"},
    {0x0501, "Server-Error-Operation-Not-Supported"},
    {0x0502, "Server-Error-Service-Unavailable"},
    {0x0503, "Server-Error-Version-Not-Supported"},
    {0x0504, "Server-Error-Device-Error"},
    {0x0505, "Server-Error-Temporary-Error"},
    {0x0506, "Server-Error-Not-Accepting-Jobs"},
    {0x0507, "Server-Error-Busy"},
    {0x0508, "Server-Error-Job-Canceled"},
    {0, nullptr},
};

// A status code without a row is named by its class, the high byte.
const value_name status_class_names[] = {
    {0x00, "Successful"},
    {0x01, "Informational"},
    {0x02, "Redirection"},
    {0x04, "Client error"},
    {0x05, "Server error"},
    {0, nullptr},
};

const value_name tag_names[] = {
    {0x01, "Operation attributes"},
    {0x02, "Job attributes"},
    {0x03, "End of attributes"},
    {0x04, "Printer attributes"},
    {0x05, "Unsupported attributes"},
    {0x10, "Unsupported"},
    {0x12, "Unknown"},
    {0x13, "No value"},
    {0x21, "Integer"},
    {0x22, "Boolean"},
    {0x23, "Enum"},
    {0x30, "Octet string"},
    {0x31, "Date/Time"},
    {0x32, "Resolution"},
    {0x33, "Range of integer"},
    {0x35, "Text with language"},
    {0x36, "Name with language"},
    {0x41, "Text without language"},
    {0x42, "Name without language"},
    {0x44, "Keyword"},
    {0x45, "URI"},
    {0x46, "URI scheme"},
    {0x47, "Character set"},
    {0x48, "Natural language"},
    {0x49, "MIME media type"},
    {0, nullptr},
};

const char *tag_text(uint8_t tag)
{
    return packet_value_name_or(tag, tag_names, "Reserved (0x%02x)");
}

const char *status_text(uint16_t code)
{
    if (const char *text = packet_value_name(code, status_names))
        return text;
    static char buf[40];
    const char *class_name = packet_value_name(code >> 8, status_class_names);
    g_snprintf(buf, sizeof buf, "%s (0x%04x)", class_name ? class_name : "Unknown", code);
    return buf;
}

// The header: version, operation or status, request id. FALSE (the rest shown as raw data) when
// the capture cuts it short.
int add_header(proto_node *tree, frame_reader &r, int is_request)
{
    auto version = r.be16();
    if (!version) {
        packet_rest_as_data(r, tree);
        return FALSE;
    }
    proto_tree_add_text(tree, r.last(), 2, "Version: %u.%u", *version >> 8, *version & 0xFFu);
    auto code = r.be16();
    if (!code) {
        packet_rest_as_data(r, tree);
        return FALSE;
    }
    if (is_request)
        proto_tree_add_text(
            tree, r.last(), 2, "Operation-id: %s", packet_value_name_or(*code, operation_names, "Unknown (0x%04x)"));
    else
        proto_tree_add_text(tree, r.last(), 2, "Status-code: %s", status_text(*code));
    if (!field_add_text(tree, r, 4, "Request ID: %u")) {
        packet_rest_as_data(r, tree);
        return FALSE;
    }
    return TRUE;
}

// One attribute, all of its bytes captured: tag, name length, name, value length, value.
struct ipp_attribute {
    int start;
    int length;
    uint8_t tag;
    uint16_t name_length;
    const uint8_t *name;
    uint16_t value_length;
    const uint8_t *value;
};

// The attribute at the reader, which moves past it; FALSE (the reader unmoved) when it was not all
// captured.
int read_attribute(frame_reader &r, ipp_attribute *a)
{
    auto name_length = r.peek_be16(1);
    auto value_length = name_length ? r.peek_be16(3 + *name_length) : std::nullopt;
    if (!value_length || !r.has(5 + *name_length + *value_length))
        return FALSE;
    frame_reader attribute = r.sub(5 + *name_length + *value_length);
    a->start = attribute.offset();
    a->length = 5 + *name_length + *value_length;
    a->tag = *attribute.u8();
    attribute.skip(2);
    a->name_length = *name_length;
    a->name = attribute.bytes(*name_length);
    attribute.skip(2);
    a->value_length = *value_length;
    a->value = attribute.bytes(*value_length);
    return TRUE;
}

// An integer's value when its length is right: four bytes, or one for a boolean.
std::optional<uint32_t> integer_value(const ipp_attribute &a)
{
    int width = a.tag == TAG_BOOLEAN ? 1 : 4;
    if (a.value_length != width)
        return std::nullopt;
    uint32_t v = 0;
    for (int i = 0; i < width; i++)
        v = v << 8 | a.value[i];
    return v;
}

// The attribute's line, made a subtree: the first (named) value of an attribute.
proto_node *add_attribute_line(proto_node *tree, const ipp_attribute &a)
{
    int name_length = a.name_length;
    const char *name = reinterpret_cast<const char *>(a.name);
    proto_node *item = nullptr;
    switch (a.tag >> 4) {
    case VALUE_INTEGER:
        if (auto v = integer_value(a))
            item = proto_tree_add_text(tree, a.start, a.length, "%.*s: %u", name_length, name, *v);
        else
            item = proto_tree_add_text(tree,
                                       a.start,
                                       a.length,
                                       "%.*s: Invalid integer (length is %u, should be %d)",
                                       name_length,
                                       name,
                                       a.value_length,
                                       a.tag == TAG_BOOLEAN ? 1 : 4);
        break;
    case VALUE_OCTET_STRING:
        item = proto_tree_add_text(
            tree, a.start, a.length, "%.*s: %s", name_length, name, packet_bytes_text(a.value, a.value_length));
        break;
    default:
        item = proto_tree_add_text(tree,
                                   a.start,
                                   a.length,
                                   "%.*s: %.*s",
                                   name_length,
                                   name,
                                   a.value_length,
                                   reinterpret_cast<const char *>(a.value));
        break;
    }
    return proto_item_make_subtree(item, ett_ipp_attribute);
}

// The lines of one value: its tag, lengths, name and value.
void add_value_lines(proto_node *tree, const ipp_attribute &a)
{
    int at = a.start;
    proto_tree_add_text(tree, at, 1, "Tag: %s", tag_text(a.tag));
    proto_tree_add_text(tree, at + 1, 2, "Name length: %u", a.name_length);
    if (a.name_length > 0)
        proto_tree_add_text(
            tree, at + 3, a.name_length, "Name: %.*s", a.name_length, reinterpret_cast<const char *>(a.name));
    at += 3 + a.name_length;
    proto_tree_add_text(tree, at, 2, "Value length: %u", a.value_length);
    at += 2;
    switch (a.tag >> 4) {
    case VALUE_INTEGER:
        if (auto v = integer_value(a))
            proto_tree_add_text(tree, at, a.value_length, "Value: %u", *v);
        break;
    case VALUE_OCTET_STRING:
        proto_tree_add_text(tree, at, a.value_length, "Value: %s", packet_bytes_text(a.value, a.value_length));
        break;
    default:
        proto_tree_add_text(
            tree, at, a.value_length, "Value: %.*s", a.value_length, reinterpret_cast<const char *>(a.value));
        break;
    }
}

// The attribute groups: each delimiter tag opens a group line, whose values follow; end of
// attributes closes the last. Whatever is left (a document, or an attribute the capture cuts) is
// raw data.
void add_attributes(proto_node *ipp_tree, frame_reader &r)
{
    proto_node *group_item = nullptr;
    proto_node *group_tree = nullptr;
    proto_node *attribute_tree = nullptr;
    int group_start = 0;
    while (!r.done()) {
        uint8_t tag = *r.peek_u8();
        if (tag <= TAG_LAST_DELIMITER) {
            proto_item_set_length(group_item, r.offset() - group_start);
            r.skip(1);
            group_start = r.last();
            group_item = proto_tree_add_text(ipp_tree, group_start, 1, "%s", tag_text(tag));
            group_tree = attribute_tree = nullptr;
            if (tag == TAG_END_OF_ATTRIBUTES) {
                group_item = nullptr;
                break;
            }
            continue;
        }
        ipp_attribute a;
        if (!read_attribute(r, &a))
            break;
        int kind = a.tag >> 4;
        if (kind != VALUE_INTEGER && kind != VALUE_OCTET_STRING && kind != VALUE_CHARACTER_STRING)
            continue;
        // Values before any group line stand under the IPP item.
        if (!group_item)
            group_tree = ipp_tree;
        else if (!group_tree)
            group_tree = proto_item_make_subtree(group_item, ett_ipp_group);
        if (a.name_length > 0)
            attribute_tree = add_attribute_line(group_tree, a);
        add_value_lines(attribute_tree ? attribute_tree : group_tree, a);
    }
    // A group the walk did not close covers what the walk took of it.
    proto_item_set_length(group_item, r.offset() - group_start);
    if (!r.done())
        packet_rest_as_data(r, ipp_tree);
}

}  // namespace

void dissect_ipp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    int is_request = dstate.dst_port == IPP_PORT;
    packet_column_set_text(fd, COLFMT_PROTOCOL, "IPP");
    packet_column_set_text(fd, COLFMT_INFO, is_request ? "IPP request" : "IPP response");
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_ipp, offset, frame_bytes_left(offset));
    proto_node *ipp_tree = proto_item_make_subtree(item, ett_ipp);
    frame_reader r(pd, offset);
    if (add_header(ipp_tree, r, is_request))
        add_attributes(ipp_tree, r);
}

void register_ipp()
{
    static int *subtrees[] = {&ett_ipp, &ett_ipp_group, &ett_ipp_attribute};
    proto_ipp = proto_declare_protocol("Internet Printing Protocol", "ipp");
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

// IPP travels as the body of HTTP messages: port 631 goes to the HTTP decoder, which hands the body here.
void handoff_ipp()
{
    dispatch_table_add("tcp.port", IPP_PORT, dissect_http);
}
