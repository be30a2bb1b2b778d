// Rx: the 28-byte header, and which packets go on to AFS: data packets and the server's aborts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afs-frames.h"

namespace {

rx_fields of_type(uint8_t type, uint8_t flags)
{
    rx_fields rx;
    rx.type = type;
    rx.flags = flags;
    rx.seq = 3;
    rx.call = 9;
    return rx;
}

std::string rx_info(const char *type, const char *ports)
{
    return std::string("Type: ") + type + "  Seq: 3  Call: 9  " + ports;
}
const char *const client_to_server = "Source Port: 33000  Destination Port: 7000  ";
const char *const server_to_client = "Source Port: 7000  Destination Port: 33000  ";

// The header lines of a packet made with of_type: the type line and the client-initiated bit vary.
std::string header_lines(const char *type_text, const char *type_line, int client_initiated)
{
    return lines(
        {std::string("RX Protocol (") + type_text + ")",
         "    Epoch: 1000",
         "    CID: 743051264",
         "    Call Number: 9",
         "    Sequence Number: 3",
         "    Serial: 1",
         std::string("    Type: ") + type_line,
         client_initiated ? "    Flags: 0x01" : "    Flags: 0x00",
         "        ...0 .... = Free Packet: 0",
         "        .... 0... = More Packets: 0",
         "        .... .0.. = Last Packet: 0",
         "        .... ..0. = Request Ack: 0",
         client_initiated ? "        .... ...1 = Client Initiated: 1" : "        .... ...0 = Client Initiated: 0",
         "    User Status: 0",
         "    Security Index: 0",
         "    Spare/Checksum: 0",
         "    Service ID: 1"});
}

std::vector<tree_case> rx_cases()
{
    rx_fields every_field;
    every_field.epoch = 0x5f3e1a00;
    every_field.cid = 0x2c4a1002;
    every_field.call = 0xfffffffe;
    every_field.seq = 0x80000001;
    every_field.serial = 7;
    every_field.type = 2;
    every_field.flags = 0x1f;
    every_field.user_status = 0x81;
    every_field.security_index = 2;
    every_field.spare = 0xbeef;
    every_field.service_id = 52;
    return {
        // Every header field at its place; the 32-bit numbers print unsigned, at their full width.
        {"HeaderFields",
         to_server(7000, rx_header(every_field)),
         "RX",
         "Type: ack  Seq: 2147483649  Call: 4294967294  Source Port: 33000  Destination Port: 7000  ",
         lines({"RX Protocol (ack)",
                "    Epoch: 1597905408",
                "    CID: 743051266",
                "    Call Number: 4294967294",
                "    Sequence Number: 2147483649",
                "    Serial: 7",
                "    Type: ack (2)",
                "    Flags: 0x1f",
                "        ...1 .... = Free Packet: 1",
                "        .... 1... = More Packets: 1",
                "        .... .1.. = Last Packet: 1",
                "        .... ..1. = Request Ack: 1",
                "        .... ...1 = Client Initiated: 1",
                "    User Status: 129",
                "    Security Index: 2",
                "    Spare/Checksum: 48879",
                "    Service ID: 52"})},
        // One byte short of the header: not Rx at all.
        {"TwentySevenBytes",
         to_server(7000, filler(27, 0x11)),
         "UDP",
         "Source port: 33000  Destination port: 7000",
         lines({raw_data_line(27)})},
        // What follows the header of a packet that does not go to AFS is shown as it is.
        {"AckShowsTheHeaderOnly",
         to_server(7000, rx_header(of_type(2, 0x01)) + filler(8, 0x22)),
         "RX",
         rx_info("ack", client_to_server),
         header_lines("ack", "ack (2)", TRUE) + lines({raw_data_line(8)})},
        // The client's abort ends at the header; the server's goes on to AFS.
        {"ClientAbort",
         to_server(7000, rx_header(of_type(4, 0x01)) + xdr_words({363524})),
         "RX",
         rx_info("abort", client_to_server),
         header_lines("abort", "abort (4)", TRUE) + lines({raw_data_line(4)})},
        {"ServerAbort",
         from_server(7000, rx_header(of_type(4, 0x00)) + xdr_words({363524})),
         "AFS (RX)",
         "FS Reply: Unknown(0) (0)",
         header_lines("abort", "abort (4)", FALSE) +
             afs_lines("File Server", "Reply", "Operation: Unknown (0)", {"Error Code: Entry Not Found (363524)"})},
        {"DataFromTheServer",
         from_server(7000, rx_header(of_type(1, 0x00))),
         "AFS (RX)",
         "FS Reply: Unknown(0) (0)",
         header_lines("data", "data (1)", FALSE) + afs_lines("File Server", "Reply", "Operation: Unknown (0)")},
        {"UnknownTypeByNumber",
         from_server(7000, rx_header(of_type(11, 0x00))),
         "RX",
         rx_info("11", server_to_client),
         header_lines("unknown (11)", "Unknown (11)", FALSE)},
    };
}

const int registered = add_samples("rx", rx_cases());
INSTANTIATE_TEST_SUITE_P(Rx, DecodedFrames, testing::ValuesIn(rx_cases()), case_name());

}  // namespace
