// Telnet: a terminal session's data runs and its commands and option negotiation.
#include "column.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "frame-reader.h"

namespace {

int proto_telnet = -1;
int ett_telnet = 0;
int ett_telnet_suboption = 0;

enum {
    TN_SB = 250,  // suboption begin
    TN_IAC = 255  // interpret as command
};

const char *const option_names[] = {
    "Binary Transmission",
    "Echo",
    "Reconnection",
    "Suppress Go Ahead",
    "Approx Message Size Negotiation",
    "Status",
    "Timing Mark",
    "Remote Controlled Trans and Echo",
    "Output Line Width",
    "Output Page Size",
    "Output Carriage-Return Disposition",
    "Output Horizontal Tab Stops",
    "Output Horizontal Tab Disposition",
    "Output Formfeed Disposition",
    "Output Vertical Tabstops",
    "Output Vertical Tab Disposition",
    "Output Linefeed Disposition",
    "Extended ASCII",
    "Logout",
    "Byte Macro",
    "Data Entry Terminal",
    "SUPDUP",
    "SUPDUP Output",
    "Send Location",
    "Terminal Type",
    "End of Record",
    "TACACS User Identification",
    "Output Marking",
    "Terminal Location Number",
    "Telnet 3270 Regime",
    "X.3 PAD",
    "Negotiate About Window Size",
    "Terminal Speed",
    "Remote Flow Control",
    "Linemode",
    "X Display Location",
    "Environment Option",
    "Authentication Option",
    "Encryption Option",
    "New Environment Option",
    "TN3270E",
};

const value_name command_names[] = {
    {236, "Command: End of File"},
    {237, "Command: Suspend Current Process"},
    {238, "Command: Abort Process"},
    {239, "Command: End of Record"},
    {240, "Command: Suboption End"},
    {241, "Command: No Operation"},
    {242, "Command: Data Mark"},
    {243, "Command: Break"},
    {244, "Command: Interrupt Process"},
    {245, "Command: Abort Output"},
    {246, "Command: Are You There?"},
    {247, "Command: Escape Character"},
    {248, "Command: Erase Line"},
    {249, "Command: Go Ahead"},
    {0, nullptr},
};

const value_name verb_names[] = {
    {251, "Will"},
    {252, "Won't"},
    {253, "Do"},
    {254, "Don't"},
    {0, nullptr},
};

const char *option_text(uint8_t option)
{
    return option < array_length(option_names) ? option_names[option] : "<unknown option>";
}

// A suboption, from its IAC at bytes[0] up to the next IAC (or the captured end) at span: the
// option's line with the "Send your" or "Here's my" line and the value under it.
void add_suboption(proto_node *tree, const uint8_t *bytes, int offset, int span)
{
    proto_node *item = proto_tree_add_text(tree, offset, span, "Suboption Begin: %s", option_text(bytes[2]));
    proto_node *suboption_tree = proto_item_make_subtree(item, ett_telnet_suboption);
    int heres_mine = bytes[3] == 0;
    proto_tree_add_text(
        suboption_tree, offset + 2, 2, "%s %s", heres_mine ? "Here's my" : "Send your", option_text(bytes[2]));
    if (heres_mine)
        proto_tree_add_text(
            suboption_tree, offset + 4, span - 4, "Value: %s", packet_escaped_text(bytes + 4, span - 4));
}

void dissect_telnet(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "TELNET");
    packet_column_set_text(fd, COLFMT_INFO, "Telnet Data ...");
    if (!tree)
        return;
    frame_reader r(pd, offset);
    int captured = r.left();
    const uint8_t *p = r.bytes(captured);
    proto_node *item = proto_tree_add_item(tree, proto_telnet, offset, captured);
    proto_node *telnet_tree = proto_item_make_subtree(item, ett_telnet);
    int i = 0;
    while (i < captured) {
        if (p[i] != TN_IAC) {
            int run_end = i;
            while (run_end < captured && p[run_end] != TN_IAC)
                run_end++;
            proto_tree_add_text(
                telnet_tree, offset + i, run_end - i, "Data: %s", packet_escaped_text(p + i, run_end - i));
            i = run_end;
            continue;
        }
        // How many bytes the command takes; a command the capture cuts short is raw data to the end.
        int left = captured - i;
        uint8_t command = left > 1 ? p[i + 1] : 0;
        const char *verb = packet_value_name(command, verb_names);
        int span = 2;
        if (verb)
            span = 3;
        if (command == TN_SB) {
            span = 2;
            while (i + span < captured && p[i + span] != TN_IAC)
                span++;
        }
        if (left < 2 || span > left || (command == TN_SB && span < 4 && i + span == captured)) {
            packet_add_data_item(telnet_tree, offset + i, left);
            break;
        }
        if (const char *text = packet_value_name(command, command_names))
            proto_tree_add_text(telnet_tree, offset + i, 2, "%s", text);
        else if (verb)
            proto_tree_add_text(telnet_tree, offset + i, 3, "Command: %s %s", verb, option_text(p[i + 2]));
        else if (command == TN_SB && span >= 4)
            add_suboption(telnet_tree, p + i, offset + i, span);
        else if (command == TN_SB)
            packet_add_data_item(telnet_tree, offset + i, span);  // ended by an IAC before its option bytes
        // Any other byte after an IAC (a doubled IAC among them) is passed over without a line.
        i += span;
    }
}

}  // namespace

void register_telnet()
{
    static int *subtrees[] = {&ett_telnet, &ett_telnet_suboption};
    proto_telnet = proto_declare_protocol("Telnet", "telnet");
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_telnet()
{
    dispatch_table_add("tcp.port", 23, dissect_telnet);
}
