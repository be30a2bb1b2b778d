// Ethernet: the decoder, the ethertype dispatch shared by every decoder that carries a type, and
// their live-capture counters.
#pragma once

#include <cstdint>

#include "tally.h"
#include "packet.h"

// Names of the ethertypes; also the values of "llc.type", "arp.proto.type" and their kin.
extern const value_name ethertype_names[];

void register_eth();
void register_ethertype();

void dissect_eth(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);

// Shows type in the caller's header subtree (as its own type field, at offset - 2) and hands the
// bytes from offset on to the decoder registered for the type, else shows them as data.
void dissect_ethertype(uint16_t type, int offset, const uint8_t *pd, frame_data *fd, proto_node *tree,
                       proto_node *header_tree, int type_field);

void eth_count_packet(const uint8_t *pd, int offset, capture_tally *tally);
void ethertype_count_packet(uint16_t type, int offset, const uint8_t *pd, capture_tally *tally);
