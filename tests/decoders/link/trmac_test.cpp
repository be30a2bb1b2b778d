// Token Ring MAC frames: the major vector and its subvectors, each read from its own bytes only.
#include <gtest/gtest.h>

#include "decoder-harness.h"

namespace {

// A Token Ring MAC frame carrying the major vector.
std::vector<uint8_t> mac_frame(const char *vector)
{
    return tr_header(0x01) + hex(vector);
}

std::string mac_lines(const char *vector, const char *length, const char *destination_class = "Ring Station (0x00)")
{
    return tr_header_lines(0x01) + lines({"Token-Ring Media Access Control"}) + "    Major Vector: " + vector +
           "\n    Total Length: " + length +
           " bytes\n    Source Class: Ring Station (0x00)\n    Destination Class: " + destination_class + "\n";
}

std::vector<tree_case> trmac_cases()
{
    std::vector<tree_case> cases = {
        {"Beacon",
         mac_frame("0008 0002 0401 0002"),
         "TR MAC",
         "Beacon",
         mac_lines("Beacon (0x02)", "8") + lines({"    Beacon Type: Streaming signal not Claim Token MAC frame"})},
        {"Subvectors",
         mac_frame("0030 1029 0802 00a0c914c829 072d 0102030405 072e 0102030405 0426 0102 0408 0000 0003 0102"),
         "TR MAC",
         "Report Error",
         mac_lines("Report Error (0x29)", "48", "LLC Manager (0x01)") +
             lines({"    NAUN: 00:a0:c9:14:c8:29 (00:a0:c9:14:c8:29)",
                    "    Isolating Errors: 15",
                    "        Line Errors: 1",
                    "        Internal Errors: 2",
                    "        Burst Errors: 3",
                    "        A/C Errors: 4",
                    "        Abort Delimiter Transmitted Errors: 5",
                    "    Non-Isolating Errors: 15",
                    "        Lost Frame Errors: 1",
                    "        Receiver Congestion Errors: 2",
                    "        Frame-Copied Errors: 3",
                    "        Frequency Errors: 4",
                    "        Token Errors: 5",
                    "    Wrap Data: ... (2 bytes)",
                    // A subvector of length 0 cannot hold even its type: it and the rest are raw data.
                    "    Unknown Sub-Vector: 0x08",
                    "    " + raw_data_line(4)})},
        // Every other subvector type of the table, each with a value of its own width.
        {"EverySubvectorType",
         mac_frame("0059 0000 0604 01020304 0405 0010 0406 0102 0407 0003 0409 abcd 080a 00a0c914c829 "
                   "060b 11223344 0820 0001 0203 0405 0421 0007 0522 010203 0323 01 0327 01 0229 042a 0042 "
                   "062b c0000001 062c 00000100 0430 0005 0401 0007"),
         "TR MAC",
         "Response",
         mac_lines("Response (0x00)", "89") + lines({"    Assign Physical Location: 0x01020304",
                                                     "    Soft Error Report Value: 160 ms",
                                                     "    Enabled Function Classes: 0102",
                                                     "    Allowed Access Priority: 0003",
                                                     "    Correlator: ABCD",
                                                     "    Address of Last Neighbor Notification: 00:a0:c9:14:c8:29",
                                                     "    Physical Location: 0x11223344",
                                                     "    Response Code: 0x10203 0x2030405",
                                                     "    Reserved: 0x0007",
                                                     "    Product Instance ID: ...",
                                                     "    Ring Station Microcode Level: ...",
                                                     "    Frame Forward: ... (1 byte)",
                                                     "    Ring Station Status Subvector: ...",
                                                     "    Transmit Status Code: 0042",
                                                     "    Group Address: C0000001",
                                                     "    Functional Address: 00000100",
                                                     "    Error Code: 0005",
                                                     "    Beacon Type: Illegal value: 7"})},
        // A Local Ring Number subvector of length 2 has no value of its own: the next subvector's
        // bytes are not taken for it, and the walk ends there.
        {"SubvectorShorterThanItsValue",
         mac_frame("000a 0000 0203 0409 abcd"),
         "TR MAC",
         "Response",
         mac_lines("Response (0x00)", "10") + lines({"    " + raw_data_line(6)})},
        // The same subvector cut by the capture: its value was not captured.
        {"SubvectorValueCutByTheCapture",
         mac_frame("0008 0000 0403 01"),
         "TR MAC",
         "Response",
         mac_lines("Response (0x00)", "8") + lines({"    " + raw_data_line(3)})},
        {"AddressCutByTheCapture",
         mac_frame("000c 0000 0802 00a0c9"),
         "TR MAC",
         "Response",
         mac_lines("Response (0x00)", "12") + lines({"    " + raw_data_line(5)})},
        // A subvector without a value is shown clipped to the capture.
        {"TextSubvectorCutByTheCapture",
         mac_frame("000e 0000 0a22 0102"),
         "TR MAC",
         "Response",
         mac_lines("Response (0x00)", "14") + lines({"    Product Instance ID: ..."})},
        {"SubvectorRunningPastTheVector",
         mac_frame("0008 0000 0601 0002 0000"),
         "TR MAC",
         "Response",
         mac_lines("Response (0x00)", "8") + lines({"    " + raw_data_line(4)})},
        // A vector no longer than its own header has no subvectors, whatever follows it.
        {"VectorLengthBelowItsHeader",
         mac_frame("0002 0002 0401 0002"),
         "TR MAC",
         "Beacon",
         mac_lines("Beacon (0x02)", "2")},
        {"UnknownVector",
         mac_frame("0004 0077"),
         "TR MAC",
         "Unknown Major Vector: 119",
         mac_lines("Unknown (0x77)", "4")},
        {"VectorCutShort",
         mac_frame("0004 00"),
         "TR",
         "Token-Ring MAC",
         tr_header_lines(0x01) + lines({raw_data_line(3)})},
    };
    return link_cases(KVN_ENCAP_TR, cases);
}

const int samples_added = add_samples("trmac", trmac_cases());

INSTANTIATE_TEST_SUITE_P(Trmac, DecodedFrames, testing::ValuesIn(trmac_cases()), case_name());

}  // namespace
