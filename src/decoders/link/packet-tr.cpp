// IEEE 802.5 Token Ring frames with their source-routing field and the Linux 2.0.x driver's
// faults worked around, and their capture counter.
#include <glib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "field-add.h"
#include "text-format.h"

namespace {

constexpr int TR_HEADER_LENGTH = 14;
constexpr int TR_MAX_REPEAT = 18;
constexpr int TR_LINUX_EMPTY_RIF = 18;
constexpr int TR_LINUX_FAKE_LLC = 8;
constexpr int TR_MAX_RIF = 30;

enum tr_frame_type {
    FRAME_MAC = 0,
    FRAME_LLC = 1
};

const value_name tr_frame_type_names[] = {
    {0, "MAC"},
    {1, "LLC"},
    {2, "Reserved"},
    {0, nullptr},
};

const value_name pcf_names[] = {
    {0, "Normal buffer"},
    {1, "Express buffer"},
    {2, "Purge"},
    {3, "Claim Token"},
    {4, "Beacon"},
    {5, "Active Monitor Present"},
    {6, "Standby Monitor Present"},
    {0, nullptr},
};

const value_name broadcast_names[] = {
    {0x00, "Non-broadcast"},
    {0x20, "Non-broadcast"},
    {0x40, "Non-broadcast"},
    {0x60, "Non-broadcast"},
    {0x80, "All-routes broadcast"},
    {0xA0, "All-routes broadcast"},
    {0xC0, "Single-route broadcast"},
    {0xE0, "Single-route broadcast"},
    {0, nullptr},
};

const value_name max_frame_size_names[] = {
    {0, "516"},
    {1, "1500"},
    {2, "2052"},
    {3, "4472"},
    {4, "8144"},
    {5, "11407"},
    {6, "17800"},
    {0, nullptr},
};

const value_name direction_names[] = {
    {0x00, "From originating station (-->)"},
    {0x80, "To originating station (<--)"},
    {0, nullptr},
};

const char *const frame_type_texts[4] = {"MAC", "LLC", "Reserved", "Unknown"};

const bool_text_pair frame_texts = {"Frame", "Token"};

int proto_tr = -1;
int hf_tr_ac = -1;
int hf_tr_priority = -1;
int hf_tr_frame = -1;
int hf_tr_monitor_cnt = -1;
int hf_tr_priority_reservation = -1;
int hf_tr_fc = -1;
int hf_tr_frame_type = -1;
int hf_tr_frame_pcf = -1;
int hf_tr_dst = -1;
int hf_tr_src = -1;
int hf_tr_addr = -1;
int hf_tr_sr = -1;
int hf_tr_rif_bytes = -1;
int hf_tr_broadcast = -1;
int hf_tr_max_frame_size = -1;
int hf_tr_direction = -1;
int hf_tr_rif = -1;
int hf_tr_rif_ring = -1;
int hf_tr_rif_bridge = -1;
int ett_token_ring = 0;
int ett_token_ring_ac = 0;
int ett_token_ring_fc = 0;

// Where the parts of one frame lie, the driver's faults allowed for.
struct tr_layout {
    int header;       // T: the header's first byte
    int frame_type;   // FC bits 6-7
    bool routed;      // source routed, as found or as the driver's cleared route bit implies
    int rif_length;   // R: the route field as read, 0 when not routed
    int route_bytes;  // A: what the header covers after its 14 bytes
    int fake_llc;     // the driver's fake LLC and SNAP header after an empty route field
    int payload;      // P
};

// The length n of a block repeated at the frame's start (the first n bytes equal the next n), or 0.
int tr_skip_repeated_header(const uint8_t *pd)
{
    for (int n = 1; n <= TR_MAX_REPEAT; n++) {
        const uint8_t *block = frame_reader(pd, 0, 2 * n).bytes(2 * n);
        if (block && std::memcmp(block, block + n, static_cast<size_t>(n)) == 0)
            return n;
    }
    return 0;
}

// An LLC header of SNAP or NetWare at offset; bytes not captured do not match.
bool llc_header_at(const uint8_t *pd, int offset)
{
    frame_reader r(pd, offset);
    return (r.peek_be16() == 0xAAAA && r.peek_u8(2) == 0x03) || r.peek_be16() == 0xE0E0;
}

// The Linux 2.0.x driver's fake LLC and SNAP header: four zero bytes and 0x11 at T+35.
bool fake_llc_at(const uint8_t *pd, int offset)
{
    frame_reader r(pd, offset);
    return r.peek_be32() == 0u && r.peek_u8(4) == 0x11;
}

// The layout of a frame whose 14 header bytes from T were captured.
tr_layout find_layout(const uint8_t *pd, int t)
{
    tr_layout l{};
    l.header = t;
    frame_reader h(pd, t, TR_HEADER_LENGTH);
    l.frame_type = *h.peek_u8(1) >> 6;
    l.routed = (*h.peek_u8(8) & 0x80) != 0;
    // The route field's length byte of a bare 14-byte header counts as 0.
    int r = frame_reader(pd, t + TR_HEADER_LENGTH).peek_u8().value_or(0) & 0x1F;
    // The Linux 2.0.x driver clears the route bit but leaves the route field in place.
    if (!l.routed && r > 0)
        l.routed = r == 2 || llc_header_at(pd, t + TR_HEADER_LENGTH + r);
    if (!l.routed)
        r = 0;
    l.rif_length = r;
    l.route_bytes = r;
    // It also leaves an empty 18-byte route field, sometimes with a fake LLC and SNAP header after it.
    if (l.frame_type == FRAME_LLC && (!l.routed || r == 2)) {
        if (llc_header_at(pd, t + 32)) {
            l.route_bytes = TR_LINUX_EMPTY_RIF;
        } else if (fake_llc_at(pd, t + 35)) {
            l.route_bytes = TR_LINUX_EMPTY_RIF;
            l.fake_llc = TR_LINUX_FAKE_LLC;
        }
    }
    l.payload = t + TR_HEADER_LENGTH + l.route_bytes + l.fake_llc;
    return l;
}

// Where the header starts after the driver's repeated block, or -1 when no whole header is left
// there.
int header_start(const uint8_t *pd, int offset)
{
    int t = offset + tr_skip_repeated_header(pd);
    return frame_has_bytes(t, TR_HEADER_LENGTH) ? t : -1;
}

// The ring-bridge path of a route field of rif_length bytes at offset + 14, all of them captured:
// the first ring, then a bridge and a ring for every further descriptor.
void tr_add_rif_segments(int rif_length, const uint8_t *pd, int offset, proto_node *tree)
{
    int extra = rif_length - TR_MAX_RIF;
    int segment_bytes = std::max(std::min(rif_length, TR_MAX_RIF) - 2, 0);
    frame_reader segments(pd, offset + 16, segment_bytes);
    std::string text;
    // A lone first ring still names the route; fewer than two bytes hold no ring at all.
    if (std::optional<uint16_t> first = segments.be16()) {
        char ring[8];
        text_format(ring, sizeof ring, "%03X", *first >> 4);
        text = ring;
        proto_tree_add_hidden_item(tree, hf_tr_rif_ring, segments.last(), 2, *first >> 4);
    }
    // Each pair: the bridge in the low nibble of one descriptor's second byte, then the next
    // descriptor's ring; the pairs overlap by that byte.
    for (frame_reader pairs(pd, offset + 17, std::max(segment_bytes - 1, 0)); pairs.has(3); pairs.skip(2)) {
        int bridge = *pairs.peek_u8() & 0x0F;
        int ring = *pairs.peek_be16(1) >> 4;
        char pair[16];
        text_format(pair, sizeof pair, "-%01X-%03X", bridge, ring);
        text += pair;
        proto_tree_add_hidden_item(tree, hf_tr_rif_ring, pairs.offset() + 1, 2, ring);
        proto_tree_add_hidden_item(tree, hf_tr_rif_bridge, pairs.offset(), 1, bridge);
    }
    proto_tree_add_item(tree, hf_tr_rif, offset + 16, segment_bytes, text.c_str());
    if (extra > 0)
        proto_tree_add_text(tree, offset + 44, extra, "Extra RIF bytes beyond spec: %d", extra);
}

// The route control bytes, each item only where its byte lies inside the route field, and the
// ring-bridge path once the whole field was captured; descriptors cut short are raw data.
void add_route_field(proto_node *tr_tree, const uint8_t *pd, const tr_layout &l)
{
    int rif = l.rif_length;
    frame_reader route(pd, l.header + TR_HEADER_LENGTH, rif);
    if (std::optional<uint8_t> control1 = route.u8()) {
        proto_tree_add_item(tr_tree, hf_tr_rif_bytes, route.last(), 1, rif);
        proto_tree_add_item(tr_tree, hf_tr_broadcast, route.last(), 1, *control1 & 0xE0);
    }
    if (std::optional<uint8_t> control2 = route.u8()) {
        proto_tree_add_item(tr_tree, hf_tr_max_frame_size, route.last(), 1, (*control2 & 0x70) >> 4);
        proto_tree_add_item(tr_tree, hf_tr_direction, route.last(), 1, *control2 & 0x80);
    }
    if (rif <= 2)
        return;
    if (route.cut_by_capture())
        packet_rest_as_data(route, tr_tree);
    else
        tr_add_rif_segments(rif, pd, l.header, tr_tree);
}

// The header items; the 14 bytes at T were captured.
void add_header(proto_node *tree, const uint8_t *pd, const tr_layout &l, const uint8_t *src_cleared)
{
    int t = l.header;
    proto_node *item = proto_tree_add_item(tree, proto_tr, t, TR_HEADER_LENGTH + l.route_bytes);
    proto_node *tr_tree = proto_item_make_subtree(item, ett_token_ring);
    frame_reader r(pd, t, TR_HEADER_LENGTH);
    frame_reader ac_bits = r;
    proto_node *ac_tree = proto_item_make_subtree(field_add(tr_tree, hf_tr_ac, r).item, ett_token_ring_ac);
    field_add_bits(ac_tree, ac_bits, {hf_tr_priority, hf_tr_frame, hf_tr_monitor_cnt, hf_tr_priority_reservation});
    frame_reader fc_bits = r;
    proto_node *fc_tree = proto_item_make_subtree(field_add(tr_tree, hf_tr_fc, r).item, ett_token_ring_fc);
    field_add_bits(fc_tree, fc_bits, {hf_tr_frame_type, hf_tr_frame_pcf});
    frame_reader addresses = r;
    field_add(tr_tree, hf_tr_dst, r);
    field_add(tr_tree, hf_tr_src, r);
    field_add_hidden(tr_tree, hf_tr_addr, addresses);
    field_add_hidden(tr_tree, hf_tr_addr, addresses);
    // The route bit as the driver work-arounds decided it, and the source without it.
    proto_tree_add_item(tr_tree, hf_tr_sr, t + 8, 1, static_cast<uint32_t>(l.routed));
    proto_tree_add_hidden_item(tr_tree, hf_tr_src, t + 8, 6, src_cleared);
    if (l.routed)
        add_route_field(tr_tree, pd, l);
    if (l.route_bytes > l.rif_length)
        proto_tree_add_text(tr_tree,
                            t + TR_HEADER_LENGTH + l.rif_length,
                            l.route_bytes - l.rif_length,
                            "Empty RIF from Linux 2.0.x driver. The sniffing NIC is also running a protocol stack.");
    if (l.fake_llc)
        proto_tree_add_text(tr_tree, t + 32, TR_LINUX_FAKE_LLC, "Linux 2.0.x fake LLC and SNAP header");
}

}  // namespace

void register_tr()
{
    static field_reg fields[] = {
        {&hf_tr_ac, {"Access Control", "tr.ac", FT_UINT8, DISPLAY_HEX}},
        {&hf_tr_priority, {"Priority", "tr.priority", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0xE0}},
        {&hf_tr_frame, {"Frame", "tr.frame", FT_BOOLEAN, 8, &frame_texts, 0x10}},
        {&hf_tr_monitor_cnt, {"Monitor Count", "tr.monitor_cnt", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0x08}},
        {&hf_tr_priority_reservation,
         {"Priority Reservation", "tr.priority_reservation", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0x07}},
        {&hf_tr_fc, {"Frame Control", "tr.fc", FT_UINT8, DISPLAY_HEX}},
        {&hf_tr_frame_type, {"Frame Type", "tr.frame_type", FT_UINT8, DISPLAY_DECIMAL, tr_frame_type_names, 0xC0}},
        {&hf_tr_frame_pcf, {"Frame PCF", "tr.frame_pcf", FT_UINT8, DISPLAY_DECIMAL, pcf_names, 0x0F}},
        {&hf_tr_dst, {"Destination", "tr.dst", FT_ETHER, DISPLAY_NONE, nullptr, 0, "Destination Hardware Address"}},
        {&hf_tr_src, {"Source", "tr.src", FT_ETHER, DISPLAY_NONE, nullptr, 0, "Source Hardware Address"}},
        {&hf_tr_addr,
         {"Source or Destination Address",
          "tr.addr",
          FT_ETHER,
          DISPLAY_NONE,
          nullptr,
          0,
          "Source or Destination Hardware Address"}},
        {&hf_tr_sr, {"Source Routed", "tr.sr", FT_BOOLEAN, 0, nullptr, 0, "Source Routed"}},
        {&hf_tr_rif_bytes,
         {"RIF Bytes",
          "tr.rif_bytes",
          FT_UINT8,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "Number of bytes in Routing Information Fields, including the two bytes of Routing Control Field"}},
        {&hf_tr_broadcast,
         {"Broadcast Type",
          "tr.broadcast",
          FT_UINT8,
          DISPLAY_DECIMAL,
          broadcast_names,
          0,
          "Type of Token-Ring Broadcast"}},
        {&hf_tr_max_frame_size,
         {"Maximum Frame Size", "tr.max_frame_size", FT_UINT8, DISPLAY_DECIMAL, max_frame_size_names}},
        {&hf_tr_direction,
         {"Direction", "tr.direction", FT_UINT8, DISPLAY_DECIMAL, direction_names, 0, "Direction of RIF"}},
        {&hf_tr_rif,
         {"Ring-Bridge Pairs", "tr.rif", FT_STRING, DISPLAY_NONE, nullptr, 0, "String representing Ring-Bridge Pairs"}},
        {&hf_tr_rif_ring, {"RIF Ring", "tr.rif.ring", FT_UINT16, DISPLAY_HEX}},
        {&hf_tr_rif_bridge, {"RIF Bridge", "tr.rif.bridge", FT_UINT8, DISPLAY_HEX}},
    };
    static int *subtrees[] = {&ett_token_ring, &ett_token_ring_ac, &ett_token_ring_fc};
    proto_tr = proto_declare_protocol("Token-Ring", "tr");
    proto_declare_fields(proto_tr, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void dissect_tr(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    // dstate points here while the frame is decoded and its columns filled.
    static uint8_t src_cleared[6];
    if (!packet_need_bytes(pd, offset, TR_HEADER_LENGTH, fd, tree))
        return;
    int t = header_start(pd, offset);
    if (t < 0) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    tr_layout l = find_layout(pd, t);
    frame_reader addresses(pd, t + 2, 12);
    const uint8_t *dst = addresses.bytes(6);
    std::memcpy(src_cleared, addresses.bytes(6), sizeof src_cleared);
    src_cleared[0] &= 0x7F;
    net_address_set(&dstate.dl_src, ADDR_ETHER, 6, src_cleared);
    net_address_set(&dstate.src, ADDR_ETHER, 6, src_cleared);
    net_address_set(&dstate.dl_dst, ADDR_ETHER, 6, dst);
    net_address_set(&dstate.dst, ADDR_ETHER, 6, dst);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "TR");
    packet_column_set_format(fd, COLFMT_INFO, "Token-Ring %s", frame_type_texts[l.frame_type]);
    if (tree)
        add_header(tree, pd, l, src_cleared);
    // A header with nothing after it shows no payload at all.
    if (!frame_has_bytes(l.payload, 1))
        return;
    switch (l.frame_type) {
    case FRAME_MAC:
        dissect_trmac(pd, l.payload, fd, tree);
        break;
    case FRAME_LLC:
        dissect_llc(pd, l.payload, fd, tree);
        break;
    default:
        dissect_data(pd, l.payload, fd, tree);
        break;
    }
}

void tr_count_packet(const uint8_t *pd, int offset, capture_tally *tally)
{
    int t = frame_has_bytes(offset, TR_HEADER_LENGTH) ? header_start(pd, offset) : -1;
    if (t < 0) {
        tally->other++;
        return;
    }
    tr_layout l = find_layout(pd, t);
    if (l.frame_type == FRAME_LLC)
        llc_count_packet(pd, l.payload, tally);
    else
        tally->other++;
}
