// rlogin: each connection's start-up up to the user information, control bytes sent as urgent
// data, and in-band window-size messages.
#include <cstring>
#include <deque>
#include <string>

#include "column.h"
#include "conversation-records.h"
#include "conversation.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

int proto_rlogin = -1;
int hf_rlogin_user_info = -1;
int hf_rlogin_window_size = -1;
int hf_rlogin_window_rows = -1;
int hf_rlogin_window_cols = -1;
int hf_rlogin_window_x_pixels = -1;
int hf_rlogin_window_y_pixels = -1;
int ett_rlogin = 0;
int ett_rlogin_user_info = 0;
int ett_rlogin_window = 0;

constexpr uint32_t RLOGIN_PORT = 513;
constexpr size_t RLOGIN_NAME_MAX = 32;
constexpr int WINDOW_MESSAGE_LENGTH = 12;
constexpr uint8_t WINDOW_MAGIC = 0xFF;
constexpr const char *FRAME_TOO_SHORT = "*** FRAME TOO SHORT ***";

enum {
    STATE_START_NOT_SEEN = 0,
    STATE_USER_INFO_AWAITED = 1,
    STATE_DONE = 2
};

// One connection's start-up, kept with its conversation.
struct rlogin_val {
    int state;
    std::string name;  // the user name, once the user information was seen
};

// What a frame's first decode found, which every later decode of the frame shows again.
struct rlogin_frame_result {
    int user_info_frame;  // the frame carries the user information
    int user_info_noted;  // its Info ends with ", User information"
    std::string name;     // the name known when the frame was first decoded
};

// Emptied at every file open and re-filter, after the conversations that point into it.
conversation_records<rlogin_val> rlogin_vals;
std::deque<rlogin_frame_result> frame_results;

const value_name control_byte_names[] = {
    {0x02, "Clear buffer"},
    {0x10, "Raw mode"},
    {0x20, "Cooked mode"},
    {0x80, "Window size request"},
    {0, nullptr},
};

}  // namespace

void rlogin_init()
{
    rlogin_vals.clear();
    frame_results.clear();
}

namespace {

rlogin_val *connection_state()
{
    conversation *conv = conversation_find(
        &dstate.src, &dstate.dst, dstate.port_kind, dstate.src_port, dstate.dst_port);
    if (rlogin_val *val = rlogin_vals.of(conv))
        return val;
    rlogin_val *val = rlogin_vals.add({STATE_START_NOT_SEEN, ""});
    // A conversation that holds another decoder's record (a proxied connection's) keeps it; the
    // start-up is then followed no further than this packet.
    if (!conv)
        conversation_add(&dstate.src, &dstate.dst, dstate.port_kind, dstate.src_port, dstate.dst_port, val);
    else if (!conv->data)
        conv->data = val;
    return val;
}

// The first NUL-terminated string of bytes, cut to the length a name keeps.
std::string first_string(const uint8_t *bytes, int length)
{
    size_t n = strnlen(reinterpret_cast<const char *>(bytes), static_cast<size_t>(length));
    return std::string(reinterpret_cast<const char *>(bytes), n < RLOGIN_NAME_MAX ? n : RLOGIN_NAME_MAX);
}

// The start-up moves on only with the client's packets, and only at a frame's first decode, so
// that the frames are taken in their order and decoding one again changes nothing.
void advance(rlogin_val *val, const uint8_t *bytes, int length, rlogin_frame_result *result)
{
    if (dstate.dst_port != RLOGIN_PORT || val->state == STATE_DONE || length == 0)
        return;
    int info_at = 0;
    if (val->state == STATE_START_NOT_SEEN) {
        if (bytes[0] != 0 || length == 1) {
            // Without the start-up byte no handshake follows.
            val->state = bytes[0] != 0 ? STATE_DONE : STATE_USER_INFO_AWAITED;
            return;
        }
        info_at = 1;  // the start-up byte and the user information in one segment
    }
    val->state = STATE_DONE;
    val->name = first_string(bytes + info_at, length - info_at);
    result->user_info_frame = TRUE;
    result->user_info_noted = TRUE;
}

// What the frame shows: what its first decode found, kept with the frame. A frame decoded before
// (whose first decode was not rlogin's) moves nothing on.
rlogin_frame_result frame_result(frame_data *fd, rlogin_val *val, const uint8_t *bytes, int length)
{
    if (frame_proto_data *kept = frame_get_proto_data(fd, proto_rlogin))
        return *static_cast<const rlogin_frame_result *>(kept->proto_data);
    rlogin_frame_result result = {FALSE, FALSE, val->name};
    if (!frame_visited(fd)) {
        advance(val, bytes, length, &result);
        frame_results.push_back(result);
        frame_add_proto_data(fd, proto_rlogin, &frame_results.back());
    }
    return result;
}

void set_info(frame_data *fd, const rlogin_frame_result *result, const uint8_t *bytes, int length)
{
    std::string info;
    if (!result->name.empty())
        info = "User name: " + result->name + ", ";
    const uint8_t *magic = length > 0
                               ? static_cast<const uint8_t *>(memchr(bytes, WINDOW_MAGIC, static_cast<size_t>(length)))
                               : nullptr;
    if (length > 0 && bytes[0] == 0)
        info += "Start Handshake";
    else if (tcp_urgent_pointer != 0)
        info += "Control Message";
    else if (magic && magic + 1 < bytes + length && magic[1] == WINDOW_MAGIC)
        info += "Terminal Info";
    else
        info += "Data:" + std::string(reinterpret_cast<const char *>(bytes),
                                      strnlen(reinterpret_cast<const char *>(bytes),
                                              static_cast<size_t>(length < 128 ? length : 128)));
    if (result->user_info_noted)
        info += ", User information";
    packet_column_set_text(fd, COLFMT_INFO, info.c_str());
}

// The three strings of the user information from at on; the position after them, or -1 when one
// does not end within the captured bytes.
int add_user_info(proto_node *tree, const uint8_t *bytes, int length, int offset, int at)
{
    proto_node *item = proto_tree_add_item(tree, hf_rlogin_user_info, offset + at, length - at);
    proto_node *info_tree = proto_item_make_subtree(item, ett_rlogin_user_info);
    for (const char *label : {"Server User Name:  ", "Client User Name:  ", "Terminal Type/Speed:  "}) {
        const uint8_t *nul = at < length
                                 ? static_cast<const uint8_t *>(memchr(bytes + at, 0, static_cast<size_t>(length - at)))
                                 : nullptr;
        if (!nul)
            return -1;
        int string_length = static_cast<int>(nul - (bytes + at));
        proto_tree_add_text(
            info_tree, offset + at, string_length + 1, "%s%s", label, reinterpret_cast<const char *>(bytes + at));
        at += string_length + 1;
    }
    return at;
}

// The window-size message at at: FALSE when fewer than its 12 bytes were captured.
int add_window_size(proto_node *tree, const uint8_t *pd, int offset, int at)
{
    frame_reader r(pd, offset + at, WINDOW_MESSAGE_LENGTH);
    if (!r.has(WINDOW_MESSAGE_LENGTH))
        return FALSE;
    proto_node *item = proto_tree_add_item(tree, hf_rlogin_window_size, offset + at, WINDOW_MESSAGE_LENGTH);
    proto_node *window_tree = proto_item_make_subtree(item, ett_rlogin_window);
    proto_tree_add_text(window_tree, offset + at, 2, "Magic Cookie:  (0xff, 0xff)");
    proto_tree_add_text(window_tree, offset + at + 2, 2, "Window size marker:  'ss'");
    r.skip(4);
    for (int hf : {hf_rlogin_window_rows, hf_rlogin_window_cols, hf_rlogin_window_x_pixels, hf_rlogin_window_y_pixels})
        field_add(window_tree, hf, r);
    return TRUE;
}

void dissect_rlogin(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    frame_reader r(pd, offset);
    int length = r.left();
    const uint8_t *bytes = r.bytes(length);
    rlogin_val *val = connection_state();
    rlogin_frame_result result = frame_result(fd, val, bytes, length);

    packet_column_set_text(fd, COLFMT_PROTOCOL, "Rlogin");
    if (packet_column_wanted(fd, COLFMT_INFO))
        set_info(fd, &result, bytes, length);
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_rlogin, offset, length);
    proto_node *rlogin_tree = proto_item_make_subtree(item, ett_rlogin);
    if (length == 0)
        return;

    int at = 0;
    int urgent = tcp_urgent_pointer;
    if (urgent != 0 && urgent <= length) {
        // The control byte is the last of the urgent data.
        int control = urgent - 1;
        packet_add_data_item(rlogin_tree, offset, control);
        proto_tree_add_text(rlogin_tree,
                            offset + control,
                            1,
                            "Control byte: %u (%s)",
                            bytes[control],
                            packet_value_name_or(bytes[control], control_byte_names, "Unknown"));
        at = control + 1;
    } else if (bytes[0] == 0) {
        proto_tree_add_text(rlogin_tree,
                            offset,
                            1,
                            "%s",
                            dstate.src_port == RLOGIN_PORT ? "Startup info received flag (0x00)"
                                                           : "Client Startup Flag (0x00)");
        at = 1;
    }
    if (result.user_info_frame) {
        at = add_user_info(rlogin_tree, bytes, length, offset, at);
        if (at < 0) {
            proto_tree_add_text(tree, offset + length, 0, "%s", FRAME_TOO_SHORT);
            return;
        }
    }
    const uint8_t *magic = at < length ? static_cast<const uint8_t *>(
                                             memchr(bytes + at, WINDOW_MAGIC, static_cast<size_t>(length - at)))
                                       : nullptr;
    if (magic && magic + 1 < bytes + length && magic[1] == WINDOW_MAGIC) {
        int magic_at = static_cast<int>(magic - bytes);
        packet_add_data_item(rlogin_tree, offset + at, magic_at - at);
        if (!add_window_size(rlogin_tree, pd, offset, magic_at)) {
            proto_tree_add_text(tree, offset + magic_at, 0, "%s", FRAME_TOO_SHORT);
            return;
        }
        at = magic_at + WINDOW_MESSAGE_LENGTH;
    }
    packet_add_data_item(rlogin_tree, offset + at, length - at);
}

}  // namespace

void register_rlogin()
{
    static field_reg fields[] = {
        {&hf_rlogin_user_info, {"User Info", "rlogin.user_info", FT_NONE, DISPLAY_NONE}},
        {&hf_rlogin_window_size, {"Window Info", "rlogin.window_size", FT_NONE, DISPLAY_NONE}},
        {&hf_rlogin_window_rows, {"Rows", "rlogin.window_size.rows", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_rlogin_window_cols, {"Columns", "rlogin.window_size.cols", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_rlogin_window_x_pixels, {"X Pixels", "rlogin.window_size.x_pixels", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_rlogin_window_y_pixels, {"Y Pixels", "rlogin.window_size.y_pixels", FT_UINT16, DISPLAY_DECIMAL}},
    };
    static int *subtrees[] = {&ett_rlogin, &ett_rlogin_user_info, &ett_rlogin_window};
    proto_rlogin = proto_declare_protocol("Rlogin Protocol", "rlogin");
    proto_declare_fields(proto_rlogin, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
    rlogin_init();
    packet_add_init_routine(rlogin_init);
}

void handoff_rlogin()
{
    dispatch_table_add("tcp.port", RLOGIN_PORT, dissect_rlogin);
}
