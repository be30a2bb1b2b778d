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
