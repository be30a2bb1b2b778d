// Token Ring frames and their MAC frames: the header, source routing, the Linux 2.0.x driver's
// faults, the MAC vectors, and the counter.
#include <gtest/gtest.h>

#include <cstdio>

#include "decoder-harness.h"

namespace {

// AC 0x10 (frame), FC 0x40 (LLC), to 00:a0:c9:14:c8:29 from 08:00:20:01:02:03 (the route bit
// added when routed).
std::vector<uint8_t> tr_header(uint8_t fc, bool routed = false)
{
    return std::vector<uint8_t>{0x10, fc} + hex("00a0c914c829") + std::vector<uint8_t>{uint8_t(routed ? 0x88 : 0x08)} +
           hex("0020010203");
}

const std::vector<uint8_t> xns_ui = hex("808003");

// The header lines of tr_header: the frame-control lines by FC, the source as captured (with the
// route bit or not) and whether the frame counts as source routed.
std::string header_lines(uint8_t fc, bool routed = false, bool route_bit = true)
{
    route_bit = route_bit && routed;
    static const char *const type_lines[4] = {
        "        00.. .... = Frame Type: MAC (0)",
        "        01.. .... = Frame Type: LLC (1)",
        "        10.. .... = Frame Type: Reserved (2)",
        "        11.. .... = Frame Type: Unknown (3)",
    };
    static const char *const pcf_lines[2] = {
        "        .... 0000 = Frame PCF: Normal buffer (0)",
        "        .... 0001 = Frame PCF: Express buffer (1)",
    };
    char fc_line[40];
    std::snprintf(fc_line, sizeof fc_line, "    Frame Control: 0x%02x", fc);
    return lines({"Token-Ring",
                  "    Access Control: 0x10",
                  "        000. .... = Priority: 0",
                  "        ...1 .... = Frame: Frame",
                  "        .... 0... = Monitor Count: 0",
                  "        .... .000 = Priority Reservation: 0",
                  fc_line,
                  type_lines[fc >> 6],
                  pcf_lines[fc & 1],
                  "    Destination: 00:a0:c9:14:c8:29 (00:a0:c9:14:c8:29)",
                  route_bit ? "    Source: 88:00:20:01:02:03 (88:00:20:01:02:03)"
                            : "    Source: 08:00:20:01:02:03 (08:00:20:01:02:03)",
                  routed ? "    Source Routed: True" : "    Source Routed: False"});
}

std::string route_control_lines(const char *rif_bytes)
{
    return std::string("    RIF Bytes: ") + rif_bytes + "\n" +
           lines({"    Broadcast Type: Non-broadcast (0)",
                  "    Maximum Frame Size: 4472 (3)",
                  "    Direction: From originating station (-->) (0)"});
}

std::string xns_llc_lines()
{
    return lines({
        "Logical-Link Control",
        "    DSAP: XNS (0x80)",
        "    IG Bit: Individual",
        "    SSAP: XNS (0x80)",
        "    CR Bit: Command",
        "    Control field: U, func = UI (0x03)",
        "        000. 00.. = Unnumbered Information",
        "        .... ..11 = Unnumbered frame",
    });
}

const char *const llc_info = "DSAP XNS Individual, SSAP XNS Command";
const char *const empty_rif_line =
    "    Empty RIF from Linux 2.0.x driver. The sniffing NIC is also running a protocol stack.";

std::string mac_lines(const char *vector, const char *length, const char *destination_class)
{
    return lines({"Token-Ring Media Access Control"}) + "    Major Vector: " + vector +
           "\n    Total Length: " + length +
           " bytes\n    Source Class: Ring Station (0x00)\n    Destination Class: " + destination_class + "\n";
}

std::vector<tree_case> tr_cases()
{
    return {
        {"Llc",
         tr_header(0x40) + xns_ui + hex("0102"),
         "LLC",
         llc_info,
         header_lines(0x40) + xns_llc_lines() + lines({"Data (2 bytes)"})},
        // Largest-frame code 3; the first ring, then the first descriptor's bridge and the second ring.
        {"RoutedLlc",
         tr_header(0x40, true) + hex("0630 0011 0020") + xns_ui,
         "LLC",
         llc_info,
         header_lines(0x40, true) + route_control_lines("6") + lines({"    Ring-Bridge Pairs: 001-1-002"}) +
             xns_llc_lines()},
        {"RouteFieldOf31Bytes",
         tr_header(0x40, true) + hex("1f30") + filler(29, 0x11) + xns_ui,
         "LLC",
         llc_info,
         header_lines(0x40, true) + route_control_lines("31") +
             lines({"    Ring-Bridge Pairs: "
                    "111-1-111-1-111-1-111-1-111-1-111-1-111-1-111-1-111-1-111-1-111-1-111-1-111-1-111",
                    "    Extra RIF bytes beyond spec: 1"}) +
             xns_llc_lines()},
        // Three descriptor bytes hold one ring and no whole bridge-ring pair.
        {"RouteFieldWithoutAPair",
         tr_header(0x40, true) + hex("0530 0011 00") + xns_ui,
         "LLC",
         llc_info,
         header_lines(0x40, true) + route_control_lines("5") + lines({"    Ring-Bridge Pairs: 001"}) + xns_llc_lines()},
        {"RouteFieldCutShort",
         tr_header(0x40, true) + hex("0830 0011"),
         "TR",
         "Token-Ring LLC",
         header_lines(0x40, true) + route_control_lines("8")},
        // The Linux 2.0.x driver's repeated block: decoded from byte 14 on.
        {"RepeatedHeader",
         tr_header(0x40) + tr_header(0x40) + xns_ui,
         "LLC",
         llc_info,
         header_lines(0x40) + xns_llc_lines()},
        // Its cleared route bit, recognised by the LLC header right after the route field.
        {"ClearedRouteBit",
         tr_header(0x40) + hex("0630 0011 0020 aaaa03 000000 0800"),
         "LLC",
         "SNAP, OUI 0x000000 (Encapsulated Ethernet), PID 0x0800",
         header_lines(0x40, true, false) + route_control_lines("6") + lines({"    Ring-Bridge Pairs: 001-1-002"}) +
             lines({"Logical-Link Control",
                    "    DSAP: SNAP (0xaa)",
                    "    IG Bit: Individual",
                    "    SSAP: SNAP (0xaa)",
                    "    CR Bit: Command",
                    "    Control field: U, func = UI (0x03)",
                    "        000. 00.. = Unnumbered Information",
                    "        .... ..11 = Unnumbered frame",
                    "    Organization Code: Encapsulated Ethernet (0x000000)",
                    "    Type: IP (0x0800)"})},
        // Its empty route field before an LLC header at byte 32.
        {"LinuxEmptyRif",
         tr_header(0x40) + filler(18) + hex("e0e003 0102"),
         "LLC",
         "DSAP NetWare Individual, SSAP NetWare Command",
         header_lines(0x40) + lines({empty_rif_line,
                                     "Logical-Link Control",
                                     "    DSAP: NetWare (0xe0)",
                                     "    IG Bit: Individual",
                                     "    SSAP: NetWare (0xe0)",
                                     "    CR Bit: Command",
                                     "    Control field: U, func = UI (0x03)",
                                     "        000. 00.. = Unnumbered Information",
                                     "        .... ..11 = Unnumbered frame",
                                     "Data (2 bytes)"})},
        {"LinuxFakeLlcAndSnap",
         tr_header(0x40) + filler(18) + hex("0000000000000011") + xns_ui,
         "LLC",
         llc_info,
         header_lines(0x40) + lines({empty_rif_line, "    Linux 2.0.x fake LLC and SNAP header"}) + xns_llc_lines()},
        {"ReservedFrameIsData",
         tr_header(0x80) + hex("0102"),
         "TR",
         "Token-Ring Reserved",
         header_lines(0x80) + lines({"Data (2 bytes)"})},
        {"UnknownFrameIsData",
         tr_header(0xC1) + hex("0102"),
         "TR",
         "Token-Ring Unknown",
         header_lines(0xC1) + lines({"Data (2 bytes)"})},
        {"MacBeacon",
         tr_header(0x01) + hex("0008 0002 0401 0002"),
         "TR MAC",
         "Beacon",
         header_lines(0x01) + mac_lines("Beacon (0x02)", "8", "Ring Station (0x00)") +
             lines({"    Beacon Type: Streaming signal not Claim Token MAC frame"})},
        // A subvector of length 0 is shown, then ends the walk.
        {"MacSubvectors",
         tr_header(0x01) +
             hex("0030 1029 0802 00a0c914c829 072d 0102030405 072e 0102030405 0426 0102 0408 0000 0003 0102"),
         "TR MAC",
         "Report Error",
         header_lines(0x01) + mac_lines("Report Error (0x29)", "48", "LLC Manager (0x01)") +
             lines({"    NAUN: 00:a0:c9:14:c8:29 (00:a0:c9:14:c8:29)",
                    "    Isolating Errors: 15",
                    "        Line Errors: 1",
                    "        Internal Errors: 2",
                    "        Burst Errors: 3",
                    "        A/C Errors: 4",
                    "        Abort Delimiter Transmitted Errors: 5",
                    "    Non-Isolating Errors: 15",
                    "        Lost Frame Errors: 1",
                    "        Receiver Congestion Errors: 2",
                    "        Frame-Copied Errors: 3",
                    "        Frequency Errors: 4",
                    "        Token Errors: 5",
                    "    Wrap Data: ... (2 bytes)",
                    "    Unknown Sub-Vector: 0x08",
                    "    Local Ring Number: 0x0102 (258)"})},
        {"MacUnknownVector",
         tr_header(0x01) + hex("0004 0077"),
         "TR MAC",
         "Unknown Major Vector: 119",
         header_lines(0x01) + mac_lines("Unknown (0x77)", "4", "Ring Station (0x00)")},
        {"MacVectorCutShort",
         tr_header(0x01) + hex("0004 00"),
         "TR",
         "Token-Ring MAC",
         header_lines(0x01) + lines({"Data (3 bytes)"})},
        // A header with nothing after it shows no payload at all.
        {"HeaderOnly", tr_header(0x40), "TR", "Token-Ring LLC", header_lines(0x40)},
        {"HeaderCutShort", hex("1040 00a0c914c829 0800200102"), "", "", lines({"Data (13 bytes)"})},
    };
}

const int samples_added = [] {
    for (const tree_case &c : tr_cases())
        add_sample("tr." + c.name, KVN_ENCAP_TR, c.frame);
    return TRUE;
}();

class TrFrames : public testing::TestWithParam<tree_case> {};

TEST_P(TrFrames, PrintsTreeAndColumns)
{
    const tree_case &c = GetParam();
    decoded_frame out = decode_frame(c.frame, KVN_ENCAP_TR);
    EXPECT_EQ(out.tree, c.tree);
    EXPECT_EQ(out.protocol, c.protocol);
    EXPECT_EQ(out.info, c.info);
}

INSTANTIATE_TEST_SUITE_P(Tr, TrFrames, testing::ValuesIn(tr_cases()), case_name());

std::string ether_text(const uint8_t *bytes)
{
    char text[18];
    std::snprintf(
        text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5]);
    return text;
}

TEST(Tr, RouteBitIsClearedInTheAddressColumnsAndTheHiddenSource)
{
    decoded_frame out = decode_frame(tr_header(0x40, true) + hex("0630 0011 0020") + xns_ui, KVN_ENCAP_TR);
    EXPECT_EQ(out.source, "08:00:20:01:02:03");
    EXPECT_EQ(out.destination, "00:a0:c9:14:c8:29");
    std::vector<const field_info *> src = last_fields("tr.src");
    ASSERT_EQ(src.size(), 2u);
    EXPECT_EQ(ether_text(src[0]->value.ether), "88:00:20:01:02:03");
    EXPECT_EQ(ether_text(src[1]->value.ether), "08:00:20:01:02:03");
    EXPECT_FALSE(src[1]->visible);
}

TEST(Tr, RingsAndBridgesAreHiddenFields)
{
    decode_frame(tr_header(0x40, true) + hex("0630 0011 0020") + xns_ui, KVN_ENCAP_TR);
    std::vector<const field_info *> rings = last_fields("tr.rif.ring");
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0]->value.uinteger, 0x001u);
    EXPECT_EQ(rings[0]->start, 16);
    EXPECT_EQ(rings[1]->value.uinteger, 0x002u);
    EXPECT_EQ(rings[1]->start, 18);
    std::vector<const field_info *> bridges = last_fields("tr.rif.bridge");
    ASSERT_EQ(bridges.size(), 1u);
    EXPECT_EQ(bridges[0]->value.uinteger, 1u);
    EXPECT_EQ(bridges[0]->start, 17);
}

TEST(Tr, RepeatedHeaderIsSkipped)
{
    decode_frame(tr_header(0x40) + tr_header(0x40) + xns_ui, KVN_ENCAP_TR);
    std::vector<const field_info *> dst = last_fields("tr.dst");
    ASSERT_EQ(dst.size(), 1u);
    EXPECT_EQ(dst[0]->start, 16);
}

TEST(Tr, EmptyRouteFieldNoteCoversItsBytes)
{
    decode_frame(tr_header(0x40) + filler(18) + hex("aaaa03 000000 0800"), KVN_ENCAP_TR);
    std::vector<const field_info *> llc = last_fields("llc");
    ASSERT_EQ(llc.size(), 1u);
    EXPECT_EQ(llc[0]->start, 32);
}

struct tr_count_case {
    const char *name;
    std::vector<uint8_t> frame;
    uint32_t capture_tally::*counter;
};

void PrintTo(const tr_count_case &c, std::ostream *out)
{
    *out << c.name;
}

std::vector<tr_count_case> tr_count_cases()
{
    std::vector<uint8_t> tcp = ipv4_header(6, 20) + filler(20);
    std::vector<uint8_t> snap_ip = hex("aaaa03 000000 0800");
    return {
        {"LlcIp", tr_header(0x40) + snap_ip + tcp, &capture_tally::tcp},
        {"RoutedLlcIp", tr_header(0x40, true) + hex("0630 0011 0020") + snap_ip + tcp, &capture_tally::tcp},
        {"ClearedRouteBit", tr_header(0x40) + hex("0630 0011 0020") + snap_ip + tcp, &capture_tally::tcp},
        {"LinuxEmptyRif", tr_header(0x40) + filler(18) + snap_ip + tcp, &capture_tally::tcp},
        {"RepeatedHeader", tr_header(0x40) + tr_header(0x40) + snap_ip + tcp, &capture_tally::tcp},
        {"MacCountsOther", tr_header(0x01) + hex("0004 0002"), &capture_tally::other},
        {"HeaderOnly", tr_header(0x40), &capture_tally::other},
        {"HeaderCutShort", hex("1040 00a0c914c829 0800200102"), &capture_tally::other},
    };
}

class TrCount : public testing::TestWithParam<tr_count_case> {};

TEST_P(TrCount, CountsOnceInItsFamily)
{
    const tr_count_case &c = GetParam();
    capture_tally tally{};
    ASSERT_TRUE(count_frame(c.frame, KVN_ENCAP_TR, &tally));
    EXPECT_EQ(tally.*c.counter, 1u);
    EXPECT_EQ(capture_tally_total(tally), 1u);
}

INSTANTIATE_TEST_SUITE_P(Tr, TrCount, testing::ValuesIn(tr_count_cases()),
                         [](const testing::TestParamInfo<tr_count_case> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
