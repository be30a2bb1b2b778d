// TCP: the header with its flags and options, the segment's Info line, the hand-off of the payload
// and the feed of the stream follower.
#include "decoder-entries.h"

#include <cstdio>
#include <cstring>

#include "attributes.h"
#include "column.h"
#include "dispatch.h"
#include "frame-bytes.h"
#include "proto.h"
#include "resolv.h"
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

constexpr int fixed_header_length = 20;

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
    int length = g_snprintf(piece, sizeof piece, " %s=%u", name, value);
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

// ---- Option handlers: offset is the option's type byte, length counts the type and length bytes ----

void tcp_option_mss(const ip_option_row *row, const uint8_t *pd, int offset, int, proto_node *tree)
{
    uint16_t mss = frame_be16(pd, offset + 2);
    proto_tree_add_text(tree, offset, 4, "%s: %u byte%s", row->name, mss, plural(mss));
    tcp_info_append("MSS", mss);
}

void tcp_option_window_scale(const ip_option_row *row, const uint8_t *pd, int offset, int, proto_node *tree)
{
    uint8_t shift = frame_u8(pd, offset + 2);
    proto_tree_add_text(tree, offset, 3, "%s: %u byte%s", row->name, shift, plural(shift));
    tcp_info_append("WS", shift);
}

void tcp_option_sack(const ip_option_row *row, const uint8_t *pd, int offset, int length, proto_node *tree)
{
    proto_node *item = proto_tree_add_text(tree, offset, length, "%s:", row->name);
    proto_node *subtree = nullptr;
    int p = offset + 2;
    int end = offset + length;
    while (p < end) {
        if (!subtree)
            subtree = proto_item_make_subtree(item, *row->subtree);
        if (end - p < 4) {
            proto_tree_add_text(subtree, p, end - p, "(suboption would go past end of option)");
            return;
        }
        uint32_t left = frame_be32(pd, p);
        if (end - p < 8) {
            proto_tree_add_text(subtree, p, end - p - 4, "(suboption would go past end of option)");
            return;
        }
        uint32_t right = frame_be32(pd, p + 4);
        proto_tree_add_text(subtree, p, 8, "left edge = %u, right edge = %u", left, right);
        tcp_info_append("SLE", left);
        tcp_info_append("SRE", right);
        p += 8;
    }
}

void tcp_option_echo(const ip_option_row *row, const uint8_t *pd, int offset, int, proto_node *tree)
{
    uint32_t value = frame_be32(pd, offset + 2);
    proto_tree_add_text(tree, offset, 6, "%s: %u", row->name, value);
    tcp_info_append("ECHO", value);
}

void tcp_option_timestamp(const ip_option_row *row, const uint8_t *pd, int offset, int, proto_node *tree)
{
    uint32_t tsval = frame_be32(pd, offset + 2);
    uint32_t tsecr = frame_be32(pd, offset + 6);
    proto_tree_add_text(tree, offset, 10, "%s: tsval %u, tsecr %u", row->name, tsval, tsecr);
    tcp_info_append("TSV", tsval);
    tcp_info_append("TSER", tsecr);
}

void tcp_option_cc(const ip_option_row *row, const uint8_t *pd, int offset, int, proto_node *tree)
{
    uint32_t value = frame_be32(pd, offset + 2);
    proto_tree_add_text(tree, offset, 6, "%s: %u", row->name, value);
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

// The header's items; the options come after them, with or without a tree.
proto_node *add_header_items(const uint8_t *pd, int offset, int header_length, uint8_t flags, const char *flags_text,
                             proto_node *tree)
{
    uint16_t src_port = frame_be16(pd, offset);
    uint16_t dst_port = frame_be16(pd, offset + 2);
    uint32_t seq = frame_be32(pd, offset + 4);
    uint32_t ack = frame_be32(pd, offset + 8);
    proto_node *item = proto_tree_add_protocol_labelled(
        tree,
        proto_tcp,
        offset,
        header_length,
        "Transmission Control Protocol, Src Port: %s (%u), Dst Port: %s (%u), Seq: %u, Ack: %u",
        resolv_tcp_port_name(src_port),
        src_port,
        resolv_tcp_port_name(dst_port),
        dst_port,
        seq,
        ack);
    proto_node *subtree = proto_item_make_subtree(item, ett_tcp);
    proto_tree_add_uint_labelled(
        subtree, hf_tcp_srcport, offset, 2, src_port, "Source port: %s (%u)", resolv_tcp_port_name(src_port), src_port);
    proto_tree_add_uint_labelled(subtree,
                                 hf_tcp_dstport,
                                 offset + 2,
                                 2,
                                 dst_port,
                                 "Destination port: %s (%u)",
                                 resolv_tcp_port_name(dst_port),
                                 dst_port);
    proto_tree_add_hidden_item(subtree, hf_tcp_port, offset, 2, src_port);
    proto_tree_add_hidden_item(subtree, hf_tcp_port, offset + 2, 2, dst_port);
    proto_tree_add_item(subtree, hf_tcp_seq, offset + 4, 4, seq);
    if (flags & TH_ACK)
        proto_tree_add_item(subtree, hf_tcp_ack, offset + 8, 4, ack);
    proto_tree_add_uint_labelled(
        subtree, hf_tcp_hdr_len, offset + 12, 1, header_length, "Header length: %u bytes", header_length);
    proto_node *flags_item = proto_tree_add_uint_labelled(
        subtree, hf_tcp_flags, offset + 13, 1, flags, "Flags: 0x%04x (%s)", flags, flags_text);
    proto_node *flags_tree = proto_item_make_subtree(flags_item, ett_tcp_flags);
    for (int id : {hf_tcp_flags_urg,
                   hf_tcp_flags_ack,
                   hf_tcp_flags_push,
                   hf_tcp_flags_reset,
                   hf_tcp_flags_syn,
                   hf_tcp_flags_fin})
        proto_tree_add_item(flags_tree, id, offset + 13, 1, flags);
    proto_tree_add_item(subtree, hf_tcp_window_size, offset + 14, 2, frame_be16(pd, offset + 14));
    proto_tree_add_item(subtree, hf_tcp_checksum, offset + 16, 2, frame_be16(pd, offset + 16));
    if (flags & TH_URG)
        proto_tree_add_item(subtree, hf_tcp_urgent_pointer, offset + 18, 2, frame_be16(pd, offset + 18));
    return subtree;
}

// The options run from byte 20 to the header's end (the walker stops at the captured bytes). They are
// walked with or without a tree, so their pieces of the Info line do not depend on whether a tree is built.
void walk_options(const uint8_t *pd, int offset, int header_length, proto_node *subtree)
{
    int start = offset + fixed_header_length;
    int length = header_length - fixed_header_length;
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
    transport_handoff_scope scope;
    if (transport_too_deep()) {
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
    if (!frame_has_bytes(offset, fixed_header_length)) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    // The lengths as the IP layer left them (the datagram's end, never the frame's padding), and the
    // segment's own addresses and ports for the follower: a payload decoder may change dstate's.
    int wire_end = dstate.wire_length;
    int captured_end = dstate.captured_length;
    net_address net_src = dstate.net_src;
    net_address net_dst = dstate.net_dst;

    uint16_t src_port = frame_be16(pd, offset);
    uint16_t dst_port = frame_be16(pd, offset + 2);
    uint32_t seq = frame_be32(pd, offset + 4);
    uint32_t ack = frame_be32(pd, offset + 8);
    int header_length = (frame_u8(pd, offset + 12) >> 4) * 4;
    uint8_t flags = frame_u8(pd, offset + 13);
    uint16_t window = frame_be16(pd, offset + 14);
    tcp_urgent_pointer = frame_be16(pd, offset + 18);
    tcp_info_length = 0;
    char flags_text[32];
    tcp_flags_text(flags, flags_text);

    packet_column_set_text(fd, COLFMT_PROTOCOL, "TCP");
    if (packet_column_wanted(fd, COLFMT_INFO)) {
        int payload_length = wire_end - offset - header_length;
        if (flags & TH_URG)
            g_snprintf(tcp_info_text,
                       sizeof tcp_info_text,
                       "%s > %s [%s] Seq=%u Ack=%u Win=%u Urg=%u Len=%d",
                       resolv_tcp_port_name(src_port),
                       resolv_tcp_port_name(dst_port),
                       flags_text,
                       seq,
                       ack,
                       window,
                       tcp_urgent_pointer,
                       payload_length);
        else
            g_snprintf(tcp_info_text,
                       sizeof tcp_info_text,
                       "%s > %s [%s] Seq=%u Ack=%u Win=%u Len=%d",
                       resolv_tcp_port_name(src_port),
                       resolv_tcp_port_name(dst_port),
                       flags_text,
                       seq,
                       ack,
                       window,
                       payload_length);
        tcp_info_length = static_cast<int>(strlen(tcp_info_text));
    }

    proto_node *subtree = tree ? add_header_items(pd, offset, header_length, flags, flags_text, tree) : nullptr;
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
    const uint8_t *data = frame_ptr(pd, offset < captured_end ? offset : captured_end, data_length);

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
        {&hf_tcp_srcport, {"Source Port", "tcp.srcport", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_tcp_dstport, {"Destination Port", "tcp.dstport", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_tcp_port, {"Source or Destination Port", "tcp.port", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_tcp_seq, {"Sequence number", "tcp.seq", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_tcp_ack, {"Acknowledgement number", "tcp.ack", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_tcp_hdr_len, {"Header Length", "tcp.hdr_len", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_tcp_flags, {"Flags", "tcp.flags", FT_UINT8, DISPLAY_HEX, nullptr, 0, ""}},
        {&hf_tcp_flags_urg, {"Urgent", "tcp.flags.urg", FT_BOOLEAN, 8, &flag_set_texts, TH_URG, ""}},
        {&hf_tcp_flags_ack, {"Acknowledgment", "tcp.flags.ack", FT_BOOLEAN, 8, &flag_set_texts, TH_ACK, ""}},
        {&hf_tcp_flags_push, {"Push", "tcp.flags.push", FT_BOOLEAN, 8, &flag_set_texts, TH_PUSH, ""}},
        {&hf_tcp_flags_reset, {"Reset", "tcp.flags.reset", FT_BOOLEAN, 8, &flag_set_texts, TH_RST, ""}},
        {&hf_tcp_flags_syn, {"Syn", "tcp.flags.syn", FT_BOOLEAN, 8, &flag_set_texts, TH_SYN, ""}},
        {&hf_tcp_flags_fin, {"Fin", "tcp.flags.fin", FT_BOOLEAN, 8, &flag_set_texts, TH_FIN, ""}},
        {&hf_tcp_window_size, {"Window size", "tcp.window_size", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_tcp_checksum, {"Checksum", "tcp.checksum", FT_UINT16, DISPLAY_HEX, nullptr, 0, ""}},
        {&hf_tcp_urgent_pointer, {"Urgent pointer", "tcp.urgent_pointer", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, ""}},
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
