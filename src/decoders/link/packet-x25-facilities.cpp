// X.25 facilities of call set-up, call accepted and clear confirmation packets: one line per
// facility, its parameters below it.
#include "decode-limits.h"
#include "decoder-entries.h"
#include "text-format.h"

namespace {

constexpr char FACILITY_DIGITS[] = "0123456789ABCDEF";

int ett_facilities = 0;
int ett_facility_unknown = 0;
int ett_facility_marker = 0;
int ett_facility_reverse_charging = 0;
int ett_facility_throughput = 0;
int ett_facility_cug = 0;
int ett_facility_called_modified = 0;
int ett_facility_cug_outgoing = 0;
int ett_facility_min_throughput = 0;
int ett_facility_express_data = 0;
int ett_facility_bilateral_cug = 0;
int ett_facility_packet_size = 0;
int ett_facility_window_size = 0;
int ett_facility_rpoa = 0;
int ett_facility_transit_delay = 0;
int ett_facility_call_redirection = 0;
int ett_facility_called_extension = 0;
int ett_facility_end_to_end_delay = 0;
int ett_facility_calling_extension = 0;
int ett_facility_call_deflection = 0;
int ett_facility_priority = 0;

// A facility whose bytes were all captured: b[0] is its code, its parameters follow, size bytes in all.
struct facility {
    proto_node *tree;  // the facility's own subtree
    int start;
    const uint8_t *b;
    int size;
};

typedef void (*facility_params_fn)(const facility &f);

// "From the <side> DTE : <number> (<meaning>)" after the bit picture of mask over the parameter
// byte at offset, number being the bits under the mask.
void add_number_line(const facility &f, int offset, uint8_t value, uint32_t mask, unsigned number, const char *side,
                     const char *meaning)
{
    char text[128];
    char *rest = packet_bit_picture(text, value, mask, 8);
    text_format(
        rest, sizeof text - static_cast<size_t>(rest - text), "From the %s DTE : %u (%s)", side, number, meaning);
    proto_tree_add_text(f.tree, offset, 1, "%s", text);
}

// The parameters in upper-case hex: "Parameter %02X", "%02X%02X" or "%02X%02X%02X" by the class.
void show_parameter(const facility &f)
{
    proto_tree_add_text(f.tree, f.start + 1, f.size - 1, "Parameter %s", packet_bytes_text(f.b + 1, f.size - 1));
}

void show_marker(const facility &f)
{
    const char *meaning;
    switch (f.b[1]) {
    case 0x00:
        meaning = "Network complementary services - calling DTE";
        break;
    case 0x0F:
        meaning = "DTE complementary services";
        break;
    case 0xFF:
        meaning = "Network complementary services - called DTE";
        break;
    default:
        meaning = "Unknown marker";
        break;
    }
    proto_tree_add_text(f.tree, f.start + 1, 1, "Parameter : %02X (%s)", f.b[1], meaning);
}

void show_fast_select(const facility &f)
{
    uint8_t p = f.b[1];
    proto_tree_add_text(f.tree, f.start + 1, 1, "Parameter : %02X", p);
    const char *fast_select = !(p & 0x80)   ? "00.. .... = Fast select not requested"
                              : !(p & 0x40) ? "10.. .... = Fast select - no restriction"
                                            : "11.. .... = Fast select with restriction";
    proto_tree_add_text(f.tree, f.start + 1, 1, "%s", fast_select);
    proto_tree_add_text(
        f.tree,
        f.start + 1,
        1,
        "%s",
        packet_bits_bool_text(p, 0x01, 8, "Reverse charging requested", "Reverse charging not requested"));
}

void add_throughput_line(const facility &f, uint32_t mask, const char *side)
{
    uint8_t p = f.b[1];
    unsigned n = mask == 0xF0 ? p >> 4 : p & 0x0F;
    char rate[24];
    if (n >= 3 && n <= 11)
        text_format(rate, sizeof rate, "%u bps", 75u << (n - 3));
    else
        g_strlcpy(rate, n == 12 ? "48000 bps" : n == 13 ? "64000 bps" : "Reserved", sizeof rate);
    add_number_line(f, f.start + 1, p, mask, n, side, rate);
}

void show_throughput(const facility &f)
{
    add_throughput_line(f, 0xF0, "called");
    add_throughput_line(f, 0x0F, "calling");
}

void show_cug(const facility &f)
{
    proto_tree_add_text(f.tree, f.start + 1, 1, "Closed user group: %02X", f.b[1]);
}

void show_bilateral_cug(const facility &f)
{
    proto_tree_add_text(f.tree, f.start + 1, 2, "Bilateral CUG: %s", packet_bytes_text(f.b + 1, 2));
}

void add_packet_size_line(const facility &f, int at, const char *side)
{
    uint8_t p = f.b[at];
    char size[16];
    if (p >= 4 && p <= 12)
        text_format(size, sizeof size, "%u", 1u << p);
    else
        g_strlcpy(size, "Unknown", sizeof size);
    add_number_line(f, f.start + at, p, 0x0F, p & 0x0Fu, side, size);
}

void show_packet_size(const facility &f)
{
    add_packet_size_line(f, 1, "called");
    add_packet_size_line(f, 2, "calling");
}

void show_window_size(const facility &f)
{
    proto_tree_add_text(
        f.tree, f.start + 1, 1, "%s", packet_bits_number_text(f.b[1], 0x7F, 8, "From the called DTE: %u"));
    proto_tree_add_text(
        f.tree, f.start + 2, 1, "%s", packet_bits_number_text(f.b[2], 0x7F, 8, "From the calling DTE: %u"));
}

void show_rpoa(const facility &f)
{
    proto_tree_add_text(f.tree, f.start + 1, 2, "Data network identification code : %s", packet_bytes_text(f.b + 1, 2));
}

void show_transit_delay(const facility &f)
{
    proto_tree_add_text(f.tree, f.start + 1, 2, "Transit delay: %d ms", f.b[1] << 8 | f.b[2]);
}

// Class D: the length line comes first; every later line only where the facility holds its bytes.
void add_length_line(const facility &f)
{
    proto_tree_add_text(f.tree, f.start + 1, 1, "Length : %u", f.b[1]);
}

void show_value(const facility &f)
{
    add_length_line(f);
    proto_tree_add_text(f.tree, f.start + 2, f.size - 2, "Value");
}

// The digit count at count_at and the digits after it, up to the facility's end.
void add_dte_address(const facility &f, int count_at, const char *count_label, const char *address_label)
{
    if (count_at >= f.size)
        return;
    uint8_t count = f.b[count_at];
    proto_tree_add_text(f.tree, f.start + count_at, 1, "%s : %u", count_label, count);
    int digits = count_at + 1;
    std::string text = x25_semi_octet_text(f.b + digits, f.size - digits, count, FACILITY_DIGITS);
    proto_tree_add_text(f.tree, f.start + digits, f.size - digits, "%s : %s", address_label, text.c_str());
}

void show_address_extension(const facility &f)
{
    add_length_line(f);
    add_dte_address(f, 2, "Number of semi-octets in DTE address", "DTE address");
}

void show_call_redirection(const facility &f)
{
    add_length_line(f);
    if (f.size < 3)
        return;
    uint8_t reason = f.b[2];
    const char *text;
    if ((reason & 0xC0) == 0xC0)
        text = "call deflection by the originally called DTE address";
    else if (reason == 0x01)
        text = "originally called DTE busy";
    else if (reason == 0x07)
        text = "call dist. within a hunt group";
    else if (reason == 0x09)
        text = "originally called DTE out of order";
    else if (reason == 0x0F)
        text = "systematic call redirection";
    else
        text = "unknown";
    proto_tree_add_text(f.tree, f.start + 2, 1, "Reason : %s", text);
    add_dte_address(f, 3, "Number of semi-octets in DTE address", "DTE address");
}

void show_call_deflection(const facility &f)
{
    add_length_line(f);
    if (f.size < 3)
        return;
    proto_tree_add_text(
        f.tree, f.start + 2, 1, "Reason : %s", (f.b[2] & 0xC0) == 0xC0 ? "call DTE originated" : "unknown");
    add_dte_address(f, 3, "Number of semi-octets in the alternative DTE address", "Alternative DTE address");
}

struct facility_row {
    uint8_t code;
    const char *name;
    int *subtree;
    facility_params_fn show;
};

const facility_row facility_rows[] = {
    {0x00, "Marker", &ett_facility_marker, show_marker},
    {0x01, "Reverse charging / Fast select", &ett_facility_reverse_charging, show_fast_select},
    {0x02, "Throughput class negociation", &ett_facility_throughput, show_throughput},
    {0x03, "Closed user group selection", &ett_facility_cug, show_cug},
    {0x08, "Called address modified", &ett_facility_called_modified, show_parameter},
    {0x09, "Closed user group with outgoing access selection", &ett_facility_cug_outgoing, show_cug},
    {0x0A, "Minimum throughput class", &ett_facility_min_throughput, show_parameter},
    {0x0B, "Negociation of express data", &ett_facility_express_data, show_parameter},
    {0x41, "Bilateral closed user group selection", &ett_facility_bilateral_cug, show_bilateral_cug},
    {0x42, "Packet size", &ett_facility_packet_size, show_packet_size},
    {0x43, "Window size", &ett_facility_window_size, show_window_size},
    {0x44, "RPOA selection", &ett_facility_rpoa, show_rpoa},
    {0x49, "Transit delay selection and indication", &ett_facility_transit_delay, show_transit_delay},
    {0xC3, "Call redirection or deflection notification", &ett_facility_call_redirection, show_call_redirection},
    {0xC9, "Called address extension", &ett_facility_called_extension, show_address_extension},
    {0xCA, "End to end transit delay", &ett_facility_end_to_end_delay, show_value},
    {0xCB, "Calling address extension", &ett_facility_calling_extension, show_address_extension},
    {0xD1, "Call deflection selection", &ett_facility_call_deflection, show_call_deflection},
    {0xD2, "Priority", &ett_facility_priority, show_value},
};

// The facilities no row names, by class (the code's two high bits).
const facility_row unknown_rows[] = {
    {0x00, "Unknown class A", &ett_facility_unknown, show_parameter},
    {0x40, "Unknown class B", &ett_facility_unknown, show_parameter},
    {0x80, "Unknown class C", &ett_facility_unknown, show_parameter},
    {0xC0, "Unknown class D", &ett_facility_unknown, show_value},
};

const facility_row *facility_row_of(uint8_t code)
{
    for (const facility_row &row : facility_rows)
        if (row.code == code)
            return &row;
    return &unknown_rows[code >> 6];
}

}  // namespace

void x25_dissect_facilities(proto_node *tree, int *offset, const uint8_t *pd, int end)
{
    frame_reader field(pd, *offset, end - *offset);
    std::optional<uint8_t> length = field.u8();
    if (!length)
        return;
    *offset += 1 + *length;
    if (!tree || *length == 0)
        return;
    proto_node *item = proto_tree_add_text(tree, field.last(), 1 + *length, "Facilities");
    proto_node *facilities_tree = proto_item_make_subtree(item, ett_facilities);
    proto_tree_add_text(facilities_tree, field.last(), 1, "Facilities length: %d", *length);
    frame_reader facilities = field.sub(*length);
    while (facilities.element_left() > 0) {
        std::optional<uint8_t> code = facilities.peek_u8();
        if (!code)
            break;  // nothing more was captured
        int size = 2 + (*code >> 6);
        if ((*code & 0xC0) == 0xC0) {
            std::optional<uint8_t> parameters = facilities.peek_u8(1);
            size = parameters ? 2 + *parameters : INT32_MAX;
        }
        // A facility longer than what the field has left, or cut by the capture, ends the walk.
        if (size > facilities.element_left() || !facilities.has(size)) {
            packet_rest_as_data(facilities, facilities_tree);
            break;
        }
        facility f{nullptr, facilities.offset(), facilities.bytes(size), size};
        const facility_row *row = facility_row_of(*code);
        proto_node *code_item = proto_tree_add_text(facilities_tree, f.start, 1, "Code : %02X (%s)", *code, row->name);
        f.tree = proto_item_make_subtree(code_item, *row->subtree);
        row->show(f);
    }
}

void x25_declare_facility_subtrees()
{
    static int *subtrees[] = {
        &ett_facilities,
        &ett_facility_unknown,
        &ett_facility_marker,
        &ett_facility_reverse_charging,
        &ett_facility_throughput,
        &ett_facility_cug,
        &ett_facility_called_modified,
        &ett_facility_cug_outgoing,
        &ett_facility_min_throughput,
        &ett_facility_express_data,
        &ett_facility_bilateral_cug,
        &ett_facility_packet_size,
        &ett_facility_window_size,
        &ett_facility_rpoa,
        &ett_facility_transit_delay,
        &ett_facility_call_redirection,
        &ett_facility_called_extension,
        &ett_facility_end_to_end_delay,
        &ett_facility_calling_extension,
        &ett_facility_call_deflection,
        &ett_facility_priority,
    };
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
