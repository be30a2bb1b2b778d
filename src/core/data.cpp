// The raw-data decoder: whatever no decoder takes is shown as one "Data" item.
#include "packet.h"

int proto_data = -1;

void register_data()
{
    proto_data = proto_declare_protocol("Data", "data");
}

void dissect_data(const uint8_t *, int offset, frame_data *, proto_node *tree)
{
    if (!tree || offset < 0 || offset >= dstate.captured_length)
        return;
    int length = dstate.captured_length - offset;
    proto_tree_add_protocol_labelled(tree, proto_data, offset, length, "Data (%d byte%s)", length,
                                     length == 1 ? "" : "s");
}
