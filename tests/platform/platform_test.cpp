// The operating-system layer: home and temporary directories, interfaces, replaceable resolver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "byte-order.h"
#include "platform.h"

namespace {

class Environment : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *var : names)
            saved.push_back(std::getenv(var) ? std::optional<std::string>(std::getenv(var)) : std::nullopt);
    }
    void TearDown() override
    {
        for (size_t i = 0; i < saved.size(); i++) {
            if (saved[i])
                setenv(names[i], saved[i]->c_str(), 1);
            else
                unsetenv(names[i]);
        }
    }
    const char *names[3] = {"HOME", "TMPDIR", "TEMP"};
    std::vector<std::optional<std::string>> saved;
};

TEST_F(Environment, HomeFromTheEnvironment)
{
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(platform_home_dir(), "/home/someone");
    unsetenv("HOME");
    EXPECT_FALSE(platform_home_dir().empty());
}

TEST_F(Environment, TemporaryDirectoriesInOrder)
{
    const struct {
        const char *tmpdir, *temp;
        std::vector<std::string> dirs;
    } cases[] = {
        {"/t1", "/t2/", {"/t1/", "/t2/", "/tmp/"}},
        {nullptr, "/t2", {"/t2/", "/tmp/"}},
        {"", nullptr, {"/tmp/"}},
        {nullptr, nullptr, {"/tmp/"}},
    };
    for (const auto &c : cases) {
        c.tmpdir ? setenv("TMPDIR", c.tmpdir, 1) : unsetenv("TMPDIR");
        c.temp ? setenv("TEMP", c.temp, 1) : unsetenv("TEMP");
        EXPECT_EQ(platform_temp_dirs(), c.dirs);
    }
}

TEST(Interfaces, NamesOrAnErrorKind)
{
    int err_kind = -1;
    char errbuf[256];
    std::vector<std::string> names = platform_interface_names(&err_kind, errbuf);
    if (names.empty()) {
        EXPECT_TRUE(err_kind == 0 || err_kind == 1);
    }
    for (const std::string &name : names)
        EXPECT_NE(name, "any");
}

int fake_reverse(uint32_t addr_net, char *name, size_t size)
{
    uint8_t b[4];
    std::memcpy(b, &addr_net, 4);
    if (b[0] != 10)
        return 0;
    std::snprintf(name, size, "host-%d", b[3]);
    return 1;
}

int fake_forward(const char *, uint32_t *)
{
    return 0;
}

int fake_service(unsigned port, const char *protocol, char *name, size_t size)
{
    std::snprintf(name, size, "%s-%u", protocol, port);
    return 1;
}

TEST(Resolver, ReplaceableAndRestorable)
{
    const platform_resolver_ops *system = platform_resolver();
    static const platform_resolver_ops fake = {fake_reverse, fake_forward, fake_service};
    platform_set_resolver(&fake);
    char name[64];
    const uint8_t addr[4] = {10, 0, 0, 7};
    uint32_t net;
    std::memcpy(&net, addr, 4);
    ASSERT_TRUE(platform_resolver()->ipv4_to_name(net, name, sizeof name));
    EXPECT_STREQ(name, "host-7");
    ASSERT_TRUE(platform_resolver()->service_name(80, "tcp", name, sizeof name));
    EXPECT_STREQ(name, "tcp-80");
    platform_set_resolver(nullptr);
    EXPECT_EQ(platform_resolver(), system);
}

TEST(ByteOrder, ReadersAndWriters)
{
    const uint8_t b[4] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(read_be16(b), 0x1234);
    EXPECT_EQ(read_le16(b), 0x3412);
    EXPECT_EQ(read_be24(b), 0x123456u);
    EXPECT_EQ(read_le24(b), 0x563412u);
    EXPECT_EQ(read_be32(b), 0x12345678u);
    EXPECT_EQ(read_le32(b), 0x78563412u);
    uint8_t out[4];
    write_be32(out, 0xA1B2C3D4);
    EXPECT_EQ(read_be32(out), 0xA1B2C3D4u);
    write_le32(out, 0xA1B2C3D4);
    EXPECT_EQ(out[0], 0xD4);
    write_be16(out, 0xBEEF);
    EXPECT_EQ(out[0], 0xBE);
    write_le16(out, 0xBEEF);
    EXPECT_EQ(out[0], 0xEF);
    uint32_t net;
    std::memcpy(&net, b, 4);
    EXPECT_EQ(net_to_host32(net), 0x12345678u);
    EXPECT_EQ(host_to_net32(0x12345678u), net);
}

}  // namespace
