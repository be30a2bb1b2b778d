// The live-capture counters and the shape of the routines that sort a captured frame into them.
#pragma once

#include <cstdint>

// One counter per family; every counted packet adds one to exactly one of them.
struct capture_tally {
    int32_t tcp;
    int32_t udp;
    int32_t icmp;
    int32_t ospf;
    int32_t gre;
    int32_t netbios;
    int32_t ipx;
    int32_t vines;
    int32_t other;
};

// A counting routine reached with an offset; it reads only within dstate's captured length.
typedef void (*count_packet_fn)(const uint8_t *pd, int offset, capture_tally *tally);

// Calls a counter that may not be built yet (declared ORV_WEAK by the caller); without it the
// packet still counts, as other.
inline void capture_count_or_other(count_packet_fn counter, const uint8_t *pd, int offset, capture_tally *tally)
{
    if (counter)
        counter(pd, offset, tally);
    else
        tally->other++;
}
