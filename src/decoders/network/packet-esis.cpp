// ISO 9542 ES-IS: the fixed header with its checksum verdict and the ES Hello, IS Hello and
// Redirect bodies; a PDU cut short shows clipped text items instead of raw data.
#include <glib.h>

#include <cstdarg>

#include "column.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"
#include "text-format.h"

namespace {

constexpr uint8_t NLPID_ESIS = 0x82;
constexpr int ESIS_HEADER_LENGTH = 9;
constexpr uint8_t ESIS_VERSION = 1;
constexpr uint8_t TYPE_MASK = 0x1F;
constexpr uint8_t TYPE_ES_HELLO = 2;
constexpr uint8_t TYPE_IS_HELLO = 4;
constexpr uint8_t TYPE_REDIRECT = 6;

int proto_esis = -1;
int hf_esis_nlpi = -1;
int hf_esis_length = -1;
int hf_esis_version = -1;
int hf_esis_reserved = -1;
int hf_esis_type = -1;
int hf_esis_holdtime = -1;
int hf_esis_checksum = -1;
int ett_esis = 0;
int ett_esis_source_addresses = 0;

const value_name esis_pdu_type_names[] = {
    {TYPE_ES_HELLO, "ES HELLO"},
    {TYPE_IS_HELLO, "IS HELLO"},
    {TYPE_REDIRECT, "RD REQUEST"},
    {0, nullptr},
};

std::optional<uint8_t> byte_at(const uint8_t *pd, int offset)
{
    return frame_reader(pd, offset, 1).peek_u8();
}

// A length byte at offset and the NSAP or title after it: "<length name>: %2u Octets", then
// "<text name>: " and the bytes' text. The offset after them; nothing when the length byte was not
// captured.
std::optional<int> add_counted_nsap(const uint8_t *pd, int offset, proto_node *tree, const char *length_name,
                                    const char *text_name)
{
    std::optional<uint8_t> length = byte_at(pd, offset);
    if (!length)
        return std::nullopt;
    esis_add_bounded_text(offset, 1, tree, "%s: %2u Octets", length_name, *length);
    esis_add_bounded_text(
        offset + 1, *length, tree, "%s: %s", text_name, osi_nsap_text(frame_ptr(pd, offset + 1, *length), *length));
    return offset + 1 + *length;
}

void esis_dissect_esh(int variable_length, const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!tree)
        return;
    int at = offset + ESIS_HEADER_LENGTH;
    std::optional<uint8_t> count = byte_at(pd, at);
    if (!count)
        return;
    proto_node *item = esis_add_bounded_text(
        at, frame_bytes_left(at), tree, "Number of Source Addresses (SA, Format: NSAP) : %u", *count);
    proto_node *list = proto_item_make_subtree(item, ett_esis_source_addresses);
    variable_length--;
    at++;
    for (unsigned i = 0; i < *count; i++) {
        int start = at;
        std::optional<int> next = add_counted_nsap(pd, at, list, "SAL", " SA");
        if (!next)
            break;
        at = *next;
        variable_length -= at - start;
    }
    osi_dissect_options(variable_length, pd, at, fd, tree);
}

void esis_dissect_ish(int variable_length, const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!tree)
        return;
    int at = offset + ESIS_HEADER_LENGTH;
    std::optional<uint8_t> netl = byte_at(pd, at);
    if (!netl)
        return;
    esis_add_bounded_text(at, *netl + 1, tree, "### Network Entity Titel Section ###");
    int next = *add_counted_nsap(pd, at, tree, "NETL", " NET");
    osi_dissect_options(variable_length - (next - at), pd, next, fd, tree);
}

void esis_dissect_rd(int variable_length, const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!tree)
        return;
    int at = offset + ESIS_HEADER_LENGTH;
    std::optional<uint8_t> dal = byte_at(pd, at);
    if (!dal)
        return;
    esis_add_bounded_text(at, *dal + 1, tree, "### Destination Address Section ###");
    int snpa_at = *add_counted_nsap(pd, at, tree, "DAL", " DA ");

    std::optional<uint8_t> bsnpal = byte_at(pd, snpa_at);
    if (!bsnpal)
        return;
    esis_add_bounded_text(snpa_at, *bsnpal + 1, tree, "###  Subnetwork Address Section ###");
    esis_add_bounded_text(snpa_at, 1, tree, "BSNPAL: %2u Octets", *bsnpal);
    esis_add_bounded_text(
        snpa_at + 1, *bsnpal, tree, " BSNPA: %s", osi_system_id_text(frame_ptr(pd, snpa_at + 1, *bsnpal), *bsnpal));

    int title_at = snpa_at + 1 + *bsnpal;
    std::optional<uint8_t> netl = byte_at(pd, title_at);
    if (!netl)
        return;
    int options_at = title_at + 1;
    if (*netl == 0) {
        esis_add_bounded_text(title_at, 1, tree, "### No Network Entity Title Section ###");
    } else {
        esis_add_bounded_text(title_at, 1, tree, "### Network Entity Title Section ###");
        options_at = *add_counted_nsap(pd, title_at, tree, "NETL", " NET");
    }
    osi_dissect_options(variable_length - (options_at - at), pd, options_at, fd, tree);
}

void dissect_esis(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "ESIS");
    int captured = frame_bytes_left(offset);
    if (captured < ESIS_HEADER_LENGTH) {
        esis_add_bounded_text(offset,
                              ESIS_HEADER_LENGTH,
                              tree,
                              "Not enough capture data for header (%d vs %d)",
                              ESIS_HEADER_LENGTH,
                              captured);
        return;
    }
    frame_reader header(pd, offset, ESIS_HEADER_LENGTH);
    uint8_t length = *header.peek_u8(1);
    uint8_t version = *header.peek_u8(2);
    if (version != ESIS_VERSION) {
        esis_add_bounded_text(offset, captured, tree, "Unknown ESIS version (%d vs %d)", version, ESIS_VERSION);
        return;
    }
    uint8_t type_byte = *header.peek_u8(4);
    uint16_t holding_time = *header.peek_be16(5);
    uint16_t checksum = *header.peek_be16(7);
    uint8_t type = type_byte & TYPE_MASK;
    const char *type_text = packet_value_name_or(type, esis_pdu_type_names, "Unknown (0x%x)");
    packet_column_set_text(fd, COLFMT_INFO, type_text);

    proto_node *esis_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_esis, offset, captured);
        esis_tree = proto_item_make_subtree(item, ett_esis);
        field_add(esis_tree, hf_esis_nlpi, header);
        field_add(esis_tree, hf_esis_length, header);
        field_add(esis_tree, hf_esis_version, header);
        field_add(esis_tree, hf_esis_reserved, header);
        proto_tree_add_uint_labelled(esis_tree,
                                     hf_esis_type,
                                     offset + 4,
                                     1,
                                     type,
                                     "PDU Type      : %s (R:%s%s%s)",
                                     type_text,
                                     type_byte & 0x80 ? "1" : "0",
                                     type_byte & 0x40 ? "1" : "0",
                                     type_byte & 0x20 ? "1" : "0");
        proto_tree_add_uint_labelled(
            esis_tree, hf_esis_holdtime, offset + 5, 2, holding_time, "Holding Time  : %u seconds", holding_time);
        proto_tree_add_uint_labelled(esis_tree,
                                     hf_esis_checksum,
                                     offset + 7,
                                     2,
                                     checksum,
                                     "Checksum      : 0x%x ( %s )",
                                     checksum,
                                     osi_checksum_verdict(frame_ptr(pd, offset, length), length, checksum));
    }

    // What the length indicator leaves for the body and the options; negative when it claims less
    // than the fixed header.
    int variable_length = length - ESIS_HEADER_LENGTH;
    switch (type) {
    case TYPE_ES_HELLO:
        esis_dissect_esh(variable_length, pd, offset, fd, esis_tree);
        break;
    case TYPE_IS_HELLO:
        esis_dissect_ish(variable_length, pd, offset, fd, esis_tree);
        break;
    case TYPE_REDIRECT:
        esis_dissect_rd(variable_length, pd, offset, fd, esis_tree);
        break;
    default:
        esis_add_bounded_text(offset, captured, tree, "unknown esis packet type");
        break;
    }
}

}  // namespace

proto_node *esis_add_bounded_text(int start, int length, proto_node *tree, const char *format, ...)
{
    int captured = frame_bytes_left(start);
    if (!tree || captured == 0)
        return nullptr;
    char label[ITEM_LABEL_LENGTH];
    va_list ap;
    va_start(ap, format);
    text_vformat(label, sizeof label, format, ap);
    va_end(ap);
    if (length < 0)
        length = 0;
    return proto_tree_add_text(tree, start, length < captured ? length : captured, "%s", label);
}

void register_esis()
{
    static field_reg fields[] = {
        {&hf_esis_nlpi, {"Network Layer Protocol Identifier", "esis.nlpi", FT_UINT8, DISPLAY_HEX, osi_nlpid_names}},
        {&hf_esis_length, {"PDU Length    ", "esis.length", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_esis_version, {"Version (==1) ", "esis.ver", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_esis_reserved, {"Reserved(==0) ", "esis.res", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_esis_type, {"PDU Type      ", "esis.type", FT_UINT8, DISPLAY_DECIMAL, esis_pdu_type_names, 0xFF}},
        {&hf_esis_holdtime, {"Holding Time  ", "esis.htime", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, " s"}},
        {&hf_esis_checksum, {"Checksum      ", "esis.chksum", FT_UINT16, DISPLAY_HEX}},
    };
    static int *subtrees[] = {&ett_esis, &ett_esis_source_addresses};
    proto_esis = proto_declare_protocol("ISO 9542 ESIS Routeing Information Exchange Protocol", "esis");
    proto_declare_fields(proto_esis, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_esis()
{
    dispatch_table_add("osinl", NLPID_ESIS, dissect_esis);
}
