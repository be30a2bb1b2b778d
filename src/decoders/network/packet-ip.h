// IPv4: the decoder, its capture counter, the checksum verdict, and the type-length option walker
// shared with the TCP and PPP configuration decoders.
#pragma once

#include <cstdint>

#include "tally.h"
#include "packet.h"

// How an option's length byte is checked.
enum {
    OPTLEN_NONE = 0,      // the type byte alone, no length byte
    OPTLEN_FIXED = 1,     // the length must equal the row's
    OPTLEN_VARIABLE = 2   // the length must be at least the row's
};

struct ip_option_row;

// Shows one option whose bytes [offset, offset + length) were all captured; offset is that of
// its type byte and length counts the type and length bytes.
typedef void (*ip_option_handler)(const ip_option_row *row, const uint8_t *pd, int offset, int length,
                                  proto_node *tree);

// One row of an option table.
struct ip_option_row {
    uint32_t code;
    const char *name;  // null only when the handler writes the whole item itself
    int *subtree;      // the subtree id the handler uses, or null
    int length_kind;   // OPTLEN_*
    int length;        // the fixed or minimum length, counting the type and length bytes
    ip_option_handler handler;  // null: the name alone is shown
};

// Shows the options in [offset, offset + length) of the frame, stopping at the captured bytes,
// at the first malformed option, or after the option whose type is end_of_list (-1: none).
void ip_option_walk(const uint8_t *pd, int offset, int length, const ip_option_row *table, int row_count,
                    int end_of_list, proto_node *tree);

// "correct" or "incorrect" for the header checksum over [offset, offset + length).
const char *ip_checksum_text(const uint8_t *pd, int offset, int length);

// Shows the second header byte as the DS field (set, the default) or as the old type of service.
extern int ip_show_dscp;

void register_ip();
void handoff_ip();
void dissect_ip(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);
void ip_count_packet(const uint8_t *pd, int offset, capture_tally *tally);
