// The operating-system layer: home and temporary directories, capture interfaces, resolver calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The user's home directory: $HOME, else GLib's idea of it.
std::string platform_home_dir();

// Directories for temporary files, in the order to try: $TMPDIR, $TEMP, /tmp; each ends in "/".
std::vector<std::string> platform_temp_dirs();

// Capture interface names from libpcap. On failure or an empty result, *err_kind is 0 when the look-up
// failed (errbuf, at least 256 bytes, holds libpcap's text) and 1 when there is no interface at all.
std::vector<std::string> platform_interface_names(int *err_kind, char *errbuf);

// Resolver calls, replaceable so that tests never depend on the network or the system's databases.
// Addresses are 4 bytes in network order held in a uint32_t.
struct platform_resolver_ops {
    // Reverse look-up: TRUE with the host name in name (size bytes, terminated).
    int (*ipv4_to_name)(uint32_t addr_net, char *name, size_t size);
    // Forward look-up of a host name: TRUE with its first IPv4 address.
    int (*name_to_ipv4)(const char *host, uint32_t *addr_net);
    // Service name of a port for "tcp" or "udp": TRUE with the name.
    int (*service_name)(unsigned port, const char *protocol, char *name, size_t size);
};

const platform_resolver_ops *platform_resolver();
// Installs other resolver calls; null puts the system's back.
void platform_set_resolver(const platform_resolver_ops *ops);
