// orvandel-bench-capture: the load benchmark's capture, written as a busy link carries traffic.
//
// A few dozen TCP conversations run at once, each with its handshake, requests, responses acknowledged
// every second segment and its teardown; DNS and NTP come as request/response pairs; a media stream,
// ICMP and ICMPv6 echoes, ARP and IGMP fill the rest. Some conversations run over IPv6 and some on an
// 802.1Q-tagged segment. Everything is drawn from a seeded generator, so a file is made again byte
// for byte.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "frame-builder.h"
#include "kelvane.h"

using namespace frame_builder;

namespace {

const mac client_side_mac = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
const mac router_mac = {0x00, 0xaa, 0xbb, 0xcc, 0xdd, 0xee};
const mac broadcast = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
const mac zero_mac = {0, 0, 0, 0, 0, 0};
const ipv4 router_ip = {192, 168, 1, 1};
const ipv4 dns_server = {10, 0, 0, 53};
const ipv4 ntp_server = {10, 0, 0, 123};
const uint16_t tagged_vlan = 10;

// A reproducible pseudo-random sequence.
struct lcg {
    uint64_t state;
    uint32_t next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state >> 33);
    }
    uint32_t below(uint32_t n) { return next() % n; }
    bool percent(uint32_t p) { return below(100) < p; }
};

// Either family, as the frame builder wants it.
struct address {
    bool v6 = false;
    ipv4 a4{};
    ipv6 a6{};
};

// Frames in both directions between a client behind the router and a server beyond it.
struct path {
    address client, server;
    uint16_t vlan = 0;  // 0: untagged

    bytes ip_frame(bool from_client, uint8_t protocol, const bytes &payload, uint16_t id) const
    {
        const mac &dst = from_client ? router_mac : client_side_mac;
        const mac &src = from_client ? client_side_mac : router_mac;
        const address &from = from_client ? client : server;
        const address &to = from_client ? server : client;
        bytes packet = from.v6 ? ipv6_packet(from.a6, to.a6, protocol, payload)
                               : ipv4_packet(from.a4, to.a4, protocol, payload, id, from_client ? 64 : 57);
        uint16_t type = from.v6 ? 0x86dd : 0x0800;
        return vlan ? ethernet_vlan(dst, src, vlan, type, packet) : ethernet(dst, src, type, packet);
    }

    bytes tcp(bool from_client, uint16_t client_port, uint16_t server_port, uint32_t seq, uint32_t ack, uint8_t flags,
              const bytes &payload, uint16_t id, const bytes &options = {}) const
    {
        uint16_t sport = from_client ? client_port : server_port;
        uint16_t dport = from_client ? server_port : client_port;
        const address &from = from_client ? client : server;
        const address &to = from_client ? server : client;
        bytes segment = from.v6 ? tcp_segment(from.a6, to.a6, sport, dport, seq, ack, flags, payload, 64240, options)
                                : tcp_segment(from.a4, to.a4, sport, dport, seq, ack, flags, payload, 64240, options);
        return ip_frame(from_client, 6, segment, id);
    }

    bytes udp(bool from_client, uint16_t client_port, uint16_t server_port, const bytes &payload, uint16_t id) const
    {
        uint16_t sport = from_client ? client_port : server_port;
        uint16_t dport = from_client ? server_port : client_port;
        const address &from = from_client ? client : server;
        const address &to = from_client ? server : client;
        bytes datagram = from.v6 ? udp_datagram(from.a6, to.a6, sport, dport, payload)
                                 : udp_datagram(from.a4, to.a4, sport, dport, payload);
        return ip_frame(from_client, 17, datagram, id);
    }
};

address v4(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    address x;
    x.a4 = {a, b, c, d};
    return x;
}

address v6(uint8_t net, uint16_t host)
{
    address x;
    x.v6 = true;
    x.a6 = {0x20,
            0x01,
            0x0d,
            0xb8,
            0,
            net,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            static_cast<uint8_t>(host >> 8),
            static_cast<uint8_t>(host)};
    return x;
}

// The servers the conversations reach, and the ports they serve.
struct service {
    uint16_t port;
    uint32_t weight;
    uint32_t request_min, request_spread;    // bytes of one request
    uint32_t response_min, response_spread;  // bytes of one response
    uint32_t requests_max;
};
const service services[] = {
    {80, 35, 180, 400, 600, 24000, 4},   // web
    {443, 45, 120, 700, 400, 60000, 6},  // TLS
    {22, 8, 36, 60, 36, 300, 40},        // an interactive shell: small segments both ways
    {25, 4, 40, 200, 40, 120, 8},        // mail: a dialogue of short lines
    {8080, 8, 200, 300, 2000, 120000, 2},
};

const service &pick_service(lcg &r)
{
    uint32_t total = 0;
    for (const service &s : services)
        total += s.weight;
    uint32_t n = r.below(total);
    for (const service &s : services) {
        if (n < s.weight)
            return s;
        n -= s.weight;
    }
    return services[0];
}

bytes filler(uint32_t length, uint32_t seed)
{
    bytes b(length);
    for (uint32_t i = 0; i < length; i++)
        b[i] = static_cast<uint8_t>((i * 31 + seed) & 0xff);
    return b;
}

// One TCP conversation from its SYN to its last ACK.
struct conversation {
    enum stage {
        OPEN,
        OPEN_REPLY,
        OPEN_ACK,
        REQUEST,
        RESPONSE,
        CLIENT_ACK,
        CLIENT_FIN,
        SERVER_FIN,
        LAST_ACK,
        DONE
    };
    path p;
    const service *svc = nullptr;
    uint16_t client_port = 0;
    uint32_t cseq = 0, sseq = 0;
    uint32_t requests_left = 0, response_left = 0;
    int segments_unacked = 0;
    stage next = OPEN;
    bool reset = false;

    bytes step(lcg &r, uint16_t id)
    {
        const uint16_t sport = svc->port;
        const bytes mss = {2, 4, 0x05, 0xb4};
        bytes f;
        switch (next) {
        case OPEN:
            f = p.tcp(true, client_port, sport, cseq, 0, SYN, {}, id, mss);
            cseq++;
            next = OPEN_REPLY;
            break;
        case OPEN_REPLY:
            f = p.tcp(false, client_port, sport, sseq, cseq, SYN | ACK, {}, id, mss);
            sseq++;
            next = OPEN_ACK;
            break;
        case OPEN_ACK:
            f = p.tcp(true, client_port, sport, cseq, sseq, ACK, {}, id);
            next = REQUEST;
            break;
        case REQUEST: {
            uint32_t length = svc->request_min + r.below(svc->request_spread);
            f = p.tcp(true, client_port, sport, cseq, sseq, PSH | ACK, filler(length, cseq), id);
            cseq += length;
            response_left = svc->response_min + r.below(svc->response_spread);
            segments_unacked = 0;
            next = RESPONSE;
            break;
        }
        case RESPONSE: {
            uint32_t length = response_left < 1460 ? response_left : 1460;
            response_left -= length;
            uint8_t flags = response_left == 0 ? PSH | ACK : ACK;
            f = p.tcp(false, client_port, sport, sseq, cseq, flags, filler(length, sseq), id);
            sseq += length;
            segments_unacked++;
            if (response_left == 0 || segments_unacked == 2)
                next = CLIENT_ACK;
            break;
        }
        case CLIENT_ACK:
            f = p.tcp(true, client_port, sport, cseq, sseq, ACK, {}, id);
            segments_unacked = 0;
            if (response_left > 0)
                next = RESPONSE;
            else if (--requests_left > 0)
                next = REQUEST;
            else
                next = CLIENT_FIN;
            break;
        case CLIENT_FIN:
            if (reset) {
                f = p.tcp(true, client_port, sport, cseq, sseq, RST | ACK, {}, id);
                next = DONE;
                break;
            }
            f = p.tcp(true, client_port, sport, cseq, sseq, FIN | ACK, {}, id);
            cseq++;
            next = SERVER_FIN;
            break;
        case SERVER_FIN:
            f = p.tcp(false, client_port, sport, sseq, cseq, FIN | ACK, {}, id);
            sseq++;
            next = LAST_ACK;
            break;
        case LAST_ACK:
        case DONE:
            f = p.tcp(true, client_port, sport, cseq, sseq, ACK, {}, id);
            next = DONE;
            break;
        }
        return f;
    }
};

struct traffic {
    lcg r;
    std::vector<conversation> live;
    std::deque<bytes> replies;  // the other half of request/response pairs
    uint16_t next_port = 20000;
    uint16_t ip_id = 1;

    explicit traffic(uint64_t seed, size_t concurrent) : r{seed}
    {
        live.resize(concurrent);
        for (conversation &c : live)
            start(c);
    }

    path random_path(bool allow_v6)
    {
        path p;
        bool tagged = r.percent(10);
        bool six = allow_v6 && r.percent(15);
        uint32_t server = r.below(100);
        // A few busy servers and a long tail of others.
        uint8_t server_host = server < 40 ? 80 : server < 60 ? 81 : static_cast<uint8_t>(10 + server);
        if (six) {
            p.client = v6(tagged ? 3 : 1, static_cast<uint16_t>(2 + r.below(200)));
            p.server = v6(2, server_host);
        } else {
            p.client = v4(192, 168, tagged ? 2 : 1, static_cast<uint8_t>(2 + r.below(200)));
            p.server = v4(10, 0, static_cast<uint8_t>(server % 4), server_host);
        }
        p.vlan = tagged ? tagged_vlan : 0;
        return p;
    }

    void start(conversation &c)
    {
        c = conversation{};
        c.p = random_path(true);
        c.svc = &pick_service(r);
        c.client_port = next_port++;
        if (next_port < 20000)
            next_port = 20000;
        c.cseq = r.next();
        c.sseq = r.next();
        c.requests_left = 1 + r.below(c.svc->requests_max);
        c.reset = r.percent(3);
    }

    bytes dns_pair()
    {
        static const char *const names[] = {
            "www.example.com", "mail.example.org", "cdn.example.net", "api.example.com", "a.b.c.example"};
        path p = random_path(false);
        p.server.a4 = dns_server;
        uint16_t port = static_cast<uint16_t>(32768 + r.below(28000));
        uint16_t query_id = static_cast<uint16_t>(r.next());
        const char *name = names[r.below(5)];
        ipv4 answer = {93, 184, static_cast<uint8_t>(r.below(256)), static_cast<uint8_t>(r.below(256))};
        replies.push_back(p.udp(false, port, 53, dns_message(query_id, name, true, answer), ip_id++));
        return p.udp(true, port, 53, dns_message(query_id, name, false), ip_id++);
    }

    bytes ntp_pair()
    {
        path p = random_path(false);
        p.server.a4 = ntp_server;
        bytes request(48, 0);
        request[0] = 0x23;
        bytes reply = filler(48, r.next());
        reply[0] = 0x24;
        replies.push_back(p.udp(false, 123, 123, reply, ip_id++));
        return p.udp(true, 123, 123, request, ip_id++);
    }

    bytes media()
    {
        path p;
        p.client = v4(192, 168, 1, 77);
        p.server = v4(10, 0, 3, 200);
        return p.udp(false, 16384, 5004, filler(172, r.next()), ip_id++);
    }

    bytes echo_pair()
    {
        path p = random_path(true);
        uint16_t seq = static_cast<uint16_t>(r.next());
        bytes data = filler(56, seq);
        if (p.client.v6) {
            replies.push_back(p.ip_frame(false, 58, icmpv6_echo(p.server.a6, p.client.a6, 129, 0x4242, seq, data), 0));
            return p.ip_frame(true, 58, icmpv6_echo(p.client.a6, p.server.a6, 128, 0x4242, seq, data), 0);
        }
        replies.push_back(p.ip_frame(false, 1, icmp_echo(0, 0x4242, seq, data), ip_id++));
        return p.ip_frame(true, 1, icmp_echo(8, 0x4242, seq, data), ip_id++);
    }

    bytes arp_pair()
    {
        ipv4 asker = {192, 168, 1, static_cast<uint8_t>(2 + r.below(200))};
        mac asker_mac = client_side_mac;
        asker_mac[5] = asker[3];
        replies.push_back(ethernet(asker_mac, router_mac, 0x0806, arp(2, router_mac, router_ip, asker_mac, asker)));
        return ethernet(broadcast, asker_mac, 0x0806, arp(1, asker_mac, asker, zero_mac, router_ip));
    }

    bytes igmp()
    {
        ipv4 from = {192, 168, 1, static_cast<uint8_t>(2 + r.below(200))};
        ipv4 group = {239, 1, 1, static_cast<uint8_t>(r.below(8))};
        const mac group_mac = {0x01, 0x00, 0x5e, 0x01, 0x01, group[3]};
        return ethernet(
            group_mac, client_side_mac, 0x0800, ipv4_packet(from, group, 2, igmp_report(group), ip_id++, 1));
    }

    bytes next_frame()
    {
        // A pending reply goes out soon after its request, not always at once.
        if (!replies.empty() && r.percent(60)) {
            bytes f = std::move(replies.front());
            replies.pop_front();
            return f;
        }
        uint32_t kind = r.below(1000);
        if (kind < 860) {
            conversation &c = live[r.below(static_cast<uint32_t>(live.size()))];
            bytes f = c.step(r, ip_id++);
            if (c.next == conversation::DONE)
                start(c);
            return f;
        }
        if (kind < 920)
            return dns_pair();
        if (kind < 935)
            return ntp_pair();
        if (kind < 970)
            return media();
        if (kind < 990)
            return echo_pair();
        if (kind < 997)
            return arp_pair();
        return igmp();
    }
};

bool write_traffic(const char *path_name, unsigned long count, uint64_t seed)
{
    int err = 0;
    kvn_writer *w = kvn_writer_open(path_name, KVN_FILE_LIBPCAP, KVN_ENCAP_ETHER, 65535, &err);
    if (!w) {
        fprintf(stderr, "orvandel-bench-capture: %s: %s\n", path_name, kvn_error_text(err));
        return false;
    }
    traffic t(seed, 40);
    uint64_t time_us = 1200000000ULL * 1000000ULL;
    bool ok = true;
    for (unsigned long i = 0; i < count && ok; i++) {
        bytes frame = t.next_frame();
        time_us += 5 + t.r.below(120);
        kvn_packet_header h{};
        h.seconds = static_cast<int32_t>(time_us / 1000000);
        h.microseconds = static_cast<int32_t>(time_us % 1000000);
        h.wire_length = static_cast<uint32_t>(frame.size());
        h.captured_length = h.wire_length;
        h.encapsulation = KVN_ENCAP_ETHER;
        ok = kvn_write_record(w, &h, frame.data(), &err);
    }
    if (!ok)
        fprintf(stderr, "orvandel-bench-capture: %s\n", kvn_error_text(err));
    if (!kvn_writer_close(w, &err)) {
        fprintf(stderr, "orvandel-bench-capture: %s\n", kvn_error_text(err));
        ok = false;
    }
    return ok;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4) {
        fprintf(stderr, "usage: orvandel-bench-capture FRAMES FILE [SEED]\n");
        return 2;
    }
    char *end;
    errno = 0;
    unsigned long frames = strtoul(argv[1], &end, 10);
    if (errno || *end || frames == 0) {
        fprintf(stderr, "orvandel-bench-capture: %s is no number of frames\n", argv[1]);
        return 2;
    }
    uint64_t seed = argc == 4 ? strtoull(argv[3], nullptr, 10) : 1;
    return write_traffic(argv[2], frames, seed) ? 0 : 1;
}
