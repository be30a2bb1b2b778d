// Mailslots: the mailslot writes that SMB transactions carry, handed on by the mailslot's name.
#include <cstring>

#include "column.h"
#include "decoder-entries.h"
#include "packet-smb.h"
#include "proto.h"
#include "value-text.h"

namespace {

int proto_mailslot = -1;
int ett_mailslot = 0;

const value_name opcodes[] = {
    {1, "Write Mail slot"},
    {0, nullptr},
};
const value_name classes[] = {
    {1, "Reliable"},
    {2, "Unreliable & Broadcast"},
    {0, nullptr},
};

}  // namespace

int dissect_mailslot(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree, proto_node *smb_tree,
                     smb_command_context ctx, int length, int smb_offset, int error_code, int request,
                     const char *mailslot_name, int data_offset, int data_count, int parameter_offset,
                     int parameter_count)
{
    frame_reader r(pd, offset, -1, READ_LITTLE_ENDIAN);
    std::optional<uint16_t> opcode = r.peek_le16();
    packet_column_set_text(fd, COLFMT_PROTOCOL, "SMB Mailslot");
    const char *opcode_text = opcode ? packet_value_name_or(*opcode, opcodes, "Unknown") : "Unknown";
    packet_column_set_text(fd, COLFMT_INFO, opcode_text);
    if (smb_tree) {
        proto_node *item = proto_tree_add_item(tree, proto_mailslot, offset, frame_bytes_left(offset));
        smb_fields f(pd, offset, proto_item_make_subtree(item, ett_mailslot));
        if (std::optional<uint32_t> v = f.peek_le16())
            f.text(2, "Op code: %s", (std::to_string(*v) + " (" + opcode_text + ")").c_str());
        else
            f.rest_as_data();
        f.number(2, "Priority of transaction: %u");
        std::optional<uint16_t> cls = f.peek_le16();
        if (cls)
            f.text(2,
                   "Class: %s",
                   (std::to_string(*cls) + " (" + packet_value_name_or(*cls, classes, "Unknown") + ")").c_str());
        else
            f.rest_as_data();
        f.number(2, "Total size of mail data: %u");
        f.string("Mailslot Name: %s");
    }
    if (std::strcmp(mailslot_name, "BROWSE") == 0)
        return dissect_browser(pd,
                               offset,
                               fd,
                               tree,
                               smb_tree,
                               ctx,
                               length,
                               smb_offset,
                               error_code,
                               request,
                               mailslot_name,
                               data_offset,
                               data_count);
    if (std::strcmp(mailslot_name, "LANMAN") == 0)
        return dissect_lanman(pd,
                              offset,
                              fd,
                              tree,
                              smb_tree,
                              ctx,
                              length,
                              smb_offset,
                              error_code,
                              request,
                              mailslot_name,
                              data_offset - smb_offset,
                              data_count,
                              parameter_offset - smb_offset,
                              parameter_count);
    if (std::strncmp(mailslot_name, "NET", 3) == 0 || std::strcmp(mailslot_name, "TEMP\\NETLOGON") == 0 ||
        std::strcmp(mailslot_name, "MSSP") == 0)
        return dissect_netlogon(pd, data_offset, fd, tree, smb_tree);
    return 1;
}

void register_mailslot()
{
    static int *subtrees[] = {&ett_mailslot};
    proto_mailslot = proto_declare_protocol("SMB MailSlot Protocol", "mailslot");
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
