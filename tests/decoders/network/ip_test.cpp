// IPv4: the header, its options, the length rules and the hand-off by protocol.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "decode-limits.h"
#include "decoder-entries.h"
#include "decoder-harness.h"
#include "decoder-options.h"

namespace {

using testing::HasSubstr;

// No decoder will ever take protocol 153, so its payload is always data.
constexpr uint8_t unassigned_protocol = 0x99;
const std::vector<uint8_t> four_bytes = hex("01020304");

// A frame whose IPv4 header is changed after its checksum was made.
std::vector<uint8_t> patched(std::vector<uint8_t> frame, size_t ip_offset, uint8_t value)
{
    frame[14 + ip_offset] = value;
    return frame;
}

// 40-byte datagram in a 60-byte frame.
const std::vector<uint8_t> padded_echo_request = hex("00a0c914c829 080020010203 0800"
                                                     "4500 0028 1234 4000 4001 149f 0a000001 0a000002"
                                                     "0800 7f5e 1234 0001 6162636465666768696a6b6c"
                                                     "000000000000");
const int echo_sample_added = add_sample("ip.PaddedEchoRequest", KVN_ENCAP_ETHER, padded_echo_request);

TEST(Ip, EchoRequestInAPaddedFrame)
{
    // The padding is not ICMP data.
    decoded_frame out = decode_frame(padded_echo_request);
    EXPECT_EQ(out.tree,
              lines({
                  "Ethernet II",
                  "    Destination: 00:a0:c9:14:c8:29 (00:a0:c9:14:c8:29)",
                  "    Source: 08:00:20:01:02:03 (08:00:20:01:02:03)",
                  "    Type: IP (0x0800)",
                  "Internet Protocol",
                  "    Version: 4",
                  "    Header length: 20 bytes",
                  "    Differentiated Services Field: 0x00 (DSCP 0x00: Default)",
                  "        0000 00.. = Differentiated Services Codepoint: Default (0x00)",
                  "        .... ..00 = Currently Unused: 0",
                  "    Total Length: 40",
                  "    Identification: 0x1234",
                  "    Flags: 0x04",
                  "        .1.. = Don't fragment: Set",
                  "        ..0. = More fragments: Not set",
                  "    Fragment offset: 0",
                  "    Time to live: 64",
                  "    Protocol: ICMP (0x01)",
                  "    Header checksum: 0x149f (correct)",
                  "    Source: 10.0.0.1 (10.0.0.1)",
                  "    Destination: 10.0.0.2 (10.0.0.2)",
                  "Internet Control Message Protocol",
                  "    Type: 8 (Echo (ping) request)",
                  "    Code: 0 ",
                  "    Checksum: 0x7f5e",
                  "    Identifier: 0x1234",
                  "    Sequence number: 1",
                  "    Data (12 bytes)",
              }));
    EXPECT_EQ(out.protocol, "ICMP");
    EXPECT_EQ(out.info, "Echo (ping) request");
    EXPECT_EQ(out.source, "10.0.0.1");
    EXPECT_EQ(out.destination, "10.0.0.2");
    std::vector<const field_info *> addr = last_fields("ip.addr");
    ASSERT_EQ(addr.size(), 2u);
    EXPECT_FALSE(addr[0]->visible);
    EXPECT_EQ(ipv4_addr_text(&addr[0]->value.ipv4), std::string("10.0.0.1"));
    EXPECT_EQ(ipv4_addr_text(&addr[1]->value.ipv4), std::string("10.0.0.2"));
}

// Option runs, each in front of four bytes of an unassigned protocol, and the walk's lines.
struct option_case {
    const char *name;
    const char *options;
    std::string lines;
};

const option_case option_cases[] = {
    {"PaddingAfterEolIsNotShown", "01010000", lines({"        NOP", "        NOP", "        EOL"})},
    {"RecordRouteMarksTheCurrentAddress",
     "070b08 0a000001 c0a80001 00",
     lines({"        Record route (11 bytes)",
            "            Pointer: 8",
            "            10.0.0.1",
            "            192.168.0.1 <- (current)",
            "        EOL"})},
    {"EmptyRouteSlotsAreDashes",
     "070b04 00000000 00000000 00",
     lines({"        Record route (11 bytes)",
            "            Pointer: 4",
            "            - <- (current)",
            "            -",
            "        EOL"})},
    {"PointerIntoAnAddress",
     "830705 0a000001 00",
     lines({"        Loose source route (7 bytes)",
            "            Pointer: 5 (points to middle of address)",
            "            10.0.0.1",
            "        EOL"})},
    {"RouteWithAPartialAddress",
     "890902 0a000001 0102 000000",
     lines({"        Strict source route (9 bytes)",
            "            Pointer: 2 (points before first address)",
            "            10.0.0.1",
            "            (suboption would go past end of option)",
            "        EOL"})},
    {"TimestampWithAddressCutShort",
     "44080501 0a000001",
     lines({"        Time stamp:",
            "            Pointer: 5",
            "            Overflow: 0",
            "            Flag: Time stamp and address",
            "            (suboption would go past end of option)"})},
    {"TimestampsOnly",
     "440c0d00 00000064 000000c8",
     lines({"        Time stamp:",
            "            Pointer: 13",
            "            Overflow: 0",
            "            Flag: Time stamps only",
            "            Time stamp = 100",
            "            Time stamp = 200"})},
    {"TimestampWithAddresses",
     "440c0d11 0a000001 00000064",
     lines({"        Time stamp:",
            "            Pointer: 13",
            "            Overflow: 1",
            "            Flag: Time stamp and address",
            "            Address = 10.0.0.1, time stamp = 100"})},
    {"TimestampUnknownFlag",
     "44080635 00000001",
     lines({"        Time stamp:",
            "            Pointer: 6 (points to middle of address)",
            "            Overflow: 3",
            "            Flag: Unknown (0x5)",
            "            Time stamp = 1"})},
    {"UnknownOption", "99040000", lines({"        Unknown (0x99) (4 bytes)"})},
    {"FixedLengthMismatchEndsTheWalk",
     "88060001 00000101",
     lines({"        Stream identifier (with option length = 6 bytes; should be 4)"})},
    {"StreamIdentifier", "88041234", lines({"        Stream identifier: 4660"})},
    {"Security",
     "820bf135 00014142 43444500",
     lines({"        Security:",
            "            Security: Confidential",
            "            Compartments: 1",
            "            Handling restrictions: AB",
            "            Transmission control code: CDE",
            "        EOL"})},
    {"LengthBytePastTheEnd",
     "01010107",
     lines({"        NOP", "        NOP", "        NOP", "        Record route (length byte past end of options)"})},
    {"LengthBelowTwo", "07010000", lines({"        Record route (with too-short option length = 1 byte)"})},
    {"UnknownWithLengthZero", "99000000", lines({"        Unknown (0x99) (with too-short option length = 0 bytes)"})},
    {"LengthPastTheEnd",
     "070c0400",
     lines({"        Record route (option length = 12 bytes says option goes past end of options)"})},
    {"VariableLengthBelowTheMinimum",
     "44040000",
     lines({"        Time stamp (with option length = 4 bytes; should be >= 5)"})},
};

// What the walk shows when the capture ends inside an option: the option from its type byte on is
// raw data (the run's own end is what the length texts speak of).
const option_case cut_option_cases[] = {
    {"OptionCutByTheCapture", "070b08 0a000001 c0a80001 00", lines({"        " + raw_data_line(8)})},
    {"LengthByteCutByTheCapture", "01070000", lines({"        NOP", "        " + raw_data_line(1)})},
};
constexpr size_t cut_after_option_bytes[] = {8, 2};

std::vector<tree_case> option_tree_cases()
{
    std::vector<tree_case> cases;
    auto add = [&](const option_case &c, size_t captured_options) {
        std::vector<uint8_t> options = hex(c.options);
        std::vector<uint8_t> frame = ipv4_frame(unassigned_protocol, four_bytes, options);
        std::string item = "    Options: (" + std::to_string(options.size()) + " bytes)\n";
        std::string payload = raw_data_line(4) + "\n";
        if (captured_options < options.size()) {
            frame.resize(14 + 20 + captured_options);
            payload.clear();
        }
        cases.push_back({c.name, frame, "IP", "Unknown (0x99)", item + c.lines + payload});
    };
    for (const option_case &c : option_cases)
        add(c, SIZE_MAX);
    for (size_t i = 0; i < std::size(cut_option_cases); i++)
        add(cut_option_cases[i], cut_after_option_bytes[i]);
    return cases;
}

const int option_samples_added = add_samples("ip-options", option_tree_cases());

INSTANTIATE_TEST_SUITE_P(IpOptions, DecodedFrames, testing::ValuesIn(option_tree_cases()), case_name());

std::vector<tree_case> ip_cases()
{
    std::vector<uint8_t> plain = ipv4_frame(unassigned_protocol, four_bytes);
    std::vector<uint8_t> second_fragment = patched(
        patched(ipv4_frame(17, hex("0035 0035 000c 0000 01020304")), 6, 0x00), 7, 0xb9);  // offset 185
    std::vector<uint8_t> first_fragment = patched(plain, 6, 0x20);
    std::vector<uint8_t> zero_length = patched(patched(plain, 2, 0), 3, 0) + filler(6, 0xEE);
    std::vector<uint8_t> short_total = patched(patched(plain, 2, 0), 3, 10);
    std::vector<uint8_t> no_header_length = patched(ipv4_frame(4, ipv4_header(unassigned_protocol, 0)), 0, 0x40);
    std::vector<uint8_t> short_header_length = patched(plain, 0, 0x44);
    std::vector<uint8_t> ip_in_ip = ether2_header(0x0800) + ipv4_header(4, 24) + ipv4_header(unassigned_protocol, 4) +
                                    four_bytes;
    return {
        {"UnknownProtocolIsData", plain, "IP", "Unknown (0x99)", ""},
        {"SecondFragmentIsData", second_fragment, "IP", "Fragmented IP protocol (proto=UDP 0x11, off=185)", ""},
        {"FirstFragmentIsDecodedWhole", first_fragment, "IP", "Unknown (0x99)", ""},
        {"TotalLengthZeroKeepsThePayload", zero_length, "IP", "Unknown (0x99)", ""},
        {"TotalLengthInsideTheHeader", short_total, "IP", "Unknown (0x99)", ""},
        {"HeaderLengthZeroDoesNotRecurse",
         no_header_length,
         "IP",
         "Bogus IP header length (0, must be at least 20)",
         ""},
        {"HeaderLengthBelowTwenty", short_header_length, "IP", "Bogus IP header length (16, must be at least 20)", ""},
        {"IpInIp", ip_in_ip, "IP", "Unknown (0x99)", ""},
        {"HeaderCutShort", ipv4_frame(unassigned_protocol, four_bytes, hex("07030400")), "IP", "Unknown (0x99)", ""},
    };
}

const int samples_added = add_samples("ip", ip_cases());

INSTANTIATE_TEST_SUITE_P(Ip, DecodedFrames, testing::ValuesIn(ip_cases()), case_name());

const tree_case &ip_case(const char *name)
{
    static const std::vector<tree_case> cases = ip_cases();
    for (const tree_case &c : cases)
        if (c.name == name)
            return c;
    ADD_FAILURE() << "no case " << name;
    return cases[0];
}

TEST(Ip, ZeroTotalLengthLeavesTheCapturedBytesAsTheBound)
{
    decoded_frame out = decode_frame(ip_case("TotalLengthZeroKeepsThePayload").frame);
    EXPECT_THAT(out.tree, HasSubstr("    Total Length: 0\n"));
    EXPECT_THAT(out.tree, testing::EndsWith("\nData (10 bytes)\n"));
}

TEST(Ip, TotalLengthInsideTheHeaderStillShowsTheHeader)
{
    decoded_frame out = decode_frame(ip_case("TotalLengthInsideTheHeader").frame);
    EXPECT_THAT(out.tree, HasSubstr("    Total Length: 10\n"));
    EXPECT_THAT(out.tree, HasSubstr("    Destination: 10.0.0.2 (10.0.0.2)\n"));
    EXPECT_THAT(out.tree, testing::Not(HasSubstr("Data")));
}

TEST(Ip, FragmentsAreDataFromTheHeaderEnd)
{
    decoded_frame out = decode_frame(ip_case("SecondFragmentIsData").frame);
    EXPECT_THAT(out.tree, HasSubstr("    Fragment offset: 185\n"));
    EXPECT_THAT(out.tree, testing::EndsWith("    Destination: 10.0.0.2 (10.0.0.2)\nData (12 bytes)\n"));
    out = decode_frame(ip_case("FirstFragmentIsDecodedWhole").frame);
    EXPECT_THAT(out.tree, HasSubstr("        ..1. = More fragments: Set\n"));
}

TEST(Ip, BogusHeaderLengthShowsTheFixedHeaderAndTheRestAsData)
{
    decoded_frame out = decode_frame(ip_case("HeaderLengthZeroDoesNotRecurse").frame);
    EXPECT_THAT(out.tree, HasSubstr("    Header length: 0 bytes (bogus, must be at least 20)\n"));
    EXPECT_THAT(out.tree, HasSubstr("    Protocol: IPIP (0x04)\n"));
    EXPECT_THAT(out.tree, testing::EndsWith("    Destination: 10.0.0.2 (10.0.0.2)\nData (20 bytes)\n"));
    EXPECT_EQ(last_fields("ip.version").size(), 1u);
}

TEST(Ip, IpInIpDecodesBothHeaders)
{
    decoded_frame out = decode_frame(ip_case("IpInIp").frame);
    EXPECT_EQ(last_fields("ip.version").size(), 2u);
    std::vector<const field_info *> protocols = last_fields("ip.proto");
    ASSERT_EQ(protocols.size(), 2u);
    EXPECT_EQ(protocols[0]->value.uinteger, 4u);
    EXPECT_EQ(protocols[1]->value.uinteger, unassigned_protocol);
    EXPECT_THAT(out.tree, testing::EndsWith("\nData (4 bytes)\n"));
}

TEST(Ip, HeaderCutShortIsNotChecksummed)
{
    std::vector<uint8_t> frame = ip_case("HeaderCutShort").frame;
    frame.resize(14 + 22);
    decoded_frame out = decode_frame(frame);
    EXPECT_THAT(out.tree, HasSubstr("    Header checksum: 0x"));
    EXPECT_THAT(out.tree, HasSubstr(" (not checked: header cut short)\n"));
    // The option fits the header but not the capture: it is raw data.
    EXPECT_THAT(out.tree, testing::EndsWith(lines({"    Options: (4 bytes)", "        " + raw_data_line(2)})));
}

TEST(Ip, WrongChecksumIsIncorrect)
{
    decoded_frame out = decode_frame(patched(ipv4_frame(unassigned_protocol, four_bytes), 8, 63));
    EXPECT_THAT(out.tree, HasSubstr(" (incorrect)\n"));
    EXPECT_THAT(out.tree, HasSubstr("    Time to live: 63\n"));
}

struct tos_case {
    const char *name;
    int show_dscp;
    uint8_t tos;
    std::string lines;
};

void PrintTo(const tos_case &c, std::ostream *out)
{
    *out << c.name;
}

class IpTypeOfService : public testing::TestWithParam<tos_case> {};

TEST_P(IpTypeOfService, Shown)
{
    const tos_case &c = GetParam();
    ip_show_dscp = c.show_dscp;
    decoded_frame out = decode_frame(patched(ipv4_frame(unassigned_protocol, four_bytes), 1, c.tos));
    ip_show_dscp = TRUE;
    EXPECT_THAT(out.tree, HasSubstr("    Header length: 20 bytes\n" + c.lines + "    Total Length: 24\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Ip, IpTypeOfService,
    testing::Values(
        tos_case{"ExpeditedForwarding",
                 TRUE,
                 0xb8,
                 lines({"    Differentiated Services Field: 0xb8 (DSCP 0x2e: Expedited Forwarding)",
                        "        1011 10.. = Differentiated Services Codepoint: Expedited Forwarding (0x2e)",
                        "        .... ..00 = Currently Unused: 0"})},
        tos_case{"UnknownCodePoint",
                 TRUE,
                 0x07,
                 lines({"    Differentiated Services Field: 0x07 (DSCP 0x01: Unknown DSCP)",
                        "        0000 01.. = Differentiated Services Codepoint: Unknown (0x01)",
                        "        .... ..11 = Currently Unused: 3"})},
        tos_case{"MinimizeDelay",
                 FALSE,
                 0x10,
                 lines({"    Type of service: 0x10 (Minimize delay)",
                        "        000. .... = Precedence: routine (0)",
                        "        ...1 .... = Delay: Low",
                        "        .... 0... = Throughput: Normal",
                        "        .... .0.. = Reliability: Normal",
                        "        .... ..0. = Cost: Normal"})},
        tos_case{"UnnamedTypeOfService",
                 FALSE,
                 0xb8,
                 lines({"    Type of service: 0xb8 (Unknown)",
                        "        101. .... = Precedence: CRITIC/ECP (5)",
                        "        ...1 .... = Delay: Low",
                        "        .... 1... = Throughput: High",
                        "        .... .0.. = Reliability: Normal",
                        "        .... ..0. = Cost: Normal"})}),
    case_name());

}  // namespace

namespace {

// IP inside IP as deep as a frame can hold, the header versions taking turns as given: total
// lengths of 0 leave the captured bytes as every datagram's bound.
std::vector<uint8_t> nested_ip_frame(const std::vector<int> &versions)
{
    auto header = [&](size_t i) {
        uint8_t inner = versions[(i + 1) % versions.size()] == 4 ? 4 : 41;
        if (versions[i % versions.size()] == 6)
            return ipv6_header(inner, 0);
        std::vector<uint8_t> h = ipv4_header(inner, 0);
        h[2] = h[3] = 0;
        return h;
    };
    std::vector<uint8_t> frame = ether2_header(versions[0] == 4 ? 0x0800 : 0x86DD);
    for (size_t i = 0; frame.size() + header(i).size() <= 65535; i++) {
        std::vector<uint8_t> h = header(i);
        frame.insert(frame.end(), h.begin(), h.end());
    }
    return frame;
}

// The nesting guard ends the headers at its depth, the rest of the frame is one raw-data item, and
// the capture counter counts the frame once. The frames are fuzz seeds too (the every-prefix test
// would take too long over them): ORVANDEL_WRITE_CORPUS writes them with the samples.
TEST(Ip, DeepestIpInIpEndsWithTheFrame)
{
    const struct {
        const char *name;
        std::vector<int> versions;
    } nestings[] = {{"Ipv4InIpv4", {4}}, {"Ipv6InIpv6", {6}}, {"Ipv4AndIpv6InTurn", {4, 6}}};
    for (const auto &n : nestings) {
        SCOPED_TRACE(n.name);
        std::vector<uint8_t> frame = nested_ip_frame(n.versions);
        ASSERT_GT(frame.size(), 65535u - 40);
        decoded_frame out = decode_frame(frame);
        size_t v4 = last_fields("ip.version").size();
        size_t v6 = last_fields("ipv6.version").size();
        EXPECT_EQ(v4 + v6, static_cast<size_t>(nesting_guard::max_depth));
        size_t decoded = 14 + 20 * v4 + 40 * v6;
        std::string last_line = out.tree.substr(out.tree.rfind('\n', out.tree.size() - 2) + 1);
        EXPECT_EQ(last_line, raw_data_line(static_cast<int>(frame.size() - decoded)) + "\n");
        EXPECT_EQ(capture_tally_total(count_ether_frame(frame)), 1u);
        if (const char *dir = std::getenv("ORVANDEL_WRITE_CORPUS")) {
            std::ofstream seed(std::string(dir) + "/ip-nesting." + n.name, std::ios::binary);
            seed.write(reinterpret_cast<const char *>(frame.data()), static_cast<std::streamsize>(frame.size()));
        }
    }
}

}  // namespace
