// Masked IPv4 comparisons, netmasks and the IP protocol names.
#include <gtest/gtest.h>

#include <cstring>

#include "ipproto.h"
#include "ipv4.h"

namespace {

ipv4_masked_addr addr(uint32_t host_order, unsigned bits)
{
    ipv4_masked_addr a;
    ipv4_set_host_order(&a, host_order);
    ipv4_set_netmask_bits(&a, bits);
    return a;
}

struct comparison {
    ipv4_masked_addr a, b;
    bool eq, gt, ge, lt, le;
};

TEST(MaskedIpv4, ComparisonsUseTheShorterPrefix)
{
    const comparison cases[] = {
        {addr(0xC0A80107, 32), addr(0xC0A80100, 24), true, false, true, false, true},   // 192.168.1.7 vs /24
        {addr(0x0A010203, 32), addr(0x0A000000, 8), true, false, true, false, true},    // 10.1.2.3 vs 10/8
        {addr(0x0A000001, 32), addr(0x09FFFFFF, 32), false, true, true, false, false},  // 10.0.0.1 > 9.255.255.255
        {addr(0x80000001, 32), addr(0x01000001, 32), false, true, true, false, false},  // no sign trouble
        {addr(0x01000001, 32), addr(0x80000001, 32), false, false, false, true, true},
        {addr(0xDEADBEEF, 32), addr(0x01020304, 0), true, false, true, false, true},  // prefix 0 matches all
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ipv4_masked_eq(&c.a, &c.b), c.eq);
        EXPECT_EQ(ipv4_masked_gt(&c.a, &c.b), c.gt);
        EXPECT_EQ(ipv4_masked_ge(&c.a, &c.b), c.ge);
        EXPECT_EQ(ipv4_masked_lt(&c.a, &c.b), c.lt);
        EXPECT_EQ(ipv4_masked_le(&c.a, &c.b), c.le);
    }
}

TEST(MaskedIpv4, NetmasksAndByteOrder)
{
    const struct {
        unsigned bits;
        uint32_t mask;
    } masks[] = {
        {0, 0x00000000}, {1, 0x80000000}, {8, 0xFF000000}, {24, 0xFFFFFF00}, {31, 0xFFFFFFFE}, {32, 0xFFFFFFFF}};
    for (const auto &m : masks)
        EXPECT_EQ(ipv4_netmask_from_bits(m.bits), m.mask);

    const uint8_t net_bytes[4] = {192, 168, 0, 1};
    uint32_t net;
    std::memcpy(&net, net_bytes, 4);
    ipv4_masked_addr *a = ipv4_masked_addr_new();
    ipv4_set_net_order(a, net);
    EXPECT_EQ(ipv4_get_host_order(a), 0xC0A80001u);
    EXPECT_EQ(ipv4_get_net_order(a), net);
    EXPECT_STREQ(ipv4_addr_text(a), "192.168.0.1");
    ipv4_masked_addr_free(a);
    ipv4_masked_addr_free(nullptr);
}

TEST(MaskedIpv4DeathTest, PrefixAbove32IsFatal)
{
    EXPECT_DEATH(ipv4_netmask_from_bits(33), "file ipv4\\.cpp: line [0-9]+: assertion failed: \\(net_bits <= 32\\)");
}

TEST(IpProtocolNames, FirstRowWins)
{
    const struct {
        uint32_t number;
        const char *name;
    } cases[] = {{4, "IPIP"},
                 {88, "IGRP/EIGRP"},
                 {0, "IPv6 hop-by-hop option"},
                 {255, "Unknown"},
                 {6, "TCP"},
                 {83, "VINES"},
                 {112, "VRRP"},
                 {59, "IPv6 no next header"}};
    for (const auto &c : cases)
        EXPECT_STREQ(ipproto_name(c.number), c.name);
}

}  // namespace
