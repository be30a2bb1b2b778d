// IS-IS: the common header and the hand-off by PDU type, and what the PDU types share: the CLV
// walker, the common CLV bodies and the LSP id item. Short or inconsistent lengths show as clipped
// text items; an IS-IS PDU leaves no raw data.
#include <glib.h>

#include <string>

#include "column.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"
#include "text-format.h"

namespace {

constexpr uint8_t NLPID_ISIS = 0x83;
constexpr int ISIS_HEADER_LENGTH = 8;
constexpr uint8_t ISIS_VERSION = 1;
constexpr uint8_t TYPE_MASK = 0x1F;
constexpr int CLV_HEADER_LENGTH = 2;
constexpr int IPV4_ADDRESS_LENGTH = 4;
constexpr int LSP_ID_LENGTH = 8;
constexpr uint8_t AUTH_CLEAR_TEXT = 1;

enum {
    TYPE_L1_HELLO = 15,
    TYPE_L2_HELLO = 16,
    TYPE_P2P_HELLO = 17,
    TYPE_L1_LSP = 18,
    TYPE_L2_LSP = 20,
    TYPE_L1_CSNP = 24,
    TYPE_L2_CSNP = 25,
    TYPE_L1_PSNP = 26,
    TYPE_L2_PSNP = 27,
};

int proto_isis = -1;
int hf_isis_irpd = -1;
int hf_isis_header_length = -1;
int hf_isis_version = -1;
int hf_isis_system_id_length = -1;
int hf_isis_type = -1;
int hf_isis_version2 = -1;
int hf_isis_reserved = -1;
int hf_isis_max_area_addresses = -1;
int ett_isis = 0;

const value_name isis_pdu_type_names[] = {
    {TYPE_L1_HELLO, "L1 HELLO"},
    {TYPE_L2_HELLO, "L2 HELLO"},
    {TYPE_P2P_HELLO, "P2P HELLO"},
    {TYPE_L1_LSP, "L1 LSP"},
    {TYPE_L2_LSP, "L2 LSP"},
    {TYPE_L1_CSNP, "L1 CSNP"},
    {TYPE_L2_CSNP, "L2 CSNP"},
    {TYPE_L1_PSNP, "L1 PSNP"},
    {TYPE_L2_PSNP, "L2 PSNP"},
    {0, nullptr},
};

typedef void (*isis_pdu_decoder)(int type, int header_length, const uint8_t *pd, int offset, frame_data *fd,
                                 proto_node *tree);

isis_pdu_decoder pdu_decoder(int type)
{
    switch (type) {
    case TYPE_L1_HELLO:
    case TYPE_L2_HELLO:
    case TYPE_P2P_HELLO:
        return isis_dissect_hello_pdu;
    case TYPE_L1_LSP:
    case TYPE_L2_LSP:
        return isis_dissect_lsp_pdu;
    case TYPE_L1_CSNP:
    case TYPE_L2_CSNP:
        return isis_dissect_csnp_pdu;
    case TYPE_L1_PSNP:
    case TYPE_L2_PSNP:
        return isis_dissect_psnp_pdu;
    }
    return nullptr;
}

const char *bit_text(uint8_t byte, uint8_t bit)
{
    return byte & bit ? "1" : "0";
}

void dissect_isis(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "ISIS");
    if (!isis_fixed_part_captured(offset, ISIS_HEADER_LENGTH, tree))
        return;
    int captured = frame_bytes_left(offset);
    frame_reader header(pd, offset, ISIS_HEADER_LENGTH);
    uint8_t header_length = *header.peek_u8(1);
    uint8_t version = *header.peek_u8(2);
    if (version != ISIS_VERSION) {
        esis_add_bounded_text(offset, captured, tree, "Unknown ISIS version (%d vs %d)", version, ISIS_VERSION);
        return;
    }
    uint8_t type_byte = *header.peek_u8(4);
    uint8_t type = type_byte & TYPE_MASK;
    const char *type_text = packet_value_name_or(type, isis_pdu_type_names, "Unknown (0x%x)");
    packet_column_set_text(fd, COLFMT_INFO, type_text);
    // Everything after the Info column is tree items only.
    if (!tree)
        return;

    proto_node *item = proto_tree_add_item(tree, proto_isis, offset, captured);
    proto_node *isis_tree = proto_item_make_subtree(item, ett_isis);
    field_add(isis_tree, hf_isis_irpd, header);
    field_add(isis_tree, hf_isis_header_length, header);
    field_add(isis_tree, hf_isis_version, header);
    field_add(isis_tree, hf_isis_system_id_length, header);
    header.skip(1);
    proto_tree_add_uint_labelled(isis_tree,
                                 hf_isis_type,
                                 header.last(),
                                 1,
                                 type,
                                 "Type               : %s (R:%s%s%s)",
                                 type_text,
                                 bit_text(type_byte, 0x80),
                                 bit_text(type_byte, 0x40),
                                 bit_text(type_byte, 0x20));
    field_add(isis_tree, hf_isis_version2, header);
    field_add(isis_tree, hf_isis_reserved, header);
    field_add(isis_tree, hf_isis_max_area_addresses, header);

    int fixed_part = offset + ISIS_HEADER_LENGTH;
    isis_pdu_decoder decode = pdu_decoder(type);
    if (decode)
        decode(type, header_length, pd, fixed_part, fd, isis_tree);
    else
        esis_add_bounded_text(fixed_part, frame_bytes_left(fixed_part), tree, "unknown ISIS packet type");
}

const isis_clv_row *find_clv_row(const isis_clv_row *table, uint8_t code)
{
    for (const isis_clv_row *row = table; row->body; row++) {
        if (row->code == code)
            return row;
    }
    return nullptr;
}

}  // namespace

int isis_fixed_part_captured(int offset, int length, proto_node *tree)
{
    int captured = frame_bytes_left(offset);
    if (captured >= length)
        return TRUE;
    esis_add_bounded_text(offset, length, tree, "not enough capture data for header (%d vs %d)", length, captured);
    return FALSE;
}

void isis_dissect_pdu_clvs(const isis_clv_row *table, int pdu_length, int header_length, const uint8_t *pd, int offset,
                           frame_data *fd, proto_node *tree, int unknown_subtree)
{
    int clv_length = pdu_length - header_length;
    if (clv_length < 0) {
        esis_add_bounded_text(offset, header_length, tree, "packet header length %d went beyond packet", header_length);
        return;
    }
    isis_dissect_clvs(table, clv_length, pd, offset, fd, tree, unknown_subtree);
}

void isis_dissect_clvs(const isis_clv_row *table, int length, const uint8_t *pd, int offset, frame_data *fd,
                       proto_node *tree, int unknown_subtree)
{
    int remaining = length;
    while (remaining > 0) {
        frame_reader header(pd, offset, CLV_HEADER_LENGTH);
        std::optional<uint8_t> code = header.peek_u8(0);
        std::optional<uint8_t> clv_length = header.peek_u8(1);
        if (!clv_length) {
            // The capture ends inside the code and length bytes.
            esis_add_bounded_text(offset,
                                  CLV_HEADER_LENGTH,
                                  tree,
                                  "Short CLV header (%d vs %d)",
                                  CLV_HEADER_LENGTH,
                                  frame_bytes_left(offset));
            return;
        }
        int clv_size = *clv_length + CLV_HEADER_LENGTH;
        if (clv_size > remaining) {
            esis_add_bounded_text(
                offset + CLV_HEADER_LENGTH, clv_size, tree, "Short CLV header (%d vs %d)", clv_size, remaining);
            return;
        }
        remaining -= clv_size;
        const isis_clv_row *row = find_clv_row(table, *code);
        if (row) {
            proto_node *item = proto_tree_add_text(tree, offset, clv_size, "%s (%d)", row->name, *clv_length);
            row->body(pd, offset + CLV_HEADER_LENGTH, *clv_length, fd, proto_item_make_subtree(item, *row->subtree));
        } else {
            proto_node *item = proto_tree_add_text(tree, offset, clv_size, "Unknown code (%d:%d)", *code, *clv_length);
            proto_item_make_subtree(item, unknown_subtree);
        }
        offset += clv_size;
    }
}

void isis_dissect_address_list(const uint8_t *pd, int offset, int length, proto_node *tree, int kind)
{
    const bool prefixes = kind == ISIS_PREFIX_NEIGHBORS;
    frame_reader r(pd, offset, length);
    while (r.element_left() > 0) {
        int at = r.offset();
        int left = r.element_left();
        if (left == 1) {
            if (prefixes)
                esis_add_bounded_text(at, 0, tree, "Zero payload space after length in prefix neighbor");
            else
                esis_add_bounded_text(at, 0, tree, "short address (no length for payload)");
            return;
        }
        std::optional<uint8_t> address_length = r.u8();
        // Nothing of this address was captured: a clipped text would show nothing either.
        if (!address_length)
            return;
        // What the CLV holds after the length byte, or less where the capture ends first.
        int have = r.left();
        if (*address_length > have) {
            if (prefixes)
                esis_add_bounded_text(
                    at, left - 1, tree, "Interal length of prefix neighbor too long (%d vs %d)", *address_length, have);
            else
                esis_add_bounded_text(
                    at, left - 1, tree, "short address, packet say %d, we have %d left", *address_length, have);
            return;
        }
        const uint8_t *address = r.bytes(*address_length);
        proto_tree_add_text(tree,
                            at,
                            *address_length + 1,
                            "Area address (%d): %s",
                            *address_length,
                            prefixes ? osi_area_text(address, *address_length)
                                     : osi_nsap_text(address, *address_length));
    }
}

void isis_dissect_area_clv(const uint8_t *pd, int offset, int length, frame_data *, proto_node *tree)
{
    isis_dissect_address_list(pd, offset, length, tree, ISIS_AREA_ADDRESSES);
}

void isis_dissect_auth_clv(const uint8_t *pd, int offset, int length, frame_data *, proto_node *tree,
                           const char *prefix)
{
    frame_reader r(pd, offset, length);
    std::optional<uint8_t> type = r.u8();
    if (!type)
        return;
    char head[64];
    if (*type == AUTH_CLEAR_TEXT)
        text_format(head, sizeof head, "type 1, clear text (0x%02x): ", length - 1);
    else
        text_format(head, sizeof head, "type 0x%02x, (must be 1) (0x%02x): ", *type, length - 1);
    std::string text = head;
    if (*type == AUTH_CLEAR_TEXT) {
        if (length == 1)
            text += "<<no password found!!!>>";
        // The password's captured characters, up to a zero byte.
        for (std::optional<uint8_t> c = r.u8(); c && *c != 0; c = r.u8())
            text += static_cast<char>(*c);
    }
    proto_tree_add_text(tree, offset, length, "%s %s", prefix, text.c_str());
    if (*type != AUTH_CLEAR_TEXT && length > 1)
        esis_add_bounded_text(offset + 1, length - 1, tree, "Unknown autheticion type");
}

void isis_dissect_ipv4_addr_clv(const uint8_t *pd, int offset, int length, frame_data *, proto_node *tree, int hf)
{
    frame_reader r(pd, offset, length);
    while (r.element_left() > 0) {
        if (!r.has(IPV4_ADDRESS_LENGTH)) {
            esis_add_bounded_text(r.offset(),
                                  r.element_left(),
                                  tree,
                                  "Short ip interface address (%d vs %d)",
                                  r.left(),
                                  IPV4_ADDRESS_LENGTH);
            return;
        }
        field_add(tree, hf, r);
    }
}

void isis_dissect_nlpid_clv(const uint8_t *pd, int offset, int length, frame_data *, proto_node *tree)
{
    if (!tree)
        return;
    frame_reader r(pd, offset, length);
    std::string text = length == 0 ? "--none--" : "";
    // The captured ones: a list cut by the capture ends there.
    for (std::optional<uint8_t> nlpid = r.u8(); nlpid; nlpid = r.u8()) {
        char one[8];
        text_format(one, sizeof one, "%s0x%02x", text.empty() ? "" : ", ", *nlpid);
        text += one;
    }
    proto_tree_add_text(tree, offset, length, "NLPID: %s", text.c_str());
}

void isis_add_lsp_id_item(const char *label, proto_node *tree, int offset, const uint8_t *pd)
{
    frame_reader r(pd, offset, LSP_ID_LENGTH);
    const uint8_t *id = r.bytes(LSP_ID_LENGTH);
    if (!id)
        return;
    proto_tree_add_text(
        tree, offset, LSP_ID_LENGTH, "%s: %s.%02x-%02x", label, osi_system_id_text(id, 6), id[6], id[7]);
}

void register_isis()
{
    static field_reg fields[] = {
        {&hf_isis_irpd,
         {"Intra Domain Routing Protocol Discriminator", "isis.irpd", FT_UINT8, DISPLAY_HEX, osi_nlpid_names}},
        {&hf_isis_header_length, {"PDU Header Length  ", "isis.len", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_isis_version, {"Version (==1)      ", "isis.version", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_isis_system_id_length, {"System ID Length   ", "isis.sysid_len", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_isis_type, {"PDU Type          :", "isis.type", FT_UINT8, DISPLAY_DECIMAL, isis_pdu_type_names, 0xFF}},
        {&hf_isis_version2, {"Version2 (==1)     ", "isis.version2", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_isis_reserved, {"Reserved (==0)     ", "isis.reserved", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_isis_max_area_addresses, {"Max.AREAs: (0==3)  ", "isis.max_area_adr", FT_UINT8, DISPLAY_DECIMAL}},
    };
    static int *subtrees[] = {&ett_isis};
    proto_isis = proto_declare_protocol("ISO 10598 ISIS InTRA Domain Routeing Information Exchange Protocol", "isis");
    proto_declare_fields(proto_isis, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_isis()
{
    dispatch_table_add("osinl", NLPID_ISIS, dissect_isis);
}
