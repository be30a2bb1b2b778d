// FDDI frames: the frame-control texts, both address bit orders, the LLC hand-off, and the counter.
#include <gtest/gtest.h>

#include <cstdio>

#include "decoder-harness.h"

namespace {

struct fddi_case {
    std::string name;
    int encapsulation;
    std::vector<uint8_t> frame;
    std::string protocol;
    std::string info;
    std::string tree;
};

void PrintTo(const fddi_case &c, std::ostream *out)
{
    *out << c.name;
}

// Destination 01:00:5e:00:00:01, source 08:00:20:01:02:03, as captured.
std::vector<uint8_t> fddi_header(uint8_t fc)
{
    return std::vector<uint8_t>{fc} + hex("01005e000001 080020010203");
}

const std::vector<uint8_t> xns_ui = hex("808003");

// The header lines of a frame with the captured addresses shown as captured.
std::string header_lines(const char *fc_text, const char *fc_value)
{
    return "Fiber Distributed Data Interface, " + std::string(fc_text) + "\n    Frame Control: " + fc_value + "\n" +
           lines({"    Destination: 01:00:5e:00:00:01 (01:00:5e:00:00:01)",
                  "    Source: 08:00:20:01:02:03 (08:00:20:01:02:03)"});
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

std::vector<fddi_case> fddi_cases()
{
    return {
        {"AsyncLlcPriority",
         KVN_ENCAP_FDDI,
         fddi_header(0x50) + xns_ui + hex("0102"),
         "LLC",
         llc_info,
         header_lines("Async LLC frame, priority 0", "0x50") + xns_llc_lines() + lines({"Data (2 bytes)"})},
        {"AsyncLlcControl",
         KVN_ENCAP_FDDI,
         fddi_header(0x5F) + xns_ui,
         "LLC",
         llc_info,
         header_lines("Async LLC frame, control f", "0x5f") + xns_llc_lines()},
        // Synchronous LLC frames are not passed to LLC.
        {"SyncLlcIsData",
         KVN_ENCAP_FDDI,
         fddi_header(0xD0) + xns_ui,
         "FDDI",
         "Sync LLC frame",
         header_lines("Sync LLC frame", "0xd0") + lines({"Data (3 bytes)"})},
        {"SyncLlcControl",
         KVN_ENCAP_FDDI,
         fddi_header(0xD7),
         "FDDI",
         "Sync LLC frame, control 7",
         header_lines("Sync LLC frame, control 7", "0xd7")},
        {"UnknownFrameType",
         KVN_ENCAP_FDDI,
         fddi_header(0x70) + hex("01"),
         "FDDI",
         "Unknown frame type",
         header_lines("Unknown frame type", "0x70") + lines({"Data (1 byte)"})},
        {"SmtFrame",
         KVN_ENCAP_FDDI,
         fddi_header(0x43),
         "FDDI",
         "SMT frame, control 3",
         header_lines("SMT frame, control 3", "0x43")},
        {"SmtNextStationAddress",
         KVN_ENCAP_FDDI,
         fddi_header(0x4F),
         "FDDI",
         "SMT Next station address",
         header_lines("SMT Next station address", "0x4f")},
        {"MacFrame",
         KVN_ENCAP_FDDI,
         fddi_header(0xCA),
         "FDDI",
         "MAC frame, control a",
         header_lines("MAC frame, control a", "0xca")},
        {"MacClaimToken",
         KVN_ENCAP_FDDI,
         fddi_header(0xC3),
         "FDDI",
         "MAC claim token",
         header_lines("MAC claim token", "0xc3")},
        {"NonrestrictedToken",
         KVN_ENCAP_FDDI,
         fddi_header(0x80),
         "FDDI",
         "Nonrestricted token",
         header_lines("Nonrestricted token", "0x80")},
        {"ImplementorAsync",
         KVN_ENCAP_FDDI,
         fddi_header(0x6B),
         "FDDI",
         "Implementor async frame, control b",
         header_lines("Implementor async frame, control b", "0x6b")},
        {"ImplementorSync",
         KVN_ENCAP_FDDI,
         fddi_header(0xE3),
         "FDDI",
         "Implementor sync frame, control 3",
         header_lines("Implementor sync frame, control 3", "0xe3")},
        {"HighNibbleFIsUnknown",
         KVN_ENCAP_FDDI,
         fddi_header(0xF0),
         "FDDI",
         "Unknown frame type",
         header_lines("Unknown frame type", "0xf0")},
        // Each address byte with its bits reversed: 01 shows as 80, 5e as 7a.
        {"BitSwapped",
         KVN_ENCAP_FDDI_SWAPPED,
         fddi_header(0x50) + xns_ui,
         "LLC",
         llc_info,
         lines({"Fiber Distributed Data Interface, Async LLC frame, priority 0",
                "    Frame Control: 0x50",
                "    Destination: 80:00:7a:00:00:80 (80:00:7a:00:00:80)",
                "    Source: 10:00:04:80:40:c0 (10:00:04:80:40:c0)"}) +
             xns_llc_lines()},
        {"HeaderCutShort", KVN_ENCAP_FDDI, hex("50 01005e000001 0800200102"), "", "", lines({"Data (12 bytes)"})},
    };
}

const int samples_added = [] {
    for (const fddi_case &c : fddi_cases())
        add_sample("fddi." + c.name, c.encapsulation, c.frame);
    return TRUE;
}();

class FddiFrames : public testing::TestWithParam<fddi_case> {};

TEST_P(FddiFrames, PrintsTreeAndColumns)
{
    const fddi_case &c = GetParam();
    decoded_frame out = decode_frame(c.frame, c.encapsulation);
    EXPECT_EQ(out.tree, c.tree);
    EXPECT_EQ(out.protocol, c.protocol);
    EXPECT_EQ(out.info, c.info);
}

INSTANTIATE_TEST_SUITE_P(Fddi, FddiFrames, testing::ValuesIn(fddi_cases()), case_name());

std::string ether_text(const uint8_t *bytes)
{
    char text[18];
    std::snprintf(
        text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5]);
    return text;
}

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
        decoded_frame out = decode_frame(fddi_header(0x50) + xns_ui, encapsulation);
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
    }
}

struct fddi_count_case {
    const char *name;
    std::vector<uint8_t> frame;
    uint32_t capture_tally::*counter;
};

void PrintTo(const fddi_count_case &c, std::ostream *out)
{
    *out << c.name;
}

std::vector<fddi_count_case> fddi_count_cases()
{
    std::vector<uint8_t> tcp = ipv4_header(6, 20) + filler(20);
    return {
        {"AsyncLlcIp", fddi_header(0x50) + hex("aaaa03 000000 0800") + tcp, &capture_tally::tcp},
        {"AsyncLlcHighestFc", fddi_header(0x5F) + hex("060603") + tcp, &capture_tally::tcp},
        {"SyncLlcCountsOther", fddi_header(0xD0) + hex("060603") + tcp, &capture_tally::other},
        {"HeaderAlone", fddi_header(0x50), &capture_tally::other},
        {"HeaderCutShort", hex("50 01005e000001 0800200102"), &capture_tally::other},
    };
}

class FddiCount : public testing::TestWithParam<fddi_count_case> {};

TEST_P(FddiCount, CountsOnceInItsFamily)
{
    const fddi_count_case &c = GetParam();
    capture_tally tally{};
    ASSERT_TRUE(count_frame(c.frame, KVN_ENCAP_FDDI, &tally));
    EXPECT_EQ(tally.*c.counter, 1u);
    EXPECT_EQ(capture_tally_total(tally), 1u);
}

INSTANTIATE_TEST_SUITE_P(Fddi, FddiCount, testing::ValuesIn(fddi_count_cases()),
                         [](const testing::TestParamInfo<fddi_count_case> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
