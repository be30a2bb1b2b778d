// ISO 8473 CLNP: the fixed part, the addresses, segmentation and options, and the hand-off of
// transport data to COTP; also the one-byte header of the inactive subset.
#include <string>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr uint8_t NLPID_CLNP = 0x81;
constexpr uint8_t NLPID_INACTIVE_SUBSET = 0x00;
constexpr int CLNP_FIXED_LENGTH = 9;
constexpr int CLNP_SEGMENTATION_LENGTH = 6;
constexpr uint8_t CLNP_VERSION = 1;

constexpr uint8_t FLAG_SP = 0x80;  // segmentation permitted
constexpr uint8_t FLAG_MS = 0x40;  // more segments
constexpr uint8_t FLAG_ER = 0x20;  // error report wanted
constexpr uint8_t TYPE_MASK = 0x1F;
constexpr uint8_t TYPE_DT = 0x1C;
constexpr uint8_t TYPE_MD = 0x1D;
constexpr uint8_t COTP_SELECTOR = 0x21;

int proto_clnp = -1;
int hf_clnp_id = -1;
int hf_clnp_length = -1;
int hf_clnp_version = -1;
int hf_clnp_ttl = -1;
int hf_clnp_type = -1;
int hf_clnp_pdu_length = -1;
int hf_clnp_checksum = -1;
int hf_clnp_dest_length = -1;
int hf_clnp_dest = -1;
int hf_clnp_src_length = -1;
int hf_clnp_src = -1;
int ett_clnp = 0;

const value_name clnp_pdu_type_names[] = {
    {0x1C, "DT"},
    {0x1D, "MD"},
    {0x01, "ER"},
    {0x1E, "ERQ"},
    {0x1F, "ERP"},
    {0, nullptr},
};

// One address of the header: its length byte and its bytes, added to the tree when there is one.
// FALSE when the address does not fit in what is left of the header.
int add_address(proto_node *tree, frame_reader &header, int hf_length, int hf_address, const char *label,
                const uint8_t **bytes, int *length)
{
    field_read length_read = field_add(tree, hf_length, header);
    if (!length_read)
        return FALSE;
    frame_reader address = header.sub(static_cast<int>(length_read.value));
    if (!address.fits()) {
        packet_rest_as_data(address, tree);
        return FALSE;
    }
    *length = static_cast<int>(length_read.value);
    *bytes = address.bytes(*length);
    proto_tree_add_bytes_labelled(
        tree, hf_address, address.last(), *length, *bytes, "%s%s", label, osi_nsap_text(*bytes, *length));
    return TRUE;
}

void dissect_inactive_subset(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_clnp, offset, 1);
        proto_tree_add_uint_labelled(
            proto_item_make_subtree(item, ett_clnp), hf_clnp_id, offset, 1, 0, "Inactive subset");
    }
    // TPDUs that COTP cannot decode are still shown, as raw data.
    if (!cotp_dissect_tpdus(pd, offset + 1, fd, tree, TRUE))
        dissect_data(pd, offset + 1, fd, tree);
}

void dissect_clnp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "CLNP");
    frame_reader fixed(pd, offset, CLNP_FIXED_LENGTH);
    if (fixed.peek_u8() == NLPID_INACTIVE_SUBSET) {
        dissect_inactive_subset(pd, offset, fd, tree);
        return;
    }
    if (!packet_need_bytes(pd, offset, CLNP_FIXED_LENGTH, fd, tree))
        return;
    if (*fixed.peek_u8(2) != CLNP_VERSION) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    int header_length = *fixed.peek_u8(1);
    uint8_t lifetime = *fixed.peek_u8(3);
    uint8_t type_byte = *fixed.peek_u8(4);
    uint16_t segment_length = *fixed.peek_be16(5);
    uint16_t checksum = *fixed.peek_be16(7);
    uint8_t type = type_byte & TYPE_MASK;
    char type_text[32];
    g_strlcpy(type_text, packet_value_name_or(type, clnp_pdu_type_names, "Unknown (0x%02x)"), sizeof type_text);
    std::string flags;
    if (type_byte & FLAG_SP)
        flags += "S ";
    if (type_byte & FLAG_MS)
        flags += "M ";
    if (type_byte & FLAG_ER)
        flags += "E ";

    proto_node *clnp_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_clnp, offset, header_length);
        clnp_tree = proto_item_make_subtree(item, ett_clnp);
        field_add(clnp_tree, hf_clnp_id, fixed);
        field_add(clnp_tree, hf_clnp_length, fixed);
        field_add(clnp_tree, hf_clnp_version, fixed);
        proto_tree_add_uint_labelled(
            clnp_tree, hf_clnp_ttl, offset + 3, 1, lifetime, "Holding Time : %u (%u secs)", lifetime, lifetime / 2u);
        proto_tree_add_uint_labelled(clnp_tree,
                                     hf_clnp_type,
                                     offset + 4,
                                     1,
                                     type_byte,
                                     "PDU Type     : 0x%02x (%s%s)",
                                     type_byte,
                                     flags.c_str(),
                                     type_text);
        proto_tree_add_item(clnp_tree, hf_clnp_pdu_length, offset + 5, 2, segment_length);
        proto_tree_add_uint_labelled(
            clnp_tree, hf_clnp_checksum, offset + 7, 2, checksum, "Checksum     : 0x%04x", checksum);
    }
    if (!frame_has_bytes(offset, header_length)) {
        packet_column_set_format(fd, COLFMT_INFO, "%s NPDU %s", type_text, flags.c_str());
        dissect_data(pd, offset, fd, tree);
        return;
    }

    // The rest of the header, up to its length: addresses, segmentation part, options. A length
    // that runs past it leaves the rest of the header as raw data and the data undecoded.
    int data_offset = offset + (header_length > CLNP_FIXED_LENGTH ? header_length : CLNP_FIXED_LENGTH);
    frame_reader header(
        pd, offset + CLNP_FIXED_LENGTH, header_length > CLNP_FIXED_LENGTH ? header_length - CLNP_FIXED_LENGTH : 0);
    const uint8_t *dest = nullptr;
    const uint8_t *src = nullptr;
    int dest_length = 0;
    int src_length = 0;
    unsigned segment_offset = 0;
    bool whole = false;
    if (add_address(clnp_tree, header, hf_clnp_dest_length, hf_clnp_dest, " DA : ", &dest, &dest_length)) {
        packet_column_set_text(fd, COLFMT_RES_NET_DST, osi_nsap_text(dest, dest_length));
        if (add_address(clnp_tree, header, hf_clnp_src_length, hf_clnp_src, " SA : ", &src, &src_length)) {
            packet_column_set_text(fd, COLFMT_RES_NET_SRC, osi_nsap_text(src, src_length));
            whole = true;
        }
    }
    if (whole && (type_byte & FLAG_SP)) {
        frame_reader segmentation = header.sub(CLNP_SEGMENTATION_LENGTH);
        if (segmentation.fits()) {
            int at = segmentation.offset();
            uint16_t unit = *segmentation.be16();
            segment_offset = *segmentation.be16();
            uint16_t total = *segmentation.be16();
            proto_tree_add_text(clnp_tree, at, 2, "Data unit identifier: %06u", unit);
            proto_tree_add_text(clnp_tree, at + 2, 2, "Segment offset      : %6u", segment_offset);
            proto_tree_add_text(clnp_tree, at + 4, 2, "Total length        : %6u", total);
        } else {
            packet_rest_as_data(segmentation, clnp_tree);
            whole = false;
        }
    }
    if (whole)
        osi_dissect_options(header.left(), pd, header.offset(), fd, clnp_tree);

    // Whatever follows the segment belongs to no later decoder.
    decode_state_narrow(offset + segment_length);
    if (segment_offset != 0) {
        packet_column_set_format(
            fd, COLFMT_INFO, "Fragmented %s NPDU %s(off=%u)", type_text, flags.c_str(), segment_offset);
        dissect_data(pd, data_offset, fd, tree);
        return;
    }
    if (whole && data_offset < dstate.captured_length && (type == TYPE_DT || type == TYPE_MD) && dest_length > 0 &&
        dest[dest_length - 1] == COTP_SELECTOR && cotp_dissect_tpdus(pd, data_offset, fd, tree, FALSE))
        return;
    packet_column_set_format(fd, COLFMT_INFO, "%s NPDU %s", type_text, flags.c_str());
    dissect_data(pd, data_offset, fd, tree);
}

}  // namespace

void register_clnp()
{
    static field_reg fields[] = {
        {&hf_clnp_id, {"Network Layer Protocol Identifier", "clnp.nlpi", FT_UINT8, DISPLAY_HEX, osi_nlpid_names}},
        {&hf_clnp_length, {"HDR Length   ", "clnp.len", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_clnp_version, {"Version      ", "clnp.version", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_clnp_ttl, {"Holding Time ", "clnp.ttl", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_clnp_type, {"PDU Type     ", "clnp.type", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_clnp_pdu_length, {"PDU length   ", "clnp.pdu.len", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_clnp_checksum, {"Checksum     ", "clnp.checksum", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_clnp_dest_length, {"DAL ", "clnp.dsap.len", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_clnp_dest, {" DA ", "clnp.dsap", FT_BYTES, DISPLAY_NONE}},
        {&hf_clnp_src_length, {"SAL ", "clnp.ssap.len", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_clnp_src, {" SA ", "clnp.ssap", FT_BYTES, DISPLAY_NONE}},
    };
    static int *subtrees[] = {&ett_clnp};
    proto_clnp = proto_declare_protocol("ISO 8473 CLNP ConnectionLess Network Protocol", "clnp");
    proto_declare_fields(proto_clnp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_clnp()
{
    dispatch_table_add("osinl", NLPID_CLNP, dissect_clnp);
    dispatch_table_add("osinl", NLPID_INACTIVE_SUBSET, dissect_clnp);
}
