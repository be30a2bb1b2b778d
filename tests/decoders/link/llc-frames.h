// 802.3 frames carrying 802.2 LLC, for the tests of the decoders that LLC and SNAP hand on to.
#pragma once

#include <cstdint>
#include <vector>

#include "decoder-harness.h"

// The LLC bytes after an 802.3 header whose length field covers exactly them.
inline std::vector<uint8_t> llc_in_8023(const std::vector<uint8_t> &llc)
{
    return ieee8023_header(static_cast<uint16_t>(llc.size())) + llc;
}

// A SNAP UI frame of the organisation code and protocol id (given as hex) carrying the payload.
inline std::vector<uint8_t> snap_in_8023(const char *oui_and_pid, const std::vector<uint8_t> &payload)
{
    return llc_in_8023(hex("aaaa03") + hex(oui_and_pid) + payload);
}
