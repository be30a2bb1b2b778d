// LANMAN: the remote API calls over the LANMAN pipe and mailslot, shown from their descriptor
// strings, and the share and server lists of NetShareEnum and NetServerEnum2.
#include <cstdio>
#include <cstring>
#include <string>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "packet-smb.h"
#include "proto.h"
#include "value-text.h"

namespace {

int proto_lanman = -1;
int ett_lanman = 0;
int ett_lanman_servers = 0;
int ett_lanman_server = 0;
int ett_lanman_shares = 0;
int ett_lanman_share = 0;
int ett_lanman_server_type = 0;

constexpr int NET_SHARE_ENUM = 0;
constexpr int NET_SERVER_ENUM2 = 104;

struct lanman_function {
    int32_t code;
    const char *name;
    const char *const *request_parameters;
    const char *const *response_parameters;
};

const char *const none[] = {nullptr};
const char *const share_enum_labels[] = {"Detail Level", "Return Buffer Size", nullptr};
const char *const share_info_labels[] = {"Share Name", "Detail Level", "Receive Buffer Size", nullptr};
const char *const share_info_response_labels[] = {"Returned Data Len", nullptr};
const char *const server_info_labels[] = {"Detail Level", "Receive Buffer Size", nullptr};
const char *const user_info_labels[] = {"User Name", "Detail Level", "Receive Buffer Size", nullptr};
const char *const server_enum2_labels[] = {"Detail Level", "Return Buffer Size", "Server Type", "Domain", nullptr};
const char *const logon_labels[] = {
    "Reserved1", "Reserved2", "Detail Level", "UserInfoStruct?", "Length of UStruct", "Receive Buffer Size", nullptr};

const lanman_function lanman_functions[] = {
    {0, "NetShareEnum", share_enum_labels, none},
    {1, "NetShareGetInfo", share_info_labels, share_info_response_labels},
    {13, "NetServerGetInfo", server_info_labels, none},
    {52, "NetGroupGetUsers", none, none},
    {56, "NetUserGetInfo", user_info_labels, none},
    {59, "NetUserGetGroups", none, none},
    {63, "NetWkstaGetInfo", none, none},
    {69, "DOSPrintQEnum", none, none},
    {70, "DOSPrintQGetInfo", none, none},
    {74, "WPrintQueuePause", none, none},
    {75, "WPrintQueueResume", none, none},
    {76, "WPrintJobEnumerate", none, none},
    {77, "WPrintJobGetInfo", none, none},
    {81, "RDOSPrintJobDel", none, none},
    {82, "RDOSPrintJobPause", none, none},
    {83, "RDOSPrintJobResume", none, none},
    {84, "WPrintDestEnum", none, none},
    {85, "WPrintDestGetInfo", none, none},
    {91, "NetRemoteTOD", none, none},
    {103, "WPrintQueuePurge", none, none},
    {104, "NetServerEnum2", server_enum2_labels, none},
    {105, "WAccessGetUserPerms", none, none},
    {115, "SetUserPassword", none, none},
    {132, "NetWkstaUserLogon", logon_labels, none},
    {133, "NetWkstaUserLogoff", logon_labels, none},
    {147, "PrintJobInfo", none, none},
    {205, "WPrintDriverEnum", none, none},
    {206, "WPrintQProcEnum", none, none},
    {207, "WPrintPortEnum", none, none},
    {214, "SamOEMChangePassword", none, none},
    {-1, nullptr, nullptr, nullptr},
};

const lanman_function *lanman_find_function(int code)
{
    for (const lanman_function *f = lanman_functions; f->code != -1; f++)
        if (f->code == code)
            return f;
    return nullptr;
}

// The decimal number at the start of text, 0 without digits; never above limit.
int lanman_parse_count(const char *text, int limit)
{
    int n = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        n = n * 10 + (*text - '0');
        if (n > limit)
            n = limit;
    }
    return n;
}

// The descriptor walker of one message.
struct lanman_walker {
    std::string descriptor;
    size_t position = 0;
    int offset = 0;
};
lanman_walker walker;

void lanman_walker_start(const std::string &descriptor, int parameter_offset)
{
    walker.descriptor = descriptor;
    walker.position = 0;
    walker.offset = parameter_offset;
}

// One item for the next descriptor letter the mode takes: TRUE, or FALSE at the end of the
// descriptor or when the capture ends inside the item (what is left is then raw data).
int lanman_walker_next(const uint8_t *pd, const char *label, int request, proto_node *tree)
{
    frame_reader r(pd, walker.offset, -1, READ_LITTLE_ENDIAN);
    while (walker.position < walker.descriptor.size()) {
        char letter = walker.descriptor[walker.position++];
        const char *count_text = walker.descriptor.c_str() + walker.position;
        int at = walker.offset;
        if (request) {
            switch (letter) {
            case 'W':
                if (std::optional<uint16_t> v = r.le16()) {
                    proto_tree_add_text(tree, at, 2, "%s: %u (%04X)", label ? label : "Word Param", *v, *v);
                    walker.offset = r.offset();
                    return TRUE;
                }
                break;
            case 'D':
                if (std::optional<uint32_t> v = r.le32()) {
                    proto_tree_add_text(tree, at, 4, "%s: %u (0x%08X)", label ? label : "DWord Param", *v, *v);
                    walker.offset = r.offset();
                    return TRUE;
                }
                break;
            case 'b':
            case 'F': {
                int n = lanman_parse_count(count_text, r.left());
                if (letter == 'b' && (*count_text < '0' || *count_text > '9'))
                    n = 1;
                if (const uint8_t *bytes = r.bytes(n)) {
                    proto_tree_add_text(tree,
                                        at,
                                        n,
                                        "%s%u: %s",
                                        label ? label : (letter == 'b' ? "B" : "Pad"),
                                        static_cast<unsigned>(n),
                                        packet_escaped_text(bytes, n));
                    walker.offset = r.offset();
                    return TRUE;
                }
                break;
            }
            case 'L':
                if (std::optional<uint16_t> v = r.le16()) {
                    proto_tree_add_text(tree, at, 2, "%s: %u (0x%04X)", label ? label : "Receive Buffer Len", *v, *v);
                    walker.offset = r.offset();
                    return TRUE;
                }
                break;
            case 'O':
                proto_tree_add_text(tree, at, 0, "%s: Null Pointer", label ? label : "Unknown");
                return TRUE;
            case 's':
                if (std::optional<uint32_t> v = r.le32()) {
                    proto_tree_add_text(tree, at, 4, "%s: %u", label ? label : "Send Buffer Ptr", *v);
                    walker.offset = r.offset();
                    return TRUE;
                }
                break;
            case 'T':
                if (std::optional<uint16_t> v = r.le16()) {
                    proto_tree_add_text(tree, at, 2, "%s: %u", label ? label : "Send Buffer Len", *v);
                    walker.offset = r.offset();
                    return TRUE;
                }
                break;
            case 'z':
                if (!r.done()) {
                    smb_string s = smb_read_string(r);
                    proto_tree_add_text(tree, at, s.length, "%s: %s", label ? label : "AsciiZ", s.text.c_str());
                    walker.offset = r.offset();
                    return TRUE;
                }
                break;
            default:
                continue;
            }
        } else {
            switch (letter) {
            case 'e':
                if (std::optional<uint16_t> v = r.le16()) {
                    proto_tree_add_text(tree, at, 2, "%s: (%04X)", label ? label : "Entry Count", *v);
                    walker.offset = r.offset();
                    return TRUE;
                }
                break;
            case 'g': {
                int n = (*count_text >= '0' && *count_text <= '9') ? lanman_parse_count(count_text, r.left()) : 1;
                if (const uint8_t *bytes = r.bytes(n)) {
                    proto_tree_add_text(tree,
                                        at,
                                        n,
                                        "%s%u: %s",
                                        label ? label : "B",
                                        static_cast<unsigned>(n),
                                        packet_escaped_text(bytes, n));
                    walker.offset = r.offset();
                    return TRUE;
                }
                break;
            }
            case 'h':
                if (std::optional<uint16_t> v = r.le16()) {
                    proto_tree_add_text(tree, at, 2, "%s: %u (%04X)", label ? label : "Returned Word", *v, *v);
                    walker.offset = r.offset();
                    return TRUE;
                }
                break;
            case 'i':
                if (std::optional<uint32_t> v = r.le32()) {
                    proto_tree_add_text(tree, at, 4, "%s: %u (0x%08X)", label ? label : "Returned Long Word", *v, *v);
                    walker.offset = r.offset();
                    return TRUE;
                }
                break;
            default:
                continue;
            }
        }
        // The capture ended inside the item.
        packet_rest_as_data(r, tree);
        return FALSE;
    }
    return FALSE;
}

void walk(const uint8_t *pd, const char *const *labels, int request, proto_node *tree)
{
    const char *const *label = labels;
    while (lanman_walker_next(pd, label && *label ? *label : nullptr, request, tree))
        if (label && *label)
            label++;
}

// The string a comment pointer points at in the data block, empty outside the captured bytes.
std::string comment_at(const uint8_t *pd, int data_start, uint32_t pointer, uint16_t converter)
{
    int at = data_start + static_cast<int>(static_cast<uint16_t>(pointer & 0xFFFF) - converter);
    if (at < data_start || frame_bytes_left(at) == 0)
        return "";
    frame_reader r(pd, at);
    return smb_read_string(r).text;
}

// The text of a fixed-width name field, up to its first NUL.
std::string fixed_name(const uint8_t *bytes, int width)
{
    int n = 0;
    while (n < width && bytes[n] != 0)
        n++;
    return std::string(reinterpret_cast<const char *>(bytes), static_cast<size_t>(n));
}

// The response header of the two enumerations; empty when it was not all captured.
struct enum_header {
    uint16_t converter;
    uint16_t entries;
    uint16_t available;
};
std::optional<enum_header> enumeration_header(smb_fields &f)
{
    f.number(2, "Status: %u");
    std::optional<uint32_t> converter = f.number(2, "Convert: %u");
    std::optional<uint32_t> entries = f.number(2, "Entry Count: %u");
    std::optional<uint32_t> available = f.number(2, "Available Entries: %u");
    if (!converter || !entries || !available)
        return std::nullopt;
    return enum_header{
        static_cast<uint16_t>(*converter), static_cast<uint16_t>(*entries), static_cast<uint16_t>(*available)};
}

// A list item over per_entry bytes for each available entry, within the captured bytes.
proto_node *list_item(proto_node *tree, int at, int per_entry, int available, const char *label, int subtree)
{
    int length = per_entry * available;
    int left = frame_bytes_left(at);
    proto_node *item = proto_tree_add_text(tree, at, length < left ? length : left, "%s", label);
    return proto_item_make_subtree(item, subtree);
}

constexpr int SHARE_ENTRY_LENGTH = 20;
constexpr int SHARE_NAME_LENGTH = 13;

void share_enum_response(const uint8_t *pd, int p, int d, proto_node *tree)
{
    proto_tree_add_text(tree, p, 0, "Function Code: NetShareEnum");
    smb_fields f(pd, p, tree);
    std::optional<enum_header> h = enumeration_header(f);
    if (!h)
        return;
    proto_node *shares = list_item(
        tree, p + 8, SHARE_ENTRY_LENGTH, h->available, "Available Shares", ett_lanman_shares);
    int at = p + 8;
    for (int i = 0; i < h->entries; i++, at += SHARE_ENTRY_LENGTH) {
        frame_reader r(pd, at, SHARE_ENTRY_LENGTH, READ_LITTLE_ENDIAN);
        const uint8_t *entry = r.bytes(SHARE_ENTRY_LENGTH);
        if (!entry)
            break;
        std::string name = fixed_name(entry, SHARE_NAME_LENGTH);
        proto_node *item = proto_tree_add_text(shares, at, SHARE_ENTRY_LENGTH, "Share %s", name.c_str());
        proto_node *share = proto_item_make_subtree(item, ett_lanman_share);
        proto_tree_add_text(share, at, SHARE_NAME_LENGTH, "Share Name: %s", name.c_str());
        // The type after the name and its pad byte, then the comment pointer.
        uint16_t type = static_cast<uint16_t>(entry[14] | entry[15] << 8);
        uint32_t pointer = static_cast<uint32_t>(entry[16] | entry[17] << 8 | entry[18] << 16) |
                           static_cast<uint32_t>(entry[19]) << 24;
        proto_tree_add_text(share, at + 14, 2, "Share Type: %u", type);
        proto_tree_add_text(share, at + 16, 4, "Share Comment: %s", comment_at(pd, d, pointer, h->converter).c_str());
    }
}

void server_enum_response(const uint8_t *pd, int p, int d, int level, proto_node *tree)
{
    proto_tree_add_text(tree, p, 0, "Function Code: NetServerEnum2");
    smb_fields f(pd, p, tree);
    std::optional<enum_header> h = enumeration_header(f);
    if (!h)
        return;
    proto_node *servers = list_item(tree, p + 8, 26, h->available, "Servers", ett_lanman_servers);
    const int entry_length = level ? 26 : 16;
    int at = p + 8;
    for (int i = 0; i < h->entries && frame_bytes_left(at) > 16; i++, at += entry_length) {
        frame_reader r(pd, at, -1, READ_LITTLE_ENDIAN);
        std::string name = fixed_name(r.bytes(16), 16);
        int left = frame_bytes_left(at);
        proto_node *item = proto_tree_add_text(
            servers, at, entry_length < left ? entry_length : left, "Server %s", name.c_str());
        smb_fields e(pd, at, proto_item_make_subtree(item, ett_lanman_server));
        e.text(16, "Server Name: %s", name.c_str());
        if (!level)
            continue;
        e.number(1, "Major Version: %u");
        e.number(1, "Minor Version: %u");
        e.bits(4, "Server Type: 0x%08X", ett_lanman_server_type, browser_server_type_lines);
        frame_reader c(pd, e.offset(), 4, READ_LITTLE_ENDIAN);
        if (std::optional<uint32_t> pointer = c.le32())
            e.text(4, "Server Comment: %s", comment_at(pd, d, *pointer, h->converter).c_str());
        else
            e.rest_as_data();
    }
}

// The two descriptors after a request's function code.
struct descriptors {
    std::string parameter;
    std::string result;
};

}  // namespace

int dissect_lanman(const uint8_t *pd, int, frame_data *fd, proto_node *tree, proto_node *smb_tree,
                   smb_command_context ctx, int, int smb_offset, int, int request, const char *, int data_offset, int,
                   int parameter_offset, int parameter_count)
{
    smb_request_val *record = ctx.request;
    if (!record)
        return 0;
    packet_column_set_text(fd, COLFMT_PROTOCOL, "LANMAN");
    const int p = smb_offset + parameter_offset;
    const int d = smb_offset + data_offset;
    if (request) {
        frame_reader r(pd, p, -1, READ_LITTLE_ENDIAN);
        std::optional<uint16_t> code = r.le16();
        if (!code)
            return 0;
        record->lanman_function_code = *code;
        record->lanman_response_seen = 0;
        descriptors desc;
        desc.parameter = smb_read_string(r).text;
        desc.result = smb_read_string(r).text;
        record->lanman_parameter_descriptor = desc.parameter;
        record->lanman_return_descriptor = desc.result;
        proto_node *lanman_tree = nullptr;
        if (smb_tree) {
            int left = frame_bytes_left(p);
            proto_node *item = proto_tree_add_item(
                tree, proto_lanman, p, parameter_count < left ? parameter_count : left);
            lanman_tree = proto_item_make_subtree(item, ett_lanman);
        }
        smb_fields f(pd, p, lanman_tree);
        const lanman_function *function = lanman_find_function(*code);
        if (*code == NET_SHARE_ENUM) {
            packet_column_set_text(fd, COLFMT_INFO, "NetShareEnum Request");
            f.text(2, "Function Code: %s", "NetShareEnum");
        } else if (*code == NET_SERVER_ENUM2) {
            packet_column_set_format(fd, COLFMT_INFO, "NetServerEnum2 %s", "Request");
            f.text(2, "Function Code: %s", "NetServerEnum2");
        } else if (function) {
            packet_column_set_format(fd, COLFMT_INFO, "%s Request", function->name);
            f.text(2, "%s Request", function->name);
        } else {
            packet_column_set_format(fd, COLFMT_INFO, "Unknown LANMAN Request: %u", *code);
            f.text(2, "Function Code: %s", ("Unknown LANMAN Request: " + std::to_string(*code)).c_str());
        }
        f.string("Parameter Descriptor: %s");
        f.string("Return Descriptor: %s");
        if (*code == NET_SHARE_ENUM) {
            f.number(2, "Detail Level: %u");
            f.number(2, "Receive Buffer Length: %u");
            return 0;
        }
        if (*code == NET_SERVER_ENUM2) {
            if (std::optional<uint32_t> level = f.number(2, "Info Detail Level: %u"))
                record->lanman_information_level = static_cast<uint16_t>(*level);
            f.number(2, "Receive Buffer Length: %u");
            f.bits(4, "Server Types Required: 0x%08X", ett_lanman_server_type, browser_server_type_lines);
            return 1;
        }
        if (lanman_tree && !f.cut()) {
            lanman_walker_start(desc.parameter, f.offset());
            walk(pd, function ? function->request_parameters : nullptr, TRUE, lanman_tree);
        }
        return 0;
    }

    if (record->lanman_response_seen == 1) {
        packet_column_set_text(fd, COLFMT_INFO, "Transact Continuation");
        if (smb_tree) {
            int left = frame_bytes_left(d);
            proto_node *item = proto_tree_add_item(tree, proto_lanman, d, left);
            proto_node *lanman_tree = proto_item_make_subtree(item, ett_lanman);
            if (left > 0)
                proto_tree_add_text(lanman_tree, d, left, "Payload: %s", packet_escaped_text(pd + d, left));
        }
        return 1;
    }
    record->lanman_response_seen = 1;
    proto_node *lanman_tree = nullptr;
    if (smb_tree) {
        proto_node *item = proto_tree_add_item(tree, proto_lanman, p, frame_bytes_left(p));
        lanman_tree = proto_item_make_subtree(item, ett_lanman);
    }
    const int code = record->lanman_function_code;
    if (code == NET_SHARE_ENUM) {
        packet_column_set_text(fd, COLFMT_INFO, "NetShareEnum Response");
        if (lanman_tree)
            share_enum_response(pd, p, d, lanman_tree);
        return 0;
    }
    if (code == NET_SERVER_ENUM2) {
        packet_column_set_format(fd, COLFMT_INFO, "NetServerEnum2 %s", "Response");
        if (lanman_tree)
            server_enum_response(pd, p, d, record->lanman_information_level, lanman_tree);
        return 0;
    }
    const lanman_function *function = lanman_find_function(code);
    if (function) {
        packet_column_set_format(fd, COLFMT_INFO, "%s Response", function->name);
        proto_tree_add_text(lanman_tree, p, 0, "%s Response", function->name);
    } else {
        packet_column_set_format(fd, COLFMT_INFO, "Unknown LANMAN Response: %u", code);
        proto_tree_add_text(lanman_tree, p, 0, "Function Code: Unknown LANMAN Response: %u", code);
    }
    smb_fields f(pd, p, lanman_tree);
    f.number(2, "Status: %u");
    f.number(2, "Convert: %u");
    if (lanman_tree && !f.cut()) {
        lanman_walker_start(record->lanman_parameter_descriptor.value_or(""), p + 4);
        walk(pd, function ? function->response_parameters : nullptr, FALSE, lanman_tree);
    }
    return 1;
}

int lanman_route_pipe(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, proto_node *smb_tree,
                      smb_command_context ctx, int length, int smb_offset, int error_code, int request,
                      const char *pipe_name, int data_offset, int data_count, int parameter_offset, int parameter_count)
{
    if (std::strcmp(pipe_name, "LANMAN") != 0)
        return 0;
    return dissect_lanman(pd,
                          offset,
                          fd,
                          tree,
                          smb_tree,
                          ctx,
                          length,
                          smb_offset,
                          error_code,
                          request,
                          pipe_name,
                          data_offset,
                          data_count,
                          parameter_offset,
                          parameter_count);
}

void register_lanman()
{
    static int *subtrees[] = {
        &ett_lanman,
        &ett_lanman_servers,
        &ett_lanman_server,
        &ett_lanman_shares,
        &ett_lanman_share,
        &ett_lanman_server_type,
    };
    proto_lanman = proto_declare_protocol("Microsoft Windows Lanman Protocol", "lanman");
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
