// Q.2931 messages in SSCOP Sequenced Data: the header, call reference and message type extension,
// the walk over the elements and their headers, and one table of contents for each element decoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"

namespace {

// The message as the payload of a Sequenced Data PDU (N(S) 1) padded to a multiple of four bytes,
// on the signalling AAL.
std::vector<uint8_t> in_sscop(const std::vector<uint8_t> &message)
{
    size_t pad = (4 - message.size() % 4) % 4;
    return message + filler(pad) + std::vector<uint8_t>{static_cast<uint8_t>(pad << 6 | 0x08), 0x00, 0x00, 0x01};
}

kvn_pseudo_header signalling()
{
    kvn_pseudo_header ph{};
    ph.atm.traffic = 0x05;
    ph.atm.vci = 5;
    return ph;
}

tree_case message(const char *name, const std::vector<uint8_t> &bytes, const char *info, const std::string &tree)
{
    return {name, in_sscop(bytes), "Q.2931", info, tree, KVN_ENCAP_ATM_SNIFFER, signalling()};
}

// The header lines of a message with the 3-byte call reference 000001 and extension 0x80.
std::string header_lines(const char *message_type, int message_length)
{
    return lines({"Q.2931",
                  "    Protocol discriminator: 0x09",
                  "    Call reference value length: 3",
                  "    Call reference value: 000001",
                  std::string("    Message type: ") + message_type,
                  "    Message type extension: 0x80",
                  "        ...0 .... = Flag: Regular error handling procedures apply",
                  "    Message length: " + std::to_string(message_length)});
}

// The bytes of a message with that header.
std::vector<uint8_t> message_bytes(uint8_t type, const std::vector<uint8_t> &elements)
{
    return hex("09 03 000001") + std::vector<uint8_t>{type, 0x80, 0x00, static_cast<uint8_t>(elements.size())} +
           elements;
}

std::vector<uint8_t> element(uint8_t id, uint8_t extension, const std::vector<uint8_t> &contents)
{
    return std::vector<uint8_t>{id, extension, 0x00, static_cast<uint8_t>(contents.size())} + contents;
}

const std::string itu_extension_lines = lines({"        Information element extension: 0x80",
                                               "            .00. .... = Coding standard: ITU-T standardized coding",
                                               "            ...0 .... = Regular error handling procedures apply"});

// An element's lines under the message, with the contents lines given one level below it.
std::string element_lines(const std::string &name, int length, std::initializer_list<std::string_view> contents,
                          const std::string &extension_lines = itu_extension_lines)
{
    std::string out = lines({"    " + name, "        Information element: " + name}) + extension_lines +
                      lines({"        Length: " + std::to_string(length)});
    for (std::string_view line : contents)
        out += "        " + std::string(line) + "\n";
    return out;
}

std::vector<tree_case> message_cases()
{
    return {
        message("SetupWalksEveryElement",
                message_bytes(0x05,
                              element(0x58, 0x80, hex("05 8c05dc 8105dc 8401")) + element(0x59, 0x80, hex("82000001")) +
                                  element(0x27, 0x80, hex("00"))),
                "SETUP",
                header_lines("SETUP (0x05)", 26) +
                    element_lines("AAL parameters",
                                  9,
                                  {"AAL type: AAL type 5",
                                   "Forward maximum CPCS-SDU size: 1500",
                                   "Backward maximum CPCS-SDU size: 1500",
                                   "SSCS type: Data SSCS based on SSCOP (assured operation)"}) +
                    element_lines("ATM user cell rate", 4, {"Forward peak cell rate (CLP = 0): 1 cell/s"}) +
                    // No decoder explains a notification indicator: its header only.
                    element_lines("Notification indicator", 1, {})),
        message("ExtensionFlagSetShowsTheActionIndicator",
                hex("09 03 000001 4d 92 0000"),
                "RELEASE",
                lines({"Q.2931",
                       "    Protocol discriminator: 0x09",
                       "    Call reference value length: 3",
                       "    Call reference value: 000001",
                       "    Message type: RELEASE (0x4d)",
                       "    Message type extension: 0x92",
                       "        ...1 .... = Flag: Follow explicit error handling instructions",
                       "        .... ..10 = Action indicator: Discard and report status (2)",
                       "    Message length: 0"})),
        message("NoCallReference",
                hex("09 00 5a 80 0000"),
                "RELEASE COMPLETE",
                lines({"Q.2931",
                       "    Protocol discriminator: 0x09",
                       "    Call reference value length: 0",
                       "    Message type: RELEASE COMPLETE (0x5a)",
                       "    Message type extension: 0x80",
                       "        ...0 .... = Flag: Regular error handling procedures apply",
                       "    Message length: 0"})),
        // Other coding standards show their contents as data; a set flag shows the element's action.
        message("ElementHeadersByCodingStandardAndFlag",
                message_bytes(0x07, element(0x5c, 0xe0, hex("0102")) + element(0x5c, 0x91, hex("0000"))),
                "CONNECT",
                header_lines("CONNECT (0x07)", 12) +
                    element_lines("Quality of service parameter",
                                  2,
                                  {"Data: 0102"},
                                  lines({"        Information element extension: 0xe0",
                                         "            .11. .... = Coding standard: Standard defined for the network",
                                         "            ...0 .... = Regular error handling procedures apply"})) +
                    element_lines(
                        "Quality of service parameter",
                        2,
                        {"QOS class forward: Unspecified QOS class", "QOS class backward: Unspecified QOS class"},
                        lines({"        Information element extension: 0x91",
                               "            .00. .... = Coding standard: ITU-T standardized coding",
                               "            ...1 .... = Follow explicit error handling instructions",
                               "            .... .001 = Action indicator: Discard information element and proceed"}))),
        // The captured bytes bound the walk, not the message length.
        message("MessageLengthDoesNotBoundTheWalk",
                hex("09 03 000001 05 80 00ff") + element(0x5c, 0x80, hex("00")) + element(0x63, 0x80, hex("82")),
                "SETUP",
                header_lines("SETUP (0x05)", 255) +
                    element_lines("Quality of service parameter", 1, {"QOS class forward: Unspecified QOS class"}) +
                    element_lines("Broadband repeat indicator",
                                  1,
                                  {"Broadband repeat indicator: Prioritized list for selecting one possibility "
                                   "(descending order)"})),
        message("ElementPastTheCaptureEndsTheWalk",
                message_bytes(0x05, element(0x5c, 0x80, hex("00")) + hex("59 80 0010 8200")),
                "SETUP",
                header_lines("SETUP (0x05)", 11) +
                    element_lines("Quality of service parameter", 1, {"QOS class forward: Unspecified QOS class"})),
        message("UnknownMessageTypeAndElement",
                message_bytes(0x99, element(0x99, 0x80, hex("01"))),
                "Unknown message type (0x99)",
                header_lines("Unknown (0x99)", 5) +
                    lines({"    Unknown information element (0x99)", "        Information element: Unknown (0x99)"}) +
                    itu_extension_lines + lines({"        Length: 1"})),
        // Shifts change nothing in the walk; one without contents shows its header only.
        message("ShiftsWithAndWithoutContents",
                message_bytes(0x05,
                              element(0x60, 0x80, hex("05")) + element(0x61, 0x80, hex("07")) +
                                  element(0x60, 0x80, {}) + element(0x5c, 0x80, hex("00"))),
                "SETUP",
                header_lines("SETUP (0x05)", 19) +
                    element_lines("Broadband locking shift",
                                  1,
                                  {"Locking shift to codeset 5: Information elements for national use"}) +
                    element_lines("Broadband non-locking shift",
                                  1,
                                  {"Non-locking shift to codeset 7: User-specific information elements"}) +
                    element_lines("Broadband locking shift", 0, {}) +
                    element_lines("Quality of service parameter", 1, {"QOS class forward: Unspecified QOS class"})),
        // A header cut short is raw data under SSCOP's columns.
        {"HeaderCutShortIsData",
         in_sscop(hex("09 03 0000")),
         "SSCOP",
         "Sequenced Data",
         lines({"SSCOP", "    PDU Type: Sequenced Data", "    N(S): 1", "    Pad length: 0", raw_data_line(4)}),
         KVN_ENCAP_ATM_SNIFFER,
         signalling()},
    };
}

const int messages_added = add_samples("q2931", message_cases());

INSTANTIATE_TEST_SUITE_P(Q2931, DecodedFrames, testing::ValuesIn(message_cases()), case_name());

// One element in a SETUP and the lines its contents decoder shows.
struct contents_row {
    const char *name;
    uint8_t id;
    const char *element_name;
    const char *contents;
    std::vector<std::string_view> lines;
};

tree_case contents_case(const contents_row &row)
{
    std::vector<uint8_t> contents = hex(row.contents);
    std::string tree = header_lines("SETUP (0x05)", static_cast<int>(contents.size()) + 4) +
                       element_lines(row.element_name, static_cast<int>(contents.size()), {});
    for (std::string_view line : row.lines)
        tree += "        " + std::string(line) + "\n";
    return message(row.name, message_bytes(0x05, element(row.id, 0x80, contents)), "SETUP", tree);
}

std::vector<tree_case> contents_cases(const std::vector<contents_row> &rows)
{
    std::vector<tree_case> cases;
    for (const contents_row &row : rows)
        cases.push_back(contents_case(row));
    return cases;
}

std::vector<tree_case> aal_cases()
{
    return contents_cases({
        {"Aal5",
         0x58,
         "AAL parameters",
         "05 8c05dc 8105dc 8401",
         {"AAL type: AAL type 5",
          "Forward maximum CPCS-SDU size: 1500",
          "Backward maximum CPCS-SDU size: 1500",
          "SSCS type: Data SSCS based on SSCOP (assured operation)"}},
        {"Aal1EverySubfieldThenAnUnknownOne",
         0x58,
         "AAL parameters",
         "01 8502 8611 870003 8801 8902 8a0010 8b05 82000100ff 99 8401",
         {"AAL type: AAL type 1",
          "Subtype: Circuit transport (I.363)",
          "CBR rate: 8448 kibt/s",
          "Multiplier: 3",
          "Source clock frequency recovery method: SRTS method (asynchronous circuit transport",
          "Error correction method: FEC method for delay-sensigive signal transport",
          "Structured data transfer block size: 16",
          "Partially filled cells method: 5 octets",
          "MID range: 1 - 255",
          "Unknown AAL parameter (0x99)"}},
        {"UserDefinedShowsFourOctets",
         0x58,
         "AAL parameters",
         "10 01020304 05",
         {"AAL type: User-defined AAL", "User defined AAL information: 01020304"}},
        {"SubfieldLongerThanTheRest", 0x58, "AAL parameters", "05 8c05", {"AAL type: AAL type 5"}},
    });
}

std::vector<tree_case> cell_rate_cases()
{
    return contents_cases({
        {"OneCellAndMany",
         0x59,
         "ATM user cell rate",
         "82000001 85000100 be bfc3 99 84000001",
         {"Forward peak cell rate (CLP = 0): 1 cell/s",
          "Backward peak cell rate (CLP = 0 + 1): 256 cells/s",
          "Best effort indicator",
          "Traffic management options",
          "Frame discard allowed in forward direction",
          "Frame discard allowed in backward direction",
          "Tagging requested in backward direction",
          "Tagging requested in forward direction",
          "Unknown ATM traffic descriptor element (0x99)"}},
        {"OptionsClear",
         0x59,
         "ATM user cell rate",
         "bf00",
         {"Traffic management options",
          "No frame discard allowed in forward direction",
          "No frame discard allowed in backward direction",
          "Tagging not requested in backward direction",
          "Tagging not requested in forward direction"}},
        {"RateLongerThanTheRest", 0x59, "ATM user cell rate", "b10001", {}},
    });
}

std::vector<tree_case> cause_cases()
{
    return contents_cases({
        {"NetworkServiceDiagnostic",
         0x08,
         "Cause",
         "80 81 c2",
         {"Location: User (U)",
          "Cause value: Unallocated (unassigned) number",
          "Network service: User",
          "Abnormal",
          "Condition: Transient"}},
        {"CallRejectedForAMissingElement",
         0x08,
         "Cause",
         "80 95 84 70",
         {"Location: User (U)",
          "Cause value: Call rejected",
          "Rejection reason: Information element missing",
          "Condition: Unknown",
          "Missing information element: Called party number"}},
        {"CallRejectedForInsufficientContents",
         0x08,
         "Cause",
         "80 95 09 5e",
         {"Location: User (U)",
          "Cause value: Call rejected",
          "Rejection reason: Information element contents are not sufficient",
          "Condition: Permanent",
          "Insufficient information element: Broadband bearer capability"}},
        {"CallRejectedByTheUser",
         0x08,
         "Cause",
         "80 95 80 0102",
         {"Location: User (U)",
          "Cause value: Call rejected",
          "Rejection reason: User specific",
          "Condition: Unknown",
          "User specific diagnostic: 0102"}},
        {"CallRejectedForAnotherReason",
         0x08,
         "Cause",
         "80 95 8c 0102",
         {"Location: User (U)",
          "Cause value: Call rejected",
          "Rejection reason: Unknown (0x0C)",
          "Condition: Unknown",
          "Diagnostic: 0102"}},
        {"NumberChangedCarriesTheNewNumber",
         0x08,
         "Cause",
         "80 96 70800003 813132",
         {"Location: User (U)",
          "Cause value: Number changed",
          "Called party number",
          "    Information element: Called party number",
          "    Information element extension: 0x80",
          "        .00. .... = Coding standard: ITU-T standardized coding",
          "        ...0 .... = Regular error handling procedures apply",
          "    Length: 3",
          "    Type of number: Unknown",
          "    Numbering plan: E.164 ISDN/telephony numbering",
          "    Number: 12"}},
        {"NumberChangedWithACutElement",
         0x08,
         "Cause",
         "80 96 70800009 8131",
         {"Location: User (U)", "Cause value: Number changed"}},
        {"CellRateUnavailable",
         0x08,
         "Cause",
         "80 a5 82 88 77",
         {"Location: User (U)",
          "Cause value: User cell rate not available",
          "Cell rate subfield identifier: Forward peak cell rate (CLP = 0)",
          "Cell rate subfield identifier: Forward sustainable cell rate (CLP = 0)",
          "Cell rate subfield identifier: Unknown (0x77)"}},
        {"ElementsNamed",
         0x08,
         "Cause",
         "80 e3 5c 99",
         {"Location: User (U)",
          "Cause value: Information element nonexistant or not implemented",
          "Information element: Quality of service parameter",
          "Information element: Unknown (0x99)"}},
        {"ChannelDoesNotExist",
         0x08,
         "Cause",
         "80 d2 0001 0020",
         {"Location: User (U)", "Cause value: Identified channel does not exist", "VPCI: 1", "VCI: 32"}},
        {"ChannelWithVpciOnly",
         0x08,
         "Cause",
         "80 d2 0001 00",
         {"Location: User (U)", "Cause value: Identified channel does not exist", "VPCI: 1"}},
        {"MessageTypeNamed",
         0x08,
         "Cause",
         "80 e1 05",
         {"Location: User (U)", "Cause value: Message type non-existent or not implemented", "Message type: SETUP"}},
        {"TimerExpired",
         0x08,
         "Cause",
         "80 e6 333038",
         {"Location: User (U)", "Cause value: Recovery on timer expiry", "Timer: 308"}},
        {"OtherDiagnosticsAndUnknownCodes",
         0x08,
         "Cause",
         "8f ff 0102",
         {"Location: Unknown (0xF)", "Cause value: Unknown (0x7F)", "Diagnostics: 0102"}},
        {"LocationBeyondInterworking",
         0x08,
         "Cause",
         "8a 90",
         {"Location: Network beyond interworking point (BI)", "Cause value: Normal call clearing"}},
    });
}

// Twenty octets of an ICD-format NSAP and nineteen of it.
const char *const called_nsap = "82 47 0005 80ffe1000000f21a2b3c 0020481a2b3c 00";
const char *const called_nsap_short = "82 47 0005 80ffe1000000f21a2b3c 0020481a2b3c";

std::vector<tree_case> number_cases()
{
    return contents_cases({
        {"E164WithPresentation",
         0x6c,
         "Calling party number",
         "21 a3 313233",
         {"Type of number: National number",
          "Numbering plan: E.164 ISDN/telephony numbering",
          "Presentation indicator: Presentation restricted",
          "Screening indicator: Network-provided",
          "Number: 123"}},
        {"NsapAddress",
         0x70,
         "Called party number",
         called_nsap,
         {"Type of number: Unknown",
          "Numbering plan: ISO/IEC 8348 NSAP addressing",
          "Number",
          "    International Code Designator: 0x0005",
          "    High Order DSP: 80FFE1000000F21A2B3C",
          "    End System Identifier: 0020481A2B3C",
          "    Selector: 0x00"}},
        {"NsapTooShort",
         0x70,
         "Called party number",
         called_nsap_short,
         {"Type of number: Unknown",
          "Numbering plan: ISO/IEC 8348 NSAP addressing",
          "Number (too short): 47000580FFE1000000F21A2B3C002048..."}},
        {"OtherPlanInHex",
         0x70,
         "Called party number",
         "d9 0102",
         {"Type of number: Unknown (0x50)", "Numbering plan: Private numbering", "Number: 0102"}},
        {"PresentationOctetMissing",
         0x6c,
         "Calling party number",
         "01",
         {"Type of number: Unknown", "Numbering plan: E.164 ISDN/telephony numbering"}},
        {"Subaddress",
         0x71,
         "Called party subaddress",
         "90 0102",
         {"Type of subaddress: User-specified ATM endsystem address",
          "Odd/even indicator: Odd number of address signals",
          "Subaddress: 0102"}},
        {"CallingSubaddress",
         0x6d,
         "Calling party subaddress",
         "80 0102",
         {"Type of subaddress: X.213/ISO 8348 NSAP",
          "Odd/even indicator: Even number of address signals",
          "Subaddress: 0102"}},
        {"TransitNetwork",
         0x78,
         "Transit network selection",
         "a1 31323334",
         {"Type of network identification: National network identification",
          "Network identification plan: Carrier Identification Code",
          "Network identification: 1234"}},
    });
}

std::vector<tree_case> bearer_and_layer_cases()
{
    return contents_cases({
        {"BroadbandBearerWithTransferCapability",
         0x5e,
         "Broadband bearer capability",
         "10 8a 21",
         {"Bearer class: BCOB-X",
          "ATM Transfer Capability: Non-real time VBR",
          "Susceptibility to clipping: Susceptible to clipping",
          "User-plane connection configuration: Point-to-multipoint"}},
        {"BroadbandBearerWithoutOctet5a",
         0x5e,
         "Broadband bearer capability",
         "81 00",
         {"Bearer class: BCOB-A",
          "Susceptibility to clipping: Not susceptible to clipping",
          "User-plane connection configuration: Point-to-point"}},
        {"HighLayer",
         0x5d,
         "Broadband high-layer information",
         "81 0102",
         {"High layer information type: User-specific"}},
        {"LowLayerSnapCarryingIp",
         0x5f,
         "Broadband low-layer information",
         "6b 40 80 80 000000 0800",
         {"User information layer 3 protocol: ISO/IEC TR 9577",
          "Additional layer 3 protocol information: SNAP",
          "Organization Code: 0x000000 (Encapsulated Ethernet)",
          "Ethernet type: IP"}},
        {"LowLayerSnapCarryingLane",
         0x5f,
         "Broadband low-layer information",
         "6b 40 80 80 00a03e 0002",
         {"User information layer 3 protocol: ISO/IEC TR 9577",
          "Additional layer 3 protocol information: SNAP",
          "Organization Code: 0x00A03E (ATM Forum)",
          "LANE Protocol ID: Ethernet/IEEE 002.3 LE Data Direct"}},
        {"LowLayerSnapOfAnotherOrganization",
         0x5f,
         "Broadband low-layer information",
         "6b 40 80 80 123456 2000",
         {"User information layer 3 protocol: ISO/IEC TR 9577",
          "Additional layer 3 protocol information: SNAP",
          "Organization Code: 0x123456 (Unknown)",
          "Protocol ID: 0x2000"}},
        {"LowLayerSnapWithoutItsProtocolId",
         0x5f,
         "Broadband low-layer information",
         "6b 40 80 80 000000",
         {"User information layer 3 protocol: ISO/IEC TR 9577",
          "Additional layer 3 protocol information: SNAP",
          "Organization Code: 0x000000 (Encapsulated Ethernet)"}},
        {"LowLayerIpiCutShort",
         0x5f,
         "Broadband low-layer information",
         "6b 40",
         {"User information layer 3 protocol: ISO/IEC TR 9577"}},
        {"LowLayerAllThreeLayers",
         0x5f,
         "Broadband low-layer information",
         "21 4c 40 87 66 20 07 82",
         {"User information layer 1 protocol: 0x01",
          "User information layer 2 protocol: ISO 8802/2 LLC",
          "Mode: Extended mode",
          "Window size: 7 k",
          "User information layer 3 protocol: X.25, packet layer",
          "Mode: Normal mode",
          "Default packet size: 7",
          "Packet window size: 2"}},
        {"LowLayerUserSpecified",
         0x5f,
         "Broadband low-layer information",
         "50 85 70 09",
         {"User information layer 2 protocol: User-specified",
          "User-specified layer 2 protocol information: 0x05",
          "User information layer 3 protocol: User-specified",
          "Default packet size: 512 octets"}},
        // The narrowband elements are Q.931's.
        {"NarrowbandBearerCapability",
         0x04,
         "Narrowband bearer capability",
         "80 90 a3",
         {"Coding standard: ITU-T standardized coding",
          "Information transfer capability: Speech",
          "Transfer mode: Circuit mode",
          "Information transfer rate: 64 kbit/s",
          "User information layer 1 protocol: Recommendation G.711 A-law"}},
        {"NarrowbandLowLayerCompatibility",
         0x7c,
         "Narrowband low-layer compatibility",
         "88 90",
         {"Coding standard: ITU-T standardized coding",
          "Information transfer capability: Unrestricted digital information",
          "Transfer mode: Circuit mode",
          "Information transfer rate: 64 kbit/s"}},
        {"NarrowbandHighLayerCompatibility",
         0x7d,
         "Narrowband high-layer compatibility",
         "91 81",
         {"Coding standard: ITU-T standardized coding", "High layer characteristics identification: Telephony"}},
        {"ProgressIndicator",
         0x1e,
         "Progress indicator",
         "82 88",
         {"Coding standard: ITU-T standardized coding",
          "Location: Public network serving the local user (LN)",
          "Progress description: In-band information or an appropriate pattern is now available"}},
    });
}

std::vector<tree_case> other_element_cases()
{
    return contents_cases({
        {"CallState", 0x14, "Call state", "0a", {"Call state: Incoming call proceeding"}},
        {"ConnectionIdentifier",
         0x5a,
         "Connection identifier",
         "88 0001 0020",
         {"VP-associated signalling: No - explicit indication of VPCI",
          "Preferred/exclusive: Exclusive VPCI; exclusive VCI",
          "VPCI: 1",
          "VCI: 32"}},
        {"ConnectionIdentifierWithoutVci",
         0x5a,
         "Connection identifier",
         "81 0001",
         {"VP-associated signalling: Yes", "Preferred/exclusive: Exclusive VPCI; any VCI", "VPCI: 1"}},
        {"TransitDelays",
         0x42,
         "End-to-end transit delay",
         "01 0064 03 ffff",
         {"Cumulative transit delay: 100 ms", "Any end-to-end transit delay value acceptable"}},
        {"MaximumDelayThenUnknown",
         0x42,
         "End-to-end transit delay",
         "03 0200 05 0000",
         {"Maximum end-to-end transit delay: 512 ms", "Unknown transit delay identifier (0x05)"}},
        {"QualityOfService",
         0x5c,
         "Quality of service parameter",
         "00 01",
         {"QOS class forward: Unspecified QOS class", "QOS class backward: Unknown (0x01)"}},
        {"RestartIndicator",
         0x79,
         "Restart indicator",
         "81",
         {"Restart indicator: All VC's in the indicated VPC controlled via this channel"}},
        {"SendingComplete",
         0x62,
         "Broadband sending complete",
         "a1 a2 a1",
         {"Broadband sending complete indication", "Unknown broadband sending complete element (0xA2)"}},
        {"OamTrafficDescriptor",
         0x5b,
         "OAM traffic descriptor",
         "b1 44",
         {"Shaping indicator: Aggregate shaping of user and OAM cells not allowed",
          "Use of end-to-end OAM F5 flow is mandatory",
          "User-Network fault management indicator: User-originated fault management indications, cell rate 1 cell/s",
          "Forward end-to-end OAM F5 flow indicator: 1% of the forward cell rate",
          "Backward end-to-end OAM F5 flow indicator: 1% of the backward cell rate"}},
        {"OamTrafficDescriptorFirstOctetOnly",
         0x5b,
         "OAM traffic descriptor",
         "80",
         {"Shaping indicator: No user specified requirement",
          "Use of end-to-end OAM F5 flow is optional",
          "User-Network fault management indicator: No user-originated fault managment indications"}},
        {"EndpointReference",
         0x54,
         "Endpoint reference",
         "00 8005",
         {"Endpoint reference type: Locally defined integer",
          "Endpoint reference flag: Message sent to side that originates the endpoint reference",
          "Endpoint reference identifier value: 5"}},
        {"EndpointReferenceFromTheOriginator",
         0x54,
         "Endpoint reference",
         "00 0007",
         {"Endpoint reference type: Locally defined integer",
          "Endpoint reference flag: Message sent from side that originates the endpoint reference",
          "Endpoint reference identifier value: 7"}},
        {"EndpointState", 0x55, "Endpoint state", "0a", {"Endpoint reference party-state: Active"}},
        {"GenericIdentifierHasNoDecoder", 0x7f, "Generic identifier transport", "0102", {}},
    });
}

const int contents_added = add_samples("q2931.aal", aal_cases()) && add_samples("q2931.cell_rate", cell_rate_cases()) &&
                           add_samples("q2931.cause", cause_cases()) && add_samples("q2931.number", number_cases()) &&
                           add_samples("q2931.layers", bearer_and_layer_cases()) &&
                           add_samples("q2931.other", other_element_cases());

INSTANTIATE_TEST_SUITE_P(Q2931Aal, DecodedFrames, testing::ValuesIn(aal_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(Q2931CellRate, DecodedFrames, testing::ValuesIn(cell_rate_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(Q2931Cause, DecodedFrames, testing::ValuesIn(cause_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(Q2931Number, DecodedFrames, testing::ValuesIn(number_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(Q2931Layers, DecodedFrames, testing::ValuesIn(bearer_and_layer_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(Q2931Other, DecodedFrames, testing::ValuesIn(other_element_cases()), case_name());

// A "Number changed" cause may carry another, and that one another: the nesting ends in raw data.
TEST(Q2931Cause, NumberChangedNestedWithoutEndEndsInData)
{
    std::vector<uint8_t> inner = hex("70800000");
    for (int depth = 0; depth < 200; depth++) {
        std::vector<uint8_t> contents = hex("8096") + inner;
        inner = std::vector<uint8_t>{0x08,
                                     0x80,
                                     static_cast<uint8_t>(contents.size() >> 8),
                                     static_cast<uint8_t>(contents.size())} +
                contents;
    }
    std::vector<uint8_t> frame = in_sscop(message_bytes(0x05, {}) + inner);
    kvn_pseudo_header ph = signalling();
    decoded_frame out = decode_frame(frame, KVN_ENCAP_ATM_SNIFFER, 0, &ph);
    EXPECT_EQ(out.info, "SETUP");
    EXPECT_NE(out.tree.find("Data ("), std::string::npos);
}

}  // namespace
