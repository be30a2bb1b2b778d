// NETLOGON: the logon requests, domain-controller queries and announcements that SMB mailslots carry.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "packet-smb.h"
#include "proto.h"
#include "value-text.h"

namespace {

int proto_netlogon = -1;
int ett_netlogon = 0;
int ett_netlogon_account_control = 0;

const char *const command_names[] = {
    "LM1.0/LM2.0 LOGON Request",
    "LM1.0 LOGON Response",
    "LM1.0 Query - Centralized Initialization",
    "LM1.0 Query - Distributed Initialization",
    "LM1.0 Response - Centralized Query",
    "LM1.0 Response - Distributed Initialization",
    "LM2.0 Response to LOGON Request",
    "Query for PDC",
    "Announce Startup of PDC",
    "Announce Failed PDC",
    "Announce Change to UAS or SAM",
    "Announce no user on machine",
    "Response from PDC",
    "LM1.0/LM2.0 Response to re-LOGON Request",
    "LM1.0/LM2.0 Response to Interrogate Request",
    "LM2.0 Response during LOGON pause",
    "LM2.0 Response - user unknown",
    "LM2.0 Announce account updates ",
    "SAM LOGON request from client ",
    "Response to SAM LOGON request",
    "SAM Response during LOGON pause",
    "SAM Response - user unknown",
    "SAM Response to Interrogate Request",
    "Unknown",
};
constexpr unsigned LAST_NAMED_COMMAND = 22;

const smb_flag_row account_control_rows[] = {
    {0x400, "User account ", "", "not ", "auto-locked"},
    {0x200, "User password will ", "not ", "", "expire"},
    {0x100, "", "", "Not a ", "Server Trust user account"},
    {0x080, "", "", "Not a ", "Workstation Trust user account"},
    {0x040, "", "", "Not an ", "Inter-domain Trust user account"},
    {0x020, "", "", "Not a ", "MNS Logon user account"},
    {0x010, "", "", "Not a ", "Normal user account"},
    {0x008, "", "", "Not a ", "temp duplicate user account"},
    {0x004, "", "No", "", "User password required"},
    {0x002, "", "No", "", "User home directory required"},
    {0x001, "User account ", "enabled", "disabled", ""},
    {0, nullptr, nullptr, nullptr, nullptr},
};

// A message's fields one after the other. Every field's end is tested against the captured
// length: past it, the short-frame line ends the message.
class netlogon_fields {
public:
    netlogon_fields(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
        : pd_(pd), offset_(offset), fd_(fd), tree_(tree)
    {
    }
    void value(const char *label, int size) { fits(smb_common_add_value(label, size, pd_, offset_, fd_, tree_)); }
    void string(const char *label) { fits(smb_common_add_string(label, pd_, offset_, fd_, tree_)); }
    void unicode(const char *label) { fits(smb_common_add_unicode(label, pd_, offset_, fd_, tree_)); }
    // A number of size bytes shown with format, which takes it.
    void number(int size, const char *format) ORV_PRINTF(3, 0)
    {
        if (ended_)
            return;
        frame_reader r(pd_, offset_, size, READ_LITTLE_ENDIAN);
        if (std::optional<uint32_t> v = r.uint(size, true)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
            proto_tree_add_text(tree_, offset_, size, format, *v);
#pragma GCC diagnostic pop
        }
        fits(size);
    }
    void nt_version(int size)
    {
        number(size, "NT Version: 0x%x ");
    }
    void lm_token()
    {
        frame_reader r(pd_, offset_, 2, READ_LITTLE_ENDIAN);
        std::optional<uint16_t> token = r.le16();
        number(2,
               token && *token != 0 ? "LM20 Token: 0x%x (LanMan 2.0 or higher)" : "LM10 Token: 0x%x (WFW Networking)");
    }
    void signature()
    {
        if (ended_)
            return;
        frame_reader r(pd_, offset_, 8, READ_LITTLE_ENDIAN);
        std::optional<uint32_t> first = r.le32();
        std::optional<uint32_t> second = r.le32();
        if (first && second)
            proto_tree_add_text(tree_, offset_, 8, "Signature: 0x%04x%04x", *first, *second);
        fits(8);
    }
    void account_control()
    {
        if (ended_)
            return;
        frame_reader r(pd_, offset_, 4, READ_LITTLE_ENDIAN);
        if (std::optional<uint32_t> v = r.le32()) {
            proto_node *item = proto_tree_add_text(tree_, offset_, 4, "Account control  = 0x%04x", *v);
            smb_common_add_flags(
                account_control_rows, 4, pd_, offset_, proto_item_make_subtree(item, ett_netlogon_account_control));
        }
        fits(4);
    }
    void skip(int n)
    {
        fits(n);
    }
    void to_even()
    {
        if (offset_ % 2)
            offset_++;
    }
    int more_captured() const
    {
        return !ended_ && frame_bytes_left(offset_) > 0;
    }

private:
    // Moves past a field of size bytes, or ends the message when it runs past the captured bytes.
    void fits(int size)
    {
        if (ended_)
            return;
        if (size > frame_bytes_left(offset_)) {
            proto_tree_add_text(tree_, offset_, 0, "****FRAME TOO SHORT***");
            ended_ = TRUE;
            return;
        }
        offset_ += size;
    }
    const uint8_t *pd_;
    int offset_;
    frame_data *fd_;
    proto_node *tree_;
    int ended_ = FALSE;
};

void version_words(netlogon_fields &f)
{
    f.value("Workstation major version", 1);
    f.value("Workstation minor version", 1);
    f.value("Workstation OS version", 1);
    f.nt_version(4);
}

void layout(netlogon_fields &f, unsigned command)
{
    switch (command) {
    case 0:
        f.string("Computer Name");
        f.string("User Name");
        f.string("Mailslot Name");
        f.value("Request Count", 1);
        f.nt_version(2);
        f.lm_token();
        break;
    case 1:
        f.string("User Name");
        f.string("Script Name");
        break;
    case 2:
    case 3:
    case 4:
    case 5:
        f.string("Computer Name");
        f.string("Mailslot Name");
        f.nt_version(2);
        f.lm_token();
        break;
    case 6:
        f.skip(1);
        f.string("Logon Server Name");
        f.lm_token();
        break;
    case 7:
        f.string("Computer Name");
        f.string("Mailslot Name");
        f.string("OEM Computer Name");
        f.nt_version(4);
        f.number(2, "LMNT Token: 0x%x");
        f.lm_token();
        break;
    case 8:
    case 12:
        f.string("PDC Name");
        if (!f.more_captured())
            break;
        f.to_even();
        f.unicode("Unicode PDC Name");
        f.to_even();
        f.unicode("Unicode Domain Name");
        f.nt_version(4);
        f.lm_token();
        break;
    case 9:
    case 15:
    case 16:
        f.nt_version(4);
        f.lm_token();
        break;
    case 10:
        f.value("Low serial number", 4);
        f.value("Date/Time", 4);
        f.value("Pulse", 4);
        f.value("Random", 4);
        f.string("PDC Name");
        f.string("Domain Name");
        f.to_even();
        f.unicode("Unicode PDC Name");
        f.unicode("Unicode Domain Name");
        f.value("DB Count", 4);
        f.value("NT Version ", 4);
        f.value("LMNT Token ", 2);
        f.value("Unknown Token ", 2);
        break;
    case 11:
        f.string("Computer Name");
        break;
    case 13:
        version_words(f);
        f.lm_token();
        break;
    case 14:
        version_words(f);
        f.value("LMNT Token ", 2);
        break;
    case 17:
        f.signature();
        f.value("Time/Date:", 4);
        f.string("Computer name:");
        f.string("User name:");
        f.value("Update Type:", 2);
        f.nt_version(4);
        f.lm_token();
        break;
    case 18:
        f.number(2, "Request Count  = %x");
        f.unicode("Unicode Computer Name");
        f.unicode("Unicode User Name");
        f.string("Mailslot Name");
        f.account_control();
        f.number(4, "Domain SID Size = %x");
        break;
    case 19:
        f.unicode("Server Name");
        f.unicode("User Name");
        f.unicode("Domain Name");
        f.nt_version(4);
        f.number(2, "LMNT Token: 0x%x");
        f.lm_token();
        break;
    default:
        break;
    }
}

}  // namespace

int dissect_netlogon(const uint8_t *pd, int data_offset, frame_data *fd, proto_node *tree, proto_node *smb_tree)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "NETLOGON");
    frame_reader r(pd, data_offset);
    std::optional<uint8_t> command = r.u8();
    if (!command) {
        if (smb_tree)
            packet_rest_as_data(r, tree);
        return 1;
    }
    const char *name = command_names[*command <= LAST_NAMED_COMMAND ? *command : LAST_NAMED_COMMAND + 1];
    packet_column_set_text(fd, COLFMT_INFO, name);
    if (!smb_tree)
        return 1;
    proto_node *item = proto_tree_add_item(tree, proto_netlogon, data_offset, frame_bytes_left(data_offset));
    proto_node *netlogon_tree = proto_item_make_subtree(item, ett_netlogon);
    proto_tree_add_text(netlogon_tree, data_offset, 1, "Command: %u (%s)", *command, name);
    if (*command > 19) {
        smb_common_add_data(pd, data_offset + 2, fd, netlogon_tree);
        return 1;
    }
    netlogon_fields f(pd, data_offset + 2, fd, netlogon_tree);
    layout(f, *command);
    return 1;
}

void register_netlogon()
{
    static int *subtrees[] = {&ett_netlogon, &ett_netlogon_account_control};
    proto_netlogon = proto_declare_protocol("Microsoft Windows Logon Protocol", "netlogon");
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
