// ONC RPC messages over UDP and TCP between test hosts, for the tests of RPC and its programs.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "decoder-harness.h"

// Big-endian words, one after the other.
std::vector<uint8_t> xdr_words(std::initializer_list<uint32_t> words);
// A counted string: its length word, its bytes and the fill to a multiple of 4.
std::vector<uint8_t> xdr_string(const std::string &text);

// A call with empty (AUTH_NULL) credentials and verifier, unless credentials are given.
std::vector<uint8_t> rpc_call(uint32_t xid, uint32_t program, uint32_t version, uint32_t procedure,
                              const std::vector<uint8_t> &arguments = {},
                              const std::vector<uint8_t> &credentials = xdr_words({0, 0}));
// An accepted reply with an empty verifier: the accept state, then the results.
std::vector<uint8_t> rpc_reply(uint32_t xid, uint32_t accept_state, const std::vector<uint8_t> &results = {});

// The client 10.0.0.1, port 40001, and the server 10.0.0.2, port 111; hosts are named by the last
// byte of 10.0.0.x.
constexpr uint8_t rpc_client = 1;
constexpr uint8_t rpc_server = 2;
constexpr uint16_t rpc_client_port = 40001;
constexpr uint16_t rpc_server_port = 111;

// An Ethernet frame of ipv4_frame with other host bytes for its addresses (10.0.0.x), its IPv4
// header checksum made again.
std::vector<uint8_t> between_hosts(std::vector<uint8_t> frame, uint8_t source, uint8_t destination);

// A UDP datagram from the client to the server (a call), or back (a reply; from another server
// when one is named).
std::vector<uint8_t> udp_call(const std::vector<uint8_t> &message, uint16_t client_port = rpc_client_port);
std::vector<uint8_t> udp_reply(const std::vector<uint8_t> &message, uint8_t server = rpc_server,
                               uint16_t client_port = rpc_client_port);
// The same over TCP, the message after its record mark (the last fragment).
std::vector<uint8_t> tcp_call(const std::vector<uint8_t> &message);
std::vector<uint8_t> tcp_reply(const std::vector<uint8_t> &message);
// A call in a TCP segment without its record mark.
std::vector<uint8_t> tcp_call_unmarked(const std::vector<uint8_t> &message);
