// The frame decoder, the per-frame record, the decode state dstate, init routines and start-up.
#pragma once

#include <cstdint>

#include "attributes.h"
#include "kelvane.h"
#include "proto.h"
#include "tally.h"

// Address kinds and their byte layouts.
enum {
    ADDR_NONE = 0,
    ADDR_ETHER,  // 6 bytes
    ADDR_IPV4,   // 4 bytes, network order
    ADDR_IPV6,   // 16 bytes
    ADDR_IPX,    // 10 bytes: 4-byte network (big-endian), 6-byte node
    ADDR_SNA,    // 1, 2 or 6 bytes
    ADDR_ATALK,  // 4 bytes: {16-bit network, node, socket}
    ADDR_VINES   // 6 bytes: 32-bit network, 16-bit subnetwork, big-endian
};

// Port kinds.
enum {
    PORT_NONE = 0,
    PORT_TCP,
    PORT_UDP,
    PORT_NCP
};

// An address of any family; the bytes are not copied and live while the frame is decoded and its
// columns filled.
struct net_address {
    int kind;
    int length;
    const uint8_t *address_bytes;
};

inline void net_address_set(net_address *a, int kind, int length, const uint8_t *bytes)
{
    a->kind = kind;
    a->length = length;
    a->address_bytes = bytes;
}

// The state of the frame being decoded, shared by all its decoders.
struct decode_state {
    int wire_length;
    int captured_length;  // every decoder's bound; never more than the bytes present
    net_address dl_src, dl_dst;
    net_address net_src, net_dst;
    net_address src, dst;
    int ip_protocol;
    int port_kind;
    uint32_t src_port, dst_port;
    uint32_t matched_key;  // key of the last successful dispatch_table_try
    int ip_total_length;
    int ip_header_words;
};

extern decode_state dstate;

// Addresses to ADDR_NONE, IP protocol, port kind and ports to 0; lengths and matched_key stay.
void decode_state_clear();
// Lowers both lengths to end (an offset from the frame's start) when that is smaller; never raises them.
void decode_state_narrow(int end);
// Sets both lengths, for the live-capture counters; the captured length is what the caller holds.
void decode_state_set_lengths(int wire_length, int captured_length);

struct column_table;  // the packet-list column record, filled while columns are wanted

// Per-frame decoder data, kept in ascending protocol order.
struct frame_proto_data {
    int proto;
    void *proto_data;
    frame_proto_data *next;
};

// A frame's list of per-frame data; it counts as empty once its generation is past
// (every file open and re-filter starts a new one).
struct frame_proto_list {
    frame_proto_data *head;
    uint32_t generation;
};

// Flags of a frame.
enum {
    FRAME_PASSED_DISPLAY_FILTER = 0x1,
    FRAME_ENCODING_MASK = 0x6,  // bits 1-2: FRAME_ENCODING_*
    FRAME_VISITED = 0x8         // set by packet_decode_frame after every decode
};
enum {
    FRAME_ENCODING_ASCII = 0,
    FRAME_ENCODING_EBCDIC = 1
};

// The per-frame record of the open file, one for every packet kept: its record's pseudo-header is
// kept apart (frame_pseudo_header), since most records carry none.
struct frame_data {
    frame_data *next, *prev;
    frame_proto_list per_frame_data;
    uint32_t number;  // 1-based
    uint32_t wire_length;
    uint32_t captured_length;
    uint32_t rel_secs, rel_usecs;
    uint32_t abs_secs, abs_usecs;
    uint32_t delta_secs, delta_usecs;
    uint32_t pseudo_header_slot;  // where frame_pseudo_header finds the copy, 0 for none
    int64_t data_offset;          // the capture-file library's re-read key
    column_table *columns;        // the column record while columns are filled, else null
    int encapsulation;            // KVN_ENCAP_*
    uint32_t flags;
};

// The copy of the pseudo-header the frame's record came with (kvn_pseudo_header), which the decoders
// of the link layers that have one read and may rewrite. A frame that has none reads as all zeros,
// and what is written into that is forgotten.
kvn_pseudo_header *frame_pseudo_header(frame_data *fd);
const kvn_pseudo_header *frame_pseudo_header(const frame_data *fd);
// Gives the frame a copy of the header: the file handling for each record whose header says
// anything (or whose link layer reads one), and tests.
void frame_set_pseudo_header(frame_data *fd, const kvn_pseudo_header *header);
// Forgets every copy, when the frames they belong to are gone (a file is closed).
void frame_pseudo_headers_reset();

inline int frame_visited(const frame_data *fd)
{
    return (fd->flags & FRAME_VISITED) != 0;
}
inline int frame_encoding(const frame_data *fd)
{
    return static_cast<int>((fd->flags & FRAME_ENCODING_MASK) >> 1);
}
inline void frame_set_encoding(frame_data *fd, int encoding)
{
    fd->flags = (fd->flags & ~static_cast<uint32_t>(FRAME_ENCODING_MASK)) |
                ((static_cast<uint32_t>(encoding) << 1) & FRAME_ENCODING_MASK);
}

// Decodes one frame: the frame item (with a tree), dstate, then the link layer of its encapsulation.
// pd holds the frame's captured_length bytes.
void packet_decode_frame(const uint8_t *pd, frame_data *fd, proto_node *tree);
// Counts one captured frame (dstate's lengths already set) into the tally through the counting
// routine of its encapsulation's link layer: TRUE when the link layer has one, FALSE (tally
// untouched) for the link layers that are only counted as packets.
int packet_count_frame(int encapsulation, const uint8_t *pd, capture_tally *tally);

void frame_add_proto_data(frame_data *fd, int proto, void *proto_data);
frame_proto_data *frame_get_proto_data(frame_data *fd, int proto);
void frame_reset_proto_data();

typedef void (*init_routine)();
void packet_add_init_routine(init_routine routine);
void packet_run_init_routines();
void packet_init_routines_reset();  // proto_setup empties the list before registration
// The list as it stands, in running order; null for an index outside it.
int packet_init_routine_count();
init_routine packet_init_routine_at(int index);

void packet_startup();  // registry, every registration and hand-off, display-filter index, plug-ins
void packet_shutdown();

// The two registration lists (see register.cpp).
void register_every_protocol();
void handoff_every_protocol();

void register_frame();
extern int proto_frame;

// A decoder reached with an offset: through a table, a list, a conversation or a plug-in.
typedef void (*decoder_fn)(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);

// ---- The raw-data decoder ----

extern int proto_data;  // the "data" protocol
void register_data();
// Adds one "data" item from offset to the end of the captured bytes (with a tree).
void dissect_data(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);
// The "data" item over [offset, offset + length); null without a tree or for no bytes.
proto_node *packet_add_data_item(proto_node *tree, int offset, int length);

// Calls the decoder chosen for a payload, or shows the rest of the frame as data when nothing was
// chosen (a null decoder).
inline void packet_call_or_data(decoder_fn decoder, const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (decoder)
        decoder(pd, offset, fd, tree);
    else
        dissect_data(pd, offset, fd, tree);
}
