// RTSP: message and header lines with their hidden fields, SDP bodies, continuations, and the UDP
// conversations a SETUP reply's Transport header makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversation.h"
#include "decoder-harness.h"
#include "rtsp-exchange.h"

namespace {

tree_case after_setup(const char *name, const std::vector<uint8_t> &setup_reply, uint16_t src_port, uint16_t dst_port,
                      const char *protocol, const char *info, const std::string &tree)
{
    tree_case c = {name, media_datagram(src_port, dst_port, hex("80 00 0001 00000002 00000003")), protocol, info, tree};
    c.earlier_frames = {setup_reply};
    return c;
}

std::vector<tree_case> rtsp_cases()
{
    return {
        {"StatusLine",
         rtsp_segment("RTSP/1.0 200 OK\r\nCSeq: 2\r\n\r\n"),
         "RTSP",
         "RTSP/1.0 200 OK",
         lines({"Real Time Streaming Protocol", "    RTSP/1.0 200 OK\\r\\n", "    CSeq: 2\\r\\n", "    \\r\\n"})},
        {"RequestLine",
         rtsp_segment("describe rtsp://192.0.2.1/live RTSP/1.0\r\nCSeq: 1\r\n\r\n", false),
         "RTSP",
         "describe rtsp://192.0.2.1/live RTSP/1.0",
         lines({"Real Time Streaming Protocol",
                "    describe rtsp://192.0.2.1/live RTSP/1.0\\r\\n",
                "    CSeq: 1\\r\\n",
                "    \\r\\n"})},
        // The body of a description goes to SDP.
        {"DescriptionBody",
         rtsp_segment("RTSP/1.0 200 OK\r\nContent-Type:  application/sdp\r\nContent-Length: 10\r\n\r\nv=0\r\ns=x\r\n"),
         "RTSP/SDP",
         "Session Description",
         lines({"Real Time Streaming Protocol",
                "    RTSP/1.0 200 OK\\r\\n",
                "    Content-Type:  application/sdp\\r\\n",
                "    Content-Length: 10\\r\\n",
                "    \\r\\n",
                "Session Description Protocol",
                "    Session Description, version (v): 0\\r\\n",
                "    Session Name (s): x\\r\\n"})},
        // A header whose description comes in the next segment keeps its request line as Info.
        {"DescriptionInTheNextSegment",
         rtsp_segment("ANNOUNCE rtsp://127.0.0.1/live RTSP/1.0\r\nContent-Type: application/sdp\r\n\r\n"),
         "RTSP",
         "ANNOUNCE rtsp://127.0.0.1/live RTSP/1.0",
         lines({"Real Time Streaming Protocol",
                "    ANNOUNCE rtsp://127.0.0.1/live RTSP/1.0\\r\\n",
                "    Content-Type: application/sdp\\r\\n",
                "    \\r\\n"})},
        // Another body type is raw data; a line with a separator before its colon is body.
        {"OtherBodyIsData",
         rtsp_segment("RTSP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n(a) note\r\n"),
         "RTSP",
         "RTSP/1.0 200 OK",
         lines({"    Content-Type: text/plain\\r\\n", "    \\r\\n", "    " + raw_data_line(10)})},
        {"Continuation",
         rtsp_segment("a=rtpmap:0 PCMU/8000\r\n"),
         "RTSP",
         "Continuation",
         lines({"Real Time Streaming Protocol", "    " + raw_data_line(22)})},
        // The SETUP reply's ports: RTP between 6256 and 4588, RTCP between 6257 and 4589.
        after_setup("SetupMakesTheRtpConversation", rtsp_setup_reply(), 6256, 4588, "RTP", "SSRC=3, Seq=1, Time=2", ""),
        after_setup("SetupMakesTheRtcpConversation",
                    rtsp_setup_reply(),
                    6257,
                    4589,
                    "RTCP",
                    "Source port: 6257  Destination port: 4589",
                    ""),
        // Without the server's ports nothing is made.
        after_setup("TransportWithoutServerPorts",
                    rtsp_segment("RTSP/1.0 200 OK\r\nTransport: RTP/AVP;unicast;client_port=4588-4589\r\n\r\n"),
                    6256,
                    4588,
                    "UDP",
                    "Source port: 6256  Destination port: 4588",
                    ""),
        after_setup(
            "TransportOfAnotherProfile",
            rtsp_segment(
                "RTSP/1.0 200 OK\r\nTransport: RAW/RAW/UDP;client_port=4588-4589;server_port=6256-6257\r\n\r\n"),
            6256,
            4588,
            "UDP",
            "Source port: 6256  Destination port: 4588",
            ""),
    };
}

const int samples_added = add_exchange_samples("rtsp", rtsp_cases());

INSTANTIATE_TEST_SUITE_P(Rtsp, DecodedFrames, testing::ValuesIn(rtsp_cases()), case_name());

// The hidden fields of request and status lines.
TEST(Rtsp, MessageLinesHaveHiddenFields)
{
    decode_frame(rtsp_segment("SETUP rtsp://192.0.2.1/live/track1 RTSP/1.0\r\nCSeq: 3\r\n\r\n", false));
    ASSERT_EQ(last_fields("rtsp.method").size(), 1u);
    EXPECT_STREQ(last_fields("rtsp.method")[0]->value.string, "SETUP");
    ASSERT_EQ(last_fields("rtsp.url").size(), 1u);
    EXPECT_STREQ(last_fields("rtsp.url")[0]->value.string, "rtsp://192.0.2.1/live/track1");
    decode_frame(rtsp_segment("RTSP/1.0 404 Not Found\r\n\r\n"));
    ASSERT_EQ(last_fields("rtsp.status").size(), 1u);
    EXPECT_EQ(last_fields("rtsp.status")[0]->value.uinteger, 404u);
    EXPECT_TRUE(last_frame_matches("rtsp.status == 404"));
}

// Decoding the SETUP reply again (selecting it, re-filtering) keeps the conversation it made.
TEST(Rtsp, SetupDecodedAgainAddsNoSecondConversation)
{
    conversation_table_reset();
    const std::vector<uint8_t> setup_reply = rtsp_setup_reply();
    decode_frame(setup_reply);
    decode_frame(setup_reply);
    // The IPv4 header's source and destination, as the reply carried them.
    const uint8_t *ip = setup_reply.data() + 14;
    net_address server, client;
    net_address_set(&server, ADDR_IPV4, 4, ip + 12);
    net_address_set(&client, ADDR_IPV4, 4, ip + 16);
    conversation *rtp = conversation_find(&server, &client, PORT_UDP, 6256, 4588);
    conversation *rtcp = conversation_find(&server, &client, PORT_UDP, 6257, 4589);
    ASSERT_NE(rtp, nullptr);
    ASSERT_NE(rtcp, nullptr);
    EXPECT_EQ(rtp->index, 0u);
    EXPECT_EQ(rtcp->index, 1u);
}

}  // namespace
