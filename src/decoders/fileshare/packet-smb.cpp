// SMB: the 32-byte header, the columns, the command table and AndX chains, the error and command
// names, the request table of the transactions, and the field readers all command decoders use.
#include "packet-smb.h"

#include <cstring>
#include <ctime>
#include <deque>
#include <unordered_map>

#include "column.h"
#include "decode-limits.h"
#include "text-ring.h"

int ett_smb = 0;
int ett_smb_fileattributes = 0;
int ett_smb_capabilities = 0;
int ett_smb_aflags = 0;
int ett_smb_dialects = 0;
int ett_smb_mode = 0;
int ett_smb_rawmode = 0;
int ett_smb_flags = 0;
int ett_smb_flags2 = 0;
int ett_smb_desiredaccess = 0;
int ett_smb_search = 0;
int ett_smb_file = 0;
int ett_smb_openfunction = 0;
int ett_smb_filetype = 0;
int ett_smb_action = 0;
int ett_smb_writemode = 0;
int ett_smb_lock_type = 0;

namespace {

int proto_smb = -1;

const value_name command_names[] = {
    {0x00, "SMBcreatedirectory"},
    {0x01, "SMBdeletedirectory"},
    {0x02, "SMBopen"},
    {0x03, "SMBcreate"},
    {0x04, "SMBclose"},
    {0x05, "SMBflush"},
    {0x06, "SMBunlink"},
    {0x07, "SMBmv"},
    {0x08, "SMBgetatr"},
    {0x09, "SMBsetatr"},
    {0x0A, "SMBread"},
    {0x0B, "SMBwrite"},
    {0x0C, "SMBlock"},
    {0x0D, "SMBunlock"},
    {0x0E, "SMBctemp"},
    {0x0F, "SMBmknew"},
    {0x10, "SMBchkpth"},
    {0x11, "SMBexit"},
    {0x12, "SMBlseek"},
    {0x13, "SMBlockread"},
    {0x14, "SMBwriteunlock"},
    {0x1A, "SMBreadBraw"},
    {0x1B, "SMBreadBmpx"},
    {0x1C, "SMBreadBs"},
    {0x1D, "SMBwriteBraw"},
    {0x1E, "SMBwriteBmpx"},
    {0x1F, "SMBwriteBs"},
    {0x20, "SMBwriteC"},
    {0x22, "SMBsetattrE"},
    {0x23, "SMBgetattrE"},
    {0x24, "SMBlockingX"},
    {0x25, "SMBtrans"},
    {0x26, "SMBtranss"},
    {0x27, "SMBioctl"},
    {0x28, "SMBioctls"},
    {0x29, "SMBcopy"},
    {0x2A, "SMBmove"},
    {0x2B, "SMBecho"},
    {0x2C, "SMBwriteclose"},
    {0x2D, "SMBopenX"},
    {0x2E, "SMBreadX"},
    {0x2F, "SMBwriteX"},
    {0x31, "SMBcloseandtreedisc"},
    {0x32, "SMBtrans2"},
    {0x33, "SMBtrans2secondary"},
    {0x34, "SMBfindclose2"},
    {0x35, "SMBfindnotifyclose"},
    {0x70, "SMBtcon"},
    {0x71, "SMBtdis"},
    {0x72, "SMBnegprot"},
    {0x73, "SMBsesssetupX"},
    {0x74, "SMBlogoffX"},
    {0x75, "SMBtconX"},
    {0x80, "SMBdskattr"},
    {0x81, "SMBsearch"},
    {0x82, "SMBffirst"},
    {0x83, "SMBfunique"},
    {0x84, "SMBfclose"},
    {0xA0, "SMBnttransact"},
    {0xA1, "SMBnttransactsecondary"},
    {0xA2, "SMBntcreateX"},
    {0xA4, "SMBntcancel"},
    {0xC0, "SMBsplopen"},
    {0xC1, "SMBsplwr"},
    {0xC2, "SMBsplclose"},
    {0xC3, "SMBsplretq"},
    {0xD0, "SMBsends"},
    {0xD1, "SMBsendb"},
    {0xD2, "SMBfwdname"},
    {0xD3, "SMBcancelf"},
    {0xD4, "SMBgetmac"},
    {0xD5, "SMBsendstrt"},
    {0xD6, "SMBsendend"},
    {0xD7, "SMBsendtxt"},
    {0xD8, "SMBreadbulk"},
    {0xD9, "SMBwritebulk"},
    {0xDA, "SMBwritebulkdata"},
    {0xFE, "SMBinvalid"},
    {0, nullptr},
};

// Every command byte's name, the unnamed ones as "unknown-0x15".
struct command_name_table {
    const char *names[256];
    char unknown[256][sizeof "unknown-0xFF"];
    command_name_table()
    {
        for (int c = 0; c < 256; c++) {
            names[c] = packet_value_name(static_cast<uint32_t>(c), command_names);
            if (!names[c]) {
                g_snprintf(unknown[c], sizeof unknown[c], "unknown-0x%02X", c);
                names[c] = unknown[c];
            }
        }
    }
};

const value_name error_classes[] = {
    {0, "Success"},
    {1, "DOS Error"},
    {2, "Server Error"},
    {3, "Hardware Error"},
    {4, "Command Error - Not an SMB format command"},
    {0, nullptr},
};

// The first row of a code wins.
const value_name dos_errors[] = {
    {1, "Invalid function (or system call)"},
    {2, "File not found (pathname error)"},
    {3, "Directory not found"},
    {4, "Too many open files"},
    {5, "Access denied"},
    {6, "Invalid fid"},
    {8, "Out of memory"},
    {9, "Invalid memory block address"},
    {10, "Invalid environment"},
    {12, "Invalid open mode"},
    {13, "Invalid data (only from ioctl call)"},
    {14, "Reserved error code?"},
    {15, "Invalid drive"},
    {16, "Attempt to delete current directory"},
    {17, "Rename/move across different filesystems"},
    {18, "no more files found in file search"},
    {32, "Share mode on file conflict with open mode"},
    {33, "Lock request conflicts with existing lock"},
    {50, "Request unsupported, returned by Win 95"},
    {80, "File in operation already exists"},
    {110, "Cannot open the file specified"},
    {124, "Unknown level??"},
    {230, "Named pipe invalid"},
    {231, "All instances of pipe are busy"},
    {232, "Named pipe close in progress"},
    {233, "No process on other end of named pipe"},
    {234, "More data to be returned"},
    {267, "Invalid directory name in a path."},
    {275, "Extended attributes didn't fit"},
    {282, "Extended attributes not supported"},
    {1022, "Buffer too small to return change notify."},
    {2142, "Unknown IPC Operation"},
    {66, "Don't support ipc"},
    {0, nullptr},
};

const value_name server_errors[] = {
    {1, "Non specific error code"},
    {2, "Bad password"},
    {3, "Reserved"},
    {4, "No permissions to perform the requested operation"},
    {5, "TID invalid"},
    {6, "Invalid network name. Service not found"},
    {7, "Invalid device"},
    {22, "Unknown SMB, from NT 3.5 response"},
    {49, "Print queue full"},
    {50, "Queued item too big"},
    {51, "EOF on print queue dump"},
    {52, "Invalid print file in smb_fid"},
    {64, "Unrecognised command"},
    {65, "SMB server internal error"},
    {67, "Fid and pathname invalid combination"},
    {68, "Bad link in request ???"},
    {69, "Access specified for a file is not valid"},
    {70, "Bad process id in request"},
    {71, "Attribute mode invalid"},
    {81, "Message server paused"},
    {82, "Not receiving messages"},
    {83, "No room for message"},
    {87, "Too many remote usernames"},
    {88, "Operation timed out"},
    {89, "No resources currently available for request."},
    {90, "Too many userids"},
    {91, "Bad userid"},
    {250, "Temporarily unable to use raw mode, use MPX mode"},
    {251, "Temporarily unable to use raw mode, use standard mode"},
    {252, "Resume MPX mode"},
    {253, "Bad Password???"},
    {65535, "Operation not supported???"},
    {0, nullptr},
};

const value_name hardware_errors[] = {
    {19, "read only media"},    {20, "Unknown device"},
    {21, "Drive not ready"},    {22, "Unknown command"},
    {23, "Data (CRC) error"},   {24, "Bad request structure length"},
    {25, "Seek error???"},      {26, "Bad media???"},
    {27, "Bad sector???"},      {28, "No paper in printer???"},
    {29, "Write error???"},     {30, "Read error???"},
    {31, "General error???"},   {32, "A open conflicts with an existing open"},
    {33, "Lock/unlock error"},  {34, "Wrong disk???"},
    {35, "FCB unavailable???"}, {36, "Share buffer excluded???"},
    {39, "Disk full???"},       {0, nullptr},
};

const smb_bit_line header_flags[] = {
    {0x01, "Lock&Read, Write&Unlock supported", "Lock&Read, Write&Unlock not supported"},
    {0x02, "Receive buffer posted", "Receive buffer not posted"},
    {0x08, "Path names caseless", "Path names case sensitive"},
    {0x10, "Pathnames canonicalized", "Pathnames not canonicalized"},
    {0x20, "OpLocks requested/granted", "OpLocks not requested/granted"},
    {0x40, "Notify all", "Notify open only"},
    {0x80, "Response to client/redirector", "Request to server"},
};

const smb_bit_line header_flags2[] = {
    {0x0001, "Long file names supported", "Long file names not supported"},
    {0x0002, "Extended attributes supported", "Extended attributes not supported"},
    {0x0004, "Security signatures supported", "Security signatures not supported"},
    {0x0800, "Extended security negotiation supported", "Extended security negotiation not supported"},
    {0x1000, "Resolve pathnames with DFS", "Don't resolve pathnames with DFS"},
    {0x2000, "Permit reads if execute-only", "Don't permit reads if execute-only"},
    {0x4000, "Error codes are NT error codes", "Error codes are DOS error codes"},
    {0x8000, "Strings are Unicode", "Strings are ASCII"},
};

constexpr uint8_t FLAGS_RESPONSE = 0x80;
constexpr uint16_t FLAGS2_UNICODE = 0x8000;

// AndX links followed in the message being decoded.
int andx_links = 0;

struct request_key_hasher {
    size_t operator()(const smb_request_key &key) const { return smb_request_key_hash(key); }
};
struct request_key_same {
    bool operator()(const smb_request_key &a, const smb_request_key &b) const { return smb_request_key_equal(a, b); }
};
std::unordered_map<smb_request_key, smb_request_val, request_key_hasher, request_key_same> requests;

// What a frame's transaction message found in its record at the frame's first decode, by the
// message's offset, for every later decode of the frame.
struct kept_request {
    int smb_offset;
    smb_request_val before;
    kept_request *next;
};
std::deque<kept_request> kept_requests;

// Whether the message is a request, for the Info column. Over TCP and UDP the port table's key
// tells (a message to the port it was found by is a request, whatever its flags say); reached
// another way (LLC, IPX) no port matched, and the header's flags tell.
int info_says_request(uint8_t flags)
{
    if (dstate.port_kind == PORT_TCP || dstate.port_kind == PORT_UDP)
        return dstate.matched_key == dstate.dst_port;
    return (flags & FLAGS_RESPONSE) == 0;
}

// The header's lines under the SMB subtree; all 32 bytes were captured.
void add_header_lines(frame_reader r, proto_node *smb_tree, uint8_t command)
{
    const int at = r.offset();
    proto_tree_add_text(smb_tree, at, 1, "Message Type: 0xFF");
    proto_tree_add_text(smb_tree, at + 1, 3, "Server Component: SMB");
    proto_tree_add_text(smb_tree, at + 4, 1, "Command: %s", smb_command_name(command));
    uint8_t error_class = *r.peek_u8(5);
    proto_tree_add_text(smb_tree,
                        at + 5,
                        1,
                        "Error Class: %s",
                        packet_value_name_or(error_class, error_classes, "Unknown Error Class (%x)"));
    proto_tree_add_text(smb_tree, at + 6, 1, "Reserved: %i", *r.peek_u8(6));
    proto_tree_add_text(smb_tree, at + 7, 2, "Error Code: %s", smb_error_text(error_class, *r.peek_le16(7)));
    r.skip(9);
    smb_fields fields(r.frame(), r.offset(), smb_tree);
    fields.bits(1, "Flags: 0x%02x", ett_smb_flags, header_flags);
    fields.bits(2, "Flags2: 0x%04x", ett_smb_flags2, header_flags2);
    proto_tree_add_text(smb_tree, at + 12, 12, "Reserved: 6 WORDS");
    r.skip(15);
    for (const char *format : {"Network Path/Tree ID (TID): %i (%04x)",
                               "Process ID (PID): %i (%04x)",
                               "User ID (UID): %i (%04x)",
                               "Multiplex ID (MID): %i (%04x)"}) {
        uint16_t id = *r.le16();
        // The formats are the four literals above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        proto_tree_add_text(smb_tree, r.last(), 2, format, id, id);
#pragma GCC diagnostic pop
    }
}

// The broken-down time of the last smb_utime_date_text.
struct tm utime_kept = {};

}  // namespace

// ---- The command table

namespace {

struct command_row {
    uint8_t command;
    smb_command_handler handler;
};

// The commands with decoders of their own.
const command_row command_rows[] = {
    {0x00, smb_dissect_mkdir},       {0x01, smb_dissect_rmdir},          {0x03, smb_dissect_create},
    {0x04, smb_dissect_close},       {0x05, smb_dissect_flush},          {0x06, smb_dissect_unlink},
    {0x07, smb_dissect_mv},          {0x08, smb_dissect_getatr},         {0x09, smb_dissect_setatr},
    {0x0A, smb_dissect_read},        {0x0B, smb_dissect_write},          {0x0C, smb_dissect_lock},
    {0x0D, smb_dissect_unlock},      {0x0E, smb_dissect_ctemp},          {0x10, smb_dissect_chkpth},
    {0x11, smb_dissect_exit},        {0x12, smb_dissect_lseek},          {0x13, smb_dissect_lockread},
    {0x14, smb_dissect_writeunlock}, {0x1A, smb_dissect_readbraw},       {0x1B, smb_dissect_readbmpx},
    {0x1D, smb_dissect_writebraw},   {0x1E, smb_dissect_writebmpx},      {0x22, smb_dissect_setattrE},
    {0x23, smb_dissect_getattrE},    {0x24, smb_dissect_locking_andx},   {0x25, smb_dissect_trans},
    {0x2A, smb_dissect_move},        {0x2D, smb_dissect_open_andx},      {0x32, smb_dissect_trans2},
    {0x34, smb_dissect_findclose2},  {0x70, smb_dissect_tcon},           {0x71, smb_dissect_tdis},
    {0x72, smb_dissect_negprot},     {0x73, smb_dissect_sesssetup_andx}, {0x74, smb_dissect_logoff_andx},
    {0x75, smb_dissect_tcon_andx},   {0x80, smb_dissect_dskattr},        {0x81, smb_dissect_search},
    {0xC0, smb_dissect_splopen},     {0xC1, smb_dissect_splwr},          {0xC2, smb_dissect_splclose},
    {0xC3, smb_dissect_splretq},
};

std::array<smb_command_handler, 256> command_table()
{
    std::array<smb_command_handler, 256> table{};
    for (const command_row &row : command_rows)
        table[row.command] = row.handler;
    return table;
}

}  // namespace

const std::array<smb_command_handler, 256> smb_command_handlers = command_table();

void smb_dispatch(uint8_t command, const uint8_t *pd, int offset, frame_data *fd, proto_node *tree,
                  proto_node *smb_tree, smb_command_context ctx, int length, int smb_offset, int error_code,
                  int request)
{
    smb_command_handler handler = smb_command_handlers[command];
    if (!handler)
        handler = smb_dissect_unhandled;
    handler(pd, offset, fd, tree, smb_tree, ctx, length, smb_offset, error_code, request);
}

void smb_dissect_unhandled(const uint8_t *, int offset, frame_data *, proto_node *, proto_node *smb_tree,
                           smb_command_context, int, int, int, int)
{
    int left = frame_bytes_left(offset);
    proto_tree_add_text(smb_tree, offset, left, "Data (%u bytes)", static_cast<unsigned>(left));
}

void smb_andx_follow(uint8_t command, int andx_offset, int current, const uint8_t *pd, frame_data *fd, proto_node *tree,
                     proto_node *smb_tree, smb_command_context ctx, int length, int smb_offset, int error_code,
                     int request)
{
    if (command == SMB_NO_FURTHER_COMMANDS)
        return;
    int next = smb_offset + andx_offset;
    if (next <= current || next >= dstate.captured_length || andx_links >= SMB_MAX_ANDX_LINKS)
        return;
    andx_links++;
    smb_dispatch(command, pd, next, fd, tree, smb_tree, ctx, length, smb_offset, error_code, request);
}

const char *smb_andx_command_text(uint8_t command, const char *none_text)
{
    return command == SMB_NO_FURTHER_COMMANDS ? none_text : smb_command_name(command);
}

// ---- Names and texts

const char *smb_command_name(uint8_t command)
{
    static const command_name_table table;
    return table.names[command];
}

const char *smb_error_text(uint8_t error_class, uint16_t error_code)
{
    switch (error_class) {
    case 0:
        return "No Error";
    case 1:
        return packet_value_name_or(error_code, dos_errors, "Unknown DOS error (%x)");
    case 2:
        return packet_value_name_or(error_code, server_errors, "Unknown SRV error (%x)");
    case 3:
        return packet_value_name_or(error_code, hardware_errors, "Unknown HRD error (%x)");
    default:
        return "Unknown error class!";
    }
}

const char *smb_dos_date_text(uint16_t date)
{
    static char buf[sizeof "2107-15-31"];
    g_snprintf(buf, sizeof buf, "%04d-%02d-%02d", 1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F);
    return buf;
}

const char *smb_dos_time_text(uint16_t time)
{
    static char buf[sizeof "31:63:62"];
    g_snprintf(buf, sizeof buf, "%02d:%02d:%02d", time >> 11, (time >> 5) & 0x3F, 2 * (time & 0x1F));
    return buf;
}

const char *smb_utime_date_text(uint32_t seconds)
{
    static char buf[32];
    // Unsigned seconds in a 64-bit time_t: a time past 2038 is a date like any other.
    time_t t = static_cast<time_t>(seconds);
    gmtime_r(&t, &utime_kept);
    g_snprintf(buf, sizeof buf, "%04d-%02d-%02d", utime_kept.tm_year + 1900, utime_kept.tm_mon + 1, utime_kept.tm_mday);
    return buf;
}

const char *smb_utime_time_text()
{
    static char buf[16];
    g_snprintf(buf, sizeof buf, "%02d:%02d:%02d", utime_kept.tm_hour, utime_kept.tm_min, utime_kept.tm_sec);
    return buf;
}

const char *smb_unicode_to_ascii(const uint8_t *pd, int offset, int *bytes_used)
{
    constexpr int kept = 256;
    static text_ring<3, kept + sizeof "..."> ring;
    char *buf = ring.next();
    char *p = buf;
    frame_reader r(pd, offset, -1, READ_LITTLE_ENDIAN);
    int units = 0;
    while (std::optional<uint16_t> unit = r.le16()) {
        if (*unit == 0)
            break;
        if (units < kept) {
            // A unit whose first byte is 0 is no terminator; it must not end the text either.
            uint8_t c = static_cast<uint8_t>(*unit & 0xFF);
            *p++ = c ? static_cast<char>(c) : '?';
        } else if (units == kept) {
            std::memcpy(p, "...", 3);
            p += 3;
        }
        units++;
    }
    *p = '\0';
    *bytes_used = 2 * units;
    return buf;
}

smb_string smb_read_string(frame_reader &r)
{
    int left = r.left();
    const uint8_t *start = r.bytes(0);
    const void *nul = left > 0 ? std::memchr(start, 0, static_cast<size_t>(left)) : nullptr;
    int text_length = nul ? static_cast<int>(static_cast<const uint8_t *>(nul) - start) : left;
    smb_string s = {std::string(reinterpret_cast<const char *>(start), static_cast<size_t>(text_length)),
                    nul ? text_length + 1 : text_length,
                    nul != nullptr};
    r.skip(s.length);
    return s;
}

// ---- The request table

uint32_t smb_request_key_hash(const smb_request_key &key)
{
    return key.conversation_index + key.mid;
}

int smb_request_key_equal(const smb_request_key &a, const smb_request_key &b)
{
    return a.conversation_index == b.conversation_index && a.mid == b.mid;
}

smb_request_val *smb_request_find(const smb_request_key &key)
{
    auto found = requests.find(key);
    return found == requests.end() ? nullptr : &found->second;
}

smb_request_val *smb_request_find_or_add(const smb_request_key &key)
{
    auto [at, added] = requests.try_emplace(key);
    if (added)
        at->second.mid = key.mid;
    return &at->second;
}

smb_request_val *smb_request_for_message(frame_data *fd, const smb_request_key &key, int smb_offset,
                                         smb_request_val *scratch)
{
    frame_proto_data *data = frame_get_proto_data(fd, proto_smb);
    if (frame_visited(fd)) {
        for (auto *k = data ? static_cast<kept_request *>(data->proto_data) : nullptr; k; k = k->next)
            if (k->smb_offset == smb_offset) {
                *scratch = k->before;
                return scratch;
            }
    }
    smb_request_val *record = smb_request_find_or_add(key);
    if (frame_visited(fd)) {
        // A frame first decoded before the record existed (not through this message): what the
        // record says now, without changing it.
        *scratch = *record;
        return scratch;
    }
    kept_requests.push_back({smb_offset, *record, data ? static_cast<kept_request *>(data->proto_data) : nullptr});
    if (data)
        data->proto_data = &kept_requests.back();
    else
        frame_add_proto_data(fd, proto_smb, &kept_requests.back());
    return record;
}

void smb_init()
{
    requests.clear();
    kept_requests.clear();
}

// ---- Reading fields

// Every format these readers pass on was checked where it was written: they carry the format attribute.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

smb_fields::smb_fields(const uint8_t *pd, int offset, proto_node *tree)
    : r_(pd, offset, -1, READ_LITTLE_ENDIAN), tree_(tree)
{
}

void smb_fields::cut_short()
{
    if (!cut_)
        packet_rest_as_data(r_, tree_);
    cut_ = TRUE;
}

void smb_fields::rest_as_data()
{
    cut_short();
}

std::optional<uint32_t> smb_fields::word(int width)
{
    if (cut_)
        return std::nullopt;
    std::optional<uint32_t> v = r_.uint(width, true);
    if (!v)
        cut_short();
    return v;
}

const uint8_t *smb_fields::take(int n)
{
    if (cut_)
        return nullptr;
    const uint8_t *bytes = r_.bytes(n);
    if (!bytes)
        cut_short();
    return bytes;
}

int smb_fields::skip(int n)
{
    return take(n) != nullptr;
}

int smb_fields::text(int width, const char *format, const char *text)
{
    if (!take(width))
        return FALSE;
    proto_tree_add_text(tree_, r_.last(), width, format, text);
    return TRUE;
}

std::optional<uint32_t> smb_fields::number(int width, const char *format)
{
    std::optional<uint32_t> v = word(width);
    if (v)
        proto_tree_add_text(tree_, r_.last(), width, format, *v);
    return v;
}

std::optional<uint32_t> smb_fields::word_count(const char *format)
{
    return number(1, format);
}

std::optional<uint32_t> smb_fields::byte_count(const char *format)
{
    return number(2, format);
}

std::optional<int> smb_fields::signed16(const char *format)
{
    std::optional<uint32_t> v = word(2);
    if (!v)
        return std::nullopt;
    int value = static_cast<int16_t>(*v);
    proto_tree_add_text(tree_, r_.last(), 2, format, value);
    return value;
}

std::optional<uint32_t> smb_fields::bit_word(int width, const char *format, int subtree, const smb_bit_line *lines,
                                             int count)
{
    std::optional<uint32_t> v = word(width);
    if (!v)
        return std::nullopt;
    proto_node *item = proto_tree_add_text(tree_, r_.last(), width, format, *v);
    proto_node *bits_tree = proto_item_make_subtree(item, subtree);
    for (int i = 0; i < count && bits_tree; i++) {
        const smb_bit_line &line = lines[i];
        const char *text = line.names ? packet_bits_enum_text(*v, line.mask, 8 * width, line.names, "%s")
                                      : packet_bits_bool_text(*v, line.mask, 8 * width, line.set_text, line.clear_text);
        proto_tree_add_text(bits_tree, r_.last(), width, "%s", text);
    }
    return v;
}

std::optional<uint32_t> smb_fields::dos_date(const char *format)
{
    std::optional<uint32_t> v = word(2);
    if (v)
        proto_tree_add_text(tree_, r_.last(), 2, format, smb_dos_date_text(static_cast<uint16_t>(*v)));
    return v;
}

std::optional<uint32_t> smb_fields::dos_time(const char *format)
{
    std::optional<uint32_t> v = word(2);
    if (v)
        proto_tree_add_text(tree_, r_.last(), 2, format, smb_dos_time_text(static_cast<uint16_t>(*v)));
    return v;
}

std::optional<uint32_t> smb_fields::utime(const char *date_format, const char *time_format)
{
    std::optional<uint32_t> v = word(4);
    if (!v)
        return std::nullopt;
    proto_tree_add_text(tree_, r_.last(), 4, date_format, smb_utime_date_text(*v));
    proto_tree_add_text(tree_, r_.last(), 4, time_format, smb_utime_time_text());
    return v;
}

int smb_fields::string(const char *format)
{
    if (!cut_ && r_.done())
        cut_short();
    if (cut_)
        return FALSE;
    smb_string s = smb_read_string(r_);
    proto_tree_add_text(tree_, r_.last(), s.length, format, s.text.c_str());
    return TRUE;
}

int smb_fields::unicode_string(const char *format)
{
    if (!cut_ && r_.done())
        cut_short();
    if (cut_)
        return FALSE;
    int used = 0;
    const char *text = smb_unicode_to_ascii(r_.frame(), r_.offset(), &used);
    // The units and the terminating one, or up to the captured end when that cuts the string.
    int length = used + 2 <= r_.left() ? used + 2 : r_.left();
    r_.skip(length);
    proto_tree_add_text(tree_, r_.last(), length, format, text);
    return TRUE;
}

int smb_fields::hex_bytes(int n, const char *format)
{
    const uint8_t *bytes = take(n);
    if (bytes)
        proto_tree_add_text(tree_, r_.last(), n, format, packet_bytes_text(bytes, n));
    return bytes != nullptr;
}

int smb_fields::escaped_bytes(int n, const char *format)
{
    const uint8_t *bytes = take(n);
    if (bytes)
        proto_tree_add_text(tree_, r_.last(), n, format, packet_escaped_text(bytes, n));
    return bytes != nullptr;
}

std::optional<smb_andx_block> smb_read_andx(smb_fields &f, const char *command_format, const char *none_text,
                                            const char *reserved_format, const char *offset_format)
{
    std::optional<uint8_t> command = f.peek_u8();
    if (!f.text(1, command_format, command ? smb_andx_command_text(*command, none_text) : ""))
        return std::nullopt;
    f.number(1, reserved_format);
    std::optional<uint32_t> andx_offset = f.number(2, offset_format);
    if (!andx_offset)
        return std::nullopt;
    return smb_andx_block{*command, static_cast<uint16_t>(*andx_offset)};
}

void smb_counts_only(smb_fields &f)
{
    f.word_count();
    f.byte_count();
}

#pragma GCC diagnostic pop

// ---- The entry

void dissect_smb(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, int length)
{
    if (!packet_need_bytes(pd, offset, SMB_HEADER_LENGTH, fd, tree))
        return;
    // The check above holds the whole header: its reads cannot fail.
    frame_reader r(pd, offset, SMB_HEADER_LENGTH, READ_LITTLE_ENDIAN);
    uint8_t command = *r.peek_u8(4);
    uint8_t flags = *r.peek_u8(9);
    uint16_t flags2 = *r.peek_le16(10);
    uint16_t error_code = *r.peek_le16(7);
    smb_command_context ctx = {*r.peek_le16(24),
                               *r.peek_le16(28),
                               *r.peek_le16(30),
                               *r.peek_le16(26),
                               nullptr,
                               nullptr,
                               (flags2 & FLAGS2_UNICODE) != 0};
    packet_column_set_text(fd, COLFMT_PROTOCOL, "SMB");
    if (packet_column_wanted(fd, COLFMT_INFO))
        packet_column_set_format(
            fd, COLFMT_INFO, "%s %s", smb_command_name(command), info_says_request(flags) ? "Request" : "Response");
    proto_node *smb_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_smb, offset, frame_bytes_left(offset));
        smb_tree = proto_item_make_subtree(item, ett_smb);
        add_header_lines(r, smb_tree, command);
    }
    andx_links = 0;
    smb_dispatch(command,
                 pd,
                 offset + SMB_HEADER_LENGTH,
                 fd,
                 tree,
                 smb_tree,
                 ctx,
                 length,
                 offset,
                 error_code,
                 (flags & FLAGS_RESPONSE) == 0);
}

void register_smb()
{
    static int *subtrees[] = {
        &ett_smb,
        &ett_smb_fileattributes,
        &ett_smb_capabilities,
        &ett_smb_aflags,
        &ett_smb_dialects,
        &ett_smb_mode,
        &ett_smb_rawmode,
        &ett_smb_flags,
        &ett_smb_flags2,
        &ett_smb_desiredaccess,
        &ett_smb_search,
        &ett_smb_file,
        &ett_smb_openfunction,
        &ett_smb_filetype,
        &ett_smb_action,
        &ett_smb_writemode,
        &ett_smb_lock_type,
    };
    proto_smb = proto_declare_protocol("Server Message Block Protocol", "smb");
    proto_declare_subtrees(subtrees, array_length(subtrees));
    packet_add_init_routine(smb_init);
    register_browser();
    register_netlogon();
    register_mailslot();
    register_lanman();
}
