// Cisco ISL frames: the header fields, the Ethernet and Token Ring frames they carry, headers nested
// without end, and the capture counter.
#include <gtest/gtest.h>

#include "decoder-harness.h"

namespace {

// An ISL header of the given type byte (type in the high nibble, user bits in the low) and VLAN field.
std::vector<uint8_t> isl_header(uint8_t type_byte, const char *vlan_field)
{
    return hex("01000c0000") + std::vector<uint8_t>{type_byte} + hex("080020010203 0040 aaaa03 00000c") +
           hex(vlan_field) + hex("0007 0000");
}

// The ISL header lines from the source on, for VLAN field 0x0014 or 0x0015 and CRC de ad be ef.
std::string isl_lines_from_source(bool bpdu, bool with_crc = true)
{
    std::string text = lines({
        "    Source: 08:00:20:01:02:03 (08:00:20:01:02:03)",
        "    Length: 64",
        "    DSAP: 0xAA",
        "    SSAP: 0xAA",
        "    Control: 0x3",
        "    HSA: 0x00000c",
        "    0000 0000 0001 010. = VLAN ID: 0x000a",
    });
    text += bpdu ? "    .... .... .... ...1 = BPDU: Yes\n" : "    .... .... .... ...0 = BPDU: No\n";
    text += "    Index: 7\n";
    if (with_crc)
        text += "    CRC: 0xdeadbeef\n";
    return text;
}

std::vector<tree_case> isl_cases()
{
    std::vector<tree_case> cases = {
        // The inner Ethernet frame takes over the columns; the CRC is also the inner frame's last bytes.
        {"Ethernet",
         isl_header(0x02, "0015") + ether2_header(0x05dd) + hex("0102 deadbeef"),
         "0x05dd",
         "Ethernet II",
         lines({"ISL",
                "    Destination: 01:00:0c:00:00:02 (01:00:0c:00:00:02)",
                "    0000 .... = Type: Ethernet (0)",
                "    .... 0010 = User: Priority 2 (2)"}) +
             isl_lines_from_source(true) +
             lines({"Ethernet II", ether_dst_line, ether_src_line, "    Type: Unknown (0x05dd)"}) +
             lines({"Data (6 bytes)"})},
        // The Token Ring frame after the route descriptors, cut short of its header, is data.
        {"TokenRing",
         isl_header(0x15, "0014") + hex("0031 1234 41") + hex("1040 0102 deadbeef"),
         "ISL",
         "VLAN ID: 0x000A",
         lines({"ISL",
                "    Destination: 01:00:0c:00:00:15 (01:00:0c:00:00:15)",
                "    0001 .... = Type: Token-Ring (1)",
                "    .... 0101 = User: 0x05"}) +
             isl_lines_from_source(false) +
             lines({"    0000 0000 0000 000. = Source VLAN ID: 0x0000",
                    "    .... .... .... ...0 = Explorer: Data frame",
                    "    Destination route descriptor: 0x0031",
                    "    Source-route descriptor: 0x1234",
                    "    .1.. .... = FCS Not Included: True",
                    "    ..00 0001 = Esize: 1",
                    "Data (8 bytes)"})},
        {"FddiIsData",
         isl_header(0x20, "0014") + hex("0102 deadbeef"),
         "ISL",
         "VLAN ID: 0x000A",
         lines({"ISL",
                "    Destination: 01:00:0c:00:00:20 (01:00:0c:00:00:20)",
                "    0010 .... = Type: FDDI (2)",
                "    .... 0000 = User: 0x00"}) +
             isl_lines_from_source(false) + lines({"Data (6 bytes)"})},
        // A bare header: its last four bytes are header, not a CRC.
        {"HeaderAlone",
         isl_header(0x00, "0014"),
         "ISL",
         "VLAN ID: 0x000A",
         lines({"ISL",
                "    Destination: 01:00:0c:00:00:00 (01:00:0c:00:00:00)",
                "    0000 .... = Type: Ethernet (0)",
                "    .... 0000 = User: Normal priority (0)"}) +
             isl_lines_from_source(false, false)},
        // The Token Ring part cut short: the fields that were captured, then raw data.
        {"TokenRingPartCutShort",
         isl_header(0x10, "0014") + hex("0031 12"),
         "ISL",
         "VLAN ID: 0x000A",
         lines({"ISL",
                "    Destination: 01:00:0c:00:00:10 (01:00:0c:00:00:10)",
                "    0001 .... = Type: Token-Ring (1)",
                "    .... 0000 = User: 0x00"}) +
             isl_lines_from_source(false, false) +
             lines({"    0000 0000 0000 000. = Source VLAN ID: 0x0000",
                    "    .... .... .... ...0 = Explorer: Data frame",
                    "    Destination route descriptor: 0x0031",
                    "    " + raw_data_line(1)})},
        {"CutShort", hex("01000c000000 080020010203 0040 aaaa03"), "Ethernet", "", lines({raw_data_line(17)})},
    };
    return link_cases(KVN_ENCAP_ETHER, cases);
}

const int samples_added = add_samples("isl", isl_cases());

INSTANTIATE_TEST_SUITE_P(Isl, DecodedFrames, testing::ValuesIn(isl_cases()), case_name());

TEST(Isl, BothAddressesAreHiddenAddressFields)
{
    decode_frame(isl_header(0x20, "0014") + hex("0102 deadbeef"));
    std::vector<const field_info *> addr = last_fields("isl.addr");
    ASSERT_EQ(addr.size(), 2u);
    EXPECT_EQ(addr[0]->start, 0);
    EXPECT_EQ(addr[1]->start, 6);
    EXPECT_FALSE(addr[0]->visible);
}

TEST(Isl, FrameCutShortOfItsWireLengthHasNoCrc)
{
    std::vector<uint8_t> frame = isl_header(0x20, "0014") + hex("0102 deadbeef");
    decoded_frame out = decode_frame(frame, KVN_ENCAP_ETHER, static_cast<uint32_t>(frame.size() + 1));
    EXPECT_EQ(out.tree.find("CRC"), std::string::npos) << out.tree;
    EXPECT_TRUE(last_fields("isl.crc").empty());
}

TEST(Isl, TokenRingFrameFollowsTheRouteDescriptors)
{
    decoded_frame out = decode_frame(isl_header(0x10, "0014") + hex("0000 0000 00") +
                                     hex("1040 00a0c914c829 080020010203 808003 0102"));
    EXPECT_EQ(out.protocol, "LLC");
    std::vector<const field_info *> dst = last_fields("tr.dst");
    ASSERT_EQ(dst.size(), 1u);
    EXPECT_EQ(dst[0]->start, 33);
    EXPECT_EQ(last_fields("llc").at(0)->start, 45);
}

// A 65,535-byte frame of ISL headers each carrying the next: the nesting guard ends them as raw
// data long before the stack does.
const std::vector<uint8_t> nested_headers = nested_frame({}, isl_header(0x00, "0014"));

const int nested_sample_added = add_long_sample("isl.NestedHeaders", KVN_ENCAP_ETHER, nested_headers);

TEST(Isl, HeadersNestedToTheFrameEndStopAtTheNestingGuard)
{
    decoded_frame out = decode_frame(nested_headers);
    // The Ethernet header that carries the first ISL header too deep is the last decoded.
    EXPECT_EQ(out.protocol, "Ethernet");
    EXPECT_EQ(out.info, "VLAN ID: 0x000A");
    EXPECT_EQ(last_fields("isl.vlan_id").size(), 64u);
    expect_nesting_ended(nested_headers, out, 64 * 26);
}

std::vector<count_case> isl_count_cases()
{
    return {
        // ISL needs 26 bytes of its own header before it can count anything.
        {"ShortFrame", hex("01000c0000ff 080020010203 000a") + filler(10), &capture_tally::other},
        {"EthernetTcp", isl_header(0x00, "0014") + ether2_header(0x0800) + ipv4_datagram(6, 8), &capture_tally::tcp},
        {"TokenRingMac", isl_header(0x10, "0014") + filler(40), &capture_tally::other},
        {"TokenRingLlcUdp",
         isl_header(0x10, "0014") + hex("0000 0000 00") + hex("1040 00a0c914c829 080020010203 aaaa03 000000 0800") +
             ipv4_datagram(17, 8),
         &capture_tally::udp},
        {"Fddi", isl_header(0x20, "0014") + filler(40), &capture_tally::other},
    };
}

INSTANTIATE_TEST_SUITE_P(Isl, CountedFrames, testing::ValuesIn(isl_count_cases()), case_name());

}  // namespace
