// IPv4 addresses with a netmask: the value of FT_IPv4 items and of IPv4 filter literals.
#pragma once

#include <cstdint>

struct ipv4_masked_addr {
    uint32_t address;  // host order
    uint32_t netmask;  // host order
};

void ipv4_set_host_order(ipv4_masked_addr *a, uint32_t address);
void ipv4_set_net_order(ipv4_masked_addr *a, uint32_t address);  // the 4 bytes in network order
void ipv4_set_netmask_bits(ipv4_masked_addr *a, unsigned bits);
uint32_t ipv4_netmask_from_bits(unsigned bits);  // 0..32; more is fatal
uint32_t ipv4_get_net_order(const ipv4_masked_addr *a);
uint32_t ipv4_get_host_order(const ipv4_masked_addr *a);
const char *ipv4_addr_text(const ipv4_masked_addr *a);  // dotted quad (rotating buffers)

ipv4_masked_addr *ipv4_masked_addr_new();
void ipv4_masked_addr_free(ipv4_masked_addr *a);

// Compare under the shorter of the two netmasks, as unsigned numbers.
int ipv4_masked_eq(const ipv4_masked_addr *a, const ipv4_masked_addr *b);
int ipv4_masked_gt(const ipv4_masked_addr *a, const ipv4_masked_addr *b);
int ipv4_masked_ge(const ipv4_masked_addr *a, const ipv4_masked_addr *b);
int ipv4_masked_lt(const ipv4_masked_addr *a, const ipv4_masked_addr *b);
int ipv4_masked_le(const ipv4_masked_addr *a, const ipv4_masked_addr *b);
