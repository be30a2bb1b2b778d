// FDDI: the decoder, its capture counter, the frame-control texts and the address bit reversal.
#pragma once

#include <cstdint>

#include "packet.h"
#include "tally.h"

// Each byte with its eight bits in reverse order.
extern const uint8_t fddi_bitswap_table[256];

void register_fddi();
// bit_swapped: the capture recorded the addresses with each byte's bits reversed.
void dissect_fddi(const uint8_t *pd, frame_data *fd, proto_node *tree, int bit_swapped);
void fddi_count_packet(const uint8_t *pd, capture_tally *tally);
// The frame-control byte's text, in a static buffer valid until the next call.
const char *fddi_fc_text(uint8_t fc);
// Copies six bytes, each with its bits reversed.
void fddi_bitswap_address(uint8_t *dst, const uint8_t *src);
