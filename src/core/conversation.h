// Conversations: per-exchange records found by both addresses, the port kind and both ports, in
// either direction.
#pragma once

#include <cstdint>

#include "dispatch.h"
#include "packet.h"

struct conversation {
    uint32_t index;      // creation order since the last reset, from 0
    void *data;          // the creating decoder's own record (the decoder owns it)
    decoder_fn decoder;  // attached by a decoder after creation; the TCP and UDP hand-offs call it first
};

// Forgets every conversation; called at every file open and re-filter, before the init routines.
void conversation_table_reset();
// A new conversation (the addresses are copied); an equal key, in either direction, is replaced.
conversation *conversation_add(const net_address *src, const net_address *dst, int port_kind, uint32_t src_port,
                               uint32_t dst_port, void *data);
conversation *conversation_find(const net_address *src, const net_address *dst, int port_kind, uint32_t src_port,
                                uint32_t dst_port);
decoder_fn conversation_find_decoder(const net_address *src, const net_address *dst, int port_kind, uint32_t src_port,
                                     uint32_t dst_port);
