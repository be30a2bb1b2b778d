// The live-capture counters and the shapes of the link layers' counting routines.
#pragma once

#include <cstdint>

// Each counting routine adds one to exactly one counter per packet.
struct capture_tally {
    uint32_t tcp;
    uint32_t udp;
    uint32_t icmp;
    uint32_t ospf;
    uint32_t gre;
    uint32_t netbios;
    uint32_t ipx;
    uint32_t vines;
    uint32_t other;
};

// Every packet counted, whatever its kind.
inline uint32_t capture_tally_total(const capture_tally &t)
{
    return t.tcp + t.udp + t.icmp + t.ospf + t.gre + t.netbios + t.ipx + t.vines + t.other;
}

// Most counters: (frame bytes, offset, tally). While they run, dstate's two lengths are the packet's.
typedef void (*count_packet_fn)(const uint8_t *pd, int offset, capture_tally *tally);
