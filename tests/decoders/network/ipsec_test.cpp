// IPsec headers: AH walked by IPv4 and IPv6 (lengths, chains, headers cut short), ESP and IPComp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"

namespace {

const char *const tcp_info = "1025 > 80 [SYN] Seq=1000 Ack=0 Win=8192 Len=0";
const std::string tcp_lines = lines(
    {"Transmission Control Protocol, Src Port: 1025 (1025), Dst Port: 80 (80), Seq: 1000, Ack: 0",
     "    Source port: 1025 (1025)",
     "    Destination port: 80 (80)",
     "    Sequence number: 1000",
     "    Header length: 20 bytes",
     "    Flags: 0x0002 (SYN)",
     "        ..0. .... = Urgent: Not set",
     "        ...0 .... = Acknowledgment: Not set",
     "        .... 0... = Push: Not set",
     "        .... .0.. = Reset: Not set",
     "        .... ..1. = Syn: Set",
     "        .... ...0 = Fin: Not set",
     "    Window size: 8192",
     "    Checksum: 0x0000"});

// An AH header naming next, of length byte words (4 * words + 8 bytes), SPI 0x00001234 and
// sequence 7, its integrity check value 0xAA bytes.
std::vector<uint8_t> ah_header(uint8_t next, uint8_t words)
{
    std::vector<uint8_t> header = std::vector<uint8_t>{next, words, 0, 0} + hex("00001234 00000007");
    header.resize(4 * words + 8, 0xAA);
    return header;
}

// Its lines; icv adds the ICV line.
std::string ah_lines(const char *next_header, const char *length, bool icv = false)
{
    std::string out = lines({"Authentication Header",
                             std::string("    Next Header: ") + next_header,
                             std::string("    Length: ") + length,
                             "    SPI: 0x00001234",
                             "    Sequence: 0x00000007"});
    return icv ? out + lines({"    ICV"}) : out;
}

std::vector<uint8_t> tcp_syn()
{
    return tcp_header({});
}

// The frame cut after its first length bytes, with the wire length of the whole.
tree_case cut(tree_case c, size_t length)
{
    c.wire_length = static_cast<uint32_t>(c.frame.size());
    c.frame.resize(length);
    return c;
}

const size_t ipv4_payload_at = 14 + 20;
const size_t ipv6_payload_at = 14 + 40;

std::vector<tree_case> ipsec_cases()
{
    return {
        {"AhOfLengthFourThenTcp",
         ipv4_frame(51, ah_header(6, 4) + tcp_syn()),
         "TCP",
         tcp_info,
         ah_lines("TCP (0x06)", "16", true) + tcp_lines},
        {"AhChainReachesTcp",
         ipv4_frame(51, ah_header(51, 1) + ah_header(6, 2) + tcp_syn()),
         "TCP",
         tcp_info,
         ah_lines("AH (0x33)", "4") + ah_lines("TCP (0x06)", "8", true) + tcp_lines},
        {"AhInIpv6",
         ipv6_frame(51, ah_header(6, 4) + tcp_syn()),
         "TCP",
         tcp_info,
         ah_lines("TCP (0x06)", "16", true) + tcp_lines},
        {"AhInIpv6AfterAnotherAh",
         ipv6_frame(51, ah_header(51, 1) + ah_header(6, 1) + tcp_syn()),
         "TCP",
         tcp_info,
         ah_lines("AH (0x33)", "4") + ah_lines("TCP (0x06)", "4") + tcp_lines},
        // A length of 0 ends the header before its sequence number; what follows it is the next header.
        {"AhOfLengthZero",
         ipv4_frame(51, hex("fd 00 0000 00001234") + hex("01020304")),
         "IP",
         "Unknown (0xfd)",
         lines({"Authentication Header",
                "    Next Header: Unknown (0xfd)",
                "    Length: 0",
                "    SPI: 0x00001234",
                raw_data_line(4)})},
        cut({"AhCutInItsIcv",
             ipv4_frame(51, ah_header(6, 4) + tcp_syn()),
             "AH",
             "AH (SPI=0x00001234)",
             ah_lines("TCP (0x06)", "16") + "    " + raw_data_line(4) + "\n"},
            ipv4_payload_at + 16),
        cut({"AhCutInItsSpi",
             ipv4_frame(51, ah_header(6, 4) + tcp_syn()),
             "AH",
             "AH",
             lines({"Authentication Header",
                    "    Next Header: TCP (0x06)",
                    "    Length: 16",
                    "    " + raw_data_line(2)})},
            ipv4_payload_at + 6),
        cut({"AhCutAfterItsNextHeader",
             ipv4_frame(51, ah_header(6, 4) + tcp_syn()),
             "AH",
             "AH",
             lines({"Authentication Header", "    Next Header: TCP (0x06)"})},
            ipv4_payload_at + 1),
        cut({"AhChainEndsWithTheCapture",
             ipv4_frame(51, ah_header(51, 1) + ah_header(6, 1) + tcp_syn()),
             "AH",
             "AH (SPI=0x00001234)",
             ah_lines("AH (0x33)", "4")},
            ipv4_payload_at + 12),
        cut({"AhCutShortInIpv6",
             ipv6_frame(51, ah_header(6, 4) + tcp_syn()),
             "AH",
             "AH",
             lines({"Authentication Header",
                    "    Next Header: TCP (0x06)",
                    "    Length: 16",
                    "    " + raw_data_line(1)})},
            ipv6_payload_at + 3),
        // IPv6 names itself where its chain of headers runs out of bytes.
        cut({"AhChainEndsWithTheCaptureInIpv6",
             ipv6_frame(51, ah_header(51, 1) + ah_header(6, 1) + tcp_syn()),
             "IPv6",
             "AH (SPI=0x00001234)",
             ah_lines("AH (0x33)", "4")},
            ipv6_payload_at + 12),

        {"Esp",
         ipv4_frame(50, hex("01020304 00000005 1122334455667788")),
         "ESP",
         "ESP (SPI=0x01020304)",
         lines({"Encapsulated Security Payload",
                "    SPI: 0x01020304",
                "    Sequence: 0x00000005",
                "    " + raw_data_line(8)})},
        {"EspInIpv6",
         ipv6_frame(50, hex("01020304 00000005 11")),
         "ESP",
         "ESP (SPI=0x01020304)",
         lines({"Encapsulated Security Payload",
                "    SPI: 0x01020304",
                "    Sequence: 0x00000005",
                "    " + raw_data_line(1)})},
        {"EspCutInItsSequence",
         ipv4_frame(50, hex("01020304 0000")),
         "ESP",
         "ESP (SPI=0x01020304)",
         lines({"Encapsulated Security Payload", "    SPI: 0x01020304", "    " + raw_data_line(2)})},
        {"EspCutInItsSpi",
         ipv4_frame(50, hex("010203")),
         "ESP",
         "ESP",
         lines({"Encapsulated Security Payload", "    " + raw_data_line(3)})},

        {"IpcompDeflate",
         ipv4_frame(108, hex("06 00 0002 78da0102")),
         "IPComp",
         "IPComp (CPI=DEFLATE)",
         lines({"IP Payload Compression",
                "    Next Header: TCP (0x06)",
                "    Flags: 0x00",
                "    CPI: DEFLATE (0x0002)",
                "    " + raw_data_line(4)})},
        {"IpcompUnnamedCpi",
         ipv4_frame(108, hex("04 01 1234 01")),
         "IPComp",
         "IPComp (CPI=0x1234)",
         lines({"IP Payload Compression",
                "    Next Header: IPIP (0x04)",
                "    Flags: 0x01",
                "    CPI: 0x1234",
                "    " + raw_data_line(1)})},
        {"IpcompCutInItsCpi",
         ipv4_frame(108, hex("06 00 00")),
         "IPComp",
         "IPComp",
         lines(
             {"IP Payload Compression", "    Next Header: TCP (0x06)", "    Flags: 0x00", "    " + raw_data_line(1)})},
    };
}

const int ipsec_samples = add_samples("ipsec", ipsec_cases());
INSTANTIATE_TEST_SUITE_P(Ipsec, DecodedFrames, testing::ValuesIn(ipsec_cases()), case_name());

TEST(AuthenticationHeader, CoversItsLengthAndTheIcvWhatIsLeft)
{
    decode_frame(ipv4_frame(51, ah_header(6, 4) + tcp_syn()));
    std::vector<const field_info *> ah = last_fields("ah");
    ASSERT_EQ(ah.size(), 1u);
    EXPECT_EQ(ah[0]->start, static_cast<int>(ipv4_payload_at));
    EXPECT_EQ(ah[0]->length, 24);
    int icv_items = 0;
    for (const field_info *text : last_fields("text")) {
        if (text->label && std::string(text->label) == "ICV") {
            icv_items++;
            EXPECT_EQ(text->start, static_cast<int>(ipv4_payload_at) + 12);
            EXPECT_EQ(text->length, 12);
        }
    }
    EXPECT_EQ(icv_items, 1);
    EXPECT_TRUE(last_frame_matches("ah.spi == 0x1234 && ah.sequence == 7"));
}

}  // namespace
