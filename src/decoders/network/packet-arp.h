// ARP, RARP, Inverse ARP and ATM ARP, and the address texts other decoders borrow.
#pragma once

#include <cstdint>

#include "attributes.h"
#include "packet.h"

void register_arp();
void handoff_arp();
void dissect_arp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);
void dissect_atmarp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);

// Texts of addresses whose bytes the caller has checked were captured.
const char *arp_hw_address_text(const uint8_t *bytes, int length, uint16_t hw_type);
const char *arp_proto_address_text(const uint8_t *bytes, int length, uint16_t proto_type);
// The hardware type's name, or the type printed with fallback_format.
const char *arp_hw_type_text(uint16_t hw_type, const char *fallback_format) ORV_PRINTF(2, 0);
// An ATM number by its type-and-length byte: hex, or the E.164 digits.
const char *arp_atm_e164_text(const uint8_t *bytes, uint8_t type_and_length);
const char *arp_atm_subaddress_text(const uint8_t *bytes, int length);

// The parts of the 20-byte ATM NSAP address at offset as text items.
void arp_dissect_atm_nsap(const uint8_t *pd, int offset, int length, proto_node *tree);
