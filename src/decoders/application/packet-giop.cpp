// GIOP: General Inter-ORB Protocol 1.0 and 1.1 messages found in any TCP segment, with their header,
// service contexts and the fixed fields of each message type, in the byte order each declares.
#include <cstring>
#include <string>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int GIOP_HEADER_LENGTH = 12;
constexpr int GIOP_KEY_SHOWN = 61;

enum giop_message_type : uint8_t {
    GIOP_REQUEST = 0,
    GIOP_REPLY = 1,
    GIOP_CANCEL_REQUEST = 2,
    GIOP_LOCATE_REQUEST = 3,
    GIOP_LOCATE_REPLY = 4,
    GIOP_CLOSE_CONNECTION = 5,
    GIOP_MESSAGE_ERROR = 6,
    GIOP_FRAGMENT = 7,
};

enum giop_reply_status : uint32_t {
    GIOP_USER_EXCEPTION = 1,
    GIOP_SYSTEM_EXCEPTION = 2,
};

constexpr uint32_t GIOP_OBJECT_FORWARD = 2;

int proto_giop = -1;
int hf_giop_type = -1;
int hf_giop_len = -1;
int ett_giop = 0;

const value_name giop_message_type_names[] = {
    {0, "Request"},
    {1, "Reply"},
    {2, "CancelRequest"},
    {3, "LocateRequest"},
    {4, "LocateReply"},
    {5, "CloseConnection"},
    {6, "MessageError"},
    {7, "Fragment"},
    {0, nullptr},
};

const value_name giop_reply_status_names[] = {
    {0, "no exception"},
    {1, "user exception"},
    {2, "system exception"},
    {3, "location forward"},
    {0, nullptr},
};

const value_name giop_locate_status_names[] = {
    {0, "Unknown object"},
    {1, "Object here"},
    {2, "Object forward"},
    {0, nullptr},
};

// One message being decoded: its bytes (the header's and the body's), and where a decode that
// cannot go on hands the rest of the segment to the data decoder.
struct giop_message {
    const uint8_t *pd;
    frame_data *fd;
    proto_node *tree;  // the message's subtree, or null
    int start;         // the offset of its header
    uint32_t size;     // the bytes after the header
    frame_reader body;
};

// A number of the message's byte order as "label: %u"; empty when its bytes are not there.
std::optional<uint32_t> add_number(giop_message &m, int width, const char *format) ORV_PRINTF(3, 0);
std::optional<uint32_t> add_number(giop_message &m, int width, const char *format)
{
    field_read read = field_add_text(m.tree, m.body, width, format);
    return read ? std::optional<uint32_t>(read.value) : std::nullopt;
}

std::optional<uint32_t> read_number(giop_message &m)
{
    return m.body.uint(4, m.body.little_endian());
}

std::optional<uint32_t> peek_number(const giop_message &m)
{
    frame_reader ahead = m.body;
    return ahead.uint(4, ahead.little_endian());
}

// The rest of the segment, from where the decode stopped, goes to the data decoder.
void rest_to_data(giop_message &m)
{
    dissect_data(m.pd, m.body.offset(), m.fd, m.tree);
}

void align(giop_message &m)
{
    int misalignment = (m.body.offset() - m.start) % 4;
    if (misalignment)
        m.body.skip(4 - misalignment);
}

// A counted text: its characters up to a NUL, within the count.
std::string counted_text(const uint8_t *bytes, uint32_t count)
{
    return std::string(reinterpret_cast<const char *>(bytes), strnlen(reinterpret_cast<const char *>(bytes), count));
}

// "Object key length: %u" and the key, quoted, its first 61 bytes with each non-printing one as ".".
int add_object_key(giop_message &m)
{
    std::optional<uint32_t> length = add_number(m, 4, "Object key length: %u");
    if (!length)
        return FALSE;
    const uint8_t *key = m.body.bytes(static_cast<int>(*length));
    if (!key)
        return FALSE;
    std::string shown;
    for (uint32_t i = 0; i < *length && i < GIOP_KEY_SHOWN; i++)
        shown += key[i] >= 0x20 && key[i] < 0x7F ? static_cast<char>(key[i]) : '.';
    proto_tree_add_text(m.tree, m.body.last(), static_cast<int>(*length), "Object key: \"%s\"", shown.c_str());
    return TRUE;
}

int add_service_contexts(giop_message &m)
{
    std::optional<uint32_t> count = read_number(m);
    if (!count)
        return FALSE;
    // The count comes from the packet: the walk ends with the bytes that hold the contexts.
    for (uint32_t i = 0; i < *count; i++) {
        if (!add_number(m, 4, "Context id: %u"))
            return FALSE;
        std::optional<uint32_t> length = add_number(m, 4, "Sequence length: %u");
        if (!length || !m.body.has(static_cast<int>(*length)))
            return FALSE;
        proto_tree_add_text(m.tree, m.body.offset(), static_cast<int>(*length), "Sequence data: <not shown>");
        m.body.skip(static_cast<int>(*length));
        align(m);
    }
    return TRUE;
}

void add_to_message_end(giop_message &m, const char *text)
{
    proto_tree_add_text(m.tree, m.body.offset(), m.body.left(), "%s", text);
    m.body.skip(m.body.left());
}

int dissect_request(giop_message &m, int minor)
{
    std::optional<uint32_t> id = add_number(m, 4, "Request id: %u");
    std::optional<uint32_t> response_expected = id ? add_number(m, 1, "Response expected: %u") : std::nullopt;
    if (!response_expected)
        return FALSE;
    if (minor == 1) {
        if (!m.body.skip(3))
            return FALSE;
        proto_tree_add_text(m.tree, m.body.last(), 3, "Reserved");
    }
    align(m);
    if (!add_object_key(m))
        return FALSE;
    align(m);
    std::optional<uint32_t> length = read_number(m);
    if (!length)
        return FALSE;
    if (*length > m.size) {
        rest_to_data(m);
        return TRUE;
    }
    proto_tree_add_text(m.tree, m.body.last(), 4, "Operation length: %u", *length);
    const uint8_t *operation = m.body.bytes(static_cast<int>(*length));
    if (!operation)
        return FALSE;
    std::string name = counted_text(operation, *length);
    proto_tree_add_text(m.tree, m.body.last(), static_cast<int>(*length), "Operation: %s", name.c_str());
    add_to_message_end(m, "Requesting principal: <not shown>");
    packet_column_set_format(
        m.fd, COLFMT_INFO, "Request %s %u: %s", *response_expected ? "two-way" : "one-way", *id, name.c_str());
    return TRUE;
}

// A counted string of an exception: "<length label>: %u" and "<text label>: %s"; FALSE when the
// length is larger than the message (the rest then went to the data decoder) or cut.
int add_exception_string(giop_message &m, const char *length_label, const char *text_label, int *gone_to_data)
{
    std::optional<uint32_t> length = read_number(m);
    if (!length)
        return FALSE;
    if (*length > m.size) {
        rest_to_data(m);
        *gone_to_data = TRUE;
        return FALSE;
    }
    proto_tree_add_text(m.tree, m.body.last(), 4, "%s: %u", length_label, *length);
    const uint8_t *text = m.body.bytes(static_cast<int>(*length));
    if (!text)
        return FALSE;
    proto_tree_add_text(
        m.tree, m.body.last(), static_cast<int>(*length), "%s: %s", text_label, counted_text(text, *length).c_str());
    return TRUE;
}

int dissect_reply(giop_message &m)
{
    std::optional<uint32_t> id = add_number(m, 4, "Request id: %u");
    if (!id)
        return FALSE;
    std::optional<uint32_t> status = read_number(m);
    if (!status)
        return FALSE;
    const char *status_text = packet_value_name_or(*status, giop_reply_status_names, "?");
    proto_tree_add_text(m.tree, m.body.last(), 4, "Reply status: %s", status_text);
    packet_column_set_format(m.fd, COLFMT_INFO, "Reply %u: %s", *id, status_text);
    int gone_to_data = FALSE;
    if (*status == GIOP_SYSTEM_EXCEPTION) {
        if (!add_exception_string(m, "Exception length", "Exception id", &gone_to_data))
            return gone_to_data;
        return add_number(m, 4, "Minor code value: %u") && add_number(m, 4, "Completion Status: %u");
    }
    if (*status == GIOP_USER_EXCEPTION) {
        if (!add_exception_string(m, "Exception length", "Exception id", &gone_to_data))
            return gone_to_data;
        std::optional<uint32_t> member = peek_number(m);
        if (!member)
            return FALSE;
        if (*member == 0)
            return m.body.skip(4);
        return add_exception_string(m, "Exception member length", "Exception member", &gone_to_data) || gone_to_data;
    }
    add_to_message_end(m, "Reply body: <not shown>");
    return TRUE;
}

int dissect_locate_reply(giop_message &m)
{
    std::optional<uint32_t> id = add_number(m, 4, "Request id: %u");
    std::optional<uint32_t> status = id ? add_number(m, 4, "Locate status: %u") : std::nullopt;
    if (!status)
        return FALSE;
    packet_column_set_format(
        m.fd, COLFMT_INFO, "LocateReply %u: %s", *id, packet_value_name_or(*status, giop_locate_status_names, "?"));
    if (*status == GIOP_OBJECT_FORWARD)
        add_to_message_end(m, "Locate reply body: <not shown>");
    return TRUE;
}

// The message's body by its type; FALSE when a field it needs is not in the message.
int dissect_body(giop_message &m, uint8_t type, int minor)
{
    if ((type == GIOP_REQUEST || type == GIOP_REPLY) && !add_service_contexts(m))
        return FALSE;
    switch (type) {
    case GIOP_REQUEST:
        return dissect_request(m, minor);
    case GIOP_REPLY:
        return dissect_reply(m);
    case GIOP_CANCEL_REQUEST: {
        std::optional<uint32_t> id = add_number(m, 4, "Request id: %u");
        if (id)
            packet_column_set_format(m.fd, COLFMT_INFO, "CancelRequest %u", *id);
        return id.has_value();
    }
    case GIOP_LOCATE_REQUEST: {
        std::optional<uint32_t> id = add_number(m, 4, "Request id: %u");
        if (!id || !add_object_key(m))
            return FALSE;
        packet_column_set_format(m.fd, COLFMT_INFO, "LocateRequest %u", *id);
        return TRUE;
    }
    case GIOP_LOCATE_REPLY:
        return dissect_locate_reply(m);
    case GIOP_CLOSE_CONNECTION:
    case GIOP_MESSAGE_ERROR:
    case GIOP_FRAGMENT:
        packet_column_set_text(m.fd, COLFMT_INFO, packet_value_name(type, giop_message_type_names));
        return TRUE;
    default:
        return TRUE;
    }
}

void add_header(proto_node *tree, const frame_reader &r, int minor, uint8_t flags, uint8_t type, uint32_t size)
{
    const int offset = r.offset();
    proto_tree_add_text(tree, offset, 4, "Magic number: %s", "GIOP");
    proto_tree_add_text(tree, offset + 4, 2, "Version: %u.%u", 1, minor);
    if (minor == 0)
        proto_tree_add_text(tree, offset + 6, 1, "Byte ordering: %s endian", flags == 0 ? "big" : "little");
    else
        proto_tree_add_text(tree,
                            offset + 6,
                            1,
                            "Flags: 0x%02x (%s%s)",
                            flags,
                            (flags & 1) ? "little" : "big",
                            (flags & 2) ? " fragment" : "");
    proto_tree_add_uint_labelled(tree,
                                 hf_giop_type,
                                 offset + 7,
                                 1,
                                 type,
                                 "Message type: %s",
                                 packet_value_name_or(type, giop_message_type_names, "?"));
    proto_tree_add_item(tree, hf_giop_len, offset + 8, 4, size);
}

}  // namespace

int dissect_giop(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    frame_reader r(pd, offset);
    if (!r.has(GIOP_HEADER_LENGTH) || std::memcmp(pd + offset, "GIOP", 4) != 0)
        return FALSE;
    const uint8_t major = *r.peek_u8(4);
    const uint8_t minor = *r.peek_u8(5);
    if (major != 1 || minor > 1) {
        dissect_data(pd, offset, fd, tree);
        return TRUE;
    }
    const uint8_t flags = *r.peek_u8(6);
    const int little_endian = minor == 0 ? flags != 0 : (flags & 1);
    const uint8_t type = *r.peek_u8(7);
    const uint32_t size = little_endian ? *r.peek_le32(8) : *r.peek_be32(8);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "GIOP");
    const int64_t message_end = static_cast<int64_t>(offset) + GIOP_HEADER_LENGTH + size;
    const int captured_end = offset + r.left();
    proto_node *item = proto_tree_add_item(
        tree, proto_giop, offset, static_cast<int>(message_end < captured_end ? message_end : captured_end) - offset);
    proto_node *giop_tree = proto_item_make_subtree(item, ett_giop);
    if (giop_tree)
        add_header(giop_tree, r, minor, flags, type, size);
    if (message_end > captured_end) {
        dissect_data(pd, offset + GIOP_HEADER_LENGTH, fd, giop_tree);
        return TRUE;
    }
    giop_message m = {pd,
                      fd,
                      giop_tree,
                      offset,
                      size,
                      frame_reader(pd,
                                   offset + GIOP_HEADER_LENGTH,
                                   static_cast<int>(size),
                                   little_endian ? READ_LITTLE_ENDIAN : READ_BIG_ENDIAN)};
    if (!dissect_body(m, type, minor)) {
        // The message is shorter than its fields: what is left of it is raw data.
        packet_rest_as_data(m.body, giop_tree);
    }
    if (message_end < captured_end)
        dissect_data(pd, static_cast<int>(message_end), fd, tree);
    return TRUE;
}

void register_giop()
{
    static field_reg fields[] = {
        {&hf_giop_type, {"Message type", "giop.type", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_giop_len, {"Message size", "giop.len", FT_UINT32, DISPLAY_DECIMAL}},
    };
    static int *subtrees[] = {&ett_giop};
    proto_giop = proto_declare_protocol("General Inter-ORB Protocol", "giop");
    proto_declare_fields(proto_giop, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_giop()
{
    heuristic_list_add("tcp", dissect_giop);
}
