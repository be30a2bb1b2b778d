// ARP, RARP and Inverse ARP in their common layout, and ATM ARP.
#include <gtest/gtest.h>

#include "decoder-entries.h"
#include "decoder-harness.h"

namespace {

std::vector<uint8_t> arp_frame(const char *bytes, uint16_t ethertype = 0x0806)
{
    return ether2_header(ethertype) + hex(bytes);
}

std::string arp_lines(const char *title, const char *hw_type, const char *proto_type, const char *hw_size,
                      const char *proto_size, const char *opcode, std::initializer_list<std::string_view> addresses)
{
    return lines({title, hw_type, proto_type, hw_size, proto_size, opcode}) + lines(addresses);
}

const char *const ethernet_hw = "    Hardware type: Ethernet (0x0001)";
const char *const ip_proto = "    Protocol type: IP (0x0800)";
const char *const size_6 = "    Hardware size: 6";
const char *const size_4 = "    Protocol size: 4";

std::vector<tree_case> arp_cases()
{
    return {
        {"Request",
         arp_frame("0001 0800 06 04 0001 080020010203 0a000001 000000000000 0a000002"),
         "ARP",
         "Who has 10.0.0.2?  Tell 10.0.0.1",
         arp_lines("Address Resolution Protocol (request)",
                   ethernet_hw,
                   ip_proto,
                   size_6,
                   size_4,
                   "    Opcode: request (0x0001)",
                   {"    Sender hardware address: 08:00:20:01:02:03",
                    "    Sender protocol address: 10.0.0.1",
                    "    Target hardware address: 00:00:00:00:00:00",
                    "    Target protocol address: 10.0.0.2"})},
        {"Reply",
         arp_frame("0001 0800 06 04 0002 00a0c914c829 0a000002 080020010203 0a000001"),
         "ARP",
         "10.0.0.2 is at 00:a0:c9:14:c8:29",
         arp_lines("Address Resolution Protocol (reply)",
                   ethernet_hw,
                   ip_proto,
                   size_6,
                   size_4,
                   "    Opcode: reply (0x0002)",
                   {"    Sender hardware address: 00:a0:c9:14:c8:29",
                    "    Sender protocol address: 10.0.0.2",
                    "    Target hardware address: 08:00:20:01:02:03",
                    "    Target protocol address: 10.0.0.1"})},
        {"Ieee802HardwareHasMacText",
         arp_frame("0006 0800 06 04 0002 00a0c914c829 0a000002 080020010203 0a000001"),
         "ARP",
         "10.0.0.2 is at 00:a0:c9:14:c8:29",
         arp_lines("Address Resolution Protocol (reply)",
                   "    Hardware type: IEEE 802 (0x0006)",
                   ip_proto,
                   size_6,
                   size_4,
                   "    Opcode: reply (0x0002)",
                   {"    Sender hardware address: 00:a0:c9:14:c8:29",
                    "    Sender protocol address: 10.0.0.2",
                    "    Target hardware address: 08:00:20:01:02:03",
                    "    Target protocol address: 10.0.0.1"})},
        {"ArcnetHardwareIsHex",
         arp_frame("0007 0800 01 04 0002 2a 0a000001 3b 0a000002"),
         "ARP",
         "10.0.0.1 is at 2A",
         arp_lines("Address Resolution Protocol (reply)",
                   "    Hardware type: ARCNET (0x0007)",
                   ip_proto,
                   "    Hardware size: 1",
                   size_4,
                   "    Opcode: reply (0x0002)",
                   {"    Sender hardware address: 2A",
                    "    Sender protocol address: 10.0.0.1",
                    "    Target hardware address: 3B",
                    "    Target protocol address: 10.0.0.2"})},
        {"NoProtocolAddresses",
         arp_frame("0001 0800 06 00 0001 080020010203 000000000000"),
         "ARP",
         "Who has <No address>?  Tell <No address>",
         arp_lines(
             "Address Resolution Protocol (request)",
             ethernet_hw,
             ip_proto,
             size_6,
             "    Protocol size: 0",
             "    Opcode: request (0x0001)",
             {"    Sender hardware address: 08:00:20:01:02:03", "    Target hardware address: 00:00:00:00:00:00"})},
        {"OtherProtocolAddressesAreHex",
         arp_frame("0001 809b 06 04 0001 080020010203 0001ff02 000000000000 0001ff03"),
         "ARP",
         "Who has 0001FF03?  Tell 0001FF02",
         arp_lines("Address Resolution Protocol (request)",
                   ethernet_hw,
                   "    Protocol type: Appletalk (0x809b)",
                   size_6,
                   size_4,
                   "    Opcode: request (0x0001)",
                   {"    Sender hardware address: 08:00:20:01:02:03",
                    "    Sender protocol address: 0001FF02",
                    "    Target hardware address: 00:00:00:00:00:00",
                    "    Target protocol address: 0001FF03"})},
        {"ReverseRequest",
         arp_frame("0001 0800 06 04 0003 080020010203 00000000 080020010203 00000000", 0x8035),
         "RARP",
         "Who is 08:00:20:01:02:03?  Tell 08:00:20:01:02:03",
         arp_lines("Address Resolution Protocol (reverse request)",
                   ethernet_hw,
                   ip_proto,
                   size_6,
                   size_4,
                   "    Opcode: reverse request (0x0003)",
                   {"    Sender hardware address: 08:00:20:01:02:03",
                    "    Sender protocol address: 0.0.0.0",
                    "    Target hardware address: 08:00:20:01:02:03",
                    "    Target protocol address: 0.0.0.0"})},
        {"ReverseReply",
         arp_frame("0001 0800 06 04 0004 00a0c914c829 0a000002 080020010203 0a000001", 0x8035),
         "RARP",
         "00:a0:c9:14:c8:29 is at 10.0.0.2",
         ""},
        {"InverseRequest",
         arp_frame("0001 0800 06 04 0008 080020010203 0a000001 00a0c914c829 00000000"),
         "Inverse ARP",
         "Who is 00:a0:c9:14:c8:29?  Tell 08:00:20:01:02:03",
         ""},
        {"InverseReply",
         arp_frame("0001 0800 06 04 0009 00a0c914c829 0a000002 080020010203 0a000001"),
         "Inverse ARP",
         "00:a0:c9:14:c8:29 is at 10.0.0.2",
         ""},
        {"UnknownOpcode",
         arp_frame("0063 0800 02 04 0005 abcd 0a000001 ef01 0a000002"),
         "ARP",
         "Unknown ARP opcode 0x0005",
         arp_lines("Address Resolution Protocol (opcode 0x0005)",
                   "    Hardware type: Unknown (0x0063)",
                   ip_proto,
                   "    Hardware size: 2",
                   size_4,
                   "    Opcode: Unknown (0x0005)",
                   {"    Sender hardware address: ABCD",
                    "    Sender protocol address: 10.0.0.1",
                    "    Target hardware address: EF01",
                    "    Target protocol address: 10.0.0.2"})},
        // Short packets are data and set no column of their own.
        {"CutShortIsData",
         arp_frame("0001 0800 06 04 0001 080020010203 0a000001 000000000000 0a0000"),
         "Ethernet",
         "Ethernet II",
         lines({"Data (27 bytes)"})},
        {"FixedPartCutShortIsData",
         arp_frame("0001 0800 0604 00"),
         "Ethernet",
         "Ethernet II",
         lines({"Data (7 bytes)"})},
    };
}

std::string atmarp_head(const char *title, const char *shtl, const char *sstl, const char *opcode, const char *spln,
                        const char *thtl, const char *tstl, const char *tpln)
{
    return lines(
        {title, "    Hardware type: ATM (RFC 2225) (0x0013)", ip_proto, shtl, sstl, opcode, spln, thtl, tstl, tpln});
}

const char *const icd_nsap = "47 0005 80ffe1000000f21a1d44 0020481a1d44 00";

std::vector<tree_case> atmarp_cases()
{
    return {
        {"E164SenderRequest",
         arp_frame("0013 0800 4c 00 0001 04 00 00 04 313233343536373839303132 0a000001 0a000002"),
         "ATMARP",
         "Who has 10.0.0.2?  Tell 10.0.0.1",
         atmarp_head("ATM Address Resolution Protocol (request)",
                     "    Sender ATM number type and length: 76",
                     "    Sender ATM subaddress length: 0",
                     "    Opcode: request (0x0001)",
                     "    Sender protocol size: 4",
                     "    Target ATM number type and length: 0",
                     "    Target ATM subaddress length: 0",
                     "    Target protocol size: 4") +
             lines({"    Sender ATM number (E.164): 123456789012",
                    "    Sender protocol address: 10.0.0.1",
                    "    Target protocol address: 10.0.0.2"})},
        {"NsapSenderReply",
         arp_frame((std::string("0013 0800 14 02 0002 04 00 00 00") + icd_nsap + "abcd 0a000001").c_str()),
         "ATMARP",
         "10.0.0.1 is at 47000580FFE1000000F21A1D44002048...,ABCD",
         atmarp_head("ATM Address Resolution Protocol (reply)",
                     "    Sender ATM number type and length: 20",
                     "    Sender ATM subaddress length: 2",
                     "    Opcode: reply (0x0002)",
                     "    Sender protocol size: 4",
                     "    Target ATM number type and length: 0",
                     "    Target ATM subaddress length: 0",
                     "    Target protocol size: 0") +
             lines({"    Sender ATM number (NSAP): 47000580FFE1000000F21A1D44002048...",
                    "        International Code Designator: 0x0005",
                    "        High Order DSP: 80FFE1000000F21A1D44",
                    "        End System Identifier: 0020481A1D44",
                    "        Selector: 0x00",
                    "    Sender ATM subaddress: ABCD",
                    "    Sender protocol address: 10.0.0.1"})},
        {"InverseRequestWithSubaddresses",
         arp_frame("0013 0800 47 01 0008 00 47 01 00 35353531323334 01 35353539383736 02"),
         "Inverse ATMARP",
         "Who is 5559876,02?  Tell 5551234,01",
         ""},
        {"InverseReply",
         arp_frame("0013 0800 47 00 0009 04 00 00 00 35353539383736 0a000001"),
         "Inverse ATMARP",
         "5559876 is at 10.0.0.1",
         ""},
        {"Nak",
         arp_frame("0013 0800 00 00 000a 04 00 00 00 0a000001"),
         "ATMARP",
         "I don't know where 10.0.0.1 is",
         atmarp_head("ATM Address Resolution Protocol (nak)",
                     "    Sender ATM number type and length: 0",
                     "    Sender ATM subaddress length: 0",
                     "    Opcode: Unknown (0x000a)",
                     "    Sender protocol size: 4",
                     "    Target ATM number type and length: 0",
                     "    Target ATM subaddress length: 0",
                     "    Target protocol size: 0") +
             lines({"    Sender protocol address: 10.0.0.1"})},
        {"ReverseOpcodesAreUnknown",
         arp_frame("0013 0800 00 00 0004 00 00 00 00"),
         "ATMRARP",
         "Unknown ATMARP opcode 0x0004",
         atmarp_head("ATM Address Resolution Protocol (opcode 0x0004)",
                     "    Sender ATM number type and length: 0",
                     "    Sender ATM subaddress length: 0",
                     "    Opcode: reverse reply (0x0004)",
                     "    Sender protocol size: 0",
                     "    Target ATM number type and length: 0",
                     "    Target ATM subaddress length: 0",
                     "    Target protocol size: 0")},
        {"LongE164NumberIsCutInTheInfo",
         arp_frame("0013 0800 59 00 0002 04 00 00 00 31323334353637383930313233343536373839303132333435 0a000001"),
         "ATMARP",
         "10.0.0.1 is at 12345678901234567890...",
         ""},
        {"CutShortIsData",
         arp_frame("0013 0800 4c 00 0001 04 00 00 04 3132333435363738393031320a000001 0a00"),
         "Ethernet",
         "Ethernet II",
         lines({"Data (30 bytes)"})},
        {"FixedPartCutShortIsData",
         arp_frame("0013 0800 4c 00 0001 04 00 00"),
         "Ethernet",
         "Ethernet II",
         lines({"Data (11 bytes)"})},
    };
}

const int arp_added = add_samples("arp", arp_cases());
const int atmarp_added = add_samples("atmarp", atmarp_cases());

INSTANTIATE_TEST_SUITE_P(Arp, DecodedFrames, testing::ValuesIn(arp_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(AtmArp, DecodedFrames, testing::ValuesIn(atmarp_cases()), case_name());

// The parts of an NSAP address by its AFI, the target number of an otherwise empty request.
std::vector<tree_case> nsap_cases()
{
    auto nsap_request = [](const char *nsap) {
        return arp_frame((std::string("0013 0800 00 00 0001 00 14 00 00") + nsap).c_str());
    };
    const char *const info = "Who has <No address>?  Tell <No address>";
    return {
        {"Icd",
         nsap_request(icd_nsap),
         "ATMARP",
         info,
         lines({"    Target ATM number (NSAP): 47000580FFE1000000F21A1D44002048...",
                "        International Code Designator: 0x0005",
                "        High Order DSP: 80FFE1000000F21A1D44",
                "        End System Identifier: 0020481A1D44",
                "        Selector: 0x00"})},
        {"DccGroup",
         nsap_request("bd 0840 000000000000000000aa 0800200102 03 7f"),
         "ATMARP",
         info,
         lines({"    Target ATM number (NSAP): BD0840000000000000000000AA080020...",
                "        Data Country Code (group): 0x0840",
                "        High Order DSP: 000000000000000000AA",
                "        End System Identifier: 080020010203",
                "        Selector: 0x7F"})},
        {"E164",
         nsap_request("45 0000001555123400 00000001 080020010203 01"),
         "ATMARP",
         info,
         lines({"    Target ATM number (NSAP): 45000000155512340000000001080020...",
                "        E.164 ISDN: 0000001555123400",
                "        High Order DSP: 00000001",
                "        End System Identifier: 080020010203",
                "        Selector: 0x01"})},
        {"UnknownAfi",
         nsap_request("11 000102030405060708090a0b0c0d0e0f101112"),
         "ATMARP",
         info,
         lines({"    Target ATM number (NSAP): 11000102030405060708090A0B0C0D0E...",
                "        Unknown AFI: 0x11",
                "        Rest of address: 000102030405060708090A0B0C0D0E0F..."})},
    };
}

const int nsap_added = add_samples("atmarp-nsap", nsap_cases());

INSTANTIATE_TEST_SUITE_P(AtmArpNsap, DecodedFrames, testing::ValuesIn(nsap_cases()), case_name());

// Called by other decoders with the address's own length: a part that does not fit in it is not
// read from the bytes after it, and what is left of the address is raw data.
TEST(AtmArp, NsapPartsEndWithTheAddressLength)
{
    std::vector<uint8_t> bytes = hex(icd_nsap) + hex("aabbccdd");
    struct {
        int length;
        std::string lines;
    } cases[] = {
        {12, lines({"International Code Designator: 0x0005", raw_data_line(9)})},
        {22,
         lines({"International Code Designator: 0x0005",
                "High Order DSP: 80FFE1000000F21A1D44",
                "End System Identifier: 0020481A1D44",
                "Selector: 0x00"})},
        {1, lines({"Unknown AFI: 0x01", "Rest of address: "})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        bytes[0] = c.length == 1 ? 0x01 : 0x47;
        decoded_frame out = decode_with(bytes, [&](const uint8_t *pd, frame_data *, proto_node *tree) {
            arp_dissect_atm_nsap(pd, 0, c.length, tree);
        });
        EXPECT_EQ(out.tree, c.lines);
    }
}

TEST(AtmArp, E164NumberFoundByAbbreviation)
{
    decode_frame(arp_frame("0013 0800 4c 00 0001 04 00 00 04 313233343536373839303132 0a000001 0a000002"));
    std::vector<const field_info *> number = last_fields("arp.src.atm_num_e164");
    ASSERT_EQ(number.size(), 1u);
    EXPECT_STREQ(number[0]->value.string, "123456789012");
    EXPECT_EQ(number[0]->length, 12);
}

}  // namespace
