// TFTP: the six packet kinds, unknown opcodes and error codes, strings cut by the capture, and the
// ports an exchange moves to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"
#include "packet.h"

namespace {

std::vector<uint8_t> tftp_udp(uint16_t src_port, uint16_t dst_port, const std::vector<uint8_t> &message)
{
    return ipv4_frame(17, udp_header(src_port, dst_port, message.size()) + message);
}
std::vector<uint8_t> to_server(const std::vector<uint8_t> &message)
{
    return tftp_udp(40000, 69, message);
}
std::vector<uint8_t> from_server(const std::vector<uint8_t> &message)
{
    return tftp_udp(69, 40000, message);
}

std::vector<uint8_t> text(const std::string &s)
{
    std::vector<uint8_t> bytes(s.begin(), s.end());
    bytes.push_back(0);
    return bytes;
}

std::vector<tree_case> tftp_cases()
{
    return {
        {"ReadRequestWithOptions",
         to_server(hex("0001") + text("file.txt") + text("octet") + text("blksize") + text("1024") + text("tsize") +
                   text("0")),
         "TFTP",
         "TFTP Read Request",
         lines({"Trivial File Transfer Protocol",
                "    Read Request",
                "    Source File: file.txt",
                "    Type: octet",
                "    Option: blksize = 1024",
                "    Option: tsize = 0"})},
        {"WriteRequest",
         to_server(hex("0002") + text("up.bin") + text("netascii")),
         "TFTP",
         "TFTP Write Request",
         lines({"Trivial File Transfer Protocol",
                "    Write Request",
                "    Destination File: up.bin",
                "    Type: netascii"})},
        {"OptionAcknowledgement",
         from_server(hex("0006") + text("blksize") + text("1024")),
         "TFTP",
         "TFTP Option Acknowledgement",
         lines({"Trivial File Transfer Protocol", "    Option Acknowledgement", "    Option: blksize = 1024"})},
        {"DataBlock",
         from_server(hex("0003 0001") + filler(512, 0x41)),
         "TFTP",
         "TFTP Data Packet",
         lines({"Trivial File Transfer Protocol", "    Data Packet", "    Block = 1", "    Data (512 bytes)"})},
        {"Acknowledgement",
         to_server(hex("0004 0001")),
         "TFTP",
         "TFTP Acknowledgement",
         lines({"Trivial File Transfer Protocol", "    Acknowledgement", "    Block = 1"})},
        {"ErrorFileNotFound",
         from_server(hex("0005 0001") + text("File not found")),
         "TFTP",
         "TFTP Error Code",
         lines({"Trivial File Transfer Protocol",
                "    Error Code",
                "    Code = File not found",
                "    Error Message: File not found"})},
        // Named by the low three bits.
        {"ErrorCodeNine",
         from_server(hex("0005 0009") + text("odd")),
         "TFTP",
         "TFTP Error Code",
         lines({"Trivial File Transfer Protocol",
                "    Error Code",
                "    Code = File not found",
                "    Error Message: odd"})},
        {"UnknownOpcode",
         to_server(hex("0009 abcd")),
         "TFTP",
         "TFTP Unknown Request",
         lines({"Trivial File Transfer Protocol", "    Unknown TFTP Request: 9.", "    Data (2 bytes)"})},
        {"OpcodeZero",
         to_server(hex("0000")),
         "TFTP",
         "TFTP Unknown Request",
         lines({"Trivial File Transfer Protocol", "    Unknown TFTP Request: 0.", "    Data (0 bytes)"})},
        // Strings end at the captured end when their NUL is missing.
        {"StringsCutByTheCapture",
         to_server(hex("0001") + text("f") + hex("6f63")),
         "TFTP",
         "TFTP Read Request",
         lines({"Trivial File Transfer Protocol", "    Read Request", "    Source File: f", "    Type: oc"})},
        {"OptionWithoutItsValue",
         to_server(hex("0001") + text("f") + text("octet") + text("blksize")),
         "TFTP",
         "TFTP Read Request",
         lines({"    Type: octet", "    Option: blksize = "})},
        {"BlockCutShort",
         from_server(hex("0003 00")),
         "TFTP",
         "TFTP Data Packet",
         lines({"Trivial File Transfer Protocol", "    Data Packet", "    " + raw_data_line(1)})},
        {"ErrorWithoutMessage",
         from_server(hex("0005 0002")),
         "TFTP",
         "TFTP Error Code",
         lines({"Trivial File Transfer Protocol", "    Error Code", "    Code = Access violation"})},
        {"OneByteIsData",
         to_server(hex("00")),
         "UDP",
         "Source port: 40000  Destination port: 69",
         lines({"    Checksum: 0x0000", raw_data_line(1)})},
    };
}

const int samples_added = add_samples("tftp", tftp_cases());

INSTANTIATE_TEST_SUITE_P(Tftp, DecodedFrames, testing::ValuesIn(tftp_cases()), case_name());

// After the request to port 69 the server answers from a port of its own to the client's, which
// the first request taught: the data and the acknowledgements decode as TFTP.
TEST(Tftp, ExchangeContinuesOnTheLearnedPort)
{
    decoders_startup();
    packet_run_init_routines();
    decoded_frame data = decode_frame(tftp_udp(3000, 40000, hex("0003 0001") + filler(4)));
    EXPECT_EQ(data.protocol, "UDP");
    decode_frame(to_server(hex("0001") + text("file.txt") + text("octet")));
    data = decode_frame(tftp_udp(3000, 40000, hex("0003 0001") + filler(4)));
    EXPECT_EQ(data.protocol, "TFTP");
    EXPECT_EQ(data.info, "TFTP Data Packet");
    decoded_frame ack = decode_frame(tftp_udp(40000, 3000, hex("0004 0001")));
    EXPECT_EQ(ack.info, "TFTP Acknowledgement");
    packet_run_init_routines();
}

}  // namespace
