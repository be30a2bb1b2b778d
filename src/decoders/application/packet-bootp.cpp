// BOOTP and DHCP: the fixed header up to the magic cookie, then the option list with its table of
// option kinds, the special options and the NetWare/IP sub-options.
#include <cstring>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int BOOTP_HEADER_LENGTH = 240;  // up to and including the magic cookie
constexpr int CHADDR_OFFSET = 28;
constexpr int CHADDR_LENGTH = 16;
constexpr int SNAME_LENGTH = 64;
constexpr int FILE_LENGTH = 128;
constexpr int LAST_KNOWN_OPTION = 76;

int proto_bootp = -1;
int hf_bootp_type = -1;
int hf_bootp_hw_type = -1;
int hf_bootp_hw_len = -1;
int hf_bootp_hops = -1;
int hf_bootp_id = -1;
int hf_bootp_secs = -1;
int hf_bootp_flag = -1;
int hf_bootp_ip_client = -1;
int hf_bootp_ip_your = -1;
int hf_bootp_ip_server = -1;
int hf_bootp_ip_relay = -1;
int hf_bootp_hw_addr = -1;
int hf_bootp_server = -1;
int hf_bootp_file = -1;
int hf_bootp_cookie = -1;
int ett_bootp = 0;
int ett_bootp_option = 0;

// How an option's value is shown.
enum option_kind {
    K_PADDING = 0,
    K_IPV4 = 1,  // an address, or a list of them
    K_TEXT = 2,
    K_TOGGLE = 3,  // Disabled / Enabled
    K_YES_NO = 4,
    K_SPECIAL = 5,  // decoded by its code
    K_BYTES = 6,
    K_TIME = 7,  // seconds
    K_UINT8 = 8,
    K_UINT16 = 9,  // a number, or a list of them
    K_UINT32 = 10,
    K_OPAQUE = 11,
};

struct bootp_option_row {
    const char *name;
    int kind;
};

const bootp_option_row options[LAST_KNOWN_OPTION + 1] = {
    {"Padding", K_PADDING},
    {"Subnet Mask", K_IPV4},
    {"Time Offset", K_OPAQUE},
    {"Router", K_IPV4},
    {"Time Server", K_IPV4},
    {"Name Server", K_IPV4},
    {"Domain Name Server", K_IPV4},
    {"Log Server", K_IPV4},
    {"Cookie Server", K_IPV4},
    {"LPR Server", K_IPV4},
    {"Impress Server", K_IPV4},
    {"Resource Location Server", K_IPV4},
    {"Host Name", K_TEXT},
    {"Boot File Size", K_UINT16},
    {"Merit Dump File", K_TEXT},
    {"Domain Name", K_TEXT},
    {"Swap Server", K_IPV4},
    {"Root Path", K_TEXT},
    {"Extensions Path", K_TEXT},
    {"IP Forwarding", K_TOGGLE},
    {"Non-Local Source Routing", K_TOGGLE},
    {"Policy Filter", K_SPECIAL},
    {"Maximum Datagram Reassembly Size", K_UINT16},
    {"Default IP Time-to-Live", K_UINT8},
    {"Path MTU Aging Timeout", K_TIME},
    {"Path MTU Plateau Table", K_UINT16},
    {"Interface MTU", K_UINT16},
    {"All Subnets are Local", K_YES_NO},
    {"Broadcast Address", K_IPV4},
    {"Perform Mask Discovery", K_TOGGLE},
    {"Mask Supplier", K_YES_NO},
    {"Perform Router Discover", K_TOGGLE},
    {"Router Solicitation Address", K_IPV4},
    {"Static Route", K_SPECIAL},
    {"Trailer Encapsulation", K_TOGGLE},
    {"ARP Cache Timeout", K_TIME},
    {"Ethernet Encapsulation", K_TOGGLE},
    {"TCP Default TTL", K_UINT8},
    {"TCP Keepalive Interval", K_TIME},
    {"TCP Keepalive Garbage", K_TOGGLE},
    {"Network Information Service Domain", K_TEXT},
    {"Network Information Service Servers", K_IPV4},
    {"Network Time Protocol Servers", K_IPV4},
    {"Vendor-Specific Information", K_SPECIAL},
    {"NetBIOS over TCP/IP Name Server", K_IPV4},
    {"NetBIOS over TCP/IP Datagram Distribution Name Server", K_IPV4},
    {"NetBIOS over TCP/IP Node Type", K_SPECIAL},
    {"NetBIOS over TCP/IP Scope", K_TEXT},
    {"X Window System Font Server", K_IPV4},
    {"X Window System Display Manager", K_IPV4},
    {"Requested IP Address", K_IPV4},
    {"IP Address Lease Time", K_TIME},
    {"Option Overload", K_SPECIAL},
    {"DHCP Message Type", K_SPECIAL},
    {"Server Identifier", K_IPV4},
    {"Parameter Request List", K_SPECIAL},
    {"Message", K_TEXT},
    {"Maximum DHCP Message Size", K_UINT16},
    {"Renewal Time Value", K_TIME},
    {"Rebinding Time Value", K_TIME},
    {"Vendor class identifier", K_BYTES},
    {"Client identifier", K_SPECIAL},
    {"Novell/Netware IP domain", K_TEXT},
    {"Novell Options", K_SPECIAL},
    {"Network Information Service+ Domain", K_TEXT},
    {"Network Information Service+ Servers", K_IPV4},
    {"TFTP Server Name", K_TEXT},
    {"Bootfile name", K_TEXT},
    {"Mobile IP Home Agent", K_IPV4},
    {"SMTP Server", K_IPV4},
    {"POP3 Server", K_IPV4},
    {"NNTP Server", K_IPV4},
    {"Default WWW Server", K_IPV4},
    {"Default Finger Server", K_IPV4},
    {"Default IRC Server", K_IPV4},
    {"StreetTalk Server", K_IPV4},
    {"StreetTalk Directory Assistance Server", K_IPV4},
};

const value_name dhcp_message_types[] = {
    {1, "Discover"},
    {2, "Offer"},
    {3, "Request"},
    {4, "Decline"},
    {5, "ACK"},
    {6, "NAK"},
    {7, "Release"},
    {8, "Inform"},
    {0, nullptr},
};

const value_name netbios_node_types[] = {
    {1, "B-node"},
    {2, "P-node"},
    {4, "M-node"},
    {8, "H-node"},
    {0, nullptr},
};

// NetWare/IP sub-options.
enum {
    NW_UNKNOWN = 0,
    NW_ADDRESS_LIST = 1,
    NW_FLAG = 2,
    NW_BOOLEAN = 4,
    NW_ADDRESS = 5,
    NW_BYTE = 9
};

struct netware_row {
    const char *text;
    const char *clear_text;  // booleans: the text when the value is not 1
    int kind;
};

const netware_row netware_suboptions[] = {
    {nullptr, nullptr, NW_UNKNOWN},
    {"NWIP does not exist on subnet", nullptr, NW_FLAG},
    {"NWIP exist in options area", nullptr, NW_FLAG},
    {"NWIP exists in sname/file", nullptr, NW_FLAG},
    {"NWIP exists, but too big", nullptr, NW_FLAG},
    {"Broadcast for nearest Netware server", "Do NOT Broadcast for nearest Netware server", NW_BOOLEAN},
    {"Preferred DSS server", nullptr, NW_ADDRESS_LIST},
    {"Nearest NWIP server", nullptr, NW_ADDRESS_LIST},
    {"Autoretries", nullptr, NW_BYTE},
    {"Autoretry delay, secs ", nullptr, NW_BYTE},
    {"Support NetWare/IP v1.1", "Do NOT support NetWare/IP v1.1", NW_BOOLEAN},
    {"Primary DSS ", nullptr, NW_ADDRESS},
};

// "IP Address: %s" for every whole 4 bytes of r; a remainder is raw data.
void add_address_list(frame_reader &r, proto_node *tree)
{
    while (const uint8_t *addr = r.bytes(4))
        proto_tree_add_text(tree, r.last(), 4, "IP Address: %s", packet_ipv4_text(addr));
    packet_rest_as_data(r, tree);
}

// The NetWare/IP sub-options of option 63, each taken by its length byte inside the option.
void add_netware_suboptions(frame_reader &value, proto_node *tree)
{
    while (!value.done()) {
        int start = value.offset();
        uint8_t code = *value.peek_u8();
        std::optional<uint8_t> length = value.peek_u8(1);
        if (!length || 2 + *length > value.left()) {
            // A length byte the option has no room for, or a length past the option's end.
            packet_rest_as_data(value, tree);
            return;
        }
        frame_reader sub = value.sub(2 + *length);
        sub.skip(2);
        const netware_row *row = code < array_length(netware_suboptions) ? &netware_suboptions[code] : nullptr;
        if (!row || row->kind == NW_UNKNOWN) {
            proto_tree_add_text(tree, start, 2 + *length, "Unknown suboption %d", code);
            continue;
        }
        switch (row->kind) {
        case NW_FLAG:
            proto_tree_add_text(tree, start, 2 + *length, "Suboption %d: %s", code, row->text);
            continue;
        case NW_BOOLEAN:
            if (std::optional<uint8_t> v = sub.u8()) {
                proto_tree_add_text(
                    tree, start, 2 + *length, "Suboption %d: %s", code, *v == 1 ? row->text : row->clear_text);
                continue;
            }
            break;
        case NW_BYTE:
            if (std::optional<uint8_t> v = sub.u8()) {
                proto_tree_add_text(tree, start, 2 + *length, "Suboption %d: %s = %d", code, row->text, *v);
                continue;
            }
            break;
        case NW_ADDRESS:
            if (const uint8_t *addr = sub.bytes(4)) {
                proto_tree_add_text(
                    tree, start, 2 + *length, "Suboption %d: %s = %s", code, row->text, packet_ipv4_text(addr));
                continue;
            }
            break;
        case NW_ADDRESS_LIST:
            if (*length == 4) {
                proto_tree_add_text(
                    tree, start, 6, "Suboption %d : %s = %s", code, row->text, packet_ipv4_text(sub.bytes(4)));
            } else {
                proto_node *item = proto_tree_add_text(tree, start, 2 + *length, "Suboption %d: %s", code, row->text);
                add_address_list(sub, proto_item_make_subtree(item, ett_bootp_option));
            }
            continue;
        }
        // A value shorter than its kind needs.
        proto_tree_add_text(tree, start, 2 + *length, "Suboption %d: %s", code, row->text);
        packet_rest_as_data(frame_reader(sub.frame(), start + 2, *length), tree);
    }
}

// The options the generic kinds do not cover; FALSE when the value is too short to show.
int add_special_option(frame_reader &value, int code, const char *name, int start, int length, proto_node *tree)
{
    switch (code) {
    case 21:
    case 33: {
        const char *pair = code == 21 ? "IP Address/Mask" : "Destination IP Address/Router";
        if (length == 8) {
            const uint8_t *a = value.bytes(4);
            const uint8_t *b = value.bytes(4);
            proto_tree_add_text(
                tree, start, length + 2, "Option %d: %s = %s/%s", code, name, packet_ipv4_text(a), packet_ipv4_text(b));
            return TRUE;
        }
        proto_node *item = proto_tree_add_text(tree, start, length + 2, "Option %d: %s", code, name);
        proto_node *list = proto_item_make_subtree(item, ett_bootp_option);
        while (const uint8_t *a = value.bytes(8))
            proto_tree_add_text(list, value.last(), 8, "%s: %s/%s", pair, packet_ipv4_text(a), packet_ipv4_text(a + 4));
        packet_rest_as_data(value, list);
        return TRUE;
    }
    case 43:
        proto_tree_add_text(tree, start, length + 2, "Option %d: %s", code, name);
        return TRUE;
    case 46: {
        std::optional<uint8_t> node_type = value.u8();
        if (!node_type)
            return FALSE;
        proto_tree_add_text(tree,
                            start,
                            length + 2,
                            "Option %d: %s = %s",
                            code,
                            name,
                            packet_value_name_or(*node_type, netbios_node_types, "Unknown (0x%02x)"));
        return TRUE;
    }
    case 52: {
        // The design gives it nothing of its own: the number, as for any one-byte option.
        std::optional<uint8_t> overload = value.u8();
        if (!overload || length != 1)
            return FALSE;
        proto_tree_add_text(tree, start, length + 2, "Option %d: %s = %d", code, name, *overload);
        return TRUE;
    }
    case 53: {
        std::optional<uint8_t> type = value.u8();
        if (!type)
            return FALSE;
        proto_tree_add_text(tree,
                            start,
                            3,
                            "Option %d: %s = DHCP %s",
                            code,
                            name,
                            packet_value_name_or(*type, dhcp_message_types, "Unknown Message Type"));
        return TRUE;
    }
    case 55: {
        proto_node *item = proto_tree_add_text(tree, start, length + 2, "Option %d: %s", code, name);
        proto_node *list = proto_item_make_subtree(item, ett_bootp_option);
        while (std::optional<uint8_t> wanted = value.u8()) {
            if (*wanted <= LAST_KNOWN_OPTION)
                proto_tree_add_text(list, value.last(), 1, "%d = %s", *wanted, options[*wanted].name);
            else
                proto_tree_add_text(list, value.last(), 1, "Unknown Option Code: %d", *wanted);
        }
        return TRUE;
    }
    case 61: {
        if (length != 7) {
            proto_tree_add_text(tree, start, length + 2, "Option %d: %s (%d bytes)", code, name, length);
            return TRUE;
        }
        proto_node *item = proto_tree_add_text(tree, start, length + 2, "Option %d: %s", code, name);
        proto_node *list = proto_item_make_subtree(item, ett_bootp_option);
        uint8_t hw_type = *value.u8();
        proto_tree_add_text(list, value.last(), 1, "Hardware type: %s", arp_hw_type_text(hw_type, "Unknown (0x%02x)"));
        const uint8_t *hw_addr = value.bytes(6);
        proto_tree_add_text(
            list, value.last(), 6, "Client hardware address: %s", arp_hw_address_text(hw_addr, 6, hw_type));
        return TRUE;
    }
    case 63: {
        proto_node *item = proto_tree_add_text(tree, start, length + 2, "Option %d: %s", code, name);
        add_netware_suboptions(value, proto_item_make_subtree(item, ett_bootp_option));
        return TRUE;
    }
    }
    return FALSE;
}

// The generic rendering of the option kinds; FALSE when the value is too short to show.
int add_option_by_kind(frame_reader &value, int code, const bootp_option_row &row, int start, int length,
                       proto_node *tree)
{
    const char *name = row.name;
    switch (row.kind) {
    case K_IPV4: {
        if (length == 4) {
            proto_tree_add_text(tree, start, 6, "Option %d: %s = %s", code, name, packet_ipv4_text(value.bytes(4)));
            return TRUE;
        }
        proto_node *item = proto_tree_add_text(tree, start, length + 2, "Option %d: %s", code, name);
        add_address_list(value, proto_item_make_subtree(item, ett_bootp_option));
        return TRUE;
    }
    case K_TEXT:
        proto_tree_add_text(tree,
                            start,
                            length + 2,
                            "Option %d: %s = %.*s",
                            code,
                            name,
                            length,
                            reinterpret_cast<const char *>(value.bytes(length)));
        return TRUE;
    case K_TOGGLE:
    case K_YES_NO: {
        std::optional<uint8_t> v = value.u8();
        if (!v)
            return FALSE;
        const char *off = row.kind == K_TOGGLE ? "Disabled" : "No";
        const char *on = row.kind == K_TOGGLE ? "Enabled" : "Yes";
        if (*v <= 1)
            proto_tree_add_text(tree, start, length + 2, "Option %d: %s = %s", code, name, *v ? on : off);
        else
            proto_tree_add_text(tree, start, length + 2, "Option %d: %s = Invalid Value %d", code, name, *v);
        return TRUE;
    }
    case K_TIME: {
        std::optional<uint32_t> seconds = value.be32();
        if (!seconds)
            return FALSE;
        proto_tree_add_text(tree,
                            start,
                            length + 2,
                            "Option %d: %s = %s",
                            code,
                            name,
                            *seconds == 0xFFFFFFFF ? "infinity" : packet_duration_text(*seconds));
        return TRUE;
    }
    case K_UINT8: {
        std::optional<uint8_t> v = value.u8();
        if (!v)
            return FALSE;
        proto_tree_add_text(tree, start, length + 2, "Option %d: %s = %d", code, name, *v);
        return TRUE;
    }
    case K_UINT16: {
        if (length == 2) {
            proto_tree_add_text(tree, start, length + 2, "Option %d: %s = %d", code, name, *value.be16());
            return TRUE;
        }
        proto_node *item = proto_tree_add_text(tree, start, length + 2, "Option %d: %s", code, name);
        proto_node *list = proto_item_make_subtree(item, ett_bootp_option);
        while (std::optional<uint16_t> v = value.be16())
            proto_tree_add_text(list, value.last(), 2, "Value: %d", *v);
        packet_rest_as_data(value, list);
        return TRUE;
    }
    case K_UINT32: {
        std::optional<uint32_t> v = value.be32();
        if (!v)
            return FALSE;
        proto_tree_add_text(tree, start, length + 2, "Option %d: %s = %d", code, name, static_cast<int>(*v));
        return TRUE;
    }
    case K_SPECIAL:
        return add_special_option(value, code, name, start, length, tree);
    default:
        proto_tree_add_text(tree, start, length + 2, "Option %d: %s (%d bytes)", code, name, length);
        return TRUE;
    }
}

// One option at offset; the bytes it uses (at least 1). end is where the captured options end.
int bootp_dissect_option(const uint8_t *pd, proto_node *tree, int offset, int end)
{
    frame_reader r(pd, offset, end - offset);
    uint8_t code = *r.u8();
    if (code == 0) {
        int run = 1;
        while (r.peek_u8() == 0) {
            r.skip(1);
            run++;
        }
        proto_tree_add_text(tree, offset, run, "Padding");
        return run;
    }
    if (code == 255) {
        proto_tree_add_text(tree, offset, 1, "End Option");
        return 1;
    }
    std::optional<uint8_t> length = r.u8();
    frame_reader value = r.sub(length ? *length : 0);
    if (!length || !value.fits()) {
        // The length byte or the value runs past the captured bytes.
        packet_rest_as_data(frame_reader(pd, offset, end - offset), tree);
        return end - offset;
    }
    if (code > LAST_KNOWN_OPTION) {
        proto_tree_add_text(tree, offset, *length + 2, "Unknown Option Code: %d (%d bytes)", code, *length);
        return *length + 2;
    }
    const bootp_option_row &row = options[code];
    if (!add_option_by_kind(value, code, row, offset, *length, tree)) {
        // A value shorter than its kind needs: the name, and the value as raw data.
        proto_tree_add_text(tree, offset, *length + 2, "Option %d: %s", code, row.name);
        packet_rest_as_data(frame_reader(pd, offset + 2, *length), tree);
    }
    return *length + 2;
}

// Name fields are NUL-padded; one that fills its field has no NUL.
int field_text_length(const uint8_t *bytes, int size)
{
    const void *nul = std::memchr(bytes, 0, static_cast<size_t>(size));
    return nul ? static_cast<int>(static_cast<const uint8_t *>(nul) - bytes) : size;
}

// The server and file name fields, by the design's two texts.
int add_name_field(proto_node *tree, int hf, frame_reader &r, int size, const char *given, const char *not_given)
{
    const uint8_t *bytes = r.bytes(size);
    if (!bytes)
        return FALSE;
    if (bytes[0] == 0)
        proto_tree_add_string_labelled(
            tree, hf, r.last(), size, reinterpret_cast<const char *>(bytes), "%s", not_given);
    else
        proto_tree_add_string_labelled(tree,
                                       hf,
                                       r.last(),
                                       size,
                                       reinterpret_cast<const char *>(bytes),
                                       "%s: %.*s",
                                       given,
                                       field_text_length(bytes, size),
                                       reinterpret_cast<const char *>(bytes));
    return TRUE;
}

// The fixed header as far as it was captured; FALSE when it was cut short (the rest is raw data).
int add_header(frame_reader &r, uint8_t op, proto_node *tree)
{
    std::optional<uint8_t> v = r.u8();
    proto_tree_add_uint_labelled(tree, hf_bootp_type, r.last(), 1, *v, op == 1 ? "Boot Request" : "Boot Reply");
    std::optional<uint8_t> hw_type = r.u8();
    if (!hw_type)
        return FALSE;
    proto_tree_add_uint_labelled(tree,
                                 hf_bootp_hw_type,
                                 r.last(),
                                 1,
                                 *hw_type,
                                 "Hardware type: %s",
                                 arp_hw_type_text(*hw_type, "Unknown (0x%02x)"));
    field_read hw_len = field_add(tree, hf_bootp_hw_len, r);
    if (!hw_len || !field_add(tree, hf_bootp_hops, r) || !field_add(tree, hf_bootp_id, r) ||
        !field_add(tree, hf_bootp_secs, r))
        return FALSE;
    std::optional<uint16_t> flags = r.be16();
    if (!flags)
        return FALSE;
    proto_tree_add_item(tree, hf_bootp_flag, r.last(), 2, *flags & 0x8000);
    for (int hf : {hf_bootp_ip_client, hf_bootp_ip_your, hf_bootp_ip_server, hf_bootp_ip_relay})
        if (!field_add(tree, hf, r))
            return FALSE;
    frame_reader chaddr = r.sub(CHADDR_LENGTH);
    // The address lies in its 16-byte field whatever its length byte says.
    int hw_length = hw_len.value < CHADDR_LENGTH ? static_cast<int>(hw_len.value) : CHADDR_LENGTH;
    const uint8_t *hw_addr = chaddr.bytes(hw_length);
    if (!hw_addr || !chaddr.has(CHADDR_LENGTH - hw_length)) {
        r = chaddr;
        return FALSE;
    }
    proto_tree_add_bytes_labelled(tree,
                                  hf_bootp_hw_addr,
                                  chaddr.last(),
                                  hw_length,
                                  hw_addr,
                                  "Client hardware address: %s",
                                  arp_hw_address_text(hw_addr, hw_length, *hw_type));
    if (!add_name_field(tree, hf_bootp_server, r, SNAME_LENGTH, "Server host name", "Server host name not given") ||
        !add_name_field(tree, hf_bootp_file, r, FILE_LENGTH, "Boot file name", "Boot file name not given"))
        return FALSE;
    const uint8_t *cookie = r.bytes(4);
    if (!cookie)
        return FALSE;
    static const uint8_t magic[4] = {99, 130, 83, 99};
    if (std::memcmp(cookie, magic, 4) == 0)
        proto_tree_add_ipv4_labelled(tree, hf_bootp_cookie, r.last(), 4, cookie, "Magic cookie: (OK)");
    else
        proto_tree_add_item(tree, hf_bootp_cookie, r.last(), 4, cookie);
    return TRUE;
}

void dissect_bootp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, 1, fd, tree))
        return;
    frame_reader r(pd, offset, BOOTP_HEADER_LENGTH);
    uint8_t op = *r.peek_u8();
    packet_column_set_text(fd, COLFMT_PROTOCOL, "BOOTP");
    if (op != 1) {
        packet_column_set_text(fd, COLFMT_INFO, "Boot Reply");
    } else if (packet_column_wanted(fd, COLFMT_INFO)) {
        std::optional<uint8_t> hw_type = r.peek_u8(1);
        std::optional<uint8_t> hw_len = r.peek_u8(2);
        int length = hw_len ? (*hw_len < CHADDR_LENGTH ? *hw_len : CHADDR_LENGTH) : 0;
        const uint8_t *hw_addr = hw_len ? frame_ptr(pd, offset + CHADDR_OFFSET, length) : nullptr;
        packet_column_set_format(fd,
                                 COLFMT_INFO,
                                 "Boot Request from %s",
                                 hw_type && hw_addr ? arp_hw_address_text(hw_addr, length, *hw_type)
                                                    : PACKET_NOT_CAPTURED_TEXT);
    }
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_bootp, offset, frame_bytes_left(offset));
    proto_node *bootp_tree = proto_item_make_subtree(item, ett_bootp);
    if (!add_header(r, op, bootp_tree)) {
        packet_rest_as_data(frame_reader(pd, r.offset()), bootp_tree);
        return;
    }
    const int end = offset + frame_bytes_left(offset);
    for (int at = offset + BOOTP_HEADER_LENGTH; at < end;)
        at += bootp_dissect_option(pd, bootp_tree, at, end);
}

}  // namespace

void register_bootp()
{
    static field_reg fields[] = {
        {&hf_bootp_type, {"Message type", "bootp.type", FT_UINT8, DISPLAY_NONE}},
        {&hf_bootp_hw_type, {"Hardware type", "bootp.hw.type", FT_UINT8, DISPLAY_HEX}},
        {&hf_bootp_hw_len, {"Hardware address length", "bootp.hw.len", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_bootp_hops, {"Hops", "bootp.hops", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_bootp_id, {"Transaction ID", "bootp.id", FT_UINT32, DISPLAY_HEX}},
        {&hf_bootp_secs, {"Seconds elapsed", "bootp.secs", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_bootp_flag, {"Broadcast flag", "bootp.flag", FT_UINT16, DISPLAY_HEX}},
        {&hf_bootp_ip_client, {"Client IP address", "bootp.ip.client", FT_IPv4, DISPLAY_NONE}},
        {&hf_bootp_ip_your, {"Your (client) IP address", "bootp.ip.your", FT_IPv4, DISPLAY_NONE}},
        {&hf_bootp_ip_server, {"Next server IP address", "bootp.ip.server", FT_IPv4, DISPLAY_NONE}},
        {&hf_bootp_ip_relay, {"Relay agent IP address", "bootp.ip.relay", FT_IPv4, DISPLAY_NONE}},
        {&hf_bootp_hw_addr, {"Client hardware address", "bootp.hw.addr", FT_BYTES, DISPLAY_NONE}},
        {&hf_bootp_server, {"Server host name", "bootp.server", FT_STRING, DISPLAY_NONE}},
        {&hf_bootp_file, {"Boot file name", "bootp.file", FT_STRING, DISPLAY_NONE}},
        {&hf_bootp_cookie, {"Magic cookie", "bootp.cookie", FT_IPv4, DISPLAY_NONE}},
    };
    static int *subtrees[] = {&ett_bootp, &ett_bootp_option};
    proto_bootp = proto_declare_protocol("Bootstrap Protocol", "bootp");
    proto_declare_fields(proto_bootp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_bootp()
{
    dispatch_table_add("udp.port", 67, dissect_bootp);
}
