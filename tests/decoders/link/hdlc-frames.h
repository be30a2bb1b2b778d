// Test frames of the HDLC-family links: the record's side of a frame, and X.25 packets carried in
// LAPB I frames.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "../decoder-harness.h"

// A LAPB (or V.120) record's direction byte: sent by the DCE or by the DTE.
inline kvn_pseudo_header lapb_side(bool from_dce)
{
    kvn_pseudo_header ph{};
    kvn_pseudo_set_lapb_flags(&ph, from_dce ? 0x80 : 0x00);
    return ph;
}

// An ISDN record's direction: from the network to the user, or from the user.
inline kvn_pseudo_header isdn_side(bool from_network)
{
    kvn_pseudo_header ph{};
    kvn_pseudo_set_isdn_from_network(&ph, from_network ? 1 : 0);
    return ph;
}

// A LAPB I frame (command from the DTE, N(S) = N(R) = 0) carrying the X.25 packet.
inline std::vector<uint8_t> lapb_i_frame(const std::vector<uint8_t> &packet)
{
    return hex("0100") + packet;
}

// The printed LAPB lines of lapb_i_frame.
inline std::string lapb_i_frame_lines()
{
    return lines({"LAPB",
                  "    Address: 0x01",
                  "    Control field: I, N(R) = 0, N(S) = 0 (0x00)",
                  "        000. .... = N(R) = 0",
                  "        .... 000. = N(S) = 0",
                  "        .... ...0 = Information frame"});
}

// A frame and the address columns its side gives it.
struct side_case {
    const char *bytes;
    bool from_other_side;  // from the DCE, or from the network
    const char *source;
    const char *destination;
};

inline void expect_side_columns(int encapsulation, std::initializer_list<side_case> cases)
{
    for (const side_case &c : cases) {
        SCOPED_TRACE(c.bytes);
        kvn_pseudo_header ph = encapsulation == KVN_ENCAP_LAPD ? isdn_side(c.from_other_side)
                                                               : lapb_side(c.from_other_side);
        decoded_frame out = decode_frame(hex(c.bytes), encapsulation, 0, &ph);
        EXPECT_EQ(out.source, c.source);
        EXPECT_EQ(out.destination, c.destination);
    }
}
