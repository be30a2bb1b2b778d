// VRRP: full advertisements, priorities and simple-text authentication, length mismatches and short
// packets.
#include <gtest/gtest.h>

#include <vector>

#include "decoder-harness.h"

namespace {

std::vector<uint8_t> vrrp(const std::vector<uint8_t> &packet)
{
    return ipv4_frame(112, packet);
}

// Version 2 advertisement for router 1 with the priority and authentication type, interval 1 and
// checksum 0x1234, two addresses; then the authentication data.
std::vector<uint8_t> advertisement(const char *priority, const char *auth_type, const char *auth_data)
{
    return hex("21 01") + hex(priority) + hex("02") + hex(auth_type) + hex("01 1234 c0a80001 c0a80002") +
           hex(auth_data);
}

std::string header_lines(const char *priority, const char *auth)
{
    return lines({"Virtual Router Redundancy Protocol",
                  "    Version 2, Packet type 1 (Advertisement)",
                  "        0010 .... = VRRP protocol version: 2",
                  "        .... 0001 = VRRP packet type: Advertisement (1)",
                  "    Virtual Router ID: 1",
                  std::string("    Priority: ") + priority,
                  "    Count IP Addrs: 2",
                  std::string("    Authentication Type: ") + auth,
                  "    Advertisement Interval: 1 second",
                  "    Checksum: 0x1234"});
}

const char *const address_lines[] = {"    Virtual Router IP address: 192.168.0.1",
                                     "    Virtual Router IP address: 192.168.0.2"};

std::vector<tree_case> vrrp_cases()
{
    return {
        {"TwoAddressesNoAuthentication",
         vrrp(advertisement("64", "00", "0000000000000000")),
         "VRRP",
         "Announcement (v2)",
         header_lines("100 (Default priority for a backup VRRP router)", "0 (No Authentication)") +
             lines({address_lines[0], address_lines[1]})},
        // The string item covers the three letters only.
        {"SimpleTextAuthentication",
         vrrp(advertisement("96", "01", "6162630000000000")),
         "VRRP",
         "Announcement (v2)",
         header_lines("150 (Non-default backup priority)", "1 (Simple Text Authentication)") +
             lines({address_lines[0], address_lines[1], "    Authentication string: `abc'"})},
        {"EmptySimpleTextShowsNoString",
         vrrp(advertisement("ff", "01", "0000000000000000")),
         "VRRP",
         "Announcement (v2)",
         header_lines("255 (This VRRP router owns the virtual router's IP address(es))",
                      "1 (Simple Text Authentication)") +
             lines({address_lines[0], address_lines[1]})},
        {"LengthMismatch",
         vrrp(advertisement("00", "05", "00000000")),
         "VRRP",
         "Packet length mismatch, calculated 24, real 20",
         header_lines("0 (Current Master has stopped participating in VRRP)", "5 (Unknown)") +
             lines({"    " + raw_data_line(12)})},
        {"ShortPacket",
         vrrp(hex("21 01 64 02 00 01")),
         "VRRP",
         "Short packet header, length 6",
         lines({raw_data_line(6)})},
    };
}

const int samples_added = add_samples("vrrp", vrrp_cases());
INSTANTIATE_TEST_SUITE_P(Vrrp, DecodedFrames, testing::ValuesIn(vrrp_cases()), case_name());

}  // namespace
