// Token Ring MAC frames: the major vector and its subvectors.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "field-add.h"
#include "value-text.h"

namespace {

constexpr int MAJOR_VECTOR_HEADER = 4;

const value_name trmac_major_vector_names[] = {
    {0x00, "Response"},
    {0x02, "Beacon"},
    {0x03, "Claim Token"},
    {0x04, "Ring Purge"},
    {0x05, "Active Monitor Present"},
    {0x06, "Standby Monitor Present"},
    {0x07, "Duplicate Address Test"},
    {0x09, "Transmit Forward"},
    {0x0B, "Remove Ring Station"},
    {0x0C, "Change Parameters"},
    {0x0D, "Initialize Ring Station"},
    {0x0E, "Request Ring Station Address"},
    {0x0F, "Request Ring Station Address"},
    {0x10, "Request Ring Station Attachments"},
    {0x20, "Request Initialization"},
    {0x22, "Report Ring Station Address"},
    {0x23, "Report Ring Station State"},
    {0x24, "Report Ring Station Attachments"},
    {0x25, "Report New Active Monitor"},
    {0x26, "Report NAUN Change"},
    {0x27, "Report Poll Error"},
    {0x28, "Report Monitor Errors"},
    {0x29, "Report Error"},
    {0x2A, "Report Transmit Forward"},
    {0, nullptr},
};

const value_name trmac_class_names[] = {
    {0, "Ring Station"},
    {1, "LLC Manager"},
    {4, "Configuration Report Server"},
    {5, "Ring Parameter Server"},
    {6, "Ring Error Monitor"},
    {0, nullptr},
};

const char *const beacon_type_texts[4] = {
    "Recovery mode set",
    "Signal loss error",
    "Streaming signal not Claim Token MAC frame",
    "Streaming signal, Claim Token MAC frame",
};

int proto_trmac = -1;
int hf_trmac_mv = -1;
int hf_trmac_length = -1;
int hf_trmac_srcclass = -1;
int hf_trmac_dstclass = -1;
int hf_trmac_sv = -1;
int hf_trmac_errors_iso = -1;
int hf_trmac_errors_line = -1;
int hf_trmac_errors_internal = -1;
int hf_trmac_errors_burst = -1;
int hf_trmac_errors_ac = -1;
int hf_trmac_errors_abort = -1;
int hf_trmac_errors_noniso = -1;
int hf_trmac_errors_lost = -1;
int hf_trmac_errors_congestion = -1;
int hf_trmac_errors_fc = -1;
int hf_trmac_errors_freq = -1;
int hf_trmac_errors_token = -1;
int hf_trmac_naun = -1;
int ett_tr_mac = 0;
int ett_tr_ierr_cnt = 0;
int ett_tr_nerr_cnt = 0;

// Bytes of value a subvector type needs after its length and type bytes.
int value_width(int type)
{
    switch (type) {
    case 0x02:
    case 0x0A:
    case 0x20:  // two 32-bit words, the second two bytes after the first
        return 6;
    case 0x04:
    case 0x0B:
    case 0x2B:
    case 0x2C:
        return 4;
    case 0x2D:
    case 0x2E:
        return 5;
    case 0x01:
    case 0x03:
    case 0x05:
    case 0x06:
    case 0x07:
    case 0x09:
    case 0x21:
    case 0x2A:
    case 0x30:
        return 2;
    default:
        return 0;
    }
}

// Five one-byte error counts under their sum, which covers the subvector from its type byte on.
void add_error_counts(proto_node *tree, frame_reader &value, int at, int length, int sum_field,
                      const int *const count_fields[5], int subtree_id)
{
    frame_reader counts = value;
    uint32_t sum = 0;
    for (int i = 0; i < 5; i++)
        sum += *value.u8();
    proto_node *item = proto_tree_add_item(tree, sum_field, at, length, sum);
    proto_node *counts_tree = proto_item_make_subtree(item, subtree_id);
    for (int i = 0; i < 5; i++)
        field_add(counts_tree, *count_fields[i], counts);
}

// One subvector, read from its own bytes only: FALSE, with nothing added, when its type or the
// value its type needs is not inside its length and the captured bytes.
int trmac_dissect_subvector(frame_reader sv, proto_node *tree)
{
    int length = *sv.u8();
    std::optional<uint8_t> type = sv.u8();
    if (!type || !sv.has(value_width(*type)))
        return FALSE;
    int at = sv.last();
    int item_length = length - 1;
    // The value's reads below cannot fail: value_width said how much of it each type needs.
    auto v16 = [&sv] { return *sv.peek_be16(); };
    auto v32 = [&sv] { return *sv.peek_be32(); };
    proto_tree_add_hidden_item(tree, hf_trmac_sv, at, 1, *type);
    switch (*type) {
    case 0x01:
        if (v16() < 4)
            proto_tree_add_text(tree, at, item_length, "Beacon Type: %s", beacon_type_texts[v16()]);
        else
            proto_tree_add_text(tree, at, item_length, "Beacon Type: Illegal value: %d", v16());
        break;
    case 0x02:
        proto_tree_add_item(tree, hf_trmac_naun, at, item_length, sv.bytes(6));
        break;
    case 0x03:
        proto_tree_add_text(tree, at, item_length, "Local Ring Number: 0x%04X (%d)", v16(), v16());
        break;
    case 0x04:
        proto_tree_add_text(tree, at, item_length, "Assign Physical Location: 0x%08X", v32());
        break;
    case 0x05:
        proto_tree_add_text(tree, at, item_length, "Soft Error Report Value: %d ms", v16() * 10);
        break;
    case 0x06:
        proto_tree_add_text(tree, at, item_length, "Enabled Function Classes: %04X", v16());
        break;
    case 0x07:
        proto_tree_add_text(tree, at, item_length, "Allowed Access Priority: %04X", v16());
        break;
    case 0x09:
        proto_tree_add_text(tree, at, item_length, "Correlator: %04X", v16());
        break;
    case 0x0A:
        proto_tree_add_text(
            tree, at, item_length, "Address of Last Neighbor Notification: %s", packet_ether_text(sv.bytes(6)));
        break;
    case 0x0B:
        proto_tree_add_text(tree, at, item_length, "Physical Location: 0x%08X", v32());
        break;
    case 0x20:
        proto_tree_add_text(tree, at, item_length, "Response Code: 0x%04X 0x%04X", v32(), *sv.peek_be32(2));
        break;
    case 0x21:
        proto_tree_add_text(tree, at, item_length, "Reserved: 0x%04X", v16());
        break;
    case 0x22:
        proto_tree_add_text(tree, at, item_length, "Product Instance ID: ...");
        break;
    case 0x23:
        proto_tree_add_text(tree, at, item_length, "Ring Station Microcode Level: ...");
        break;
    case 0x26:
    case 0x27: {
        int data_length = length - 2;
        proto_tree_add_text(tree,
                            at,
                            item_length,
                            "%s: ... (%d byte%s)",
                            *type == 0x26 ? "Wrap Data" : "Frame Forward",
                            data_length,
                            data_length == 1 ? "" : "s");
        break;
    }
    case 0x29:
        proto_tree_add_text(tree, at, item_length, "Ring Station Status Subvector: ...");
        break;
    case 0x2A:
        proto_tree_add_text(tree, at, item_length, "Transmit Status Code: %04X", v16());
        break;
    case 0x2B:
        proto_tree_add_text(tree, at, item_length, "Group Address: %08X", v32());
        break;
    case 0x2C:
        proto_tree_add_text(tree, at, item_length, "Functional Address: %08X", v32());
        break;
    case 0x2D: {
        static const int *const fields[5] = {&hf_trmac_errors_line,
                                             &hf_trmac_errors_internal,
                                             &hf_trmac_errors_burst,
                                             &hf_trmac_errors_ac,
                                             &hf_trmac_errors_abort};
        add_error_counts(tree, sv, at, item_length, hf_trmac_errors_iso, fields, ett_tr_ierr_cnt);
        break;
    }
    case 0x2E: {
        static const int *const fields[5] = {&hf_trmac_errors_lost,
                                             &hf_trmac_errors_congestion,
                                             &hf_trmac_errors_fc,
                                             &hf_trmac_errors_freq,
                                             &hf_trmac_errors_token};
        add_error_counts(tree, sv, at, item_length, hf_trmac_errors_noniso, fields, ett_tr_nerr_cnt);
        break;
    }
    case 0x30:
        proto_tree_add_text(tree, at, item_length, "Error Code: %04X", v16());
        break;
    default:
        proto_tree_add_text(tree, at, 1, "Unknown Sub-Vector: 0x%02X", *type);
        break;
    }
    return TRUE;
}

}  // namespace

void register_trmac()
{
    static field_reg fields[] = {
        {&hf_trmac_mv, {"Major Vector", "trmac.mvec", FT_UINT8, DISPLAY_HEX, trmac_major_vector_names}},
        {&hf_trmac_length, {"Total Length", "trmac.length", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_trmac_srcclass, {"Source Class", "trmac.srcclass", FT_UINT8, DISPLAY_HEX, trmac_class_names}},
        {&hf_trmac_dstclass, {"Destination Class", "trmac.dstclass", FT_UINT8, DISPLAY_HEX, trmac_class_names}},
        {&hf_trmac_sv, {"Sub-Vector", "trmac.svec", FT_UINT8, DISPLAY_HEX}},
        {&hf_trmac_errors_iso, {"Isolating Errors", "trmac.errors.iso", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_trmac_errors_line, {"Line Errors", "trmac.errors.line", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_trmac_errors_internal, {"Internal Errors", "trmac.errors.internal", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_trmac_errors_burst, {"Burst Errors", "trmac.errors.burst", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_trmac_errors_ac, {"A/C Errors", "trmac.errors.ac", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_trmac_errors_abort,
         {"Abort Delimiter Transmitted Errors", "trmac.errors.abort", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_trmac_errors_noniso, {"Non-Isolating Errors", "trmac.errors.noniso", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_trmac_errors_lost, {"Lost Frame Errors", "trmac.errors.lost", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_trmac_errors_congestion,
         {"Receiver Congestion Errors", "trmac.errors.congestion", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_trmac_errors_fc, {"Frame-Copied Errors", "trmac.errors.fc", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_trmac_errors_freq, {"Frequency Errors", "trmac.errors.freq", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_trmac_errors_token, {"Token Errors", "trmac.errors.token", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_trmac_naun, {"NAUN", "trmac.naun", FT_ETHER, DISPLAY_DECIMAL}},
    };
    static int *subtrees[] = {&ett_tr_mac, &ett_tr_ierr_cnt, &ett_tr_nerr_cnt};
    proto_trmac = proto_declare_protocol("Token-Ring Media Access Control", "trmac");
    proto_declare_fields(proto_trmac, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void dissect_trmac(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, MAJOR_VECTOR_HEADER, fd, tree))
        return;
    frame_reader r(pd, offset, MAJOR_VECTOR_HEADER);
    int length = *r.peek_be16();
    uint8_t command = *r.peek_u8(3);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "TR MAC");
    const char *name = packet_value_name(command, trmac_major_vector_names);
    if (name)
        packet_column_set_text(fd, COLFMT_INFO, name);
    else
        packet_column_set_format(fd, COLFMT_INFO, "Unknown Major Vector: %d", command);
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_trmac, offset, length);
    proto_node *mac_tree = proto_item_make_subtree(item, ett_tr_mac);
    proto_tree_add_item(mac_tree, hf_trmac_mv, offset + 3, 1, command);
    proto_tree_add_uint_labelled(mac_tree, hf_trmac_length, offset, 2, length, "Total Length: %d bytes", length);
    uint8_t classes = *r.peek_u8(2);
    proto_tree_add_item(mac_tree, hf_trmac_srcclass, offset + 2, 1, classes & 0x0F);
    proto_tree_add_item(mac_tree, hf_trmac_dstclass, offset + 2, 1, classes >> 4);
    // A vector no longer than its own header has no subvectors.
    if (length <= MAJOR_VECTOR_HEADER)
        return;
    // Each subvector is an element of its own inside the vector. The walk ends at the captured
    // bytes, and at a subvector that cannot be right (shorter than its length and type bytes,
    // running past the vector, or too short for its value): the rest of the vector is raw data.
    frame_reader walk(pd, offset + MAJOR_VECTOR_HEADER, length - MAJOR_VECTOR_HEADER);
    while (!walk.done()) {
        frame_reader here = walk.rest();
        int sv_length = *walk.peek_u8();
        frame_reader sv = walk.sub(sv_length);
        if (sv_length < 2 || !sv.fits() || !trmac_dissect_subvector(sv, mac_tree)) {
            packet_rest_as_data(here, mac_tree);
            break;
        }
    }
}
