// How a decoder treats what it cannot decode: headers and fields cut short, impossible lengths,
// hand-offs nested without end, and packets quoted inside packets.
#pragma once

#include <cstdint>

#include "frame-reader.h"
#include "packet.h"

// The up-front check of a decoder: TRUE when length bytes from offset on were captured; otherwise
// the rest of the frame from offset on is shown as raw data and the result is FALSE.
// Inline: every decoder of every frame makes this check.
inline int packet_need_bytes(const uint8_t *pd, int offset, int length, frame_data *fd, proto_node *tree)
{
    if (frame_has_bytes(offset, length))
        return TRUE;
    dissect_data(pd, offset, fd, tree);
    return FALSE;
}

// What is left of the element r (from its offset to its end, or to the captured end when that
// comes first) as the raw-data item: for a field cut short by the capture or by the element's own
// length, and for a length that cannot be right. Returns the item (null without a tree or when
// nothing is left).
proto_node *packet_rest_as_data(const frame_reader &r, proto_node *tree);

// Counts the decoders a frame has entered through hand-offs that can nest (802.1Q tags, ISL,
// tunnels, packets quoted in errors). A decoder that can be re-entered makes one on entry; when
// too_deep() the decoder shows the rest as raw data (a counter counts it as other) instead.
class nesting_guard {
public:
    static constexpr int max_depth = 64;
    nesting_guard() { ++depth_; }
    ~nesting_guard() { --depth_; }
    nesting_guard(const nesting_guard &) = delete;
    nesting_guard &operator=(const nesting_guard &) = delete;
    int too_deep() const { return depth_ > max_depth; }

private:
    static inline int depth_ = 0;
};

// Decodes a packet carried inside the current one (an error's quoted datagram) as part of it: for
// the life of the scope dstate's lengths end at end, the packet-list columns are detached so the
// inner decoders leave them alone, and the addresses, ports and lengths of the outer packet come
// back on exit. The scope is also a nesting_guard.
class nested_decode_scope {
public:
    nested_decode_scope(frame_data *fd, int end);
    ~nested_decode_scope();
    nested_decode_scope(const nested_decode_scope &) = delete;
    nested_decode_scope &operator=(const nested_decode_scope &) = delete;
    int too_deep() const { return guard_.too_deep(); }

private:
    frame_data *fd_;
    decode_state outer_;
    column_table *columns_;
    nesting_guard guard_;
};
