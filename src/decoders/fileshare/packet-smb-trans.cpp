// SMB transactions: the words of SMBtrans and SMBtrans2 requests and responses, the request record
// that names a response after its request, and the routing of SMBtrans by its name.
#include <cstdio>
#include <string>

#include "column.h"
#include "conversation.h"
#include "packet-smb.h"

namespace {

const char *const trans2_subcommand_names[] = {
    "TRANS2_OPEN",
    "TRANS2_FIND_FIRST2",
    "TRANS2_FIND_NEXT2",
    "TRANS2_QUERY_FS_INFORMATION",
    "TRANS2_QUERY_PATH_INFORMATION",
    "TRANS2_SET_PATH_INFORMATION",
    "TRANS2_QUERY_FILE_INFORMATION",
    "TRANS2_SET_FILE_INFORMATION",
    "TRANS2_FSCTL",
    "TRANS2_IOCTL2",
    "TRANS2_FIND_NOTIFY_FIRST",
    "TRANS2_FIND_NOTIFY_NEXT",
    "TRANS2_CREATE_DIRECTORY",
    "TRANS2_SESSION_SETUP",
    "TRANS2_GET_DFS_REFERRAL",
    "no such command",
    "TRANS2_REPORT_DFS_INCONSISTENCY",
};

const smb_bit_line transaction_flags[] = {
    {0x0001, "Also disconnect TID", "Dont disconnect TID"},
    {0x0002, "One way transaction", "Two way transaction"},
};

// Where a transaction's blocks are, from its words.
struct transaction_words {
    int parameter_count = 0;
    int parameter_offset = 0;
    int data_count = 0;
    int data_offset = 0;
    int setup_count = 0;
    int first_setup = -1;  // the first setup word, -1 without one
};

// The frame's conversation, made when there is none, and the message's request record.
void find_request(frame_data *fd, smb_command_context &ctx, int smb_offset, smb_request_val *scratch)
{
    conversation *conv = conversation_find(
        &dstate.src, &dstate.dst, dstate.port_kind, dstate.src_port, dstate.dst_port);
    if (!conv)
        conv = conversation_add(&dstate.src, &dstate.dst, dstate.port_kind, dstate.src_port, dstate.dst_port, nullptr);
    ctx.conv = conv;
    smb_request_key key = {conv->index, static_cast<uint16_t>(ctx.mid)};
    ctx.request = smb_request_for_message(fd, key, smb_offset, scratch);
}

int as_int(std::optional<uint32_t> v)
{
    return v ? static_cast<int>(*v) : 0;
}

// The setup words of a request, each "Setup%i: %u".
void setup_words(smb_fields &f, int count, transaction_words &w)
{
    for (int i = 1; i <= count; i++) {
        std::optional<uint16_t> setup = f.peek_le16();
        char line[32];
        std::snprintf(line, sizeof line, "Setup%i: %u", i, setup ? static_cast<unsigned>(*setup) : 0U);
        if (!f.text(2, "%s", line))
            return;
        if (i == 1)
            w.first_setup = *setup;
    }
}

// The request words of both commands, up to the byte count; empty when the capture cut them.
std::optional<transaction_words> request_words(smb_fields &f)
{
    transaction_words w;
    f.word_count();
    f.number(2, "Total Parameter Count: %u");
    f.number(2, "Total Data Count: %u");
    f.number(2, "Max Parameter Count: %u");
    f.number(2, "Max Data Count: %u");
    f.number(1, "Max Setup Count: %u");
    f.number(1, "Reserved1: %u");
    f.bits(2, "Flags: 0x%02x", ett_smb_flags, transaction_flags);
    f.number(4, "Timeout: %u");
    f.number(2, "Reserved2: %u");
    w.parameter_count = as_int(f.number(2, "Parameter Count: %u"));
    w.parameter_offset = as_int(f.number(2, "Parameter Offset: %u"));
    w.data_count = as_int(f.number(2, "Data Count: %u"));
    w.data_offset = as_int(f.number(2, "Data Offset: %u"));
    w.setup_count = as_int(f.number(1, "Setup Count: %u"));
    f.number(1, "Reserved3: %u");
    setup_words(f, w.setup_count, w);
    f.byte_count();
    if (f.cut())
        return std::nullopt;
    return w;
}

// The response words of both commands, up to the byte count.
std::optional<transaction_words> response_words(smb_fields &f)
{
    transaction_words w;
    f.word_count();
    f.number(2, "Total Parameter Count: %u");
    f.number(2, "Total Data Count: %u");
    f.number(2, "Reserved2: %u");
    w.parameter_count = as_int(f.number(2, "Parameter Count: %u"));
    w.parameter_offset = as_int(f.number(2, "Parameter Offset: %u"));
    f.number(2, "Parameter Displacement: %u");
    w.data_count = as_int(f.number(2, "Data Count: %u"));
    w.data_offset = as_int(f.number(2, "Data Offset: %u"));
    f.number(2, "Data Displacement: %u");
    w.setup_count = as_int(f.number(1, "Setup Count: %u"));
    f.number(1, "Reserved3: %u");
    if (w.setup_count != 0)
        f.number(2, "Setup: %u");
    f.byte_count();
    if (f.cut())
        return std::nullopt;
    return w;
}

// A one-byte pad line at offset, shown when the byte was captured.
void pad_line(proto_node *tree, const uint8_t *pd, int offset, const char *label)
{
    frame_reader r(pd, offset, 1);
    if (std::optional<uint8_t> pad = r.u8())
        proto_tree_add_text(tree, offset, 1, "%s: %u", label, *pad);
}

}  // namespace

const char *smb_trans2_subcommand_name(int subcommand)
{
    if (subcommand < 0 || subcommand >= static_cast<int>(std::size(trans2_subcommand_names)))
        return "no such command";
    return trans2_subcommand_names[subcommand];
}

void smb_add_block(proto_node *tree, const uint8_t *pd, int item_at, int bytes_at, int count, const char *format)
{
    int captured = frame_bytes_left(bytes_at);
    int n = count < captured ? count : captured;
    if (!tree || n <= 0)
        return;
    int item_left = frame_bytes_left(item_at);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    proto_tree_add_text(tree, item_at, n < item_left ? n : item_left, format, packet_escaped_text(pd + bytes_at, n));
#pragma GCC diagnostic pop
}

void smb_route_transaction(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, proto_node *smb_tree,
                           smb_command_context ctx, int length, int smb_offset, int error_code, int request,
                           int data_offset, int data_count, int parameter_offset, int parameter_count, int setup_offset,
                           int, const char *name)
{
    if (!name)
        return;
    std::string copy = name;
    std::string first;
    const char *rest = nullptr;
    if (!copy.empty() && copy[0] == '\\') {
        size_t second = copy.find('\\', 1);
        if (second != std::string::npos) {
            first = copy.substr(1, second - 1);
            rest = copy.c_str() + second + 1;
        }
    }
    if (rest) {
        if (first == "MAILSLOT" && dissect_mailslot(pd,
                                                    setup_offset,
                                                    fd,
                                                    tree,
                                                    smb_tree,
                                                    ctx,
                                                    length,
                                                    smb_offset,
                                                    error_code,
                                                    request,
                                                    rest,
                                                    smb_offset + data_offset,
                                                    data_count,
                                                    smb_offset + parameter_offset,
                                                    parameter_count))
            return;
        if (first == "PIPE" && lanman_route_pipe(pd,
                                                 offset,
                                                 fd,
                                                 tree,
                                                 smb_tree,
                                                 ctx,
                                                 length,
                                                 smb_offset,
                                                 error_code,
                                                 request,
                                                 rest,
                                                 data_offset,
                                                 data_count,
                                                 parameter_offset,
                                                 parameter_count))
            return;
    }
    if (parameter_count > 0) {
        smb_add_block(smb_tree,
                      pd,
                      smb_offset + parameter_offset,
                      smb_offset + parameter_offset,
                      parameter_count,
                      "Parameters: %s");
        offset = smb_offset + parameter_offset + parameter_count;
    }
    if (offset % 2) {
        frame_reader r(pd, offset, 1);
        if (std::optional<uint8_t> pad = r.u8())
            proto_tree_add_text(smb_tree, offset, 1, "Pad2: %u: %u", *pad, static_cast<unsigned>(offset));
    }
    if (data_count > 0)
        smb_add_block(smb_tree, pd, smb_offset + data_offset, smb_offset + data_offset, data_count, "Data: %s");
}

SMB_COMMAND(smb_dissect_trans)
{
    smb_request_val scratch;
    find_request(fd, ctx, smb_offset, &scratch);
    smb_request_val *record = ctx.request;
    smb_fields f(pd, offset, smb_tree);
    if (request) {
        std::optional<transaction_words> w = request_words(f);
        if (!w)
            return;
        int at = f.offset();
        std::string name;
        if (ctx.unicode) {
            if (at % 2 && !f.skip(1))
                return;
            int used = 0;
            name = smb_unicode_to_ascii(pd, f.offset(), &used);
            if (!f.unicode_string("Transact Name: %s"))
                return;
            at = f.offset() + 2;
        } else {
            frame_reader peek(pd, f.offset());
            name = smb_read_string(peek).text;
            if (!f.string("Transact Name: %s"))
                return;
            at = f.offset();
        }
        record->transaction_name = name;
        packet_column_set_format(fd, COLFMT_INFO, "%s %s", name.c_str(), "Request");
        if (at % 2) {
            pad_line(smb_tree, pd, at, "Pad1");
            at++;
        }
        smb_route_transaction(pd,
                              at,
                              fd,
                              tree,
                              smb_tree,
                              ctx,
                              length,
                              smb_offset,
                              error_code,
                              request,
                              w->data_offset,
                              w->data_count,
                              w->parameter_offset,
                              w->parameter_count,
                              offset + 29,
                              w->setup_count,
                              record->transaction_name->c_str());
        return;
    }
    if (record->transaction_name)
        packet_column_set_format(fd, COLFMT_INFO, "%s %s", record->transaction_name->c_str(), "Response");
    else
        packet_column_set_text(fd, COLFMT_INFO, "Response to unknown message");
    std::optional<transaction_words> w = response_words(f);
    if (!w)
        return;
    int at = f.offset();
    if (at % 2) {
        pad_line(smb_tree, pd, at, "Pad1");
        at++;
    }
    smb_route_transaction(pd,
                          at,
                          fd,
                          tree,
                          smb_tree,
                          ctx,
                          length,
                          smb_offset,
                          error_code,
                          request,
                          w->data_offset,
                          w->data_count,
                          w->parameter_offset,
                          w->parameter_count,
                          offset + 21,
                          w->setup_count,
                          record->transaction_name ? record->transaction_name->c_str() : nullptr);
}

SMB_COMMAND(smb_dissect_trans2)
{
    smb_request_val scratch;
    find_request(fd, ctx, smb_offset, &scratch);
    smb_request_val *record = ctx.request;
    smb_fields f(pd, offset, smb_tree);
    if (request) {
        std::optional<transaction_words> w = request_words(f);
        if (!w)
            return;
        int subcommand = 0;
        if (w->setup_count != 0 && w->first_setup >= 0) {
            subcommand = w->first_setup;
            record->trans2_subcommand = static_cast<int16_t>(subcommand);
            packet_column_set_format(fd, COLFMT_INFO, "%s %s", smb_trans2_subcommand_name(subcommand), "Request");
        }
        if (!f.text(2, "Transact Name: %s", smb_trans2_subcommand_name(subcommand)))
            return;
        int at = f.offset();
        if (at % 2) {
            pad_line(smb_tree, pd, at, "Pad1");
            at++;
        }
        if (w->parameter_count != 0) {
            smb_add_block(smb_tree,
                          pd,
                          smb_offset + w->parameter_offset,
                          smb_offset + w->parameter_offset,
                          w->parameter_count,
                          "Parameters: %s");
            at += w->parameter_count;
        }
        if (at % 2) {
            pad_line(smb_tree, pd, at, "Pad2");
            at++;
        }
        if (w->data_count != 0)
            smb_add_block(
                smb_tree, pd, smb_offset + w->data_offset, smb_offset + w->data_offset, w->data_count, "Data: %s");
        return;
    }
    packet_column_set_format(
        fd, COLFMT_INFO, "%s %s", smb_trans2_subcommand_name(record->trans2_subcommand), "response");
    std::optional<transaction_words> w = response_words(f);
    if (!w)
        return;
    int at = f.offset();
    pad_line(smb_tree, pd, at, "Pad1");
    at++;
    if (w->parameter_count != 0) {
        smb_add_block(smb_tree, pd, at, smb_offset + w->parameter_offset, w->parameter_count, "Parameter: %s");
        at += w->parameter_count;
    }
    pad_line(smb_tree, pd, at, "Pad2");
    if (w->data_count != 0)
        smb_add_block(smb_tree, pd, at + 1, smb_offset + w->data_offset, w->data_count, "Data: %s");
}
