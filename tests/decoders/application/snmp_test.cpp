// SNMP: messages of versions 1 and 2 over UDP and Ethernet, their PDUs, bindings and values, what a
// message cut short or of another version shows, and the message decoder under another protocol.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ber-encode.h"
#include "capture-decode.h"
#include "decoder-entries.h"
#include "decoder-harness.h"

namespace {

std::vector<uint8_t> oid(const char *digits)
{
    return ber(0x06, hex(digits));
}

std::vector<uint8_t> binding(const std::vector<uint8_t> &name, const std::vector<uint8_t> &value)
{
    return ber_sequence(name + value);
}

// SEQUENCE { version, community, PDU }.
std::vector<uint8_t> message(uint8_t version, const std::string &community, const std::vector<uint8_t> &pdu)
{
    return ber_sequence(ber_integer(version) + ber_string(community) + pdu);
}

// A PDU of request id 0x1234, the two numbers after it and the bindings.
std::vector<uint8_t> pdu(uint8_t type, uint8_t second, uint8_t third, const std::vector<uint8_t> &bindings)
{
    return ber(static_cast<uint8_t>(0xA0 | type),
               ber(0x02, {0x12, 0x34}) + ber_integer(second) + ber_integer(third) + ber_sequence(bindings));
}

std::vector<uint8_t> udp_frame(uint16_t dst_port, const std::vector<uint8_t> &payload)
{
    return ipv4_frame(17, udp_header(1024, dst_port, payload.size()) + payload);
}

const std::vector<uint8_t> sys_descr = oid("2B 06 01 02 01 01 01 00");
const std::vector<uint8_t> sys_name = oid("2B 06 01 02 01 01 05 00");

const std::vector<uint8_t> get_request = message(
    0, "public", pdu(0, 0, 0, binding(sys_descr, ber(0x05)) + binding(sys_name, ber(0x05))));

// The GET request cut four bytes into its second binding's object identifier.
std::vector<uint8_t> cut_get_request()
{
    std::vector<uint8_t> frame = udp_frame(161, get_request);
    frame.resize(frame.size() - 2 - 4);
    return frame;
}
// Where the second binding's identifier begins, counted from the end of the uncut frame.
constexpr int CUT_OID_BYTES = 2 + 4;

const std::vector<uint8_t> response_values =
    binding(sys_descr, ber(0x02, {0xFF})) + binding(sys_descr, ber_string("Linux box")) +
    binding(sys_descr, ber(0x04, {1, 2, 3})) + binding(sys_descr, oid("2B 06 01 04 01 8F 65")) +
    binding(sys_descr, ber(0x40, {127, 0, 0, 1})) + binding(sys_descr, ber(0x41, {0x64})) +
    binding(sys_descr, ber(0x42, {0x00, 0xFF, 0xFF, 0xFF, 0xFF})) + binding(sys_descr, ber(0x43, {0x30, 0x39})) +
    binding(sys_descr, ber(0x46, {0x01, 0x02})) + binding(sys_descr, ber(0x80)) + binding(sys_descr, ber(0x81)) +
    binding(sys_descr, ber(0x82)) + binding(sys_descr, ber(0x47, octets("odd")));

std::vector<std::string> response_value_lines()
{
    std::vector<std::string> values = {
        "Value: INTEGER: -1 (0xffffffff)",
        "Value: OCTET STRING: Linux box",
        "Value: OCTET STRING: 001.002.003",
        "Value: OBJECTID: 1.3.6.1.4.1.2021",
        "Value: IPADDR: 127.000.000.001",
        "Value: COUNTER: 100 (0x64)",
        "Value: GAUGE: 4294967295 (0xffffffff)",
        "Value: TIMETICKS: 12345 (0x3039)",
        "Value: COUNTER64: 001.002",
        "Value: NOSUCHOBJECT: no such object",
        "Value: NOSUCHINSTANCE: no such instance",
        "Value: ENDOFMIBVIEW: end of mib view",
        "Value: unsupported type: odd",
    };
    std::vector<std::string> out;
    for (size_t i = 0; i < values.size(); i++) {
        out.push_back("    Object identifier " + std::to_string(i + 1) + ": 1.3.6.1.2.1.1.1.0");
        out.push_back("    " + values[i]);
    }
    return out;
}

std::string response_tree(const char *type)
{
    std::string out = lines({"Simple Network Management Protocol", "    Version: 2C", "    Community: private"});
    out += "    PDU type: " + std::string(type) + "\n";
    out += lines({"    Request Id: 0x1234", "    Error Status: NO ERROR", "    Error Index: 0"});
    for (const std::string &line : response_value_lines())
        out += line + "\n";
    return out;
}

const std::vector<uint8_t> trap_v1 = message(0, "public",
                                             ber(0xA4, oid("2B 06 01 04 01 8F 65") + ber(0x40, {10, 0, 0, 1}) +
                                                           ber_integer(6) + ber_integer(17) + ber(0x43, {0x01, 0x00}) +
                                                           ber_sequence(binding(sys_name, ber_string("host")))));

// Version 3: a header and security parameters where the community would stand.
const std::vector<uint8_t> version_3 = ber_sequence(
    ber_integer(3) + ber_sequence(ber_integer(1) + ber(0x02, {0x05, 0xDC}) + ber(0x04, {0x04}) + ber_integer(3)) +
    ber(0x04, {}) + ber_sequence(ber_string("") + ber_string("") + ber(0xA0, {})));
constexpr int VERSION_3_AFTER_VERSION = 2 + 3;

std::vector<tree_case> snmp_cases()
{
    std::vector<uint8_t> cut = cut_get_request();
    int cut_data = 2 + static_cast<int>(sys_name.size()) - CUT_OID_BYTES;
    std::vector<uint8_t> v3_frame = udp_frame(161, version_3);
    return {
        {"GetRequest",
         udp_frame(161, get_request),
         "SNMP",
         "GET",
         lines({"Simple Network Management Protocol",
                "    Version: 1",
                "    Community: public",
                "    PDU type: GET",
                "    Request Id: 0x1234",
                "    Error Status: NO ERROR",
                "    Error Index: 0",
                "    Object identifier 1: 1.3.6.1.2.1.1.1.0",
                "    Value: NULL",
                "    Object identifier 2: 1.3.6.1.2.1.1.5.0",
                "    Value: NULL"})},
        {"GetBulk",
         udp_frame(161, message(1, "public", pdu(5, 0, 10, binding(sys_descr, ber(0x05))))),
         "SNMP",
         "GETBULK",
         lines({"Simple Network Management Protocol",
                "    Version: 2C",
                "    Community: public",
                "    PDU type: GETBULK",
                "    Request Id: 0x1234",
                "    Non-repeaters: 0",
                "    Max repetitions: 10",
                "    Object identifier 1: 1.3.6.1.2.1.1.1.0",
                "    Value: NULL"})},
        {"ResponseValues",
         udp_frame(161, message(1, "private", pdu(2, 0, 0, response_values))),
         "SNMP",
         "RESPONSE",
         response_tree("RESPONSE")},
        {"ReportLikeResponse",
         udp_frame(161, message(1, "private", pdu(8, 0, 0, response_values))),
         "SNMP",
         "REPORT",
         response_tree("REPORT")},
        {"ErrorStatus",
         udp_frame(161, message(0, "c", pdu(2, 2, 1, {}))),
         "SNMP",
         "RESPONSE",
         lines({"Simple Network Management Protocol",
                "    Version: 1",
                "    Community: c",
                "    PDU type: RESPONSE",
                "    Request Id: 0x1234",
                "    Error Status: NO SUCH NAME",
                "    Error Index: 1"})},
        {"EmptyCommunity",
         udp_frame(161, message(0, "", pdu(3, 0, 0, {}))),
         "SNMP",
         "SET",
         lines({"Simple Network Management Protocol",
                "    Version: 1",
                "    Community: ",
                "    PDU type: SET",
                "    Request Id: 0x1234",
                "    Error Status: NO ERROR",
                "    Error Index: 0"})},
        {"UnknownStatus",
         udp_frame(161, message(0, "c", pdu(2, 77, 0, {}))),
         "SNMP",
         "RESPONSE",
         lines({"Simple Network Management Protocol",
                "    Version: 1",
                "    Community: c",
                "    PDU type: RESPONSE",
                "    Request Id: 0x1234",
                "    Error Status: Unknown (77)",
                "    Error Index: 0"})},
        {"TrapV1",
         udp_frame(162, trap_v1),
         "SNMP",
         "TRAP-V1",
         lines({"Simple Network Management Protocol",
                "    Version: 1",
                "    Community: public",
                "    PDU type: TRAP-V1",
                "    Enterprise: 1.3.6.1.4.1.2021",
                "    Agent address: 10.0.0.1",
                "    Trap type: ENTERPRISE SPECIFIC",
                "    Specific trap type: 17 (0x11)",
                "    Timestamp: 256",
                "    Object identifier 1: 1.3.6.1.2.1.1.5.0",
                "    Value: OCTET STRING: host"})},
        {"TrapAgentAddressOfFiveOctets",
         udp_frame(162, message(0, "public", ber(0xA4, oid("2B 06") + ber(0x40, {10, 0, 0, 1, 2})))),
         "SNMP",
         "ERROR: Couldn't parse agent_address: Wrong length for that item's type",
         lines({"Simple Network Management Protocol",
                "    Version: 1",
                "    Community: public",
                "    PDU type: TRAP-V1",
                "    Enterprise: 1.3.6",
                raw_data_line(7)})},
        {"TrapTimestampOfAnotherType",
         udp_frame(
             162,
             message(0,
                     "public",
                     ber(0xA4,
                         oid("2B 06") + ber(0x40, {10, 0, 0, 1}) + ber_integer(1) + ber_integer(0) + ber_string("t")))),
         "SNMP",
         "ERROR: Couldn't parse timestamp: Wrong type for that item",
         lines({"Simple Network Management Protocol",
                "    Version: 1",
                "    Community: public",
                "    PDU type: TRAP-V1",
                "    Enterprise: 1.3.6",
                "    Agent address: 10.0.0.1",
                "    Trap type: WARM START",
                "    Specific trap type: 0 (0)",
                raw_data_line(3)})},
        {"OverEthernet", ether2_header(0x814C) + get_request, "SNMP", "GET", ""},
        {"CutInsideBindingOid",
         cut,
         "SNMP",
         "ERROR: Couldn't parse variable binding OID: Ran out of data",
         lines({"Simple Network Management Protocol",
                "    Version: 1",
                "    Community: public",
                "    PDU type: GET",
                "    Request Id: 0x1234",
                "    Error Status: NO ERROR",
                "    Error Index: 0",
                "    Object identifier 1: 1.3.6.1.2.1.1.1.0",
                "    Value: NULL",
                raw_data_line(cut_data)}),
         KVN_ENCAP_ETHER,
         {},
         static_cast<uint32_t>(cut.size() + CUT_OID_BYTES)},
        {"Version3",
         v3_frame,
         "SNMP",
         "PDU for unknown version of SNMP",
         lines({"Simple Network Management Protocol",
                "    Version: 3",
                raw_data_line(static_cast<int>(version_3.size()) - VERSION_3_AFTER_VERSION)})},
        {"UnknownVersion",
         udp_frame(161, message(9, "public", pdu(0, 0, 0, {}))),
         "SNMP",
         "PDU for unknown version of SNMP",
         lines({"Simple Network Management Protocol",
                "    Version: Unknown version 0x9",
                raw_data_line(static_cast<int>(message(9, "public", pdu(0, 0, 0, {})).size()) - 5)})},
        {"PduOfUniversalClass",
         udp_frame(161, message(0, "public", ber_sequence({}))),
         "SNMP",
         "ERROR: Couldn't parse PDU type: Wrong type for that item",
         lines({"Simple Network Management Protocol", "    Version: 1", "    Community: public", raw_data_line(2)})},
        {"UnknownPduTypeGoesStraightToBindings",
         udp_frame(161, message(0, "public", ber(0xA9, ber_sequence(binding(sys_name, ber(0x05)))))),
         "SNMP",
         "Unknown PDU type 0x9",
         lines({"Simple Network Management Protocol",
                "    Version: 1",
                "    Community: public",
                "    PDU type: Unknown PDU type 0x9",
                "    Object identifier 1: 1.3.6.1.2.1.1.5.0",
                "    Value: NULL"})},
        {"NotAMessage",
         udp_frame(161, hex("02 01 00")),
         "SNMP",
         "ERROR: Couldn't parse message header: Wrong type for that item",
         lines({"Simple Network Management Protocol", raw_data_line(3)})},
        {"EmptyDatagram",
         udp_frame(161, {}),
         "SNMP",
         "ERROR: Couldn't parse message header: Ran out of data",
         lines({"Simple Network Management Protocol"})},
        // A binding that runs past the list's length ends the list: no count wraps around.
        {"BindingOverrunsItsList",
         udp_frame(161,
                   message(0,
                           "public",
                           ber(0xA2,
                               ber_integer(1) + ber_integer(0) + ber_integer(0) + hex("30 02") +
                                   binding(sys_name, ber(0x05)) + binding(sys_descr, ber(0x05))))),
         "SNMP",
         "RESPONSE",
         lines({"Simple Network Management Protocol",
                "    Version: 1",
                "    Community: public",
                "    PDU type: RESPONSE",
                "    Request Id: 0x1",
                "    Error Status: NO ERROR",
                "    Error Index: 0",
                "    Object identifier 1: 1.3.6.1.2.1.1.5.0",
                "    Value: NULL"})},
        {"ValueOfIndefiniteLength",
         udp_frame(161, message(0, "c", pdu(2, 0, 0, binding(sys_name, hex("04 80 00 00"))))),
         "SNMP",
         "ERROR: Couldn't parse variable: Length was indefinite",
         lines({"Simple Network Management Protocol",
                "    Version: 1",
                "    Community: c",
                "    PDU type: RESPONSE",
                "    Request Id: 0x1234",
                "    Error Status: NO ERROR",
                "    Error Index: 0",
                "    Object identifier 1: 1.3.6.1.2.1.1.5.0",
                raw_data_line(4)})},
    };
}

const int samples_added = add_samples("snmp", snmp_cases());

INSTANTIATE_TEST_SUITE_P(Snmp, DecodedFrames, testing::ValuesIn(snmp_cases()), case_name());

// The ATM decoder's ILMI cells: the same message under the caller's Protocol text and protocol item.
TEST(SnmpMessage, DecodesUnderTheCallersProtocol)
{
    decoded_frame out = decode_with(get_request, [](const uint8_t *pd, frame_data *fd, proto_node *tree) {
        snmp_dissect_message(pd, 0, fd, tree, "ILMI", field_id("llc"), 1);
    });
    EXPECT_EQ(out.protocol, "ILMI");
    EXPECT_EQ(out.info, "GET");
    EXPECT_EQ(tree_from(out.tree, "Logical-Link Control"),
              lines({"Logical-Link Control",
                     "    Version: 1",
                     "    Community: public",
                     "    PDU type: GET",
                     "    Request Id: 0x1234",
                     "    Error Status: NO ERROR",
                     "    Error Index: 0",
                     "    Object identifier 1: 1.3.6.1.2.1.1.1.0",
                     "    Value: NULL",
                     "    Object identifier 2: 1.3.6.1.2.1.1.5.0",
                     "    Value: NULL"}));
}

TEST(SnmpMessage, ReachedOnBothPortsAndOverEthernet)
{
    for (uint16_t port : {161, 162})
        EXPECT_EQ(decode_frame(udp_frame(port, get_request)).protocol, "SNMP") << port;
    EXPECT_EQ(tree_from(decode_frame(ether2_header(0x814C) + get_request).tree, "Simple"),
              tree_from(decode_frame(udp_frame(161, get_request)).tree, "Simple"));
}

// Genuine traffic between the net-snmp tools and snmpd (tests/fixtures/snmp-ldap/make-captures.sh).
TEST(SnmpCapture, EveryMessageDecodes)
{
    std::vector<decoded_frame> frames = decode_capture("snmp-ldap/snmp.pcap");
    std::vector<std::string> infos;
    for (const decoded_frame &f : frames) {
        EXPECT_EQ(f.protocol, "SNMP");
        infos.push_back(f.info);
    }
    std::vector<std::string> expected = {"GET", "RESPONSE", "GET-NEXT", "RESPONSE"};
    for (int i = 0; i < 10; i++) {
        expected.push_back("GETBULK");
        expected.push_back("RESPONSE");
    }
    for (const char *info : {"GET", "RESPONSE", "SET", "RESPONSE", "SET", "RESPONSE", "TRAP-V1", "TRAP-V2"})
        expected.push_back(info);
    expected.insert(expected.end(), 4, "PDU for unknown version of SNMP");
    EXPECT_EQ(infos, expected);
    ASSERT_EQ(frames.size(), expected.size());

    auto has = [&](size_t frame, const std::string &text) {
        EXPECT_NE(frames[frame].tree.find(text), std::string::npos) << "frame " << frame + 1 << ":\n"
                                                                    << frames[frame].tree;
    };
    has(1, "    Object identifier 1: 1.3.6.1.2.1.1.1.0\n    Value: OCTET STRING: Orvandel fixture agent\n");
    has(4, "    Non-repeaters: 0\n    Max repetitions: 4\n    Object identifier 1: 1.3.6.1.2.1.1\n    Value: NULL\n");
    has(25, "    Value: NOSUCHOBJECT: no such object\n");
    has(29, "    Community: private\n    PDU type: RESPONSE\n");
    has(29, "    Error Status: NOT WRITABLE\n    Error Index: 1\n");
    has(30,
        "    PDU type: TRAP-V1\n    Enterprise: 1.3.6.1.4.1.8072.2.3\n    Agent address: 127.0.0.1\n"
        "    Trap type: ENTERPRISE SPECIFIC\n    Specific trap type: 17 (0x11)\n    Timestamp: ");
    has(31, "    Value: OBJECTID: 1.3.6.1.4.1.8072.2.3.0.1\n");
    has(32, "Simple Network Management Protocol\n    Version: 3\nData (");
}

}  // namespace
