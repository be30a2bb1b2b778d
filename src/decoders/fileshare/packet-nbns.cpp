// NetBIOS over TCP and UDP: the name service (its DNS-shaped messages and NetBIOS names), the
// datagram service and the session service, the last two handing their SMB messages on.
#include <cstring>
#include <optional>
#include <string>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int NBNS_HEADER_LENGTH = 12;
constexpr int DNS_NAME_LENGTH = 1025;  // what dns_expand_name writes at most, with its NUL
constexpr int NETBIOS_NAME_LENGTH = 16;
constexpr int NBSS_HEADER_LENGTH = 4;
constexpr uint32_t NBSS_DIRECT_PORT = 445;

constexpr uint16_t F_RESPONSE = 0x8000;
constexpr uint16_t F_OPCODE = 0x7800;
constexpr uint16_t F_AUTHORITATIVE = 0x0400;
constexpr uint16_t F_TRUNCATED = 0x0200;
constexpr uint16_t F_RECURSION_DESIRED = 0x0100;
constexpr uint16_t F_RECURSION_AVAILABLE = 0x0080;
constexpr uint16_t F_BROADCAST = 0x0010;
constexpr uint16_t F_RCODE = 0x000F;
constexpr uint16_t OPCODE_WACK = 0x3800;

constexpr uint16_t NB_GROUP = 0x8000;
constexpr uint16_t NB_NODE_TYPE = 0x6000;
constexpr uint16_t NAME_DEREGISTERING = 0x1000;
constexpr uint16_t NAME_IN_CONFLICT = 0x0800;
constexpr uint16_t NAME_ACTIVE = 0x0400;
constexpr uint16_t NAME_PERMANENT = 0x0200;

constexpr uint16_t T_NB = 0x20;
constexpr uint16_t T_NBSTAT = 0x21;

int proto_nbns = -1;
int hf_nbns_response = -1;
int hf_nbns_query = -1;
int hf_nbns_transaction_id = -1;
int hf_nbns_count_questions = -1;
int hf_nbns_count_answers = -1;
int hf_nbns_count_auth_rr = -1;
int hf_nbns_count_add_rr = -1;

int proto_nbdgm = -1;
int hf_nbdgm_type = -1;
int hf_nbdgm_fragment = -1;
int hf_nbdgm_first = -1;
int hf_nbdgm_node_type = -1;
int hf_nbdgm_datagram_id = -1;
int hf_nbdgm_src_ip = -1;
int hf_nbdgm_src_port = -1;

int proto_nbss = -1;
int hf_nbss_type = -1;
int hf_nbss_flags = -1;

int ett_nbns = 0;
int ett_nbns_qd = 0;
int ett_nbns_flags = 0;
int ett_nbns_nb_flags = 0;
int ett_nbns_name_flags = 0;
int ett_nbns_rr = 0;
int ett_nbns_qry = 0;
int ett_nbns_ans = 0;
int ett_nbdgm = 0;
int ett_nbss = 0;
int ett_nbss_flags = 0;

const value_name opcode_names[] = {
    {0x0000, "Name query"},
    {0x2800, "Registration"},
    {0x3000, "Release"},
    {0x3800, "Wait for acknowledgment"},
    {0x4000, "Refresh"},
    {0x4800, "Refresh (alternate opcode)"},
    {0x7800, "Multi-homed registration"},
    {0, nullptr},
};

const value_name rcode_names[] = {
    {0, "No error"},
    {1, "Request was invalidly formatted"},
    {2, "Server failure"},
    {3, "Requested name does not exist"},
    {4, "Request is not implemented"},
    {5, "Request was refused"},
    {6, "Name is owned by another node"},
    {7, "Name is in conflict"},
    {0, nullptr},
};

const value_name nb_node_types[] = {
    {0x0000, "B-node"},
    {0x2000, "P-node"},
    {0x4000, "M-node"},
    {0x6000, "H-node"},
    {0, nullptr},
};

// A name's own flags know only the first three node types.
const value_name name_node_types[] = {
    {0x0000, "B-node"},
    {0x2000, "P-node"},
    {0x4000, "M-node"},
    {0, nullptr},
};

const value_name nbdgm_types[] = {
    {0x10, "Direct_unique datagram"},
    {0x11, "Direct_group datagram"},
    {0x12, "Broadcast datagram"},
    {0x13, "Datagram error"},
    {0x14, "Datagram query request"},
    {0x15, "Datagram positive query response"},
    {0x16, "Datagram negative query response"},
    {0, nullptr},
};

const value_name nbdgm_node_types[] = {
    {0, "B node"},
    {1, "P node"},
    {2, "M node"},
    {3, "NBDD"},
    {0, nullptr},
};

const value_name nbdgm_error_codes[] = {
    {0x82, "Destination name not present"},
    {0x83, "Invalid source name format"},
    {0x84, "Invalid destination name format"},
    {0, nullptr},
};

const value_name nbss_types[] = {
    {0x00, "Session message"},
    {0x81, "Session request"},
    {0x82, "Positive session response"},
    {0x83, "Negative session response"},
    {0x84, "Retarget session response"},
    {0x85, "Session keep-alive"},
    {0, nullptr},
};

const value_name nbss_error_codes[] = {
    {0x80, "Not listening on called name"},
    {0x81, "Not listening for called name"},
    {0x82, "Called name not present"},
    {0x83, "Called name present, but insufficient resources"},
    {0x8F, "Unspecified error"},
    {0, nullptr},
};

const char *record_type_name(uint16_t type)
{
    return type == T_NB ? "NB" : type == T_NBSTAT ? "NBSTAT" : "unknown";
}

// "label: name (type text)", or without the type text for a name that is no NetBIOS name.
void nbns_add_name_item(proto_node *tree, int offset, int length, const char *label, const char *name, int name_type)
{
    if (name_type < 0)
        proto_tree_add_text(tree, offset, length, "%s: %s", label, name);
    else
        proto_tree_add_text(tree, offset, length, "%s: %s (%s)", label, name, netbios_name_type_text(name_type));
}

// A name decoded with its own offset as the base of its pointers, shown when there is a tree;
// returns the bytes it takes.
int add_own_name(const uint8_t *pd, int offset, const char *label, proto_node *tree)
{
    char name[NBNS_NAME_TEXT_LENGTH];
    int name_type;
    int length = nbns_decode_name(pd, offset, offset, name, &name_type);
    nbns_add_name_item(tree, offset, length, label, name, name_type);
    return length;
}

// One line of a 16-bit flags word's bit picture with the caller's text.
void flag_line(proto_node *tree, int offset, uint16_t flags, uint16_t mask, const char *text)
{
    char picture[32];
    packet_bit_picture(picture, flags, mask, 16);
    proto_tree_add_text(tree, offset, 2, "%s%s", picture, text);
}

void flag_bit_line(proto_node *tree, int offset, uint16_t flags, uint16_t mask, const char *set, const char *clear)
{
    flag_line(tree, offset, flags, mask, (flags & mask) ? set : clear);
}

// The header's flags word; in record data (a wait for acknowledgment's) without the reply code.
void add_header_flags(proto_node *tree, int offset, uint16_t flags, bool in_record_data)
{
    const bool response = (flags & F_RESPONSE) != 0;
    const bool with_reply_code = response && !in_record_data;
    const char *opcode = packet_value_name_or(flags & F_OPCODE, opcode_names, "Unknown operation");
    const char *rcode = packet_value_name_or(flags & F_RCODE, rcode_names, "Unknown error");
    proto_node *item;
    if (with_reply_code)
        item = proto_tree_add_text(tree, offset, 2, "Flags: 0x%04x (%s response, %s)", flags, opcode, rcode);
    else
        item = proto_tree_add_text(tree, offset, 2, "Flags: 0x%04x (%s)", flags, opcode);
    proto_node *subtree = proto_item_make_subtree(item, ett_nbns_flags);
    flag_bit_line(subtree, offset, flags, F_RESPONSE, "Response", "Query");
    flag_line(subtree, offset, flags, F_OPCODE, opcode);
    if (response)
        flag_bit_line(subtree,
                      offset,
                      flags,
                      F_AUTHORITATIVE,
                      "Server is an authority for domain",
                      "Server isn't an authority for domain");
    flag_bit_line(subtree, offset, flags, F_TRUNCATED, "Message is truncated", "Message is not truncated");
    flag_bit_line(subtree, offset, flags, F_RECURSION_DESIRED, "Do query recursively", "Don't do query recursively");
    if (response)
        flag_bit_line(subtree,
                      offset,
                      flags,
                      F_RECURSION_AVAILABLE,
                      "Server can do recursive queries",
                      "Server can't do recursive queries");
    flag_bit_line(subtree, offset, flags, F_BROADCAST, "Broadcast packet", "Not a broadcast packet");
    if (with_reply_code)
        flag_line(subtree, offset, flags, F_RCODE, rcode);
}

void add_nb_flags(proto_node *tree, int offset, uint16_t flags)
{
    const char *node_type = packet_value_name_or(flags & NB_NODE_TYPE, nb_node_types, "Unknown");
    proto_node *item = proto_tree_add_text(
        tree, offset, 2, "Flags: 0x%x (%s, %s)", flags, node_type, (flags & NB_GROUP) ? "group" : "unique");
    proto_node *subtree = proto_item_make_subtree(item, ett_nbns_nb_flags);
    flag_bit_line(subtree, offset, flags, NB_GROUP, "Group name", "Unique name");
    flag_line(subtree, offset, flags, NB_NODE_TYPE, node_type);
}

void add_name_flags(proto_node *tree, int offset, uint16_t flags)
{
    const char *node_type = packet_value_name_or(flags & NB_NODE_TYPE, name_node_types, "Unknown");
    std::string text = node_type;
    text += (flags & NB_GROUP) ? ", group" : ", unique";
    if (flags & NAME_DEREGISTERING)
        text += ", being deregistered";
    if (flags & NAME_IN_CONFLICT)
        text += ", in conflict";
    if (flags & NAME_ACTIVE)
        text += ", active";
    if (flags & NAME_PERMANENT)
        text += ", permanent node name";
    proto_node *item = proto_tree_add_text(tree, offset, 2, "Name flags: 0x%x (%s)", flags, text.c_str());
    proto_node *subtree = proto_item_make_subtree(item, ett_nbns_name_flags);
    flag_bit_line(subtree, offset, flags, NB_GROUP, "Group name", "Unique name");
    flag_line(subtree, offset, flags, NB_NODE_TYPE, node_type);
    flag_bit_line(
        subtree, offset, flags, NAME_DEREGISTERING, "Name is being deregistered", "Name is not being deregistered");
    flag_bit_line(subtree, offset, flags, NAME_IN_CONFLICT, "Name is in conflict", "Name is not in conflict");
    flag_bit_line(subtree, offset, flags, NAME_ACTIVE, "Name is active", "Name is not active");
    flag_bit_line(subtree, offset, flags, NAME_PERMANENT, "Permanent node name", "Not permanent node name");
}

// ---- The name service

// What a question and a record begin with.
struct name_type_class {
    char name[NBNS_NAME_TEXT_LENGTH];
    int name_type;
    int name_length;
    uint16_t type;
    uint16_t rr_class;
};

// The bytes of the name, type and class; 0 when the type and class were not captured.
int read_name_type_class(const uint8_t *pd, int offset, int message_start, name_type_class *out)
{
    out->name_length = nbns_decode_name(pd, offset, message_start, out->name, &out->name_type);
    frame_reader r(pd, offset + out->name_length, 4);
    std::optional<uint16_t> type = r.be16();
    std::optional<uint16_t> rr_class = r.be16();
    if (!type || !rr_class)
        return 0;
    out->type = *type;
    out->rr_class = *rr_class;
    return out->name_length + 4;
}

// The message being decoded: where it starts, its flags, and whether its section appends to Info.
struct nbns_message {
    const uint8_t *pd;
    int start;
    uint16_t flags;
    frame_data *fd;
    bool info;  // the section being decoded appends to the Info column
};

int nbns_question(const nbns_message &m, int offset, proto_node *tree)
{
    name_type_class q;
    int length = read_name_type_class(m.pd, offset, m.start, &q);
    if (length == 0)
        return 0;
    const char *type_name = record_type_name(q.type);
    if (m.info)
        packet_column_append_format(m.fd, COLFMT_INFO, " %s %s", type_name, q.name);
    if (tree) {
        proto_node *item = proto_tree_add_text(
            tree, offset, length, "%s: type %s, class %s", q.name, type_name, dns_class_text(q.rr_class));
        proto_node *q_tree = proto_item_make_subtree(item, ett_nbns_qd);
        nbns_add_name_item(q_tree, offset, q.name_length, "Name", q.name, q.name_type);
        proto_tree_add_text(q_tree, offset + q.name_length, 2, "Type: %s", type_name);
        proto_tree_add_text(q_tree, offset + q.name_length + 2, 2, "Class: %s", dns_class_text(q.rr_class));
    }
    return length;
}

// A record's data, field by field. A field the data length has no room for shows "(incomplete
// entry)" over the rest of the data and ends it; a field the capture cuts short ends the section
// (what is left is raw data). The columns come out the same with and without a tree: a record the
// capture cuts leaves no captured room for a next one.
class record_data {
public:
    record_data(const uint8_t *pd, int offset, int length, proto_node *tree) : r(pd, offset, length), tree_(tree) {}
    // TRUE when the next n bytes can be read.
    bool next(int n)
    {
        if (ended_)
            return false;
        ended_ = true;
        if (n > r.element_left()) {
            proto_tree_add_text(tree_, r.offset(), r.element_left(), "(incomplete entry)");
            return false;
        }
        if (!r.has(n)) {
            packet_rest_as_data(r, tree_);
            cut_ = true;
            return false;
        }
        ended_ = false;
        return true;
    }
    bool more() const { return !ended_ && r.element_left() > 0; }
    // The bytes the record takes: none when the capture cut its data.
    int result(int record_length) const { return cut_ ? 0 : record_length; }

    frame_reader r;

private:
    proto_node *tree_;
    bool ended_ = false;
    bool cut_ = false;
};

void nb_data(record_data &d, uint16_t message_flags, proto_node *rr_tree)
{
    while (d.more()) {
        if (!d.next(2))
            return;
        uint16_t flags = *d.r.be16();
        if ((message_flags & F_OPCODE) == OPCODE_WACK) {
            add_header_flags(rr_tree, d.r.last(), flags, true);
            continue;
        }
        add_nb_flags(rr_tree, d.r.last(), flags);
        if (!d.next(4))
            return;
        const uint8_t *address = d.r.bytes(4);
        proto_tree_add_text(rr_tree, d.r.last(), 4, "Addr: %s", packet_ipv4_text(address));
    }
}

struct statistic {
    const char *label;
    int width;
    bool hex;
};

const statistic nbstat_statistics[] = {
    {"Jumpers", 1, true},
    {"Test result", 1, true},
    {"Version number", 2, true},
    {"Period of statistics", 2, true},
    {"Number of CRCs", 2, false},
    {"Number of alignment errors", 2, false},
    {"Number of collisions", 2, false},
    {"Number of send aborts", 2, false},
    {"Number of good sends", 4, false},
    {"Number of good receives", 4, false},
    {"Number of retransmits", 2, false},
    {"Number of no resource conditions", 2, false},
    {"Number of command blocks", 2, false},
    {"Number of pending sessions", 2, false},
    {"Max number of pending sessions", 2, false},
    {"Max total sessions possible", 2, false},
    {"Session data packet size", 2, false},
};

void nbstat_data(record_data &d, proto_node *rr_tree)
{
    if (!d.more() || !d.next(1))
        return;
    uint8_t count = *d.r.u8();
    proto_tree_add_text(rr_tree, d.r.last(), 1, "Number of names: %u", count);
    for (int i = 0; i < count; i++) {
        if (!d.next(NETBIOS_NAME_LENGTH))
            return;
        char text[NETBIOS_NAME_TEXT_LENGTH];
        int type = netbios_name_to_text(d.r.bytes(NETBIOS_NAME_LENGTH), text);
        proto_tree_add_text(
            rr_tree, d.r.last(), NETBIOS_NAME_LENGTH, "Name: %s<%02x> (%s)", text, type, netbios_name_type_text(type));
        if (!d.next(2))
            return;
        uint16_t flags = *d.r.be16();
        add_name_flags(rr_tree, d.r.last(), flags);
    }
    if (!d.next(6))
        return;
    const uint8_t *unit_id = d.r.bytes(6);
    proto_tree_add_text(rr_tree, d.r.last(), 6, "Unit ID: %s", packet_ether_text(unit_id));
    for (const statistic &s : nbstat_statistics) {
        if (!d.next(s.width))
            return;
        uint32_t value = *d.r.uint(s.width);
        if (s.hex)
            proto_tree_add_text(rr_tree, d.r.last(), s.width, "%s: 0x%x", s.label, value);
        else
            proto_tree_add_text(rr_tree, d.r.last(), s.width, "%s: %u", s.label, value);
    }
}

int nbns_record(const nbns_message &m, int offset, proto_node *tree)
{
    name_type_class rr;
    int length = read_name_type_class(m.pd, offset, m.start, &rr);
    if (length == 0)
        return 0;
    frame_reader fixed(m.pd, offset + length, 6);
    std::optional<uint32_t> ttl = fixed.be32();
    std::optional<uint16_t> data_length = fixed.be16();
    if (!ttl || !data_length)
        return 0;
    const int data = offset + length + 6;
    const int record_length = length + 6 + *data_length;
    const char *type_name = record_type_name(rr.type);
    const char *class_text = dns_class_text(rr.rr_class);

    if (m.info) {
        if (rr.type != T_NB)
            packet_column_append_format(m.fd, COLFMT_INFO, " %s", type_name);
        else if ((m.flags & F_OPCODE) != OPCODE_WACK) {
            // The first entry's address, when the record holds it and it was captured.
            const uint8_t *entry = frame_reader(m.pd, data, *data_length).bytes(6);
            if (entry)
                packet_column_append_format(m.fd, COLFMT_INFO, " %s %s", type_name, packet_ipv4_text(entry + 2));
            else
                packet_column_append_format(m.fd, COLFMT_INFO, " %s", type_name);
        }
    }

    proto_node *rr_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_text(
            tree, offset, record_length, "%s: type %s, class %s", rr.name, type_name, class_text);
        std::string name = rr.name;
        if (rr.type == T_NB && rr.name_type >= 0)
            name = name + " (" + netbios_name_type_text(rr.name_type) + ")";
        rr_tree = dns_add_rr_subtree(
            item, ett_nbns_rr, offset, name.c_str(), rr.name_length, type_name, class_text, *ttl, *data_length);
    }
    record_data d(m.pd, data, *data_length, rr_tree);
    switch (rr.type) {
    case T_NB:
        nb_data(d, m.flags, rr_tree);
        break;
    case T_NBSTAT:
        nbstat_data(d, rr_tree);
        break;
    default:
        proto_tree_add_text(rr_tree, data, *data_length, "Data");
        break;
    }
    return d.result(record_length);
}

// A section: its title item over the entries, each decoded while the count lasts and it takes bytes.
int nbns_section(const nbns_message &m, int offset, int count, const char *title, bool questions, proto_node *tree)
{
    proto_node *title_item = nullptr;
    proto_node *section_tree = nullptr;
    if (tree) {
        title_item = proto_tree_add_text(tree, offset, 0, "%s", title);
        section_tree = proto_item_make_subtree(title_item, questions ? ett_nbns_qry : ett_nbns_ans);
    }
    int used = 0;
    for (int i = 0; i < count; i++) {
        int n = questions ? nbns_question(m, offset + used, section_tree) : nbns_record(m, offset + used, section_tree);
        if (n <= 0)
            break;
        used += n;
    }
    proto_item_set_length(title_item, used);
    return used;
}

void dissect_nbns(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "NBNS");
    if (!frame_has_bytes(offset, NBNS_HEADER_LENGTH)) {
        packet_column_set_text(fd, COLFMT_INFO, "Short NBNS packet");
        dissect_data(pd, offset, fd, tree);
        return;
    }
    frame_reader r(pd, offset, NBNS_HEADER_LENGTH);
    const uint16_t flags = *r.peek_be16(2);
    uint16_t counts[4];
    for (int i = 0; i < 4; i++)
        counts[i] = *r.peek_be16(4 + 2 * i);
    const bool response = (flags & F_RESPONSE) != 0;
    const bool info = packet_column_wanted(fd, COLFMT_INFO);
    if (info)
        packet_column_set_format(fd,
                                 COLFMT_INFO,
                                 "%s%s",
                                 packet_value_name_or(flags & F_OPCODE, opcode_names, "Unknown operation (%x)"),
                                 response ? " response" : "");

    proto_node *nbns_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_nbns, offset, frame_bytes_left(offset));
        nbns_tree = proto_item_make_subtree(item, ett_nbns);
        proto_tree_add_hidden_item(nbns_tree, response ? hf_nbns_response : hf_nbns_query, offset, 4, 1);
        field_add(nbns_tree, hf_nbns_transaction_id, r);
        r.skip(2);  // the flags, read above
        add_header_flags(nbns_tree, r.last(), flags, false);
        field_add(nbns_tree, hf_nbns_count_questions, r);
        field_add(nbns_tree, hf_nbns_count_answers, r);
        field_add(nbns_tree, hf_nbns_count_auth_rr, r);
        field_add(nbns_tree, hf_nbns_count_add_rr, r);
    }

    int cur = offset + NBNS_HEADER_LENGTH;
    if (counts[0] != 0)
        cur += nbns_section({pd, offset, flags, fd, info && !response}, cur, counts[0], "Queries", true, nbns_tree);
    if (counts[1] != 0)
        cur += nbns_section({pd, offset, flags, fd, info && response}, cur, counts[1], "Answers", false, nbns_tree);
    // The other two sections add nothing to the columns.
    if (!tree)
        return;
    const nbns_message quiet = {pd, offset, flags, fd, false};
    if (counts[2] != 0)
        cur += nbns_section(quiet, cur, counts[2], "Authoritative nameservers", false, nbns_tree);
    if (counts[3] != 0)
        nbns_section(quiet, cur, counts[3], "Additional records", false, nbns_tree);
}

// ---- The datagram service

bool is_data_datagram(uint8_t type)
{
    return type >= 0x10 && type <= 0x12;
}

void dissect_nbdgm(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    frame_reader r(pd, offset);
    std::optional<uint16_t> datagram_length = r.peek_be16(10);
    std::optional<uint8_t> type = r.u8();
    if (!type) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    const char *type_text = packet_value_name_or(*type, nbdgm_types, "Unknown");
    packet_column_set_text(fd, COLFMT_PROTOCOL, "NBDS");
    packet_column_set_text(fd, COLFMT_INFO, type_text);

    proto_node *dgm_tree = nullptr;
    if (tree) {
        int length = is_data_datagram(*type) && datagram_length ? *datagram_length : 0;
        proto_node *item = proto_tree_add_item(tree, proto_nbdgm, offset, length);
        dgm_tree = proto_item_make_subtree(item, ett_nbdgm);
        proto_tree_add_uint_labelled(dgm_tree, hf_nbdgm_type, offset, 1, *type, "Message Type: %s", type_text);
    }
    std::optional<uint8_t> flags = r.u8();
    if (!flags)
        return;  // nothing more was captured
    if (tree) {
        const int first = (*flags & 0x02) != 0, more = *flags & 0x01, node_type = (*flags >> 2) & 0x03;
        proto_tree_add_boolean_labelled(
            dgm_tree, hf_nbdgm_fragment, r.last(), 1, more, "More fragments follow: %s", more ? "Yes" : "No");
        proto_tree_add_boolean_labelled(
            dgm_tree, hf_nbdgm_first, r.last(), 1, first, "This is first fragment: %s", first ? "Yes" : "No");
        proto_tree_add_uint_labelled(dgm_tree,
                                     hf_nbdgm_node_type,
                                     r.last(),
                                     1,
                                     node_type,
                                     "Node Type: %s",
                                     packet_value_name_or(node_type, nbdgm_node_types, "Unknown"));
    }
    if (!field_add(dgm_tree, hf_nbdgm_datagram_id, r) || !field_add(dgm_tree, hf_nbdgm_src_ip, r) ||
        !field_add(dgm_tree, hf_nbdgm_src_port, r)) {
        packet_rest_as_data(r, dgm_tree);
        return;
    }
    if (is_data_datagram(*type)) {
        if (!field_add_text(dgm_tree, r, 2, "Datagram length: %u bytes") ||
            !field_add_text(dgm_tree, r, 2, "Packet offset: %u bytes")) {
            packet_rest_as_data(r, dgm_tree);
            return;
        }
        int cur = r.offset();
        cur += add_own_name(pd, cur, "Source name", dgm_tree);
        cur += add_own_name(pd, cur, "Destination name", dgm_tree);
        netbios_dissect_smb(pd, cur, -1, fd, tree);
    } else if (*type == 0x13) {
        std::optional<uint8_t> code = r.u8();
        if (!code)
            return;  // nothing more was captured
        proto_tree_add_text(
            dgm_tree, r.last(), 1, "Error code: %s", packet_value_name_or(*code, nbdgm_error_codes, "Unknown (0x%x)"));
    } else if (*type >= 0x14 && *type <= 0x16 && tree) {
        add_own_name(pd, r.offset(), "Destination name", dgm_tree);
    }
}

// ---- The session service

// One message from offset; the bytes it takes, or 0 when its header was cut short.
int nbss_message(const uint8_t *pd, int offset, bool direct_hosted, frame_data *fd, proto_node *tree)
{
    frame_reader r(pd, offset, NBSS_HEADER_LENGTH);
    const uint8_t type = *r.u8();  // the caller saw a byte here
    const char *type_text = packet_value_name_or(type, nbss_types, "Unknown (%x)");
    // The length field as it stands, and the body's length: the direct-hosted form's field has three
    // bytes, the other's two and a flag that adds 65536.
    std::optional<uint8_t> flags;
    std::optional<uint32_t> length;
    if (direct_hosted) {
        length = r.be24();
    } else {
        flags = r.u8();
        if (flags)
            length = r.be16();
    }
    const int body_length = length ? static_cast<int>(*length) + (flags && (*flags & 0x01) ? 65536 : 0) : 0;

    proto_node *ss_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_item(
            tree, proto_nbss, offset, length ? NBSS_HEADER_LENGTH + body_length : frame_bytes_left(offset));
        ss_tree = proto_item_make_subtree(item, ett_nbss);
        proto_tree_add_uint_labelled(ss_tree, hf_nbss_type, offset, 1, type, "Message Type: %s", type_text);
        if (flags) {
            proto_node *flags_item = proto_tree_add_item(ss_tree, hf_nbss_flags, offset + 1, 1, *flags);
            proto_tree_add_text(proto_item_make_subtree(flags_item, ett_nbss_flags),
                                offset + 1,
                                1,
                                "%s",
                                packet_bits_bool_text(*flags, 0x01, 8, "Add 65536 to length", "Add 0 to length"));
        }
        if (length)
            proto_tree_add_text(ss_tree, r.last(), r.offset() - r.last(), "Length: %u", *length);
    }
    if (!length) {
        packet_rest_as_data(r, ss_tree);
        return 0;
    }

    const int body = offset + NBSS_HEADER_LENGTH;
    frame_reader b(pd, body, body_length);
    switch (type) {
    case 0x00:
        netbios_dissect_smb(pd, body, body + body_length, fd, tree);
        break;
    case 0x81:
        if (tree) {
            int called = add_own_name(pd, body, "Called name", ss_tree);
            add_own_name(pd, body + called, "Calling name", ss_tree);
        }
        break;
    case 0x83:
        if (std::optional<uint8_t> code = b.u8())
            proto_tree_add_text(
                ss_tree, body, 1, "Error code: %s", packet_value_name_or(*code, nbss_error_codes, "Unknown (%x)"));
        else
            packet_rest_as_data(b, ss_tree);
        break;
    case 0x84:
        if (const uint8_t *address = b.bytes(4)) {
            proto_tree_add_text(ss_tree, body, 4, "Retarget IP address: %s", packet_ipv4_text(address));
            if (!field_add_text(ss_tree, b, 2, "Retarget port: %u"))
                packet_rest_as_data(b, ss_tree);
        } else {
            packet_rest_as_data(b, ss_tree);
        }
        break;
    default:
        break;
    }
    return NBSS_HEADER_LENGTH + body_length;
}

// A segment starts a message when it opens with a request or response type, or with a session
// message that carries SMB; anything else (a keep-alive too) is taken for the middle of one.
bool starts_message(const frame_reader &r, uint8_t type)
{
    if (type >= 0x81 && type <= 0x84)
        return true;
    return type == 0x00 && r.peek_u8(4) == 0xFF && r.peek_u8(5) == 'S' && r.peek_u8(6) == 'M' && r.peek_u8(7) == 'B';
}

void dissect_nbss(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    frame_reader r(pd, offset);
    std::optional<uint8_t> first = r.peek_u8();
    if (!first) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    const bool direct_hosted = dstate.matched_key == NBSS_DIRECT_PORT;
    packet_column_set_text(fd, COLFMT_PROTOCOL, "NBSS");
    if (!starts_message(r, *first)) {
        packet_column_set_text(fd, COLFMT_INFO, "NBSS Continuation Message");
        proto_tree_add_text(tree, offset, frame_bytes_left(offset), "Continuation data");
        return;
    }
    packet_column_set_text(fd, COLFMT_INFO, packet_value_name_or(*first, nbss_types, "Unknown (%x)"));
    int cur = offset;
    while (frame_bytes_left(cur) > 0) {
        int used = nbss_message(pd, cur, direct_hosted, fd, tree);
        if (used <= 0)
            break;
        cur += used;
    }
}

// The DNS expansion's texts for a name it could not read all of; they pass as the name's text.
bool is_unreadable_name(const char *expanded)
{
    return std::strncmp(expanded, "<Name ", 6) == 0;
}

}  // namespace

int nbns_decode_name(const uint8_t *pd, int offset, int base, char *name, int *name_type)
{
    char expanded[DNS_NAME_LENGTH];
    const int used = dns_expand_name(pd, offset, base, expanded, DNS_NAME_LENGTH);
    *name_type = -1;
    if (is_unreadable_name(expanded)) {
        g_strlcpy(name, expanded, NBNS_NAME_TEXT_LENGTH);
        return used;
    }
    // The first label: two letters 'A' to 'P' for each byte, its high nibble first.
    uint8_t bytes[NETBIOS_NAME_LENGTH];
    long count = 0;
    const char *p = expanded;
    for (; *p != '\0' && *p != '.'; p += 2) {
        if (p[0] < 'A' || p[0] > 'Z') {
            g_strlcpy(name,
                      "Illegal NetBIOS name (character not between A and Z in first-level encoding)",
                      NBNS_NAME_TEXT_LENGTH);
            return used;
        }
        if (p[1] == '\0' || p[1] == '.') {
            g_strlcpy(name, "Illegal NetBIOS name (odd number of bytes)", NBNS_NAME_TEXT_LENGTH);
            return used;
        }
        if (p[1] < 'A' || p[1] > 'Z') {
            g_strlcpy(name,
                      "Illegal NetBIOS name (character not between A and Z in first-level encoding)",
                      NBNS_NAME_TEXT_LENGTH);
            return used;
        }
        if (count < NETBIOS_NAME_LENGTH)
            bytes[count] = static_cast<uint8_t>(((p[0] - 'A') << 4) | (p[1] - 'A'));
        count++;
    }
    if (count != NETBIOS_NAME_LENGTH) {
        g_snprintf(name, NBNS_NAME_TEXT_LENGTH, "Illegal NetBIOS name (%ld bytes long)", count);
        return used;
    }
    char text[NETBIOS_NAME_TEXT_LENGTH];
    *name_type = netbios_name_to_text(bytes, text);
    // The scope, when more labels follow, from its dot on.
    g_snprintf(name, NBNS_NAME_TEXT_LENGTH, "%s<%02x>%s", text, *name_type, p);
    return used;
}

void register_nbns()
{
    static field_reg fields[] = {
        {&hf_nbns_response, {"Response", "nbns.response", FT_BOOLEAN, 0, nullptr, 0, "TRUE if NBNS response"}},
        {&hf_nbns_query, {"Query", "nbns.query", FT_BOOLEAN, 0, nullptr, 0, "TRUE if NBNS query"}},
        {&hf_nbns_transaction_id,
         {"Transaction ID", "nbns.id", FT_UINT16, DISPLAY_HEX, nullptr, 0, "Identification of transaction"}},
        {&hf_nbns_count_questions,
         {"Questions", "nbns.count.queries", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, "Number of queries in packet"}},
        {&hf_nbns_count_answers,
         {"Answer RRs", "nbns.count.answers", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, "Number of answers in packet"}},
        {&hf_nbns_count_auth_rr,
         {"Authority RRs",
          "nbns.count.auth_rr",
          FT_UINT16,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "Number of authoritative records in packet"}},
        {&hf_nbns_count_add_rr,
         {"Additional RRs",
          "nbns.count.add_rr",
          FT_UINT16,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "Number of additional records in packet"}},
    };
    static field_reg datagram_fields[] = {
        {&hf_nbdgm_type, {"Message Type", "nbdgm.type", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0, "NBDGM message type"}},
        {&hf_nbdgm_fragment, {"Fragmented", "nbdgm.next", FT_BOOLEAN, 0, nullptr, 0, "TRUE if more fragments follow"}},
        {&hf_nbdgm_first, {"First fragment", "nbdgm.first", FT_BOOLEAN, 0, nullptr, 0, "TRUE if first fragment"}},
        {&hf_nbdgm_node_type, {"Node Type", "nbdgm.node_type", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0, "Node type"}},
        {&hf_nbdgm_datagram_id,
         {"Datagram ID", "nbdgm.dgram_id", FT_UINT16, DISPLAY_HEX, nullptr, 0, "Datagram identifier"}},
        {&hf_nbdgm_src_ip, {"Source IP", "nbdgm.src.ip", FT_IPv4, DISPLAY_NONE, nullptr, 0, "Source IPv4 address"}},
        {&hf_nbdgm_src_port, {"Source Port", "nbdgm.src.port", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, "Source port"}},
    };
    static field_reg session_fields[] = {
        {&hf_nbss_type, {"Message Type", "nbss.type", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0, "NBSS message type"}},
        {&hf_nbss_flags, {"Flags", "nbss.flags", FT_UINT8, DISPLAY_HEX, nullptr, 0, "NBSS message flags"}},
    };
    static int *subtrees[] = {&ett_nbns,
                              &ett_nbns_qd,
                              &ett_nbns_flags,
                              &ett_nbns_nb_flags,
                              &ett_nbns_name_flags,
                              &ett_nbns_rr,
                              &ett_nbns_qry,
                              &ett_nbns_ans,
                              &ett_nbdgm,
                              &ett_nbss,
                              &ett_nbss_flags};
    proto_nbns = proto_declare_protocol("NetBIOS Name Service", "nbns");
    proto_declare_fields(proto_nbns, fields, array_length(fields));
    proto_nbdgm = proto_declare_protocol("NetBIOS Datagram Service", "nbdgm");
    proto_declare_fields(proto_nbdgm, datagram_fields, array_length(datagram_fields));
    proto_nbss = proto_declare_protocol("NetBIOS Session Service", "nbss");
    proto_declare_fields(proto_nbss, session_fields, array_length(session_fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_nbns()
{
    dispatch_table_add("udp.port", 137, dissect_nbns);
    dispatch_table_add("udp.port", 138, dissect_nbdgm);
    dispatch_table_add("tcp.port", 139, dissect_nbss);
    dispatch_table_add("tcp.port", NBSS_DIRECT_PORT, dissect_nbss);
}
