// BOOTP and DHCP: the fixed header, the option kinds and special options, the NetWare/IP
// sub-options, and headers and options the capture cuts short.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

#include "decoder-harness.h"

namespace {

// A message from an Ethernet client 00:11:22:33:44:55 with transaction id 0x12345678, the broadcast
// flag set, the given addresses, server and file names, and the options after the magic cookie.
std::vector<uint8_t> bootp_message(uint8_t op, const std::vector<uint8_t> &options,
                                   const char *addresses = "00000000 00000000 00000000 00000000",
                                   const std::vector<uint8_t> &sname = filler(64),
                                   const std::vector<uint8_t> &file = filler(128), const char *cookie = "63825363")
{
    return std::vector<uint8_t>{op} + hex("01 06 00 12345678 0003 8000") + hex(addresses) +
           hex("001122334455 00000000000000000000") + sname + file + hex(cookie) + options;
}

std::vector<uint8_t> bootp_frame(uint8_t op, const std::vector<uint8_t> &options)
{
    std::vector<uint8_t> message = bootp_message(op, options);
    return ipv4_frame(17, udp_header(op == 1 ? 68 : 67, op == 1 ? 67 : 68, message.size()) + message);
}

std::vector<uint8_t> bootp_frame(const std::vector<uint8_t> &message)
{
    return ipv4_frame(17, udp_header(68, 67, message.size()) + message);
}

std::vector<uint8_t> first_bytes(std::vector<uint8_t> bytes, size_t n)
{
    bytes.resize(n);
    return bytes;
}

// A name field of size bytes holding text.
std::vector<uint8_t> name_field(const std::string &text, size_t size)
{
    std::vector<uint8_t> field(text.begin(), text.end());
    field.resize(size, 0);
    return field;
}

const std::string request_header_lines = lines({"Bootstrap Protocol",
                                                "    Boot Request",
                                                "    Hardware type: Ethernet",
                                                "    Hardware address length: 6",
                                                "    Hops: 0",
                                                "    Transaction ID: 0x12345678",
                                                "    Seconds elapsed: 3",
                                                "    Broadcast flag: 0x8000",
                                                "    Client IP address: 0.0.0.0 (0.0.0.0)",
                                                "    Your (client) IP address: 0.0.0.0 (0.0.0.0)",
                                                "    Next server IP address: 0.0.0.0 (0.0.0.0)",
                                                "    Relay agent IP address: 0.0.0.0 (0.0.0.0)",
                                                "    Client hardware address: 00:11:22:33:44:55",
                                                "    Server host name not given",
                                                "    Boot file name not given",
                                                "    Magic cookie: (OK)"});

std::vector<tree_case> bootp_cases()
{
    return {
        {"DiscoverWithItsOptions",
         bootp_frame(1, hex("3501 01 3703 010350 3304 ffffffff 3904 05dc0240 ff")),
         "BOOTP",
         "Boot Request from 00:11:22:33:44:55",
         request_header_lines + lines({"    Option 53: DHCP Message Type = DHCP Discover",
                                       "    Option 55: Parameter Request List",
                                       "        1 = Subnet Mask",
                                       "        3 = Router",
                                       "        Unknown Option Code: 80",
                                       "    Option 51: IP Address Lease Time = infinity",
                                       "    Option 57: Maximum DHCP Message Size",
                                       "        Value: 1500",
                                       "        Value: 576",
                                       "    End Option"})},
        {"ReplyWithNamesAndAddresses",
         ipv4_frame(17,
                    udp_header(67, 68, 240 + 7) + bootp_message(2,
                                                                hex("3501 05 0104 ffffff00 ff"),
                                                                "00000000 0a000005 0a000001 00000000",
                                                                name_field("server1", 64),
                                                                name_field("pxelinux.0", 128))),
         "BOOTP",
         "Boot Reply",
         lines({"    Your (client) IP address: 10.0.0.5 (10.0.0.5)",
                "    Next server IP address: 10.0.0.1 (10.0.0.1)",
                "    Relay agent IP address: 0.0.0.0 (0.0.0.0)",
                "    Client hardware address: 00:11:22:33:44:55",
                "    Server host name: server1",
                "    Boot file name: pxelinux.0",
                "    Magic cookie: (OK)",
                "    Option 53: DHCP Message Type = DHCP ACK",
                "    Option 1: Subnet Mask = 255.255.255.0",
                "    End Option"})},
        {"OptionKinds",
         bootp_frame(2,
                     hex("0308 0a000001 0a000002 0c05 686f737431 1301 01 1b01 00 1301 02 1701 40 1a02 05dc "
                         "1804 00000e10 0204 ffffb9b0 3c03 616263 2e01 08 3501 09 1508 0a000000 ff000000 "
                         "2110 0a000000 0a000001 0b000000 0a000002 2b02 0102 3401 01 5002 0102 ff")),
         "BOOTP",
         "Boot Reply",
         lines({"    Option 3: Router",
                "        IP Address: 10.0.0.1",
                "        IP Address: 10.0.0.2",
                "    Option 12: Host Name = host1",
                "    Option 19: IP Forwarding = Enabled",
                "    Option 27: All Subnets are Local = No",
                "    Option 19: IP Forwarding = Invalid Value 2",
                "    Option 23: Default IP Time-to-Live = 64",
                "    Option 26: Interface MTU = 1500",
                "    Option 24: Path MTU Aging Timeout = 1 hour",
                "    Option 2: Time Offset (4 bytes)",
                "    Option 60: Vendor class identifier (3 bytes)",
                "    Option 46: NetBIOS over TCP/IP Node Type = H-node",
                "    Option 53: DHCP Message Type = DHCP Unknown Message Type",
                "    Option 21: Policy Filter = 10.0.0.0/255.0.0.0",
                "    Option 33: Static Route",
                "        Destination IP Address/Router: 10.0.0.0/10.0.0.1",
                "        Destination IP Address/Router: 11.0.0.0/10.0.0.2",
                "    Option 43: Vendor-Specific Information",
                "    Option 52: Option Overload = 1",
                "    Unknown Option Code: 80 (2 bytes)",
                "    End Option"})},
        {"ClientIdentifier",
         bootp_frame(1, hex("3d07 01 001122334455 3d03 000102")),
         "BOOTP",
         "Boot Request from 00:11:22:33:44:55",
         lines({"    Option 61: Client identifier",
                "        Hardware type: Ethernet",
                "        Client hardware address: 00:11:22:33:44:55",
                "    Option 61: Client identifier (3 bytes)"})},
        // An unknown sub-option is passed by its length, so the ones after it read right.
        {"NetWareSuboptions",
         bootp_frame(1,
                     hex("3f25 0100 050101 080103 0b040a000001 06040a000002 07080a0000030a000004 0c02aabb "
                         "0a0100 ff")),
         "BOOTP",
         "Boot Request from 00:11:22:33:44:55",
         lines({"    Option 63: Novell Options",
                "        Suboption 1: NWIP does not exist on subnet",
                "        Suboption 5: Broadcast for nearest Netware server",
                "        Suboption 8: Autoretries = 3",
                "        Suboption 11: Primary DSS  = 10.0.0.1",
                "        Suboption 6 : Preferred DSS server = 10.0.0.2",
                "        Suboption 7: Nearest NWIP server",
                "            IP Address: 10.0.0.3",
                "            IP Address: 10.0.0.4",
                "        Unknown suboption 12",
                "        Suboption 10: Do NOT support NetWare/IP v1.1",
                "    End Option"})},
        {"SuboptionPastItsOption",
         bootp_frame(1, hex("3f04 0100 0705 ff")),
         "BOOTP",
         "Boot Request from 00:11:22:33:44:55",
         lines({"    Option 63: Novell Options",
                "        Suboption 1: NWIP does not exist on subnet",
                "        " + raw_data_line(2),
                "    End Option"})},
        {"PaddingUpToTheEnd",
         bootp_frame(1, hex("3501 03") + filler(20)),
         "BOOTP",
         "Boot Request from 00:11:22:33:44:55",
         lines({"    Magic cookie: (OK)", "    Option 53: DHCP Message Type = DHCP Request", "    Padding"})},
        // Options 53 and 46 without a value byte, and values too short for their kind.
        {"ValuesTooShort",
         bootp_frame(1, hex("3500 2e00 3302 0102 1300 ff")),
         "BOOTP",
         "Boot Request from 00:11:22:33:44:55",
         lines({"    Option 53: DHCP Message Type",
                "    Option 46: NetBIOS over TCP/IP Node Type",
                "    Option 51: IP Address Lease Time",
                "    " + raw_data_line(2),
                "    Option 19: IP Forwarding",
                "    End Option"})},
        {"ValuePastTheCapture",
         bootp_frame(1, hex("3501 01 0c10 6162")),
         "BOOTP",
         "Boot Request from 00:11:22:33:44:55",
         lines({"    Option 53: DHCP Message Type = DHCP Discover", "    " + raw_data_line(4)})},
        {"LengthBytePastTheCapture",
         bootp_frame(1, hex("0c")),
         "BOOTP",
         "Boot Request from 00:11:22:33:44:55",
         lines({"    Magic cookie: (OK)", "    " + raw_data_line(1)})},
        {"OtherCookie",
         bootp_frame(bootp_message(2, {}, "00000000 00000000 00000000 00000000", filler(64), filler(128), "01020304")),
         "BOOTP",
         "Boot Reply",
         lines({"    Boot file name not given", "    Magic cookie: 1.2.3.4 (1.2.3.4)"})},
        // A header cut short: the fields that were captured, then raw data.
        {"HeaderCutInTheServerName",
         bootp_frame(first_bytes(bootp_message(1, {}), 60)),
         "BOOTP",
         "Boot Request from 00:11:22:33:44:55",
         lines({"    Client hardware address: 00:11:22:33:44:55", "    " + raw_data_line(16)})},
        {"HeaderCutInTheHardwareAddress",
         bootp_frame(hex("01 01 06 00 12345678 0003 8000") + filler(16) + hex("0011")),
         "BOOTP",
         "Boot Request from (not captured)",
         lines({"    Relay agent IP address: 0.0.0.0 (0.0.0.0)", "    " + raw_data_line(2)})},
        {"OneByte", bootp_frame(hex("02")), "BOOTP", "Boot Reply", lines({"Bootstrap Protocol", "    Boot Reply"})},
    };
}

const int samples_added = add_samples("bootp", bootp_cases());

INSTANTIATE_TEST_SUITE_P(Bootp, DecodedFrames, testing::ValuesIn(bootp_cases()), case_name());

TEST(Bootp, MagicCookieFiltersAsItsAddress)
{
    decode_frame(bootp_frame(1, hex("ff")));
    auto cookie = last_fields("bootp.cookie");
    ASSERT_EQ(cookie.size(), 1u);
    EXPECT_EQ(cookie[0]->value.ipv4.address, ntohl(inet_addr("99.130.83.99")));
    auto flag = last_fields("bootp.flag");
    ASSERT_EQ(flag.size(), 1u);
    EXPECT_EQ(flag[0]->value.uinteger, 0x8000u);
}

}  // namespace
