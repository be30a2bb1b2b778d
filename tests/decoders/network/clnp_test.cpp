// CLNP: the fixed part, addresses, segmentation, the length cut, the hand-off to COTP and the
// inactive subset.
#include <gtest/gtest.h>

#include <string>

#include "osi-frames.h"

namespace {

const char *const clnp_name = "ISO 8473 CLNP ConnectionLess Network Protocol";
const char *const dest_text = "[39|84:0f][80|00:5a:00|00:00][00:01|e1:33][00:00:0c_12:34:56][21]";
const char *const src_text = "[39|84:0f][80|00:5a:00|00:00][00:01|e1:33][00:00:0c_12:34:78][21]";

// The fixed part's lines for a header of the given length, type line and PDU length.
std::string fixed_lines(int header_length, const std::string &type, int pdu_length)
{
    return lines({clnp_name,
                  "    Network Layer Protocol Identifier: CLNP (0x81)",
                  "    HDR Length   : " + std::to_string(header_length),
                  "    Version      : 1",
                  "    Holding Time : 33 (16 secs)",
                  "    PDU Type     : " + type,
                  "    PDU length   : " + std::to_string(pdu_length),
                  "    Checksum     : 0x0000"});
}

std::string address_lines(const char *dest = dest_text)
{
    return lines(
        {"    DAL : 20", std::string("     DA : ") + dest, "    SAL : 20", std::string("     SA : ") + src_text});
}

const char *const no_options = "    ### No Options for this PDU ###";

clnp_fields typed(uint8_t type_byte)
{
    clnp_fields f;
    f.type_byte = type_byte;
    return f;
}

clnp_fields segmented(uint8_t type_byte, const char *segmentation)
{
    clnp_fields f = typed(type_byte);
    f.segmentation = hex(segmentation);
    return f;
}

clnp_fields to_selector(uint8_t selector)
{
    clnp_fields f;
    f.dest = test_nsap(0x56, selector);
    return f;
}

clnp_fields with_header_length(int header_length)
{
    clnp_fields f;
    f.header_length = header_length;
    return f;
}

clnp_fields with_segment_length(int segment_length)
{
    clnp_fields f;
    f.segment_length = segment_length;
    return f;
}

clnp_fields with_version(uint8_t version)
{
    clnp_fields f;
    f.version = version;
    return f;
}

const char *const llc_info = "DSAP ISO Network Layer Individual, SSAP ISO Network Layer Command";

std::vector<tree_case> clnp_cases()
{
    const std::vector<uint8_t> dt_tpdu = hex("04f0 0001 80 aabbcc");
    return {
        {"SegmentedDtToCotp",
         osi_frame(clnp_pdu(segmented(0x9C, "0001 0000 0040"), dt_tpdu)),
         "COTP",
         "DT TPDU (0) dst-ref: 0x0001 ",
         fixed_lines(57, "0x9c (S DT)", 65) + address_lines() +
             lines({"    Data unit identifier: 000001",
                    "    Segment offset      :      0",
                    "    Total length        :     64",
                    no_options,
                    "ISO 8073 COTP Connection-Oriented Transport Protocol",
                    "    Length indicator: 4",
                    "    TPDU code: 0xf (DT)",
                    "    Destination reference: 0x0001",
                    "    TPDU number: 0x00 (complete)",
                    "Data (3 bytes)"})},
        {"MdToCotp", osi_frame(clnp_pdu(typed(0x1D), dt_tpdu)), "COTP", "DT TPDU (0) dst-ref: 0x0001 ", ""},
        {"SummaryKeepsTheFlagsBlank",
         osi_frame(clnp_pdu(segmented(0x9C, "0001 0000 0040"), hex("0102"))),
         "CLNP",
         "DT NPDU S ",
         ""},
        {"ErrorReportWithoutFlags",
         osi_frame(clnp_pdu(typed(0x01), hex("0102"))),
         "CLNP",
         "ER NPDU ",
         fixed_lines(51, "0x01 (ER)", 53) + address_lines() + lines({no_options, "Data (2 bytes)"})},
        {"UnknownTypeAndAllFlags",
         osi_frame(clnp_pdu(segmented(0xE5, "0001 0000 0040"), hex("0102"))),
         "CLNP",
         "Unknown (0x05) NPDU S M E ",
         fixed_lines(57, "0xe5 (S M E Unknown (0x05))", 59) + address_lines() +
             lines({"    Data unit identifier: 000001",
                    "    Segment offset      :      0",
                    "    Total length        :     64",
                    no_options,
                    "Data (2 bytes)"})},
        {"FragmentIsRawEvenToCotp",
         osi_frame(clnp_pdu(segmented(0xDC, "0007 0010 0100"), dt_tpdu)),
         "CLNP",
         "Fragmented DT NPDU S M (off=16)",
         fixed_lines(57, "0xdc (S M DT)", 65) + address_lines() +
             lines({"    Data unit identifier: 000007",
                    "    Segment offset      :     16",
                    "    Total length        :    256",
                    no_options,
                    "Data (8 bytes)"})},
        {"OtherSelectorIsRaw",
         osi_frame(clnp_pdu(to_selector(0x20), dt_tpdu)),
         "CLNP",
         "DT NPDU ",
         fixed_lines(51, "0x1c (DT)", 59) +
             address_lines("[39|84:0f][80|00:5a:00|00:00][00:01|e1:33][00:00:0c_12:34:56][20]") +
             lines({no_options, "Data (8 bytes)"})},
        // COTP cannot decode a TPDU of length indicator 0: CLNP's summary and raw data.
        {"UndecodedTpduIsRaw",
         osi_frame(clnp_pdu(clnp_fields{}, hex("00f0 0001"))),
         "CLNP",
         "DT NPDU ",
         lines({no_options, "Data (4 bytes)"})},
        // 4 bytes after the segment belong to nobody, not even to the raw data.
        {"SegmentLengthCutsTheFrame",
         osi_frame(clnp_pdu(with_segment_length(53), hex("0102 aabbccdd"))),
         "CLNP",
         "DT NPDU ",
         lines({no_options, "Data (2 bytes)"})},
        {"SegmentLongerThanCapturedIsNoCut",
         osi_frame(clnp_pdu(with_segment_length(400), hex("0102 aabbccdd"))),
         "CLNP",
         "DT NPDU ",
         lines({no_options, "Data (6 bytes)"})},
        {"VersionTwoIsRaw",
         osi_frame(clnp_pdu(with_version(2), hex("0102"))),
         "CLNP",
         llc_info,
         lines({"        .... ..11 = Unnumbered frame", "Data (53 bytes)"})},
        {"FixedPartCutShortIsRaw",
         osi_frame(hex("81 33 01 21 1c 0035 00")),
         "CLNP",
         llc_info,
         lines({"        .... ..11 = Unnumbered frame", "Data (8 bytes)"})},
        // The header is longer than what was captured: its fixed part, the summary, all of it raw.
        {"HeaderPastTheCapture",
         osi_frame(hex("81 33 01 21 1c 0035 0000 14 3984")),
         "CLNP",
         "DT NPDU ",
         fixed_lines(51, "0x1c (DT)", 53) + lines({"Data (12 bytes)"})},
        // The destination address runs past the header length: the rest of the header is raw, and
        // neither options nor COTP are tried on what follows.
        {"AddressPastTheHeaderLength",
         osi_frame(clnp_pdu(with_header_length(20), dt_tpdu)),
         "CLNP",
         "DT NPDU ",
         fixed_lines(20, "0x1c (DT)", 59) + lines({"    DAL : 20", "    Data (10 bytes)", "Data (39 bytes)"})},
        // One byte short for the source address: 8-bit arithmetic would make 255 bytes of options.
        {"HeaderOneByteShortShowsNoOptions",
         osi_frame(clnp_pdu(with_header_length(50), dt_tpdu)),
         "CLNP",
         "DT NPDU ",
         fixed_lines(50, "0x1c (DT)", 59) + lines({"    DAL : 20",
                                                   std::string("     DA : ") + dest_text,
                                                   "    SAL : 20",
                                                   "    Data (19 bytes)",
                                                   "Data (9 bytes)"})},
        {"HeaderShorterThanItsFixedPart",
         osi_frame(clnp_pdu(with_header_length(5), hex("0102"))),
         "CLNP",
         "DT NPDU ",
         fixed_lines(5, "0x1c (DT)", 53) + lines({"Data (44 bytes)"})},
        {"SegmentationPartPastTheHeader",
         osi_frame(clnp_pdu(segmented(0x9C, ""), hex("01020304"))),
         "CLNP",
         "DT NPDU S ",
         fixed_lines(51, "0x9c (S DT)", 55) + address_lines() + lines({"Data (4 bytes)"})},
        {"InactiveSubsetGoesToCotp",
         osi_frame(hex("00 04f0000180 0102")),
         "COTP",
         "DT TPDU (0) dst-ref: 0x0001 ",
         lines({clnp_name,
                "    Inactive subset",
                "ISO 8073 COTP Connection-Oriented Transport Protocol",
                "    Length indicator: 4",
                "    TPDU code: 0xf (DT)",
                "    Destination reference: 0x0001",
                "    TPDU number: 0x00 (complete)",
                "Data (2 bytes)"})},
        // What COTP cannot decode is still shown.
        {"InactiveSubsetUndecodedIsRaw",
         osi_frame(hex("00 03f00001 0102")),
         "CLNP",
         "",
         lines({clnp_name, "    Inactive subset", "Data (6 bytes)"})},
    };
}

const int samples_added = add_samples("clnp", clnp_cases());

INSTANTIATE_TEST_SUITE_P(Clnp, DecodedFrames, testing::ValuesIn(clnp_cases()), case_name());

// Without link-layer addresses the source and destination columns show the NSAPs.
TEST(Clnp, AddressesFillTheNetworkColumns)
{
    decoded_frame out = decode_frame(hex("07000000") + clnp_pdu(clnp_fields{}, hex("0102")), KVN_ENCAP_NULL);
    EXPECT_EQ(out.source, src_text);
    EXPECT_EQ(out.destination, dest_text);
}

}  // namespace
