// NetBIOS Frames over 802.2 LLC (SAP 0xF0): the header, the 32 commands and their fields, the SMB
// hand-off, the live-capture counter, and the NetBIOS name routines the other NetBIOS decoders share.
#include <initializer_list>
#include <optional>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int NETBIOS_NAME_LENGTH = 16;
constexpr uint8_t SAP_NETBIOS = 0xF0;
constexpr int COMMAND_COUNT = 32;

// Header offsets from its first byte: the command, the two names, and the 10 bytes at the source
// name's place that are all zero when a MAC address follows them instead.
constexpr int AT_COMMAND = 4;
constexpr int AT_DESTINATION_NAME = 12;
constexpr int AT_SOURCE_NAME = 28;
constexpr int ZEROS_BEFORE_MAC = 10;
constexpr int AT_SENDER_MAC = 38;

int proto_netbios = -1;
int ett_netb = 0;
int ett_netb_name = 0;
int ett_netb_flags = 0;
int ett_netb_status = 0;

const value_name name_type_names[] = {
    {0x00, "Workstation/Redirector"},
    {0x01, "Browser"},
    {0x02, "Workstation/Redirector"},
    {0x03, "Messenger service/Main name"},
    {0x05, "Forwarded name"},
    {0x06, "RAS Server service"},
    {0x1B, "Domain Master Browser"},
    {0x1C, "Domain Controllers"},
    {0x1D, "Local Master Browser"},
    {0x1E, "Browser Election Service"},
    {0x1F, "Net DDE Service"},
    {0x20, "Server service"},
    {0x21, "RAS client service"},
    {0x22, "Exchange Interchange (MSMail Connector)"},
    {0x23, "Exchange Store"},
    {0x24, "Exchange Directory"},
    {0x2B, "Lotus Notes Server service"},
    {0x30, "Modem sharing server service"},
    {0x31, "Modem sharing client service"},
    {0x43, "SMS Clients Remote Control"},
    {0x44, "SMS Administrators Remote Control Tool"},
    {0x45, "SMS Clients Remote Chat"},
    {0x46, "SMS Clients Remote Transfer"},
    {0x4C, "DEC Pathworks TCP/IP Service on Windows NT"},
    {0x52, "DEC Pathworks TCP/IP Service on Windows NT"},
    {0x6A, "Microsoft Exchange IMC"},
    {0x87, "Microsoft Exchange MTA"},
    {0xBE, "Network Monitor Agent"},
    {0xBF, "Network Monitor Analyzer"},
    {0, nullptr},
};

// ---- The lines of a command

// The fields of one command, at offsets from the header's first byte. Every line reads its bytes
// first: a field or name the capture cuts short ends the command's lines, and what is left of the
// frame from it on is shown as raw data.
struct command_lines {
    const uint8_t *pd;
    int start;
    proto_node *tree;

    int at(int byte) const { return start + byte; }
    frame_reader field(int byte, int width) const { return frame_reader(pd, at(byte), width, READ_LITTLE_ENDIAN); }
    // Always FALSE, so that a line can end the routine's chain of lines.
    bool cut(int byte) const
    {
        packet_add_data_item(tree, at(byte), frame_bytes_left(at(byte)));
        return false;
    }
    // A line showing the number in the field.
    bool number(int byte, int width, const char *format) const ORV_PRINTF(4, 0)
    {
        frame_reader r = field(byte, width);
        return field_add_text(tree, r, width, format) || cut(byte);
    }
    // A line whose text is the row of the field's value, else other with the value.
    std::optional<uint32_t> choice(int byte, int width, const value_name *rows, const char *other) const
        ORV_PRINTF(5, 0)
    {
        std::optional<uint32_t> value = field(byte, width).uint(width, true);
        if (!value) {
            cut(byte);
            return std::nullopt;
        }
        proto_tree_add_text(tree, at(byte), width, "%s", packet_value_name_or(*value, rows, other));
        return value;
    }
    bool name(int byte, const char *label) const
    {
        return netbios_add_name_item(label, pd, at(byte), tree) || cut(byte);
    }
};

bool response_correlator(const command_lines &c)
{
    return c.number(10, 2, "Response Correlator: 0x%04x");
}

bool transmit_correlator(const command_lines &c)
{
    return c.number(8, 2, "Transmit Correlator: 0x%04x");
}

bool session_numbers(const command_lines &c)
{
    return c.number(12, 1, "Remote Session No.: 0x%02x") && c.number(13, 1, "Local Session No.: 0x%02x");
}

const value_name caller_name_types[] = {
    {0, "Caller's Name Type: Unique name"},
    {1, "Caller's Name Type: Group name"},
    {0, nullptr},
};

bool caller_name_type(const command_lines &c)
{
    return c.choice(7, 1, caller_name_types, "Caller's Name Type: 0x%02x (should be 0 or 1)").has_value();
}

// The sender of a datagram: a MAC address when the 10 bytes at the source name's place are all zero.
bool sender(const command_lines &c, const char *address_label)
{
    const uint8_t *zeros = c.field(AT_SOURCE_NAME, ZEROS_BEFORE_MAC).bytes(ZEROS_BEFORE_MAC);
    bool all_zero = zeros != nullptr;
    for (int i = 0; all_zero && i < ZEROS_BEFORE_MAC; i++)
        all_zero = zeros[i] == 0;
    if (!all_zero)
        return c.name(AT_SOURCE_NAME, "Sender's Name");
    const uint8_t *mac = c.field(AT_SENDER_MAC, 6).bytes(6);
    if (!mac)
        return c.cut(AT_SENDER_MAC);
    proto_tree_add_text(c.tree, c.at(AT_SENDER_MAC), 6, "%s: %s", address_label, packet_ether_text(mac));
    return true;
}

struct flag_bit {
    uint8_t mask;
    const char *set_text;
    const char *clear_text;
};

// The flags byte (byte 5) as a subtree of its bits; the subtree, or null when it was not captured.
proto_node *flags_subtree(const command_lines &c, uint8_t *flags)
{
    std::optional<uint8_t> value = c.field(5, 1).u8();
    if (!value) {
        c.cut(5);
        return nullptr;
    }
    *flags = *value;
    proto_node *item = proto_tree_add_text(c.tree, c.at(5), 1, "Flags: 0x%02x", *value);
    return proto_item_make_subtree(item, ett_netb_flags);
}

void flag_line(const command_lines &c, proto_node *subtree, uint8_t flags, const flag_bit &bit)
{
    proto_tree_add_text(
        subtree, c.at(5), 1, "%s", packet_bits_bool_text(flags, bit.mask, 8, bit.set_text, bit.clear_text));
}

bool flags(const command_lines &c, std::initializer_list<flag_bit> bits)
{
    uint8_t value;
    proto_node *subtree = flags_subtree(c, &value);
    if (!subtree)
        return false;
    for (const flag_bit &bit : bits)
        flag_line(c, subtree, value, bit);
    return true;
}

const flag_bit send_no_ack_bit = {0x80, "Can handle SEND.NO.ACK", "Can't handle SEND.NO.ACK"};
const flag_bit version_bit = {0x01, "NetBIOS 2.00 or higher", "NetBIOS 1.xx"};

const value_name resync_indicators[] = {
    {0, "Re-sync indicator: Not first Data First Middle following Receive Outstanding"},
    {1, "Re-sync indicator: First Data First Middle following Receive Outstanding"},
    {0, nullptr},
};

bool resync_indicator(const command_lines &c)
{
    return c.choice(6, 2, resync_indicators, "Re-sync indicator: 0x%04x").has_value();
}

// ---- One routine per command

void add_group_name_query(const command_lines &c)
{
    response_correlator(c) && c.name(AT_SOURCE_NAME, "Group name to add");
}

void add_name_query(const command_lines &c)
{
    response_correlator(c) && c.name(AT_SOURCE_NAME, "Name to add");
}

void name_in_conflict(const command_lines &c)
{
    c.name(AT_DESTINATION_NAME, "Name In Conflict") && c.name(AT_SOURCE_NAME, "Sender's Name");
}

const value_name status_requests[] = {
    {0, "Status request: NetBIOS 1.x or 2.0"},
    {1, "Status request: NetBIOS 2.1, initial status request"},
    {0, nullptr},
};

void status_query(const command_lines &c)
{
    c.choice(5, 1, status_requests, "Status request: NetBIOS 2.1, %u names received so far") &&
        c.number(6, 2, "Length of status buffer: %u") && response_correlator(c) &&
        c.name(AT_DESTINATION_NAME, "Receiver's Name") && c.name(AT_SOURCE_NAME, "Sender's Name");
}

void datagram(const command_lines &c)
{
    c.name(AT_DESTINATION_NAME, "Receiver's Name") && sender(c, "Sender's MAC Address");
}

void broadcast_datagram(const command_lines &c)
{
    sender(c, "Sender's Node Address");
}

const value_name query_sessions[] = {
    {0, "Local Session No.: 0 (FIND.NAME request)"},
    {0, nullptr},
};

void name_query(const command_lines &c)
{
    std::optional<uint32_t> session = c.choice(6, 1, query_sessions, "Local Session No.: 0x%02x");
    if (session)
        caller_name_type(c) && response_correlator(c) && c.name(AT_DESTINATION_NAME, "Query Name") &&
            (*session == 0 || c.name(AT_SOURCE_NAME, "Sender's Name"));
}

const value_name add_name_statuses[] = {
    {0, "Status: Add name not in process"},
    {1, "Status: Add name in process"},
    {0, nullptr},
};

const value_name added_name_types[] = {
    {0, "Name type: Unique name"},
    {1, "Name type: Group name"},
    {0, nullptr},
};

void add_name_response(const command_lines &c)
{
    c.choice(5, 1, add_name_statuses, "Status: 0x%02x (should be 0 or 1)") &&
        c.choice(6, 2, added_name_types, "Name type: 0x%04x (should be 0 or 1)") && transmit_correlator(c) &&
        c.name(AT_DESTINATION_NAME, "Name to be added") && c.name(AT_SOURCE_NAME, "Name to be added");
}

const value_name name_states[] = {
    {0x00, "State of name: No LISTEN pending, or FIND.NAME response"},
    {0xFF, "State of name: LISTEN pending, but insufficient resources to establish session"},
    {0, nullptr},
};

void name_recognized(const command_lines &c)
{
    std::optional<uint32_t> state = c.choice(6, 1, name_states, "Local Session No.: 0x%02x");
    if (!state)
        return;
    bool session = *state != 0x00 && *state != 0xFF;
    caller_name_type(c) && transmit_correlator(c) && (!session || response_correlator(c)) &&
        c.name(AT_DESTINATION_NAME, "Receiver's Name") && (!session || c.name(AT_SOURCE_NAME, "Sender's Name"));
}

const value_name status_responses[] = {
    {0, "Status response: NetBIOS 1.x or 2.0"},
    {0, nullptr},
};

void status_response(const command_lines &c)
{
    if (!caller_name_type(c) || !c.choice(5, 1, status_responses, "Status response: NetBIOS 2.1, %u names sent so far"))
        return;
    std::optional<uint32_t> status = c.field(6, 2).uint(2, true);
    if (!status) {
        c.cut(6);
        return;
    }
    proto_node *item = proto_tree_add_text(c.tree, c.at(6), 2, "Status: 0x%04x", *status);
    proto_node *subtree = proto_item_make_subtree(item, ett_netb_status);
    if (*status & 0x8000)
        proto_tree_add_text(subtree,
                            c.at(6),
                            2,
                            "%s",
                            packet_bits_bool_text(*status, 0x8000, 16, "Data length exceeds maximum frame size", ""));
    if (*status & 0x4000)
        proto_tree_add_text(subtree,
                            c.at(6),
                            2,
                            "%s",
                            packet_bits_bool_text(*status, 0x4000, 16, "Data length exceeds user's buffer", ""));
    proto_tree_add_text(
        subtree, c.at(6), 2, "%s", packet_bits_number_text(*status, 0x3FFF, 16, "Status data length = %u"));
    transmit_correlator(c) && c.name(AT_DESTINATION_NAME, "Receiver's Name") && c.name(AT_SOURCE_NAME, "Sender's Name");
}

void data_ack(const command_lines &c)
{
    transmit_correlator(c) && session_numbers(c);
}

void data_first_middle(const command_lines &c)
{
    flags(c,
          {{0x08, "Acknowledge_included", "No Acknowledge_included"},
           {0x02, "No acknowledgement expected", "Acknowledgement expected"},
           {0x01, "RECEIVE_CONTINUE requested", "RECEIVE_CONTINUE not requested"}}) &&
        resync_indicator(c) && transmit_correlator(c) && response_correlator(c) && session_numbers(c);
}

void data_only_last(const command_lines &c)
{
    flags(c,
          {{0x08, "ACKNOWLEDGE_INCLUDED", "No ACKNOWLEDGE_INCLUDED"},
           {0x04, "ACKNOWLEDGE_WITH_DATA_ALLOWED", "No ACKNOWLEDGE_WITH_DATA_ALLOWED"},
           {0x02, "No acknowledgement expected", "Acknowledgement expected"}}) &&
        resync_indicator(c) && transmit_correlator(c) && response_correlator(c) && session_numbers(c);
}

void session_confirm(const command_lines &c)
{
    flags(c, {send_no_ack_bit, version_bit}) && c.number(6, 2, "Max data recv size: %u") && transmit_correlator(c) &&
        response_correlator(c) && session_numbers(c);
}

const value_name termination_indicators[] = {
    {0, "Termination indicator: Normal session end"},
    {1, "Termination indicator: Abormal session end"},
    {0, nullptr},
};

void session_end(const command_lines &c)
{
    c.choice(6, 2, termination_indicators, "Termination indicator: 0x%04x (should be 0x0000 or 0x0001)") &&
        session_numbers(c);
}

void session_initialize(const command_lines &c)
{
    uint8_t value;
    proto_node *subtree = flags_subtree(c, &value);
    if (!subtree)
        return;
    flag_line(c, subtree, value, send_no_ack_bit);
    proto_tree_add_text(subtree, c.at(5), 1, "%s", packet_bits_number_text(value, 0x0E, 8, "Largest frame value = %u"));
    flag_line(c, subtree, value, version_bit);
    c.number(6, 2, "Max data recv size: %u") && response_correlator(c) && transmit_correlator(c) && session_numbers(c);
}

void no_receive(const command_lines &c)
{
    std::optional<uint8_t> value = c.field(5, 1).u8();
    if (!value) {
        c.cut(5);
        return;
    }
    proto_node *item = proto_tree_add_text(c.tree, c.at(5), 1, "Flags: 0x%02x", *value);
    if (*value & 0x02)
        flag_line(
            c, proto_item_make_subtree(item, ett_netb_flags), *value, {0x02, "SEND.NO.ACK data not received", ""});
    c.number(6, 2, "Number of data bytes accepted: %u") && session_numbers(c);
}

void receive_outstanding(const command_lines &c)
{
    c.number(6, 2, "Number of data bytes accepted: %u") && session_numbers(c);
}

void receive_continue(const command_lines &c)
{
    transmit_correlator(c) && session_numbers(c);
}

struct netbios_command {
    const char *name;
    void (*add_lines)(const command_lines &c);  // null: the command has no lines of its own
};

const netbios_command commands[COMMAND_COUNT] = {
    {"Add Group Name Query", add_group_name_query},  // 0x00
    {"Add Name Query", add_name_query},              // 0x01
    {"Name In Conflict", name_in_conflict},          // 0x02
    {"Status Query", status_query},                  // 0x03
    {"Unknown", nullptr},                            // 0x04
    {"Unknown", nullptr},                            // 0x05
    {"Unknown", nullptr},                            // 0x06
    {"Terminate Trace", nullptr},                    // 0x07
    {"Datagram", datagram},                          // 0x08
    {"Broadcast Datagram", broadcast_datagram},      // 0x09
    {"Name Query", name_query},                      // 0x0A
    {"Unknown", nullptr},                            // 0x0B
    {"Unknown", nullptr},                            // 0x0C
    {"Add Name Response", add_name_response},        // 0x0D
    {"Name Recognized", name_recognized},            // 0x0E
    {"Status Response", status_response},            // 0x0F
    {"Unknown", nullptr},                            // 0x10
    {"Unknown", nullptr},                            // 0x11
    {"Unknown", nullptr},                            // 0x12
    {"Terminate Trace", nullptr},                    // 0x13
    {"Data Ack", data_ack},                          // 0x14
    {"Data First Middle", data_first_middle},        // 0x15
    {"Data Only Last", data_only_last},              // 0x16
    {"Session Confirm", session_confirm},            // 0x17
    {"Session End", session_end},                    // 0x18
    {"Session Initialize", session_initialize},      // 0x19
    {"No Receive", no_receive},                      // 0x1A
    {"Receive Outstanding", receive_outstanding},    // 0x1B
    {"Receive Continue", receive_continue},          // 0x1C
    {"Unknown", nullptr},                            // 0x1D
    {"Unknown", nullptr},                            // 0x1E
    {"Session Alive", nullptr},                      // 0x1F
};

const char *command_name(uint8_t command)
{
    return command < COMMAND_COUNT ? commands[command].name : "Unknown";
}

// ---- The frame

bool is_delimiter(const frame_reader &r, int at)
{
    return r.peek_u8(at) == 0xFF && r.peek_u8(at + 1) == 0xEF;
}

// A frame without the delimiter at either place.
void dissect_bad_frame(int offset, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "NetBIOS");
    packet_column_set_text(fd, COLFMT_INFO, "Bad packet");
    if (!tree)
        return;
    int length = frame_bytes_left(offset + 1);
    proto_node *item = proto_tree_add_item(tree, proto_netbios, offset + 1, length);
    proto_tree_add_text(proto_item_make_subtree(item, ett_netb), offset + 1, length, "Data (%u bytes)", length);
}

// The Info column: the command's name, for the two name commands with the name they quote when it
// was captured.
void set_info(const uint8_t *pd, int start, std::optional<uint8_t> command, frame_data *fd)
{
    if (!command) {
        packet_column_set_text(fd, COLFMT_INFO, "Bad packet");
        return;
    }
    const char *name = command_name(*command);
    char text[NETBIOS_NAME_TEXT_LENGTH];
    int type = -1;
    if (*command == 0x0A)
        type = netbios_name_to_text_at(pd, start + AT_DESTINATION_NAME, text);
    else if (*command == 0x0E)
        type = netbios_name_to_text_at(pd, start + AT_SOURCE_NAME, text);
    if (type < 0)
        packet_column_set_text(fd, COLFMT_INFO, name);
    else
        packet_column_set_format(
            fd, COLFMT_INFO, *command == 0x0A ? "%s for %s<%02x>" : "%s - %s<%02x>", name, text, type);
}

void dissect_netbios(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    frame_reader probe(pd, offset);
    int start;
    if (is_delimiter(probe, 2))
        start = offset;
    else if (is_delimiter(probe, 3))
        start = offset + 1;  // some senders put a byte before the header
    else {
        dissect_bad_frame(offset, fd, tree);
        return;
    }
    // The delimiter's place was captured, so the header length before it was too.
    frame_reader header(pd, start, -1, READ_LITTLE_ENDIAN);
    const int header_length = *header.peek_le16();
    std::optional<uint8_t> command = header.peek_u8(AT_COMMAND);

    packet_column_set_text(fd, COLFMT_PROTOCOL, "NetBIOS");
    if (packet_column_wanted(fd, COLFMT_INFO))
        set_info(pd, start, command, fd);

    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_netbios, start, frame_bytes_left(start));
        proto_node *netb_tree = proto_item_make_subtree(item, ett_netb);
        proto_tree_add_text(netb_tree, start, 2, "Header Length: %d", header_length);
        proto_tree_add_text(netb_tree, start + 2, 2, "Delimiter: EFFF (NetBIOS)");
        if (command) {
            proto_tree_add_text(
                netb_tree, start + AT_COMMAND, 1, "Command: 0x%02x (%s)", *command, command_name(*command));
            if (*command < COMMAND_COUNT && commands[*command].add_lines)
                commands[*command].add_lines(command_lines{pd, start, netb_tree});
        }
    }

    const int smb = start + header_length;
    if (frame_bytes_left(start) > header_length + 4) {
        frame_reader signature(pd, smb, 4);
        if (signature.peek_u8(0) == 0xFF && signature.peek_u8(1) == 'S' && signature.peek_u8(2) == 'M' &&
            signature.peek_u8(3) == 'B')
            netbios_dissect_smb(pd, smb, -1, fd, tree);
    }
}

}  // namespace

int netbios_name_to_text(const uint8_t *name, char *text)
{
    char *out = text;
    for (int i = 0; i < NETBIOS_NAME_LENGTH - 1; i++) {
        uint8_t c = name[i];
        if (c >= 0x20 && c <= 0x7E)
            *out++ = static_cast<char>(c);
        else
            out += g_snprintf(out, 5, "<%02x>", c);
    }
    *out = '\0';
    return name[NETBIOS_NAME_LENGTH - 1];
}

int netbios_name_to_text_at(const uint8_t *pd, int offset, char *text)
{
    const uint8_t *name = frame_reader(pd, offset, NETBIOS_NAME_LENGTH).bytes(NETBIOS_NAME_LENGTH);
    return name ? netbios_name_to_text(name, text) : -1;
}

const char *netbios_name_type_text(int type)
{
    const char *text = type >= 0 ? packet_value_name(static_cast<uint32_t>(type), name_type_names) : nullptr;
    return text ? text : "Unknown";
}

int netbios_add_name_item(const char *label, const uint8_t *pd, int offset, proto_node *tree)
{
    char text[NETBIOS_NAME_TEXT_LENGTH];
    int type = netbios_name_to_text_at(pd, offset, text);
    if (type < 0)
        return FALSE;
    const char *type_text = netbios_name_type_text(type);
    proto_node *item = proto_tree_add_text(
        tree, offset, NETBIOS_NAME_LENGTH, "%s: %s<%02x> (%s)", label, text, type, type_text);
    proto_node *name_tree = proto_item_make_subtree(item, ett_netb_name);
    proto_tree_add_text(name_tree, offset, NETBIOS_NAME_LENGTH - 1, "%s", text);
    proto_tree_add_text(name_tree, offset + NETBIOS_NAME_LENGTH - 1, 1, "0x%02x (%s)", type, type_text);
    return TRUE;
}

void netbios_dissect_smb(const uint8_t *pd, int offset, int end, frame_data *fd, proto_node *tree)
{
    // The message's end bounds the SMB decoder for this call only: what follows it in the frame
    // (the next session message) is decoded after it.
    const int wire_length = dstate.wire_length;
    const int captured_length = dstate.captured_length;
    if (end >= 0)
        decode_state_narrow(end);
    dissect_smb(pd, offset, fd, tree, frame_bytes_left(offset));
    dstate.wire_length = wire_length;
    dstate.captured_length = captured_length;
}

void netbios_count_packet(const uint8_t *, int, capture_tally *tally)
{
    tally->netbios++;
}

void register_netbios()
{
    static int *subtrees[] = {&ett_netb, &ett_netb_name, &ett_netb_flags, &ett_netb_status};
    proto_netbios = proto_declare_protocol("NetBIOS", "netbios");
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_netbios()
{
    dispatch_table_add("llc.dsap", SAP_NETBIOS, dissect_netbios);
}
