// SAP: the session announcement header with its flags and authentication data; an unencrypted,
// uncompressed payload goes to the SDP decoder.
#include <strings.h>

#include <cstring>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int SAP_FIXED_LENGTH = 4;
constexpr uint8_t SAP_FLAG_IPV6 = 0x10;
constexpr uint8_t SAP_FLAG_DELETION = 0x04;
constexpr uint8_t SAP_FLAG_ENCRYPTED = 0x02;
constexpr uint8_t SAP_FLAG_COMPRESSED = 0x01;
constexpr uint8_t SAP_AUTH_FLAG_PADDING = 0x10;

int proto_sap = -1;
int hf_sap_flags = -1;
int hf_sap_flags_v = -1;
int hf_sap_flags_a = -1;
int hf_sap_flags_r = -1;
int hf_sap_flags_t = -1;
int hf_sap_flags_e = -1;
int hf_sap_flags_c = -1;
int hf_sap_auth = -1;
int hf_sap_auth_flags = -1;
int hf_sap_auth_flags_v = -1;
int hf_sap_auth_flags_p = -1;
int hf_sap_auth_flags_t = -1;
int ett_sap = 0;
int ett_sap_flags = 0;
int ett_sap_auth = 0;
int ett_sap_auth_flags = 0;

const value_name sap_version_names[] = {
    {0, "SAPv0"},
    {1, "SAPv1 or later"},
    {0, nullptr},
};

const value_name sap_auth_version_names[] = {
    {1, "SAP authentication header v1"},
    {0, nullptr},
};

const value_name sap_auth_type_names[] = {
    {0, "PGP"},
    {1, "CMS"},
    {0, nullptr},
};

const bool_text_pair sap_address_type = {"IPv6", "IPv4"};
const bool_text_pair sap_set = {"Set", "Not set"};
const bool_text_pair sap_message_type = {"Deletion", "Announcement"};
const bool_text_pair sap_encryption = {"Payload encrypted", "Payload not encrypted "};
const bool_text_pair sap_compression = {"Payload compressed", "Payload not compressed"};
const bool_text_pair sap_padding = {"Authentication subheader padded to 32 bits",
                                    "No padding required for the authentication subheader"};

const char *plural(unsigned count)
{
    return count == 1 ? "" : "s";
}

// The authentication data of 4 x words bytes: its flags, the subheader and any padding; FALSE (and
// raw data) when they are not all captured.
int add_authentication(proto_node *tree, frame_reader &r, unsigned words)
{
    const int length = static_cast<int>(4 * words);
    if (!r.has(length)) {
        packet_rest_as_data(r, tree);
        return FALSE;
    }
    frame_reader auth = r.sub(length);
    proto_node *item = proto_tree_add_item(tree, hf_sap_auth, auth.offset(), length);
    proto_node *auth_tree = proto_item_make_subtree(item, ett_sap_auth);
    uint8_t flags = *auth.peek_u8();
    proto_node *flags_item = proto_tree_add_item(auth_tree, hf_sap_auth_flags, auth.offset(), 1, flags);
    field_add_bits(proto_item_make_subtree(flags_item, ett_sap_auth_flags),
                   auth,
                   {hf_sap_auth_flags_v, hf_sap_auth_flags_p, hf_sap_auth_flags_t});
    const unsigned after_flags = static_cast<unsigned>(length - 1);
    unsigned pad = 0;
    if (flags & SAP_AUTH_FLAG_PADDING) {
        pad = auth.frame()[auth.offset() + after_flags - 1];
        if (pad > after_flags)
            pad = after_flags;  // a pad count larger than the data covers only the data
    }
    proto_tree_add_text(auth_tree,
                        auth.offset(),
                        static_cast<int>(after_flags - pad),
                        "Authentication subheader: (%u byte%s)",
                        after_flags,
                        plural(after_flags));
    if (flags & SAP_AUTH_FLAG_PADDING) {
        int pad_start = auth.offset() + static_cast<int>(after_flags - pad);
        proto_tree_add_text(
            auth_tree, pad_start, static_cast<int>(pad), "Authentication data padding: (%u byte%s)", pad, plural(pad));
        proto_tree_add_text(auth_tree,
                            auth.offset() + static_cast<int>(after_flags) - 1,
                            1,
                            "Authentication data pad count: %u byte%s",
                            pad,
                            plural(pad));
    }
    return TRUE;
}

// The payload: an optional NUL-terminated payload type, then the session description.
void add_payload(const uint8_t *pd, frame_data *fd, proto_node *tree, frame_reader &r)
{
    const char *payload = reinterpret_cast<const char *>(r.frame() + r.offset());
    if (!(r.has(2) && strncasecmp(payload, "v=", 2) == 0)) {
        int left = r.left();
        int type_length = static_cast<int>(strnlen(payload, static_cast<size_t>(left)));
        int covered = type_length < left ? type_length + 1 : type_length;
        proto_tree_add_text(tree, r.offset(), covered, "Payload type: %.*s", type_length, payload);
        r.skip(covered);
    }
    if (r.done())
        return;
    // The announcement keeps its own columns: the description is shown inside it.
    nested_decode_scope description(fd, r.offset() + r.left());
    dissect_sdp(pd, r.offset(), fd, tree);
}

void dissect_sap(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, SAP_FIXED_LENGTH, fd, tree))
        return;
    frame_reader r(pd, offset);
    const uint8_t flags = *r.peek_u8();
    packet_column_set_text(fd, COLFMT_PROTOCOL, "SAP");
    packet_column_set_format(
        fd, COLFMT_INFO, "%s (v%u)", (flags & SAP_FLAG_DELETION) ? "Deletion" : "Announcement", flags >> 5);
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_sap, offset, r.left());
    proto_node *sap_tree = proto_item_make_subtree(item, ett_sap);
    proto_node *flags_item = proto_tree_add_item(sap_tree, hf_sap_flags, offset, 1, flags);
    field_add_bits(proto_item_make_subtree(flags_item, ett_sap_flags),
                   r,
                   {hf_sap_flags_v, hf_sap_flags_a, hf_sap_flags_r, hf_sap_flags_t, hf_sap_flags_e, hf_sap_flags_c});
    const unsigned auth_words = *r.u8();
    proto_tree_add_text(sap_tree, r.last(), 1, "Authentication Length: %u", auth_words);
    field_add_text(sap_tree, r, 2, "Message Identifier Hash: 0x%x");
    const int source_length = (flags & SAP_FLAG_IPV6) ? 16 : 4;
    const uint8_t *source = r.bytes(source_length);
    if (!source) {
        packet_rest_as_data(r, sap_tree);
        return;
    }
    proto_tree_add_text(sap_tree,
                        r.last(),
                        source_length,
                        "Originating Source: %s",
                        source_length == 16 ? packet_ipv6_text(source) : packet_ipv4_text(source));
    if (auth_words > 0 && !add_authentication(sap_tree, r, auth_words))
        return;
    if ((flags & SAP_FLAG_ENCRYPTED) && !field_add_text(sap_tree, r, 4, "Timeout: %u")) {
        packet_rest_as_data(r, sap_tree);
        return;
    }
    if (flags & (SAP_FLAG_ENCRYPTED | SAP_FLAG_COMPRESSED)) {
        proto_tree_add_text(sap_tree, r.offset(), r.left(), "Rest of the packet is encrypted or compressed");
        return;
    }
    add_payload(pd, fd, sap_tree, r);
}

}  // namespace

void register_sap()
{
    static field_reg fields[] = {
        {&hf_sap_flags,
         {"Flags", "sap.flags", FT_UINT8, DISPLAY_HEX, nullptr, 0, "Bits in the beginning of the SAP header"}},
        {&hf_sap_flags_v,
         {"Version Number",
          "sap.flags.v",
          FT_UINT8,
          DISPLAY_DECIMAL,
          sap_version_names,
          0xE0,
          "3 bit version field in the SAP header"}},
        {&hf_sap_flags_a,
         {"Address Type", "sap.flags.a", FT_BOOLEAN, 8, &sap_address_type, 0x10, "Originating source address type"}},
        {&hf_sap_flags_r, {"Reserved", "sap.flags.r", FT_BOOLEAN, 8, &sap_set, 0x08, "Reserved"}},
        {&hf_sap_flags_t, {"Message Type", "sap.flags.t", FT_BOOLEAN, 8, &sap_message_type, 0x04, "Announcement type"}},
        {&hf_sap_flags_e, {"Encryption Bit", "sap.flags.e", FT_BOOLEAN, 8, &sap_encryption, 0x02, "Encryption"}},
        {&hf_sap_flags_c, {"Compression Bit", "sap.flags.c", FT_BOOLEAN, 8, &sap_compression, 0x01, "Compression"}},
        {&hf_sap_auth, {"Authentication data", "sap.auth", FT_NONE, DISPLAY_NONE, nullptr, 0, "Auth data"}},
        {&hf_sap_auth_flags,
         {"Authentication data flags", "sap.auth.flags", FT_UINT8, DISPLAY_HEX, nullptr, 0, "Auth flags"}},
        {&hf_sap_auth_flags_v,
         {"Version Number", "sap.auth.flags.v", FT_UINT8, DISPLAY_DECIMAL, sap_auth_version_names, 0xE0, "Version"}},
        {&hf_sap_auth_flags_p, {"Padding Bit", "sap.auth.flags.p", FT_BOOLEAN, 8, &sap_padding, 0x10, "Compression"}},
        {&hf_sap_auth_flags_t,
         {"Authentication Type",
          "sap.auth.flags.t",
          FT_UINT8,
          DISPLAY_DECIMAL,
          sap_auth_type_names,
          0x0F,
          "Auth type"}},
    };
    static int *subtrees[] = {&ett_sap, &ett_sap_flags, &ett_sap_auth, &ett_sap_auth_flags};
    proto_sap = proto_declare_protocol("Session Announcement Protocol", "sap");
    proto_declare_fields(proto_sap, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_sap()
{
    dispatch_table_add("udp.port", 9875, dissect_sap);
}
