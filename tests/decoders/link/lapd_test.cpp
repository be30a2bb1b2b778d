// LAPD frames: SAPI and TEI, commands and responses by C/R and side, the User/Network columns, the
// information field of SAPI 0 I and UI frames handed to Q.931 and every other one shown as data.
#include <gtest/gtest.h>

#include "decoder-entries.h"
#include "hdlc-frames.h"

namespace {

tree_case lapd(const char *name, const char *bytes, bool from_network, const char *info, const std::string &tree)
{
    return {name, hex(bytes), "LAPD", info, tree, KVN_ENCAP_LAPD, isdn_side(from_network)};
}

// The address lines of SAPI sapi (its line given), C/R and TEI 0.
std::string address_lines(const char *address, const char *sapi, int cr)
{
    return lines({"Link Access Procedure, Channel D (LAPD)",
                  address,
                  sapi,
                  cr ? "        .... ..1. .... .... = C/R: 1" : "        .... ..0. .... .... = C/R: 0",
                  "        .... ...0 .... .... = EA1: 0",
                  "        .... .... 0000 000. = TEI: 0",
                  "        .... .... .... ...1 = EA2: 1"});
}

const char *const call_control = "        0000 00.. .... .... = SAPI: Q.931 Call control procedure (0)";

// What Q.931 shows of a message of n bytes cut inside its header: raw data.
std::string q931_lines(int n)
{
    return raw_data_line(n) + "\n";
}

std::vector<tree_case> lapd_cases()
{
    const std::string sapi0_cr = address_lines("    Address Field: 0x0201", call_control, 1);
    return {
        // From the user C/R set marks a response, from the network a command.
        lapd("UserResponseUiToQ931",
             "020113 0801 00",
             false,
             "U F, func = UI",
             sapi0_cr +
                 lines({"    Control field: U F, func = UI (0x13)",
                        "        ...1 .... = Final",
                        "        000. 00.. = Unnumbered Information",
                        "        .... ..11 = Unnumbered frame"}) +
                 q931_lines(3)),
        lapd("NetworkCommandUiToQ931", "020113 0801 00", true, "U P, func = UI", ""),
        lapd("UserCommandHasCrClear", "000113", false, "U P, func = UI", ""),
        lapd("NetworkResponseHasCrClear", "000113", true, "U F, func = UI", ""),
        lapd("IFrameToQ931",
             "02010000 080102",
             false,
             "I, N(R) = 0, N(S) = 0",
             sapi0_cr +
                 lines({"    Control field: I, N(R) = 0, N(S) = 0 (0x0000)",
                        "        0000 000. .... .... = N(R) = 0",
                        "        .... .... 0000 000. = N(S) = 0",
                        "        .... .... .... ...0 = Information frame"}) +
                 q931_lines(3)),
        // Only I and plain UI frames of SAPI 0 carry call control.
        lapd("X25SapiIsData",
             "420103 aabb",
             false,
             "U, func = UI",
             address_lines(
                 "    Address Field: 0x4201", "        0100 00.. .... .... = SAPI: X.25 Level 3 procedures (16)", 1) +
                 lines({"    Control field: U, func = UI (0x03)",
                        "        000. 00.. = Unnumbered Information",
                        "        .... ..11 = Unnumbered frame",
                        raw_data_line(2)})),
        lapd("Sapi0SupervisoryIsData",
             "02010101 aa",
             false,
             "SRR, func = F, N(R) = 0",
             sapi0_cr + lines({"    Control field: SRR, func = F, N(R) = 0 (0x0101)",
                               "        0000 000. .... .... = N(R) = 0",
                               "        .... ...1 .... .... = Final",
                               "        .... .... .... 00.. = Supervisory frame - Receiver ready",
                               "        .... .... .... ..01 = Supervisory frame",
                               raw_data_line(1)})),
        lapd("Sapi0OtherUnnumberedIsData", "00017f aa", false, "U P, func = SABME", ""),
        lapd("ManagementSapiTei127",
             "fcff03 0f",
             true,
             "U, func = UI",
             lines({"Link Access Procedure, Channel D (LAPD)",
                    "    Address Field: 0xfcff",
                    "        1111 11.. .... .... = SAPI: Layer 2 management procedures (63)",
                    "        .... ..0. .... .... = C/R: 0",
                    "        .... ...0 .... .... = EA1: 0",
                    "        .... .... 1111 111. = TEI: 127",
                    "        .... .... .... ...1 = EA2: 1",
                    "    Control field: U, func = UI (0x03)",
                    "        000. 00.. = Unnumbered Information",
                    "        .... ..11 = Unnumbered frame",
                    raw_data_line(1)})),
        // Cut short: the address alone, the second control byte missing, a single byte.
        lapd("AddressAlone", "0201", false, "", sapi0_cr),
        lapd("SecondControlByteMissing", "0201 01", false, "", sapi0_cr + lines({raw_data_line(1)})),
        lapd("OneByte", "02", false, "", lines({raw_data_line(1)})),
    };
}

const int registered = add_samples("lapd", lapd_cases());
INSTANTIATE_TEST_SUITE_P(Lapd, DecodedFrames, testing::ValuesIn(lapd_cases()), case_name());

TEST(Lapd, ColumnsNameTheSides)
{
    expect_side_columns(KVN_ENCAP_LAPD,
                        {
                            {"020103", false, "User", "Network"},
                            {"020103", true, "Network", "User"},
                            {"02", true, "Network", "User"},
                        });
}

}  // namespace
