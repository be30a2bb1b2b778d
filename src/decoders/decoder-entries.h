// The one list of what decoders call in each other: every entry point (decoders, counters, address
// texts, shared walkers and tables) with the decoder that provides it, the records those calls
// share, and every registration and hand-off function. Callers and providers both include it, so
// a definition that drifts from its declaration fails the build (-Wmissing-declarations).
#pragma once

#include <cstdint>
#include <string>

#include <vector>

#include "attributes.h"
#include "packet.h"
#include "registration-functions.h"
#include "tally.h"

// ---- Records the entry points share

// How an option's length byte is checked by ip_option_walk.
enum {
    OPTLEN_NONE = 0,     // the type byte alone, no length byte
    OPTLEN_FIXED = 1,    // the length must equal the row's
    OPTLEN_VARIABLE = 2  // the length must be at least the row's
};

struct ip_option_row;

// Shows one option whose bytes [offset, offset + length) were all captured; offset is that of
// its type byte and length counts the type and length bytes.
typedef void (*ip_option_handler)(const ip_option_row *row, const uint8_t *pd, int offset, int length,
                                  proto_node *tree);

// One row of a type-length option table (IPv4, TCP, PPP's LCP and IPCP).
struct ip_option_row {
    uint32_t code;
    const char *name;           // null only when the handler writes the whole item itself
    int *subtree;               // the subtree id the handler uses, or null
    int length_kind;            // OPTLEN_*
    int length;                 // the fixed or minimum length, counting the type and length bytes
    ip_option_handler handler;  // null: the name alone is shown
};

// What the TCP decoder hands the stream follower for every segment, when one is installed:
// sequence number, segment length on the wire, the captured payload and its length, the SYN bit,
// the network addresses and the ports.
typedef void (*tcp_segment_hook)(uint32_t sequence, uint32_t segment_length, const uint8_t *data, uint32_t data_length,
                                 int syn, const net_address *net_src, const net_address *net_dst, uint32_t src_port,
                                 uint32_t dst_port);

// The HDLC-family control field: the low two bits of a U frame.
inline int xdlc_is_u_frame(int control)
{
    return (control & 0x03) == 0x03;
}
// I frames and plain UI frames are the ones that carry a payload.
inline int xdlc_is_i_or_ui(int control)
{
    return (control & 0x01) == 0 || control == 0x03;
}
// Bytes the control field takes: two for extended I and S frames, else one.
inline int xdlc_control_length(int control, int is_extended)
{
    return is_extended && !xdlc_is_u_frame(control) ? 2 : 1;
}

// The LAPB/X.25 direction byte of the frame's record: TRUE when the DCE (the network side) sent
// it. LAPB, V.120 and X.25 read the side only here.
inline int lapb_sent_by_dce(const frame_data *fd)
{
    return (kvn_pseudo_lapb_flags(frame_pseudo_header(fd)) & 0x80) != 0;
}

struct conversation;

// An ONC RPC procedure's call or reply decoder: it decodes the arguments or results at offset and
// returns the offset after them (offset itself when it decoded nothing).
typedef int (*rpc_decoder)(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);

// One row of an RPC program version's procedure table; the table ends with a row whose name is null.
// A row without decoders gives the procedure its name only.
struct rpc_procedure_row {
    uint32_t procedure;
    const char *name;
    rpc_decoder call;
    rpc_decoder reply;
};

// A procedure as the RPC decoder knows it.
struct rpc_procedure_entry {
    const char *name;
    rpc_decoder call;
    rpc_decoder reply;
};

// A remembered RPC call: a reply is matched to it by xid and the client's conversation.
struct rpc_call_record {
    uint32_t xid;
    const conversation *conv;
    uint32_t reply_count;
    uint32_t program;
    uint32_t version;
    uint32_t procedure;
    const rpc_procedure_entry *entry;  // null for a procedure the program did not name
};

// A reader of ASN.1 BER data over bytes of the frame being decoded (SNMP, LDAP). Positions are
// offsets in the frame; reads stop at end and at the captured bytes.
struct ber_cursor {
    const uint8_t *pd;  // the frame
    int pos;            // the next octet to read
    int start;          // the first octet of the buffer
    int end;            // one past the last octet the reader may read
};

// What every BER reading operation returns; ber_error_text gives the texts decoders show.
enum {
    BER_OK = 0,
    BER_RAN_OUT_OF_DATA = 1,
    BER_EOC_MISMATCH = 2,
    BER_WRONG_TYPE = 3,
    BER_LENGTH_INDEFINITE = 4,
    BER_LENGTH_MISMATCH = 5,
    BER_WRONG_LENGTH = 6
};

// Identifier classes.
enum {
    BER_CLASS_UNIVERSAL = 0,
    BER_CLASS_APPLICATION = 1,
    BER_CLASS_CONTEXT = 2,
    BER_CLASS_PRIVATE = 3
};

// Universal tags the readers check for.
enum {
    BER_TAG_BOOLEAN = 1,
    BER_TAG_INTEGER = 2,
    BER_TAG_BIT_STRING = 3,
    BER_TAG_OCTET_STRING = 4,
    BER_TAG_NULL = 5,
    BER_TAG_OID = 6,
    BER_TAG_ENUMERATED = 10,
    BER_TAG_SEQUENCE = 16,
    BER_TAG_SET = 17
};

// The end given to the end-of-contents tests of an element of indefinite length.
constexpr int BER_NO_END = -1;

// The text of a NetBIOS name's 15 name bytes: four characters at most for each, and the NUL.
constexpr int NETBIOS_NAME_TEXT_LENGTH = 61;
// The text nbns_decode_name makes: a name, its type, and a scope of a DNS name's length.
constexpr int NBNS_NAME_TEXT_LENGTH = NETBIOS_NAME_TEXT_LENGTH + 4 + 1025;

// An IS-IS CLV body: the value bytes [offset, offset + length) of one CLV under its item's subtree
// (null without a tree).
typedef void (*isis_clv_body)(const uint8_t *pd, int offset, int length, frame_data *fd, proto_node *tree);

// One row of an IS-IS CLV table; a table ends with a row whose body is null.
struct isis_clv_row {
    uint32_t code;
    const char *name;
    int *subtree;  // the subtree id of the CLV's item
    isis_clv_body body;
};

// The two kinds of length-prefixed address lists IS-IS CLVs carry.
enum {
    ISIS_AREA_ADDRESSES = 0,   // area addresses, shown as NSAPs
    ISIS_PREFIX_NEIGHBORS = 1  // the prefixes of a prefix neighbours CLV, shown as areas
};

// The first line of an FTP, IMAP or POP packet cut into its first word and the rest of the line.
struct first_line_split {
    int word_length;   // the word's bytes in the packet
    std::string word;  // its text, at most FIRST_LINE_WORD_MAX characters
    int rest_offset;   // where the rest begins (its items run from there to the captured end)
    std::string rest;  // the rest of the line, at most FIRST_LINE_REST_MAX characters
};
constexpr size_t FIRST_LINE_WORD_MAX = 49;
constexpr size_t FIRST_LINE_REST_MAX = 1499;
// How split_first_line treats a blank as the first byte and a line without a CR.
enum {
    FIRST_LINE_FTP = 0,  // a leading blank ends an empty word; the rest runs to the first CR or the end
    FIRST_LINE_MAIL = 1  // IMAP and POP: a leading blank makes the whole payload the word; LF ends
                         // the rest when there is no CR
};

// ---- AFS: its services describe the arguments and results of their operations as layouts, lists
// of parts that the AFS decoder reads one after the other.

enum {
    AFS_PART_END = 0,  // ends a layout
    AFS_PART_WORD,     // a 4-byte item of the field: an integer, a boolean, an IPv4 address or seconds
    AFS_PART_COUNTED,  // a counted string or data of the field: a length word, then that many bytes
    AFS_PART_CHARS,    // count characters of the field, one in the last byte of each word
    AFS_PART_SKIP,     // count bytes not shown
    AFS_PART_REST,     // the field over the rest of the captured bytes
    AFS_PART_TIME,     // the field over 8 bytes: seconds, then microseconds
    AFS_PART_CONST,    // the field with the value count and no bytes
    AFS_PART_GROUP,    // a text item of count bytes labelled text, its subtree holding the inner parts
    AFS_PART_VERSION,  // a Ubik version of the role text over 8 bytes, its subtree holding the inner parts
    AFS_PART_LIST,     // a count word (shown as the field, unless it is null), then that many inner layouts
    AFS_PART_CUSTOM    // the part's own decoder
};

struct afs_part;

// A part that no layout kind describes: it decodes from *offset on, moves *offset past what it
// read, and returns FALSE when it ended the layout (having shown "Truncated" where it had to).
typedef int (*afs_part_decoder)(const uint8_t *pd, int64_t *offset, proto_node *tree, const afs_part *part);

// One part of a layout.
struct afs_part {
    int kind;  // AFS_PART_*
    int *field = nullptr;
    int count = 0;
    const char *text = nullptr;
    int *subtree = nullptr;           // GROUP, VERSION: the item's subtree id
    const afs_part *inner = nullptr;  // GROUP: its parts; LIST: the parts of one element
    afs_part_decoder decode = nullptr;
};

constexpr afs_part afs_end()
{
    return {AFS_PART_END};
}
constexpr afs_part afs_word(int *field)
{
    return {AFS_PART_WORD, field};
}
constexpr afs_part afs_counted(int *field)
{
    return {AFS_PART_COUNTED, field};
}
constexpr afs_part afs_chars(int *field, int characters)
{
    return {AFS_PART_CHARS, field, characters};
}
constexpr afs_part afs_skip(int bytes)
{
    return {AFS_PART_SKIP, nullptr, bytes};
}
constexpr afs_part afs_rest(int *field)
{
    return {AFS_PART_REST, field};
}
constexpr afs_part afs_time(int *field)
{
    return {AFS_PART_TIME, field};
}
constexpr afs_part afs_const(int *field, int value)
{
    return {AFS_PART_CONST, field, value};
}
constexpr afs_part afs_group(const char *label, int bytes, int *subtree, const afs_part *inner)
{
    return {AFS_PART_GROUP, nullptr, bytes, label, subtree, inner};
}
constexpr afs_part afs_version(const char *role, int *subtree, const afs_part *inner)
{
    return {AFS_PART_VERSION, nullptr, 8, role, subtree, inner};
}
constexpr afs_part afs_list(int *count_field, const afs_part *element)
{
    return {AFS_PART_LIST, count_field, 0, nullptr, nullptr, element};
}
constexpr afs_part afs_custom(afs_part_decoder decode, int *field = nullptr, int count = 0)
{
    return {AFS_PART_CUSTOM, field, count, nullptr, nullptr, nullptr, decode};
}

// What one operation of a service carries: the layouts of its request's arguments (from byte 32
// of the Rx header), of its reply's results and of its abort (from byte 28); a null layout shows
// nothing, and a null abort layout shows the service's error code.
struct afs_operation {
    uint32_t opcode;
    const afs_part *request;
    const afs_part *reply;
    const afs_part *abort = nullptr;
};

// What a service's file gives the AFS decoder: the fields and subtree ids it registers under "afs",
// the field of an abort's error code, and its operations.
struct afs_service_parts {
    field_reg *fields;
    int field_count;
    int *const *subtrees;
    int subtree_count;
    int *error_code;
    const afs_operation *operations;
    int operation_count;
};

// ---- The entry points

#define DECODER_ENTRY(provider, type, name, parameters) type name parameters;
#define DECODER_TABLE(provider, type, name) extern type name[];
#define DECODER_VARIABLE(provider, type, name) extern type name;
#include "decoder-entries.def"
#undef DECODER_ENTRY
#undef DECODER_TABLE
#undef DECODER_VARIABLE
