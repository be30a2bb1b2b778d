// Masked IPv4 addresses and their comparisons under the shorter prefix.
#include "ipv4.h"

#include <glib.h>

#include "byte-order.h"
#include "orv-assert.h"
#include "value-text.h"

static const uint32_t ipv4_netmask_table[33] = {
    0x00000000, 0x80000000, 0xC0000000, 0xE0000000, 0xF0000000, 0xF8000000, 0xFC000000, 0xFE000000, 0xFF000000,
    0xFF800000, 0xFFC00000, 0xFFE00000, 0xFFF00000, 0xFFF80000, 0xFFFC0000, 0xFFFE0000, 0xFFFF0000, 0xFFFF8000,
    0xFFFFC000, 0xFFFFE000, 0xFFFFF000, 0xFFFFF800, 0xFFFFFC00, 0xFFFFFE00, 0xFFFFFF00, 0xFFFFFF80, 0xFFFFFFC0,
    0xFFFFFFE0, 0xFFFFFFF0, 0xFFFFFFF8, 0xFFFFFFFC, 0xFFFFFFFE, 0xFFFFFFFF,
};

void ipv4_set_host_order(ipv4_masked_addr *a, uint32_t address)
{
    a->address = address;
}

void ipv4_set_net_order(ipv4_masked_addr *a, uint32_t address)
{
    a->address = net_to_host32(address);
}

uint32_t ipv4_netmask_from_bits(unsigned net_bits)
{
    ORV_ASSERT(net_bits <= 32);
    return ipv4_netmask_table[net_bits];
}

void ipv4_set_netmask_bits(ipv4_masked_addr *a, unsigned bits)
{
    a->netmask = ipv4_netmask_from_bits(bits);
}

uint32_t ipv4_get_net_order(const ipv4_masked_addr *a)
{
    return host_to_net32(a->address);
}

uint32_t ipv4_get_host_order(const ipv4_masked_addr *a)
{
    return a->address;
}

const char *ipv4_addr_text(const ipv4_masked_addr *a)
{
    uint8_t bytes[4];
    write_be32(bytes, a->address);
    return packet_ipv4_text(bytes);
}

ipv4_masked_addr *ipv4_masked_addr_new()
{
    return g_new(ipv4_masked_addr, 1);
}

void ipv4_masked_addr_free(ipv4_masked_addr *a)
{
    g_free(a);
}

static uint32_t shorter_mask(const ipv4_masked_addr *a, const ipv4_masked_addr *b)
{
    return a->netmask < b->netmask ? a->netmask : b->netmask;
}

int ipv4_masked_eq(const ipv4_masked_addr *a, const ipv4_masked_addr *b)
{
    uint32_t m = shorter_mask(a, b);
    return (a->address & m) == (b->address & m);
}

int ipv4_masked_gt(const ipv4_masked_addr *a, const ipv4_masked_addr *b)
{
    uint32_t m = shorter_mask(a, b);
    return (a->address & m) > (b->address & m);
}

int ipv4_masked_ge(const ipv4_masked_addr *a, const ipv4_masked_addr *b)
{
    uint32_t m = shorter_mask(a, b);
    return (a->address & m) >= (b->address & m);
}

int ipv4_masked_lt(const ipv4_masked_addr *a, const ipv4_masked_addr *b)
{
    uint32_t m = shorter_mask(a, b);
    return (a->address & m) < (b->address & m);
}

int ipv4_masked_le(const ipv4_masked_addr *a, const ipv4_masked_addr *b)
{
    uint32_t m = shorter_mask(a, b);
    return (a->address & m) <= (b->address & m);
}
