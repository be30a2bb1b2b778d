// Decodes one frame with a labelled tree: the first input byte picks the encapsulation, the rest
// is the frame. Every item's label is made too, as the tree view and printing would.
#include <cstdint>
#include <cstring>
#include <vector>

#include "packet.h"
#include "proto.h"

static void label_every_item(proto_node *node)
{
    for (proto_node *child = node->children; child; child = child->next) {
        char label[ITEM_LABEL_LENGTH];
        proto_item_label_text(proto_item_info(child), label);
        label_every_item(child);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (packet_startup(), true);
    (void)started;
    if (size < 1)
        return 0;
    // An exact-size copy, so that any read past the captured bytes is caught.
    std::vector<uint8_t> frame(data + 1, data + size);
    frame_data fd{};
    fd.number = 1;
    fd.encapsulation = data[0] % (KVN_NUM_ENCAP_TYPES + 1);
    fd.captured_length = static_cast<uint32_t>(frame.size());
    fd.wire_length = fd.captured_length + (data[0] >> 5);
    proto_labels_wanted = 1;
    proto_node *tree = proto_tree_new();
    packet_decode_frame(frame.data(), &fd, tree);
    label_every_item(tree);
    proto_tree_release(tree);
    packet_decode_frame(frame.data(), &fd, nullptr);
    return 0;
}
