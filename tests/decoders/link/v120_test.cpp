// V.120 frames: the logical link address and its invalid form, commands and responses by side, the
// control field, one- and two-octet terminal adaptation headers, and frames cut short.
#include <gtest/gtest.h>

#include "decoder-entries.h"
#include "hdlc-frames.h"

namespace {

tree_case v120(const char *name, const char *bytes, bool from_dce, const char *info, const std::string &tree)
{
    return {name, hex(bytes), "V.120", info, tree, KVN_ENCAP_V120, lapb_side(from_dce)};
}

// The address lines of LLI 256 (octets 08 01), a command.
std::string lli_256_lines()
{
    return lines({"V.120",
                  "    Address field: LLI: 256 C/R: C",
                  "        .... .... .... ..0. = Command",
                  "        0000 000. 0000 10.. = LLI: 256",
                  "        .... .... .... ...0 = EA0 = 0",
                  "        .... ...1 .... .... = EA1 = 1"});
}

const char *const ui_control[] = {"    Control field: U, func = UI (0x03)",
                                  "        000. 00.. = Unnumbered Information",
                                  "        .... ..11 = Unnumbered frame"};

std::string ui_lines()
{
    return lines({ui_control[0], ui_control[1], ui_control[2]});
}

std::vector<tree_case> v120_cases()
{
    return {
        v120("InvalidAddress", "0100 03", false, "Invalid V.120 frame", lines({"Invalid V.120 frame"})),
        // EA0 set alone does not make the frame invalid.
        v120("Ea0SetAloneIsValid",
             "0101 03 83 aabb",
             false,
             "U, func = UI",
             lines({"V.120",
                    "    Address field: LLI: 0 C/R: C",
                    "        .... .... .... ..0. = Command",
                    "        0000 000. 0000 00.. = LLI: 0",
                    "        .... .... .... ...1 = EA0 = 1 (Error)",
                    "        .... ...1 .... .... = EA1 = 1"}) +
                 ui_lines() +
                 lines({"    Header octet: Header: B: 1 F: 1 (0x83)",
                        "        1... .... = No extension octet",
                        "        .0.. .... = No break condition",
                        "        .... 00.. = Error control C1/C2: 0",
                        "        .... ..1. = Segmentation bit B",
                        "        .... ...1 = Segmentation bit F",
                        "    " + raw_data_line(2)})),
        v120("TwoOctetHeader",
             "0801 03 4f 80 aa",
             false,
             "U, func = UI",
             lli_256_lines() + ui_lines() +
                 lines({"    Header octet: Header: B: 1 F: 1 (0x4F)",
                        "        .... .... 0... .... = Extension octet follows",
                        "        .... .... .1.. .... = Break condition",
                        "        .... .... .... 11.. = Error control C1/C2: 3",
                        "        .... .... .... ..1. = Segmentation bit B",
                        "        .... .... .... ...1 = Segmentation bit F",
                        "        1... .... .... .... = E",
                        "        .0.. .... .... .... = No DR",
                        "        ..0. .... .... .... = No SR",
                        "        ...0 .... .... .... = No RR",
                        "    " + raw_data_line(1)})),
        v120("TwoOctetHeaderWithoutE", "0801 03 00 70", false, "U, func = UI", ""),
        v120("IFrameHeaderAfterTwoControlOctets",
             "0801 0000 81",
             false,
             "I, N(R) = 0, N(S) = 0",
             lli_256_lines() + lines({"    Control field: I, N(R) = 0, N(S) = 0 (0x0000)",
                                      "        0000 000. .... .... = N(R) = 0",
                                      "        .... .... 0000 000. = N(S) = 0",
                                      "        .... .... .... ...0 = Information frame",
                                      "    Header octet: Header: B: 0 F: 1 (0x81)",
                                      "        1... .... = No extension octet",
                                      "        .0.. .... = No break condition",
                                      "        .... 00.. = Error control C1/C2: 0",
                                      "        .... ..0. = No segmentation bit B",
                                      "        .... ...1 = Segmentation bit F"})),
        // The DCE sends responses with C/R set, the DTE with it clear.
        v120("DceResponse", "0a01 13", true, "U F, func = UI", ""),
        v120("DteResponse", "0801 13", false, "U F, func = UI", ""),
        v120("DceCommand", "0801 13", true, "U P, func = UI", ""),
        // Cut short: the second header octet, the header octet, the control field, the address.
        v120("SecondHeaderOctetMissing",
             "0801 03 03",
             false,
             "U, func = UI",
             lli_256_lines() + ui_lines() + lines({"    " + raw_data_line(1)})),
        v120("NoHeaderOctet", "0801 03", false, "U, func = UI", lli_256_lines() + ui_lines()),
        v120("SecondControlOctetMissing", "0801 01", false, "", lli_256_lines() + lines({"    " + raw_data_line(1)})),
        v120("AddressOctetAlone", "08", false, "", lines({raw_data_line(1)})),
        v120("Empty", "", false, "", ""),
    };
}

const int registered = add_samples("v120", v120_cases());
INSTANTIATE_TEST_SUITE_P(V120, DecodedFrames, testing::ValuesIn(v120_cases()), case_name());

TEST(V120, ColumnsNameTheSides)
{
    expect_side_columns(KVN_ENCAP_V120,
                        {
                            {"0801 03", false, "DTE", "DCE"},
                            {"0801 03", true, "DCE", "DTE"},
                            {"0100 03", true, "0x01", ""},
                            {"08", false, "0x08", ""},
                        });
}

}  // namespace
