// X.25 facilities of a call request: every class and code, the unknown ones of each class, and
// facilities that run past the field or the capture.
#include <gtest/gtest.h>

#include "decoder-entries.h"
#include "hdlc-frames.h"

namespace {

// A call request without addresses whose facilities field holds the bytes.
std::vector<uint8_t> call_with(const char *facilities)
{
    std::vector<uint8_t> field = hex(facilities);
    return lapb_i_frame(hex("10010b 00") + std::vector<uint8_t>{static_cast<uint8_t>(field.size())} + field);
}

tree_case facilities(const char *name, const char *bytes, std::initializer_list<std::string_view> facility_lines)
{
    std::string length = "        Facilities length: " + std::to_string(hex(bytes).size());
    return {name,
            call_with(bytes),
            "X.25",
            "Call req. VC:1",
            lines({"    Facilities", length}) + lines(facility_lines),
            KVN_ENCAP_LAPB,
            lapb_side(false)};
}

std::vector<tree_case> facility_cases()
{
    return {
        facilities("Markers",
                   "0000 000f 00ff 0012",
                   {"        Code : 00 (Marker)",
                    "            Parameter : 00 (Network complementary services - calling DTE)",
                    "        Code : 00 (Marker)",
                    "            Parameter : 0F (DTE complementary services)",
                    "        Code : 00 (Marker)",
                    "            Parameter : FF (Network complementary services - called DTE)",
                    "        Code : 00 (Marker)",
                    "            Parameter : 12 (Unknown marker)"}),
        facilities("ReverseChargingAndFastSelect",
                   "0181 01c0 0141",
                   {"        Code : 01 (Reverse charging / Fast select)",
                    "            Parameter : 81",
                    "            10.. .... = Fast select - no restriction",
                    "            .... ...1 = Reverse charging requested",
                    "        Code : 01 (Reverse charging / Fast select)",
                    "            Parameter : C0",
                    "            11.. .... = Fast select with restriction",
                    "            .... ...0 = Reverse charging not requested",
                    "        Code : 01 (Reverse charging / Fast select)",
                    "            Parameter : 41",
                    "            00.. .... = Fast select not requested",
                    "            .... ...1 = Reverse charging requested"}),
        facilities("ThroughputClasses",
                   "02a9 02cd 02e2",
                   {"        Code : 02 (Throughput class negociation)",
                    "            1010 .... = From the called DTE : 10 (9600 bps)",
                    "            .... 1001 = From the calling DTE : 9 (4800 bps)",
                    "        Code : 02 (Throughput class negociation)",
                    "            1100 .... = From the called DTE : 12 (48000 bps)",
                    "            .... 1101 = From the calling DTE : 13 (64000 bps)",
                    "        Code : 02 (Throughput class negociation)",
                    "            1110 .... = From the called DTE : 14 (Reserved)",
                    "            .... 0010 = From the calling DTE : 2 (Reserved)"}),
        facilities("OtherClassA",
                   "0312 0901 0802 0a03 0b04 0506",
                   {"        Code : 03 (Closed user group selection)",
                    "            Closed user group: 12",
                    "        Code : 09 (Closed user group with outgoing access selection)",
                    "            Closed user group: 01",
                    "        Code : 08 (Called address modified)",
                    "            Parameter 02",
                    "        Code : 0A (Minimum throughput class)",
                    "            Parameter 03",
                    "        Code : 0B (Negociation of express data)",
                    "            Parameter 04",
                    "        Code : 05 (Unknown class A)",
                    "            Parameter 06"}),
        facilities("PacketSizes",
                   "420707 420a0c 42030d",
                   {"        Code : 42 (Packet size)",
                    "            .... 0111 = From the called DTE : 7 (128)",
                    "            .... 0111 = From the calling DTE : 7 (128)",
                    "        Code : 42 (Packet size)",
                    "            .... 1010 = From the called DTE : 10 (1024)",
                    "            .... 1100 = From the calling DTE : 12 (4096)",
                    "        Code : 42 (Packet size)",
                    "            .... 0011 = From the called DTE : 3 (Unknown)",
                    "            .... 1101 = From the calling DTE : 13 (Unknown)"}),
        facilities("OtherClassB",
                   "43027f 411234 445678 4901f4 4f0a0b",
                   {"        Code : 43 (Window size)",
                    "            .000 0010 = From the called DTE: 2",
                    "            .111 1111 = From the calling DTE: 127",
                    "        Code : 41 (Bilateral closed user group selection)",
                    "            Bilateral CUG: 1234",
                    "        Code : 44 (RPOA selection)",
                    "            Data network identification code : 5678",
                    "        Code : 49 (Transit delay selection and indication)",
                    "            Transit delay: 500 ms",
                    "        Code : 4F (Unknown class B)",
                    "            Parameter 0A0B"}),
        facilities("ClassC", "85010203", {"        Code : 85 (Unknown class C)", "            Parameter 010203"}),
        facilities("AddressExtensions",
                   "c9040512345f cb020170",
                   {"        Code : C9 (Called address extension)",
                    "            Length : 4",
                    "            Number of semi-octets in DTE address : 5",
                    "            DTE address : 12345",
                    "        Code : CB (Calling address extension)",
                    "            Length : 2",
                    "            Number of semi-octets in DTE address : 1",
                    "            DTE address : 7"}),
        facilities("CallRedirectionReasons",
                   "c3050104123400 c301c1 c30107 c30109 c3010f c30102",
                   {"        Code : C3 (Call redirection or deflection notification)",
                    "            Length : 5",
                    "            Reason : originally called DTE busy",
                    "            Number of semi-octets in DTE address : 4",
                    "            DTE address : 1234",
                    "        Code : C3 (Call redirection or deflection notification)",
                    "            Length : 1",
                    "            Reason : call deflection by the originally called DTE address",
                    "        Code : C3 (Call redirection or deflection notification)",
                    "            Length : 1",
                    "            Reason : call dist. within a hunt group",
                    "        Code : C3 (Call redirection or deflection notification)",
                    "            Length : 1",
                    "            Reason : originally called DTE out of order",
                    "        Code : C3 (Call redirection or deflection notification)",
                    "            Length : 1",
                    "            Reason : systematic call redirection",
                    "        Code : C3 (Call redirection or deflection notification)",
                    "            Length : 1",
                    "            Reason : unknown"}),
        facilities("CallDeflection",
                   "d104c003abc0 d10101",
                   {"        Code : D1 (Call deflection selection)",
                    "            Length : 4",
                    "            Reason : call DTE originated",
                    "            Number of semi-octets in the alternative DTE address : 3",
                    "            Alternative DTE address : ABC",
                    "        Code : D1 (Call deflection selection)",
                    "            Length : 1",
                    "            Reason : unknown"}),
        facilities("ValuesOfClassD",
                   "ca020064 d20105 df00",
                   {"        Code : CA (End to end transit delay)",
                    "            Length : 2",
                    "            Value",
                    "        Code : D2 (Priority)",
                    "            Length : 1",
                    "            Value",
                    "        Code : DF (Unknown class D)",
                    "            Length : 0",
                    "            Value"}),
        // A digit count past the facility stops at its end; a length byte of 0 holds no count.
        facilities("DigitsStopAtTheFacility",
                   "c9020512 c900",
                   {"        Code : C9 (Called address extension)",
                    "            Length : 2",
                    "            Number of semi-octets in DTE address : 5",
                    "            DTE address : 12",
                    "        Code : C9 (Called address extension)",
                    "            Length : 0"}),
        // A facility longer than what is left of the field ends the walk.
        facilities("FacilityPastTheField",
                   "0000 4207",
                   {"        Code : 00 (Marker)",
                    "            Parameter : 00 (Network complementary services - calling DTE)",
                    "        " + raw_data_line(2)}),
        facilities("ClassDLengthPastTheField", "c90501", {"        " + raw_data_line(3)}),
        {"FacilityCutByTheCapture",
         lapb_i_frame(hex("10010b 00 06 0000 4207")),
         "X.25",
         "Call req. VC:1",
         lines({"    Facilities",
                "        Facilities length: 6",
                "        Code : 00 (Marker)",
                "            Parameter : 00 (Network complementary services - calling DTE)",
                "        " + raw_data_line(2)}),
         KVN_ENCAP_LAPB,
         lapb_side(false)},
        {"ClassDLengthNotCaptured",
         lapb_i_frame(hex("10010b 00 06 c9")),
         "X.25",
         "Call req. VC:1",
         lines({"    Facilities", "        Facilities length: 6", "        " + raw_data_line(1)}),
         KVN_ENCAP_LAPB,
         lapb_side(false)},
        // A facilities length of 0 shows nothing; the call user data follows at once.
        {"NoFacilities",
         lapb_i_frame(hex("10010b 00 00 c0")),
         "X.25",
         "Call req. VC:1",
         lines({"    .... 0000 = Called address length : 0", "    Data"}),
         KVN_ENCAP_LAPB,
         lapb_side(false)},
    };
}

const int registered = add_samples("x25facilities", facility_cases());
INSTANTIATE_TEST_SUITE_P(X25Facilities, DecodedFrames, testing::ValuesIn(facility_cases()), case_name());

// Call accepted and clear confirmation packets carry facilities too.
TEST(X25Facilities, InCallAcceptedAndClearConfirmation)
{
    kvn_pseudo_header ph = lapb_side(false);
    for (const char *packet : {"10010f 00 02 0312", "100117 00 02 0312"}) {
        SCOPED_TRACE(packet);
        decoded_frame out = decode_frame(lapb_i_frame(hex(packet)), KVN_ENCAP_LAPB, 0, &ph);
        EXPECT_EQ(tree_from(out.tree, "    Facilities"),
                  lines({"    Facilities",
                         "        Facilities length: 2",
                         "        Code : 03 (Closed user group selection)",
                         "            Closed user group: 12"}));
    }
}

}  // namespace
