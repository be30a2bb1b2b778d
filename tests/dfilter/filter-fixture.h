// Test protocols with fields of every type, and decoded trees over small frames, for the filter tests,
// the filter fuzz target and the filter benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "proto.h"

// Field ids of the test protocols, filled by filter_fixture_setup.
struct filter_fixture_ids {
    int xeth, xeth_dst, xeth_src, xeth_addr, xeth_type;
    int xip, xip_version, xip_len, xip_flags_df, xip_ttl, xip_proto, xip_checksum_bad, xip_src, xip_dst, xip_addr;
    int xtcp, xtcp_srcport, xtcp_dstport, xtcp_port, xtcp_seq, xtcp_flags, xtcp_flags_syn, xtcp_flags_ack;
    int xudp, xudp_port;
    int xall, xall_int8, xall_int16, xall_int24, xall_int32, xall_uint24, xall_double, xall_double2, xall_string,
        xall_bytes, xall_ipv6, xall_ipxnet, xall_flag, xall_abstime, xall_reltime;
};
extern filter_fixture_ids fx;

// Starts the decoding core once, adds the test protocols and rebuilds the abbreviation index
// (as a plug-in does). Host names resolve through a fixed table: "gateway.test" is 10.9.8.7.
void filter_fixture_setup();

// The addresses and values of one test frame.
struct tcp_frame_values {
    uint8_t eth_dst[6] = {0x00, 0xa0, 0xc9, 0x14, 0xc8, 0x29};
    uint8_t eth_src[6] = {0x08, 0x00, 0x20, 0x01, 0x02, 0x03};
    uint8_t ip_src[4] = {10, 1, 2, 3};
    uint8_t ip_dst[4] = {192, 168, 0, 1};
    uint16_t src_port = 1025;
    uint16_t dst_port = 80;
    uint8_t tcp_flags = 0x12;   // SYN and ACK
    uint16_t checksum_bad = 2;  // an FT_BOOLEAN without a mask, set but not 1
    std::string payload = "GET / HTTP/1.0\r\n";
};

// A decoded test frame: its bytes, of which captured_length are present, and its tree.
struct test_packet {
    std::vector<uint8_t> bytes;
    uint32_t captured_length = 0;
    proto_node *tree = nullptr;

    test_packet() = default;
    test_packet(const test_packet &) = delete;
    test_packet &operator=(const test_packet &) = delete;
    test_packet(test_packet &&other) noexcept;
    ~test_packet();
};

// frame, xeth, xip and xtcp items over a 14 + 20 + 20 byte header and the payload.
test_packet make_tcp_packet(const tcp_frame_values &frame = {});
// frame, xeth, xip and xudp (port 53 twice).
test_packet make_udp_packet();
// frame and one xall item holding a field of every type (two ipv6 items: ::1 and fe80::1).
test_packet make_all_types_packet();
