// The OSI network-layer dispatch by NLPID, the address texts and the checksum verdict.
#include <gtest/gtest.h>

#include "decoder-entries.h"
#include "dispatch.h"
#include "osi-frames.h"

namespace {

std::vector<tree_case> osi_cases()
{
    return {
        {"IdrpIsNamedAndRaw",
         osi_frame(hex("85 0102")),
         "IDRP",
         "DSAP ISO Network Layer Individual, SSAP ISO Network Layer Command",
         lines({"    Control field: U, func = UI (0x03)",
                "        000. 00.. = Unnumbered Information",
                "        .... ..11 = Unnumbered frame",
                "Data (3 bytes)"})},
        {"EsisOverX25IsNamedAndRaw",
         osi_frame(hex("8a 0102")),
         "ESIS (X.25)",
         "DSAP ISO Network Layer Individual, SSAP ISO Network Layer Command",
         lines({"Data (3 bytes)"})},
        {"UnknownNlpid", osi_frame(hex("42 0102")), "ISO", "Unknown ISO protocol (42)", lines({"Data (3 bytes)"})},
        // The frame ends before the NLPID: LLC shows its header and nothing is left.
        {"NoNlpidCaptured",
         osi_frame({}),
         "LLC",
         "DSAP ISO Network Layer Individual, SSAP ISO Network Layer Command",
         ""},
        {"NullLoopbackOsiFamily",
         hex("07000000") + hex("42 01"),
         "ISO",
         "Unknown ISO protocol (42)",
         lines({"Null/Loopback", "    Family: OSI (0x00000007)", "Data (2 bytes)"}),
         KVN_ENCAP_NULL},
        {"NullLoopbackToClnp",
         hex("07000000") + clnp_pdu(clnp_fields{}, hex("0102")),
         "CLNP",
         "DT NPDU ",
         "",
         KVN_ENCAP_NULL},
    };
}

const int samples_added = add_samples("osi", osi_cases());

INSTANTIATE_TEST_SUITE_P(Osi, DecodedFrames, testing::ValuesIn(osi_cases()), case_name());

// The NLPIDs with a decoder reach it through the table, which records the key.
TEST(Osi, DispatchRecordsTheNlpid)
{
    const struct {
        std::vector<uint8_t> pdu;
        uint32_t nlpid;
        const char *protocol;
    } cases[] = {
        {clnp_pdu(clnp_fields{}, hex("0102")), 0x81, "CLNP"},
        {hex("00 0102"), 0x00, "CLNP"},
        {hex("82 09 01 00 04 001e 0000"), 0x82, "ESIS"},
    };
    for (const auto &c : cases) {
        dstate.matched_key = 0xFFFF;
        decoded_frame out = decode_frame(osi_frame(c.pdu));
        EXPECT_EQ(out.protocol, c.protocol);
        EXPECT_EQ(dstate.matched_key, c.nlpid);
    }
    dispatch_table *osinl = dispatch_table_find("osinl");
    ASSERT_NE(osinl, nullptr);
    EXPECT_EQ(dispatch_table_lookup(dispatch_table_find("llc.dsap"), 0xFE), dissect_osi);
    EXPECT_EQ(dispatch_table_lookup(osinl, 0x81), dispatch_table_lookup(osinl, 0x00));
    EXPECT_NE(dispatch_table_lookup(osinl, 0x82), nullptr);
    EXPECT_EQ(dispatch_table_lookup(osinl, 0x85), nullptr);
    EXPECT_NE(heuristic_list_find("cotp_is"), nullptr);
}

TEST(Osi, NlpidNames)
{
    EXPECT_STREQ(packet_value_name(0x81, osi_nlpid_names), "CLNP");
    EXPECT_STREQ(packet_value_name(0x8A, osi_nlpid_names), "ESIS (X.25)");
    EXPECT_STREQ(packet_value_name(0xCF, osi_nlpid_names), "PPP");
    EXPECT_EQ(packet_value_name(0x84, osi_nlpid_names), nullptr);
}

struct text_case {
    std::vector<uint8_t> bytes;
    const char *text;
};

// The bytes 0, 1, 2, ... count - 1.
std::vector<uint8_t> counting(int count)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; i++)
        bytes.push_back(static_cast<uint8_t>(i));
    return bytes;
}

TEST(OsiTexts, SystemId)
{
    const text_case cases[] = {
        {hex("00000c123456"), "[00:00:0c_12:34:56]"},
        {hex("00000c12345601"), "[00:00:0c_12:34:56]-01"},
        {hex("abcdef"), "abcdef"},
        {hex("0102030405"), "01020304.05"},
        {hex("0102030405060708"), "01020304.05060708"},
        {hex("01020304"), "01020304."},
        {counting(15), "00010203.0405060708090a0b0c0d0e"},
        {counting(16), "<Invalid length of SYSTEM ID>"},
        {{}, "<Invalid length of SYSTEM ID>"},
    };
    for (const text_case &c : cases)
        EXPECT_STREQ(osi_system_id_text(c.bytes.data(), static_cast<int>(c.bytes.size())), c.text) << c.text;
    EXPECT_STREQ(osi_system_id_text(nullptr, 6), "(not captured)");
}

TEST(OsiTexts, Area)
{
    const text_case cases[] = {
        // Too short for a form of their own: plain hex.
        {hex("49"), "49"},
        {hex("490001"), "490001"},
        {hex("49000102"), "49000102"},
        {hex("4900010203"), "49000102.03"},
        {hex("49000100000000000000000001"), "49000100.000000000000000001"},
        {hex("39840f80005a0000000001e133"), "[39|84:0f][80|00:5a:00|00:00][00:01|e1:33]"},
        {hex("47840f80005a0000000001e13307"), "[47|84:0f][80|00:5a:00|00:00][00:01|e1:33]-[07]"},
        // Only 13 and 14 bytes take the DCC and GOSIP form.
        {hex("39840f80005a0000000001e1"), "39840f80.005a0000000001e1"},
        {counting(19), "00010203.0405060708090a0b0c0d0e0f101112"},
        {counting(20), "00010203.04050607.08090a0b0c0d0e0f10111213"},
        {counting(22), "00010203.04050607.08090a0b0c0d0e0f101112131415"},
        {counting(31), "<Invalid length of AREA>"},
        {{}, "<Invalid length of AREA>"},
    };
    for (const text_case &c : cases)
        EXPECT_STREQ(osi_area_text(c.bytes.data(), static_cast<int>(c.bytes.size())), c.text) << c.text;
}

TEST(OsiTexts, Nsap)
{
    const text_case cases[] = {
        {hex("39840f80005a0000000001e13300000c12345600"),
         "[39|84:0f][80|00:5a:00|00:00][00:01|e1:33][00:00:0c_12:34:56][00]"},
        {hex("39840f80005a0000000001e13300000c1234560001"),
         "[39|84:0f][80|00:5a:00|00:00][00:01|e1:33][00:00:0c_12:34:56][00]-01"},
        // An NSAP of another length is shown as an area.
        {hex("490001"), "490001"},
        {counting(22), "00010203.04050607.08090a0b0c0d0e0f101112131415"},
        {counting(31), "<Invalid length of NSAP>"},
        {{}, "<Invalid length of NSAP>"},
    };
    for (const text_case &c : cases)
        EXPECT_STREQ(osi_nsap_text(c.bytes.data(), static_cast<int>(c.bytes.size())), c.text) << c.text;
    // The NSAP's text is its own: the routines it is built from may be called again.
    const std::vector<uint8_t> nsap = hex("39840f80005a0000000001e13300000c12345600");
    const char *text = osi_nsap_text(nsap.data(), 20);
    osi_area_text(nsap.data(), 5);
    osi_system_id_text(nsap.data(), 3);
    EXPECT_STREQ(text, "[39|84:0f][80|00:5a:00|00:00][00:01|e1:33][00:00:0c_12:34:56][00]");
}

TEST(OsiTexts, ChecksumVerdict)
{
    // An ES Hello whose checksum octets (bytes 7 and 8) were set by the ISO 8473 algorithm.
    std::vector<uint8_t> good = esis_with_checksum(hex("82 0f 01 00 02 001e 0000 01 03 490001"));
    std::vector<uint8_t> damaged = good;
    damaged[12] ^= 0x01;
    std::vector<uint8_t> unused = hex("82 0f 01 00 02 001e 0000 01 03 490001");
    const struct {
        const std::vector<uint8_t> &pdu;
        const char *verdict;
    } cases[] = {
        {good, "Is good"},
        {damaged, "Is wrong"},
        {unused, "Not Used"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(osi_checksum_verdict(
                         c.pdu.data(), static_cast<int>(c.pdu.size()), static_cast<uint16_t>(c.pdu[7] << 8 | c.pdu[8])),
                     c.verdict);
    EXPECT_STREQ(osi_checksum_verdict(nullptr, 15, 0x1234), "(not captured)");
}

}  // namespace
