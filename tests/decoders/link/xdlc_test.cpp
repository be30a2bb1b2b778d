// The HDLC-family control field that LLC shares with LAPB, LAPD and V.120, in the basic and the
// extended form.
#include <gtest/gtest.h>

#include "decoder-entries.h"
#include "decoder-harness.h"

namespace {

struct control_case {
    const char *name;
    const char *bytes;
    int is_response;
    int is_extended;
    const char *info;
    int value;
};

void PrintTo(const control_case &c, std::ostream *out)
{
    *out << c.name;
}

class XdlcControl : public testing::TestWithParam<control_case> {};

TEST_P(XdlcControl, InfoAndValue)
{
    const control_case &c = GetParam();
    std::vector<uint8_t> bytes = hex(c.bytes);
    int value = -1;
    int read_value = -1;
    decoded_frame out = decode_with(bytes, [&](const uint8_t *pd, frame_data *fd, proto_node *tree) {
        value = xdlc_decode_control(pd, 0, fd, tree, field_id("llc.control"), 0, c.is_response, c.is_extended);
        read_value = xdlc_read_control(pd, 0, c.is_response, c.is_extended);
    });
    EXPECT_EQ(out.info, c.info);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(read_value, c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Xdlc, XdlcControl,
    testing::Values(control_case{"BasicUi", "03", FALSE, FALSE, "U, func = UI", 0x03},
                    control_case{"BasicUiPoll", "13", FALSE, FALSE, "U P, func = UI", 0x13},
                    control_case{"BasicUaFinal", "73", TRUE, FALSE, "U F, func = UA", 0x73},
                    control_case{"ResponseDm", "0f", TRUE, FALSE, "U, func = DM", 0x0F},
                    control_case{"CommandSarm", "0f", FALSE, FALSE, "U, func = SARM", 0x0F},
                    control_case{"Beacon", "ef", FALSE, FALSE, "U, func = BCN", 0xEF},
                    control_case{"UnknownModifier", "27", FALSE, FALSE, "U, func = Unknown", 0x27},
                    control_case{"BasicRnrPoll", "b5", FALSE, FALSE, "SRNR, func = P, N(R) = 5", 0xB5},
                    control_case{"BasicInformation", "5a", FALSE, FALSE, "I P, N(R) = 2, N(S) = 5", 0x5A},
                    control_case{"ExtendedInformation", "0a05", FALSE, TRUE, "I P, N(R) = 2, N(S) = 5", 0x050A},
                    control_case{"ExtendedRrFinal", "010b", TRUE, TRUE, "SRR, func = F, N(R) = 5", 0x0B01},
                    control_case{"ExtendedRejNoPoll", "0980", FALSE, TRUE, "SREJ, N(R) = 64", 0x8009},
                    // An extended U frame is one byte: the second is never read.
                    control_case{"ExtendedUiIsOneByte", "03", FALSE, TRUE, "U, func = UI", 0x03},
                    // Cut short: nothing shown, and no value.
                    control_case{"ExtendedInformationCutShort", "0a", FALSE, TRUE, "", -1},
                    control_case{"NothingCaptured", "", FALSE, FALSE, "", -1}),
    case_name());

TEST(Xdlc, BasicFramesShowEightBitPictures)
{
    auto tree_of = [](const char *bytes, int is_response) {
        return decode_with(hex(bytes),
                           [&](const uint8_t *pd, frame_data *fd, proto_node *tree) {
                               xdlc_decode_control(pd, 0, fd, tree, field_id("llc.control"), 0, is_response, FALSE);
                           })
            .tree;
    };
    EXPECT_EQ(tree_of("b5", FALSE),
              lines({"Control field: SRNR, func = P, N(R) = 5 (0xB5)",
                     "    101. .... = N(R) = 5",
                     "    ...1 .... = Poll",
                     "    .... 01.. = Receiver not ready",
                     "    .... ..01 = Supervisory frame"}));
    EXPECT_EQ(tree_of("5a", TRUE),
              lines({"Control field: I P, N(R) = 2, N(S) = 5 (0x5A)",
                     "    010. .... = N(R) = 2",
                     "    .... 101. = N(S) = 5",
                     "    ...1 .... = Poll",
                     "    .... ...0 = Information frame"}));
    EXPECT_EQ(tree_of("73", TRUE),
              lines({"Control field: U F, func = UA (0x73)",
                     "    ...1 .... = Final",
                     "    011. 00.. = Unnumbered Acknowledge",
                     "    .... ..11 = Unnumbered frame"}));
}

}  // namespace
