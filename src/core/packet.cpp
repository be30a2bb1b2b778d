// The frame decoder: the frame item, dstate, the link layer by encapsulation; per-frame data,
// init routines, start-up and shut-down.
#include "packet.h"

#include <climits>
#include <deque>
#include <vector>

#include "decoder-entries.h"
#include "frame-bytes.h"
#include "orv-assert.h"

// Provided by the display filters and the plug-in loader.
void dfilter_setup();
void dfilter_teardown();
void plugins_init();

decode_state dstate;
int proto_frame = -1;

namespace {

int hf_frame_arrival_time = -1;
int hf_frame_time_delta = -1;
int hf_frame_number = -1;
int hf_frame_packet_len = -1;
int hf_frame_capture_len = -1;
int frame_subtree_id = 0;

std::vector<init_routine> init_routines;

// Per-frame records live until the next reset; a frame's list from before it counts as empty.
std::deque<frame_proto_data> frame_proto_data_area;
uint32_t proto_data_generation = 1;

int clamp_length(uint32_t length)
{
    return length > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(length);
}

const char *plurality(uint32_t n)
{
    return n == 1 ? "" : "s";
}

void add_frame_item(frame_data *fd, proto_node *tree)
{
    proto_node *item = proto_tree_add_protocol_labelled(tree,
                                                        proto_frame,
                                                        0,
                                                        clamp_length(fd->captured_length),
                                                        "Frame %u (%u on wire, %u captured)",
                                                        fd->number,
                                                        fd->wire_length,
                                                        fd->captured_length);
    proto_node *frame_tree = proto_item_make_subtree(item, frame_subtree_id);
    time_pair abs_time = {static_cast<int32_t>(fd->abs_secs), static_cast<int32_t>(fd->abs_usecs)};
    time_pair delta_time = {static_cast<int32_t>(fd->delta_secs), static_cast<int32_t>(fd->delta_usecs)};
    proto_tree_add_item(frame_tree, hf_frame_arrival_time, 0, 0, &abs_time);
    proto_tree_add_item(frame_tree, hf_frame_time_delta, 0, 0, &delta_time);
    proto_tree_add_item(frame_tree, hf_frame_number, 0, 0, fd->number);
    proto_tree_add_uint_labelled(frame_tree,
                                 hf_frame_packet_len,
                                 0,
                                 0,
                                 fd->wire_length,
                                 "Packet Length: %u byte%s",
                                 fd->wire_length,
                                 plurality(fd->wire_length));
    proto_tree_add_uint_labelled(frame_tree,
                                 hf_frame_capture_len,
                                 0,
                                 0,
                                 fd->captured_length,
                                 "Capture Length: %u byte%s",
                                 fd->captured_length,
                                 plurality(fd->captured_length));
}

void decode_link_layer(const uint8_t *pd, frame_data *fd, proto_node *tree)
{
    switch (fd->encapsulation) {
    case KVN_ENCAP_ETHER:
        dissect_eth(pd, 0, fd, tree);
        break;
    case KVN_ENCAP_TR:
        dissect_tr(pd, 0, fd, tree);
        break;
    case KVN_ENCAP_PPP:
        dissect_ppp(pd, 0, fd, tree);
        break;
    case KVN_ENCAP_FDDI:
        dissect_fddi(pd, fd, tree, FALSE);
        break;
    case KVN_ENCAP_FDDI_SWAPPED:
        dissect_fddi(pd, fd, tree, TRUE);
        break;
    case KVN_ENCAP_RAWIP:
        dissect_raw(pd, fd, tree);
        break;
    case KVN_ENCAP_LINUX_ATM_CLIP:
        dissect_clip(pd, fd, tree);
        break;
    case KVN_ENCAP_LAPB:
        dissect_lapb(pd, fd, tree);
        break;
    case KVN_ENCAP_ATM_SNIFFER:
        dissect_atm(pd, fd, tree);
        break;
    case KVN_ENCAP_NULL:
        dissect_null(pd, fd, tree);
        break;
    case KVN_ENCAP_ASCEND:
        dissect_ascend(pd, fd, tree);
        break;
    case KVN_ENCAP_LAPD:
        dissect_lapd(pd, fd, tree);
        break;
    case KVN_ENCAP_V120:
        dissect_v120(pd, fd, tree);
        break;
    default:
        // SLIP, ARCNET, RFC 1483 ATM and unknown encapsulations show only the frame item.
        break;
    }
}

}  // namespace

void decode_state_clear()
{
    // Plain stores: this runs for every frame.
    const net_address none = {ADDR_NONE, 0, nullptr};
    dstate.dl_src = dstate.dl_dst = dstate.net_src = dstate.net_dst = dstate.src = dstate.dst = none;
    dstate.ip_protocol = 0;
    dstate.port_kind = PORT_NONE;
    dstate.src_port = 0;
    dstate.dst_port = 0;
}

void decode_state_narrow(int end)
{
    if (end < 0)
        end = 0;
    if (end < dstate.wire_length)
        dstate.wire_length = end;
    if (end < dstate.captured_length)
        dstate.captured_length = end;
}

void decode_state_set_lengths(int wire_length, int captured_length)
{
    dstate.wire_length = wire_length < 0 ? 0 : wire_length;
    dstate.captured_length = captured_length < 0 ? 0 : captured_length;
}

void packet_decode_frame(const uint8_t *pd, frame_data *fd, proto_node *tree)
{
    int captured = clamp_length(fd->captured_length);
    // The transport headers and the start of the payload, which the heuristics read, mostly lie in
    // the frame's second cache line: fetched while the link and network layers are decoded.
    if (captured > 64)
        __builtin_prefetch(pd + 64);
    frame_bytes_set_current(pd, captured);
    if (tree && proto_tree_keeps_protocol(tree, proto_frame))
        add_frame_item(fd, tree);
    decode_state_clear();
    dstate.wire_length = clamp_length(fd->wire_length);
    dstate.captured_length = captured;
    // A decoder reached without a table look-up must not see the previous frame's key.
    dstate.matched_key = 0;
    decode_link_layer(pd, fd, tree);
    fd->flags |= FRAME_VISITED;
    frame_bytes_set_current(nullptr, 0);
}

namespace {

// Pseudo-headers of the frames that have one, in slots counted from 1; they stay where they are.
std::deque<kvn_pseudo_header> pseudo_headers;

frame_proto_data *&list_head(frame_data *fd)
{
    if (fd->per_frame_data.generation != proto_data_generation) {
        fd->per_frame_data.head = nullptr;
        fd->per_frame_data.generation = proto_data_generation;
    }
    return fd->per_frame_data.head;
}

}  // namespace

void frame_add_proto_data(frame_data *fd, int proto, void *proto_data)
{
    frame_proto_data_area.push_back(frame_proto_data{proto, proto_data, nullptr});
    frame_proto_data *p1 = &frame_proto_data_area.back();
    frame_proto_data **link = &list_head(fd);
    while (*link && (*link)->proto < proto)
        link = &(*link)->next;
    p1->next = *link;
    *link = p1;
}

frame_proto_data *frame_get_proto_data(frame_data *fd, int proto)
{
    for (frame_proto_data *p = list_head(fd); p; p = p->next)
        if (p->proto == proto)
            return p;
    return nullptr;
}

kvn_pseudo_header *frame_pseudo_header(frame_data *fd)
{
    uint32_t slot = fd ? fd->pseudo_header_slot : 0;
    if (slot > 0 && slot <= pseudo_headers.size())
        return &pseudo_headers[slot - 1];
    static kvn_pseudo_header none;
    none = kvn_pseudo_header{};
    return &none;
}

const kvn_pseudo_header *frame_pseudo_header(const frame_data *fd)
{
    uint32_t slot = fd ? fd->pseudo_header_slot : 0;
    if (slot > 0 && slot <= pseudo_headers.size())
        return &pseudo_headers[slot - 1];
    static const kvn_pseudo_header none{};
    return &none;
}

void frame_set_pseudo_header(frame_data *fd, const kvn_pseudo_header *header)
{
    // Always a slot of its own: a copied record must not share its copy with the original.
    pseudo_headers.push_back(*header);
    fd->pseudo_header_slot = static_cast<uint32_t>(pseudo_headers.size());
}

void frame_pseudo_headers_reset()
{
    pseudo_headers.clear();
}

void frame_reset_proto_data()
{
    frame_proto_data_area.clear();
    proto_data_generation++;
}

void packet_add_init_routine(init_routine routine)
{
    init_routines.push_back(routine);
}

void packet_run_init_routines()
{
    for (init_routine routine : init_routines)
        routine();
}

void packet_init_routines_reset()
{
    init_routines.clear();
}

int packet_init_routine_count()
{
    return static_cast<int>(init_routines.size());
}

init_routine packet_init_routine_at(int index)
{
    if (index < 0 || index >= packet_init_routine_count())
        return nullptr;
    return init_routines[static_cast<size_t>(index)];
}

void register_frame()
{
    static field_reg fields[] = {
        {&hf_frame_arrival_time, {"Arrival Time", "frame.time", FT_ABSOLUTE_TIME, DISPLAY_NONE, nullptr, 0, ""}},
        {&hf_frame_time_delta,
         {"Time delta from previous packet", "frame.time_delta", FT_RELATIVE_TIME, DISPLAY_NONE, nullptr, 0, ""}},
        {&hf_frame_number, {"Frame Number", "frame.number", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_frame_packet_len, {"Total Frame Length", "frame.pkt_len", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, ""}},
        {&hf_frame_capture_len, {"Capture Frame Length", "frame.cap_len", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, ""}},
    };
    static int *subtrees[] = {&frame_subtree_id};
    proto_frame = proto_declare_protocol("Frame", "frame");
    proto_declare_fields(proto_frame, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
    packet_add_init_routine(frame_reset_proto_data);
}

void packet_startup()
{
    proto_setup();
    dfilter_setup();
    plugins_init();
}

void packet_shutdown()
{
    proto_teardown();
    dfilter_teardown();
}

int packet_count_frame(int encapsulation, const uint8_t *pd, capture_tally *tally)
{
    switch (encapsulation) {
    case KVN_ENCAP_ETHER:
        eth_count_packet(pd, 0, tally);
        return TRUE;
    case KVN_ENCAP_TR:
        tr_count_packet(pd, 0, tally);
        return TRUE;
    case KVN_ENCAP_PPP:
        ppp_count_packet(pd, tally);
        return TRUE;
    case KVN_ENCAP_FDDI:
    case KVN_ENCAP_FDDI_SWAPPED:
        fddi_count_packet(pd, tally);
        return TRUE;
    case KVN_ENCAP_RAWIP:
        raw_count_packet(pd, tally);
        return TRUE;
    case KVN_ENCAP_NULL:
        null_count_packet(pd, tally);
        return TRUE;
    case KVN_ENCAP_LINUX_ATM_CLIP:
        clip_count_packet(pd, tally);
        return TRUE;
    default:
        return FALSE;
    }
}
