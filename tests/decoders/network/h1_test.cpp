// Sinec H1 in the user data of the inactive subset's DT TPDUs: its blocks, its Info summary, and
// the data it declines.
#include <gtest/gtest.h>

#include <string>

#include "osi-frames.h"

namespace {

const char *const h1 = "Sinec H1 Protocol";
const char *const dt_info = "DT TPDU (0) dst-ref: 0x0001 ";

// The H1 data in a DT TPDU of the inactive subset.
std::vector<uint8_t> h1_frame(const char *data)
{
    return osi_frame(hex("00 04f0000180") + hex(data));
}

std::string header_lines(int length)
{
    return lines({h1, "    H1-Header: 0x5335", "    Length indicator: " + std::to_string(length)});
}

// What COTP shows when H1 declines: the DT and its data as raw bytes.
std::string declined_lines(int data_length)
{
    return lines({"ISO 8073 COTP Connection-Oriented Transport Protocol",
                  "    Length indicator: 4",
                  "    TPDU code: 0xf (DT)",
                  "    Destination reference: 0x0001",
                  "    TPDU number: 0x00 (complete)"}) +
           raw_data_line(data_length) + "\n";
}

std::vector<tree_case> h1_cases()
{
    return {
        {"WriteRequest",
         h1_frame("5335 10 010303 0308010a00000005 ff02 11223344"),
         "H1",
         "S5: Write Request DB 10 DW 0 Count 5",
         header_lines(16) + lines({"    Operation identifier: 0x01",
                                   "        Operation length: 0x03",
                                   "        Opcode: Write Request (0x03)",
                                   "    Request identifier: 0x03",
                                   "        Request length: 0x08",
                                   "        Memory type: DB (0x01)",
                                   "        Memory block number: 10",
                                   "        Address within memory block: 0",
                                   "        Length in words: 5",
                                   "    Empty field: 0xff",
                                   "        Empty field length: 2",
                                   "Data (4 bytes)"})},
        {"Response",
         h1_frame("5335 06 0f0302"),
         "H1",
         "S5:  Requested block does not exist",
         header_lines(6) + lines({"    Response identifier: 15",
                                  "        Response length: 3",
                                  "        Response value: Requested block does not exist (2)"})},
        {"UnknownValues",
         h1_frame("5335 11 010309 030814010000ffff 0f0307"),
         "H1",
         "S5: Unknown Opcode (0x09) Unknown Type (0x14) 1 DW 0 Count -1 Unknown Returcode (0x07",
         ""},
        {"NotS5IsDeclined", h1_frame("5336 03"), "COTP", dt_info, declined_lines(3)},
        // A block of an unknown type declines the whole data: nothing of H1 is shown.
        {"UnknownBlockTypeIsDeclined", h1_frame("5335 08 010303 0202 00"), "COTP", dt_info, declined_lines(9)},
        {"TooShortForTheTestIsDeclined", h1_frame("53"), "COTP", dt_info, declined_lines(1)},
        {"BlockLengthZeroEndsTheWalk",
         h1_frame("5335 06 0100 00 aabb"),
         "H1",
         "S5: ",
         header_lines(6) +
             lines({"    Operation identifier: 0x01", "        Operation length: 0x00", "Data (2 bytes)"})},
        {"HeaderWithoutBlocks", h1_frame("5335 03 aabb"), "H1", "S5: ", header_lines(3) + lines({"Data (2 bytes)"})},
        // The header's length says less than its own first three bytes: the data begins after them.
        {"HeaderLengthBelowThree", h1_frame("5335 01 aabb"), "H1", "S5: ", header_lines(1) + lines({"Data (2 bytes)"})},
        // A block too short for its fields shows those it holds, and no summary.
        {"BlockTooShortForItsFields",
         h1_frame("5335 07 0304010a"),
         "H1",
         "S5: ",
         header_lines(7) + lines({"    Request identifier: 0x03",
                                  "        Request length: 0x04",
                                  "        Memory type: DB (0x01)",
                                  "        Memory block number: 10"})},
        {"BlockPastTheCapture",
         h1_frame("5335 10 010303 0308010a"),
         "H1",
         "S5: Write Request",
         header_lines(16) + lines({"    Operation identifier: 0x01",
                                   "        Operation length: 0x03",
                                   "        Opcode: Write Request (0x03)",
                                   "    Request identifier: 0x03",
                                   "        Request length: 0x08",
                                   "        Memory type: DB (0x01)",
                                   "        Memory block number: 10"})},
    };
}

const int samples_added = add_samples("h1", h1_cases());

INSTANTIATE_TEST_SUITE_P(H1, DecodedFrames, testing::ValuesIn(h1_cases()), case_name());

}  // namespace
