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

// NetBIOS Frames has no fields of its own; the three services over TCP and UDP have sixteen.
TEST(Registry, NetbiosDecodersInRegistrationOrder)
{
    EXPECT_EQ(dump_of({"nbdgm", "nbns", "nbss", "netbios"}),
              lines({
                  "P\tNetBIOS Name Service\tnbns",
                  "F\tResponse\tnbns.response\tFT_BOOLEAN\tnbns",
                  "F\tQuery\tnbns.query\tFT_BOOLEAN\tnbns",
                  "F\tTransaction ID\tnbns.id\tFT_UINT16\tnbns",
                  "F\tQuestions\tnbns.count.queries\tFT_UINT16\tnbns",
                  "F\tAnswer RRs\tnbns.count.answers\tFT_UINT16\tnbns",
                  "F\tAuthority RRs\tnbns.count.auth_rr\tFT_UINT16\tnbns",
                  "F\tAdditional RRs\tnbns.count.add_rr\tFT_UINT16\tnbns",
                  "P\tNetBIOS Datagram Service\tnbdgm",
                  "F\tMessage Type\tnbdgm.type\tFT_UINT8\tnbdgm",
                  "F\tFragmented\tnbdgm.next\tFT_BOOLEAN\tnbdgm",
                  "F\tFirst fragment\tnbdgm.first\tFT_BOOLEAN\tnbdgm",
                  "F\tNode Type\tnbdgm.node_type\tFT_UINT8\tnbdgm",
                  "F\tDatagram ID\tnbdgm.dgram_id\tFT_UINT16\tnbdgm",
                  "F\tSource IP\tnbdgm.src.ip\tFT_IPv4\tnbdgm",
                  "F\tSource Port\tnbdgm.src.port\tFT_UINT16\tnbdgm",
                  "P\tNetBIOS Session Service\tnbss",
                  "F\tMessage Type\tnbss.type\tFT_UINT8\tnbss",
                  "F\tFlags\tnbss.flags\tFT_UINT8\tnbss",
                  "P\tNetBIOS\tnetbios",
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

}  // namespace
