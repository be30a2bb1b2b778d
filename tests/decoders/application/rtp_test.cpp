// RTP: the header of a media packet on a conversation a SETUP reply made, cut wherever it may be.
#include <gtest/gtest.h>

#include <vector>

#include "decoder-harness.h"
#include "rtsp-exchange.h"

namespace {

tree_case rtp_case(const char *name, const std::vector<uint8_t> &packet, const char *protocol, const char *info,
                   const std::string &tree)
{
    tree_case c = {name, media_datagram(6256, 4588, packet), protocol, info, tree};
    c.earlier_frames = {rtsp_setup_reply()};
    return c;
}

std::vector<tree_case> rtp_cases()
{
    return {
        // Two sources and an extension header read after them; the marker in the Info column.
        rtp_case("TwoSourcesAndAnExtension",
                 hex("92 e0 0102 00000064 11223344 00000001 00000002 bede 0001 01020304 aabb"),
                 "RTP",
                 "SSRC=287454020, Seq=258, Time=100, Mark",
                 lines({"Realtime Transport Protocol",
                        "    Version: 2 (RFC 1889 Version)",
                        "    Padding: 0",
                        "    Extension: 1",
                        "    CSRC Count: 2",
                        "    Marker: 1",
                        "    Payload Type: 96",
                        "    Seq: 258",
                        "    Timestamp: 100",
                        "    SSRC: 287454020",
                        "    CSRC 1: 1",
                        "    CSRC 2: 2",
                        "    Extension-defined: bede",
                        "    Extension length: 1",
                        "    Extension Data (4 bytes)",
                        "    " + raw_data_line(2)})),
        // 32-bit values print whole.
        rtp_case("LargeValues",
                 hex("80 08 ffff ffffffff fffffffe"),
                 "RTP",
                 "SSRC=4294967294, Seq=65535, Time=4294967295",
                 lines({"    Seq: 65535", "    Timestamp: 4294967295", "    SSRC: 4294967294"})),
        rtp_case("CutInTheSourceList",
                 hex("82 00 0001 00000000 00000001 00000009"),
                 "RTP",
                 "SSRC=1, Seq=1, Time=0",
                 lines({"    CSRC 1: 9", "    Unexpected end of packet"})),
        // Too short for the Info column's values: UDP's text stays.
        rtp_case("HeaderCutShort",
                 hex("80 00 0001 0000"),
                 "RTP",
                 "Source port: 6256  Destination port: 4588",
                 lines({"    Seq: 1", "    Unexpected end of packet"})),
    };
}

const int samples_added = add_exchange_samples("rtp", rtp_cases());

INSTANTIATE_TEST_SUITE_P(Rtp, DecodedFrames, testing::ValuesIn(rtp_cases()), case_name());

}  // namespace
