// The SMB family's shared parts: the call of a command decoder and its context, the request table
// the transaction decoders fill, the subtree ids, and the readers and texts every SMB file uses.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "attributes.h"
#include "decoder-entries.h"
#include "frame-reader.h"
#include "proto.h"
#include "value-text.h"

struct conversation;
struct smb_request_val;

constexpr int SMB_HEADER_LENGTH = 32;
// The AndX command byte that ends a chain.
constexpr uint8_t SMB_NO_FURTHER_COMMANDS = 0xFF;

// What every command decoder of a message is given besides the bytes.
struct smb_command_context {
    uint32_t tid;
    uint32_t uid;
    uint32_t mid;
    uint32_t pid;
    conversation *conv;        // null from dissect_smb; the transaction decoders fill it
    smb_request_val *request;  // likewise
    int unicode;               // flags2 bit 0x8000: strings are 16-bit
};

// A command decoder: offset is that of its word count, smb_offset that of the SMB header; request
// is TRUE when the header's flags mark a request; error_code is the header's 16-bit error code.
// It adds items only to smb_tree (null without a tree); offsets are offsets in the frame.
typedef void (*smb_command_handler)(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree,
                                    proto_node *smb_tree, smb_command_context ctx, int length, int smb_offset,
                                    int error_code, int request);

// The decoders by command byte; a command without a decoder of its own is null (see smb_dispatch).
extern const std::array<smb_command_handler, 256> smb_command_handlers;
// Calls the decoder of command, or smb_dissect_unhandled when it has none.
void smb_dispatch(uint8_t command, const uint8_t *pd, int offset, frame_data *fd, proto_node *tree,
                  proto_node *smb_tree, smb_command_context ctx, int length, int smb_offset, int error_code,
                  int request);
// The rest of the captured message as one "Data (%u bytes)" line.
void smb_dissect_unhandled(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, proto_node *smb_tree,
                           smb_command_context ctx, int length, int smb_offset, int error_code, int request);
// Follows an AndX chain to the command at smb_offset + andx_offset, unless command is 0xFF. Only
// offsets past the current command's word count and inside the captured bytes are followed, and at
// most SMB_MAX_ANDX_LINKS of them in one message, so a chain that points back ends.
constexpr int SMB_MAX_ANDX_LINKS = 16;
void smb_andx_follow(uint8_t command, int andx_offset, int current, const uint8_t *pd, frame_data *fd, proto_node *tree,
                     proto_node *smb_tree, smb_command_context ctx, int length, int smb_offset, int error_code,
                     int request);

// The command decoders, by the files that hold them.
#define SMB_COMMAND(name)                                                                                              \
    void name([[maybe_unused]] const uint8_t *pd,                                                                      \
              [[maybe_unused]] int offset,                                                                             \
              [[maybe_unused]] frame_data *fd,                                                                         \
              [[maybe_unused]] proto_node *tree,                                                                       \
              [[maybe_unused]] proto_node *smb_tree,                                                                   \
              [[maybe_unused]] smb_command_context ctx,                                                                \
              [[maybe_unused]] int length,                                                                             \
              [[maybe_unused]] int smb_offset,                                                                         \
              [[maybe_unused]] int error_code,                                                                         \
              [[maybe_unused]] int request)
// packet-smb-session.cpp
SMB_COMMAND(smb_dissect_negprot);
SMB_COMMAND(smb_dissect_sesssetup_andx);
SMB_COMMAND(smb_dissect_logoff_andx);
SMB_COMMAND(smb_dissect_tcon);
SMB_COMMAND(smb_dissect_tcon_andx);
SMB_COMMAND(smb_dissect_tdis);
SMB_COMMAND(smb_dissect_exit);
// packet-smb-file.cpp
SMB_COMMAND(smb_dissect_open_andx);
SMB_COMMAND(smb_dissect_create);
SMB_COMMAND(smb_dissect_ctemp);
SMB_COMMAND(smb_dissect_close);
SMB_COMMAND(smb_dissect_flush);
SMB_COMMAND(smb_dissect_unlink);
SMB_COMMAND(smb_dissect_mv);
SMB_COMMAND(smb_dissect_move);
SMB_COMMAND(smb_dissect_mkdir);
SMB_COMMAND(smb_dissect_rmdir);
SMB_COMMAND(smb_dissect_chkpth);
SMB_COMMAND(smb_dissect_getatr);
SMB_COMMAND(smb_dissect_setatr);
SMB_COMMAND(smb_dissect_getattrE);
SMB_COMMAND(smb_dissect_setattrE);
SMB_COMMAND(smb_dissect_dskattr);
SMB_COMMAND(smb_dissect_search);
SMB_COMMAND(smb_dissect_findclose2);
// packet-smb-data.cpp
SMB_COMMAND(smb_dissect_read);
SMB_COMMAND(smb_dissect_write);
SMB_COMMAND(smb_dissect_lockread);
SMB_COMMAND(smb_dissect_writeunlock);
SMB_COMMAND(smb_dissect_readbraw);
SMB_COMMAND(smb_dissect_readbmpx);
SMB_COMMAND(smb_dissect_writebraw);
SMB_COMMAND(smb_dissect_writebmpx);
SMB_COMMAND(smb_dissect_lock);
SMB_COMMAND(smb_dissect_unlock);
SMB_COMMAND(smb_dissect_lseek);
SMB_COMMAND(smb_dissect_locking_andx);
SMB_COMMAND(smb_dissect_splopen);
SMB_COMMAND(smb_dissect_splwr);
SMB_COMMAND(smb_dissect_splclose);
SMB_COMMAND(smb_dissect_splretq);
// packet-smb-trans.cpp
SMB_COMMAND(smb_dissect_trans);
SMB_COMMAND(smb_dissect_trans2);

// The command's name: "SMBnegprot", or "unknown-0x15" for a byte without one.
const char *smb_command_name(uint8_t command);
// The error code's text within its class ("No Error" for class 0).
const char *smb_error_text(uint8_t error_class, uint16_t error_code);

// ---- The request table: what a transaction's request said, by conversation and MID

struct smb_request_key {
    uint32_t conversation_index;
    uint16_t mid;
};

struct smb_request_val {
    int16_t trans2_subcommand = -1;  // -1 until a SMBtrans2 request with setup words sets it
    std::optional<std::string> transaction_name;
    uint16_t mid = 0;
    uint16_t lanman_function_code = 0;
    std::optional<std::string> lanman_parameter_descriptor;
    std::optional<std::string> lanman_return_descriptor;
    uint16_t lanman_response_seen = 0;
    uint16_t lanman_information_level = 0;
};

uint32_t smb_request_key_hash(const smb_request_key &key);
int smb_request_key_equal(const smb_request_key &a, const smb_request_key &b);
// The record of key, or null.
smb_request_val *smb_request_find(const smb_request_key &key);
// The record of key, made (with the MID and nothing else known) when there is none. Records live
// until the next smb_init.
smb_request_val *smb_request_find_or_add(const smb_request_key &key);
// The record a transaction message works on. At the frame's first decode that is the table's record
// of key (made when there is none), and what it held before this message is kept with the frame; at
// every later decode it is scratch, filled with what was kept, so that the frame shows what it
// showed at first and the table does not change.
smb_request_val *smb_request_for_message(frame_data *fd, const smb_request_key &key, int smb_offset,
                                         smb_request_val *scratch);

// ---- Subtree ids, in their registered order

extern int ett_smb;
extern int ett_smb_fileattributes;
extern int ett_smb_capabilities;
extern int ett_smb_aflags;
extern int ett_smb_dialects;
extern int ett_smb_mode;
extern int ett_smb_rawmode;
extern int ett_smb_flags;
extern int ett_smb_flags2;
extern int ett_smb_desiredaccess;
extern int ett_smb_search;
extern int ett_smb_file;
extern int ett_smb_openfunction;
extern int ett_smb_filetype;
extern int ett_smb_action;
extern int ett_smb_writemode;
extern int ett_smb_lock_type;

// ---- Texts

// "%04d-%02d-%02d" and "%02d:%02d:%02d" of the DOS date and time words; one static buffer each.
const char *smb_dos_date_text(uint16_t date);
const char *smb_dos_time_text(uint16_t time);
// The UTC date of seconds since 1970 (read unsigned, so times past 2038 show as they are), and the
// time of day of the last date asked for; one static buffer each, always called as a pair.
const char *smb_utime_date_text(uint32_t seconds);
const char *smb_utime_time_text();
// The 8-bit text of the 16-bit string at offset (the first byte of each unit), up to the unit whose
// two bytes are 0 or the captured end: at most 256 characters, then "...". bytes_used gets the bytes
// of every unit before the terminating one. One of three static buffers.
const char *smb_unicode_to_ascii(const uint8_t *pd, int offset, int *bytes_used);

// The NUL-terminated 8-bit string at the reader's offset, which moves past it: its text, and the
// bytes it covers with its NUL, or up to the captured end when the capture cuts it.
struct smb_string {
    std::string text;
    int length;
    int terminated;
};
smb_string smb_read_string(frame_reader &r);

// ---- Reading a command's fields

// One line of a bit subtree: set and clear texts, or (names not null) the name of the masked value.
struct smb_bit_line {
    uint32_t mask;
    const char *set_text;
    const char *clear_text;
    const value_name *names = nullptr;
};

// A command's fields one after the other, little-endian, from its word count on, each shown as a
// line of the SMB subtree over its bytes. A field the capture cuts short ends the command: what is
// left shows as raw data and every later read gives nothing (and adds nothing).
class smb_fields {
public:
    smb_fields(const uint8_t *pd, int offset, proto_node *tree);
    int offset() const { return r_.offset(); }
    proto_node *tree() const { return tree_; }
    // Bytes captured from the next field on.
    int left() const { return r_.left(); }
    // The next byte or word without moving (empty when not captured).
    std::optional<uint8_t> peek_u8() const { return cut_ ? std::nullopt : r_.peek_u8(); }
    std::optional<uint16_t> peek_le16() const { return cut_ ? std::nullopt : r_.peek_le16(); }
    // A line of the caller's text over the next width bytes.
    int text(int width, const char *format, const char *text) ORV_PRINTF(3, 0);
    // A number of width 1, 2 or 4 shown with format, which takes one unsigned int.
    std::optional<uint32_t> number(int width, const char *format) ORV_PRINTF(3, 0);
    std::optional<uint32_t> word_count(const char *format = "Word Count (WCT): %u") ORV_PRINTF(2, 0);
    std::optional<uint32_t> byte_count(const char *format = "Byte Count (BCC): %u") ORV_PRINTF(2, 0);
    // A signed 16-bit number; format takes an int.
    std::optional<int> signed16(const char *format) ORV_PRINTF(2, 0);
    // A word of width 1, 2 or 4 shown with format (one unsigned int) and a subtree of bit lines,
    // their pictures as wide as the word.
    template <size_t N>
    ORV_PRINTF(3, 0)
    std::optional<uint32_t> bits(int width, const char *format, int subtree, const smb_bit_line (&lines)[N])
    {
        return bit_word(width, format, subtree, lines, static_cast<int>(N));
    }
    // A DOS date or time word shown with format, which takes its text.
    std::optional<uint32_t> dos_date(const char *format) ORV_PRINTF(2, 0);
    std::optional<uint32_t> dos_time(const char *format) ORV_PRINTF(2, 0);
    // A 32-bit time in seconds since 1970 as two lines over its bytes: its date, then its time.
    std::optional<uint32_t> utime(const char *date_format, const char *time_format) ORV_PRINTF(2, 0) ORV_PRINTF(3, 0);
    // A NUL-terminated 8-bit string, its item over the string and its NUL; a string the capture
    // cuts ends at the captured end. format takes the text. FALSE when nothing was left to read.
    int string(const char *format) ORV_PRINTF(2, 0);
    // A 16-bit string (smb_unicode_to_ascii), its item over the units and the terminating unit.
    int unicode_string(const char *format) ORV_PRINTF(2, 0);
    // n bytes shown as hexadecimal (packet_bytes_text) or as escaped text (packet_escaped_text).
    int hex_bytes(int n, const char *format) ORV_PRINTF(3, 0);
    int escaped_bytes(int n, const char *format) ORV_PRINTF(3, 0);
    // Moves past n bytes without showing them.
    int skip(int n);
    // What is left as raw data, ending the command.
    void rest_as_data();
    // TRUE once a field was cut short.
    int cut() const { return cut_; }

private:
    std::optional<uint32_t> bit_word(int width, const char *format, int subtree, const smb_bit_line *lines, int count)
        ORV_PRINTF(3, 0);
    // Ends the command at the field that did not fit.
    void cut_short();
    // The next number of width bytes, or the next n bytes; nothing (and the command ended) when cut.
    std::optional<uint32_t> word(int width);
    const uint8_t *take(int n);
    frame_reader r_;
    proto_node *tree_;
    int cut_ = FALSE;
};

// The line of an AndX command byte: the command's name, or none_text for 0xFF.
const char *smb_andx_command_text(uint8_t command, const char *none_text);

// The AndX block after a word count: the next command and where it starts.
struct smb_andx_block {
    uint8_t command;
    uint16_t offset;
};
// Shows the block: the command by its name (none_text for 0xFF) with command_format, then the
// reserved byte and the offset; empty when the capture cut it.
std::optional<smb_andx_block> smb_read_andx(smb_fields &f, const char *command_format, const char *none_text,
                                            const char *reserved_format, const char *offset_format);
// The layout of most answers, and of a few requests: the word count and the byte count.
void smb_counts_only(smb_fields &f);

// ---- The display routines of the SMB family's mailslot messages (packet-smb-common.cpp)

// One line of a flag word: the bit picture of mask, prefix, the set or clear text, suffix. A table
// ends with a row whose mask is 0.
struct smb_flag_row {
    uint32_t mask;
    const char *prefix;
    const char *set_text;
    const char *clear_text;
    const char *suffix;
};

// "label: value" over the little-endian number of size 1, 2 or 4 at offset; returns size (0, and
// nothing added, for any other size). A number the capture cuts is not shown.
int smb_common_add_value(const char *label, int size, const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);
// "label: text " over the NUL-terminated 8-bit string at offset and its NUL; returns that length.
// A string the capture cuts shows what was captured and counts as if its NUL came next.
int smb_common_add_string(const char *label, const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);
// "label: text " over the 16-bit string at offset, its text the first bytes of its units up to the
// one whose first byte is 0 (at most 99 characters kept); returns 2 x units + 2, the terminating
// unit included, however long the string.
int smb_common_add_unicode(const char *label, const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);
// "Data (%u bytes)" over the rest of the captured bytes.
void smb_common_add_data(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);
// One line per row over the little-endian word of size 1, 2 or 4 at offset; any other size is a
// fault of the caller.
void smb_common_add_flags(const smb_flag_row *table, int size, const uint8_t *pd, int offset, proto_node *tree);

// ---- Transactions and what they carry

// The name of a SMBtrans2 subcommand; "no such command" outside 0..16.
const char *smb_trans2_subcommand_name(int subcommand);
// Routes a transaction's blocks by its name (null: nothing is shown): a mailslot write, the LANMAN
// pipe, else the plain blocks. The offsets of the blocks are relative to the SMB header.
void smb_route_transaction(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, proto_node *smb_tree,
                           smb_command_context ctx, int length, int smb_offset, int error_code, int request,
                           int data_offset, int data_count, int parameter_offset, int parameter_count, int setup_offset,
                           int setup_count, const char *name);
// A mailslot write (packet-mailslot.cpp): offset is that of the setup words, the data and parameter
// offsets are absolute. Non-zero when the message has been shown.
int dissect_mailslot(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, proto_node *smb_tree,
                     smb_command_context ctx, int length, int smb_offset, int error_code, int request,
                     const char *mailslot_name, int data_offset, int data_count, int parameter_offset,
                     int parameter_count);
// Browser messages of the mailslot BROWSE (packet-browser.cpp); the data offset is absolute.
int dissect_browser(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, proto_node *smb_tree,
                    smb_command_context ctx, int length, int smb_offset, int error_code, int request,
                    const char *mailslot_name, int data_offset, int data_count);
// NETLOGON messages (packet-netlogon.cpp); the data offset is absolute.
int dissect_netlogon(const uint8_t *pd, int data_offset, frame_data *fd, proto_node *tree, proto_node *smb_tree);
// LANMAN remote API calls (packet-lanman.cpp); the data and parameter offsets are relative to the
// SMB header. Non-zero when the caller need not show the blocks plainly.
int dissect_lanman(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, proto_node *smb_tree,
                   smb_command_context ctx, int length, int smb_offset, int error_code, int request, const char *name,
                   int data_offset, int data_count, int parameter_offset, int parameter_count);
// dissect_lanman for the pipe LANMAN; 0 for any other pipe.
int lanman_route_pipe(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, proto_node *smb_tree,
                      smb_command_context ctx, int length, int smb_offset, int error_code, int request,
                      const char *pipe_name, int data_offset, int data_count, int parameter_offset,
                      int parameter_count);
// A block of a transaction: format (taking the escaped text) over count bytes at item_at, showing
// the bytes at bytes_at; only what was captured is shown, and nothing when none of it was.
void smb_add_block(proto_node *tree, const uint8_t *pd, int item_at, int bytes_at, int count, const char *format)
    ORV_PRINTF(6, 0);
// The 24 server-type lines of the browser's announcements and of LANMAN's server lists.
extern const smb_bit_line browser_server_type_lines[24];
