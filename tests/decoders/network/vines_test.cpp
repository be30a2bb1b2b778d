// VINES IP by each protocol byte, SPP, FRP over IP and UDP, headers cut short and addresses.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "decoder-harness.h"

namespace {

// A VINES IP header from 0000002a.0001 to 00000010.0002 of the protocol, covering 18 bytes and
// the payload.
std::vector<uint8_t> vines_ip(uint8_t protocol, const std::vector<uint8_t> &payload)
{
    std::vector<uint8_t> length = {0x00, static_cast<uint8_t>(18 + payload.size())};
    return hex("ffff") + length + hex("0f") + std::vector<uint8_t>{protocol} + hex("00000010 0002 0000002a 0001") +
           payload;
}

std::string vines_ip_lines(const char *protocol_line, int payload_length)
{
    int length = 18 + payload_length;
    char length_line[64];
    snprintf(length_line, sizeof length_line, "    Packet length: 0x%04x (%d)", length, length);
    return lines(
        {"Vines IP", "    Packet checksum: 0xffff", length_line, "    Transport control: 0x0f", protocol_line});
}

const std::vector<uint8_t> spp_ack = hex("0201 0203 05 60 0010 0020 0001 0002 0010");
const char *const spp_info = "NS=0001 NR=0002 Window=0010 RID=0020 LID=0010 D=0203 S=0201";

std::string spp_lines(const char *type_line)
{
    return lines({"Vines SPP",
                  "    Source port: 0x0201",
                  "    Destination port: 0x0203",
                  type_line,
                  "    Control: 0x60",
                  "    Local Connection ID: 0x0010",
                  "    Remote Connection ID: 0x0020",
                  "    Sequence number: 0x0001",
                  "    Ack number: 0x0002",
                  "    Window: 0x0010"});
}

std::vector<uint8_t> spp(uint8_t type)
{
    std::vector<uint8_t> header = spp_ack;
    header[4] = type;
    return header;
}

std::string frp_lines(const char *flags_line)
{
    return lines({"Vines Fragmentation Protocol", flags_line, "    Sequence Number: 0x07"});
}

// VINES IP of one protocol byte, with two bytes of payload: the columns it gives.
tree_case by_protocol(const char *name, uint8_t protocol, const char *column, const char *info)
{
    char protocol_line[32];
    snprintf(protocol_line, sizeof protocol_line, "    Protocol: 0x%02x", protocol);
    return {name,
            ether2_header(0x0bad) + vines_ip(protocol, hex("0102")),
            column,
            info,
            vines_ip_lines(protocol_line, 2) + lines({raw_data_line(2)})};
}

std::vector<tree_case> vines_cases()
{
    return {
        by_protocol("Ipc", 1, "Vines IPC", "IPC (01)"),
        by_protocol("UnknownProtocol", 3, "Vines IP", "Unknown VIP protocol (03)"),
        by_protocol("Arp", 4, "Vines ARP", "ARP (04)"),
        by_protocol("Rtp", 5, "Vines RTP", "RTP (05)"),
        by_protocol("Icp", 6, "Vines ICP", "ICP (06)"),
        {"SppAck",
         ether2_header(0x0bad) + vines_ip(2, spp_ack + hex("0102")),
         "VSPP Ack",
         spp_info,
         vines_ip_lines("    Protocol: 0x02", 18) + spp_lines("    Packet type: 0x05") + lines({raw_data_line(2)})},
        {"SppData",
         ether2_header(0x0bad) + vines_ip(2, spp(1)),
         "VSPP Data",
         spp_info,
         vines_ip_lines("    Protocol: 0x02", 16) + spp_lines("    Packet type: 0x01")},
        {"SppDisconnect",
         ether2_header(0x0bad) + vines_ip(2, spp(3)),
         "VSPP Disconnect",
         spp_info,
         vines_ip_lines("    Protocol: 0x02", 16) + spp_lines("    Packet type: 0x03")},
        {"SppProbe",
         ether2_header(0x0bad) + vines_ip(2, spp(4)),
         "VSPP Probe",
         spp_info,
         vines_ip_lines("    Protocol: 0x02", 16) + spp_lines("    Packet type: 0x04")},
        {"SppUnknownType",
         ether2_header(0x0bad) + vines_ip(2, spp(9)),
         "VSPP Unknown",
         spp_info,
         vines_ip_lines("    Protocol: 0x02", 16) + spp_lines("    Packet type: 0x09")},
        {"SppCutShort",
         ether2_header(0x0bad) + vines_ip(2, hex("0201 0203 05 60 0010 0020 00")),
         "Vines SPP",
         "SPP (02)",
         vines_ip_lines("    Protocol: 0x02", 11) + lines({raw_data_line(11)})},
        {"IpHeaderCutShort",
         ether2_header(0x0bad) + hex("ffff 0012 0f 02 00000010 0002 0000002a 00"),
         "Ethernet",
         "Ethernet II",
         lines({raw_data_line(17)})},
        {"FrpOverIp",
         ipv4_frame(83, hex("03 07") + vines_ip(1, {})),
         "Vines IPC",
         "IPC (01)",
         frp_lines("    Control Flags: 0x03 = only fragment") + vines_ip_lines("    Protocol: 0x01", 0)},
        {"FrpUnknownFlags",
         ipv4_frame(83, hex("05 07") + vines_ip(1, {})),
         "Vines IPC",
         "IPC (01)",
         frp_lines("    Control Flags: 0x05 = please report: unknown fragment") +
             vines_ip_lines("    Protocol: 0x01", 0)},
        {"FrpFirstFragment",
         ipv4_frame(83, hex("01 07") + vines_ip(1, {})),
         "Vines IPC",
         "IPC (01)",
         frp_lines("    Control Flags: 0x01 = first fragment") + vines_ip_lines("    Protocol: 0x01", 0)},
        {"FrpCutShort", ipv4_frame(83, hex("03")), "Ethernet", "Ethernet II", lines({raw_data_line(1)})},
        {"FrpThenIpCutShort",
         ipv4_frame(83, hex("03 07 ffff")),
         "Vines FRP",
         "Ethernet II",
         frp_lines("    Control Flags: 0x03 = only fragment") + lines({raw_data_line(2)})},
        {"FrpOverUdpPort573",
         ipv4_frame(17, udp_header(1024, 573, 20) + hex("02 07") + vines_ip(5, {})),
         "Vines RTP",
         "RTP (05)",
         frp_lines("    Control Flags: 0x02 = last fragment") + vines_ip_lines("    Protocol: 0x05", 0)},
        {"OverPpp",
         hex("ff03 0035") + vines_ip(2, spp(5)),
         "VSPP Ack",
         spp_info,
         lines({"Point-to-Point Protocol", "    Address: ff", "    Control: 03", "    Protocol: Vines (0x0035)"}) +
             vines_ip_lines("    Protocol: 0x02", 16) + spp_lines("    Packet type: 0x05"),
         KVN_ENCAP_PPP},
    };
}

const int samples_added = add_samples("vines", vines_cases());
INSTANTIATE_TEST_SUITE_P(Vines, DecodedFrames, testing::ValuesIn(vines_cases()), case_name());

TEST(VinesAddresses, FillTheAddressColumns)
{
    decoded_frame out = decode_frame(ether2_header(0x0bad) + vines_ip(3, {}));
    EXPECT_EQ(out.source, "0000002a.0001");
    EXPECT_EQ(out.destination, "00000010.0002");
}

TEST(VinesAddresses, NoneFromAHeaderCutShort)
{
    decoded_frame out = decode_frame(ether2_header(0x0bad) + hex("ffff 0012 0f 02 00000010 0002 0000002a 00"));
    EXPECT_EQ(out.source, "08:00:20:01:02:03");
    EXPECT_EQ(out.destination, "00:a0:c9:14:c8:29");
}

}  // namespace
