// Token Ring frames: the header, source routing, the Linux 2.0.x driver's faults, the hand-off by
// frame type, and the counter.
#include <gtest/gtest.h>

#include "decoder-harness.h"

namespace {

std::string route_control_lines(const char *rif_bytes)
{
    return std::string("    RIF Bytes: ") + rif_bytes + "\n" +
           lines({"    Broadcast Type: Non-broadcast (0)",
                  "    Maximum Frame Size: 4472 (3)",
                  "    Direction: From originating station (-->) (0)"});
}

const char *const empty_rif_line =
    "    Empty RIF from Linux 2.0.x driver. The sniffing NIC is also running a protocol stack.";

std::vector<tree_case> tr_cases()
{
    std::vector<tree_case> cases = {
        {"Llc",
         tr_header(0x40) + xns_ui() + hex("0102"),
         "LLC",
         xns_llc_info,
         tr_header_lines(0x40) + xns_llc_lines() + lines({"Data (2 bytes)"})},
        // Largest-frame code 3; the first ring, then the first descriptor's bridge and the second ring.
        {"RoutedLlc",
         tr_header(0x40, true) + hex("0630 0011 0020") + xns_ui(),
         "LLC",
         xns_llc_info,
         tr_header_lines(0x40, true) + route_control_lines("6") + lines({"    Ring-Bridge Pairs: 001-1-002"}) +
             xns_llc_lines()},
        {"RouteFieldOf31Bytes",
         tr_header(0x40, true) + hex("1f30") + filler(29, 0x11) + xns_ui(),
         "LLC",
         xns_llc_info,
         tr_header_lines(0x40, true) + route_control_lines("31") +
             lines({"    Ring-Bridge Pairs: "
                    "111-1-111-1-111-1-111-1-111-1-111-1-111-1-111-1-111-1-111-1-111-1-111-1-111-1-111",
                    "    Extra RIF bytes beyond spec: 1"}) +
             xns_llc_lines()},
        // Three descriptor bytes hold one ring and no whole bridge-ring pair.
        {"RouteFieldWithoutAPair",
         tr_header(0x40, true) + hex("0530 0011 00") + xns_ui(),
         "LLC",
         xns_llc_info,
         tr_header_lines(0x40, true) + route_control_lines("5") + lines({"    Ring-Bridge Pairs: 001"}) +
             xns_llc_lines()},
        // One descriptor byte holds no whole ring: the path is empty.
        {"RouteFieldWithoutARing",
         tr_header(0x40, true) + hex("0330 00") + xns_ui(),
         "LLC",
         xns_llc_info,
         tr_header_lines(0x40, true) + route_control_lines("3") + lines({"    Ring-Bridge Pairs: "}) + xns_llc_lines()},
        // The descriptors that were captured are raw data.
        {"RouteFieldCutShort",
         tr_header(0x40, true) + hex("0830 0011"),
         "TR",
         "Token-Ring LLC",
         tr_header_lines(0x40, true) + route_control_lines("8") + lines({"    " + raw_data_line(2)})},
        // A routed header with nothing after it has no route control bytes to show.
        {"RoutedHeaderAlone", tr_header(0x40, true), "TR", "Token-Ring LLC", tr_header_lines(0x40, true)},
        // A route field of one byte holds its first control byte only; the second is the LLC header's.
        {"RouteFieldShorterThanItsControl",
         tr_header(0x40, true) + hex("01") + xns_ui() + hex("0102"),
         "LLC",
         xns_llc_info,
         tr_header_lines(0x40, true) + lines({"    RIF Bytes: 1", "    Broadcast Type: Non-broadcast (0)"}) +
             xns_llc_lines() + lines({"Data (2 bytes)"})},
        // The Linux 2.0.x driver's repeated block: decoded from byte 14 on.
        {"RepeatedHeader",
         tr_header(0x40) + tr_header(0x40) + xns_ui(),
         "LLC",
         xns_llc_info,
         tr_header_lines(0x40) + xns_llc_lines()},
        // Its cleared route bit, recognised by the LLC header right after the route field.
        {"ClearedRouteBit",
         tr_header(0x40) + hex("0630 0011 0020 aaaa03 000000 0800"),
         "LLC",
         "SNAP, OUI 0x000000 (Encapsulated Ethernet), PID 0x0800",
         tr_header_lines(0x40, true, false) + route_control_lines("6") + lines({"    Ring-Bridge Pairs: 001-1-002"}) +
             lines({"Logical-Link Control",
                    "    DSAP: SNAP (0xaa)",
                    "    IG Bit: Individual",
                    "    SSAP: SNAP (0xaa)",
                    "    CR Bit: Command"}) +
             ui_control_lines() +
             lines({"    Organization Code: Encapsulated Ethernet (0x000000)", "    Type: IP (0x0800)"})},
        // Its empty route field before an LLC header at byte 32.
        {"LinuxEmptyRif",
         tr_header(0x40) + filler(18) + hex("e0e003 0102"),
         "LLC",
         "DSAP NetWare Individual, SSAP NetWare Command",
         tr_header_lines(0x40) +
             lines({empty_rif_line,
                    "Logical-Link Control",
                    "    DSAP: NetWare (0xe0)",
                    "    IG Bit: Individual",
                    "    SSAP: NetWare (0xe0)",
                    "    CR Bit: Command"}) +
             ui_control_lines() + lines({"Data (2 bytes)"})},
        {"LinuxFakeLlcAndSnap",
         tr_header(0x40) + filler(18) + hex("0000000000000011") + xns_ui(),
         "LLC",
         xns_llc_info,
         tr_header_lines(0x40) + lines({empty_rif_line, "    Linux 2.0.x fake LLC and SNAP header"}) + xns_llc_lines()},
        {"ReservedFrameIsData",
         tr_header(0x80) + hex("0102"),
         "TR",
         "Token-Ring Reserved",
         tr_header_lines(0x80) + lines({"Data (2 bytes)"})},
        {"UnknownFrameIsData",
         tr_header(0xC1) + hex("0102"),
         "TR",
         "Token-Ring Unknown",
         tr_header_lines(0xC1) + lines({"Data (2 bytes)"})},
        // A header with nothing after it shows no payload at all.
        {"HeaderOnly", tr_header(0x40), "TR", "Token-Ring LLC", tr_header_lines(0x40)},
        {"HeaderCutShort", hex("1040 00a0c914c829 0800200102"), "", "", lines({raw_data_line(13)})},
    };
    return link_cases(KVN_ENCAP_TR, cases);
}

const int samples_added = add_samples("tr", tr_cases());

INSTANTIATE_TEST_SUITE_P(Tr, DecodedFrames, testing::ValuesIn(tr_cases()), case_name());

TEST(Tr, RouteBitIsClearedInTheAddressColumnsAndTheHiddenSource)
{
    decoded_frame out = decode_frame(tr_header(0x40, true) + hex("0630 0011 0020") + xns_ui(), KVN_ENCAP_TR);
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
    decode_frame(tr_header(0x40, true) + hex("0630 0011 0020") + xns_ui(), KVN_ENCAP_TR);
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
    decode_frame(tr_header(0x40) + tr_header(0x40) + xns_ui(), KVN_ENCAP_TR);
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

// The driver's tests match only on bytes that were captured: an LLC header at byte 32 cut after
// two bytes is no sign of the empty route field, so the LLC header is right after the 14 bytes.
TEST(Tr, DriverTestsNeedTheirBytesCaptured)
{
    const std::vector<uint8_t> cut_tests[] = {
        tr_header(0x40) + filler(18) + hex("aaaa"),
        tr_header(0x40) + filler(18) + hex("0000000000"),
    };
    for (const std::vector<uint8_t> &frame : cut_tests) {
        decode_frame(frame, KVN_ENCAP_TR);
        std::vector<const field_info *> llc = last_fields("llc");
        ASSERT_EQ(llc.size(), 1u);
        EXPECT_EQ(llc[0]->start, 14);
    }
}

std::vector<count_case> tr_count_cases()
{
    std::vector<uint8_t> tcp = ipv4_datagram(6, 20);
    std::vector<uint8_t> snap_ip = hex("aaaa03 000000 0800");
    return {
        {"LlcIp", tr_header(0x40) + snap_ip + tcp, &capture_tally::tcp, KVN_ENCAP_TR},
        {"RoutedLlcIp",
         tr_header(0x40, true) + hex("0630 0011 0020") + snap_ip + tcp,
         &capture_tally::tcp,
         KVN_ENCAP_TR},
        {"ClearedRouteBit", tr_header(0x40) + hex("0630 0011 0020") + snap_ip + tcp, &capture_tally::tcp, KVN_ENCAP_TR},
        {"LinuxEmptyRif", tr_header(0x40) + filler(18) + snap_ip + tcp, &capture_tally::tcp, KVN_ENCAP_TR},
        {"RepeatedHeader", tr_header(0x40) + tr_header(0x40) + snap_ip + tcp, &capture_tally::tcp, KVN_ENCAP_TR},
        {"MacCountsOther", tr_header(0x01) + hex("0004 0002"), &capture_tally::other, KVN_ENCAP_TR},
        {"HeaderOnly", tr_header(0x40), &capture_tally::other, KVN_ENCAP_TR},
        {"HeaderCutShort", hex("1040 00a0c914c829 0800200102"), &capture_tally::other, KVN_ENCAP_TR},
    };
}

INSTANTIATE_TEST_SUITE_P(Tr, CountedFrames, testing::ValuesIn(tr_count_cases()), case_name());

}  // namespace
