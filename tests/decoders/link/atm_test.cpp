// ATM frames of Sniffer-style captures: the pseudo-header's lines and columns, the traffic-type guess
// for unclassified AAL5 frames (and which recorded types it leaves alone), the hand-offs to LLC,
// LANE, ILMI and SSCOP, LE control frames and their TLVs, LE client frames to Ethernet and Token
// Ring, frames cut short, and the ATM captures read from files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture-decode.h"
#include "decoder-harness.h"
#include "packet.h"
#include "test-frame.h"

namespace {

// An ATM record: the traffic byte (AAL code and traffic type), the subtype and the circuit, sent
// from the DCE to the DTE, with no cell count unless one is given.
kvn_pseudo_header atm_header(uint8_t traffic, uint8_t subtype, uint16_t vpi, uint16_t vci, uint16_t channel = 0,
                             uint16_t cells = 0)
{
    kvn_pseudo_header ph{};
    ph.atm.traffic = traffic;
    ph.atm.subtype = subtype;
    ph.atm.vpi = vpi;
    ph.atm.vci = vci;
    ph.atm.channel = channel;
    ph.atm.cells = cells;
    ph.atm.aal5_uu = 0x0102;
    ph.atm.aal5_length = 40;
    ph.atm.aal5_checksum = 0xDEADBEEF;
    return ph;
}

// The ATM lines of an AAL5 frame on a circuit of VPI 0, from the DCE: the traffic lines, then the
// circuit.
std::string aal5_lines(std::initializer_list<std::string_view> traffic, int vci)
{
    return lines({"ATM", "    AAL: AAL5"}) + lines(traffic) +
           lines({"    VPI: 0", "    VCI: " + std::to_string(vci), "    Channel: DCE->DTE"});
}

tree_case atm(const char *name, const kvn_pseudo_header &ph, const std::vector<uint8_t> &frame, const char *protocol,
              const char *info, const std::string &tree)
{
    return {name, frame, protocol, info, tree, KVN_ENCAP_ATM_SNIFFER, ph};
}

// An SNMP GET request of the ILMI community with no bindings.
const char *const ilmi_get = "30 16 020100 0404 494c4d49 a00b 020101 020100 020100 3000";

std::string ilmi_get_lines()
{
    return lines({"ILMI",
                  "    Version: 1",
                  "    Community: ILMI",
                  "    PDU type: GET",
                  "    Request Id: 0x1",
                  "    Error Status: NO ERROR",
                  "    Error Index: 0"});
}

// The fixed part of an LE control frame from the transaction id on: a MAC-address source and a
// route-descriptor target, the two ATM addresses, the LAN type, the frame size, the TLV count and
// the ELAN name.
std::vector<uint8_t> le_control_body(uint8_t tlv_count)
{
    return hex("00000042 0005 0081") + hex("0001 0800200102 03") + hex("0002 00000000 0123") +
           hex("47000580ffe1000000f21a2b3c 0020481a2b3c 00") + hex("01 01") + std::vector<uint8_t>{tlv_count} +
           hex("04") + hex("3900000000000000000000000000000000000001") + filler(32, 0x41);
}

std::string le_control_body_lines()
{
    return lines({"    Transaction ID: 0x00000042",
                  "    Requester LECID: 0x0005",
                  "    Flags: 0x0081",
                  "        .... .... .... ...1 = Remote address",
                  "        .... .... 1... .... = Proxy",
                  "        .... ...0 .... .... = No topology change",
                  "    Source LAN destination",
                  "        Tag: MAC address",
                  "        MAC address: 08:00:20:01:02:03",
                  "    Target LAN destination",
                  "        Tag: Route descriptor",
                  "        Route descriptor: 0x123",
                  "            0000 0001 0010 .... = LAN ID = 18",
                  "            .... .... .... 0011 = Bridge number = 3",
                  "    Source ATM Address: 47000580FFE1000000F21A2B3C002048...",
                  "    LAN type: Ethernet/802.3",
                  "    Maximum frame size: 1"});
}

std::string le_control_tail_lines(int tlv_count)
{
    return lines({"    Number of TLVs: " + std::to_string(tlv_count),
                  "    ELAN name size: 4",
                  "    Target ATM Address: 39000000000000000000000000000000...",
                  "    ELAN name: 41414141414141414141414141414141..."});
}

const char *const le_header = "ff00 01 01";

// An LE control frame on VCI 60 up to its opcode line: the ATM lines and the LANE header.
std::string le_control_head_lines(const char *opcode)
{
    return aal5_lines({"    Traffic type: LANE", "    LANE traffic type: LE Control"}, 60) +
           lines({"ATM LANE",
                  "    Marker: 0xFF00",
                  "    Protocol: 0x01",
                  "    Version: 0x01",
                  std::string("    Opcode: ") + opcode});
}

std::vector<tree_case> atm_cases()
{
    const std::vector<uint8_t> snap_ip = hex("aaaa03 000000 0800") + experimental_ipv4_packet();
    const std::vector<uint8_t> lane_ether = hex("0001") + ether2_header(0x0800) + experimental_ipv4_packet();
    return link_cases(
        KVN_ENCAP_ATM_SNIFFER,
        {
            // The guess, for AAL5 frames the recorder did not classify.
            atm("GuessSignallingOnVci5",
                atm_header(0x03, 0, 0, 5),
                hex("08 000005"),
                "SSCOP",
                "Sequenced Data",
                lines({"ATM",
                       "    AAL: Signalling AAL",
                       "    VPI: 0",
                       "    VCI: 5",
                       "    Channel: DCE->DTE",
                       "SSCOP",
                       "    PDU Type: Sequenced Data",
                       "    N(S): 5",
                       "    Pad length: 0"})),
            atm("GuessLeControlFromFf00",
                atm_header(0x03, 0, 0, 100),
                hex(le_header) + hex("0103"),
                "ATM LANE",
                "LE Control",
                aal5_lines({"    Traffic type: LANE", "    LANE traffic type: LE Control"}, 100) +
                    lines({"ATM LANE",
                           "    Marker: 0xFF00",
                           "    Protocol: 0x01",
                           "    Version: 0x01",
                           "    Opcode: READY_IND"})),
            atm("GuessLlcFromSnapHeader",
                atm_header(0x03, 0, 0, 32, 0, 3),
                snap_ip,
                "IP",
                experimental_ipv4_info,
                lines({"ATM",
                       "    AAL: AAL5",
                       "    Traffic type: LLC multiplexed",
                       "    LLC multiplexed traffic",
                       "    VPI: 0",
                       "    VCI: 32",
                       "    Channel: DCE->DTE",
                       "    Cells: 3",
                       "    AAL5 U2U: 258",
                       "    AAL5 len: 40",
                       "    AAL5 checksum: 0xDEADBEEF",
                       "Logical-Link Control",
                       "    DSAP: SNAP (0xaa)",
                       "    IG Bit: Individual",
                       "    SSAP: SNAP (0xaa)",
                       "    CR Bit: Command",
                       "    Control field: U, func = UI (0x03)",
                       "        000. 00.. = Unnumbered Information",
                       "        .... ..11 = Unnumbered frame",
                       "    Organization Code: Encapsulated Ethernet (0x000000)",
                       "    Type: IP (0x0800)"}) +
                    experimental_ipv4_lines()),
            atm("GuessLane8023ForAnythingElse",
                atm_header(0x03, 0, 0, 33),
                lane_ether,
                "IP",
                experimental_ipv4_info,
                aal5_lines({"    Traffic type: LANE", "    LANE traffic type: 802.3"}, 33) +
                    lines({"ATM LANE",
                           "    LE Client: 0x0001",
                           "Ethernet II",
                           ether_dst_line,
                           ether_src_line,
                           "    Type: IP (0x0800)"}) +
                    experimental_ipv4_lines()),
            atm("GuessWithNoBytesIsLane8023",
                atm_header(0x03, 0, 0, 33),
                {},
                "ATM LANE",
                "ATM LANE",
                aal5_lines({"    Traffic type: LANE", "    LANE traffic type: 802.3"}, 33)),
            // The guess ORs into the recorded type: VC-multiplexed SNAP becomes LANE without a subtype.
            atm("VcMultiplexedWithoutSubtypeBecomesLane",
                atm_header(0x23, 0, 0, 40),
                snap_ip,
                "ATM LANE",
                "ATM LANE",
                aal5_lines({"    Traffic type: LANE", "    LANE traffic type: Unknown LANE traffic type"}, 40) +
                    raw_data_line(static_cast<int>(snap_ip.size())) + "\n"),
            // Traffic types without subtypes keep what the recorder said.
            atm("LlcMultiplexedWithoutSnapStaysLlc",
                atm_header(0x13, 0, 0, 41),
                xns_ui() + hex("0102"),
                "LLC",
                xns_llc_info,
                aal5_lines({"    Traffic type: LLC multiplexed", "    LLC multiplexed traffic"}, 41) + xns_llc_lines() +
                    raw_data_line(2) + "\n"),
            atm("IlmiOffVci16StaysIlmi",
                atm_header(0x43, 0, 0, 17),
                hex(ilmi_get),
                "ILMI",
                "GET",
                aal5_lines({"    Traffic type: ILMI"}, 17) + ilmi_get_lines()),
            atm("GuessIlmiOnVci16",
                atm_header(0x03, 0, 0, 16),
                hex(ilmi_get),
                "ILMI",
                "GET",
                aal5_lines({"    Traffic type: ILMI"}, 16) + ilmi_get_lines()),
            atm("RecordedSubtypeIsNotGuessed",
                atm_header(0x33, 3, 0, 42, 1),
                hex("0001") + tr_header(0x40) + xns_ui() + hex("0102"),
                "LLC",
                xns_llc_info,
                lines({"ATM",
                       "    AAL: AAL5",
                       "    Traffic type: LANE",
                       "    LANE traffic type: 802.5",
                       "    VPI: 0",
                       "    VCI: 42",
                       "    Channel: DTE->DCE",
                       "ATM LANE",
                       "    LE Client: 0x0001"}) +
                    tr_header_lines(0x40) + xns_llc_lines() + raw_data_line(2) + "\n"),
            atm("OtherAal5TrafficIsData",
                atm_header(0x73, 2, 1, 300, 2),
                hex("0102"),
                "ATM",
                "AAL5 Ipsilon",
                lines({"ATM",
                       "    AAL: AAL5",
                       "    Traffic type: Ipsilon",
                       "    Ipsilon traffic type: Flow type 1",
                       "    VPI: 1",
                       "    VCI: 300",
                       "    Channel: 2",
                       raw_data_line(2)})),
            atm("Aal1IsData",
                atm_header(0x01, 0, 0, 50, 0, 1),
                hex("0102"),
                "ATM",
                "AAL1",
                lines({"ATM",
                       "    AAL: AAL1",
                       "    VPI: 0",
                       "    VCI: 50",
                       "    Channel: DCE->DTE",
                       "    Cells: 1",
                       raw_data_line(2)})),
            atm("UnknownCodesUseTheirFallbacks",
                atm_header(0x9C, 0, 0, 51),
                hex("0102"),
                "ATM",
                "Unknown AAL (c)",
                lines({"ATM",
                       "    AAL: Unknown AAL (c)",
                       "    VPI: 0",
                       "    VCI: 51",
                       "    Channel: DCE->DTE",
                       raw_data_line(2)})),
            atm("VcMultiplexedNamesItsSubtype",
                atm_header(0x23, 14, 0, 52),
                hex("0102"),
                "ATM",
                "AAL5 VC multiplexed",
                aal5_lines({"    Traffic type: VC multiplexed", "    VC multiplexed traffic type: BPDU"}, 52) +
                    raw_data_line(2) + "\n"),
            atm("SignallingGoesToSscop",
                atm_header(0x05, 0, 0, 5),
                hex("000001 0a 000002"),
                "SSCOP",
                "Status Request",
                lines({"ATM",
                       "    AAL: Signalling AAL",
                       "    VPI: 0",
                       "    VCI: 5",
                       "    Channel: DCE->DTE",
                       "SSCOP",
                       "    PDU Type: Status Request",
                       "    N(PS): 1",
                       "    N(S): 2"})),

            // LE control frames.
            atm("LeArpResponseShowsStatus",
                atm_header(0x33, 1, 0, 60),
                hex(le_header) + hex("0106 0009") + le_control_body(0),
                "ATM LANE",
                "LE Control",
                le_control_head_lines("LE_ARP_RESPONSE") + lines({"    Status: Invalid LAN destination"}) +
                    le_control_body_lines() + le_control_tail_lines(0)),
            atm("LeArpRequestHasNoStatusAndTwoTlvs",
                atm_header(0x33, 1, 0, 60),
                hex(le_header) + hex("0006 0014") + le_control_body(2) + hex("00a03e01 02 0005") + hex("12345678 00"),
                "ATM LANE",
                "LE Control",
                le_control_head_lines("LE_ARP_REQUEST") + le_control_body_lines() + le_control_tail_lines(2) +
                    lines({"    TLV type: Control Time-out",
                           "        TLV Type: Control Time-out",
                           "        TLV Length: 2",
                           "    TLV type: Unknown (0x12345678)",
                           "        TLV Type: Unknown (0x12345678)",
                           "        TLV Length: 0"})),
            atm("UnknownCodesOfLeControl",
                atm_header(0x33, 1, 0, 60),
                hex(le_header) + hex("01ff 0003") + le_control_body(0),
                "ATM LANE",
                "LE Control",
                le_control_head_lines("Unknown (0x01FF)") + lines({"    Status: Unknown (0x0003)"}) +
                    le_control_body_lines() + le_control_tail_lines(0)),
            // What is not captured is raw data: a TLV past the capture ends the walk, a field cut
            // ends the fixed part.
            atm("TlvPastTheCaptureEndsTheWalk",
                atm_header(0x33, 1, 0, 60),
                hex(le_header) + hex("0006 0014") + le_control_body(3) + hex("00a03e01 02 0005") +
                    hex("00a03e02 04 01"),
                "ATM LANE",
                "LE Control",
                le_control_head_lines("LE_ARP_REQUEST") + le_control_body_lines() + le_control_tail_lines(3) +
                    lines({"    TLV type: Control Time-out",
                           "        TLV Type: Control Time-out",
                           "        TLV Length: 2",
                           "    " + raw_data_line(6)})),
            atm("LeControlCutInTheTargetDestination",
                atm_header(0x33, 1, 0, 60),
                hex(le_header) + hex("0006 0014") + hex("00000042 0005 0081") + hex("0001 0800200102 03") +
                    hex("0002 0000"),
                "ATM LANE",
                "LE Control",
                le_control_head_lines("LE_ARP_REQUEST") + lines({"    Transaction ID: 0x00000042",
                                                                 "    Requester LECID: 0x0005",
                                                                 "    Flags: 0x0081",
                                                                 "        .... .... .... ...1 = Remote address",
                                                                 "        .... .... 1... .... = Proxy",
                                                                 "        .... ...0 .... .... = No topology change",
                                                                 "    Source LAN destination",
                                                                 "        Tag: MAC address",
                                                                 "        MAC address: 08:00:20:01:02:03",
                                                                 "    Target LAN destination",
                                                                 "        Tag: Route descriptor",
                                                                 "        " + raw_data_line(2)})),
            atm("LeControlCutInItsOpcode",
                atm_header(0x33, 1, 0, 60),
                hex(le_header) + hex("01"),
                "ATM LANE",
                "LE Control",
                aal5_lines({"    Traffic type: LANE", "    LANE traffic type: LE Control"}, 60) +
                    lines({"ATM LANE",
                           "    Marker: 0xFF00",
                           "    Protocol: 0x01",
                           "    Version: 0x01",
                           "    " + raw_data_line(1)})),
            atm("LeClientHeaderCutShort",
                atm_header(0x33, 2, 0, 61),
                hex("00"),
                "ATM LANE",
                "ATM LANE",
                aal5_lines({"    Traffic type: LANE", "    LANE traffic type: 802.3"}, 61) + raw_data_line(1) + "\n"),
            atm("MulticastLaneGoesToEthernet",
                atm_header(0x33, 4, 0, 62),
                lane_ether,
                "IP",
                experimental_ipv4_info,
                aal5_lines({"    Traffic type: LANE", "    LANE traffic type: 802.3 multicast"}, 62) +
                    lines({"ATM LANE",
                           "    LE Client: 0x0001",
                           "Ethernet II",
                           ether_dst_line,
                           ether_src_line,
                           "    Type: IP (0x0800)"}) +
                    experimental_ipv4_lines()),
            atm("UnknownLaneSubtypeIsData",
                atm_header(0x33, 9, 0, 63),
                hex("0102"),
                "ATM LANE",
                "ATM LANE",
                aal5_lines({"    Traffic type: LANE", "    LANE traffic type: Unknown LANE traffic type (9)"}, 63) +
                    raw_data_line(2) + "\n"),
        });
}

const int samples_added = add_samples("atm", atm_cases());

INSTANTIATE_TEST_SUITE_P(Atm, DecodedFrames, testing::ValuesIn(atm_cases()), case_name());

// The hardware address columns name the two sides by the channel; other channels set neither.
TEST(AtmColumns, ChannelNamesTheSides)
{
    struct channel_case {
        uint16_t channel;
        const char *source;
        const char *destination;
    };
    for (const channel_case &c :
         {channel_case{0, "DCE", "DTE"}, channel_case{1, "DTE", "DCE"}, channel_case{2, "", ""}}) {
        kvn_pseudo_header ph = atm_header(0x01, 0, 0, 50, c.channel);
        decoded_frame out = decode_frame(hex("0102"), KVN_ENCAP_ATM_SNIFFER, 0, &ph);
        EXPECT_EQ(out.source, c.source) << "channel " << c.channel;
        EXPECT_EQ(out.destination, c.destination) << "channel " << c.channel;
    }
}

// The guess decides one decode: the frame record keeps the traffic byte and subtype the file
// recorded (which saving writes), and every decode of it guesses the same again.
TEST(AtmGuess, LeavesTheRecordedTrafficTypeInTheFrameRecord)
{
    decoders_startup();
    column_table *columns = decoding_startup();
    const std::vector<uint8_t> bytes = hex(le_header) + hex("0103");
    frame_data fd = test_frame(bytes.size(), KVN_ENCAP_ATM_SNIFFER, 0, columns);
    const kvn_pseudo_header recorded = atm_header(0x03, 0, 0, 100);
    frame_set_pseudo_header(&fd, &recorded);
    for (int decode = 0; decode < 2; decode++) {
        column_table_clear_texts(columns);
        proto_node *tree = proto_tree_new();
        packet_decode_frame(bytes.data(), &fd, tree);
        packet_fill_columns(&fd);
        proto_tree_release(tree);
        EXPECT_EQ(std::string(columns->texts[1]), "LE Control") << "decode " << decode;
        EXPECT_EQ(frame_pseudo_header(&fd)->atm.traffic, 0x03) << "decode " << decode;
        EXPECT_EQ(frame_pseudo_header(&fd)->atm.subtype, 0) << "decode " << decode;
    }
}

// The fixtures of the Sniffer and snoop ATM readers decode end to end: the Sniffer's records with
// the traffic types they recorded, snoop's (which records none) by the guess.
TEST(AtmCaptures, SnifferAndSnoopFilesDecode)
{
    struct expected_frame {
        const char *protocol;
        const char *info;
    };
    struct capture_case {
        const char *fixture;
        std::vector<expected_frame> frames;
    };
    for (const capture_case &c : {
             capture_case{"kelvane/ngsniffer-atm.cap", {{"ATM", "AAL1"}, {"ATM", "Unknown AAL"}}},
             capture_case{"kelvane/snoop-atm.snoop", {{"0x0e0f", "Ethernet II"}, {"SSCOP", "Unknown PDU type (0x00)"}}},
         }) {
        std::vector<decoded_frame> frames = decode_capture(c.fixture);
        ASSERT_EQ(frames.size(), c.frames.size()) << c.fixture;
        for (size_t i = 0; i < frames.size(); i++) {
            EXPECT_EQ(first_line(frames[i].tree), "ATM") << c.fixture << " frame " << i + 1;
            EXPECT_EQ(frames[i].protocol, c.frames[i].protocol) << c.fixture << " frame " << i + 1;
            EXPECT_EQ(frames[i].info, c.frames[i].info) << c.fixture << " frame " << i + 1;
        }
    }
}

}  // namespace
