// FDDI frames: the frame-control texts, both address bit orders, the LLC hand-off, and the counter.
#include <gtest/gtest.h>

#include "decoder-harness.h"

namespace {

// Destination 01:00:5e:00:00:01, source 08:00:20:01:02:03, as captured.
std::vector<uint8_t> fddi_header(uint8_t fc)
{
    return std::vector<uint8_t>{fc} + hex("01005e000001 080020010203");
}

// The header lines of a frame with the captured addresses shown as captured.
std::string header_lines(const char *fc_text, const char *fc_value)
{
    return "Fiber Distributed Data Interface, " + std::string(fc_text) + "\n    Frame Control: " + fc_value + "\n" +
           lines({"    Destination: 01:00:5e:00:00:01 (01:00:5e:00:00:01)",
                  "    Source: 08:00:20:01:02:03 (08:00:20:01:02:03)"});
}

std::vector<tree_case> fddi_cases()
{
    std::vector<tree_case> cases = {
        {"AsyncLlcPriority",
         fddi_header(0x50) + xns_ui() + hex("0102"),
         "LLC",
         xns_llc_info,
         header_lines("Async LLC frame, priority 0", "0x50") + xns_llc_lines() + lines({"Data (2 bytes)"})},
        {"AsyncLlcControl",
         fddi_header(0x5F) + xns_ui(),
         "LLC",
         xns_llc_info,
         header_lines("Async LLC frame, control f", "0x5f") + xns_llc_lines()},
        // Synchronous LLC frames are not passed to LLC.
        {"SyncLlcIsData",
         fddi_header(0xD0) + xns_ui(),
         "FDDI",
         "Sync LLC frame",
         header_lines("Sync LLC frame", "0xd0") + lines({"Data (3 bytes)"})},
        {"SyncLlcControl",
         fddi_header(0xD7),
         "FDDI",
         "Sync LLC frame, control 7",
         header_lines("Sync LLC frame, control 7", "0xd7")},
        {"UnknownFrameType",
         fddi_header(0x70) + hex("01"),
         "FDDI",
         "Unknown frame type",
         header_lines("Unknown frame type", "0x70") + lines({"Data (1 byte)"})},
        {"SmtFrame", fddi_header(0x43), "FDDI", "SMT frame, control 3", header_lines("SMT frame, control 3", "0x43")},
        {"SmtNextStationAddress",
         fddi_header(0x4F),
         "FDDI",
         "SMT Next station address",
         header_lines("SMT Next station address", "0x4f")},
        {"MacFrame", fddi_header(0xCA), "FDDI", "MAC frame, control a", header_lines("MAC frame, control a", "0xca")},
        {"MacClaimToken", fddi_header(0xC3), "FDDI", "MAC claim token", header_lines("MAC claim token", "0xc3")},
        {"NonrestrictedToken",
         fddi_header(0x80),
         "FDDI",
         "Nonrestricted token",
         header_lines("Nonrestricted token", "0x80")},
        {"ImplementorAsync",
         fddi_header(0x6B),
         "FDDI",
         "Implementor async frame, control b",
         header_lines("Implementor async frame, control b", "0x6b")},
        {"ImplementorSync",
         fddi_header(0xE3),
         "FDDI",
         "Implementor sync frame, control 3",
         header_lines("Implementor sync frame, control 3", "0xe3")},
        {"HighNibbleFIsUnknown",
         fddi_header(0xF0),
         "FDDI",
         "Unknown frame type",
         header_lines("Unknown frame type", "0xf0")},
        {"BelowSmtIsUnknown",
         fddi_header(0x3F),
         "FDDI",
         "Unknown frame type",
         header_lines("Unknown frame type", "0x3f")},
        {"VoidFrame", fddi_header(0x00), "FDDI", "Void frame", header_lines("Void frame", "0x00")},
        {"SmtInfo", fddi_header(0x41), "FDDI", "SMT info", header_lines("SMT info", "0x41")},
        {"RestrictedToken", fddi_header(0xC0), "FDDI", "Restricted token", header_lines("Restricted token", "0xc0")},
        {"MacBeacon", fddi_header(0xC2), "FDDI", "MAC beacon", header_lines("MAC beacon", "0xc2")},
        // Each address byte with its bits reversed: 01 shows as 80, 5e as 7a.
        {"BitSwapped",
         fddi_header(0x50) + xns_ui(),
         "LLC",
         xns_llc_info,
         lines({"Fiber Distributed Data Interface, Async LLC frame, priority 0",
                "    Frame Control: 0x50",
                "    Destination: 80:00:7a:00:00:80 (80:00:7a:00:00:80)",
                "    Source: 10:00:04:80:40:c0 (10:00:04:80:40:c0)"}) +
             xns_llc_lines(),
         KVN_ENCAP_FDDI_SWAPPED},
        {"HeaderCutShort", hex("50 01005e000001 0800200102"), "", "", lines({raw_data_line(12)})},
    };
    return link_cases(KVN_ENCAP_FDDI, cases);
}

const int samples_added = add_samples("fddi", fddi_cases());

INSTANTIATE_TEST_SUITE_P(Fddi, DecodedFrames, testing::ValuesIn(fddi_cases()), case_name());

std::vector<std::string> values_of(const char *abbrev)
{
    std::vector<std::string> out;
    for (const field_info *fi : last_fields(abbrev))
        out.push_back(ether_text(fi->value.ether) + (fi->visible ? "" : " hidden"));
    return out;
}

// Whichever order the capture used, the address fields hold both, so a filter finds either.
TEST(Fddi, AddressFieldsHoldBothBitOrders)
{
    using v = std::vector<std::string>;
    const int encapsulations[] = {KVN_ENCAP_FDDI, KVN_ENCAP_FDDI_SWAPPED};
    for (int encapsulation : encapsulations) {
        SCOPED_TRACE(encapsulation);
        decoded_frame out = decode_frame(fddi_header(0x50) + xns_ui(), encapsulation);
        bool swapped = encapsulation == KVN_ENCAP_FDDI_SWAPPED;
        const char *shown_dst = swapped ? "80:00:7a:00:00:80" : "01:00:5e:00:00:01";
        const char *other_dst = swapped ? "01:00:5e:00:00:01" : "80:00:7a:00:00:80";
        const char *shown_src = swapped ? "10:00:04:80:40:c0" : "08:00:20:01:02:03";
        const char *other_src = swapped ? "08:00:20:01:02:03" : "10:00:04:80:40:c0";
        EXPECT_EQ(out.destination, shown_dst);
        EXPECT_EQ(out.source, shown_src);
        EXPECT_EQ(values_of("fddi.dst"), (v{shown_dst, std::string(other_dst) + " hidden"}));
        EXPECT_EQ(values_of("fddi.src"), (v{shown_src, std::string(other_src) + " hidden"}));
        EXPECT_EQ(values_of("fddi.addr"),
                  (v{std::string(shown_dst) + " hidden",
                     std::string(shown_src) + " hidden",
                     std::string(other_dst) + " hidden",
                     std::string(other_src) + " hidden"}));
        EXPECT_TRUE(last_frame_matches("fddi.addr == 01:00:5e:00:00:01"));
        EXPECT_TRUE(last_frame_matches("fddi.addr == 80:00:7a:00:00:80"));
        EXPECT_TRUE(last_frame_matches("fddi.src == 10:00:04:80:40:c0"));
        EXPECT_FALSE(last_frame_matches("fddi.addr == 01:00:5e:00:00:02"));
    }
}

std::vector<count_case> fddi_count_cases()
{
    std::vector<uint8_t> tcp = ipv4_datagram(6, 20);
    return {
        {"AsyncLlcIp", fddi_header(0x50) + hex("aaaa03 000000 0800") + tcp, &capture_tally::tcp, KVN_ENCAP_FDDI},
        {"AsyncLlcHighestFc", fddi_header(0x5F) + hex("060603") + tcp, &capture_tally::tcp, KVN_ENCAP_FDDI},
        {"SyncLlcCountsOther", fddi_header(0xD0) + hex("060603") + tcp, &capture_tally::other, KVN_ENCAP_FDDI},
        {"HeaderAlone", fddi_header(0x50), &capture_tally::other, KVN_ENCAP_FDDI},
        {"HeaderCutShort", hex("50 01005e000001 0800200102"), &capture_tally::other, KVN_ENCAP_FDDI},
        {"BitSwappedAsyncLlcIp",
         fddi_header(0x50) + hex("aaaa03 000000 0800") + tcp,
         &capture_tally::tcp,
         KVN_ENCAP_FDDI_SWAPPED},
    };
}

INSTANTIATE_TEST_SUITE_P(Fddi, CountedFrames, testing::ValuesIn(fddi_count_cases()), case_name());

}  // namespace
