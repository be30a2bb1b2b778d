// IPX datagrams for the tests of IPX and what it carries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An IPX datagram from 00000002.080020010203 to 00000001.00a0c914c829 (the other way when
// reply), the payload after its header; a length of 0 means the header and the payload.
std::vector<uint8_t> ipx(uint8_t type, uint16_t dst_socket, uint16_t src_socket, const std::vector<uint8_t> &payload,
                         uint16_t length = 0, bool reply = false);
// The same in an Ethernet II frame of type 0x8137.
std::vector<uint8_t> ipx_frame(uint8_t type, uint16_t dst_socket, uint16_t src_socket,
                               const std::vector<uint8_t> &payload, uint16_t length = 0, bool reply = false);
// The IPX header lines of ipx() from the IPX item on.
std::string ipx_lines(int length, const char *type, const char *dst_socket, const char *src_socket);
std::vector<uint8_t> ipx_be16(uint16_t v);
