// IEEE 802.5 Token Ring frames with their source-routing field and the Linux 2.0.x driver's
// faults worked around, and their capture counter.
#include <glib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "column.h"
#include "decoder-entries.h"
#include "frame-bytes.h"

int tr_skip_repeated_header(const uint8_t *pd);
void tr_add_rif_segments(int rif_length, const uint8_t *pd, int offset, proto_node *tree);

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

// An LLC header of SNAP or NetWare at offset.
bool llc_header_at(const uint8_t *pd, int offset)
{
    if (frame_has_bytes(offset, 3) && frame_be16(pd, offset) == 0xAAAA && frame_u8(pd, offset + 2) == 0x03)
        return true;
    return frame_has_bytes(offset, 2) && frame_be16(pd, offset) == 0xE0E0;
}

tr_layout find_layout(const uint8_t *pd, int offset)
{
    tr_layout l{};
    l.header = offset + tr_skip_repeated_header(pd);
    int t = l.header;
    l.frame_type = frame_u8(pd, t + 1) >> 6;
    l.routed = (frame_u8(pd, t + 8) & 0x80) != 0;
    int r = frame_u8(pd, t + 14) & 0x1F;
    // The Linux 2.0.x driver clears the route bit but leaves the route field in place.
    if (!l.routed && r > 0)
        l.routed = r == 2 || llc_header_at(pd, t + 14 + r);
    if (!l.routed)
        r = 0;
    l.rif_length = r;
    l.route_bytes = r;
    // It also leaves an empty 18-byte route field, sometimes with a fake LLC and SNAP header after it.
    if (l.frame_type == FRAME_LLC && (!l.routed || r == 2)) {
        if (llc_header_at(pd, t + 32)) {
            l.route_bytes = TR_LINUX_EMPTY_RIF;
        } else if (frame_has_bytes(t + 35, 5) && frame_be32(pd, t + 35) == 0 && frame_u8(pd, t + 39) == 0x11) {
            l.route_bytes = TR_LINUX_EMPTY_RIF;
            l.fake_llc = TR_LINUX_FAKE_LLC;
        }
    }
    l.payload = t + TR_HEADER_LENGTH + l.route_bytes + l.fake_llc;
    return l;
}

void add_header(proto_node *tree, const uint8_t *pd, const tr_layout &l, const uint8_t *src_cleared)
{
    int t = l.header;
    proto_node *item = proto_tree_add_item(tree, proto_tr, t, TR_HEADER_LENGTH + l.route_bytes);
    proto_node *tr_tree = proto_item_make_subtree(item, ett_token_ring);
    uint8_t ac = frame_u8(pd, t);
    proto_node *ac_item = proto_tree_add_item(tr_tree, hf_tr_ac, t, 1, ac);
    proto_node *ac_tree = proto_item_make_subtree(ac_item, ett_token_ring_ac);
    proto_tree_add_item(ac_tree, hf_tr_priority, t, 1, ac);
    proto_tree_add_item(ac_tree, hf_tr_frame, t, 1, ac);
    proto_tree_add_item(ac_tree, hf_tr_monitor_cnt, t, 1, ac);
    proto_tree_add_item(ac_tree, hf_tr_priority_reservation, t, 1, ac);
    uint8_t fc = frame_u8(pd, t + 1);
    proto_node *fc_item = proto_tree_add_item(tr_tree, hf_tr_fc, t + 1, 1, fc);
    proto_node *fc_tree = proto_item_make_subtree(fc_item, ett_token_ring_fc);
    proto_tree_add_item(fc_tree, hf_tr_frame_type, t + 1, 1, fc);
    proto_tree_add_item(fc_tree, hf_tr_frame_pcf, t + 1, 1, fc);
    const uint8_t *dst = frame_ptr(pd, t + 2, 6);
    const uint8_t *src = frame_ptr(pd, t + 8, 6);
    proto_tree_add_item(tr_tree, hf_tr_dst, t + 2, 6, dst);
    proto_tree_add_item(tr_tree, hf_tr_src, t + 8, 6, src);
    proto_tree_add_hidden_item(tr_tree, hf_tr_addr, t + 2, 6, dst);
    proto_tree_add_hidden_item(tr_tree, hf_tr_addr, t + 8, 6, src);
    proto_tree_add_item(tr_tree, hf_tr_sr, t + 8, 1, static_cast<uint32_t>(l.routed));
    proto_tree_add_hidden_item(tr_tree, hf_tr_src, t + 8, 6, src_cleared);
    int r = l.rif_length;
    if (l.routed) {
        uint8_t control1 = frame_u8(pd, t + 14);
        uint8_t control2 = frame_u8(pd, t + 15);
        proto_tree_add_item(tr_tree, hf_tr_rif_bytes, t + 14, 1, r);
        proto_tree_add_item(tr_tree, hf_tr_broadcast, t + 14, 1, control1 & 0xE0);
        proto_tree_add_item(tr_tree, hf_tr_max_frame_size, t + 15, 1, (control2 & 0x70) >> 4);
        proto_tree_add_item(tr_tree, hf_tr_direction, t + 15, 1, control2 & 0x80);
        if (r > 2 && frame_has_bytes(t, r + TR_HEADER_LENGTH))
            tr_add_rif_segments(r, pd, t, tr_tree);
    }
    if (l.route_bytes > r)
        proto_tree_add_text(tr_tree,
                            t + TR_HEADER_LENGTH + r,
                            l.route_bytes - r,
                            "Empty RIF from Linux 2.0.x driver. The sniffing NIC is also running a protocol stack.");
    if (l.fake_llc)
        proto_tree_add_text(tr_tree, t + 32, TR_LINUX_FAKE_LLC, "Linux 2.0.x fake LLC and SNAP header");
}

}  // namespace

int tr_skip_repeated_header(const uint8_t *pd)
{
    for (int n = 1; n <= TR_MAX_REPEAT; n++) {
        const uint8_t *block = frame_ptr(pd, 0, 2 * n);
        if (block && std::memcmp(block, block + n, static_cast<size_t>(n)) == 0)
            return n;
    }
    return 0;
}

void tr_add_rif_segments(int rif_length, const uint8_t *pd, int offset, proto_node *tree)
{
    int extra = rif_length - TR_MAX_RIF;
    int segment_bytes = std::min(rif_length, TR_MAX_RIF) - 2;
    int first = offset + 16;
    std::string text;
    if (segment_bytes >= 2) {
        // A lone first ring still names the route; every further descriptor adds a bridge and a ring.
        char ring[8];
        g_snprintf(ring, sizeof ring, "%03X", frame_be16(pd, first) >> 4);
        text = ring;
        proto_tree_add_hidden_item(tree, hf_tr_rif_ring, first, 2, frame_be16(pd, first) >> 4);
    }
    for (int j = 1; j + 3 <= segment_bytes; j += 2) {
        int bridge = frame_u8(pd, first + j) & 0x0F;
        int ring = frame_be16(pd, first + j + 1) >> 4;
        char pair[16];
        g_snprintf(pair, sizeof pair, "-%01X-%03X", bridge, ring);
        text += pair;
        proto_tree_add_hidden_item(tree, hf_tr_rif_ring, first + j + 1, 2, ring);
        proto_tree_add_hidden_item(tree, hf_tr_rif_bridge, first + j, 1, bridge);
    }
    proto_tree_add_item(tree, hf_tr_rif, first, segment_bytes, text.c_str());
    if (extra > 0)
        proto_tree_add_text(tree, offset + 44, extra, "Extra RIF bytes beyond spec: %d", extra);
}

void register_tr()
{
    static field_reg fields[] = {
        {&hf_tr_ac, {"Access Control", "tr.ac", FT_UINT8, DISPLAY_HEX, nullptr, 0, ""}},
        {&hf_tr_priority, {"Priority", "tr.priority", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0xE0, ""}},
        {&hf_tr_frame, {"Frame", "tr.frame", FT_BOOLEAN, 8, &frame_texts, 0x10, ""}},
        {&hf_tr_monitor_cnt, {"Monitor Count", "tr.monitor_cnt", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0x08, ""}},
        {&hf_tr_priority_reservation,
         {"Priority Reservation", "tr.priority_reservation", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0x07, ""}},
        {&hf_tr_fc, {"Frame Control", "tr.fc", FT_UINT8, DISPLAY_HEX, nullptr, 0, ""}},
        {&hf_tr_frame_type, {"Frame Type", "tr.frame_type", FT_UINT8, DISPLAY_DECIMAL, tr_frame_type_names, 0xC0, ""}},
        {&hf_tr_frame_pcf, {"Frame PCF", "tr.frame_pcf", FT_UINT8, DISPLAY_DECIMAL, pcf_names, 0x0F, ""}},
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
         {"Maximum Frame Size", "tr.max_frame_size", FT_UINT8, DISPLAY_DECIMAL, max_frame_size_names, 0, ""}},
        {&hf_tr_direction,
         {"Direction", "tr.direction", FT_UINT8, DISPLAY_DECIMAL, direction_names, 0, "Direction of RIF"}},
        {&hf_tr_rif,
         {"Ring-Bridge Pairs", "tr.rif", FT_STRING, DISPLAY_NONE, nullptr, 0, "String representing Ring-Bridge Pairs"}},
        {&hf_tr_rif_ring, {"RIF Ring", "tr.rif.ring", FT_UINT16, DISPLAY_HEX, nullptr, 0, ""}},
        {&hf_tr_rif_bridge, {"RIF Bridge", "tr.rif.bridge", FT_UINT8, DISPLAY_HEX, nullptr, 0, ""}},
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
    tr_layout l = find_layout(pd, offset);
    // A repeated block must leave a whole header after it.
    if (!frame_has_bytes(offset, TR_HEADER_LENGTH) || !frame_has_bytes(l.header, TR_HEADER_LENGTH)) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    int t = l.header;
    frame_copy(pd, t + 8, 6, src_cleared);
    src_cleared[0] &= 0x7F;
    const uint8_t *dst = frame_ptr(pd, t + 2, 6);
    net_address_set(&dstate.dl_src, ADDR_ETHER, 6, src_cleared);
    net_address_set(&dstate.src, ADDR_ETHER, 6, src_cleared);
    net_address_set(&dstate.dl_dst, ADDR_ETHER, 6, dst);
    net_address_set(&dstate.dst, ADDR_ETHER, 6, dst);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "TR");
    packet_column_set_format(fd, COLFMT_INFO, "Token-Ring %s", frame_type_texts[l.frame_type]);
    if (tree)
        add_header(tree, pd, l, src_cleared);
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
    if (!frame_has_bytes(offset, TR_HEADER_LENGTH)) {
        tally->other++;
        return;
    }
    tr_layout l = find_layout(pd, offset);
    if (l.frame_type == FRAME_LLC)
        llc_count_packet(pd, l.payload, tally);
    else
        tally->other++;
}
