// Test helpers: frames decoded by tests and fuzz targets, and the start-up they decode after.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "column-list.h"
#include "packet.h"
#include "proto.h"
#include "resolv.h"

// A frame record as a capture file gives it: number 1, the captured length, the wire length (0
// meaning the captured one), the encapsulation and the columns to fill.
inline frame_data test_frame(size_t captured_length, int encapsulation, uint32_t wire_length = 0,
                             column_table *columns = nullptr)
{
    frame_data fd{};
    fd.number = 1;
    fd.captured_length = static_cast<uint32_t>(captured_length);
    fd.wire_length = wire_length ? wire_length : fd.captured_length;
    fd.encapsulation = encapsulation;
    fd.columns = columns;
    return fd;
}

// Fuzz inputs of the encapsulations whose link layers read the record's pseudo-header begin with
// it: Lucent/Ascend and Sniffer ATM with the record as it is kept, LAPB, LAPD and V.120 with one
// byte giving the side the frame came from (bit 7: the DCE, or the network).
inline bool frame_takes_side_byte(int encapsulation)
{
    return encapsulation == KVN_ENCAP_LAPB || encapsulation == KVN_ENCAP_LAPD || encapsulation == KVN_ENCAP_V120;
}

// How many bytes of a fuzz input stand for the pseudo-header of an encapsulation (0: none).
inline size_t pseudo_header_length(int encapsulation)
{
    if (encapsulation == KVN_ENCAP_ASCEND)
        return sizeof(kvn_ascend_pseudo);
    if (encapsulation == KVN_ENCAP_ATM_SNIFFER)
        return sizeof(kvn_atm_pseudo);
    return frame_takes_side_byte(encapsulation) ? 1 : 0;
}

// Fills ph from the first bytes of a fuzz input (zeros for what the input does not hold) and returns
// how many it took.
inline size_t take_pseudo_header(int encapsulation, const uint8_t *data, size_t size, kvn_pseudo_header *ph)
{
    std::memset(ph, 0, sizeof *ph);
    size_t taken = std::min(pseudo_header_length(encapsulation), size);
    if (taken && frame_takes_side_byte(encapsulation)) {
        if (encapsulation == KVN_ENCAP_LAPD)
            kvn_pseudo_set_isdn_from_network(ph, data[0] & 0x80 ? 1 : 0);
        else
            kvn_pseudo_set_lapb_flags(ph, data[0] & 0x80);
    } else if (taken) {
        std::memcpy(ph, data, taken);
    }
    return taken;
}

// The bytes that stand for a record's pseudo-header at the start of a fuzz input.
inline std::vector<uint8_t> pseudo_header_bytes(int encapsulation, const kvn_pseudo_header &ph)
{
    if (frame_takes_side_byte(encapsulation)) {
        bool side = encapsulation == KVN_ENCAP_LAPD ? kvn_pseudo_isdn_from_network(&ph) != 0
                                                    : (kvn_pseudo_lapb_flags(&ph) & 0x80) != 0;
        return {static_cast<uint8_t>(side ? 0x80 : 0x00)};
    }
    const uint8_t *raw = reinterpret_cast<const uint8_t *>(&ph);
    return std::vector<uint8_t>(raw, raw + pseudo_header_length(encapsulation));
}

// The bytes in a buffer of exactly their size, so that a read past them is the sanitiser's to see.
inline std::unique_ptr<uint8_t[]> exact_copy(const uint8_t *data, size_t size)
{
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
    if (size)
        std::memcpy(bytes.get(), data, size);
    return bytes;
}

// Sets up, once, what decoding needs as the program does it, with name resolution off: the
// registry, and the columns Protocol, Info, Source, Destination, Source port and Destination port.
inline column_table *decoding_startup()
{
    static test_columns columns({{"Protocol", "%p"},
                                 {"Info", "%i"},
                                 {"Source", "%s"},
                                 {"Destination", "%d"},
                                 {"Source port", "%S"},
                                 {"Destination port", "%D"}});
    static bool started = false;
    if (!started) {
        started = true;
        name_resolution = 0;
        proto_setup();
    }
    return &columns.table;
}

// Makes the generated label of every item below node, as the tree view and printing may, and
// stops the program should one overrun its buffer.
inline void label_every_item(proto_node *node)
{
    for (proto_node *child = node->children; child; child = child->next) {
        char label[ITEM_LABEL_LENGTH];
        label[0] = '\0';
        proto_item_label_text(proto_item_info(child), label);
        if (std::strlen(label) >= sizeof label)
            std::abort();
        label_every_item(child);
    }
}
