// Q.931 messages in LAPD frames: the header and call reference, the single-octet elements and the
// walk over variable-length ones, the contents of every element decoder, messages and elements cut
// short, and a call read from I4B traces.
#include <gtest/gtest.h>

#include "capture-decode.h"
#include "decoder-entries.h"
#include "hdlc-frames.h"

namespace {

// A LAPD I frame of SAPI 0 from the user (TEI 0, N(S) = N(R) = 0) carrying the message.
std::vector<uint8_t> in_lapd(const char *message)
{
    return hex("00010000") + hex(message);
}

tree_case message(const char *name, const char *bytes, const char *info, const std::string &tree)
{
    return {name, in_lapd(bytes), "Q.931", info, tree, KVN_ENCAP_LAPD, isdn_side(false)};
}

// The header lines of a message with a one-byte call reference, then the lines of its elements.
std::string message_lines(const char *call_ref, const char *message_type,
                          std::initializer_list<std::string_view> elements)
{
    return lines({"Q.931",
                  "    Protocol discriminator: 0x08",
                  "    Call reference value length: 1",
                  std::string("    Call reference value: ") + call_ref,
                  std::string("    Message type: ") + message_type}) +
           lines(elements);
}

// A message cut inside its header: LAPD's lines and columns, and the message as raw data.
tree_case cut_header(const char *name, const char *bytes)
{
    std::string data = hex(bytes).empty() ? "" : raw_data_line(static_cast<int>(hex(bytes).size())) + "\n";
    return {name,
            in_lapd(bytes),
            "LAPD",
            "I, N(R) = 0, N(S) = 0",
            lines({"    Control field: I, N(R) = 0, N(S) = 0 (0x0000)",
                   "        0000 000. .... .... = N(R) = 0",
                   "        .... .... 0000 000. = N(S) = 0",
                   "        .... .... .... ...0 = Information frame"}) +
                data,
            KVN_ENCAP_LAPD,
            isdn_side(false)};
}

std::vector<tree_case> message_cases()
{
    return {
        message("SetupWithOneByteCallReference",
                "08 01 01 05  a1  04 03 80 90 a3  18 01 83  70 04 81 31 32 33",
                "SETUP",
                message_lines("01",
                              "SETUP (0x05)",
                              {"    Sending complete",
                               "    Bearer capability",
                               "        Information element: Bearer capability",
                               "        Length: 3",
                               "        Coding standard: ITU-T standardized coding",
                               "        Information transfer capability: Speech",
                               "        Transfer mode: Circuit mode",
                               "        Information transfer rate: 64 kbit/s",
                               "        User information layer 1 protocol: Recommendation G.711 A-law",
                               "    Channel identification",
                               "        Information element: Channel identification",
                               "        Length: 1",
                               "        Interface implicitly identified",
                               "        Basic interface",
                               "        Indicated channel is preferred",
                               "        Indicated channel is not the D-channel",
                               "        Channel selection: Any channel",
                               "    Called party number",
                               "        Information element: Called party number",
                               "        Length: 4",
                               "        Type of number: Unknown",
                               "        Numbering plan: E.164 ISDN/telephony numbering",
                               "        Number: 123"})),
        // A broadcast SETUP from the network in a UI frame (TEI 127): the message starts a byte earlier.
        {"SetupInUiFrame",
         hex("02ff03 08 01 02 05 04 02 88 90"),
         "Q.931",
         "SETUP",
         message_lines("02",
                       "SETUP (0x05)",
                       {"    Bearer capability",
                        "        Information element: Bearer capability",
                        "        Length: 2",
                        "        Coding standard: ITU-T standardized coding",
                        "        Information transfer capability: Unrestricted digital information",
                        "        Transfer mode: Circuit mode",
                        "        Information transfer rate: 64 kbit/s"}),
         KVN_ENCAP_LAPD,
         isdn_side(true)},
        // The dummy call reference: no value item.
        message("CallReferenceLengthZero",
                "08 00 7d",
                "STATUS",
                lines({"Q.931",
                       "    Protocol discriminator: 0x08",
                       "    Call reference value length: 0",
                       "    Message type: STATUS (0x7d)"})),
        // Only the low four bits give the length.
        message("CallReferenceLengthInLowBits",
                "08 f2 80 01 4d",
                "RELEASE",
                lines({"Q.931",
                       "    Protocol discriminator: 0x08",
                       "    Call reference value length: 2",
                       "    Call reference value: 8001",
                       "    Message type: RELEASE (0x4d)"})),
        message("UnknownMessageType",
                "08 01 01 ff",
                "Unknown message type (0xFF)",
                message_lines("01", "Unknown (0xff)", {})),
        // Shifts change no name: a display element after each is still "Display".
        message("LockingAndNonLockingShifts",
                "08 01 01 7b  96 28 01 41  9e 28 01 42  90 91",
                "INFORMATION",
                message_lines("01",
                              "INFORMATION (0x7b)",
                              {"    Locking shift to codeset 6: Information elements specific to the local network",
                               "    Display",
                               "        Information element: Display",
                               "        Length: 1",
                               "        Display information: A",
                               "    Non-locking shift to codeset 6: Information elements specific to the local network",
                               "    Display",
                               "        Information element: Display",
                               "        Length: 1",
                               "        Display information: B",
                               "    Locking shift to codeset 0: Q.931 information elements",
                               "    Locking shift to codeset 1: Unknown (0x01)"})),
        message("OtherSingleOctetElements",
                "08 01 01 7b  a0 a1 a5  b0 bf b3  d2 d1",
                "INFORMATION",
                message_lines("01",
                              "INFORMATION (0x7b)",
                              {"    More data",
                               "    Sending complete",
                               "    Unknown information element (0xA5",
                               "    Congestion level: Receiver ready",
                               "    Congestion level: Receiver not ready",
                               "    Congestion level: Unknown (0x3)",
                               "    Repeat indicator: Prioritized list",
                               "    Repeat indicator: Unknown (0x1)"})),
        // Identifiers with the high bit set but no single-octet pattern have a length byte.
        message("HighIdentifiersAreVariableLength",
                "08 01 01 7b  c5 01 aa  e0 00  f3 02 01 02  8c 01 31",
                "INFORMATION",
                message_lines("01",
                              "INFORMATION (0x7b)",
                              {"    Unknown information element (0xC5)",
                               "        Information element: Unknown (0xC5)",
                               "        Length: 1",
                               "        Data: AA",
                               "    Unknown information element (0xE0)",
                               "        Information element: Unknown (0xE0)",
                               "        Length: 0",
                               "    Unknown information element (0xF3)",
                               "        Information element: Unknown (0xF3)",
                               "        Length: 2",
                               "        Data: 0102",
                               "    Connected number",
                               "        Information element: Connected number",
                               "        Length: 1",
                               "        Data: 31"})),
        message("EscapeShowsItsContentsAsData",
                "08 01 01 7b  7f 02 01 02",
                "INFORMATION",
                message_lines(
                    "01",
                    "INFORMATION (0x7b)",
                    {"    Escape", "        Information element: Escape", "        Length: 2", "        Data: 0102"})),
        // The walk ends quietly at an element the capture cut: in its contents, after its
        // identifier, after its length byte.
        message("ElementContentsCut",
                "08 01 01 05  a1  70 05 81 31",
                "SETUP",
                message_lines("01", "SETUP (0x05)", {"    Sending complete"})),
        message("ElementLengthMissing",
                "08 01 01 05  a1  70",
                "SETUP",
                message_lines("01", "SETUP (0x05)", {"    Sending complete"})),
        message("ElementContentsMissing",
                "08 01 01 05  a1  70 01",
                "SETUP",
                message_lines("01", "SETUP (0x05)", {"    Sending complete"})),
        // A bearer capability's layer 3 octet asks for more octets than the element holds: the next
        // element is not read as part of it.
        message("BearerCapabilityEndsAtItsLength",
                "08 01 01 05  04 04 80 90 a3 66  28 01 41",
                "SETUP",
                message_lines("01",
                              "SETUP (0x05)",
                              {"    Bearer capability",
                               "        Information element: Bearer capability",
                               "        Length: 4",
                               "        Coding standard: ITU-T standardized coding",
                               "        Information transfer capability: Speech",
                               "        Transfer mode: Circuit mode",
                               "        Information transfer rate: 64 kbit/s",
                               "        User information layer 1 protocol: Recommendation G.711 A-law",
                               "        User information layer 3 protocol: X.25, packet layer",
                               "    Display",
                               "        Information element: Display",
                               "        Length: 1",
                               "        Display information: A"})),
        // Headers cut short: the call reference, the message type, everything.
        cut_header("CallReferenceCut", "08 03 01 02"),
        cut_header("MessageTypeMissing", "08 01 01"),
        cut_header("DiscriminatorAlone", "08"),
        cut_header("EmptyMessage", ""),
    };
}

// A RELEASE COMPLETE holding the one element (identifier, length, contents) named name, and the
// lines of its contents.
tree_case element(const char *case_name, const char *name, const std::string &bytes,
                  const std::vector<std::string> &contents)
{
    std::string message_bytes = "08 01 81 5a " + bytes;
    std::vector<uint8_t> ie = hex(bytes.c_str());
    std::string header = lines({std::string("    ") + name,
                                std::string("        Information element: ") + name,
                                "        Length: " + std::to_string(ie.size() - 2)});
    std::string body;
    for (const std::string &line : contents)
        body += "        " + line + "\n";
    return {case_name,
            in_lapd(message_bytes.c_str()),
            "Q.931",
            "RELEASE COMPLETE",
            message_lines("81", "RELEASE COMPLETE (0x5a)", {}) + header + body,
            KVN_ENCAP_LAPD,
            isdn_side(false)};
}

std::vector<tree_case> element_cases()
{
    return {
        element("SegmentedMessage",
                "Segmented message",
                "00 02 83 05",
                {"First segment: 3 segments remaining", "Segmented message type: 5\\n"}),
        element("SegmentedMessageNotFirst",
                "Segmented message",
                "00 02 02 05",
                {"Not first segment: 2 segments remaining", "Segmented message type: 5\\n"}),
        element("SegmentedMessageWrongLength",
                "Segmented message",
                "00 03 01 05 00",
                {"Segmented message: length is 3, should be 2\\n"}),
        // Octets 5a to 5d of V.110 rate adaption, layer 2, and X.25 at layer 3 with its octets.
        element("BearerCapabilityV110",
                "Bearer capability",
                "04 0c 88 90 21 4b 52 3b d3 c2 66 20 07 82",
                {"Coding standard: ITU-T standardized coding",
                 "Information transfer capability: Unrestricted digital information",
                 "Transfer mode: Circuit mode",
                 "Information transfer rate: 64 kbit/s",
                 "User information layer 1 protocol: V.110/I.460/X.30 rate adaption",
                 "Layer 1 is Asynchronous",
                 "Layer 1 in-band negotiation is not possible",
                 "User rate: 19.2 kbit/s",
                 "Intermediate rate: 16 kbit/s",
                 "Required to send data with network independent clock",
                 "Cannot accept data with network independent clock",
                 "Not required to send data with flow control mechanism",
                 "Can accept data with flow control mechanism",
                 "Stop bits: 1",
                 "Data bits: 8",
                 "Parity: None",
                 "Full duplex",
                 "Modem type: V.22 bis",
                 "User information layer 2 protocol: Q.921/I.441",
                 "User information layer 3 protocol: X.25, packet layer",
                 "Mode: Normal mode",
                 "Default packet size: 7",
                 "Packet window size: 2"}),
        // Octet 5b in its V.120 form, octets 6a and 6b, and the NLPID of TR 9577 at layer 3.
        element("LowLayerCompatibilityV120",
                "Low-layer compatibility",
                "7c 0b 88 90 28 4b fe 46 40 87 6b 0c 8c",
                {"Coding standard: ITU-T standardized coding",
                 "Information transfer capability: Unrestricted digital information",
                 "Transfer mode: Circuit mode",
                 "Information transfer rate: 64 kbit/s",
                 "User information layer 1 protocol: V.120 rate adaption",
                 "Layer 1 is Asynchronous",
                 "Layer 1 in-band negotiation is not possible",
                 "User rate: 19.2 kbit/s",
                 "Rate adaption header included",
                 "Multiple frame establishment supported",
                 "Protocol sensitive mode of operation",
                 "Full protocol negotiation",
                 "Message originator is Assignor only",
                 "Negotiation is done in-band",
                 "User information layer 2 protocol: X.25, link layer",
                 "Mode: Extended mode",
                 "Window size: 7 k",
                 "User information layer 3 protocol: ISO/IEC TR 9577",
                 "Additional layer 3 protocol information: IP"}),
        // Multirate with its multiplier, values without rows, user-specified layers 2 and 3.
        element("BearerCapabilityMultirateAndUnknownValues",
                "Bearer capability",
                "04 0c 88 98 06 21 00 00 00 9d 50 85 70 8a",
                {"Coding standard: ITU-T standardized coding",
                 "Information transfer capability: Unrestricted digital information",
                 "Transfer mode: Circuit mode",
                 "Information transfer rate: Multirate (64 kbit/s base rate)",
                 "Rate multiplier: 6",
                 "User information layer 1 protocol: V.110/I.460/X.30 rate adaption",
                 "Layer 1 is Synchronous",
                 "Layer 1 in-band negotiation is not possible",
                 "User rate: Rate indicated by E-bits",
                 "Intermediate rate: Unknown (0x0)",
                 "Not required to send data with network independent clock",
                 "Cannot accept data with network independent clock",
                 "Not required to send data with flow control mechanism",
                 "Cannot accept data with flow control mechanism",
                 "Stop bits: Unknown (0x0)",
                 "Data bits: Unknown (0x0)",
                 "Parity: Odd",
                 "Half duplex",
                 "Modem type: Unknown (0x1D)",
                 "User information layer 2 protocol: User-specified",
                 "User-specified layer 2 protocol information: 0x05",
                 "User information layer 3 protocol: User-specified",
                 "Default packet size: 1024 octets"}),
        element("BearerCapabilityOtherCoding",
                "Bearer capability",
                "04 02 e8 90",
                {"Coding standard: Standard defined for this particular network", "Data: E890"}),
        element("BearerCapabilityCutAfterOctet3",
                "Bearer capability",
                "04 01 80",
                {"Coding standard: ITU-T standardized coding", "Information transfer capability: Speech"}),
        element(
            "CauseNormalClearing",
            "Cause",
            "08 02 80 90",
            {"Coding standard: ITU-T standardized coding", "Location: User (U)", "Cause value: Normal call clearing"}),
        element("CauseWithRecommendationAndDiagnostics",
                "Cause",
                "08 05 02 80 a2 12 34",
                {"Coding standard: ITU-T standardized coding",
                 "Location: Public network serving the local user (LN)",
                 "Recommendation: Q.931",
                 "Cause value: No circuit/channel available",
                 "Diagnostics: 1234"}),
        element(
            "CauseUnknownValues",
            "Cause",
            "08 02 86 f0",
            {"Coding standard: ITU-T standardized coding", "Location: Unknown (0x6)", "Cause value: Unknown (0x70)"}),
        element("CauseNationalCoding", "Cause", "08 02 c4 90", {"Coding standard: National standard", "Data: C490"}),
        element("CallState",
                "Call state",
                "14 01 0a",
                {"Coding standard: ITU-T standardized coding", "Call state: Incoming call proceeding"}),
        element("CallStateNetworkCoding",
                "Call state",
                "14 01 e2",
                {"Coding standard: Standard defined for the network", "Data: E2"}),
        element("ChannelIdentificationPrimaryRate",
                "Channel identification",
                "18 03 a9 83 81",
                {"Interface implicitly identified",
                 "Not basic interface",
                 "Indicated channel is required",
                 "Indicated channel is not the D-channel",
                 "Channel selection: Channel indicated in following octets",
                 "Coding standard: ITU-T standardized coding",
                 "Channel is indicated by number",
                 "Channel type: B-channel units"}),
        element("ChannelIdentificationExplicitInterface",
                "Channel identification",
                "18 05 e9 01 81 83 85",
                {"Interface explicitly identified",
                 "Not basic interface",
                 "Indicated channel is required",
                 "Indicated channel is not the D-channel",
                 "Channel selection: Channel indicated in following octets",
                 "Interface identifier: 0181",
                 "Coding standard: ITU-T standardized coding",
                 "Channel is indicated by number",
                 "Channel type: B-channel units"}),
        element("ChannelIdentificationSlotMap",
                "Channel identification",
                "18 02 a5 96",
                {"Interface implicitly identified",
                 "Not basic interface",
                 "Indicated channel is preferred",
                 "Indicated channel is the D-channel",
                 "Channel selection: Channel indicated in following octets",
                 "Coding standard: ITU-T standardized coding",
                 "Channel is indicated by slot map",
                 "Map element type: H0-channel units"}),
        element("ChannelIdentificationOtherCoding",
                "Channel identification",
                "18 03 aa d3 ff",
                {"Interface implicitly identified",
                 "Not basic interface",
                 "Indicated channel is required",
                 "Indicated channel is not the D-channel",
                 "Channel selection: Unknown (0x02)",
                 "Coding standard: National standard",
                 "Data: D3FF"}),
        element("ProgressIndicator",
                "Progress indicator",
                "1e 02 82 88",
                {"Coding standard: ITU-T standardized coding",
                 "Location: Public network serving the local user (LN)",
                 "Progress description: In-band information or an appropriate pattern is now available"}),
        element("ProgressIndicatorUnknownValues",
                "Progress indicator",
                "1e 02 86 86",
                {"Coding standard: ITU-T standardized coding",
                 "Location: Unknown (0x06)",
                 "Progress description: Unknown (0x06)"}),
        element("ProgressIndicatorLocationCoding",
                "Progress indicator",
                "1e 02 e2 88",
                {"Coding standard: Standard specific to identified location", "Data: E288"}),
        element("NetworkSpecificFacilities",
                "Network specific facilities",
                "20 06 03 21 41 42 aa bb",
                {"Network identification length: 3",
                 "Type of network identification: National network identification",
                 "Network identification plan: Carrier Identification Code",
                 "Network identification: AB",
                 "Network-specific facility specification: AABB"}),
        // An identification longer than the element: its characters end with it.
        element("TransitNetworkSelectionCut",
                "Transit network selection",
                "78 03 09 31 41",
                {"Network identification length: 9",
                 "Type of network identification: International network identification",
                 "Network identification plan: Carrier Identification Code",
                 "Network identification: A"}),
        element("Notification", "Notification indicator", "27 01 81", {"Notification description: User resumed"}),
        element("DisplayWithControlBytes", "Display", "28 04 48 69 0a 21", {"Display information: Hi\\n!"}),
        element("KeypadFacility", "Keypad facility", "2c 02 31 32", {"Keypad facility: 12"}),
        element("DateTime", "Date/Time", "29 06 63 0c 1f 17 3b 00", {"Date/time: 99-12-31 23:59:00"}),
        element("DateTimeLengthFive", "Date/Time", "29 05 63 0c 1f 17 3b", {"Date/time: length is 5, should be 6\\n"}),
        element("SignalOffHook", "Signal", "34 01 08", {"Signal: Off-hoke warning tone on"}),
        element("SignalAlertingPattern", "Signal", "34 01 43", {"Signal: Alerting on - pattern 3"}),
        element("SignalWrongLength", "Signal", "34 02 01 02", {"Signal: length is 2, should be 1\\n"}),
        element("InformationRate",
                "Information rate",
                "40 04 0a 0d 03 1f",
                {"Incoming information rate: 9600 bit/s",
                 "Outgoing information rate: 64000 bit/s",
                 "Minimum incoming information rate: 75 bit/s",
                 "Minimum outgoing information rate: Unknown (0x1F)"}),
        element("InformationRateWrongLength",
                "Information rate",
                "40 01 0a",
                {"Information rate: length is 1, should be 4\\n"}),
        element("EndToEndTransitDelayOfSixOctets",
                "End-to-end transit delay",
                "42 06 00 01 82 00 02 83",
                {"Cumulative transit delay: 130 ms", "Requested end-to-end transit delay: 259 ms"}),
        element("EndToEndTransitDelayOfNineOctets",
                "End-to-end transit delay",
                "42 09 00 00 81 00 00 82 03 7f ff",
                {"Cumulative transit delay: 1 ms",
                 "Requested end-to-end transit delay: 2 ms",
                 "Maximum end-to-end transit delay: 65535 ms"}),
        element("TransitDelayEndsEarly",
                "End-to-end transit delay",
                "42 05 00 01 82 00 02",
                {"Cumulative transit delay: 130 ms",
                 "Requested end-to-end transit delay goes past end of information element"}),
        element("TransitDelayExtendedTooEarly",
                "End-to-end transit delay",
                "42 03 00 81 82",
                {"Cumulative transit delay isn't 3 octets long"}),
        element("TransitDelayNotEnded",
                "Transit delay selection and indication",
                "43 03 00 01 02",
                {"Transit delay isn't 3 octets long"}),
        element("TransitDelayEmpty",
                "Transit delay selection and indication",
                "43 00",
                {"Transit delay goes past end of information element"}),
        element("PacketLayerBinaryParametersSet",
                "Packet layer binary parameters",
                "44 01 17",
                {"Fast select: Fast select requested with no restriction of response",
                 "No request/request denied",
                 "Link-by-link confirmation",
                 "Modulus 8 sequencing"}),
        element("PacketLayerBinaryParametersClear",
                "Packet layer binary parameters",
                "44 01 08",
                {"Fast select: Fast select not requested",
                 "Request indicated/request accepted",
                 "End-to-end confirmation",
                 "Modulus 128 sequencing"}),
        element("PacketLayerWindowSize",
                "Packet layer window size",
                "45 02 82 83",
                {"Forward value: 2", "Backward value: 3"}),
        element("PacketSizeForwardOnly", "Packet size", "46 01 87", {"Forward value: 7"}),
        element("ClosedUserGroup",
                "Closed user group",
                "47 03 01 31 32",
                {"CUG indication: Closed user group selection", "CUG index code: 12"}),
        element("ReverseCharging",
                "Reverse charging indication",
                "4a 01 81",
                {"Reverse charging indication: Reverse charging requested"}),
        element("CallingPartyNumberWithPresentation",
                "Calling party number",
                "6c 04 21 80 34 35",
                {"Type of number: National number",
                 "Numbering plan: E.164 ISDN/telephony numbering",
                 "Presentation indicator: Presentation allowed",
                 "Screening indicator: User-provided, not screened",
                 "Number: 45"}),
        // 0x74 has two rows: the first names it.
        element("RedirectingNumberWithReason",
                "Redirecting number",
                "74 06 11 21 82 35 36 37",
                {"Type of number: International number",
                 "Numbering plan: E.164 ISDN/telephony numbering",
                 "Presentation indicator: Presentation restricted",
                 "Screening indicator: User-provided, verified and passed",
                 "Reason for redirection: Call forwarding no reply",
                 "Number: 567"}),
        element("CalledPartySubaddressOdd",
                "Called party subaddress",
                "71 04 a8 50 12 34",
                {"Type of subaddress: User-specified",
                 "Odd/even indicator: Odd number of address signals",
                 "Subaddress: 501234"}),
        element("CallingPartySubaddressEven",
                "Calling party subaddress",
                "6d 02 80 50",
                {"Type of subaddress: X.213/ISO 8348 Add.2 NSAP",
                 "Odd/even indicator: Even number of address signals",
                 "Subaddress: 50"}),
        element("RestartIndicator", "Restart indicator", "79 01 87", {"Restart indicator: All interfaces"}),
        element("RestartIndicatorWrongLength",
                "Restart indicator",
                "79 00",
                {"Restart indicator: length is 0, should be 1\\n"}),
        element("HighLayerCompatibilityTelephony",
                "High-layer compatibility",
                "7d 02 91 81",
                {"Coding standard: ITU-T standardized coding", "High layer characteristics identification: Telephony"}),
        element("HighLayerCompatibilityExtended",
                "High-layer compatibility",
                "7d 03 91 5e 04",
                {"Coding standard: ITU-T standardized coding",
                 "High layer characteristics identification: Reserved for maintenance",
                 "Extended high layer characteristics identification: F.182 Facsimile Group 2/3"}),
        element("HighLayerCompatibilityAudiovisual",
                "High-layer compatibility",
                "7d 03 91 60 81",
                {"Coding standard: ITU-T standardized coding",
                 "High layer characteristics identification: F.720/F.821 and F.731 Profile 1a videotelephony",
                 "Extended audiovisual characteristics identification: Capability set of initial channel of H.221"}),
        element("HighLayerCompatibilityUnknownValues",
                "High-layer compatibility",
                "7d 03 91 60 83",
                {"Coding standard: ITU-T standardized coding",
                 "High layer characteristics identification: F.720/F.821 and F.731 Profile 1a videotelephony",
                 "Extended audiovisual characteristics identification: Unknown (0x03)"}),
        element("HighLayerCompatibilityIsoCoding",
                "High-layer compatibility",
                "7d 02 a1 81",
                {"Coding standard: ISO/IEC standard", "Data: A181"}),
        element("UserUserCharacters",
                "User-user",
                "7e 04 04 48 69 21",
                {"Protocol discriminator: IA5 characters", "User information: Hi!"}),
        element("UserUserOtherProtocol",
                "User-user",
                "7e 03 0a 01 02",
                {"Protocol discriminator: Unknown (0x0a)", "User information: 0102"}),
    };
}

// Octet 5d's modem type in its three forms: national use (two ranges), user specified, a named one.
std::vector<tree_case> modem_type_cases()
{
    struct modem {
        const char *name;
        const char *octet_5d;
        const char *duplex;
        const char *modem_type;
    };
    const modem modems[] = {
        {"ModemTypeNationalUseLow", "c3", "Full duplex", "Modem type: National use 0x03"},
        {"ModemTypeNationalUseHigh", "a5", "Half duplex", "Modem type: National use 0x25"},
        {"ModemTypeUserSpecified", "b5", "Half duplex", "Modem type: User specified 0x35"},
        {"ModemTypeNamed", "d4", "Full duplex", "Modem type: V.23"},
    };
    std::vector<tree_case> cases;
    for (const modem &m : modems)
        cases.push_back(element(m.name,
                                "Bearer capability",
                                std::string("04 07 88 90 21 01 00 00 ") + m.octet_5d,
                                {"Coding standard: ITU-T standardized coding",
                                 "Information transfer capability: Unrestricted digital information",
                                 "Transfer mode: Circuit mode",
                                 "Information transfer rate: 64 kbit/s",
                                 "User information layer 1 protocol: V.110/I.460/X.30 rate adaption",
                                 "Layer 1 is Synchronous",
                                 "Layer 1 in-band negotiation is not possible",
                                 "User rate: 0.6 kbit/s",
                                 "Intermediate rate: Unknown (0x0)",
                                 "Not required to send data with network independent clock",
                                 "Cannot accept data with network independent clock",
                                 "Not required to send data with flow control mechanism",
                                 "Cannot accept data with flow control mechanism",
                                 "Stop bits: Unknown (0x0)",
                                 "Data bits: Unknown (0x0)",
                                 "Parity: Odd",
                                 m.duplex,
                                 m.modem_type}));
    return cases;
}

const int registered_messages = add_samples("q931", message_cases());
const int registered_elements = add_samples("q931.ie", element_cases());
const int registered_modems = add_samples("q931.modem", modem_type_cases());
INSTANTIATE_TEST_SUITE_P(Q931, DecodedFrames, testing::ValuesIn(message_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(Q931Elements, DecodedFrames, testing::ValuesIn(element_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(Q931ModemTypes, DecodedFrames, testing::ValuesIn(modem_type_cases()), case_name());

// A call read from an I4B trace: each message decodes with its side's columns.
TEST(Q931, CallFromAnI4bTrace)
{
    std::vector<decoded_frame> call = decode_capture("isdn/q931-call.trc");
    ASSERT_EQ(call.size(), 8u);
    const char *const infos[] = {"SETUP",
                                 "CALL PROCEEDING",
                                 "ALERTING",
                                 "CONNECT",
                                 "CONNECT ACKNOWLEDGE",
                                 "DISCONNECT",
                                 "RELEASE",
                                 "RELEASE COMPLETE"};
    const bool from_network[] = {false, true, true, true, false, false, true, false};
    for (size_t i = 0; i < call.size(); i++) {
        SCOPED_TRACE(infos[i]);
        EXPECT_EQ(call[i].protocol, "Q.931");
        EXPECT_EQ(call[i].info, infos[i]);
        EXPECT_EQ(call[i].source, from_network[i] ? "Network" : "User");
        EXPECT_EQ(call[i].tree.find("Data ("), std::string::npos) << call[i].tree;
    }
    EXPECT_NE(call[3].tree.find("\n        Date/time: 24-03-15 12:30:00\n"), std::string::npos) << call[3].tree;
    EXPECT_NE(call[5].tree.find("\n        Cause value: Normal call clearing\n"), std::string::npos) << call[5].tree;
}

// The I4B fixture's D channel frame from the user reaches Q.931, whose header (a call reference of 15
// bytes) runs past the frame: its bytes stay raw data under LAPD's columns.
TEST(Q931, I4bFixtureHeaderPastTheFrame)
{
    for (const char *fixture : {"kelvane/i4b-be.trc", "kelvane/i4b-le.trc"}) {
        SCOPED_TRACE(fixture);
        std::vector<decoded_frame> frames = decode_capture(fixture);
        ASSERT_EQ(frames.size(), 8u);
        EXPECT_EQ(frames[0].protocol, "LAPD");
        EXPECT_EQ(frames[0].info, "I P, N(R) = 48, N(S) = 45");
        std::string tail = lines({"        .... .... .... ...0 = Information frame", raw_data_line(8)});
        EXPECT_EQ(frames[0].tree.substr(frames[0].tree.size() - tail.size()), tail);
    }
}

}  // namespace
