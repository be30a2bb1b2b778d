// What the RTP and RTCP decoders share: the version texts and the line that ends a cut packet.
#pragma once

#include "frame-reader.h"
#include "proto.h"

// "Old Vat Version", "First Draft Version", "RFC 1889 Version" or "New Unknown Version".
inline const char *rtp_version_text(unsigned version)
{
    static const char *const texts[] = {
        "Old Vat Version", "First Draft Version", "RFC 1889 Version", "New Unknown Version"};
    return texts[version & 3];
}

// "Unexpected end of packet", of no bytes at the end of what r can read.
inline void rtp_add_unexpected_end(proto_node *tree, const frame_reader &r)
{
    proto_tree_add_text(tree, r.bound(), 0, "Unexpected end of packet");
}
