// Counting into the live-capture tally through counters that may not be built yet.
#pragma once

#include <cstdint>

#include "tally.h"

// Calls a counter that may be absent (declared ORV_WEAK by the caller); without it the packet
// still counts, as other.
inline void capture_count_or_other(count_packet_fn counter, const uint8_t *pd, int offset, capture_tally *tally)
{
    if (counter)
        counter(pd, offset, tally);
    else
        tally->other++;
}
