// The raw-data decoder: whatever no decoder takes is shown as one "Data" item.
#include "packet.h"

int proto_data = -1;

void register_data()
{
    proto_data = proto_declare_protocol("Data", "data");
}

proto_node *packet_add_data_item(proto_node *tree, int offset, int length)
{
    if (!tree || length <= 0)
        return nullptr;
    return proto_tree_add_protocol_labelled(
        tree, proto_data, offset, length, "Data (%d byte%s)", length, length == 1 ? "" : "s");
}

void dissect_data(const uint8_t *, int offset, frame_data *, proto_node *tree)
{
    if (offset < 0 || offset >= dstate.captured_length)
        return;
    packet_add_data_item(tree, offset, dstate.captured_length - offset);
}
