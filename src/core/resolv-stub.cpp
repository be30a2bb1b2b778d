// Stand-in for name resolution until it is built: every answer is the numeric text.
// Replace this file with the real resolver (same interface, resolv.h).
#include <arpa/inet.h>
#include <glib.h>

#include <cstring>

#include "byte-order.h"
#include "platform.h"
#include "resolv.h"
#include "value-text.h"

int name_resolution = 1;

const char *resolv_host_name(uint32_t addr_net)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &addr_net, 4);
    return packet_ipv4_text(bytes);
}

const char *resolv_ipv6_host_name(const uint8_t *addr)
{
    static char buf[46];
    g_strlcpy(buf, packet_ipv6_text(addr), sizeof buf);
    return buf;
}

static const char *port_text(unsigned port)
{
    static char bufs[3][8];
    static int cur;
    char *buf = bufs[cur];
    cur = (cur + 1) % 3;
    g_snprintf(buf, sizeof bufs[0], "%u", port);
    return buf;
}

const char *resolv_tcp_port_name(unsigned port)
{
    return port_text(port);
}

const char *resolv_udp_port_name(unsigned port)
{
    return port_text(port);
}

const char *resolv_ether_name(const uint8_t *addr)
{
    return packet_ether_text(addr);
}

const char *resolv_ether_known_name(const uint8_t *)
{
    return nullptr;
}

const char *resolv_ipxnet_name(uint32_t net)
{
    static char buf[9];
    g_snprintf(buf, sizeof buf, "%08X", net);
    return buf;
}

int resolv_host_ipv4(const char *text, uint32_t *addr_host)
{
    in_addr a;
    if (inet_aton(text, &a)) {
        *addr_host = net_to_host32(a.s_addr);
        return 1;
    }
    uint32_t net;
    if (!platform_resolver()->name_to_ipv4(text, &net))
        return 0;
    *addr_host = net_to_host32(net);
    return 1;
}

int resolv_parse_ipv6(const char *text, uint8_t *addr)
{
    return inet_pton(AF_INET6, text, addr) == 1;
}
