// Handing a proxied payload to the decoder of the port it is really for: one of the packet's ports
// stands for the remote port while the TCP or UDP port dispatch runs.
#pragma once

#include <cstdint>

#include "decoder-entries.h"
#include "packet.h"

// Replaces the destination port in dstate (or the source port) by remote_port, hands the payload
// from offset on to the dispatch of the port kind with the ports as they now are, and puts the
// replaced port back.
inline void proxy_relay_payload(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, int port_kind,
                                int replace_destination, uint32_t remote_port)
{
    uint32_t *port = replace_destination ? &dstate.dst_port : &dstate.src_port;
    uint32_t replaced = *port;
    *port = remote_port;
    if (port_kind == PORT_TCP)
        tcp_dispatch_payload(pd, offset, fd, tree, dstate.src_port, dstate.dst_port);
    else
        udp_dispatch_payload(pd, offset, fd, tree, dstate.src_port, dstate.dst_port);
    *port = replaced;
}
