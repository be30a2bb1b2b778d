// VTP over SNAP: Summary-Advert, Subset-Advert with VLAN information records and their TLVs,
// Advert-Request, code 4, and messages, records and TLVs cut short.
#include <gtest/gtest.h>

#include <cstring>

#include "decoder-harness.h"
#include "llc-frames.h"

namespace {

std::vector<uint8_t> vtp_frame(const std::vector<uint8_t> &message)
{
    return snap_in_8023("00000c 2003", message);
}

std::vector<uint8_t> text(const char *s, size_t width)
{
    std::vector<uint8_t> bytes(s, s + std::strlen(s));
    bytes.resize(width, 0);
    return bytes;
}

const std::vector<uint8_t> domain = text("campus", 32);
const char *const vtp_info = "Virtual Trunking Protocol";

std::vector<uint8_t> summary_advert()
{
    return hex("01 01 01 06") + domain + hex("00000005 0a000001") + text("010216140311", 12) +
           hex("00112233445566778899aabbccddeeff");
}

std::string header_lines(const char *code_line)
{
    return lines({"Virtual Trunking Protocol", "    Version: 0x01", code_line});
}

std::string summary_lines()
{
    return header_lines("    Code: Summary-Advert (0x01)") +
           lines({"    Followers: 1",
                  "    Management Domain Length: 6",
                  "    Management Domain: campus",
                  "    Configuration Revision Number: 5",
                  "    Updater Identity: 10.0.0.1 (10.0.0.1)",
                  "    Update Timestamp: 01-02-16 14:03:11",
                  "    MD5 Digest: 00112233445566778899AABBCCDDEEFF"});
}

std::vector<uint8_t> subset_advert(const std::vector<uint8_t> &records)
{
    return hex("01 02 01 06") + domain + hex("00000005") + records;
}

std::string subset_lines()
{
    return header_lines("    Code: Subset-Advert (0x02)") + lines({"    Sequence Number: 1",
                                                                   "    Management Domain Length: 6",
                                                                   "    Management Domain: campus",
                                                                   "    Configuration Revision Number: 5"});
}

// An Ethernet VLAN 5 named "vlan5" (its name padded to 8 bytes), with TLVs of every kind of value.
const std::vector<uint8_t> ethernet_vlan = hex("30 00 01 05 0005 05dc 000186a5") + text("vlan5", 8) +
                                           hex("0601 0001  0801 0007  0401 1234  0301 0009  0102 00000000"
                                               "  0b01 abcd  0700");
// A suspended FDDI VLAN without TLVs.
const std::vector<uint8_t> fddi_vlan = hex("10 01 02 04 03ea 1194 00000001") + text("fddi", 4);

std::string ethernet_vlan_lines()
{
    return lines({
        "    VLAN Information",
        "        VLAN Information Length: 48",
        "        Status: 0x00",
        "            .... ...0 = VLAN suspended: False",
        "        VLAN Type: Ethernet (0x01)",
        "        VLAN Name Length: 5",
        "        ISL VLAN ID: 0x0005",
        "        MTU Size: 1500",
        "        802.10 Index: 0x000186a5",
        "        VLAN Name: vlan5",
        "        Pruning: Enabled",
        "            Type: Pruning (0x06)",
        "            Length: 1",
        "            Pruning: Enabled",
        "        Max ARE Hop Count: 7",
        "            Type: Max ARE Hop Count (0x08)",
        "            Length: 1",
        "            Max ARE Hop Count: 7",
        "        Parent VLAN: 0x1234",
        "            Type: Parent VLAN (0x04)",
        "            Length: 1",
        "            Parent VLAN: 0x1234",
        "        Spanning-Tree Protocol Type: Unknown (0x0009)",
        "            Type: Spanning-Tree Protocol Type (0x03)",
        "            Length: 1",
        "            Spanning-Tree Protocol Type: Unknown (0x0009)",
        "        Source-Routing Ring Number: Bad length 4",
        "            Type: Source-Routing Ring Number (0x01)",
        "            Length: 2",
        "            Source-Routing Ring Number: Bad length 4",
        "        Unknown TLV type: 0x0b",
        "            Type: Unknown (0x0b)",
        "            Length: 1",
        "            Data",
        "        Bridge Type",
        "            Type: Bridge Type (0x07)",
        "            Length: 0",
    });
}

std::string fddi_vlan_lines()
{
    return lines({
        "    VLAN Information",
        "        VLAN Information Length: 16",
        "        Status: 0x01(VLAN suspended)",
        "            .... ...1 = VLAN suspended: True",
        "        VLAN Type: FDDI (0x02)",
        "        VLAN Name Length: 4",
        "        ISL VLAN ID: 0x03ea",
        "        MTU Size: 4500",
        "        802.10 Index: 0x00000001",
        "        VLAN Name: fddi",
    });
}

// The fixed part of a VLAN information record up to its name, with the given length byte.
std::string record_lines_to_name(int length, int name_length)
{
    return lines({"    VLAN Information",
                  "        VLAN Information Length: " + std::to_string(length),
                  "        Status: 0x00",
                  "            .... ...0 = VLAN suspended: False",
                  "        VLAN Type: Ethernet (0x01)",
                  "        VLAN Name Length: " + std::to_string(name_length),
                  "        ISL VLAN ID: 0x0005",
                  "        MTU Size: 1500",
                  "        802.10 Index: 0x000186a5"});
}

std::vector<tree_case> vtp_cases()
{
    std::vector<uint8_t> summary = summary_advert();
    return {
        {"SummaryAdvert", vtp_frame(summary), "VTP", vtp_info, summary_lines()},
        {"SubsetAdvertWithTwoVlans",
         vtp_frame(subset_advert(ethernet_vlan + fddi_vlan)),
         "VTP",
         vtp_info,
         subset_lines() + ethernet_vlan_lines() + fddi_vlan_lines()},
        {"AdvertRequest",
         vtp_frame(hex("01 03 00 06 0005")),
         "VTP",
         vtp_info,
         header_lines("    Code: Advert-Request (0x03)") +
             lines({"    Management Domain Length: 6", "    Start Value: 0x0005"})},
        {"CodeFour",
         vtp_frame(hex("01 04 00 06") + domain + hex("0000 0064")),
         "VTP",
         vtp_info,
         header_lines("    Code: Unknown (0x04)") + lines({"    Management Domain Length: 6",
                                                           "    Management Domain: campus",
                                                           "    VLAN ID of some sort: 0x0064"})},
        {"OtherCodeShowsTheRestAsData",
         vtp_frame(hex("01 05 0102")),
         "VTP",
         vtp_info,
         header_lines("    Code: Unknown (0x05)") + lines({"    " + raw_data_line(2)})},
        // Cut inside the domain: the domain is clipped to the captured bytes, and nothing follows.
        {"CutInTheDomain",
         vtp_frame(std::vector<uint8_t>(summary.begin(), summary.begin() + 7)),
         "VTP",
         vtp_info,
         header_lines("    Code: Summary-Advert (0x01)") +
             lines({"    Followers: 1", "    Management Domain Length: 6", "    Management Domain: cam"})},
        {"CutInTheRevision",
         vtp_frame(std::vector<uint8_t>(summary.begin(), summary.begin() + 38)),
         "VTP",
         vtp_info,
         header_lines("    Code: Summary-Advert (0x01)") + lines({"    Followers: 1",
                                                                  "    Management Domain Length: 6",
                                                                  "    Management Domain: campus",
                                                                  "    " + raw_data_line(2)})},
        {"CutInTheTimestamp",
         vtp_frame(std::vector<uint8_t>(summary.begin(), summary.begin() + 51)),
         "VTP",
         vtp_info,
         header_lines("    Code: Summary-Advert (0x01)") + lines({"    Followers: 1",
                                                                  "    Management Domain Length: 6",
                                                                  "    Management Domain: campus",
                                                                  "    Configuration Revision Number: 5",
                                                                  "    Updater Identity: 10.0.0.1 (10.0.0.1)",
                                                                  "    Update Timestamp: 01-02-16 1::"})},
        {"CutInTheDigest",
         vtp_frame(std::vector<uint8_t>(summary.begin(), summary.begin() + 60)),
         "VTP",
         vtp_info,
         header_lines("    Code: Summary-Advert (0x01)") + lines({"    Followers: 1",
                                                                  "    Management Domain Length: 6",
                                                                  "    Management Domain: campus",
                                                                  "    Configuration Revision Number: 5",
                                                                  "    Updater Identity: 10.0.0.1 (10.0.0.1)",
                                                                  "    Update Timestamp: 01-02-16 14:03:11",
                                                                  "    MD5 Digest: 00112233"})},
        // A record too short for its name: the rest of it is data, then the bytes after it.
        {"RecordShorterThanItsName",
         vtp_frame(subset_advert(hex("10 00 01 05 0005 05dc 000186a5") + text("vlan5", 4) + fddi_vlan)),
         "VTP",
         vtp_info,
         subset_lines() + record_lines_to_name(16, 5) +
             lines({"        " + raw_data_line(4), "    " + raw_data_line(16)})},
        {"RecordLengthZero",
         vtp_frame(subset_advert(hex("00 00 01 05"))),
         "VTP",
         vtp_info,
         subset_lines() +
             lines({"    VLAN Information", "        VLAN Information Length: 0", "    " + raw_data_line(3)})},
        {"RecordCutInItsFixedPart",
         vtp_frame(subset_advert(hex("10 00 01 04 0005 05"))),
         "VTP",
         vtp_info,
         subset_lines() + lines({"    VLAN Information",
                                 "        VLAN Information Length: 16",
                                 "        Status: 0x00",
                                 "            .... ...0 = VLAN suspended: False",
                                 "        VLAN Type: Ethernet (0x01)",
                                 "        VLAN Name Length: 4",
                                 "        ISL VLAN ID: 0x0005",
                                 "        " + raw_data_line(1)})},
        // A TLV whose value runs past its record: its header is data, and the next record follows.
        {"TlvPastItsRecord",
         vtp_frame(subset_advert(hex("12 00 01 04 0005 05dc 000186a5") + text("abc", 4) + hex("0402") + fddi_vlan)),
         "VTP",
         vtp_info,
         subset_lines() + record_lines_to_name(18, 4) +
             lines({"        VLAN Name: abc", "        " + raw_data_line(2)}) + fddi_vlan_lines()},
        // A TLV value that is not captured: the type's name, and what is there as data.
        {"TlvValueCutShort",
         vtp_frame(subset_advert(hex("14 00 01 04 0005 05dc 000186a5") + text("abc", 4) + hex("0401 12"))),
         "VTP",
         vtp_info,
         subset_lines() + record_lines_to_name(20, 4) +
             lines({"        VLAN Name: abc",
                    "        Parent VLAN",
                    "            Type: Parent VLAN (0x04)",
                    "            Length: 1",
                    "            " + raw_data_line(1)})},
        {"CodeCutShort",
         vtp_frame(hex("01")),
         "VTP",
         vtp_info,
         lines({"Virtual Trunking Protocol", "    Version: 0x01"})},
    };
}

const int samples_added = add_samples("vtp", vtp_cases());
INSTANTIATE_TEST_SUITE_P(Vtp, DecodedFrames, testing::ValuesIn(vtp_cases()), case_name());

// A VLAN name of 5 characters covers 8 bytes; a domain of 32 characters ends with its field.
TEST(Vtp, NamesCoverTheirFields)
{
    decode_frame(vtp_frame(subset_advert(ethernet_vlan)));
    std::vector<const field_info *> name = last_fields("vtp.vlan_info.vlan_name");
    ASSERT_EQ(name.size(), 1u);
    EXPECT_EQ(name[0]->length, 8);
    EXPECT_STREQ(name[0]->value.string, "vlan5");

    std::vector<uint8_t> full(32, 'x');
    decoded_frame out = decode_frame(vtp_frame(hex("01 01 01 20") + full + hex("00000001")));
    EXPECT_NE(out.tree.find("    Management Domain: " + std::string(32, 'x') + "\n"), std::string::npos) << out.tree;
    std::vector<const field_info *> md = last_fields("vtp.md");
    ASSERT_EQ(md.size(), 1u);
    EXPECT_EQ(std::strlen(md[0]->value.string), 32u);
}

}  // namespace
