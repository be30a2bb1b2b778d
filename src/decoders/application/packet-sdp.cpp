// SDP: the lines of a session description, each with the meaning of its type letter.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"

namespace {

int proto_sdp = -1;
int ett_sdp = 0;

// Which part of the description the 'i' and 'a' lines belong to.
enum sdp_section {
    SDP_NONE,
    SDP_SESSION,
    SDP_TIME,
    SDP_MEDIA
};

const char *sdp_type_text(char letter, sdp_section section)
{
    switch (letter) {
    case 'v':
        return "Session Description, version";
    case 'o':
        return "Owner/Creator, Session Id";
    case 's':
        return "Session Name";
    case 'i':
        return section == SDP_SESSION ? "Session Information" : section == SDP_MEDIA ? "Media Title" : "Misplaced";
    case 'u':
        return "URI of Description";
    case 'e':
        return "E-mail Address";
    case 'p':
        return "Phone Number";
    case 'c':
        return "Connection Information";
    case 'b':
        return "Bandwidth Information";
    case 't':
        return "Time Description, active time";
    case 'r':
        return "Repeat Time";
    case 'z':
        return "Time Zone Adjustment";
    case 'k':
        return "Encryption Key";
    case 'a':
        return section == SDP_SESSION ? "Session Attribute" : section == SDP_MEDIA ? "Media Attribute" : "Misplaced";
    case 'm':
        return "Media Description, name and address";
    default:
        return "Unknown";
    }
}

}  // namespace

void dissect_sdp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "SDP");
    packet_column_set_text(fd, COLFMT_INFO, "Session Description");
    if (!tree)
        return;
    frame_reader r(pd, offset);
    proto_node *item = proto_tree_add_item(tree, proto_sdp, offset, r.left());
    proto_node *sdp_tree = proto_item_make_subtree(item, ett_sdp);
    const uint8_t *end = pd + offset + r.left();
    sdp_section section = SDP_NONE;
    while (!r.done()) {
        const uint8_t *line = r.frame() + r.offset();
        const uint8_t *line_end;
        int length = static_cast<int>(packet_line_end(line, end, &line_end) - line);
        if (length < 2)
            break;
        if (line[1] == '=') {
            char letter = static_cast<char>(line[0]);
            if (letter == 'v')
                section = SDP_SESSION;
            else if (letter == 't')
                section = SDP_TIME;
            else if (letter == 'm')
                section = SDP_MEDIA;
            proto_tree_add_text(sdp_tree,
                                r.offset(),
                                length,
                                "%s (%c): %s",
                                sdp_type_text(letter, section),
                                letter,
                                packet_escaped_text(line + 2, length - 2));
        } else {
            proto_tree_add_text(sdp_tree, r.offset(), length, "Invalid line: %s", packet_escaped_text(line, length));
        }
        r.skip(length);
    }
    if (!r.done())
        packet_rest_as_data(r, sdp_tree);
}

void register_sdp()
{
    static int *subtrees[] = {&ett_sdp};
    proto_sdp = proto_declare_protocol("Session Description Protocol", "sdp");
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
