// Mailslots: the mailslot header of a transaction's setup words and the routing by mailslot name;
// and the browser's announcements, elections and backup lists written to the mailslot BROWSE.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"
#include "smb-frames.h"

namespace {

std::vector<uint8_t> first_bytes(const std::vector<uint8_t> &bytes, size_t n)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

std::vector<uint8_t> mailslot_frame(const char *name, const std::vector<uint8_t> &data, uint16_t opcode = 1,
                                    uint16_t priority = 1, uint16_t mail_class = 2)
{
    smb_transaction t;
    t.name = name;
    t.setup = {opcode, priority, mail_class};
    t.data = data;
    return smb_transaction_frame(SMB_DATAGRAM, t);
}

std::string mailslot_lines(const char *opcode, const char *mail_class, int size, const char *name)
{
    return lines({"SMB MailSlot Protocol",
                  std::string("    Op code: ") + opcode,
                  "    Priority of transaction: 1",
                  std::string("    Class: ") + mail_class,
                  "    Total size of mail data: " + std::to_string(size),
                  std::string("    Mailslot Name: ") + name});
}

// A host announcement of FRED: every 720 seconds, version 4.9, election version 0x010F.
std::vector<uint8_t> announcement(uint8_t command, uint32_t server_type)
{
    return std::vector<uint8_t>{command, 3} + le32(720000) + cstr("FRED") + std::vector<uint8_t>(11) + hex("04 09") +
           le32(server_type) + le16(0x010F) + le16(0xAA55) + cstr("hi");
}

const std::string server_type_lines = lines(
    {"        .... .... .... .... .... .... .... ...1 = Workstation",
     "        .... .... .... .... .... .... .... ..1. = Server",
     "        .... .... .... .... .... .... .... .0.. = Not SQL Server",
     "        .... .... .... .... .... .... .... 0... = Not Domain Controller",
     "        .... .... .... .... .... .... ...0 .... = Not Backup Controller",
     "        .... .... .... .... .... .... ..0. .... = Not Time Source",
     "        .... .... .... .... .... .... .0.. .... = Not Apple Server",
     "        .... .... .... .... .... .... 0... .... = Not Novell Server",
     "        .... .... .... .... .... ...0 .... .... = Not Domain Member Server",
     "        .... .... .... .... .... ..0. .... .... = Not Print Queue Server",
     "        .... .... .... .... .... .0.. .... .... = Not Dialin Server",
     "        .... .... .... .... .... 0... .... .... = Not Xenix Server",
     "        .... .... .... .... ...1 .... .... .... = NT Workstation",
     "        .... .... .... .... ..0. .... .... .... = Not Windows for Workgroups",
     "        .... .... .... .... 0... .... .... .... = Not NT Server",
     "        .... .... .... ...1 .... .... .... .... = Potential Browser",
     "        .... .... .... ..0. .... .... .... .... = Not Backup Browser",
     "        .... .... .... .0.. .... .... .... .... = Not Master Browser",
     "        .... .... .... 0... .... .... .... .... = Not Domain Master Browser",
     "        .... .... ...0 .... .... .... .... .... = Not OSF",
     "        .... .... ..0. .... .... .... .... .... = Not VMS",
     "        .... .... .0.. .... .... .... .... .... = Not Windows 95 or above",
     "        .0.. .... .... .... .... .... .... .... = Not Local List Only",
     "        0... .... .... .... .... .... .... .... = Not Domain Enum"});

std::vector<tree_case> mailslot_cases()
{
    return {
        {"HostAnnouncement",
         mailslot_frame("\\MAILSLOT\\BROWSE", announcement(1, 0x00011003)),
         "BROWSER",
         "Host Announcement FRED, Workstation, Server, NT Workstation, Potential Browser",
         mailslot_lines("1 (Write Mail slot)", "2 (Unreliable & Broadcast)", 52, "\\MAILSLOT\\BROWSE") +
             lines({"Microsoft Windows Browser Protocol",
                    "    OpCode: Host Announcement",
                    "    Update Count: 3",
                    "    Update Periodicity: 720 Sec",
                    "    Host Name: FRED",
                    "    Major Version: 4",
                    "    Minor Version: 9",
                    "    Server Type: 0x11003"}) +
             server_type_lines +
             lines({"    Election Version: 271", "    Signature: 43605 (0xAA55)", "    Host Comment: hi"})},
        {"DomainAnnouncementNamesTheWorkgroup",
         mailslot_frame("\\MAILSLOT\\BROWSE", first_bytes(announcement(12, 0x80000000), 22)),
         "BROWSER",
         "Domain/Workgroup Announcement FRED",
         lines({"    Update Periodicity: 720 Sec", "    Domain/WorkGroup: FRED"})},
        // Cut in the server type: the Info has the name but no types, the rest is raw data.
        {"AnnouncementCutShort",
         mailslot_frame("\\MAILSLOT\\BROWSE", first_bytes(announcement(15, 1), 26)),
         "BROWSER",
         "Local Master Announcement FRED",
         lines({"    Major Version: 4", "    Minor Version: 9", "    " + raw_data_line(2)})},
        {"RequestAnnouncement",
         mailslot_frame("\\MAILSLOT\\BROWSE", hex("02 00") + cstr("FRED")),
         "BROWSER",
         "Request Announcement",
         lines({"    OpCode: Request Announcement", "    Unused Flags: 0", "    Send List To: FRED"})},
        {"Election",
         mailslot_frame("\\MAILSLOT\\BROWSE", hex("08 01") + le32(0x20010F01) + le32(125500) + le32(0) + cstr("FRED")),
         "BROWSER",
         "Browser Election Request",
         lines({"    OpCode: Browser Election Request",
                "    Election Version = 1",
                "    Election Criteria = 536940289 (0x20010F01)",
                "        Election OS Summary: 32 (0x20)",
                "            .... ...0 = Not Windows for Workgroups",
                "            .... ..0. = Not used",
                "            .... .0.. = Not used",
                "            .... 0... = Not used",
                "            ...0 .... = Not Windows NT Workstation",
                "            ..1. .... = Windows NT Server",
                "            .0.. .... = Not used",
                "            0... .... = Not used",
                "        Election Revision: 271 (0x010F)",
                "        Election Desire Summary: 1 (0x01)",
                "            .... ...1 = Backup Browse Server",
                "            .... ..0. = Not Standby Browse Server",
                "            .... .0.. = Not Master Browser",
                "            .... 0... = Not Domain Master Browse Server",
                "            ...0 .... = Not used",
                "            ..0. .... = Not WINS Client",
                "            .0.. .... = Not used",
                "            0... .... = Not Windows NT Advanced Server",
                "    Server Up Time: 125 Sec (125500ms)",
                "    Election Server Name: FRED"})},
        {"BackupListRequest",
         mailslot_frame("\\MAILSLOT\\BROWSE", hex("09 04") + le32(7)),
         "BROWSER",
         "Get Backup List Request",
         lines({"    OpCode: Get Backup List Request",
                "    Backup List Requested Count: 4",
                "    Backup Request Token: 7"})},
        {"BackupListResponseOfNone",
         mailslot_frame("\\MAILSLOT\\BROWSE", hex("0a 00") + le32(7)),
         "BROWSER",
         "Get Backup List Response",
         lines({"    OpCode: Get Backup List Response", "    Backup Server Count: 0", "    Backup Response Token: 7"})},
        {"BackupListResponse",
         mailslot_frame("\\MAILSLOT\\BROWSE", hex("0a 02") + le32(7) + cstr("A") + cstr("B")),
         "BROWSER",
         "Get Backup List Response",
         lines({"    Backup Response Token: 7", "    Backup Server: A", "    Backup Server: B"})},
        {"BecomeBackup",
         mailslot_frame("\\MAILSLOT\\BROWSE", hex("0b") + cstr("FRED")),
         "BROWSER",
         "Become Backup Browser",
         lines({"    OpCode: Become Backup Browser", "    Browser to Promote: FRED"})},
        {"MasterAnnouncement",
         mailslot_frame("\\MAILSLOT\\BROWSE", hex("0d") + cstr("FRED")),
         "BROWSER",
         "Master Announcement",
         lines({"    OpCode: Master Announcement", "    Server Name: FRED"})},
        {"CommandBeyondTable",
         mailslot_frame("\\MAILSLOT\\BROWSE", hex("10 00")),
         "BROWSER",
         "Error, No Such Command:16",
         lines({"Microsoft Windows Browser Protocol", "    OpCode: Error, No Such Command"})},
        // The mailslot alone: an unknown opcode, and a name no decoder takes (names are case-sensitive).
        {"UnknownOpcodeLowerCaseBrowse",
         mailslot_frame("\\MAILSLOT\\browse", hex("01"), 2, 1, 1),
         "SMB Mailslot",
         "Unknown",
         mailslot_lines("2 (Unknown)", "1 (Reliable)", 18, "\\MAILSLOT\\browse")},
        {"MailslotCutInItsHeader",
         smb_frame(SMB_DATAGRAM,
                   first_bytes(smb_transaction_message({0x25, false, 0, 4, "\\MAILSLOT\\BROWSE", {1, 1, 2}}), 66)),
         "SMB",
         "SMBtrans Request",
         lines({"    Setup1: 1", "    Setup2: 1", "    " + raw_data_line(1)})},
    };
}

const int registered = add_samples("mailslot", mailslot_cases());
INSTANTIATE_TEST_SUITE_P(Mailslot, DecodedFrames, testing::ValuesIn(mailslot_cases()), case_name());

}  // namespace
