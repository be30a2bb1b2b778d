// SSCOP PDUs on the signalling AAL: each type's trailer lines and numbers, the pad, what is cut off
// before the payload goes on, and frames cut short or shorter than their trailer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"

namespace {

// A signalling-AAL record on VPI 0, VCI 5.
kvn_pseudo_header signalling()
{
    kvn_pseudo_header ph{};
    ph.atm.traffic = 0x05;
    ph.atm.vci = 5;
    return ph;
}

const std::string atm_lines = lines(
    {"ATM", "    AAL: Signalling AAL", "    VPI: 0", "    VCI: 5", "    Channel: DCE->DTE"});

tree_case pdu(const char *name, const char *bytes, const char *info, std::initializer_list<std::string_view> tree,
              uint32_t wire_length = 0)
{
    return {name, hex(bytes), "SSCOP", info, atm_lines + lines(tree), KVN_ENCAP_ATM_SNIFFER, signalling(), wire_length};
}

// A frame that has no trailer to show: the ATM layer's columns and the frame as raw data.
tree_case no_trailer(const char *name, const char *bytes, uint32_t wire_length = 0)
{
    return {name,
            hex(bytes),
            "ATM",
            "Signalling AAL",
            atm_lines + raw_data_line(static_cast<int>(hex(bytes).size())) + "\n",
            KVN_ENCAP_ATM_SNIFFER,
            signalling(),
            wire_length};
}

std::vector<tree_case> sscop_cases()
{
    return link_cases(
        KVN_ENCAP_ATM_SNIFFER,
        {
            // The SETUP in front of the pad and trailer is all that Q.2931 walks: were the pad and
            // trailer still there, they would read as one more element.
            {"SequencedDataLeavesItsPayloadForQ2931",
             hex("09 03 000001 05 80 0006 5c80 0002 0000") + hex("00") + hex("48 000007"),
             "Q.2931",
             "SETUP",
             atm_lines + lines({"SSCOP",
                                "    PDU Type: Sequenced Data",
                                "    N(S): 7",
                                "    Pad length: 1",
                                "Q.2931",
                                "    Protocol discriminator: 0x09",
                                "    Call reference value length: 3",
                                "    Call reference value: 000001",
                                "    Message type: SETUP (0x05)",
                                "    Message type extension: 0x80",
                                "        ...0 .... = Flag: Regular error handling procedures apply",
                                "    Message length: 6",
                                "    Quality of service parameter",
                                "        Information element: Quality of service parameter",
                                "        Information element extension: 0x80",
                                "            .00. .... = Coding standard: ITU-T standardized coding",
                                "            ...0 .... = Regular error handling procedures apply",
                                "        Length: 2",
                                "        QOS class forward: Unspecified QOS class",
                                "        QOS class backward: Unspecified QOS class"}),
             KVN_ENCAP_ATM_SNIFFER,
             signalling()},
            pdu("SequencedDataWithNothingBeforeItsTrailer",
                "08 000005",
                "Sequenced Data",
                {"SSCOP", "    PDU Type: Sequenced Data", "    N(S): 5", "    Pad length: 0"}),
            {"BeginHandsItsUserDataOn",
             hex("01020304 0000002a 01000064"),
             "SSCOP",
             "Begin",
             atm_lines + lines({"SSCOP",
                                "    PDU Type: Begin",
                                "    N(SQ): 42",
                                "    N(MR): 100",
                                "    Pad length: 0",
                                raw_data_line(4)}),
             KVN_ENCAP_ATM_SNIFFER,
             signalling()},
            pdu("BeginAcknowledge",
                "00000000 02000009",
                "Begin Acknowledge",
                {"SSCOP", "    PDU Type: Begin Acknowledge", "    N(MR): 9", "    Pad length: 0"}),
            pdu("BeginReject",
                "00000000 07000000",
                "Begin Reject",
                {"SSCOP", "    PDU Type: Begin Reject", "    Pad length: 0"}),
            pdu("EndFromSscop",
                "00000000 13000000",
                "End",
                {"SSCOP", "    PDU Type: End", "    Source: SSCOP", "    Pad length: 0"}),
            pdu("EndFromUser",
                "00000000 03000000",
                "End",
                {"SSCOP", "    PDU Type: End", "    Source: User", "    Pad length: 0"}),
            pdu("EndAcknowledge", "04000000", "End Acknowledge", {"SSCOP", "    PDU Type: End Acknowledge"}),
            pdu("Resynchronization",
                "00000000 05000003",
                "Resynchronization",
                {"SSCOP", "    PDU Type: Resynchronization", "    N(SQ): 0", "    N(MR): 3", "    Pad length: 0"}),
            pdu("ResynchronizationAcknowledge",
                "06000009",
                "Resynchronization Acknowledge",
                {"SSCOP", "    PDU Type: Resynchronization Acknowledge", "    N(MR): 9"}),
            pdu("ErrorRecovery",
                "00000007 09000008",
                "Error Recovery",
                {"SSCOP", "    PDU Type: Error Recovery", "    N(SQ): 7", "    N(MR): 8"}),
            pdu("ErrorAcknowledge",
                "0f000009",
                "Error Acknowledge",
                {"SSCOP", "    PDU Type: Error Acknowledge", "    N(MR): 9"}),
            pdu("StatusRequestIsAllTrailer",
                "00000000 000001 0a 000002",
                "Status Request",
                {"SSCOP", "    PDU Type: Status Request", "    N(PS): 1", "    N(S): 2"}),
            pdu("SolicitedStatusResponse",
                "00 000003 00 000004 0b 000005",
                "Solicited Status Response",
                {"SSCOP", "    PDU Type: Solicited Status Response", "    N(PS): 3", "    N(MR): 4", "    N(R): 5"}),
            pdu("UnsolicitedStatusResponse",
                "00 000004 0c 000005",
                "Unsolicited Status Response",
                {"SSCOP", "    PDU Type: Unsolicited Status Response", "    N(MR): 4", "    N(R): 5"}),
            {"UnnumberedDataIsData",
             hex("aabb 00 8d000000"),
             "SSCOP",
             "Unnumbered Data",
             atm_lines + lines({"SSCOP", "    PDU Type: Unnumbered Data", "    Pad length: 2", raw_data_line(1)}),
             KVN_ENCAP_ATM_SNIFFER,
             signalling()},
            pdu("ManagementData", "aabb 0e000000", "Management Data", {"SSCOP", "    PDU Type: Management Data"}),
            pdu("UnknownType", "00000000", "Unknown PDU type (0x00)", {"SSCOP", "    PDU Type: Unknown (0x00)"}),
            // Cut short by the capture: by 3 bytes the PDU type is lost; by 1 the trailer still
            // shows, without the number that was not captured.
            no_trailer("CutByThreeIsData", "00000000 02", 8),
            {"CutByOneShowsTheTrailer",
             hex("00 48 0000"),
             "SSCOP",
             "Sequenced Data",
             atm_lines + lines({"SSCOP", "    PDU Type: Sequenced Data", "    Pad length: 1"}),
             KVN_ENCAP_ATM_SNIFFER,
             signalling(),
             5},
            // Frames too short for what their type reads have no trailer.
            no_trailer("ShorterThanFour", "0800"),
            no_trailer("ShorterThanItsTrailer", "01000000"),
            no_trailer("ShorterThanItsTrailerAndPad", "c8000005"),
            no_trailer("ShorterThanItsNumbers", "00 000004 0b 000005"),
        });
}

const int samples_added = add_samples("sscop", sscop_cases());

INSTANTIATE_TEST_SUITE_P(Sscop, DecodedFrames, testing::ValuesIn(sscop_cases()), case_name());

}  // namespace
