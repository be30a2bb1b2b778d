// Names for addresses and ports, used by labels and columns. While name_resolution is 0 every
// answer is the numeric text.
#pragma once

#include <cstdint>

extern int name_resolution;

const char *resolv_host_name(uint32_t addr_net);         // 4 bytes in network order held in a uint32_t
const char *resolv_ipv6_host_name(const uint8_t *addr);  // 16 bytes
const char *resolv_tcp_port_name(unsigned port);
const char *resolv_udp_port_name(unsigned port);
const char *resolv_ether_name(const uint8_t *addr);        // 6 bytes
const char *resolv_ether_known_name(const uint8_t *addr);  // null when the ethers files do not name it
const char *resolv_ipxnet_name(uint32_t net);
int resolv_host_ipv4(const char *text, uint32_t *addr_host);
int resolv_parse_ipv6(const char *text, uint8_t *addr);

// Look-ups nothing else in the program makes, kept for completeness of the name files' use.
void resolv_add_host_name(uint32_t addr_net, const char *name);
const uint8_t *resolv_ether_by_name(const char *name);  // 6 bytes, or null
const char *resolv_manuf_name(const uint8_t *addr);     // vendor name, else "%02x:%02x:%02x"
uint32_t resolv_ipxnet_by_name(const char *name, int *found);

// For tests: the system name files to read instead of /etc/ethers, /usr/local/etc/manuf and
// /etc/ipxnets (null keeps one), how long one host look-up may take, and forgetting every cached answer.
void resolv_set_system_files(const char *ethers, const char *manuf, const char *ipxnets);
void resolv_set_lookup_timeout_ms(int milliseconds);
void resolv_reset_caches();
