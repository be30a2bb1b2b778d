// The one list of what decoders call in each other: every entry point (decoders, counters, address
// texts, shared walkers and tables) with the decoder that provides it, the records those calls
// share, and every registration and hand-off function. Callers and providers both include it, so
// a definition that drifts from its declaration fails the build (-Wmissing-declarations).
#pragma once

#include <cstdint>

#include "attributes.h"
#include "packet.h"
#include "registration-functions.h"
#include "tally.h"

// ---- Records the entry points share

// How an option's length byte is checked by ip_option_walk.
enum {
    OPTLEN_NONE = 0,     // the type byte alone, no length byte
    OPTLEN_FIXED = 1,    // the length must equal the row's
    OPTLEN_VARIABLE = 2  // the length must be at least the row's
};

struct ip_option_row;

// Shows one option whose bytes [offset, offset + length) were all captured; offset is that of
// its type byte and length counts the type and length bytes.
typedef void (*ip_option_handler)(const ip_option_row *row, const uint8_t *pd, int offset, int length,
                                  proto_node *tree);

// One row of a type-length option table (IPv4, TCP, PPP's LCP and IPCP).
struct ip_option_row {
    uint32_t code;
    const char *name;           // null only when the handler writes the whole item itself
    int *subtree;               // the subtree id the handler uses, or null
    int length_kind;            // OPTLEN_*
    int length;                 // the fixed or minimum length, counting the type and length bytes
    ip_option_handler handler;  // null: the name alone is shown
};

// What the TCP decoder hands the stream follower for every segment, when one is installed:
// sequence number, segment length on the wire, the captured payload and its length, the SYN bit,
// the network addresses and the ports.
typedef void (*tcp_segment_hook)(uint32_t sequence, uint32_t segment_length, const uint8_t *data, uint32_t data_length,
                                 int syn, const net_address *net_src, const net_address *net_dst, uint32_t src_port,
                                 uint32_t dst_port);

// The HDLC-family control field: the low two bits of a U frame.
inline int xdlc_is_u_frame(int control)
{
    return (control & 0x03) == 0x03;
}
// I frames and plain UI frames are the ones that carry a payload.
inline int xdlc_is_i_or_ui(int control)
{
    return (control & 0x01) == 0 || control == 0x03;
}
// Bytes the control field takes: two for extended I and S frames, else one.
inline int xdlc_control_length(int control, int is_extended)
{
    return is_extended && !xdlc_is_u_frame(control) ? 2 : 1;
}

// ---- The entry points

#define DECODER_BUILT
#define DECODER_PENDING ORV_WEAK
#define DECODER_ENTRY(provider, state, type, name, parameters) type name parameters DECODER_##state;
#define DECODER_TABLE(provider, state, type, name) extern type name[] DECODER_##state;
#define DECODER_VARIABLE(provider, state, type, name) extern type name DECODER_##state;
#include "decoder-entries.def"
#undef DECODER_ENTRY
#undef DECODER_TABLE
#undef DECODER_VARIABLE
