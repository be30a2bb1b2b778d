// The registry dump (-G): every decoder built so far lists its protocol and fields, with their names
// and types, at its place in the registration order.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "decoder-harness.h"
#include "stream-text.h"

namespace {

// The dump's lines of the given protocols (protocol lines and the lines of their fields), in order.
std::string dump_of(const std::set<std::string> &protocols)
{
    decoders_startup();
    std::istringstream in(stream_text([](FILE *out) { proto_dump_registry(out); }));
    std::string kept, line;
    while (std::getline(in, line)) {
        // A protocol line ends in its abbreviation, a field line in its protocol's.
        std::string last = line.substr(line.rfind('\t') + 1);
        if (protocols.count(last))
            kept += line + "\n";
    }
    return kept;
}

// One decoder's protocol and what the dump shows of it. A decoder that lands adds its row, at its
// place in the registration order.
struct registry_row {
    std::string protocol;
    std::string lines;
};

void PrintTo(const registry_row &row, std::ostream *out)
{
    *out << row.protocol;
}

const registry_row registry_rows[] = {
    {"arp",
     lines({
         "P\tAddress Resolution Protocol\tarp",
         "F\tHardware type\tarp.hw.type\tFT_UINT16\tarp",
         "F\tProtocol type\tarp.proto.type\tFT_UINT16\tarp",
         "F\tHardware size\tarp.hw.size\tFT_UINT8\tarp",
         "F\tSender ATM number type and length\tarp.src.htl\tFT_UINT8\tarp",
         "F\tSender ATM subaddress length\tarp.src.slen\tFT_UINT8\tarp",
         "F\tProtocol size\tarp.proto.size\tFT_UINT8\tarp",
         "F\tOpcode\tarp.opcode\tFT_UINT16\tarp",
         "F\tSender protocol size\tarp.src.pln\tFT_UINT8\tarp",
         "F\tTarget ATM number type and length\tarp.dst.htl\tFT_UINT8\tarp",
         "F\tTarget ATM subaddress length\tarp.dst.slen\tFT_UINT8\tarp",
         "F\tTarget protocol size\tarp.dst.pln\tFT_UINT8\tarp",
         "F\tSender hardware address\tarp.src.hw\tFT_BYTES\tarp",
         "F\tSender ATM number (E.164)\tarp.src.atm_num_e164\tFT_STRING\tarp",
         "F\tSender ATM number (NSAP)\tarp.src.atm_num_nsap\tFT_BYTES\tarp",
         "F\tSender ATM subaddress\tarp.src.atm_subaddr\tFT_BYTES\tarp",
         "F\tSender protocol address\tarp.src.proto\tFT_BYTES\tarp",
         "F\tTarget hardware address\tarp.dst.hw\tFT_BYTES\tarp",
         "F\tTarget ATM number (E.164)\tarp.dst.atm_num_e164\tFT_STRING\tarp",
         "F\tTarget ATM number (NSAP)\tarp.dst.atm_num_nsap\tFT_BYTES\tarp",
         "F\tTarget ATM subaddress\tarp.dst.atm_subaddr\tFT_BYTES\tarp",
         "F\tTarget protocol address\tarp.dst.proto\tFT_BYTES\tarp",
     })},
    {"eth",
     lines({
         "P\tEthernet\teth",
         "F\tDestination\teth.dst\tFT_ETHER\teth",
         "F\tSource\teth.src\tFT_ETHER\teth",
         "F\tLength\teth.len\tFT_UINT16\teth",
         "F\tType\teth.type\tFT_UINT16\teth",
         "F\tSource or Destination Address\teth.addr\tFT_ETHER\teth",
     })},
    {"fddi",
     lines({
         "P\tFiber Distributed Data Interface\tfddi",
         "F\tFrame Control\tfddi.fc\tFT_UINT8\tfddi",
         "F\tDestination\tfddi.dst\tFT_ETHER\tfddi",
         "F\tSource\tfddi.src\tFT_ETHER\tfddi",
         "F\tSource or Destination Address\tfddi.addr\tFT_ETHER\tfddi",
     })},
    {"icmpv6",
     lines({
         "P\tInternet Control Message Protocol v6\ticmpv6",
         "F\tType\ticmpv6.type\tFT_UINT8\ticmpv6",
         "F\tCode\ticmpv6.code\tFT_UINT8\ticmpv6",
         "F\tChecksum\ticmpv6.checksum\tFT_UINT16\ticmpv6",
     })},
    {"igmp",
     lines({
         "P\tInternet Group Management Protocol\tigmp",
         "F\tVersion\tigmp.version\tFT_UINT8\tigmp",
         "F\tType\tigmp.type\tFT_UINT8\tigmp",
         "F\tUnused\tigmp.unused\tFT_UINT8\tigmp",
         "F\tChecksum\tigmp.checksum\tFT_UINT16\tigmp",
         "F\tGroup address\tigmp.group\tFT_IPv4\tigmp",
     })},
    {"ip",
     lines({
         "P\tInternet Protocol\tip",
         "F\tVersion\tip.version\tFT_UINT8\tip",
         "F\tHeader Length\tip.hdr_len\tFT_UINT8\tip",
         "F\tDifferentiated Services field\tip.dsfield\tFT_UINT8\tip",
         "F\tDifferentiated Services Codepoint\tip.dsfield.dscp\tFT_UINT8\tip",
         "F\tCurrently Unused\tip.dsfield.cu\tFT_UINT8\tip",
         "F\tType of Service\tip.tos\tFT_UINT8\tip",
         "F\tPrecedence\tip.tos.precedence\tFT_UINT8\tip",
         "F\tDelay\tip.tos.delay\tFT_BOOLEAN\tip",
         "F\tThroughput\tip.tos.throughput\tFT_BOOLEAN\tip",
         "F\tReliability\tip.tos.reliability\tFT_BOOLEAN\tip",
         "F\tCost\tip.tos.cost\tFT_BOOLEAN\tip",
         "F\tTotal Length\tip.len\tFT_UINT16\tip",
         "F\tIdentification\tip.id\tFT_UINT16\tip",
         "F\tDestination\tip.dst\tFT_IPv4\tip",
         "F\tSource\tip.src\tFT_IPv4\tip",
         "F\tSource or Destination Address\tip.addr\tFT_IPv4\tip",
         "F\tFlags\tip.flags\tFT_UINT8\tip",
         "F\tDon't fragment\tip.flags.df\tFT_BOOLEAN\tip",
         "F\tMore fragments\tip.flags.mf\tFT_BOOLEAN\tip",
         "F\tFragment offset\tip.frag_offset\tFT_UINT16\tip",
         "F\tTime to live\tip.ttl\tFT_UINT8\tip",
         "F\tProtocol\tip.proto\tFT_UINT8\tip",
         "F\tHeader checksum\tip.checksum\tFT_UINT16\tip",
     })},
    {"icmp",
     lines({
         "P\tInternet Control Message Protocol\ticmp",
         "F\tType\ticmp.type\tFT_UINT8\ticmp",
         "F\tCode\ticmp.code\tFT_UINT8\ticmp",
         "F\tChecksum\ticmp.checksum\tFT_UINT16\ticmp",
     })},
    {"ipv6",
     lines({
         "P\tInternet Protocol Version 6\tipv6",
         "F\tVersion\tipv6.version\tFT_UINT8\tipv6",
         "F\tTraffic class\tipv6.class\tFT_UINT8\tipv6",
         "F\tFlowlabel\tipv6.flow\tFT_UINT32\tipv6",
         "F\tPayload length\tipv6.plen\tFT_UINT16\tipv6",
         "F\tNext header\tipv6.nxt\tFT_UINT8\tipv6",
         "F\tHop limit\tipv6.hlim\tFT_UINT8\tipv6",
         "F\tSource\tipv6.src\tFT_IPv6\tipv6",
         "F\tDestination\tipv6.dst\tFT_IPv6\tipv6",
     })},
    {"isl",
     lines({
         "P\tCisco ISL\tisl",
         "F\tDestination\tisl.dst\tFT_ETHER\tisl",
         "F\tType\tisl.type\tFT_UINT8\tisl",
         "F\tUser\tisl.user_eth\tFT_UINT8\tisl",
         "F\tUser\tisl.user\tFT_UINT8\tisl",
         "F\tSource\tisl.src\tFT_ETHER\tisl",
         "F\tSource or Destination Address\tisl.addr\tFT_ETHER\tisl",
         "F\tLength\tisl.len\tFT_UINT16\tisl",
         "F\tHSA\tisl.hsa\tFT_UINT24\tisl",
         "F\tVLAN ID\tisl.vlan_id\tFT_UINT16\tisl",
         "F\tBPDU\tisl.bpdu\tFT_BOOLEAN\tisl",
         "F\tIndex\tisl.index\tFT_UINT16\tisl",
         "F\tCRC\tisl.crc\tFT_UINT32\tisl",
         "F\tSource VLAN ID\tisl.src_vlan_id\tFT_UINT16\tisl",
         "F\tExplorer\tisl.explorer\tFT_BOOLEAN\tisl",
         "F\tDestination route descriptor\tisl.dst_route_desc\tFT_UINT16\tisl",
         "F\tSource-route descriptor\tisl.src_route_desc\tFT_UINT16\tisl",
         "F\tFCS Not Included\tisl.fcs_not_incl\tFT_BOOLEAN\tisl",
         "F\tEsize\tisl.esize\tFT_UINT8\tisl",
     })},
    {"llc",
     lines({
         "P\tLogical-Link Control\tllc",
         "F\tDSAP\tllc.dsap\tFT_UINT8\tllc",
         "F\tIG Bit\tllc.dsap.ig\tFT_BOOLEAN\tllc",
         "F\tSSAP\tllc.ssap\tFT_UINT8\tllc",
         "F\tCR Bit\tllc.ssap.cr\tFT_BOOLEAN\tllc",
         "F\tControl\tllc.control\tFT_UINT16\tllc",
         "F\tType\tllc.type\tFT_UINT16\tllc",
         "F\tOrganization Code\tllc.oui\tFT_UINT24\tllc",
         "F\tProtocol ID\tllc.pid\tFT_UINT16\tllc",
     })},
    {"null",
     lines({
         "P\tNull/Loopback\tnull",
         "F\tType\tnull.type\tFT_UINT16\tnull",
         "F\tFamily\tnull.family\tFT_UINT32\tnull",
     })},
    {"tcp",
     lines({
         "P\tTransmission Control Protocol\ttcp",
         "F\tSource Port\ttcp.srcport\tFT_UINT16\ttcp",
         "F\tDestination Port\ttcp.dstport\tFT_UINT16\ttcp",
         "F\tSource or Destination Port\ttcp.port\tFT_UINT16\ttcp",
         "F\tSequence number\ttcp.seq\tFT_UINT32\ttcp",
         "F\tAcknowledgement number\ttcp.ack\tFT_UINT32\ttcp",
         "F\tHeader Length\ttcp.hdr_len\tFT_UINT8\ttcp",
         "F\tFlags\ttcp.flags\tFT_UINT8\ttcp",
         "F\tUrgent\ttcp.flags.urg\tFT_BOOLEAN\ttcp",
         "F\tAcknowledgment\ttcp.flags.ack\tFT_BOOLEAN\ttcp",
         "F\tPush\ttcp.flags.push\tFT_BOOLEAN\ttcp",
         "F\tReset\ttcp.flags.reset\tFT_BOOLEAN\ttcp",
         "F\tSyn\ttcp.flags.syn\tFT_BOOLEAN\ttcp",
         "F\tFin\ttcp.flags.fin\tFT_BOOLEAN\ttcp",
         "F\tWindow size\ttcp.window_size\tFT_UINT16\ttcp",
         "F\tChecksum\ttcp.checksum\tFT_UINT16\ttcp",
         "F\tUrgent pointer\ttcp.urgent_pointer\tFT_UINT16\ttcp",
     })},
    {"tr",
     lines({
         "P\tToken-Ring\ttr",
         "F\tAccess Control\ttr.ac\tFT_UINT8\ttr",
         "F\tPriority\ttr.priority\tFT_UINT8\ttr",
         "F\tFrame\ttr.frame\tFT_BOOLEAN\ttr",
         "F\tMonitor Count\ttr.monitor_cnt\tFT_UINT8\ttr",
         "F\tPriority Reservation\ttr.priority_reservation\tFT_UINT8\ttr",
         "F\tFrame Control\ttr.fc\tFT_UINT8\ttr",
         "F\tFrame Type\ttr.frame_type\tFT_UINT8\ttr",
         "F\tFrame PCF\ttr.frame_pcf\tFT_UINT8\ttr",
         "F\tDestination\ttr.dst\tFT_ETHER\ttr",
         "F\tSource\ttr.src\tFT_ETHER\ttr",
         "F\tSource or Destination Address\ttr.addr\tFT_ETHER\ttr",
         "F\tSource Routed\ttr.sr\tFT_BOOLEAN\ttr",
         "F\tRIF Bytes\ttr.rif_bytes\tFT_UINT8\ttr",
         "F\tBroadcast Type\ttr.broadcast\tFT_UINT8\ttr",
         "F\tMaximum Frame Size\ttr.max_frame_size\tFT_UINT8\ttr",
         "F\tDirection\ttr.direction\tFT_UINT8\ttr",
         "F\tRing-Bridge Pairs\ttr.rif\tFT_STRING\ttr",
         "F\tRIF Ring\ttr.rif.ring\tFT_UINT16\ttr",
         "F\tRIF Bridge\ttr.rif.bridge\tFT_UINT8\ttr",
     })},
    {"trmac",
     lines({
         "P\tToken-Ring Media Access Control\ttrmac",
         "F\tMajor Vector\ttrmac.mvec\tFT_UINT8\ttrmac",
         "F\tTotal Length\ttrmac.length\tFT_UINT8\ttrmac",
         "F\tSource Class\ttrmac.srcclass\tFT_UINT8\ttrmac",
         "F\tDestination Class\ttrmac.dstclass\tFT_UINT8\ttrmac",
         "F\tSub-Vector\ttrmac.svec\tFT_UINT8\ttrmac",
         "F\tIsolating Errors\ttrmac.errors.iso\tFT_UINT16\ttrmac",
         "F\tLine Errors\ttrmac.errors.line\tFT_UINT8\ttrmac",
         "F\tInternal Errors\ttrmac.errors.internal\tFT_UINT8\ttrmac",
         "F\tBurst Errors\ttrmac.errors.burst\tFT_UINT8\ttrmac",
         "F\tA/C Errors\ttrmac.errors.ac\tFT_UINT8\ttrmac",
         "F\tAbort Delimiter Transmitted Errors\ttrmac.errors.abort\tFT_UINT8\ttrmac",
         "F\tNon-Isolating Errors\ttrmac.errors.noniso\tFT_UINT16\ttrmac",
         "F\tLost Frame Errors\ttrmac.errors.lost\tFT_UINT8\ttrmac",
         "F\tReceiver Congestion Errors\ttrmac.errors.congestion\tFT_UINT8\ttrmac",
         "F\tFrame-Copied Errors\ttrmac.errors.fc\tFT_UINT8\ttrmac",
         "F\tFrequency Errors\ttrmac.errors.freq\tFT_UINT8\ttrmac",
         "F\tToken Errors\ttrmac.errors.token\tFT_UINT8\ttrmac",
         "F\tNAUN\ttrmac.naun\tFT_ETHER\ttrmac",
     })},
    {"udp",
     lines({
         "P\tUser Datagram Protocol\tudp",
         "F\tSource Port\tudp.srcport\tFT_UINT16\tudp",
         "F\tDestination Port\tudp.dstport\tFT_UINT16\tudp",
         "F\tSource or Destination Port\tudp.port\tFT_UINT16\tudp",
         "F\tLength\tudp.length\tFT_UINT16\tudp",
         "F\tChecksum\tudp.checksum\tFT_UINT16\tudp",
     })},
    {"vlan",
     lines({
         "P\t802.1q Virtual LAN\tvlan",
         "F\tType\tvlan.etype\tFT_UINT16\tvlan",
         "F\tPriority\tvlan.priority\tFT_UINT16\tvlan",
         "F\tID\tvlan.id\tFT_UINT16\tvlan",
         "F\tCFI\tvlan.cfi\tFT_UINT16\tvlan",
     })},
};

class RegistryDump : public testing::TestWithParam<registry_row> {};

TEST_P(RegistryDump, ListsTheProtocolAndItsFields)
{
    EXPECT_EQ(dump_of({GetParam().protocol}), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Registry, RegistryDump, testing::ValuesIn(registry_rows),
                         [](const testing::TestParamInfo<registry_row> &info) { return info.param.protocol; });

TEST(Registry, DecodersInRegistrationOrder)
{
    std::set<std::string> protocols;
    std::string in_order;
    for (const registry_row &row : registry_rows) {
        protocols.insert(row.protocol);
        in_order += row.lines;
    }
    EXPECT_EQ(dump_of(protocols), in_order);
}

}  // namespace
