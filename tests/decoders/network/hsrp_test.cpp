// HSRP: a Hello with the default timers, other timers and an unnamed state, and a short packet.
#include <gtest/gtest.h>

#include <vector>

#include "decoder-harness.h"

namespace {

std::vector<uint8_t> hsrp(const std::vector<uint8_t> &packet)
{
    return ipv4_frame(17, udp_header(1985, 1985, packet.size()) + packet);
}

std::vector<tree_case> hsrp_cases()
{
    return {
        {"HelloFromActiveWithDefaultTimers",
         hsrp(hex("00 00 10 03 0a 64 01 00 636973636f000000 c0a80001")),
         "HSRP",
         "Hello (state Active)",
         lines({"Cisco Hot Standby Router Protocol",
                "    Version: 0",
                "    Opcode: 0 (Hello)",
                "    State: 16 (Active)",
                "    Hellotime: 3 seconds (default)",
                "    Holdtime: 10 seconds (default)",
                "    Priority: 100",
                "    Group: 1",
                "    Reserved: 0x0",
                "    Authentication Data: `cisco'",
                "    Virtual IP address: 192.168.0.1"})},
        // Eight characters of authentication data have no NUL.
        {"CoupOtherTimersUnknownState",
         hsrp(hex("00 01 03 01 14 c8 02 07 3132333435363738 0a000001")),
         "HSRP",
         "Coup (state Unknown)",
         lines({"Cisco Hot Standby Router Protocol",
                "    Version: 0",
                "    Opcode: 1 (Coup)",
                "    State: 3 (Unknown)",
                "    Hellotime: 1 second (non-default)",
                "    Holdtime: 20 seconds (non-default)",
                "    Priority: 200",
                "    Group: 2",
                "    Reserved: 0x7",
                "    Authentication Data: `12345678'",
                "    Virtual IP address: 10.0.0.1"})},
        {"UnknownOpcode",
         hsrp(hex("00 07 08 03 0a 64 01 00 0000000000000000 c0a80001")),
         "HSRP",
         "Unknown (state Standby)",
         ""},
        {"ShortPacket",
         hsrp(hex("00 00 10 03 0a 64 01 00 6369")),
         "HSRP",
         "Short packet, length 10",
         lines({raw_data_line(10)})},
    };
}

const int samples_added = add_samples("hsrp", hsrp_cases());
INSTANTIATE_TEST_SUITE_P(Hsrp, DecodedFrames, testing::ValuesIn(hsrp_cases()), case_name());

}  // namespace
