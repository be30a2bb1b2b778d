// The Virtual Trunking Protocol: domain summaries, VLAN information records and their requests.
#include <algorithm>
#include <cstring>
#include <string>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "field-add.h"
#include "text-format.h"

namespace {

constexpr int DOMAIN_LENGTH = 32;
constexpr int TIMESTAMP_LENGTH = 12;
constexpr int DIGEST_LENGTH = 16;
constexpr int VLAN_INFO_OFFSET = 40;        // the first VLAN information record of a Subset-Advert
constexpr int VLAN_INFO_FIXED_LENGTH = 12;  // a record up to its VLAN name
constexpr int CODE4_VLAN_ID_OFFSET = 38;
constexpr int TLV_HEADER_LENGTH = 2;

enum {
    VTP_SUMMARY_ADVERT = 1,
    VTP_SUBSET_ADVERT = 2,
    VTP_ADVERT_REQUEST = 3,
    VTP_CODE_4 = 4
};

int proto_vtp = -1;
int hf_vtp_version = -1;
int hf_vtp_code = -1;
int hf_vtp_followers = -1;
int hf_vtp_md_len = -1;
int hf_vtp_md = -1;
int hf_vtp_conf_rev_num = -1;
int hf_vtp_upd_id = -1;
int hf_vtp_upd_ts = -1;
int hf_vtp_md5_digest = -1;
int hf_vtp_seq_num = -1;
int hf_vtp_start_value = -1;
int hf_vtp_vlan_info_len = -1;
int hf_vtp_vlan_status_vlan_susp = -1;
int hf_vtp_vlan_type = -1;
int hf_vtp_vlan_name_len = -1;
int hf_vtp_isl_vlan_id = -1;
int hf_vtp_mtu_size = -1;
int hf_vtp_802_10_index = -1;
int hf_vtp_vlan_name = -1;
int hf_vtp_vlan_tlv_type = -1;
int hf_vtp_vlan_tlv_len = -1;
int ett_vtp = 0;
int ett_vtp_vlan_info = 0;
int ett_vtp_vlan_status = 0;
int ett_vtp_tlv = 0;

const value_name type_vals[] = {
    {VTP_SUMMARY_ADVERT, "Summary-Advert"},
    {VTP_SUBSET_ADVERT, "Subset-Advert"},
    {VTP_ADVERT_REQUEST, "Advert-Request"},
    {0, nullptr},
};

const value_name vlan_type_vals[] = {
    {1, "Ethernet"},
    {2, "FDDI"},
    {3, "TrCRF"},
    {4, "FDDI-net"},
    {5, "TrBRF"},
    {0, nullptr},
};

const value_name vlan_tlv_type_vals[] = {
    {1, "Source-Routing Ring Number"},
    {2, "Source-Routing Bridge Number"},
    {3, "Spanning-Tree Protocol Type"},
    {4, "Parent VLAN"},
    {5, "Translationally Bridged VLANs"},
    {6, "Pruning"},
    {7, "Bridge Type"},
    {8, "Max ARE Hop Count"},
    {9, "Max STE Hop Count"},
    {10, "Backup CRF Mode"},
    {0, nullptr},
};

const value_name stp_type_vals[] = {{1, "SRT"}, {2, "SRB"}, {3, "Auto"}, {0, nullptr}};
const value_name pruning_vals[] = {{1, "Enabled"}, {2, "Disabled"}, {0, nullptr}};
const value_name bridge_type_vals[] = {{1, "SRT"}, {2, "SRB"}, {0, nullptr}};
const value_name backup_crf_mode_vals[] = {
    {1, "TrCRF is configured as a backup"},
    {2, "TrCRF is not configured as a backup"},
    {0, nullptr},
};

// How the 2-byte value of each known TLV type reads.
enum {
    VALUE_HEX,
    VALUE_DECIMAL,
    VALUE_NAMED
};

struct vlan_tlv_row {
    uint8_t type;
    int kind;
    const value_name *names;  // VALUE_NAMED
};

const vlan_tlv_row vlan_tlv_rows[] = {
    {1, VALUE_HEX, nullptr},
    {2, VALUE_HEX, nullptr},
    {3, VALUE_NAMED, stp_type_vals},
    {4, VALUE_HEX, nullptr},
    {5, VALUE_HEX, nullptr},
    {6, VALUE_NAMED, pruning_vals},
    {7, VALUE_NAMED, bridge_type_vals},
    {8, VALUE_DECIMAL, nullptr},
    {9, VALUE_DECIMAL, nullptr},
    {10, VALUE_NAMED, backup_crf_mode_vals},
};

// "<name>: <value>" of a known TLV type's 2-byte value.
void vlan_tlv_value_text(char *text, size_t size, const char *name, uint8_t type, uint16_t value)
{
    for (const vlan_tlv_row &row : vlan_tlv_rows) {
        if (row.type != type)
            continue;
        if (row.kind == VALUE_NAMED)
            text_format(text, size, "%s: %s", name, packet_value_name_or(value, row.names, "Unknown (0x%04x)"));
        else if (row.kind == VALUE_DECIMAL)
            text_format(text, size, "%s: %u", name, value);
        else
            text_format(text, size, "%s: 0x%04x", name, value);
        return;
    }
}

// Characters of a clipped text field: at most length, ending at the first NUL.
int text_length(const uint8_t *text, int length)
{
    return text ? static_cast<int>(strnlen(reinterpret_cast<const char *>(text), static_cast<size_t>(length))) : 0;
}

// A text field of width bytes, clipped to what is captured of it; FALSE when nothing of it is.
bool add_text_field(proto_node *tree, int hf, frame_reader &r, int width, const char *name, int shown = -1)
{
    int length = std::min(width, r.left());
    if (length <= 0)
        return false;
    const uint8_t *text = r.bytes(length);
    int chars = text_length(text, shown < 0 ? length : std::min(shown, length));
    proto_tree_add_string_labelled(tree,
                                   hf,
                                   r.last(),
                                   length,
                                   reinterpret_cast<const char *>(text),
                                   "%s: %.*s",
                                   name,
                                   chars,
                                   reinterpret_cast<const char *>(text));
    return length == width;
}

// The timestamp yymmddhhmmss in six 2-character pieces, clipped like the other texts.
bool add_timestamp(proto_node *tree, frame_reader &r)
{
    int length = std::min(TIMESTAMP_LENGTH, r.left());
    if (length <= 0)
        return false;
    char digits[TIMESTAMP_LENGTH] = {};
    const uint8_t *text = r.bytes(length);
    std::memcpy(digits, text, static_cast<size_t>(length));
    proto_tree_add_string_labelled(tree,
                                   hf_vtp_upd_ts,
                                   r.last(),
                                   length,
                                   reinterpret_cast<const char *>(text),
                                   "Update Timestamp: %.2s-%.2s-%.2s %.2s:%.2s:%.2s",
                                   digits,
                                   digits + 2,
                                   digits + 4,
                                   digits + 6,
                                   digits + 8,
                                   digits + 10);
    return length == TIMESTAMP_LENGTH;
}

// The 16-byte digest, clipped like the texts.
bool add_digest(proto_node *tree, frame_reader &r)
{
    int length = std::min(DIGEST_LENGTH, r.left());
    if (length <= 0)
        return false;
    field_add_length(tree, hf_vtp_md5_digest, r, length);
    return length == DIGEST_LENGTH;
}

bool add_domain(proto_node *tree, frame_reader &r)
{
    return add_text_field(tree, hf_vtp_md, r, DOMAIN_LENGTH, "Management Domain");
}

// Labels a TLV item of a known type with its 2-byte value, and adds the same text over the value.
void vtp_dissect_vlan_info_tlv(const uint8_t *pd, int offset, int length, proto_node *tlv_tree, proto_node *tlv_item,
                               uint8_t type)
{
    const char *name = packet_value_name(type, vlan_tlv_type_vals);
    if (!name) {
        proto_item_set_label(tlv_item, "Unknown TLV type: 0x%02x", type);
        proto_tree_add_text(tlv_tree, offset, length, "Data");
        return;
    }
    char text[ITEM_LABEL_LENGTH];
    if (length != 2) {
        text_format(text, sizeof text, "%s: Bad length %u", name, static_cast<unsigned>(length));
    } else if (std::optional<uint16_t> value = frame_reader(pd, offset, length).be16()) {
        vlan_tlv_value_text(text, sizeof text, name, type, *value);
    } else {
        // The value was not captured: the type's name, and what is there of it as data.
        proto_item_set_label(tlv_item, "%s", name);
        packet_rest_as_data(frame_reader(pd, offset, length), tlv_tree);
        return;
    }
    proto_item_set_label(tlv_item, "%s", text);
    proto_tree_add_text(tlv_tree, offset, length, "%s", text);
}

// The TLVs of a VLAN information record, from r to the record's end.
void dissect_vlan_info_tlvs(frame_reader &r, proto_node *tree)
{
    while (!r.done()) {
        std::optional<uint8_t> type = r.peek_u8();
        std::optional<uint8_t> words = r.peek_u8(1);
        frame_reader tlv = r.sub(TLV_HEADER_LENGTH + 2 * words.value_or(0));
        if (!words || !tlv.fits()) {
            // A TLV that runs past its record.
            packet_rest_as_data(tlv, tree);
            return;
        }
        proto_node *item = proto_tree_add_empty_text(tree, tlv.offset(), TLV_HEADER_LENGTH + 2 * *words);
        proto_node *tlv_tree = proto_item_make_subtree(item, ett_vtp_tlv);
        field_add(tlv_tree, hf_vtp_vlan_tlv_type, tlv);
        field_add(tlv_tree, hf_vtp_vlan_tlv_len, tlv);
        if (*words != 0)
            vtp_dissect_vlan_info_tlv(tlv.frame(), tlv.offset(), 2 * *words, tlv_tree, item, *type);
        else
            proto_item_set_label(
                item, "%s", packet_value_name_or(*type, vlan_tlv_type_vals, "Unknown TLV type: 0x%02x"));
    }
}

// One VLAN information record at offset: its length, or -1 when a field was cut short by the
// capture or by the record's own length (what is left of the record is then shown as data).
int vtp_dissect_vlan_info(const uint8_t *pd, int offset, proto_node *tree)
{
    frame_reader length_byte(pd, offset, 1);
    std::optional<uint8_t> record_length = length_byte.peek_u8();
    if (!record_length)
        return -1;
    proto_node *item = proto_tree_add_text(tree, offset, *record_length, "VLAN Information");
    proto_node *info_tree = proto_item_make_subtree(item, ett_vtp_vlan_info);
    field_add(info_tree, hf_vtp_vlan_info_len, length_byte);

    frame_reader r(pd, offset, *record_length);
    r.skip(1);
    std::optional<uint8_t> status = r.u8();
    if (!status) {
        packet_rest_as_data(r, info_tree);
        return -1;
    }
    proto_node *status_item = proto_tree_add_text(
        info_tree, r.last(), 1, "Status: 0x%02x%s", *status, (*status & 0x01) ? "(VLAN suspended)" : "");
    proto_tree_add_item(
        proto_item_make_subtree(status_item, ett_vtp_vlan_status), hf_vtp_vlan_status_vlan_susp, r.last(), 1, *status);
    std::optional<uint8_t> name_length = r.peek_u8(1);
    for (int hf : {hf_vtp_vlan_type, hf_vtp_vlan_name_len, hf_vtp_isl_vlan_id, hf_vtp_mtu_size, hf_vtp_802_10_index}) {
        if (!field_add(info_tree, hf, r)) {
            packet_rest_as_data(r, info_tree);
            return -1;
        }
    }
    // The name is padded to a multiple of 4 bytes.
    int padded = (*name_length + 3) & ~3;
    if (!r.has(padded)) {
        packet_rest_as_data(r, info_tree);
        return -1;
    }
    add_text_field(info_tree, hf_vtp_vlan_name, r, padded, "VLAN Name", *name_length);
    dissect_vlan_info_tlvs(r, info_tree);
    return *record_length;
}

// The fields of each message code after the version and code; FALSE (r left at the field) when one
// was cut short.
bool dissect_summary_advert(frame_reader &r, proto_node *tree)
{
    return field_add(tree, hf_vtp_followers, r) && field_add(tree, hf_vtp_md_len, r) && add_domain(tree, r) &&
           field_add(tree, hf_vtp_conf_rev_num, r) && field_add(tree, hf_vtp_upd_id, r) && add_timestamp(tree, r) &&
           add_digest(tree, r);
}

bool dissect_subset_advert(frame_reader &r, proto_node *tree)
{
    if (!(field_add(tree, hf_vtp_seq_num, r) && field_add(tree, hf_vtp_md_len, r) && add_domain(tree, r) &&
          field_add(tree, hf_vtp_conf_rev_num, r)))
        return false;
    int position = r.offset();
    for (;;) {
        int used = vtp_dissect_vlan_info(r.frame(), position, tree);
        if (used < 0)
            break;
        position += used;
    }
    // A record shorter than its fields ended the walk: the bytes after it were not decoded.
    if (std::optional<uint8_t> length = frame_reader(r.frame(), position).peek_u8()) {
        int after = position + std::max<int>(*length, 1);
        packet_add_data_item(tree, after, frame_bytes_left(after));
    }
    r.skip(r.left());
    return true;
}

bool dissect_advert_request(frame_reader &r, proto_node *tree)
{
    return r.skip(1) && field_add(tree, hf_vtp_md_len, r) && field_add(tree, hf_vtp_start_value, r);
}

bool dissect_code_4(frame_reader &r, proto_node *tree)
{
    if (!(r.skip(1) && field_add(tree, hf_vtp_md_len, r) && add_domain(tree, r) && r.skip(2)))
        return false;
    std::optional<uint16_t> vlan_id = r.be16();
    if (!vlan_id)
        return false;
    proto_tree_add_text(tree, r.last(), 2, "VLAN ID of some sort: 0x%04x", *vlan_id);
    return true;
}

}  // namespace

void dissect_vtp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "VTP");
    packet_column_set_text(fd, COLFMT_INFO, "Virtual Trunking Protocol");
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_vtp, offset, frame_bytes_left(offset));
    proto_node *vtp_tree = proto_item_make_subtree(item, ett_vtp);
    frame_reader r(pd, offset);
    field_read code;
    if (field_add(vtp_tree, hf_vtp_version, r))
        code = field_add(vtp_tree, hf_vtp_code, r);
    if (code) {
        switch (code.value) {
        case VTP_SUMMARY_ADVERT:
            dissect_summary_advert(r, vtp_tree);
            break;
        case VTP_SUBSET_ADVERT:
            dissect_subset_advert(r, vtp_tree);
            break;
        case VTP_ADVERT_REQUEST:
            dissect_advert_request(r, vtp_tree);
            break;
        case VTP_CODE_4:
            dissect_code_4(r, vtp_tree);
            break;
        default:
            break;
        }
    }
    // A field cut short, or bytes no field of the code covers.
    packet_rest_as_data(r, vtp_tree);
}

void register_vtp()
{
    static field_reg fields[] = {
        {&hf_vtp_version, {"Version", "vtp.version", FT_UINT8, DISPLAY_HEX}},
        {&hf_vtp_code, {"Code", "vtp.code", FT_UINT8, DISPLAY_HEX, type_vals}},
        {&hf_vtp_followers,
         {"Followers",
          "vtp.followers",
          FT_UINT8,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "Number of following Subset-Advert messages"}},
        {&hf_vtp_md_len,
         {"Management Domain Length",
          "vtp.md_len",
          FT_UINT8,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "Length of management domain string"}},
        {&hf_vtp_md, {"Management Domain", "vtp.md", FT_STRING, DISPLAY_NONE, nullptr, 0, "Management domain"}},
        {&hf_vtp_conf_rev_num,
         {"Configuration Revision Number",
          "vtp.conf_rev_num",
          FT_UINT32,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "Revision number of the configuration information"}},
        {&hf_vtp_upd_id,
         {"Updater Identity", "vtp.upd_id", FT_IPv4, DISPLAY_NONE, nullptr, 0, "IP address of the updater"}},
        {&hf_vtp_upd_ts,
         {"Update Timestamp",
          "vtp.upd_ts",
          FT_STRING,
          DISPLAY_NONE,
          nullptr,
          0,
          "Time stamp of the current configuration revision"}},
        {&hf_vtp_md5_digest, {"MD5 Digest", "vtp.md5_digest", FT_BYTES, DISPLAY_NONE}},
        {&hf_vtp_seq_num,
         {"Sequence Number",
          "vtp.seq_num",
          FT_UINT8,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "Order of this frame in the sequence of Subset-Advert frames"}},
        {&hf_vtp_start_value,
         {"Start Value",
          "vtp.start_value",
          FT_UINT16,
          DISPLAY_HEX,
          nullptr,
          0,
          "Virtual LAN ID of first VLAN for which information is requested"}},
        {&hf_vtp_vlan_info_len,
         {"VLAN Information Length",
          "vtp.vlan_info.len",
          FT_UINT8,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "Length of the VLAN information field"}},
        {&hf_vtp_vlan_status_vlan_susp,
         {"VLAN suspended", "vtp.vlan_info.status.vlan_susp", FT_BOOLEAN, 8, nullptr, 0x01, "VLAN suspended"}},
        {&hf_vtp_vlan_type,
         {"VLAN Type", "vtp.vlan_info.vlan_type", FT_UINT8, DISPLAY_HEX, vlan_type_vals, 0, "Type of VLAN"}},
        {&hf_vtp_vlan_name_len,
         {"VLAN Name Length",
          "vtp.vlan_info.vlan_name_len",
          FT_UINT8,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "Length of VLAN name string"}},
        {&hf_vtp_isl_vlan_id,
         {"ISL VLAN ID",
          "vtp.vlan_info.isl_vlan_id",
          FT_UINT16,
          DISPLAY_HEX,
          nullptr,
          0,
          "ID of this VLAN on ISL trunks"}},
        {&hf_vtp_mtu_size,
         {"MTU Size", "vtp.vlan_info.mtu_size", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, "MTU for this VLAN"}},
        {&hf_vtp_802_10_index,
         {"802.10 Index",
          "vtp.vlan_info.802_10_index",
          FT_UINT32,
          DISPLAY_HEX,
          nullptr,
          0,
          "IEEE 802.10 security association identifier for this VLAN"}},
        {&hf_vtp_vlan_name, {"VLAN Name", "vtp.vlan_info.vlan_name", FT_STRING, DISPLAY_NONE, nullptr, 0, "VLAN name"}},
        {&hf_vtp_vlan_tlv_type, {"Type", "vtp.vlan_info.tlv_type", FT_UINT8, DISPLAY_HEX, vlan_tlv_type_vals}},
        {&hf_vtp_vlan_tlv_len, {"Length", "vtp.vlan_info.tlv_len", FT_UINT8, DISPLAY_DECIMAL}},
    };
    static int *subtrees[] = {&ett_vtp, &ett_vtp_vlan_info, &ett_vtp_vlan_status, &ett_vtp_tlv};
    proto_vtp = proto_declare_protocol("Virtual Trunking Protocol", "vtp");
    proto_declare_fields(proto_vtp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
