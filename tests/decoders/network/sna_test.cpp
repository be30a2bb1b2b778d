// SNA over LLC: the TH of every FID, request and response RHs, a TH cut off, the RU rule, the
// address columns and the EBCDIC mark on the frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"

namespace {

// An 802.3 frame carrying the PIU after the LLC header 04 04 03.
std::vector<uint8_t> sna_frame(const std::vector<uint8_t> &piu)
{
    return ieee8023_header(static_cast<uint16_t>(piu.size() + 3)) + hex("040403") + piu;
}

// A request RH: SC category, FM header, whole chain; definite response 1; begin bracket, ASCII.
const char *const request_rh = "6b 80 88";
// A response RH: first and last in chain; definite response 1, negative; byte 2 unused.
const char *const response_rh = "83 90 00";

std::string request_rh_lines()
{
    return lines({"    Request/Response Header",
                  "        Request/Response Header Byte 0: 0x6b",
                  "            0... .... = Request/Response Indicator: Request (0)",
                  "            .11. .... = Request/Response Unit Category: Session Control (SC) (0x03)",
                  "            .... 1... = Format Indicator: FM Header",
                  "            .... .0.. = Sense Data Included: Not Included",
                  "            .... ..1. = Begin Chain Indicator: First in Chain",
                  "            .... ...1 = End Chain Indicator: Last in Chain",
                  "        Request/Response Header Byte 1: 0x80",
                  "            1... .... = Definite Response 1 Indicator: True",
                  "            .0.. .... = Length-Checked Compression Indicator: Not Compressed",
                  "            ..0. .... = Definite Response 2 Indicator: False",
                  "            ...0 .... = Exception Response Indicator: False",
                  "            .... .0.. = Request Larger Window Indicator: False",
                  "            .... ..0. = Queued Response Indicator: Response bypasses TC queues",
                  "            .... ...0 = Pacing Indicator: False",
                  "        Request/Response Header Byte 2: 0x88",
                  "            1... .... = Begin Bracket Indicator: True",
                  "            .0.. .... = End Bracket Indicator: False",
                  "            ..0. .... = Change Direction Indicator: False",
                  "            .... 1... = Code Selection Indicator: ASCII",
                  "            .... .0.. = Enciphered Data Indicator: False",
                  "            .... ..0. = Padded Data Indicator: False",
                  "            .... ...0 = Conditional End Bracket Indicator: False"});
}

std::string response_rh_lines()
{
    return lines({"    Request/Response Header",
                  "        Request/Response Header Byte 0: 0x83",
                  "            1... .... = Request/Response Indicator: Response (1)",
                  "            .00. .... = Request/Response Unit Category: Function Management Data (FMD) (0x00)",
                  "            .... 0... = Format Indicator: No FM Header",
                  "            .... .0.. = Sense Data Included: Not Included",
                  "            .... ..1. = Begin Chain Indicator: First in Chain",
                  "            .... ...1 = End Chain Indicator: Last in Chain",
                  "        Request/Response Header Byte 1: 0x90",
                  "            1... .... = Definite Response 1 Indicator: True",
                  "            ..0. .... = Definite Response 2 Indicator: False",
                  "            ...1 .... = Response Type Indicator: Negative",
                  "            .... ..0. = Queued Response Indicator: Response bypasses TC queues",
                  "            .... ...0 = Pacing Indicator: False",
                  "        Request/Response Header Byte 2: 0x00"});
}

// Byte 0 with the mapping field 3 (whole BIU) and normal flow, for the FIDs that have them.
std::string byte0_lines(const char *byte, const char *fid_line, bool odai = false)
{
    std::vector<std::string> texts = {std::string("        Transmission Header Byte 0: ") + byte,
                                      fid_line,
                                      "            .... 11.. = Mapping Field: Whole BIU (3)"};
    if (odai)
        texts.push_back("            .... ..0. = ODAI Assignment Indicator: False");
    texts.push_back("            .... ...0 = Expedited Flow Indicator: Normal Flow (0)");
    std::string out;
    for (const std::string &t : texts)
        out += t + "\n";
    return out;
}

// The frame without its last bytes, as a capture cut short.
std::vector<uint8_t> cut_by_capture(std::vector<uint8_t> frame, size_t bytes)
{
    frame.resize(frame.size() - bytes);
    return frame;
}

const char *const sna_title = "Systems Network Architecture";
const char *const th_title = "    Transmission Header";

// FID4 from 00000001.0005 to 00000002.0006 with the MPR FID4 type set.
const char *const fid4_th = "4a 46 b5 32 e123 9045 00000002 00000001 1d 00 0006 0005 0007 0008";

// FID0 and FID1 share their layout: byte 0, a reserved byte, DAF 1, OAF 2, SNF 3, DCF 4.
tree_case fid0_1_case(const char *name, const char *byte0, const char *fid_text, const char *fid_bits)
{
    std::string fid_line = std::string("            ") + fid_bits + " .... = Format Identifer: " + fid_text + " (0x0" +
                           byte0[0] + ")";
    return {name,
            sna_frame(hex(byte0) + hex("00 0001 0002 0003 0004") + hex(response_rh)),
            "SNA",
            fid_text,
            lines({sna_title, th_title}) + byte0_lines((std::string("0x") + byte0).c_str(), fid_line.c_str()) +
                lines({"        Reserved",
                       "        Destination Address Field: 0x0001",
                       "        Origin Address Field: 0x0002",
                       "        Sequence Number Field: 3",
                       "        Data Count Field: 4"}) +
                response_rh_lines()};
}

std::vector<tree_case> sna_cases()
{
    return {
        {"Fid2",
         sna_frame(hex("2c 00 02 01 0001") + hex(request_rh) + hex("c1c2c3")),
         "SNA",
         "Subarea Node <--> PU2",
         lines({sna_title, th_title}) +
             byte0_lines("0x2c", "            0010 .... = Format Identifer: Subarea Node <--> PU2 (0x02)", true) +
             lines({"        Reserved",
                    "        Destination Address Field: 0x02",
                    "        Origin Address Field: 0x01",
                    "        Sequence Number Field: 1"}) +
             request_rh_lines() + lines({raw_data_line(3)})},
        fid0_1_case("Fid0", "0c", "SNA device <--> Non-SNA Device", "0000"),
        fid0_1_case("Fid1", "1c", "Subarea Nodes, without ER or VR", "0001"),
        {"Fid3",
         sna_frame(hex("3c 05") + hex(response_rh)),
         "SNA",
         "Subarea Node or SNA host <--> Subarea Node",
         lines({sna_title, th_title}) +
             byte0_lines(
                 "0x3c",
                 "            0011 .... = Format Identifer: Subarea Node or SNA host <--> Subarea Node (0x03)") +
             lines({"        Local Session Identification: 0x05"}) + response_rh_lines()},
        {"Fid4",
         sna_frame(hex(fid4_th) + hex(response_rh) + hex("4040")),
         "SNA",
         "Subarea Nodes, supporting ER and VR",
         lines(
             {sna_title,
              th_title,
              "        Transmission Header Byte 0: 0x4a",
              "            0100 .... = Format Identifer: Subarea Nodes, supporting ER and VR (0x04)",
              "            .... 1... = Transmission Group Sweep: This PIU does not ovetake any PIU ahead of it. (1)",
              "            .... .0.. = ER and VR Support Indicator: Each node supports ER and VR protocols (0)",
              "            .... ..1. = Virtual Route Pacing Count Indicator: Pacing count on the VR has reached 0 (1)",
              "            .... ...0 = Network Priority: PIU flows at a lower priority (0)",
              "        Transmision Header Byte 1",
              "            01.. .... = Transmission Group Segmenting Field: Last segment (0x01)",
              "            MPR FID4 Type: True",
              "            .... ..10 = PIU Blocking Field: First PIU of a multiple PIU frame (0x02)",
              "        Transmision Header Byte 2",
              "            1... .... = NLP Offset Indicator: NLP byte 0 starts after RH byte 0 following NLP C/P pad "
              "(1)",
              "            .011 .... = NLP Count or Padding: 3",
              "            .... 0101 = Explicit Route Number: 5",
              "        Transmision Header Byte 3",
              "            0011 .... = Virtual Route Number: 3",
              "            .... ..10 = Transmission Priority Field: High Priority (0x02)",
              "        Transmision Header Bytes 4-5",
              "            1... .... .... .... = Virtual Route Change Window Indicator: Decrement window size (1)",
              "            .1.. .... .... .... = Transmission Group Non-FIFO Indicator: TG FIFO is not required",
              "            ..10 .... .... .... = Virtual Route Sequence and Type Indicator: Singly-sequenced (0x0002)",
              "            .... 0001 0010 0011 = Transmission Group Sequence Number Field: 291",
              "        Transmision Header Bytes 6-7",
              "            1... .... .... .... = Virtual Route Pacing Request: VR pacing request is sent asking for a "
              "VR pacing response",
              "            .0.. .... .... .... = Virtual Route Pacing Response: No pacing response sent",
              "            ..0. .... .... .... = Virtual Route Change Window Reply Indicator: Increment window size by "
              "1 (0)",
              "            ...1 .... .... .... = Virtual Route Reset Window Indicator: Reset window size to the "
              "minimum specified in NC_ACTVR",
              "            .... 0000 0100 0101 = Virtual Route Send Sequence Number Field: 69",
              "        Destination Subarea Address Field: 0x00000002",
              "        Origin Subarea Address Field: 0x00000001",
              "        Transmision Header Byte 16",
              "            ...1 .... = SNA Indicator: True",
              "            .... 11.. = Mapping Field: Whole BIU (3)",
              "            .... ...1 = Expedited Flow Indicator: Expedited Flow (1)",
              "        Destination Element Field: 0x0006",
              "        Origin Element Field: 0x0005",
              "        Sequence Number Field: 7",
              "        Data Count Field: 8"}) +
             response_rh_lines() + lines({raw_data_line(2)})},
        {"Fid5",
         sna_frame(hex("5c 00 0001 0102030405060708") + hex(response_rh)),
         "SNA",
         "HPR RTP endpoint nodes",
         lines({sna_title, th_title}) +
             byte0_lines("0x5c", "            0101 .... = Format Identifer: HPR RTP endpoint nodes (0x05)") +
             lines({"        Reserved",
                    "        Sequence Number Field: 1",
                    "        Session Address: 0102030405060708"}) +
             response_rh_lines()},
        {"FidF",
         sna_frame(hex("f0 00 01 02 0003") + filler(18) + hex("0004") + hex(response_rh)),
         "SNA",
         "Adjaced Subarea Nodes, supporting ER and VR",
         lines({sna_title,
                th_title,
                "        Transmission Header Byte 0: 0xf0",
                "            1111 .... = Format Identifer: Adjaced Subarea Nodes, supporting ER and VR (0x0f)",
                "        Reserved",
                "        Command Format: 0x01",
                "        Command Type: 0x02",
                "        Command Sequence Number: 3",
                "        Reserved",
                "        Data Count Field: 4"}) +
             response_rh_lines()},
        // Cut off, the TH shows nothing and the RH is read from where the TH began.
        {"Fid4CutOff",
         cut_by_capture(sna_frame(hex(fid4_th)), 6),
         "SNA",
         "Subarea Nodes, supporting ER and VR",
         lines({sna_title,
                th_title,
                "    Request/Response Header",
                "        Request/Response Header Byte 0: 0x4a",
                "            0... .... = Request/Response Indicator: Request (0)",
                "            .10. .... = Request/Response Unit Category: Data Flow Control (DFC) (0x02)",
                "            .... 1... = Format Indicator: FM Header",
                "            .... .0.. = Sense Data Included: Not Included",
                "            .... ..1. = Begin Chain Indicator: First in Chain",
                "            .... ...0 = End Chain Indicator: Not Last in Chain",
                "        Request/Response Header Byte 1: 0x46",
                "            0... .... = Definite Response 1 Indicator: False",
                "            .1.. .... = Length-Checked Compression Indicator: Compressed",
                "            ..0. .... = Definite Response 2 Indicator: False",
                "            ...0 .... = Exception Response Indicator: False",
                "            .... .1.. = Request Larger Window Indicator: True",
                "            .... ..1. = Queued Response Indicator: Enqueue response in TC queues",
                "            .... ...0 = Pacing Indicator: False",
                "        Request/Response Header Byte 2: 0xb5",
                "            1... .... = Begin Bracket Indicator: True",
                "            .0.. .... = End Bracket Indicator: False",
                "            ..1. .... = Change Direction Indicator: True",
                "            .... 0... = Code Selection Indicator: EBCDIC",
                "            .... .1.. = Enciphered Data Indicator: True",
                "            .... ..0. = Padded Data Indicator: False",
                "            .... ...1 = Conditional End Bracket Indicator: True",
                raw_data_line(17)})},
        {"UnknownFid",
         sna_frame(hex("6c 00 01 02")),
         "SNA",
         "Unknown FID: 6",
         lines({sna_title, th_title, raw_data_line(3)})},
        // A single byte after the RH is no RU.
        {"OneByteAfterTheRh",
         sna_frame(hex("3c 05") + hex(response_rh) + hex("40")),
         "SNA",
         "Subarea Node or SNA host <--> Subarea Node",
         lines({"        Local Session Identification: 0x05"}) + response_rh_lines()},
        // Too short for an RH, two bytes after the TH are the RU.
        {"TwoBytesAfterTheTh",
         sna_frame(hex("3c 05 4040")),
         "SNA",
         "Subarea Node or SNA host <--> Subarea Node",
         lines({"        Local Session Identification: 0x05", raw_data_line(2)})},
    };
}

const int samples_added = add_samples("sna", sna_cases());
INSTANTIATE_TEST_SUITE_P(Sna, DecodedFrames, testing::ValuesIn(sna_cases()), case_name());

// Without the MPR FID4 type, byte 2 holds the initial explicit route number in place of the NLP
// offset indicator and count.
TEST(SnaFid4, ByteTwoFollowsTheMprType)
{
    const struct {
        const char *byte1;
        bool mpr_type;
    } cases[] = {{"46", true}, {"02", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.byte1);
        std::string th = std::string("4a ") + c.byte1 + " b5 32 e123 9045 00000002 00000001 1d 00 0006 0005 0007 0008";
        decode_frame(sna_frame(hex(th.c_str()) + hex(response_rh)));
        auto mft = last_fields("sna.th.mft");
        ASSERT_EQ(mft.size(), 1u);
        EXPECT_EQ(mft[0]->value.uinteger, c.mpr_type ? 1u : 0u);
        EXPECT_EQ(last_fields("sna.th.nlpoi").size(), c.mpr_type ? 1u : 0u);
        EXPECT_EQ(last_fields("sna.th.nlp_cp").size(), c.mpr_type ? 1u : 0u);
        auto iern = last_fields("sna.th.iern");
        ASSERT_EQ(iern.size(), c.mpr_type ? 0u : 1u);
        if (!c.mpr_type) {
            EXPECT_EQ(iern[0]->value.uinteger, 11u);
        }
        auto ern = last_fields("sna.th.ern");
        ASSERT_EQ(ern.size(), 1u);
        EXPECT_EQ(ern[0]->value.uinteger, 5u);
    }
}

struct address_case {
    const char *name;
    std::vector<uint8_t> frame;
    const char *source;
    const char *destination;
};

TEST(SnaAddresses, FillTheAddressColumnsByFid)
{
    const address_case cases[] = {
        {"Fid2", sna_frame(hex("2c 00 02 01 0001") + hex(request_rh)), "0001", "0002"},
        {"Fid0", sna_frame(hex("0c 00 0001 0002 0003 0004") + hex(response_rh)), "0002", "0001"},
        {"Fid4", sna_frame(hex(fid4_th) + hex(response_rh)), "00000001.0005", "00000002.0006"},
        // A TH cut off sets no SNA address: the LLC frame's own addresses stay.
        {"Fid4CutOff", cut_by_capture(sna_frame(hex(fid4_th)), 6), "08:00:20:01:02:03", "00:a0:c9:14:c8:29"},
    };
    for (const address_case &c : cases) {
        SCOPED_TRACE(c.name);
        decoded_frame out = decode_frame(c.frame);
        EXPECT_EQ(out.source, c.source);
        EXPECT_EQ(out.destination, c.destination);
    }
}

TEST(SnaEncoding, MarksItsFrameEbcdic)
{
    struct encoding_case {
        std::vector<uint8_t> frame;
        int encoding;
    };
    const encoding_case cases[] = {
        {sna_frame(hex("3c 05") + hex(response_rh)), FRAME_ENCODING_EBCDIC},
        // Even with nothing after the LLC header.
        {sna_frame({}), FRAME_ENCODING_EBCDIC},
        {ipv4_frame(253, hex("01020304")), FRAME_ENCODING_ASCII},
    };
    for (const encoding_case &c : cases) {
        int encoding = -1;
        decode_with(c.frame, [&](const uint8_t *pd, frame_data *fd, proto_node *tree) {
            fd->encapsulation = KVN_ENCAP_ETHER;
            packet_decode_frame(pd, fd, tree);
            encoding = frame_encoding(fd);
        });
        EXPECT_EQ(encoding, c.encoding);
    }
}

}  // namespace
