// The RTSP exchange the streaming tests share: a SETUP reply that announces the media ports, and
// datagrams on them.
#pragma once

#include <string>
#include <vector>

#include "decoder-harness.h"

// A TCP segment of text between the RTSP server (port 554) and a client on port 1030.
inline std::vector<uint8_t> rtsp_segment(const std::string &text, bool from_server = true)
{
    tcp_segment_fields fields;
    fields.src_port = from_server ? 554 : 1030;
    fields.dst_port = from_server ? 1030 : 554;
    fields.flags = 0x18;  // PSH, ACK
    return ipv4_frame(6, tcp_header(fields) + std::vector<uint8_t>(text.begin(), text.end()));
}

// The server's SETUP reply: RTP from 6256 to 4588, RTCP from 6257 to 4589.
inline std::vector<uint8_t> rtsp_setup_reply()
{
    return rtsp_segment("RTSP/1.0 200 OK\r\nCSeq: 3\r\n"
                        "Transport: RTP/AVP;unicast;client_port=4588-4589;server_port=6256-6257\r\n\r\n");
}

inline std::vector<uint8_t> media_datagram(uint16_t src_port, uint16_t dst_port, const std::vector<uint8_t> &payload)
{
    return ipv4_frame(17, udp_header(src_port, dst_port, payload.size()) + payload);
}
