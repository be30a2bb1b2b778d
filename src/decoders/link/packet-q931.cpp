// Q.931: ISDN call-control messages of the D channel (discriminator, call reference, message type,
// the walk over their information elements) and the octet-by-octet contents of those elements.
#include <optional>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "field-add.h"

namespace {

constexpr int Q931_HEADER_LENGTH = 3;  // discriminator, call reference length, message type
constexpr uint8_t Q931_CALL_REF_LENGTH_MASK = 0x0F;
constexpr uint8_t Q931_IE_SHIFT = 0x90;
constexpr uint8_t Q931_IE_MORE_DATA_OR_COMPLETE = 0xA0;
constexpr uint8_t Q931_IE_CONGESTION_LEVEL = 0xB0;
constexpr uint8_t Q931_IE_REPEAT_INDICATOR = 0xD0;
constexpr uint8_t Q931_IE_MORE_DATA = 0xA0;
constexpr uint8_t Q931_IE_SENDING_COMPLETE = 0xA1;
constexpr uint8_t Q931_NON_LOCKING_SHIFT = 0x08;
constexpr uint8_t Q931_CODESET_MASK = 0x07;

// Octets of an element: a clear extension bit means the next octet belongs to the same group.
constexpr uint8_t Q931_EXTENSION = 0x80;
constexpr uint8_t Q931_CODING_STANDARD_MASK = 0x60;
constexpr uint8_t Q931_ITU_T_CODING = 0x00;
constexpr uint8_t Q931_LOCATION_MASK = 0x0F;

int proto_q931 = -1;
int hf_q931_disc = -1;
int hf_q931_call_ref_len = -1;
int hf_q931_call_ref = -1;
int hf_q931_message_type = -1;
int ett_q931 = 0;
int ett_q931_ie = 0;

const value_name q931_message_type_names[] = {
    {0x01, "ALERTING"},
    {0x02, "CALL PROCEEDING"},
    {0x07, "CONNECT"},
    {0x0F, "CONNECT ACKNOWLEDGE"},
    {0x03, "PROGRESS"},
    {0x05, "SETUP"},
    {0x0B, "SETUP ACKNOWLEDGE"},
    {0x24, "HOLD"},
    {0x28, "HOLD_ACKNOWLEDGE"},
    {0x30, "HOLD_REJECT"},
    {0x26, "RESUME"},
    {0x2E, "RESUME ACKNOWLEDGE"},
    {0x22, "RESUME REJECT"},
    {0x31, "RETRIEVE"},
    {0x33, "RETRIEVE ACKNOWLEDGE"},
    {0x37, "RETRIEVE REJECT"},
    {0x25, "SUSPEND"},
    {0x2D, "SUSPEND ACKNOWLEDGE"},
    {0x21, "SUSPEND REJECT"},
    {0x20, "USER INFORMATION"},
    {0x45, "DISCONNECT"},
    {0x4D, "RELEASE"},
    {0x5A, "RELEASE COMPLETE"},
    {0x46, "RESTART"},
    {0x4E, "RESTART ACKNOWLEDGE"},
    {0x79, "CONGESTION CONTROL"},
    {0x62, "FACILITY"},
    {0x7B, "INFORMATION"},
    {0x6E, "NOTIFY"},
    {0x64, "REGISTER"},
    {0x60, "SEGMENT"},
    {0x7D, "STATUS"},
    {0x75, "STATUS ENQUIRY"},
    {0, nullptr},
};

// One table for every codeset; the first row of a value wins (0x74 stands twice).
const value_name q931_ie_names[] = {
    {0x00, "Segmented message"},
    {0x04, "Bearer capability"},
    {0x08, "Cause"},
    {0x10, "Call identity"},
    {0x14, "Call state"},
    {0x18, "Channel identification"},
    {0x1C, "Facility"},
    {0x1E, "Progress indicator"},
    {0x20, "Network specific facilities"},
    {0x27, "Notification indicator"},
    {0x28, "Display"},
    {0x29, "Date/Time"},
    {0x2C, "Keypad facility"},
    {0x32, "Information request"},
    {0x34, "Signal"},
    {0x36, "Switchhook"},
    {0x38, "Feature activation"},
    {0x39, "Feature Indication"},
    {0x3B, "Endpoint identifier"},
    {0x3A, "Service profile ID"},
    {0x40, "Information rate"},
    {0x42, "End-to-end transit delay"},
    {0x43, "Transit delay selection and indication"},
    {0x44, "Packet layer binary parameters"},
    {0x45, "Packet layer window size"},
    {0x46, "Packet size"},
    {0x47, "Closed user group"},
    {0x4A, "Reverse charging indication"},
    {0x6C, "Calling party number"},
    {0x6D, "Calling party subaddress"},
    {0x70, "Called party number"},
    {0x71, "Called party subaddress"},
    {0x74, "Redirecting number"},
    {0x76, "Redirection number"},
    {0x78, "Transit network selection"},
    {0x79, "Restart indicator"},
    {0x7C, "Low-layer compatibility"},
    {0x7D, "High-layer compatibility"},
    {0x7E, "User-user"},
    {0x7F, "Escape"},
    {0x8C, "Connected number"},
    {0x8D, "Connected subaddress"},
    {0x1A, "Charging advice"},
    {0x1D, "Operator system access"},
    {0x74, "Redirecting number"},
    {0x75, "Redirecting subaddress"},
    {0x7B, "Call appearance"},
    {0, nullptr},
};

const value_name q931_codeset_names[] = {
    {0, "Q.931 information elements"},
    {4, "Information elements for ISO/IEC use"},
    {5, "Information elements for national use"},
    {6, "Information elements specific to the local network"},
    {7, "User-specific information elements"},
    {0, nullptr},
};

const value_name q931_congestion_level_names[] = {
    {0x0, "Receiver ready"},
    {0xF, "Receiver not ready"},
    {0, nullptr},
};

const value_name q931_repeat_indicator_names[] = {
    {0x2, "Prioritized list"},
    {0, nullptr},
};

// ---- Tables of the element contents

// The coding standards but the last, whose text each element words its own way.
const value_name coding_standard_names[] = {
    {0x00, "ITU-T standardized coding"},
    {0x20, "ISO/IEC standard"},
    {0x40, "National standard"},
    {0, nullptr},
};
constexpr const char *BEARER_NETWORK_STANDARD = "Standard defined for this particular network";
constexpr const char *LOCATION_STANDARD = "Standard specific to identified location";
constexpr const char *NETWORK_STANDARD = "Standard defined for the network";

const value_name transfer_capability_names[] = {
    {0x00, "Speech"},
    {0x08, "Unrestricted digital information"},
    {0x09, "Restricted digital information"},
    {0x10, "3.1 kHz audio"},
    {0x11, "Unrestricted digital information with tones/announcements"},
    {0x18, "Video"},
    {0, nullptr},
};

const value_name transfer_mode_names[] = {
    {0x00, "Circuit mode"},
    {0x40, "Packet mode"},
    {0, nullptr},
};

constexpr uint8_t RATE_MULTIRATE = 0x18;
const value_name transfer_rate_names[] = {
    {0x00, "Packet mode"},
    {0x10, "64 kbit/s"},
    {0x11, "2 x 64 kbit/s"},
    {0x13, "384 kbit/s"},
    {0x15, "1536 kbit/s"},
    {0x17, "1920 kbit/s"},
    {RATE_MULTIRATE, "Multirate (64 kbit/s base rate)"},
    {0, nullptr},
};

constexpr uint8_t LAYER1_V120 = 0x08;
const value_name layer1_protocol_names[] = {
    {0x01, "V.110/I.460/X.30 rate adaption"},
    {0x02, "Recommendation G.711 u-law"},
    {0x03, "Recommendation G.711 A-law"},
    {0x04, "Recommendation G.721 32 kbit/s ADPCM and Recommendation I.460"},
    {0x05, "Recommendation H.221 and H.242"},
    {0x06, "Recommendation H.223 and H.245"},
    {0x07, "Non-ITU-T-standardized rate adaption"},
    {LAYER1_V120, "V.120 rate adaption"},
    {0x09, "X.31 HDLC flag stuffing"},
    {0, nullptr},
};

const value_name user_rate_names[] = {
    {0x00, "Rate indicated by E-bits"},
    {0x01, "0.6 kbit/s"},
    {0x02, "1.2 kbit/s"},
    {0x03, "2.4 kbit/s"},
    {0x04, "3.6 kbit/s"},
    {0x05, "4.8 kbit/s"},
    {0x06, "7.2 kbit/s"},
    {0x07, "8 kbit/s"},
    {0x08, "9.6 kbit/s"},
    {0x09, "14.4 kbit/s"},
    {0x0A, "16 kbit/s"},
    {0x0B, "19.2 kbit/s"},
    {0x0C, "32 kbit/s"},
    {0x0E, "48 kbit/s"},
    {0x0F, "56 kbit/s"},
    {0x10, "64 kbit/s "},
    {0x15, "0.1345 kbit/s"},
    {0x16, "0.100 kbit/s"},
    {0x17, "0.075/1.2 kbit/s"},
    {0x18, "1.2/0.075 kbit/s"},
    {0x19, "0.050 kbit/s"},
    {0x1A, "0.075 kbit/s"},
    {0x1B, "0.110 kbit/s"},
    {0x1C, "0.150 kbit/s"},
    {0x1D, "0.200 kbit/s"},
    {0x1E, "0.300 kbit/s"},
    {0x1F, "12 kbit/s"},
    {0, nullptr},
};

const value_name intermediate_rate_names[] = {
    {0x20, "8 kbit/s"},
    {0x40, "16 kbit/s"},
    {0x60, "32 kbit/s"},
    {0, nullptr},
};

const value_name stop_bits_names[] = {
    {0x20, "1"},
    {0x40, "1.5"},
    {0x60, "2"},
    {0, nullptr},
};

const value_name data_bits_names[] = {
    {0x08, "5"},
    {0x10, "7"},
    {0x18, "8"},
    {0, nullptr},
};

const value_name parity_names[] = {
    {0x00, "Odd"},
    {0x02, "Even"},
    {0x03, "None"},
    {0x04, "Forced to 0"},
    {0x05, "Forced to 1"},
    {0, nullptr},
};

const value_name modem_type_names[] = {
    {0x11, "V.21"},
    {0x12, "V.22"},
    {0x13, "V.22 bis"},
    {0x14, "V.23"},
    {0x15, "V.26"},
    {0x16, "V.26 bis"},
    {0x17, "V.26 ter"},
    {0x18, "V.27"},
    {0x19, "V.27 bis"},
    {0x1A, "V.27 ter"},
    {0x1B, "V.29"},
    {0x1C, "V.32"},
    {0x1E, "V.34"},
    {0, nullptr},
};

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
    {0x0F, "Core aspects of Q.922"},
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
    {0x02, "Q.931/I.451"},
    {LAYER3_X25, "X.25, packet layer"},
    {0x07, "ISO/IEC 8208"},
    {LAYER3_X223, "X.223/ISO 8878"},
    {0x09, "ISO/IEC 8473"},
    {0x0A, "T.70"},
    {LAYER3_TR_9577, "ISO/IEC TR 9577"},
    {LAYER3_USER_SPECIFIED, "User-specified"},
    {0, nullptr},
};

const value_name cause_value_names[] = {
    {0x00, "Valid cause code not yet received"},
    {0x01, "Unallocated (unassigned) number"},
    {0x02, "No route to specified transit network"},
    {0x03, "No route to destination"},
    {0x04, "Send special information tone"},
    {0x05, "Misdialled trunk prefix"},
    {0x06, "Channel unacceptable"},
    {0x07, "Call awarded and being delivered in an established channel"},
    {0x08, "Prefix 0 dialed but not allowed"},
    {0x09, "Prefix 1 dialed but not allowed"},
    {0x0A, "Prefix 1 dialed but not required"},
    {0x0B, "More digits received than allowed, call is proceeding"},
    {0x10, "Normal call clearing"},
    {0x11, "User busy"},
    {0x12, "No user responding"},
    {0x13, "No answer from user (user alerted)"},
    {0x14, "Subscriber absent"},
    {0x15, "Call rejected"},
    {0x16, "Number changed"},
    {0x17, "Reverse charging rejected"},
    {0x18, "Call suspended"},
    {0x19, "Call resumed"},
    {0x1A, "Non-selected user clearing"},
    {0x1B, "Destination out of order"},
    {0x1C, "Invalid number format (incomplete number)"},
    {0x1D, "Facility rejected"},
    {0x1E, "Response to STATUS ENQUIRY"},
    {0x1F, "Normal unspecified"},
    {0x21, "Circuit out of order"},
    {0x22, "No circuit/channel available"},
    {0x23, "Destination unattainable"},
    {0x25, "Degraded service"},
    {0x26, "Network out of order"},
    {0x27, "Transit delay range cannot be achieved"},
    {0x28, "Throughput range cannot be achieved"},
    {0x29, "Temporary failure"},
    {0x2A, "Switching equipment congestion"},
    {0x2B, "Access information discarded"},
    {0x2C, "Requested circuit/channel not available"},
    {0x2D, "Pre-empted"},
    {0x2E, "Precedence call blocked"},
    {0x2F, "Resources unavailable, unspecified"},
    {0x31, "Quality of service unavailable"},
    {0x32, "Requested facility not subscribed"},
    {0x33, "Reverse charging not allowed"},
    {0x34, "Outgoing calls barred"},
    {0x35, "Outgoing calls barred within CUG"},
    {0x36, "Incoming calls barred"},
    {0x37, "Incoming calls barred within CUG"},
    {0x38, "Call waiting not subscribed"},
    {0x39, "Bearer capability not authorized"},
    {0x3A, "Bearer capability not presently available"},
    {0x3E, "Inconsistency in designated outgoing access information and subscriber class"},
    {0x3F, "Service or option not available, unspecified"},
    {0x41, "Bearer capability not implemented"},
    {0x42, "Channel type not implemented"},
    {0x43, "Transit network selection not implemented"},
    {0x44, "Message not implemented"},
    {0x45, "Requested facility not implemented"},
    {0x46, "Only restricted digital information bearer capability is available"},
    {0x4F, "Service or option not implemented, unspecified"},
    {0x51, "Invalid call reference value"},
    {0x52, "Identified channel does not exist"},
    {0x53, "Call identity does not exist for suspended call"},
    {0x54, "Call identity in use"},
    {0x55, "No call suspended"},
    {0x56, "Call having the requested call identity has been cleared"},
    {0x57, "Called user not member of CUG"},
    {0x58, "Incompatible destination"},
    {0x59, "Non-existent abbreviated address entry"},
    {0x5A, "Destination address missing, and direct call not subscribed"},
    {0x5B, "Invalid transit network selection (national use)"},
    {0x5C, "Invalid facility parameter"},
    {0x5D, "Mandatory information element is missing"},
    {0x5F, "Invalid message, unspecified"},
    {0x60, "Mandatory information element is missing"},
    {0x61, "Message type non-existent or not implemented"},
    {0x62, "Message not compatible with call state or message type non-existent or not implemented"},
    {0x63, "Information element nonexistant or not implemented"},
    {0x64, "Invalid information element contents"},
    {0x65, "Message not compatible with call state"},
    {0x66, "Recovery on timer expiry"},
    {0x67, "Parameter non-existent or not implemented - passed on"},
    {0x6E, "Message with unrecognized parameter discarded"},
    {0x6F, "Protocol error, unspecified"},
    {0x7F, "Internetworking, unspecified"},
    {0, nullptr},
};

const value_name cause_recommendation_names[] = {
    {0x00, "Q.931"},
    {0x03, "X.21"},
    {0x04, "X.25"},
    {0x05, "Q.1031/Q.1051"},
    {0, nullptr},
};

const value_name basic_channel_selection_names[] = {
    {0, "No channel"},
    {1, "B1 channel"},
    {2, "B2 channel"},
    {3, "Any channel"},
    {0, nullptr},
};

const value_name other_channel_selection_names[] = {
    {0, "No channel"},
    {1, "Channel indicated in following octets"},
    {3, "Any channel"},
    {0, nullptr},
};

const value_name channel_type_names[] = {
    {0x3, "B-channel units"},
    {0x6, "H0-channel units"},
    {0x8, "H11-channel units"},
    {0x9, "H12-channel units"},
    {0, nullptr},
};

const value_name progress_description_names[] = {
    {0x01, "Call is not end-to-end ISDN - progress information available in-band"},
    {0x02, "Destination address is non-ISDN"},
    {0x03, "Origination address is non-ISDN"},
    {0x04, "Call has returned to the ISDN"},
    {0x05, "Interworking has occurred and has resulted in a telecommunications service change"},
    {0x08, "In-band information or an appropriate pattern is now available"},
    {0, nullptr},
};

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

const value_name notification_names[] = {
    {0x00, "User suspended"},
    {0x01, "User resumed"},
    {0x02, "Bearer service change"},
    {0, nullptr},
};

const value_name signal_names[] = {
    {0x00, "Dial tone on"},
    {0x01, "Ring tone on"},
    {0x02, "Intercept tone on"},
    {0x03, "Network congestion tone on"},
    {0x04, "Busy tone on"},
    {0x05, "Confirm tone on"},
    {0x06, "Answer tone on"},
    {0x07, "Call waiting tone on"},
    {0x08, "Off-hoke warning tone on"},
    {0x09, "Preemption tone on"},
    {0x3F, "Tones off"},
    {0x40, "Alerting on - pattern 0"},
    {0x41, "Alerting on - pattern 1"},
    {0x42, "Alerting on - pattern 2"},
    {0x43, "Alerting on - pattern 3"},
    {0x44, "Alerting on - pattern 4"},
    {0x45, "Alerting on - pattern 5"},
    {0x46, "Alerting on - pattern 6"},
    {0x47, "Alerting on - pattern 7"},
    {0x4F, "Alerting off"},
    {0, nullptr},
};

const value_name information_rate_names[] = {
    {0x03, "75 bit/s"},
    {0x04, "150 bit/s"},
    {0x05, "300 bit/s"},
    {0x06, "600 bit/s"},
    {0x07, "1200 bit/s"},
    {0x08, "2400 bit/s"},
    {0x09, "4800 bit/s"},
    {0x0A, "9600 bit/s"},
    {0x0B, "19200 bit/s"},
    {0x0C, "48000 bit/s"},
    {0x0D, "64000 bit/s"},
    {0, nullptr},
};

const value_name fast_select_names[] = {
    {0x00, "Fast select not requested"},
    {0x08, "Fast select not requested"},
    {0x10, "Fast select requested with no restriction of response"},
    {0x18, "Fast select requested with restrictions of response"},
    {0, nullptr},
};

const value_name cug_indication_names[] = {
    {1, "Closed user group selection"},
    {2, "Closed user group with outgoing access selection and indication"},
    {0, nullptr},
};

const value_name reverse_charging_names[] = {
    {1, "Reverse charging requested"},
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

const value_name numbering_plan_names[] = {
    {0x0, "Unknown"},
    {0x1, "E.164 ISDN/telephony numbering"},
    {0x3, "X.121 data numbering"},
    {0x4, "F.69 Telex numbering"},
    {0x8, "National standard numbering"},
    {0x9, "Private numbering"},
    {0, nullptr},
};

const value_name presentation_names[] = {
    {0x00, "Presentation allowed"},
    {0x20, "Presentation restricted"},
    {0x40, "Number not available due to interworking"},
    {0, nullptr},
};

const value_name screening_names[] = {
    {0, "User-provided, not screened"},
    {1, "User-provided, verified and passed"},
    {2, "User-provided, verified and failed"},
    {3, "Network-provided"},
    {0, nullptr},
};

const value_name redirection_reason_names[] = {
    {0x0, "Unknown"},
    {0x1, "Call forwarding busy or called DTE busy"},
    {0x2, "Call forwarding no reply"},
    {0x4, "Call deflection"},
    {0x9, "Called DTE out of order"},
    {0xA, "Call forwarding by the called DTE"},
    {0xF, "Call forwarding unconditional or systematic call redirection"},
    {0, nullptr},
};

const value_name subaddress_type_names[] = {
    {0x00, "X.213/ISO 8348 Add.2 NSAP"},
    {0x20, "User-specified"},
    {0, nullptr},
};

// The odd/even indicator is the bit below the type of subaddress.
constexpr uint8_t SUBADDRESS_ODD = 0x08;
const value_name odd_even_names[] = {
    {0x00, "Even number of address signals"},
    {SUBADDRESS_ODD, "Odd number of address signals"},
    {0, nullptr},
};

const value_name restart_indicator_names[] = {
    {0, "Indicated channels"},
    {6, "Single interface"},
    {7, "All interfaces"},
    {0, nullptr},
};

constexpr uint8_t HLC_AUDIOVISUAL = 0x60;
const value_name hlc_identification_names[] = {
    {0x01, "Telephony"},
    {0x04, "F.182 Facsimile Group 2/3"},
    {0x21, "F.184 Facsimile Group 4 Class I"},
    {0x24, "F.230 Teletex, basic and mixed mode, and F.184 Facsimile Group 4, Classes II and III"},
    {0x28, "F.220 Teletex, basic and processable mode"},
    {0x31, "F.200 Teletex, basic mode"},
    {0x32, "F.300 and T.102 syntax-based Videotex"},
    {0x33, "F.300 and T.101 international Videotex interworking"},
    {0x35, "F.60 Telex"},
    {0x38, "X.400 Message Handling Systems"},
    {0x41, "X.200 OSI application"},
    {0x42, "FTAM application"},
    {0x5E, "Reserved for maintenance"},
    {0x5F, "Reserved for management"},
    {HLC_AUDIOVISUAL, "F.720/F.821 and F.731 Profile 1a videotelephony"},
    {0x61, "F.702 and F.731 Profile 1b videoconferencing"},
    {0x62, "F.702 and F.731 audiographic conferencing"},
    {0, nullptr},
};

const value_name audiovisual_names[] = {
    {0x01, "Capability set of initial channel of H.221"},
    {0x02, "Capability set of subsequent channel of H.221"},
    {0x21, "Capability set of initial channel of an active 3.1kHz audio or speech call"},
    {0, nullptr},
};

constexpr uint8_t USER_USER_IA5 = 0x04;
const value_name user_user_protocol_names[] = {
    {0x00, "User-specific protocol"},
    {0x01, "OSI high layer protocols"},
    {0x02, "X.244"},
    {USER_USER_IA5, "IA5 characters"},
    {0x05, "X.208 and X.209 coded user information"},
    {0x07, "V.120 rate adaption"},
    {0x08, "Q.931/I.451 user-network call control messages"},
    {0, nullptr},
};

// ---- Helpers of the element decoders

// A value's name, or the value in two hex digits (the fallback of most fields, and of every field
// whose design gives none).
const char *name_of(uint32_t value, const value_name *names)
{
    return packet_value_name_or(value, names, "Unknown (0x%02X)");
}

// The same with the value in as many hex digits as it takes.
const char *short_name_of(uint32_t value, const value_name *names)
{
    return packet_value_name_or(value, names, "Unknown (0x%X)");
}

// The coding standard of the octet just read from r. Other than ITU-T coding, the element shows from
// that octet on as data only, and the result is FALSE.
int coding_is_itu(proto_node *tree, frame_reader &r, uint8_t octet, const char *last_standard)
{
    uint8_t standard = octet & Q931_CODING_STANDARD_MASK;
    const char *text = packet_value_name(standard, coding_standard_names);
    proto_tree_add_text(tree, r.last(), 1, "Coding standard: %s", text ? text : last_standard);
    if (standard == Q931_ITU_T_CODING)
        return TRUE;
    frame_reader data(r.frame(), r.last(), r.end() - r.last());
    field_add_hex_rest(tree, data, "Data");
    return FALSE;
}

// The next octet of the group that the octet before it (at hand) opened: only when that one's
// extension bit is clear.
std::optional<uint8_t> next_in_group(frame_reader &r, uint8_t octet)
{
    return octet & Q931_EXTENSION ? std::nullopt : r.u8();
}

// Elements of one fixed length show their contents only when they have it.
int has_length(proto_node *tree, int offset, int length, int expected, const char *name)
{
    if (length == expected)
        return TRUE;
    proto_tree_add_text(tree, offset, length, "%s: length is %d, should be %d\n", name, length, expected);
    return FALSE;
}

// ---- Bearer capability and low-layer compatibility

int bearer_layer(uint8_t octet)
{
    return (octet & 0x60) >> 5;
}

typedef void (*octet_lines)(proto_node *tree, int at, uint8_t octet);

void layer1_octet_5a(proto_node *tree, int at, uint8_t octet)
{
    proto_tree_add_text(tree, at, 1, "Layer 1 is %s", octet & 0x40 ? "Asynchronous" : "Synchronous");
    proto_tree_add_text(tree, at, 1, "Layer 1 in-band negotiation is %spossible", octet & 0x20 ? "" : "not ");
    proto_tree_add_text(tree, at, 1, "User rate: %s", name_of(octet & 0x1F, user_rate_names));
}

// Octet 5b of V.110 and X.30 rate adaption.
void layer1_octet_5b_v110(proto_node *tree, int at, uint8_t octet)
{
    proto_tree_add_text(tree, at, 1, "Intermediate rate: %s", short_name_of(octet & 0x60, intermediate_rate_names));
    proto_tree_add_text(
        tree, at, 1, "%s to send data with network independent clock", octet & 0x10 ? "Required" : "Not required");
    proto_tree_add_text(tree, at, 1, "%s accept data with network independent clock", octet & 0x08 ? "Can" : "Cannot");
    proto_tree_add_text(
        tree, at, 1, "%s to send data with flow control mechanism", octet & 0x04 ? "Required" : "Not required");
    proto_tree_add_text(tree, at, 1, "%s accept data with flow control mechanism", octet & 0x02 ? "Can" : "Cannot");
}

// Octet 5b of V.120 rate adaption.
void layer1_octet_5b_v120(proto_node *tree, int at, uint8_t octet)
{
    proto_tree_add_text(tree, at, 1, "Rate adaption header %sincluded", octet & 0x40 ? "" : "not ");
    proto_tree_add_text(tree, at, 1, "Multiple frame establishment %ssupported", octet & 0x20 ? "" : "not ");
    proto_tree_add_text(tree, at, 1, "%s mode of operation", octet & 0x10 ? "Protocol sensitive" : "Bit transparent");
    proto_tree_add_text(tree, at, 1, "%s", octet & 0x08 ? "Full protocol negotiation" : "LLI = 256 only");
    proto_tree_add_text(tree, at, 1, "Message originator is %s", octet & 0x04 ? "Assignor only" : "Default assignee");
    proto_tree_add_text(tree, at, 1, "Negotiation is done %s", octet & 0x02 ? "in-band" : "out-of-band");
}

void layer1_octet_5c(proto_node *tree, int at, uint8_t octet)
{
    proto_tree_add_text(tree, at, 1, "Stop bits: %s", short_name_of(octet & 0x60, stop_bits_names));
    proto_tree_add_text(tree, at, 1, "Data bits: %s", short_name_of(octet & 0x18, data_bits_names));
    proto_tree_add_text(tree, at, 1, "Parity: %s", short_name_of(octet & 0x07, parity_names));
}

void layer1_octet_5d(proto_node *tree, int at, uint8_t octet)
{
    proto_tree_add_text(tree, at, 1, "%s duplex", octet & 0x40 ? "Full" : "Half");
    unsigned modem = octet & 0x3F;
    if (modem <= 0x05 || (modem >= 0x20 && modem <= 0x2F))
        proto_tree_add_text(tree, at, 1, "Modem type: National use 0x%02X", modem);
    else if (modem >= 0x30)
        proto_tree_add_text(tree, at, 1, "Modem type: User specified 0x%02X", modem);
    else
        proto_tree_add_text(tree, at, 1, "Modem type: %s", name_of(modem, modem_type_names));
}

// Octet 5 and the octets of its group; returns the octet after the group, to be examined as a
// layer 2 octet.
std::optional<uint8_t> bearer_layer1(proto_node *tree, frame_reader &r, uint8_t octet)
{
    uint8_t protocol = octet & 0x1F;
    proto_tree_add_text(
        tree, r.last(), 1, "User information layer 1 protocol: %s", name_of(protocol, layer1_protocol_names));
    // Octet 5b has the V.120 form only for V.120 rate adaption.
    const octet_lines group[] = {
        layer1_octet_5a,
        protocol == LAYER1_V120 ? layer1_octet_5b_v120 : layer1_octet_5b_v110,
        layer1_octet_5c,
        layer1_octet_5d,
    };
    for (octet_lines lines : group) {
        std::optional<uint8_t> next = next_in_group(r, octet);
        if (!next)
            return octet & Q931_EXTENSION ? r.u8() : std::nullopt;
        octet = *next;
        lines(tree, r.last(), octet);
    }
    return r.u8();
}

// Octet 6 and its octets 6a and 6b; returns the octet after them, to be examined as a layer 3 octet.
std::optional<uint8_t> bearer_layer2(proto_node *tree, frame_reader &r, uint8_t octet)
{
    uint8_t protocol = octet & 0x1F;
    proto_tree_add_text(
        tree, r.last(), 1, "User information layer 2 protocol: %s", name_of(protocol, layer2_protocol_names));
    if (octet & Q931_EXTENSION)
        return r.u8();
    std::optional<uint8_t> octet_6a = r.u8();
    if (!octet_6a)
        return std::nullopt;
    if (protocol == LAYER2_USER_SPECIFIED)
        proto_tree_add_text(tree, r.last(), 1, "User-specified layer 2 protocol information: 0x%02X", *octet_6a & 0x7F);
    else
        proto_tree_add_text(tree, r.last(), 1, "Mode: %s", name_of(*octet_6a & 0x60, mode_names));
    if (*octet_6a & Q931_EXTENSION)
        return r.u8();
    std::optional<uint8_t> octet_6b = r.u8();
    if (!octet_6b)
        return std::nullopt;
    proto_tree_add_text(tree, r.last(), 1, "Window size: %u k", *octet_6b & 0x7Fu);
    return r.u8();
}

// Octet 7 and what follows it for the protocols that have more.
void bearer_layer3(proto_node *tree, frame_reader &r, uint8_t octet)
{
    uint8_t protocol = octet & 0x1F;
    proto_tree_add_text(
        tree, r.last(), 1, "User information layer 3 protocol: %s", name_of(protocol, layer3_protocol_names));
    std::optional<uint8_t> octet_7a = next_in_group(r, octet);
    if (!octet_7a)
        return;
    int at_7a = r.last();
    if (protocol >= LAYER3_X25 && protocol <= LAYER3_X223) {
        proto_tree_add_text(tree, at_7a, 1, "Mode: %s", name_of(*octet_7a & 0x60, mode_names));
        std::optional<uint8_t> octet_7b = next_in_group(r, *octet_7a);
        if (!octet_7b)
            return;
        proto_tree_add_text(tree, r.last(), 1, "Default packet size: %u", *octet_7b & 0x0Fu);
        std::optional<uint8_t> octet_7c = next_in_group(r, *octet_7b);
        if (octet_7c)
            proto_tree_add_text(tree, r.last(), 1, "Packet window size: %u", *octet_7c & 0x7Fu);
    } else if (protocol == LAYER3_TR_9577) {
        std::optional<uint8_t> octet_7b = next_in_group(r, *octet_7a);
        if (!octet_7b)
            return;
        uint32_t nlpid = (*octet_7a & 0x0Fu) << 4 | (*octet_7b & 0x0Fu);
        proto_tree_add_text(
            tree, at_7a, 2, "Additional layer 3 protocol information: %s", name_of(nlpid, osi_nlpid_names));
    } else if (protocol == LAYER3_USER_SPECIFIED) {
        proto_tree_add_text(tree, at_7a, 1, "Default packet size: %u octets", 1u << (*octet_7a & 0x0F));
    }
}

// ---- Element decoders reached by identifier only

// The shape of every element decoder: the contents [offset, offset + length) in the element's subtree.
typedef void (*q931_ie_decoder)(const uint8_t *pd, int offset, int length, proto_node *tree);

void q931_dissect_segmented_message(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    if (!has_length(tree, offset, length, 2, "Segmented message"))
        return;
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> octet_3 = r.u8();
    if (!octet_3)
        return;
    proto_tree_add_text(tree,
                        r.last(),
                        1,
                        "%s segment: %u segments remaining",
                        *octet_3 & 0x80 ? "First" : "Not first",
                        *octet_3 & 0x7Fu);
    field_add_text(tree, r, 1, "Segmented message type: %u\n");
}

void q931_dissect_cause(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> octet = r.u8();
    if (!octet || !coding_is_itu(tree, r, *octet, LOCATION_STANDARD))
        return;
    proto_tree_add_text(
        tree, r.last(), 1, "Location: %s", short_name_of(*octet & Q931_LOCATION_MASK, q931_location_names));
    if (!(*octet & Q931_EXTENSION)) {
        octet = r.u8();
        if (!octet)
            return;
        proto_tree_add_text(
            tree, r.last(), 1, "Recommendation: %s", short_name_of(*octet & 0x7F, cause_recommendation_names));
    }
    octet = r.u8();
    if (!octet)
        return;
    proto_tree_add_text(tree, r.last(), 1, "Cause value: %s", short_name_of(*octet & 0x7F, cause_value_names));
    field_add_hex_rest(tree, r, "Diagnostics");
}

void q931_dissect_call_state(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> octet = r.u8();
    if (octet && coding_is_itu(tree, r, *octet, NETWORK_STANDARD))
        proto_tree_add_text(tree, r.last(), 1, "Call state: %s", name_of(*octet & 0x3F, q931_call_state_names));
}

void q931_dissect_channel_id(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> octet = r.u8();
    if (!octet)
        return;
    int at = r.last();
    int explicit_interface = *octet & 0x40;
    int basic = !(*octet & 0x20);
    proto_tree_add_text(tree, at, 1, "Interface %s identified", explicit_interface ? "explicitly" : "implicitly");
    proto_tree_add_text(tree, at, 1, "%s interface", basic ? "Basic" : "Not basic");
    proto_tree_add_text(tree, at, 1, "Indicated channel is %s", *octet & 0x08 ? "required" : "preferred");
    proto_tree_add_text(tree, at, 1, "Indicated channel is %sthe D-channel", *octet & 0x04 ? "" : "not ");
    proto_tree_add_text(tree,
                        at,
                        1,
                        "Channel selection: %s",
                        name_of(*octet & 0x03, basic ? basic_channel_selection_names : other_channel_selection_names));
    if (explicit_interface) {
        // The identifier runs to its first octet with the extension bit set.
        int identifier_length = 0;
        while (std::optional<uint8_t> id_octet = r.peek_u8(identifier_length)) {
            identifier_length++;
            if (*id_octet & Q931_EXTENSION)
                break;
        }
        frame_reader identifier = r.sub(identifier_length);
        field_add_hex_rest(tree, identifier, "Interface identifier");
    }
    if (basic)
        return;
    octet = r.u8();
    if (!octet || !coding_is_itu(tree, r, *octet, NETWORK_STANDARD))
        return;
    int slot_map = *octet & 0x10;
    proto_tree_add_text(tree, r.last(), 1, "Channel is indicated by %s", slot_map ? "slot map" : "number");
    proto_tree_add_text(tree,
                        r.last(),
                        1,
                        "%s type: %s",
                        slot_map ? "Map element" : "Channel",
                        name_of(*octet & 0x0F, channel_type_names));
}

void q931_dissect_network_facilities(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> octet = r.u8();
    if (!octet)
        return;
    int identification_length = *octet & 0x7F;
    proto_tree_add_text(tree, r.last(), 1, "Network identification length: %d", identification_length);
    if (identification_length != 0) {
        octet = r.u8();
        if (!octet)
            return;
        proto_tree_add_text(
            tree, r.last(), 1, "Type of network identification: %s", name_of(*octet & 0x70, network_id_type_names));
        proto_tree_add_text(
            tree, r.last(), 1, "Network identification plan: %s", name_of(*octet & 0x0F, network_id_plan_names));
        frame_reader identification = r.sub(identification_length - 1);
        field_add_text_rest(tree, identification, "Network identification");
    }
    field_add_hex_rest(tree, r, "Network-specific facility specification");
}

void q931_dissect_notification(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    if (std::optional<uint8_t> octet = r.u8())
        proto_tree_add_text(
            tree, r.last(), 1, "Notification description: %s", name_of(*octet & 0x7F, notification_names));
}

// The display and keypad facility elements: their characters under name.
void q931_dissect_ia5_text(const uint8_t *pd, int offset, int length, proto_node *tree, const char *name)
{
    frame_reader r(pd, offset, length);
    field_add_text_rest(tree, r, name);
}

void q931_dissect_display(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    q931_dissect_ia5_text(pd, offset, length, tree, "Display information");
}

void q931_dissect_keypad(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    q931_dissect_ia5_text(pd, offset, length, tree, "Keypad facility");
}

void q931_dissect_date_time(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    if (!has_length(tree, offset, length, 6, "Date/time"))
        return;
    frame_reader r(pd, offset, length);
    if (const uint8_t *b = r.bytes(6))
        proto_tree_add_text(
            tree, offset, 6, "Date/time: %02u-%02u-%02u %02u:%02u:%02u", b[0], b[1], b[2], b[3], b[4], b[5]);
}

void q931_dissect_signal(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    if (!has_length(tree, offset, length, 1, "Signal"))
        return;
    frame_reader r(pd, offset, length);
    if (std::optional<uint8_t> octet = r.u8())
        proto_tree_add_text(tree, offset, 1, "Signal: %s", name_of(*octet, signal_names));
}

void q931_dissect_information_rate(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    if (!has_length(tree, offset, length, 4, "Information rate"))
        return;
    frame_reader r(pd, offset, length);
    for (const char *rate : {"Incoming information rate",
                             "Outgoing information rate",
                             "Minimum incoming information rate",
                             "Minimum outgoing information rate"}) {
        std::optional<uint8_t> octet = r.u8();
        if (!octet)
            return;
        proto_tree_add_text(tree, r.last(), 1, "%s: %s", rate, name_of(*octet & 0x1F, information_rate_names));
    }
}

// One delay value of three octets (only the last with its extension bit set), in milliseconds;
// returns 3, or -1 after an error line.
int q931_dissect_delay_value(const uint8_t *pd, int offset, int length, proto_node *tree, const char *name)
{
    frame_reader r(pd, offset, length);
    uint32_t value = 0;
    for (int i = 0; i < 3; i++) {
        std::optional<uint8_t> octet = r.u8();
        if (!octet) {
            proto_tree_add_text(tree, r.offset(), 0, "%s goes past end of information element", name);
            return -1;
        }
        if ((*octet & Q931_EXTENSION) != (i == 2 ? Q931_EXTENSION : 0)) {
            proto_tree_add_text(tree, r.last(), r.bound() - r.last(), "%s isn't 3 octets long", name);
            return -1;
        }
        value = value << 7 | (*octet & (i == 0 ? 0x03 : 0x7F));
    }
    proto_tree_add_text(tree, offset, 3, "%s: %u ms", name, value);
    return 3;
}

void q931_dissect_e2e_transit_delay(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    int at = offset;
    for (const char *delay :
         {"Cumulative transit delay", "Requested end-to-end transit delay", "Maximum end-to-end transit delay"}) {
        // The first value is always there; the later ones only while octets remain.
        if (at > offset && at >= offset + length)
            return;
        if (q931_dissect_delay_value(pd, at, offset + length - at, tree, delay) < 0)
            return;
        at += 3;
    }
}

void q931_dissect_transit_delay_selection(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    q931_dissect_delay_value(pd, offset, length, tree, "Transit delay");
}

void q931_dissect_packet_binary_params(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> octet = r.u8();
    if (!octet)
        return;
    int at = r.last();
    proto_tree_add_text(tree, at, 1, "Fast select: %s", name_of(*octet & 0x18, fast_select_names));
    proto_tree_add_text(
        tree, at, 1, "%s", *octet & 0x04 ? "No request/request denied" : "Request indicated/request accepted");
    proto_tree_add_text(tree, at, 1, "%s confirmation", *octet & 0x02 ? "Link-by-link" : "End-to-end");
    proto_tree_add_text(tree, at, 1, "Modulus %u sequencing", *octet & 0x01 ? 8u : 128u);
}

// The packet layer window size and the packet size: a forward and a backward value.
void q931_dissect_packet_window_or_size(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    for (const char *direction : {"Forward", "Backward"}) {
        std::optional<uint8_t> octet = r.u8();
        if (!octet)
            return;
        proto_tree_add_text(tree, r.last(), 1, "%s value: %u", direction, *octet & 0x7Fu);
    }
}

void q931_dissect_cug(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> octet = r.u8();
    if (!octet)
        return;
    proto_tree_add_text(tree, r.last(), 1, "CUG indication: %s", name_of(*octet & 0x07, cug_indication_names));
    field_add_text_rest(tree, r, "CUG index code");
}

void q931_dissect_reverse_charging(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    if (std::optional<uint8_t> octet = r.u8())
        proto_tree_add_text(
            tree, r.last(), 1, "Reverse charging indication: %s", name_of(*octet & 0x07, reverse_charging_names));
}

// Calling party, called party and redirecting numbers.
void q931_dissect_number(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> octet = r.u8();
    if (!octet)
        return;
    proto_tree_add_text(tree, r.last(), 1, "Type of number: %s", name_of(*octet & 0x70, number_type_names));
    proto_tree_add_text(tree, r.last(), 1, "Numbering plan: %s", name_of(*octet & 0x0F, numbering_plan_names));
    if (!(*octet & Q931_EXTENSION)) {
        octet = r.u8();
        if (!octet)
            return;
        proto_tree_add_text(
            tree, r.last(), 1, "Presentation indicator: %s", short_name_of(*octet & 0x60, presentation_names));
        proto_tree_add_text(
            tree, r.last(), 1, "Screening indicator: %s", short_name_of(*octet & 0x03, screening_names));
        if (!(*octet & Q931_EXTENSION)) {
            octet = r.u8();
            if (!octet)
                return;
            proto_tree_add_text(tree,
                                r.last(),
                                1,
                                "Reason for redirection: %s",
                                short_name_of(*octet & 0x0F, redirection_reason_names));
        }
    }
    field_add_text_rest(tree, r, "Number");
}

void q931_dissect_subaddress(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> octet = r.u8();
    if (!octet)
        return;
    proto_tree_add_text(tree, r.last(), 1, "Type of subaddress: %s", name_of(*octet & 0x70, subaddress_type_names));
    proto_tree_add_text(tree, r.last(), 1, "Odd/even indicator: %s", name_of(*octet & SUBADDRESS_ODD, odd_even_names));
    field_add_hex_rest(tree, r, "Subaddress");
}

void q931_dissect_restart_indicator(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    if (!has_length(tree, offset, length, 1, "Restart indicator"))
        return;
    frame_reader r(pd, offset, length);
    if (std::optional<uint8_t> octet = r.u8())
        proto_tree_add_text(tree, offset, 1, "Restart indicator: %s", name_of(*octet & 0x07, restart_indicator_names));
}

void q931_dissect_user_user(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> protocol = r.u8();
    if (!protocol)
        return;
    proto_tree_add_text(tree,
                        r.last(),
                        1,
                        "Protocol discriminator: %s",
                        packet_value_name_or(*protocol, user_user_protocol_names, "Unknown (0x%02x)"));
    if (*protocol == USER_USER_IA5)
        field_add_text_rest(tree, r, "User information");
    else
        field_add_hex_rest(tree, r, "User information");
}

// An element no decoder explains.
void q931_dissect_ie_data(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    field_add_hex_rest(tree, r, "Data");
}

struct ie_decoder_row {
    uint8_t id;
    q931_ie_decoder decode;
};

const ie_decoder_row ie_decoders[] = {
    {0x00, q931_dissect_segmented_message},
    {0x04, q931_dissect_bearer_capability},
    {0x08, q931_dissect_cause},
    {0x14, q931_dissect_call_state},
    {0x18, q931_dissect_channel_id},
    {0x1E, q931_dissect_progress_indicator},
    {0x20, q931_dissect_network_facilities},
    {0x27, q931_dissect_notification},
    {0x28, q931_dissect_display},
    {0x29, q931_dissect_date_time},
    {0x2C, q931_dissect_keypad},
    {0x34, q931_dissect_signal},
    {0x40, q931_dissect_information_rate},
    {0x42, q931_dissect_e2e_transit_delay},
    {0x43, q931_dissect_transit_delay_selection},
    {0x44, q931_dissect_packet_binary_params},
    {0x45, q931_dissect_packet_window_or_size},
    {0x46, q931_dissect_packet_window_or_size},
    {0x47, q931_dissect_cug},
    {0x4A, q931_dissect_reverse_charging},
    {0x6C, q931_dissect_number},
    {0x6D, q931_dissect_subaddress},
    {0x70, q931_dissect_number},
    {0x71, q931_dissect_subaddress},
    {0x74, q931_dissect_number},
    {0x78, q931_dissect_network_facilities},
    {0x79, q931_dissect_restart_indicator},
    {0x7C, q931_dissect_bearer_capability},
    {0x7D, q931_dissect_high_layer_compat},
    {0x7E, q931_dissect_user_user},
};

q931_ie_decoder ie_decoder_of(uint8_t id)
{
    for (const ie_decoder_row &row : ie_decoders)
        if (row.id == id)
            return row.decode;
    return q931_dissect_ie_data;
}

// A single-octet element: its line, with a tree only.
void add_single_octet_ie(proto_node *tree, int at, uint8_t octet)
{
    unsigned value = octet & 0x0F;
    switch (octet & 0xF0) {
    case Q931_IE_SHIFT:
        proto_tree_add_text(tree,
                            at,
                            1,
                            "%s shift to codeset %u: %s",
                            octet & Q931_NON_LOCKING_SHIFT ? "Non-locking" : "Locking",
                            octet & Q931_CODESET_MASK,
                            name_of(octet & Q931_CODESET_MASK, q931_codeset_names));
        break;
    case Q931_IE_MORE_DATA_OR_COMPLETE:
        if (octet == Q931_IE_MORE_DATA)
            proto_tree_add_text(tree, at, 1, "More data");
        else if (octet == Q931_IE_SENDING_COMPLETE)
            proto_tree_add_text(tree, at, 1, "Sending complete");
        else
            proto_tree_add_text(tree, at, 1, "Unknown information element (0x%02X", octet);
        break;
    case Q931_IE_CONGESTION_LEVEL:
        proto_tree_add_text(tree, at, 1, "Congestion level: %s", short_name_of(value, q931_congestion_level_names));
        break;
    case Q931_IE_REPEAT_INDICATOR:
        proto_tree_add_text(tree, at, 1, "Repeat indicator: %s", short_name_of(value, q931_repeat_indicator_names));
        break;
    }
}

int is_single_octet_ie(uint8_t octet)
{
    switch (octet & 0xF0) {
    case Q931_IE_SHIFT:
    case Q931_IE_MORE_DATA_OR_COMPLETE:
    case Q931_IE_CONGESTION_LEVEL:
    case Q931_IE_REPEAT_INDICATOR:
        return TRUE;
    default:
        return FALSE;
    }
}

// The elements from r on, each under its own subtree; the walk ends quietly at an element whose
// header or contents were not all captured.
void walk_ies(proto_node *tree, frame_reader &r)
{
    while (std::optional<uint8_t> id = r.u8()) {
        int at = r.last();
        if (is_single_octet_ie(*id)) {
            add_single_octet_ie(tree, at, *id);
            continue;
        }
        std::optional<uint8_t> length = r.u8();
        if (!length || !r.has(*length))
            return;
        proto_node *item = proto_tree_add_text(
            tree,
            at,
            *length + 2,
            "%s",
            packet_value_name_or(*id, q931_ie_names, "Unknown information element (0x%02X)"));
        proto_node *ie_tree = proto_item_make_subtree(item, ett_q931_ie);
        proto_tree_add_text(ie_tree, at, 1, "Information element: %s", name_of(*id, q931_ie_names));
        proto_tree_add_text(ie_tree, at + 1, 1, "Length: %u", *length);
        ie_decoder_of (*id)(r.frame(), r.offset(), *length, ie_tree);
        r.skip(*length);
    }
}

}  // namespace

const value_name q931_location_names[] = {
    {0x0, "User (U)"},
    {0x1, "Private network serving the local user (LPN)"},
    {0x2, "Public network serving the local user (LN)"},
    {0x3, "Transit network (TN)"},
    {0x4, "Public network serving the remote user (RLN)"},
    {0x5, "Private network serving the remote user (RPN)"},
    {0x7, "International network (INTL)"},
    {0xA, "Network beyond interworking point (BI)"},
    {0, nullptr},
};

const value_name q931_call_state_names[] = {
    {0x00, "Null"},
    {0x01, "Call initiated"},
    {0x02, "Overlap sending"},
    {0x03, "Outgoing call proceeding"},
    {0x04, "Call delivered"},
    {0x06, "Call present"},
    {0x07, "Call received"},
    {0x09, "Connect request"},
    {0x0A, "Incoming call proceeding"},
    {0x0B, "Active"},
    {0x0C, "Disconnect request"},
    {0x0F, "Disconnect indication"},
    {0x11, "Suspend request"},
    {0x13, "Resume request"},
    {0x16, "Release request"},
    {0x19, "Overlap receiving"},
    {0x3D, "Restart request"},
    {0x3E, "Restart"},
    {0, nullptr},
};

void q931_dissect_bearer_capability(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> octet = r.u8();
    if (!octet || !coding_is_itu(tree, r, *octet, BEARER_NETWORK_STANDARD))
        return;
    proto_tree_add_text(
        tree, r.last(), 1, "Information transfer capability: %s", name_of(*octet & 0x1F, transfer_capability_names));
    if (std::optional<uint8_t> octet_3a = next_in_group(r, *octet))
        proto_tree_add_text(tree, r.last(), 1, "Out-band negotiation %spossible", *octet_3a & 0x40 ? "" : "not ");
    else if (!(*octet & Q931_EXTENSION))
        return;
    octet = r.u8();
    if (!octet)
        return;
    proto_tree_add_text(tree, r.last(), 1, "Transfer mode: %s", name_of(*octet & 0x60, transfer_mode_names));
    proto_tree_add_text(
        tree, r.last(), 1, "Information transfer rate: %s", name_of(*octet & 0x1F, transfer_rate_names));
    if ((*octet & 0x1F) == RATE_MULTIRATE) {
        if (!field_add_text(tree, r, 1, "Rate multiplier: %u"))
            return;
    }
    std::optional<uint8_t> next = r.u8();
    if (next && bearer_layer(*next) == 1)
        next = bearer_layer1(tree, r, *next);
    if (next && bearer_layer(*next) == 2)
        next = bearer_layer2(tree, r, *next);
    if (next && bearer_layer(*next) == 3)
        bearer_layer3(tree, r, *next);
}

void q931_dissect_progress_indicator(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> octet = r.u8();
    if (!octet || !coding_is_itu(tree, r, *octet, LOCATION_STANDARD))
        return;
    proto_tree_add_text(tree, r.last(), 1, "Location: %s", name_of(*octet & Q931_LOCATION_MASK, q931_location_names));
    octet = r.u8();
    if (octet)
        proto_tree_add_text(
            tree, r.last(), 1, "Progress description: %s", name_of(*octet & 0x7F, progress_description_names));
}

void q931_dissect_high_layer_compat(const uint8_t *pd, int offset, int length, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> octet = r.u8();
    if (!octet || !coding_is_itu(tree, r, *octet, NETWORK_STANDARD))
        return;
    octet = r.u8();
    if (!octet)
        return;
    uint8_t identification = *octet & 0x7F;
    proto_tree_add_text(tree,
                        r.last(),
                        1,
                        "High layer characteristics identification: %s",
                        name_of(identification, hlc_identification_names));
    std::optional<uint8_t> octet_4a = next_in_group(r, *octet);
    if (!octet_4a)
        return;
    if (identification == HLC_AUDIOVISUAL)
        proto_tree_add_text(tree,
                            r.last(),
                            1,
                            "Extended audiovisual characteristics identification: %s",
                            name_of(*octet_4a & 0x7F, audiovisual_names));
    else
        proto_tree_add_text(tree,
                            r.last(),
                            1,
                            "Extended high layer characteristics identification: %s",
                            name_of(*octet_4a & 0x7F, hlc_identification_names));
}

void dissect_q931(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    // The header (discriminator, call reference and message type) must all be there; a message cut
    // inside it is raw data under the columns of the link.
    frame_reader r(pd, offset);
    std::optional<uint8_t> length_byte = r.peek_u8(1);
    int call_ref_length = length_byte ? *length_byte & Q931_CALL_REF_LENGTH_MASK : 0;
    if (!packet_need_bytes(pd, offset, Q931_HEADER_LENGTH + call_ref_length, fd, tree))
        return;
    uint8_t message_type = *r.peek_u8(2 + call_ref_length);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "Q.931");
    packet_column_set_text(
        fd, COLFMT_INFO, packet_value_name_or(message_type, q931_message_type_names, "Unknown message type (0x%02X)"));
    // Nothing but the lines of the tree depends on the elements.
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_q931, offset, r.left());
    proto_node *q931_tree = proto_item_make_subtree(item, ett_q931);
    field_add(q931_tree, hf_q931_disc, r);
    r.skip(1);
    proto_tree_add_item(q931_tree, hf_q931_call_ref_len, r.last(), 1, call_ref_length);
    if (call_ref_length != 0)
        field_add_length(q931_tree, hf_q931_call_ref, r, call_ref_length);
    field_add(q931_tree, hf_q931_message_type, r);
    walk_ies(q931_tree, r);
}

void register_q931()
{
    static field_reg fields[] = {
        {&hf_q931_disc, {"Protocol discriminator", "q931.disc", FT_UINT8, DISPLAY_HEX}},
        {&hf_q931_call_ref_len, {"Call reference value length", "q931.call_ref_len", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_q931_call_ref, {"Call reference value", "q931.call_ref", FT_BYTES, DISPLAY_NONE}},
        {&hf_q931_message_type, {"Message type", "q931.message_type", FT_UINT8, DISPLAY_HEX, q931_message_type_names}},
    };
    static int *subtrees[] = {&ett_q931, &ett_q931_ie};
    proto_q931 = proto_declare_protocol("Q.931", "q931");
    proto_declare_fields(proto_q931, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
