// X.25 packet layer in both sequence-number forms, and the per-circuit history that tells which
// decoder (IPv4 or COTP) a data packet's payload goes to.
#include <algorithm>
#include <array>
#include <deque>
#include <string>
#include <vector>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr uint16_t ETHERTYPE_X25 = 0x0805;
constexpr int X25_MIN_HEADER_LENGTH = 3;
constexpr uint8_t X25_GFI_Q_BIT = 0x80;  // the address-format flag of call set-up packets
constexpr uint8_t X25_GFI_D_BIT = 0x40;
constexpr uint8_t X25_GFI_MODULO_128 = 0x20;
constexpr uint8_t X224_SECONDARY_IP = 0xCC;
constexpr uint8_t X264_UN_TPDU = 0x01;
constexpr uint8_t X264_PROTOCOL_COTP = 0x01;
constexpr uint8_t IPV4_WITHOUT_OPTIONS = 0x45;
constexpr char X25_ADDRESS_DIGITS[] = "0123456789:;<=>?";

enum : uint8_t {
    X25_CALL_REQUEST = 0x0B,
    X25_CALL_ACCEPTED = 0x0F,
    X25_CLEAR_REQUEST = 0x13,
    X25_CLEAR_CONFIRMATION = 0x17,
    X25_INTERRUPT = 0x23,
    X25_INTERRUPT_CONFIRMATION = 0x27,
    X25_RESET_REQUEST = 0x1B,
    X25_RESET_CONFIRMATION = 0x1F,
    X25_RESTART_REQUEST = 0xFB,
    X25_RESTART_CONFIRMATION = 0xFF,
    X25_REGISTRATION_REQUEST = 0xF3,
    X25_REGISTRATION_CONFIRMATION = 0xF7,
    X25_DIAGNOSTIC = 0xF1,
    X25_RR = 0x01,
    X25_RNR = 0x05,
    X25_REJ = 0x09,
    X25_DATA = 0x00,
};

// The ids of one protocol's eight fields; "x25" and "ex25" have the same fields with other masks.
struct x25_field_ids {
    int q = -1, d = -1, mod = -1, lcn = -1, type = -1, p_r = -1, m = -1, p_s = -1;
};

int proto_x25 = -1;
int proto_ex25 = -1;
x25_field_ids x25_fields;
x25_field_ids ex25_fields;
int ett_x25 = 0;

const value_name x25_modulo_names[] = {
    {1, "8"},
    {2, "128"},
    {0, nullptr},
};

const value_name x25_packet_type_names[] = {
    {X25_CALL_REQUEST, "Call"},
    {X25_CALL_ACCEPTED, "Call Accepted"},
    {X25_CLEAR_REQUEST, "Clear"},
    {X25_CLEAR_CONFIRMATION, "Clear Confirmation"},
    {X25_INTERRUPT, "Interrupt"},
    {X25_INTERRUPT_CONFIRMATION, "Interrupt Confirmation"},
    {X25_RESET_REQUEST, "Reset"},
    {X25_RESET_CONFIRMATION, "Reset Confirmation"},
    {X25_RESTART_REQUEST, "Restart"},
    {X25_RESTART_CONFIRMATION, "Restart Confirmation"},
    {X25_REGISTRATION_REQUEST, "Registration"},
    {X25_REGISTRATION_CONFIRMATION, "Registration Confirmation"},
    {X25_DIAGNOSTIC, "Diagnostic"},
    {X25_RR, "RR"},
    {X25_RNR, "RNR"},
    {X25_REJ, "REJ"},
    {X25_DATA, "DATA"},
    {0, nullptr},
};

const value_name x264_protocol_names[] = {
    {1, "ISO 8073 COTP"},
    {2, "ISO 8602"},
    {3, "ISO 10732 in conjunction with ISO 8073"},
    {4, "ISO 10736 in conjunction with ISO 8602"},
    {0, nullptr},
};

const value_name x264_sharing_names[] = {
    {0, "No sharing"},
    {0, nullptr},
};

// ---- Cause and diagnostic texts

const value_name clear_cause_names[] = {
    {1, "Number Busy"},
    {3, "Invalid Facility Requested"},
    {5, "Network Congestion"},
    {9, "Out Of Order"},
    {11, "Access Barred"},
    {13, "Not Obtainable"},
    {17, "Remote Procedure Error"},
    {19, "Local Procedure Error"},
    {21, "RPOA Out Of Order"},
    {25, "Reverse Charging Acceptance Not Subscribed"},
    {33, "Incompatible Destination"},
    {41, "Fast Select Acceptance Not Subscribed"},
    {57, "Destination Absent"},
    {0, nullptr},
};

const value_name reset_cause_names[] = {
    {1, "Out of order"},
    {3, "Remote Procedure Error"},
    {5, "Local Procedure Error"},
    {7, "Network Congestion"},
    {9, "Remote DTE operational"},
    {15, "Network operational"},
    {17, "Incompatible Destination"},
    {29, "Network out of order"},
    {0, nullptr},
};

const value_name restart_cause_names[] = {
    {1, "Local Procedure Error"},
    {3, "Network Congestion"},
    {7, "Network Operational"},
    {127, "Registration/cancellation confirmed"},
    {0, nullptr},
};

const value_name registration_cause_names[] = {
    {3, "Invalid facility request"},
    {5, "Network congestion"},
    {19, "Local procedure error"},
    {127, "Registration/cancellation confirmed"},
    {0, nullptr},
};

const value_name diagnostic_names[] = {
    {0, "No additional information"},
    {1, "Invalid P(S)"},
    {2, "Invalid P(R)"},
    {16, "Packet type invalid"},
    {17, "Packet type invalid for state r1"},
    {18, "Packet type invalid for state r2"},
    {19, "Packet type invalid for state r3"},
    {20, "Packet type invalid for state p1"},
    {21, "Packet type invalid for state p2"},
    {22, "Packet type invalid for state p3"},
    {23, "Packet type invalid for state p4"},
    {24, "Packet type invalid for state p5"},
    {25, "Packet type invalid for state p6"},
    {26, "Packet type invalid for state p7"},
    {27, "Packet type invalid for state d1"},
    {28, "Packet type invalid for state d2"},
    {29, "Packet type invalid for state d3"},
    {32, "Packet not allowed"},
    {33, "Unidentifiable packet"},
    {34, "Call on one-way logical channel"},
    {35, "Invalid packet type on a PVC"},
    {36, "Packet on unassigned LC"},
    {37, "Reject not subscribed to"},
    {38, "Packet too short"},
    {39, "Packet too long"},
    {40, "Invalid general format identifier"},
    {41, "Restart/registration packet with nonzero bits"},
    {42, "Packet type not compatible with facility"},
    {43, "Unauthorised interrupt confirmation"},
    {44, "Unauthorised interrupt"},
    {45, "Unauthorised reject"},
    {48, "Time expired"},
    {49, "Time expired for incoming call"},
    {50, "Time expired for clear indication"},
    {51, "Time expired for reset indication"},
    {52, "Time expired for restart indication"},
    {53, "Time expired for call deflection"},
    {64, "Call set-up/clearing or registration pb."},
    {65, "Facility/registration code not allowed"},
    {66, "Facility parameter not allowed"},
    {67, "Invalid called DTE address"},
    {68, "Invalid calling DTE address"},
    {69, "Invalid facility/registration length"},
    {70, "Incoming call barred"},
    {71, "No logical channel available"},
    {72, "Call collision"},
    {73, "Duplicate facility requested"},
    {74, "Non zero address length"},
    {75, "Non zero facility length"},
    {76, "Facility not provided when expected"},
    {77, "Invalid CCITT-specified DTE facility"},
    {78, "Max. nb of call redir/defl. exceeded"},
    {80, "Miscellaneous"},
    {81, "Improper cause code from DTE"},
    {82, "Not aligned octet"},
    {83, "Inconsistent Q bit setting"},
    {84, "NUI problem"},
    {112, "International problem"},
    {113, "Remote network problem"},
    {114, "International protocol problem"},
    {115, "International link out of order"},
    {116, "International link busy"},
    {117, "Transit network facility problem"},
    {118, "Remote network facility problem"},
    {119, "International routing problem"},
    {120, "Temporary routing problem"},
    {121, "Unknown called DNIC"},
    {122, "Maintenance action"},
    {0, nullptr},
};

// Clear, reset and restart causes from a DTE are 0 or have their top bit set.
const char *dte_originated_cause_text(uint8_t code, const value_name *names)
{
    if (code == 0 || (code & 0x80))
        return "DTE Originated";
    return packet_value_name_or(code, names, "Unknown %02X");
}

const char *x25_clear_cause_text(uint8_t code)
{
    return dte_originated_cause_text(code, clear_cause_names);
}

const char *x25_reset_cause_text(uint8_t code)
{
    return dte_originated_cause_text(code, reset_cause_names);
}

const char *x25_restart_cause_text(uint8_t code)
{
    return dte_originated_cause_text(code, restart_cause_names);
}

const char *x25_registration_cause_text(uint8_t code)
{
    return packet_value_name_or(code, registration_cause_names, "Unknown %02X");
}

const char *x25_diagnostic_text(uint8_t code)
{
    return packet_value_name_or(code, diagnostic_names, "Unknown %u");
}

// ---- The per-circuit history

// A frame's capture time as one number that orders like the pair (seconds, microseconds).
uint64_t frame_time(const frame_data *fd)
{
    return static_cast<uint64_t>(fd->abs_secs) << 32 | fd->abs_usecs;
}

// The decoder a circuit's payload went to from start on: until end once closed (end itself no
// longer belongs to it), for ever while open.
struct x25_interval {
    uint64_t start;
    uint64_t end;
    bool open;
    decoder_fn decoder;
};

struct x25_vc_record {
    uint16_t vc;
    std::vector<x25_interval> intervals;  // in the order they were added
};

constexpr int X25_VC_BUCKETS = 64;
std::array<std::vector<x25_vc_record>, X25_VC_BUCKETS> x25_vc_buckets;

x25_vc_record *find_vc(uint16_t vc)
{
    for (x25_vc_record &record : x25_vc_buckets[vc % X25_VC_BUCKETS])
        if (record.vc == vc)
            return &record;
    return nullptr;
}

// A new interval from time on; the circuit's open one (if any) ends where the new one starts, so
// every frame of the circuit has one decoder in force.
void x25_history_add(uint16_t vc, uint64_t time, decoder_fn decoder)
{
    x25_vc_record *record = find_vc(vc);
    if (!record) {
        std::vector<x25_vc_record> &bucket = x25_vc_buckets[vc % X25_VC_BUCKETS];
        bucket.push_back(x25_vc_record{vc, {}});
        record = &bucket.back();
    }
    if (!record->intervals.empty() && record->intervals.back().open) {
        record->intervals.back().end = time;
        record->intervals.back().open = false;
    }
    record->intervals.push_back(x25_interval{time, 0, true, decoder});
}

// Ends the circuit's open interval at time; a circuit already cleared stays as it was.
void x25_history_close(uint16_t vc, uint64_t time)
{
    x25_vc_record *record = find_vc(vc);
    if (record && !record->intervals.empty() && record->intervals.back().open) {
        record->intervals.back().end = time;
        record->intervals.back().open = false;
    }
}

// The decoder in force on the circuit at time, or null; the latest interval wins should time
// stamps have gone backwards.
decoder_fn x25_history_find(uint64_t time, uint16_t vc)
{
    const x25_vc_record *record = find_vc(vc);
    if (!record)
        return nullptr;
    for (auto it = record->intervals.rbegin(); it != record->intervals.rend(); ++it)
        if (time >= it->start && (it->open || time < it->end))
            return it->decoder;
    return nullptr;
}

// What a frame's first decode chose for the payload of its X.25 packet at offset, so that every
// later decode of the frame (selecting, printing, a read filter's second decode) shows the same.
struct x25_frame_choice {
    int offset;
    decoder_fn decoder;  // null: shown as data
    x25_frame_choice *next;
};
std::deque<x25_frame_choice> frame_choices;

const x25_frame_choice *kept_choice(frame_data *fd, int offset)
{
    frame_proto_data *data = frame_get_proto_data(fd, proto_x25);
    for (auto *c = data ? static_cast<x25_frame_choice *>(data->proto_data) : nullptr; c; c = c->next)
        if (c->offset == offset)
            return c;
    return nullptr;
}

void keep_choice(frame_data *fd, int offset, decoder_fn decoder)
{
    frame_choices.push_back(x25_frame_choice{offset, decoder, nullptr});
    x25_frame_choice *kept = &frame_choices.back();
    if (frame_proto_data *data = frame_get_proto_data(fd, proto_x25)) {
        kept->next = static_cast<x25_frame_choice *>(data->proto_data);
        data->proto_data = kept;
    } else {
        frame_add_proto_data(fd, proto_x25, kept);
    }
}

}  // namespace

// The init routine: every circuit and every kept choice is forgotten.
void x25_reset_vcs()
{
    for (std::vector<x25_vc_record> &bucket : x25_vc_buckets)
        bucket.clear();
    frame_choices.clear();
}

namespace {

// ---- Decoding one packet

// The packet being decoded.
struct x25_packet {
    const uint8_t *pd;
    frame_data *fd;
    int start;       // the general format identifier
    int header_end;  // start plus the header length
    uint16_t word;   // the first two octets
    uint16_t vc;
    uint8_t type;
    int extended;  // modulo 128
    int from_dce;
    const x25_field_ids *fields;
    proto_node *tree;  // the packet's subtree, or null
};

int is_supervisory(uint8_t type)
{
    uint8_t kind = type & 0x1F;
    return kind == X25_RR || kind == X25_RNR || kind == X25_REJ;
}

int address_block_bytes(uint8_t lengths)
{
    return ((lengths >> 4) + (lengths & 0x0F) + 1) / 2;
}

// The header length from offset, never more than is captured; 0 for a type octet that is none of
// the known ones.
int x25_header_length(const uint8_t *pd, int offset)
{
    frame_reader r(pd, offset);
    int left = r.left();
    if (left < X25_MIN_HEADER_LENGTH)
        return left;
    uint8_t type = *r.peek_u8(2);
    int extended = (*r.peek_u8() & X25_GFI_MODULO_128) != 0;
    int length;
    switch (type) {
    case X25_CALL_REQUEST:
    case X25_CALL_ACCEPTED:
    case X25_REGISTRATION_REQUEST:
    case X25_REGISTRATION_CONFIRMATION: {
        // The address block follows the type octet, or the cause and diagnostic of a confirmation;
        // then the facilities (or registration) length and what it counts.
        int block = type == X25_REGISTRATION_CONFIRMATION ? 5 : 3;
        std::optional<uint8_t> lengths = r.peek_u8(block);
        if (!lengths)
            return left;
        length = block + 1 + address_block_bytes(*lengths);
        if (std::optional<uint8_t> count = r.peek_u8(length))
            length += 1 + *count;
        break;
    }
    case X25_CLEAR_REQUEST:
    case X25_RESET_REQUEST:
    case X25_RESTART_REQUEST:
        length = 5;
        break;
    case X25_DIAGNOSTIC:
        length = 4;
        break;
    case X25_CLEAR_CONFIRMATION:
    case X25_RESET_CONFIRMATION:
    case X25_INTERRUPT:
    case X25_INTERRUPT_CONFIRMATION:
    case X25_RESTART_CONFIRMATION:
        length = 3;
        break;
    default:
        if ((type & 0x01) && !is_supervisory(type))
            return 0;
        // Data and RR/RNR/REJ of modulo 128 take a fourth octet for P(R).
        length = extended ? 4 : 3;
        break;
    }
    return std::min(length, left);
}

// The header length a packet of the type must have captured to be decoded at all.
int x25_least_header_length(uint8_t type, int extended)
{
    int numbered = (type & 0x01) == 0 || is_supervisory(type);
    return extended && numbered ? 4 : X25_MIN_HEADER_LENGTH;
}

void add_lcn_line(const x25_packet &p)
{
    proto_tree_add_item(p.tree, p.fields->lcn, p.start, 2, p.word);
}

void add_type_line(const x25_packet &p, const char *label = nullptr)
{
    if (label)
        proto_tree_add_uint_labelled(p.tree, p.fields->type, p.start + 2, 1, p.type, "%s", label);
    else
        proto_tree_add_item(p.tree, p.fields->type, p.start + 2, 1, p.type);
}

// The octet at offset when it was captured and lies before end.
std::optional<uint8_t> octet_before(const uint8_t *pd, int offset, int end)
{
    if (offset >= end)
        return std::nullopt;
    return frame_reader(pd, offset, 1).peek_u8();
}

// The octet at offset when it lies inside the header.
std::optional<uint8_t> header_octet(const x25_packet &p, int offset)
{
    return octet_before(p.pd, offset, p.header_end);
}

// The address-length octet at offset and the addresses after it, read up to end: the calling
// address goes to the source column, the called one (first in the digits, counted by the low
// nibble) to the destination column. Returns the offset after the block.
int x25_dissect_address_block(const x25_packet &p, int offset, int end)
{
    std::optional<uint8_t> lengths = octet_before(p.pd, offset, end);
    if (!lengths)
        return offset;
    int calling_digits = *lengths >> 4;
    int called_digits = *lengths & 0x0F;
    int total = calling_digits + called_digits;
    int block = (total + 1) / 2;
    if (p.tree) {
        proto_tree_add_text(
            p.tree, offset, 1, "%s", packet_bits_number_text(*lengths, 0xF0, 8, "Calling address length : %u"));
        proto_tree_add_text(
            p.tree, offset, 1, "%s", packet_bits_number_text(*lengths, 0x0F, 8, "Called address length : %u"));
    }
    frame_reader digits_reader(p.pd, offset + 1, std::max(0, std::min(block, end - offset - 1)));
    int captured = digits_reader.left();
    const uint8_t *digits = digits_reader.bytes(captured);
    std::string digit_text = x25_semi_octet_text(digits, captured, total, X25_ADDRESS_DIGITS);
    std::string called = digit_text.substr(0, std::min<size_t>(called_digits, digit_text.size()));
    std::string calling = digit_text.substr(called.size());
    if (!called.empty()) {
        packet_column_set_text(p.fd, COLFMT_RES_DL_DST, called.c_str());
        proto_tree_add_text(p.tree, offset + 1, (called_digits + 1) / 2, "Called address : %s", called.c_str());
    }
    if (!calling.empty()) {
        packet_column_set_text(p.fd, COLFMT_RES_DL_SRC, calling.c_str());
        proto_tree_add_text(
            p.tree, offset + 1 + called_digits / 2, block - called_digits / 2, "Calling address : %s", calling.c_str());
    }
    return offset + 1 + block;
}

// The decoder for the payload at offset: on the frame's first decode from the circuit's history
// (a circuit without one whose payload starts like an IPv4 header gets IPv4 from now on), on every
// later decode what the first one chose.
decoder_fn payload_decoder(const x25_packet &p, uint8_t first_byte)
{
    uint64_t now = frame_time(p.fd);
    if (frame_visited(p.fd)) {
        if (const x25_frame_choice *kept = kept_choice(p.fd, p.start))
            return kept->decoder;
        decoder_fn found = x25_history_find(now, p.vc);
        return found ? found : first_byte == IPV4_WITHOUT_OPTIONS ? dissect_ip : nullptr;
    }
    decoder_fn decoder = x25_history_find(now, p.vc);
    if (!decoder && first_byte == IPV4_WITHOUT_OPTIONS) {
        x25_history_add(p.vc, now, dissect_ip);
        decoder = dissect_ip;
    }
    keep_choice(p.fd, p.start, decoder);
    return decoder;
}

void hand_on_payload(const x25_packet &p, int offset, proto_node *tree)
{
    std::optional<uint8_t> first = frame_reader(p.pd, offset).peek_u8();
    if (!first)
        return;
    decoder_fn decoder = payload_decoder(p, *first);
    packet_call_or_data(decoder, p.pd, offset, p.fd, tree);
}

// Changes the history on the frame's first decode only.
void history_add_once(const x25_packet &p, decoder_fn decoder)
{
    if (!frame_visited(p.fd))
        x25_history_add(p.vc, frame_time(p.fd), decoder);
}

void history_close_once(const x25_packet &p)
{
    if (!frame_visited(p.fd))
        x25_history_close(p.vc, frame_time(p.fd));
}

void add_data_line(const x25_packet &p, int offset)
{
    int left = frame_bytes_left(offset);
    if (left > 0)
        proto_tree_add_text(p.tree, offset, left, "Data");
}

// Address block and facilities of call set-up and call accepted packets, inside the header.
int dissect_addresses_and_facilities(const x25_packet &p, int offset)
{
    if (offset < p.header_end)
        offset = x25_dissect_address_block(p, offset, p.header_end);
    if (offset < p.header_end)
        x25_dissect_facilities(p.tree, &offset, p.pd, p.header_end);
    return offset;
}

// The call user data: X.224's IP identifier or an X.264 header naming COTP choose the circuit's
// decoder; the offset after what was shown (the end of the captured bytes for anything else).
int dissect_call_user_data(const x25_packet &p, int offset)
{
    frame_reader r(p.pd, offset);
    std::optional<uint8_t> first = r.peek_u8();
    if (!first)
        return offset;
    if (*first == X224_SECONDARY_IP) {
        history_add_once(p, dissect_ip);
        proto_tree_add_text(p.tree, offset, 1, "X.224 secondary protocol ID: IP");
        return offset + 1;
    }
    std::optional<uint8_t> identifier = r.peek_u8(1);
    if (*first > 2 && *first < 0x83 && identifier == X264_UN_TPDU) {
        proto_tree_add_text(p.tree, offset, 1, "X.264 length indicator: %u", *first);
        proto_tree_add_text(p.tree, offset + 1, 1, "X.264 UN TPDU identifier: 0x%02X", *identifier);
        std::optional<uint8_t> protocol = r.peek_u8(2);
        if (protocol)
            proto_tree_add_text(p.tree,
                                offset + 2,
                                1,
                                "X.264 protocol identifier: %s",
                                packet_value_name_or(*protocol, x264_protocol_names, "Unknown (0x%02X)"));
        if (std::optional<uint8_t> sharing = r.peek_u8(3))
            proto_tree_add_text(p.tree,
                                offset + 3,
                                1,
                                "X.264 sharing strategy: %s",
                                packet_value_name_or(*sharing, x264_sharing_names, "Unknown (0x%02X)"));
        offset += *first + 1;
        if (protocol == X264_PROTOCOL_COTP) {
            history_add_once(p, dissect_cotp);
            return offset;
        }
    }
    add_data_line(p, offset);
    return std::max(offset, dstate.captured_length);
}

// The registration length and registration field at offset (inside the header only).
void dissect_registration(const x25_packet &p, int offset)
{
    std::optional<uint8_t> length = header_octet(p, offset);
    if (!length)
        return;
    int registration_length = *length & 0x7F;
    proto_tree_add_text(p.tree, offset, 1, "Registration length: %d", registration_length);
    if (offset + 1 < p.header_end)
        proto_tree_add_text(p.tree, offset + 1, registration_length, "Registration");
}

// The Info texts of packets whose cause and diagnostic octets may be missing from a short header:
// what is there is shown.
void append_cause(const x25_packet &p, const char *(*cause_text)(uint8_t), const char *prefix)
{
    if (std::optional<uint8_t> cause = header_octet(p, p.start + 3))
        packet_column_append_format(p.fd, COLFMT_INFO, "%s%s", prefix, cause_text(*cause));
}

void append_diagnostic_number(const x25_packet &p)
{
    if (std::optional<uint8_t> diagnostic = header_octet(p, p.start + 4))
        packet_column_append_format(p.fd, COLFMT_INFO, " - Diag.:%d", *diagnostic);
}

// "Cause : %s" and the diagnostic line, where the header holds them.
void add_cause_lines(const x25_packet &p, const char *(*cause_text)(uint8_t), int diagnostic_as_text)
{
    if (std::optional<uint8_t> cause = header_octet(p, p.start + 3))
        proto_tree_add_text(p.tree, p.start + 3, 1, "Cause : %s", cause_text(*cause));
    if (std::optional<uint8_t> diagnostic = header_octet(p, p.start + 4)) {
        if (diagnostic_as_text)
            proto_tree_add_text(p.tree, p.start + 4, 1, "Diagnostic : %s", x25_diagnostic_text(*diagnostic));
        else
            proto_tree_add_text(p.tree, p.start + 4, 1, "Diagnostic : %d", *diagnostic);
    }
}

int dissect_data_packet(const x25_packet &p)
{
    frame_reader r(p.pd, p.start + 2, p.extended ? 2 : 1);
    uint8_t type = *r.peek_u8();
    unsigned ps, pr;
    int more;
    if (p.extended) {
        uint8_t octet4 = *r.peek_u8(1);  // inside the checked header of modulo 128
        ps = type >> 1;
        pr = octet4 >> 1;
        more = octet4 & 0x01;
    } else {
        ps = (type >> 1) & 0x07;
        pr = type >> 5;
        more = (type & 0x10) != 0;
    }
    packet_column_set_format(p.fd, COLFMT_INFO, "Data VC:%d P(S):%u P(R):%u %s", p.vc, ps, pr, more ? " M" : "");
    if (p.tree) {
        add_lcn_line(p);
        proto_tree_add_hidden_item(p.tree, p.fields->type, p.start + 2, 1, X25_DATA);
        if (p.extended) {
            uint8_t octet4 = *r.peek_u8(1);
            proto_tree_add_item(p.tree, p.fields->p_s, p.start + 2, 1, type);
            proto_tree_add_item(p.tree, p.fields->p_r, p.start + 3, 1, octet4);
            if (more)
                proto_tree_add_item(p.tree, p.fields->m, p.start + 3, 1, octet4);
        } else {
            proto_tree_add_item(p.tree, p.fields->p_r, p.start + 2, 1, type);
            if (more)
                proto_tree_add_item(p.tree, p.fields->m, p.start + 2, 1, type);
            proto_tree_add_item(p.tree, p.fields->p_s, p.start + 2, 1, type);
            proto_tree_add_text(p.tree, p.start + 2, 1, "%s", packet_bits_bool_text(type, 0x01, 8, "DATA", "DATA"));
        }
    }
    return p.header_end;
}

int dissect_supervisory_packet(const x25_packet &p)
{
    uint8_t kind = p.type & 0x1F;
    frame_reader r(p.pd, p.start + 2, p.extended ? 2 : 1);
    uint8_t pr_octet = p.extended ? *r.peek_u8(1) : p.type;  // inside the checked header
    unsigned pr = p.extended ? pr_octet >> 1 : pr_octet >> 5;
    packet_column_set_format(
        p.fd, COLFMT_INFO, "%s VC:%d P(R):%u", packet_value_name_or(kind, x25_packet_type_names, "Unknown"), p.vc, pr);
    if (p.tree) {
        add_lcn_line(p);
        if (p.extended) {
            proto_tree_add_item(p.tree, p.fields->type, p.start + 2, 1, kind);
            proto_tree_add_item(p.tree, p.fields->p_r, p.start + 3, 1, pr_octet);
        } else {
            proto_tree_add_item(p.tree, p.fields->p_r, p.start + 2, 1, pr_octet);
            proto_tree_add_item(p.tree, p.fields->type, p.start + 2, 1, kind);
        }
    }
    return p.header_end;
}

// Shows the packet after its Q, D and modulo lines and returns where its payload starts.
int dissect_packet_body(const x25_packet &p)
{
    const int end = dstate.captured_length;
    int offset = p.start + X25_MIN_HEADER_LENGTH;
    switch (p.type) {
    case X25_CALL_REQUEST:
        packet_column_set_format(p.fd, COLFMT_INFO, "%s VC:%d", p.from_dce ? "Inc. call" : "Call req.", p.vc);
        add_lcn_line(p);
        add_type_line(p, p.from_dce ? "Incoming call" : "Call request");
        offset = dissect_addresses_and_facilities(p, offset);
        return offset < end ? dissect_call_user_data(p, offset) : offset;
    case X25_CALL_ACCEPTED:
        packet_column_set_format(p.fd, COLFMT_INFO, "%s VC:%d", p.from_dce ? "Call conn." : "Call acc.", p.vc);
        add_lcn_line(p);
        add_type_line(p, p.from_dce ? "Call connected" : "Call accepted");
        offset = dissect_addresses_and_facilities(p, offset);
        add_data_line(p, offset);
        return std::max(offset, end);
    case X25_CLEAR_REQUEST:
        packet_column_set_format(p.fd, COLFMT_INFO, "%s VC:%d", p.from_dce ? "Clear ind." : "Clear req.", p.vc);
        append_cause(p, x25_clear_cause_text, " ");
        if (std::optional<uint8_t> diagnostic = header_octet(p, p.start + 4))
            packet_column_append_format(p.fd, COLFMT_INFO, " - %s", x25_diagnostic_text(*diagnostic));
        add_lcn_line(p);
        add_type_line(p, p.from_dce ? "Clear indication" : "Clear request");
        add_cause_lines(p, x25_clear_cause_text, TRUE);
        history_close_once(p);
        return p.header_end;
    case X25_CLEAR_CONFIRMATION:
        packet_column_set_format(p.fd, COLFMT_INFO, "Clear Conf. VC:%d", p.vc);
        add_lcn_line(p);
        add_type_line(p);
        // Its address block and facilities lie after the three header octets.
        if (offset < end)
            offset = x25_dissect_address_block(p, offset, end);
        if (offset < end)
            x25_dissect_facilities(p.tree, &offset, p.pd, end);
        return offset;
    case X25_RESET_REQUEST:
        packet_column_set_format(p.fd, COLFMT_INFO, "%s VC:%d", p.from_dce ? "Reset ind." : "Reset req.", p.vc);
        append_cause(p, x25_reset_cause_text, " ");
        append_diagnostic_number(p);
        add_lcn_line(p);
        add_type_line(p, p.from_dce ? "Reset indication" : "Reset request");
        add_cause_lines(p, x25_reset_cause_text, FALSE);
        history_close_once(p);
        return p.header_end;
    case X25_RESET_CONFIRMATION:
        packet_column_set_format(p.fd, COLFMT_INFO, "Reset conf. VC:%d", p.vc);
        break;
    case X25_INTERRUPT:
        packet_column_set_format(p.fd, COLFMT_INFO, "Interrupt VC:%d", p.vc);
        break;
    case X25_INTERRUPT_CONFIRMATION:
        packet_column_set_format(p.fd, COLFMT_INFO, "Interrupt Conf. VC:%d", p.vc);
        break;
    case X25_DIAGNOSTIC: {
        std::optional<uint8_t> diagnostic = header_octet(p, p.start + 3);
        packet_column_set_text(p.fd, COLFMT_INFO, "Diag.");
        if (diagnostic) {
            packet_column_append_format(p.fd, COLFMT_INFO, " %d", *diagnostic);
        }
        add_type_line(p);
        if (diagnostic)
            proto_tree_add_text(p.tree, p.start + 3, 1, "Diagnostic : %d", *diagnostic);
        return p.header_end;
    }
    case X25_REGISTRATION_REQUEST:
        packet_column_set_text(p.fd, COLFMT_INFO, "Registration req.");
        add_type_line(p);
        offset = x25_dissect_address_block(p, offset, p.header_end);
        if (p.tree)
            dissect_registration(p, offset);
        return std::max(offset, end);
    case X25_REGISTRATION_CONFIRMATION:
        packet_column_set_text(p.fd, COLFMT_INFO, "Registration conf.");
        add_type_line(p);
        if (std::optional<uint8_t> cause = header_octet(p, p.start + 3))
            proto_tree_add_text(p.tree, p.start + 3, 1, "Cause: %s", x25_registration_cause_text(*cause));
        if (std::optional<uint8_t> diagnostic = header_octet(p, p.start + 4))
            proto_tree_add_text(p.tree, p.start + 4, 1, "Diagnostic: %s", x25_diagnostic_text(*diagnostic));
        offset = x25_dissect_address_block(p, p.start + 5, p.header_end);
        if (p.tree)
            dissect_registration(p, offset);
        return std::max(offset, end);
    case X25_RESTART_REQUEST:
        packet_column_set_text(p.fd, COLFMT_INFO, p.from_dce ? "Restart ind." : "Restart req.");
        append_cause(p, x25_restart_cause_text, " ");
        append_diagnostic_number(p);
        add_type_line(p, p.from_dce ? "Restart indication" : "Restart request");
        add_cause_lines(p, x25_restart_cause_text, FALSE);
        return p.header_end;
    case X25_RESTART_CONFIRMATION:
        packet_column_set_text(p.fd, COLFMT_INFO, "Restart conf.");
        add_type_line(p);
        return p.header_end;
    default:
        return (p.type & 0x01) == 0 ? dissect_data_packet(p) : dissect_supervisory_packet(p);
    }
    // Reset and interrupt confirmations and interrupts: the channel and the type.
    add_lcn_line(p);
    add_type_line(p);
    return p.header_end;
}

}  // namespace

void dissect_x25(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    nesting_guard nesting;  // X.25 over IP tunnels over X.25
    if (nesting.too_deep()) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    packet_column_set_text(fd, COLFMT_PROTOCOL, "X.25");
    frame_reader r(pd, offset);
    std::optional<uint8_t> gfi = r.peek_u8();
    int extended = gfi && (*gfi & X25_GFI_MODULO_128);
    int header_length = x25_header_length(pd, offset);
    std::optional<uint8_t> type = r.peek_u8(2);
    if (!type || header_length < x25_least_header_length(*type, extended)) {
        packet_column_set_text(fd, COLFMT_INFO, "Invalid/short X.25 packet");
        proto_tree_add_protocol_labelled(
            tree, extended ? proto_ex25 : proto_x25, offset, r.left(), "Invalid/short X.25 packet");
        return;
    }
    // The header check above holds the first three octets.
    x25_packet p{};
    p.pd = pd;
    p.fd = fd;
    p.start = offset;
    p.header_end = offset + header_length;
    p.word = *r.peek_be16();
    p.vc = p.word & 0x0FFF;
    p.type = *type;
    p.extended = extended;
    p.from_dce = lapb_sent_by_dce(fd);
    p.fields = extended ? &ex25_fields : &x25_fields;
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, extended ? proto_ex25 : proto_x25, offset, header_length);
        p.tree = proto_item_make_subtree(item, ett_x25);
        if (*gfi & X25_GFI_Q_BIT)
            proto_tree_add_item(p.tree, p.fields->q, offset, 2, p.word);
        if (*gfi & X25_GFI_D_BIT)
            proto_tree_add_item(p.tree, p.fields->d, offset, 2, p.word);
        proto_tree_add_item(p.tree, p.fields->mod, offset, 2, p.word);
    }
    int payload = dissect_packet_body(p);
    // The payload decoders receive the top-level tree.
    hand_on_payload(p, payload, tree);
}

std::string x25_semi_octet_text(const uint8_t *digits, int bytes, int count, const char *alphabet)
{
    std::string text;
    for (int i = 0; digits && i < count && i / 2 < bytes; i++) {
        uint8_t byte = digits[i / 2];
        text += alphabet[i % 2 == 0 ? byte >> 4 : byte & 0x0F];
    }
    return text;
}

void register_x25()
{
    static field_reg x25_field_regs[] = {
        {&x25_fields.q, {"Q Bit", "x25.q", FT_BOOLEAN, 16, nullptr, 0x8000, "Qualifier Bit"}},
        {&x25_fields.d, {"D Bit", "x25.d", FT_BOOLEAN, 16, nullptr, 0x4000, "Delivery Confirmation Bit"}},
        {&x25_fields.mod,
         {"Modulo",
          "x25.mod",
          FT_UINT16,
          DISPLAY_DECIMAL,
          x25_modulo_names,
          0x3000,
          "Specifies whether the frame is modulo 8 or 128"}},
        {&x25_fields.lcn,
         {"Logical Channel", "x25.lcn", FT_UINT16, DISPLAY_HEX, nullptr, 0x0FFF, "Logical Channel Number"}},
        {&x25_fields.type, {"Packet Type", "x25.type", FT_UINT8, DISPLAY_HEX, x25_packet_type_names, 0, "Packet Type"}},
        {&x25_fields.p_r, {"P(R)", "x25.p_r", FT_UINT8, DISPLAY_HEX, nullptr, 0xE0, "Packet Receive Sequence Number"}},
        {&x25_fields.m, {"M Bit", "x25.m", FT_BOOLEAN, 8, nullptr, 0x10, "More Bit"}},
        {&x25_fields.p_s, {"P(S)", "x25.p_s", FT_UINT8, DISPLAY_HEX, nullptr, 0x0E, "Packet Send Sequence Number"}},
    };
    static field_reg ex25_field_regs[] = {
        {&ex25_fields.q, {"Q Bit", "ex25.q", FT_BOOLEAN, 16, nullptr, 0x8000, "Qualifier Bit"}},
        {&ex25_fields.d, {"D Bit", "ex25.d", FT_BOOLEAN, 16, nullptr, 0x4000, "Delivery Confirmation Bit"}},
        {&ex25_fields.mod,
         {"Modulo",
          "ex25.mod",
          FT_UINT16,
          DISPLAY_DECIMAL,
          x25_modulo_names,
          0x3000,
          "Specifies whether the frame is modulo 8 or 128"}},
        {&ex25_fields.lcn,
         {"Logical Channel", "ex25.lcn", FT_UINT16, DISPLAY_HEX, nullptr, 0x0FFF, "Logical Channel Number"}},
        {&ex25_fields.type,
         {"Packet Type", "ex25.type", FT_UINT8, DISPLAY_HEX, x25_packet_type_names, 0, "Packet Type"}},
        {&ex25_fields.p_r,
         {"P(R)", "ex25.p_r", FT_UINT8, DISPLAY_HEX, nullptr, 0xFE, "Packet Receive Sequence Number"}},
        {&ex25_fields.m, {"M Bit", "ex25.m", FT_BOOLEAN, 8, nullptr, 0x01, "More Bit"}},
        {&ex25_fields.p_s, {"P(S)", "ex25.p_s", FT_UINT8, DISPLAY_HEX, nullptr, 0xFE, "Packet Send Sequence Number"}},
    };
    static int *subtrees[] = {&ett_x25};
    proto_x25 = proto_declare_protocol("X.25", "x25");
    proto_declare_fields(proto_x25, x25_field_regs, array_length(x25_field_regs));
    proto_ex25 = proto_declare_protocol("Extended X.25 (modulo 128)", "ex25");
    proto_declare_fields(proto_ex25, ex25_field_regs, array_length(ex25_field_regs));
    proto_declare_subtrees(subtrees, array_length(subtrees));
    x25_declare_facility_subtrees();
    packet_add_init_routine(x25_reset_vcs);
}

void handoff_x25()
{
    dispatch_table_add("ethertype", ETHERTYPE_X25, dissect_x25);
}
