// The registry dump (-G) lists the first decoders' protocols and fields at their places.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "decoder-harness.h"
#include "stream-text.h"

namespace {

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

TEST(Registry, FirstDecodersInRegistrationOrder)
{
    EXPECT_EQ(dump_of({"arp", "eth", "igmp", "ip", "icmp", "llc"}),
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
                  "P\tEthernet\teth",
                  "F\tDestination\teth.dst\tFT_ETHER\teth",
                  "F\tSource\teth.src\tFT_ETHER\teth",
                  "F\tLength\teth.len\tFT_UINT16\teth",
                  "F\tType\teth.type\tFT_UINT16\teth",
                  "F\tSource or Destination Address\teth.addr\tFT_ETHER\teth",
                  "P\tInternet Group Management Protocol\tigmp",
                  "F\tVersion\tigmp.version\tFT_UINT8\tigmp",
                  "F\tType\tigmp.type\tFT_UINT8\tigmp",
                  "F\tUnused\tigmp.unused\tFT_UINT8\tigmp",
                  "F\tChecksum\tigmp.checksum\tFT_UINT16\tigmp",
                  "F\tGroup address\tigmp.group\tFT_IPv4\tigmp",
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
                  "P\tInternet Control Message Protocol\ticmp",
                  "F\tType\ticmp.type\tFT_UINT8\ticmp",
                  "F\tCode\ticmp.code\tFT_UINT8\ticmp",
                  "F\tChecksum\ticmp.checksum\tFT_UINT16\ticmp",
                  "P\tLogical-Link Control\tllc",
                  "F\tDSAP\tllc.dsap\tFT_UINT8\tllc",
                  "F\tIG Bit\tllc.dsap.ig\tFT_BOOLEAN\tllc",
                  "F\tSSAP\tllc.ssap\tFT_UINT8\tllc",
                  "F\tCR Bit\tllc.ssap.cr\tFT_BOOLEAN\tllc",
                  "F\tControl\tllc.control\tFT_UINT16\tllc",
                  "F\tType\tllc.type\tFT_UINT16\tllc",
                  "F\tOrganization Code\tllc.oui\tFT_UINT24\tllc",
                  "F\tProtocol ID\tllc.pid\tFT_UINT16\tllc",
              }));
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

TEST(Registry, HdlcAndX25DecodersInRegistrationOrder)
{
    EXPECT_EQ(dump_of({"lapb", "lapd", "v120", "x25", "ex25"}),
              lines({
                  "P\tLink Access Procedure Balanced (LAPB)\tlapb",
                  "F\tAddress Field\tlapb.address\tFT_UINT8\tlapb",
                  "F\tControl Field\tlapb.control\tFT_UINT8\tlapb",
                  "P\tLink Access Procedure, Channel D (LAPD)\tlapd",
                  "F\tAddress Field\tlapd.address\tFT_UINT16\tlapd",
                  "F\tSAPI\tlapd.sapi\tFT_UINT16\tlapd",
                  "F\tC/R\tlapd.cr\tFT_UINT16\tlapd",
                  "F\tEA1\tlapd.ea1\tFT_UINT16\tlapd",
                  "F\tTEI\tlapd.tei\tFT_UINT16\tlapd",
                  "F\tEA2\tlapd.ea2\tFT_UINT16\tlapd",
                  "F\tControl Field\tlapd.control\tFT_UINT16\tlapd",
                  "P\tAsync data over ISDN (V.120)\tv120",
                  "F\tLink Address\tv120.address\tFT_UINT16\tv120",
                  "F\tControl Field\tv120.control\tFT_UINT16\tv120",
                  "F\tHeader Field\tv120.header\tFT_STRING\tv120",
                  "P\tX.25\tx25",
                  "F\tQ Bit\tx25.q\tFT_BOOLEAN\tx25",
                  "F\tD Bit\tx25.d\tFT_BOOLEAN\tx25",
                  "F\tModulo\tx25.mod\tFT_UINT16\tx25",
                  "F\tLogical Channel\tx25.lcn\tFT_UINT16\tx25",
                  "F\tPacket Type\tx25.type\tFT_UINT8\tx25",
                  "F\tP(R)\tx25.p_r\tFT_UINT8\tx25",
                  "F\tM Bit\tx25.m\tFT_BOOLEAN\tx25",
                  "F\tP(S)\tx25.p_s\tFT_UINT8\tx25",
                  "P\tExtended X.25 (modulo 128)\tex25",
                  "F\tQ Bit\tex25.q\tFT_BOOLEAN\tex25",
                  "F\tD Bit\tex25.d\tFT_BOOLEAN\tex25",
                  "F\tModulo\tex25.mod\tFT_UINT16\tex25",
                  "F\tLogical Channel\tex25.lcn\tFT_UINT16\tex25",
                  "F\tPacket Type\tex25.type\tFT_UINT8\tex25",
                  "F\tP(R)\tex25.p_r\tFT_UINT8\tex25",
                  "F\tM Bit\tex25.m\tFT_BOOLEAN\tex25",
                  "F\tP(S)\tex25.p_s\tFT_UINT8\tex25",
              }));
}
}  // namespace
