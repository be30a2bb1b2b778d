// Fuzz target: arbitrary bytes decoded as a frame of each encapsulation (LAPB, LAPD and V.120 take
// their side from the first byte), every label made and the columns filled, then counted as a
// captured frame of each link layer that has a counter.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "attributes.h"
#include "decoder-options.h"
#include "packet.h"
#include "tally.h"
#include "test-frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    column_table *columns = decoding_startup();
    if (size > 65535)
        return 0;
    std::unique_ptr<uint8_t[]> bytes = exact_copy(data, size);
    ip_show_dscp = size % 2 == 0;
    for (int encapsulation = 0; encapsulation < KVN_NUM_ENCAP_TYPES; encapsulation++) {
        const uint8_t *frame = bytes.get();
        size_t frame_size = size;
        kvn_pseudo_header side{};
        if (frame_takes_side_byte(encapsulation) && size > 0) {
            side = side_pseudo_header(encapsulation, frame[0]);
            frame++;
            frame_size--;
        }
        frame_data fd = test_frame(frame_size, encapsulation, 0, columns);
        fd.pseudo_header = side;
        column_table_clear_texts(columns);
        proto_labels_wanted = TRUE;
        proto_node *tree = proto_tree_new();
        packet_decode_frame(frame, &fd, tree);
        packet_fill_columns(&fd);
        label_every_item(tree);
        proto_tree_release(tree);
    }
    for (int encapsulation = 0; encapsulation < KVN_NUM_ENCAP_TYPES; encapsulation++) {
        capture_tally tally{};
        decode_state_set_lengths(static_cast<int>(size), static_cast<int>(size));
        if (packet_count_frame(encapsulation, bytes.get(), &tally) && capture_tally_total(tally) != 1)
            std::abort();
    }
    ip_show_dscp = TRUE;
    return 0;
}
