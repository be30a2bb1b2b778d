// FDDI MAC frames in either address bit order, and their capture counter.
#include <glib.h>

#include <algorithm>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "field-add.h"
#include "text-format.h"

namespace {

constexpr int FDDI_HEADER_LENGTH = 13;
constexpr int FDDI_DST = 1;
constexpr int FDDI_SRC = 7;

constexpr uint8_t reversed_bits(int b)
{
    int r = 0;
    for (int i = 0; i < 8; i++)
        if (b & (1 << i))
            r |= 0x80 >> i;
    return static_cast<uint8_t>(r);
}

int proto_fddi = -1;
int hf_fddi_fc = -1;
int hf_fddi_dst = -1;
int hf_fddi_src = -1;
int hf_fddi_addr = -1;
int ett_fddi = 0;

bool is_async_llc(uint8_t fc)
{
    return fc >= 0x50 && fc <= 0x5F;
}

// The destination and source items over their header bytes, then both as the hidden either-way
// field.
void add_addresses(proto_node *fddi_tree, const uint8_t *dst, const uint8_t *src, int hidden)
{
    proto_tree_add_value(fddi_tree, hf_fddi_dst, FDDI_DST, 6, proto_value_of(dst), hidden);
    proto_tree_add_value(fddi_tree, hf_fddi_src, FDDI_SRC, 6, proto_value_of(src), hidden);
    proto_tree_add_value(fddi_tree, hf_fddi_addr, FDDI_DST, 6, proto_value_of(dst), TRUE);
    proto_tree_add_value(fddi_tree, hf_fddi_addr, FDDI_SRC, 6, proto_value_of(src), TRUE);
}

}  // namespace

const uint8_t fddi_bitswap_table[256] = {
#define R4(b) reversed_bits(b), reversed_bits((b) + 1), reversed_bits((b) + 2), reversed_bits((b) + 3)
#define R16(b) R4(b), R4((b) + 4), R4((b) + 8), R4((b) + 12)
#define R64(b) R16(b), R16((b) + 16), R16((b) + 32), R16((b) + 48)
    R64(0),
    R64(64),
    R64(128),
    R64(192),
#undef R64
#undef R16
#undef R4
};

void fddi_bitswap_address(uint8_t *dst, const uint8_t *src)
{
    for (int i = 0; i < 6; i++)
        dst[i] = fddi_bitswap_table[src[i]];
}

const char *fddi_fc_text(uint8_t fc)
{
    static char text[64];
    switch (fc) {
    case 0x00:
        return "Void frame";
    case 0x41:
        return "SMT info";
    case 0x4F:
        return "SMT Next station address";
    case 0x80:
        return "Nonrestricted token";
    case 0xC0:
        return "Restricted token";
    case 0xC2:
        return "MAC beacon";
    case 0xC3:
        return "MAC claim token";
    case 0xD0:
        return "Sync LLC frame";
    default:
        break;
    }
    switch (fc & 0xF0) {
    case 0x40:
        text_format(text, sizeof text, "SMT frame, control %x", fc & 0x0F);
        return text;
    case 0x50:
        if (fc & 0x08)
            text_format(text, sizeof text, "Async LLC frame, control %x", fc & 0x0F);
        else
            text_format(text, sizeof text, "Async LLC frame, priority %d", fc & 0x07);
        return text;
    case 0x60:
        text_format(text, sizeof text, "Implementor async frame, control %x", fc & 0x0F);
        return text;
    case 0xC0:
        text_format(text, sizeof text, "MAC frame, control %x", fc & 0x0F);
        return text;
    case 0xD0:
        text_format(text, sizeof text, "Sync LLC frame, control %x", fc & 0x0F);
        return text;
    case 0xE0:
        text_format(text, sizeof text, "Implementor sync frame, control %x", fc & 0x0F);
        return text;
    default:
        return "Unknown frame type";
    }
}

void register_fddi()
{
    static field_reg fields[] = {
        {&hf_fddi_fc, {"Frame Control", "fddi.fc", FT_UINT8, DISPLAY_HEX}},
        {&hf_fddi_dst, {"Destination", "fddi.dst", FT_ETHER, DISPLAY_NONE, nullptr, 0, "Destination Hardware Address"}},
        {&hf_fddi_src, {"Source", "fddi.src", FT_ETHER, DISPLAY_NONE}},
        {&hf_fddi_addr,
         {"Source or Destination Address",
          "fddi.addr",
          FT_ETHER,
          DISPLAY_NONE,
          nullptr,
          0,
          "Source or Destination Hardware Address"}},
    };
    static int *subtrees[] = {&ett_fddi};
    proto_fddi = proto_declare_protocol("Fiber Distributed Data Interface", "fddi");
    proto_declare_fields(proto_fddi, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void dissect_fddi(const uint8_t *pd, frame_data *fd, proto_node *tree, int bit_swapped)
{
    // dstate points here while the frame is decoded and its columns filled.
    static uint8_t dst[6];
    static uint8_t src[6];
    if (!packet_need_bytes(pd, 0, FDDI_HEADER_LENGTH, fd, tree))
        return;
    // The check above holds the whole header: its reads cannot fail.
    frame_reader r(pd, 0, FDDI_HEADER_LENGTH);
    frame_reader fc_field = r;
    uint8_t fc = *r.u8();
    const uint8_t *captured_dst = r.bytes(6);
    const uint8_t *captured_src = r.bytes(6);
    // The addresses in the order they are shown, and in the other one.
    uint8_t other_dst[6];
    uint8_t other_src[6];
    fddi_bitswap_address(bit_swapped ? dst : other_dst, captured_dst);
    fddi_bitswap_address(bit_swapped ? src : other_src, captured_src);
    std::copy(captured_dst, captured_dst + 6, bit_swapped ? other_dst : dst);
    std::copy(captured_src, captured_src + 6, bit_swapped ? other_src : src);
    net_address_set(&dstate.dl_src, ADDR_ETHER, 6, src);
    net_address_set(&dstate.src, ADDR_ETHER, 6, src);
    net_address_set(&dstate.dl_dst, ADDR_ETHER, 6, dst);
    net_address_set(&dstate.dst, ADDR_ETHER, 6, dst);

    packet_column_set_text(fd, COLFMT_PROTOCOL, "FDDI");
    if (packet_column_wanted(fd, COLFMT_INFO))
        packet_column_set_text(fd, COLFMT_INFO, fddi_fc_text(fc));
    if (tree) {
        proto_node *item = proto_tree_add_protocol_labelled(
            tree, proto_fddi, 0, FDDI_HEADER_LENGTH, "Fiber Distributed Data Interface, %s", fddi_fc_text(fc));
        proto_node *fddi_tree = proto_item_make_subtree(item, ett_fddi);
        field_add(fddi_tree, hf_fddi_fc, fc_field);
        add_addresses(fddi_tree, dst, src, FALSE);
        // The other bit order too, hidden, so that a filter matches an address written either way.
        add_addresses(fddi_tree, other_dst, other_src, TRUE);
    }
    if (is_async_llc(fc))
        dissect_llc(pd, FDDI_HEADER_LENGTH, fd, tree);
    else
        dissect_data(pd, FDDI_HEADER_LENGTH, fd, tree);
}

void fddi_count_packet(const uint8_t *pd, capture_tally *tally)
{
    if (frame_has_bytes(0, FDDI_HEADER_LENGTH) && is_async_llc(*frame_reader(pd, 0).peek_u8()))
        llc_count_packet(pd, FDDI_HEADER_LENGTH, tally);
    else
        tally->other++;
}
