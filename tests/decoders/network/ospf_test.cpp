// OSPF: the header with each kind of authentication, the five packet types, the LSA bodies and the
// traffic-engineering TLVs, the walks' ends, and the bound OSPF puts on the captured length.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "decoder-entries.h"
#include "decoder-harness.h"
#include "dispatch.h"

namespace {

std::vector<uint8_t> be16(size_t value)
{
    return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

const char *const no_auth = "0000 0000000000000000";

// An OSPF packet from router 192.168.0.1 with checksum 0xabcd: the header with the type, the
// authentication type and data and the area, then the body; the length field covers both unless
// one is given.
std::vector<uint8_t> ospf(uint8_t type, const std::vector<uint8_t> &body, const char *auth = no_auth,
                          const char *area = "00000000", int length = -1)
{
    size_t packet_length = length < 0 ? 24 + body.size() : static_cast<size_t>(length);
    return hex("02") + std::vector<uint8_t>{type} + be16(packet_length) + hex("c0a80001") + hex(area) + hex("abcd") +
           hex(auth) + body;
}

std::string no_auth_lines()
{
    return lines({"        Auth Type: none", "        Auth Data (none)"});
}

// The protocol item and the header's lines; auth_lines follow the checksum.
std::string header_lines(const std::string &type, size_t length, const std::string &auth_lines = no_auth_lines(),
                         const std::string &area = "Backbone")
{
    return lines({"Open Shortest Path First",
                  "    OSPF Header",
                  "        OSPF Version: 2",
                  "        OSPF Packet Type: " + type,
                  "        Packet Length: " + std::to_string(length),
                  "        Source OSPF Router ID: 192.168.0.1",
                  "        Area ID: " + area,
                  "        Packet Checksum: 0xabcd"}) +
           auth_lines;
}

// A Hello body: mask 255.255.255.0, interval 10, the options, priority 1, dead interval 40,
// DR 192.168.0.1, BDR 192.168.0.2, then the neighbours.
std::vector<uint8_t> hello(const char *options, const char *neighbours)
{
    return hex("ffffff00 000a") + hex(options) + hex("01 00000028 c0a80001 c0a80002") + hex(neighbours);
}

std::string hello_lines(const std::string &options, std::initializer_list<const char *> neighbours)
{
    std::string out = lines({"    OSPF Hello Packet",
                             "        Network Mask: 255.255.255.0",
                             "        Hello Interval: 10 seconds",
                             "        Options: " + options,
                             "        Router Priority: 1",
                             "        Router Dead Interval: 40 seconds",
                             "        Designated Router: 192.168.0.1",
                             "        Backup Designated Router: 192.168.0.2"});
    for (const char *neighbour : neighbours)
        out += std::string("        Active Neighbor: ") + neighbour + "\n";
    return out;
}

const std::vector<uint8_t> two_neighbours_hello = hello("02", "c0a80002 c0a80003");

// An LSA header: age 1, options 2, the type and link state ID, router 192.168.0.1, sequence
// 0x80000001, checksum 4660 and the length.
std::vector<uint8_t> lsa_header(uint8_t type, const char *id, size_t length)
{
    return hex("0001 02") + std::vector<uint8_t>{type} + hex(id) + hex("c0a80001 80000001 1234") + be16(length);
}

// Its lines under the item first (at the given indentation), with id_lines for the link state ID.
std::string lsa_lines(const std::string &indent, const std::string &first, const std::string &type,
                      const std::string &id_lines, size_t length)
{
    std::string in = indent + "    ";
    return lines({indent + first, in + "LS Age: 1 seconds", in + "Options: 2 ", in + "LSA Type: " + type}) + id_lines +
           lines({in + "Advertising Router: 192.168.0.1 ",
                  in + "LS Sequence Number: 0x80000001 ",
                  in + "LS Checksum: 4660 ",
                  in + "Length: " + std::to_string(length) + " "});
}

std::string id_line(const std::string &indent, const char *id)
{
    return indent + "    Link State ID: " + id + " \n";
}

// A router LSA with two links, the first with one TOS entry.
const std::vector<uint8_t> router_lsa = lsa_header(1, "c0a80001", 52) + hex("01 00 0002") +
                                        hex("c0a80002 c0a80001 01 01 000a") + hex("08 00 0014") +
                                        hex("c0a80300 ffffff00 03 00 0001");

std::string router_lsa_lines()
{
    const std::string in = "            ";
    return lsa_lines("        ", "Router LSA (Type: 1)", "1 (Router LSA)", id_line("        ", "192.168.0.1"), 52) +
           lines({in + "Flags: 0x01 ",
                  in + "Nr. of Links: 2 ",
                  in + "Neighboring router's Router ID: 192.168.0.2",
                  in + "Link Data: 192.168.0.1",
                  in + "Link Type: 1 - Point-to-point connection to another router",
                  in + "Nr. of TOS metrics: 1",
                  in + "TOS 0 metric: 10",
                  in + "TOS: 8, Metric: 20",
                  in + "IP network/subnet number: 192.168.3.0",
                  in + "Link Data: 255.255.255.0",
                  in + "Link Type: 3 - Connection to a stub network",
                  in + "Nr. of TOS metrics: 0",
                  in + "TOS 0 metric: 1"});
}

const std::vector<uint8_t> network_lsa = lsa_header(2, "c0a80101", 32) + hex("ffffff00 c0a80001 c0a80002");

std::string network_lsa_lines()
{
    const std::string in = "            ";
    return lsa_lines("        ", "Network LSA (Type: 2)", "2 (Network LSA)", id_line("        ", "192.168.1.1"), 32) +
           lines({in + "Netmask: 255.255.255.0",
                  in + "Attached Router: 192.168.0.1",
                  in + "Attached Router: 192.168.0.2"});
}

// The traffic-engineering TLVs: a Router Address TLV, a Link TLV with each kind of sub-TLV and one
// of an unknown kind, and a TLV of an unknown type.
const std::vector<uint8_t> te_tlvs =
    hex("0001 0004 c0a80001") +
    hex("0002 006c"
        "0001 0001 01 000000"
        "0002 0004 c0a80002"
        "0003 0004 0a000001"
        "0004 0004 0a000002"
        "0005 0004 0000000a"
        "0006 0004 4e6e6b28"
        "0007 0004 3f000000"
        "0008 0020 4e6e6b28 3f000000 ff800000 00000000 00000000 00000000 00000000 447a0000"
        "0009 0004 00000003"
        "002a 0002 abcd 0000") +
    hex("0005 0002 beef");

std::string te_lines()
{
    const std::string in = "                ";
    const std::string link = in + "    ";
    const std::string sub = link + "    ";
    return lines({"            MPLS Traffic Engineering LSA",
                  in + "Router Address: 192.168.0.1",
                  link + "TLV Type: 1 - Router Address",
                  link + "TLV Length: 4",
                  link + "Router Address: 192.168.0.1",
                  in + "Link Information",
                  link + "TLV Type: 2 - Link Information",
                  link + "TLV Length: 108",
                  link + "Link Type: 1",
                  sub + "TLV Type: 1: Link Type",
                  sub + "TLV Length: 1",
                  sub + "Link Type: 1",
                  link + "Link ID: 192.168.0.2 (c0a80002)",
                  sub + "TLV Type: 2: Link ID",
                  sub + "TLV Length: 4",
                  sub + "Link ID: 192.168.0.2 (c0a80002)",
                  link + "Local Interface IP Address: 10.0.0.1",
                  sub + "TLV Type: 3: Local Interface IP Address",
                  sub + "TLV Length: 4",
                  sub + "Local Interface IP Address: 10.0.0.1",
                  link + "Remote Interface IP Address: 10.0.0.2",
                  sub + "TLV Type: 4: Remote Interface IP Address",
                  sub + "TLV Length: 4",
                  sub + "Remote Interface IP Address: 10.0.0.2",
                  link + "Traffic Engineering Metric: 10",
                  sub + "TLV Type: 5: Traffic Engineering Metric",
                  sub + "TLV Length: 4",
                  sub + "Traffic Engineering Metric: 10",
                  link + "Maximum Bandwidth: 1000000000",
                  sub + "TLV Type: 6: Maximum Bandwidth",
                  sub + "TLV Length: 4",
                  sub + "Maximum Bandwidth: 1000000000",
                  link + "Maximum Reservable Bandwidth: 0",
                  sub + "TLV Type: 7: Maximum Reservable Bandwidth",
                  sub + "TLV Length: 4",
                  sub + "Maximum Reservable Bandwidth: 0",
                  link + "Unreserved Bandwidth",
                  sub + "TLV Type: 8: Unreserved Bandwidth",
                  sub + "TLV Length: 32",
                  sub + "Pri 0: 1000000000",
                  sub + "Pri 1: 0",
                  sub + "Pri 2: -2147483648",
                  sub + "Pri 3: 0",
                  sub + "Pri 4: 0",
                  sub + "Pri 5: 0",
                  sub + "Pri 6: 0",
                  sub + "Pri 7: 1000",
                  link + "Resource Class/Color: 3",
                  sub + "TLV Type: 9: Resource Class/Color",
                  sub + "TLV Length: 4",
                  sub + "Resource Class/Color: 3",
                  link + "Unknown Link sub-TLV: 42",
                  in + "Unknown LSA: 5",
                  link + "TLV Type: 5 - Unknown",
                  link + "TLV Length: 2",
                  link + "TLV Data"});
}

std::string opaque_id_lines(int opaque_type)
{
    return lines({"            Link State ID Opaque Type: " + std::to_string(opaque_type) + " ",
                  "            Link State ID Opaque ID: 5 "});
}

std::vector<uint8_t> update(const char *count, const std::vector<uint8_t> &lsas)
{
    return ospf(4, hex(count) + lsas);
}

std::string update_lines(size_t length, const char *count)
{
    return header_lines("4 (LS Update)", length) +
           lines({"    LS Update Packet", std::string("        Nr oF LSAs: ") + count});
}

const std::vector<uint8_t> ack_header = lsa_header(1, "c0a80001", 36);

std::string ack_header_lines(const std::string &indent)
{
    return lsa_lines(indent, "LSA Header", "1 (Router LSA)", id_line(indent, "192.168.0.1"), 36);
}

std::string crypt_lines(const char *data_length, const std::string &digest_line)
{
    return lines({"        Auth Type: crypt",
                  "        Auth Key ID: 1",
                  std::string("        Auth Data Length: ") + data_length,
                  "        Auth Crypto Sequence Number: 0x1234abcd",
                  digest_line});
}

const std::vector<uint8_t> digest = hex("000102030405060708090a0b0c0d0e0f 10111213");

std::vector<tree_case> ospf_cases()
{
    const std::vector<uint8_t> te_lsa = lsa_header(10, "01000005", 20 + te_tlvs.size()) + te_tlvs;
    return {
        {"HelloWithNeighbours",
         ipv4_frame(89, ospf(1, two_neighbours_hello)),
         "OSPF",
         "Hello Packet",
         header_lines("1 (Hello Packet)", 52) + hello_lines("2 (E)", {"192.168.0.2", "192.168.0.3"})},
        // Bits other than the five named ones have no text.
        {"HelloOptionsExternalAndMulticastInAnArea",
         ipv4_frame(89, ospf(1, hello("46", ""), "0001 7365637265740000", "0a000001")),
         "OSPF",
         "Hello Packet",
         header_lines(
             "1 (Hello Packet)", 44, lines({"        Auth Type: simple", "        Auth Data: secret"}), "10.0.0.1") +
             hello_lines("70 (E/MC)", {})},
        {"SimplePasswordOfEightCharacters",
         ipv4_frame(89, ospf(1, hello("00", ""), "0001 3132333435363738")),
         "OSPF",
         "Hello Packet",
         header_lines("1 (Hello Packet)", 44, lines({"        Auth Type: simple", "        Auth Data: 12345678"})) +
             hello_lines("0 ()", {})},
        // The digest follows the packet; at most 16 of its bytes are shown.
        {"CryptoDigestOfSixteenBytes",
         ipv4_frame(89,
                    ospf(1, hello("02", ""), "0002 0000 01 10 1234abcd") +
                        std::vector<uint8_t>(digest.begin(), digest.begin() + 16)),
         "OSPF",
         "Hello Packet",
         header_lines(
             "1 (Hello Packet)", 44, crypt_lines("16", "        Auth Data: 000102030405060708090a0b0c0d0e0f")) +
             hello_lines("2 (E)", {})},
        {"CryptoDigestOfTwentyBytesShowsSixteen",
         ipv4_frame(89, ospf(1, hello("02", ""), "0002 0000 01 14 1234abcd") + digest),
         "OSPF",
         "Hello Packet",
         header_lines(
             "1 (Hello Packet)", 44, crypt_lines("20", "        Auth Data: 000102030405060708090a0b0c0d0e0f")) +
             hello_lines("2 (E)", {})},
        {"CryptoDigestOfNoBytes",
         ipv4_frame(89, ospf(1, hello("02", ""), "0002 0000 01 00 1234abcd")),
         "OSPF",
         "Hello Packet",
         header_lines("1 (Hello Packet)", 44, crypt_lines("0", "        Auth Data: ")) + hello_lines("2 (E)", {})},
        {"CryptoDigestCutShortIsData",
         ipv4_frame(89, ospf(1, hello("02", ""), "0002 0000 01 10 1234abcd") + hex("00010203")),
         "OSPF",
         "Hello Packet",
         header_lines("1 (Hello Packet)", 44, crypt_lines("16", "        " + raw_data_line(4))) +
             hello_lines("2 (E)", {})},
        {"UnknownAuthentication",
         ipv4_frame(89, ospf(1, hello("02", ""), "0007 0000000000000000")),
         "OSPF",
         "Hello Packet",
         header_lines("1 (Hello Packet)", 44, lines({"        Auth Type (unknown)", "        Auth Data (unknown)"})) +
             hello_lines("2 (E)", {})},
        // A part neighbour at the end of the packet.
        {"HelloPartNeighbourIsData",
         ipv4_frame(89, ospf(1, hello("02", "c0a80002 c0a8"))),
         "OSPF",
         "Hello Packet",
         header_lines("1 (Hello Packet)", 50) + hello_lines("2 (E)", {"192.168.0.2"}) +
             lines({"        " + raw_data_line(2)})},
        {"HelloCutShortIsData",
         ipv4_frame(89, ospf(1, hex("ffffff00 000a 02"), no_auth, "00000000", 48)),
         "OSPF",
         "Hello Packet",
         header_lines("1 (Hello Packet)", 48) + lines({"    OSPF Hello Packet",
                                                       "        Network Mask: 255.255.255.0",
                                                       "        Hello Interval: 10 seconds",
                                                       "        Options: 2 (E)"})},
        // The packet length is larger than what was captured: the captured bytes bound the walk.
        {"PacketLongerThanCaptured",
         ipv4_frame(89, ospf(1, two_neighbours_hello, no_auth, "00000000", 200)),
         "OSPF",
         "Hello Packet",
         header_lines("1 (Hello Packet)", 200) + hello_lines("2 (E)", {"192.168.0.2", "192.168.0.3"})},
        // Trailing bytes inside the datagram are not OSPF's: the walk stops at the packet length.
        {"PaddingAfterThePacketIsNoNeighbour",
         ipv4_frame(89, ospf(1, two_neighbours_hello) + hex("0a0a0a0a")),
         "OSPF",
         "Hello Packet",
         header_lines("1 (Hello Packet)", 52) + hello_lines("2 (E)", {"192.168.0.2", "192.168.0.3"})},
        {"LengthBelowTheHeaderIsData",
         ipv4_frame(89, ospf(1, two_neighbours_hello, no_auth, "00000000", 16)),
         "OSPF",
         "Hello Packet",
         header_lines("1 (Hello Packet)", 16) + lines({"    " + raw_data_line(28)})},
        {"OverIpv6",
         ipv6_frame(89, ospf(1, two_neighbours_hello)),
         "OSPF",
         "Hello Packet",
         header_lines("1 (Hello Packet)", 52) + hello_lines("2 (E)", {"192.168.0.2", "192.168.0.3"})},
        {"DatabaseDescription",
         ipv4_frame(89, ospf(2, hex("05dc 02 04 00001234") + ack_header)),
         "OSPF",
         "DB Descr.",
         header_lines("2 (DB Descr.)", 52) +
             lines({"    OSPF DB Description",
                    "        Interface MTU: 1500",
                    "        Options: 2 (_E_)",
                    "        Flags: 4 (_I_)",
                    "        DD Sequence: 4660"}) +
             ack_header_lines("    ")},
        {"DatabaseDescriptionEveryFlag",
         ipv4_frame(89, ospf(2, hex("05dc 06 07 00001234"))),
         "OSPF",
         "DB Descr.",
         header_lines("2 (DB Descr.)", 32) + lines({"    OSPF DB Description",
                                                    "        Interface MTU: 1500",
                                                    "        Options: 6 (_E__MC_)",
                                                    "        Flags: 7 (_MS__M__I_)",
                                                    "        DD Sequence: 4660"})},
        {"LinkStateRequest",
         ipv4_frame(89, ospf(3, hex("00000001 c0a80001 c0a80001 00000009 0a000001 c0a80002 0000000300"))),
         "OSPF",
         "LS Request",
         header_lines("3 (LS Request)", 53) + lines({"    Link State Request",
                                                     "        LS Type: Router-LSA (1)",
                                                     "        Link State ID : 192.168.0.1",
                                                     "        Advertising Router : 192.168.0.1",
                                                     "    Link State Request",
                                                     "        LS Type: 9 (unknown)",
                                                     "        Link State ID : 10.0.0.1",
                                                     "        Advertising Router : 192.168.0.2",
                                                     "    " + raw_data_line(5)})},
        {"UpdateRouterAndNetwork",
         ipv4_frame(89, update("00000002", router_lsa + network_lsa)),
         "OSPF",
         "LS Update",
         update_lines(112, "2") + router_lsa_lines() + network_lsa_lines()},
        {"UpdateSummaryAndExternal",
         ipv4_frame(89,
                    update("00000002",
                           lsa_header(3, "0a000000", 28) + hex("ff000000 0000000a") + lsa_header(5, "0a010000", 36) +
                               hex("ffff0000 80000014 00000000 00000007"))),
         "OSPF",
         "LS Update",
         update_lines(92, "2") +
             lsa_lines("        ", "Summary LSA (Type: 3)", "3 (Summary LSA)", id_line("        ", "10.0.0.0"), 28) +
             lines({"            Netmask: 255.0.0.0"}) +
             lsa_lines(
                 "        ", "AS-external-LSA (Type: 5)", "5 (AS-external-LSA)", id_line("        ", "10.1.0.0"), 36) +
             lines({"            Netmask: 255.255.0.0",
                    "            External Type: Type 2 (metric is larger than any other link state path)",
                    "            Metric: 20",
                    "            Forwarding Address: 0.0.0.0",
                    "            External Route Tag: 7"})},
        {"UpdateTrafficEngineering",
         ipv4_frame(89, update("00000001", te_lsa)),
         "OSPF",
         "LS Update",
         update_lines(28 + te_lsa.size(), "1") +
             lsa_lines("        ",
                       "Opaque LSA, Area-local scope (Type: 10)",
                       "10 (Opaque LSA, Area-local scope)",
                       opaque_id_lines(1),
                       te_lsa.size()) +
             te_lines()},
        // A sub-TLV value too short for its type, then a TLV running past the LSA.
        {"UpdateTrafficEngineeringLengthsThatCannotBeRight",
         ipv4_frame(
             89,
             update("00000001",
                    lsa_header(10, "01000005", 38) + hex("0002 0006 0002 0002 abcd") + hex("0001 0010 c0a80001"))),
         "OSPF",
         "LS Update",
         update_lines(66, "1") +
             lsa_lines("        ",
                       "Opaque LSA, Area-local scope (Type: 10)",
                       "10 (Opaque LSA, Area-local scope)",
                       opaque_id_lines(1),
                       38) +
             lines({"            MPLS Traffic Engineering LSA",
                    "                Link Information",
                    "                    TLV Type: 2 - Link Information",
                    "                    TLV Length: 6",
                    "                    Link ID",
                    "                        TLV Type: 2: Link ID",
                    "                        TLV Length: 2",
                    "                        " + raw_data_line(2),
                    "                " + raw_data_line(8)})},
        {"UpdateOpaqueOfAnotherType",
         ipv4_frame(89, update("00000001", lsa_header(10, "02000005", 24) + hex("01020304"))),
         "OSPF",
         "LS Update",
         update_lines(52, "1") +
             lsa_lines("        ",
                       "Opaque LSA, Area-local scope (Type: 10)",
                       "10 (Opaque LSA, Area-local scope)",
                       opaque_id_lines(2),
                       24) +
             lines({"            Unknown LSA Type"})},
        // A length below the LSA header's would have the walk read the same bytes again.
        {"UpdateLsaShorterThanItsHeaderEndsTheWalk",
         ipv4_frame(89, update("00000002", lsa_header(2, "c0a80101", 16) + network_lsa)),
         "OSPF",
         "LS Update",
         update_lines(80, "2") + lines({"        " + raw_data_line(52)})},
        {"UpdateLsaPastTheCapture",
         ipv4_frame(89, update("00000003", network_lsa + lsa_header(2, "c0a80101", 400) + hex("ffffff00 c0a80001"))),
         "OSPF",
         "LS Update",
         update_lines(88, "3") + network_lsa_lines() +
             lsa_lines(
                 "        ", "Network LSA (Type: 2)", "2 (Network LSA)", id_line("        ", "192.168.1.1"), 400) +
             lines({"            Netmask: 255.255.255.0", "            Attached Router: 192.168.0.1"})},
        {"Acknowledge",
         ipv4_frame(89, ospf(5, ack_header + hex("0001"))),
         "OSPF",
         "LS Acknowledge",
         header_lines("5 (LS Acknowledge)", 46) + ack_header_lines("    ") + lines({"    " + raw_data_line(2)})},
        // An unknown type leaves its body, to the end of what was captured, to the raw data.
        {"UnknownTypeIsData",
         ipv4_frame(89, ospf(7, hex("0102030405060708"), no_auth, "00000000", 24)),
         "OSPF",
         "Unknown (7)",
         header_lines("7 (Unknown)", 24) + lines({raw_data_line(8)})},
        {"HeaderCutShort",
         ipv4_frame(89, hex("0201 002c c0a80001 0000")),
         "OSPF",
         "Ethernet II",
         lines({raw_data_line(10)})},
    };
}

const int samples_added = add_samples("ospf", ospf_cases());
INSTANTIATE_TEST_SUITE_P(Ospf, DecodedFrames, testing::ValuesIn(ospf_cases()), case_name());

// OSPF's packet at the start of the frame bytes, handed to its decoder as IP does.
struct bound_case {
    const char *name;
    std::vector<uint8_t> packet;
    bool with_tree;
};

TEST(OspfBound, CapturedLengthIsAsBeforeOnEveryWayOut)
{
    const std::vector<uint8_t> padding = hex("0a0a0a0a 0a0a0a0a");
    const bound_case cases[] = {
        {"Hello", ospf(1, two_neighbours_hello) + padding, true},
        {"HelloWithoutTree", ospf(1, two_neighbours_hello) + padding, false},
        {"UnknownType", ospf(7, hex("01020304")) + padding, true},
        {"Update", update("00000001", network_lsa) + padding, true},
    };
    for (const bound_case &c : cases) {
        SCOPED_TRACE(c.name);
        int captured_after = -1, wire_after = -1;
        decoded_frame out = decode_with(c.packet, [&](const uint8_t *pd, frame_data *fd, proto_node *tree) {
            decoder_fn ospf_decoder = dispatch_table_lookup(dispatch_table_find("ip.proto"), 89);
            ASSERT_NE(ospf_decoder, nullptr);
            ospf_decoder(pd, 0, fd, c.with_tree ? tree : nullptr);
            captured_after = dstate.captured_length;
            wire_after = dstate.wire_length;
        });
        EXPECT_EQ(captured_after, static_cast<int>(c.packet.size()));
        EXPECT_EQ(wire_after, static_cast<int>(c.packet.size()));
        // The padding is no neighbour, no attached router; an unknown type's data runs through it.
        EXPECT_EQ(out.tree.find("10.10.10.10"), std::string::npos) << out.tree;
    }
}

TEST(OspfBound, UnknownTypeDataRunsToTheCapturedEnd)
{
    std::vector<uint8_t> packet = ospf(7, hex("01020304")) + hex("0a0a0a0a");
    decoded_frame out = decode_with(packet, [](const uint8_t *pd, frame_data *fd, proto_node *tree) {
        dispatch_table_lookup(dispatch_table_find("ip.proto"), 89)(pd, 0, fd, tree);
    });
    EXPECT_NE(out.tree.find("\n" + raw_data_line(8) + "\n"), std::string::npos) << out.tree;
}

// The conversion RSVP shares: truncation toward zero, saturation outside the 32-bit range.
TEST(OspfFloat, ConvertsSinglePrecisionToInteger)
{
    const struct {
        uint32_t word;
        int32_t value;
    } cases[] = {
        {0x00000000, 0},
        {0x80000000, 0},
        {0x3F000000, 0},
        {0x3F800000, 1},
        {0xBFC00000, -1},
        {0x447A0000, 1000},
        {0xC47A0000, -1000},
        {0x4B000001, 8388609},
        {0x4B800001, 16777218},
        {0x4E6E6B28, 1000000000},
        {0x4EFFFFFF, 2147483520},
        {0x4F000000, INT32_MAX},
        {0xCF000000, INT32_MIN},
        {0x7F7FFFFF, INT32_MAX},
        {0x7F800000, INT32_MAX},
        {0xFF800000, INT32_MIN},
        {0x7FC00000, INT32_MAX},
        {0x00000001, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ospf_float_to_int(c.word), c.value) << std::hex << c.word;
}

}  // namespace
