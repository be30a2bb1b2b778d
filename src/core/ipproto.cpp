// Names of IP protocol numbers, searched front to back (later duplicates are never reached).
#include "ipproto.h"

#include <glib.h>

const value_name ipproto_names[] = {
    {1, "ICMP"},
    {2, "IGMP"},
    {88, "IGRP/EIGRP"},
    {6, "TCP"},
    {17, "UDP"},
    {89, "OSPF"},
    {0, "IPv6 hop-by-hop option"},
    {1, "ICMP"},
    {2, "IGMP"},
    {3, "GGP"},
    {4, "IPIP"},
    {4, "IPv4"},
    {6, "TCP"},
    {8, "EGP"},
    {12, "PUP"},
    {17, "UDP"},
    {22, "IDP"},
    {29, "TP"},
    {41, "IPv6"},
    {43, "IPv6 routing"},
    {44, "IPv6 fragment"},
    {46, "RSVP"},
    {47, "GRE"},
    {50, "ESP"},
    {51, "AH"},
    {58, "ICMPv6"},
    {59, "IPv6 no next header"},
    {60, "IPv6 destination option"},
    {80, "EON"},
    {89, "OSPF"},
    {98, "ENCAP"},
    {103, "PIM"},
    {108, "IPComp"},
    {112, "VRRP"},
    {83, "VINES"},
    {0, nullptr},
};

const char *ipproto_name(uint32_t number)
{
    static char buf[128];
    const char *name = packet_value_name(number, ipproto_names);
    g_strlcpy(buf, name ? name : "Unknown", sizeof buf);
    return buf;
}
