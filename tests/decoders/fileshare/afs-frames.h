// Rx packets of AFS calls between a client (10.0.0.1, port 33000) and the servers of 10.0.0.2, for
// the tests of Rx, AFS and its services.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decoder-harness.h"
#include "rpc-frames.h"

constexpr uint16_t afs_client_port = 33000;

// The words of an Rx header; the flags' client-initiated bit is set by the request builders.
struct rx_fields {
    uint32_t epoch = 1000;
    uint32_t cid = 0x2c4a1000;  // channel 0
    uint32_t call = 1;
    uint32_t seq = 1;
    uint32_t serial = 1;
    uint8_t type = 1;  // data
    uint8_t flags = 0;
    uint8_t user_status = 0;
    uint8_t security_index = 0;
    uint16_t spare = 0;
    uint16_t service_id = 1;
};

std::vector<uint8_t> rx_header(const rx_fields &rx);
// A UDP datagram from the client to the server's port, or back from it, carrying the payload.
std::vector<uint8_t> to_server(uint16_t server_port, const std::vector<uint8_t> &payload);
std::vector<uint8_t> from_server(uint16_t server_port, const std::vector<uint8_t> &payload);
// A data packet of the client with the operation word and its arguments.
std::vector<uint8_t> afs_request(uint16_t server_port, uint32_t opcode, const std::vector<uint8_t> &arguments = {},
                                 rx_fields rx = {});
// A data packet of the server with the results.
std::vector<uint8_t> afs_reply(uint16_t server_port, const std::vector<uint8_t> &results = {}, rx_fields rx = {});
// A server abort with its error code.
std::vector<uint8_t> afs_abort(uint16_t server_port, uint32_t code, rx_fields rx = {});
// A name as an array of characters, one in the last byte of each of its words, zero-filled.
std::vector<uint8_t> afs_chars(const std::string &name, size_t characters);

// The lines of the AFS item of a request or reply on a port, with the operation's item line
// ("Operation: fetch-data (130)") and the lines under it.
std::string afs_lines(const char *service, const char *direction, const char *operation,
                      std::initializer_list<std::string_view> arguments = {});

// Starts a capture of its own: no conversation and no request remembered.
void afs_new_capture();

// An exchange's cases are decoded request first: the reply case names its request.
tree_case reply_case(std::string name, std::vector<uint8_t> request, std::vector<uint8_t> reply, std::string info,
                     std::string tree);
