// The UDP decoder's payload hand-off, for decoders that unwrap datagrams and hand them on again.
#pragma once

#include <cstdint>

#include "packet.h"

// Hands a UDP payload to its first taker: the conversation's decoder, ONC RPC, a plug-in (with a tree),
// "udp.port" by source then destination port, the VINES and TFTP port rules, the raw-data decoder.
void udp_dispatch_payload(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, uint32_t src_port,
                          uint32_t dst_port);
