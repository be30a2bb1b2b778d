// NetWare Core Protocol over IPX and over TCP and UDP: requests named from the function table,
// replies named from the request they answer, matched by connection and sequence number.
#include <cstdio>
#include <deque>
#include <unordered_map>

#include "column.h"
#include "conversation.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"
#include "value-text.h"

namespace {

constexpr int NCP_HEADER_LENGTH = 6;
constexpr int NCP_OVER_IP_LENGTH = 8;
constexpr int NCP_OVER_IP_REQUEST_LENGTH = 16;
constexpr uint32_t NCP_IP_REQUEST_SIGNATURE = 0x446D6454;
constexpr uint16_t NCP_PORT = 524;
constexpr uint8_t NCP_SUBFUNCTION_USED = 0xFF;

int proto_ncp = -1;
int hf_ncp_ip_signature = -1;
int hf_ncp_ip_version = -1;
int hf_ncp_type = -1;
int hf_ncp_seq = -1;
int hf_ncp_connection = -1;
int hf_ncp_task = -1;
int ett_ncp = 0;
int ett_ncp_request_fields = 0;
int ett_ncp_reply_fields = 0;

const value_name ncp_ip_signature_names[] = {
    {NCP_IP_REQUEST_SIGNATURE, "Demand Transport (Request)"},
    {0x744E6350, "Transport is NCP (Reply)"},
    {0, nullptr},
};

const value_name ncp_type_names[] = {
    {0x1111, "Create a service connection"},
    {0x2222, "Service request"},
    {0x3333, "Service reply"},
    {0x5555, "Destroy service connection"},
    {0x7777, "Burst mode transfer"},
    {0x9999, "Request being processed"},
    {0, nullptr},
};

// How a record of a request or reply body is shown.
enum {
    NCP_RECORD_END = 0,
    NCP_RECORD_TEXT = 2,     // the text alone over the record's bytes
    NCP_RECORD_UINT16 = 4,   // the text as a format given the 16-bit value
    NCP_RECORD_COUNTED = 8,  // a length byte, then that many characters, given to the text as a format
    NCP_RECORD_HANDLE = 10   // the text, then the six handle bytes as hex pairs
};

struct ncp_record_row {
    int kind;
    int length;
    const char *text;
};

struct ncp_function_row {
    uint8_t function;
    uint8_t subfunction;
    uint8_t subfunction_mask;  // 0: none; NCP_SUBFUNCTION_USED: the subfunction byte counts
    const char *name;
    const ncp_record_row *request;
    const ncp_record_row *reply;
    int completion_group;
};

const ncp_record_row get_bindery_object_id_request[] = {
    {NCP_RECORD_UINT16, 2, "Object Type: 0x%04x"},
    {NCP_RECORD_COUNTED, 48, "Object Name: %.*s"},
    {NCP_RECORD_END, 0, nullptr},
};

const ncp_record_row service_queue_job_request[] = {
    {3, 4, "The queue the job resides in"},
    {NCP_RECORD_UINT16, 2, "Job Type"},
    {NCP_RECORD_END, 0, nullptr},
};

const ncp_record_row service_queue_job_reply[] = {
    {3, 4, "Client station number: %d"},
    {3, 4, "Task Number: %d"},
    {3, 4, "User: %d"},
    {3, 4, "Server specifed to service queue entry: %08X"},
    {7, 6, "Earliest time to execute"},
    {7, 6, "When job entered queue"},
    {3, 4, "Job Number"},
    {NCP_RECORD_UINT16, 2, "Job Type"},
    {NCP_RECORD_UINT16, 2, "Job Position"},
    {NCP_RECORD_UINT16, 2, "Current status of job: 0x%02x"},
    {9, 14, "Name of file"},
    {3, 4, "File handle"},
    {3, 4, "Client station number"},
    {3, 4, "Task number"},
    {3, 4, "Job server"},
    {NCP_RECORD_END, 0, nullptr},
};

const ncp_record_row negotiate_buffer_size_request[] = {
    {NCP_RECORD_UINT16, 2, "Caller's maximum packet size: %d bytes"},
    {NCP_RECORD_END, 0, nullptr},
};

const ncp_record_row negotiate_buffer_size_reply[] = {
    {NCP_RECORD_UINT16, 2, "Packet size decided upon by file server: %d bytes"},
    {NCP_RECORD_END, 0, nullptr},
};

const ncp_record_row close_file_request[] = {
    {NCP_RECORD_HANDLE, 6, "File Handle"},
    {NCP_RECORD_END, 0, nullptr},
};

const ncp_record_row close_file_reply[] = {
    {NCP_RECORD_END, 0, nullptr},
};

const ncp_record_row read_from_file_request[] = {
    {1, 1, "Unknown"},
    {NCP_RECORD_TEXT, 6, "File Handle"},
    {3, 4, "Byte offset within file"},
    {NCP_RECORD_UINT16, 2, "Maximum data bytes to return"},
    {NCP_RECORD_END, 0, nullptr},
};

const ncp_record_row read_from_file_reply[] = {
    {NCP_RECORD_UINT16, 2, "Data bytes returned"},
    {6, 1, "Padding"},
    {5, 0, nullptr},
    {NCP_RECORD_END, 0, nullptr},
};

const ncp_function_row ncp_functions[] = {
    {0x00, 0x00, 0x00, "Create service connection", nullptr, nullptr, 4},
    {0x14, 0x00, 0x00, "Get server's clock", nullptr, nullptr, 2},
    {0x16, 0x01, 0xFF, "Get path of directory handle", nullptr, nullptr, 2},
    {0x16, 0x13, 0xFF, "Create temporary directory handle", nullptr, nullptr, 3},
    {0x16, 0x0A, 0xFF, "Create directory", nullptr, nullptr, 3},
    {0x16, 0x0D, 0xFF, "Add trustee to directory", nullptr, nullptr, 3},
    {0x17, 0x11, 0xFF, "Get fileserver information", nullptr, nullptr, 3},
    {0x17, 0x37, 0xFF, "Scan bindery object", nullptr, nullptr, 3},
    {0x17, 0x36, 0xFF, "Get bindery object name", nullptr, nullptr, 3},
    {0x17, 0x32, 0xFF, "Create bindery object", nullptr, nullptr, 3},
    {0x17, 0x39, 0xFF, "Create property", nullptr, nullptr, 3},
    {0x17, 0x41, 0xFF, "Add bindery object to set", nullptr, nullptr, 3},
    {0x17, 0x43, 0xFF, "Is bindery object in set", nullptr, nullptr, 3},
    {0x17, 0x35, 0xFF, "Get Bindery Object ID", get_bindery_object_id_request, nullptr, 3},
    {0x17, 0x7C, 0xFF, "Service Queue Job", service_queue_job_request, service_queue_job_reply, 1},
    {0x17, 0x3D, 0xFF, "Read property value", nullptr, nullptr, 2},
    {0x18, 0x00, 0x00, "End of Job", nullptr, nullptr, 4},
    {0x19, 0x00, 0x00, "Logout", nullptr, nullptr, 4},
    {0x21, 0x00, 0x00, "Negotiate Buffer Size", negotiate_buffer_size_request, negotiate_buffer_size_reply, 4},
    {0x24, 0x00, 0xFF, "Destroy service connection", nullptr, nullptr, 4},
    {0x3E, 0x53, 0xFF, "Get alternate directory search paths", nullptr, nullptr, 2},
    {0x3F, 0x89, 0xFF, "File search continue", nullptr, nullptr, 2},
    {0x42, 0x00, 0x00, "Close File", close_file_request, close_file_reply, 2},
    {0x48, 0x00, 0x00, "Read from a file", read_from_file_request, read_from_file_reply, 2},
    {0x4C, 0x11, 0xFF, "Open file", nullptr, nullptr, 2},
    {0x61, 0x00, 0x00, "Get big packet NCP max packet size", nullptr, nullptr, 2},
    {0x68, 0x01, 0xFF, "Ping for NDS NCP", nullptr, nullptr, 2},
    {0x68, 0x02, 0xFF, "Send NDS fragmented message", nullptr, nullptr, 2},
};

// The completion texts of codes 126 to 255 that have one.
const value_name ncp_completion_names[] = {
    {0x7E, "NCP boundary check failed"},
    {0x80, "Lock fail. The file is already open"},
    {0x81, "A file handle could not be allocated by the file server"},
    {0x82, "Unauthorized to open file"},
    {0x83, "Unable to read/write the volume. Possible bad sector on the file server"},
    {0x84, "Unauthorized to create the file"},
    {0x87, "An unexpected character was encountered in the filename"},
    {0x88, "FileHandle is not valid"},
    {0x89, "Unauthorized to search this directory"},
    {0x8A, "Unauthorized to delete a file in this directory"},
    {0x8B, "Unauthorized to rename a file in this directory"},
    {0x8C, "Unauthorized to modify a file in this directory"},
    {0x8D, "Some of the affected files are in use by another client"},
    {0x8E, "All of the affected files are in use by another client"},
    {0x8F, "Some of the affected file are read only"},
    {0x91, "Some of the affected files already exist"},
    {0x92, "All of the affected files already exist"},
    {0x93, "Unauthorized to read from this file"},
    {0x94, "Unauthorized to write to this file"},
    {0x95, "The affected file is detached"},
    {0x96, "The file server has run out of memory to service this request"},
    {0x98, "The affected volume is not mounted"},
    {0x99, "The file server has run out of directory space on the affected volume"},
    {0x9A, "The request attempted to rename the affected file to another volume"},
    {0x9B, "DirHandle is not associated with a valid directory path"},
    {0x9D, "A directory handle was not available for allocation"},
    {0x9E, "The filename does not conform to a legal name for this name space"},
    {0x9F, "The request attempted to delete a directory that is in use by another client"},
    {0xA0, "The request attempted to delete a directory that is not empty"},
    {0xA1, "An unrecoverable error occurred on the affected directory"},
    {0xA2, "The request attempted to read from a file region that is physically locked"},
    {0xBF, "Requests for this name space are not valid on this volume"},
    {0xC0, "Unauthorized to retrieve accounting data"},
    {0xC1, "The 'account balance' property does not exist"},
    {0xC2, "The object has exceeded its credit limit"},
    {0xC3, "Too many holds have been placed against this account"},
    {0xC4, "The account for this bindery object has been disabled"},
    {0xC5, "Access to the account has been denied because of intruder detections"},
    {0xC6, "The caller does not have operator privileges"},
    {0xD0, "Queue error"},
    {0xD1, "The queue associated with Object ID does not exist"},
    {0xD2, "A queue server is not associated with the selected queue"},
    {0xD3, "No queue rights"},
    {0xD4, "The queue associated with Object ID is full and cannot accept another request"},
    {0xD5, "The job associated with Job Number does not exist in this queue"},
    {0xD8, "Queue not active"},
    {0xDE, "Attempted to login to the file server with an incorrect password"},
    {0xDF, "Attempted to login to the file server with a password that has expired"},
    {0xE7, "No disk track"},
    {0xEA, "The bindery object is not a member of this set"},
    {0xEB, "The property is not a set property"},
    {0xEC, "The set property does not exist"},
    {0xED, "The property already exists"},
    {0xEE, "The bindery object already exists"},
    {0xEF, "Illegal characters in Object Name field"},
    {0xF0, "A wildcard was detected in a field that does not support wildcards"},
    {0xF1, "The client does not have the rights to access this bindery objecs"},
    {0xF2, "Unauthorized to read from this object"},
    {0xF3, "Unauthorized to rename this object"},
    {0xF4, "Unauthorized to delete this object"},
    {0xF5, "Unauthorized to create this object"},
    {0xF6, "Unauthorized to delete the property of this object"},
    {0xF7, "Unauthorized to create this property"},
    {0xF8, "Unauthorized to write to this property"},
    {0xF9, "Unauthorized to read this property"},
    {0xFA, "Temporary remap error"},
    {0, nullptr},
};

// Codes 126 to 255 without a text of their own.
bool completion_entry_empty(uint8_t code)
{
    switch (code) {
    case 0x85:
    case 0x90:
    case 0x9C:
    case 0xD6:
    case 0xD7:
    case 0xD9:
    case 0xDA:
    case 0xDB:
    case 0xE8:
    case 0xFB:
    case 0xFC:
    case 0xFD:
    case 0xFE:
    case 0xFF:
        return true;
    }
    return false;
}

constexpr int NCP_GROUP_QUEUE = 1;
constexpr int NCP_GROUP_BINDERY = 3;
constexpr uint8_t NCP_COMPLETION_NO_SUCH = 0xFC;

const char *ncp_completion_text(uint8_t code, int group)
{
    if (code == 0)
        return "OK";
    if (code == 3)
        return "Client not accepting messages";
    if (code < 0x7E)
        return "Unknown";
    if (const char *text = packet_value_name(code, ncp_completion_names))
        return text;
    if (!completion_entry_empty(code))
        return "Unknown";
    if (code == NCP_COMPLETION_NO_SUCH) {
        if (group == NCP_GROUP_QUEUE)
            return "The message queue cannot accept another message";
        if (group == NCP_GROUP_BINDERY)
            return "The specified bindery object does not exist";
        return "Unknown";
    }
    return "I don't know how to parse this completion code. Please send this packet trace to the "
           "developers for analysis.";
}

const ncp_function_row *ncp_find_function(uint8_t function, uint8_t subfunction)
{
    for (const ncp_function_row &row : ncp_functions)
        if (row.function == function && row.subfunction == (subfunction & row.subfunction_mask))
            return &row;
    return nullptr;
}

// ---- Request matching

struct ncp_request_key {
    const conversation *conv;
    uint8_t sequence;
    bool operator==(const ncp_request_key &other) const = default;
};

struct ncp_request_key_hash {
    size_t operator()(const ncp_request_key &k) const { return std::hash<const void *>()(k.conv) + k.sequence; }
};

struct ncp_request_record {
    uint16_t type;
    const ncp_function_row *function;
};

std::unordered_map<ncp_request_key, ncp_request_record, ncp_request_key_hash> ncp_requests;

// What a reply's first decode found, kept with its frame so that later decodes show the same.
struct ncp_reply_result {
    const ncp_function_row *function;
};
std::deque<ncp_reply_result> reply_results;

}  // namespace

void ncp_init()
{
    ncp_requests.clear();
    reply_results.clear();
}

namespace {

conversation *find_conversation(uint16_t connection)
{
    return conversation_find(&dstate.src, &dstate.dst, PORT_NCP, connection, connection);
}

void remember_request(uint16_t connection, uint8_t sequence, uint16_t type, const ncp_function_row *function)
{
    conversation *conv = find_conversation(connection);
    if (!conv)
        conv = conversation_add(&dstate.src, &dstate.dst, PORT_NCP, connection, connection, nullptr);
    ncp_requests[{conv, sequence}] = {type, function};
}

const ncp_function_row *reply_function(frame_data *fd, uint16_t connection, uint8_t sequence)
{
    if (frame_visited(fd)) {
        if (frame_proto_data *kept = frame_get_proto_data(fd, proto_ncp))
            return static_cast<ncp_reply_result *>(kept->proto_data)->function;
    }
    const ncp_function_row *function = nullptr;
    if (conversation *conv = find_conversation(connection)) {
        auto found = ncp_requests.find({conv, sequence});
        if (found != ncp_requests.end())
            function = found->second.function;
    }
    if (!frame_visited(fd)) {
        reply_results.push_back({function});
        frame_add_proto_data(fd, proto_ncp, &reply_results.back());
    }
    return function;
}

// ---- Showing bodies

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

// The records of a body from r on; what the capture cuts short goes to raw data.
void add_records(proto_node *tree, frame_reader &r, const ncp_record_row *rows)
{
    char label[ITEM_LABEL_LENGTH];
    for (const ncp_record_row *row = rows; row->kind != NCP_RECORD_END; row++) {
        int start = r.offset();
        switch (row->kind) {
        case NCP_RECORD_TEXT:
            if (!r.skip(row->length))
                break;
            proto_tree_add_text(tree, start, row->length, "%s", row->text);
            continue;
        case NCP_RECORD_HANDLE:
            if (const uint8_t *h = r.bytes(row->length)) {
                proto_tree_add_text(tree,
                                    start,
                                    row->length,
                                    "%s: %02x:%02x:%02x:%02x:%02x:%02x",
                                    row->text,
                                    h[0],
                                    h[1],
                                    h[2],
                                    h[3],
                                    h[4],
                                    h[5]);
                continue;
            }
            break;
        case NCP_RECORD_UINT16:
            if (auto value = r.be16()) {
                std::snprintf(label, sizeof label, row->text, *value);
                proto_tree_add_text(tree, start, 2, "%s", label);
                continue;
            }
            break;
        case NCP_RECORD_COUNTED: {
            auto length = r.peek_u8();
            if (!length || !r.has(*length + 1))
                break;
            const uint8_t *text = r.bytes(*length + 1) + 1;
            std::snprintf(label, sizeof label, row->text, *length, reinterpret_cast<const char *>(text));
            proto_tree_add_text(tree, start, *length + 1, "%s", label);
            continue;
        }
        default:
            if (r.skip(row->length))
                continue;
        }
        packet_rest_as_data(r, tree);
        return;
    }
}

#pragma GCC diagnostic pop

// "NCP Request Packet" or "NCP Reply Packet" over the body, with its records.
void add_body(proto_node *tree, const uint8_t *pd, int body, const char *title, int subtree_id,
              const ncp_record_row *rows)
{
    frame_reader r(pd, body);
    proto_node *item = proto_tree_add_text(tree, body, r.left(), "%s", title);
    add_records(proto_item_make_subtree(item, subtree_id), r, rows);
}

struct ncp_header {
    uint16_t type;
    uint8_t sequence;
    uint16_t connection;
};

void dissect_request(const uint8_t *pd, int start, const ncp_header &h, frame_data *fd, proto_node *tree)
{
    frame_reader r(pd, start + NCP_HEADER_LENGTH);
    auto function_code = r.u8();
    if (!function_code) {
        packet_rest_as_data(r, tree);
        return;
    }
    uint8_t subfunction = frame_reader(pd, start + 9).peek_u8().value_or(0);
    const ncp_function_row *function = ncp_find_function(*function_code, subfunction);
    const char *name = function ? function->name : "";
    if (packet_column_wanted(fd, COLFMT_INFO)) {
        if (function)
            packet_column_set_format(fd, COLFMT_INFO, "C %s", name);
        else
            packet_column_set_format(fd, COLFMT_INFO, "C Unknown Function %02X/%02X", *function_code, subfunction);
    }
    if (!frame_visited(fd))
        remember_request(h.connection, h.sequence, h.type, function);
    if (!tree)
        return;
    proto_tree_add_text(tree, r.last(), 1, "Function Code: 0x%02X (%s)", *function_code, name);
    if (!function)
        return;
    if (function->subfunction_mask == NCP_SUBFUNCTION_USED) {
        if (!field_add_text(tree, r, 2, "Packet Length: %u bytes") ||
            !field_add_text(tree, r, 1, "Subfunction Code: 0x%02x")) {
            packet_rest_as_data(r, tree);
            return;
        }
    }
    if (function->request)
        add_body(tree, pd, r.offset(), "NCP Request Packet", ett_ncp_request_fields, function->request);
}

void dissect_reply(const uint8_t *pd, int start, const ncp_header &h, frame_data *fd, proto_node *tree)
{
    frame_reader r(pd, start + NCP_HEADER_LENGTH);
    auto completion = r.peek_u8();
    if (!completion) {
        packet_rest_as_data(r, tree);
        return;
    }
    const ncp_function_row *function = reply_function(fd, h.connection, h.sequence);
    packet_column_set_text(fd, COLFMT_INFO, *completion == 0 ? "R OK" : "R Not OK");
    if (!tree)
        return;
    r.skip(1);
    const char *text = function           ? ncp_completion_text(*completion, function->completion_group)
                       : *completion == 0 ? "OK"
                                          : "Unknown";
    proto_tree_add_text(tree, r.last(), 1, "Completion Code: 0x%02x (%s)", *completion, text);
    if (!field_add_text(tree, r, 1, "Connection Status: %u")) {
        packet_rest_as_data(r, tree);
        return;
    }
    if (function && function->reply)
        add_body(tree, pd, r.offset(), "NCP Reply Packet", ett_ncp_reply_fields, function->reply);
}

bool ncp_type_is_request(uint16_t type)
{
    return type == 0x1111 || type == 0x2222 || type == 0x5555 || type == 0x7777;
}

bool ncp_type_is_reply(uint16_t type)
{
    return type == 0x3333 || type == 0x9999;
}

}  // namespace

void dissect_ncp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    int over_ip = dstate.port_kind == PORT_TCP || dstate.port_kind == PORT_UDP;
    int start = offset;
    uint32_t signature = 0;
    if (over_ip) {
        if (!packet_need_bytes(pd, offset, NCP_OVER_IP_LENGTH, fd, tree))
            return;
        signature = *frame_reader(pd, offset).peek_be32();
        start += signature == NCP_IP_REQUEST_SIGNATURE ? NCP_OVER_IP_REQUEST_LENGTH : NCP_OVER_IP_LENGTH;
    }
    if (!packet_need_bytes(pd, offset, start - offset + NCP_HEADER_LENGTH, fd, tree))
        return;
    frame_reader r(pd, start, NCP_HEADER_LENGTH);
    ncp_header h;
    h.type = *r.peek_be16();
    h.sequence = *r.peek_u8(2);
    h.connection = static_cast<uint16_t>(*r.peek_u8(5) * 256 + *r.peek_u8(3));
    packet_column_set_text(fd, COLFMT_PROTOCOL, "NCP");
    proto_node *ncp_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_ncp, start, frame_bytes_left(start));
        ncp_tree = proto_item_make_subtree(item, ett_ncp);
        if (over_ip) {
            frame_reader ip(pd, offset, start - offset);
            field_add(ncp_tree, hf_ncp_ip_signature, ip);
            field_add_text(ncp_tree, ip, 4, "Length: %u");
            if (signature == NCP_IP_REQUEST_SIGNATURE) {
                field_add(ncp_tree, hf_ncp_ip_version, ip);
                field_add_text(ncp_tree, ip, 4, "Reply buffer size: %u");
            }
        }
        r.skip(2);
        proto_tree_add_uint_labelled(ncp_tree,
                                     hf_ncp_type,
                                     start,
                                     2,
                                     h.type,
                                     "Type: %s",
                                     packet_value_name_or(h.type, ncp_type_names, "Unknown (%04X)"));
        field_add(ncp_tree, hf_ncp_seq, r);
        proto_tree_add_item(ncp_tree, hf_ncp_connection, start + 3, 3, static_cast<uint32_t>(h.connection));
        proto_tree_add_item(ncp_tree, hf_ncp_task, start + 4, 1, static_cast<uint32_t>(*r.peek_u8(1)));
    }
    if (ncp_type_is_request(h.type))
        dissect_request(pd, start, h, fd, ncp_tree);
    else if (ncp_type_is_reply(h.type))
        dissect_reply(pd, start, h, fd, ncp_tree);
    else
        dissect_data(pd, start, fd, tree);
}

void register_ncp()
{
    static field_reg fields[] = {
        {&hf_ncp_ip_signature,
         {"NCP over IP signature",
          "ncp.ip.signature",
          FT_UINT32,
          DISPLAY_HEX,
          ncp_ip_signature_names,
          0,
          "NCP over IP transport signature"}},
        {&hf_ncp_ip_version,
         {"Version", "ncp.ip.version", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "NCP over IP verion"}},
        {&hf_ncp_type, {"Type", "ncp.type", FT_UINT16, DISPLAY_HEX, nullptr, 0, "NCP message type"}},
        {&hf_ncp_seq, {"Sequence Number", "ncp.seq", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_ncp_connection, {"Connection Number", "ncp.connection", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_ncp_task, {"Task Number", "ncp.task", FT_UINT8, DISPLAY_DECIMAL}},
    };
    static int *subtrees[] = {&ett_ncp, &ett_ncp_request_fields, &ett_ncp_reply_fields};
    proto_ncp = proto_declare_protocol("NetWare Core Protocol", "ncp");
    proto_declare_fields(proto_ncp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
    packet_add_init_routine(ncp_init);
}

void handoff_ncp()
{
    dispatch_table_add("tcp.port", NCP_PORT, dissect_ncp);
    dispatch_table_add("udp.port", NCP_PORT, dissect_ncp);
}
