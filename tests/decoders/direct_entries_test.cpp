// The direct calls from one decoder (or the frame decoder, or the capture loop) into another: each
// reaches the real decoder, its counter or its address text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "conversation.h"
#include "decoder-harness.h"
#include "fileshare/ipx-frames.h"
#include "fileshare/rpc-frames.h"
#include "fileshare/smb-frames.h"
#include "link/llc-frames.h"
#include "network/osi-frames.h"

namespace {

// A frame, built here or taken from the samples by name (their builders are those of the
// decoders' own tests).
struct entry_frame {
    std::vector<uint8_t> bytes;
    int encapsulation = KVN_ENCAP_ETHER;
    kvn_pseudo_header pseudo_header{};
};

// Each case is a capture of its own.
decoded_frame decode_alone(const entry_frame &frame)
{
    decoders_startup();
    conversation_table_reset();
    packet_run_init_routines();
    return decode_frame(frame.bytes, frame.encapsulation, 0, &frame.pseudo_header);
}

entry_frame sample(const char *name)
{
    for (const sample_frame &s : sample_frames())
        if (s.name == name)
            return {s.bytes, s.encapsulation, s.pseudo_header};
    ADD_FAILURE() << "no sample " << name;
    return {};
}

entry_frame ether(std::vector<uint8_t> bytes)
{
    return {std::move(bytes)};
}

entry_frame of(int encapsulation, std::vector<uint8_t> bytes)
{
    return {std::move(bytes), encapsulation};
}

// A VINES IP header (protocol 1, IPC, whose payload the decoder shows as data) from network 5,
// subnetwork 1 to network 6, subnetwork 2.
std::vector<uint8_t> vines_ip()
{
    return hex("ffff 0012 00 01 00000006 0002 00000005 0001");
}

// The fragmentation header of a whole packet (first and last fragment), then the packet.
std::vector<uint8_t> vines_frp()
{
    return hex("03 00") + vines_ip();
}

std::vector<uint8_t> ppp(const char *protocol, const std::vector<uint8_t> &payload)
{
    return hex("ff03") + hex(protocol) + payload;
}

std::vector<uint8_t> ipx_datagram()
{
    return ipx(0x00, 0x0453, 0x0453, filler(4));
}

// A raw NetWare frame: 802.3 whose payload is an IPX datagram (checksum 0xFFFF) without LLC.
std::vector<uint8_t> raw_8023_ipx()
{
    std::vector<uint8_t> datagram = ipx_datagram();
    return ieee8023_header(static_cast<uint16_t>(datagram.size())) + datagram;
}

std::vector<uint8_t> vlan_tag(uint16_t type_or_length)
{
    return hex("0005") +
           std::vector<uint8_t>{static_cast<uint8_t>(type_or_length >> 8), static_cast<uint8_t>(type_or_length)};
}

// An ISL header (type Ethernet) around an Ethernet frame.
std::vector<uint8_t> isl_around(const std::vector<uint8_t> &inner)
{
    uint16_t length = static_cast<uint16_t>(inner.size() + 12);
    return hex("01000c0000 00 080020010203") +
           std::vector<uint8_t>{static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)} +
           hex("aaaa03 00000c 000a 0000 0000") + inner;
}

std::vector<uint8_t> snap_ip()
{
    return hex("aaaa03 000000 0800");
}

// A decoder reached by a direct call: the display filter matches the decoded tree (the decoder's
// protocol item is there), or, for a decoder without a protocol item, the tree holds the line.
struct entry_case {
    std::string name;
    entry_frame frame;
    const char *filter;
    const char *tree_line = nullptr;
};

void PrintTo(const entry_case &c, std::ostream *out)
{
    *out << c.name;
}

class DirectEntries : public testing::TestWithParam<entry_case> {};

TEST_P(DirectEntries, ReachTheRealDecoder)
{
    const entry_case &c = GetParam();
    decoded_frame out = decode_alone(c.frame);
    EXPECT_TRUE(last_frame_matches(c.filter)) << c.filter << "\n" << out.tree;
    if (c.tree_line) {
        EXPECT_NE(out.tree.find(c.tree_line), std::string::npos) << out.tree;
    }
}

std::vector<entry_case> entry_cases()
{
    return {
        // The frame decoder's switch, one link type each.
        {"EncapEthernet", ether(ether2_header(0x0800) + experimental_ipv4_packet()), "eth && ip"},
        {"EncapTokenRing", sample("tr.Llc"), "tr && llc"},
        {"EncapPpp", of(KVN_ENCAP_PPP, ppp("0021", experimental_ipv4_packet())), "ppp && ip"},
        {"EncapFddi", sample("fddi.MacFrame"), "fddi"},
        {"EncapFddiBitSwapped", sample("fddi.BitSwapped"), "fddi"},
        {"EncapRawIp", of(KVN_ENCAP_RAWIP, experimental_ipv4_packet()), "ip", "Raw packet data"},
        {"EncapClip", sample("clip.Ip"), "ip"},
        {"EncapLapb", sample("lapb.IFrameCarriesX25"), "lapb && x25"},
        {"EncapAtm", sample("atm.GuessIlmiOnVci16"), "atm"},
        {"EncapNull", of(KVN_ENCAP_NULL, hex("02000000") + experimental_ipv4_packet()), "null && ip"},
        {"EncapAscend", sample("ascend.PppReceive"), "ppp", "Link type: PPP Receive (2)"},
        {"EncapLapd", sample("lapd.IFrameToQ931"), "lapd"},
        {"EncapV120", sample("v120.DceCommand"), "v120"},
        // Ethernet's 802.3 frames and ISL.
        {"RawNetwareToIpx", ether(raw_8023_ipx()), "eth && ipx && !llc"},
        {"IslDestinationToIsl", ether(isl_around(ether2_header(0x0800) + experimental_ipv4_packet())), "isl && ip"},
        {"Ieee8023ToLlc", ether(llc_in_8023(xns_ui())), "llc"},
        // LLC's SNAP organisations.
        {"SnapToCdp", sample("cdp.EveryTlv"), "llc && cdp"},
        {"SnapToCgmp", sample("cgmp.Leave"), "llc && cgmp"},
        {"SnapToVtp", sample("vtp.SummaryAdvert"), "llc && vtp"},
        {"SnapToStp", sample("stp.FromSnapCableOui"), "llc && stp"},
        // Null/loopback families.
        {"NullToPpp", sample("null.PppFrame"), "ppp && !null"},
        {"NullToOsi", of(KVN_ENCAP_NULL, hex("07000000") + clnp_pdu({})), "null && clnp"},
        {"NullToDdp", sample("ddp.OverNullLoopback"), "null && ddp"},
        {"NullToIpx", of(KVN_ENCAP_NULL, hex("17000000") + ipx_datagram()), "null && ipx"},
        // VLAN's raw NetWare payload.
        {"VlanRawNetwareToIpx",
         ether(ether2_header(0x8100) + vlan_tag(static_cast<uint16_t>(ipx_datagram().size())) + ipx_datagram()),
         "vlan && ipx && !llc"},
        // PPP's protocols, which the network layers enter in PPP's table.
        {"PppToIpx", of(KVN_ENCAP_PPP, ppp("002b", ipx_datagram())), "ppp && ipx"},
        {"PppToDdp", sample("ddp.OverPpp"), "ppp && ddp"},
        {"PppToVines", of(KVN_ENCAP_PPP, ppp("0035", vines_ip())), "ppp", "Vines IP"},
        {"PppToIpv6", of(KVN_ENCAP_PPP, ppp("0057", ipv6_header(59, 0))), "ppp && ipv6"},
        // The IP layers' authentication header.
        {"IpToAh", sample("ipsec.AhOfLengthFourThenTcp"), "ip && ah && tcp"},
        {"Ipv6ToAh", sample("ipsec.AhInIpv6"), "ipv6 && ah"},
        // UDP's port rules, IP's VINES fragmentation and ONC RPC before the port tables.
        {"UdpPort573ToVinesFrp",
         ether(udp_datagram_frame(573, 1025, vines_frp())),
         "udp",
         "Vines Fragmentation Protocol"},
        {"IpProtocol83ToVinesFrp", ether(ipv4_frame(83, vines_frp())), "ip", "Vines Fragmentation Protocol"},
        {"UdpPort69ToTftp",
         ether(
             udp_datagram_frame(1025, 69, hex("0001") + text_bytes("f") + hex("00") + text_bytes("octet") + hex("00"))),
         "tftp"},
        {"UdpToRpc", ether(udp_call(rpc_call(1, 100000, 2, 0))), "udp && rpc"},
        // Calls into SMB, Q.931 and SNMP's message walker.
        {"NetbiosToSmb", ether(smb_frame(SMB_TO_SERVER, smb_request(0x72, hex("00 0000")))), "nbss && smb"},
        {"LapdToQ931", sample("q931.SetupInUiFrame"), "lapd && q931"},
        {"AtmIlmiToSnmpMessage", sample("atm.GuessIlmiOnVci16"), "atm && ilmi"},
    };
}

INSTANTIATE_TEST_SUITE_P(Entries, DirectEntries, testing::ValuesIn(entry_cases()), case_name());

// The columns' address texts come from the decoders of their families.
struct address_case {
    std::string name;
    entry_frame frame;
    std::string source;
    std::string destination;
};

void PrintTo(const address_case &c, std::ostream *out)
{
    *out << c.name;
}

class AddressColumns : public testing::TestWithParam<address_case> {};

TEST_P(AddressColumns, ShowTheFamilysText)
{
    const address_case &c = GetParam();
    decoded_frame out = decode_alone(c.frame);
    EXPECT_EQ(out.source, c.source);
    EXPECT_EQ(out.destination, c.destination);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, AddressColumns,
    testing::Values(
        address_case{
            "Ipx", ether(ipx_frame(0x00, 0x0453, 0x0453, filler(4))), "00000002.080020010203", "00000001.00a0c914c829"},
        address_case{"Vines", ether(udp_datagram_frame(573, 1025, vines_frp())), "00000005.0001", "00000006.0002"},
        address_case{"Ddp", sample("ddp.NbpLookup"), "1000.20:253", "2000.255:2"},
        address_case{"Sna", sample("sna.Fid4"), "00000001.0005", "00000002.0006"}),
    case_name());

// The capture loop's counters through each link layer, and the counters the link layers call.
std::vector<count_case> count_cases()
{
    std::vector<uint8_t> udp = ipv4_datagram(17, 8);
    return {
        {"EthernetTcp", tcp_segment_frame(1025, 80, {}), &capture_tally::tcp},
        {"TokenRingUdp", tr_header(0x40) + snap_ip() + udp, &capture_tally::udp, KVN_ENCAP_TR},
        {"PppUdp", ppp("0021", udp), &capture_tally::udp, KVN_ENCAP_PPP},
        {"PppIpx", ppp("002b", ipx_datagram()), &capture_tally::ipx, KVN_ENCAP_PPP},
        {"PppVines", ppp("0035", vines_ip()), &capture_tally::vines, KVN_ENCAP_PPP},
        {"FddiUdp", hex("50 00a0c914c829 080020010203") + snap_ip() + udp, &capture_tally::udp, KVN_ENCAP_FDDI},
        {"RawIpUdp", udp, &capture_tally::udp, KVN_ENCAP_RAWIP},
        {"NullUdp", hex("02000000") + udp, &capture_tally::udp, KVN_ENCAP_NULL},
        {"ClipUdp", udp, &capture_tally::udp, KVN_ENCAP_LINUX_ATM_CLIP},
        {"IslTcp", isl_around(tcp_segment_frame(1025, 80, {})), &capture_tally::tcp},
        {"RawNetwareIpx", raw_8023_ipx(), &capture_tally::ipx},
        {"EthertypeVines", ether2_header(0x0BAD) + vines_ip(), &capture_tally::vines},
        {"EthertypeVlanUdp", ether2_header(0x8100) + vlan_tag(0x0800) + udp, &capture_tally::udp},
        {"EthertypeIpx", ether2_header(0x8137) + ipx_datagram(), &capture_tally::ipx},
        {"VlanRawNetwareIpx",
         ether2_header(0x8100) + vlan_tag(static_cast<uint16_t>(ipx_datagram().size())) + ipx_datagram(),
         &capture_tally::ipx},
        {"LlcSapIpx", llc_in_8023(hex("e0e003") + ipx_datagram()), &capture_tally::ipx},
    };
}

INSTANTIATE_TEST_SUITE_P(Entries, CountedFrames, testing::ValuesIn(count_cases()), case_name());

}  // namespace
