// Home and temporary directories, libpcap's interface list and the system resolver.
#include "platform.h"

#include <arpa/inet.h>
#include <glib.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pcap/pcap.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>

std::string platform_home_dir()
{
    const char *home = std::getenv("HOME");
    if (home && *home)
        return home;
    const char *glib_home = g_get_home_dir();
    return glib_home ? glib_home : "/";
}

std::vector<std::string> platform_temp_dirs()
{
    std::vector<std::string> dirs;
    for (const char *var : {"TMPDIR", "TEMP"}) {
        const char *value = std::getenv(var);
        // An empty value would mean the root directory, never meant as a place for scratch files.
        if (!value || !*value)
            continue;
        std::string dir = value;
        if (dir.back() != '/')
            dir += '/';
        dirs.push_back(dir);
    }
    dirs.push_back("/tmp/");
    return dirs;
}

std::vector<std::string> platform_interface_names(int *err_kind, char *errbuf)
{
    std::vector<std::string> names;
    pcap_if_t *devices = nullptr;
    errbuf[0] = '\0';
    if (pcap_findalldevs(&devices, errbuf) == -1) {
        *err_kind = 0;
        return names;
    }
    for (pcap_if_t *d = devices; d; d = d->next) {
        // The "any" pseudo-device delivers a link type the program does not decode.
        if (d->name && std::strcmp(d->name, "any") != 0)
            names.push_back(d->name);
    }
    pcap_freealldevs(devices);
    if (names.empty())
        *err_kind = 1;
    return names;
}

static int system_ipv4_to_name(uint32_t addr_net, char *name, size_t size)
{
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = addr_net;
    return getnameinfo(reinterpret_cast<sockaddr *>(&sin),
                       sizeof sin,
                       name,
                       static_cast<socklen_t>(size),
                       nullptr,
                       0,
                       NI_NAMEREQD) == 0;
}

static int system_name_to_ipv4(const char *host, uint32_t *addr_net)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo *result = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &result) != 0 || !result)
        return 0;
    *addr_net = reinterpret_cast<sockaddr_in *>(result->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(result);
    return 1;
}

static int system_service_name(unsigned port, const char *protocol, char *name, size_t size)
{
    servent entry{};
    servent *found = nullptr;
    char buf[1024];
    if (getservbyport_r(
            static_cast<int>(htons(static_cast<uint16_t>(port))), protocol, &entry, buf, sizeof buf, &found) != 0 ||
        !found)
        return 0;
    g_strlcpy(name, found->s_name, size);
    return 1;
}

static const platform_resolver_ops system_resolver = {system_ipv4_to_name, system_name_to_ipv4, system_service_name};
static const platform_resolver_ops *current_resolver = &system_resolver;

const platform_resolver_ops *platform_resolver()
{
    return current_resolver;
}

void platform_set_resolver(const platform_resolver_ops *ops)
{
    current_resolver = ops ? ops : &system_resolver;
}
