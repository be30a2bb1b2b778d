// Frames built byte by byte for fixtures, samples, decoder tests and benchmarks: Ethernet, ARP, IPv4, IPv6,
// ICMP, TCP, UDP, their headers alone, and DNS.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace frame_builder {

using bytes = std::vector<uint8_t>;
using mac = std::array<uint8_t, 6>;
using ipv4 = std::array<uint8_t, 4>;
using ipv6 = std::array<uint8_t, 16>;

inline void put16(bytes &b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

inline void put32(bytes &b, uint32_t v)
{
    put16(b, v >> 16);
    put16(b, v & 0xffff);
}

template <class C>
inline void append(bytes &b, const C &more)
{
    b.insert(b.end(), more.begin(), more.end());
}

inline bytes text(const std::string &s)
{
    return bytes(s.begin(), s.end());
}

// The Internet checksum of the bytes, starting from a partial sum.
inline uint16_t checksum(const bytes &b, uint32_t sum = 0)
{
    for (size_t i = 0; i + 1 < b.size(); i += 2)
        sum += static_cast<uint32_t>(b[i] << 8 | b[i + 1]);
    if (b.size() % 2)
        sum += static_cast<uint32_t>(b.back() << 8);
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

inline void set16(bytes &b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

// The 14-byte Ethernet header alone: addresses, then the type (or the 802.3 length).
inline bytes ethernet_header(const mac &dst, const mac &src, uint16_t type_or_length)
{
    bytes b;
    append(b, dst);
    append(b, src);
    put16(b, type_or_length);
    return b;
}

inline bytes ethernet(const mac &dst, const mac &src, uint16_t type, const bytes &payload)
{
    bytes b = ethernet_header(dst, src, type);
    append(b, payload);
    // Ethernet pads to its 60-byte minimum.
    if (b.size() < 60)
        b.resize(60, 0);
    return b;
}

// Ethernet with an 802.1Q tag (priority 0, the VLAN's id) before the type.
inline bytes ethernet_vlan(const mac &dst, const mac &src, uint16_t vlan_id, uint16_t type, const bytes &payload)
{
    bytes tagged;
    put16(tagged, vlan_id & 0x0fff);
    put16(tagged, type);
    append(tagged, payload);
    return ethernet(dst, src, 0x8100, tagged);
}

// 802.3 with an LLC header: length, DSAP, SSAP, control.
inline bytes ethernet_llc(const mac &dst, const mac &src, uint8_t dsap, uint8_t ssap, uint8_t control,
                          const bytes &payload)
{
    bytes b = ethernet_header(dst, src, static_cast<uint16_t>(3 + payload.size()));
    b.push_back(dsap);
    b.push_back(ssap);
    b.push_back(control);
    append(b, payload);
    if (b.size() < 60)
        b.resize(60, 0);
    return b;
}

inline bytes arp(uint16_t op, const mac &sender_mac, const ipv4 &sender_ip, const mac &target_mac,
                 const ipv4 &target_ip)
{
    bytes b;
    put16(b, 1);       // Ethernet
    put16(b, 0x0800);  // IPv4
    b.push_back(6);
    b.push_back(4);
    put16(b, op);
    append(b, sender_mac);
    append(b, sender_ip);
    append(b, target_mac);
    append(b, target_ip);
    return b;
}

// An IPv4 header (don't fragment) with a correct checksum for a payload of payload_length bytes;
// options must be a multiple of 4 bytes long.
inline bytes ipv4_header(const ipv4 &src, const ipv4 &dst, uint8_t protocol, size_t payload_length, uint16_t id = 1,
                         uint8_t ttl = 64, uint8_t tos = 0, const bytes &options = {})
{
    size_t header_length = 20 + options.size();
    bytes b;
    b.push_back(static_cast<uint8_t>(0x40 | header_length / 4));
    b.push_back(tos);
    put16(b, static_cast<uint32_t>(header_length + payload_length));
    put16(b, id);
    put16(b, 0x4000);  // don't fragment
    b.push_back(ttl);
    b.push_back(protocol);
    put16(b, 0);
    append(b, src);
    append(b, dst);
    append(b, options);
    set16(b, 10, checksum(b));
    return b;
}

inline bytes ipv4_packet(const ipv4 &src, const ipv4 &dst, uint8_t protocol, const bytes &payload, uint16_t id = 1,
                         uint8_t ttl = 64, uint8_t tos = 0)
{
    bytes b = ipv4_header(src, dst, protocol, payload.size(), id, ttl, tos);
    append(b, payload);
    return b;
}

// An IPv6 header for a payload (extension headers included) of payload_length bytes.
inline bytes ipv6_header(const ipv6 &src, const ipv6 &dst, uint8_t next_header, size_t payload_length,
                         uint8_t hop_limit = 64)
{
    bytes b;
    put32(b, 0x60000000);
    put16(b, static_cast<uint32_t>(payload_length));
    b.push_back(next_header);
    b.push_back(hop_limit);
    append(b, src);
    append(b, dst);
    return b;
}

inline bytes ipv6_packet(const ipv6 &src, const ipv6 &dst, uint8_t next_header, const bytes &payload,
                         uint8_t hop_limit = 64)
{
    bytes b = ipv6_header(src, dst, next_header, payload.size(), hop_limit);
    append(b, payload);
    return b;
}

// The partial sum of a transport pseudo-header.
template <class A>
inline uint32_t pseudo_sum(const A &src, const A &dst, uint8_t protocol, size_t length)
{
    bytes p;
    append(p, src);
    append(p, dst);
    uint32_t sum = static_cast<uint16_t>(~checksum(p));
    sum += protocol;
    sum += static_cast<uint32_t>(length >> 16) + static_cast<uint32_t>(length & 0xffff);
    return sum;
}

enum : uint8_t {
    FIN = 0x01,
    SYN = 0x02,
    RST = 0x04,
    PSH = 0x08,
    ACK = 0x10,
    URG = 0x20
};

// A TCP header with its checksum left 0; options must be a multiple of 4 bytes long.
inline bytes tcp_header(uint16_t sport, uint16_t dport, uint32_t seq, uint32_t ack, uint8_t flags,
                        uint16_t window = 65535, const bytes &options = {}, uint16_t urgent_pointer = 0)
{
    bytes b;
    put16(b, sport);
    put16(b, dport);
    put32(b, seq);
    put32(b, ack);
    b.push_back(static_cast<uint8_t>((20 + options.size()) / 4 << 4));
    b.push_back(flags);
    put16(b, window);
    put16(b, 0);
    put16(b, urgent_pointer);
    append(b, options);
    return b;
}

template <class A>
inline bytes tcp_segment(const A &src, const A &dst, uint16_t sport, uint16_t dport, uint32_t seq, uint32_t ack,
                         uint8_t flags, const bytes &payload, uint16_t window = 65535, const bytes &options = {})
{
    bytes b = tcp_header(sport, dport, seq, ack, flags, window, options);
    append(b, payload);
    set16(b, 16, checksum(b, pseudo_sum(src, dst, 6, b.size())));
    return b;
}

// A UDP header whose length covers a payload of payload_length bytes, its checksum left 0.
inline bytes udp_header(uint16_t sport, uint16_t dport, size_t payload_length)
{
    bytes b;
    put16(b, sport);
    put16(b, dport);
    put16(b, static_cast<uint32_t>(8 + payload_length));
    put16(b, 0);
    return b;
}

template <class A>
inline bytes udp_datagram(const A &src, const A &dst, uint16_t sport, uint16_t dport, const bytes &payload)
{
    bytes b = udp_header(sport, dport, payload.size());
    append(b, payload);
    uint16_t sum = checksum(b, pseudo_sum(src, dst, 17, b.size()));
    set16(b, 6, sum == 0 ? 0xffff : sum);
    return b;
}

inline bytes icmp_echo(uint8_t type, uint16_t id, uint16_t seq, const bytes &data)
{
    bytes b{type, 0, 0, 0};
    put16(b, id);
    put16(b, seq);
    append(b, data);
    set16(b, 2, checksum(b));
    return b;
}

inline bytes icmpv6_echo(const ipv6 &src, const ipv6 &dst, uint8_t type, uint16_t id, uint16_t seq, const bytes &data)
{
    bytes b{type, 0, 0, 0};
    put16(b, id);
    put16(b, seq);
    append(b, data);
    set16(b, 2, checksum(b, pseudo_sum(src, dst, 58, b.size())));
    return b;
}

// IGMP version 2 membership report.
inline bytes igmp_report(const ipv4 &group)
{
    bytes b{0x16, 0, 0, 0, group[0], group[1], group[2], group[3]};
    set16(b, 2, checksum(b));
    return b;
}

// A DNS query for an A record, or its answer with one address.
inline bytes dns_message(uint16_t id, const std::string &name, bool response, const ipv4 &answer = {})
{
    bytes b;
    put16(b, id);
    put16(b, response ? 0x8180 : 0x0100);
    put16(b, 1);
    put16(b, response ? 1 : 0);
    put16(b, 0);
    put16(b, 0);
    size_t start = 0;
    while (start <= name.size()) {
        size_t dot = name.find('.', start);
        if (dot == std::string::npos)
            dot = name.size();
        b.push_back(static_cast<uint8_t>(dot - start));
        b.insert(b.end(), name.begin() + static_cast<long>(start), name.begin() + static_cast<long>(dot));
        start = dot + 1;
    }
    b.push_back(0);
    put16(b, 1);  // A
    put16(b, 1);  // IN
    if (response) {
        put16(b, 0xc00c);
        put16(b, 1);
        put16(b, 1);
        put32(b, 3600);
        put16(b, 4);
        append(b, answer);
    }
    return b;
}

}  // namespace frame_builder
