// CDP over SNAP: the header, every TLV type, the address list with its cut-short addresses, the
// capabilities, multi-line texts, and TLVs whose lengths cannot be walked over.
#include <gtest/gtest.h>

#include <cstring>

#include "decoder-harness.h"
#include "llc-frames.h"

namespace {

std::vector<uint8_t> be16(size_t v)
{
    return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

std::vector<uint8_t> text(const char *s)
{
    return std::vector<uint8_t>(s, s + std::strlen(s));
}

// A TLV whose length field covers its header and value.
std::vector<uint8_t> tlv(uint16_t type, const std::vector<uint8_t> &value)
{
    return be16(type) + be16(value.size() + 4) + value;
}

// Version 2, TTL 180, checksum 0xabcd, then the TLVs.
std::vector<uint8_t> cdp_frame(const std::vector<uint8_t> &tlvs)
{
    return snap_in_8023("00000c 2000", hex("02b4abcd") + tlvs);
}

const char *const cdp_info = "Cisco Discovery Protocol";

std::string header_lines()
{
    return lines({"Cisco Discovery Protocol", "    Version: 2", "    TTL: 180 seconds", "    Checksum: 0xabcd"});
}

std::string tlv_lines(const char *label, const char *type, size_t length, std::initializer_list<std::string_view> more)
{
    std::string out = lines({std::string("    ") + label,
                             std::string("        Type: ") + type,
                             "        Length: " + std::to_string(length)});
    for (std::string_view line : more)
        out += "        " + std::string(line) + "\n";
    return out;
}

const std::vector<uint8_t> ip_address = hex("01 01 cc 0004 0a000001");

std::string ip_address_lines(const char *indent = "        ")
{
    std::string i(indent);
    return lines({i + "IP address: 10.0.0.1",
                  i + "    Protocol type: NLPID",
                  i + "    Protocol length: 1",
                  i + "    Protocol: IP",
                  i + "    Address length: 4",
                  i + "    IP address: 10.0.0.1"});
}

std::vector<tree_case> cdp_cases()
{
    return {
        {"EveryTlv",
         cdp_frame(tlv(1, text("switch")) + tlv(2, hex("00000001") + ip_address) + tlv(3, text("Fa0/1")) +
                   tlv(4, hex("00000029")) + tlv(5, text("IOS 12.0\nCopyright\n(c) Cisco")) +
                   tlv(6, text("cisco 2500"))),
         "CDP",
         cdp_info,
         header_lines() + tlv_lines("Device ID: switch", "Device ID (0x0001)", 10, {"Device ID: switch"}) +
             tlv_lines("Addresses", "Addresses (0x0002)", 17, {"Number of addresses: 1"}) + ip_address_lines() +
             tlv_lines("Port ID: Fa0/1", "Port ID (0x0003)", 9, {"Sent through Interface: Fa0/1"}) +
             tlv_lines("Capabilities",
                       "Capabilities (0x0004)",
                       8,
                       {"Capabilities: 0x00000029",
                        "    .... .... .... .... .... .... .... ...1 = Performs level 3 routing",
                        "    .... .... .... .... .... .... .... ..0. = Doesn't perform level 2 transparent bridging",
                        "    .... .... .... .... .... .... .... .0.. = Doesn't perform level 2 source-route bridging",
                        "    .... .... .... .... .... .... .... 1... = Performs level 2 switching",
                        "    .... .... .... .... .... .... ...0 .... = Doesn't send or receive packets for "
                        "network-layer protocols",
                        "    .... .... .... .... .... .... ..1. .... = Doesn't forward IGMP Report packets on "
                        "nonrouter ports",
                        "    .... .... .... .... .... .... .0.. .... = Doesn't provide level 1 functionality"}) +
             tlv_lines("Software Version",
                       "Software version (0x0005)",
                       32,
                       {"Software Version: IOS 12.0", "                  Copyright", "                  (c) Cisco"}) +
             tlv_lines("Platform: cisco 2500", "Platform (0x0006)", 14, {"Platform: cisco 2500"})},
        // A byte other than 0 right after a Port ID TLV makes it three bytes longer.
        {"PortIdFollowedByNonZeroIsLonger",
         cdp_frame(tlv(3, text("Fa0")) + text("/12") + tlv(6, text("c"))),
         "CDP",
         cdp_info,
         header_lines() + tlv_lines("Port ID: Fa0/12", "Port ID (0x0003)", 7, {"Sent through Interface: Fa0/12"}) +
             tlv_lines("Platform: c", "Platform (0x0006)", 5, {"Platform: c"})},
        // ... and when that byte is not captured, it counts as 0.
        {"PortIdAtTheEnd",
         cdp_frame(tlv(3, text("Fa0"))),
         "CDP",
         cdp_info,
         header_lines() + tlv_lines("Port ID: Fa0", "Port ID (0x0003)", 7, {"Sent through Interface: Fa0"})},
        // Texts end at their TLV even without a NUL, and at a NUL inside it.
        {"TextsEndAtTheirTlvOrNul",
         cdp_frame(tlv(1, text("ab")) + tlv(6, hex("41004242")) + tlv(1, text("cd"))),
         "CDP",
         cdp_info,
         header_lines() + tlv_lines("Device ID: ab", "Device ID (0x0001)", 6, {"Device ID: ab"}) +
             tlv_lines("Platform: A", "Platform (0x0006)", 8, {"Platform: A"}) +
             tlv_lines("Device ID: cd", "Device ID (0x0001)", 6, {"Device ID: cd"})},
        // Not an IPv4 address: the protocol and address in hex; an unknown protocol type by number.
        {"OtherAddressesInHex",
         cdp_frame(tlv(2, hex("00000003 01 01 81 0002 4711 02 03 aaaa03 0003 010203 07 00 0000"))),
         "CDP",
         cdp_info,
         header_lines() + tlv_lines("Addresses", "Addresses (0x0002)", 29, {"Number of addresses: 3"}) +
             lines({"        Address: 4711",
                    "            Protocol type: NLPID",
                    "            Protocol length: 1",
                    "            Protocol: CLNP",
                    "            Address length: 2",
                    "            Address: 4711",
                    "        Address: 010203",
                    "            Protocol type: 802.2",
                    "            Protocol length: 3",
                    "            Protocol: AAAA03",
                    "            Address length: 3",
                    "            Address: 010203",
                    "        Address: ",
                    "            Protocol type: Unknown (0x07)",
                    "            Protocol length: 0",
                    "            Protocol: ",
                    "            Address length: 0",
                    "            Address: "})},
        // The last address runs past its TLV: "Truncated address", and the walk goes on after the TLV.
        {"LastAddressCutShort",
         cdp_frame(tlv(2, hex("00000002") + ip_address + hex("01 01 cc 0004 0a00")) + tlv(6, text("c"))),
         "CDP",
         cdp_info,
         header_lines() + tlv_lines("Addresses", "Addresses (0x0002)", 24, {"Number of addresses: 2"}) +
             ip_address_lines() +
             lines({"        Truncated address",
                    "            Protocol type: NLPID",
                    "            Protocol length: 1",
                    "            Protocol: IP",
                    "            Address length: 4",
                    "            Address: 0A00 (truncated)"}) +
             tlv_lines("Platform: c", "Platform (0x0006)", 5, {"Platform: c"})},
        {"AddressProtocolCutShort",
         cdp_frame(tlv(2, hex("00000001 01 04 cc81"))),
         "CDP",
         cdp_info,
         header_lines() + tlv_lines("Addresses", "Addresses (0x0002)", 12, {"Number of addresses: 1"}) +
             lines({"        Truncated address",
                    "            Protocol type: NLPID",
                    "            Protocol length: 4",
                    "            Protocol: CC81 (truncated)"})},
        {"AddressWithItsTypeOnly",
         cdp_frame(tlv(2, hex("00000001 01"))),
         "CDP",
         cdp_info,
         header_lines() + tlv_lines("Addresses", "Addresses (0x0002)", 9, {"Number of addresses: 1"}) +
             lines({"        Truncated address", "            Protocol type: NLPID"})},
        // More addresses counted than the TLV holds: the list ends with the TLV.
        {"CountBeyondTheTlv",
         cdp_frame(tlv(2, hex("ffffffff") + ip_address)),
         "CDP",
         cdp_info,
         header_lines() + tlv_lines("Addresses", "Addresses (0x0002)", 17, {"Number of addresses: 4294967295"}) +
             ip_address_lines()},
        // An Addresses TLV too short for its count: its value is data, and the walk goes on.
        {"AddressesTooShortForTheirCount",
         cdp_frame(hex("0002 0006 0000") + tlv(6, text("c"))),
         "CDP",
         cdp_info,
         header_lines() + tlv_lines("Addresses", "Addresses (0x0002)", 6, {raw_data_line(2)}) +
             tlv_lines("Platform: c", "Platform (0x0006)", 5, {"Platform: c"})},
        {"UnknownTypeShowsItsData",
         cdp_frame(tlv(0x0009, hex("abcd")) + tlv(6, text("c"))),
         "CDP",
         cdp_info,
         header_lines() + tlv_lines("Type: Unknown (0x0009), length: 6", "Unknown (0x0009)", 6, {"Data"}) +
             tlv_lines("Platform: c", "Platform (0x0006)", 5, {"Platform: c"})},
        // An unknown TLV no longer than its header ends the walk; what follows is data.
        {"EmptyUnknownTypeEndsTheWalk",
         cdp_frame(tlv(0x0009, {}) + tlv(6, text("c"))),
         "CDP",
         cdp_info,
         header_lines() + tlv_lines("Type: Unknown (0x0009), length: 4", "Unknown (0x0009)", 4, {}) +
             lines({"    " + raw_data_line(5)})},
        // A known TLV shorter than its own header ends the walk: the rest is data.
        {"KnownTypeShorterThanItsHeader",
         cdp_frame(hex("0001 0002 4142") + tlv(6, text("c"))),
         "CDP",
         cdp_info,
         header_lines() + lines({"    " + raw_data_line(11)})},
        {"ZeroLengthEndsTheWalk",
         cdp_frame(hex("0006 0000 4142")),
         "CDP",
         cdp_info,
         header_lines() + lines({"    " + raw_data_line(6)})},
        {"TlvHeaderCutShort",
         cdp_frame(tlv(6, text("c")) + hex("0001 00")),
         "CDP",
         cdp_info,
         header_lines() + tlv_lines("Platform: c", "Platform (0x0006)", 5, {"Platform: c"}) +
             lines({"    " + raw_data_line(3)})},
        // Capabilities shorter than their word show nothing inside.
        {"ShortCapabilities",
         cdp_frame(tlv(4, hex("0001"))),
         "CDP",
         cdp_info,
         header_lines() + tlv_lines("Capabilities", "Capabilities (0x0004)", 6, {})},
        {"SoftwareVersionOfOneLine",
         cdp_frame(tlv(5, text("IOS\n"))),
         "CDP",
         cdp_info,
         header_lines() + tlv_lines("Software Version", "Software version (0x0005)", 8, {"Software Version: IOS"})},
        {"HeaderCutShort",
         snap_in_8023("00000c 2000", hex("02b4ab")),
         "CDP",
         cdp_info,
         lines({"Cisco Discovery Protocol", "    " + raw_data_line(3)})},
    };
}

const int samples_added = add_samples("cdp", cdp_cases());
INSTANTIATE_TEST_SUITE_P(Cdp, DecodedFrames, testing::ValuesIn(cdp_cases()), case_name());

// A TLV that runs past the captured bytes: its text ends there.
TEST(Cdp, TextEndsAtTheCapturedBytes)
{
    std::vector<uint8_t> frame = cdp_frame(tlv(1, text("switch-one")));
    frame.resize(frame.size() - 4);
    decoded_frame out = decode_frame(frame, KVN_ENCAP_ETHER, static_cast<uint32_t>(frame.size() + 4));
    EXPECT_EQ(tree_from(out.tree, "    Device ID: switch"),
              tlv_lines("Device ID: switch", "Device ID (0x0001)", 14, {"Device ID: switch"}));
}

}  // namespace
