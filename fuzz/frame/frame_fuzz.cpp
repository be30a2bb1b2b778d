// Decodes one frame with a labelled tree: the first input byte picks the encapsulation, the rest
// is the frame. Every item's label is made too, as the tree view and printing would.
#include <cstdint>
#include <memory>

#include "packet.h"
#include "proto.h"
#include "test-frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (packet_startup(), true);
    (void)started;
    if (size < 1)
        return 0;
    size_t length = size - 1;
    std::unique_ptr<uint8_t[]> frame = exact_copy(data + 1, length);
    frame_data fd = test_frame(
        length, data[0] % (KVN_NUM_ENCAP_TYPES + 1), static_cast<uint32_t>(length) + (data[0] >> 5));
    proto_labels_wanted = 1;
    proto_node *tree = proto_tree_new();
    packet_decode_frame(frame.get(), &fd, tree);
    label_every_item(tree);
    proto_tree_release(tree);
    packet_decode_frame(frame.get(), &fd, nullptr);
    return 0;
}
