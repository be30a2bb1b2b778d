// Name resolution over name files and resolver calls that the tests provide.
#include <gtest/gtest.h>

#include <glib/gstdio.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "byte-order.h"
#include "platform.h"
#include "resolv.h"
#include "test-files.h"

namespace {

// Resolver calls answered from tables, counting every call.
struct fake_resolver {
    std::map<uint32_t, std::string> hosts;        // by network-order address
    std::map<std::string, uint32_t> addresses;    // network order
    std::map<std::string, std::string> services;  // "80/tcp" -> "http"
    std::atomic<int> reverse_calls{0}, forward_calls{0}, service_calls{0};
    // While set, reverse look-ups wait until released.
    std::mutex lock;
    std::condition_variable released_cv;
    bool hang = false;
};
fake_resolver fake;

uint32_t addr(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    uint8_t bytes[4] = {a, b, c, d};
    uint32_t net;
    memcpy(&net, bytes, 4);
    return net;
}

int fake_ipv4_to_name(uint32_t addr_net, char *name, size_t size)
{
    fake.reverse_calls++;
    {
        std::unique_lock<std::mutex> guard(fake.lock);
        fake.released_cv.wait(guard, [] { return !fake.hang; });
    }
    auto it = fake.hosts.find(addr_net);
    if (it == fake.hosts.end())
        return 0;
    g_strlcpy(name, it->second.c_str(), size);
    return 1;
}

int fake_name_to_ipv4(const char *host, uint32_t *addr_net)
{
    fake.forward_calls++;
    auto it = fake.addresses.find(host);
    if (it == fake.addresses.end())
        return 0;
    *addr_net = it->second;
    return 1;
}

int fake_service_name(unsigned port, const char *protocol, char *name, size_t size)
{
    fake.service_calls++;
    auto it = fake.services.find(std::to_string(port) + "/" + protocol);
    if (it == fake.services.end())
        return 0;
    g_strlcpy(name, it->second.c_str(), size);
    return 1;
}

const platform_resolver_ops fake_ops = {fake_ipv4_to_name, fake_name_to_ipv4, fake_service_name};

class ResolvTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ethers_ = dir_.path("ethers");
        manuf_ = dir_.path("manuf");
        ipxnets_ = dir_.path("ipxnets");
        resolv_set_system_files(ethers_.c_str(), manuf_.c_str(), ipxnets_.c_str());
        resolv_reset_caches();
        fake.hosts.clear();
        fake.addresses.clear();
        fake.services.clear();
        fake.reverse_calls = fake.forward_calls = fake.service_calls = 0;
        platform_set_resolver(&fake_ops);
        name_resolution = 1;
    }
    void TearDown() override
    {
        name_resolution = 1;
        platform_set_resolver(nullptr);
        resolv_set_lookup_timeout_ms(3000);
        resolv_reset_caches();
    }
    static void write(const std::string &path, const std::string &text)
    {
        FILE *f = fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(text.c_str(), f);
        fclose(f);
    }
    temp_dir dir_{"orvandel-resolv"};
    std::string ethers_, manuf_, ipxnets_;
};

TEST_F(ResolvTest, EthersLinesInEveryAddressForm)
{
    write(ethers_,
          "# lab machines\n"
          "00:a0:c9:01:02:03 alpha # lab\n"
          "00-A0-C9-01-02-04\tbeta\n"
          "0.a0.c9.1.2.5 gamma\n"
          "00:a0:c9:01:02:06\n"          // no name: skipped
          "00:a0:c9:01:02 delta\n"       // five bytes: skipped
          "00:a0-c9:01:02:07 epsilon\n"  // mixed separators: skipped
          "00:a0:c9:01:02:08 " +
              std::string(100, 'n') +
              "\n"
              "00:a0:c9:01:02:03 second-alpha\n");  // the first line wins
    const struct {
        uint8_t last;
        const char *name;
    } cases[] = {
        {0x03, "alpha"},
        {0x04, "beta"},
        {0x05, "gamma"},
        {0x06, "00:a0:c9:01:02:06"},
        {0x07, "00:a0:c9:01:02:07"},
    };
    for (const auto &c : cases) {
        uint8_t mac[6] = {0x00, 0xa0, 0xc9, 0x01, 0x02, c.last};
        EXPECT_STREQ(resolv_ether_name(mac), c.name);
    }
    uint8_t long_name[6] = {0x00, 0xa0, 0xc9, 0x01, 0x02, 0x08};
    EXPECT_EQ(std::string(resolv_ether_name(long_name)), std::string(63, 'n'));
    uint8_t alpha[6] = {0x00, 0xa0, 0xc9, 0x01, 0x02, 0x03};
    EXPECT_STREQ(resolv_ether_known_name(alpha), "alpha");
}

TEST_F(ResolvTest, VendorPrefixNamesAddressesWithoutAnEthersLine)
{
    write(manuf_, "00:a0:c9 Intel\n00-11-22 VeryLongVendorName\n00:a0:c9 Other\n");
    uint8_t intel[6] = {0x00, 0xa0, 0xc9, 0x01, 0x02, 0x03};
    uint8_t long_vendor[6] = {0x00, 0x11, 0x22, 0xaa, 0xbb, 0xcc};
    uint8_t unknown[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    EXPECT_STREQ(resolv_ether_name(intel), "Intel_01:02:03");
    EXPECT_EQ(resolv_ether_known_name(intel), nullptr);
    EXPECT_STREQ(resolv_ether_name(long_vendor), "VeryLong_aa:bb:cc");
    EXPECT_STREQ(resolv_ether_name(unknown), "02:00:00:00:00:01");
    EXPECT_STREQ(resolv_manuf_name(intel), "Intel");
    EXPECT_STREQ(resolv_manuf_name(unknown), "02:00:00");
}

TEST_F(ResolvTest, AnswersAreCachedForTheRun)
{
    write(ethers_, "00:a0:c9:01:02:03 alpha\n");
    uint8_t mac[6] = {0x00, 0xa0, 0xc9, 0x01, 0x02, 0x03};
    EXPECT_STREQ(resolv_ether_name(mac), "alpha");
    write(ethers_, "00:a0:c9:01:02:03 renamed\n");
    EXPECT_STREQ(resolv_ether_name(mac), "alpha");
}

TEST_F(ResolvTest, IpxNetworkNames)
{
    write(ipxnets_, "c0a80001 office\nc0:a8:00:02 lab\n0xC0A80004 hall\nzz nothing\n");
    EXPECT_STREQ(resolv_ipxnet_name(0xc0a80001), "office");
    EXPECT_STREQ(resolv_ipxnet_name(0xc0a80002), "lab");
    EXPECT_STREQ(resolv_ipxnet_name(0xc0a80004), "hall");
    EXPECT_STREQ(resolv_ipxnet_name(0xc0a80003), "C0A80003");
    int found = 0;
    EXPECT_EQ(resolv_ipxnet_by_name("lab", &found), 0xc0a80002u);
    EXPECT_EQ(found, 1);
    resolv_ipxnet_by_name("nowhere", &found);
    EXPECT_EQ(found, 0);
}

TEST_F(ResolvTest, HostNamesByOneReverseLookUpEach)
{
    fake.hosts[addr(10, 0, 0, 1)] = "gateway.example";
    EXPECT_STREQ(resolv_host_name(addr(10, 0, 0, 1)), "gateway.example");
    EXPECT_STREQ(resolv_host_name(addr(10, 0, 0, 1)), "gateway.example");
    EXPECT_STREQ(resolv_host_name(addr(10, 0, 0, 2)), "10.0.0.2");
    EXPECT_STREQ(resolv_host_name(addr(10, 0, 0, 2)), "10.0.0.2");
    EXPECT_EQ(fake.reverse_calls, 2);  // a failure is cached as well
}

TEST_F(ResolvTest, ServiceNamesPerTransport)
{
    fake.services["80/tcp"] = "http";
    fake.services["53/udp"] = "domain";
    EXPECT_STREQ(resolv_tcp_port_name(80), "http");
    EXPECT_STREQ(resolv_udp_port_name(80), "80");
    EXPECT_STREQ(resolv_udp_port_name(53), "domain");
    EXPECT_STREQ(resolv_tcp_port_name(80), "http");
    EXPECT_STREQ(resolv_tcp_port_name(12345), "12345");
    EXPECT_EQ(fake.service_calls, 4);
}

TEST_F(ResolvTest, WithNameResolutionOffEveryAnswerIsThePlainText)
{
    write(ethers_, "00:a0:c9:01:02:03 alpha\n");
    write(ipxnets_, "00000001 office\n");
    fake.hosts[addr(10, 0, 0, 1)] = "gateway.example";
    fake.services["80/tcp"] = "http";
    name_resolution = 0;
    uint8_t mac[6] = {0x00, 0xa0, 0xc9, 0x01, 0x02, 0x03};
    EXPECT_STREQ(resolv_ether_name(mac), "00:a0:c9:01:02:03");
    EXPECT_EQ(resolv_ether_known_name(mac), nullptr);
    EXPECT_STREQ(resolv_host_name(addr(10, 0, 0, 1)), "10.0.0.1");
    EXPECT_STREQ(resolv_tcp_port_name(80), "80");
    EXPECT_STREQ(resolv_udp_port_name(65535), "65535");
    EXPECT_STREQ(resolv_ipxnet_name(1), "00000001");
    EXPECT_STREQ(resolv_manuf_name(mac), "00:a0:c9");
    EXPECT_EQ(fake.reverse_calls + fake.service_calls, 0);
    // Nothing was cached while off.
    name_resolution = 1;
    EXPECT_STREQ(resolv_host_name(addr(10, 0, 0, 1)), "gateway.example");
}

TEST_F(ResolvTest, AHangingLookUpDoesNotHoldTheProgram)
{
    resolv_set_lookup_timeout_ms(50);
    fake.hosts[addr(10, 0, 0, 9)] = "slow.example";
    {
        std::lock_guard<std::mutex> guard(fake.lock);
        fake.hang = true;
    }
    EXPECT_STREQ(resolv_host_name(addr(10, 0, 0, 9)), "10.0.0.9");
    // The resolver is left alone for a while: no second call hangs as well.
    EXPECT_STREQ(resolv_host_name(addr(10, 0, 0, 10)), "10.0.0.10");
    EXPECT_EQ(fake.reverse_calls, 1);
    {
        std::lock_guard<std::mutex> guard(fake.lock);
        fake.hang = false;
    }
    fake.released_cv.notify_all();
    // Once the resolver has rested (ten time-outs), the address that timed out is not asked again:
    // a capture freezes at most once for it. The one skipped meanwhile is asked now, once.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_STREQ(resolv_host_name(addr(10, 0, 0, 9)), "10.0.0.9");
    EXPECT_EQ(fake.reverse_calls, 1);
    EXPECT_STREQ(resolv_host_name(addr(10, 0, 0, 10)), "10.0.0.10");
    EXPECT_STREQ(resolv_host_name(addr(10, 0, 0, 10)), "10.0.0.10");
    EXPECT_EQ(fake.reverse_calls, 2);
    // A new cache asks again, and the name comes.
    resolv_reset_caches();
    resolv_set_lookup_timeout_ms(3000);
    EXPECT_STREQ(resolv_host_name(addr(10, 0, 0, 9)), "slow.example");
}

TEST_F(ResolvTest, TextToAddresses)
{
    fake.addresses["gateway.test"] = addr(10, 9, 8, 7);
    uint32_t host = 0;
    EXPECT_TRUE(resolv_host_ipv4("10.1.2.3", &host));
    EXPECT_EQ(host, 0x0a010203u);
    EXPECT_EQ(fake.forward_calls, 0);
    EXPECT_TRUE(resolv_host_ipv4("gateway.test", &host));
    EXPECT_EQ(host, 0x0a090807u);
    EXPECT_FALSE(resolv_host_ipv4("nowhere.test", &host));
    uint8_t v6[16];
    EXPECT_TRUE(resolv_parse_ipv6("fe80::1", v6));
    EXPECT_EQ(v6[0], 0xfe);
    EXPECT_EQ(v6[15], 1);
    EXPECT_FALSE(resolv_parse_ipv6("10.1.2.3", v6));
    EXPECT_FALSE(resolv_parse_ipv6("gateway.test", v6));
}

TEST_F(ResolvTest, Ipv6AddressesAreNeverLookedUp)
{
    uint8_t v6[16] = {0x20, 0x01, 0x0d, 0xb8};
    v6[15] = 1;
    EXPECT_STREQ(resolv_ipv6_host_name(v6), "2001:db8::1");
    EXPECT_EQ(fake.reverse_calls, 0);
}

}  // namespace
