// Steps the TCP and UDP payload hand-offs share, and their guards against decoders that re-enter them.
#pragma once

#include <cstdint>

#include "conversation.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "packet.h"
#include "plugins.h"

// The decoders a hand-off has called that have not returned yet, outermost first, and how many
// hand-offs are running. A decoder that hands its payload on again with the same ports would
// otherwise be found again and again.
struct transport_running_state {
    static constexpr int max_depth = 16;
    decoder_fn decoders[max_depth];
    int depth;
    int handoffs;
};
inline transport_running_state transport_running;

// Made by each hand-off on entry: too_deep() when hand-offs nest past the limit, and the payload
// then goes to the raw-data decoder.
class transport_handoff_guard {
public:
    transport_handoff_guard() { transport_running.handoffs++; }
    ~transport_handoff_guard() { transport_running.handoffs--; }
    transport_handoff_guard(const transport_handoff_guard &) = delete;
    transport_handoff_guard &operator=(const transport_handoff_guard &) = delete;
    int too_deep() const { return transport_running.handoffs > transport_running_state::max_depth; }
};

inline int transport_decoder_running(decoder_fn decoder)
{
    for (int i = 0; i < transport_running.depth; i++)
        if (transport_running.decoders[i] == decoder)
            return TRUE;
    return FALSE;
}

// Calls a hand-off's decoder unless it is absent or running already: TRUE when it was called.
inline int transport_call(decoder_fn decoder, const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!decoder || transport_decoder_running(decoder) || transport_running.depth >= transport_running_state::max_depth)
        return FALSE;
    transport_running.decoders[transport_running.depth++] = decoder;
    decoder(pd, offset, fd, tree);
    transport_running.depth--;
    return TRUE;
}

// The same for a taker the hand-off has chosen: raw data when it cannot be called.
inline void transport_call_or_data(decoder_fn decoder, const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!transport_call(decoder, pd, offset, fd, tree))
        dissect_data(pd, offset, fd, tree);
}

// A port table's decoder for key, called as dispatch_table_try calls it (matched_key set first).
inline int transport_try_port(const dispatch_table *table, uint32_t key, const uint8_t *pd, int offset, frame_data *fd,
                              proto_node *tree)
{
    decoder_fn decoder = dispatch_table_lookup(table, key);
    if (!decoder || transport_decoder_running(decoder))
        return FALSE;
    dstate.matched_key = key;
    return transport_call(decoder, pd, offset, fd, tree);
}

// The first steps of both hand-offs: the conversation's attached decoder, ONC RPC and the plug-ins of
// the transport ("tcp" or "udp"). TRUE when one of them took the payload.
inline int transport_try_first_takers(const char *transport, int port_kind, const uint8_t *pd, int offset,
                                      frame_data *fd, proto_node *tree, uint32_t src_port, uint32_t dst_port)
{
    decoder_fn attached = conversation_find_decoder(&dstate.src, &dstate.dst, port_kind, src_port, dst_port);
    if (transport_call(attached, pd, offset, fd, tree))
        return TRUE;
    if (dissect_rpc(pd, offset, fd, tree))
        return TRUE;
    return transport_call(plugins_payload_decoder(transport, tree, pd), pd, offset, fd, tree);
}
