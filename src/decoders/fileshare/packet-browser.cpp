// Browser: the announcements, elections and backup lists written to the mailslot BROWSE.
#include <cstdio>
#include <string>

#include "column.h"
#include "decoder-entries.h"
#include "packet-smb.h"
#include "proto.h"
#include "value-text.h"

namespace {

int proto_browser = -1;
int ett_browser = 0;
int ett_browser_server_type = 0;
int ett_browser_election_criteria = 0;
int ett_browser_election_os = 0;
int ett_browser_election_desire = 0;

constexpr int BROWSER_LAST_COMMAND = 15;

const char *const command_names[] = {
    "Error, No such command!",
    "Host Announcement",
    "Request Announcement",
    "Error, No such command!",
    "Error, No such command!",
    "Error, No such command!",
    "Error, No such command!",
    "Error, No such command!",
    "Browser Election Request",
    "Get Backup List Request",
    "Get Backup List Response",
    "Become Backup Browser",
    "Domain/Workgroup Announcement",
    "Master Announcement",
    "Error! No such command",
    "Local Master Announcement",
};

const char *const server_type_names[] = {
    "Workstation",
    "Server",
    "SQL Server",
    "Domain Controller",
    "Backup Controller",
    "Time Source",
    "Apple Server",
    "Novell Server",
    "Domain Member Server",
    "Print Queue Server",
    "Dialin Server",
    "Xenix Server",
    "NT Workstation",
    "Windows for Workgroups",
    "Unknown Server - FIXME",
    "NT Server",
    "Potential Browser",
    "Backup Browser",
    "Master Browser",
    "Domain Master Browser",
    "OSF",
    "VMS",
    "Windows 95 or above",
    "Unused",
    "Unused",
    "Unused",
    "Unused",
    "Unused",
    "Unused",
    "Unused",
    "Local List Only",
    "Domain Enum",
};

const smb_bit_line os_lines[] = {
    {0x01, "Windows for Workgroups", "Not Windows for Workgroups"},
    {0x02, "Unknown", "Not used"},
    {0x04, "Unknown", "Not used"},
    {0x08, "Unknown", "Not used"},
    {0x10, "Windows NT Workstation", "Not Windows NT Workstation"},
    {0x20, "Windows NT Server", "Not Windows NT Server"},
    {0x40, "Unknown", "Not used"},
    {0x80, "Unknown", "Not used"},
};

const smb_bit_line desire_lines[] = {
    {0x01, "Backup Browse Server", "Not Backup Browse Server"},
    {0x02, "Standby Browse Server", "Not Standby Browse Server"},
    {0x04, "Master Browser", "Not Master Browser"},
    {0x08, "Domain Master Browse Server", "Not Domain Master Browse Server"},
    {0x10, "Unknown", "Not used"},
    {0x20, "WINS Client", "Not WINS Client"},
    {0x40, "Unknown", "Not used"},
    {0x80, "Windows NT Advanced Server", "Not Windows NT Advanced Server"},
};

constexpr int NAME_FIELD_LENGTH = 16;

// The 16-byte name field at offset, up to its first NUL; empty when it was not all captured.
std::optional<std::string> name_field(const uint8_t *pd, int offset)
{
    frame_reader r(pd, offset);
    const uint8_t *bytes = r.bytes(NAME_FIELD_LENGTH);
    if (!bytes)
        return std::nullopt;
    int n = 0;
    while (n < NAME_FIELD_LENGTH && bytes[n] != 0)
        n++;
    return std::string(reinterpret_cast<const char *>(bytes), static_cast<size_t>(n));
}

// The bit lines of a one-byte summary under item.
void summary_lines(proto_node *item, int subtree, int offset, uint8_t value, const smb_bit_line (&lines)[8])
{
    proto_node *sub = proto_item_make_subtree(item, subtree);
    for (const smb_bit_line &line : lines)
        proto_tree_add_text(
            sub, offset, 1, "%s", packet_bits_bool_text(value, line.mask, 8, line.set_text, line.clear_text));
}

void announcement(smb_fields &f, const uint8_t *pd, uint8_t command)
{
    f.number(1, "Update Count: %u");
    std::optional<uint32_t> periodicity = frame_reader(pd, f.offset(), 4, READ_LITTLE_ENDIAN).le32();
    if (periodicity)
        f.text(4, "Update Periodicity: %s Sec", std::to_string(*periodicity / 1000).c_str());
    else
        f.rest_as_data();
    std::optional<std::string> name = name_field(pd, f.offset());
    if (name)
        f.text(NAME_FIELD_LENGTH, command == 12 ? "Domain/WorkGroup: %s" : "Host Name: %s", name->c_str());
    else
        f.rest_as_data();
    f.number(1, "Major Version: %u");
    f.number(1, "Minor Version: %u");
    f.bits(4, "Server Type: 0x%04x", ett_browser_server_type, browser_server_type_lines);
    f.number(2, "Election Version: %u");
    std::optional<uint16_t> signature = f.peek_le16();
    if (signature) {
        char text[32];
        std::snprintf(text, sizeof text, "%u (0x%04X)", *signature, *signature);
        f.text(2, "Signature: %s", text);
    } else {
        f.rest_as_data();
    }
    f.string("Host Comment: %s");
}

void election(smb_fields &f, const uint8_t *pd)
{
    f.number(1, "Election Version = %u");
    int at = f.offset();
    frame_reader r(pd, at, 4, READ_LITTLE_ENDIAN);
    std::optional<uint32_t> criteria = r.le32();
    if (f.cut() || !criteria) {
        f.rest_as_data();
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%u (0x%08X)", *criteria, *criteria);
    f.skip(4);
    proto_node *item = proto_tree_add_text(f.tree(), at, 4, "Election Criteria = %s", text);
    proto_node *sub = proto_item_make_subtree(item, ett_browser_election_criteria);
    uint8_t os = static_cast<uint8_t>(*criteria >> 24);
    uint16_t revision = static_cast<uint16_t>(*criteria >> 8);
    uint8_t desire = static_cast<uint8_t>(*criteria);
    proto_node *os_item = proto_tree_add_text(sub, at + 3, 1, "Election OS Summary: %u (0x%02X)", os, os);
    summary_lines(os_item, ett_browser_election_os, at + 3, os, os_lines);
    proto_tree_add_text(sub, at + 1, 2, "Election Revision: %u (0x%04X)", revision, revision);
    proto_node *desire_item = proto_tree_add_text(sub, at, 1, "Election Desire Summary: %u (0x%02X)", desire, desire);
    summary_lines(desire_item, ett_browser_election_desire, at, desire, desire_lines);
    frame_reader up(pd, f.offset(), 4, READ_LITTLE_ENDIAN);
    if (std::optional<uint32_t> ms = up.le32()) {
        std::snprintf(text, sizeof text, "%u Sec (%ums)", *ms / 1000, *ms);
        f.text(4, "Server Up Time: %s", text);
    } else {
        f.rest_as_data();
    }
    f.skip(4);
    f.string("Election Server Name: %s");
}

}  // namespace

// The server-type lines of the browser and of LANMAN; bits 14 and 23 to 29 have none.
const smb_bit_line browser_server_type_lines[24] = {
    {0x1, "Workstation", "Not Workstation"},
    {0x2, "Server", "Not Server"},
    {0x4, "SQL Server", "Not SQL Server"},
    {0x8, "Domain Controller", "Not Domain Controller"},
    {0x10, "Backup Controller", "Not Backup Controller"},
    {0x20, "Time Source", "Not Time Source"},
    {0x40, "Apple Server", "Not Apple Server"},
    {0x80, "Novell Server", "Not Novell Server"},
    {0x100, "Domain Member Server", "Not Domain Member Server"},
    {0x200, "Print Queue Server", "Not Print Queue Server"},
    {0x400, "Dialin Server", "Not Dialin Server"},
    {0x800, "Xenix Server", "Not Xenix Server"},
    {0x1000, "NT Workstation", "Not NT Workstation"},
    {0x2000, "Windows for Workgroups", "Not Windows for Workgroups"},
    {0x8000, "NT Server", "Not NT Server"},
    {0x10000, "Potential Browser", "Not Potential Browser"},
    {0x20000, "Backup Browser", "Not Backup Browser"},
    {0x40000, "Master Browser", "Not Master Browser"},
    {0x80000, "Domain Master Browser", "Not Domain Master Browser"},
    {0x100000, "OSF", "Not OSF"},
    {0x200000, "VMS", "Not VMS"},
    {0x400000, "Windows 95 or above", "Not Windows 95 or above"},
    {0x40000000, "Local List Only", "Not Local List Only"},
    {0x80000000, "Domain Enum", "Not Domain Enum"},
};

int dissect_browser(const uint8_t *pd, int, frame_data *fd, proto_node *tree, proto_node *smb_tree, smb_command_context,
                    int, int, int, int, const char *, int data_offset, int data_count)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "BROWSER");
    packet_column_set_text(fd, COLFMT_INFO, "Browse Announcement");
    frame_reader r(pd, data_offset, -1, READ_LITTLE_ENDIAN);
    std::optional<uint8_t> command = r.peek_u8();
    if (command) {
        if (*command > BROWSER_LAST_COMMAND)
            packet_column_set_format(fd, COLFMT_INFO, "Error, No Such Command:%u", *command);
        else
            packet_column_set_text(fd, COLFMT_INFO, command_names[*command]);
        if (*command == 1 || *command == 12 || *command == 15) {
            if (std::optional<std::string> name = name_field(pd, data_offset + 6))
                packet_column_append_format(fd, COLFMT_INFO, " %s", name->c_str());
            if (std::optional<uint32_t> type = r.peek_le32(24))
                for (int bit = 0; bit < 32; bit++)
                    if ((*type >> bit) & 1U && std::string(server_type_names[bit]) != "Unused")
                        packet_column_append_format(fd, COLFMT_INFO, ", %s", server_type_names[bit]);
        }
    }
    if (!smb_tree)
        return 1;
    int left = frame_bytes_left(data_offset);
    proto_node *item = proto_tree_add_item(tree, proto_browser, data_offset, data_count < left ? data_count : left);
    smb_fields f(pd, data_offset, proto_item_make_subtree(item, ett_browser));
    if (!command) {
        f.rest_as_data();
        return 1;
    }
    f.text(1, "OpCode: %s", *command > BROWSER_LAST_COMMAND ? "Error, No Such Command" : command_names[*command]);
    switch (*command) {
    case 1:
    case 12:
    case 15:
        announcement(f, pd, *command);
        break;
    case 2:
        f.number(1, "Unused Flags: %u");
        f.string("Send List To: %s");
        break;
    case 8:
        election(f, pd);
        break;
    case 9:
        f.number(1, "Backup List Requested Count: %u");
        f.number(4, "Backup Request Token: %u");
        break;
    case 10: {
        std::optional<uint32_t> count = f.number(1, "Backup Server Count: %u");
        f.number(4, "Backup Response Token: %u");
        for (uint32_t i = 0; count && i < *count && !f.cut(); i++)
            f.string("Backup Server: %s");
        break;
    }
    case 11:
        f.string("Browser to Promote: %s");
        break;
    case 13:
        f.string("Server Name: %s");
        break;
    default:
        break;
    }
    return 1;
}

void register_browser()
{
    static int *subtrees[] = {
        &ett_browser,
        &ett_browser_server_type,
        &ett_browser_election_criteria,
        &ett_browser_election_os,
        &ett_browser_election_desire,
    };
    proto_browser = proto_declare_protocol("Microsoft Windows Browser Protocol", "browser");
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
