// ONC RPC: calls and replies on any TCP or UDP port, the program and procedure tables, reply matching
// and the XDR routines of the program decoders.
#include <cinttypes>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

#include "column.h"
#include "conversation.h"
#include "decoder-entries.h"
#include "field-add.h"
#include "frame-bytes.h"

namespace {

enum {
    RPC_CALL = 0,
    RPC_REPLY = 1
};
constexpr uint32_t RPC_VERSION = 2;
constexpr uint32_t AUTH_UNIX = 1;
constexpr int CALL_RING_SLOTS = 1000;

int proto_rpc = -1;
int hf_rpc_lastfrag = -1;
int hf_rpc_fraglen = -1;
int hf_rpc_xid = -1;
int hf_rpc_msgtyp = -1;
int hf_rpc_replystat = -1;
int hf_rpc_state_accept = -1;
int hf_rpc_state_reject = -1;
int hf_rpc_state_auth = -1;
int hf_rpc_version = -1;
int hf_rpc_version_min = -1;
int hf_rpc_version_max = -1;
int hf_rpc_program = -1;
int hf_rpc_programversion = -1;
int hf_rpc_programversion_min = -1;
int hf_rpc_programversion_max = -1;
int hf_rpc_procedure = -1;
int hf_rpc_auth_flavor = -1;
int hf_rpc_auth_length = -1;
int hf_rpc_auth_stamp = -1;
int hf_rpc_auth_uid = -1;
int hf_rpc_auth_gid = -1;
int hf_rpc_auth_machinename = -1;
int hf_rpc_dup = -1;
int hf_rpc_call_dup = -1;
int hf_rpc_reply_dup = -1;
int hf_rpc_value_follows = -1;
int ett_rpc = 0;
int ett_rpc_string = 0;
int ett_rpc_cred = 0;
int ett_rpc_verf = 0;
int ett_rpc_gids = 0;

const bool_text_pair yes_no = {"Yes", "No"};

const value_name rpc_msg_type_names[] = {
    {RPC_CALL, "Call"},
    {RPC_REPLY, "Reply"},
    {0, nullptr},
};
const value_name rpc_reply_state_names[] = {
    {0, "accepted"},
    {1, "denied"},
    {0, nullptr},
};
const value_name rpc_accept_state_names[] = {
    {0, "RPC executed successfully"},
    {1, "remote hasn't exported program"},
    {2, "remote can't support version #"},
    {3, "program can't support procedure"},
    {4, "procedure can't decode params"},
    {0, nullptr},
};
const value_name rpc_reject_state_names[] = {
    {0, "RPC_MISMATCH"},
    {1, "AUTH_ERROR"},
    {0, nullptr},
};
const value_name rpc_auth_state_names[] = {
    {1, "bad credential (seal broken)"},
    {2, "client must begin new session"},
    {3, "bad verifier (seal broken)"},
    {4, "verifier expired or replayed"},
    {5, "rejected for security reasons"},
    {0, nullptr},
};

// A registered program.
struct rpc_program_entry {
    int proto;
    int subtree;
    std::string short_name;  // the protocol's abbreviation, upper-cased
};

struct rpc_procedure_key {
    uint32_t program, version, procedure;
    bool operator==(const rpc_procedure_key &) const = default;
};
struct rpc_procedure_key_hash {
    size_t operator()(const rpc_procedure_key &k) const { return (k.version << 16) ^ k.program ^ (k.procedure << 24); }
};

// Filled at start-up by the programs' hand-offs. The procedure entries' addresses stay valid (the
// call records point at them) because a node of an unordered_map never moves.
std::unordered_map<uint32_t, rpc_program_entry> rpc_programs;
std::unordered_map<rpc_procedure_key, rpc_procedure_entry, rpc_procedure_key_hash> rpc_procedures;

// The remembered calls: the oldest is overwritten once all slots are in use.
struct rpc_call_ring {
    rpc_call_record slots[CALL_RING_SLOTS];
    int count;
    int newest;
} call_ring;

// What the first decode of a frame found for the RPC message at offset; every later decode shows the
// same, so that selecting, printing or reading through a read filter make no duplicates.
struct rpc_frame_result {
    int offset;
    uint32_t msg_type;
    int repeated;                          // a call whose xid was seen before, or a reply after an earlier one
    uint32_t program, version, procedure;  // a reply's call
    rpc_frame_result *next;                // another message of the same frame
};
std::deque<rpc_frame_result> frame_results;

// The address that stands for the server in RPC's conversations, so that a reply is matched whichever
// server sent it.
const net_address empty_address = {ADDR_NONE, 0, nullptr};

int has_bytes(int offset, int64_t length)
{
    return offset >= 0 && length >= 0 && offset + length <= dstate.captured_length;
}

std::optional<uint32_t> xdr_word(const uint8_t *pd, int offset)
{
    frame_reader r(pd, offset, 4);
    return r.be32();
}

const rpc_program_entry *find_program(uint32_t program)
{
    auto it = rpc_programs.find(program);
    return it == rpc_programs.end() ? nullptr : &it->second;
}

const rpc_procedure_entry *find_procedure(uint32_t program, uint32_t version, uint32_t procedure)
{
    auto it = rpc_procedures.find({program, version, procedure});
    return it == rpc_procedures.end() ? nullptr : &it->second;
}

const char *procedure_name(const rpc_procedure_entry *entry, uint32_t procedure)
{
    static char unnamed[20];
    if (entry && entry->name)
        return entry->name;
    std::snprintf(unnamed, sizeof unnamed, "proc-%" PRIu32, procedure);
    return unnamed;
}

const char *short_name_of(const rpc_program_entry *program)
{
    return program->short_name.empty() ? "Unknown" : program->short_name.c_str();
}

}  // namespace

void rpc_init()
{
    call_ring = {};
    frame_results.clear();
}

namespace {

// Text of a counted item: what it holds, or what is missing of it.
std::string counted_text(const uint8_t *contents, uint32_t length, int copied, int cut, int is_string)
{
    std::string shown;
    if (length == 0)
        shown = "<EMPTY>";
    else if (is_string)
        shown = std::string(reinterpret_cast<const char *>(contents), static_cast<size_t>(copied)).c_str();
    else
        shown = "<DATA>";
    if (cut)
        shown += "<TRUNCATED>";
    return shown;
}

rpc_frame_result *frame_result_at(frame_data *fd, int offset)
{
    frame_proto_data *data = frame_get_proto_data(fd, proto_rpc);
    for (auto *r = data ? static_cast<rpc_frame_result *>(data->proto_data) : nullptr; r; r = r->next)
        if (r->offset == offset)
            return r;
    return nullptr;
}

void keep_frame_result(frame_data *fd, const rpc_frame_result &result)
{
    frame_results.push_back(result);
    rpc_frame_result *kept = &frame_results.back();
    if (frame_proto_data *data = frame_get_proto_data(fd, proto_rpc)) {
        kept->next = static_cast<rpc_frame_result *>(data->proto_data);
        data->proto_data = kept;
    } else {
        kept->next = nullptr;
        frame_add_proto_data(fd, proto_rpc, kept);
    }
}

// The first decode of a message: whether it is RPC, and for a call or reply that is, what the ring
// says of it (the ring and the reply count move only here). Nothing changes when it is not RPC.
int recognise(const uint8_t *pd, int msg, uint32_t xid, uint32_t msg_type, rpc_frame_result *result)
{
    *result = {msg, msg_type, FALSE, 0, 0, 0, nullptr};
    if (msg_type == RPC_CALL) {
        auto version = xdr_word(pd, msg + 8);
        auto program = xdr_word(pd, msg + 12);
        if (!version || !program || *version != RPC_VERSION || !find_program(*program))
            return FALSE;
        auto program_version = xdr_word(pd, msg + 16);
        auto procedure = xdr_word(pd, msg + 20);
        // A call cut short before its procedure is shown but not remembered.
        if (!program_version || !procedure)
            return TRUE;
        conversation *conv = conversation_find(
            &dstate.src, &empty_address, dstate.port_kind, dstate.src_port, dstate.dst_port);
        if (!conv)
            conv = conversation_add(
                &dstate.src, &empty_address, dstate.port_kind, dstate.src_port, dstate.dst_port, nullptr);
        if (rpc_call_find(xid, conv)) {
            result->repeated = TRUE;
        } else {
            rpc_call_record call = {xid,
                                    conv,
                                    0,
                                    *program,
                                    *program_version,
                                    *procedure,
                                    find_procedure(*program, *program_version, *procedure)};
            rpc_call_remember(&call);
        }
        return TRUE;
    }
    if (msg_type != RPC_REPLY)
        return FALSE;
    const conversation *conv = conversation_find(
        &empty_address, &dstate.dst, dstate.port_kind, dstate.src_port, dstate.dst_port);
    rpc_call_record *call = conv ? rpc_call_find(xid, conv) : nullptr;
    if (!call)
        return FALSE;
    call->reply_count++;
    result->repeated = call->reply_count > 1;
    result->program = call->program;
    result->version = call->version;
    result->procedure = call->procedure;
    return TRUE;
}

void add_duplicate(proto_node *rpc_tree, frame_data *fd, uint32_t xid, int hf_kind)
{
    packet_column_append_format(fd, COLFMT_INFO, " dup XID 0x%x", xid);
    proto_tree_add_hidden_item(rpc_tree, hf_rpc_dup, 0, 0, xid);
    proto_tree_add_hidden_item(rpc_tree, hf_kind, 0, 0, xid);
}

void add_procedure_item(proto_node *tree, int start, int length, const char *name, uint32_t procedure)
{
    proto_tree_add_uint_labelled(
        tree, hf_rpc_procedure, start, length, procedure, "Procedure: %s (%u)", name, procedure);
}

// What the header said, for the program's part of the message.
struct rpc_header {
    const rpc_program_entry *program;
    uint32_t version;
    uint32_t procedure;
    const char *procedure_name;
    rpc_decoder decoder;
    int end;       // the offset after the header
    int is_whole;  // FALSE when the header was cut short
};

void set_info(frame_data *fd, uint32_t version, const char *name, uint32_t msg_type, uint32_t xid)
{
    packet_column_set_format(
        fd, COLFMT_INFO, "V%u %s %s XID 0x%x", version, name, packet_value_name(msg_type, rpc_msg_type_names), xid);
}

// Credentials or a verifier at *offset, moving past them. When they were not all captured the header
// ends there, cut short: what is left is data, not the program's arguments or a reply's states.
int take_auth(const uint8_t *pd, int *offset, frame_data *fd, proto_node *rpc_tree, rpc_decoder add)
{
    int next = add(pd, *offset, fd, rpc_tree);
    if (next == *offset) {
        dissect_data(pd, *offset, fd, rpc_tree);
        return FALSE;
    }
    *offset = next;
    return TRUE;
}

rpc_header decode_call(const uint8_t *pd, int msg, frame_data *fd, proto_node *rpc_tree, uint32_t xid,
                       const rpc_frame_result &result)
{
    rpc_header h{};
    // The first decode found these two words.
    auto rpc_version = xdr_word(pd, msg + 8);
    auto program = xdr_word(pd, msg + 12);
    if (!rpc_version || !program || !(h.program = find_program(*program)))
        return h;
    uint32_t number = *program;
    proto_tree_add_item(rpc_tree, hf_rpc_version, msg + 8, 4, *rpc_version);
    proto_tree_add_uint_labelled(
        rpc_tree, hf_rpc_program, msg + 12, 4, number, "Program: %s (%u)", short_name_of(h.program), number);
    packet_column_set_text(fd, COLFMT_PROTOCOL, short_name_of(h.program));
    auto version = xdr_word(pd, msg + 16);
    if (!version)
        return h;
    h.version = *version;
    proto_tree_add_item(rpc_tree, hf_rpc_programversion, msg + 16, 4, h.version);
    auto procedure = xdr_word(pd, msg + 20);
    if (!procedure)
        return h;
    h.procedure = *procedure;
    const rpc_procedure_entry *entry = find_procedure(number, h.version, h.procedure);
    h.procedure_name = procedure_name(entry, h.procedure);
    h.decoder = entry ? entry->call : nullptr;
    add_procedure_item(rpc_tree, msg + 20, 4, h.procedure_name, h.procedure);
    set_info(fd, h.version, h.procedure_name, RPC_CALL, xid);
    if (result.repeated)
        add_duplicate(rpc_tree, fd, xid, hf_rpc_call_dup);
    h.end = msg + 24;
    if (!take_auth(pd, &h.end, fd, rpc_tree, rpc_add_credentials) ||
        !take_auth(pd, &h.end, fd, rpc_tree, rpc_add_verifier))
        return h;
    h.is_whole = TRUE;
    return h;
}

rpc_header decode_reply(const uint8_t *pd, int msg, frame_data *fd, proto_node *rpc_tree, uint32_t xid,
                        const rpc_frame_result &result)
{
    rpc_header h{};
    // Programs are never taken away, so the call's program is still there.
    if (!(h.program = find_program(result.program)))
        return h;
    h.version = result.version;
    h.procedure = result.procedure;
    const rpc_procedure_entry *entry = find_procedure(result.program, result.version, result.procedure);
    h.procedure_name = procedure_name(entry, result.procedure);
    h.decoder = entry ? entry->reply : nullptr;
    packet_column_set_text(fd, COLFMT_PROTOCOL, short_name_of(h.program));
    set_info(fd, h.version, h.procedure_name, RPC_REPLY, xid);
    proto_tree_add_uint_labelled(
        rpc_tree, hf_rpc_program, 0, 0, result.program, "Program: %s (%u)", short_name_of(h.program), result.program);
    proto_tree_add_item(rpc_tree, hf_rpc_programversion, 0, 0, h.version);
    add_procedure_item(rpc_tree, 0, 0, h.procedure_name, h.procedure);
    if (result.repeated)
        add_duplicate(rpc_tree, fd, xid, hf_rpc_reply_dup);

    auto state = xdr_word(pd, msg + 8);
    if (!state)
        return h;
    proto_tree_add_item(rpc_tree, hf_rpc_replystat, msg + 8, 4, *state);
    int at = msg + 12;
    if (*state == 0) {
        if (!take_auth(pd, &at, fd, rpc_tree, rpc_add_verifier))
            return h;
        auto accept = xdr_word(pd, at);
        if (!accept)
            return h;
        proto_tree_add_item(rpc_tree, hf_rpc_state_accept, at, 4, *accept);
        at += 4;
        if (*accept == 2) {
            if (!has_bytes(at, 8))
                return h;
            proto_tree_add_item(rpc_tree, hf_rpc_programversion_min, at, 4, *xdr_word(pd, at));
            proto_tree_add_item(rpc_tree, hf_rpc_programversion_max, at + 4, 4, *xdr_word(pd, at + 4));
            at += 8;
        }
    } else if (*state == 1) {
        auto reject = xdr_word(pd, at);
        if (!reject)
            return h;
        proto_tree_add_item(rpc_tree, hf_rpc_state_reject, at, 4, *reject);
        at += 4;
        if (*reject == 0) {
            if (!has_bytes(at, 8))
                return h;
            proto_tree_add_item(rpc_tree, hf_rpc_version_min, at, 4, *xdr_word(pd, at));
            proto_tree_add_item(rpc_tree, hf_rpc_version_max, at + 4, 4, *xdr_word(pd, at + 4));
            at += 8;
        } else if (*reject == 1) {
            auto auth = xdr_word(pd, at);
            if (!auth)
                return h;
            proto_tree_add_item(rpc_tree, hf_rpc_state_auth, at, 4, *auth);
            at += 4;
        }
    }
    h.end = at;
    h.is_whole = TRUE;
    return h;
}

// A credential or verifier: flavor, length and a body padded to a multiple of 4, all captured, or
// nothing at all.
int add_auth(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, const char *title, int subtree)
{
    auto length = xdr_word(pd, offset + 4);
    if (!has_bytes(offset, 8) || !length)
        return offset;
    int64_t padded = rpc_pad_to_4(*length);
    if (!has_bytes(offset, 8 + padded))
        return offset;
    int total = static_cast<int>(8 + padded);
    proto_node *item = proto_tree_add_text(tree, offset, total, "%s", title);
    rpc_add_auth_body(pd, offset, fd, proto_item_make_subtree(item, subtree));
    return offset + total;
}

}  // namespace

const value_name rpc_auth_flavor_names[] = {
    {0, "AUTH_NULL"},
    {1, "AUTH_UNIX"},
    {2, "AUTH_SHORT"},
    {3, "AUTH_DES"},
    {0, nullptr},
};

int rpc_declare_program_protocol(const char *name, const char *abbrev, int *subtree)
{
    int *const subtrees[] = {subtree};
    int proto = proto_declare_protocol(name, abbrev);
    proto_declare_subtrees(subtrees, array_length(subtrees));
    return proto;
}

void rpc_add_program(int proto, uint32_t program, int subtree)
{
    const char *abbrev = proto_field_abbrev(proto);
    std::string short_name = abbrev ? abbrev : "";
    for (char &c : short_name)
        c = g_ascii_toupper(c);
    rpc_programs[program] = rpc_program_entry{proto, subtree, short_name};
}

void rpc_add_procedures(uint32_t program, uint32_t version, const rpc_procedure_row *rows)
{
    for (const rpc_procedure_row *row = rows; row->name; row++)
        rpc_procedures[{program, version, row->procedure}] = rpc_procedure_entry{row->name, row->call, row->reply};
}

const char *rpc_program_short_name(uint32_t program)
{
    const rpc_program_entry *entry = find_program(program);
    return entry ? short_name_of(entry) : "Unknown";
}

void rpc_call_remember(const rpc_call_record *call)
{
    int slot = call_ring.count < CALL_RING_SLOTS ? call_ring.count++ : (call_ring.newest + 1) % CALL_RING_SLOTS;
    call_ring.newest = slot;
    call_ring.slots[slot] = *call;
}

rpc_call_record *rpc_call_find(uint32_t xid, const conversation *conv)
{
    if (call_ring.count == 0)
        return nullptr;
    int i = call_ring.newest;
    do {
        rpc_call_record *call = &call_ring.slots[i];
        if (call->xid == xid && call->conv == conv)
            return call;
        i = (i + call_ring.count - 1) % call_ring.count;
    } while (i != call_ring.newest);
    return nullptr;
}

int dissect_rpc(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    // On TCP a record mark comes first.
    const bool marked = dstate.port_kind == PORT_TCP;
    const int msg = marked ? offset + 4 : offset;
    // Nearly every payload tried is no RPC message at all: most are told by their message type, read
    // with the mark and the XID in one look.
    const int head_length = msg + 8 - offset;
    const frame_reader head(pd, offset, head_length);
    if (!head.has(head_length))
        return FALSE;
    // Inside the checked head: these reads cannot fail.
    const uint32_t msg_type = *head.peek_be32(head_length - 4);
    if (msg_type != RPC_CALL && msg_type != RPC_REPLY)
        return FALSE;
    std::optional<uint32_t> mark;
    if (marked)
        mark = head.peek_be32();
    const uint32_t xid = *head.peek_be32(head_length - 8);
    rpc_frame_result result;
    if (const rpc_frame_result *known = frame_result_at(fd, msg)) {
        result = *known;
    } else {
        if (frame_visited(fd) || !recognise(pd, msg, xid, msg_type, &result))
            return FALSE;
        keep_frame_result(fd, result);
    }

    packet_column_set_text(fd, COLFMT_PROTOCOL, "RPC");
    proto_node *rpc_item = proto_tree_add_item(tree, proto_rpc, msg, frame_bytes_left(msg));
    proto_node *rpc_tree = proto_item_make_subtree(rpc_item, ett_rpc);
    if (mark) {
        proto_tree_add_item(rpc_tree, hf_rpc_lastfrag, offset, 4, *mark >> 31);
        proto_tree_add_item(rpc_tree, hf_rpc_fraglen, offset, 4, *mark & 0x7FFFFFFFu);
    }
    proto_tree_add_uint_labelled(rpc_tree, hf_rpc_xid, msg, 4, xid, "XID: 0x%x (%u)", xid, xid);
    proto_tree_add_item(rpc_tree, hf_rpc_msgtyp, msg + 4, 4, msg_type);

    rpc_header h = msg_type == RPC_CALL ? decode_call(pd, msg, fd, rpc_tree, xid, result)
                                        : decode_reply(pd, msg, fd, rpc_tree, xid, result);
    if (!h.is_whole || !h.program)
        return TRUE;
    proto_item_set_length(rpc_item, h.end - msg);

    proto_node *program_item = proto_tree_add_item(tree, h.program->proto, h.end, frame_bytes_left(h.end));
    proto_node *program_tree = proto_item_make_subtree(program_item, h.program->subtree);
    proto_tree_add_item(program_tree, hf_rpc_programversion, 0, 0, h.version);
    add_procedure_item(program_tree, 0, 0, h.procedure_name, h.procedure);
    int end = h.end;
    if (h.decoder) {
        int next = h.decoder(pd, end, fd, program_tree);
        if (next > end)
            end = next;
    }
    dissect_data(pd, end, fd, program_tree);
    return TRUE;
}

int64_t rpc_pad_to_4(int64_t length)
{
    return (length + 3) & ~static_cast<int64_t>(3);
}

int rpc_add_xdr_uint32(const uint8_t *pd, int offset, frame_data *, proto_node *tree, int hf)
{
    auto value = xdr_word(pd, offset);
    if (!value)
        return offset;
    proto_tree_add_item(tree, hf, offset, 4, *value);
    return offset + 4;
}

int rpc_add_xdr_uint32_text(const uint8_t *pd, int offset, frame_data *, proto_node *tree, const char *name)
{
    auto value = xdr_word(pd, offset);
    if (!value)
        return offset;
    proto_tree_add_text(tree, offset, 4, "%s: %u", name, *value);
    return offset + 4;
}

int rpc_add_xdr_uint64_text(const uint8_t *pd, int offset, frame_data *, proto_node *tree, const char *name)
{
    auto high = xdr_word(pd, offset);
    auto low = xdr_word(pd, offset + 4);
    if (!high || !low)
        return offset;
    if (*high)
        proto_tree_add_text(tree, offset, 8, "%s: 0x%x%08x", name, *high, *low);
    else
        proto_tree_add_text(tree, offset, 8, "%s: %u", name, *low);
    return offset + 8;
}

int rpc_add_xdr_string(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, int hf, std::string *text)
{
    return rpc_add_xdr_counted(pd, offset, fd, tree, hf, TRUE, text);
}

int rpc_add_xdr_opaque(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, int hf)
{
    return rpc_add_xdr_counted(pd, offset, fd, tree, hf, FALSE, nullptr);
}

int rpc_add_xdr_counted(const uint8_t *pd, int offset, frame_data *, proto_node *tree, int hf, int is_string,
                        std::string *text)
{
    const char *label = proto_field_name(hf);
    auto length = xdr_word(pd, offset);
    if (!length) {
        int rest = frame_bytes_left(offset);
        proto_node *item = proto_tree_add_text(tree, offset, rest, "%s: <TRUNCATED>", label);
        proto_tree_add_text(proto_item_make_subtree(item, ett_rpc_string), offset, rest, "length: <TRUNCATED>");
        if (text)
            *text = "<TRUNCATED>";
        return offset + rest;
    }
    int contents = offset + 4;
    int64_t available = frame_bytes_left(contents);
    int cut = available < *length;
    int copied = static_cast<int>(cut ? available : *length);
    int fill = cut ? 0 : static_cast<int>(rpc_pad_to_4(*length) - *length);
    int fill_captured = fill;
    if (fill_captured > frame_bytes_left(contents + copied))
        fill_captured = frame_bytes_left(contents + copied);

    int end = contents + copied + fill_captured;
    if (!tree && !text)
        return end;
    std::string shown = counted_text(pd + contents, *length, copied, cut, is_string);
    if (tree) {
        proto_node *item = proto_tree_add_text(tree, offset, end - offset, "%s: %s", label, shown.c_str());
        if (is_string)
            proto_tree_add_hidden_item(tree, hf, contents, copied, reinterpret_cast<const char *>(pd + contents));
        proto_node *counted_tree = proto_item_make_subtree(item, ett_rpc_string);
        proto_tree_add_text(counted_tree, offset, 4, "length: %u", *length);
        proto_tree_add_text(counted_tree, contents, copied, "contents: %s", shown.c_str());
        if (fill)
            proto_tree_add_text(counted_tree,
                                contents + copied,
                                fill_captured,
                                "fill bytes: opaque data%s",
                                fill_captured < fill ? "<TRUNCATED>" : "");
    }
    if (text)
        *text = shown;
    return end;
}

int rpc_add_xdr_list(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, rpc_decoder element)
{
    for (;;) {
        auto follows = xdr_word(pd, offset);
        if (!follows)
            return offset;
        proto_tree_add_item(tree, hf_rpc_value_follows, offset, 4, *follows);
        offset += 4;
        if (*follows != 1)
            return offset;
        int next = element(pd, offset, fd, tree);
        if (next > offset)
            offset = next;
    }
}

int rpc_add_credentials(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    return add_auth(pd, offset, fd, tree, "Credentials", ett_rpc_cred);
}

int rpc_add_verifier(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    return add_auth(pd, offset, fd, tree, "Verifier", ett_rpc_verf);
}

void rpc_add_auth_body(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    auto flavor = xdr_word(pd, offset);
    auto length = xdr_word(pd, offset + 4);
    if (!flavor || !length)
        return;
    proto_tree_add_item(tree, hf_rpc_auth_flavor, offset, 4, *flavor);
    proto_tree_add_item(tree, hf_rpc_auth_length, offset + 4, 4, *length);
    if (*flavor != AUTH_UNIX) {
        int64_t padded = rpc_pad_to_4(*length);
        if (padded && has_bytes(offset + 8, padded))
            proto_tree_add_text(tree, offset + 8, static_cast<int>(padded), "opaque data");
        return;
    }
    // The body's own length does not bound its fields: only the captured bytes do.
    auto stamp = xdr_word(pd, offset + 8);
    if (!stamp)
        return;
    proto_tree_add_item(tree, hf_rpc_auth_stamp, offset + 8, 4, *stamp);
    int at = rpc_add_xdr_string(pd, offset + 12, fd, tree, hf_rpc_auth_machinename, nullptr);
    auto uid = xdr_word(pd, at);
    if (!uid)
        return;
    proto_tree_add_item(tree, hf_rpc_auth_uid, at, 4, *uid);
    auto gid = xdr_word(pd, at + 4);
    if (!gid)
        return;
    proto_tree_add_item(tree, hf_rpc_auth_gid, at + 4, 4, *gid);
    auto count = xdr_word(pd, at + 8);
    if (!count)
        return;
    int64_t gids_length = 4 * static_cast<int64_t>(*count);
    // The item covers no more than was captured.
    int64_t shown = 4 + gids_length;
    if (shown > frame_bytes_left(at + 8))
        shown = frame_bytes_left(at + 8);
    proto_node *gids_item = proto_tree_add_text(tree, at + 8, static_cast<int>(shown), "Auxiliary GIDs");
    if (!has_bytes(at + 12, gids_length))
        return;
    proto_node *gids_tree = proto_item_make_subtree(gids_item, ett_rpc_gids);
    for (uint32_t i = 0; i < *count; i++) {
        int word = at + 12 + static_cast<int>(4 * i);
        proto_tree_add_item(gids_tree, hf_rpc_auth_gid, word, 4, *xdr_word(pd, word));
    }
}

void register_rpc()
{
    static field_reg fields[] = {
        {&hf_rpc_lastfrag, {"Last Fragment", "rpc.lastfrag", FT_BOOLEAN, 0, &yes_no, 0, "Last Fragment"}},
        {&hf_rpc_fraglen,
         {"Fragment Length", "rpc.fraglen", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Fragment Length"}},
        {&hf_rpc_xid, {"XID", "rpc.xid", FT_UINT32, DISPLAY_HEX, nullptr, 0, "XID"}},
        {&hf_rpc_msgtyp,
         {"Message Type", "rpc.msgtyp", FT_UINT32, DISPLAY_DECIMAL, rpc_msg_type_names, 0, "Message Type"}},
        {&hf_rpc_replystat,
         {"Reply State", "rpc.replystat", FT_UINT32, DISPLAY_DECIMAL, rpc_reply_state_names, 0, "Reply State"}},
        {&hf_rpc_state_accept,
         {"Accept State", "rpc.state_accept", FT_UINT32, DISPLAY_DECIMAL, rpc_accept_state_names, 0, "Accept State"}},
        {&hf_rpc_state_reject,
         {"Reject State", "rpc.state_reject", FT_UINT32, DISPLAY_DECIMAL, rpc_reject_state_names, 0, "Reject State"}},
        {&hf_rpc_state_auth,
         {"Auth State", "rpc.state_auth", FT_UINT32, DISPLAY_DECIMAL, rpc_auth_state_names, 0, "Auth State"}},
        {&hf_rpc_version, {"RPC Version", "rpc.version", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "RPC Version"}},
        {&hf_rpc_version_min,
         {"RPC Version (Minimum)", "rpc.version.min", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "RPC Version (Minimum)"}},
        {&hf_rpc_version_max,
         {"RPC Version (Maximum)", "rpc.version.max", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "RPC Version (Maximum)"}},
        {&hf_rpc_program, {"Program", "rpc.program", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Program"}},
        {&hf_rpc_programversion,
         {"Program Version", "rpc.programversion", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Program Version"}},
        {&hf_rpc_programversion_min,
         {"Program Version (Minimum)",
          "rpc.programversion.min",
          FT_UINT32,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "Program Version (Minimum)"}},
        {&hf_rpc_programversion_max,
         {"Program Version (Maximum)",
          "rpc.programversion.max",
          FT_UINT32,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "Program Version (Maximum)"}},
        {&hf_rpc_procedure, {"Procedure", "rpc.procedure", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Procedure"}},
        {&hf_rpc_auth_flavor,
         {"Flavor", "rpc.auth.flavor", FT_UINT32, DISPLAY_DECIMAL, rpc_auth_flavor_names, 0, "Flavor"}},
        {&hf_rpc_auth_length, {"Length", "rpc.auth.length", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Length"}},
        {&hf_rpc_auth_stamp, {"Stamp", "rpc.auth.stamp", FT_UINT32, DISPLAY_HEX, nullptr, 0, "Stamp"}},
        {&hf_rpc_auth_uid, {"UID", "rpc.auth.uid", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "UID"}},
        {&hf_rpc_auth_gid, {"GID", "rpc.auth.gid", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "GID"}},
        {&hf_rpc_auth_machinename,
         {"Machine Name", "rpc.auth.machinename", FT_STRING, DISPLAY_NONE, nullptr, 0, "Machine Name"}},
        {&hf_rpc_dup,
         {"Duplicate Transaction", "rpc.dup", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Duplicate Transaction"}},
        {&hf_rpc_call_dup,
         {"Duplicate Call", "rpc.call.dup", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Duplicate Call"}},
        {&hf_rpc_reply_dup,
         {"Duplicate Reply", "rpc.reply.dup", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "Duplicate Reply"}},
        {&hf_rpc_value_follows, {"Value Follows", "rpc.value_follows", FT_BOOLEAN, 0, &yes_no, 0, "Value Follows"}},
    };
    static int *subtrees[] = {&ett_rpc, &ett_rpc_string, &ett_rpc_cred, &ett_rpc_verf, &ett_rpc_gids};
    proto_rpc = proto_declare_protocol("Remote Procedure Call", "rpc");
    proto_declare_fields(proto_rpc, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
    // A registry set up again starts with empty tables, and no remembered call points into the old ones.
    rpc_programs.clear();
    rpc_procedures.clear();
    call_ring = {};
    packet_add_init_routine(rpc_init);
}
