// NCP: requests named from the function table, replies named from their request by connection and
// sequence number, the over-IP headers of TCP and UDP, body records, and packets cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"
#include "ipx-frames.h"

namespace {

constexpr uint8_t IPX_NCP = 0x11;

// A request of connection 5, task 2: type, sequence number, function code, then the rest.
std::vector<uint8_t> ncp_request(uint8_t sequence, const std::vector<uint8_t> &function_and_body,
                                 uint16_t type = 0x2222)
{
    return ipx_be16(type) + std::vector<uint8_t>{sequence, 0x05, 0x02, 0x00} + function_and_body;
}

std::vector<uint8_t> ncp_reply(uint8_t sequence, uint8_t completion, const std::vector<uint8_t> &body = {})
{
    return hex("3333") + std::vector<uint8_t>{sequence, 0x05, 0x02, 0x00, completion, 0x00} + body;
}

std::vector<uint8_t> request_frame(uint8_t sequence, const std::vector<uint8_t> &function_and_body)
{
    return ipx_frame(IPX_NCP, 0x0451, 0x4003, ncp_request(sequence, function_and_body));
}

std::vector<uint8_t> reply_frame(uint8_t sequence, uint8_t completion, const std::vector<uint8_t> &body = {})
{
    return ipx_frame(IPX_NCP, 0x4003, 0x0451, ncp_reply(sequence, completion, body), 0, true);
}

std::string header_lines(const char *type, int sequence = 1)
{
    return lines({"NetWare Core Protocol",
                  std::string("    Type: ") + type,
                  "    Sequence Number: " + std::to_string(sequence),
                  "    Connection Number: 5",
                  "    Task Number: 2"});
}

std::string reply_lines(const char *completion, int sequence = 1)
{
    return header_lines("Service reply", sequence) +
           lines({std::string("    Completion Code: ") + completion, "    Connection Status: 0"});
}

const std::vector<uint8_t> bindery_request = request_frame(1, hex("17 000b 35 0001 05") + text_bytes("ADMIN"));
const std::vector<uint8_t> queue_job_request = request_frame(1, hex("17 0007 7c 00000001 0003"));

// The reply body of Service Queue Job: only the 16-bit records have lines.
const std::vector<uint8_t> queue_job_reply_body = filler(32) + hex("0003 0001 0010") + filler(30);

std::vector<tree_case> ncp_cases()
{
    return {
        {"GetBinderyObjectIdRequest",
         bindery_request,
         "NCP",
         "C Get Bindery Object ID",
         header_lines("Service request") + lines({"    Function Code: 0x17 (Get Bindery Object ID)",
                                                  "    Packet Length: 11 bytes",
                                                  "    Subfunction Code: 0x35",
                                                  "    NCP Request Packet",
                                                  "        Object Type: 0x0001",
                                                  "        Object Name: ADMIN"})},
        {"BinderyReplyNamedByItsRequest",
         reply_frame(1, 0xfc),
         "NCP",
         "R Not OK",
         reply_lines("0xfc (The specified bindery object does not exist)"),
         KVN_ENCAP_ETHER,
         {},
         0,
         {bindery_request}},
        {"QueueJobReplyWithRecords",
         reply_frame(1, 0xfc, queue_job_reply_body),
         "NCP",
         "R Not OK",
         reply_lines("0xfc (The message queue cannot accept another message)") +
             lines({"    NCP Reply Packet",
                    "        Job Type",
                    "        Job Position",
                    "        Current status of job: 0x10"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {queue_job_request}},
        {"ReplyRecordsCutShort",
         reply_frame(1, 0x00, filler(20)),
         "NCP",
         "R OK",
         reply_lines("0x00 (OK)") + lines({"    NCP Reply Packet", "        " + raw_data_line(4)}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {queue_job_request}},
        // The later of two requests with one sequence number names the reply.
        {"SameSequenceTwiceLaterWins",
         reply_frame(1, 0xfc),
         "NCP",
         "R Not OK",
         reply_lines("0xfc (The message queue cannot accept another message)") + lines({"    NCP Reply Packet"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {bindery_request, queue_job_request}},
        {"OtherSequenceFindsNothing",
         reply_frame(2, 0xfc),
         "NCP",
         "R Not OK",
         reply_lines("0xfc (Unknown)", 2),
         KVN_ENCAP_ETHER,
         {},
         0,
         {bindery_request}},
        {"EmptyCompletionEntryAsksForTheTrace",
         reply_frame(1, 0x85),
         "NCP",
         "R Not OK",
         reply_lines("0x85 (I don't know how to parse this completion code. Please send this packet trace to the "
                     "developers for analysis.)"),
         KVN_ENCAP_ETHER,
         {},
         0,
         {bindery_request}},
        {"Function24Subfunction5IsUnknown",
         request_frame(3, hex("24 0001 05")),
         "NCP",
         "C Unknown Function 24/05",
         header_lines("Service request", 3) + lines({"    Function Code: 0x24 ()"})},
        {"Function24Subfunction0",
         request_frame(3, hex("24 0001 00")),
         "NCP",
         "C Destroy service connection",
         header_lines("Service request", 3) + lines({"    Function Code: 0x24 (Destroy service connection)",
                                                     "    Packet Length: 1 bytes",
                                                     "    Subfunction Code: 0x00"})},
        {"SubfunctionCutShort",
         request_frame(3, hex("17 00")),
         "NCP",
         "C Unknown Function 17/00",
         header_lines("Service request", 3) + lines({"    Function Code: 0x17 ()"})},
        {"CloseFileShowsTheHandle",
         request_frame(4, hex("42 010203040506")),
         "NCP",
         "C Close File",
         header_lines("Service request", 4) + lines({"    Function Code: 0x42 (Close File)",
                                                     "    NCP Request Packet",
                                                     "        File Handle: 01:02:03:04:05:06"})},
        {"NegotiateBufferSize",
         request_frame(5, hex("21 0400")),
         "NCP",
         "C Negotiate Buffer Size",
         header_lines("Service request", 5) + lines({"    Function Code: 0x21 (Negotiate Buffer Size)",
                                                     "    NCP Request Packet",
                                                     "        Caller's maximum packet size: 1024 bytes"})},
        {"UnknownTypeIsData",
         ipx_frame(IPX_NCP, 0x0451, 0x4003, ncp_request(6, hex("99"), 0x4444)),
         "NCP",
         "NCP (0x0451)",
         header_lines("Unknown (4444)", 6) + lines({raw_data_line(7)})},
        {"HeaderCutShort",
         ipx_frame(IPX_NCP, 0x0451, 0x4003, hex("2222 0105")),
         "IPX",
         "NCP (0x0451)",
         lines({raw_data_line(4)})},
        {"CompletionCutShort",
         ipx_frame(IPX_NCP, 0x4003, 0x0451, hex("3333 01 05 02 00"), 0, true),
         "NCP",
         "Unknown (0x4003)",
         header_lines("Service reply")},
        {"TcpReplyEightByteHeader",
         tcp_answer_frame(524, 1025, hex("744e6350 0000000e") + ncp_reply(1, 0x00)),
         "NCP",
         "R OK",
         lines({"NetWare Core Protocol",
                "    NCP over IP signature: Transport is NCP (Reply) (0x744e6350)",
                "    Length: 14",
                "    Type: Service reply",
                "    Sequence Number: 1",
                "    Connection Number: 5",
                "    Task Number: 2",
                "    Completion Code: 0x00 (OK)",
                "    Connection Status: 0"})},
        {"TcpRequestSixteenByteHeader",
         tcp_segment_frame(1025, 524, hex("446d6454 00000019 00000001 00000400") + ncp_request(1, hex("21 0400"))),
         "NCP",
         "C Negotiate Buffer Size",
         lines({"NetWare Core Protocol",
                "    NCP over IP signature: Demand Transport (Request) (0x446d6454)",
                "    Length: 25",
                "    Version: 1",
                "    Reply buffer size: 1024"}) +
             header_lines("Service request").substr(std::string("NetWare Core Protocol\n").size()) +
             lines({"    Function Code: 0x21 (Negotiate Buffer Size)",
                    "    NCP Request Packet",
                    "        Caller's maximum packet size: 1024 bytes"})},
        {"UdpOverIpHeaderCutShort",
         udp_datagram_frame(1025, 524, hex("446d6454 00000019 0000")),
         "UDP",
         "Source port: 1025  Destination port: 524",
         lines({raw_data_line(10)})},
    };
}

const int registered = add_exchange_samples("ncp", ncp_cases());
INSTANTIATE_TEST_SUITE_P(Ncp, DecodedFrames, testing::ValuesIn(ncp_cases()), case_name());

}  // namespace
