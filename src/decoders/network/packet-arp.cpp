// Address resolution: ARP, RARP and Inverse ARP in their common layout, and the ATM ARP of
// classical IP over ATM.
#include <string>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int ARP_FIXED_LENGTH = 8;
constexpr int ATMARP_FIXED_LENGTH = 12;
constexpr uint16_t ARPHRD_ETHER = 1;
constexpr uint16_t ARPHRD_EETHER = 2;
constexpr uint16_t ARPHRD_IEEE802 = 6;
constexpr uint16_t ARPHRD_ATM2225 = 19;
constexpr uint16_t ETHERTYPE_IP = 0x0800;
constexpr uint8_t ATM_E164 = 0x40;  // in a type-and-length byte: the number is E.164 digits
constexpr uint8_t ATM_LENGTH_MASK = 0x3F;

enum {
    ARPOP_REQUEST = 1,
    ARPOP_REPLY = 2,
    ARPOP_RREQUEST = 3,
    ARPOP_RREPLY = 4,
    ARPOP_IREQUEST = 8,
    ARPOP_IREPLY = 9,
    ATMARPOP_NAK = 10
};

int proto_arp = -1;
int hf_arp_hard_type = -1;
int hf_arp_proto_type = -1;
int hf_arp_hard_size = -1;
int hf_atmarp_shtl = -1;
int hf_atmarp_ssl = -1;
int hf_arp_proto_size = -1;
int hf_arp_opcode = -1;
int hf_atmarp_spln = -1;
int hf_atmarp_thtl = -1;
int hf_atmarp_tsl = -1;
int hf_atmarp_tpln = -1;
int hf_arp_src_ether = -1;
int hf_atmarp_src_atm_num_e164 = -1;
int hf_atmarp_src_atm_num_nsap = -1;
int hf_atmarp_src_atm_subaddr = -1;
int hf_arp_src_proto = -1;
int hf_arp_dst_ether = -1;
int hf_atmarp_dst_atm_num_e164 = -1;
int hf_atmarp_dst_atm_num_nsap = -1;
int hf_atmarp_dst_atm_subaddr = -1;
int hf_arp_dst_proto = -1;
int ett_arp = 0;
int ett_atmarp_nsap = 0;

const value_name arp_hw_type_names[] = {
    {0, "NET/ROM pseudo"},
    {1, "Ethernet"},
    {2, "Experimental Ethernet"},
    {3, "AX.25"},
    {4, "ProNET"},
    {5, "Chaos"},
    {6, "IEEE 802"},
    {7, "ARCNET"},
    {8, "Hyperchannel"},
    {9, "Lanstar"},
    {10, "Autonet Short Address"},
    {11, "Localtalk"},
    {12, "LocalNet"},
    {13, "Ultra link"},
    {14, "SMDS"},
    {15, "Frame Relay DLCI"},
    {16, "ATM"},
    {17, "HDLC"},
    {18, "Fibre Channel"},
    {19, "ATM (RFC 2225)"},
    {20, "Serial Line"},
    {21, "ATM"},
    {22, "MIL-STD-188-220"},
    {23, "Metricom STRIP"},
    {24, "IEEE 1394.1995"},
    {25, "MAPOS"},
    {26, "Twinaxial"},
    {27, "EUI-64"},
    {0, nullptr},
};

const value_name arp_opcode_names[] = {
    {ARPOP_REQUEST, "request"},
    {ARPOP_REPLY, "reply"},
    {ARPOP_RREQUEST, "reverse request"},
    {ARPOP_RREPLY, "reverse reply"},
    {ARPOP_IREQUEST, "inverse request"},
    {ARPOP_IREPLY, "inverse reply"},
    {0, nullptr},
};

const value_name atmarp_opcode_names[] = {
    {ARPOP_REQUEST, "request"},
    {ARPOP_REPLY, "reply"},
    {ARPOP_IREQUEST, "inverse request"},
    {ARPOP_IREPLY, "inverse reply"},
    {ATMARPOP_NAK, "nak"},
    {0, nullptr},
};

const char no_address[] = "<No address>";

// The Protocol column names the reverse and inverse forms of the request/reply pairs apart.
void set_protocol_column(frame_data *fd, uint16_t op, const char *plain, const char *reverse, const char *inverse)
{
    switch (op) {
    case ARPOP_RREQUEST:
    case ARPOP_RREPLY:
        packet_column_set_text(fd, COLFMT_PROTOCOL, reverse);
        break;
    case ARPOP_IREQUEST:
    case ARPOP_IREPLY:
        packet_column_set_text(fd, COLFMT_PROTOCOL, inverse);
        break;
    default:
        packet_column_set_text(fd, COLFMT_PROTOCOL, plain);
        break;
    }
}

// One address of a packet: its bytes (all captured), where they are and how many.
struct arp_address {
    const uint8_t *bytes;
    int offset;
    int length;
};

arp_address take_address(frame_reader &r, int length)
{
    const uint8_t *bytes = r.bytes(length);
    return {bytes, r.last(), length};
}

// The address's item "<name>: <text>", when it has any bytes.
void add_address_item(proto_node *tree, int hf, const arp_address &a, const char *name, const std::string &text)
{
    if (a.length != 0)
        proto_tree_add_bytes_labelled(tree, hf, a.offset, a.length, a.bytes, "%s: %s", name, text.c_str());
}

// An ATM number item: E.164 digits as a string, else an NSAP address with its parts below it.
void arp_add_atm_number(const uint8_t *pd, int offset, uint8_t type_and_length, int hf_e164, int hf_nsap,
                        proto_node *tree)
{
    int length = type_and_length & ATM_LENGTH_MASK;
    const uint8_t *bytes = frame_reader(pd, offset, length).bytes(length);
    if (!bytes)
        return;
    if (type_and_length & ATM_E164) {
        proto_tree_add_item(tree, hf_e164, offset, length, reinterpret_cast<const char *>(bytes));
        return;
    }
    proto_node *item = proto_tree_add_item(tree, hf_nsap, offset, length, bytes);
    if (length >= 20)
        arp_dissect_atm_nsap(pd, offset, length, proto_item_make_subtree(item, ett_atmarp_nsap));
}

}  // namespace

const char *arp_hw_address_text(const uint8_t *bytes, int length, uint16_t hw_type)
{
    if (length == 0)
        return no_address;
    if ((hw_type == ARPHRD_ETHER || hw_type == ARPHRD_EETHER || hw_type == ARPHRD_IEEE802) && length == 6)
        return packet_ether_text(bytes);
    return packet_bytes_text(bytes, length);
}

const char *arp_proto_address_text(const uint8_t *bytes, int length, uint16_t proto_type)
{
    if (length == 0)
        return no_address;
    if (proto_type == ETHERTYPE_IP && length == 4)
        return packet_ipv4_text(bytes);
    return packet_bytes_text(bytes, length);
}

const char *arp_hw_type_text(uint16_t hw_type, const char *fallback_format)
{
    return packet_value_name_or(hw_type, arp_hw_type_names, fallback_format);
}

const char *arp_atm_e164_text(const uint8_t *bytes, uint8_t type_and_length)
{
    static char bufs[2][24];
    static int cur;
    int length = type_and_length & ATM_LENGTH_MASK;
    if (length == 0)
        return no_address;
    if (!(type_and_length & ATM_E164))
        return packet_bytes_text(bytes, length);
    char *buf = bufs[cur];
    cur ^= 1;
    constexpr int shown = 20;
    int copied = length < shown ? length : shown;
    for (int i = 0; i < copied; i++)
        buf[i] = static_cast<char>(bytes[i]);
    buf[copied] = '\0';
    if (length > shown)
        g_strlcat(buf, "...", sizeof bufs[0]);
    return buf;
}

const char *arp_atm_subaddress_text(const uint8_t *bytes, int length)
{
    return length == 0 ? no_address : packet_bytes_text(bytes, length);
}

void arp_dissect_atm_nsap(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> afi = r.u8();
    if (!afi)
        return;
    bool shown;
    switch (*afi) {
    case 0x39:  // DCC
    case 0xBD:  // DCC group
    case 0x47:  // ICD
    case 0xC5:  // ICD group
    {
        std::optional<uint16_t> code = r.be16();
        if (code)
            proto_tree_add_text(tree,
                                offset,
                                3,
                                "%s%s: 0x%04X",
                                (*afi == 0x39 || *afi == 0xBD) ? "Data Country Code" : "International Code Designator",
                                (*afi == 0xBD || *afi == 0xC5) ? " (group)" : "",
                                *code);
        shown = code && field_add_hex_text(tree, r, 10, "High Order DSP") && field_add_hex_text(tree, r, 6, "End System Identifier") &&
                field_add_text(tree, r, 1, "Selector: 0x%02X");
        break;
    }
    case 0x45:  // E.164
    case 0xC3:  // E.164 group
    {
        const uint8_t *isdn = r.bytes(8);
        if (isdn)
            proto_tree_add_text(
                tree, offset, 9, "E.164 ISDN%s: %s", *afi == 0xC3 ? " (group)" : "", packet_bytes_text(isdn, 8));
        shown = isdn && field_add_hex_text(tree, r, 4, "High Order DSP") && field_add_hex_text(tree, r, 6, "End System Identifier") &&
                field_add_text(tree, r, 1, "Selector: 0x%02X");
        break;
    }
    default:
        proto_tree_add_text(tree, offset, 1, "Unknown AFI: 0x%02X", *afi);
        shown = field_add_hex_text(tree, r, length - 1, "Rest of address");
        break;
    }
    // A part the address's length or the capture cuts short.
    if (!shown)
        packet_rest_as_data(r, tree);
}

void register_arp()
{
    static field_reg fields[] = {
        {&hf_arp_hard_type, {"Hardware type", "arp.hw.type", FT_UINT16, DISPLAY_HEX, arp_hw_type_names}},
        {&hf_arp_proto_type, {"Protocol type", "arp.proto.type", FT_UINT16, DISPLAY_HEX, ethertype_names}},
        {&hf_arp_hard_size, {"Hardware size", "arp.hw.size", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_atmarp_shtl, {"Sender ATM number type and length", "arp.src.htl", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_atmarp_ssl, {"Sender ATM subaddress length", "arp.src.slen", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_arp_proto_size, {"Protocol size", "arp.proto.size", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_arp_opcode, {"Opcode", "arp.opcode", FT_UINT16, DISPLAY_HEX, arp_opcode_names}},
        {&hf_atmarp_spln, {"Sender protocol size", "arp.src.pln", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_atmarp_thtl, {"Target ATM number type and length", "arp.dst.htl", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_atmarp_tsl, {"Target ATM subaddress length", "arp.dst.slen", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_atmarp_tpln, {"Target protocol size", "arp.dst.pln", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_arp_src_ether, {"Sender hardware address", "arp.src.hw", FT_BYTES, DISPLAY_NONE}},
        {&hf_atmarp_src_atm_num_e164, {"Sender ATM number (E.164)", "arp.src.atm_num_e164", FT_STRING, DISPLAY_NONE}},
        {&hf_atmarp_src_atm_num_nsap, {"Sender ATM number (NSAP)", "arp.src.atm_num_nsap", FT_BYTES, DISPLAY_NONE}},
        {&hf_atmarp_src_atm_subaddr, {"Sender ATM subaddress", "arp.src.atm_subaddr", FT_BYTES, DISPLAY_NONE}},
        {&hf_arp_src_proto, {"Sender protocol address", "arp.src.proto", FT_BYTES, DISPLAY_NONE}},
        {&hf_arp_dst_ether, {"Target hardware address", "arp.dst.hw", FT_BYTES, DISPLAY_NONE}},
        {&hf_atmarp_dst_atm_num_e164, {"Target ATM number (E.164)", "arp.dst.atm_num_e164", FT_STRING, DISPLAY_NONE}},
        {&hf_atmarp_dst_atm_num_nsap, {"Target ATM number (NSAP)", "arp.dst.atm_num_nsap", FT_BYTES, DISPLAY_NONE}},
        {&hf_atmarp_dst_atm_subaddr, {"Target ATM subaddress", "arp.dst.atm_subaddr", FT_BYTES, DISPLAY_NONE}},
        {&hf_arp_dst_proto, {"Target protocol address", "arp.dst.proto", FT_BYTES, DISPLAY_NONE}},
    };
    static int *subtrees[] = {&ett_arp, &ett_atmarp_nsap};
    proto_arp = proto_declare_protocol("Address Resolution Protocol", "arp");
    proto_declare_fields(proto_arp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_arp()
{
    dispatch_table_add("ethertype", 0x0806, dissect_arp);
    dispatch_table_add("ethertype", 0x8035, dissect_arp);
}

void dissect_arp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, ARP_FIXED_LENGTH, fd, tree))
        return;
    frame_reader fixed(pd, offset, ARP_FIXED_LENGTH);
    uint16_t hw_type = *fixed.peek_be16(0);
    if (hw_type == ARPHRD_ATM2225) {
        dissect_atmarp(pd, offset, fd, tree);
        return;
    }
    uint16_t proto_type = *fixed.peek_be16(2);
    int hw_size = *fixed.peek_u8(4);
    int proto_size = *fixed.peek_u8(5);
    uint16_t op = *fixed.peek_be16(6);
    int total = ARP_FIXED_LENGTH + 2 * hw_size + 2 * proto_size;
    if (!packet_need_bytes(pd, offset, total, fd, tree))
        return;
    // The whole packet was captured: the addresses are all there.
    frame_reader addresses(pd, offset + ARP_FIXED_LENGTH, total - ARP_FIXED_LENGTH);
    arp_address sha = take_address(addresses, hw_size);
    arp_address spa = take_address(addresses, proto_size);
    arp_address tha = take_address(addresses, hw_size);
    arp_address tpa = take_address(addresses, proto_size);
    // Copied: the text helpers' buffers rotate, and the same helper may give all four.
    std::string sha_text = arp_hw_address_text(sha.bytes, hw_size, hw_type);
    std::string spa_text = arp_proto_address_text(spa.bytes, proto_size, proto_type);
    std::string tha_text = arp_hw_address_text(tha.bytes, hw_size, hw_type);
    std::string tpa_text = arp_proto_address_text(tpa.bytes, proto_size, proto_type);

    set_protocol_column(fd, op, "ARP", "RARP", "Inverse ARP");
    switch (op) {
    case ARPOP_REQUEST:
        packet_column_set_format(fd, COLFMT_INFO, "Who has %s?  Tell %s", tpa_text.c_str(), spa_text.c_str());
        break;
    case ARPOP_REPLY:
        packet_column_set_format(fd, COLFMT_INFO, "%s is at %s", spa_text.c_str(), sha_text.c_str());
        break;
    case ARPOP_RREQUEST:
    case ARPOP_IREQUEST:
        packet_column_set_format(fd, COLFMT_INFO, "Who is %s?  Tell %s", tha_text.c_str(), sha_text.c_str());
        break;
    case ARPOP_RREPLY:
    case ARPOP_IREPLY:
        packet_column_set_format(fd, COLFMT_INFO, "%s is at %s", sha_text.c_str(), spa_text.c_str());
        break;
    default:
        packet_column_set_format(fd, COLFMT_INFO, "Unknown ARP opcode 0x%04x", op);
        break;
    }
    if (!proto_tree_keeps_protocol(tree, proto_arp))
        return;

    const char *op_name = packet_value_name(op, arp_opcode_names);
    proto_node *item = op_name ? proto_tree_add_protocol_labelled(
                                     tree, proto_arp, offset, total, "Address Resolution Protocol (%s)", op_name)
                               : proto_tree_add_protocol_labelled(
                                     tree, proto_arp, offset, total, "Address Resolution Protocol (opcode 0x%04x)", op);
    proto_node *arp_tree = proto_item_make_subtree(item, ett_arp);
    for (int hf : {hf_arp_hard_type, hf_arp_proto_type, hf_arp_hard_size, hf_arp_proto_size, hf_arp_opcode})
        field_add(arp_tree, hf, fixed);
    add_address_item(arp_tree, hf_arp_src_ether, sha, "Sender hardware address", sha_text);
    add_address_item(arp_tree, hf_arp_src_proto, spa, "Sender protocol address", spa_text);
    add_address_item(arp_tree, hf_arp_dst_ether, tha, "Target hardware address", tha_text);
    add_address_item(arp_tree, hf_arp_dst_proto, tpa, "Target protocol address", tpa_text);
}

void dissect_atmarp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, ATMARP_FIXED_LENGTH, fd, tree))
        return;
    frame_reader fixed(pd, offset, ATMARP_FIXED_LENGTH);
    uint16_t proto_type = *fixed.peek_be16(2);
    uint8_t shtl = *fixed.peek_u8(4);
    int ssl = *fixed.peek_u8(5);
    uint16_t op = *fixed.peek_be16(6);
    int spln = *fixed.peek_u8(8);
    uint8_t thtl = *fixed.peek_u8(9);
    int tsl = *fixed.peek_u8(10);
    int tpln = *fixed.peek_u8(11);
    int shl = shtl & ATM_LENGTH_MASK;
    int thl = thtl & ATM_LENGTH_MASK;
    int total = ATMARP_FIXED_LENGTH + shl + ssl + spln + thl + tsl + tpln;
    if (!packet_need_bytes(pd, offset, total, fd, tree))
        return;
    // The whole packet was captured: the addresses are all there.
    frame_reader addresses(pd, offset + ATMARP_FIXED_LENGTH, total - ATMARP_FIXED_LENGTH);
    arp_address sa = take_address(addresses, shl);
    arp_address ss = take_address(addresses, ssl);
    arp_address spa = take_address(addresses, spln);
    arp_address ta = take_address(addresses, thl);
    arp_address ts = take_address(addresses, tsl);
    arp_address tpa = take_address(addresses, tpln);

    std::string sa_text = arp_atm_e164_text(sa.bytes, shtl);
    std::string ss_text = ssl ? arp_atm_subaddress_text(ss.bytes, ssl) : "";
    std::string spa_text = arp_proto_address_text(spa.bytes, spln, proto_type);
    std::string ta_text = arp_atm_e164_text(ta.bytes, thtl);
    std::string ts_text = tsl ? arp_atm_subaddress_text(ts.bytes, tsl) : "";
    std::string tpa_text = arp_proto_address_text(tpa.bytes, tpln, proto_type);
    const char *s_comma = ssl ? "," : "";
    const char *t_comma = tsl ? "," : "";

    set_protocol_column(fd, op, "ATMARP", "ATMRARP", "Inverse ATMARP");
    switch (op) {
    case ARPOP_REQUEST:
        packet_column_set_format(fd, COLFMT_INFO, "Who has %s?  Tell %s", tpa_text.c_str(), spa_text.c_str());
        break;
    case ARPOP_REPLY:
        packet_column_set_format(
            fd, COLFMT_INFO, "%s is at %s%s%s", spa_text.c_str(), sa_text.c_str(), s_comma, ss_text.c_str());
        break;
    case ARPOP_IREQUEST:
        packet_column_set_format(fd,
                                 COLFMT_INFO,
                                 "Who is %s%s%s?  Tell %s%s%s",
                                 ta_text.c_str(),
                                 t_comma,
                                 ts_text.c_str(),
                                 sa_text.c_str(),
                                 s_comma,
                                 ss_text.c_str());
        break;
    case ARPOP_IREPLY:
        packet_column_set_format(
            fd, COLFMT_INFO, "%s%s%s is at %s", sa_text.c_str(), s_comma, ss_text.c_str(), spa_text.c_str());
        break;
    case ATMARPOP_NAK:
        packet_column_set_format(fd, COLFMT_INFO, "I don't know where %s is", spa_text.c_str());
        break;
    default:
        packet_column_set_format(fd, COLFMT_INFO, "Unknown ATMARP opcode 0x%04x", op);
        break;
    }
    if (!tree)
        return;

    const char *op_name = packet_value_name(op, atmarp_opcode_names);
    proto_node *item = op_name
                           ? proto_tree_add_protocol_labelled(
                                 tree, proto_arp, offset, total, "ATM Address Resolution Protocol (%s)", op_name)
                           : proto_tree_add_protocol_labelled(
                                 tree, proto_arp, offset, total, "ATM Address Resolution Protocol (opcode 0x%04x)", op);
    proto_node *arp_tree = proto_item_make_subtree(item, ett_arp);
    for (int hf : {hf_arp_hard_type,
                   hf_arp_proto_type,
                   hf_atmarp_shtl,
                   hf_atmarp_ssl,
                   hf_arp_opcode,
                   hf_atmarp_spln,
                   hf_atmarp_thtl,
                   hf_atmarp_tsl,
                   hf_atmarp_tpln})
        field_add(arp_tree, hf, fixed);
    if (shl != 0)
        arp_add_atm_number(pd, sa.offset, shtl, hf_atmarp_src_atm_num_e164, hf_atmarp_src_atm_num_nsap, arp_tree);
    add_address_item(arp_tree, hf_atmarp_src_atm_subaddr, ss, "Sender ATM subaddress", ss_text);
    add_address_item(arp_tree, hf_arp_src_proto, spa, "Sender protocol address", spa_text);
    if (thl != 0)
        arp_add_atm_number(pd, ta.offset, thtl, hf_atmarp_dst_atm_num_e164, hf_atmarp_dst_atm_num_nsap, arp_tree);
    add_address_item(arp_tree, hf_atmarp_dst_atm_subaddr, ts, "Target ATM subaddress", ts_text);
    add_address_item(arp_tree, hf_arp_dst_proto, tpa, "Target protocol address", tpa_text);
}
