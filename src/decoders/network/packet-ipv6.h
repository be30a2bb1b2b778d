// The IPv6 decoder, for the link layers, tunnels and ICMPv6 that call it directly.
#pragma once

#include <cstdint>

#include "packet.h"

// Decodes the fixed header and its extension headers and hands the payload on through "ip.proto".
void dissect_ipv6(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);
// "ip.proto" 59: nothing follows the header.
void ipv6_no_next_header(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);
