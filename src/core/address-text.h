// Address texts that the decoders of those families provide and the core's columns and names use.
// They are weak references: while a family's decoder is not built its addresses never occur.
#pragma once

#include <cstdint>

#include "attributes.h"

// "%s.%s": the network's name and the node's name or its twelve hex digits (IPX decoder).
const char *ipx_address_text(uint32_t network, const uint8_t *node) ORV_WEAK;
// Eight upper-case hex digits, the separator between bytes unless it is 0 (IPX decoder).
const char *ipx_network_hex(uint32_t network, char separator) ORV_WEAK;
// "%08X.%04X" of the 6-byte FID4 address record (SNA decoder).
const char *sna_address_text(const uint8_t *address) ORV_WEAK;
// "%u.%u:%u" of the 4-byte AppleTalk address record (DDP decoder).
const char *ddp_address_text(const uint8_t *address) ORV_WEAK;
// "%08x.%04x" of the 6-byte VINES address (VINES decoder).
const char *vines_address_text(const uint8_t *address) ORV_WEAK;
