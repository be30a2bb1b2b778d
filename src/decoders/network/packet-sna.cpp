// SNA path information units over 802.2 LLC: the transmission header of every FID and the
// request/response header; the request/response unit stays raw data.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"
#include "text-ring.h"

namespace {

constexpr uint32_t LLC_SAP_SNA = 0x04;
constexpr int SNA_RH_LENGTH = 3;
constexpr int SNA_RU_MINIMUM = 2;  // a single byte after the RH is not shown
constexpr int FID4_ADDRESS_LENGTH = 6;

enum {
    TH_LENGTH_FID0_1 = 10,
    TH_LENGTH_FID2 = 6,
    TH_LENGTH_FID3 = 2,
    TH_LENGTH_FID4 = 26,
    TH_LENGTH_FID5 = 12,
    TH_LENGTH_FIDF = 26
};

// The FID4 addresses as dstate holds them: the subarea and then the element, big-endian, as the
// packet has them. One record for each side, overwritten by every FID4 packet.
uint8_t fid4_source[FID4_ADDRESS_LENGTH];
uint8_t fid4_destination[FID4_ADDRESS_LENGTH];

int proto_sna = -1;
int ett_sna = 0;
int ett_sna_th = 0;
int ett_sna_th_byte = 0;
int ett_sna_rh = 0;
int ett_sna_rh_0 = 0;
int ett_sna_rh_1 = 0;
int ett_sna_rh_2 = 0;

const value_name fid_names[] = {
    {0, "SNA device <--> Non-SNA Device"},
    {1, "Subarea Nodes, without ER or VR"},
    {2, "Subarea Node <--> PU2"},
    {3, "Subarea Node or SNA host <--> Subarea Node"},
    {4, "Subarea Nodes, supporting ER and VR"},
    {5, "HPR RTP endpoint nodes"},
    {15, "Adjaced Subarea Nodes, supporting ER and VR"},
    {0, nullptr},
};
const value_name mpf_names[] = {
    {0, "Middle segment of a BIU"},
    {1, "Last segment of a BIU"},
    {2, "First segment of a BIU"},
    {3, "Whole BIU"},
    {0, nullptr},
};
const value_name efi_names[] = {
    {0, "Normal Flow"},
    {1, "Expedited Flow"},
    {0, nullptr},
};
const value_name rri_names[] = {
    {0, "Request"},
    {1, "Response"},
    {0, nullptr},
};
const value_name ru_category_names[] = {
    {0, "Function Management Data (FMD)"},
    {1, "Network Control (NC)"},
    {2, "Data Flow Control (DFC)"},
    {3, "Session Control (SC)"},
    {0, nullptr},
};
const value_name tg_sweep_names[] = {
    {0, "This PIU may overtake any PU ahead of it."},
    {1, "This PIU does not ovetake any PIU ahead of it."},
    {0, nullptr},
};
const value_name er_vr_supp_ind_names[] = {
    {0, "Each node supports ER and VR protocols"},
    {1, "Includes at least one node that does not support ER and VR protocols"},
    {0, nullptr},
};
const value_name vr_pac_cnt_ind_names[] = {
    {0, "Pacing count on the VR has not reached 0"},
    {1, "Pacing count on the VR has reached 0"},
    {0, nullptr},
};
const value_name ntwk_prty_names[] = {
    {0, "PIU flows at a lower priority"},
    {1, "PIU flows at network priority (highest transmission priority)"},
    {0, nullptr},
};
const value_name tgsf_names[] = {
    {0, "Not segmented"},
    {1, "Last segment"},
    {2, "First segment"},
    {3, "Middle segment"},
    {0, nullptr},
};
const value_name piubf_names[] = {
    {0, "Single PIU frame"},
    {1, "Last PIU of a multiple PIU frame"},
    {2, "First PIU of a multiple PIU frame"},
    {3, "Middle PIU of a multiple PIU frame"},
    {0, nullptr},
};
const value_name nlpoi_names[] = {
    {0, "NLP starts within this FID4 TH"},
    {1, "NLP byte 0 starts after RH byte 0 following NLP C/P pad"},
    {0, nullptr},
};
const value_name tpf_names[] = {
    {0, "Low Priority"},
    {1, "Medium Priority"},
    {2, "High Priority"},
    {0, nullptr},
};
const value_name vr_cwi_names[] = {
    {0, "Increment window size"},
    {1, "Decrement window size"},
    {0, nullptr},
};
const value_name vr_cwri_names[] = {
    {0, "Increment window size by 1"},
    {1, "Decrement window size by 1"},
    {0, nullptr},
};
const value_name vr_sqti_names[] = {
    {0, "Non-sequenced, Non-supervisory"},
    {1, "Non-sequenced, Supervisory"},
    {2, "Singly-sequenced"},
    {0, nullptr},
};

const bool_text_pair fi_texts = {"FM Header", "No FM Header"};
const bool_text_pair sdi_texts = {"Included", "Not Included"};
const bool_text_pair bci_texts = {"First in Chain", "Not First in Chain"};
const bool_text_pair eci_texts = {"Last in Chain", "Not Last in Chain"};
const bool_text_pair lcci_texts = {"Compressed", "Not Compressed"};
const bool_text_pair rti_texts = {"Negative", "Positive"};
const bool_text_pair qri_texts = {"Enqueue response in TC queues", "Response bypasses TC queues"};
const bool_text_pair csi_texts = {"ASCII", "EBCDIC"};
const bool_text_pair tg_nonfifo_ind_texts = {"TG FIFO is not required", "TG FIFO is required"};
const bool_text_pair vrprq_texts = {"VR pacing request is sent asking for a VR pacing response",
                                    "No VR pacing response is requested"};
const bool_text_pair vrprs_texts = {"VR pacing response is sent in response to a VRPRQ bit set",
                                    "No pacing response sent"};
const bool_text_pair vr_rwi_texts = {"Reset window size to the minimum specified in NC_ACTVR",
                                     "Do not reset window size"};

// Every field, in registration order: HEADER(group, name) for the three header items and
// FIELD(group, field, name, type, display, strings, mask) for the others. A field's id is
// hf_sna_<group>_<field> and its abbreviation "sna.<group>.<field>".
#define SNA_FIELDS(HEADER, FIELD)                                                                                      \
    HEADER(th, "Transmission Header")                                                                                  \
    FIELD(th, 0, "Transmission Header Byte 0", FT_UINT8, DISPLAY_HEX, nullptr, 0)                                      \
    FIELD(th, fid, "Format Identifer", FT_UINT8, DISPLAY_HEX, fid_names, 0xF0)                                         \
    FIELD(th, mpf, "Mapping Field", FT_UINT8, DISPLAY_NONE, mpf_names, 0x0C)                                           \
    FIELD(th, odai, "ODAI Assignment Indicator", FT_BOOLEAN, 8, nullptr, 0x02)                                         \
    FIELD(th, efi, "Expedited Flow Indicator", FT_UINT8, DISPLAY_DECIMAL, efi_names, 0x01)                             \
    FIELD(th, daf, "Destination Address Field", FT_UINT16, DISPLAY_HEX, nullptr, 0)                                    \
    FIELD(th, oaf, "Origin Address Field", FT_UINT16, DISPLAY_HEX, nullptr, 0)                                         \
    FIELD(th, snf, "Sequence Number Field", FT_UINT16, DISPLAY_NONE, nullptr, 0)                                       \
    FIELD(th, dcf, "Data Count Field", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0)                                         \
    FIELD(th, lsid, "Local Session Identification", FT_UINT8, DISPLAY_HEX, nullptr, 0)                                 \
    FIELD(th, tg_sweep, "Transmission Group Sweep", FT_UINT8, DISPLAY_DECIMAL, tg_sweep_names, 0x08)                   \
    FIELD(th, er_vr_supp_ind, "ER and VR Support Indicator", FT_UINT8, DISPLAY_DECIMAL, er_vr_supp_ind_names, 0x04)    \
    FIELD(th,                                                                                                          \
          vr_pac_cnt_ind,                                                                                              \
          "Virtual Route Pacing Count Indicator",                                                                      \
          FT_UINT8,                                                                                                    \
          DISPLAY_DECIMAL,                                                                                             \
          vr_pac_cnt_ind_names,                                                                                        \
          0x02)                                                                                                        \
    FIELD(th, ntwk_prty, "Network Priority", FT_UINT8, DISPLAY_DECIMAL, ntwk_prty_names, 0x01)                         \
    FIELD(th, tgsf, "Transmission Group Segmenting Field", FT_UINT8, DISPLAY_HEX, tgsf_names, 0xC0)                    \
    FIELD(th, mft, "MPR FID4 Type", FT_BOOLEAN, 0, nullptr, 0)                                                         \
    FIELD(th, piubf, "PIU Blocking Field", FT_UINT8, DISPLAY_HEX, piubf_names, 0x03)                                   \
    FIELD(th, iern, "Initial Explicit Route Number", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0xF0)                         \
    FIELD(th, nlpoi, "NLP Offset Indicator", FT_UINT8, DISPLAY_DECIMAL, nlpoi_names, 0x80)                             \
    FIELD(th, nlp_cp, "NLP Count or Padding", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0x70)                                \
    FIELD(th, ern, "Explicit Route Number", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0x0F)                                  \
    FIELD(th, vrn, "Virtual Route Number", FT_UINT8, DISPLAY_DECIMAL, nullptr, 0xF0)                                   \
    FIELD(th, tpf, "Transmission Priority Field", FT_UINT8, DISPLAY_HEX, tpf_names, 0x03)                              \
    FIELD(th, vr_cwi, "Virtual Route Change Window Indicator", FT_UINT16, DISPLAY_DECIMAL, vr_cwi_names, 0x8000)       \
    FIELD(th, tg_nonfifo_ind, "Transmission Group Non-FIFO Indicator", FT_BOOLEAN, 16, &tg_nonfifo_ind_texts, 0x4000)  \
    FIELD(th, vr_sqti, "Virtual Route Sequence and Type Indicator", FT_UINT16, DISPLAY_HEX, vr_sqti_names, 0x3000)     \
    FIELD(th, tg_snf, "Transmission Group Sequence Number Field", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0x0FFF)         \
    FIELD(th, vrprq, "Virtual Route Pacing Request", FT_BOOLEAN, 16, &vrprq_texts, 0x8000)                             \
    FIELD(th, vrprs, "Virtual Route Pacing Response", FT_BOOLEAN, 16, &vrprs_texts, 0x4000)                            \
    FIELD(                                                                                                             \
        th, vr_cwri, "Virtual Route Change Window Reply Indicator", FT_UINT16, DISPLAY_DECIMAL, vr_cwri_names, 0x2000) \
    FIELD(th, vr_rwi, "Virtual Route Reset Window Indicator", FT_BOOLEAN, 16, &vr_rwi_texts, 0x1000)                   \
    FIELD(th, vr_snf_send, "Virtual Route Send Sequence Number Field", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0x0FFF)    \
    FIELD(th, dsaf, "Destination Subarea Address Field", FT_UINT32, DISPLAY_HEX, nullptr, 0)                           \
    FIELD(th, osaf, "Origin Subarea Address Field", FT_UINT32, DISPLAY_HEX, nullptr, 0)                                \
    FIELD(th, snai, "SNA Indicator", FT_BOOLEAN, 8, nullptr, 0x10)                                                     \
    FIELD(th, def, "Destination Element Field", FT_UINT16, DISPLAY_HEX, nullptr, 0)                                    \
    FIELD(th, oef, "Origin Element Field", FT_UINT16, DISPLAY_HEX, nullptr, 0)                                         \
    FIELD(th, sa, "Session Address", FT_BYTES, DISPLAY_HEX, nullptr, 0)                                                \
    FIELD(th, cmd_fmt, "Command Format", FT_UINT8, DISPLAY_HEX, nullptr, 0)                                            \
    FIELD(th, cmd_type, "Command Type", FT_UINT8, DISPLAY_HEX, nullptr, 0)                                             \
    FIELD(th, cmd_sn, "Command Sequence Number", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0)                               \
    HEADER(rh, "Request/Response Header")                                                                              \
    FIELD(rh, 0, "Request/Response Header Byte 0", FT_UINT8, DISPLAY_HEX, nullptr, 0)                                  \
    FIELD(rh, 1, "Request/Response Header Byte 1", FT_UINT8, DISPLAY_HEX, nullptr, 0)                                  \
    FIELD(rh, 2, "Request/Response Header Byte 2", FT_UINT8, DISPLAY_HEX, nullptr, 0)                                  \
    FIELD(rh, rri, "Request/Response Indicator", FT_UINT8, DISPLAY_DECIMAL, rri_names, 0x80)                           \
    FIELD(rh, ru_category, "Request/Response Unit Category", FT_UINT8, DISPLAY_HEX, ru_category_names, 0x60)           \
    FIELD(rh, fi, "Format Indicator", FT_BOOLEAN, 8, &fi_texts, 0x08)                                                  \
    FIELD(rh, sdi, "Sense Data Included", FT_BOOLEAN, 8, &sdi_texts, 0x04)                                             \
    FIELD(rh, bci, "Begin Chain Indicator", FT_BOOLEAN, 8, &bci_texts, 0x02)                                           \
    FIELD(rh, eci, "End Chain Indicator", FT_BOOLEAN, 8, &eci_texts, 0x01)                                             \
    FIELD(rh, dr1, "Definite Response 1 Indicator", FT_BOOLEAN, 8, nullptr, 0x80)                                      \
    FIELD(rh, lcci, "Length-Checked Compression Indicator", FT_BOOLEAN, 8, &lcci_texts, 0x40)                          \
    FIELD(rh, dr2, "Definite Response 2 Indicator", FT_BOOLEAN, 8, nullptr, 0x20)                                      \
    FIELD(rh, eri, "Exception Response Indicator", FT_BOOLEAN, 8, nullptr, 0x10)                                       \
    FIELD(rh, rti, "Response Type Indicator", FT_BOOLEAN, 8, &rti_texts, 0x10)                                         \
    FIELD(rh, rlwi, "Request Larger Window Indicator", FT_BOOLEAN, 8, nullptr, 0x04)                                   \
    FIELD(rh, qri, "Queued Response Indicator", FT_BOOLEAN, 8, &qri_texts, 0x02)                                       \
    FIELD(rh, pi, "Pacing Indicator", FT_BOOLEAN, 8, nullptr, 0x01)                                                    \
    FIELD(rh, bbi, "Begin Bracket Indicator", FT_BOOLEAN, 8, nullptr, 0x80)                                            \
    FIELD(rh, ebi, "End Bracket Indicator", FT_BOOLEAN, 8, nullptr, 0x40)                                              \
    FIELD(rh, cdi, "Change Direction Indicator", FT_BOOLEAN, 8, nullptr, 0x20)                                         \
    FIELD(rh, csi, "Code Selection Indicator", FT_BOOLEAN, 8, &csi_texts, 0x08)                                        \
    FIELD(rh, edi, "Enciphered Data Indicator", FT_BOOLEAN, 8, nullptr, 0x04)                                          \
    FIELD(rh, pdi, "Padded Data Indicator", FT_BOOLEAN, 8, nullptr, 0x02)                                              \
    FIELD(rh, cebi, "Conditional End Bracket Indicator", FT_BOOLEAN, 8, nullptr, 0x01)                                 \
    HEADER(ru, "Request/Response Unit")

#define SNA_HEADER_ID(group, name) int hf_sna_##group = -1;
#define SNA_FIELD_ID(group, field, name, type, display, strings, mask) int hf_sna_##group##_##field = -1;
SNA_FIELDS(SNA_HEADER_ID, SNA_FIELD_ID)
#undef SNA_HEADER_ID
#undef SNA_FIELD_ID

// An item of field hf over its own width with a subtree holding the masked fields of the same bytes.
void add_with_bits(proto_node *tree, frame_reader &r, int hf, int subtree, std::initializer_list<int> bits)
{
    frame_reader bits_reader = r.rest();
    field_read read = field_add(tree, hf, r);
    if (read)
        field_add_bits(proto_item_make_subtree(read.item, subtree), bits_reader, bits);
}

// A text item over width bytes with a subtree holding the masked fields at their start.
proto_node *add_text_with_bits(proto_node *tree, frame_reader &r, int width, const char *label,
                               std::initializer_list<int> bits)
{
    frame_reader bits_reader = r.rest();
    proto_node *item = proto_tree_add_text(tree, r.offset(), width, "%s", label);
    r.skip(width);
    proto_node *bits_tree = proto_item_make_subtree(item, ett_sna_th_byte);
    if (bits.size() > 0)
        field_add_bits(bits_tree, bits_reader, bits);
    return bits_tree;
}

// Byte 0 as most FIDs have it: the FID, the mapping field and the expedited flow indicator.
void add_byte0(proto_node *tree, frame_reader &r)
{
    add_with_bits(tree, r, hf_sna_th_0, ett_sna_th_byte, {hf_sna_th_fid, hf_sna_th_mpf, hf_sna_th_efi});
}

void add_reserved(proto_node *tree, frame_reader &r, int length)
{
    proto_tree_add_text(tree, r.offset(), length, "Reserved");
    r.skip(length);
}

void set_addresses(int length, const uint8_t *source, const uint8_t *destination)
{
    net_address_set(&dstate.net_src, ADDR_SNA, length, source);
    net_address_set(&dstate.src, ADDR_SNA, length, source);
    net_address_set(&dstate.net_dst, ADDR_SNA, length, destination);
    net_address_set(&dstate.dst, ADDR_SNA, length, destination);
}

// The TH decoders: each returns its TH's length, or 0 (showing and setting nothing) when the TH
// was not wholly captured. Their reads lie inside that checked length.

int sna_dissect_fid0_1(const uint8_t *pd, int offset, frame_data *, proto_node *tree)
{
    if (!frame_has_bytes(offset, TH_LENGTH_FID0_1))
        return 0;
    set_addresses(2, pd + offset + 4, pd + offset + 2);
    if (tree) {
        frame_reader r(pd, offset, TH_LENGTH_FID0_1);
        add_byte0(tree, r);
        add_reserved(tree, r, 1);
        for (int hf : {hf_sna_th_daf, hf_sna_th_oaf, hf_sna_th_snf, hf_sna_th_dcf})
            field_add(tree, hf, r);
    }
    return TH_LENGTH_FID0_1;
}

int sna_dissect_fid2(const uint8_t *pd, int offset, frame_data *, proto_node *tree)
{
    if (!frame_has_bytes(offset, TH_LENGTH_FID2))
        return 0;
    set_addresses(1, pd + offset + 3, pd + offset + 2);
    if (tree) {
        frame_reader r(pd, offset, TH_LENGTH_FID2);
        add_with_bits(
            tree, r, hf_sna_th_0, ett_sna_th_byte, {hf_sna_th_fid, hf_sna_th_mpf, hf_sna_th_odai, hf_sna_th_efi});
        add_reserved(tree, r, 1);
        // One-byte address fields under the two-byte address fields of FID0 and FID1.
        uint8_t daf = *r.u8();
        proto_tree_add_uint_labelled(tree, hf_sna_th_daf, r.last(), 1, daf, "Destination Address Field: 0x%02x", daf);
        uint8_t oaf = *r.u8();
        proto_tree_add_uint_labelled(tree, hf_sna_th_oaf, r.last(), 1, oaf, "Origin Address Field: 0x%02x", oaf);
        field_add(tree, hf_sna_th_snf, r);
    }
    return TH_LENGTH_FID2;
}

int sna_dissect_fid3(const uint8_t *pd, int offset, frame_data *, proto_node *tree)
{
    if (!frame_has_bytes(offset, TH_LENGTH_FID3))
        return 0;
    if (tree) {
        frame_reader r(pd, offset, TH_LENGTH_FID3);
        add_byte0(tree, r);
        field_add(tree, hf_sna_th_lsid, r);
    }
    return TH_LENGTH_FID3;
}

int sna_dissect_fid4(const uint8_t *pd, int offset, frame_data *, proto_node *tree)
{
    if (!frame_has_bytes(offset, TH_LENGTH_FID4))
        return 0;
    // {OSAF, OEF} and {DSAF, DEF}: each address is split over the header.
    std::memcpy(fid4_source, pd + offset + 12, 4);
    std::memcpy(fid4_source + 4, pd + offset + 20, 2);
    std::memcpy(fid4_destination, pd + offset + 8, 4);
    std::memcpy(fid4_destination + 4, pd + offset + 18, 2);
    set_addresses(FID4_ADDRESS_LENGTH, fid4_source, fid4_destination);
    if (!tree)
        return TH_LENGTH_FID4;
    frame_reader r(pd, offset, TH_LENGTH_FID4);
    add_with_bits(
        tree,
        r,
        hf_sna_th_0,
        ett_sna_th_byte,
        {hf_sna_th_fid, hf_sna_th_tg_sweep, hf_sna_th_er_vr_supp_ind, hf_sna_th_vr_pac_cnt_ind, hf_sna_th_ntwk_prty});
    uint8_t byte1 = *r.peek_u8();
    int mpr_fid4_type = (byte1 & 0x04) != 0;
    proto_node *byte1_tree = add_text_with_bits(tree, r, 1, "Transmision Header Byte 1", {hf_sna_th_tgsf});
    // The MPR FID4 type flag has no bit picture of its own.
    proto_tree_add_item(byte1_tree, hf_sna_th_mft, r.last(), 1, mpr_fid4_type);
    proto_tree_add_item(byte1_tree, hf_sna_th_piubf, r.last(), 1, byte1);
    if (mpr_fid4_type)
        add_text_with_bits(tree, r, 1, "Transmision Header Byte 2", {hf_sna_th_nlpoi, hf_sna_th_nlp_cp, hf_sna_th_ern});
    else
        add_text_with_bits(tree, r, 1, "Transmision Header Byte 2", {hf_sna_th_iern, hf_sna_th_ern});
    add_text_with_bits(tree, r, 1, "Transmision Header Byte 3", {hf_sna_th_vrn, hf_sna_th_tpf});
    add_text_with_bits(tree,
                       r,
                       2,
                       "Transmision Header Bytes 4-5",
                       {hf_sna_th_vr_cwi, hf_sna_th_tg_nonfifo_ind, hf_sna_th_vr_sqti, hf_sna_th_tg_snf});
    add_text_with_bits(tree,
                       r,
                       2,
                       "Transmision Header Bytes 6-7",
                       {hf_sna_th_vrprq, hf_sna_th_vrprs, hf_sna_th_vr_cwri, hf_sna_th_vr_rwi, hf_sna_th_vr_snf_send});
    field_add(tree, hf_sna_th_dsaf, r);
    field_add(tree, hf_sna_th_osaf, r);
    // Byte 17 is reserved; the item of byte 16 covers it.
    add_text_with_bits(tree, r, 2, "Transmision Header Byte 16", {hf_sna_th_snai, hf_sna_th_mpf, hf_sna_th_efi});
    for (int hf : {hf_sna_th_def, hf_sna_th_oef, hf_sna_th_snf, hf_sna_th_dcf})
        field_add(tree, hf, r);
    return TH_LENGTH_FID4;
}

int sna_dissect_fid5(const uint8_t *pd, int offset, frame_data *, proto_node *tree)
{
    if (!frame_has_bytes(offset, TH_LENGTH_FID5))
        return 0;
    if (tree) {
        frame_reader r(pd, offset, TH_LENGTH_FID5);
        add_byte0(tree, r);
        add_reserved(tree, r, 1);
        field_add(tree, hf_sna_th_snf, r);
        field_add_length(tree, hf_sna_th_sa, r, 8);
    }
    return TH_LENGTH_FID5;
}

int sna_dissect_fidf(const uint8_t *pd, int offset, frame_data *, proto_node *tree)
{
    if (!frame_has_bytes(offset, TH_LENGTH_FIDF))
        return 0;
    if (tree) {
        frame_reader r(pd, offset, TH_LENGTH_FIDF);
        add_with_bits(tree, r, hf_sna_th_0, ett_sna_th_byte, {hf_sna_th_fid});
        add_reserved(tree, r, 1);
        for (int hf : {hf_sna_th_cmd_fmt, hf_sna_th_cmd_type, hf_sna_th_cmd_sn})
            field_add(tree, hf, r);
        add_reserved(tree, r, 18);
        field_add(tree, hf_sna_th_dcf, r);
    }
    return TH_LENGTH_FIDF;
}

// The three RH bytes, which the caller checked were captured.
void sna_dissect_rh(const uint8_t *pd, int offset, frame_data *, proto_node *tree)
{
    frame_reader r(pd, offset, SNA_RH_LENGTH);
    bool response = (*r.peek_u8() & 0x80) != 0;
    add_with_bits(tree,
                  r,
                  hf_sna_rh_0,
                  ett_sna_rh_0,
                  {hf_sna_rh_rri, hf_sna_rh_ru_category, hf_sna_rh_fi, hf_sna_rh_sdi, hf_sna_rh_bci, hf_sna_rh_eci});
    if (response) {
        add_with_bits(tree,
                      r,
                      hf_sna_rh_1,
                      ett_sna_rh_1,
                      {hf_sna_rh_dr1, hf_sna_rh_dr2, hf_sna_rh_rti, hf_sna_rh_qri, hf_sna_rh_pi});
        field_add(tree, hf_sna_rh_2, r);
        return;
    }
    add_with_bits(
        tree,
        r,
        hf_sna_rh_1,
        ett_sna_rh_1,
        {hf_sna_rh_dr1, hf_sna_rh_lcci, hf_sna_rh_dr2, hf_sna_rh_eri, hf_sna_rh_rlwi, hf_sna_rh_qri, hf_sna_rh_pi});
    add_with_bits(
        tree,
        r,
        hf_sna_rh_2,
        ett_sna_rh_2,
        {hf_sna_rh_bbi, hf_sna_rh_ebi, hf_sna_rh_cdi, hf_sna_rh_csi, hf_sna_rh_edi, hf_sna_rh_pdi, hf_sna_rh_cebi});
}

typedef int (*th_decoder)(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);

th_decoder th_decoder_of(int fid)
{
    switch (fid) {
    case 0x0:
    case 0x1:
        return sna_dissect_fid0_1;
    case 0x2:
        return sna_dissect_fid2;
    case 0x3:
        return sna_dissect_fid3;
    case 0x4:
        return sna_dissect_fid4;
    case 0x5:
        return sna_dissect_fid5;
    case 0xF:
        return sna_dissect_fidf;
    }
    return nullptr;
}

void dissect_sna(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    // SNA hosts speak EBCDIC: the byte view shows the frame so.
    frame_set_encoding(fd, FRAME_ENCODING_EBCDIC);
    if (!frame_has_bytes(offset, 1))
        return;
    int fid = *frame_reader(pd, offset).peek_u8() >> 4;
    packet_column_set_text(fd, COLFMT_PROTOCOL, "SNA");
    if (packet_column_wanted(fd, COLFMT_INFO))
        packet_column_set_text(fd, COLFMT_INFO, packet_value_name_or(fid, fid_names, "Unknown FID: %01x"));
    proto_node *sna_item = nullptr;
    proto_node *th_item = nullptr;
    if (tree) {
        sna_item = proto_tree_add_item(tree, proto_sna, offset, 0);
        proto_node *sna_tree = proto_item_make_subtree(sna_item, ett_sna);
        th_item = proto_tree_add_item(sna_tree, hf_sna_th, offset, 0);
        proto_item_make_subtree(th_item, ett_sna_th);
    }
    th_decoder decode_th = th_decoder_of(fid);
    if (!decode_th) {
        dissect_data(pd, offset + 1, fd, tree);
        return;
    }
    // A TH cut short has length 0: what follows is read from the TH's start.
    int th_length = decode_th(pd, offset, fd, th_item);
    offset += th_length;
    proto_item_set_length(th_item, th_length);
    int ru = offset;
    if (frame_has_bytes(offset, SNA_RH_LENGTH)) {
        if (tree) {
            proto_node *rh_item = proto_tree_add_item(sna_item, hf_sna_rh, offset, SNA_RH_LENGTH);
            sna_dissect_rh(pd, offset, fd, proto_item_make_subtree(rh_item, ett_sna_rh));
            proto_item_set_length(sna_item, th_length + SNA_RH_LENGTH);
        }
        ru = offset + SNA_RH_LENGTH;
    }
    if (frame_has_bytes(ru, SNA_RU_MINIMUM))
        dissect_data(pd, ru, fd, tree);
}

}  // namespace

const char *sna_address_text(const uint8_t *address)
{
    static text_ring<3, 16> ring;
    char *buf = ring.next();
    std::snprintf(buf, ring.size, "%08X.%04X", read_be32(address), read_be16(address + 4));
    return buf;
}

void register_sna()
{
#define SNA_HEADER_ROW(group, name) {&hf_sna_##group, {name, "sna." #group, FT_NONE, DISPLAY_NONE}},
#define SNA_FIELD_ROW(group, field, name, type, display, strings, mask)                                                \
    {&hf_sna_##group##_##field, {name, "sna." #group "." #field, type, display, strings, mask}},
    static field_reg fields[] = {SNA_FIELDS(SNA_HEADER_ROW, SNA_FIELD_ROW)};
#undef SNA_HEADER_ROW
#undef SNA_FIELD_ROW
    static int *subtrees[] = {
        &ett_sna, &ett_sna_th, &ett_sna_th_byte, &ett_sna_rh, &ett_sna_rh_0, &ett_sna_rh_1, &ett_sna_rh_2};
    proto_sna = proto_declare_protocol("Systems Network Architecture", "sna");
    proto_declare_fields(proto_sna, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_sna()
{
    dispatch_table_add("llc.dsap", LLC_SAP_SNA, dissect_sna);
}
