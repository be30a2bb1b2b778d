// NetBIOS over IPX: name management and datagrams on the NetBIOS socket, the NWLink SMB datagram,
// the route's networks, and the SMB hand-off with and without a tree.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "decoder-harness.h"
#include "ipx-frames.h"
#include "smb-frames.h"

namespace {

std::vector<uint8_t> name(const char *text, uint8_t type)
{
    std::vector<uint8_t> out(text, text + std::strlen(text));
    out.resize(15, ' ');
    out.push_back(type);
    return out;
}

// Eight route slots: the first network 0x00000010, the others unused unless all are zero.
std::vector<uint8_t> networks(bool all_zero = false)
{
    return (all_zero ? filler(4) : hex("00000010")) + filler(28);
}

std::vector<uint8_t> nbipx_frame(uint8_t ipx_type, const std::vector<uint8_t> &payload)
{
    return ipx_frame(ipx_type, 0x0455, 0x0455, payload);
}

std::vector<uint8_t> nwlink_frame(uint8_t flags, uint8_t type, const std::vector<uint8_t> &payload)
{
    return ipx_frame(0,
                     0x0553,
                     0x0553,
                     networks() + std::vector<uint8_t>{flags, type} + hex("3412") + name("FRED", 0x00) +
                         name("SERVER", 0x20) + payload);
}

std::string name_lines(const char *label, const char *text, const char *type, const char *type_text)
{
    return "    " + std::string(label) + ": " + text + "<" + type + "> (" + type_text + ")\n        " + text +
           "\n        0x" + type + " (" + type_text + ")\n";
}

const std::string server = name_lines("Name", "SERVER         ", "20", "Server service");

std::string flag_lines(const char *value)
{
    return lines({std::string("    Name type flag: ") + value,
                  "        0... .... = Unique name",
                  "        .1.. .... = Name in use",
                  "        .... .0.. = Name not registered",
                  "        .... ..0. = Name not duplicated",
                  "        .... ...0 = Name not deregistered"});
}

const std::vector<uint8_t> smb_message = smb_request(0x72, hex("00 1f00") + filler(31, 0x02));

std::vector<tree_case> nbipx_cases()
{
    return {
        {"FindNameForServer",
         nbipx_frame(4, networks() + hex("40 01") + name("SERVER", 0x20)),
         "NBIPX",
         "Find name SERVER         <20>",
         lines({"NetBIOS over IPX", "    IPX Network: 00 00 00 10"}) + flag_lines("0x40") +
             lines({"    Packet Type: Find name (01)"}) + server},
        {"SessionEndAllZeroNetworks",
         nbipx_frame(20, networks(true) + hex("40 07") + name("SERVER", 0x20)),
         "NBIPX",
         "Session end",
         lines({"NetBIOS over IPX"}) + flag_lines("0x40") + lines({"    Packet Type: Session end (07)"}) + server},
        {"DatagramWithoutSmb",
         nbipx_frame(4, hex("00 0b") + name("SERVER", 0x20) + name("FRED", 0x00)),
         "NBIPX",
         "NetBIOS datagram over NBIPX",
         lines({"NetBIOS over IPX", "    Connection control: 0x00", "    Packet Type: Directed datagram (0B)"}) +
             name_lines("Receiver's Name", "SERVER         ", "20", "Server service") +
             name_lines("Sender's Name", "FRED           ", "00", "Workstation/Redirector")},
        {"DatagramNameCutShort",
         nbipx_frame(4, hex("00 0b") + name("SERVER", 0x20) + hex("4652")),
         "NBIPX",
         "NetBIOS datagram over NBIPX",
         lines({"NetBIOS over IPX", "    Connection control: 0x00", "    Packet Type: Directed datagram (0B)"}) +
             name_lines("Receiver's Name", "SERVER         ", "20", "Server service") +
             lines({"    " + raw_data_line(2)})},
        // The SMB message goes on whether or not a tree is built (the columns must agree).
        {"DatagramHandsSmbOn",
         nbipx_frame(4, hex("00 0b") + name("SERVER", 0x20) + name("FRED", 0x00) + smb_message),
         "SMB",
         "SMBnegprot Request",
         ""},
        {"NwlinkNameQuery",
         nwlink_frame(0x40, 1, {}),
         "NWLink",
         "Name Query for FRED           <00>",
         lines({"NetBIOS over IPX", "    IPX Network: 00 00 00 10"}) + flag_lines("0x40") +
             name_lines("Group name", "FRED           ", "00", "Workstation/Redirector") +
             name_lines("Node name", "SERVER         ", "20", "Server service") +
             lines({"    Packet Type: Name query (01)"})},
        {"NwlinkSmb", nwlink_frame(0x01, 2, smb_message), "SMB", "SMBnegprot Request", ""},
        {"NwlinkUnknownTypeIsData",
         nwlink_frame(0x40, 9, filler(100, 0x55)),
         "NWLink",
         "NetBIOS over IPX (NWLink)",
         lines({"NetBIOS over IPX", "    IPX Network: 00 00 00 10"}) + flag_lines("0x40") +
             name_lines("Group name", "FRED           ", "00", "Workstation/Redirector") +
             name_lines("Node name", "SERVER         ", "20", "Server service") +
             lines({"    Packet Type: Unknown (09)", raw_data_line(100)})},
        {"NwlinkFixedBytesCutShort",
         ipx_frame(0, 0x0553, 0x0553, networks() + hex("01")),
         "NWLink",
         "NWLink SMB Datagram (0x0553)",
         lines({raw_data_line(33)})},
    };
}

const int registered = add_samples("nbipx", nbipx_cases());
INSTANTIATE_TEST_SUITE_P(Nbipx, DecodedFrames, testing::ValuesIn(nbipx_cases()), case_name());

// A datagram of 100 bytes hands its last 66 to SMB, which shows them.
TEST(Nbipx, DatagramSmbShowsUnderTheTree)
{
    decoded_frame out = decode_frame(
        nbipx_frame(4, hex("00 0b") + name("SERVER", 0x20) + name("FRED", 0x00) + smb_message));
    EXPECT_EQ(smb_message.size(), 66u);
    EXPECT_NE(out.tree.find("\nServer Message Block Protocol\n"), std::string::npos) << out.tree;
}

}  // namespace
