// Frames between a client and a proxy, and a probe that stands in the port tables for the decoder
// of the remote port, for the SOCKS and MS Proxy tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "decoder-harness.h"
#include "dispatch.h"
#include "frame-builder.h"
#include "proto.h"

namespace proxy_frames {

namespace fb = frame_builder;

// The client is 10.0.0.1, the proxy 10.0.0.2.
inline const fb::ipv4 client = {10, 0, 0, 1};
inline const fb::ipv4 proxy = {10, 0, 0, 2};
inline const fb::mac client_mac = {0x08, 0x00, 0x20, 0x01, 0x02, 0x03};
inline const fb::mac proxy_mac = {0x00, 0xa0, 0xc9, 0x14, 0xc8, 0x29};

// A TCP segment (PSH, ACK) from the client to the proxy, or back.
inline std::vector<uint8_t> tcp_frame(bool from_client, uint16_t src_port, uint16_t dst_port,
                                      const std::vector<uint8_t> &payload)
{
    const fb::ipv4 &src = from_client ? client : proxy;
    const fb::ipv4 &dst = from_client ? proxy : client;
    return fb::ethernet(
        from_client ? proxy_mac : client_mac,
        from_client ? client_mac : proxy_mac,
        0x0800,
        fb::ipv4_packet(src, dst, 6, fb::tcp_segment(src, dst, src_port, dst_port, 1000, 2000, 0x18, payload)));
}

// A UDP datagram from the client to the proxy, or back.
inline std::vector<uint8_t> udp_frame(bool from_client, uint16_t src_port, uint16_t dst_port,
                                      const std::vector<uint8_t> &payload)
{
    const fb::ipv4 &src = from_client ? client : proxy;
    const fb::ipv4 &dst = from_client ? proxy : client;
    return fb::ethernet(from_client ? proxy_mac : client_mac,
                        from_client ? client_mac : proxy_mac,
                        0x0800,
                        fb::ipv4_packet(src, dst, 17, fb::udp_datagram(src, dst, src_port, dst_port, payload)));
}

// The decoder of the remote port in these tests: one line with the ports it was handed and the
// bytes it got; the columns are left as the proxy's decoder set them.
inline void probe_decoder(const uint8_t *, int offset, frame_data *, proto_node *tree)
{
    proto_tree_add_text(tree,
                        offset,
                        0,
                        "Probe: %u -> %u, %d bytes",
                        dstate.src_port,
                        dstate.dst_port,
                        dstate.captured_length - offset);
}

// The probe's line for a payload handed on with those ports.
inline std::string probe_line(uint32_t src_port, uint32_t dst_port, int length)
{
    return "Probe: " + std::to_string(src_port) + " -> " + std::to_string(dst_port) + ", " + std::to_string(length) +
           " bytes";
}

// A case table whose relayed payloads reach the probe: it stands in a port table under a remote
// port for each case, and the port's own decoder (if any) comes back after it.
class ProbedFrames : public testing::TestWithParam<tree_case> {
protected:
    void SetUp() override
    {
        decoders_startup();
        for (auto &[table, port, saved] : probes) {
            saved = dispatch_table_lookup(dispatch_table_find(table), port);
            dispatch_table_add(table, port, probe_decoder);
        }
    }
    void TearDown() override
    {
        for (auto &[table, port, saved] : probes) {
            if (saved)
                dispatch_table_add(table, port, saved);
            else
                dispatch_table_remove(table, port);
        }
    }

    struct probe {
        const char *table;
        uint32_t port;
        decoder_fn saved;
    };
    probe probes[2] = {{"tcp.port", 80, nullptr}, {"udp.port", 53, nullptr}};
};

}  // namespace proxy_frames
