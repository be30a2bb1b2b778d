// The TCP decoder's payload hand-off and the urgent pointer, for the decoders of TCP payloads.
#pragma once

#include <cstdint>

#include "packet.h"

// The urgent-pointer field of the segment being decoded (whatever URG says), set before its payload
// is handed on.
extern uint16_t tcp_urgent_pointer;

// Hands a TCP payload to its first taker: the conversation's decoder, ONC RPC, a plug-in (with a tree),
// "tcp.port" by source then destination port, the "tcp" heuristic list, the raw-data decoder.
void tcp_dispatch_payload(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, uint32_t src_port,
                          uint32_t dst_port);
