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
    {"eigrp", lines({"P\tEnhanced Interior Gateway Routing Protocol\teigrp"})},
    {"ah",
     lines({
         "P\tAuthentication Header\tah",
         "F\tSPI\tah.spi\tFT_UINT32\tah",
         "F\tSequence\tah.sequence\tFT_UINT32\tah",
     })},
    {"esp",
     lines({
         "P\tEncapsulated Security Payload\tesp",
         "F\tSPI\tesp.spi\tFT_UINT32\tesp",
         "F\tSequence\tesp.sequence\tFT_UINT32\tesp",
     })},
    {"ipcomp",
     lines({
         "P\tIP Payload Compression\tipcomp",
         "F\tFlags\tipcomp.flags\tFT_UINT8\tipcomp",
         "F\tCPI\tipcomp.cpi\tFT_UINT16\tipcomp",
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
    {"isakmp", lines({"P\tInternet Security Association and Key Management Protocol\tisakmp"})},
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

TEST(Registry, RpcAndItsProgramsInRegistrationOrder)
{
    EXPECT_EQ(dump_of({"bootparams", "nlm", "portmap", "rpc", "stat", "ypbind", "ypserv", "ypxfr"}),
              lines({
                  "P\tBoot Parameters\tbootparams",
                  "F\tClient Host\tbootparams.host\tFT_STRING\tbootparams",
                  "F\tClient Domain\tbootparams.domain\tFT_STRING\tbootparams",
                  "F\tFile ID\tbootparams.fileid\tFT_STRING\tbootparams",
                  "F\tFile Path\tbootparams.filepath\tFT_STRING\tbootparams",
                  "F\tClient Address\tbootparams.hostaddr\tFT_IPv4\tbootparams",
                  "F\tRouter Address\tbootparams.routeraddr\tFT_IPv4\tbootparams",
                  "P\tNetwork Lock Manager Protocol\tnlm",
                  "P\tPortmap\tportmap",
                  "F\tProgram\tportmap.prog\tFT_UINT32\tportmap",
                  "F\tPort\tportmap.port\tFT_UINT32\tportmap",
                  "F\tProcedure\tportmap.proc\tFT_UINT32\tportmap",
                  "F\tProtocol\tportmap.proto\tFT_UINT32\tportmap",
                  "F\tVersion\tportmap.version\tFT_UINT32\tportmap",
                  "F\tAnswer\tportmap.answer\tFT_BOOLEAN\tportmap",
                  "F\tRPCB\tportmap.rpcb\tFT_NONE\tportmap",
                  "F\tProgram\tportmap.rpcb.prog\tFT_UINT32\tportmap",
                  "F\tVersion\tportmap.rpcb.version\tFT_UINT32\tportmap",
                  "F\tNetwork Id\tportmap.rpcb.netid\tFT_STRING\tportmap",
                  "F\tUniversal Address\tportmap.rpcb.addr\tFT_STRING\tportmap",
                  "F\tOwner of this Service\tportmap.rpcb.owner\tFT_STRING\tportmap",
                  "F\tUniversal Address\tportmap.uaddr\tFT_STRING\tportmap",
                  "F\tValue Follows\tportmap.value_follows\tFT_BOOLEAN\tportmap",
                  "P\tRemote Procedure Call\trpc",
                  "F\tLast Fragment\trpc.lastfrag\tFT_BOOLEAN\trpc",
                  "F\tFragment Length\trpc.fraglen\tFT_UINT32\trpc",
                  "F\tXID\trpc.xid\tFT_UINT32\trpc",
                  "F\tMessage Type\trpc.msgtyp\tFT_UINT32\trpc",
                  "F\tReply State\trpc.replystat\tFT_UINT32\trpc",
                  "F\tAccept State\trpc.state_accept\tFT_UINT32\trpc",
                  "F\tReject State\trpc.state_reject\tFT_UINT32\trpc",
                  "F\tAuth State\trpc.state_auth\tFT_UINT32\trpc",
                  "F\tRPC Version\trpc.version\tFT_UINT32\trpc",
                  "F\tRPC Version (Minimum)\trpc.version.min\tFT_UINT32\trpc",
                  "F\tRPC Version (Maximum)\trpc.version.max\tFT_UINT32\trpc",
                  "F\tProgram\trpc.program\tFT_UINT32\trpc",
                  "F\tProgram Version\trpc.programversion\tFT_UINT32\trpc",
                  "F\tProgram Version (Minimum)\trpc.programversion.min\tFT_UINT32\trpc",
                  "F\tProgram Version (Maximum)\trpc.programversion.max\tFT_UINT32\trpc",
                  "F\tProcedure\trpc.procedure\tFT_UINT32\trpc",
                  "F\tFlavor\trpc.auth.flavor\tFT_UINT32\trpc",
                  "F\tLength\trpc.auth.length\tFT_UINT32\trpc",
                  "F\tStamp\trpc.auth.stamp\tFT_UINT32\trpc",
                  "F\tUID\trpc.auth.uid\tFT_UINT32\trpc",
                  "F\tGID\trpc.auth.gid\tFT_UINT32\trpc",
                  "F\tMachine Name\trpc.auth.machinename\tFT_STRING\trpc",
                  "F\tDuplicate Transaction\trpc.dup\tFT_UINT32\trpc",
                  "F\tDuplicate Call\trpc.call.dup\tFT_UINT32\trpc",
                  "F\tDuplicate Reply\trpc.reply.dup\tFT_UINT32\trpc",
                  "F\tValue Follows\trpc.value_follows\tFT_BOOLEAN\trpc",
                  "P\tStatus Service\tstat",
                  "P\tYellow Pages Bind\typbind",
                  "P\tYellow Pages Service\typserv",
                  "F\tDomain\typserv.domain\tFT_STRING\typserv",
                  "F\tServes Domain\typserv.servesdomain\tFT_BOOLEAN\typserv",
                  "F\tMap Name\typserv.map\tFT_STRING\typserv",
                  "F\tKey\typserv.key\tFT_STRING\typserv",
                  "F\tValue\typserv.value\tFT_STRING\typserv",
                  "F\tStatus\typserv.status\tFT_BOOLEAN\typserv",
                  "P\tYellow Pages Transfer\typxfr",
              }));
}

// The OSI decoders' fields keep the trailing blanks of their names.
TEST(Registry, OsiDecodersInRegistrationOrder)
{
    EXPECT_EQ(dump_of({"clnp", "cotp", "esis", "h1"}),
              lines({
                  "P\tISO 9542 ESIS Routeing Information Exchange Protocol\tesis",
                  "F\tNetwork Layer Protocol Identifier\tesis.nlpi\tFT_UINT8\tesis",
                  "F\tPDU Length    \tesis.length\tFT_UINT8\tesis",
                  "F\tVersion (==1) \tesis.ver\tFT_UINT8\tesis",
                  "F\tReserved(==0) \tesis.res\tFT_UINT8\tesis",
                  "F\tPDU Type      \tesis.type\tFT_UINT8\tesis",
                  "F\tHolding Time  \tesis.htime\tFT_UINT16\tesis",
                  "F\tChecksum      \tesis.chksum\tFT_UINT16\tesis",
                  "P\tSinec H1 Protocol\th1",
                  "F\tH1-Header\th1.header\tFT_UINT16\th1",
                  "F\tLength indicator\th1.len\tFT_UINT16\th1",
                  "F\tOperation identifier\th1.opfield\tFT_UINT8\th1",
                  "F\tOperation length\th1.oplen\tFT_UINT8\th1",
                  "F\tOpcode\th1.opcode\tFT_UINT8\th1",
                  "F\tRequest identifier\th1.request\tFT_UINT8\th1",
                  "F\tRequest length\th1.reqlen\tFT_UINT8\th1",
                  "F\tMemory type\th1.org\tFT_UINT8\th1",
                  "F\tMemory block number\th1.dbnr\tFT_UINT8\th1",
                  "F\tAddress within memory block\th1.dwnr\tFT_UINT16\th1",
                  "F\tLength in words\th1.dlen\tFT_INT16\th1",
                  "F\tResponse identifier\th1.response\tFT_UINT8\th1",
                  "F\tResponse length\th1.reslen\tFT_UINT8\th1",
                  "F\tResponse value\th1.resvalue\tFT_UINT8\th1",
                  "F\tEmpty field\th1.empty\tFT_UINT8\th1",
                  "F\tEmpty field length\th1.empty_len\tFT_UINT8\th1",
                  "P\tISO 8473 CLNP ConnectionLess Network Protocol\tclnp",
                  "F\tNetwork Layer Protocol Identifier\tclnp.nlpi\tFT_UINT8\tclnp",
                  "F\tHDR Length   \tclnp.len\tFT_UINT8\tclnp",
                  "F\tVersion      \tclnp.version\tFT_UINT8\tclnp",
                  "F\tHolding Time \tclnp.ttl\tFT_UINT8\tclnp",
                  "F\tPDU Type     \tclnp.type\tFT_UINT8\tclnp",
                  "F\tPDU length   \tclnp.pdu.len\tFT_UINT16\tclnp",
                  "F\tChecksum     \tclnp.checksum\tFT_UINT16\tclnp",
                  "F\tDAL \tclnp.dsap.len\tFT_UINT8\tclnp",
                  "F\t DA \tclnp.dsap\tFT_BYTES\tclnp",
                  "F\tSAL \tclnp.ssap.len\tFT_UINT8\tclnp",
                  "F\t SA \tclnp.ssap\tFT_BYTES\tclnp",
                  "P\tISO 8073 COTP Connection-Oriented Transport Protocol\tcotp",
              }));
}

TEST(Registry, TunnelDecodersInRegistrationOrder)
{
    // PPPoE and PPTP register subtrees only, PPP no fields of its own.
    EXPECT_EQ(dump_of({"gre", "l2tp", "ppp", "mp", "pppoe", "pptp"}),
              lines({
                  "P\tGeneric Routing Encapsulation\tgre",
                  "F\tProtocol Type\tgre.proto\tFT_UINT16\tgre",
                  "P\tL2TP Protocol\tl2tp",
                  "F\tCode\tl2tp.code\tFT_UINT8\tl2tp",
                  "F\tIdentifier\tl2tp.id\tFT_UINT8\tl2tp",
                  "F\tLength\tl2tp.length\tFT_UINT16\tl2tp",
                  "P\tPoint-to-Point Protocol\tppp",
                  "P\tPPP Multilink Protocol\tmp",
                  "F\tFirst fragment\tmp.first\tFT_BOOLEAN\tmp",
                  "F\tLast fragment\tmp.last\tFT_BOOLEAN\tmp",
                  "F\tSequence number\tmp.seq\tFT_UINT24\tmp",
              }));
}

// SNMP registers no fields; LDAP its thirty.
TEST(Registry, LdapAndSnmp)
{
    EXPECT_EQ(dump_of({"ldap", "snmp"}),
              lines({
                  "P\tLightweight Directory Access Protocol\tldap",
                  "F\tLength\tldap.length\tFT_INT32\tldap",
                  "F\tMessage Id\tldap.message_id\tFT_INT32\tldap",
                  "F\tMessage Type\tldap.message_type\tFT_UINT8\tldap",
                  "F\tMessage Length\tldap.message_length\tFT_INT32\tldap",
                  "F\tResult Code\tldap.result.code\tFT_INT8\tldap",
                  "F\tMatched DN\tldap.result.matcheddn\tFT_STRING\tldap",
                  "F\tError Message\tldap.result.errormsg\tFT_STRING\tldap",
                  "F\tReferral\tldap.result.referral\tFT_STRING\tldap",
                  "F\tVersion\tldap.bind.version\tFT_INT32\tldap",
                  "F\tDN\tldap.bind.dn\tFT_STRING\tldap",
                  "F\tAuth Type\tldap.bind.auth_type\tFT_UINT8\tldap",
                  "F\tPassword\tldap.bind.password\tFT_STRING\tldap",
                  "F\tBase DN\tldap.search.basedn\tFT_STRING\tldap",
                  "F\tScope\tldap.search.scope\tFT_UINT8\tldap",
                  "F\tDereference\tldap.search.dereference\tFT_UINT8\tldap",
                  "F\tSize Limit\tldap.search.sizelimit\tFT_INT32\tldap",
                  "F\tTime Limit\tldap.search.timelimit\tFT_INT32\tldap",
                  "F\tAttributes Only\tldap.search.typesonly\tFT_BOOLEAN\tldap",
                  "F\tFilter\tldap.search.filter\tFT_STRING\tldap",
                  "F\tDistinguished Name\tldap.dn\tFT_STRING\tldap",
                  "F\tAttribute\tldap.attribute\tFT_STRING\tldap",
                  "F\tValue\tldap.value\tFT_STRING\tldap",
                  "F\tNew Name\tldap.modrdn.name\tFT_STRING\tldap",
                  "F\tDelete Values\tldap.modrdn.delete\tFT_BOOLEAN\tldap",
                  "F\tNew Location\tldap.modrdn.superior\tFT_STRING\tldap",
                  "F\tTest\tldap.compare.test\tFT_STRING\tldap",
                  "F\tAdd\tldap.modify.add\tFT_STRING\tldap",
                  "F\tReplace\tldap.modify.replace\tFT_STRING\tldap",
                  "F\tDelete\tldap.modify.delete\tFT_STRING\tldap",
                  "F\tAbandon Msg Id\tldap.abandon.msgid\tFT_INT32\tldap",
                  "P\tSimple Network Management Protocol\tsnmp",
              }));
}

// The UDP services: DNS, BOOTP, NTP, Time, TFTP and Who.
TEST(Registry, UdpServiceDecoders)
{
    EXPECT_EQ(dump_of({"bootp", "dns", "ntp", "time", "tftp", "who"}),
              lines({
                  "P\tBootstrap Protocol\tbootp",
                  "F\tMessage type\tbootp.type\tFT_UINT8\tbootp",
                  "F\tHardware type\tbootp.hw.type\tFT_UINT8\tbootp",
                  "F\tHardware address length\tbootp.hw.len\tFT_UINT8\tbootp",
                  "F\tHops\tbootp.hops\tFT_UINT8\tbootp",
                  "F\tTransaction ID\tbootp.id\tFT_UINT32\tbootp",
                  "F\tSeconds elapsed\tbootp.secs\tFT_UINT16\tbootp",
                  "F\tBroadcast flag\tbootp.flag\tFT_UINT16\tbootp",
                  "F\tClient IP address\tbootp.ip.client\tFT_IPv4\tbootp",
                  "F\tYour (client) IP address\tbootp.ip.your\tFT_IPv4\tbootp",
                  "F\tNext server IP address\tbootp.ip.server\tFT_IPv4\tbootp",
                  "F\tRelay agent IP address\tbootp.ip.relay\tFT_IPv4\tbootp",
                  "F\tClient hardware address\tbootp.hw.addr\tFT_BYTES\tbootp",
                  "F\tServer host name\tbootp.server\tFT_STRING\tbootp",
                  "F\tBoot file name\tbootp.file\tFT_STRING\tbootp",
                  "F\tMagic cookie\tbootp.cookie\tFT_IPv4\tbootp",
                  "P\tDomain Name Service\tdns",
                  "F\tResponse\tdns.response\tFT_BOOLEAN\tdns",
                  "F\tQuery\tdns.query\tFT_BOOLEAN\tdns",
                  "F\tFlags\tdns.flags\tFT_UINT16\tdns",
                  "F\tTransaction ID\tdns.id\tFT_UINT16\tdns",
                  "F\tQuestions\tdns.count.queries\tFT_UINT16\tdns",
                  "F\tAnswer RRs\tdns.count.answers\tFT_UINT16\tdns",
                  "F\tAuthority RRs\tdns.count.auth_rr\tFT_UINT16\tdns",
                  "F\tAdditional RRs\tdns.count.add_rr\tFT_UINT16\tdns",
                  "P\tNetwork Time Protocol\tntp",
                  "F\tFlags\tntp.flags\tFT_BYTES\tntp",
                  "F\tLeap Indicator\tntp.flags.li\tFT_UINT8\tntp",
                  "F\tVersion number\tntp.flags.vn\tFT_UINT8\tntp",
                  "F\tMode\tntp.flags.mode\tFT_UINT8\tntp",
                  "F\tPeer Clock Stratum\tntp.stratum\tFT_BYTES\tntp",
                  "F\tPeer Polling Interval\tntp.ppoll\tFT_BYTES\tntp",
                  "F\tPeer Clock Precision\tntp.precision\tFT_BYTES\tntp",
                  "F\tRoot Delay\tntp.rootdelay\tFT_BYTES\tntp",
                  "F\tClock Dispersion\tntp.rootdispersion\tFT_BYTES\tntp",
                  "F\tReference Clock ID\tntp.refid\tFT_BYTES\tntp",
                  "F\tReference Clock Update Time\tntp.reftime\tFT_BYTES\tntp",
                  "F\tOriginate Time Stamp\tntp.org\tFT_BYTES\tntp",
                  "F\tReceive Time Stamp\tntp.rec\tFT_BYTES\tntp",
                  "F\tTransmit Time Stamp\tntp.xmt\tFT_BYTES\tntp",
                  "F\tKey ID\tntp.keyid\tFT_BYTES\tntp",
                  "F\tMessage Authentication Code\tntp.mac\tFT_BYTES\tntp",
                  "P\tTime Protocol\ttime",
                  "F\tTime\ttime.time\tFT_UINT32\ttime",
                  "P\tTrivial File Transfer Protocol\ttftp",
                  "F\tType\ttftp.type\tFT_UINT16\ttftp",
                  "F\tError code\ttftp.error.code\tFT_UINT16\ttftp",
                  "P\tWho\twho",
                  "F\tVersion\twho.vers\tFT_UINT8\twho",
                  "F\tType\twho.type\tFT_UINT8\twho",
                  "F\tSend Time\twho.sendtime\tFT_ABSOLUTE_TIME\twho",
                  "F\tReceive Time\twho.recvtime\tFT_ABSOLUTE_TIME\twho",
                  "F\tHostname\twho.hostname\tFT_STRING\twho",
                  "F\tLoad Average Over Past  5 Minutes\twho.loadav_5\tFT_DOUBLE\twho",
                  "F\tLoad Average Over Past 10 Minutes\twho.loadav_10\tFT_DOUBLE\twho",
                  "F\tLoad Average Over Past 15 Minutes\twho.loadav_15\tFT_DOUBLE\twho",
                  "F\tBoot Time\twho.boottime\tFT_ABSOLUTE_TIME\twho",
                  "F\tWho utmp Entry\twho.whoent\tFT_NONE\twho",
                  "F\tTTY Name\twho.tty\tFT_STRING\twho",
                  "F\tUser ID\twho.uid\tFT_STRING\twho",
                  "F\tTime On\twho.timeon\tFT_ABSOLUTE_TIME\twho",
                  "F\tTime Idle\twho.idle\tFT_UINT32\twho",
              }));
}

// The IS-IS field names keep their trailing blanks and colons.
TEST(Registry, IsisDecodersInRegistrationOrder)
{
    EXPECT_EQ(dump_of({"isis", "isis_hello", "isis_lsp", "isis_csnp", "isis_psnp"}),
              lines({
                  "P\tISO 10598 ISIS InTRA Domain Routeing Information Exchange Protocol\tisis",
                  "F\tIntra Domain Routing Protocol Discriminator\tisis.irpd\tFT_UINT8\tisis",
                  "F\tPDU Header Length  \tisis.len\tFT_UINT8\tisis",
                  "F\tVersion (==1)      \tisis.version\tFT_UINT8\tisis",
                  "F\tSystem ID Length   \tisis.sysid_len\tFT_UINT8\tisis",
                  "F\tPDU Type          :\tisis.type\tFT_UINT8\tisis",
                  "F\tVersion2 (==1)     \tisis.version2\tFT_UINT8\tisis",
                  "F\tReserved (==0)     \tisis.reserved\tFT_UINT8\tisis",
                  "F\tMax.AREAs: (0==3)  \tisis.max_area_adr\tFT_UINT8\tisis",
                  "P\tISIS HELLO\tisis_hello",
                  "F\tCircuit type              \tisis_hello.circuite_type\tFT_UINT8\tisis_hello",
                  "F\tSystemID{ Sender of PDU } \tisis_hello.source_id\tFT_ETHER\tisis_hello",
                  "F\tHolding timer             \tisis_hello.holding_timer\tFT_UINT16\tisis_hello",
                  "F\tPDU length                \tisis_hello.pdu_length\tFT_UINT16\tisis_hello",
                  "F\tPriority                 \tisis_hello.priority\tFT_UINT8\tisis_hello",
                  "F\tSystemID{ Designated IS } \tisis_hello.lan_id\tFT_STRING\tisis_hello",
                  "F\tLocal circuit ID          \tisis_hello.local_circuit_id\tFT_UINT8\tisis_hello",
                  "F\tIPv4 interface address    \tisis_hello.clv_ipv4_int_addr\tFT_IPv4\tisis_hello",
                  "P\tISO 10598 ISIS Link State Protocol Data Unit\tisis_lsp",
                  "F\tPDU length\tisis_lsp.pdu_length\tFT_UINT16\tisis_lsp",
                  "F\tRemaining life\tisis_lsp.remaining_life\tFT_UINT16\tisis_lsp",
                  "F\tSequence number\tisis_lsp.sequence_number\tFT_UINT32\tisis_lsp",
                  "F\tChecksum\tisis_lsp.checksum\tFT_UINT16\tisis_lsp",
                  "F\tIPv4 interface address: \tisis_lsp.clv_ipv4_int_addr\tFT_IPv4\tisis_lsp",
                  "P\tISO 10598 ISIS Complete Sequence Numbers Protocol Data Unit\tisis_csnp",
                  "F\tPDU length\tisis_csnp.pdu_length\tFT_UINT16\tisis_csnp",
                  "P\tISO 10598 ISIS Partial Sequence Numbers Protocol Data Unit\tisis_psnp",
                  "F\tPDU length\tisis_psnp.pdu_length\tFT_UINT16\tisis_psnp",
              }));
}

TEST(Registry, SwitchAndTraceDecodersInRegistrationOrder)
{
    EXPECT_EQ(dump_of({"ascend", "cdp", "cgmp", "mpls", "stp", "vtp"}),
              lines({
                  "P\tLucent/Ascend debug output\tascend",
                  "F\tLink type\tascend.type\tFT_UINT32\tascend",
                  "F\tSession ID\tascend.sess\tFT_UINT32\tascend",
                  "F\tCalled number\tascend.number\tFT_STRING\tascend",
                  "F\tWDD Chunk\tascend.chunk\tFT_UINT32\tascend",
                  "F\tTask\tascend.task\tFT_UINT32\tascend",
                  "F\tUser name\tascend.user\tFT_STRING\tascend",
                  "P\tSpanning Tree Protocol\tstp",
                  "F\tProtocol Identifier\tstp.protocol\tFT_UINT16\tstp",
                  "F\tProtocol Version Identifier\tstp.version\tFT_UINT8\tstp",
                  "F\tBPDU type\tstp.type\tFT_UINT8\tstp",
                  "F\tBPDU flags\tstp.flags\tFT_UINT8\tstp",
                  "F\tRoot Identifier\tstp.root.hw\tFT_ETHER\tstp",
                  "F\tRoot Path Cost\tstp.root.cost\tFT_UINT32\tstp",
                  "F\tBridge Identifier\tstp.bridge.hw\tFT_ETHER\tstp",
                  "F\tPort identifier\tstp.port\tFT_UINT16\tstp",
                  "F\tMessage Age\tstp.msg_age\tFT_DOUBLE\tstp",
                  "F\tMax Age\tstp.max_age\tFT_DOUBLE\tstp",
                  "F\tHello Time\tstp.hello\tFT_DOUBLE\tstp",
                  "F\tForward Delay\tstp.forward\tFT_DOUBLE\tstp",
                  "P\tCisco Discovery Protocol\tcdp",
                  "F\tVersion\tcdp.version\tFT_UINT8\tcdp",
                  "F\tFlags\tcdp.flags\tFT_UINT8\tcdp",
                  "F\tTTL\tcdp.ttl\tFT_UINT16\tcdp",
                  "F\tType\tcdp.tlv.type\tFT_UINT16\tcdp",
                  "F\tLength\tcdp.tlv.len\tFT_UINT16\tcdp",
                  "P\tCisco Group Management Protocol\tcgmp",
                  "F\tVersion\tcgmp.version\tFT_UINT8\tcgmp",
                  "F\tType\tcgmp.type\tFT_UINT8\tcgmp",
                  "F\tCount\tcgmp.count\tFT_UINT8\tcgmp",
                  "F\tGroup Destination Address\tcgmp.gda\tFT_ETHER\tcgmp",
                  "F\tUnicast Source Address\tcgmp.usa\tFT_ETHER\tcgmp",
                  "P\tMultiProtocol Label Switching Header\tmpls",
                  "F\tMPLS Label\tmpls.label\tFT_UINT32\tmpls",
                  "F\tMPLS Experimental Bits\tmpls.exp\tFT_UINT8\tmpls",
                  "F\tMPLS Bottom Of Label Stack\tmpls.bottom\tFT_UINT8\tmpls",
                  "F\tMPLS TTL\tmpls.ttl\tFT_UINT8\tmpls",
                  "P\tVirtual Trunking Protocol\tvtp",
                  "F\tVersion\tvtp.version\tFT_UINT8\tvtp",
                  "F\tCode\tvtp.code\tFT_UINT8\tvtp",
                  "F\tFollowers\tvtp.followers\tFT_UINT8\tvtp",
                  "F\tManagement Domain Length\tvtp.md_len\tFT_UINT8\tvtp",
                  "F\tManagement Domain\tvtp.md\tFT_STRING\tvtp",
                  "F\tConfiguration Revision Number\tvtp.conf_rev_num\tFT_UINT32\tvtp",
                  "F\tUpdater Identity\tvtp.upd_id\tFT_IPv4\tvtp",
                  "F\tUpdate Timestamp\tvtp.upd_ts\tFT_STRING\tvtp",
                  "F\tMD5 Digest\tvtp.md5_digest\tFT_BYTES\tvtp",
                  "F\tSequence Number\tvtp.seq_num\tFT_UINT8\tvtp",
                  "F\tStart Value\tvtp.start_value\tFT_UINT16\tvtp",
                  "F\tVLAN Information Length\tvtp.vlan_info.len\tFT_UINT8\tvtp",
                  "F\tVLAN suspended\tvtp.vlan_info.status.vlan_susp\tFT_BOOLEAN\tvtp",
                  "F\tVLAN Type\tvtp.vlan_info.vlan_type\tFT_UINT8\tvtp",
                  "F\tVLAN Name Length\tvtp.vlan_info.vlan_name_len\tFT_UINT8\tvtp",
                  "F\tISL VLAN ID\tvtp.vlan_info.isl_vlan_id\tFT_UINT16\tvtp",
                  "F\tMTU Size\tvtp.vlan_info.mtu_size\tFT_UINT16\tvtp",
                  "F\t802.10 Index\tvtp.vlan_info.802_10_index\tFT_UINT32\tvtp",
                  "F\tVLAN Name\tvtp.vlan_info.vlan_name\tFT_STRING\tvtp",
                  "F\tType\tvtp.vlan_info.tlv_type\tFT_UINT8\tvtp",
                  "F\tLength\tvtp.vlan_info.tlv_len\tFT_UINT8\tvtp",
              }));
}

}  // namespace
