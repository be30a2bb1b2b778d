// LAPB frames: commands and responses by address and side, the DTE/DCE columns, I frames handed
// to X.25 and the other frames' fields as data, the invalid address and frames cut short.
#include <gtest/gtest.h>

#include "decoder-entries.h"
#include "hdlc-frames.h"

namespace {

tree_case lapb(const char *name, const char *bytes, bool from_dce, const char *protocol, const char *info,
               const std::string &tree)
{
    return {name, hex(bytes), protocol, info, tree, KVN_ENCAP_LAPB, lapb_side(from_dce)};
}

std::vector<tree_case> lapb_cases()
{
    return {
        // Address 0x01 is the DTE's commands and the DCE's responses; 0x03 the other way round.
        lapb("DceSendsResponseWithAddressA",
             "011f",
             true,
             "LAPB",
             "U F, func = DM",
             lines({"LAPB",
                    "    Address: 0x01",
                    "    Control field: U F, func = DM (0x1F)",
                    "        ...1 .... = Final",
                    "        000. 11.. = Disconnected mode",
                    "        .... ..11 = Unnumbered frame"})),
        lapb("DteSendsResponseWithAddressB", "031f", false, "LAPB", "U F, func = DM", ""),
        lapb("DteSendsCommandWithAddressA",
             "011f",
             false,
             "LAPB",
             "U P, func = SARM",
             lines({"LAPB",
                    "    Address: 0x01",
                    "    Control field: U P, func = SARM (0x1F)",
                    "        ...1 .... = Poll",
                    "        000. 11.. = Set Asynchronous Response Mode",
                    "        .... ..11 = Unnumbered frame"})),
        lapb("DceSendsCommandWithAddressB", "031f", true, "LAPB", "U P, func = SARM", ""),
        lapb("IFrameCarriesX25",
             "0100 100100 aabb",
             false,
             "X.25",
             "Data VC:1 P(S):0 P(R):0 ",
             lapb_i_frame_lines() + lines({"X.25",
                                           "    ..01 .... .... .... = Modulo: 8 (1)",
                                           "    .... 0000 0000 0001 = Logical Channel: 0x0001",
                                           "    000. .... = P(R): 0x00",
                                           "    .... 000. = P(S): 0x00",
                                           "    .... ...0 = DATA",
                                           "Data (2 bytes)"})),
        // The information fields of other frames are no X.25 packets.
        lapb("FrameRejectFieldIsData",
             "0187 100b00",
             true,
             "LAPB",
             "U, func = FRMR",
             lines({"LAPB",
                    "    Address: 0x01",
                    "    Control field: U, func = FRMR (0x87)",
                    "        100. 01.. = Frame reject",
                    "        .... ..11 = Unnumbered frame",
                    "Data (3 bytes)"})),
        lapb("ExchangeIdentificationFieldIsData",
             "03af 100b00",
             false,
             "LAPB",
             "U, func = XID",
             lines({"LAPB",
                    "    Address: 0x03",
                    "    Control field: U, func = XID (0xAF)",
                    "        101. 11.. = Exchange identification",
                    "        .... ..11 = Unnumbered frame",
                    "Data (3 bytes)"})),
        lapb("SupervisoryWithTrailingByte", "0121 ff", false, "LAPB", "SRR, N(R) = 1", ""),
        lapb("TwoBytesAreNoX25", "0100", false, "LAPB", "I, N(R) = 0, N(S) = 0", lapb_i_frame_lines()),
        lapb("ThreeBytesAreShortX25",
             "0100 10",
             false,
             "X.25",
             "Invalid/short X.25 packet",
             lapb_i_frame_lines() + lines({"Invalid/short X.25 packet"})),
        lapb("InvalidAddress", "0700 1122", false, "LAPB", "Invalid LAPB frame", lines({"Invalid LAPB frame"})),
        lapb("AddressAlone", "01", false, "LAPB", "", lines({"LAPB", "    Address: 0x01"})),
        lapb("Empty", "", false, "LAPB", "", ""),
    };
}

const int registered = add_samples("lapb", lapb_cases());
INSTANTIATE_TEST_SUITE_P(Lapb, DecodedFrames, testing::ValuesIn(lapb_cases()), case_name());

// The side names stand in the address columns; an invalid frame shows its address byte.
TEST(Lapb, ColumnsNameTheSides)
{
    expect_side_columns(KVN_ENCAP_LAPB,
                        {
                            {"011f", false, "DTE", "DCE"},
                            {"011f", true, "DCE", "DTE"},
                            {"031f", true, "DCE", "DTE"},
                            {"0700", true, "0x07", ""},
                        });
}

}  // namespace
