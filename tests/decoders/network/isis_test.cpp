// IS-IS: the common header, the hellos, link state and sequence number PDUs with their CLVs, and the
// clipped texts of every short or inconsistent length.
#include <gtest/gtest.h>

#include <string>

#include "decoder-entries.h"
#include "dispatch.h"
#include "osi-frames.h"

namespace {

const char *const llc_info = "DSAP ISO Network Layer Individual, SSAP ISO Network Layer Command";
const char *const isis_line = "ISO 10598 ISIS InTRA Domain Routeing Information Exchange Protocol";

constexpr int LAN_HELLO_HEADER = 27;
constexpr int P2P_HELLO_HEADER = 20;
constexpr int LSP_HEADER = 27;
constexpr int CSNP_HEADER = 33;
constexpr int PSNP_HEADER = 17;

std::vector<uint8_t> be16(size_t value)
{
    return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

// A CLV: its code, the value's length and the value.
std::vector<uint8_t> clv(uint8_t code, const std::vector<uint8_t> &value)
{
    return std::vector<uint8_t>{code, static_cast<uint8_t>(value.size())} + value;
}

// The common header (system id length 0, maximum area addresses 0) with its length indicator.
std::vector<uint8_t> common_header(uint8_t type_byte, int header_length, uint8_t version = 1)
{
    return {0x83, static_cast<uint8_t>(header_length), version, 0, type_byte, 1, 0, 0};
}

// The PDU length field: the whole PDU unless one is given.
std::vector<uint8_t> pdu_length(int header_length, const std::vector<uint8_t> &clvs, int given)
{
    return be16(given >= 0 ? static_cast<size_t>(given) : header_length + clvs.size());
}

// A LAN hello from [00:00:0c_11:11:11] of circuit type byte 0x07 and priority byte 0xC0, its LAN
// id [00:00:0c_22:22:22]-01.
std::vector<uint8_t> lan_hello(uint8_t type_byte, const std::vector<uint8_t> &clvs, int length = -1)
{
    return common_header(type_byte, LAN_HELLO_HEADER) + hex("07 00000c111111 001e") +
           pdu_length(LAN_HELLO_HEADER, clvs, length) + hex("c0 00000c222222 01") + clvs;
}

// A point-to-point hello of circuit type 1, priority 64 and local circuit id 5.
std::vector<uint8_t> p2p_hello(const std::vector<uint8_t> &clvs, int length = -1)
{
    return common_header(0x11, P2P_HELLO_HEADER) + hex("01 00000c111111 001e") +
           pdu_length(P2P_HELLO_HEADER, clvs, length) + hex("40 05") + clvs;
}

// An LSP of [00:00:0c_11:11:11].00-00, remaining life 1200, sequence number 0x123, checksum 0xabcd.
std::vector<uint8_t> lsp(uint8_t type_byte, uint8_t type_block, const std::vector<uint8_t> &clvs, int length = -1)
{
    return common_header(type_byte, LSP_HEADER) + pdu_length(LSP_HEADER, clvs, length) +
           hex("04b0 00000c111111 00 00 00000123 abcd") + std::vector<uint8_t>{type_block} + clvs;
}

// A CSNP from [00:00:0c_11:11:11]-00 covering every LSP id.
std::vector<uint8_t> csnp(uint8_t type_byte, const std::vector<uint8_t> &clvs, int length = -1)
{
    return common_header(type_byte, CSNP_HEADER) + pdu_length(CSNP_HEADER, clvs, length) +
           hex("00000c111111 00 0000000000000000 ffffffffffffffff") + clvs;
}

std::vector<uint8_t> psnp(uint8_t type_byte, const std::vector<uint8_t> &clvs, int length = -1)
{
    return common_header(type_byte, PSNP_HEADER) + pdu_length(PSNP_HEADER, clvs, length) + hex("00000c111111 00") +
           clvs;
}

std::string header_lines(int header_length, const std::string &type)
{
    return lines({isis_line,
                  "    Intra Domain Routing Protocol Discriminator: ISIS (0x83)",
                  "    PDU Header Length  : " + std::to_string(header_length),
                  "    Version (==1)      : 1",
                  "    System ID Length   : 0",
                  "    Type               : " + type,
                  "    Version2 (==1)     : 1",
                  "    Reserved (==0)     : 0",
                  "    Max.AREAs: (0==3)  : 0"});
}

std::string lan_hello_lines(const std::string &type, int length)
{
    return header_lines(LAN_HELLO_HEADER, type) +
           lines({"    ISIS HELLO",
                  "        Circuit type              : Level 1 and 2, reserved(0x04 == 0)",
                  "        SystemID{ Sender of PDU } : [00:00:0c_11:11:11]",
                  "        Holding timer             : 30",
                  "        PDU length                : " + std::to_string(length),
                  "        Priority                  : 64, reserved(0x80 == 0)",
                  "        SystemID{ Designated IS } : [00:00:0c_22:22:22]-01"});
}

std::string p2p_hello_lines(int length)
{
    return header_lines(P2P_HELLO_HEADER, "P2P HELLO (R:000)") +
           lines({"    ISIS HELLO",
                  "        Circuit type              : Level 1 only, reserved(0x00 == 0)",
                  "        SystemID{ Sender of PDU } : [00:00:0c_11:11:11]",
                  "        Holding timer             : 30",
                  "        PDU length                : " + std::to_string(length),
                  "        Priority                  : 64, reserved(0x00 == 0)",
                  "        Local circuit ID          : 5"});
}

std::string lsp_lines(const std::string &type, int length, const std::string &type_block)
{
    return header_lines(LSP_HEADER, type) + lines({"    ISO 10598 ISIS Link State Protocol Data Unit",
                                                   "        PDU length: " + std::to_string(length),
                                                   "        Remaining life: 1200",
                                                   "        LSP ID: [00:00:0c_11:11:11].00-00",
                                                   "        Sequence number: 0x00000123",
                                                   "        Checksum: 0xabcd",
                                                   "        " + type_block});
}

std::string csnp_lines(const std::string &type, int length)
{
    return header_lines(CSNP_HEADER, type) + lines({"    ISO 10598 ISIS Complete Sequence Numbers Protocol Data Unit",
                                                    "        PDU length: " + std::to_string(length),
                                                    "        Source id    : [00:00:0c_11:11:11]-00",
                                                    "        Start LSP id : [00:00:00_00:00:00].00-00",
                                                    "        End   LSP id : [ff:ff:ff_ff:ff:ff].ff-ff"});
}

std::string psnp_lines(const std::string &type, int length)
{
    return header_lines(PSNP_HEADER, type) + lines({"    ISO 10598 ISIS Partial Sequence Numbers Protocol Data Unit",
                                                    "        PDU length: " + std::to_string(length),
                                                    "        Source id: [00:00:0c_11:11:11]-00"});
}

// The four metric bytes 0A 8A 4A 0A at the given depth: supported, not supported though required,
// the reserved bit, and supported again.
std::string metric_lines(const std::string &indent)
{
    return lines({indent + "Default Metric: Supported 10:10",
                  indent + "Delay Metric: Not supported 10:138",
                  indent + "Expense Metric: Supported (reserved bit != 0)10:74",
                  indent + "Error Metric: Supported 10:10"});
}

const std::vector<uint8_t> metrics = hex("0a 8a 4a 0a");
const std::vector<uint8_t> required_metric_unsupported = hex("8a 0a 0a 0a");
// An LSP entry: remaining life 600, LSP id [00:00:0c_33:33:33].00-02, sequence 0x10, checksum 0x1234.
const std::vector<uint8_t> lsp_entry = hex("0258 00000c333333 00 02 00000010 1234");
const char *const lsp_entry_lines[] = {"            Remaining life      : 600",
                                       "            LSP ID              : [00:00:0c_33:33:33].00-02",
                                       "            LSP Sequence Number : 0x0010",
                                       "            LSP checksum        : 0x1234"};

std::string entry_lines(int count)
{
    std::string out;
    for (int i = 0; i < count; i++)
        for (const char *line : lsp_entry_lines)
            out += std::string(line) + "\n";
    return out;
}

std::vector<tree_case> pdu_cases()
{
    const std::vector<uint8_t> hello_clvs = clv(1, hex("03 490001")) + clv(6, hex("00000c444444 00000c555555")) +
                                            clv(8, filler(3)) + clv(129, hex("cc 8e")) + clv(132, hex("0a000001")) +
                                            clv(10, hex("01")) + clv(133, hex("02 616263"));
    const std::vector<uint8_t> p2p_clvs = clv(1, hex("03 490001 03 490002")) + clv(133, hex("01 736563726574")) +
                                          clv(0xf0, hex("0102")) + clv(129, {});
    const std::vector<uint8_t> l1_lsp_clvs = clv(1, hex("03 490001")) +
                                             clv(2, hex("00") + metrics + hex("00000c444444 00")) +
                                             clv(3, metrics + hex("00000c666666") + metrics + hex("00000c777777")) +
                                             clv(128, metrics + hex("0a010000 ffff0000")) +
                                             clv(132, hex("0a000001 0a000002")) + clv(10, hex("01 6b6579"));
    const std::vector<uint8_t> l2_lsp_clvs =
        clv(2, hex("00") + required_metric_unsupported + hex("00000c444444 01")) + clv(4, hex("00000c888888 abcd")) +
        clv(5, metrics + hex("03 490001 02 4900")) +
        clv(130, metrics + hex("c0a80100 ffffff00") + metrics + hex("0a000000 ff000000")) + clv(133, hex("01"));
    const std::vector<uint8_t> csnp_clvs = clv(9, lsp_entry + lsp_entry) + clv(133, hex("01 70"));
    const std::vector<uint8_t> psnp_clvs = clv(9, lsp_entry) + clv(10, hex("02 7071"));
    const int lan_length = LAN_HELLO_HEADER + static_cast<int>(hello_clvs.size());
    return {
        {"LanHelloLevel1",
         osi_frame(lan_hello(0x0f, hello_clvs)),
         "ISIS",
         "L1 HELLO",
         lan_hello_lines("L1 HELLO (R:000)", lan_length) +
             lines({"        Area address(es) (4)",
                    "            Area address (3): 490001",
                    "        IS Neighbor(s) (12)",
                    "            IS Neighbor: [00:00:0c_44:44:44]",
                    "            IS Neighbor: [00:00:0c_55:55:55]",
                    "        Padding (3)",
                    "        NLPID (2)",
                    "            NLPID: 0xcc, 0x8e",
                    "        IP Interface address(es) (4)",
                    "            IPv4 interface address    : 10.0.0.1 (10.0.0.1)",
                    "        Authentication(non spec) (1)",
                    "            Per Link authentication type 1, clear text (0x00): <<no password found!!!>>",
                    "        Authentication (4)",
                    "            Per Link authentication type 0x02, (must be 1) (0x03): ",
                    "            Unknown autheticion type"})},
        {"LanHelloLevel2",
         osi_frame(lan_hello(0x10, clv(8, filler(2)))),
         "ISIS",
         "L2 HELLO",
         lan_hello_lines("L2 HELLO (R:000)", LAN_HELLO_HEADER + 4) + lines({"        Padding (2)"})},
        // No IS neighbours CLV in a point-to-point hello: code 6 is unknown there.
        {"PointToPointHello",
         osi_frame(p2p_hello(p2p_clvs + clv(6, hex("00000c444444")))),
         "ISIS",
         "P2P HELLO",
         p2p_hello_lines(P2P_HELLO_HEADER + static_cast<int>(p2p_clvs.size()) + 8) +
             lines({"        Area address(es) (8)",
                    "            Area address (3): 490001",
                    "            Area address (3): 490002",
                    "        Authentication (7)",
                    "            Per Link authentication type 1, clear text (0x06): secret",
                    "        Unknown code (240:2)",
                    "        NLPID (0)",
                    "            NLPID: --none--",
                    "        Unknown code (6:6)"})},
        {"LinkStateLevel1",
         osi_frame(lsp(0x12, 0x09, l1_lsp_clvs)),
         "ISIS",
         "L1 LSP",
         lsp_lines("L1 LSP (R:000)",
                   LSP_HEADER + static_cast<int>(l1_lsp_clvs.size()),
                   "Type block(0x09): P:0, Supported metric(s): default, OL:0, istype:Level 1 IS") +
             lines({"        Area address(es) (4)",
                    "            Area address (3): 490001",
                    "        IS Neighbor(s) (12)",
                    "            IsNotVirtual",
                    "            IS Neighbor:  [00:00:0c_44:44:44]"}) +
             metric_lines("                ") +
             lines({"        ES Neighbor(s) (20)", "            ES Neighbor: [00:00:0c_66:66:66]"}) +
             metric_lines("                ") + lines({"            ES Neighbor: [00:00:0c_77:77:77]"}) +
             metric_lines("                ") +
             lines({"        IP Internal reachability (12)",
                    "            IP prefix: 10.1.0.0 (10.1.0.0) : 255.255.0.0"}) +
             metric_lines("                ") +
             lines({"        IP Interface address(es) (8)",
                    "            IPv4 interface address: : 10.0.0.1 (10.0.0.1)",
                    "            IPv4 interface address: : 10.0.0.2 (10.0.0.2)",
                    "        Authentication(non-spec) (4)",
                    "            Per area authentication type 1, clear text (0x03): key"})},
        // The reserved bits of the type byte, and the level 2 bodies.
        {"LinkStateLevel2",
         osi_frame(lsp(0xb4, 0x8b, l2_lsp_clvs)),
         "ISIS",
         "L2 LSP",
         lsp_lines("L2 LSP (R:101)",
                   LSP_HEADER + static_cast<int>(l2_lsp_clvs.size()),
                   "Type block(0x8b): P:1, Supported metric(s): default, OL:0, istype:Level 2 IS") +
             lines({"        IS Neighbor(s) (12)",
                    "            Reserved value 0x00, must == 0",
                    "            IS Neighbor:  [00:00:0c_44:44:44]",
                    "                Default Metric: Not supported(but is required to be) 10:138",
                    "                Delay Metric: Supported 10:10",
                    "                Expense Metric: Supported 10:10",
                    "                Error Metric: Supported 10:10",
                    "        Parition Designated Level 2 IS (8)",
                    "            Partition designated L2 IS: [00:00:0c_88:88:88]",
                    "            Long lsp parition DIS, 2 left over",
                    "        Prefix neighbors (11)"}) +
             metric_lines("            ") +
             lines({"            Area address (3): 490001",
                    "            Area address (2): 4900",
                    "        IP external reachability (24)",
                    "            IP prefix: 192.168.1.0 (192.168.1.0) : 255.255.255.0"}) +
             metric_lines("                ") + lines({"            IP prefix: 10.0.0.0 (10.0.0.0) : 255.0.0.0"}) +
             metric_lines("                ") +
             lines({"        Authentication (1)",
                    "            Per domain authentication type 1, clear text (0x00): <<no password found!!!>>"})},
        {"LinkStateTypeBlockWithoutMetrics",
         osi_frame(lsp(0x14, 0x07, {})),
         "ISIS",
         "L2 LSP",
         lsp_lines("L2 LSP (R:000)",
                   LSP_HEADER,
                   "Type block(0x07): P:0, Supported metric(s): <none set!>, OL:1, istype:Level 2 IS")},
        {"CompleteSequenceNumbers",
         osi_frame(csnp(0x18, csnp_clvs)),
         "ISIS",
         "L1 CSNP",
         csnp_lines("L1 CSNP (R:000)", CSNP_HEADER + static_cast<int>(csnp_clvs.size())) +
             lines({"        LSP entries (32)"}) + entry_lines(2) +
             lines({"        Authentication (2)", "            Per area authentication type 1, clear text (0x01): p"})},
        {"CompleteSequenceNumbersLevel2",
         osi_frame(csnp(0x19, clv(10, hex("01")))),
         "ISIS",
         "L2 CSNP",
         csnp_lines("L2 CSNP (R:000)", CSNP_HEADER + 3) +
             lines({"        Authentication(non spec) (1)",
                    "            Per domain authentication type 1, clear text (0x00): <<no password found!!!>>"})},
        {"PartialSequenceNumbers",
         osi_frame(psnp(0x1b, psnp_clvs)),
         "ISIS",
         "L2 PSNP",
         psnp_lines("L2 PSNP (R:000)", PSNP_HEADER + static_cast<int>(psnp_clvs.size())) +
             lines({"        LSP entries (16)"}) + entry_lines(1) +
             lines({"        Authentication(non spec) (3)",
                    "            Per domain authentication type 0x02, (must be 1) (0x02): ",
                    "            Unknown autheticion type"})},
        {"PartialSequenceNumbersLevel1",
         osi_frame(psnp(0x1a, clv(133, hex("01 61")))),
         "ISIS",
         "L1 PSNP",
         psnp_lines("L1 PSNP (R:000)", PSNP_HEADER + 4) +
             lines({"        Authentication (2)", "            Per area authentication type 1, clear text (0x01): a"})},
    };
}

// The frame with only its first keep bytes captured, as long on the wire as it was.
tree_case cut_by_capture(const char *name, const std::vector<uint8_t> &frame, size_t keep, const char *info,
                         const std::string &tree)
{
    tree_case c{name, std::vector<uint8_t>(frame.begin(), frame.begin() + static_cast<long>(keep)), "ISIS", info, tree};
    c.wire_length = static_cast<uint32_t>(frame.size());
    return c;
}

std::vector<tree_case> malformed_cases()
{
    const std::vector<uint8_t> reachability = clv(128, metrics + hex("0a010000 ffff0000"));
    const std::vector<uint8_t> two_entries = clv(9, lsp_entry + lsp_entry);
    const std::vector<uint8_t> reachability_lsp = osi_frame(lsp(0x12, 0x09, reachability));
    const std::vector<uint8_t> entries_psnp = osi_frame(psnp(0x1a, two_entries));
    const std::string l1_lsp = "Type block(0x09): P:0, Supported metric(s): default, OL:0, istype:Level 1 IS";
    return {
        {"HeaderCutShort",
         osi_frame(hex("83 1b 01 00 0f 01 00")),
         "ISIS",
         llc_info,
         lines({"not enough capture data for header (8 vs 7)"})},
        {"VersionTwo",
         osi_frame(common_header(0x0f, 27, 2) + hex("07")),
         "ISIS",
         llc_info,
         lines({"Unknown ISIS version (2 vs 1)"})},
        {"UnknownType",
         osi_frame(common_header(0x13, 8) + hex("0102")),
         "ISIS",
         "Unknown (0x13)",
         header_lines(8, "Unknown (0x13) (R:000)") + lines({"unknown ISIS packet type"})},
        {"LanHelloFixedPartCutShort",
         osi_frame(common_header(0x0f, 27) + filler(18)),
         "ISIS",
         "L1 HELLO",
         header_lines(27, "L1 HELLO (R:000)") + lines({"    not enough capture data for header (19 vs 18)"})},
        {"PointToPointFixedPartCutShort",
         osi_frame(common_header(0x11, 20) + filler(12)),
         "ISIS",
         "P2P HELLO",
         header_lines(20, "P2P HELLO (R:000)") + lines({"    not enough capture data for header (13 vs 12)"})},
        {"LinkStateFixedPartCutShort",
         osi_frame(common_header(0x12, 27) + filler(10)),
         "ISIS",
         "L1 LSP",
         header_lines(27, "L1 LSP (R:000)") + lines({"    not enough capture data for header (19 vs 10)"})},
        {"CompleteFixedPartCutShort",
         osi_frame(common_header(0x18, 33) + filler(24)),
         "ISIS",
         "L1 CSNP",
         header_lines(33, "L1 CSNP (R:000)") + lines({"    not enough capture data for header (25 vs 24)"})},
        {"PartialFixedPartCutShort",
         osi_frame(common_header(0x1a, 17) + filler(8)),
         "ISIS",
         "L1 PSNP",
         header_lines(17, "L1 PSNP (R:000)") + lines({"    not enough capture data for header (9 vs 8)"})},
        // A PDU length below the header length: no CLV is decoded, whatever follows.
        {"HelloPduLengthBelowHeader",
         osi_frame(lan_hello(0x0f, clv(8, filler(2)), 20)),
         "ISIS",
         "L1 HELLO",
         lan_hello_lines("L1 HELLO (R:000)", 20) + lines({"        packet header length 27 went beyond packet"})},
        {"LinkStatePduLengthBelowHeader",
         osi_frame(lsp(0x12, 0x09, clv(1, hex("03 490001")), 26)),
         "ISIS",
         "L1 LSP",
         lsp_lines("L1 LSP (R:000)", 26, l1_lsp) + lines({"        packet header length 27 went beyond packet"})},
        {"CompletePduLengthBelowHeader",
         osi_frame(csnp(0x18, two_entries, 30)),
         "ISIS",
         "L1 CSNP",
         csnp_lines("L1 CSNP (R:000)", 30) + lines({"        packet header length 33 went beyond packet"})},
        {"PartialPduLengthBelowHeader",
         osi_frame(psnp(0x1a, two_entries, 0)),
         "ISIS",
         "L1 PSNP",
         psnp_lines("L1 PSNP (R:000)", 0) + lines({"        packet header length 17 went beyond packet"})},
        // The PDU length ends 3 bytes before the second CLV does: the first stands, the second is reported.
        {"ClvPastThePduLength",
         osi_frame(lan_hello(0x0f, clv(8, filler(2)) + clv(129, hex("cc 8e 81 82 83")), LAN_HELLO_HEADER + 8)),
         "ISIS",
         "L1 HELLO",
         lan_hello_lines("L1 HELLO (R:000)", LAN_HELLO_HEADER + 8) +
             lines({"        Padding (2)", "        Short CLV header (7 vs 4)"})},
        {"ShortHelloNeighbor",
         osi_frame(lan_hello(0x0f, clv(6, hex("00000c444444 00000c555555 0102")))),
         "ISIS",
         "L1 HELLO",
         lan_hello_lines("L1 HELLO (R:000)", LAN_HELLO_HEADER + 16) +
             lines({"        IS Neighbor(s) (14)",
                    "            IS Neighbor: [00:00:0c_44:44:44]",
                    "            IS Neighbor: [00:00:0c_55:55:55]",
                    "            short is neighbor (2 vs 6)"})},
        {"ShortLinkStateNeighbor",
         osi_frame(lsp(0x12, 0x09, clv(2, hex("01") + metrics + hex("00000c444444")))),
         "ISIS",
         "L1 LSP",
         lsp_lines("L1 LSP (R:000)", LSP_HEADER + 13, l1_lsp) +
             lines({"        IS Neighbor(s) (11)",
                    "            IsVirtual",
                    "            short E/IS reachability (10 vs 11)"})},
        {"ShortIpReachability",
         osi_frame(lsp(0x12, 0x09, clv(128, metrics + hex("0a010000 ffff0000 01")))),
         "ISIS",
         "L1 LSP",
         lsp_lines("L1 LSP (R:000)", LSP_HEADER + 15, l1_lsp) +
             lines({"        IP Internal reachability (13)",
                    "            IP prefix: 10.1.0.0 (10.1.0.0) : 255.255.0.0"}) +
             metric_lines("                ") + lines({"            short IP reachability (1 vs 12)"})},
        {"ShortSnpEntry",
         osi_frame(psnp(0x1a, clv(9, lsp_entry + lsp_entry + hex("01020304")))),
         "ISIS",
         "L1 PSNP",
         psnp_lines("L1 PSNP (R:000)", PSNP_HEADER + 38) + lines({"        LSP entries (36)"}) + entry_lines(2) +
             lines({"            Short SNP header entry (4 vs 9)"})},
        // A remainder of 9 to 15 bytes is no entry either: nothing is read past the CLV.
        {"SnpEntryRemainderOfTen",
         osi_frame(psnp(0x1a, clv(9, lsp_entry + filler(10)) + clv(133, hex("01")))),
         "ISIS",
         "L1 PSNP",
         psnp_lines("L1 PSNP (R:000)", PSNP_HEADER + 31) + lines({"        LSP entries (26)"}) + entry_lines(1) +
             lines({"            Short SNP header entry (10 vs 9)",
                    "        Authentication (1)",
                    "            Per area authentication type 1, clear text (0x00): <<no password found!!!>>"})},
        {"ShortAreaAddress",
         osi_frame(lan_hello(0x0f, clv(1, hex("03 490001 05 4900")))),
         "ISIS",
         "L1 HELLO",
         lan_hello_lines("L1 HELLO (R:000)", LAN_HELLO_HEADER + 9) +
             lines({"        Area address(es) (7)",
                    "            Area address (3): 490001",
                    "            short address, packet say 5, we have 2 left"})},
        {"AreaAddressWithoutPayload",
         osi_frame(lan_hello(0x0f, clv(1, hex("03 490001 03")))),
         "ISIS",
         "L1 HELLO",
         lan_hello_lines("L1 HELLO (R:000)", LAN_HELLO_HEADER + 7) +
             lines({"        Area address(es) (5)",
                    "            Area address (3): 490001",
                    "            short address (no length for payload)"})},
        {"ShortPrefixNeighbors",
         osi_frame(lsp(
             0x14, 0x0b, clv(5, hex("0a0a")) + clv(5, metrics + hex("04 4900")) + clv(5, metrics + hex("02 4900 01")))),
         "ISIS",
         "L2 LSP",
         lsp_lines("L2 LSP (R:000)",
                   LSP_HEADER + 23,
                   "Type block(0x0b): P:0, Supported metric(s): default, OL:0, istype:Level 2 IS") +
             lines({"        Prefix neighbors (2)",
                    "            Short lsp prefix neighbors (2 vs 4)",
                    "        Prefix neighbors (7)"}) +
             metric_lines("            ") +
             lines(
                 {"            Interal length of prefix neighbor too long (4 vs 2)", "        Prefix neighbors (8)"}) +
             metric_lines("            ") +
             lines({"            Area address (2): 4900",
                    "            Zero payload space after length in prefix neighbor"})},
        {"ShortPartitionDis",
         osi_frame(lsp(0x14, 0x0b, clv(4, hex("00000c8888")))),
         "ISIS",
         "L2 LSP",
         lsp_lines("L2 LSP (R:000)",
                   LSP_HEADER + 7,
                   "Type block(0x0b): P:0, Supported metric(s): default, OL:0, istype:Level 2 IS") +
             lines({"        Parition Designated Level 2 IS (5)", "            short lsp parition DIS(5 vs 6)"})},
        {"ShortInterfaceAddress",
         osi_frame(lan_hello(0x0f, clv(132, hex("0a000001 0a00")))),
         "ISIS",
         "L1 HELLO",
         lan_hello_lines("L1 HELLO (R:000)", LAN_HELLO_HEADER + 8) +
             lines({"        IP Interface address(es) (6)",
                    "            IPv4 interface address    : 10.0.0.1 (10.0.0.1)",
                    "            Short ip interface address (2 vs 4)"})},
        // Cut by the capture: the bodies stop at the captured bytes with the same clipped texts.
        cut_by_capture(
            "IpReachabilityCutByCapture",
            reachability_lsp,
            reachability_lsp.size() - 4,
            "L1 LSP",
            lsp_lines("L1 LSP (R:000)", LSP_HEADER + 14, l1_lsp) +
                lines({"        IP Internal reachability (12)", "            short IP reachability (8 vs 12)"})),
        cut_by_capture("SnpEntryCutByCapture",
                       entries_psnp,
                       entries_psnp.size() - 10,
                       "L1 PSNP",
                       psnp_lines("L1 PSNP (R:000)", PSNP_HEADER + 34) + lines({"        LSP entries (32)"}) +
                           entry_lines(1) + lines({"            Short SNP header entry (6 vs 9)"})),
        cut_by_capture("ClvLengthByteNotCaptured",
                       entries_psnp,
                       entries_psnp.size() - 33,
                       "L1 PSNP",
                       psnp_lines("L1 PSNP (R:000)", PSNP_HEADER + 34) + lines({"        Short CLV header (2 vs 1)"})),
    };
}

const int pdu_samples = add_samples("isis", pdu_cases());
const int malformed_samples = add_samples("isis", malformed_cases());

INSTANTIATE_TEST_SUITE_P(Isis, DecodedFrames, testing::ValuesIn(pdu_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(IsisMalformed, DecodedFrames, testing::ValuesIn(malformed_cases()), case_name());

// The priority field holds the byte's low seven bits, the type field the type's five.
TEST(Isis, HelloFieldValues)
{
    decode_frame(osi_frame(lan_hello(0x0f, {})));
    std::vector<const field_info *> priority = last_fields("isis_hello.priority");
    ASSERT_EQ(priority.size(), 1u);
    EXPECT_EQ(priority[0]->value.uinteger, 64u);
    std::vector<const field_info *> type = last_fields("isis.type");
    ASSERT_EQ(type.size(), 1u);
    EXPECT_EQ(type[0]->value.uinteger, 15u);
}

// "osinl" holds CLNP under its two NLPIDs, ES-IS and IS-IS.
TEST(Isis, OsinlHoldsItsFourKeys)
{
    decoders_startup();
    dispatch_table *osinl = dispatch_table_find("osinl");
    ASSERT_NE(osinl, nullptr);
    for (uint32_t nlpid : {0x00u, 0x81u, 0x82u, 0x83u})
        EXPECT_NE(dispatch_table_lookup(osinl, nlpid), nullptr) << nlpid;
    dstate.matched_key = 0xFFFF;
    EXPECT_EQ(decode_frame(osi_frame(psnp(0x1a, {}))).protocol, "ISIS");
    EXPECT_EQ(dstate.matched_key, 0x83u);
}

}  // namespace
