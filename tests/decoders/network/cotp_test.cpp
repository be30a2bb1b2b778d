// COTP: every TPDU type and form, several TPDUs in one payload, the CR/CC parameters and the
// failures, reached through CLNP's inactive subset.
#include <gtest/gtest.h>

#include <string>

#include "decoder-entries.h"
#include "osi-frames.h"

namespace {

const char *const cotp = "ISO 8073 COTP Connection-Oriented Transport Protocol";

// The TPDUs as the inactive subset's payload; the tree from the first COTP item on.
tree_case cotp_case(const char *name, const char *tpdus, const char *info, std::initializer_list<std::string_view> tree)
{
    return {name, osi_frame(hex("00") + hex(tpdus)), "COTP", info, lines(tree)};
}

// A payload COTP does not decode: CLNP's protocol, COTP's Info, and the payload as raw data.
tree_case undecoded_case(const char *name, const char *tpdus, const char *info)
{
    std::vector<uint8_t> payload = hex(tpdus);
    return {name, osi_frame(hex("00") + payload), "CLNP", info,
            lines({"ISO 8473 CLNP ConnectionLess Network Protocol", "    Inactive subset"}) +
                raw_data_line(static_cast<int>(payload.size())) + "\n"};
}

std::vector<tree_case> cotp_cases()
{
    return {
        cotp_case("AkThenDt", "04610001 05  02f083 aabb", "AK TPDU (5) dst-ref: 0x0001, DT TPDU (3) ",
                  {cotp, "    Length indicator: 4", "    TPDU code: 0x6 (AK)", "    Credit: 1",
                   "    Destination reference: 0x0001", "    Your TPDU number: 0x05", cotp, "    Length indicator: 2",
                   "    TPDU code: 0xf (DT)", "    TPDU number: 0x03 (complete)", "Data (2 bytes)"}),
        cotp_case("CrWithTsapsAndTpduSize", "13e0 0000 0001 00 c1020001 c20454455354 c0010a ff",
                  "CR TPDU src-ref: 0x0001 dst-ref: 0x0000",
                  {cotp, "    Length indicator: 19", "    TPDU code: 0xe (CR)", "    Destination reference: 0x0000",
                   "    Source reference: 0x0001", "    Class option: 0x00", "    Parameter code:   0xc1 (src-tsap)",
                   "    Parameter length: 2", "    Calling TSAP:     0x0001", "    Parameter code:   0xc2 (dst-tsap)",
                   "    Parameter length: 4", "    Called TSAP:      TEST", "    Parameter code:   0xc0 (tpdu-size)",
                   "    Parameter length: 1", "    TPDU size:        1024", "Data (1 byte)"}),
        cotp_case("CcClassOneOptions", "09d0 0001 0002 10 c6010f", "CC TPDU src-ref: 0x0002 dst-ref: 0x0001",
                  {cotp, "    Length indicator: 9", "    TPDU code: 0xd (CC)", "    Destination reference: 0x0001",
                   "    Source reference: 0x0002", "    Class option: 0x01", "    Parameter code:   0xc6 (options)",
                   "    Parameter length: 1", "    Use of network expedited data", "    Use of Receipt confirmation",
                   "    Use of transport expedited data transfer\\n"}),
        cotp_case("CrClassFourOptions", "09e0 0000 0003 40 c60100", "CR TPDU src-ref: 0x0003 dst-ref: 0x0000",
                  {cotp, "    Length indicator: 9", "    TPDU code: 0xe (CR)", "    Destination reference: 0x0000",
                   "    Source reference: 0x0003", "    Class option: 0x04", "    Parameter code:   0xc6 (options)",
                   "    Parameter length: 1", "    Use 16 bit checksum ",
                   "    Non-use of transport expedited data transfer"}),
        cotp_case("CrNumberParameters",
                  "30e0 0000 0001 00 85020064 87020003 8808000a00050014000a 890c000100000080000200000040 c302abcd "
                  "c40101 c50100",
                  "CR TPDU src-ref: 0x0001 dst-ref: 0x0000",
                  {cotp,
                   "    Length indicator: 48",
                   "    TPDU code: 0xe (CR)",
                   "    Destination reference: 0x0000",
                   "    Source reference: 0x0001",
                   "    Class option: 0x00",
                   "    Parameter code: 0x85 (ack time)",
                   "    Parameter length: 2",
                   "    Ack time (ms): 100",
                   "    Parameter code: 0x87 (priority)",
                   "    Parameter length: 2",
                   "    Priority: 3",
                   "    Parameter code: 0x88 (transit delay)",
                   "    Parameter length: 8",
                   "    Target value / calling-called: 10 ms",
                   "    Minimum / calling-called: 5 ms",
                   "    Target value / called-calling: 20 ms",
                   "    Minimum / called-calling: 10 ms",
                   "    Parameter code:  0x89 (throughput)",
                   "    Parameter length:              12",
                   "    Target value / calling-called: 256 o/s",
                   "    Minimum / calling-called:      128 o/s",
                   "    Target value / called-calling: 512 o/s",
                   "    Minimum / called-calling: 64 o/s",
                   "    Parameter code:   0xc3 (checksum)",
                   "    Parameter length: 2",
                   "    Checksum:         0xabcd",
                   "    Parameter code: 0xc4 (version)",
                   "    Parameter length: 1",
                   "    Version: 1",
                   "    Parameter code: 0xc5",
                   "    Parameter length: 1",
                   "    Parameter value: <not shown>"}),
        // A value too short for its numbers shows what is left of it as raw data.
        cotp_case("ThroughputCutShort", "0fe0 0000 0001 00 890400010000 c0010a",
                  "CR TPDU src-ref: 0x0001 dst-ref: 0x0000",
                  {cotp, "    Length indicator: 15", "    TPDU code: 0xe (CR)", "    Destination reference: 0x0000",
                   "    Source reference: 0x0001", "    Class option: 0x00", "    Parameter code:  0x89 (throughput)",
                   "    Parameter length:              4", "    Target value / calling-called: 256 o/s",
                   "    Data (1 byte)", "    Parameter code:   0xc0 (tpdu-size)", "    Parameter length: 1",
                   "    TPDU size:        1024"}),
        // A parameter whose value runs past the header ends the parameters.
        cotp_case("ParameterPastTheHeader", "0ae0 0000 0001 00 c20554455354", "CR TPDU src-ref: 0x0001 dst-ref: 0x0000",
                  {cotp, "    Length indicator: 10", "    TPDU code: 0xe (CR)", "    Destination reference: 0x0000",
                   "    Source reference: 0x0001", "    Class option: 0x00", "    Data (4 bytes)", "Data (2 bytes)"}),
        // The walk ends after a CR: what follows is connect user data.
        cotp_case("WalkEndsAfterTheCr", "06e0 0000 0001 00 02f080", "CR TPDU src-ref: 0x0001 dst-ref: 0x0000",
                  {cotp, "    Length indicator: 6", "    TPDU code: 0xe (CR)", "    Destination reference: 0x0000",
                   "    Source reference: 0x0001", "    Class option: 0x00", "Data (3 bytes)"}),
        cotp_case("DtFragment", "04f0 0001 05 aa", "DT TPDU (5) dst-ref: 0x0001 (fragment)",
                  {cotp, "    Length indicator: 4", "    TPDU code: 0xf (DT)", "    Destination reference: 0x0001",
                   "    TPDU number: 0x05 (fragment)", "Data (1 byte)"}),
        cotp_case("DtExtendedNumber", "07f0 0001 80000009", "DT TPDU (9) dst-ref: 0x0001 ",
                  {cotp, "    Length indicator: 7", "    TPDU code: 0xf (DT)", "    Destination reference: 0x0001",
                   "    TPDU number: 0x00000009 (complete)"}),
        cotp_case("DtWithChecksum", "08f0 0001 85 c3 02 1234", "DT TPDU (5) dst-ref: 0x0001 ",
                  {cotp, "    Length indicator: 8", "    TPDU code: 0xf (DT)", "    Destination reference: 0x0001",
                   "    TPDU number: 0x05 (complete)", "    Parameter code: 0xc3 (checksum)",
                   "    Parameter length: 2", "    Checksum: 0x1234"}),
        cotp_case("DtExtendedWithChecksum", "0bf0 0001 00000002 c3 02 abcd 01", "DT TPDU (2) dst-ref: 0x0001 (fragment)",
                  {cotp, "    Length indicator: 11", "    TPDU code: 0xf (DT)", "    Destination reference: 0x0001",
                   "    TPDU number: 0x00000002 (fragment)", "    Parameter code: 0xc3 (checksum)",
                   "    Parameter length: 2", "    Checksum: 0xabcd", "Data (1 byte)"}),
        undecoded_case("DtChecksumOfAnotherCode", "08f0 0001 85 c4 02 1234", ""),
        undecoded_case("DtOfLengthThree", "03f0 0001 aa", ""),
        cotp_case("EdWithEot", "0410 0001 85 aa", "ED TPDU (5) dst-ref: 0x0001",
                  {cotp, "    Length indicator: 4", "    TPDU code: 0x1 (ED)", "    Destination reference: 0x0001",
                   "    TPDU number: 0x05", "Data (1 byte)"}),
        undecoded_case("EdWithoutEot", "0410 0001 05 aa", ""),
        cotp_case("EaWithChecksumThenDc", "0820 0001 07 c3 02 beef  05c0 0001 0002",
                  "EA TPDU (7) dst-ref: 0x0001, DC TPDU src-ref: 0x0002 dst-ref: 0x0001",
                  {cotp, "    Length indicator: 8", "    TPDU code: 0x2 (EA)", "    Destination reference: 0x0001",
                   "    Your TPDU number: 0x07", "    Parameter code: 0xc3 (checksum)", "    Parameter length: 2",
                   "    Checksum: 0xbeef", cotp, "    Length indicator: 5", "    TPDU code: 0xc (DC)",
                   "    Destination reference: 0x0001", "    Source reference: 0x0002"}),
        cotp_case("RjBothForms", "0451 0001 07  0950 0001 00000008 0004",
                  "RJ TPDU (7) dst-ref: 0x0001, RJ TPDU (8) dst-ref: 0x0001",
                  {cotp, "    Length indicator: 4", "    TPDU code: 0x5 (RJ)", "    Credit: 1",
                   "    Destination reference: 0x0001", "    Your TPDU number: 0x07", cotp, "    Length indicator: 9",
                   "    TPDU code: 0x5 (RJ)", "    Destination reference: 0x0001", "    Your TPDU number: 0x08",
                   "    Credit: 0x04"}),
        cotp_case("DrEndsTheWalk", "0680 0001 0002 80 04610001 05", "DR TPDU src-ref: 0x0002 dst-ref: 0x0001",
                  {cotp, "    Length indicator: 6", "    TPDU code: 0x8 (DR)", "    Destination reference: 0x0001",
                   "    Source reference: 0x0002", "    Cause: Normal Disconnect", "Data (5 bytes)"}),
        undecoded_case("DrOfUnknownReason", "0680 0001 0002 86", ""),
        cotp_case("DcWithChecksum", "09c0 0001 0002 c3 02 1111", "DC TPDU src-ref: 0x0002 dst-ref: 0x0001",
                  {cotp, "    Length indicator: 9", "    TPDU code: 0xc (DC)", "    Destination reference: 0x0001",
                   "    Source reference: 0x0002", "    Parameter code: 0xc3 (checksum)", "    Parameter length: 2",
                   "    Checksum: 0x1111"}),
        cotp_case("ErCause", "0470 0001 02", "ER TPDU dst-ref: 0x0001",
                  {cotp, "    Length indicator: 4", "    TPDU code: 0x7 (ER)", "    Destination reference: 0x0001",
                   "    Reject cause: Invalid TPDU type"}),
        undecoded_case("ErOfUnknownCause", "0470 0001 05", ""),
        // The cause byte would lie after the header.
        undecoded_case("ErWithoutCauseByte", "0370 0001 02", ""),
        cotp_case("AkExtendedWithParameters", "1b60 0001 00000005 0003 8a020007 8c0800000001 0002 0003 c302abcd",
                  "AK TPDU (5) dst-ref: 0x0001",
                  {cotp, "    Length indicator: 27", "    TPDU code: 0x6 (AK)", "    Destination reference: 0x0001",
                   "    Your TPDU number: 0x00000005", "    Credit: 0x0003", "    Parameter code: 0x8a (seq number)",
                   "    Parameter length: 2", "    Sequence number: 0x0007", "    Parameter code: 0x8c (flow control)",
                   "    Parameter length: 8", "    Lower window edge: 0x00000001", "    Sequence number: 0x0002",
                   "    Credit: 0x0003", "    Parameter code: 0xc3 (checksum)", "    Parameter length: 2",
                   "    Checksum: 0xabcd"}),
        undecoded_case("AkTooLong", "1c60 0001 00000005 0003 00000000000000000000000000000000000000", ""),
        cotp_case("AkUnknownParameter", "0861 0001 05 9902 0102", "AK TPDU (5) dst-ref: 0x0001",
                  {cotp, "    Length indicator: 8", "    TPDU code: 0x6 (AK)", "    Credit: 1",
                   "    Destination reference: 0x0001", "    Your TPDU number: 0x05",
                   "    Parameter code: 0x99 (unknown)", "    Parameter length: 2", "    Parameter value: <not shown>"}),
        undecoded_case("UnknownTypeFirst", "0430 0001 05", "Unknown TPDU type (0x3)"),
        // A TPDU that fails after a decoded one is raw data from its first byte.
        cotp_case("SecondTpduFails", "04610001 05  0430 0001 05", "AK TPDU (5) dst-ref: 0x0001, ",
                  {cotp, "    Length indicator: 4", "    TPDU code: 0x6 (AK)", "    Credit: 1",
                   "    Destination reference: 0x0001", "    Your TPDU number: 0x05", "Data (5 bytes)"}),
        cotp_case("SecondTpduOfLengthZero", "04610001 05  00 f0", "AK TPDU (5) dst-ref: 0x0001, Length indicator is zero",
                  {cotp, "    Length indicator: 4", "    TPDU code: 0x6 (AK)", "    Credit: 1",
                   "    Destination reference: 0x0001", "    Your TPDU number: 0x05", "Data (2 bytes)"}),
        undecoded_case("LengthIndicatorZero", "00f0 0001", "Length indicator is zero"),
        undecoded_case("TpduPastTheCapture", "14f0 0001 80 0102030405", "Captured data in frame doesn't include entire frame"),
    };
}

const int samples_added = add_samples("cotp", cotp_cases());

INSTANTIATE_TEST_SUITE_P(Cotp, DecodedFrames, testing::ValuesIn(cotp_cases()), case_name());

TEST(Cotp, TsapText)
{
    const struct {
        std::vector<uint8_t> bytes;
        const char *text;
    } cases[] = {
        {hex("54455354"), "TEST"},
        {hex("0001"), "0x0001"},
        {hex("20 7e"), " ~"},
        {hex("41 7f"), "0x417f"},
        {filler(32, 0xab), "0xabababababababababababababababababababababababababababababababab"},
        {filler(33, 0x41), "<unsupported TSAP length>"},
        {{}, "<unsupported TSAP length>"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(cotp_tsap_text(c.bytes.data(), static_cast<int>(c.bytes.size())), c.text) << c.text;
    // Three results stay valid at a time.
    const std::vector<uint8_t> a = hex("41"), b = hex("42"), c = hex("43");
    const char *first = cotp_tsap_text(a.data(), 1);
    const char *second = cotp_tsap_text(b.data(), 1);
    cotp_tsap_text(c.data(), 1);
    EXPECT_STREQ(first, "A");
    EXPECT_STREQ(second, "B");
}

// The decoder X.25 keeps for a circuit: a payload whose first TPDU is not decoded is raw data.
TEST(Cotp, CircuitDecoderShowsWhatItCannotDecodeAsData)
{
    auto cotp_at_start = [](const uint8_t *pd, frame_data *fd, proto_node *tree) { dissect_cotp(pd, 0, fd, tree); };
    decoded_frame decoded = decode_with(hex("02f080 0102"), cotp_at_start);
    EXPECT_EQ(decoded.protocol, "COTP");
    EXPECT_EQ(decoded.info, "DT TPDU (0) ");
    EXPECT_EQ(tree_from(decoded.tree, "Data (2 bytes)"), lines({"Data (2 bytes)"}));
    decoded_frame undecoded = decode_with(hex("03f00001 0102"), cotp_at_start);
    EXPECT_EQ(undecoded.info, "");
    EXPECT_EQ(undecoded.tree, lines({"Data (6 bytes)"}));
}

}  // namespace
