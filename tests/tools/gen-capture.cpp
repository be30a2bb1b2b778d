// orvandel-gen-capture: writes the sample capture or a large mixed one through our own libpcap writer.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame-builder.h"
#include "kelvane.h"

using namespace frame_builder;

namespace {

const mac host_mac = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
const mac router_mac = {0x00, 0xaa, 0xbb, 0xcc, 0xdd, 0xee};
const mac broadcast = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
const mac zero_mac = {0, 0, 0, 0, 0, 0};
const ipv4 host_ip = {192, 168, 1, 10};
const ipv4 router_ip = {192, 168, 1, 1};
const ipv4 web_ip = {10, 0, 0, 80};
const ipv4 ping_ip = {10, 0, 0, 1};
const ipv6 host_ll = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0x02, 0x11, 0x22, 0xff, 0xfe, 0x33, 0x44, 0x55};
const ipv6 router_ll = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0x02, 0xaa, 0xbb, 0xff, 0xfe, 0xcc, 0xdd, 0xee};
const ipv6 host_v6 = {0x20, 0x01, 0x0d, 0xb8, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10};
const ipv6 server_v6 = {0x20, 0x01, 0x0d, 0xb8, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80};
const ipv6 mdns_v6 = {0xff, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xfb};

struct writer {
    kvn_writer *w = nullptr;
    uint64_t time_us = 0;
    unsigned long frames = 0;

    bool open(const char *path, uint64_t start_us)
    {
        int err = 0;
        w = kvn_writer_open(path, KVN_FILE_LIBPCAP, KVN_ENCAP_ETHER, 65535, &err);
        if (!w) {
            fprintf(stderr, "orvandel-gen-capture: %s: %s\n", path, kvn_error_text(err));
            return false;
        }
        time_us = start_us;
        return true;
    }

    // Writes a frame after the given pause, keeping at most captured bytes of it.
    bool put(const bytes &frame, uint64_t after_us, size_t captured = SIZE_MAX)
    {
        time_us += after_us;
        kvn_packet_header h{};
        h.seconds = static_cast<int32_t>(time_us / 1000000);
        h.microseconds = static_cast<int32_t>(time_us % 1000000);
        h.wire_length = static_cast<uint32_t>(frame.size());
        h.captured_length = static_cast<uint32_t>(captured < frame.size() ? captured : frame.size());
        h.encapsulation = KVN_ENCAP_ETHER;
        int err = 0;
        if (!kvn_write_record(w, &h, frame.data(), &err)) {
            fprintf(stderr, "orvandel-gen-capture: %s\n", kvn_error_text(err));
            return false;
        }
        frames++;
        return true;
    }

    bool close()
    {
        int err = 0;
        if (!kvn_writer_close(w, &err)) {
            fprintf(stderr, "orvandel-gen-capture: %s\n", kvn_error_text(err));
            return false;
        }
        return true;
    }
};

bytes v4(const mac &dst, const mac &src, const ipv4 &from, const ipv4 &to, uint8_t protocol, const bytes &payload,
         uint16_t id, uint8_t ttl = 64)
{
    return ethernet(dst, src, 0x0800, ipv4_packet(from, to, protocol, payload, id, ttl));
}

bytes v6(const mac &dst, const mac &src, const ipv6 &from, const ipv6 &to, uint8_t next, const bytes &payload,
         uint8_t hop_limit = 64)
{
    return ethernet(dst, src, 0x86dd, ipv6_packet(from, to, next, payload, hop_limit));
}

const std::string http_request = "GET /index.html HTTP/1.0\r\nHost: www.example.com\r\nUser-Agent: orvandel-sample\r\n"
                                 "Accept: */*\r\n\r\n";
const std::string http_response = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 38\r\n\r\n"
                                  "<html><body>Hello, world</body></html>";

// A small capture showing one of each: ARP, DNS over UDP, a whole HTTP exchange over TCP, ICMP,
// IGMP, ICMPv6, UDP and TCP over IPv6, an 802.3 LLC frame and a frame cut short by the snapshot length.
bool write_sample(writer &w)
{
    bool ok = true;
    ok &= w.put(ethernet(broadcast, host_mac, 0x0806, arp(1, host_mac, host_ip, zero_mac, router_ip)), 0);
    ok &= w.put(ethernet(host_mac, router_mac, 0x0806, arp(2, router_mac, router_ip, host_mac, host_ip)), 412);
    ok &= w.put(v4(router_mac,
                   host_mac,
                   host_ip,
                   router_ip,
                   17,
                   udp_datagram(host_ip, router_ip, 1025, 53, dns_message(0x1234, "www.example.com", false)),
                   0x0101),
                1250);
    ok &= w.put(v4(host_mac,
                   router_mac,
                   router_ip,
                   host_ip,
                   17,
                   udp_datagram(router_ip, host_ip, 53, 1025, dns_message(0x1234, "www.example.com", true, web_ip)),
                   0x2001),
                18311);
    uint32_t cseq = 1000, sseq = 5000;
    bytes mss = {2, 4, 0x05, 0xb4};
    ok &= w.put(v4(router_mac,
                   host_mac,
                   host_ip,
                   web_ip,
                   6,
                   tcp_segment(host_ip, web_ip, 1026, 80, cseq, 0, SYN, {}, 65535, mss),
                   0x0102),
                2003);
    ok &= w.put(v4(host_mac,
                   router_mac,
                   web_ip,
                   host_ip,
                   6,
                   tcp_segment(web_ip, host_ip, 80, 1026, sseq, cseq + 1, SYN | ACK, {}, 65535, mss),
                   0x3001,
                   57),
                24876);
    ok &= w.put(v4(router_mac,
                   host_mac,
                   host_ip,
                   web_ip,
                   6,
                   tcp_segment(host_ip, web_ip, 1026, 80, cseq + 1, sseq + 1, ACK, {}),
                   0x0103),
                95);
    ok &= w.put(v4(router_mac,
                   host_mac,
                   host_ip,
                   web_ip,
                   6,
                   tcp_segment(host_ip, web_ip, 1026, 80, cseq + 1, sseq + 1, PSH | ACK, text(http_request)),
                   0x0104),
                310);
    uint32_t cnext = cseq + 1 + static_cast<uint32_t>(http_request.size());
    ok &= w.put(v4(host_mac,
                   router_mac,
                   web_ip,
                   host_ip,
                   6,
                   tcp_segment(web_ip, host_ip, 80, 1026, sseq + 1, cnext, ACK, {}),
                   0x3002,
                   57),
                25102);
    ok &= w.put(v4(host_mac,
                   router_mac,
                   web_ip,
                   host_ip,
                   6,
                   tcp_segment(web_ip, host_ip, 80, 1026, sseq + 1, cnext, PSH | ACK | FIN, text(http_response)),
                   0x3003,
                   57),
                1877);
    uint32_t snext = sseq + 2 + static_cast<uint32_t>(http_response.size());
    ok &= w.put(v4(router_mac,
                   host_mac,
                   host_ip,
                   web_ip,
                   6,
                   tcp_segment(host_ip, web_ip, 1026, 80, cnext, snext, FIN | ACK, {}),
                   0x0105),
                402);
    ok &= w.put(v4(host_mac,
                   router_mac,
                   web_ip,
                   host_ip,
                   6,
                   tcp_segment(web_ip, host_ip, 80, 1026, snext, cnext + 1, ACK, {}),
                   0x3004,
                   57),
                24533);
    bytes ping(56);
    for (size_t i = 0; i < ping.size(); i++)
        ping[i] = static_cast<uint8_t>(i);
    ok &= w.put(v4(router_mac, host_mac, host_ip, ping_ip, 1, icmp_echo(8, 0x0301, 1, ping), 0x0106), 1000000);
    ok &= w.put(v4(host_mac, router_mac, ping_ip, host_ip, 1, icmp_echo(0, 0x0301, 1, ping), 0x4001, 63), 1210);
    const ipv4 group = {224, 0, 0, 251};
    const mac group_mac = {0x01, 0x00, 0x5e, 0x00, 0x00, 0xfb};
    ok &= w.put(v4(group_mac, host_mac, host_ip, group, 2, igmp_report(group), 0x0107, 1), 350000);
    const mac router_v6_mac = router_mac;
    ok &= w.put(v6(router_v6_mac, host_mac, host_ll, router_ll, 58, icmpv6_echo(host_ll, router_ll, 128, 7, 1, ping)),
                500000);
    ok &= w.put(v6(host_mac, router_v6_mac, router_ll, host_ll, 58, icmpv6_echo(router_ll, host_ll, 129, 7, 1, ping)),
                733);
    const mac mdns_mac = {0x33, 0x33, 0x00, 0x00, 0x00, 0xfb};
    ok &= w.put(v6(mdns_mac,
                   host_mac,
                   host_ll,
                   mdns_v6,
                   17,
                   udp_datagram(host_ll, mdns_v6, 5353, 5353, dns_message(0, "printer.local", false)),
                   255),
                200000);
    ok &= w.put(v6(router_mac,
                   host_mac,
                   host_v6,
                   server_v6,
                   6,
                   tcp_segment(host_v6, server_v6, 40000, 443, 77, 0, SYN, {}, 64800, mss)),
                100000);
    ok &= w.put(v6(host_mac,
                   router_mac,
                   server_v6,
                   host_v6,
                   6,
                   tcp_segment(server_v6, host_v6, 443, 40000, 9000, 78, RST | ACK, {}, 0)),
                31000);
    // A spanning-tree configuration BPDU: 802.3 with LLC.
    const mac bridge_group = {0x01, 0x80, 0xc2, 0x00, 0x00, 0x00};
    bytes bpdu(35, 0);
    ok &= w.put(ethernet_llc(bridge_group, router_mac, 0x42, 0x42, 0x03, bpdu), 400000);
    // A full-sized segment kept only in part, as a short snapshot length would.
    bytes bulk(1460);
    for (size_t i = 0; i < bulk.size(); i++)
        bulk[i] = static_cast<uint8_t>('a' + i % 26);
    ok &= w.put(v4(host_mac,
                   router_mac,
                   web_ip,
                   host_ip,
                   6,
                   tcp_segment(web_ip, host_ip, 80, 1027, 123456, 654321, ACK, bulk),
                   0x3005,
                   57),
                150000,
                96);
    return ok;
}

// A reproducible pseudo-random sequence.
struct lcg {
    uint64_t state;
    uint32_t next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state >> 33);
    }
    uint32_t below(uint32_t n) { return next() % n; }
};

ipv4 client_v4(uint32_t n)
{
    return ipv4{192, 168, static_cast<uint8_t>(1 + n / 250 % 4), static_cast<uint8_t>(2 + n % 250)};
}

ipv4 server_v4(uint32_t n)
{
    return ipv4{10, static_cast<uint8_t>(n % 8), static_cast<uint8_t>(n / 8 % 8), static_cast<uint8_t>(10 + n % 200)};
}

ipv6 address_v6(uint8_t net, uint32_t n)
{
    ipv6 a = host_v6;
    a[5] = net;
    a[14] = static_cast<uint8_t>(n >> 8);
    a[15] = static_cast<uint8_t>(n);
    return a;
}

// Traffic as a busy link carries it: HTTP and HTTPS over IPv4 and IPv6 (full segments and bare
// acknowledgements), DNS, other UDP, ICMP and ICMPv6 echoes, ARP and IGMP.
bool write_mixed(writer &w, unsigned long count, uint64_t seed)
{
    lcg r{seed};
    bytes full(1460), media(172);
    for (size_t i = 0; i < full.size(); i++)
        full[i] = static_cast<uint8_t>(i * 7);
    for (size_t i = 0; i < media.size(); i++)
        media[i] = static_cast<uint8_t>(i * 13);
    bytes ping(56, 0x61);
    static const char *const names[] = {"www.example.com", "mail.example.org", "cdn.example.net", "a.b.c.example"};
    for (unsigned long i = 0; i < count; i++) {
        uint32_t kind = r.below(100);
        uint32_t c = r.below(1000), s = r.below(500);
        ipv4 cl = client_v4(c), sv = server_v4(s);
        uint16_t cport = static_cast<uint16_t>(1024 + c * 37 % 60000);
        uint32_t seq = r.next(), ack = r.next();
        uint16_t id = static_cast<uint16_t>(i);
        uint64_t pause = r.below(400);
        bytes frame;
        if (kind < 30) {  // HTTP
            uint32_t step = r.below(4);
            if (step == 0)
                frame = v4(router_mac,
                           host_mac,
                           cl,
                           sv,
                           6,
                           tcp_segment(cl, sv, cport, 80, seq, ack, PSH | ACK, text(http_request)),
                           id);
            else if (step == 1)
                frame = v4(router_mac, host_mac, cl, sv, 6, tcp_segment(cl, sv, cport, 80, seq, ack, ACK, {}), id);
            else
                frame = v4(host_mac, router_mac, sv, cl, 6, tcp_segment(sv, cl, 80, cport, seq, ack, ACK, full), id);
        } else if (kind < 55) {  // HTTPS
            if (r.below(2))
                frame = v4(host_mac, router_mac, sv, cl, 6, tcp_segment(sv, cl, 443, cport, seq, ack, ACK, full), id);
            else
                frame = v4(router_mac, host_mac, cl, sv, 6, tcp_segment(cl, sv, cport, 443, seq, ack, ACK, {}), id);
        } else if (kind < 70) {  // DNS
            const char *name = names[r.below(4)];
            uint16_t qid = static_cast<uint16_t>(r.next());
            if (r.below(2))
                frame = v4(router_mac,
                           host_mac,
                           cl,
                           router_ip,
                           17,
                           udp_datagram(cl, router_ip, cport, 53, dns_message(qid, name, false)),
                           id);
            else
                frame = v4(host_mac,
                           router_mac,
                           router_ip,
                           cl,
                           17,
                           udp_datagram(router_ip, cl, 53, cport, dns_message(qid, name, true, sv)),
                           id);
        } else if (kind < 75) {  // other UDP
            frame = v4(host_mac, router_mac, sv, cl, 17, udp_datagram(sv, cl, 5004, 5004, media), id);
        } else if (kind < 83) {  // HTTPS over IPv6
            ipv6 a = address_v6(1, c), b = address_v6(2, s);
            if (r.below(2))
                frame = v6(host_mac, router_mac, b, a, 6, tcp_segment(b, a, 443, cport, seq, ack, ACK, full));
            else
                frame = v6(router_mac, host_mac, a, b, 6, tcp_segment(a, b, cport, 443, seq, ack, ACK, {}));
        } else if (kind < 87) {  // DNS over IPv6
            ipv6 a = address_v6(1, c), b = address_v6(2, 53);
            frame = v6(router_mac,
                       host_mac,
                       a,
                       b,
                       17,
                       udp_datagram(a, b, cport, 53, dns_message(static_cast<uint16_t>(seq), names[c % 4], false)));
        } else if (kind < 91) {  // ICMP
            frame = v4(router_mac, host_mac, cl, sv, 1, icmp_echo(r.below(2) ? 8 : 0, 0x77, id, ping), id);
        } else if (kind < 93) {  // ICMPv6
            ipv6 a = address_v6(1, c), b = address_v6(2, s);
            frame = v6(router_mac, host_mac, a, b, 58, icmpv6_echo(a, b, 128, 0x77, id, ping));
        } else if (kind < 98) {  // ARP
            frame = ethernet(broadcast, host_mac, 0x0806, arp(1, host_mac, cl, zero_mac, router_ip));
        } else {  // IGMP
            const ipv4 group = {239, 1, 1, static_cast<uint8_t>(c % 250)};
            frame = v4(broadcast, host_mac, cl, group, 2, igmp_report(group), id, 1);
        }
        if (!w.put(frame, pause))
            return false;
    }
    return true;
}

void usage()
{
    fprintf(stderr,
            "usage: orvandel-gen-capture sample FILE\n"
            "       orvandel-gen-capture mixed FRAMES FILE [SEED]\n");
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        usage();
        return 2;
    }
    writer w;
    bool ok;
    if (strcmp(argv[1], "sample") == 0 && argc == 3) {
        if (!w.open(argv[2], 1000000000ULL * 1000000ULL))
            return 1;
        ok = write_sample(w);
    } else if (strcmp(argv[1], "mixed") == 0 && (argc == 4 || argc == 5)) {
        char *end;
        errno = 0;
        unsigned long frames = strtoul(argv[2], &end, 10);
        if (errno || *end || frames == 0) {
            usage();
            return 2;
        }
        uint64_t seed = argc == 5 ? strtoull(argv[4], nullptr, 10) : 1;
        if (!w.open(argv[3], 1100000000ULL * 1000000ULL))
            return 1;
        ok = write_mixed(w, frames, seed);
    } else {
        usage();
        return 2;
    }
    ok = w.close() && ok;
    return ok ? 0 : 1;
}
