// IPX datagrams for the tests of IPX and what it carries.
#include "ipx-frames.h"

#include "decoder-harness.h"

std::vector<uint8_t> ipx_be16(uint16_t v)
{
    return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

std::vector<uint8_t> ipx(uint8_t type, uint16_t dst_socket, uint16_t src_socket, const std::vector<uint8_t> &payload,
                         uint16_t length, bool reply)
{
    uint16_t total = length ? length : static_cast<uint16_t>(30 + payload.size());
    std::vector<uint8_t> client = hex("00000001 00a0c914c829");
    std::vector<uint8_t> server = hex("00000002 080020010203");
    return hex("ffff") + ipx_be16(total) + std::vector<uint8_t>{0x02, type} + (reply ? server : client) +
           ipx_be16(dst_socket) + (reply ? client : server) + ipx_be16(src_socket) + payload;
}

std::vector<uint8_t> ipx_frame(uint8_t type, uint16_t dst_socket, uint16_t src_socket,
                               const std::vector<uint8_t> &payload, uint16_t length, bool reply)
{
    return ether2_header(0x8137) + ipx(type, dst_socket, src_socket, payload, length, reply);
}

std::string ipx_lines(int length, const char *type, const char *dst_socket, const char *src_socket)
{
    return lines({"Internetwork Packet eXchange",
                  "    Checksum: 0xffff",
                  "    Length: " + std::to_string(length) + " bytes",
                  "    Transport Control: 2 hops",
                  std::string("    Packet Type: ") + type,
                  "    Destination Network: 0x00000001 (00000001)",
                  "    Destination Node: 00:a0:c9:14:c8:29 (00:a0:c9:14:c8:29)",
                  std::string("    Destination Socket: ") + dst_socket,
                  "    Source Network: 0x00000002 (00000002)",
                  "    Source Node: 08:00:20:01:02:03 (08:00:20:01:02:03)",
                  std::string("    Source Socket: ") + src_socket});
}
