// Name resolution: host and service names, MAC names from ethers and manuf files, IPX network names.
#include "resolv.h"

#include <arpa/inet.h>
#include <glib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "byte-order.h"
#include "decoder-entries.h"
#include "platform.h"
#include "text-format.h"
#include "text-ring.h"
#include "util.h"
#include "value-text.h"

int name_resolution = 1;

namespace {

constexpr size_t max_name = 63;

std::string system_ethers = "/etc/ethers";
std::string system_manuf = "/usr/local/etc/manuf";
std::string system_ipxnets = "/etc/ipxnets";

int lookup_timeout_ms = 3000;
// After a look-up ran out of time the resolver is given ten times as long before it is asked again
// (30 s); meanwhile other addresses answer numerically without being cached, so that each can
// still be asked once later. The address that timed out keeps its numeric answer.
constexpr int resolver_rest_timeouts = 10;
std::chrono::steady_clock::time_point resolver_resting_until;

struct ether_name {
    std::string name;
    bool from_ethers;
};

struct caches {
    std::unordered_map<uint32_t, std::string> hosts;
    std::unordered_map<unsigned, std::string> tcp_services, udp_services;
    std::unordered_map<uint64_t, ether_name> ethers;
    bool manuf_loaded = false;
    std::unordered_map<uint32_t, std::string> vendors;  // by 3-byte prefix; the first line wins
    std::unordered_map<uint32_t, std::string> ipxnets;
};

caches &cache()
{
    static caches c;
    return c;
}

std::string cut(const std::string &s, size_t n = max_name)
{
    return s.size() > n ? s.substr(0, n) : s;
}

uint64_t ether_key(const uint8_t *a)
{
    uint64_t k = 0;
    for (int i = 0; i < 6; i++)
        k = (k << 8) | a[i];
    return k;
}

// ---- Name files ----

// The address and name fields of a line, comments dropped; false when it lacks either.
bool split_line(std::string line, std::string &address, std::string &name)
{
    size_t hash = line.find('#');
    if (hash != std::string::npos)
        line.resize(hash);
    const char *blanks = " \t\r\n";
    size_t a = line.find_first_not_of(blanks);
    if (a == std::string::npos)
        return false;
    size_t a_end = line.find_first_of(blanks, a);
    if (a_end == std::string::npos)
        return false;
    size_t n = line.find_first_not_of(blanks, a_end);
    if (n == std::string::npos)
        return false;
    size_t n_end = line.find_first_of(blanks, n);
    address = line.substr(a, a_end - a);
    name = cut(line.substr(n, n_end == std::string::npos ? std::string::npos : n_end - n));
    return true;
}

// One hexadecimal number at p, as scanf's "%x" reads it; advances p.
std::optional<uint32_t> hex_number(const char *&p)
{
    const char *q = p;
    if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X') && g_ascii_isxdigit(q[2]))
        q += 2;
    if (!g_ascii_isxdigit(*q))
        return std::nullopt;
    uint64_t v = 0;
    while (g_ascii_isxdigit(*q)) {
        v = (v << 4) | static_cast<uint64_t>(g_ascii_xdigit_value(*q));
        if (v > 0xffffffffULL)
            return std::nullopt;
        q++;
    }
    p = q;
    return static_cast<uint32_t>(v);
}

// count byte values separated by one of ":", "-" or "." (the same throughout), making up the field.
bool parse_bytes(const std::string &field, int count, uint8_t *out)
{
    for (char sep : {':', '-', '.'}) {
        const char *p = field.c_str();
        int i = 0;
        for (; i < count; i++) {
            if (i > 0) {
                if (*p != sep)
                    break;
                p++;
            }
            auto v = hex_number(p);
            if (!v || *v > 0xff)
                break;
            out[i] = static_cast<uint8_t>(*v);
        }
        if (i == count && *p == '\0')
            return true;
    }
    return false;
}

bool parse_ipxnet(const std::string &field, uint32_t *net)
{
    uint8_t b[4];
    if (parse_bytes(field, 4, b)) {
        *net = read_be32(b);
        return true;
    }
    const char *p = field.c_str();
    auto v = hex_number(p);
    if (!v || *p != '\0')
        return false;
    *net = *v;
    return true;
}

// Calls fn(address field, name) for each well-formed line until it returns true.
template <class Fn>
bool scan_file(const std::string &path, Fn fn)
{
    FILE *f = fopen(path.c_str(), "r");
    if (!f)
        return false;
    std::string line, address, name;
    bool found = false;
    while (!found && util_read_line(f, line)) {
        if (split_line(line, address, name))
            found = fn(address, name);
    }
    fclose(f);
    return found;
}

std::string personal_file(const char *name)
{
    char *path = util_user_file_path(name);
    std::string result = path ? path : "";
    g_free(path);
    return result;
}

// Searches the system file and then the personal one, each opened for this search alone.
template <class Fn>
bool scan_pair(const std::string &system_path, const char *personal_name, Fn fn)
{
    if (scan_file(system_path, fn))
        return true;
    std::string personal = personal_file(personal_name);
    return !personal.empty() && scan_file(personal, fn);
}

std::optional<std::string> ethers_name_of(const uint8_t *addr)
{
    std::string result;
    bool found = scan_pair(system_ethers, "ethers", [&](const std::string &field, const std::string &name) {
        uint8_t a[6];
        if (!parse_bytes(field, 6, a) || memcmp(a, addr, 6) != 0)
            return false;
        result = name;
        return true;
    });
    return found ? std::optional<std::string>(result) : std::nullopt;
}

// The vendor prefixes of the manuf file, read once, at the first MAC look-up.
void resolv_ether_init()
{
    caches &c = cache();
    if (c.manuf_loaded)
        return;
    c.manuf_loaded = true;
    scan_file(system_manuf, [&](const std::string &field, const std::string &name) {
        uint8_t p[3];
        if (parse_bytes(field, 3, p))
            c.vendors.emplace((uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2], cut(name, 8));
        return false;
    });
}

const ether_name &ether_record(const uint8_t *addr)
{
    resolv_ether_init();
    caches &c = cache();
    uint64_t key = ether_key(addr);
    auto it = c.ethers.find(key);
    if (it != c.ethers.end())
        return it->second;
    ether_name rec;
    if (auto name = ethers_name_of(addr)) {
        rec = {*name, true};
    } else {
        auto vendor = c.vendors.find((uint32_t(addr[0]) << 16) | (uint32_t(addr[1]) << 8) | addr[2]);
        if (vendor != c.vendors.end()) {
            char text[96];
            snprintf(text, sizeof text, "%s_%02x:%02x:%02x", vendor->second.c_str(), addr[3], addr[4], addr[5]);
            rec = {cut(text), false};
        } else {
            rec = {packet_ether_text(addr), false};
        }
    }
    return c.ethers.emplace(key, std::move(rec)).first->second;
}

// ---- Host look-ups, bounded in time ----

struct lookup_result {
    std::mutex lock;
    std::condition_variable done_cv;
    bool done = false;
    bool ok = false;
    std::string name;
    uint32_t address = 0;
};

// Runs one resolver call on its own thread and waits a bounded time for it; a call that takes
// longer is left to finish alone and counts as failed.
template <class Call>
bool bounded_lookup(Call call, std::string *name, uint32_t *address)
{
    if (std::chrono::steady_clock::now() < resolver_resting_until)
        return false;
    auto result = std::make_shared<lookup_result>();
    std::thread([result, call] {
        std::string n;
        uint32_t a = 0;
        bool ok = call(n, a);
        std::lock_guard<std::mutex> guard(result->lock);
        result->ok = ok;
        result->name = n;
        result->address = a;
        result->done = true;
        result->done_cv.notify_all();
    }).detach();
    std::unique_lock<std::mutex> guard(result->lock);
    if (!result->done_cv.wait_for(guard, std::chrono::milliseconds(lookup_timeout_ms), [&] { return result->done; })) {
        resolver_resting_until = std::chrono::steady_clock::now() +
                                 std::chrono::milliseconds(lookup_timeout_ms) * resolver_rest_timeouts;
        return false;
    }
    if (name)
        *name = result->name;
    if (address)
        *address = result->address;
    return result->ok;
}

bool timed_out_recently()
{
    return std::chrono::steady_clock::now() < resolver_resting_until;
}

// ---- Service names ----

using port_texts = text_ring<3, 12>;

// The port's service name, looked up once and kept either way.
const char *resolv_serv_name(unsigned port, const char *protocol, std::unordered_map<unsigned, std::string> &services)
{
    auto it = services.find(port);
    if (it != services.end())
        return it->second.c_str();
    char name[256];
    std::string answer;
    const platform_resolver_ops *ops = platform_resolver();
    if (ops && ops->service_name && ops->service_name(port, protocol, name, sizeof name))
        answer = cut(name);
    else
        answer = std::to_string(port);
    return services.emplace(port, std::move(answer)).first->second.c_str();
}

// The port's service name, or its number in one of the caller's buffers while names are off.
const char *port_name(unsigned port, const char *protocol, std::unordered_map<unsigned, std::string> &services,
                      port_texts &numbers)
{
    if (name_resolution)
        return resolv_serv_name(port, protocol, services);
    char *buf = numbers.next();
    *text_put_uint(buf, port) = '\0';
    return buf;
}

}  // namespace

const char *resolv_host_name(uint32_t addr_net)
{
    uint8_t bytes[4];
    memcpy(bytes, &addr_net, 4);
    if (!name_resolution)
        return packet_ipv4_text(bytes);
    caches &c = cache();
    auto it = c.hosts.find(addr_net);
    if (it != c.hosts.end())
        return it->second.c_str();
    std::string name;
    const platform_resolver_ops *ops = platform_resolver();
    bool skipped = timed_out_recently();
    bool ok = !skipped && ops && ops->ipv4_to_name &&
              bounded_lookup(
                  [ops, addr_net](std::string &n, uint32_t &) {
                      char buf[1025];
                      if (!ops->ipv4_to_name(addr_net, buf, sizeof buf))
                          return false;
                      buf[sizeof buf - 1] = '\0';
                      n = buf;
                      return true;
                  },
                  &name,
                  nullptr);
    // Each address is asked once: a failure, a time-out too, is kept as its answer.
    if (skipped)
        return packet_ipv4_text(bytes);
    std::string answer = ok && !name.empty() ? cut(name) : packet_ipv4_text(bytes);
    return c.hosts.emplace(addr_net, std::move(answer)).first->second.c_str();
}

void resolv_add_host_name(uint32_t addr_net, const char *name)
{
    cache().hosts.insert_or_assign(addr_net, cut(name ? name : ""));
}

const char *resolv_ipv6_host_name(const uint8_t *addr)
{
    static char text[46];
    g_strlcpy(text, packet_ipv6_text(addr), sizeof text);
    return text;
}

const char *resolv_tcp_port_name(unsigned port)
{
    static port_texts numbers;
    return port_name(port, "tcp", cache().tcp_services, numbers);
}

const char *resolv_udp_port_name(unsigned port)
{
    static port_texts numbers;
    return port_name(port, "udp", cache().udp_services, numbers);
}

const char *resolv_ether_name(const uint8_t *addr)
{
    if (!name_resolution)
        return packet_ether_text(addr);
    return ether_record(addr).name.c_str();
}

const char *resolv_ether_known_name(const uint8_t *addr)
{
    if (!name_resolution)
        return nullptr;
    const ether_name &rec = ether_record(addr);
    return rec.from_ethers ? rec.name.c_str() : nullptr;
}

const uint8_t *resolv_ether_by_name(const char *name)
{
    static uint8_t found[6];
    if (!name)
        return nullptr;
    std::string wanted = cut(name, 64);
    for (const auto &[key, rec] : cache().ethers) {
        if (rec.from_ethers && rec.name.compare(0, 64, wanted) == 0) {
            for (int i = 0; i < 6; i++)
                found[i] = static_cast<uint8_t>(key >> (8 * (5 - i)));
            return found;
        }
    }
    bool ok = scan_pair(system_ethers, "ethers", [&](const std::string &field, const std::string &n) {
        return n.compare(0, 64, wanted) == 0 && parse_bytes(field, 6, found);
    });
    if (!ok)
        return nullptr;
    cache().ethers.insert_or_assign(ether_key(found), ether_name{cut(wanted), true});
    return found;
}

const char *resolv_manuf_name(const uint8_t *addr)
{
    static text_ring<3, 16> ring;
    if (name_resolution) {
        resolv_ether_init();
        auto it = cache().vendors.find((uint32_t(addr[0]) << 16) | (uint32_t(addr[1]) << 8) | addr[2]);
        if (it != cache().vendors.end())
            return it->second.c_str();
    }
    char *buf = ring.next();
    snprintf(buf, ring.size, "%02x:%02x:%02x", addr[0], addr[1], addr[2]);
    return buf;
}

const char *resolv_ipxnet_name(uint32_t net)
{
    if (!name_resolution)
        return ipx_network_hex(net, 0);
    caches &c = cache();
    auto it = c.ipxnets.find(net);
    if (it != c.ipxnets.end())
        return it->second.c_str();
    std::string answer;
    bool found = scan_pair(system_ipxnets, "ipxnets", [&](const std::string &field, const std::string &name) {
        uint32_t n;
        if (!parse_ipxnet(field, &n) || n != net)
            return false;
        answer = name;
        return true;
    });
    if (!found) {
        char text[12];
        snprintf(text, sizeof text, "%X", net);
        answer = text;
    }
    return c.ipxnets.emplace(net, std::move(answer)).first->second.c_str();
}

uint32_t resolv_ipxnet_by_name(const char *name, int *found)
{
    *found = 0;
    if (!name)
        return 0;
    std::string wanted = cut(name);
    for (const auto &[net, n] : cache().ipxnets) {
        if (n == wanted) {
            *found = 1;
            return net;
        }
    }
    uint32_t result = 0;
    bool ok = scan_pair(system_ipxnets, "ipxnets", [&](const std::string &field, const std::string &n) {
        return n == wanted && parse_ipxnet(field, &result);
    });
    if (!ok)
        return 0;
    cache().ipxnets.emplace(result, wanted);
    *found = 1;
    return result;
}

int resolv_host_ipv4(const char *text, uint32_t *addr_host)
{
    struct in_addr in;
    if (!text)
        return FALSE;
    if (inet_aton(text, &in)) {
        *addr_host = ntohl(in.s_addr);
        return TRUE;
    }
    const platform_resolver_ops *ops = platform_resolver();
    if (!ops || !ops->name_to_ipv4)
        return FALSE;
    std::string host = text;
    uint32_t addr_net = 0;
    bool ok = bounded_lookup(
        [ops, host](std::string &, uint32_t &a) { return ops->name_to_ipv4(host.c_str(), &a) != 0; },
        nullptr,
        &addr_net);
    if (!ok)
        return FALSE;
    *addr_host = net_to_host32(addr_net);
    return TRUE;
}

int resolv_parse_ipv6(const char *text, uint8_t *addr)
{
    return text && inet_pton(AF_INET6, text, addr) == 1;
}

void resolv_set_system_files(const char *ethers, const char *manuf, const char *ipxnets)
{
    if (ethers)
        system_ethers = ethers;
    if (manuf)
        system_manuf = manuf;
    if (ipxnets)
        system_ipxnets = ipxnets;
}

void resolv_set_lookup_timeout_ms(int milliseconds)
{
    lookup_timeout_ms = milliseconds;
}

void resolv_reset_caches()
{
    cache() = caches{};
    resolver_resting_until = {};
}
