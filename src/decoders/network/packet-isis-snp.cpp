// IS-IS complete and partial sequence numbers PDUs: their fixed parts and their CLVs of LSP entries
// and authentication.
#include "decoder-entries.h"
#include "field-add.h"

namespace {

constexpr int CSNP_FIXED_LENGTH = 25;
constexpr int PSNP_FIXED_LENGTH = 9;
constexpr int SOURCE_ID_LENGTH = 7;
constexpr int LSP_ID_LENGTH = 8;
constexpr int LSP_ENTRY_LENGTH = 16;
// The number the short-entry text has always compared the remainder with.
constexpr int LSP_ENTRY_REPORTED_MINIMUM = 9;

enum {
    TYPE_L1_CSNP = 24,
    TYPE_L1_PSNP = 26,
};

int proto_isis_csnp = -1;
int hf_isis_csnp_pdu_length = -1;
int ett_isis_csnp = 0;
int ett_isis_csnp_lsp_entries = 0;
int ett_isis_csnp_auth = 0;
int ett_isis_csnp_clv_unknown = 0;

int proto_isis_psnp = -1;
int hf_isis_psnp_pdu_length = -1;
int ett_isis_psnp = 0;
int ett_isis_psnp_lsp_entries = 0;
int ett_isis_psnp_auth = 0;
int ett_isis_psnp_clv_unknown = 0;

void isis_snp_lsp_entries_clv(const uint8_t *pd, int offset, int length, frame_data *, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    while (r.element_left() > 0) {
        // A remainder too short for a whole entry (or cut by the capture) ends the list.
        if (!r.has(LSP_ENTRY_LENGTH)) {
            esis_add_bounded_text(r.offset(),
                                  r.element_left(),
                                  tree,
                                  "Short SNP header entry (%d vs %d)",
                                  r.left(),
                                  LSP_ENTRY_REPORTED_MINIMUM);
            return;
        }
        uint16_t remaining_life = *r.be16();
        proto_tree_add_text(tree, r.last(), 2, "Remaining life      : %d", remaining_life);
        isis_add_lsp_id_item("LSP ID              ", tree, r.offset(), pd);
        r.skip(LSP_ID_LENGTH);
        uint32_t sequence = *r.be32();
        proto_tree_add_text(tree, r.last(), 4, "LSP Sequence Number : 0x%04x", sequence);
        uint16_t checksum = *r.be16();
        proto_tree_add_text(tree, r.last(), 2, "LSP checksum        : 0x%02x", checksum);
    }
}

void isis_snp_area_auth_clv(const uint8_t *pd, int offset, int length, frame_data *fd, proto_node *tree)
{
    isis_dissect_auth_clv(pd, offset, length, fd, tree, "Per area authentication");
}

void isis_snp_domain_auth_clv(const uint8_t *pd, int offset, int length, frame_data *fd, proto_node *tree)
{
    isis_dissect_auth_clv(pd, offset, length, fd, tree, "Per domain authentication");
}

// Both PDUs of a level share the table, and with it the CSNP's subtree ids.
const isis_clv_row l1_snp_clvs[] = {
    {9, "LSP entries", &ett_isis_csnp_lsp_entries, isis_snp_lsp_entries_clv},
    {10, "Authentication(non spec)", &ett_isis_csnp_auth, isis_snp_area_auth_clv},
    {133, "Authentication", &ett_isis_csnp_auth, isis_snp_area_auth_clv},
    {0, nullptr, nullptr, nullptr},
};

const isis_clv_row l2_snp_clvs[] = {
    {9, "LSP entries", &ett_isis_csnp_lsp_entries, isis_snp_lsp_entries_clv},
    {10, "Authentication(non spec)", &ett_isis_csnp_auth, isis_snp_domain_auth_clv},
    {133, "Authentication", &ett_isis_csnp_auth, isis_snp_domain_auth_clv},
    {0, nullptr, nullptr, nullptr},
};

// The source id after the PDU length, labelled with the PDU's own spacing.
void add_source_id(proto_node *tree, frame_reader &r, const char *label)
{
    const uint8_t *source_id = r.bytes(SOURCE_ID_LENGTH);
    if (source_id)
        proto_tree_add_text(
            tree, r.last(), SOURCE_ID_LENGTH, "%s: %s", label, osi_system_id_text(source_id, SOURCE_ID_LENGTH));
}

}  // namespace

void isis_dissect_csnp_pdu(int type, int header_length, const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!isis_fixed_part_captured(offset, CSNP_FIXED_LENGTH, tree))
        return;
    frame_reader r(pd, offset, CSNP_FIXED_LENGTH);
    proto_node *item = proto_tree_add_item(tree, proto_isis_csnp, offset, frame_bytes_left(offset));
    proto_node *csnp_tree = proto_item_make_subtree(item, ett_isis_csnp);
    uint16_t pdu_length = field_add(csnp_tree, hf_isis_csnp_pdu_length, r).value;
    add_source_id(csnp_tree, r, "Source id    ");
    isis_add_lsp_id_item("Start LSP id ", csnp_tree, r.offset(), pd);
    r.skip(LSP_ID_LENGTH);
    isis_add_lsp_id_item("End   LSP id ", csnp_tree, r.offset(), pd);
    isis_dissect_pdu_clvs(type == TYPE_L1_CSNP ? l1_snp_clvs : l2_snp_clvs,
                          pdu_length,
                          header_length,
                          pd,
                          offset + CSNP_FIXED_LENGTH,
                          fd,
                          csnp_tree,
                          ett_isis_csnp_clv_unknown);
}

void isis_dissect_psnp_pdu(int type, int header_length, const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!isis_fixed_part_captured(offset, PSNP_FIXED_LENGTH, tree))
        return;
    frame_reader r(pd, offset, PSNP_FIXED_LENGTH);
    proto_node *item = proto_tree_add_item(tree, proto_isis_psnp, offset, frame_bytes_left(offset));
    proto_node *psnp_tree = proto_item_make_subtree(item, ett_isis_psnp);
    uint16_t pdu_length = field_add(psnp_tree, hf_isis_psnp_pdu_length, r).value;
    add_source_id(psnp_tree, r, "Source id");
    isis_dissect_pdu_clvs(type == TYPE_L1_PSNP ? l1_snp_clvs : l2_snp_clvs,
                          pdu_length,
                          header_length,
                          pd,
                          offset + PSNP_FIXED_LENGTH,
                          fd,
                          psnp_tree,
                          ett_isis_psnp_clv_unknown);
}

void register_isis_csnp()
{
    static field_reg fields[] = {
        {&hf_isis_csnp_pdu_length, {"PDU length", "isis_csnp.pdu_length", FT_UINT16, DISPLAY_DECIMAL}},
    };
    static int *subtrees[] = {
        &ett_isis_csnp, &ett_isis_csnp_lsp_entries, &ett_isis_csnp_auth, &ett_isis_csnp_clv_unknown};
    proto_isis_csnp = proto_declare_protocol("ISO 10598 ISIS Complete Sequence Numbers Protocol Data Unit",
                                             "isis_csnp");
    proto_declare_fields(proto_isis_csnp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void register_isis_psnp()
{
    static field_reg fields[] = {
        {&hf_isis_psnp_pdu_length, {"PDU length", "isis_psnp.pdu_length", FT_UINT16, DISPLAY_DECIMAL}},
    };
    // The entries and authentication ids stay unused: both PDUs show their CLVs with the CSNP's.
    static int *subtrees[] = {
        &ett_isis_psnp, &ett_isis_psnp_lsp_entries, &ett_isis_psnp_auth, &ett_isis_psnp_clv_unknown};
    proto_isis_psnp = proto_declare_protocol("ISO 10598 ISIS Partial Sequence Numbers Protocol Data Unit", "isis_psnp");
    proto_declare_fields(proto_isis_psnp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
