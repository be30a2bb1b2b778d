// RTCP: compound packets on the control conversation a SETUP reply made, with their reports and
// source descriptions, and packets cut short.
#include <gtest/gtest.h>

#include <vector>

#include "decoder-harness.h"
#include "rtsp-exchange.h"

namespace {

tree_case rtcp_case(const char *name, const std::vector<uint8_t> &packet, const std::string &tree)
{
    tree_case c = {name, media_datagram(6257, 4589, packet), "RTCP", "Source port: 6257  Destination port: 4589", tree};
    c.earlier_frames = {rtsp_setup_reply()};
    return c;
}

// A report block of source 0x11111111: 5/256 lost, 3 in all, highest 256, jitter 7.
const char *const report_block = "22222222 05 000003 00000100 00000007 00000000 00000000";

const std::string report_block_lines = lines({"    Source 1 SSRC: 572662306",
                                              "    Fraction lost: 5 / 256",
                                              "    Cumulative Packets Lost: 3",
                                              "    Extended Highest Seq #: 256",
                                              "    Jitter: 7",
                                              "    Last SR timestamp (middle): 0",
                                              "    Delay Since Last SR: 0"});

std::vector<tree_case> rtcp_cases()
{
    return {
        // A receiver report and a source description: two packets, the CNAME of five characters
        // padded to the next multiple of four.
        rtcp_case("ReceiverReportAndSourceDescription",
                  hex("81 c9 0007 11111111") + hex(report_block) + hex("81 ca 0003 11111111 01 05 6162636465 00"),
                  lines({"RTP Control Protocol",
                         "    Version: 2 (RFC 1889 Version)",
                         "    Padding: 0",
                         "    Count: 1",
                         "    Type: 201 (RR: Receiver Report)",
                         "    Length / 4 - 1: 7",
                         "    Sender SSRC: 286331153"}) +
                      report_block_lines +
                      lines({"RTP Control Protocol",
                             "    Version: 2 (RFC 1889 Version)",
                             "    Padding: 0",
                             "    Count: 1",
                             "    Type: 202 (SDES: Source Description)",
                             "    Length / 4 - 1: 3",
                             "    Chunk 1 SSRC: 286331153",
                             "    Chunk type: CNAME (user and domain)",
                             "    Chunk length: 5",
                             "    Chunk string: abcde",
                             "    (end of chunk and alignment padding)"})),
        rtcp_case("SenderReport",
                  hex("81 c8 000c 11111111 00000001 00000002 00000003 00000004 00000005") + hex(report_block),
                  lines({"    Type: 200 (SR: Sender Report)",
                         "    Length / 4 - 1: 12",
                         "    Sender's SSRC: 286331153",
                         "    NTP timestamp, MSW: 1",
                         "    NTP timestamp, LSW: 2",
                         "    RTP timestamp: 3",
                         "    Sender's packet count: 4",
                         "    Sender's octet count: 5"}) +
                      report_block_lines),
        // A receiver report without blocks, alone in its datagram.
        rtcp_case("ReceiverReportWithoutBlocks",
                  hex("80 c9 0001 11111111"),
                  lines({"    Length / 4 - 1: 1", "    Sender SSRC: 286331153"})),
        rtcp_case("Goodbye",
                  hex("81 cb 0001 11111111"),
                  lines({"    Type: 203 (BYE: Goodbye)", "    Length / 4 - 1: 1", "    TYPE NOT HANDLED YET"})),
        rtcp_case("ExtraDataAfterTheReport",
                  hex("80 c9 0002 11111111 deadbeef"),
                  lines({"    Sender SSRC: 286331153", "    Extra data (4 bytes)"})),
        // Cut in the sender's information: the warning, the fields that are there, and the end.
        rtcp_case("SenderReportCutShort",
                  hex("80 c8 0006 11111111 00000001 0000"),
                  lines({"    Length / 4 - 1: 6",
                         "    Warning: Bad packet length -- data might be incorrect",
                         "    Sender's SSRC: 286331153",
                         "    NTP timestamp, MSW: 1",
                         "Unexpected end of packet"})),
        // A chunk item that runs past its packet.
        rtcp_case(
            "SourceDescriptionItemPastThePacket",
            hex("81 ca 0002 11111111 01 09 616263") + hex("80 cb 0001 11111111"),
            lines({"    Chunk type: CNAME (user and domain)", "    Chunk length: 9", "Unexpected end of packet"})),
    };
}

const int samples_added = add_exchange_samples("rtcp", rtcp_cases());

INSTANTIATE_TEST_SUITE_P(Rtcp, DecodedFrames, testing::ValuesIn(rtcp_cases()), case_name());

}  // namespace
