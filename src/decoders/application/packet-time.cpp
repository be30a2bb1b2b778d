// The Time protocol: a request, or a response carrying the seconds since 1900.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr uint32_t TIME_PORT = 37;

int proto_time = -1;
int hf_time_time = -1;
int ett_time = 0;

void dissect_time(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    const int response = dstate.src_port == TIME_PORT;
    packet_column_set_text(fd, COLFMT_PROTOCOL, "TIME");
    packet_column_set_format(fd, COLFMT_INFO, "TIME %s", response ? "Response" : "Request");
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_time, offset, frame_bytes_left(offset));
    proto_node *time_tree = proto_item_make_subtree(item, ett_time);
    proto_tree_add_text(time_tree, offset, 0, "Type: %s", response ? "Response" : "Request");
    if (!response)
        return;
    frame_reader r(pd, offset);
    if (std::optional<uint32_t> seconds = r.be32())
        proto_tree_add_text(time_tree, r.last(), 4, " %u seconds since midnight 1 January 1900 GMT", *seconds);
    else
        packet_rest_as_data(r, time_tree);
}

}  // namespace

void register_time()
{
    static field_reg fields[] = {
        {&hf_time_time,
         {"Time",
          "time.time",
          FT_UINT32,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "Seconds since 00:00 (midnight) 1 January 1900 GMT"}},
    };
    static int *subtrees[] = {&ett_time};
    proto_time = proto_declare_protocol("Time Protocol", "time");
    proto_declare_fields(proto_time, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_time()
{
    dispatch_table_add("udp.port", TIME_PORT, dissect_time);
}
