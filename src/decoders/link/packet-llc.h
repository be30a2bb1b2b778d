// IEEE 802.2 LLC with SNAP: the decoder, its capture counter and the SAP counter table.
#pragma once

#include <cstdint>

#include "tally.h"
#include "packet.h"

// Names of SNAP organisation codes; also read by the Q.2931 decoder.
extern const value_name llc_oui_names[];

// A SAP and the capture counter of what it carries; a table of them ends with a row of SAP 0.
struct llc_sap_counter_row {
    uint8_t sap;
    count_packet_fn counter;
};

void register_llc();
void dissect_llc(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);
void llc_count_packet(const uint8_t *pd, int offset, capture_tally *tally);
// The counter for a DSAP byte, or null.
count_packet_fn llc_find_sap_counter(uint8_t sap);
