// The option part that ends CLNP and ES-IS headers: code, length and value, one free-text item each.
#include "decode-limits.h"
#include "decoder-entries.h"
#include "frame-reader.h"

namespace {

constexpr uint8_t OPT_DISCARD_REASON = 0xC1;
constexpr uint8_t OPT_QOS = 0xC3;
constexpr uint8_t OPT_SECURITY = 0xC5;
constexpr uint8_t OPT_ESCT = 0xC6;
constexpr uint8_t OPT_SOURCE_ROUTING = 0xC8;
constexpr uint8_t OPT_RECORD_OF_ROUTE = 0xCB;
constexpr uint8_t OPT_PADDING = 0xCC;
constexpr uint8_t OPT_PRIORITY = 0xCD;
constexpr uint8_t OPT_ADDRESS_MASK = 0xE1;
constexpr uint8_t OPT_SNPA_MASK = 0xE2;

constexpr uint8_t FORMAT_MASK = 0xC0;
constexpr uint8_t FORMAT_GLOBALLY_UNIQUE = 0xC0;
constexpr uint8_t PRIORITY_HIGHEST = 14;
constexpr uint8_t ROUTE_RECORDING_TERMINATED = 0xFF;
// Route pointers count the value's bytes from 1; the first title's length byte is the third.
constexpr int ROUTE_LIST_START = 2;

int ett_osi_options = 0;
int ett_osi_qos = 0;
int ett_osi_route = 0;

const value_name format_names[] = {
    {0x00, "Reserved"},
    {0x40, "Source Address Specific"},
    {0x80, "Destination Address Specific"},
    {0xC0, "Globally Unique"},
    {0, nullptr},
};

const value_name qos_bits[] = {
    {0x20, " xx10 0000 Reserved"},
    {0x10, " xx01 0000 Sequencing versus transit delay"},
    {0x08, " xx00 1000 Congestion experienced"},
    {0x04, " xx00 0100 Transit delay versus cost"},
    {0x02, " xx00 0010 Residual error probability versus transit delay"},
    {0x01, " xx00 0001 Residual error probability versus cost"},
    {0, nullptr},
};

const value_name general_reasons[] = {
    {0x00, "Reason not specified"},
    {0x01, "Protocol procedure error"},
    {0x02, "Incorrect checksum"},
    {0x03, "PDU discarded due to congestion"},
    {0x04, "Header syntax error ( cannot be parsed )"},
    {0x05, "Segmentation needed but not permitted"},
    {0x06, "Incomplete PDU received"},
    {0x07, "Duplicate option"},
    {0, nullptr},
};

const value_name address_reasons[] = {
    {0x00, "Destination Address unreachable"},
    {0x01, "Destination Address unknown"},
    {0, nullptr},
};

const value_name source_routeing_reasons[] = {
    {0x00, "Unspecified source routeing error"},
    {0x01, "Syntax error in source routeing field"},
    {0x02, "Unknown address in source routeing field"},
    {0x03, "Path not acceptable"},
    {0, nullptr},
};

const value_name lifetime_reasons[] = {
    {0x00, "Lifetime expired while data unit in transit"},
    {0x01, "Lifetime expired during reassembly"},
    {0, nullptr},
};

const value_name pdu_discarded_reasons[] = {
    {0x00, "Unsupported option not specified"},
    {0x01, "Unsupported protocol version"},
    {0x02, "Unsupported security option"},
    {0x03, "Unsupported source routeing option"},
    {0x04, "Unsupported recording of route option"},
    {0, nullptr},
};

const value_name reassembly_reasons[] = {
    {0x00, "Reassembly interference"},
    {0, nullptr},
};

struct discard_class {
    uint8_t error_class;
    const char *name;  // padded so that the reasons of every class line up
    const value_name *reasons;
};

const discard_class discard_classes[] = {
    {0x00, "{General}        ", general_reasons},
    {0x80, "{Address}        ", address_reasons},
    {0x90, "{Source Routeing}", source_routeing_reasons},
    {0xA0, "{Lifetime}       ", lifetime_reasons},
    {0xB0, "{PDU discarded}  ", pdu_discarded_reasons},
    {0xC0, "{Reassembly}     ", reassembly_reasons},
};

const value_name route_states[] = {
    {0x03, "No Network Entity Titles Recorded Yet"},
    {0xFF, "Recording Terminated !"},
    {0, nullptr},
};

const char *format_name(uint8_t value)
{
    return packet_value_name_or(value & FORMAT_MASK, format_names, "Unknown (0x%x)");
}

// Each option decoder shows the value v of an option and returns FALSE when the value is too short
// for what it holds.

int show_qos(frame_reader v, proto_node *tree)
{
    std::optional<uint8_t> value = v.peek_u8();
    if (!value)
        return FALSE;
    proto_node *item = proto_tree_add_text(
        tree, v.offset(), v.left(), "Quality of service maintenance: %s", format_name(*value));
    if ((*value & FORMAT_MASK) != FORMAT_GLOBALLY_UNIQUE)
        return TRUE;
    proto_node *qos_tree = proto_item_make_subtree(item, ett_osi_qos);
    for (const value_name *bit = qos_bits; bit->text; bit++)
        if (*value & bit->value)
            proto_tree_add_text(qos_tree, v.offset(), v.left(), "%s", bit->text);
    return TRUE;
}

int show_discard_reason(frame_reader v, proto_node *tree)
{
    std::optional<uint8_t> code = v.peek_u8();
    std::optional<uint8_t> field = v.peek_u8(1);
    if (!code || !field)
        return FALSE;
    for (const discard_class &c : discard_classes) {
        if ((*code & 0xF0) != c.error_class)
            continue;
        const char *reason = packet_value_name_or(*code & 0x0F, c.reasons, "Unknown (0x%x)");
        proto_tree_add_text(
            tree, v.offset() + *field, 1, "Reason for discard %s: %s, in field %u", c.name, reason, *field);
        return TRUE;
    }
    proto_tree_add_text(tree, v.offset(), v.left(), "Reason for discard: UNKNOWN Error Class");
    return TRUE;
}

// The titles of a route option's list, each after its length byte, as hops of the route subtree.
void show_route_hops(frame_reader list, proto_node *route_tree)
{
    for (unsigned hop = 0; !list.done(); hop++) {
        frame_reader at = list.rest();
        uint8_t netl = *list.u8();
        frame_reader title = list.sub(netl);
        if (!title.fits()) {
            packet_rest_as_data(at, route_tree);
            return;
        }
        const uint8_t *net = title.bytes(netl);
        proto_tree_add_text(
            route_tree, title.last(), netl, "Hop #%3u NETL: %2u, NET: %s", hop, netl, osi_nsap_text(net, netl));
    }
}

// The title whose length byte the 1-based pointer designates, as (start, length) of its bytes;
// FALSE when no title of the list begins there.
int designated_title(frame_reader list, int value_start, unsigned pointer, int *start, int *length)
{
    int wanted = value_start + static_cast<int>(pointer) - 1;
    while (!list.done()) {
        int at = list.offset();
        uint8_t netl = *list.u8();
        frame_reader title = list.sub(netl);
        if (!title.fits() || at > wanted)
            return FALSE;
        if (at == wanted) {
            *start = at + 1;
            *length = netl;
            return TRUE;
        }
    }
    return FALSE;
}

int show_route(uint8_t code, frame_reader v, proto_node *tree)
{
    std::optional<uint8_t> type = v.peek_u8();
    std::optional<uint8_t> pointer = v.peek_u8(1);
    if (!type || !pointer)
        return FALSE;
    const char *type_text = *type == 0 ? "Partial Source Routeing" : "Complete Source Routeing";
    int value_start = v.offset();
    int value_length = v.left();
    frame_reader list = v;
    list.skip(ROUTE_LIST_START);
    proto_node *item;
    if (code == OPT_SOURCE_ROUTING) {
        // The item covers the next hop's title; the whole value when the pointer names none.
        int start = value_start;
        int length = value_length;
        designated_title(list, value_start, *pointer, &start, &length);
        item = proto_tree_add_text(
            tree, start, length, "Source Routing: %s   ( Next Hop Highlighted In Data Buffer )", type_text);
    } else {
        item = proto_tree_add_text(tree,
                                   value_start,
                                   value_length,
                                   "Record of Route: %s : %s",
                                   type_text,
                                   packet_value_name_or(*pointer, route_states, "Unknown (0x%x"));
        if (*pointer == ROUTE_RECORDING_TERMINATED)
            return TRUE;
        // What was recorded ends where the pointer says the next title goes.
        int recorded = static_cast<int>(*pointer) - 1 - ROUTE_LIST_START;
        if (recorded < 0)
            recorded = 0;
        list = list.sub(recorded);
    }
    show_route_hops(list, proto_item_make_subtree(item, ett_osi_route));
    return TRUE;
}

int show_option(uint8_t code, frame_reader v, proto_node *tree)
{
    int start = v.offset();
    int length = v.left();
    switch (code) {
    case OPT_DISCARD_REASON:
        return show_discard_reason(v, tree);
    case OPT_QOS:
        return show_qos(v, tree);
    case OPT_SECURITY: {
        std::optional<uint8_t> value = v.peek_u8();
        if (value)
            proto_tree_add_text(tree, start, length, "Security type: %s", format_name(*value));
        return value.has_value();
    }
    case OPT_ESCT: {
        std::optional<uint16_t> seconds = v.peek_be16();
        if (seconds)
            proto_tree_add_text(tree, start, length, "ESCT     : %u seconds", *seconds);
        return seconds.has_value();
    }
    case OPT_SOURCE_ROUTING:
    case OPT_RECORD_OF_ROUTE:
        return show_route(code, v, tree);
    case OPT_PADDING:
        proto_tree_add_text(tree, start, length, "Padding  : %u Octets", static_cast<unsigned>(length));
        return TRUE;
    case OPT_PRIORITY: {
        std::optional<uint8_t> priority = v.peek_u8();
        if (priority)
            proto_tree_add_text(tree,
                                start,
                                length,
                                *priority > PRIORITY_HIGHEST ? "Priority    : %u ( Invalid )" : "Priority    : %u",
                                *priority);
        return priority.has_value();
    }
    case OPT_ADDRESS_MASK:
        proto_tree_add_text(tree, start, length, "Address Mask: %s", osi_area_text(v.bytes(length), length));
        return TRUE;
    case OPT_SNPA_MASK:
        proto_tree_add_text(tree, start, length, "SNPA Mask   : %s", osi_system_id_text(v.bytes(length), length));
        return TRUE;
    default:
        // Options this decoder does not know are stepped over.
        return TRUE;
    }
}

}  // namespace

void register_osi_options()
{
    static int *subtrees[] = {&ett_osi_options, &ett_osi_qos, &ett_osi_route};
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void osi_dissect_options(int length, const uint8_t *pd, int offset, frame_data *, proto_node *tree)
{
    if (!tree)
        return;
    // A header that claims less than its own fields has no room for options.
    if (length <= 0) {
        proto_tree_add_text(tree, offset, 0, "### No Options for this PDU ###");
        return;
    }
    int captured = frame_bytes_left(offset);
    if (length > captured) {
        proto_tree_add_text(tree, offset, captured, "### Options go past the end of the captured data in this PDU ###");
        return;
    }
    proto_node *item = proto_tree_add_text(tree, offset, length, "### Option Section ###");
    proto_node *options_tree = proto_item_make_subtree(item, ett_osi_options);
    frame_reader part(pd, offset, length);
    while (!part.done()) {
        frame_reader at = part.rest();
        std::optional<uint8_t> code = part.u8();
        std::optional<uint8_t> value_length = part.u8();
        if (!value_length) {
            packet_rest_as_data(at, options_tree);
            return;
        }
        // An option longer than what is left of the part ends the walk.
        frame_reader value = part.sub(*value_length);
        if (!value.fits()) {
            packet_rest_as_data(at, options_tree);
            return;
        }
        if (!show_option(*code, value, options_tree))
            packet_add_data_item(options_tree, at.offset(), 2 + *value_length);
    }
}
