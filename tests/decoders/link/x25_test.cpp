// X.25 packets in LAPB I frames: every packet type in both moduli, the address block, the call user
// data, the cause and diagnostic texts, short packets, and the circuits' payload decoders.
#include <gtest/gtest.h>

#include <string>

#include "decoder-entries.h"
#include "hdlc-frames.h"

namespace {

// The channel line of circuit vc.
std::string lcn_line(int vc)
{
    std::string bits = "    .... ";
    for (int bit = 11; bit >= 0; bit--) {
        bits += (vc >> bit) & 1 ? '1' : '0';
        if (bit % 4 == 0 && bit > 0)
            bits += ' ';
    }
    char value[8];
    g_snprintf(value, sizeof value, "0x%04x", vc);
    return bits + " = Logical Channel: " + value;
}

// The packet item, its modulo line and (for a packet of a circuit) its channel line.
std::string x25_head(int vc = 1)
{
    return lines({"X.25", "    ..01 .... .... .... = Modulo: 8 (1)"}) + (vc >= 0 ? lcn_line(vc) + "\n" : "");
}

std::string ex25_head(int vc)
{
    return lines({"Extended X.25 (modulo 128)", "    ..10 .... .... .... = Modulo: 128 (2)", lcn_line(vc)});
}

tree_case x25(const char *name, const std::vector<uint8_t> &packet, bool from_dce, const char *protocol,
              const char *info, const std::string &tree, std::vector<std::vector<uint8_t>> earlier = {})
{
    std::vector<std::vector<uint8_t>> earlier_frames;
    for (const std::vector<uint8_t> &p : earlier)
        earlier_frames.push_back(lapb_i_frame(p));
    return {name, lapb_i_frame(packet), protocol, info, tree, KVN_ENCAP_LAPB, lapb_side(from_dce), 0, earlier_frames};
}

tree_case x25(const char *name, const char *packet, bool from_dce, const char *info, const std::string &tree)
{
    return x25(name, hex(packet), from_dce, "X.25", info, tree);
}

// An IPv4 header with options, so it does not start with 0x45: only a circuit's history makes it IPv4.
std::vector<uint8_t> ip_with_options()
{
    return ipv4_header(253, 4, hex("01010101")) + hex("01020304");
}

const char *const data_lines_vc1 = "    000. .... = P(R): 0x00\n    .... 000. = P(S): 0x00\n    .... ...0 = DATA\n";

std::vector<uint8_t> call_ip(const char *vc = "1001")
{
    return hex(vc) + hex("0b 00 00 cc");
}
std::vector<uint8_t> call_cotp(const char *vc = "1001")
{
    return hex(vc) + hex("0b 00 00 03010100");
}
std::vector<uint8_t> data_on(const char *vc, const std::vector<uint8_t> &payload)
{
    return hex(vc) + hex("00") + payload;
}
const std::vector<uint8_t> cotp_dt = hex("02f080 aabb");

std::vector<tree_case> packet_cases()
{
    const std::string no_addresses = lines(
        {"    0000 .... = Calling address length : 0", "    .... 0000 = Called address length : 0"});
    return {
        // Call set-up: the called address (low nibble) comes first in the digits.
        x25("CallRequestWithAddressesFacilitiesAndIp",
            hex("10010b 45 1234567890 06 420707 430202 cc") + experimental_ipv4_packet(),
            false,
            "IP",
            experimental_ipv4_info,
            x25_head() +
                lines({
                    "    Call request",
                    "    0100 .... = Calling address length : 4",
                    "    .... 0101 = Called address length : 5",
                    "    Called address : 12345",
                    "    Calling address : 6789",
                    "    Facilities",
                    "        Facilities length: 6",
                    "        Code : 42 (Packet size)",
                    "            .... 0111 = From the called DTE : 7 (128)",
                    "            .... 0111 = From the calling DTE : 7 (128)",
                    "        Code : 43 (Window size)",
                    "            .000 0010 = From the called DTE: 2",
                    "            .000 0010 = From the calling DTE: 2",
                    "    X.224 secondary protocol ID: IP",
                }) +
                experimental_ipv4_lines()),
        x25("IncomingCallFromTheDce",
            "10010b 00 00",
            true,
            "Inc. call VC:1",
            x25_head() + lines({"    Incoming call"}) + no_addresses),
        // Digits 10 to 15 are written as the characters after '9'.
        x25("AddressDigitsAboveNine",
            "10010b 22 abcd 00",
            false,
            "Call req. VC:1",
            x25_head() + lines({"    Call request",
                                "    0010 .... = Calling address length : 2",
                                "    .... 0010 = Called address length : 2",
                                "    Called address : :;",
                                "    Calling address : <="})),
        // The digits stop where the capture does.
        x25("AddressBlockCutShort",
            "10010b 45 1234",
            false,
            "Call req. VC:1",
            x25_head() + lines({"    Call request",
                                "    0100 .... = Calling address length : 4",
                                "    .... 0101 = Called address length : 5",
                                "    Called address : 1234"})),
        x25("CallUserDataX264Cotp",
            "90010b 00 00 03010100",
            false,
            "Call req. VC:1",
            lines({"X.25",
                   "    1... .... .... .... = Q Bit: True",
                   "    ..01 .... .... .... = Modulo: 8 (1)",
                   lcn_line(1),
                   "    Call request"}) +
                no_addresses +
                lines({"    X.264 length indicator: 3",
                       "    X.264 UN TPDU identifier: 0x01",
                       "    X.264 protocol identifier: ISO 8073 COTP",
                       "    X.264 sharing strategy: No sharing"})),
        x25("CallUserDataX264OtherProtocol",
            "10010b 00 00 04010702 ff aabb",
            false,
            "Call req. VC:1",
            x25_head() + lines({"    Call request"}) + no_addresses +
                lines({"    X.264 length indicator: 4",
                       "    X.264 UN TPDU identifier: 0x01",
                       "    X.264 protocol identifier: Unknown (0x07)",
                       "    X.264 sharing strategy: Unknown (0x02)",
                       "    Data"})),
        x25("CallUserDataOfNoKnownProtocol",
            "10010b 00 00 c0 0102",
            false,
            "Call req. VC:1",
            x25_head() + lines({"    Call request"}) + no_addresses + lines({"    Data"})),
        x25("CallUserDataOneByte",
            "10010b 00 00 03",
            false,
            "Call req. VC:1",
            x25_head() + lines({"    Call request"}) + no_addresses + lines({"    Data"})),
        x25("CallConnectedFromTheDce",
            "10010f 00 00 aabb",
            true,
            "Call conn. VC:1",
            x25_head() + lines({"    Call connected"}) + no_addresses + lines({"    Data"})),
        x25("CallAccepted",
            "10010f 00 00",
            false,
            "Call acc. VC:1",
            x25_head() + lines({"    Call accepted"}) + no_addresses),

        // Clearing, resetting, restarting and their confirmations.
        x25("ClearRequest",
            "100113 00 01",
            false,
            "Clear req. VC:1 DTE Originated - Invalid P(S)",
            x25_head() + lines({"    Clear request", "    Cause : DTE Originated", "    Diagnostic : Invalid P(S)"})),
        x25("ClearIndicationFromTheDce",
            "100113 80 00",
            true,
            "Clear ind. VC:1 DTE Originated - No additional information",
            ""),
        x25("ClearUnknownCauseAndDiagnostic",
            "100113 02 99",
            false,
            "Clear req. VC:1 Unknown 02 - Unknown 153",
            x25_head() + lines({"    Clear request", "    Cause : Unknown 02", "    Diagnostic : Unknown 153"})),
        x25("ClearWithoutDiagnostic",
            "100113 05",
            false,
            "Clear req. VC:1 Network Congestion",
            x25_head() + lines({"    Clear request", "    Cause : Network Congestion"})),
        x25("ClearWithoutCause", "100113", false, "Clear req. VC:1", x25_head() + lines({"    Clear request"})),
        x25("ClearConfirmationWithAddresses",
            "100117 23 891230",
            false,
            "Clear Conf. VC:1",
            x25_head() + lines({"    Packet Type: Clear Confirmation (0x17)",
                                "    0010 .... = Calling address length : 2",
                                "    .... 0011 = Called address length : 3",
                                "    Called address : 891",
                                "    Calling address : 23"})),
        x25("ResetRequest",
            "10011b 07 11",
            false,
            "Reset req. VC:1 Network Congestion - Diag.:17",
            x25_head() + lines({"    Reset request", "    Cause : Network Congestion", "    Diagnostic : 17"})),
        x25("ResetIndicationFromTheDce", "10011b 1d 00", true, "Reset ind. VC:1 Network out of order - Diag.:0", ""),
        x25("ResetConfirmation",
            "10011f",
            false,
            "Reset conf. VC:1",
            x25_head() + lines({"    Packet Type: Reset Confirmation (0x1f)"})),
        x25("InterruptWithUserData",
            "100123 ff",
            false,
            "Interrupt VC:1",
            x25_head() + lines({"    Packet Type: Interrupt (0x23)", raw_data_line(1)})),
        x25("InterruptConfirmation",
            "100127",
            false,
            "Interrupt Conf. VC:1",
            x25_head() + lines({"    Packet Type: Interrupt Confirmation (0x27)"})),
        x25("RestartRequest",
            "1000fb 01 02",
            false,
            "Restart req. Local Procedure Error - Diag.:2",
            x25_head(-1) + lines({"    Restart request", "    Cause : Local Procedure Error", "    Diagnostic : 2"})),
        x25("RestartIndicationFromTheDce",
            "1000fb 7f 00",
            true,
            "Restart ind. Registration/cancellation confirmed - Diag.:0",
            ""),
        x25("RestartConfirmation",
            "1000ff",
            false,
            "Restart conf.",
            x25_head(-1) + lines({"    Packet Type: Restart Confirmation (0xff)"})),
        x25("Diagnostic",
            "1000f1 22",
            false,
            "Diag. 34",
            x25_head(-1) + lines({"    Packet Type: Diagnostic (0xf1)", "    Diagnostic : 34"})),
        x25("RegistrationRequest",
            "1000f3 11 12 03 010203",
            false,
            "Registration req.",
            x25_head(-1) + lines({"    Packet Type: Registration (0xf3)",
                                  "    0001 .... = Calling address length : 1",
                                  "    .... 0001 = Called address length : 1",
                                  "    Called address : 1",
                                  "    Calling address : 2",
                                  "    Registration length: 3",
                                  "    Registration"})),
        x25("RegistrationConfirmation",
            "1000f7 7f 00 00 02 aabb",
            false,
            "Registration conf.",
            x25_head(-1) +
                lines({"    Packet Type: Registration Confirmation (0xf7)",
                       "    Cause: Registration/cancellation confirmed",
                       "    Diagnostic: No additional information"}) +
                no_addresses + lines({"    Registration length: 2", "    Registration"})),
        x25("RegistrationConfirmationUnknownCause",
            "1000f7 80 01",
            false,
            "Registration conf.",
            x25_head(-1) + lines({"    Packet Type: Registration Confirmation (0xf7)",
                                  "    Cause: Unknown 80",
                                  "    Diagnostic: Invalid P(S)"})),

        // Data and flow control in both moduli.
        x25("DataModulo8WithMore",
            "1005b6 aabb",
            false,
            "Data VC:5 P(S):3 P(R):5  M",
            x25_head(5) + lines({"    101. .... = P(R): 0x05",
                                 "    ...1 .... = M Bit: True",
                                 "    .... 011. = P(S): 0x03",
                                 "    .... ...0 = DATA",
                                 raw_data_line(2)})),
        x25("DataModulo128",
            "200504 02",
            false,
            "Data VC:5 P(S):2 P(R):1 ",
            ex25_head(5) + lines({"    0000 010. = P(S): 0x02", "    0000 001. = P(R): 0x01"})),
        x25("DataModulo128WithMore",
            "200504 03",
            false,
            "Data VC:5 P(S):2 P(R):1  M",
            ex25_head(5) +
                lines({"    0000 010. = P(S): 0x02", "    0000 001. = P(R): 0x01", "    .... ...1 = M Bit: True"})),
        x25("DBitWithoutQBit",
            "500500",
            false,
            "Data VC:5 P(S):0 P(R):0 ",
            lines({"X.25",
                   "    .1.. .... .... .... = D Bit: True",
                   "    ..01 .... .... .... = Modulo: 8 (1)",
                   lcn_line(5)}) +
                data_lines_vc1),
        x25("ReceiverReadyModulo8",
            "1005a1",
            false,
            "RR VC:5 P(R):5",
            x25_head(5) + lines({"    101. .... = P(R): 0x05", "    Packet Type: RR (0x01)"})),
        x25("ReceiverNotReadyModulo8", "100545", false, "RNR VC:5 P(R):2", ""),
        x25("RejectModulo128",
            "200509 0a",
            false,
            "REJ VC:5 P(R):5",
            ex25_head(5) + lines({"    Packet Type: REJ (0x09)", "    0000 101. = P(R): 0x05"})),

        // Packets too short to decode, and type octets of no packet.
        x25("TwoBytes", "1001", false, "Invalid/short X.25 packet", lines({"Invalid/short X.25 packet"})),
        x25("UnknownOddType", "100103 aabb", false, "Invalid/short X.25 packet", lines({"Invalid/short X.25 packet"})),
        x25("Modulo128DataWithoutItsFourthOctet",
            "200504",
            false,
            "Invalid/short X.25 packet",
            lines({"Invalid/short X.25 packet"})),
        x25("Modulo128RejectWithoutItsFourthOctet", "200509", false, "Invalid/short X.25 packet", ""),
    };
}

const int registered_packets = add_samples("x25", packet_cases());
INSTANTIATE_TEST_SUITE_P(X25, DecodedFrames, testing::ValuesIn(packet_cases()), case_name());

// The payload of a circuit's data packets goes to the decoder its call chose, until a clear or a
// reset; a circuit without one whose payload starts like an IPv4 header gets IPv4.
std::vector<tree_case> history_cases()
{
    const std::vector<uint8_t> ip_data = data_on("1001", ip_with_options());
    const std::string raw_ip_data = x25_head() + data_lines_vc1 + raw_data_line(28) + "\n";
    return {
        x25("IpCallRoutesLaterData", ip_data, false, "IP", experimental_ipv4_info, "", {call_ip()}),
        x25("CotpCallRoutesLaterData", data_on("1001", cotp_dt), false, "COTP", "DT TPDU (0) ", "", {call_cotp()}),
        x25("CallUserDataAfterTheIpIdentifierIsIp",
            call_ip() + ip_with_options(),
            false,
            "IP",
            experimental_ipv4_info,
            ""),
        x25("CallUserDataAfterTheX264HeaderIsCotp", call_cotp() + cotp_dt, false, "COTP", "DT TPDU (0) ", ""),
        x25("WithoutCallDataIsRaw", ip_data, false, "X.25", "Data VC:1 P(S):0 P(R):0 ", raw_ip_data),
        x25("Ipv4HeaderStartsAnIpCircuit",
            data_on("1001", experimental_ipv4_packet()),
            false,
            "IP",
            experimental_ipv4_info,
            ""),
        x25("Ipv4HeaderKeepsTheCircuitIp",
            ip_data,
            false,
            "IP",
            experimental_ipv4_info,
            "",
            {data_on("1001", experimental_ipv4_packet())}),
        x25("ClearEndsTheCircuitsDecoder",
            ip_data,
            false,
            "X.25",
            "Data VC:1 P(S):0 P(R):0 ",
            raw_ip_data,
            {call_ip(), hex("100113 00 00")}),
        x25("ClearEndsACotpCircuitToo",
            data_on("1001", cotp_dt),
            false,
            "X.25",
            "Data VC:1 P(S):0 P(R):0 ",
            "",
            {call_cotp(), hex("100113 00 00")}),
        x25("ResetEndsTheCircuitsDecoder",
            data_on("1001", cotp_dt),
            false,
            "X.25",
            "Data VC:1 P(S):0 P(R):0 ",
            "",
            {call_cotp(), hex("10011b 00 00")}),
        x25("RestartLeavesTheCircuitsAlone",
            data_on("1001", cotp_dt),
            false,
            "COTP",
            "DT TPDU (0) ",
            "",
            {call_cotp(), hex("1000fb 00 00")}),
        x25("Ipv4HeaderAfterAClearStartsAgain",
            ip_data,
            false,
            "IP",
            experimental_ipv4_info,
            "",
            {call_ip(), hex("100113 00 00"), data_on("1001", experimental_ipv4_packet())}),
        x25("SecondCallAfterAClear",
            ip_data,
            false,
            "IP",
            experimental_ipv4_info,
            "",
            {call_ip(), hex("100113 00 00"), call_ip()}),
        x25("NewCallReplacesTheOpenDecoder",
            ip_data,
            false,
            "IP",
            experimental_ipv4_info,
            "",
            {call_cotp(), call_ip()}),
        // 0x001 and 0x041 share a bucket of the history.
        x25("CircuitsOfOneBucketKeepTheirOwn",
            data_on("1041", ip_with_options()),
            false,
            "IP",
            experimental_ipv4_info,
            "",
            {call_cotp("1001"), call_ip("1041")}),
        x25("CircuitsOfOneBucketKeepTheirOwnCotp",
            data_on("1001", cotp_dt),
            false,
            "COTP",
            "DT TPDU (0) ",
            "",
            {call_cotp("1001"), call_ip("1041"), hex("10411300 00")}),
        x25("OtherCircuitsAreRaw",
            data_on("1002", cotp_dt),
            false,
            "X.25",
            "Data VC:2 P(S):0 P(R):0 ",
            "",
            {call_cotp("1001")}),
        x25("Modulo128DataFollowsItsCall",
            hex("200104 00") + cotp_dt,
            false,
            "COTP",
            "DT TPDU (0) ",
            "",
            {call_cotp("2001")}),
    };
}

const int registered_history = add_samples("x25", history_cases());
INSTANTIATE_TEST_SUITE_P(X25History, DecodedFrames, testing::ValuesIn(history_cases()), case_name());

// The address block's addresses stand in the address columns: the calling one as the source.
TEST(X25, AddressesNameTheSides)
{
    kvn_pseudo_header ph = lapb_side(false);
    decoded_frame out = decode_frame(lapb_i_frame(hex("10010b 45 1234567890 00")), KVN_ENCAP_LAPB, 0, &ph);
    EXPECT_EQ(out.source, "6789");
    EXPECT_EQ(out.destination, "12345");
    out = decode_frame(lapb_i_frame(hex("10010b 05 12345000")), KVN_ENCAP_LAPB, 0, &ph);
    EXPECT_EQ(out.source, "DTE");
    EXPECT_EQ(out.destination, "12345");
}

// X.25 also comes in Ethernet frames of type 0x0805.
TEST(X25, ReachedThroughTheEthertype)
{
    decoded_frame out = decode_frame(ether2_header(0x0805) + hex("1005a1"));
    EXPECT_EQ(out.protocol, "X.25");
    EXPECT_EQ(out.info, "RR VC:5 P(R):5");
    EXPECT_NE(out.tree.find("\nX.25\n"), std::string::npos) << out.tree;
}

}  // namespace
