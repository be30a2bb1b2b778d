// NTP and the Time protocol: the header's flags and clock figures, reference identifiers, timestamps
// on both sides of 1970, the key id and MAC, and Time requests and responses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"

namespace {

std::vector<uint8_t> ntp_udp(const std::vector<uint8_t> &message)
{
    return ipv4_frame(17, udp_header(123, 123, message.size()) + message);
}

// Flags (leap, version and mode), stratum, poll and precision, then root delay 1.0 s and dispersion
// 0.5 s, the reference id, and the four timestamps: 2000-01-01, zero, a second before 1968-01-20
// 03:14:08, and 2000-01-01 again.
std::vector<uint8_t> ntp_header(const char *flags_stratum_poll_precision, const char *reference_id)
{
    return hex(flags_stratum_poll_precision) + hex("00010000 00008000") + hex(reference_id) +
           hex("bc17c200 00000000  00000000 00000000  7fffffff 80000000  bc17c200 00000000");
}

std::string ntp_lines(const char *flags, const char *leap, const char *version, const char *mode)
{
    return lines({"Network Time Protocol",
                  std::string("    Flags: ") + flags,
                  std::string("        ") + leap,
                  std::string("        ") + version,
                  std::string("        ") + mode});
}

const std::string clock_lines = lines({"    Peer Pooling Interval: 6 (64 sec)",
                                       "    Peer Clock Precision: 0.000001 sec",
                                       "    Root Delay:    1.0000 sec",
                                       "    Clock Dispersion:    0.5000 sec"});
const std::string stamp_lines = lines({"    Reference Clock Update Time: 2000-01-01 00:00:00.0000 UTC",
                                       "    Originate Time Stamp: NULL",
                                       "    Receive Time Stamp: 1968-01-20 03:14:07.5000 UTC",
                                       "    Transmit Time Stamp: 2000-01-01 00:00:00.0000 UTC"});

std::vector<tree_case> ntp_cases()
{
    return {
        {"PrimaryReferenceGps",
         ntp_udp(ntp_header("24 01 06 ec", "47505300")),
         "NTP",
         "NTP",
         ntp_lines("24",
                   "00.. .... = Leap Indicator: no warning",
                   "..10 0... = Version number: NTP Version 4",
                   ".... .100 = Mode: server") +
             "    Peer Clock Stratum: primary reference (1)\n" + clock_lines +
             "    Reference Clock ID: Global Positioning Service\n" + stamp_lines},
        {"UnidentifiedPrimarySource",
         ntp_udp(ntp_header("e3 01 06 ec", "58595a57")),
         "NTP",
         "NTP",
         lines({"    Reference Clock ID: Unindentified reference source 'XYZW'"}) + stamp_lines},
        {"SecondaryReferenceIsAnAddress",
         ntp_udp(ntp_header("1b 02 06 ec", "0a000001")),
         "NTP",
         "NTP",
         ntp_lines("1B",
                   "00.. .... = Leap Indicator: no warning",
                   "..01 1... = Version number: NTP Version 3",
                   ".... .011 = Mode: client") +
             "    Peer Clock Stratum: secondary reference (2)\n" + clock_lines + "    Reference Clock ID: 10.0.0.1\n" +
             stamp_lines},
        {"ReservedStratumAndInvalidPoll",
         ntp_udp(ntp_header("c0 10 03 00", "0a000001")),
         "NTP",
         "NTP",
         lines({"        11.. .... = Leap Indicator: alarm condition (clock not synchronized)",
                "        ..00 0... = Version number: reserved",
                "        .... .000 = Mode: reserved",
                "    Peer Clock Stratum: reserved: 16",
                "    Peer Pooling Interval: invalid (3)",
                "    Peer Clock Precision: 1.000000 sec",
                "    Root Delay:    1.0000 sec",
                "    Clock Dispersion:    0.5000 sec",
                "    Reference Clock ID: 10.0.0.1"}) +
             stamp_lines},
        {"KeyIdAndMac",
         ntp_udp(ntp_header("24 01 06 ec", "47505300") + hex("00000001 0102030405060708")),
         "NTP",
         "NTP",
         lines({"    Transmit Time Stamp: 2000-01-01 00:00:00.0000 UTC",
                "    Key ID: 00000001",
                "    Message Authentication Code: 0102030405060708"})},
        // Shorter than the header: not NTP, and nothing is shown.
        {"FortySevenBytesAreNothing",
         ntp_udp(filler(47)),
         "UDP",
         "Source port: 123  Destination port: 123",
         lines({"User Datagram Protocol",
                "    Source port: 123 (123)",
                "    Destination port: 123 (123)",
                "    Length: 55",
                "    Checksum: 0x0000"})},
        {"OverTcp",
         ipv4_frame(6,
                    tcp_header({.src_port = 123, .dst_port = 1025, .flags = 0x18, .options = {}}) +
                        ntp_header("24 01 06 ec", "47505300")),
         "NTP",
         "NTP",
         ""},
    };
}

const int ntp_samples = add_samples("ntp", ntp_cases());

INSTANTIATE_TEST_SUITE_P(Ntp, DecodedFrames, testing::ValuesIn(ntp_cases()), case_name());

std::vector<uint8_t> time_udp(uint16_t src_port, uint16_t dst_port, const std::vector<uint8_t> &message)
{
    return ipv4_frame(17, udp_header(src_port, dst_port, message.size()) + message);
}

std::vector<tree_case> time_cases()
{
    return {
        {"Response",
         time_udp(37, 40000, hex("bc17c200")),
         "TIME",
         "TIME Response",
         lines({"Time Protocol", "    Type: Response", "     3155673600 seconds since midnight 1 January 1900 GMT"})},
        {"Request", time_udp(40000, 37, {}), "TIME", "TIME Request", lines({"Time Protocol", "    Type: Request"})},
        {"ResponseCutShort",
         time_udp(37, 40000, hex("bc19")),
         "TIME",
         "TIME Response",
         lines({"Time Protocol", "    Type: Response", "    " + raw_data_line(2)})},
    };
}

const int time_samples = add_samples("time", time_cases());

INSTANTIATE_TEST_SUITE_P(Time, DecodedFrames, testing::ValuesIn(time_cases()), case_name());

}  // namespace
