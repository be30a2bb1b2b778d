// NTP: the 48-byte header with its flags, clock figures, reference identifier and four timestamps,
// and the optional key id and message authentication code.
#include <cmath>
#include <cstring>
#include <ctime>

#include "column.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"
#include "resolv.h"
#include "text-format.h"

namespace {

constexpr int NTP_HEADER_LENGTH = 48;
constexpr int64_t NTP_TO_UNIX_SECONDS = 2208988800;  // 1900-01-01 to 1970-01-01

int proto_ntp = -1;
int hf_ntp_flags = -1;
int hf_ntp_flags_li = -1;
int hf_ntp_flags_vn = -1;
int hf_ntp_flags_mode = -1;
int hf_ntp_stratum = -1;
int hf_ntp_ppoll = -1;
int hf_ntp_precision = -1;
int hf_ntp_rootdelay = -1;
int hf_ntp_rootdispersion = -1;
int hf_ntp_refid = -1;
int hf_ntp_reftime = -1;
int hf_ntp_org = -1;
int hf_ntp_rec = -1;
int hf_ntp_xmt = -1;
int hf_ntp_keyid = -1;
int hf_ntp_mac = -1;
int ett_ntp = 0;
int ett_ntp_flags = 0;

constexpr uint8_t LI_MASK = 0xC0, VN_MASK = 0x38, MODE_MASK = 0x07;

// Keyed by the masked bits of the flags byte, unshifted.
const value_name leap_names[] = {
    {0x00, "no warning"},
    {0x40, "last minute has 61 seconds"},
    {0x80, "last minute has 59 seconds"},
    {0xC0, "alarm condition (clock not synchronized)"},
    {0, nullptr},
};

const value_name version_names[] = {
    {0x00, "reserved"},
    {0x08, "reserved"},
    {0x10, "reserved"},
    {0x18, "NTP Version 3"},
    {0x20, "NTP Version 4"},
    {0x28, "reserved"},
    {0x30, "reserved"},
    {0x38, "reserved"},
    {0, nullptr},
};

const value_name mode_names[] = {
    {0, "reserved"},
    {1, "symmetric active"},
    {2, "symmetric passive"},
    {3, "client"},
    {4, "server"},
    {5, "broadcast"},
    {6, "reserved for NTP control message"},
    {7, "reserved for private use"},
    {0, nullptr},
};

// Reference identifiers of primary sources, NUL-padded to four bytes.
struct reference_source {
    char id[5];
    const char *text;
};

const reference_source primary_sources[] = {
    {"LOCL", "uncalibrated local clock"},
    {"PPS", "atomic clock or other pulse-per-second source"},
    {"ACTS", "NIST dialup modem service"},
    {"USNO", "USNO modem service"},
    {"PTB", "PTB (Germany) modem service"},
    {"TDF", "Allouis (France) Radio 164 kHz"},
    {"DCF", "Mainflingen (Germany) Radio 77.5 kHz"},
    {"MSF", "Rugby (UK) Radio 60 kHz"},
    {"WWV", "Ft. Collins (US) Radio 2.5, 5, 10, 15, 20 MHz"},
    {"WWVB", "Boulder (US) Radio 60 kHz"},
    {"WWVH", "Kaui Hawaii (US) Radio 2.5, 5, 10, 15 MHz"},
    {"CHU", "Ottawa (Canada) Radio 3330, 7335, 14670 kHz"},
    {"LORC", "LORAN-C radionavigation system"},
    {"OMEG", "OMEGA radionavigation system"},
    {"GPS", "Global Positioning Service"},
    {"GOES", "Geostationary Orbit Environment Satellite"},
    {"DCN", "DCN routing protocol"},
    {"NIST", "NIST public modem"},
    {"TSP", "TSP time protocol"},
    {"DTS", "Digital Time Service"},
    {"ATOM", "Atomic clock (calibrated)"},
    {"VLF", "VLF radio (OMEGA,, etc.)"},
};

const char *stratum_text(uint8_t stratum)
{
    static char text[64];
    if (stratum == 0)
        text_format(text, sizeof text, "Peer Clock Stratum: unspecified or unavailable (%d)", stratum);
    else if (stratum == 1)
        text_format(text, sizeof text, "Peer Clock Stratum: primary reference (%d)", stratum);
    else if (stratum <= 15)
        text_format(text, sizeof text, "Peer Clock Stratum: secondary reference (%d)", stratum);
    else
        text_format(text, sizeof text, "Peer Clock Stratum: reserved: %d", stratum);
    return text;
}

// A 32-bit fixed-point number of seconds: 16 bits of seconds and 16 of fraction.
double short_format_seconds(uint32_t value)
{
    return (value >> 16) + (value & 0xFFFF) / 65536.0;
}

// "NULL" for a zero timestamp, else its UTC date and time to a ten-thousandth of a second.
const char *ntp_timestamp_text(const uint8_t *bytes, char *text, size_t size)
{
    static const uint8_t zero[8] = {};
    if (std::memcmp(bytes, zero, 8) == 0) {
        g_strlcpy(text, "NULL", size);
        return text;
    }
    uint32_t seconds = read_be32(bytes);
    uint32_t fraction = read_be32(bytes + 4);
    // Seconds since 1900 may lie before 1970: a 64-bit time_t holds them all.
    time_t t = static_cast<time_t>(static_cast<int64_t>(seconds) - NTP_TO_UNIX_SECONDS);
    struct tm tm;
    if (!gmtime_r(&t, &tm)) {
        g_strlcpy(text, "Not representable", size);
        return text;
    }
    text_format(text,
               size,
               "%04d-%02d-%02d %02d:%02d:%07.4f UTC",
               tm.tm_year + 1900,
               tm.tm_mon + 1,
               tm.tm_mday,
               tm.tm_hour,
               tm.tm_min,
               tm.tm_sec + fraction / 4294967296.0);
    return text;
}

void add_reference_id(proto_node *tree, frame_reader &r, uint8_t stratum)
{
    const uint8_t *id = r.bytes(4);
    if (stratum > 1) {
        uint32_t addr;
        std::memcpy(&addr, id, 4);
        proto_tree_add_bytes_labelled(
            tree, hf_ntp_refid, r.last(), 4, id, "Reference Clock ID: %s", resolv_host_name(addr));
        return;
    }
    for (const reference_source &source : primary_sources)
        if (std::memcmp(source.id, id, 4) == 0) {
            proto_tree_add_bytes_labelled(tree, hf_ntp_refid, r.last(), 4, id, "Reference Clock ID: %s", source.text);
            return;
        }
    proto_tree_add_bytes_labelled(tree,
                                  hf_ntp_refid,
                                  r.last(),
                                  4,
                                  id,
                                  "Reference Clock ID: Unindentified reference source '%.4s'",
                                  reinterpret_cast<const char *>(id));
}

void dissect_ntp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    // A packet shorter than the header is not NTP at all.
    if (!frame_has_bytes(offset, NTP_HEADER_LENGTH))
        return;
    packet_column_set_text(fd, COLFMT_PROTOCOL, "NTP");
    packet_column_set_text(fd, COLFMT_INFO, "NTP");
    if (!proto_tree_keeps_protocol(tree, proto_ntp))
        return;
    frame_reader r(pd, offset);
    proto_node *item = proto_tree_add_item(tree, proto_ntp, offset, frame_bytes_left(offset));
    proto_node *ntp_tree = proto_item_make_subtree(item, ett_ntp);

    // Inside the checked header every read succeeds.
    uint8_t flags = *r.peek_u8();
    field_read flags_item = field_add_length(ntp_tree, hf_ntp_flags, r, 1);
    proto_node *flags_tree = proto_item_make_subtree(flags_item.item, ett_ntp_flags);
    proto_tree_add_uint_labelled(flags_tree,
                                 hf_ntp_flags_li,
                                 r.last(),
                                 1,
                                 flags & LI_MASK,
                                 "%s",
                                 packet_bits_enum_text(flags, LI_MASK, 8, leap_names, "Leap Indicator: %s"));
    proto_tree_add_uint_labelled(flags_tree,
                                 hf_ntp_flags_vn,
                                 r.last(),
                                 1,
                                 flags & VN_MASK,
                                 "%s",
                                 packet_bits_enum_text(flags, VN_MASK, 8, version_names, "Version number: %s"));
    proto_tree_add_uint_labelled(flags_tree,
                                 hf_ntp_flags_mode,
                                 r.last(),
                                 1,
                                 flags & MODE_MASK,
                                 "%s",
                                 packet_bits_enum_text(flags, MODE_MASK, 8, mode_names, "Mode: %s"));

    const uint8_t *stratum = r.bytes(1);
    proto_tree_add_bytes_labelled(ntp_tree, hf_ntp_stratum, r.last(), 1, stratum, "%s", stratum_text(*stratum));
    const uint8_t *ppoll = r.bytes(1);
    if (*ppoll >= 4 && *ppoll <= 16)
        proto_tree_add_bytes_labelled(
            ntp_tree, hf_ntp_ppoll, r.last(), 1, ppoll, "Peer Pooling Interval: %d (%d sec)", *ppoll, 1 << *ppoll);
    else
        proto_tree_add_bytes_labelled(
            ntp_tree, hf_ntp_ppoll, r.last(), 1, ppoll, "Peer Pooling Interval: invalid (%d)", *ppoll);
    const uint8_t *precision = r.bytes(1);
    proto_tree_add_bytes_labelled(ntp_tree,
                                  hf_ntp_precision,
                                  r.last(),
                                  1,
                                  precision,
                                  "Peer Clock Precision: %8.6f sec",
                                  std::ldexp(1.0, static_cast<int8_t>(*precision)));
    const uint8_t *delay = r.bytes(4);
    proto_tree_add_bytes_labelled(ntp_tree,
                                  hf_ntp_rootdelay,
                                  r.last(),
                                  4,
                                  delay,
                                  "Root Delay: %9.4f sec",
                                  short_format_seconds(read_be32(delay)));
    const uint8_t *dispersion = r.bytes(4);
    proto_tree_add_bytes_labelled(ntp_tree,
                                  hf_ntp_rootdispersion,
                                  r.last(),
                                  4,
                                  dispersion,
                                  "Clock Dispersion: %9.4f sec",
                                  short_format_seconds(read_be32(dispersion)));
    add_reference_id(ntp_tree, r, *stratum);
    const struct {
        int *hf;
        const char *name;
    } stamps[] = {
        {&hf_ntp_reftime, "Reference Clock Update Time"},
        {&hf_ntp_org, "Originate Time Stamp"},
        {&hf_ntp_rec, "Receive Time Stamp"},
        {&hf_ntp_xmt, "Transmit Time Stamp"},
    };
    for (const auto &stamp : stamps) {
        const uint8_t *bytes = r.bytes(8);
        char text[100];
        proto_tree_add_bytes_labelled(ntp_tree,
                                      *stamp.hf,
                                      r.last(),
                                      8,
                                      bytes,
                                      "%s: %s",
                                      stamp.name,
                                      ntp_timestamp_text(bytes, text, sizeof text));
    }
    if (r.has(4))
        field_add_length(ntp_tree, hf_ntp_keyid, r, 4);
    if (r.has(1))
        field_add_length(ntp_tree, hf_ntp_mac, r, r.left());
}

}  // namespace

void register_ntp()
{
    static field_reg fields[] = {
        {&hf_ntp_flags, {"Flags", "ntp.flags", FT_BYTES, DISPLAY_HEX, nullptr, 0, "Flags (Leap/Version/Mode)"}},
        {&hf_ntp_flags_li,
         {"Leap Indicator", "ntp.flags.li", FT_UINT8, DISPLAY_DECIMAL, leap_names, 0, "Leap Indicator"}},
        {&hf_ntp_flags_vn,
         {"Version number", "ntp.flags.vn", FT_UINT8, DISPLAY_DECIMAL, version_names, 0, "Version number"}},
        {&hf_ntp_flags_mode, {"Mode", "ntp.flags.mode", FT_UINT8, DISPLAY_DECIMAL, mode_names, 0, "Mode"}},
        {&hf_ntp_stratum,
         {"Peer Clock Stratum", "ntp.stratum", FT_BYTES, DISPLAY_DECIMAL, nullptr, 0, "Peer Clock Stratum"}},
        {&hf_ntp_ppoll,
         {"Peer Polling Interval", "ntp.ppoll", FT_BYTES, DISPLAY_DECIMAL, nullptr, 0, "Peer Polling Interval"}},
        {&hf_ntp_precision,
         {"Peer Clock Precision", "ntp.precision", FT_BYTES, DISPLAY_DECIMAL, nullptr, 0, "Peer Clock Precision"}},
        {&hf_ntp_rootdelay, {"Root Delay", "ntp.rootdelay", FT_BYTES, DISPLAY_DECIMAL, nullptr, 0, "Root Delay"}},
        {&hf_ntp_rootdispersion,
         {"Clock Dispersion", "ntp.rootdispersion", FT_BYTES, DISPLAY_DECIMAL, nullptr, 0, "Clock Dispersion"}},
        {&hf_ntp_refid, {"Reference Clock ID", "ntp.refid", FT_BYTES, DISPLAY_NONE, nullptr, 0, "Reference Clock ID"}},
        {&hf_ntp_reftime,
         {"Reference Clock Update Time",
          "ntp.reftime",
          FT_BYTES,
          DISPLAY_NONE,
          nullptr,
          0,
          "Reference Clock Update Time"}},
        {&hf_ntp_org, {"Originate Time Stamp", "ntp.org", FT_BYTES, DISPLAY_NONE, nullptr, 0, "Originate Time Stamp"}},
        {&hf_ntp_rec, {"Receive Time Stamp", "ntp.rec", FT_BYTES, DISPLAY_NONE, nullptr, 0, "Receive Time Stamp"}},
        {&hf_ntp_xmt, {"Transmit Time Stamp", "ntp.xmt", FT_BYTES, DISPLAY_NONE, nullptr, 0, "Transmit Time Stamp"}},
        {&hf_ntp_keyid, {"Key ID", "ntp.keyid", FT_BYTES, DISPLAY_HEX, nullptr, 0, "Key ID"}},
        {&hf_ntp_mac,
         {"Message Authentication Code", "ntp.mac", FT_BYTES, DISPLAY_HEX, nullptr, 0, "Message Authentication Code"}},
    };
    static int *subtrees[] = {&ett_ntp, &ett_ntp_flags};
    proto_ntp = proto_declare_protocol("Network Time Protocol", "ntp");
    proto_declare_fields(proto_ntp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_ntp()
{
    dispatch_table_add("udp.port", 123, dissect_ntp);
    dispatch_table_add("tcp.port", 123, dissect_ntp);
}
