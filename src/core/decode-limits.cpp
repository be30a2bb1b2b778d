// Raw data for what cannot be decoded, and the scope of a nested decode.
#include "decode-limits.h"

proto_node *packet_rest_as_data(const frame_reader &r, proto_node *tree)
{
    return packet_add_data_item(tree, r.offset(), r.left());
}

nested_decode_scope::nested_decode_scope(frame_data *fd, int end)
    : fd_(fd), outer_(dstate), columns_(fd ? fd->columns : nullptr)
{
    decode_state_narrow(end);
    if (fd_)
        fd_->columns = nullptr;
}

nested_decode_scope::~nested_decode_scope()
{
    if (fd_)
        fd_->columns = columns_;
    dstate = outer_;
}
