// SRVLOC: version 1 messages over UDP and TCP with their header flags, the fields of each function
// and their authentication blocks; other versions, bad lengths and cut bodies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"

namespace {

std::vector<uint8_t> be16(uint16_t v)
{
    return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

std::vector<uint8_t> counted(const std::string &s)
{
    return be16(static_cast<uint16_t>(s.size())) + std::vector<uint8_t>(s.begin(), s.end());
}

// A message of the function with the header flags, language "en", transaction 1.
std::vector<uint8_t> srvloc(uint8_t function, uint8_t flags, const std::vector<uint8_t> &body, int length_error = 0)
{
    std::vector<uint8_t> header = {1, function};
    header = header + be16(static_cast<uint16_t>(12 + body.size() + length_error)) +
             std::vector<uint8_t>{flags, 0, 'e', 'n', 0, 0, 0, 1};
    std::vector<uint8_t> message = header + body;
    return ipv4_frame(17, udp_header(427, 427, message.size()) + message);
}

// An authentication block stamped 1970-01-01 00:00:00.5 UTC with a 1-byte authenticator.
const std::vector<uint8_t> authentication = hex("83aa7e80 80000000 0001 0001 41");
const std::string authentication_lines = lines({"    Timestamp: 1970-01-01 00:00:00.5000 UTC",
                                                "    Block Structure Desciptor: 1",
                                                "    Authenticator length: 1",
                                                "    Authentication block: A"});

std::vector<tree_case> srvloc_cases()
{
    return {
        {"ServiceRequest",
         srvloc(1, 0x00, counted("") + counted("(x=1)")),
         "SRVLOC",
         "Service Request",
         lines({"Service Location Protocol",
                "    Version: 1",
                "    Function: Service Request (1)",
                "    Length: 21",
                "    Flags: 0x00",
                "        Overflow                          0... .xxx",
                "        Monolingual                       .0.. .xxx",
                "        URL Authentication Present        ..0. .xxx",
                "        Attribute Authentication Present  ...0 .xxx",
                "        Fresh Service Entry               .... 0xxx",
                "    Dialect: 0",
                "    Language: en",
                "    Encoding: 0",
                "    Transaction ID: 1",
                "    Service Request",
                "    Previous Response List Length: 0",
                "    Previous Response List: ",
                "    Predicate length: 5",
                "    Predicate: (x=1)"})},
        // Two URLs, each followed by its authentication block.
        {"ServiceReplyOfTwoUrls",
         srvloc(2,
                0x20,
                be16(0) + be16(2) + be16(3600) + counted("url1") + authentication + be16(60) + counted("url2") +
                    authentication),
         "SRVLOC",
         "Service Reply",
         lines({"    Service Reply",
                "    Error Code: No Error (0)",
                "    URL Count: 2",
                "    URL lifetime: 3600",
                "    URL length: 4",
                "    Service URL: url1"}) +
             authentication_lines + lines({"    URL lifetime: 60", "    URL length: 4", "    Service URL: url2"}) +
             authentication_lines},
        // The attribute list comes after the URL's authentication block.
        {"RegistrationWithUrlAuthentication",
         srvloc(3, 0x20, be16(3600) + counted("url") + authentication + counted("(a=1)")),
         "SRVLOC",
         "Service Registration",
         lines({"    URL length: 3", "    Service URL: url"}) + authentication_lines +
             lines({"    Attribute List length: 5", "    Attribute List: (a=1)"})},
        {"ServiceTypeReply",
         srvloc(10, 0, be16(4) + be16(1) + counted("service:printer")),
         "SRVLOC",
         "Service Type Reply",
         lines({"    Service Type Reply",
                "    Error Code: Scope not supported (4)",
                "    Service Type Count: 1",
                "    Service Type List length: 15",
                "    Service Type List: service:printer"})},
        // A count larger than the entries held: the walk ends in raw data.
        {"UrlCountPastTheMessage",
         srvloc(2, 0, be16(0) + be16(9) + be16(10) + counted("u") + hex("00")),
         "SRVLOC",
         "Service Reply",
         lines({"    URL length: 1", "    Service URL: u", "    " + raw_data_line(1)})},
        {"LengthOneByteTooLarge",
         srvloc(5, 0, be16(0), 1),
         "SRVLOC",
         "Service Acknowledge",
         lines({"    Transaction ID: 1", "    Invalid packet: Bad length value"})},
        {"UnknownFunction",
         srvloc(0, 0, be16(0)),
         "SRVLOC",
         "Unknown Function (0)",
         lines({"    Transaction ID: 1", "    Unknown Function (0)", "    Unknown Function Type"})},
        // Version 2 has another layout: the version, then raw data.
        {"VersionTwo",
         ipv4_frame(17, udp_header(427, 427, 14) + hex("02 01 000e 00 00 656e 0000 0001 0000")),
         "SRVLOC",
         "Service Request",
         lines({"Service Location Protocol", "    Version: 2", "    " + raw_data_line(13)})},
        {"ShorterThanTheHeader",
         ipv4_frame(17, udp_header(427, 427, 12) + hex("01 01 000c 00 00 656e 0000 0001")),
         "SRVLOC",
         "Service Request",
         lines({"Service Location Protocol",
                "    Invalid Packet: Length less than header.",
                "    Invalid packet: Bad length value"})},
    };
}

const int samples_added = add_samples("srvloc", srvloc_cases());

INSTANTIATE_TEST_SUITE_P(Srvloc, DecodedFrames, testing::ValuesIn(srvloc_cases()), case_name());

}  // namespace
