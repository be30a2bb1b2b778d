// DDP over Ethernet, null/loopback and PPP, its type texts and addresses, and RTMP and NBP after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"

namespace {

// A DDP header from net 1000 node 20 socket 253 to net 2000 node 255 socket 2, with hop count 3
// and length 26, then the payload.
std::vector<uint8_t> ddp(uint8_t type, const std::vector<uint8_t> &payload)
{
    return hex("0c1a 0000 07d0 03e8 ff 14 02 fd") + std::vector<uint8_t>{type} + payload;
}

std::vector<uint8_t> ddp_frame(uint8_t type, const std::vector<uint8_t> &payload)
{
    return ether2_header(0x809b) + ddp(type, payload);
}

std::string ddp_lines(const char *type_line)
{
    return lines({"Datagram Delivery Protocol",
                  "    Hop count: 3",
                  "    Datagram length: 26",
                  "    Checksum: 0",
                  "    Destination Net: 2000",
                  "    Source Net: 1000",
                  "    Destination Node: 255",
                  "    Source Node: 20",
                  "    Destination Socket: 2",
                  "    Source Socket: 253",
                  type_line});
}

const char *const rtmp_type = "    Protocol type: AppleTalk Routing Table response or data (1)";
const char *const nbp_type = "    Protocol type: AppleTalk Name Binding Protocol packet (2)";

// An NBP tuple for net 1000 node 20 socket 253 and its three strings.
std::vector<uint8_t> nbp_tuple(const std::vector<uint8_t> &strings)
{
    return hex("03e8 14 fd 00") + strings;
}
const std::vector<uint8_t> lookup_strings = hex("01 3d  0b 4c61736572577269746572  01 2a");

std::string string_lines(const char *name, const char *text, int length)
{
    std::string data = std::string("            Data: ") + text;
    std::string length_line = "            Length: " + std::to_string(length);
    return lines({std::string("        ") + name + ": " + text, length_line, data});
}

std::string tuple_head(int number)
{
    return lines({"    Node " + std::to_string(number),
                  "        Network: 1000",
                  "        Node: 20",
                  "        Port: 253",
                  "        Enumerator: 0"});
}

std::string lookup_tuple_lines(int number)
{
    return tuple_head(number) + string_lines("Object", "=", 1) + string_lines("Type", "LaserWriter", 11) +
           string_lines("Zone", "*", 1);
}

std::string nbp_head(const char *control, const char *operation, int count, const char *op_bits, const char *count_bits)
{
    return lines(
        {"Name Binding Protocol",
         std::string("    Info: ") + control + "  Operation: " + operation + "  Count: " + std::to_string(count),
         std::string("        ") + op_bits,
         std::string("        ") + count_bits,
         "    Transaction ID: 5"});
}

std::string lookup_head(int count)
{
    return nbp_head(count == 1 ? "0x21" : "0x22",
                    "lookup",
                    count,
                    "0010 .... = Operation: lookup (2)",
                    count == 1 ? ".... 0001 = Count: 1" : ".... 0010 = Count: 2");
}

std::string rtmp_head(int node, int node_length)
{
    return lines({"Routing Table",
                  "    Net: 1000",
                  "    Node Length: " + std::to_string(node_length),
                  "    Node: " + std::to_string(node)});
}

std::vector<tree_case> ddp_cases()
{
    return {
        {"NbpLookup",
         ddp_frame(2, hex("21 05") + nbp_tuple(lookup_strings)),
         "NBP",
         "Op: lookup  Count: 1",
         ddp_lines(nbp_type) + lookup_head(1) + lookup_tuple_lines(1)},
        // The zone's length byte promises more than was captured: the rest is raw data in the tuple.
        {"NbpZoneCutOff",
         ddp_frame(2, hex("22 05") + nbp_tuple(hex("01 3d 01 3d 05 2a2a"))),
         "NBP",
         "Op: lookup  Count: 2",
         ddp_lines(nbp_type) + lookup_head(2) + tuple_head(1) + string_lines("Object", "=", 1) +
             string_lines("Type", "=", 1) + lines({"        Data (3 bytes)"})},
        {"NbpTupleCutShort",
         ddp_frame(2, hex("22 05") + nbp_tuple(lookup_strings) + hex("03e8 14 fd 00")),
         "NBP",
         "Op: lookup  Count: 2",
         ddp_lines(nbp_type) + lookup_head(2) + lookup_tuple_lines(1) + lines({"    Data (5 bytes)"})},
        {"NbpUnknownOperation",
         ddp_frame(2, hex("50 05")),
         "NBP",
         "Op: unknown (5)  Count: 0",
         ddp_lines(nbp_type) +
             nbp_head("0x50", "unknown", 0, "0101 .... = Operation: Unknown (5)", ".... 0000 = Count: 0")},
        {"NbpCutShort",
         ddp_frame(2, hex("21")),
         "DDP",
         "AppleTalk Name Binding Protocol packet",
         ddp_lines(nbp_type) + lines({raw_data_line(1)})},
        // Distance 0x80 and distance 0 both mark an extended tuple of six bytes.
        {"RtmpTuples",
         ddp_frame(1, hex("03e8 08 2a  03e8 80 03ed 82  07d0 01  0bb8 00 0bbd 82")),
         "RTMP",
         "Net: 1000  Node Len: 8  Node: 42",
         ddp_lines(rtmp_type) + rtmp_head(42, 8) +
             lines({"    Tuple 1:  Net: 1000  Dist: 128",
                    "        Net: 1000",
                    "        Distance: 128",
                    "        Net: 1005",
                    "        Distance: 130",
                    "    Tuple 2:  Net: 2000  Dist: 1",
                    "        Net: 2000",
                    "        Distance: 1",
                    "    Tuple 3:  Net: 3000  Dist: 0",
                    "        Net: 3000",
                    "        Distance: 0",
                    "        Net: 3005",
                    "        Distance: 130"})},
        {"RtmpTwoByteNodeId",
         ddp_frame(1, hex("03e8 10 1234")),
         "RTMP",
         "Net: 1000  Node Len: 16  Node: 4660",
         ddp_lines(rtmp_type) + rtmp_head(4660, 16)},
        {"RtmpTupleCutShort",
         ddp_frame(1, hex("03e8 08 2a  07d0 01  07d0")),
         "RTMP",
         "Net: 1000  Node Len: 8  Node: 42",
         ddp_lines(rtmp_type) + rtmp_head(42, 8) +
             lines({"    Tuple 1:  Net: 2000  Dist: 1",
                    "        Net: 2000",
                    "        Distance: 1",
                    "    Data (2 bytes)"})},
        {"RtmpExtendedTupleCutShort",
         ddp_frame(1, hex("03e8 08 2a  07d0 80 07d5")),
         "RTMP",
         "Net: 1000  Node Len: 8  Node: 42",
         ddp_lines(rtmp_type) + rtmp_head(42, 8) + lines({"    Data (5 bytes)"})},
        // The node ID is part of the header: without it the header is raw data.
        {"RtmpNodeIdCutShort",
         ddp_frame(1, hex("03e8 10 12")),
         "DDP",
         "AppleTalk Routing Table response or data",
         ddp_lines(rtmp_type) + lines({raw_data_line(4)})},
        {"RtmpRequestIsData",
         ddp_frame(5, hex("01020304")),
         "DDP",
         "AppleTalk Routing Table request",
         ddp_lines("    Protocol type: AppleTalk Routing Table request (5)") + lines({raw_data_line(4)})},
        {"AtpIsData",
         ddp_frame(3, hex("0102")),
         "DDP",
         "AppleTalk Transaction Protocol packet",
         ddp_lines("    Protocol type: AppleTalk Transaction Protocol packet (3)") + lines({raw_data_line(2)})},
        {"UnknownType",
         ddp_frame(9, hex("0102")),
         "DDP",
         "Unknown DDP protocol (09)",
         ddp_lines("    Protocol type: Unknown (9)") + lines({raw_data_line(2)})},
        {"HeaderCutShort",
         ether2_header(0x809b) + hex("0c1a 0000 07d0 03e8 ff 14 02 fd"),
         "Ethernet",
         "Ethernet II",
         lines({raw_data_line(12)})},
        {"OverNullLoopback",
         hex("10000000") + ddp(3, {}),
         "DDP",
         "AppleTalk Transaction Protocol packet",
         lines({"Null/Loopback", "    Family: Appletalk (0x00000010)"}) +
             ddp_lines("    Protocol type: AppleTalk Transaction Protocol packet (3)"),
         KVN_ENCAP_NULL},
        {"OverPpp",
         hex("ff03 0029") + ddp(3, {}),
         "DDP",
         "AppleTalk Transaction Protocol packet",
         lines({"Point-to-Point Protocol", "    Address: ff", "    Control: 03", "    Protocol: Appletalk (0x0029)"}) +
             ddp_lines("    Protocol type: AppleTalk Transaction Protocol packet (3)"),
         KVN_ENCAP_PPP},
    };
}

const int samples_added = add_samples("ddp", ddp_cases());
INSTANTIATE_TEST_SUITE_P(Ddp, DecodedFrames, testing::ValuesIn(ddp_cases()), case_name());

TEST(DdpAddresses, FillTheAddressColumns)
{
    decoded_frame out = decode_frame(ddp_frame(3, {}));
    EXPECT_EQ(out.source, "1000.20:253");
    EXPECT_EQ(out.destination, "2000.255:2");
}

TEST(DdpFields, AreFoundByAbbreviation)
{
    decode_frame(ddp_frame(2, hex("21 05") + nbp_tuple(lookup_strings)));
    auto objects = last_fields("nbp.object");
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_STREQ(objects[0]->value.string, "=");
    auto nets = last_fields("ddp.src.net");
    ASSERT_EQ(nets.size(), 1u);
    EXPECT_EQ(nets[0]->value.uinteger, 1000u);
}

}  // namespace
