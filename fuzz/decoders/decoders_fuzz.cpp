// Fuzz target: arbitrary bytes decoded as a frame of each encapsulation (after the bytes that stand
// for the pseudo-header, for those that read one: the Ascend and ATM records, the side of LAPB, LAPD
// and V.120), every label made and the columns filled, then counted as a captured frame
// of each link layer that has a counter.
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
        // Link layers that read the record's pseudo-header take it from the first bytes.
        kvn_pseudo_header pseudo_header;
        size_t taken = take_pseudo_header(encapsulation, data, size, &pseudo_header);
        std::unique_ptr<uint8_t[]> rest = taken ? exact_copy(data + taken, size - taken) : nullptr;
        frame_data fd = test_frame(size - taken, encapsulation, 0, columns);
        // One kept copy at a time: the inputs are many.
        frame_pseudo_headers_reset();
        if (taken)
            frame_set_pseudo_header(&fd, &pseudo_header);
        column_table_clear_texts(columns);
        proto_labels_wanted = TRUE;
        proto_node *tree = proto_tree_new();
        packet_decode_frame(taken ? rest.get() : bytes.get(), &fd, tree);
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
