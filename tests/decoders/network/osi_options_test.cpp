// The OSI option part, shown at the end of CLNP headers (and of ES-IS PDUs).
#include <gtest/gtest.h>

#include <string>

#include "osi-frames.h"

namespace {

// A CLNP DT without data whose header ends in the options; its tree from the option section on.
tree_case options_case(const char *name, const char *options, std::initializer_list<std::string_view> items)
{
    clnp_fields f;
    f.options = hex(options);
    return {name, osi_frame(clnp_pdu(f)), "CLNP", "DT NPDU ", "    ### Option Section ###\n" + lines(items)};
}

std::vector<tree_case> osi_options_cases()
{
    return {
        options_case("PriorityAtTheLimit", "cd010e", {"        Priority    : 14"}),
        options_case("PriorityTooHigh", "cd010f", {"        Priority    : 15 ( Invalid )"}),
        options_case(
            "PaddingAndEsct", "cc03000000 c6020078", {"        Padding  : 3 Octets", "        ESCT     : 120 seconds"}),
        options_case("Security", "c50140", {"        Security type: Source Address Specific"}),
        options_case("QosGloballyUniqueShowsItsBits",
                     "c301c9",
                     {"        Quality of service maintenance: Globally Unique",
                      "             xx00 1000 Congestion experienced",
                      "             xx00 0001 Residual error probability versus cost"}),
        options_case("QosOfAnotherFormatShowsNoBits",
                     "c30149",
                     {"        Quality of service maintenance: Source Address Specific"}),
        options_case("UnknownCodeIsSteppedOver", "d0020102 cd0103", {"        Priority    : 3"}),
        options_case("DiscardReasonUnknownInItsClass",
                     "c1028205",
                     {"        Reason for discard {Address}        : Unknown (0x2), in field 5"}),
        options_case(
            "DiscardReasonGeneral",
            "c1020403",
            {"        Reason for discard {General}        : Header syntax error ( cannot be parsed ), in field 3"}),
        options_case("DiscardReasonOfUnknownClass", "c1025001", {"        Reason for discard: UNKNOWN Error Class"}),
        options_case("Masks",
                     "e103490001 e20600000c123456",
                     {"        Address Mask: 490001", "        SNPA Mask   : [00:00:0c_12:34:56]"}),
        options_case("SourceRoutingToTheSecondHop",
                     "c80a 00 07 03490001 03490002",
                     {"        Source Routing: Partial Source Routeing   ( Next Hop Highlighted In Data Buffer )",
                      "            Hop #  0 NETL:  3, NET: 490001",
                      "            Hop #  1 NETL:  3, NET: 490002"}),
        // The pointer marks the end of what was recorded: one title of the two the option has room for.
        options_case("RecordOfRouteUpToThePointer",
                     "cb0a 01 07 03490001 00000000",
                     {"        Record of Route: Complete Source Routeing : Unknown (0x7",
                      "            Hop #  0 NETL:  3, NET: 490001"}),
        options_case("RecordOfRouteNothingYet",
                     "cb05 00 03 000000",
                     {"        Record of Route: Partial Source Routeing : No Network Entity Titles Recorded Yet"}),
        options_case("RecordOfRouteTerminatedListsNoHops",
                     "cb06 00 ff 03490001",
                     {"        Record of Route: Partial Source Routeing : Recording Terminated !"}),
        // A title longer than the option ends the list; the item then spans the whole value.
        options_case("RouteTitlePastTheOption",
                     "c805 00 03 05 4900",
                     {"        Source Routing: Partial Source Routeing   ( Next Hop Highlighted In Data Buffer )",
                      "            Data (3 bytes)"}),
        options_case(
            "OptionPastThePartEndsTheWalk", "cd010e cc05 0000", {"        Priority    : 14", "        Data (4 bytes)"}),
        options_case(
            "LengthByteMissingEndsTheWalk", "cd010e cc", {"        Priority    : 14", "        Data (1 byte)"}),
        options_case(
            "ValueTooShortIsRawAndTheWalkGoesOn", "cd00 cd0101", {"        Data (2 bytes)", "        Priority    : 1"}),
    };
}

const int samples_added = add_samples("osi_options", osi_options_cases());

INSTANTIATE_TEST_SUITE_P(OsiOptions, DecodedFrames, testing::ValuesIn(osi_options_cases()), case_name());

}  // namespace
