// TCP: the header with its flags and options, the segment's Info line, the hand-off of the payload
// and the feed of the stream follower.
#include <cstring>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"
#include "resolv.h"
#include "text-format.h"
#include "transport-handoff.h"

uint16_t tcp_urgent_pointer;
// The stream follower installs itself here while a stream is followed; a program without the
// follower (the core's own tests, the fuzzers) never follows.
tcp_segment_hook tcp_follow_hook;

namespace {

int proto_tcp = -1;
int hf_tcp_srcport = -1;
int hf_tcp_dstport = -1;
int hf_tcp_port = -1;
int hf_tcp_seq = -1;
int hf_tcp_ack = -1;
int hf_tcp_hdr_len = -1;
int hf_tcp_flags = -1;
int hf_tcp_flags_urg = -1;
int hf_tcp_flags_ack = -1;
int hf_tcp_flags_push = -1;
int hf_tcp_flags_reset = -1;
int hf_tcp_flags_syn = -1;
int hf_tcp_flags_fin = -1;
int hf_tcp_window_size = -1;
int hf_tcp_checksum = -1;
int hf_tcp_urgent_pointer = -1;
int ett_tcp = 0;
int ett_tcp_flags = 0;
int ett_tcp_options = 0;
int ett_tcp_option_sack = 0;

dispatch_table *tcp_port_table;
heuristic_list tcp_heuristics;

enum {
    TH_FIN = 0x01,
    TH_SYN = 0x02,
    TH_RST = 0x04,
    TH_PUSH = 0x08,
    TH_ACK = 0x10,
    TH_URG = 0x20
};

constexpr int TCP_HEADER_LENGTH = 20;

// The Info line of the segment being decoded; the option handlers append to it.
char tcp_info_text[256];
int tcp_info_length;

const bool_text_pair flag_set_texts = {"Set", "Not set"};

// " %s=%u" goes on the Info line only when one was made for this segment and the piece fits whole.
void tcp_info_append(const char *name, unsigned value)
{
    if (tcp_info_length <= 0)
        return;
    char piece[sizeof tcp_info_text];
    int length = text_format(piece, sizeof piece, " %s=%u", name, value);
    if (length < 0 || tcp_info_length + length + 1 > static_cast<int>(sizeof tcp_info_text))
        return;
    std::memcpy(tcp_info_text + tcp_info_length, piece, static_cast<size_t>(length) + 1);
    tcp_info_length += length;
}

// "FIN, SYN, RST, PSH, ACK, URG" at most; "<None>" when none of the six is set.
void tcp_flags_text(uint8_t flags, char (&text)[32])
{
    static const char *const names[] = {"FIN", "SYN", "RST", "PSH", "ACK", "URG"};
    text[0] = '\0';
    for (int bit = 0; bit < 6; bit++) {
        if (!(flags & (1u << bit)))
            continue;
        if (text[0])
            g_strlcat(text, ", ", sizeof text);
        g_strlcat(text, names[bit], sizeof text);
    }
    if (!text[0])
        g_strlcpy(text, "<None>", sizeof text);
}

const char *plural(unsigned count)
{
    return count == 1 ? "" : "s";
}

// ---- Option handlers: offset is the option's type byte, and all its length bytes were captured ----

// The option's value, after its type and length bytes.
frame_reader option_value(const uint8_t *pd, int offset, int length)
{
    return frame_reader(pd, offset + 2, length - 2);
}

void tcp_option_mss(const ip_option_row *row, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    uint16_t mss = *option_value(pd, offset, length).be16();
    proto_tree_add_text(tree, offset, length, "%s: %u byte%s", row->name, mss, plural(mss));
    tcp_info_append("MSS", mss);
}

void tcp_option_window_scale(const ip_option_row *row, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    uint8_t shift = *option_value(pd, offset, length).u8();
    proto_tree_add_text(tree, offset, length, "%s: %u byte%s", row->name, shift, plural(shift));
    tcp_info_append("WS", shift);
}

void tcp_option_sack(const ip_option_row *row, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    proto_node *item = proto_tree_add_text(tree, offset, length, "%s:", row->name);
    proto_node *subtree = nullptr;
    frame_reader value = option_value(pd, offset, length);
    while (!value.done()) {
        if (!subtree)
            subtree = proto_item_make_subtree(item, *row->subtree);
        // A block the option's length cuts short: what is left after its start, or after its left edge.
        int block = value.offset();
        std::optional<uint32_t> left = value.be32();
        std::optional<uint32_t> right = left ? value.be32() : std::nullopt;
        if (!right) {
            proto_tree_add_text(subtree, block, value.left(), "(suboption would go past end of option)");
            return;
        }
        proto_tree_add_text(subtree, block, 8, "left edge = %u, right edge = %u", *left, *right);
        tcp_info_append("SLE", *left);
        tcp_info_append("SRE", *right);
    }
}

void tcp_option_echo(const ip_option_row *row, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    uint32_t value = *option_value(pd, offset, length).be32();
    proto_tree_add_text(tree, offset, length, "%s: %u", row->name, value);
    tcp_info_append("ECHO", value);
}

void tcp_option_timestamp(const ip_option_row *row, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader value = option_value(pd, offset, length);
    uint32_t tsval = *value.be32();
    uint32_t tsecr = *value.be32();
    proto_tree_add_text(tree, offset, length, "%s: tsval %u, tsecr %u", row->name, tsval, tsecr);
    tcp_info_append("TSV", tsval);
    tcp_info_append("TSER", tsecr);
}

void tcp_option_cc(const ip_option_row *row, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    uint32_t value = *option_value(pd, offset, length).be32();
    proto_tree_add_text(tree, offset, length, "%s: %u", row->name, value);
    tcp_info_append("CC", value);
}

const ip_option_row tcp_options[] = {
    {0, "EOL", nullptr, OPTLEN_NONE, 0, nullptr},
    {1, "NOP", nullptr, OPTLEN_NONE, 0, nullptr},
    {2, "Maximum segment size", nullptr, OPTLEN_FIXED, 4, tcp_option_mss},
    {3, "Window scale", nullptr, OPTLEN_FIXED, 3, tcp_option_window_scale},
    {4, "SACK permitted", nullptr, OPTLEN_FIXED, 2, nullptr},
    {5, "SACK", &ett_tcp_option_sack, OPTLEN_VARIABLE, 2, tcp_option_sack},
    {6, "Echo", nullptr, OPTLEN_FIXED, 6, tcp_option_echo},
    {7, "Echo reply", nullptr, OPTLEN_FIXED, 6, tcp_option_echo},
    {8, "Time stamp", nullptr, OPTLEN_FIXED, 10, tcp_option_timestamp},
    {11, "CC", nullptr, OPTLEN_FIXED, 6, tcp_option_cc},
    {12, "CC.NEW", nullptr, OPTLEN_FIXED, 6, tcp_option_cc},
    {13, "CC.ECHO", nullptr, OPTLEN_FIXED, 6, tcp_option_cc},
};

// The names of a segment's two ports, resolved once for its Info line and its items.
struct port_names {
    const char *src;
    const char *dst;
};

// The header's items from r, which stands at the captured fixed header; the options come after
// them, with or without a tree.
proto_node *add_header_items(proto_node *tree, frame_reader r, int header_length, const port_names &names,
                             const char *flags_text)
{
    uint16_t src_port = *r.peek_be16(0);
    uint16_t dst_port = *r.peek_be16(2);
    uint8_t flags = *r.peek_u8(13);
    proto_node *item = proto_tree_add_protocol_labelled(
        tree,
        proto_tcp,
        r.offset(),
        header_length,
        "Transmission Control Protocol, Src Port: %s (%u), Dst Port: %s (%u), Seq: %u, Ack: %u",
        names.src,
        src_port,
        names.dst,
        dst_port,
        *r.peek_be32(4),
        *r.peek_be32(8));
    proto_node *subtree = proto_item_make_subtree(item, ett_tcp);
    frame_reader ports = r;
    r.skip(2);
    proto_tree_add_uint_labelled(
        subtree, hf_tcp_srcport, r.last(), 2, src_port, "Source port: %s (%u)", names.src, src_port);
    r.skip(2);
    proto_tree_add_uint_labelled(
        subtree, hf_tcp_dstport, r.last(), 2, dst_port, "Destination port: %s (%u)", names.dst, dst_port);
    field_add_hidden(subtree, hf_tcp_port, ports);
    field_add_hidden(subtree, hf_tcp_port, ports);
    field_add(subtree, hf_tcp_seq, r);
    if (flags & TH_ACK)
        field_add(subtree, hf_tcp_ack, r);
    else
        r.skip(4);
    r.skip(1);
    proto_tree_add_uint_labelled(
        subtree, hf_tcp_hdr_len, r.last(), 1, header_length, "Header length: %u bytes", header_length);
    proto_node *flags_item = proto_tree_add_uint_labelled(
        subtree, hf_tcp_flags, r.offset(), 1, flags, "Flags: 0x%04x (%s)", flags, flags_text);
    field_add_bits(proto_item_make_subtree(flags_item, ett_tcp_flags),
                   r,
                   {hf_tcp_flags_urg,
                    hf_tcp_flags_ack,
                    hf_tcp_flags_push,
                    hf_tcp_flags_reset,
                    hf_tcp_flags_syn,
                    hf_tcp_flags_fin});
    field_add(subtree, hf_tcp_window_size, r);
    field_add(subtree, hf_tcp_checksum, r);
    if (flags & TH_URG)
        field_add(subtree, hf_tcp_urgent_pointer, r);
    return subtree;
}

// The options run from byte 20 to the header's end (what the capture cuts short is raw data). They
// are walked for the Info line with or without a tree, so their pieces of it do not depend on
// whether a tree is built.
void walk_options(const uint8_t *pd, int offset, int header_length, proto_node *subtree)
{
    int start = offset + TCP_HEADER_LENGTH;
    int length = header_length - TCP_HEADER_LENGTH;
    if (length <= 0)
        return;
    proto_node *item = proto_tree_add_text(subtree, start, length, "Options: (%d bytes)", length);
    proto_node *options_tree = proto_item_make_subtree(item, ett_tcp_options);
    ip_option_walk(pd, start, length, tcp_options, array_length(tcp_options), 0, options_tree);
}

}  // namespace

void tcp_dispatch_payload(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, uint32_t src_port,
                          uint32_t dst_port)
{
    transport_handoff_guard guard;
    if (guard.too_deep()) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    if (transport_try_first_takers("tcp", PORT_TCP, pd, offset, fd, tree, src_port, dst_port))
        return;
    if (transport_try_port(tcp_port_table, src_port, pd, offset, fd, tree) ||
        transport_try_port(tcp_port_table, dst_port, pd, offset, fd, tree))
        return;
    if (heuristic_list_try(tcp_heuristics, pd, offset, fd, tree))
        return;
    dissect_data(pd, offset, fd, tree);
}

namespace {

void dissect_tcp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, TCP_HEADER_LENGTH, fd, tree))
        return;
    // The lengths as the IP layer left them (the datagram's end, never the frame's padding), and the
    // segment's own addresses and ports for the follower: a payload decoder may change dstate's.
    int wire_end = dstate.wire_length;
    int captured_end = dstate.captured_length;
    net_address net_src = dstate.net_src;
    net_address net_dst = dstate.net_dst;

    // The fixed header was captured: its reads cannot fail.
    frame_reader r(pd, offset, TCP_HEADER_LENGTH);
    uint16_t src_port = *r.peek_be16(0);
    uint16_t dst_port = *r.peek_be16(2);
    uint32_t seq = *r.peek_be32(4);
    int header_length = (*r.peek_u8(12) >> 4) * 4;
    uint8_t flags = *r.peek_u8(13);
    tcp_urgent_pointer = *r.peek_be16(18);
    tcp_info_length = 0;
    // Used before anything else resolves a port: the texts of unresolved ports rotate.
    bool info_wanted = packet_column_wanted(fd, COLFMT_INFO);
    bool items = proto_tree_keeps_protocol(tree, proto_tcp);
    // The names and flags show only in the Info text and in labels.
    port_names names = {"", ""};
    char flags_text[32] = "";
    if (info_wanted || (items && proto_labels_wanted)) {
        names = {resolv_tcp_port_name(src_port), resolv_tcp_port_name(dst_port)};
        tcp_flags_text(flags, flags_text);
    }

    packet_column_set_text(fd, COLFMT_PROTOCOL, "TCP");
    if (info_wanted) {
        uint32_t ack = *r.peek_be32(8);
        uint16_t window = *r.peek_be16(14);
        int payload_length = wire_end - offset - header_length;
        if (flags & TH_URG)
            text_format(tcp_info_text,
                       sizeof tcp_info_text,
                       "%s > %s [%s] Seq=%u Ack=%u Win=%u Urg=%u Len=%d",
                       names.src,
                       names.dst,
                       flags_text,
                       seq,
                       ack,
                       window,
                       tcp_urgent_pointer,
                       payload_length);
        else
            text_format(tcp_info_text,
                       sizeof tcp_info_text,
                       "%s > %s [%s] Seq=%u Ack=%u Win=%u Len=%d",
                       names.src,
                       names.dst,
                       flags_text,
                       seq,
                       ack,
                       window,
                       payload_length);
        tcp_info_length = static_cast<int>(strlen(tcp_info_text));
    }

    proto_node *subtree = items ? add_header_items(tree, r, header_length, names, flags_text) : nullptr;
    // The options show only in the items and the Info line.
    if (subtree || tcp_info_length > 0)
        walk_options(pd, offset, header_length, subtree);
    if (tcp_info_length > 0)
        packet_column_set_text(fd, COLFMT_INFO, tcp_info_text);

    offset += header_length;
    dstate.port_kind = PORT_TCP;
    dstate.src_port = src_port;
    dstate.dst_port = dst_port;
    // What the follower gets counts from the payload's start, within the datagram: both lengths are
    // never negative, and the captured part is never more than the payload.
    int segment_length = wire_end > offset ? wire_end - offset : 0;
    int data_length = captured_end > offset ? captured_end - offset : 0;
    if (data_length > segment_length)
        data_length = segment_length;
    const uint8_t *data = data_length > 0 ? frame_reader(pd, offset, data_length).bytes(data_length) : nullptr;

    if (offset < wire_end)
        tcp_dispatch_payload(pd, offset, fd, tree, src_port, dst_port);

    if (tcp_follow_hook)
        tcp_follow_hook(seq,
                        static_cast<uint32_t>(segment_length),
                        data,
                        static_cast<uint32_t>(data_length),
                        (flags & TH_SYN) != 0,
                        &net_src,
                        &net_dst,
                        src_port,
                        dst_port);
}

}  // namespace

void register_tcp()
{
    static field_reg fields[] = {
        {&hf_tcp_srcport, {"Source Port", "tcp.srcport", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_tcp_dstport, {"Destination Port", "tcp.dstport", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_tcp_port, {"Source or Destination Port", "tcp.port", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_tcp_seq, {"Sequence number", "tcp.seq", FT_UINT32, DISPLAY_DECIMAL}},
        {&hf_tcp_ack, {"Acknowledgement number", "tcp.ack", FT_UINT32, DISPLAY_DECIMAL}},
        {&hf_tcp_hdr_len, {"Header Length", "tcp.hdr_len", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_tcp_flags, {"Flags", "tcp.flags", FT_UINT8, DISPLAY_HEX}},
        {&hf_tcp_flags_urg, {"Urgent", "tcp.flags.urg", FT_BOOLEAN, 8, &flag_set_texts, TH_URG}},
        {&hf_tcp_flags_ack, {"Acknowledgment", "tcp.flags.ack", FT_BOOLEAN, 8, &flag_set_texts, TH_ACK}},
        {&hf_tcp_flags_push, {"Push", "tcp.flags.push", FT_BOOLEAN, 8, &flag_set_texts, TH_PUSH}},
        {&hf_tcp_flags_reset, {"Reset", "tcp.flags.reset", FT_BOOLEAN, 8, &flag_set_texts, TH_RST}},
        {&hf_tcp_flags_syn, {"Syn", "tcp.flags.syn", FT_BOOLEAN, 8, &flag_set_texts, TH_SYN}},
        {&hf_tcp_flags_fin, {"Fin", "tcp.flags.fin", FT_BOOLEAN, 8, &flag_set_texts, TH_FIN}},
        {&hf_tcp_window_size, {"Window size", "tcp.window_size", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_tcp_checksum, {"Checksum", "tcp.checksum", FT_UINT16, DISPLAY_HEX}},
        {&hf_tcp_urgent_pointer, {"Urgent pointer", "tcp.urgent_pointer", FT_UINT16, DISPLAY_DECIMAL}},
    };
    static int *subtrees[] = {&ett_tcp, &ett_tcp_flags, &ett_tcp_options, &ett_tcp_option_sack};
    proto_tcp = proto_declare_protocol("Transmission Control Protocol", "tcp");
    proto_declare_fields(proto_tcp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
    tcp_port_table = dispatch_table_new("tcp.port");
    heuristic_list_new("tcp", &tcp_heuristics);
}

void handoff_tcp()
{
    dispatch_table_add("ip.proto", 6, dissect_tcp);
}
