// ISAKMP: the header, the chain of payloads with proposals and transforms nested in their security
// association, attributes of both forms, encrypted messages, payloads and headers cut short or of
// impossible lengths, chains nested without end, and the names of codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture-decode.h"
#include "decoder-harness.h"

namespace {

std::vector<uint8_t> be16(size_t value)
{
    return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

// A message from initiator cookie 0102030405060708 to a zero responder cookie, version 1.0, message
// id 0, its length counting the header and the payloads.
std::vector<uint8_t> isakmp_message(uint8_t first_payload, uint8_t exchange, uint8_t flags,
                                    const std::vector<uint8_t> &payloads)
{
    return hex("0102030405060708 0000000000000000") + std::vector<uint8_t>{first_payload, 0x10, exchange, flags} +
           hex("00000000 0000") + be16(28 + payloads.size()) + payloads;
}

std::vector<uint8_t> isakmp_frame(const std::vector<uint8_t> &message)
{
    return ipv4_frame(17, udp_header(500, 500, message.size()) + message);
}

// A payload naming the next one's type, its length counting its 4-byte generic header.
std::vector<uint8_t> payload(uint8_t next, const std::vector<uint8_t> &body)
{
    return std::vector<uint8_t>{next, 0} + be16(4 + body.size()) + body;
}

// An SA of the IPsec domain with situation IDENTITY holding one proposal of protocol_id with no SPI
// and one transform (number 1) of transform_id with the attributes.
std::vector<uint8_t> sa_payload(uint8_t next, uint8_t protocol_id, uint8_t transform_id,
                                const std::vector<uint8_t> &attributes)
{
    std::vector<uint8_t> transform = payload(0, std::vector<uint8_t>{1, transform_id, 0, 0} + attributes);
    std::vector<uint8_t> proposal = payload(0, std::vector<uint8_t>{1, protocol_id, 0, 1} + transform);
    return payload(next, hex("00000001 00000001") + proposal);
}

// The header's lines for an unencrypted message.
std::string header_lines(const char *next_payload, const char *exchange, size_t length)
{
    return lines({"Internet Security Association and Key Management Protocol",
                  "    Initiator cookie",
                  "    Responder cookie",
                  std::string("    Next payload: ") + next_payload,
                  "    Version: 1.0",
                  std::string("    Exchange type: ") + exchange,
                  "    Flags",
                  "        .... ...0 = No encryption",
                  "        .... ..0. = No commit",
                  "        .... .0.. = No authentication",
                  "    Message ID",
                  "    Length: " + std::to_string(length)});
}

// The lines of a payload's item and generic header, indented by depth levels.
std::string payload_lines(int depth, const char *label, const char *next_payload, size_t length)
{
    std::string in(4 * static_cast<size_t>(depth), ' ');
    return lines({in + label, in + "    Next payload: " + next_payload, in + "    Length: " + std::to_string(length)});
}

// The frame cut after its first length bytes, with the wire length of the whole.
tree_case cut(tree_case c, size_t length)
{
    c.wire_length = static_cast<uint32_t>(c.frame.size());
    c.frame.resize(length);
    return c;
}

const size_t message_at = 14 + 20 + 8;

std::vector<tree_case> isakmp_cases()
{
    const std::vector<uint8_t> main_mode_sa = sa_payload(0, 1, 1, hex("80010005 80020002"));
    const std::vector<uint8_t> esp_proposal = payload(0,
                                                      hex("02 03 04 02 11223344") +
                                                          payload(3, hex("01 03 0000 80040001 80050002")) +
                                                          payload(0, hex("02 0c 0000 80010001 00020003 000e10")));
    return {
        {"MainModeSecurityAssociation",
         isakmp_frame(isakmp_message(1, 2, 0, main_mode_sa)),
         "ISAKMP",
         "Identity Protection (Main Mode)",
         header_lines("Security Association (1)", "Identity Protection (Main Mode) (2)", 64) +
             payload_lines(1, "Security Association payload", "NONE (0)", 36) +
             lines({"        Domain of interpretation: IPSEC (1)", "        Situation: IDENTITY (1)"}) +
             payload_lines(2, "Proposal payload", "NONE (0)", 24) +
             lines({"            Proposal number: 1",
                    "            Protocol ID: ISAKMP (1)",
                    "            SPI size: 0",
                    "            Number of transforms: 1"}) +
             payload_lines(3, "Transform payload", "NONE (0)", 16) +
             lines({"                Transform number: 1",
                    "                Transform ID: KEY_IKE (1)",
                    "                Encryption-Algorithm (1): 3DES-CBC (5)",
                    "                Hash-Algorithm (2): SHA (2)"})},
        {"VariableAttributesOfFourThreeAndEightBytes",
         isakmp_frame(isakmp_message(
             1, 2, 0, sa_payload(0, 1, 1, hex("000c0004 00015180 000c0003 010203 000c0008 0102030405060708")))),
         "ISAKMP",
         "Identity Protection (Main Mode)",
         lines({"                Transform ID: KEY_IKE (1)",
                "                Life-Duration (12): 86400",
                "                Life-Duration (12): 66051",
                "                Life-Duration (12): <too big>"})},
        // The protocol ID of the proposal names the transforms and their attributes, and stays for
        // the transform after a transform.
        {"EspProposalWithTwoTransforms",
         isakmp_frame(isakmp_message(1, 32, 0, payload(0, hex("00000001 00000001") + esp_proposal))),
         "ISAKMP",
         "Quick Mode",
         lines({"            Proposal number: 2",
                "            Protocol ID: IPSEC_ESP (3)",
                "            SPI size: 4",
                "            Number of transforms: 2",
                "            SPI"}) +
             payload_lines(3, "Transform payload", "Transform (3)", 16) +
             lines({"                Transform number: 1",
                    "                Transform ID: 3DES (3)",
                    "                Encapsulation-Mode (4): Tunnel (1)",
                    "                Authentication-Algorithm (5): HMAC-SHA (2)"}) +
             payload_lines(3, "Transform payload", "NONE (0)", 19) +
             lines({"                Transform number: 2",
                    "                Transform ID: UNKNOWN-ESP-TRANS-TYPE (12)",
                    "                SA-Life-Type (1): Seconds (1)",
                    "                SA-Life-Duration (2): 3600"})},
        {"EncryptedOneByte",
         isakmp_frame(isakmp_message(8, 5, 1, hex("aa"))),
         "ISAKMP",
         "Informational",
         lines({"    Flags",
                "        .... ...1 = Encryption",
                "        .... ..0. = No commit",
                "        .... .0.. = No authentication",
                "    Message ID",
                "    Length: 29",
                "    Encrypted payload (1 byte)"})},
        {"EncryptedBytesWithCommitAndAuthentication",
         isakmp_frame(isakmp_message(8, 32, 7, hex("0102030405"))),
         "ISAKMP",
         "Quick Mode",
         lines({"    Flags",
                "        .... ...1 = Encryption",
                "        .... ..1. = Commit",
                "        .... .1.. = Authentication",
                "    Message ID",
                "    Length: 33",
                "    Encrypted payload (5 bytes)"})},
        {"ReservedPayloadTypeAfterANonceIsData",
         isakmp_frame(isakmp_message(10, 4, 0, payload(14, hex("aabbccdd")) + hex("0102"))),
         "ISAKMP",
         "Aggressive",
         payload_lines(1, "Nonce payload", "RESERVED (14)", 8) +
             lines({"        Nonce Data", "    " + raw_data_line(2)})},
        {"CertificateThenVendorId",
         isakmp_frame(isakmp_message(6, 2, 0, payload(13, hex("04 0102030405")) + payload(0, hex("abcd")))),
         "ISAKMP",
         "Identity Protection (Main Mode)",
         payload_lines(1, "Certificate payload", "Vendor ID (13)", 10) +
             lines({"        Certificate encoding: 4", "        Certificate Data"}) +
             payload_lines(1, "Vendor ID payload", "NONE (0)", 6) + lines({"        Vendor ID"})},
        {"KeyExchangeHashSignatureAndCertificateRequest",
         isakmp_frame(isakmp_message(4,
                                     4,
                                     0,
                                     payload(8, hex("0102")) + payload(9, hex("03")) + payload(7, hex("04")) +
                                         payload(0, hex("04 05")))),
         "ISAKMP",
         "Aggressive",
         payload_lines(1, "Key Exchange payload", "Hash (8)", 6) + lines({"        Key Exchange Data"}) +
             payload_lines(1, "Hash payload", "Signature (9)", 5) + lines({"        Hash Data"}) +
             payload_lines(1, "Signature payload", "Certificate Request (7)", 5) + lines({"        Signature Data"}) +
             payload_lines(1, "Certificate Request payload", "NONE (0)", 6) +
             lines({"        Certificate type: 4", "        Certificate Authority"})},
        // A user FQDN ends at its first zero byte.
        {"Identifications",
         isakmp_frame(isakmp_message(
             5,
             4,
             0,
             payload(5, hex("02 11 01f4 686f73742e6578616d706c65")) + payload(5, hex("01 11 01f4 0a000001")) +
                 payload(5, hex("03 00 0000 614062 00 7a7a")) + payload(0, hex("0b 00 0000 6b6579")))),
         "ISAKMP",
         "Aggressive",
         payload_lines(1, "Identification payload", "Identification (5)", 20) +
             lines({"        ID type: FQDN (2)",
                    "        Protocol ID: 17",
                    "        Port: 500",
                    "        Identification data: host.example"}) +
             payload_lines(1, "Identification payload", "Identification (5)", 12) +
             lines({"        ID type: IPV4_ADDR (1)",
                    "        Protocol ID: 17",
                    "        Port: 500",
                    "        Identification data: 10.0.0.1"}) +
             payload_lines(1, "Identification payload", "Identification (5)", 14) +
             lines({"        ID type: USER_FQDN (3)",
                    "        Protocol ID: 0",
                    "        Port: 0",
                    "        Identification data: a@b"}) +
             payload_lines(1, "Identification payload", "NONE (0)", 11) +
             lines({"        ID type: KEY_ID (11)",
                    "        Protocol ID: 0",
                    "        Port: 0",
                    "        Identification Data"})},
        {"DeleteTwoSpis",
         isakmp_frame(isakmp_message(12, 5, 0, payload(0, hex("00000001 03 04 0002 11111111 22222222")))),
         "ISAKMP",
         "Informational",
         payload_lines(1, "Delete payload", "NONE (0)", 20) + lines({"        Domain of Interpretation: IPSEC (1)",
                                                                     "        Protocol ID: IPSEC_ESP (3)",
                                                                     "        SPI size: 4",
                                                                     "        Number of SPIs: 2",
                                                                     "        SPI (0)",
                                                                     "        SPI (1)"})},
        // SPIs of no bytes show nothing, and the next payload follows the count.
        {"DeleteSpisOfNoBytes",
         isakmp_frame(isakmp_message(12, 5, 0, payload(13, hex("00000001 01 00 ffff")) + payload(0, hex("ee")))),
         "ISAKMP",
         "Informational",
         payload_lines(1, "Delete payload", "Vendor ID (13)", 12) +
             lines({"        Domain of Interpretation: IPSEC (1)",
                    "        Protocol ID: ISAKMP (1)",
                    "        SPI size: 0",
                    "        Number of SPIs: 65535"}) +
             payload_lines(1, "Vendor ID payload", "NONE (0)", 5) + lines({"        Vendor ID"})},
        // A length of 12 leaves out the SPI: the next payload follows it.
        {"NotificationOfLengthTwelveWithSpi",
         isakmp_frame(isakmp_message(11, 5, 0, hex("0d 00 000c 00000001 03 04 0018 deadbeef") + payload(0, hex("ab")))),
         "ISAKMP",
         "Informational",
         payload_lines(1, "Notification payload", "Vendor ID (13)", 12) +
             lines({"        Domain of Interpretation: IPSEC (1)",
                    "        Protocol ID: IPSEC_ESP (3)",
                    "        SPI size: 4",
                    "        Message type: AUTHENTICATION-FAILED (24)",
                    "        Security Parameter Index"}) +
             payload_lines(1, "Vendor ID payload", "NONE (0)", 5) + lines({"        Vendor ID"})},
        {"NotificationWithData",
         isakmp_frame(isakmp_message(11, 5, 0, payload(0, hex("00000001 01 00 6002 0102")))),
         "ISAKMP",
         "Informational",
         payload_lines(1, "Notification payload", "NONE (0)", 14) +
             lines({"        Domain of Interpretation: IPSEC (1)",
                    "        Protocol ID: ISAKMP (1)",
                    "        SPI size: 0",
                    "        Message type: INITIAL-CONTACT (24578)",
                    "        Notification Data"})},
        // Too short for its own SPI: no data of a negative length, and the next payload at its end.
        {"NotificationShorterThanItsSpi",
         isakmp_frame(isakmp_message(11, 5, 0, hex("0d 00 000e 00000001 03 04 000b 0102") + payload(0, hex("ab")))),
         "ISAKMP",
         "Informational",
         payload_lines(1, "Notification payload", "Vendor ID (13)", 14) +
             lines({"        Domain of Interpretation: IPSEC (1)",
                    "        Protocol ID: IPSEC_ESP (3)",
                    "        SPI size: 4",
                    "        Message type: INVALID-SPI (11)",
                    "        " + raw_data_line(2)}) +
             payload_lines(1, "Vendor ID payload", "NONE (0)", 5) + lines({"        Vendor ID"})},

        // Payloads of impossible lengths end their chain, shown as data.
        {"PayloadShorterThanItsHeader",
         isakmp_frame(isakmp_message(10, 4, 0, hex("00 00 0002 aabb"))),
         "ISAKMP",
         "Aggressive",
         lines({"    Message ID", "    Length: 34", "    " + raw_data_line(6)})},
        {"PayloadHeaderNotCaptured",
         isakmp_frame(isakmp_message(10, 4, 0, hex("00 00 00"))),
         "ISAKMP",
         "Aggressive",
         lines({"    Message ID", "    Length: 31", "    " + raw_data_line(3)})},
        {"TransformShorterThanEight",
         isakmp_frame(isakmp_message(
             1, 2, 0, payload(0, hex("00000001 00000001") + payload(0, hex("01 01 00 01 00 00 0006 0101"))))),
         "ISAKMP",
         "Identity Protection (Main Mode)",
         lines({"            Number of transforms: 1", "            " + raw_data_line(6)})},
        {"ProposalRunningPastItsSecurityAssociation",
         isakmp_frame(
             isakmp_message(1, 2, 0, payload(13, hex("00000001 00000001 00 00 0020 0101")) + payload(0, hex("cc")))),
         "ISAKMP",
         "Identity Protection (Main Mode)",
         lines({"        Situation: IDENTITY (1)", "        " + raw_data_line(6)}) +
             payload_lines(1, "Vendor ID payload", "NONE (0)", 5) + lines({"        Vendor ID"})},
        {"AttributeRunningPastItsTransform",
         isakmp_frame(isakmp_message(1, 2, 0, sa_payload(0, 1, 1, hex("80010005 000c0008 01020304")))),
         "ISAKMP",
         "Identity Protection (Main Mode)",
         lines({"                Encryption-Algorithm (1): 3DES-CBC (5)", "                " + raw_data_line(8)})},
        {"AttributeHeaderPastItsTransform",
         isakmp_frame(isakmp_message(1, 2, 0, sa_payload(0, 1, 1, hex("80010005 8002")))),
         "ISAKMP",
         "Identity Protection (Main Mode)",
         lines({"                Encryption-Algorithm (1): 3DES-CBC (5)", "                " + raw_data_line(2)})},
        cut({"AttributeCutByTheCapture",
             isakmp_frame(isakmp_message(1, 2, 0, sa_payload(0, 1, 1, hex("80010005 000c0004 00015180")))),
             "ISAKMP",
             "Identity Protection (Main Mode)",
             lines({"                Encryption-Algorithm (1): 3DES-CBC (5)", "                " + raw_data_line(6)})},
            message_at + 28 + 12 + 8 + 8 + 4 + 6),
        cut({"PayloadCutByTheCapture",
             isakmp_frame(isakmp_message(10, 4, 0, payload(0, filler(16, 0x55)))),
             "ISAKMP",
             "Aggressive",
             payload_lines(1, "Nonce payload", "NONE (0)", 20) + lines({"        " + raw_data_line(6)})},
            message_at + 28 + 10),
        cut({"HeaderCutAfterItsFlags",
             isakmp_frame(isakmp_message(0, 2, 0, {})),
             "ISAKMP",
             "Identity Protection (Main Mode)",
             lines({"        .... .0.. = No authentication", "    " + raw_data_line(2)})},
            message_at + 22),
        // Without the exchange type there is no name for the Info column.
        cut({"HeaderCutInItsCookies",
             isakmp_frame(isakmp_message(0, 2, 0, {})),
             "ISAKMP",
             "ISAKMP",
             lines({"Internet Security Association and Key Management Protocol",
                    "    Initiator cookie",
                    "    " + raw_data_line(2)})},
            message_at + 10),
    };
}

const int isakmp_samples = add_samples("isakmp", isakmp_cases());
INSTANTIATE_TEST_SUITE_P(Isakmp, DecodedFrames, testing::ValuesIn(isakmp_cases()), case_name());

// The names of codes and values, each shown by a message that carries it.
TEST(IsakmpNames, ShowCodesAndValues)
{
    auto situation = [](const char *word) {
        return isakmp_frame(isakmp_message(1, 2, 0, payload(0, hex("00000001") + hex(word))));
    };
    auto notification = [](const char *type) {
        return isakmp_frame(isakmp_message(11, 5, 0, payload(0, hex("00000002 01 00") + hex(type))));
    };
    auto ike_attribute = [](const char *attribute) {
        return isakmp_frame(isakmp_message(1, 2, 0, sa_payload(0, 1, 1, hex(attribute))));
    };
    auto exchange = [](uint8_t type) { return isakmp_frame(isakmp_message(0, type, 0, {})); };
    const struct {
        std::vector<uint8_t> frame;
        std::string line;
    } cases[] = {
        {situation("00000003"), "        Situation: IDENTITY & SECRECY (3)"},
        {situation("00000007"), "        Situation: IDENTITY & SECRECY & INTEGRITY (7)"},
        {situation("00000000"), "        Situation:  (0)"},
        {situation("00000104"), "        Situation: INTEGRITY (260)"},
        {isakmp_frame(isakmp_message(14, 4, 0, {})), "    Next payload: RESERVED (14)"},
        {isakmp_frame(isakmp_message(200, 4, 0, {})), "    Next payload: Private USE (200)"},
        {exchange(32), "    Exchange type: Quick Mode (32)"},
        {exchange(33), "    Exchange type: New Group Mode (33)"},
        {exchange(31), "    Exchange type: ISAKMP Future Use (31)"},
        {exchange(34), "    Exchange type: DOI Specific Use (34)"},
        {exchange(250), "    Exchange type: Private Use (250)"},
        {notification("001e"), "        Message type: UNEQUAL-PAYLOAD-LENGTHS (30)"},
        {notification("001f"), "        Message type: RESERVED (Future Use) (31)"},
        {notification("2000"), "        Message type: Private Use (8192)"},
        {notification("4000"), "        Message type: CONNECTED (16384)"},
        {notification("4001"), "        Message type: RESERVED (Future Use) - status (16385)"},
        {notification("6002"), "        Message type: INITIAL-CONTACT (24578)"},
        {notification("6003"), "        Message type: DOI-specific codes (24579)"},
        {notification("8000"), "        Message type: Private Use - status (32768)"},
        {notification("a000"), "        Message type: RESERVED (Future Use) - status (2) (40960)"},
        {notification("ffff"), "        Message type: Huh? You should never see this! Shame on you! (65535)"},
        {notification("0000"), "        Domain of Interpretation: Unknown DOI Type (2)"},
        {ike_attribute("80030001"), "                Authentication-Method (3): PSK (1)"},
        {ike_attribute("80040002"), "                Group-Description (4): Group-Value (2)"},
        {ike_attribute("80110001"), "                UNKNOWN-ATTRIBUTE-TYPE (17): UNKNOWN-ATTRIBUTE-TYPE (1)"},
        {ike_attribute("80010000"), "                Encryption-Algorithm (1): RESERVED (0)"},
        {ike_attribute("80010009"), "                Encryption-Algorithm (1): UNKNOWN-ENCRYPTION-ALG (9)"},
        {ike_attribute("800b0002"), "                Life-Type (11): Kilobytes (2)"},
        {isakmp_frame(isakmp_message(1, 2, 0, sa_payload(0, 2, 3, hex("80050001")))),
         "                Authentication-Algorithm (5): HMAC-MD5 (1)"},
        {isakmp_frame(isakmp_message(1, 2, 0, sa_payload(0, 2, 9, {}))),
         "                Transform ID: UNKNOWN-AH-TRANS-TYPE (9)"},
        {isakmp_frame(isakmp_message(1, 2, 0, sa_payload(0, 9, 1, hex("80080001")))),
         "                Compress-Dictinary-Size (8): log2-size (1)"},
        {isakmp_frame(isakmp_message(1, 2, 0, sa_payload(0, 9, 2, {}))),
         "                Transform ID: UNKNOWN-TRANS-TYPE (2)"},
        {isakmp_frame(isakmp_message(1, 2, 0, sa_payload(0, 9, 2, {}))),
         "            Protocol ID: UNKNOWN-PROTO-TYPE (9)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        decoded_frame out = decode_frame(c.frame);
        EXPECT_NE(out.tree.find("\n" + c.line + "\n"), std::string::npos) << out.tree;
    }
    EXPECT_EQ(decode_frame(exchange(250)).info, "Private Use");
}

TEST(IsakmpNesting, SecurityAssociationsNestedWithoutEndEndInData)
{
    // Each SA holds a proposal whose next payload is another SA holding all that follows.
    const int levels = 100;
    std::vector<uint8_t> inner = filler(8, 0x77);
    for (int i = 0; i < levels; i++)
        inner = payload(0, hex("00000001 00000001") + payload(1, hex("01 01 00 00")) + inner);
    decoded_frame out = decode_frame(isakmp_frame(isakmp_message(1, 2, 0, inner)));
    size_t associations = 0;
    for (size_t at = out.tree.find("Security Association payload\n"); at != std::string::npos;
         at = out.tree.find("Security Association payload\n", at + 1))
        associations++;
    EXPECT_GT(associations, 10u);
    EXPECT_LT(associations, static_cast<size_t>(levels));
    size_t last = out.tree.rfind('\n', out.tree.size() - 2);
    EXPECT_NE(out.tree.find("Data (", last), std::string::npos) << out.tree.substr(last);
}

// Genuine requests of ike-scan (tests/fixtures/isakmp/make-capture.sh): every payload decodes.
TEST(IsakmpCapture, EveryPayloadOfIkeScanDecodes)
{
    std::vector<decoded_frame> frames = decode_capture("isakmp/isakmp.pcap");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].info, "Identity Protection (Main Mode)");
    EXPECT_EQ(frames[1].info, "Aggressive");
    auto count = [](const std::string &tree, const std::string &line) {
        size_t n = 0;
        for (size_t at = tree.find(line); at != std::string::npos; at = tree.find(line, at + 1))
            n++;
        return n;
    };
    for (const decoded_frame &f : frames) {
        EXPECT_EQ(f.protocol, "ISAKMP");
        EXPECT_EQ(f.tree.find("Data ("), std::string::npos) << f.tree;
        EXPECT_EQ(count(f.tree, "\n                Life-Duration (12): 28800\n"),
                  count(f.tree, "\n            Transform payload\n"));
    }
    EXPECT_EQ(count(frames[0].tree, "\n            Transform payload\n"), 8u);
    EXPECT_EQ(count(frames[1].tree, "\n            Transform payload\n"), 4u);
    EXPECT_NE(frames[0].tree.find(lines({"                Transform ID: KEY_IKE (1)",
                                         "                Encryption-Algorithm (1): 3DES-CBC (5)",
                                         "                Hash-Algorithm (2): SHA (2)",
                                         "                Authentication-Method (3): PSK (1)",
                                         "                Group-Description (4): Group-Value (2)",
                                         "                Life-Type (11): Seconds (1)"})),
              std::string::npos)
        << frames[0].tree;
    for (const char *payload_line : {"    Key Exchange payload\n",
                                     "    Nonce payload\n",
                                     "    Identification payload\n",
                                     "        Identification data: fixture@example.org\n",
                                     "    Vendor ID payload\n"})
        EXPECT_NE(frames[1].tree.find(payload_line), std::string::npos) << payload_line;
}

}  // namespace
