// PPP over Ethernet: the discovery stage with its tag list (ethertype 0x8863) and the session
// stage, which carries PPP (ethertype 0x8864).
#include <optional>

#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"

namespace {

constexpr int PPPOE_HEADER_LENGTH = 6;
constexpr int PPPOE_TAG_HEADER_LENGTH = 4;
constexpr uint16_t ETHERTYPE_PPPOE_DISCOVERY = 0x8863;
constexpr uint16_t ETHERTYPE_PPPOE_SESSION = 0x8864;
constexpr uint16_t PPPOE_TAG_END_OF_LIST = 0x0000;

int ett_pppoe = 0;
int ett_pppoe_tags = 0;

const value_name pppoe_code_names[] = {
    {0x00, "Session Data"},
    {0x07, "Active Discovery Offer (PADO)"},
    {0x09, "Active Discovery Initiation (PADI)"},
    {0x19, "Active Discovery Request (PADR)"},
    {0x65, "Active Discovery Session-confirmation (PADS)"},
    {0xA7, "Active Discovery Terminate (PADT)"},
    {0, nullptr},
};

const value_name pppoe_tag_names[] = {
    {0x0000, "End-Of-List"},
    {0x0101, "Service-Name"},
    {0x0102, "AC-Name"},
    {0x0103, "Host-Uniq"},
    {0x0104, "AC-Cookie"},
    {0x0105, "Vendor-Specific"},
    {0x0110, "Relay-Session-Id"},
    {0x0201, "Service-Name-Error"},
    {0x0202, "AC-System-Error"},
    {0x0203, "Generic-Error"},
    {0, nullptr},
};

const char *pppoe_code_text(uint8_t code, const char *fallback_format)
{
    return packet_value_name_or(code, pppoe_code_names, fallback_format);
}

const char *pppoe_tag_text(uint16_t tag_type, const char *fallback_format)
{
    return packet_value_name_or(tag_type, pppoe_tag_names, fallback_format);
}

// Tags whose value is text; the others are shown as a byte count.
bool is_text_tag(uint16_t tag_type)
{
    switch (tag_type) {
    case 0x0101:
    case 0x0102:
    case 0x0201:
    case 0x0202:
    case 0x0203:
        return true;
    default:
        return false;
    }
}

// The header shared by both stages, under a line named by the stage. Returns the payload length,
// or nothing when the header was not all captured: its whole fields are shown then, and what is
// left of it as data.
std::optional<uint16_t> pppoe_header(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree,
                                     const char *protocol, const char *stage, proto_node **pppoe_tree)
{
    frame_reader r(pd, offset, PPPOE_HEADER_LENGTH);
    std::optional<uint8_t> code = r.peek_u8(1);
    std::optional<uint16_t> payload_length = r.peek_be16(4);
    packet_column_set_text(fd, COLFMT_PROTOCOL, protocol);
    if (code)
        packet_column_set_text(fd, COLFMT_INFO, pppoe_code_text(*code, "Unknown code (0x%02x)"));
    *pppoe_tree = nullptr;
    if (!tree)
        return payload_length;
    int item_length = payload_length ? PPPOE_HEADER_LENGTH + *payload_length : frame_bytes_left(offset);
    proto_node *item = proto_tree_add_text(tree, offset, item_length, "%s", stage);
    proto_node *sub = proto_item_make_subtree(item, ett_pppoe);
    *pppoe_tree = sub;
    // The captured bytes are a prefix of the header, so once a field is cut short so are the rest.
    if (std::optional<uint8_t> version_and_type = r.u8()) {
        proto_tree_add_text(sub, r.last(), 1, "Version: %d", *version_and_type >> 4);
        proto_tree_add_text(sub, r.last(), 1, "Type: %d", *version_and_type & 0x0F);
    }
    if (r.u8())
        proto_tree_add_text(sub, r.last(), 1, "Code: %s", pppoe_code_text(*code, "Unknown (0x%02x)"));
    if (std::optional<uint16_t> session = r.be16())
        proto_tree_add_text(sub, r.last(), 2, "Session ID: %04x", *session);
    if (r.be16())
        proto_tree_add_text(sub, r.last(), 2, "Payload Length: %d", *payload_length);
    packet_rest_as_data(r, sub);
    return payload_length;
}

// The tag list in [offset, end), shown only with a tree.
void pppoe_dissect_tags(const uint8_t *pd, int offset, frame_data *, proto_node *tree, int end)
{
    if (!tree)
        return;
    proto_node *item = proto_tree_add_text(tree, offset, end - offset, "PPPoE Tags");
    proto_node *tags_tree = proto_item_make_subtree(item, ett_pppoe_tags);
    frame_reader tags(pd, offset, end - offset);
    while (!tags.done()) {
        std::optional<uint16_t> tag_type = tags.peek_be16();
        std::optional<uint16_t> tag_length = tags.peek_be16(2);
        // A tag whose header or value runs past the payload or the captured bytes ends the list.
        frame_reader tag = tags.sub(PPPOE_TAG_HEADER_LENGTH + tag_length.value_or(0));
        if (!tag_length || !tag.fits() || tag.cut_by_capture()) {
            packet_rest_as_data(tag, tags_tree);
            return;
        }
        proto_tree_add_text(
            tags_tree, tag.offset(), PPPOE_TAG_HEADER_LENGTH, "Tag: %s", pppoe_tag_text(*tag_type, "Unknown (0x%02x)"));
        tag.skip(PPPOE_TAG_HEADER_LENGTH);
        if (*tag_length != 0) {
            const uint8_t *value = tag.bytes(*tag_length);
            if (is_text_tag(*tag_type))
                proto_tree_add_text(
                    tags_tree, tag.last(), *tag_length, "  String Data: %s", packet_escaped_text(value, *tag_length));
            else
                proto_tree_add_text(tags_tree, tag.last(), *tag_length, "  Binary Data: (%d bytes)", *tag_length);
        }
        if (*tag_type == PPPOE_TAG_END_OF_LIST)
            return;
    }
}

void dissect_pppoe_discovery(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    proto_node *pppoe_tree;
    std::optional<uint16_t> payload_length = pppoe_header(
        pd, offset, fd, tree, "PPPoED", "PPPoE Discovery", &pppoe_tree);
    if (!payload_length)
        return;
    int tags = offset + PPPOE_HEADER_LENGTH;
    pppoe_dissect_tags(pd, tags, fd, pppoe_tree, tags + *payload_length);
}

void dissect_pppoe_session(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    nesting_guard nesting;  // PPP can carry the tunnels that carry PPPoE
    if (nesting.too_deep()) {
        dissect_data(pd, offset, fd, tree);
        return;
    }
    proto_node *pppoe_tree;
    if (!pppoe_header(pd, offset, fd, tree, "PPPoES", "PPPoE Session", &pppoe_tree))
        return;
    ppp_dissect_payload(pd, offset + PPPOE_HEADER_LENGTH, fd, tree);
}

}  // namespace

void register_pppoe()
{
    static int *subtrees[] = {&ett_pppoe, &ett_pppoe_tags};
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_pppoe()
{
    dispatch_table_add("ethertype", ETHERTYPE_PPPOE_DISCOVERY, dissect_pppoe_discovery);
    dispatch_table_add("ethertype", ETHERTYPE_PPPOE_SESSION, dissect_pppoe_session);
}
