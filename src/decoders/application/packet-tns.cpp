// TNS: the packet header, the fixed fields of Connect packets and Secure Network Services data
// inside Data packets; everything else is raw data.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

constexpr int TNS_HEADER_LENGTH = 8;
constexpr uint8_t TNS_TYPE_CONNECT = 1;
constexpr uint8_t TNS_TYPE_DATA = 6;
constexpr uint32_t SNS_MAGIC = 0xDEADBEEF;

int proto_tns = -1;
int hf_tns_sns = -1;
int hf_tns_connect = -1;
int hf_tns_response = -1;
int hf_tns_request = -1;
int hf_tns_length = -1;
int hf_tns_packet_checksum = -1;
int hf_tns_header_checksum = -1;
int hf_tns_data_flag = -1;
int hf_tns_version = -1;
int hf_tns_compat_version = -1;
int hf_tns_service_options = -1;
int hf_tns_reserved_byte = -1;
int hf_tns_type = -1;
int ett_tns = 0;
int ett_tns_connect = 0;
int ett_tns_sns = 0;

const value_name tns_type_names[] = {
    {TNS_TYPE_CONNECT, "Connect"},
    {2, "Accept"},
    {TNS_TYPE_DATA, "Data"},
    {11, "Resend"},
    {0, nullptr},
};

// Version, compatible version and service options, then the rest as data, under the Connect line.
void dissect_connect(const uint8_t *pd, frame_reader &r, frame_data *fd, proto_node *tree)
{
    int body = r.offset();
    int left = frame_bytes_left(body);
    proto_node *item = proto_tree_add_text(tree, body, left, "Connect");
    proto_node *connect_tree = proto_item_make_subtree(item, ett_tns_connect);
    proto_tree_add_hidden_item(connect_tree, hf_tns_connect, body, left, TRUE);
    packet_column_append_text(fd, COLFMT_INFO, ", Connect");
    for (int id : {hf_tns_version, hf_tns_compat_version, hf_tns_service_options})
        if (!field_add(connect_tree, id, r))
            break;
    dissect_data(pd, r.offset(), fd, connect_tree);
}

// The data flag, then Secure Network Services data when its magic number follows, else raw data.
void dissect_data_packet(const uint8_t *pd, frame_reader &r, frame_data *fd, proto_node *tree, proto_node *top)
{
    if (!field_add(tree, hf_tns_data_flag, r)) {
        dissect_data(pd, r.offset(), fd, tree);
        return;
    }
    if (r.peek_be32() != SNS_MAGIC) {
        dissect_data(pd, r.offset(), fd, top);
        return;
    }
    int left = frame_bytes_left(r.offset());
    proto_node *item = proto_tree_add_text(tree, r.offset(), left, "Secure Network Services");
    proto_node *sns_tree = proto_item_make_subtree(item, ett_tns_sns);
    proto_tree_add_hidden_item(sns_tree, hf_tns_sns, r.offset(), left, TRUE);
    packet_column_append_text(fd, COLFMT_INFO, ", SNS");
    dissect_data(pd, r.offset(), fd, sns_tree);
}

void dissect_tns(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    int request = dstate.matched_key == dstate.dst_port;
    int payload = frame_bytes_left(offset);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "TNS");
    packet_column_set_text(fd, COLFMT_INFO, request ? "Request" : "Response");
    proto_node *tns_tree = nullptr;
    if (tree) {
        proto_node *item = proto_tree_add_item(tree, proto_tns, offset, payload);
        tns_tree = proto_item_make_subtree(item, ett_tns);
        proto_tree_add_hidden_item(tns_tree, request ? hf_tns_request : hf_tns_response, offset, payload, TRUE);
        proto_tree_add_text(tns_tree, offset, payload, request ? "Request: <opaque data>" : "Response: <opaque data>");
    }

    frame_reader r(pd, offset);
    std::optional<uint16_t> length = r.be16();
    if (!length) {
        dissect_data(pd, offset, fd, tns_tree);
        return;
    }
    proto_tree_add_item(tns_tree, hf_tns_length, r.last(), 2, *length);
    // A packet the capture does not hold whole is shown from its start as data.
    if (!frame_has_bytes(offset, *length)) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    // A length shorter than the header cannot be right.
    if (*length < TNS_HEADER_LENGTH) {
        packet_rest_as_data(r, tns_tree);
        return;
    }
    // The whole header lies inside the captured packet: its reads cannot fail.
    field_add(tns_tree, hf_tns_packet_checksum, r);
    uint8_t type = static_cast<uint8_t>(field_add(tns_tree, hf_tns_type, r).value);
    packet_column_append_format(
        fd, COLFMT_INFO, ", %s (%d)", packet_value_name_or(type, tns_type_names, "Unknown"), type);
    field_add_length(tns_tree, hf_tns_reserved_byte, r, 1);
    field_add(tns_tree, hf_tns_header_checksum, r);

    if (type == TNS_TYPE_CONNECT)
        dissect_connect(pd, r, fd, tns_tree);
    else if (type == TNS_TYPE_DATA)
        dissect_data_packet(pd, r, fd, tns_tree, tree);
    else
        dissect_data(pd, r.offset(), fd, tns_tree);
}

}  // namespace

void register_tns()
{
    static field_reg fields[] = {
        {&hf_tns_sns, {"Secure Network Services", "tns.sns", FT_BOOLEAN, 0, nullptr, 0, "Secure Network Services"}},
        {&hf_tns_connect, {"Connect", "tns.connect", FT_BOOLEAN, 0, nullptr, 0, "Connect"}},
        {&hf_tns_response, {"Response", "tns.response", FT_BOOLEAN, 0, nullptr, 0, "TRUE if TNS response"}},
        {&hf_tns_request, {"Request", "tns.request", FT_BOOLEAN, 0, nullptr, 0, "TRUE if TNS request"}},
        {&hf_tns_length, {"Packet Length", "tns.length", FT_UINT32, DISPLAY_NONE, nullptr, 0, "Length of TNS packet"}},
        {&hf_tns_packet_checksum,
         {"Packet Checksum", "tns.packet_checksum", FT_UINT16, DISPLAY_HEX, nullptr, 0, "Checksum of Packet Data"}},
        {&hf_tns_header_checksum,
         {"Header Checksum", "tns.header_checksum", FT_UINT16, DISPLAY_HEX, nullptr, 0, "Checksum of Header Data"}},
        {&hf_tns_data_flag, {"Data Flag", "tns.data_flag", FT_UINT16, DISPLAY_HEX, nullptr, 0, "Data Flag"}},
        {&hf_tns_version, {"Version", "tns.version", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0, "Version"}},
        {&hf_tns_compat_version,
         {"Version (Compatible)",
          "tns.compat_version",
          FT_UINT16,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "Version (Compatible)"}},
        {&hf_tns_service_options,
         {"Service Options", "tns.service_options", FT_UINT16, DISPLAY_HEX, nullptr, 0, "Service Options"}},
        {&hf_tns_reserved_byte,
         {"Reserved Byte", "tns.reserved_byte", FT_BYTES, DISPLAY_NONE, nullptr, 0, "Reserved Byte"}},
        {&hf_tns_type, {"Packet Type", "tns.type", FT_UINT8, DISPLAY_NONE, tns_type_names, 0, "Type of TNS packet"}},
    };
    static int *subtrees[] = {&ett_tns, &ett_tns_connect, &ett_tns_sns};
    proto_tns = proto_declare_protocol("Transparent Network Substrate Protocol", "tns");
    proto_declare_fields(proto_tns, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_tns()
{
    dispatch_table_add("tcp.port", 1521, dissect_tns);
}
