// Fuzz target: arbitrary bytes decoded as a frame of each encapsulation, every label made and the
// columns filled, then counted as a captured frame of each link layer that has a counter.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "attributes.h"
#include "link/packet-eth.h"
#include "network/packet-ip.h"
#include "packet.h"
#include "tally.h"
#include "test-frame.h"

// The counters of link layers that may not be built.
void null_count_packet(const uint8_t *pd, capture_tally *tally) ORV_WEAK;
void raw_count_packet(const uint8_t *pd, capture_tally *tally) ORV_WEAK;
void clip_count_packet(const uint8_t *pd, capture_tally *tally) ORV_WEAK;
void fddi_count_packet(const uint8_t *pd, capture_tally *tally) ORV_WEAK;
void tr_count_packet(const uint8_t *pd, int offset, capture_tally *tally) ORV_WEAK;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    column_table *columns = decoding_startup();
    if (size > 65535)
        return 0;
    std::unique_ptr<uint8_t[]> bytes = exact_copy(data, size);
    ip_show_dscp = size % 2 == 0;
    for (int encapsulation = 0; encapsulation < KVN_NUM_ENCAP_TYPES; encapsulation++) {
        frame_data fd = test_frame(size, encapsulation, 0, columns);
        column_table_clear_texts(columns);
        proto_labels_wanted = TRUE;
        proto_node *tree = proto_tree_new();
        packet_decode_frame(bytes.get(), &fd, tree);
        packet_fill_columns(&fd);
        label_every_item(tree);
        proto_tree_release(tree);
    }
    capture_tally tally{};
    decode_state_set_lengths(static_cast<int>(size), static_cast<int>(size));
    eth_count_packet(bytes.get(), 0, &tally);
    if (capture_tally_total(tally) != 1)
        std::abort();
    if (tr_count_packet) {
        tally = capture_tally{};
        decode_state_set_lengths(static_cast<int>(size), static_cast<int>(size));
        tr_count_packet(bytes.get(), 0, &tally);
        if (capture_tally_total(tally) != 1)
            std::abort();
    }
    const link_count_packet_fn link_counters[] = {null_count_packet, raw_count_packet, clip_count_packet,
                                                  fddi_count_packet};
    for (link_count_packet_fn counter : link_counters) {
        if (!counter)
            continue;
        tally = capture_tally{};
        decode_state_set_lengths(static_cast<int>(size), static_cast<int>(size));
        counter(bytes.get(), &tally);
        if (capture_tally_total(tally) != 1)
            std::abort();
    }
    ip_show_dscp = TRUE;
    return 0;
}
