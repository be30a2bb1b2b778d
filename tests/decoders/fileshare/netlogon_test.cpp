// NETLOGON: the logon and domain-controller messages of the mailslots NET..., each field tested
// against the captured length, and the commands without a layout of their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"
#include "smb-frames.h"

namespace {

// A NETLOGON message written to the mailslot; its data starts at an even frame offset.
std::vector<uint8_t> netlogon_frame(const std::vector<uint8_t> &data,
                                    const char *mailslot = "\\MAILSLOT\\NET\\NETLOGON")
{
    smb_transaction t;
    t.name = mailslot;
    t.setup = {1, 0, 2};
    t.data = data;
    return smb_transaction_frame(SMB_DATAGRAM, t);
}

const std::vector<uint8_t> query_for_pdc = hex("07 00") + cstr("PC1") + cstr("\\MAILSLOT\\TEMP") + cstr("PC1") +
                                           le32(1) + le16(0xFFFF) + le16(0xFFFF);

const std::string query_lines = lines({"    Command: 7 (Query for PDC)",
                                       "    Computer Name: PC1 ",
                                       "    Mailslot Name: \\MAILSLOT\\TEMP ",
                                       "    OEM Computer Name: PC1 ",
                                       "    NT Version: 0x1 ",
                                       "    LMNT Token: 0xffff",
                                       "    LM20 Token: 0xffff (LanMan 2.0 or higher)"});

std::vector<uint8_t> uas_change(const char *domain)
{
    return hex("0a 00") + le32(1) + le32(2) + le32(3) + le32(4) + cstr("PDC") + cstr(domain) +
           std::vector<uint8_t>(std::string(domain).size() % 2 ? 0 : 1) + ustr("PDC") + ustr("DOM") + le32(5) +
           le32(1) + le16(0xFFFF) + le16(0xFFFF);
}

const std::string uas_change_tail = lines({"    Unicode PDC Name: PDC ",
                                           "    Unicode Domain Name: DOM ",
                                           "    DB Count: 5",
                                           "    NT Version : 1",
                                           "    LMNT Token : 65535",
                                           "    Unknown Token : 65535"});

std::vector<tree_case> netlogon_cases()
{
    return {
        {"QueryForPdc",
         netlogon_frame(query_for_pdc),
         "NETLOGON",
         "Query for PDC",
         lines({"Microsoft Windows Logon Protocol",
                "    Command: 7 (Query for PDC)",
                "    Computer Name: PC1 ",
                "    Mailslot Name: \\MAILSLOT\\TEMP ",
                "    OEM Computer Name: PC1 ",
                "    NT Version: 0x1 ",
                "    LMNT Token: 0xffff",
                "    LM20 Token: 0xffff (LanMan 2.0 or higher)"})},
        {"QueryCutAfterMailslotName",
         netlogon_frame(hex("07 00") + cstr("PC1") + cstr("\\MAILSLOT\\TEMP")),
         "NETLOGON",
         "Query for PDC",
         lines({"    Computer Name: PC1 ", "    Mailslot Name: \\MAILSLOT\\TEMP ", "    ****FRAME TOO SHORT***"})},
        // A token cut in half is not shown; the short-frame line stands at its start.
        {"TokenCutInHalf",
         netlogon_frame(std::vector<uint8_t>(query_for_pdc.begin(), query_for_pdc.end() - 1)),
         "NETLOGON",
         "Query for PDC",
         lines({"    LMNT Token: 0xffff", "    ****FRAME TOO SHORT***"})},
        {"GetDcMailslotGoesToNetlogon",
         netlogon_frame(query_for_pdc, "\\MAILSLOT\\NET\\GETDC"),
         "NETLOGON",
         "Query for PDC",
         lines({"    Mailslot Name: \\MAILSLOT\\NET\\GETDC", "Microsoft Windows Logon Protocol"}) + query_lines},
        {"PdcStartupEndsAfterItsName",
         netlogon_frame(hex("08 00") + cstr("PDC")),
         "NETLOGON",
         "Announce Startup of PDC",
         lines({"    Command: 8 (Announce Startup of PDC)", "    PDC Name: PDC "})},
        {"PdcStartup",
         netlogon_frame(hex("08 00") + cstr("PDC") + ustr("PDC") + ustr("DOM") + le32(1) + le16(0)),
         "NETLOGON",
         "Announce Startup of PDC",
         lines({"    PDC Name: PDC ",
                "    Unicode PDC Name: PDC ",
                "    Unicode Domain Name: DOM ",
                "    NT Version: 0x1 ",
                "    LM10 Token: 0x0 (WFW Networking)"})},
        {"UasChangeDomainEndsEven",
         netlogon_frame(uas_change("DOM")),
         "NETLOGON",
         "Announce Change to UAS or SAM",
         lines({"    Random: 4", "    PDC Name: PDC ", "    Domain Name: DOM "}) + uas_change_tail},
        {"UasChangeDomainEndsOdd",
         netlogon_frame(uas_change("DOMA")),
         "NETLOGON",
         "Announce Change to UAS or SAM",
         lines({"    Domain Name: DOMA "}) + uas_change_tail},
        {"SamLogonRequest",
         netlogon_frame(hex("12 00") + le16(1) + ustr("PC1") + ustr("USER") + cstr("\\MAILSLOT\\NET\\GETDC1") +
                        le32(0x11) + le32(0)),
         "NETLOGON",
         "SAM LOGON request from client ",
         lines({"    Request Count  = 1",
                "    Unicode Computer Name: PC1 ",
                "    Unicode User Name: USER ",
                "    Mailslot Name: \\MAILSLOT\\NET\\GETDC1 ",
                "    Account control  = 0x0011",
                "        .... .... .... .... .... .0.. .... .... = User account not auto-locked",
                "        .... .... .... .... .... ..0. .... .... = User password will expire",
                "        .... .... .... .... .... ...0 .... .... = Not a Server Trust user account",
                "        .... .... .... .... .... .... 0... .... = Not a Workstation Trust user account",
                "        .... .... .... .... .... .... .0.. .... = Not an Inter-domain Trust user account",
                "        .... .... .... .... .... .... ..0. .... = Not a MNS Logon user account",
                "        .... .... .... .... .... .... ...1 .... = Normal user account",
                "        .... .... .... .... .... .... .... 0... = Not a temp duplicate user account",
                "        .... .... .... .... .... .... .... .0.. = User password required",
                "        .... .... .... .... .... .... .... ..0. = User home directory required",
                "        .... .... .... .... .... .... .... ...1 = User account enabled",
                "    Domain SID Size = 0"})},
        // The account-control word has a short-frame line like every other field.
        {"SamLogonCutInAccountControl",
         netlogon_frame(hex("12 00") + le16(1) + ustr("PC1") + ustr("USER") + cstr("M") + hex("1100")),
         "NETLOGON",
         "SAM LOGON request from client ",
         lines({"    Mailslot Name: M ", "    ****FRAME TOO SHORT***"})},
        {"SamUserUnknownIsData",
         netlogon_frame(hex("15 00 0102")),
         "NETLOGON",
         "SAM Response - user unknown",
         lines({"    Command: 21 (SAM Response - user unknown)", "    Data (2 bytes)"})},
        {"CommandBeyondTable",
         netlogon_frame(hex("28 00")),
         "NETLOGON",
         "Unknown",
         lines({"    Command: 40 (Unknown)", "    Data (0 bytes)"})},
        {"LogonRequest",
         netlogon_frame(hex("00 00") + cstr("PC1") + cstr("USER") + cstr("M") + hex("01") + le16(1) + le16(0)),
         "NETLOGON",
         "LM1.0/LM2.0 LOGON Request",
         lines({"    Computer Name: PC1 ",
                "    User Name: USER ",
                "    Mailslot Name: M ",
                "    Request Count: 1",
                "    NT Version: 0x1 ",
                "    LM10 Token: 0x0 (WFW Networking)"})},
        {"AccountUpdates",
         netlogon_frame(hex("11 00") + le32(1) + le32(2) + le32(3) + cstr("PC1") + cstr("USER") + le16(1) + le32(1) +
                        le16(1)),
         "NETLOGON",
         "LM2.0 Announce account updates ",
         lines({"    Signature: 0x00010002",
                "    Time/Date:: 3",
                "    Computer name:: PC1 ",
                "    User name:: USER ",
                "    Update Type:: 1",
                "    NT Version: 0x1 ",
                "    LM20 Token: 0x1 (LanMan 2.0 or higher)"})},
    };
}

const int registered = add_samples("netlogon", netlogon_cases());
INSTANTIATE_TEST_SUITE_P(Netlogon, DecodedFrames, testing::ValuesIn(netlogon_cases()), case_name());

}  // namespace
