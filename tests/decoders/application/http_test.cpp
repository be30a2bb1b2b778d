// HTTP: start lines, header lines and where the body begins; under port 631 the body is IPP, with
// its header and attribute groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture-decode.h"
#include "decoder-harness.h"

namespace {

std::vector<uint8_t> to_port(uint16_t port, const std::vector<uint8_t> &payload)
{
    return tcp_segment_frame(40002, port, payload);
}
std::vector<uint8_t> from_port(uint16_t port, const std::vector<uint8_t> &payload)
{
    return tcp_segment_frame(port, 40002, payload);
}

// ---- IPP messages

std::vector<uint8_t> ipp_header(uint16_t code, uint32_t request_id = 1)
{
    return {1,
            1,
            static_cast<uint8_t>(code >> 8),
            static_cast<uint8_t>(code),
            static_cast<uint8_t>(request_id >> 24),
            static_cast<uint8_t>(request_id >> 16),
            static_cast<uint8_t>(request_id >> 8),
            static_cast<uint8_t>(request_id)};
}

std::vector<uint8_t> attribute(uint8_t tag, std::string_view name, const std::vector<uint8_t> &value)
{
    std::vector<uint8_t> bytes = {tag, static_cast<uint8_t>(name.size() >> 8), static_cast<uint8_t>(name.size())};
    bytes = bytes + text_bytes(name);
    bytes.push_back(static_cast<uint8_t>(value.size() >> 8));
    bytes.push_back(static_cast<uint8_t>(value.size()));
    return bytes + value;
}

const std::vector<uint8_t> charset = attribute(0x47, "attributes-charset", text_bytes("utf-8"));

const char *const ipp_post = "POST /printers/lp HTTP/1.1\r\nContent-Type: application/ipp\r\n\r\n";
const char *const ipp_ok = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\n\r\n";

std::string ipp_response_lines()
{
    return lines({"Hypertext Transfer Protocol",
                  "    HTTP/1.1 200 OK\\r\\n",
                  "    Content-Type: application/ipp\\r\\n",
                  "    \\r\\n"});
}

std::string charset_lines(const char *indent)
{
    std::string in = indent;
    return lines({in + "attributes-charset: utf-8",
                  in + "    Tag: Character set",
                  in + "    Name length: 18",
                  in + "    Name: attributes-charset",
                  in + "    Value length: 5",
                  in + "    Value: utf-8"});
}

std::vector<tree_case> http_cases()
{
    const std::string long_path(80, 'p');
    return {
        {"GetRequest",
         to_port(80, text_bytes("GET /index.html HTTP/1.0\r\nHost: www.example.com\r\n\r\n")),
         "HTTP",
         "GET /index.html HTTP/1.0\\r\\n",
         lines({"Hypertext Transfer Protocol",
                "    GET /index.html HTTP/1.0\\r\\n",
                "    Host: www.example.com\\r\\n",
                "    \\r\\n"})},
        {"ResponseWithBody",
         from_port(80, text_bytes("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello")),
         "HTTP",
         "HTTP/1.1 200 OK\\r\\n",
         lines({"Hypertext Transfer Protocol",
                "    HTTP/1.1 200 OK\\r\\n",
                "    Content-Length: 5\\r\\n",
                "    \\r\\n",
                "    " + raw_data_line(5)})},
        {"LowerCaseTrace",
         to_port(80, text_bytes("trace / HTTP/1.1\r\n")),
         "HTTP",
         "trace / HTTP/1.1\\r\\n",
         lines({"Hypertext Transfer Protocol", "    trace / HTTP/1.1\\r\\n"})},
        {"HeaderNameWithBlank",
         to_port(80, text_bytes("GET / HTTP/1.0\r\nX Custom: y\r\n\r\n")),
         "HTTP",
         "GET / HTTP/1.0\\r\\n",
         lines({"Hypertext Transfer Protocol", "    GET / HTTP/1.0\\r\\n", "    X Custom: y\\r\\n", "    \\r\\n"})},
        // A separator in the name: the body starts there.
        {"SlashEndsTheHeaders",
         to_port(80, text_bytes("GET / HTTP/1.0\r\nA/B: c\r\nHost: x\r\n")),
         "HTTP",
         "GET / HTTP/1.0\\r\\n",
         lines({"Hypertext Transfer Protocol", "    GET / HTTP/1.0\\r\\n", "    " + raw_data_line(17)})},
        {"ColonWithoutName",
         to_port(80, text_bytes("GET / HTTP/1.0\r\n: x\r\n")),
         "HTTP",
         "GET / HTTP/1.0\\r\\n",
         lines({"Hypertext Transfer Protocol", "    GET / HTTP/1.0\\r\\n", "    " + raw_data_line(5)})},
        {"Continuation",
         from_port(80, text_bytes("<html>body</html>")),
         "HTTP",
         "Continuation",
         lines({"Hypertext Transfer Protocol", "    " + raw_data_line(17)})},
        // Lines end at LF, CR LF or LF CR; an empty line of either kind is shown and the walk goes on.
        {"LineEnds",
         from_port(8080, text_bytes("HTTP/1.0 304 Not Modified\n\rDate: x\n\n\rVia: y\r\n")),
         "HTTP",
         "HTTP/1.0 304 Not Modified\\n\\r",
         lines({"Hypertext Transfer Protocol",
                "    HTTP/1.0 304 Not Modified\\n\\r",
                "    Date: x\\n",
                "    \\n\\r",
                "    Via: y\\r\\n"})},
        {"ProxyConnect",
         to_port(3128, text_bytes("CONNECT example.org:443 HTTP/1.1\r\n\r\n")),
         "HTTP",
         "CONNECT example.org:443 HTTP/1.1\\r\\n",
         lines({"Hypertext Transfer Protocol", "    CONNECT example.org:443 HTTP/1.1\\r\\n", "    \\r\\n"})},
        {"CacheResponse",
         from_port(3132, text_bytes("HTTP/1.0 404 Not Found\r\n")),
         "HTTP",
         "HTTP/1.0 404 Not Found\\r\\n",
         lines({"Hypertext Transfer Protocol", "    HTTP/1.0 404 Not Found\\r\\n"})},
        // The Info text and the lines are one escaped line each, cut after 62 characters.
        {"LongStartLine",
         to_port(80, text_bytes("GET /" + long_path + " HTTP/1.0\r\n")),
         "HTTP",
         "GET /" + long_path.substr(0, 57) + " ...",
         lines({"Hypertext Transfer Protocol", "    GET /" + long_path.substr(0, 57) + " ..."})},
        // A start word must be there whole.
        {"ShortWordIsNoStartLine",
         to_port(80, text_bytes("GE")),
         "HTTP",
         "Continuation",
         lines({"Hypertext Transfer Protocol", "    " + raw_data_line(2)})},

        // ---- IPP under port 631
        {"IppRequest",
         to_port(631, text_bytes(ipp_post) + ipp_header(0x000B, 7) + hex("01") + charset + hex("03")),
         "IPP",
         "IPP request",
         lines({"Internet Printing Protocol",
                "    Version: 1.1",
                "    Operation-id: Get-Printer-Attributes",
                "    Request ID: 7",
                "    Operation attributes"}) +
             charset_lines("        ") + lines({"    End of attributes"})},
        {"IppRequestHeaderLines",
         to_port(631, text_bytes(ipp_post) + ipp_header(0x000B) + hex("03")),
         "IPP",
         "IPP request",
         lines({"Hypertext Transfer Protocol",
                "    POST /printers/lp HTTP/1.1\\r\\n",
                "    Content-Type: application/ipp\\r\\n",
                "    \\r\\n",
                "Internet Printing Protocol",
                "    Version: 1.1",
                "    Operation-id: Get-Printer-Attributes",
                "    Request ID: 1",
                "    End of attributes"})},
        {"IppStatusValueTooLong",
         from_port(631, text_bytes(ipp_ok) + ipp_header(0x0409) + hex("03")),
         "IPP",
         "IPP response",
         ipp_response_lines() + lines({"Internet Printing Protocol",
                                       "    Version: 1.1",
                                       "    Status-code: Client-Error-Request-Value-Too-Long",
                                       "    Request ID: 1",
                                       "    End of attributes"})},
        {"IppStatusByClass",
         from_port(631, text_bytes(ipp_ok) + ipp_header(0x04FF) + hex("03")),
         "IPP",
         "IPP response",
         lines({"    Status-code: Client error (0x04ff)", "    Request ID: 1", "    End of attributes"})},
        {"IppStatusUnknownClass",
         from_port(631, text_bytes(ipp_ok) + ipp_header(0x0300) + hex("03")),
         "IPP",
         "IPP response",
         lines({"    Status-code: Unknown (0x0300)", "    Request ID: 1", "    End of attributes"})},
        {"IppUnknownOperation",
         to_port(631, text_bytes(ipp_post) + ipp_header(0x4001) + hex("03")),
         "IPP",
         "IPP request",
         lines({"    Operation-id: Unknown (0x4001)", "    Request ID: 1", "    End of attributes"})},
        {"IppIntegerOfTwoBytes",
         from_port(631,
                   text_bytes(ipp_ok) + ipp_header(0) + hex("04") + attribute(0x21, "queued-job-count", hex("0002")) +
                       hex("03")),
         "IPP",
         "IPP response",
         lines({"    Printer attributes",
                "        queued-job-count: Invalid integer (length is 2, should be 4)",
                "            Tag: Integer",
                "            Name length: 16",
                "            Name: queued-job-count",
                "            Value length: 2",
                "    End of attributes"})},
        {"IppBoolean",
         from_port(631,
                   text_bytes(ipp_ok) + ipp_header(0) + hex("04") +
                       attribute(0x22, "printer-is-accepting-jobs", hex("01")) + hex("03")),
         "IPP",
         "IPP response",
         lines({"    Printer attributes",
                "        printer-is-accepting-jobs: 1",
                "            Tag: Boolean",
                "            Name length: 25",
                "            Name: printer-is-accepting-jobs",
                "            Value length: 1",
                "            Value: 1",
                "    End of attributes"})},
        {"IppBooleanOfFourBytes",
         from_port(631,
                   text_bytes(ipp_ok) + ipp_header(0) + hex("04") + attribute(0x22, "b", hex("00000001")) + hex("03")),
         "IPP",
         "IPP response",
         lines({"        b: Invalid integer (length is 4, should be 1)",
                "            Tag: Boolean",
                "            Name length: 1",
                "            Name: b",
                "            Value length: 4",
                "    End of attributes"})},
        // Further values (empty names) stand under their attribute; octet strings show 16 bytes in hex.
        {"IppValuesOfOneAttribute",
         from_port(631,
                   text_bytes(ipp_ok) + ipp_header(0) + hex("04") +
                       attribute(0x23, "operations-supported", hex("00000002")) + attribute(0x23, "", hex("0000000b")) +
                       attribute(0x30, "printer-uuid", filler(20, 0xab)) + hex("03")),
         "IPP",
         "IPP response",
         lines({"    Printer attributes",
                "        operations-supported: 2",
                "            Tag: Enum",
                "            Name length: 20",
                "            Name: operations-supported",
                "            Value length: 4",
                "            Value: 2",
                "            Tag: Enum",
                "            Name length: 0",
                "            Value length: 4",
                "            Value: 11",
                "        printer-uuid: ABABABABABABABABABABABABABABABAB...",
                "            Tag: Octet string",
                "            Name length: 12",
                "            Name: printer-uuid",
                "            Value length: 20",
                "            Value: ABABABABABABABABABABABABABABABAB...",
                "    End of attributes"})},
        // Out-of-band values have no lines; an unnamed delimiter tag still opens a group.
        {"IppNoValueAndReservedGroup",
         from_port(631,
                   text_bytes(ipp_ok) + ipp_header(0) + hex("06") + attribute(0x13, "job-name", {}) +
                       attribute(0x44, "k", text_bytes("v")) + hex("03")),
         "IPP",
         "IPP response",
         lines({"    Request ID: 1",
                "    Reserved (0x06)",
                "        k: v",
                "            Tag: Keyword",
                "            Name length: 1",
                "            Name: k",
                "            Value length: 1",
                "            Value: v",
                "    End of attributes"})},
        {"IppValueBeforeAnyGroup",
         from_port(631, text_bytes(ipp_ok) + ipp_header(0) + attribute(0x45, "u", text_bytes("ipp://h/")) + hex("03")),
         "IPP",
         "IPP response",
         lines({"    Request ID: 1",
                "    u: ipp://h/",
                "        Tag: URI",
                "        Name length: 1",
                "        Name: u",
                "        Value length: 8",
                "        Value: ipp://h/",
                "    End of attributes"})},
        // A document after the attributes, and an attribute the capture cuts, are raw data.
        {"IppDocumentAfterTheAttributes",
         to_port(631,
                 text_bytes(ipp_post) + ipp_header(0x0002) + hex("01") + charset + hex("03") + text_bytes("%!PS\n")),
         "IPP",
         "IPP request",
         lines({"    End of attributes", "    " + raw_data_line(5)})},
        {"IppAttributeCutShort",
         from_port(631, text_bytes(ipp_ok) + ipp_header(0) + hex("04") + hex("21 0003 61 62")),
         "IPP",
         "IPP response",
         lines({"    Request ID: 1", "    Printer attributes", "    " + raw_data_line(5)})},
        {"IppHeaderCutShort",
         from_port(631, text_bytes(ipp_ok) + hex("0101 00")),
         "IPP",
         "IPP response",
         lines({"Internet Printing Protocol", "    Version: 1.1", "    " + raw_data_line(1)})},
        // A segment of body only: the HTTP item is empty and the body goes to IPP all the same.
        {"IppBodyOnly",
         from_port(631, ipp_header(0) + hex("03")),
         "IPP",
         "IPP response",
         lines({"Hypertext Transfer Protocol",
                "Internet Printing Protocol",
                "    Version: 1.1",
                "    Status-code: Successful-OK",
                "    Request ID: 1",
                "    End of attributes"})},
        {"IppHeadersOnly",
         to_port(631, text_bytes(ipp_post)),
         "IPP",
         "POST /printers/lp HTTP/1.1\\r\\n",
         lines({"Hypertext Transfer Protocol",
                "    POST /printers/lp HTTP/1.1\\r\\n",
                "    Content-Type: application/ipp\\r\\n",
                "    \\r\\n"})},
    };
}

const int samples_added = add_samples("http", http_cases());

INSTANTIATE_TEST_SUITE_P(Http, DecodedFrames, testing::ValuesIn(http_cases()), case_name());

// The start line decides the kind once: a hidden boolean a filter finds.
TEST(Http, StartLineDecidesRequestOrResponse)
{
    decode_frame(to_port(80, text_bytes("trace / HTTP/1.1\r\nHTTP/1.0 200 OK\r\n")));
    EXPECT_TRUE(last_frame_matches("http.request"));
    EXPECT_FALSE(last_frame_matches("http.response"));
    decode_frame(from_port(80, text_bytes("http/1.1 500 Error\r\n")));
    EXPECT_TRUE(last_frame_matches("http.response and not http.request"));
    decode_frame(from_port(80, text_bytes("body\r\n")));
    EXPECT_FALSE(last_frame_matches("http.request or http.response"));
    EXPECT_TRUE(last_frame_matches("http"));
}

// Genuine traffic (tests/fixtures/text-protocols/make-captures.sh makes it): curl fetching a page
// and a missing one from Python's server on port 8080, each body a segment of its own.
TEST(TextProtocolCaptures, HttpPageAndMissingPage)
{
    std::vector<decoded_frame> frames = decode_capture("text-protocols/http.pcap");
    EXPECT_EQ(columns_above_tcp(frames),
              (std::vector<std::string>{"HTTP: GET /index.html HTTP/1.1\\r\\n",
                                        "HTTP: HTTP/1.0 200 OK\\r\\n",
                                        "HTTP: Continuation",
                                        "HTTP: GET /missing.html HTTP/1.1\\r\\n",
                                        "HTTP: HTTP/1.0 404 File not found\\r\\n",
                                        "HTTP: Continuation"}));
    expect_capture_frames(
        frames,
        {{4,
          "HTTP",
          "GET /index.html HTTP/1.1\\r\\n",
          lines({"Hypertext Transfer Protocol",
                 "    GET /index.html HTTP/1.1\\r\\n",
                 "    Host: 127.0.0.1:8080\\r\\n",
                 "    User-Agent: curl/7.88.1\\r\\n",
                 "    Accept: */*\\r\\n",
                 "    \\r\\n"})},
         {19,
          "HTTP",
          "HTTP/1.0 404 File not found\\r\\n",
          lines({"Hypertext Transfer Protocol",
                 "    HTTP/1.0 404 File not found\\r\\n",
                 "    Server: SimpleHTTP/0.6 Python/3.11.7\\r\\n",
                 "    Date: Sun, 27 Dec 2026 06:03:38 GMT\\r\\n",
                 "    Connection: close\\r\\n",
                 "    Content-Type: text/html;charset=utf-8\\r\\n",
                 "    Content-Length: 335\\r\\n",
                 "    \\r\\n"})},
         {21, "HTTP", "Continuation", lines({"Hypertext Transfer Protocol", "    " + raw_data_line(335)})}});
}

// ipptool asking cupsd for a few attributes of a queue: the client waits for "100 Continue" before
// it sends the IPP request, and the server sends the IPP answer after its headers, so each IPP
// message is a segment of its own, decoded from port 631 all the same. The answer holds booleans.
TEST(TextProtocolCaptures, IppGetPrinterAttributes)
{
    std::vector<decoded_frame> frames = decode_capture("text-protocols/ipp.pcap");
    EXPECT_EQ(columns_above_tcp(frames),
              (std::vector<std::string>{"IPP: POST /printers/orvandel HTTP/1.1\\r\\n",
                                        "IPP: HTTP/1.1 100 Continue\\r\\n",
                                        "IPP: IPP request",
                                        "IPP: HTTP/1.1 200 OK\\r\\n",
                                        "IPP: IPP response"}));
    auto attribute = [](const std::string &name, const std::string &value, const char *tag, int value_length) {
        return lines({"        " + name + ": " + value,
                      std::string("            Tag: ") + tag,
                      "            Name length: " + std::to_string(name.size()),
                      "            Name: " + name,
                      "            Value length: " + std::to_string(value_length),
                      "            Value: " + value});
    };
    const std::string operation_attributes = lines({"    Operation attributes"}) +
                                             attribute("attributes-charset", "utf-8", "Character set", 5) +
                                             attribute("attributes-natural-language", "en", "Natural language", 2);
    expect_capture_frames(
        frames,
        {{8, "IPP", "IPP request", ""},
         {10,
          "IPP",
          "IPP response",
          lines({"Internet Printing Protocol",
                 "    Version: 1.1",
                 "    Status-code: Successful-OK",
                 "    Request ID: 3152"}) +
              operation_attributes + lines({"    Printer attributes"}) +
              attribute("printer-is-accepting-jobs", "1", "Boolean", 1) +
              attribute("printer-is-shared", "0", "Boolean", 1) + attribute("printer-state", "3", "Enum", 4) +
              attribute("queued-job-count", "0", "Integer", 4) +
              attribute("printer-name", "orvandel", "Name without language", 8) + lines({"    End of attributes"})}});
    // The request names the attributes it wants: one attribute and its further values.
    ASSERT_GE(frames.size(), 8u);
    EXPECT_NE(frames[7].tree.find(lines({"            Value: printer-name",
                                         "            Tag: Keyword",
                                         "            Name length: 0",
                                         "            Value length: 13",
                                         "            Value: printer-state"})),
              std::string::npos)
        << frames[7].tree;
}

}  // namespace
