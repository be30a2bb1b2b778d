// Spanning-tree BPDUs through "llc.dsap" 0x42 and SNAP: configuration and topology-change BPDUs,
// the version warning, the times, and BPDUs cut short.
#include <gtest/gtest.h>

#include "decoder-harness.h"
#include "llc-frames.h"

namespace {

// A configuration BPDU with the given version and flags: root 32768/00:00:0c:11:22:33 at cost 4,
// bridge 32768/00:00:0c:44:55:66, port 0x8001, times 1, 20, 2 and 15 seconds.
std::vector<uint8_t> configuration(const char *version, const char *flags)
{
    return hex("0000") + hex(version) + hex("00") + hex(flags) +
           hex("8000 00000c112233 00000004 8000 00000c445566 8001 0100 1400 0200 0f00");
}

std::vector<uint8_t> bpdu_frame(const std::vector<uint8_t> &bpdu)
{
    return llc_in_8023(hex("424203") + bpdu);
}

const char *const llc_info = "DSAP Spanning Tree BPDU Individual, SSAP Spanning Tree BPDU Command";

std::string header_lines(const char *type_line, const char *version_line = "    Protocol Version Identifier: 0")
{
    return lines(
        {"Spanning Tree Protocol", "    Protocol Identifier: 0x0000 (Spanning Tree)", version_line, type_line});
}

const char *const configuration_type = "    BPDU Type: 0x00 (Configuration)";

std::string identifier_lines()
{
    return lines({"    Root Identifier: 32768 / 00:00:0c:11:22:33",
                  "    Root Path Cost: 4",
                  "    Bridge Identifier: 32768 / 00:00:0c:44:55:66",
                  "    Port identifier: 0x8001",
                  "    Message Age: 1",
                  "    Max Age: 20",
                  "    Hello Time: 2",
                  "    Forward Delay: 15"});
}

std::vector<tree_case> stp_cases()
{
    std::vector<uint8_t> plain = configuration("00", "00");
    return {
        {"ConfigurationWithBothFlags",
         bpdu_frame(configuration("00", "81")),
         "STP",
         "Conf. TC + Root = 32768/00:00:0c:11:22:33  Cost = 4  Port = 0x8001",
         header_lines(configuration_type) +
             lines({"    BPDU flags: 0x81",
                    "       1... ....  Topology Change Acknowledgment",
                    "       .... ...1  Topology Change"}) +
             identifier_lines()},
        {"ConfigurationWithoutFlags",
         bpdu_frame(plain),
         "STP",
         "Conf. Root = 32768/00:00:0c:11:22:33  Cost = 4  Port = 0x8001",
         header_lines(configuration_type) + lines({"    BPDU flags: 0x00"}) + identifier_lines()},
        {"OnlyTheAcknowledgmentFlag",
         bpdu_frame(configuration("00", "80")),
         "STP",
         "Conf. Root = 32768/00:00:0c:11:22:33  Cost = 4  Port = 0x8001",
         header_lines(configuration_type) +
             lines({"    BPDU flags: 0x80", "       1... ....  Topology Change Acknowledgment"}) + identifier_lines()},
        {"VersionOtherThanZeroIsWarnedAbout",
         bpdu_frame(configuration("03", "00")),
         "STP",
         "Conf. Root = 32768/00:00:0c:11:22:33  Cost = 4  Port = 0x8001",
         lines({"Spanning Tree Protocol",
                "    Protocol Identifier: 0x0000 (Spanning Tree)",
                "    Protocol Version Identifier: 3",
                "       (Warning: this version of packet-bpdu only knows about version = 0)",
                configuration_type,
                "    BPDU flags: 0x00"}) +
             identifier_lines()},
        {"OtherProtocolIdentifier",
         bpdu_frame(hex("0001 00 80")),
         "STP",
         "Topology Change Notification",
         lines({"Spanning Tree Protocol",
                "    Protocol Identifier: 0x0001 (Unknown Protocol)",
                "    Protocol Version Identifier: 0",
                "    BPDU Type: 0x80 (Topology Change Notification)"})},
        {"TopologyChangeShowsTheRestAsData",
         bpdu_frame(hex("0000 00 80 0000")),
         "STP",
         "Topology Change Notification",
         header_lines("    BPDU Type: 0x80 (Topology Change Notification)") + raw_data_line(2) + "\n"},
        // Any other type: the Info column stays as LLC left it.
        {"UnknownTypeIsDataFromItsFlags",
         bpdu_frame(hex("0000 00 02 3c") + filler(31)),
         "STP",
         llc_info,
         header_lines("    BPDU Type: 0x02 (Unknown)") + raw_data_line(32) + "\n"},
        {"BytesAfterTheBpduAreData",
         bpdu_frame(plain + hex("0102")),
         "STP",
         "Conf. Root = 32768/00:00:0c:11:22:33  Cost = 4  Port = 0x8001",
         header_lines(configuration_type) + lines({"    BPDU flags: 0x00"}) + identifier_lines() + raw_data_line(2) +
             "\n"},
        {"FromSnapCableOui",
         snap_in_8023("00e02f 010b", plain),
         "STP",
         "Conf. Root = 32768/00:00:0c:11:22:33  Cost = 4  Port = 0x8001",
         header_lines(configuration_type) + lines({"    BPDU flags: 0x00"}) + identifier_lines()},
        // Cut short inside the bridge identifier: no Info text (its port is missing), the rest as data.
        {"CutInTheBridgeIdentifier",
         bpdu_frame(std::vector<uint8_t>(plain.begin(), plain.begin() + 20)),
         "STP",
         llc_info,
         header_lines(configuration_type) + lines({"    BPDU flags: 0x00",
                                                   "    Root Identifier: 32768 / 00:00:0c:11:22:33",
                                                   "    Root Path Cost: 4",
                                                   raw_data_line(3)})},
        // Cut short in the times: the Info text is there, the last time is data.
        {"CutInTheForwardDelay",
         bpdu_frame(std::vector<uint8_t>(plain.begin(), plain.begin() + 34)),
         "STP",
         "Conf. Root = 32768/00:00:0c:11:22:33  Cost = 4  Port = 0x8001",
         header_lines(configuration_type) + lines({"    BPDU flags: 0x00"}) +
             lines({"    Root Identifier: 32768 / 00:00:0c:11:22:33",
                    "    Root Path Cost: 4",
                    "    Bridge Identifier: 32768 / 00:00:0c:44:55:66",
                    "    Port identifier: 0x8001",
                    "    Message Age: 1",
                    "    Max Age: 20",
                    "    Hello Time: 2",
                    raw_data_line(1)})},
        {"HeaderCutShortIsData", bpdu_frame(hex("000000")), "STP", llc_info, lines({raw_data_line(3)})},
    };
}

const int samples_added = add_samples("stp", stp_cases());
INSTANTIATE_TEST_SUITE_P(Stp, DecodedFrames, testing::ValuesIn(stp_cases()), case_name());

// The times hold the seconds as numbers, and the addresses are there for filters though not shown.
TEST(Stp, TimesAndHiddenAddressesHoldTheirValues)
{
    decode_frame(bpdu_frame(configuration("00", "00")));
    std::vector<const field_info *> hello = last_fields("stp.hello");
    ASSERT_EQ(hello.size(), 1u);
    EXPECT_DOUBLE_EQ(hello[0]->value.floating, 2.0);
    std::vector<const field_info *> age = last_fields("stp.msg_age");
    ASSERT_EQ(age.size(), 1u);
    EXPECT_DOUBLE_EQ(age[0]->value.floating, 1.0);
    std::vector<const field_info *> bridge = last_fields("stp.bridge.hw");
    ASSERT_EQ(bridge.size(), 1u);
    EXPECT_FALSE(bridge[0]->visible);
    EXPECT_EQ(bridge[0]->value.ether[5], 0x66);
    std::vector<const field_info *> root = last_fields("stp.root.hw");
    ASSERT_EQ(root.size(), 1u);
    EXPECT_EQ(root[0]->value.ether[3], 0x11);
}

}  // namespace
