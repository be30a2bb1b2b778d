// Name resolution reads the personal name files of the home directory as well as the system ones.
#include <gtest/gtest.h>

#include "home-fixture.h"
#include "resolv.h"

namespace {

class PersonalNameFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        system_ethers_ = test_home() + "/system-ethers";
        system_ipxnets_ = test_home() + "/system-ipxnets";
        write_text_file(system_ethers_, "00:a0:c9:00:00:01 sysbox\n00:a0:c9:00:00:02 sysbox2\n");
        write_text_file(system_ipxnets_, "00000001 sysnet\n");
        write_text_file(test_user_dir() + "/ethers", "00:a0:c9:00:00:02 mine\n00:a0:c9:00:00:03 homebox\n");
        write_text_file(test_user_dir() + "/ipxnets", "00000002 homenet\n");
        resolv_set_system_files(system_ethers_.c_str(), (test_home() + "/no-manuf").c_str(), system_ipxnets_.c_str());
        resolv_reset_caches();
        name_resolution = 1;
    }
    std::string system_ethers_, system_ipxnets_;
};

TEST_F(PersonalNameFiles, EachFileIsSearchedOnItsOwnTheSystemOneFirst)
{
    const struct {
        uint8_t last;
        const char *name;
    } cases[] = {
        {3, "homebox"},  // only in the personal file
        {1, "sysbox"},   // the system file again, from its start
        {2, "sysbox2"},  // in both: the system file wins
        {4, "00:a0:c9:00:00:04"},
        {3, "homebox"},
    };
    for (const auto &c : cases) {
        uint8_t mac[6] = {0x00, 0xa0, 0xc9, 0x00, 0x00, c.last};
        EXPECT_STREQ(resolv_ether_name(mac), c.name);
    }
    uint8_t home[6] = {0x00, 0xa0, 0xc9, 0x00, 0x00, 0x03};
    EXPECT_STREQ(resolv_ether_known_name(home), "homebox");
    EXPECT_STREQ(resolv_ipxnet_name(2), "homenet");
    EXPECT_STREQ(resolv_ipxnet_name(1), "sysnet");
    EXPECT_STREQ(resolv_ipxnet_name(3), "3");
}

}  // namespace
