// Q.2931: B-ISDN user-network signalling messages (call reference, message type and its extension,
// the walk over the information elements) and the octet-by-octet contents of those elements.
#include <optional>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "field-add.h"

namespace {

constexpr uint8_t Q2931_CALL_REF_LENGTH_MASK = 0x0F;
// Discriminator, call reference length, message type, its extension and the 2-byte length.
constexpr int Q2931_HEADER_LENGTH = 6;
constexpr int Q2931_IE_HEADER_LENGTH = 4;

// The flag of the message type extension and of an element's extension octet.
constexpr uint8_t Q2931_EXPLICIT_HANDLING = 0x10;
constexpr uint8_t Q2931_CODING_STANDARD_MASK = 0x60;
constexpr uint8_t Q2931_ITU_T_CODING = 0x00;
// A clear extension bit: the next octet belongs to the same group.
constexpr uint8_t Q2931_EXTENSION = 0x80;

int proto_q2931 = -1;
int hf_q2931_disc = -1;
int hf_q2931_call_ref_len = -1;
int hf_q2931_call_ref = -1;
int hf_q2931_message_type = -1;
int hf_q2931_message_type_ext = -1;
int hf_q2931_message_flag = -1;
int hf_q2931_message_action_indicator = -1;
int hf_q2931_message_len = -1;
int ett_q2931 = 0;
int ett_q2931_ext = 0;
int ett_q2931_ie = 0;
int ett_q2931_ie_ext = 0;
int ett_q2931_nsap = 0;

const value_name q2931_message_type_names[] = {
    {0x01, "ALERTING"},
    {0x02, "CALL PROCEEDING"},
    {0x07, "CONNECT"},
    {0x0F, "CONNECT ACKNOWLEDGE"},
    {0x03, "PROGRESS"},
    {0x05, "SETUP"},
    {0x0B, "SETUP ACKNOWLEDGE"},
    {0x4D, "RELEASE"},
    {0x5A, "RELEASE COMPLETE"},
    {0x46, "RESTART"},
    {0x4E, "RESTART ACKNOWLEDGE"},
    {0x7B, "INFORMATION"},
    {0x6E, "NOTIFY"},
    {0x7D, "STATUS"},
    {0x75, "STATUS ENQUIRY"},
    {0x80, "ADD PARTY"},
    {0x81, "ADD PARTY ACKNOWLEDGE"},
    {0x82, "ADD PARTY REJECT"},
    {0x83, "DROP PARTY"},
    {0x84, "DROP PARTY ACKNOWLEDGE"},
    {0x90, "LEAF SETUP FAILURE"},
    {0x91, "LEAF SETUP REQUEST"},
    {0, nullptr},
};

const bool_text_pair q2931_flag_texts = {
    "Follow explicit error handling instructions",
    "Regular error handling procedures apply",
};

const value_name q2931_message_action_names[] = {
    {0, "Clear call"},
    {1, "Discard and ignore"},
    {2, "Discard and report status"},
    {0, nullptr},
};

// Element identifiers the walk and the contents dispatch name.
enum {
    Q2931_IE_NBAND_BEARER_CAP = 0x04,
    Q2931_IE_CAUSE = 0x08,
    Q2931_IE_CALL_STATE = 0x14,
    Q2931_IE_PROGRESS_INDICATOR = 0x1E,
    Q2931_IE_E2E_TRANSIT_DELAY = 0x42,
    Q2931_IE_ENDPOINT_REFERENCE = 0x54,
    Q2931_IE_ENDPOINT_STATE = 0x55,
    Q2931_IE_AAL_PARAMETERS = 0x58,
    Q2931_IE_ATM_CELL_RATE = 0x59,
    Q2931_IE_CONNECTION_IDENTIFIER = 0x5A,
    Q2931_IE_OAM_TRAFFIC_DESCRIPTOR = 0x5B,
    Q2931_IE_QOS_PARAMETER = 0x5C,
    Q2931_IE_BBAND_HI_LAYER_INFO = 0x5D,
    Q2931_IE_BBAND_BEARER_CAP = 0x5E,
    Q2931_IE_BBAND_LOW_LAYER_INFO = 0x5F,
    Q2931_IE_BBAND_LOCKING_SHIFT = 0x60,
    Q2931_IE_BBAND_NLOCKING_SHIFT = 0x61,
    Q2931_IE_BBAND_SENDING_COMPL = 0x62,
    Q2931_IE_BBAND_RPT_INDICATOR = 0x63,
    Q2931_IE_CALLING_PARTY_NUMBER = 0x6C,
    Q2931_IE_CALLING_PARTY_SUBADDR = 0x6D,
    Q2931_IE_CALLED_PARTY_NUMBER = 0x70,
    Q2931_IE_CALLED_PARTY_SUBADDR = 0x71,
    Q2931_IE_TRANSIT_NETWORK_SEL = 0x78,
    Q2931_IE_RESTART_INDICATOR = 0x79,
    Q2931_IE_NBAND_LOW_LAYER_COMPAT = 0x7C,
    Q2931_IE_NBAND_HIGH_LAYER_COMPAT = 0x7D,
};

// One table for every codeset.
const value_name q2931_info_element_names[] = {
    {0x04, "Narrowband bearer capability"},
    {0x08, "Cause"},
    {0x14, "Call state"},
    {0x1E, "Progress indicator"},
    {0x27, "Notification indicator"},
    {0x42, "End-to-end transit delay"},
    {0x54, "Endpoint reference"},
    {0x55, "Endpoint state"},
    {0x58, "AAL parameters"},
    {0x59, "ATM user cell rate"},
    {0x5A, "Connection identifier"},
    {0x5B, "OAM traffic descriptor"},
    {0x5C, "Quality of service parameter"},
    {0x5D, "Broadband high-layer information"},
    {0x5E, "Broadband bearer capability"},
    {0x5F, "Broadband low-layer information"},
    {0x60, "Broadband locking shift"},
    {0x61, "Broadband non-locking shift"},
    {0x62, "Broadband sending complete"},
    {0x63, "Broadband repeat indicator"},
    {0x6C, "Calling party number"},
    {0x6D, "Calling party subaddress"},
    {0x70, "Called party number"},
    {0x71, "Called party subaddress"},
    {0x78, "Transit network selection"},
    {0x79, "Restart indicator"},
    {0x7C, "Narrowband low-layer compatibility"},
    {0x7D, "Narrowband high-layer compatibility"},
    {0x7F, "Generic identifier transport"},
    {0, nullptr},
};

const value_name q2931_ie_coding_standard_names[] = {
    {0x00, "ITU-T standardized coding"},
    {0x20, "ISO/IEC standard"},
    {0x40, "National standard"},
    {0x60, "Standard defined for the network"},
    {0, nullptr},
};

const value_name q2931_ie_action_names[] = {
    {0, "Clear call"},
    {1, "Discard information element and proceed"},
    {2, "Discard information element, proceed, and report status"},
    {5, "Discard message, and ignore"},
    {6, "Discard message, and report status"},
    {0, nullptr},
};

// ---- Tables of the element contents

const value_name bearer_class_names[] = {
    {0x01, "BCOB-A"},
    {0x03, "BCOB-C"},
    {0x10, "BCOB-X"},
    {0x18, "Transparent VP Service"},
    {0, nullptr},
};

const value_name transfer_capability_names[] = {
    {0x00, "No bit rate indication"},
    {0x01, "No bit rate indication, end-to-end timing required"},
    {0x02, "No bit rate indication, end-to-end timing not required"},
    {0x04, "CBR"},
    {0x05, "CBR, end-to-end timing required"},
    {0x06, "CBR, end-to-end timing not required"},
    {0x07, "CBR with CLR commitment on CLP=0+1"},
    {0x08, "VBR, no timing requirements indication"},
    {0x09, "Real time VBR"},
    {0x0A, "Non-real time VBR"},
    {0x0B, "Non-real time VBR with CLR commitment on CLP=0+1"},
    {0x0C, "ABR"},
    {0, nullptr},
};

const value_name clipping_names[] = {
    {0x00, "Not susceptible to clipping"},
    {0x20, "Susceptible to clipping"},
    {0, nullptr},
};

const value_name user_plane_names[] = {
    {0, "Point-to-point"},
    {1, "Point-to-multipoint"},
    {0, nullptr},
};

const value_name high_layer_info_type_names[] = {
    {0, "ISO/IEC"},
    {1, "User-specific"},
    {3, "Vendor-specific"},
    {4, "ITU-T SG 1 B-ISDN teleservice recommendation"},
    {0, nullptr},
};

constexpr uint8_t LAYER_MASK = 0x60;
constexpr uint8_t LAYER_1 = 0x20;
constexpr uint8_t LAYER_2 = 0x40;
constexpr uint8_t LAYER_3 = 0x60;
constexpr uint8_t LAYER_PROTOCOL_MASK = 0x1F;

constexpr uint8_t LAYER2_USER_SPECIFIED = 0x10;
const value_name layer2_protocol_names[] = {
    {0x01, "Basic mode ISO 1745"},
    {0x02, "Q.921/I.441"},
    {0x06, "X.25, link layer"},
    {0x07, "X.25 multilink"},
    {0x08, "T.71 Extended LAPB"},
    {0x09, "HDLC ARM"},
    {0x0A, "HDLC NRM"},
    {0x0B, "HDLC ABM"},
    {0x0C, "ISO 8802/2 LLC"},
    {0x0D, "X.75 Single Link Procedure"},
    {0x0E, "Q.922"},
    {LAYER2_USER_SPECIFIED, "User-specified"},
    {0x11, "ISO 7776 DTE-DTE operation"},
    {0, nullptr},
};

const value_name mode_names[] = {
    {0x20, "Normal mode"},
    {0x40, "Extended mode"},
    {0, nullptr},
};

constexpr uint8_t LAYER3_X25 = 0x06;
constexpr uint8_t LAYER3_X223 = 0x08;
constexpr uint8_t LAYER3_TR_9577 = 0x0B;
constexpr uint8_t LAYER3_USER_SPECIFIED = 0x10;
const value_name layer3_protocol_names[] = {
    {LAYER3_X25, "X.25, packet layer"},
    {0x07, "ISO/IEC 8208"},
    {LAYER3_X223, "X.223/ISO 8878"},
    {0x09, "ISO/IEC 8473"},
    {0x0A, "T.70"},
    {LAYER3_TR_9577, "ISO/IEC TR 9577"},
    {LAYER3_USER_SPECIFIED, "User-specified"},
    {0, nullptr},
};

constexpr uint32_t NLPID_SNAP = 0x80;
constexpr uint32_t OUI_ENCAP_ETHER = 0x000000;
constexpr uint32_t OUI_ATM_FORUM = 0x00A03E;

const value_name lane_pid_names[] = {
    {1, "LE Configuration Direct/Control Direct/Control Distribute"},
    {2, "Ethernet/IEEE 002.3 LE Data Direct"},
    {3, "IEEE 802.5 LE Data Direct"},
    {4, "Ethernet/IEEE 802.3 LE Multicast Send/Multicast Forward"},
    {5, "IEEE 802.5 LE Multicast Send/Multicast Forward"},
    {0, nullptr},
};

const value_name codeset_names[] = {
    {0, "Q.2931 information elements"},
    {4, "Information elements for ISO/IEC use"},
    {5, "Information elements for national use"},
    {6, "Information elements specific to the local network"},
    {7, "User-specific information elements"},
    {0, nullptr},
};

constexpr uint8_t AAL_USER_DEFINED = 0x10;
const value_name aal_type_names[] = {
    {0x00, "AAL for voice"},
    {0x01, "AAL type 1"},
    {0x02, "AAL type 2"},
    {0x03, "AAL type 3/4"},
    {0x05, "AAL type 5"},
    {AAL_USER_DEFINED, "User-defined AAL"},
    {0, nullptr},
};

const value_name aal1_subtype_names[] = {
    {0x00, "Null"},
    {0x01, "64 kbit/s voice-band signal transport (G.711/G.722)"},
    {0x02, "Circuit transport (I.363)"},
    {0x04, "High-quality audio signal transport (I.363)"},
    {0x05, "Video signal transport (I.363)"},
    {0, nullptr},
};

const value_name aal1_cbr_rate_names[] = {
    {0x01, "64 kbit/s"},
    {0x04, "1544 kbit/s"},
    {0x05, "6312 kbit/s"},
    {0x06, "32064 kbit/s"},
    {0x07, "44736 kbit/s"},
    {0x08, "97728 kbit/s"},
    {0x10, "2048 kbit/s"},
    {0x11, "8448 kibt/s"},
    {0x12, "34368 kbit/s"},
    {0x13, "139264 kbit/s"},
    {0x40, "nx64 kbit/s"},
    {0x41, "nx8 kbit/s"},
    {0, nullptr},
};

const value_name aal1_clock_recovery_names[] = {
    {0x00, "Null (synchronous circuit transport)"},
    {0x01, "SRTS method (asynchronous circuit transport"},
    {0x02, "Adaptive clock method"},
    {0, nullptr},
};

const value_name aal1_error_correction_names[] = {
    {0x00, "Null"},
    {0x01, "FEC method for less sensitive signal transport"},
    {0x02, "FEC method for delay-sensigive signal transport"},
    {0, nullptr},
};

const value_name sscs_type_names[] = {
    {0x00, "Null"},
    {0x01, "Data SSCS based on SSCOP (assured operation)"},
    {0x02, "Data SSCS based on SSCOP (non-assured operation)"},
    {0x04, "Frame relay SSCS"},
    {0, nullptr},
};

constexpr uint8_t CELL_RATE_BEST_EFFORT = 0xBE;
constexpr uint8_t CELL_RATE_TRAFFIC_OPTIONS = 0xBF;
const value_name cell_rate_subfield_names[] = {
    {0x82, "Forward peak cell rate (CLP = 0)"},
    {0x83, "Backward peak cell rate (CLP = 0)"},
    {0x84, "Forward peak cell rate (CLP = 0 + 1)"},
    {0x85, "Backward peak cell rate (CLP = 0 + 1)"},
    {0x88, "Forward sustainable cell rate (CLP = 0)"},
    {0x89, "Backward sustainable cell rate (CLP = 0)"},
    {0x90, "Forward sustainable cell rate (CLP = 0 + 1)"},
    {0x91, "Backward sustainable cell rate (CLP = 0 + 1)"},
    {0xA0, "Forward maximum burst size (CLP = 0)"},
    {0xA1, "Backward maximum burst size (CLP = 0)"},
    {0xB0, "Forward maximum burst size (CLP = 0 + 1)"},
    {0xB1, "Backward maximum burst size (CLP = 0 + 1)"},
    {CELL_RATE_BEST_EFFORT, "Best effort indicator"},
    {CELL_RATE_TRAFFIC_OPTIONS, "Traffic management options"},
    {0, nullptr},
};

enum {
    CAUSE_UNALLOCATED_NUMBER = 0x01,
    CAUSE_NO_ROUTE_TO_DEST = 0x03,
    CAUSE_CALL_REJECTED = 0x15,
    CAUSE_NUMBER_CHANGED = 0x16,
    CAUSE_CELL_RATE_UNAVAIL = 0x25,
    CAUSE_ACCESS_INFO_DISCARDED = 0x2B,
    CAUSE_QOS_UNAVAILABLE = 0x31,
    CAUSE_CHAN_NONEXISTENT = 0x52,
    CAUSE_INCOMPATIBLE_DEST = 0x58,
    CAUSE_MAND_IE_MISSING = 0x60,
    CAUSE_MT_NONEX_OR_UNIMPL = 0x61,
    CAUSE_IE_NONEX_OR_UNIMPL = 0x63,
    CAUSE_INVALID_IE_CONTENTS = 0x64,
    CAUSE_MSG_INCOMPAT_W_CS = 0x65,
    CAUSE_REC_TIMER_EXP = 0x66,
};

const value_name cause_value_names[] = {
    {0x01, "Unallocated (unassigned) number"},
    {0x02, "No route to specified transit network"},
    {0x03, "No route to destination"},
    {0x10, "Normal call clearing"},
    {0x11, "User busy"},
    {0x12, "No user responding"},
    {0x15, "Call rejected"},
    {0x16, "Number changed"},
    {0x17, "User rejects calls with calling line identification restriction"},
    {0x1B, "Destination out of order"},
    {0x1C, "Invalid number format (incomplete number)"},
    {0x1E, "Response to STATUS ENQUIRY"},
    {0x1F, "Normal unspecified"},
    {0x23, "Requested VPCI/VCI not available"},
    {0x24, "VPCI/VCI assignment failure"},
    {0x25, "User cell rate not available"},
    {0x26, "Network out of order"},
    {0x29, "Temporary failure"},
    {0x2B, "Access information discarded"},
    {0x2D, "No VPCI/VCI available"},
    {0x2F, "Resources unavailable, unspecified"},
    {0x31, "Quality of service unavailable"},
    {0x39, "Bearer capability not authorized"},
    {0x3A, "Bearer capability not presently available"},
    {0x3F, "Service or option not available, unspecified"},
    {0x41, "Bearer capability not implemented"},
    {0x49, "Unsupported combination of traffic parameters"},
    {0x4E, "AAL parameters cannot be supported"},
    {0x51, "Invalid call reference value"},
    {0x52, "Identified channel does not exist"},
    {0x58, "Incompatible destination"},
    {0x59, "Invalid endpoint reference"},
    {0x5B, "Invalid transit network selection"},
    {0x5C, "Too many pending ADD PARTY requests"},
    {0x60, "Mandatory information element is missing"},
    {0x61, "Message type non-existent or not implemented"},
    {0x63, "Information element nonexistant or not implemented"},
    {0x64, "Invalid information element contents"},
    {0x65, "Message not compatible with call state"},
    {0x66, "Recovery on timer expiry"},
    {0x68, "Incorrect message length"},
    {0x6F, "Protocol error, unspecified"},
    {0, nullptr},
};

const value_name cause_condition_names[] = {
    {0, "Unknown"},
    {1, "Permanent"},
    {2, "Transient"},
    {0, nullptr},
};

constexpr uint8_t REJECTION_USER_SPECIFIC = 0x00;
constexpr uint8_t REJECTION_IE_MISSING = 0x04;
constexpr uint8_t REJECTION_IE_INSUFFICIENT = 0x08;
const value_name rejection_reason_names[] = {
    {REJECTION_USER_SPECIFIC, "User specific"},
    {REJECTION_IE_MISSING, "Information element missing"},
    {REJECTION_IE_INSUFFICIENT, "Information element contents are not sufficient"},
    {0, nullptr},
};

const value_name number_type_names[] = {
    {0x00, "Unknown"},
    {0x10, "International number"},
    {0x20, "National number"},
    {0x30, "Network specific number"},
    {0x40, "Subscriber number"},
    {0x60, "Abbreviated number"},
    {0, nullptr},
};

constexpr uint8_t PLAN_E164 = 0x1;
constexpr uint8_t PLAN_NSAP = 0x2;
const value_name numbering_plan_names[] = {
    {0x0, "Unknown"},
    {PLAN_E164, "E.164 ISDN/telephony numbering"},
    {PLAN_NSAP, "ISO/IEC 8348 NSAP addressing"},
    {0x9, "Private numbering"},
    {0, nullptr},
};

const value_name presentation_names[] = {
    {0x00, "Presentation allowed"},
    {0x20, "Presentation restricted"},
    {0x40, "Number not available"},
    {0, nullptr},
};

const value_name screening_names[] = {
    {0, "User-provided, not screened"},
    {1, "User-provided, verified and passed"},
    {2, "User-provided, verified and failed"},
    {3, "Network-provided"},
    {0, nullptr},
};

constexpr int NSAP_LENGTH = 20;

const value_name subaddress_type_names[] = {
    {0x00, "X.213/ISO 8348 NSAP"},
    {0x10, "User-specified ATM endsystem address"},
    {0x20, "User-specified"},
    {0, nullptr},
};

const value_name odd_even_names[] = {
    {0x00, "Even number of address signals"},
    {0x10, "Odd number of address signals"},
    {0, nullptr},
};

const value_name vp_associated_names[] = {
    {0x00, "Yes"},
    {0x08, "No - explicit indication of VPCI"},
    {0, nullptr},
};

const value_name preferred_exclusive_names[] = {
    {0, "Exclusive VPCI; exclusive VCI"},
    {1, "Exclusive VPCI; any VCI"},
    {4, "Exclusive VPCI; no VCI"},
    {0, nullptr},
};

constexpr uint8_t DELAY_CUMULATIVE = 0x01;
constexpr uint8_t DELAY_MAXIMUM = 0x03;
constexpr uint16_t DELAY_ANY = 0xFFFF;

const value_name qos_class_names[] = {
    {0, "Unspecified QOS class"},
    {0, nullptr},
};

const value_name repeat_indicator_names[] = {
    {2, "Prioritized list for selecting one possibility (descending order)"},
    {0, nullptr},
};

const value_name restart_indicator_names[] = {
    {0, "Indicated VC"},
    {1, "All VC's in the indicated VPC controlled via this channel"},
    {2, "All VC's controlled by the L3 entity that sent this message"},
    {0, nullptr},
};

constexpr uint8_t SENDING_COMPLETE_INDICATION = 0xA1;

const value_name network_id_type_names[] = {
    {0x00, "User specified"},
    {0x20, "National network identification"},
    {0x30, "International network identification"},
    {0, nullptr},
};

const value_name network_id_plan_names[] = {
    {0x0, "Unknown"},
    {0x1, "Carrier Identification Code"},
    {0x3, "X.121 data network identification code"},
    {0, nullptr},
};

const value_name shaping_indicator_names[] = {
    {0x00, "No user specified requirement"},
    {0x20, "Aggregate shaping of user and OAM cells not allowed"},
    {0, nullptr},
};

const value_name fault_management_names[] = {
    {0, "No user-originated fault managment indications"},
    {1, "User-originated fault management indications, cell rate 1 cell/s"},
    {0, nullptr},
};

const value_name forward_f5_flow_names[] = {
    {0x00, "0% of the forward cell rate"},
    {0x10, "0.1% of the forward cell rate"},
    {0x40, "1% of the forward cell rate"},
    {0, nullptr},
};

const value_name backward_f5_flow_names[] = {
    {0, "0% of the backward cell rate"},
    {1, "0.1% of the backward cell rate"},
    {4, "1% of the backward cell rate"},
    {0, nullptr},
};

const value_name endpoint_reference_type_names[] = {
    {0, "Locally defined integer"},
    {0, nullptr},
};

const value_name endpoint_party_state_names[] = {
    {0x00, "Null"},
    {0x01, "ADD PARTY initiated"},
    {0x06, "ADD PARTY received"},
    {0x0B, "DROP PARTY initiated"},
    {0x0C, "DROP PARTY received"},
    {0x0A, "Active"},
    {0, nullptr},
};

// ---- Helpers of the element decoders

// A value's name, or the value in two hex digits (the fallback of every field that names no other).
const char *name_of(uint32_t value, const value_name *names)
{
    return packet_value_name_or(value, names, "Unknown (0x%02X)");
}

// The same with the value in as many hex digits as it takes.
const char *short_name_of(uint32_t value, const value_name *names)
{
    return packet_value_name_or(value, names, "Unknown (0x%X)");
}

// The next octet of the group that octet opened: only when its extension bit is clear.
std::optional<uint8_t> next_in_group(frame_reader &r, uint8_t octet)
{
    return octet & Q2931_EXTENSION ? std::nullopt : r.u8();
}

void q2931_dissect_ie(const uint8_t *pd, int offset, int length, proto_node *tree, uint8_t id, uint8_t extension);

// ---- Broadband bearer capability, high-layer and low-layer information

void q2931_dissect_bband_bearer_cap(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> octet = r.u8();
    if (!octet)
        return;
    proto_tree_add_text(tree, r.last(), 1, "Bearer class: %s", name_of(*octet & 0x1F, bearer_class_names));
    if (!(*octet & Q2931_EXTENSION)) {
        std::optional<uint8_t> octet_5a = r.u8();
        if (!octet_5a)
            return;
        proto_tree_add_text(
            tree, r.last(), 1, "ATM Transfer Capability: %s", name_of(*octet_5a & 0x1F, transfer_capability_names));
    }
    octet = r.u8();
    if (!octet)
        return;
    proto_tree_add_text(tree, r.last(), 1, "Susceptibility to clipping: %s", name_of(*octet & 0x60, clipping_names));
    proto_tree_add_text(
        tree, r.last(), 1, "User-plane connection configuration: %s", name_of(*octet & 0x03, user_plane_names));
}

void q2931_dissect_bband_high_layer(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    if (std::optional<uint8_t> octet = r.u8())
        proto_tree_add_text(
            tree, r.last(), 1, "High layer information type: %s", name_of(*octet & 0x7F, high_layer_info_type_names));
}

// Octet 6 and its octets 6a and 6b.
void low_layer_2(proto_node *tree, frame_reader &r, uint8_t octet)
{
    uint8_t protocol = octet & LAYER_PROTOCOL_MASK;
    proto_tree_add_text(
        tree, r.last(), 1, "User information layer 2 protocol: %s", name_of(protocol, layer2_protocol_names));
    std::optional<uint8_t> octet_6a = next_in_group(r, octet);
    if (!octet_6a)
        return;
    if (protocol == LAYER2_USER_SPECIFIED)
        proto_tree_add_text(tree, r.last(), 1, "User-specified layer 2 protocol information: 0x%02X", *octet_6a & 0x7F);
    else
        proto_tree_add_text(tree, r.last(), 1, "Mode: %s", name_of(*octet_6a & 0x60, mode_names));
    if (std::optional<uint8_t> octet_6b = next_in_group(r, *octet_6a))
        proto_tree_add_text(tree, r.last(), 1, "Window size: %u k", *octet_6b & 0x7Fu);
}

// The SNAP identification after an initial protocol identifier of SNAP: a skipped octet, the
// organisation code and the protocol id.
void low_layer_3_snap(proto_node *tree, frame_reader &r)
{
    if (!r.has(4))
        return;
    r.skip(1);
    uint32_t oui = *r.be24();
    proto_tree_add_text(
        tree, r.last(), 3, "Organization Code: 0x%06X (%s)", oui, packet_value_name_or(oui, llc_oui_names, "Unknown"));
    std::optional<uint16_t> pid = r.be16();
    if (!pid)
        return;
    if (oui == OUI_ENCAP_ETHER)
        proto_tree_add_text(
            tree, r.last(), 2, "Ethernet type: %s", packet_value_name_or(*pid, ethertype_names, "Unknown (0x%04X)"));
    else if (oui == OUI_ATM_FORUM)
        proto_tree_add_text(
            tree, r.last(), 2, "LANE Protocol ID: %s", packet_value_name_or(*pid, lane_pid_names, "Unknown (0x%04X)"));
    else
        proto_tree_add_text(tree, r.last(), 2, "Protocol ID: 0x%04X", *pid);
}

// Octet 7 and what follows it for the protocols that have more.
void low_layer_3(proto_node *tree, frame_reader &r, uint8_t octet)
{
    uint8_t protocol = octet & LAYER_PROTOCOL_MASK;
    proto_tree_add_text(
        tree, r.last(), 1, "User information layer 3 protocol: %s", name_of(protocol, layer3_protocol_names));
    if (octet & Q2931_EXTENSION || r.done())
        return;
    if (protocol >= LAYER3_X25 && protocol <= LAYER3_X223) {
        uint8_t octet_7a = *r.u8();
        proto_tree_add_text(tree, r.last(), 1, "Mode: %s", name_of(octet_7a & 0x60, mode_names));
        std::optional<uint8_t> octet_7b = next_in_group(r, octet_7a);
        if (!octet_7b)
            return;
        proto_tree_add_text(tree, r.last(), 1, "Default packet size: %u", *octet_7b & 0x0Fu);
        if (std::optional<uint8_t> octet_7c = next_in_group(r, *octet_7b))
            proto_tree_add_text(tree, r.last(), 1, "Packet window size: %u", *octet_7c & 0x7Fu);
    } else if (protocol == LAYER3_TR_9577) {
        std::optional<uint8_t> octet_7a = r.peek_u8();
        if (*octet_7a & Q2931_EXTENSION || !r.has(2))
            return;
        r.skip(1);
        int at_7a = r.last();
        uint8_t octet_7b = *r.u8();
        uint32_t ipi = (*octet_7a & 0x7Fu) << 1 | (octet_7b & 0x40u) >> 6;
        proto_tree_add_text(
            tree, at_7a, 2, "Additional layer 3 protocol information: %s", name_of(ipi, osi_nlpid_names));
        if (ipi == NLPID_SNAP)
            low_layer_3_snap(tree, r);
    } else if (protocol == LAYER3_USER_SPECIFIED) {
        uint8_t octet_7a = *r.u8();
        proto_tree_add_text(tree, r.last(), 1, "Default packet size: %u octets", 1u << (octet_7a & 0x0F));
    }
}

// Three groups, each present when the layer bits of the next unread octet say so.
void q2931_dissect_bband_low_layer(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> octet = r.peek_u8();
    if (octet && (*octet & LAYER_MASK) == LAYER_1) {
        r.skip(1);
        proto_tree_add_text(
            tree, r.last(), 1, "User information layer 1 protocol: 0x%02X", *octet & LAYER_PROTOCOL_MASK);
        octet = r.peek_u8();
    }
    if (octet && (*octet & LAYER_MASK) == LAYER_2) {
        r.skip(1);
        low_layer_2(tree, r, *octet);
        octet = r.peek_u8();
    }
    if (octet && (*octet & LAYER_MASK) == LAYER_3) {
        r.skip(1);
        low_layer_3(tree, r, *octet);
    }
}

// ---- The other elements

void q2931_dissect_shift(const uint8_t *pd, int offset, int length, proto_node *tree, uint8_t id)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> octet = r.u8();
    if (!octet)
        return;
    uint8_t codeset = *octet & 0x07;
    proto_tree_add_text(tree,
                        r.last(),
                        1,
                        "%s shift to codeset %u: %s",
                        id == Q2931_IE_BBAND_NLOCKING_SHIFT ? "Non-locking" : "Locking",
                        codeset,
                        name_of(codeset, codeset_names));
}

// How an AAL parameter's value is shown.
enum {
    AAL_PARAM_NAMED,   // the value octet's name
    AAL_PARAM_OCTET,   // the value octet as a number
    AAL_PARAM_16_BIT,  // a 16-bit value
    AAL_PARAM_RANGE    // two 16-bit values
};

struct aal_parameter {
    uint8_t id;
    int octets;  // the identifier included
    int kind;
    const char *name;
    const value_name *names;
};

const aal_parameter aal_parameters[] = {
    {0x85, 2, AAL_PARAM_NAMED, "Subtype", aal1_subtype_names},
    {0x86, 2, AAL_PARAM_NAMED, "CBR rate", aal1_cbr_rate_names},
    {0x87, 3, AAL_PARAM_16_BIT, "Multiplier", nullptr},
    {0x88, 2, AAL_PARAM_NAMED, "Source clock frequency recovery method", aal1_clock_recovery_names},
    {0x89, 2, AAL_PARAM_NAMED, "Error correction method", aal1_error_correction_names},
    {0x8A, 3, AAL_PARAM_16_BIT, "Structured data transfer block size", nullptr},
    {0x8B, 2, AAL_PARAM_OCTET, "Partially filled cells method", nullptr},
    {0x8C, 3, AAL_PARAM_16_BIT, "Forward maximum CPCS-SDU size", nullptr},
    {0x81, 3, AAL_PARAM_16_BIT, "Backward maximum CPCS-SDU size", nullptr},
    {0x82, 5, AAL_PARAM_RANGE, "MID range", nullptr},
    {0x84, 2, AAL_PARAM_NAMED, "SSCS type", sscs_type_names},
};

const aal_parameter *aal_parameter_of(uint8_t id)
{
    for (const aal_parameter &p : aal_parameters)
        if (p.id == id)
            return &p;
    return nullptr;
}

void q2931_dissect_aal_params(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> aal_type = r.u8();
    if (!aal_type)
        return;
    proto_tree_add_text(tree, r.last(), 1, "AAL type: %s", name_of(*aal_type, aal_type_names));
    if (*aal_type == AAL_USER_DEFINED) {
        frame_reader info = r.sub(4);
        field_add_hex_rest(tree, info, "User defined AAL information");
        return;
    }
    while (std::optional<uint8_t> id = r.peek_u8()) {
        const aal_parameter *p = aal_parameter_of(*id);
        if (!p) {
            proto_tree_add_text(tree, r.offset(), 1, "Unknown AAL parameter (0x%02X)", *id);
            return;
        }
        if (!r.has(p->octets))
            return;
        int at = r.offset();
        r.skip(1);
        uint32_t value = *r.uint(p->octets == 5 ? 2 : p->octets - 1);
        switch (p->kind) {
        case AAL_PARAM_NAMED:
            proto_tree_add_text(tree, at, p->octets, "%s: %s", p->name, name_of(value, p->names));
            break;
        case AAL_PARAM_OCTET:
            proto_tree_add_text(tree, at, p->octets, "%s: %u octets", p->name, value);
            break;
        case AAL_PARAM_16_BIT:
            proto_tree_add_text(tree, at, p->octets, "%s: %u", p->name, value);
            break;
        case AAL_PARAM_RANGE:
            proto_tree_add_text(tree, at, p->octets, "%s: %u - %u", p->name, value, *r.be16());
            break;
        }
    }
}

// The cell-rate subfields with a 24-bit value.
int is_cell_rate(uint8_t id)
{
    switch (id) {
    case 0x82:
    case 0x83:
    case 0x84:
    case 0x85:
    case 0x88:
    case 0x89:
    case 0x90:
    case 0x91:
    case 0xA0:
    case 0xA1:
    case 0xB0:
    case 0xB1:
        return TRUE;
    default:
        return FALSE;
    }
}

void q2931_dissect_cell_rate(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    while (std::optional<uint8_t> id = r.peek_u8()) {
        const char *name = name_of(*id, cell_rate_subfield_names);
        int at = r.offset();
        if (is_cell_rate(*id)) {
            if (!r.has(4))
                return;
            r.skip(1);
            uint32_t rate = *r.be24();
            proto_tree_add_text(tree, at, 4, "%s: %u cell%s/s", name, rate, rate == 1 ? "" : "s");
        } else if (*id == CELL_RATE_BEST_EFFORT) {
            r.skip(1);
            proto_tree_add_text(tree, at, 1, "%s", name);
        } else if (*id == CELL_RATE_TRAFFIC_OPTIONS) {
            if (!r.has(2))
                return;
            r.skip(1);
            uint8_t options = *r.u8();
            proto_tree_add_text(tree, at, 2, "%s", name);
            proto_tree_add_text(tree,
                                r.last(),
                                1,
                                "%s allowed in forward direction",
                                options & 0x80 ? "Frame discard" : "No frame discard");
            proto_tree_add_text(tree,
                                r.last(),
                                1,
                                "%s allowed in backward direction",
                                options & 0x40 ? "Frame discard" : "No frame discard");
            proto_tree_add_text(
                tree, r.last(), 1, "Tagging %srequested in backward direction", options & 0x02 ? "" : "not ");
            proto_tree_add_text(
                tree, r.last(), 1, "Tagging %srequested in forward direction", options & 0x01 ? "" : "not ");
        } else {
            proto_tree_add_text(tree, at, 1, "Unknown ATM traffic descriptor element (0x%02X)", *id);
            return;
        }
    }
}

// Every remaining octet of a cause's diagnostics, one line each, named from the table.
void add_each_octet(proto_node *tree, frame_reader &r, const char *label, const value_name *names)
{
    while (std::optional<uint8_t> octet = r.u8())
        proto_tree_add_text(tree, r.last(), 1, "%s: %s", label, name_of(*octet, names));
}

// The diagnostics of a "Call rejected" cause: the reason, then what it says is wrong.
void cause_rejection(proto_node *tree, frame_reader &r)
{
    std::optional<uint8_t> octet = r.u8();
    if (!octet)
        return;
    uint8_t reason = *octet & 0x7C;
    proto_tree_add_text(tree, r.last(), 1, "Rejection reason: %s", name_of(reason, rejection_reason_names));
    proto_tree_add_text(tree, r.last(), 1, "Condition: %s", short_name_of(*octet & 0x03, cause_condition_names));
    if (reason == REJECTION_USER_SPECIFIC) {
        field_add_hex_rest(tree, r, "User specific diagnostic");
    } else if (reason == REJECTION_IE_MISSING || reason == REJECTION_IE_INSUFFICIENT) {
        if (std::optional<uint8_t> ie = r.u8())
            proto_tree_add_text(tree,
                                r.last(),
                                1,
                                "%s information element: %s",
                                reason == REJECTION_IE_MISSING ? "Missing" : "Insufficient",
                                name_of(*ie, q2931_info_element_names));
    } else {
        field_add_hex_rest(tree, r, "Diagnostic");
    }
}

// The element a "Number changed" cause carries: shown only when it lies whole inside the cause.
void cause_new_number(const uint8_t *pd, proto_node *tree, frame_reader &r)
{
    std::optional<uint16_t> length = r.peek_be16(2);
    if (!length || !r.has(Q2931_IE_HEADER_LENGTH + *length))
        return;
    nesting_guard guard;
    if (guard.too_deep()) {
        packet_rest_as_data(r, tree);
        return;
    }
    q2931_dissect_ie(pd, r.offset(), *length, tree, *r.peek_u8(0), *r.peek_u8(1));
}

void q2931_dissect_cause(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> octet = r.u8();
    if (!octet)
        return;
    proto_tree_add_text(tree, r.last(), 1, "Location: %s", short_name_of(*octet & 0x0F, q931_location_names));
    octet = r.u8();
    if (!octet)
        return;
    uint8_t cause = *octet & 0x7F;
    proto_tree_add_text(tree, r.last(), 1, "Cause value: %s", short_name_of(cause, cause_value_names));
    switch (cause) {
    case CAUSE_UNALLOCATED_NUMBER:
    case CAUSE_NO_ROUTE_TO_DEST:
    case CAUSE_QOS_UNAVAILABLE:
        octet = r.u8();
        if (!octet)
            return;
        proto_tree_add_text(tree, r.last(), 1, "Network service: %s", *octet & 0x80 ? "User" : "Provider");
        proto_tree_add_text(tree, r.last(), 1, "%s", *octet & 0x40 ? "Abnormal" : "Normal");
        proto_tree_add_text(tree, r.last(), 1, "Condition: %s", short_name_of(*octet & 0x03, cause_condition_names));
        break;
    case CAUSE_CALL_REJECTED:
        cause_rejection(tree, r);
        break;
    case CAUSE_NUMBER_CHANGED:
        cause_new_number(pd, tree, r);
        break;
    case CAUSE_CELL_RATE_UNAVAIL:
        add_each_octet(tree, r, "Cell rate subfield identifier", cell_rate_subfield_names);
        break;
    case CAUSE_ACCESS_INFO_DISCARDED:
    case CAUSE_INCOMPATIBLE_DEST:
    case CAUSE_MAND_IE_MISSING:
    case CAUSE_IE_NONEX_OR_UNIMPL:
    case CAUSE_INVALID_IE_CONTENTS:
        add_each_octet(tree, r, "Information element", q2931_info_element_names);
        break;
    case CAUSE_CHAN_NONEXISTENT:
        if (r.has(2))
            field_add_text(tree, r, 2, "VPCI: %u");
        if (r.has(2))
            field_add_text(tree, r, 2, "VCI: %u");
        break;
    case CAUSE_MT_NONEX_OR_UNIMPL:
    case CAUSE_MSG_INCOMPAT_W_CS:
        if (std::optional<uint8_t> type = r.u8())
            proto_tree_add_text(tree, r.last(), 1, "Message type: %s", name_of(*type, q2931_message_type_names));
        break;
    case CAUSE_REC_TIMER_EXP:
        if (const uint8_t *timer = r.bytes(3))
            proto_tree_add_text(tree, r.last(), 3, "Timer: %.3s", reinterpret_cast<const char *>(timer));
        break;
    default:
        field_add_hex_rest(tree, r, "Diagnostics");
        break;
    }
}

void q2931_dissect_call_state(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    if (std::optional<uint8_t> octet = r.u8())
        proto_tree_add_text(tree, r.last(), 1, "Call state: %s", name_of(*octet & 0x3F, q931_call_state_names));
}

// Calling and called party numbers.
void q2931_dissect_number(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> octet = r.u8();
    if (!octet)
        return;
    uint8_t plan = *octet & 0x0F;
    proto_tree_add_text(tree, r.last(), 1, "Type of number: %s", name_of(*octet & 0x70, number_type_names));
    proto_tree_add_text(tree, r.last(), 1, "Numbering plan: %s", name_of(plan, numbering_plan_names));
    if (std::optional<uint8_t> octet_5a = next_in_group(r, *octet)) {
        proto_tree_add_text(
            tree, r.last(), 1, "Presentation indicator: %s", short_name_of(*octet_5a & 0x60, presentation_names));
        proto_tree_add_text(
            tree, r.last(), 1, "Screening indicator: %s", short_name_of(*octet_5a & 0x03, screening_names));
    } else if (!(*octet & Q2931_EXTENSION)) {
        return;
    }
    int number_length = r.left();
    if (number_length == 0)
        return;
    if (plan == PLAN_E164) {
        field_add_text_rest(tree, r, "Number");
    } else if (plan == PLAN_NSAP && number_length >= NSAP_LENGTH) {
        proto_node *item = proto_tree_add_text(tree, r.offset(), number_length, "Number");
        arp_dissect_atm_nsap(pd, r.offset(), number_length, proto_item_make_subtree(item, ett_q2931_nsap));
    } else {
        field_add_hex_rest(tree, r, plan == PLAN_NSAP ? "Number (too short)" : "Number");
    }
}

// Calling and called party subaddresses.
void q2931_dissect_subaddress(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> octet = r.u8();
    if (!octet)
        return;
    proto_tree_add_text(tree, r.last(), 1, "Type of subaddress: %s", name_of(*octet & 0x70, subaddress_type_names));
    proto_tree_add_text(tree, r.last(), 1, "Odd/even indicator: %s", name_of(*octet & 0x10, odd_even_names));
    field_add_hex_rest(tree, r, "Subaddress");
}

void q2931_dissect_connection_id(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> octet = r.u8();
    if (!octet)
        return;
    proto_tree_add_text(tree, r.last(), 1, "VP-associated signalling: %s", name_of(*octet & 0x18, vp_associated_names));
    proto_tree_add_text(
        tree, r.last(), 1, "Preferred/exclusive: %s", name_of(*octet & 0x07, preferred_exclusive_names));
    if (field_add_text(tree, r, 2, "VPCI: %u"))
        field_add_text(tree, r, 2, "VCI: %u");
}

void q2931_dissect_e2e_transit_delay(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    while (r.has(3)) {
        uint8_t id = *r.u8();
        int at = r.last();
        uint16_t value = *r.be16();
        if (id == DELAY_CUMULATIVE) {
            proto_tree_add_text(tree, at, 3, "Cumulative transit delay: %u ms", value);
        } else if (id == DELAY_MAXIMUM) {
            if (value == DELAY_ANY)
                proto_tree_add_text(tree, at, 3, "Any end-to-end transit delay value acceptable");
            else
                proto_tree_add_text(tree, at, 3, "Maximum end-to-end transit delay: %u ms", value);
        } else {
            proto_tree_add_text(tree, at, 1, "Unknown transit delay identifier (0x%02X)", id);
            return;
        }
    }
}

void q2931_dissect_qos(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    for (const char *direction : {"forward", "backward"}) {
        std::optional<uint8_t> octet = r.u8();
        if (!octet)
            return;
        proto_tree_add_text(tree, r.last(), 1, "QOS class %s: %s", direction, name_of(*octet, qos_class_names));
    }
}

void q2931_dissect_repeat_indicator(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    if (std::optional<uint8_t> octet = r.u8())
        proto_tree_add_text(
            tree, r.last(), 1, "Broadband repeat indicator: %s", name_of(*octet & 0x0F, repeat_indicator_names));
}

void q2931_dissect_restart_indicator(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    if (std::optional<uint8_t> octet = r.u8())
        proto_tree_add_text(
            tree, r.last(), 1, "Restart indicator: %s", name_of(*octet & 0x07, restart_indicator_names));
}

void q2931_dissect_sending_complete(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    while (std::optional<uint8_t> octet = r.u8()) {
        if (*octet != SENDING_COMPLETE_INDICATION) {
            proto_tree_add_text(tree, r.last(), 1, "Unknown broadband sending complete element (0x%02X)", *octet);
            return;
        }
        proto_tree_add_text(tree, r.last(), 1, "Broadband sending complete indication");
    }
}

void q2931_dissect_transit_network(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> octet = r.u8();
    if (!octet)
        return;
    proto_tree_add_text(
        tree, r.last(), 1, "Type of network identification: %s", name_of(*octet & 0x70, network_id_type_names));
    proto_tree_add_text(
        tree, r.last(), 1, "Network identification plan: %s", name_of(*octet & 0x0F, network_id_plan_names));
    field_add_text_rest(tree, r, "Network identification");
}

void q2931_dissect_oam_traffic(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> octet = r.u8();
    if (!octet)
        return;
    proto_tree_add_text(tree, r.last(), 1, "Shaping indicator: %s", name_of(*octet & 0x60, shaping_indicator_names));
    proto_tree_add_text(
        tree, r.last(), 1, "Use of end-to-end OAM F5 flow is %s", *octet & 0x10 ? "mandatory" : "optional");
    proto_tree_add_text(tree,
                        r.last(),
                        1,
                        "User-Network fault management indicator: %s",
                        name_of(*octet & 0x07, fault_management_names));
    octet = r.u8();
    if (!octet)
        return;
    proto_tree_add_text(tree,
                        r.last(),
                        1,
                        "Forward end-to-end OAM F5 flow indicator: %s",
                        name_of(*octet & 0x70, forward_f5_flow_names));
    proto_tree_add_text(tree,
                        r.last(),
                        1,
                        "Backward end-to-end OAM F5 flow indicator: %s",
                        name_of(*octet & 0x07, backward_f5_flow_names));
}

void q2931_dissect_endpoint_ref(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> type = r.u8();
    if (!type)
        return;
    proto_tree_add_text(
        tree, r.last(), 1, "Endpoint reference type: %s", name_of(*type, endpoint_reference_type_names));
    std::optional<uint16_t> value = r.be16();
    if (!value)
        return;
    proto_tree_add_text(tree,
                        r.last(),
                        2,
                        "Endpoint reference flag: %s",
                        *value & 0x8000 ? "Message sent to side that originates the endpoint reference"
                                        : "Message sent from side that originates the endpoint reference");
    proto_tree_add_text(tree, r.last(), 2, "Endpoint reference identifier value: %u", *value & 0x7FFFu);
}

void q2931_dissect_endpoint_state(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    if (std::optional<uint8_t> octet = r.u8())
        proto_tree_add_text(tree,
                            r.last(),
                            1,
                            "Endpoint reference party-state: %s",
                            name_of(*octet & 0x3F, endpoint_party_state_names));
}

// The contents [offset, offset + length) of an ITU-T coded element, by its identifier; elements
// with no decoder show no contents line.
void q2931_dissect_ie_contents(const uint8_t *pd, int offset, int length, proto_node *tree, uint8_t id)
{
    typedef void (*contents_decoder)(const uint8_t *pd, int offset, int length, proto_node *tree);
    contents_decoder decode = nullptr;
    switch (id) {
    case Q2931_IE_NBAND_BEARER_CAP:
    case Q2931_IE_NBAND_LOW_LAYER_COMPAT:
        decode = q931_dissect_bearer_capability;
        break;
    case Q2931_IE_CAUSE:
        decode = q2931_dissect_cause;
        break;
    case Q2931_IE_CALL_STATE:
        decode = q2931_dissect_call_state;
        break;
    case Q2931_IE_PROGRESS_INDICATOR:
        decode = q931_dissect_progress_indicator;
        break;
    case Q2931_IE_E2E_TRANSIT_DELAY:
        decode = q2931_dissect_e2e_transit_delay;
        break;
    case Q2931_IE_ENDPOINT_REFERENCE:
        decode = q2931_dissect_endpoint_ref;
        break;
    case Q2931_IE_ENDPOINT_STATE:
        decode = q2931_dissect_endpoint_state;
        break;
    case Q2931_IE_AAL_PARAMETERS:
        decode = q2931_dissect_aal_params;
        break;
    case Q2931_IE_ATM_CELL_RATE:
        decode = q2931_dissect_cell_rate;
        break;
    case Q2931_IE_CONNECTION_IDENTIFIER:
        decode = q2931_dissect_connection_id;
        break;
    case Q2931_IE_OAM_TRAFFIC_DESCRIPTOR:
        decode = q2931_dissect_oam_traffic;
        break;
    case Q2931_IE_QOS_PARAMETER:
        decode = q2931_dissect_qos;
        break;
    case Q2931_IE_BBAND_HI_LAYER_INFO:
        decode = q2931_dissect_bband_high_layer;
        break;
    case Q2931_IE_BBAND_BEARER_CAP:
        decode = q2931_dissect_bband_bearer_cap;
        break;
    case Q2931_IE_BBAND_LOW_LAYER_INFO:
        decode = q2931_dissect_bband_low_layer;
        break;
    case Q2931_IE_BBAND_LOCKING_SHIFT:
    case Q2931_IE_BBAND_NLOCKING_SHIFT:
        q2931_dissect_shift(pd, offset, length, tree, id);
        return;
    case Q2931_IE_BBAND_SENDING_COMPL:
        decode = q2931_dissect_sending_complete;
        break;
    case Q2931_IE_BBAND_RPT_INDICATOR:
        decode = q2931_dissect_repeat_indicator;
        break;
    case Q2931_IE_CALLING_PARTY_NUMBER:
    case Q2931_IE_CALLED_PARTY_NUMBER:
        decode = q2931_dissect_number;
        break;
    case Q2931_IE_CALLING_PARTY_SUBADDR:
    case Q2931_IE_CALLED_PARTY_SUBADDR:
        decode = q2931_dissect_subaddress;
        break;
    case Q2931_IE_TRANSIT_NETWORK_SEL:
        decode = q2931_dissect_transit_network;
        break;
    case Q2931_IE_RESTART_INDICATOR:
        decode = q2931_dissect_restart_indicator;
        break;
    case Q2931_IE_NBAND_HIGH_LAYER_COMPAT:
        decode = q931_dissect_high_layer_compat;
        break;
    }
    if (decode)
        decode(pd, offset, length, tree);
}

// One element at offset (its identifier) whose contents are length bytes: the header lines, then
// the contents.
void q2931_dissect_ie(const uint8_t *pd, int offset, int length, proto_node *tree, uint8_t id, uint8_t extension)
{
    proto_node *item = proto_tree_add_text(
        tree,
        offset,
        Q2931_IE_HEADER_LENGTH + length,
        "%s",
        packet_value_name_or(id, q2931_info_element_names, "Unknown information element (0x%02X)"));
    proto_node *ie_tree = proto_item_make_subtree(item, ett_q2931_ie);
    proto_tree_add_text(ie_tree, offset, 1, "Information element: %s", name_of(id, q2931_info_element_names));
    proto_node *ext_item = proto_tree_add_text(
        ie_tree, offset + 1, 1, "Information element extension: 0x%02x", extension);
    proto_node *ext_tree = proto_item_make_subtree(ext_item, ett_q2931_ie_ext);
    proto_tree_add_text(
        ext_tree,
        offset + 1,
        1,
        "%s",
        packet_bits_enum_text(
            extension, Q2931_CODING_STANDARD_MASK, 8, q2931_ie_coding_standard_names, "Coding standard: %s"));
    proto_tree_add_text(
        ext_tree,
        offset + 1,
        1,
        "%s",
        packet_bits_bool_text(
            extension, Q2931_EXPLICIT_HANDLING, 8, q2931_flag_texts.true_text, q2931_flag_texts.false_text));
    if (extension & Q2931_EXPLICIT_HANDLING)
        proto_tree_add_text(ext_tree,
                            offset + 1,
                            1,
                            "%s",
                            packet_bits_enum_text(extension, 0x07, 8, q2931_ie_action_names, "Action indicator: %s"));
    proto_tree_add_text(ie_tree, offset + 2, 2, "Length: %u", length);
    int contents = offset + Q2931_IE_HEADER_LENGTH;
    if ((extension & Q2931_CODING_STANDARD_MASK) != Q2931_ITU_T_CODING) {
        frame_reader r(pd, contents, length);
        field_add_hex_rest(ie_tree, r, "Data");
        return;
    }
    q2931_dissect_ie_contents(pd, contents, length, ie_tree, id);
}

}  // namespace

void dissect_q2931(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    // The header (discriminator, call reference, message type, extension and length) must all be
    // there; a message cut inside it is raw data under the columns of SSCOP.
    frame_reader r(pd, offset);
    std::optional<uint8_t> length_byte = r.peek_u8(1);
    int call_ref_length = length_byte ? *length_byte & Q2931_CALL_REF_LENGTH_MASK : 0;
    if (!packet_need_bytes(pd, offset, Q2931_HEADER_LENGTH + call_ref_length, fd, tree))
        return;
    uint8_t message_type = *r.peek_u8(2 + call_ref_length);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "Q.2931");
    packet_column_set_text(
        fd, COLFMT_INFO, packet_value_name_or(message_type, q2931_message_type_names, "Unknown message type (0x%02X)"));
    // Nothing but the lines of the tree depends on the elements.
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_q2931, offset, r.left());
    proto_node *q2931_tree = proto_item_make_subtree(item, ett_q2931);
    field_add(q2931_tree, hf_q2931_disc, r);
    r.skip(1);
    proto_tree_add_item(q2931_tree, hf_q2931_call_ref_len, r.last(), 1, call_ref_length);
    if (call_ref_length != 0)
        field_add_length(q2931_tree, hf_q2931_call_ref, r, call_ref_length);
    field_add(q2931_tree, hf_q2931_message_type, r);
    uint8_t extension = *r.peek_u8();
    field_read ext = field_add(q2931_tree, hf_q2931_message_type_ext, r);
    proto_node *ext_tree = proto_item_make_subtree(ext.item, ett_q2931_ext);
    frame_reader ext_bits(pd, r.last(), 1);
    if (extension & Q2931_EXPLICIT_HANDLING)
        field_add_bits(ext_tree, ext_bits, {hf_q2931_message_flag, hf_q2931_message_action_indicator});
    else
        field_add(ext_tree, hf_q2931_message_flag, ext_bits);
    field_add(q2931_tree, hf_q2931_message_len, r);

    // The message length does not bound the walk: the captured bytes do, and an element not all
    // captured ends it.
    while (r.has(Q2931_IE_HEADER_LENGTH)) {
        uint16_t length = *r.peek_be16(2);
        if (!r.has(Q2931_IE_HEADER_LENGTH + length))
            return;
        q2931_dissect_ie(pd, r.offset(), length, q2931_tree, *r.peek_u8(0), *r.peek_u8(1));
        r.skip(Q2931_IE_HEADER_LENGTH + length);
    }
}

void register_q2931()
{
    static field_reg fields[] = {
        {&hf_q2931_disc, {"Protocol discriminator", "q2931.disc", FT_UINT8, DISPLAY_HEX}},
        {&hf_q2931_call_ref_len, {"Call reference value length", "q2931.call_ref_len", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_q2931_call_ref, {"Call reference value", "q2931.call_ref", FT_BYTES, DISPLAY_NONE}},
        {&hf_q2931_message_type,
         {"Message type", "q2931.message_type", FT_UINT8, DISPLAY_HEX, q2931_message_type_names}},
        {&hf_q2931_message_type_ext, {"Message type extension", "q2931.message_type_ext", FT_UINT8, DISPLAY_HEX}},
        {&hf_q2931_message_flag,
         {"Flag", "q2931.message_flag", FT_BOOLEAN, 8, &q2931_flag_texts, Q2931_EXPLICIT_HANDLING}},
        {&hf_q2931_message_action_indicator,
         {"Action indicator",
          "q2931.message_action_indicator",
          FT_UINT8,
          DISPLAY_DECIMAL,
          q2931_message_action_names,
          0x03}},
        {&hf_q2931_message_len, {"Message length", "q2931.message_len", FT_UINT16, DISPLAY_DECIMAL}},
    };
    static int *subtrees[] = {&ett_q2931, &ett_q2931_ext, &ett_q2931_ie, &ett_q2931_ie_ext, &ett_q2931_nsap};
    proto_q2931 = proto_declare_protocol("Q.2931", "q2931");
    proto_declare_fields(proto_q2931, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
