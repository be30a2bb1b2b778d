// ES-IS: the fixed header and its checksum verdict, the three PDU types and the clipped texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "osi-frames.h"

namespace {

const char *const nsap_text = "[39|84:0f][80|00:5a:00|00:00][00:01|e1:33][00:00:0c_12:34:56][21]";
const char *const llc_info = "DSAP ISO Network Layer Individual, SSAP ISO Network Layer Command";

std::string header_lines(int length, const char *type, const char *checksum = "0x0 ( Not Used )")
{
    return lines({"ISO 9542 ESIS Routeing Information Exchange Protocol",
                  "    Network Layer Protocol Identifier: ESIS (0x82)",
                  "    PDU Length    : " + std::to_string(length),
                  "    Version (==1) : 1",
                  "    Reserved(==0) : 0",
                  std::string("    PDU Type      : ") + type,
                  "    Holding Time  : 30 seconds",
                  std::string("    Checksum      : ") + checksum});
}

// An IS Hello of the title 49 00 01 with a checksum set by the ISO 8473 algorithm; damaged, its
// title ends in 00 instead.
tree_case checksum_case(const char *name, bool damaged)
{
    std::vector<uint8_t> pdu = esis_with_checksum(esis_pdu(0x84, hex("03 490001")));
    char checksum[40];
    std::snprintf(checksum, sizeof checksum, "0x%x ( %s )", pdu[7] << 8 | pdu[8], damaged ? "Is wrong" : "Is good");
    if (damaged)
        pdu.back() = 0x00;
    return {name,
            osi_frame(pdu),
            "ESIS",
            "IS HELLO",
            header_lines(13, "IS HELLO (R:100)", checksum) + lines({"    ### Network Entity Titel Section ###",
                                                                    "    NETL:  3 Octets",
                                                                    damaged ? "     NET: 490000" : "     NET: 490001",
                                                                    "    ### No Options for this PDU ###"})};
}

std::vector<tree_case> esis_cases()
{
    std::vector<uint8_t> nsap = test_nsap(0x56, 0x21);
    std::vector<uint8_t> two_addresses = hex("02 14") + nsap + hex("14") + nsap;
    return {
        {"EsHelloWithTwoAddresses",
         osi_frame(esis_pdu(0x02, two_addresses + hex("cd0103"))),
         "ESIS",
         "ES HELLO",
         header_lines(55, "ES HELLO (R:000)") + lines({"    Number of Source Addresses (SA, Format: NSAP) : 2",
                                                       "        SAL: 20 Octets",
                                                       std::string("         SA: ") + nsap_text,
                                                       "        SAL: 20 Octets",
                                                       std::string("         SA: ") + nsap_text,
                                                       "    ### Option Section ###",
                                                       "        Priority    : 3"})},
        checksum_case("IsHelloWithGoodChecksum", false),
        checksum_case("DamagedPduChecksumIsWrong", true),
        {"RedirectWithoutTitle",
         osi_frame(esis_pdu(0x06, hex("14") + nsap + hex("06 00000c123456 00 cc0100"))),
         "ESIS",
         "RD REQUEST",
         header_lines(41, "RD REQUEST (R:000)") + lines({"    ### Destination Address Section ###",
                                                         "    DAL: 20 Octets",
                                                         std::string("     DA : ") + nsap_text,
                                                         "    ###  Subnetwork Address Section ###",
                                                         "    BSNPAL:  6 Octets",
                                                         "     BSNPA: [00:00:0c_12:34:56]",
                                                         "    ### No Network Entity Title Section ###",
                                                         "    ### Option Section ###",
                                                         "        Padding  : 1 Octets"})},
        {"RedirectWithTitle",
         osi_frame(esis_pdu(0x06, hex("03 490001 06 00000c123456 03 490002"))),
         "ESIS",
         "RD REQUEST",
         header_lines(24, "RD REQUEST (R:000)") + lines({"    ### Destination Address Section ###",
                                                         "    DAL:  3 Octets",
                                                         "     DA : 490001",
                                                         "    ###  Subnetwork Address Section ###",
                                                         "    BSNPAL:  6 Octets",
                                                         "     BSNPA: [00:00:0c_12:34:56]",
                                                         "    ### Network Entity Title Section ###",
                                                         "    NETL:  3 Octets",
                                                         "     NET: 490002",
                                                         "    ### No Options for this PDU ###"})},
        {"HeaderCutShort",
         osi_frame(hex("82 09 01 00 04 001e 00")),
         "ESIS",
         llc_info,
         lines({"Not enough capture data for header (9 vs 8)"})},
        {"VersionTwo",
         osi_frame(hex("82 09 02 00 04 001e 0000 01")),
         "ESIS",
         llc_info,
         lines({"Unknown ESIS version (2 vs 1)"})},
        {"UnknownType",
         osi_frame(esis_pdu(0x03, hex("0102"))),
         "ESIS",
         "Unknown (0x3)",
         header_lines(11, "Unknown (0x3) (R:000)") + lines({"unknown esis packet type"})},
        // The second address runs past the capture: its item is clipped and its text not made up.
        {"AddressPastTheCapture",
         osi_frame(esis_pdu(0x02, hex("02 14") + nsap + hex("14 39840f80005a00000000"), 55)),
         "ESIS",
         "ES HELLO",
         header_lines(55, "ES HELLO (R:000)") +
             lines({"    Number of Source Addresses (SA, Format: NSAP) : 2",
                    "        SAL: 20 Octets",
                    std::string("         SA: ") + nsap_text,
                    "        SAL: 20 Octets",
                    "         SA: (not captured)",
                    "    ### Options go past the end of the captured data in this PDU ###"})},
        // The length indicator leaves less than the title: no options, whatever follows.
        {"LengthShorterThanTheBody",
         osi_frame(esis_pdu(0x04, hex("03 490001 cd0103"), 10)),
         "ESIS",
         "IS HELLO",
         header_lines(10, "IS HELLO (R:000)") + lines({"    ### Network Entity Titel Section ###",
                                                       "    NETL:  3 Octets",
                                                       "     NET: 490001",
                                                       "    ### No Options for this PDU ###"})},
        {"OptionsPastTheCapture",
         osi_frame(esis_pdu(0x04, hex("03 490001") + filler(20, 0xcc), 43)),
         "ESIS",
         "IS HELLO",
         header_lines(43, "IS HELLO (R:000)") +
             lines({"    ### Network Entity Titel Section ###",
                    "    NETL:  3 Octets",
                    "     NET: 490001",
                    "    ### Options go past the end of the captured data in this PDU ###"})},
    };
}

const int samples_added = add_samples("esis", esis_cases());

INSTANTIATE_TEST_SUITE_P(Esis, DecodedFrames, testing::ValuesIn(esis_cases()), case_name());

}  // namespace
