// Stand-in for the TCP stream follower until it is built: no stream is ever followed, so the TCP
// decoder hands it nothing. Delete this file when the follower provides both names.
#include <cstdint>
#include <cstdio>

#include "packet.h"

FILE *follow_stream_file = nullptr;

void reassemble_tcp(uint32_t, uint32_t, const uint8_t *, uint32_t, int, const net_address *, const net_address *,
                    uint32_t, uint32_t)
{
}
