// AARP: requests, replies and probes in both opcode byte orders, other address kinds, short packets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"

namespace {

// An AARP packet for AppleTalk over Ethernet from 08:00:20:01:02:03 (1000.20) about 1000.42.
std::vector<uint8_t> aarp_frame(const char *opcode)
{
    return ether2_header(0x80f3) + hex("0001 809b 06 04") + hex(opcode) +
           hex("080020010203 00 03e8 14  000000000000 00 03e8 2a");
}

std::string aarp_lines(const char *title, const char *opcode_line)
{
    return lines({title,
                  "    Hardware type: Ethernet (0x0001)",
                  "    Protocol type: Appletalk (0x809b)",
                  "    Hardware size: 6",
                  "    Protocol size: 4",
                  opcode_line,
                  "    Sender hardware address: 08:00:20:01:02:03",
                  "    Sender ID: 1000.20",
                  "    Target hardware address: 00:00:00:00:00:00",
                  "    Target ID: 1000.42"});
}

std::vector<tree_case> aarp_cases()
{
    const char *request = "AppleTalk Address Resolution Protocol (request)";
    const char *reply = "AppleTalk Address Resolution Protocol (reply)";
    const char *probe = "AppleTalk Address Resolution Protocol (probe)";
    return {
        {"Request",
         aarp_frame("0001"),
         "AARP",
         "Who has 1000.42?  Tell 1000.20",
         aarp_lines(request, "    Opcode: request (1)")},
        {"RequestSwapped",
         aarp_frame("0100"),
         "AARP",
         "Who has 1000.42?  Tell 1000.20",
         aarp_lines(request, "    Opcode: request (256)")},
        {"Reply",
         aarp_frame("0002"),
         "AARP",
         "1000.20 is at 08:00:20:01:02:03",
         aarp_lines(reply, "    Opcode: reply (2)")},
        {"ReplySwapped",
         aarp_frame("0200"),
         "AARP",
         "1000.20 is at 08:00:20:01:02:03",
         aarp_lines(reply, "    Opcode: reply (512)")},
        {"Probe", aarp_frame("0003"), "AARP", "Is there a 1000.42", aarp_lines(probe, "    Opcode: probe (3)")},
        {"ProbeSwapped",
         aarp_frame("0300"),
         "AARP",
         "Is there a 1000.42",
         aarp_lines(probe, "    Opcode: probe (768)")},
        {"UnknownOpcode",
         aarp_frame("0007"),
         "AARP",
         "Unknown AARP opcode 0x0007",
         aarp_lines("AppleTalk Address Resolution Protocol (opcode 0x0007)", "    Opcode: Unknown (7)")},
        // Addresses of other kinds or lengths are shown in hex.
        {"OtherAddressKinds",
         ether2_header(0x80f3) + hex("0003 0800 02 03 0001 0a0b 010203 0c0d 040506"),
         "AARP",
         "Who has 040506?  Tell 010203",
         lines({"AppleTalk Address Resolution Protocol (request)",
                "    Hardware type: Unknown (0x0003)",
                "    Protocol type: IP (0x0800)",
                "    Hardware size: 2",
                "    Protocol size: 3",
                "    Opcode: request (1)",
                "    Sender hardware address: 0A0B",
                "    Sender ID: 010203",
                "    Target hardware address: 0C0D",
                "    Target ID: 040506"})},
        {"AddressesCutShort",
         ether2_header(0x80f3) + hex("0001 809b 06 04 0001 080020010203 00 03e8 14 0000"),
         "Ethernet",
         "Ethernet II",
         lines({raw_data_line(20)})},
        {"FixedPartCutShort",
         ether2_header(0x80f3) + hex("0001 809b 06 04 00"),
         "Ethernet",
         "Ethernet II",
         lines({raw_data_line(7)})},
    };
}

const int samples_added = add_samples("aarp", aarp_cases());
INSTANTIATE_TEST_SUITE_P(Aarp, DecodedFrames, testing::ValuesIn(aarp_cases()), case_name());

}  // namespace
