// IPsec headers: the authentication header (walked by the IP decoders themselves), the
// encapsulating security payload and the payload compression header.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"
#include "ipproto.h"

namespace {

constexpr int AH_FIXED_LENGTH = 12;
constexpr int ESP_FIXED_LENGTH = 8;
constexpr int IPCOMP_FIXED_LENGTH = 4;

int proto_ah = -1;
int hf_ah_spi = -1;
int hf_ah_sequence = -1;
int proto_esp = -1;
int hf_esp_spi = -1;
int hf_esp_sequence = -1;
int proto_ipcomp = -1;
int hf_ipcomp_flags = -1;
int hf_ipcomp_cpi = -1;
int ett_ah = 0;
int ett_esp = 0;
int ett_ipcomp = 0;

const value_name ipcomp_cpi_names[] = {
    {1, "OUI"},
    {2, "DEFLATE"},
    {3, "LZS"},
    {0, nullptr},
};

// The next-header byte of AH and IPComp; FALSE when it was not captured.
int add_next_header(proto_node *tree, frame_reader &r)
{
    std::optional<uint8_t> next = r.u8();
    if (next)
        proto_tree_add_text(tree, r.last(), 1, "Next Header: %s (0x%02x)", ipproto_name(*next), *next);
    return next.has_value();
}

// The protocol item over what was captured from offset on, and its subtree.
proto_node *add_captured_protocol(proto_node *tree, int proto, int ett, int offset)
{
    return proto_item_make_subtree(proto_tree_add_item(tree, proto, offset, frame_bytes_left(offset)), ett);
}

void dissect_esp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    frame_reader r(pd, offset, ESP_FIXED_LENGTH);
    std::optional<uint32_t> spi = r.peek_be32();
    packet_column_set_text(fd, COLFMT_PROTOCOL, "ESP");
    if (!spi)
        packet_column_set_text(fd, COLFMT_INFO, "ESP");
    else if (packet_column_wanted(fd, COLFMT_INFO))
        packet_column_set_format(fd, COLFMT_INFO, "ESP (SPI=0x%08x)", *spi);
    if (!tree || r.done())
        return;
    proto_node *esp_tree = add_captured_protocol(tree, proto_esp, ett_esp, offset);
    if (!field_add(esp_tree, hf_esp_spi, r) || !field_add(esp_tree, hf_esp_sequence, r)) {
        packet_rest_as_data(r, esp_tree);
        return;
    }
    // What follows is encrypted.
    dissect_data(pd, offset + ESP_FIXED_LENGTH, fd, esp_tree);
}

void dissect_ipcomp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    frame_reader r(pd, offset, IPCOMP_FIXED_LENGTH);
    std::optional<uint16_t> cpi = r.peek_be16(2);
    const char *cpi_name = cpi ? packet_value_name(*cpi, ipcomp_cpi_names) : nullptr;
    packet_column_set_text(fd, COLFMT_PROTOCOL, "IPComp");
    if (!cpi)
        packet_column_set_text(fd, COLFMT_INFO, "IPComp");
    else if (cpi_name)
        packet_column_set_format(fd, COLFMT_INFO, "IPComp (CPI=%s)", cpi_name);
    else
        packet_column_set_format(fd, COLFMT_INFO, "IPComp (CPI=0x%04x)", *cpi);
    if (!tree || r.done())
        return;
    proto_node *ipcomp_tree = add_captured_protocol(tree, proto_ipcomp, ett_ipcomp, offset);
    if (!add_next_header(ipcomp_tree, r) || !field_add(ipcomp_tree, hf_ipcomp_flags, r)) {
        packet_rest_as_data(r, ipcomp_tree);
        return;
    }
    if (!cpi) {
        packet_rest_as_data(r, ipcomp_tree);
        return;
    }
    if (cpi_name) {
        r.skip(2);
        proto_tree_add_uint_labelled(ipcomp_tree, hf_ipcomp_cpi, r.last(), 2, *cpi, "CPI: %s (0x%04x)", cpi_name, *cpi);
    } else {
        field_add(ipcomp_tree, hf_ipcomp_cpi, r);
    }
    // What follows is compressed.
    dissect_data(pd, offset + IPCOMP_FIXED_LENGTH, fd, ipcomp_tree);
}

}  // namespace

int dissect_ah(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    int captured = frame_bytes_left(offset);
    if (captured == 0)
        return 0;
    std::optional<uint8_t> words = frame_reader(pd, offset).peek_u8(1);
    // Without the length byte the header runs at least to the captured end, where the caller's
    // walk then stops.
    int header_length = words ? 4 * *words + 8 : captured;
    frame_reader r(pd, offset, header_length);
    std::optional<uint32_t> spi = r.peek_be32(4);
    packet_column_set_text(fd, COLFMT_PROTOCOL, "AH");
    if (!spi)
        packet_column_set_text(fd, COLFMT_INFO, "AH");
    else if (packet_column_wanted(fd, COLFMT_INFO))
        packet_column_set_format(fd, COLFMT_INFO, "AH (SPI=0x%08x)", *spi);
    if (!tree)
        return header_length;

    proto_node *item = proto_tree_add_item(tree, proto_ah, offset, header_length);
    proto_node *ah_tree = proto_item_make_subtree(item, ett_ah);
    add_next_header(ah_tree, r);
    std::optional<uint8_t> length_byte = r.u8();
    if (length_byte)
        proto_tree_add_text(ah_tree, r.last(), 1, "Length: %d", 4 * *length_byte);
    // A length of 0 ends the header before its sequence number: nothing of it is left then.
    if (!length_byte || !r.skip(2) || !field_add(ah_tree, hf_ah_spi, r) || !field_add(ah_tree, hf_ah_sequence, r)) {
        packet_rest_as_data(r, ah_tree);
        return header_length;
    }
    int icv_length = header_length - AH_FIXED_LENGTH;
    if (icv_length > 0) {
        if (r.has(icv_length))
            proto_tree_add_text(ah_tree, r.offset(), icv_length, "ICV");
        else
            packet_rest_as_data(r, ah_tree);
    }
    return header_length;
}

void register_ipsec()
{
    static field_reg ah_fields[] = {
        {&hf_ah_spi, {"SPI", "ah.spi", FT_UINT32, DISPLAY_HEX}},
        {&hf_ah_sequence, {"Sequence", "ah.sequence", FT_UINT32, DISPLAY_HEX}},
    };
    static field_reg esp_fields[] = {
        {&hf_esp_spi, {"SPI", "esp.spi", FT_UINT32, DISPLAY_HEX}},
        {&hf_esp_sequence, {"Sequence", "esp.sequence", FT_UINT32, DISPLAY_HEX}},
    };
    static field_reg ipcomp_fields[] = {
        {&hf_ipcomp_flags, {"Flags", "ipcomp.flags", FT_UINT8, DISPLAY_HEX}},
        {&hf_ipcomp_cpi, {"CPI", "ipcomp.cpi", FT_UINT16, DISPLAY_HEX}},
    };
    static int *subtrees[] = {&ett_ah, &ett_esp, &ett_ipcomp};
    proto_ah = proto_declare_protocol("Authentication Header", "ah");
    proto_declare_fields(proto_ah, ah_fields, array_length(ah_fields));
    proto_esp = proto_declare_protocol("Encapsulated Security Payload", "esp");
    proto_declare_fields(proto_esp, esp_fields, array_length(esp_fields));
    proto_ipcomp = proto_declare_protocol("IP Payload Compression", "ipcomp");
    proto_declare_fields(proto_ipcomp, ipcomp_fields, array_length(ipcomp_fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_ipsec()
{
    dispatch_table_add("ip.proto", 50, dissect_esp);
    dispatch_table_add("ip.proto", 108, dissect_ipcomp);
}
