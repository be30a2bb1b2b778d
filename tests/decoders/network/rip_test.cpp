// RIP versions 1 and 2: route and authentication entries, unknown families, and the packets RIP
// refuses.
#include <gtest/gtest.h>

#include <vector>

#include "decoder-harness.h"

namespace {

std::vector<uint8_t> rip(const std::vector<uint8_t> &message)
{
    return ipv4_frame(17, udp_header(520, 520, message.size()) + message);
}

// The UDP lines of a message of n bytes that RIP does not take.
std::string udp_lines(size_t n)
{
    return lines({"User Datagram Protocol",
                  "    Source port: 520 (520)",
                  "    Destination port: 520 (520)",
                  "    Length: " + std::to_string(8 + n),
                  "    Checksum: 0x0000",
                  raw_data_line(static_cast<int>(n))});
}

const char *const udp_info = "Source port: 520  Destination port: 520";

const std::vector<uint8_t> v1_entries = hex(
    "0002 0000 0a000000 00000000 00000000 00000001 0002 0000 0a010000 00000000 00000000 00000002");

std::vector<tree_case> rip_cases()
{
    return {
        {"Version1Response",
         rip(hex("02 01 0000") + v1_entries),
         "RIPv1",
         "Response",
         lines({"Routing Information Protocol",
                "    Command: 2 (Response)",
                "    Version: 1",
                "    IP Address: 10.0.0.0, Metric: 1",
                "        Address Family ID: IP",
                "        IP Address: 10.0.0.0",
                "        Metric: 1",
                "    IP Address: 10.1.0.0, Metric: 2",
                "        Address Family ID: IP",
                "        IP Address: 10.1.0.0",
                "        Metric: 2"})},
        {"Version2AuthenticationThenRoute",
         rip(hex(
             "02 02 0000 ffff 0002 73656372657400000000000000000000 0002 0007 0a000000 ffffff00 0a000001 00000003")),
         "RIPv2",
         "Response",
         lines({"Routing Information Protocol",
                "    Command: 2 (Response)",
                "    Version: 2",
                "    Routing Domain: 0",
                "    Authentication",
                "        Authentication type: 2",
                "        Password: secret",
                "    IP Address: 10.0.0.0, Metric: 3",
                "        Address Family ID: IP",
                "        Route Tag: 7",
                "        IP Address: 10.0.0.0",
                "        Netmask: 255.255.255.0",
                "        Next Hop: 10.0.0.1",
                "        Metric: 3"})},
        // A password of all sixteen bytes has no NUL; another authentication type shows no password.
        {"Version2FullPasswordAndOtherAuthentication",
         rip(hex("01 02 0005 ffff 0002 30313233343536373839616263646566 ffff 0003 00000000000000000000000000000000")),
         "RIPv2",
         "Request",
         lines({"Routing Information Protocol",
                "    Command: 1 (Request)",
                "    Version: 2",
                "    Routing Domain: 5",
                "    Authentication",
                "        Authentication type: 2",
                "        Password: 0123456789abcdef",
                "    Authentication",
                "        Authentication type: 3"})},
        // A request for the whole table.
        {"UnknownAddressFamily",
         rip(hex("01 01 0000 0000 0000 00000000 00000000 00000000 00000010")),
         "RIPv1",
         "Request",
         lines({"Routing Information Protocol",
                "    Command: 1 (Request)",
                "    Version: 1",
                "    Unknown address family 0"})},
        {"CommandWithoutName",
         rip(hex("06 02 0000")),
         "RIPv2",
         "Unknown",
         lines(
             {"Routing Information Protocol", "    Command: 6 (Unknown)", "    Version: 2", "    Routing Domain: 0"})},
        {"PartEntryIsData",
         rip(hex("02 01 0000") + v1_entries + hex("0002 0000 0a")),
         "RIPv1",
         "Response",
         lines({"        Metric: 2", "    " + raw_data_line(5)})},
        {"Version1WithRoutingDomainIsRefused", rip(hex("02 01 0001") + v1_entries), "UDP", udp_info, udp_lines(44)},
        {"Version3IsRefused", rip(hex("02 03 0000") + v1_entries), "UDP", udp_info, udp_lines(44)},
        {"Command9IsRefused", rip(hex("09 02 0000")), "UDP", udp_info, udp_lines(4)},
        {"Command0IsRefused", rip(hex("00 02 0000")), "UDP", udp_info, udp_lines(4)},
        {"HeaderCutShort", rip(hex("02 01 00")), "UDP", udp_info, udp_lines(3)},
    };
}

const int samples_added = add_samples("rip", rip_cases());
INSTANTIATE_TEST_SUITE_P(Rip, DecodedFrames, testing::ValuesIn(rip_cases()), case_name());

}  // namespace
