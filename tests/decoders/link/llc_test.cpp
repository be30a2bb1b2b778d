// 802.2 LLC and SNAP over 802.3: the header, the hand-off by SAP, SNAP type and protocol id, and
// the LLC capture counter.
#include <gtest/gtest.h>

#include "decoder-harness.h"

namespace {

std::vector<uint8_t> llc_frame(const std::vector<uint8_t> &llc)
{
    return ieee8023_header(static_cast<uint16_t>(llc.size())) + llc;
}

std::string ieee8023_lines(unsigned length)
{
    static char length_line[40];
    g_snprintf(length_line, sizeof length_line, "    Length: %u", length);
    return lines({"IEEE 802.3 ", ether_dst_line, ether_src_line, length_line});
}

const std::vector<uint8_t> echo_request = hex("0800 7f5e 1234 0001 61626364");

std::string sap_lines(const char *dsap, const char *ig, const char *ssap, const char *cr)
{
    return std::string("Logical-Link Control\n") + dsap + "\n" + ig + "\n" + ssap + "\n" + cr + "\n";
}

std::string snap_sap_lines()
{
    return sap_lines("    DSAP: SNAP (0xaa)", "    IG Bit: Individual", "    SSAP: SNAP (0xaa)", "    CR Bit: Command");
}

std::string xns_sap_lines(const char *cr = "    CR Bit: Command")
{
    return sap_lines("    DSAP: XNS (0x80)", "    IG Bit: Individual", "    SSAP: XNS (0x80)", cr);
}

std::vector<tree_case> llc_cases()
{
    std::vector<uint8_t> ip_payload = ipv4_header(1, echo_request.size()) + echo_request;
    std::vector<tree_case> cases = {
        {"GroupDsapIsNamedButHasNoEntry",
         llc_frame(hex("434203 01020304")),
         "LLC",
         "DSAP Spanning Tree BPDU Group, SSAP Spanning Tree BPDU Command",
         ieee8023_lines(7) +
             sap_lines("    DSAP: Spanning Tree BPDU (0x42)",
                       "    IG Bit: Group",
                       "    SSAP: Spanning Tree BPDU (0x42)",
                       "    CR Bit: Command") +
             ui_control_lines() + lines({"Data (4 bytes)"})},
        {"SnapUnknownEthertypeIsData",
         llc_frame(hex("aaaa03 000000 05dd 01020304")),
         "0x05dd",
         "SNAP, OUI 0x000000 (Encapsulated Ethernet), PID 0x05DD",
         ieee8023_lines(12) + snap_sap_lines() + ui_control_lines() +
             lines({"    Organization Code: Encapsulated Ethernet (0x000000)",
                    "    Type: Unknown (0x05dd)",
                    "Data (4 bytes)"})},
        {"SnapCiscoUnknownPidIsData",
         llc_frame(hex("aaaa03 00000c 2004 01020304")),
         "LLC",
         "SNAP, OUI 0x00000C (Cisco), PID 0x2004",
         ieee8023_lines(12) + snap_sap_lines() + ui_control_lines() +
             lines({"    Organization Code: Cisco (0x00000c)", "    Protocol ID: 0x2004", "Data (4 bytes)"})},
        {"SnapUnknownOuiIsData",
         llc_frame(hex("aaaa03 123456 0001 01020304")),
         "LLC",
         "SNAP, OUI 0x123456 (Unknown), PID 0x0001",
         ieee8023_lines(12) + snap_sap_lines() + ui_control_lines() +
             lines({"    Organization Code: Unknown (0x123456)", "    Protocol ID: 0x0001", "Data (4 bytes)"})},
        {"SnapTestFrameCarriesNoPayload",
         llc_frame(hex("aaaae3 000000 0800 01020304")),
         "LLC",
         "SNAP, OUI 0x000000 (Encapsulated Ethernet), PID 0x0800",
         ieee8023_lines(12) + snap_sap_lines() +
             lines({"    Control field: U, func = TEST (0xE3)",
                    "        111. 00.. = Test",
                    "        .... ..11 = Unnumbered frame",
                    "    Organization Code: Encapsulated Ethernet (0x000000)",
                    "Data (4 bytes)"})},
        {"TestFrameIsDecodedUpToItsControlField",
         llc_frame(hex("8080f3 01020304")),
         "LLC",
         "DSAP XNS Individual, SSAP XNS Command",
         ieee8023_lines(7) + xns_sap_lines() +
             lines({"    Control field: U P, func = TEST (0xF3)",
                    "        ...1 .... = Poll",
                    "        111. 00.. = Test",
                    "        .... ..11 = Unnumbered frame",
                    "Data (4 bytes)"})},
        {"SupervisoryResponseShowsFinal",
         llc_frame(hex("8081 010b 01020304")),
         "LLC",
         "DSAP XNS Individual, SSAP XNS Response",
         ieee8023_lines(8) + xns_sap_lines("    CR Bit: Response") +
             lines({"    Control field: SRR, func = F, N(R) = 5 (0x0B01)",
                    "        0000 101. .... .... = N(R) = 5",
                    "        .... ...1 .... .... = Final",
                    "        .... .... .... 00.. = Supervisory frame - Receiver ready",
                    "        .... .... .... ..01 = Supervisory frame",
                    "Data (4 bytes)"})},
        {"TwoBytesAreDataFromTheLlcStart",
         llc_frame(hex("8080")),
         "LLC",
         "IEEE 802.3 ",
         ieee8023_lines(2) + xns_sap_lines() + lines({raw_data_line(2)})},
        {"ControlFieldCutShortIsNotShown",
         llc_frame(hex("808000")),
         "LLC",
         "IEEE 802.3 ",
         ieee8023_lines(3) + xns_sap_lines() + lines({raw_data_line(3)})},
        {"OneByteIsData",
         llc_frame(hex("80")),
         "Ethernet",
         "IEEE 802.3 ",
         ieee8023_lines(1) + lines({raw_data_line(1)})},
    };
    cases = link_cases(KVN_ENCAP_ETHER, cases);
    // These go on to IP: only their columns are checked here, their LLC part and the IP source by LlcHandoff.
    std::vector<tree_case> to_ip = {
        {"SnapToIp", llc_frame(hex("aaaa03 000000 0800") + ip_payload), "ICMP", "Echo (ping) request", ""},
        {"InformationFrameToIp", llc_frame(hex("0606 0a05") + ip_payload), "ICMP", "Echo (ping) request", ""},
        {"SnapInformationFrameToIp",
         llc_frame(hex("aaaa 0001 000000 0800") + ip_payload),
         "ICMP",
         "Echo (ping) request",
         ""},
    };
    cases.insert(cases.end(), to_ip.begin(), to_ip.end());
    return cases;
}

const int samples_added = add_samples("llc", llc_cases());

INSTANTIATE_TEST_SUITE_P(Llc, DecodedFrames, testing::ValuesIn(llc_cases()), case_name());

std::string until(const std::string &tree, const char *line)
{
    size_t at = tree.find(std::string("\n") + line + "\n");
    return at == std::string::npos ? tree : tree.substr(0, at + 1);
}

// The payload starts right after the header, wherever the control field's length puts it.
struct handoff_case {
    const char *name;
    const char *llc_hex;
    std::string llc_lines;
};

void PrintTo(const handoff_case &c, std::ostream *out)
{
    *out << c.name;
}

class LlcHandoff : public testing::TestWithParam<handoff_case> {};

TEST_P(LlcHandoff, ReachesIpAtTheHeaderEnd)
{
    const handoff_case &c = GetParam();
    std::vector<uint8_t> llc = hex(c.llc_hex);
    std::vector<uint8_t> ip_payload = ipv4_header(1, echo_request.size()) + echo_request;
    decoded_frame out = decode_frame(llc_frame(llc + ip_payload));
    EXPECT_EQ(until(out.tree, "Internet Protocol"),
              ieee8023_lines(static_cast<unsigned>(llc.size() + ip_payload.size())) + c.llc_lines);
    std::vector<const field_info *> src = last_fields("ip.src");
    ASSERT_EQ(src.size(), 1u);
    EXPECT_EQ(src[0]->start, static_cast<int>(14 + llc.size() + 12));
    EXPECT_EQ(ipv4_addr_text(&src[0]->value.ipv4), std::string("10.0.0.1"));
}

std::string i_control_lines(const char *label, const char *nr, const char *ns)
{
    return std::string(label) + "\n" + nr + "\n" + ns + "\n" +
           lines({"        .... ...1 .... .... = Poll", "        .... .... .... ...0 = Information frame"});
}

INSTANTIATE_TEST_SUITE_P(
    Llc, LlcHandoff,
    testing::Values(
        handoff_case{"SnapUi",
                     "aaaa03 000000 0800",
                     snap_sap_lines() + ui_control_lines() +
                         lines({"    Organization Code: Encapsulated Ethernet (0x000000)", "    Type: IP (0x0800)"})},
        handoff_case{"InformationFrame",
                     "0606 0a05",
                     sap_lines("    DSAP: TCP/IP (0x06)", "    IG Bit: Individual", "    SSAP: TCP/IP (0x06)",
                               "    CR Bit: Command") +
                         i_control_lines("    Control field: I P, N(R) = 2, N(S) = 5 (0x050A)",
                                         "        0000 010. .... .... = N(R) = 2",
                                         "        .... .... 0000 101. = N(S) = 5")},
        handoff_case{"SnapInformationFrame",
                     "aaaa 0001 000000 0800",
                     snap_sap_lines() +
                         i_control_lines("    Control field: I P, N(R) = 0, N(S) = 0 (0x0100)",
                                         "        0000 000. .... .... = N(R) = 0",
                                         "        .... .... 0000 000. = N(S) = 0") +
                         lines({"    Organization Code: Encapsulated Ethernet (0x000000)", "    Type: IP (0x0800)"})}),
    case_name());

// Only I and UI frames carry a payload to count; the rest are packets all the same.
std::vector<count_case> llc_count_cases()
{
    return {
        {"Ui", llc_frame(hex("060603") + ipv4_datagram(6, 8)), &capture_tally::tcp},
        {"InformationFrame", llc_frame(hex("06060a05") + ipv4_datagram(17, 8)), &capture_tally::udp},
        {"TestFrameCountsAsOther", llc_frame(hex("0606e3") + ipv4_datagram(6, 8)), &capture_tally::other},
        {"SupervisoryFrameCountsAsOther", llc_frame(hex("06060105") + ipv4_datagram(6, 8)), &capture_tally::other},
        {"SapWithoutCounter", llc_frame(hex("808003") + ipv4_datagram(6, 8)), &capture_tally::other},
        {"SnapUi", llc_frame(hex("aaaa03 000000 0800") + ipv4_datagram(1, 8)), &capture_tally::icmp},
        {"SnapInformationFrame", llc_frame(hex("aaaa0001 000000 0800") + ipv4_datagram(1, 8)), &capture_tally::icmp},
        {"SnapAppleTalkOuiWithIp", llc_frame(hex("aaaa03 080007 0800") + ipv4_datagram(17, 8)), &capture_tally::udp},
        {"SnapOtherOui", llc_frame(hex("aaaa03 0080c2 0800") + ipv4_datagram(6, 8)), &capture_tally::other},
        {"SnapCutShort", llc_frame(hex("aaaa03 0000")), &capture_tally::other},
        {"OneByte", llc_frame(hex("06")), &capture_tally::other},
        // An extended control field cut after its first byte.
        {"ControlCutShort", llc_frame(hex("06060a")), &capture_tally::other},
    };
}

INSTANTIATE_TEST_SUITE_P(Llc, CountedFrames, testing::ValuesIn(llc_count_cases()), case_name());

}  // namespace
