// ISAKMP (the IPsec key exchange, version 1): the header and the chain of payloads, with the
// proposals and transforms nested in their security association, and the names of its codes.
#include <algorithm>
#include <cstring>
#include <optional>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int ISAKMP_HEADER_LENGTH = 28;
constexpr int PAYLOAD_HEADER_LENGTH = 4;
constexpr int TRANSFORM_FIXED_LENGTH = 8;
constexpr int ATTRIBUTE_HEADER_LENGTH = 4;
constexpr int NOTIFICATION_FIXED_LENGTH = 12;
constexpr int DELETE_FIXED_LENGTH = 12;
constexpr int NO_END = INT32_MAX;  // the message's own chain ends only with the captured bytes

enum {
    PAYLOAD_NONE = 0,
    PAYLOAD_PROPOSAL = 2,
    PAYLOAD_TRANSFORM = 3
};

enum {
    FLAG_ENCRYPTION = 0x01,
    FLAG_COMMIT = 0x02,
    FLAG_AUTHENTICATION = 0x04
};

int proto_isakmp = -1;
int ett_isakmp = 0;
int ett_isakmp_flags = 0;
int ett_isakmp_payload = 0;

// ---- Names of codes

const value_name exchange_names[] = {
    {0, "NONE"},
    {1, "Base"},
    {2, "Identity Protection (Main Mode)"},
    {3, "Authentication Only"},
    {4, "Aggressive"},
    {5, "Informational"},
    {32, "Quick Mode"},
    {33, "New Group Mode"},
    {0, nullptr},
};

const value_name notify_names[] = {
    {0, "<UNKNOWN>"},
    {1, "INVALID-PAYLOAD-TYPE"},
    {2, "DOI-NOT-SUPPORTED"},
    {3, "SITUATION-NOT-SUPPORTED"},
    {4, "INVALID-COOKIE"},
    {5, "INVALID-MAJOR-VERSION"},
    {6, "INVALID-MINOR-VERSION"},
    {7, "INVALID-EXCHANGE-TYPE"},
    {8, "INVALID-FLAGS"},
    {9, "INVALID-MESSAGE-ID"},
    {10, "INVALID-PROTOCOL-ID"},
    {11, "INVALID-SPI"},
    {12, "INVALID-TRANSFORM-ID"},
    {13, "ATTRIBUTES-NOT-SUPPORTED"},
    {14, "NO-PROPOSAL-CHOSEN"},
    {15, "BAD-PROPOSAL-SYNTAX"},
    {16, "PAYLOAD-MALFORMED"},
    {17, "INVALID-KEY-INFORMATION"},
    {18, "INVALID-ID-INFORMATION"},
    {19, "INVALID-CERT-ENCODING"},
    {20, "INVALID-CERTIFICATE"},
    {21, "CERT-TYPE-UNSUPPORTED"},
    {22, "INVALID-CERT-AUTHORITY"},
    {23, "INVALID-HASH-INFORMATION"},
    {24, "AUTHENTICATION-FAILED"},
    {25, "INVALID-SIGNATURE"},
    {26, "ADDRESS-NOTIFICATION"},
    {27, "NOTIFY-SA-LIFETIME"},
    {28, "CERTIFICATE-UNAVAILABLE"},
    {29, "UNSUPPORTED-EXCHANGE-TYPE"},
    {30, "UNEQUAL-PAYLOAD-LENGTHS"},
    {16384, "CONNECTED"},
    {24576, "RESPONDER-LIFETIME"},
    {24577, "REPLAY-STATUS"},
    {24578, "INITIAL-CONTACT"},
    {65535, "Huh? You should never see this! Shame on you!"},
    {0, nullptr},
};

const value_name protocol_id_names[] = {
    {0, "RESERVED"},
    {1, "ISAKMP"},
    {2, "IPSEC_AH"},
    {3, "IPSEC_ESP"},
    {4, "IPCOMP"},
    {0, nullptr},
};

const value_name ah_transform_names[] = {
    {0, "RESERVED"},
    {1, "RESERVED"},
    {2, "MD5"},
    {3, "SHA"},
    {4, "DES"},
    {0, nullptr},
};

const value_name esp_transform_names[] = {
    {0, "RESERVED"},
    {1, "DES-IV64"},
    {2, "DES"},
    {3, "3DES"},
    {4, "RC5"},
    {5, "IDEA"},
    {6, "CAST"},
    {7, "BLOWFISH"},
    {8, "3IDEA"},
    {9, "DES-IV32"},
    {10, "RC4"},
    {11, "NULL"},
    {0, nullptr},
};

const value_name other_transform_names[] = {
    {0, "RESERVED"},
    {1, "KEY_IKE"},
    {0, nullptr},
};

const value_name ike_attribute_names[] = {
    {0, "UNKNOWN-ATTRIBUTE-TYPE"},
    {1, "Encryption-Algorithm"},
    {2, "Hash-Algorithm"},
    {3, "Authentication-Method"},
    {4, "Group-Description"},
    {5, "Group-Type"},
    {6, "Group-Prime"},
    {7, "Group-Generator-One"},
    {8, "Group-Generator-Two"},
    {9, "Group-Curve-A"},
    {10, "Group-Curve-B"},
    {11, "Life-Type"},
    {12, "Life-Duration"},
    {13, "PRF"},
    {14, "Key-Length"},
    {15, "Field-Size"},
    {16, "Group-Order"},
    {0, nullptr},
};

const value_name other_attribute_names[] = {
    {0, "UNKNOWN-ATTRIBUTE-TYPE"},
    {1, "SA-Life-Type"},
    {2, "SA-Life-Duration"},
    {3, "Group-Description"},
    {4, "Encapsulation-Mode"},
    {5, "Authentication-Algorithm"},
    {6, "Key-Length"},
    {7, "Key-Rounds"},
    {8, "Compress-Dictinary-Size"},
    {9, "Compress-Private-Algorithm"},
    {0, nullptr},
};

const value_name id_type_names[] = {
    {0, "RESERVED"},
    {1, "IPV4_ADDR"},
    {2, "FQDN"},
    {3, "USER_FQDN"},
    {4, "IPV4_ADDR_SUBNET"},
    {5, "IPV6_ADDR"},
    {6, "IPV6_ADDR_SUBNET"},
    {7, "IPV4_ADDR_RANGE"},
    {8, "IPV6_ADDR_RANGE"},
    {9, "DER_ASN1_DN"},
    {10, "DER_ASN1_GN"},
    {11, "KEY_ID"},
    {0, nullptr},
};

const value_name encryption_names[] = {
    {1, "DES-CBC"},
    {2, "IDEA-CBC"},
    {3, "BLOWFISH-CBC"},
    {4, "RC5-R16-B64-CBC"},
    {5, "3DES-CBC"},
    {6, "CAST-CBC"},
    {0, nullptr},
};
const value_name hash_names[] = {{1, "MD5"}, {2, "SHA"}, {3, "TIGER"}, {0, nullptr}};
const value_name auth_method_names[] = {
    {1, "PSK"},
    {2, "DSS-SIG"},
    {3, "RSA-SIG"},
    {4, "RSA-ENC"},
    {5, "RSA-Revised-ENC"},
    {0, nullptr},
};
const value_name group_type_names[] = {{1, "MODP"}, {2, "ECP"}, {3, "EC2N"}, {0, nullptr}};
const value_name life_type_names[] = {{1, "Seconds"}, {2, "Kilobytes"}, {0, nullptr}};
const value_name encapsulation_names[] = {{1, "Tunnel"}, {2, "Transport"}, {0, nullptr}};
const value_name authentication_names[] = {
    {1, "HMAC-MD5"},
    {2, "HMAC-SHA"},
    {3, "DES-MAC"},
    {4, "KPDK"},
    {0, nullptr},
};

// How the values of one attribute type read: by a table (with the text of a value it lacks), or
// all by one text.
struct attribute_values {
    uint16_t type;
    const value_name *names;  // null: every value reads as other
    const char *other;
};

const attribute_values ike_attribute_values[] = {
    {1, encryption_names, "UNKNOWN-ENCRYPTION-ALG"},
    {2, hash_names, "UNKNOWN-HASH-ALG"},
    {3, auth_method_names, "UNKNOWN-AUTH-METHOD"},
    {4, nullptr, "Group-Value"},
    {5, group_type_names, "UNKNOWN-GROUPT-TYPE"},
    {6, nullptr, "Group-Value"},
    {7, nullptr, "Group-Value"},
    {8, nullptr, "Group-Value"},
    {9, nullptr, "Group-Value"},
    {10, nullptr, "Group-Value"},
    {11, life_type_names, "UNKNOWN-SA-VALUE"},
    {12, nullptr, "Duration-Value"},
    {13, nullptr, "PRF-Value"},
    {14, nullptr, "Key-Length"},
    {15, nullptr, "Field-Size"},
    {16, nullptr, "Group-Value"},
};

const attribute_values other_attribute_values[] = {
    {1, life_type_names, "UNKNOWN-SA-VALUE"},
    {2, nullptr, "Duration-Value"},
    {3, nullptr, "Group-Value"},
    {4, encapsulation_names, "UNKNOWN-ENCAPSULATION-VALUE"},
    {5, authentication_names, "UNKNOWN-AUTHENTICATION-VALUE"},
    {6, nullptr, "Key-Length"},
    {7, nullptr, "Key-Rounds"},
    {8, nullptr, "log2-size"},
};

const char *isakmp_exchange_name(uint8_t type)
{
    if (const char *name = packet_value_name(type, exchange_names))
        return name;
    if (type < 32)
        return "ISAKMP Future Use";
    return type < 240 ? "DOI Specific Use" : "Private Use";
}

const char *isakmp_notify_name(uint16_t type)
{
    if (const char *name = packet_value_name(type, notify_names))
        return name;
    if (type < 8192)
        return "RESERVED (Future Use)";
    if (type < 16384)
        return "Private Use";
    if (type < 24576)
        return "RESERVED (Future Use) - status";
    if (type < 32768)
        return "DOI-specific codes";
    return type < 40960 ? "Private Use - status" : "RESERVED (Future Use) - status (2)";
}

const char *isakmp_doi_name(uint32_t doi)
{
    return doi == 1 ? "IPSEC" : "Unknown DOI Type";
}

const char *isakmp_attr_type_name(int ike, uint16_t type)
{
    return packet_value_name_or(type, ike ? ike_attribute_names : other_attribute_names, "UNKNOWN-ATTRIBUTE-TYPE");
}

template <size_t N>
const char *attribute_value_name(const attribute_values (&rows)[N], uint16_t type, uint16_t value)
{
    for (const attribute_values &row : rows) {
        if (row.type != type)
            continue;
        const char *name = row.names ? packet_value_name(value, row.names) : nullptr;
        return name ? name : row.other;
    }
    return "UNKNOWN-ATTRIBUTE-TYPE";
}

const char *isakmp_attr_value_name(int ike, uint16_t type, uint16_t value)
{
    if (value == 0)
        return "RESERVED";
    return ike ? attribute_value_name(ike_attribute_values, type, value)
               : attribute_value_name(other_attribute_values, type, value);
}

// The bits of the situation's low byte, joined by " & "; empty when none is set.
const char *isakmp_situation_text(uint8_t situation)
{
    static char text[1024];
    static const value_name bits[] = {{0x01, "IDENTITY"}, {0x02, "SECRECY"}, {0x04, "INTEGRITY"}};
    text[0] = '\0';
    for (const value_name &bit : bits) {
        if (!(situation & bit.value))
            continue;
        if (text[0] != '\0')
            g_strlcat(text, " & ", sizeof text);
        g_strlcat(text, bit.text, sizeof text);
    }
    return text;
}

// A variable attribute's value: the number its 1 to 4 bytes hold, else "<too big>".
const char *isakmp_attr_value_text(const uint8_t *bytes, int length)
{
    static char text[1024];
    if (length < 1 || length > 4)
        return "<too big>";
    uint32_t value = 0;
    for (int i = 0; i < length; i++)
        value = (value << 8) | bytes[i];
    g_snprintf(text, sizeof text, "%u", value);
    return text;
}

const char *transform_id_name(int protocol_id, uint8_t id)
{
    switch (protocol_id) {
    case 2:
        return packet_value_name_or(id, ah_transform_names, "UNKNOWN-AH-TRANS-TYPE");
    case 3:
        return packet_value_name_or(id, esp_transform_names, "UNKNOWN-ESP-TRANS-TYPE");
    default:
        return packet_value_name_or(id, other_transform_names, "UNKNOWN-TRANS-TYPE");
    }
}

const char *protocol_id_name(uint32_t id)
{
    return packet_value_name_or(id, protocol_id_names, "UNKNOWN-PROTO-TYPE");
}

// ---- The payloads

// One payload of a chain: its bytes after the generic header (to the end its length gives), the
// subtree its items go to, and for a transform the protocol of its proposal.
struct payload {
    const uint8_t *pd;
    int start;
    int length;
    frame_reader body;
    proto_node *tree;
    frame_data *fd;
    int protocol_id;

    int end() const { return start + length; }
};

// Shows a payload's body; returns where the next payload begins.
typedef int (*payload_decoder)(payload &p);

const char *isakmp_payload_name(uint8_t type);
void isakmp_walk_chain(const uint8_t *pd, int at, int end, uint8_t type, int protocol_id, frame_data *fd,
                       proto_node *tree);

void add_next_payload(proto_node *tree, int offset, uint8_t type)
{
    proto_tree_add_text(tree, offset, 1, "Next payload: %s (%u)", isakmp_payload_name(type), type);
}

// What is left of the body as raw data, for a field cut short by the capture or by the payload's
// own length; the next payload begins at the payload's end.
int body_cut_short(payload &p)
{
    packet_rest_as_data(p.body, p.tree);
    return p.end();
}

// A number of width bytes as the format's only value; none (the rest shown as data) when its bytes
// are not all there.
std::optional<uint32_t> add_number(payload &p, int width, const char *format) ORV_PRINTF(3, 0);
std::optional<uint32_t> add_number(payload &p, int width, const char *format)
{
    field_read read = field_add_text(p.tree, p.body, width, format);
    if (!read) {
        packet_rest_as_data(p.body, p.tree);
        return std::nullopt;
    }
    return read.value;
}

// A number of width bytes as "<name>: <its text> (<number>)", the same way.
template <class Text>
std::optional<uint32_t> add_named(payload &p, int width, const char *name, Text text)
{
    std::optional<uint32_t> value = p.body.uint(width);
    if (!value) {
        packet_rest_as_data(p.body, p.tree);
        return std::nullopt;
    }
    proto_tree_add_text(p.tree, p.body.last(), width, "%s: %s (%u)", name, text(*value), *value);
    return value;
}

// length opaque bytes of the body under label; FALSE (the rest shown as data) when they are not
// all there.
int add_bytes(payload &p, int length, const char *label)
{
    if (!p.body.has(length)) {
        packet_rest_as_data(p.body, p.tree);
        return FALSE;
    }
    p.body.skip(length);
    proto_tree_add_text(p.tree, p.body.last(), length, "%s", label);
    return TRUE;
}

// The rest of the body as one opaque item.
int add_rest_bytes(payload &p, const char *label)
{
    add_bytes(p, p.body.element_left(), label);
    return p.end();
}

int isakmp_dissect_sa(payload &p)
{
    if (!add_named(p, 4, "Domain of interpretation", isakmp_doi_name) ||
        !add_named(p, 4, "Situation", [](uint32_t s) { return isakmp_situation_text(s & 0xFF); }))
        return p.end();
    isakmp_walk_chain(p.pd, p.body.offset(), p.end(), PAYLOAD_PROPOSAL, 0, p.fd, p.tree);
    return p.end();
}

int isakmp_dissect_proposal(payload &p)
{
    std::optional<uint32_t> protocol_id, spi_size, transforms;
    if (!add_number(p, 1, "Proposal number: %u") || !(protocol_id = add_named(p, 1, "Protocol ID", protocol_id_name)) ||
        !(spi_size = add_number(p, 1, "SPI size: %u")) || !(transforms = add_number(p, 1, "Number of transforms: %u")))
        return p.end();
    if (*spi_size != 0 && !add_bytes(p, *spi_size, "SPI"))
        return p.end();
    if (*transforms != 0)
        isakmp_walk_chain(p.pd, p.body.offset(), p.end(), PAYLOAD_TRANSFORM, *protocol_id, p.fd, p.tree);
    return p.end();
}

// The attributes from the body's offset to the transform's end. One whose header or value would
// pass that end or the captured bytes ends the walk, shown with the rest as data.
void isakmp_dissect_attributes(payload &p, int ike)
{
    frame_reader &r = p.body;
    while (r.element_left() > 0) {
        std::optional<uint16_t> type_word = r.peek_be16();
        std::optional<uint16_t> value_word = r.peek_be16(2);
        int fixed = type_word && (*type_word & 0xF000) != 0;
        int length = ATTRIBUTE_HEADER_LENGTH + (fixed || !value_word ? 0 : *value_word);
        if (!value_word || !r.has(length)) {
            packet_rest_as_data(r, p.tree);
            return;
        }
        uint16_t type = *type_word & 0x7FFF;
        const char *type_name = isakmp_attr_type_name(ike, type);
        const uint8_t *bytes = r.bytes(length);
        if (fixed)
            proto_tree_add_text(p.tree,
                                r.last(),
                                length,
                                "%s (%u): %s (%u)",
                                type_name,
                                type,
                                isakmp_attr_value_name(ike, type, *value_word),
                                *value_word);
        else
            proto_tree_add_text(p.tree,
                                r.last(),
                                length,
                                "%s (%u): %s",
                                type_name,
                                type,
                                isakmp_attr_value_text(bytes + ATTRIBUTE_HEADER_LENGTH, *value_word));
    }
}

int isakmp_dissect_transform(payload &p)
{
    std::optional<uint32_t> id;
    if (!add_number(p, 1, "Transform number: %u") ||
        !(id = add_named(p, 1, "Transform ID", [&p](uint32_t v) { return transform_id_name(p.protocol_id, v); })))
        return p.end();
    if (!p.body.skip(2))
        return body_cut_short(p);
    isakmp_dissect_attributes(p, p.protocol_id == 1 && *id == 1);
    return p.end();
}

int isakmp_dissect_key_exchange(payload &p)
{
    return add_rest_bytes(p, "Key Exchange Data");
}

int isakmp_dissect_identification(payload &p)
{
    std::optional<uint32_t> type;
    if (!(type = add_named(
              p, 1, "ID type", [](uint32_t t) { return packet_value_name_or(t, id_type_names, "UNKNOWN-ID-TYPE"); })) ||
        !add_number(p, 1, "Protocol ID: %u") || !add_number(p, 2, "Port: %u"))
        return p.end();
    int length = p.body.element_left();
    const uint8_t *data = p.body.bytes(length);
    if (!data)
        return body_cut_short(p);
    int at = p.body.last();
    switch (*type) {
    case 1:
    case 4:
        if (length < 4) {
            // Too short for the address it names.
            packet_add_data_item(p.tree, at, length);
            break;
        }
        proto_tree_add_text(p.tree, at, length, "Identification data: %s", packet_ipv4_text(data));
        break;
    case 2:
    case 3: {
        int chars = static_cast<int>(strnlen(reinterpret_cast<const char *>(data), static_cast<size_t>(length)));
        proto_tree_add_text(
            p.tree, at, length, "Identification data: %.*s", chars, reinterpret_cast<const char *>(data));
        break;
    }
    default:
        proto_tree_add_text(p.tree, at, length, "Identification Data");
        break;
    }
    return p.end();
}

int isakmp_dissect_certificate(payload &p)
{
    if (!add_number(p, 1, "Certificate encoding: %u"))
        return p.end();
    return add_rest_bytes(p, "Certificate Data");
}

int isakmp_dissect_cert_request(payload &p)
{
    if (!add_number(p, 1, "Certificate type: %u"))
        return p.end();
    return add_rest_bytes(p, "Certificate Authority");
}

int isakmp_dissect_hash(payload &p)
{
    return add_rest_bytes(p, "Hash Data");
}

int isakmp_dissect_signature(payload &p)
{
    return add_rest_bytes(p, "Signature Data");
}

int isakmp_dissect_nonce(payload &p)
{
    return add_rest_bytes(p, "Nonce Data");
}

// The domain, protocol and SPI size that notification and delete payloads open with; FALSE when
// they were cut short.
int add_doi_protocol_spi_size(payload &p, std::optional<uint32_t> *spi_size)
{
    return add_named(p, 4, "Domain of Interpretation", isakmp_doi_name) &&
           add_named(p, 1, "Protocol ID", protocol_id_name) && (*spi_size = add_number(p, 1, "SPI size: %u"));
}

int isakmp_dissect_notification(payload &p)
{
    std::optional<uint32_t> spi_size;
    if (!add_doi_protocol_spi_size(p, &spi_size) || !add_named(p, 2, "Message type", isakmp_notify_name))
        return p.end();
    int spi_at = p.start + NOTIFICATION_FIXED_LENGTH;
    if (p.length == NOTIFICATION_FIXED_LENGTH) {
        // A length of 12 leaves out the SPI that follows it; the next payload comes after the SPI.
        frame_reader spi(p.pd, spi_at, static_cast<int>(*spi_size));
        if (*spi_size != 0 && !spi.has(static_cast<int>(*spi_size)))
            packet_rest_as_data(spi, p.tree);
        else if (*spi_size != 0)
            proto_tree_add_text(p.tree, spi_at, static_cast<int>(*spi_size), "Security Parameter Index");
        return spi_at + static_cast<int>(*spi_size);
    }
    if (*spi_size != 0 && !add_bytes(p, static_cast<int>(*spi_size), "Security Parameter Index"))
        return p.end();
    return add_rest_bytes(p, "Notification Data");
}

int isakmp_dissect_delete(payload &p)
{
    std::optional<uint32_t> spi_size, spis;
    if (!add_doi_protocol_spi_size(p, &spi_size) || !(spis = add_number(p, 2, "Number of SPIs: %u")))
        return p.end();
    // SPIs of no bytes take no room: there is nothing of them to show.
    for (uint32_t i = 0; *spi_size != 0 && i < *spis; i++) {
        if (!p.body.has(static_cast<int>(*spi_size)))
            return body_cut_short(p);
        p.body.skip(static_cast<int>(*spi_size));
        proto_tree_add_text(p.tree, p.body.last(), static_cast<int>(*spi_size), "SPI (%d)", static_cast<int>(i));
    }
    return p.body.offset();
}

int isakmp_dissect_vendor_id(payload &p)
{
    return add_rest_bytes(p, "Vendor ID");
}

// Each payload type's name and, for those the chain reaches, its item's label and decoder.
struct payload_kind {
    const char *name;
    const char *label;
    payload_decoder decode;
};

const payload_kind isakmp_payload_table[] = {
    {"NONE", nullptr, nullptr},
    {"Security Association", "Security Association payload", isakmp_dissect_sa},
    {"Proposal", "Proposal payload", isakmp_dissect_proposal},
    {"Transform", "Transform payload", isakmp_dissect_transform},
    {"Key Exchange", "Key Exchange payload", isakmp_dissect_key_exchange},
    {"Identification", "Identification payload", isakmp_dissect_identification},
    {"Certificate", "Certificate payload", isakmp_dissect_certificate},
    {"Certificate Request", "Certificate Request payload", isakmp_dissect_cert_request},
    {"Hash", "Hash payload", isakmp_dissect_hash},
    {"Signature", "Signature payload", isakmp_dissect_signature},
    {"Nonce", "Nonce payload", isakmp_dissect_nonce},
    {"Notification", "Notification payload", isakmp_dissect_notification},
    {"Delete", "Delete payload", isakmp_dissect_delete},
    {"Vendor ID", "Vendor ID payload", isakmp_dissect_vendor_id},
};

constexpr int PAYLOAD_TYPES = array_length(isakmp_payload_table);

const char *isakmp_payload_name(uint8_t type)
{
    if (type < PAYLOAD_TYPES)
        return isakmp_payload_table[type].name;
    return type < 128 ? "RESERVED" : "Private USE";
}

// The chain of payloads from at, the first of the given type, each naming the type of the next,
// until one names none. end is that of the payload holding the chain (NO_END for the message's own
// chain): a payload of an unknown type, too short for its header, not captured far enough for its
// header to be read, or running past end ends the chain, with the rest shown as data.
void isakmp_walk_chain(const uint8_t *pd, int at, int end, uint8_t type, int protocol_id, frame_data *fd,
                       proto_node *tree)
{
    nesting_guard nesting;  // security associations inside proposals inside security associations
    while (type != PAYLOAD_NONE && at < end) {
        frame_reader rest(pd, at, end == NO_END ? -1 : end - at);
        if (rest.done())
            return;
        std::optional<uint8_t> next = rest.peek_u8();
        std::optional<uint16_t> length = rest.peek_be16(2);
        int minimum = type == PAYLOAD_TRANSFORM ? TRANSFORM_FIXED_LENGTH : PAYLOAD_HEADER_LENGTH;
        if (nesting.too_deep() || type >= PAYLOAD_TYPES || !length || *length < minimum || *length > end - at) {
            packet_rest_as_data(rest, tree);
            return;
        }
        const payload_kind &kind = isakmp_payload_table[type];
        proto_node *item = proto_tree_add_text(tree, at, *length, "%s", kind.label);
        proto_node *subtree = proto_item_make_subtree(item, ett_isakmp_payload);
        add_next_payload(subtree, at, *next);
        proto_tree_add_text(subtree, at + 2, 2, "Length: %u", *length);
        payload p{pd,
                  at,
                  *length,
                  frame_reader(pd, at + PAYLOAD_HEADER_LENGTH, *length - PAYLOAD_HEADER_LENGTH),
                  subtree,
                  fd,
                  protocol_id};
        int next_at = kind.decode(p);
        // A transform after a transform belongs to the same proposal.
        if (type != PAYLOAD_TRANSFORM)
            protocol_id = 0;
        type = *next;
        at = std::max(next_at, at + PAYLOAD_HEADER_LENGTH);
    }
}

// ---- The message

// The fixed header's items, as far as they were captured; FALSE when some were not.
int add_header_items(proto_node *tree, frame_reader &h)
{
    if (!h.skip(8))
        return FALSE;
    proto_tree_add_text(tree, h.last(), 8, "Initiator cookie");
    if (!h.skip(8))
        return FALSE;
    proto_tree_add_text(tree, h.last(), 8, "Responder cookie");
    std::optional<uint8_t> next = h.u8();
    if (!next)
        return FALSE;
    add_next_payload(tree, h.last(), *next);
    std::optional<uint8_t> version = h.u8();
    if (!version)
        return FALSE;
    proto_tree_add_text(tree, h.last(), 1, "Version: %u.%u", *version >> 4, *version & 0x0F);
    std::optional<uint8_t> exchange = h.u8();
    if (!exchange)
        return FALSE;
    proto_tree_add_text(tree, h.last(), 1, "Exchange type: %s (%u)", isakmp_exchange_name(*exchange), *exchange);
    std::optional<uint8_t> flags = h.u8();
    if (!flags)
        return FALSE;
    proto_node *flags_tree = proto_item_make_subtree(proto_tree_add_text(tree, h.last(), 1, "Flags"), ett_isakmp_flags);
    proto_tree_add_text(flags_tree,
                        h.last(),
                        1,
                        "%s",
                        packet_bits_bool_text(*flags, FLAG_ENCRYPTION, 8, "Encryption", "No encryption"));
    proto_tree_add_text(
        flags_tree, h.last(), 1, "%s", packet_bits_bool_text(*flags, FLAG_COMMIT, 8, "Commit", "No commit"));
    proto_tree_add_text(flags_tree,
                        h.last(),
                        1,
                        "%s",
                        packet_bits_bool_text(*flags, FLAG_AUTHENTICATION, 8, "Authentication", "No authentication"));
    if (!h.skip(4))
        return FALSE;
    proto_tree_add_text(tree, h.last(), 4, "Message ID");
    return field_add_text(tree, h, 4, "Length: %u").present;
}

void dissect_isakmp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    frame_reader h(pd, offset, ISAKMP_HEADER_LENGTH);
    std::optional<uint8_t> exchange = h.peek_u8(18);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "ISAKMP");
    packet_column_set_text(fd, COLFMT_INFO, exchange ? isakmp_exchange_name(*exchange) : "ISAKMP");
    if (!tree || h.done())
        return;

    std::optional<uint32_t> message_length = h.peek_be32(24);
    int captured = frame_bytes_left(offset);
    int item_length = message_length ? static_cast<int>(std::min<uint32_t>(*message_length, captured)) : captured;
    proto_node *item = proto_tree_add_item(tree, proto_isakmp, offset, item_length);
    proto_node *message_tree = proto_item_make_subtree(item, ett_isakmp);
    if (!add_header_items(message_tree, h)) {
        packet_rest_as_data(h, message_tree);
        return;
    }
    // The whole header was captured: these reads cannot fail.
    frame_reader header(pd, offset, ISAKMP_HEADER_LENGTH);
    uint8_t first_payload = *header.peek_u8(16);
    uint8_t flags = *header.peek_u8(19);
    int body = offset + ISAKMP_HEADER_LENGTH;
    if (!(flags & FLAG_ENCRYPTION)) {
        isakmp_walk_chain(pd, body, NO_END, first_payload, 0, fd, message_tree);
        return;
    }
    int encrypted = frame_bytes_left(body);
    if (encrypted > 0)
        proto_tree_add_text(
            message_tree, body, encrypted, "Encrypted payload (%d byte%s)", encrypted, encrypted == 1 ? "" : "s");
}

}  // namespace

void register_isakmp()
{
    static int *subtrees[] = {&ett_isakmp, &ett_isakmp_flags, &ett_isakmp_payload};
    proto_isakmp = proto_declare_protocol("Internet Security Association and Key Management Protocol", "isakmp");
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_isakmp()
{
    dispatch_table_add("udp.port", 500, dissect_isakmp);
}
