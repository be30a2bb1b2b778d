// The HDLC-family control field (I, S and U frames, basic and extended) shared by LLC, LAPB, LAPD
// and V.120; each caller passes its own control field and subtree.
#pragma once

#include <cstdint>

#include "packet.h"

// The low two bits of a U frame's control field.
inline int xdlc_is_u_frame(int control)
{
    return (control & 0x03) == 0x03;
}

// I frames and plain UI frames are the ones that carry a payload.
inline int xdlc_is_i_or_ui(int control)
{
    return (control & 0x01) == 0 || control == 0x03;
}

// Bytes the control field takes: two for extended I and S frames, else one.
inline int xdlc_control_length(int control, int is_extended)
{
    return is_extended && !xdlc_is_u_frame(control) ? 2 : 1;
}

// The control value without showing anything: extended I and S frames read both bytes (low byte
// first). Bytes that were not captured read as 0.
int xdlc_read_control(const uint8_t *pd, int offset, int is_response, int is_extended);

// Sets the Info column to the frame's kind and numbers, adds the control item (hf_control) with its
// bit items under a subtree of kind ett_control, and returns the control value. A field cut short
// by the end of the captured bytes shows nothing.
int xdlc_decode_control(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, int hf_control,
                        int ett_control, int is_response, int is_extended);
