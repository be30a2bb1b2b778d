// Raw data for what cannot be decoded, and the scope of a nested decode.
#include "decode-limits.h"

int packet_need_bytes(const uint8_t *pd, int offset, int length, frame_data *fd, proto_node *tree)
{
    if (frame_has_bytes(offset, length))
        return TRUE;
    dissect_data(pd, offset, fd, tree);
    return FALSE;
}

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
