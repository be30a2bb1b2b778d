// IPX and what it carries: the header and its hand-off by packet type and socket, SPX, IPX RIP,
// SAP and the IPX message, the link layers that reach it, its address columns and its counter.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "decoder-entries.h"
#include "decoder-harness.h"
#include "ipx-frames.h"
#include "resolv.h"
#include "test-files.h"

namespace {

// A SAP server entry: type, name (NUL-padded to 48 bytes), network, node, socket, hops.
std::vector<uint8_t> sap_entry(uint16_t type, const std::string &name)
{
    std::vector<uint8_t> out = ipx_be16(type);
    std::vector<uint8_t> name_bytes(name.begin(), name.end());
    name_bytes.resize(48, 0);
    return out + name_bytes + hex("0000abcd 0a0b0c0d0e0f 0451 0003");
}

std::string sap_entry_lines(const std::string &name, const char *type)
{
    return lines({"    Server Name: " + name,
                  std::string("        Server Type: ") + type,
                  "        Network: 00 00 AB CD",
                  "        Node: 0a:0b:0c:0d:0e:0f",
                  "        Socket: NCP (0x0451)",
                  "        Intermediate Networks: 3"});
}

const std::string long_name(48, 'N');

const std::vector<uint8_t> spx_payload = hex("50fe 0001 0002 0003 0004 0005 cafe");

std::string spx_lines(const char *control)
{
    return lines({"Sequenced Packet eXchange",
                  std::string("    Connection Control: ") + control,
                  "    Datastream Type: End-of-Connection (0xFE)",
                  "    Source Connection ID: 1",
                  "    Destination Connection ID: 2",
                  "    Sequence Number: 3",
                  "    Acknowledgment Number: 4",
                  "    Allocation Number: 5",
                  "Data (2 bytes)"});
}

const std::vector<uint8_t> rip_payload = hex("0002 00000010 0001 0012 00000020 0002 0001 0000");

std::vector<tree_case> ipx_cases()
{
    return {
        {"SapNearestResponseWithFullName",
         ipx_frame(0, 0x0452, 0x0452, hex("0004") + sap_entry(0x0004, long_name)),
         "SAP",
         "Nearest Response",
         ipx_lines(96, "IPX (0x00)", "SAP (0x0452)", "SAP (0x0452)") +
             lines({"Service Advertisement Protocol", "    Nearest Response"}) +
             sap_entry_lines(long_name, "File server (0x0004)")},
        {"SapGeneralResponseEntryCutShort",
         ipx_frame(0, 0x0452, 0x0452, hex("0002") + sap_entry(0x0107, "FS1") + filler(30)),
         "SAP",
         "General Response",
         lines({"Service Advertisement Protocol", "    General Response"}) +
             sap_entry_lines("FS1", "NetWare 386 (0x0107)") + lines({"    " + raw_data_line(30)})},
        {"SapGeneralQuery",
         ipx_frame(0, 0x0452, 0x4000, hex("0001 0004")),
         "SAP",
         "General Query",
         lines({"Service Advertisement Protocol", "    General Query", "    Server Type: File server (0x0004)"})},
        {"SapUnknownType",
         ipx_frame(0, 0x0452, 0x4000, hex("0009 9999")),
         "SAP",
         "Unknown Packet Type",
         lines(
             {"Service Advertisement Protocol", "    Unknown SAP Packet Type 9", "    Server Type: Unknown (0x9999)"})},
        {"RipResponseVectors",
         ipx_frame(1, 0x0453, 0x0453, rip_payload),
         "IPX RIP",
         "Response",
         ipx_lines(50, "RIP (0x01)", "RIP (0x0453)", "RIP (0x0453)") +
             lines({"IPX Routing Information Protocol",
                    "    RIP packet type: Response",
                    "    Route Vector: 00 00 00 10, 1 hop, 18 ticks (1000 ms)",
                    "    Route Vector: 00 00 00 20, 2 hops, 1 tick (55 ms)",
                    "    " + raw_data_line(2)})},
        {"RipRequest",
         ipx_frame(1, 0x0453, 0x0453, hex("0001 ffffffff 0001 0001")),
         "IPX RIP",
         "Request",
         lines({"IPX Routing Information Protocol",
                "    RIP packet type: Request",
                "    Route Vector: FF FF FF FF, 1 hop, 1 tick"})},
        {"RipUnknownOperation",
         ipx_frame(1, 0x0453, 0x0453, hex("0007")),
         "IPX RIP",
         "Unknown Packet Type",
         lines({"IPX Routing Information Protocol", "    Unknown RIP packet type"})},
        {"SpxUnknownConnectionControl",
         ipx_frame(5, 0x8060, 0x4003, spx_payload),
         "SPX",
         "SPX",
         ipx_lines(44, "SPX (0x05)", "Unknown (0x8060)", "Unknown (0x4003)") + spx_lines("Unknown (0x50)")},
        {"SpxCutShort",
         ipx_frame(5, 0x8060, 0x4003, hex("1000 0001")),
         "IPX",
         "Unknown (0x8060)",
         lines({raw_data_line(4)})},
        // An IPX length below the header cannot be right: it cuts nothing off.
        {"LengthBelowHeaderNarrowsNothing",
         ipx_frame(5, 0x8060, 0x4003, spx_payload, 29),
         "SPX",
         "SPX",
         ipx_lines(29, "SPX (0x05)", "Unknown (0x8060)", "Unknown (0x4003)") + spx_lines("Unknown (0x50)")},
        {"MessageBySourceSocket",
         ipx_frame(0, 0x1234, 0x4001, hex("053f")),
         "IPX MSG",
         "Poll inactive station, Connection 5",
         ipx_lines(32, "IPX (0x00)", "Unknown (0x1234)", "IPX Message (0x4001)") +
             lines({"IPX Message", "    Connection Number: 5", "    Signature Char: Poll inactive station (63)"})},
        // Ethernet pads the 30-byte datagram to 60 bytes: the padding reaches no later decoder.
        {"PaddingEndsAtDatagram",
         ipx_frame(0, 0x4001, 0x4001, filler(16, 0x3f), 30),
         "IPX",
         "IPX Message (0x4001)",
         ipx_lines(30, "IPX (0x00)", "IPX Message (0x4001)", "IPX Message (0x4001)")},
        {"HeaderCutShort",
         ether2_header(0x8137) + filler(29, 0xff),
         "Ethernet",
         "Ethernet II",
         lines({raw_data_line(29)})},
        // Type 0 to the NetBIOS socket finds no decoder there and tries the source socket's.
        {"NetbiosSocketTypeZeroFallsBackToSource",
         ipx_frame(0, 0x0455, 0x0453, hex("0001 00000010 0001 0001")),
         "IPX RIP",
         "Request",
         ipx_lines(40, "IPX (0x00)", "NetBIOS (0x0455)", "RIP (0x0453)") +
             lines({"IPX Routing Information Protocol",
                    "    RIP packet type: Request",
                    "    Route Vector: 00 00 00 10, 1 hop, 1 tick"})},
        {"UnknownSocketsAreData",
         ipx_frame(0, 0x1234, 0x5678, hex("0102")),
         "IPX",
         "Unknown (0x1234)",
         ipx_lines(32, "IPX (0x00)", "Unknown (0x1234)", "Unknown (0x5678)") + lines({raw_data_line(2)})},
        {"OverRaw8023",
         ieee8023_header(32) + ipx(0, 0x4001, 0x4001, hex("0100")),
         "IPX MSG",
         "Unknown Signature Char, Connection 1",
         lines({"IPX Message", "    Connection Number: 1", "    Signature Char: Unknown (0)"})},
        {"OverLlc",
         ieee8023_header(35) + hex("e0e003") + ipx(0, 0x4001, 0x4001, hex("0100")),
         "IPX MSG",
         "Unknown Signature Char, Connection 1",
         lines({"IPX Message", "    Connection Number: 1", "    Signature Char: Unknown (0)"})},
        {"OverUdp213",
         udp_datagram_frame(213, 213, ipx(0, 0x4001, 0x4001, hex("0100"))),
         "IPX MSG",
         "Unknown Signature Char, Connection 1",
         lines({"IPX Message", "    Connection Number: 1", "    Signature Char: Unknown (0)"})},
        {"BehindVlanTag",
         ether2_header(0x8100) + hex("a07b 0022") + ipx(0, 0x4001, 0x4001, hex("0100")),
         "IPX MSG",
         "Unknown Signature Char, Connection 1",
         lines({"IPX Message", "    Connection Number: 1", "    Signature Char: Unknown (0)"})},
        {"BehindVlanTagType8137",
         ether2_header(0x8100) + hex("a07b 8137") + ipx(0, 0x4001, 0x4001, hex("0100")),
         "IPX MSG",
         "Unknown Signature Char, Connection 1",
         lines({"IPX Message", "    Connection Number: 1", "    Signature Char: Unknown (0)"})},
        {"OverNullLoopback",
         hex("17000000") + ipx(0, 0x4001, 0x4001, hex("0100")),
         "IPX MSG",
         "Unknown Signature Char, Connection 1",
         lines({"IPX Message", "    Connection Number: 1", "    Signature Char: Unknown (0)"}),
         KVN_ENCAP_NULL},
    };
}

const int registered = add_samples("ipx", ipx_cases());

// Every socket of the table and every packet type reach the every-prefix test and the fuzz seeds.
int add_socket_and_type_samples()
{
    const uint16_t sockets[] = {0x0451,
                                0x0452,
                                0x0453,
                                0x0455,
                                0x0456,
                                0x0457,
                                0x0551,
                                0x0553,
                                0x0555,
                                0x055D,
                                0x4001,
                                0x900F,
                                0x9010,
                                0x9092,
                                0x9091,
                                0x8522,
                                0x9001};
    std::vector<uint8_t> payload = hex("0004 0001 3025 0201 0004 0670 7562 6c69 63a0 1802 0101 0201 0002 0100");
    for (uint16_t socket : sockets)
        add_sample("ipx.socket." + std::to_string(socket), KVN_ENCAP_ETHER, ipx_frame(0, socket, 0x4000, payload));
    for (int type : {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x10, 0x11, 0x14, 0x1F})
        add_sample("ipx.type." + std::to_string(type),
                   KVN_ENCAP_ETHER,
                   ipx_frame(static_cast<uint8_t>(type), 0x0455, 0x0452, payload));
    return TRUE;
}
const int socket_samples = add_socket_and_type_samples();
INSTANTIATE_TEST_SUITE_P(Ipx, DecodedFrames, testing::ValuesIn(ipx_cases()), case_name());

std::vector<count_case> ipx_count_cases()
{
    std::vector<uint8_t> datagram = ipx(0, 0x4001, 0x4001, hex("0100"));
    return {
        {"EthernetII", ether2_header(0x8137) + datagram, &capture_tally::ipx},
        {"Raw8023", ieee8023_header(32) + datagram, &capture_tally::ipx},
        {"Llc", ieee8023_header(35) + hex("e0e003") + datagram, &capture_tally::ipx},
        {"VlanRaw", ether2_header(0x8100) + hex("a07b 0022") + datagram, &capture_tally::ipx},
        {"Vlan8137", ether2_header(0x8100) + hex("a07b 8137") + datagram, &capture_tally::ipx},
    };
}

INSTANTIATE_TEST_SUITE_P(Ipx, CountedFrames, testing::ValuesIn(ipx_count_cases()), case_name());

TEST(IpxColumns, AddressesWithoutNames)
{
    decoded_frame out = decode_frame(ipx_frame(0, 0x1234, 0x5678, {}));
    EXPECT_EQ(out.source, "00000002.080020010203");
    EXPECT_EQ(out.destination, "00000001.00a0c914c829");
}

TEST(IpxColumns, AddressTextUsesNetworkAndNodeNames)
{
    temp_dir dir("orvandel-ipx");
    std::string ethers = dir.path("ethers"), manuf = dir.path("manuf"), ipxnets = dir.path("ipxnets");
    for (auto [path, text] : {std::pair{ethers, "08:00:20:01:02:03 server\n"},
                              std::pair{manuf, ""},
                              std::pair{ipxnets, "00000002 office\n"}}) {
        FILE *f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    }
    resolv_set_system_files(ethers.c_str(), manuf.c_str(), ipxnets.c_str());
    resolv_reset_caches();
    int saved = name_resolution;
    name_resolution = 1;
    const uint8_t named[6] = {0x08, 0x00, 0x20, 0x01, 0x02, 0x03};
    const uint8_t unnamed[6] = {0x00, 0xa0, 0xc9, 0x14, 0xc8, 0x29};
    std::string both = ipx_address_text(2, named);
    std::string plain = ipx_address_text(0xABCD, unnamed);
    name_resolution = saved;
    resolv_set_system_files("/etc/ethers", "/usr/local/etc/manuf", "/etc/ipxnets");
    resolv_reset_caches();
    EXPECT_EQ(both, "office.server");
    EXPECT_EQ(plain, "ABCD.00a0c914c829");
    EXPECT_STREQ(ipx_network_hex(0x0102ABCD, ':'), "01:02:AB:CD");
}

}  // namespace
