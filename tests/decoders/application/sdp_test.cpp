// SDP: each line with the meaning of its letter, the section that names 'i' and 'a' lines, and lines
// that are not descriptions; reached through SAP.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"

namespace {

std::vector<uint8_t> announced(const std::string &description)
{
    std::vector<uint8_t> sap = hex("20 00 1234 c0000201");
    sap.insert(sap.end(), description.begin(), description.end());
    return ipv4_frame(17, udp_header(9875, 9875, sap.size()) + sap);
}

std::vector<tree_case> sdp_cases()
{
    return {
        {"SectionsNameTheirAttributes",
         announced("v=0\r\ns=Talk\r\na=tool:x\r\ni=About\r\nt=0 0\r\na=late\r\nm=audio 5004 RTP/AVP 0\r\ni=Voice\r\n"
                   "a=rtpmap:0 PCMU/8000\r\nz=0 0\r\n"),
         "SAP",
         "Announcement (v1)",
         lines({"    Session Description Protocol",
                "        Session Description, version (v): 0\\r\\n",
                "        Session Name (s): Talk\\r\\n",
                "        Session Attribute (a): tool:x\\r\\n",
                "        Session Information (i): About\\r\\n",
                "        Time Description, active time (t): 0 0\\r\\n",
                "        Misplaced (a): late\\r\\n",
                "        Media Description, name and address (m): audio 5004 RTP/AVP 0\\r\\n",
                "        Media Title (i): Voice\\r\\n",
                "        Media Attribute (a): rtpmap:0 PCMU/8000\\r\\n",
                "        Time Zone Adjustment (z): 0 0\\r\\n"})},
        // A line of one character and its line end is no description line; a last line of one byte
        // ends the description, and what is left is raw data.
        {"InvalidLineAndShortLastLine",
         announced("v=0\nx\r\nq"),
         "SAP",
         "Announcement (v1)",
         lines({"    Session Description Protocol",
                "        Session Description, version (v): 0\\n",
                "        Invalid line: x\\r\\n",
                "        " + raw_data_line(1)})},
        {"UnknownLetter",
         announced("v=0\r\ny=why\r\n"),
         "SAP",
         "Announcement (v1)",
         lines({"    Session Description Protocol",
                "        Session Description, version (v): 0\\r\\n",
                "        Unknown (y): why\\r\\n"})},
    };
}

const int samples_added = add_samples("sdp", sdp_cases());

INSTANTIATE_TEST_SUITE_P(Sdp, DecodedFrames, testing::ValuesIn(sdp_cases()), case_name());

}  // namespace
