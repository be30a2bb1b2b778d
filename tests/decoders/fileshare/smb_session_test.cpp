// SMB negotiation, session set-up and log-off, tree connection and disconnection, and exit: each
// layout in both directions, the word counts accepted and refused, and fields the capture cuts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"
#include "smb-frames.h"

namespace {

const std::vector<uint8_t> three_dialects = hex("02") + cstr("PC NETWORK PROGRAM 1.0") + hex("02") + cstr("LANMAN1.0") +
                                            hex("02") + cstr("NT LM 0.12");

// A word count 17 negotiate response with the capabilities given, then the domain name's bytes.
std::vector<uint8_t> negotiate_17(uint32_t capabilities, const std::vector<uint8_t> &domain)
{
    return smb_response(0x72,
                        hex("11 0500 03 3200 0100 04110000 00000100 78563412") + le32(capabilities) +
                            hex("00c0d4d1 11bac701 c4ff 08") + le16(static_cast<uint16_t>(8 + domain.size())) +
                            hex("0123456789abcdef") + domain);
}

const char *const negotiate_17_lines[] = {
    "    Word Count (WCT): 17",
    "    Dialect Index: 5, Greater than LANMAN2.1",
    "    Security Mode: 0x03",
    "        .... ...1 = Security  = User",
    "        .... ..1. = Passwords = Encrypted",
    "        .... .0.. = Security signatures not enabled",
    "        .... 0... = Security signatures not required",
    "    Max multiplex count: 50",
    "    Max vcs:             1",
    "    Max buffer size:     4356",
    "    Max raw size:        65536",
    "    Session key:         12345678",
};

std::string negotiate_17_tree(const char *capabilities, bool unicode, const char *domain_line)
{
    std::string out;
    for (const char *line : negotiate_17_lines)
        out += std::string(line) + "\n";
    out += lines({capabilities,
                  "        .... .... .... .... .... .... .... ...0 = Raw Mode not supported",
                  "        .... .... .... .... .... .... .... ..0. = MPX Mode not supported",
                  unicode ? "        .... .... .... .... .... .... .... .1.. = Unicode supported"
                          : "        .... .... .... .... .... .... .... .0.. = Unicode not supported",
                  "        .... .... .... .... .... .... .... 0... = Large files not supported",
                  "        .... .... .... .... .... .... ...1 .... = NT LM 0.12 SMBs supported",
                  "        .... .... .... .... .... .... ..0. .... = RPC remote APIs not supported",
                  "        .... .... .... .... .... .... .0.. .... = NT status codes  not supported",
                  "        .... .... .... .... .... .... 0... .... = Level 2 OpLocks not supported",
                  "        .... .... .... .... .... ...0 .... .... = Lock&Read not supported",
                  "        .... .... .... .... .... ..0. .... .... = NT Find not supported",
                  "        .... .... .... .... ...0 .... .... .... = DFS not supported",
                  "        .... .... .... .... .0.. .... .... .... = Large READX not supported",
                  "        .... .... .... .... 0... .... .... .... = Large WRITEX not supported",
                  "        1... .... .... .... .... .... .... .... = Extended security exchanges supported",
                  "    System Time Low: 0xd1d4c000",
                  "    System Time High: 0x01c7ba11",
                  "    Server time zone: -60 min from UTC",
                  "    Encryption key len: 8",
                  unicode ? "    Byte count (BCC): 18" : "    Byte count (BCC): 16",
                  "    Challenge encryption key: 0123456789ABCDEF",
                  domain_line});
    return out;
}

std::string andx_lines(const char *command, const char *offset)
{
    return lines(
        {"    AndXCommand: " + std::string(command), "    AndXReserved: 0", "    AndXOffset: " + std::string(offset)});
}

// Session set-up request words up to the session key: AndX block (no further commands), buffer
// size 4356, 2 multiplexed requests, VC 0, key 7.
const std::vector<uint8_t> setup_words = hex("ff 00 0000 0411 0200 0000 07000000");
const char *const setup_word_lines[] = {
    "    MaxBufferSize: 4356", "    MaxMpxCount: 2", "    VcNumber: 0", "    SessionKey: 7"};

std::string setup_lines()
{
    std::string out = andx_lines("No further commands", "0");
    for (const char *line : setup_word_lines)
        out += std::string(line) + "\n";
    return out;
}

std::vector<smb_case> session_cases()
{
    return {
        {"NegotiateThreeDialects",
         SMB_TO_SERVER,
         smb_request(0x72, hex("00") + le16(static_cast<uint16_t>(three_dialects.size())) + three_dialects),
         "SMBnegprot Request",
         lines({"    Word Count (WCT): 0",
                "    Byte Count (BCC): 47",
                "    Dialects",
                "        Dialect Marker: 2",
                "        Dialect: PC NETWORK PROGRAM 1.0",
                "        Dialect Marker: 2",
                "        Dialect: LANMAN1.0",
                "        Dialect Marker: 2",
                "        Dialect: NT LM 0.12"})},
        {"NegotiateNoDialectRecognized",
         SMB_FROM_SERVER,
         smb_response(0x72, hex("01 ffff 0000")),
         "SMBnegprot Response",
         lines({"    Word Count (WCT): 1", "    Supplied dialects not recognized", "    Byte Count (BCC): 0"})},
        // LANMAN 2.1: a DOS date and time, a zone west of UTC read as signed, a challenge and a domain.
        {"NegotiateWordCount13",
         SMB_FROM_SERVER,
         smb_response(0x72,
                      hex("0d 0100 0300 0411 3200 0100 0300 78563412 4f9c 212a c4ff 0800 0000") + le16(13) +
                          hex("0123456789abcdef") + cstr("WORK")),
         "SMBnegprot Response",
         lines({"    Word Count (WCT): 13",
                "    Dialect Index: 1, Greater than CORE PROTOCOL and up to LANMAN2.1",
                "    Security Mode: 0x0003",
                "        .... .... .... ...1 = Security  = User",
                "        .... .... .... ..1. = Passwords = Encrypted",
                "    Max buffer size:     4356",
                "    Max multiplex count: 50",
                "    Max vcs:             1",
                "    Raw Mode: 0x0003",
                "        .... .... .... ...1 = Read Raw supported",
                "        .... .... .... ..1. = Write Raw supported",
                "    Session key:         12345678",
                "    Server Time: 19:34:30",
                "    Server Date: 2001-01-01",
                "    Server time zone: -60 min from UTC",
                "    Challenge Length: 8",
                "    Reserved: 0 (MBZ)",
                "    Byte Count (BCC): 13",
                "    Challenge: 0123456789ABCDEF",
                "    Primary Domain: WORK"})},
        {"NegotiateWordCount17UnicodeDomain",
         SMB_FROM_SERVER,
         negotiate_17(0x80000014, ustr("WORK")),
         "SMBnegprot Response",
         negotiate_17_tree("    Capabilities: 0x80000014", true, "    OEM domain name: WORK")},
        {"NegotiateWordCount17AsciiDomain",
         SMB_FROM_SERVER,
         negotiate_17(0x80000010, cstr("WORK") + hex("00 00 00")),
         "SMBnegprot Response",
         negotiate_17_tree("    Capabilities: 0x80000010", false, "    OEM domain name: WORK")},
        // A request names dialects only: any word count but 0 is refused, and the rest is data.
        {"NegotiateRequestWithWords",
         SMB_TO_SERVER,
         smb_request(0x72, hex("01 0000 0000")),
         "SMBnegprot Request",
         lines({"    Invalid Negotiate Protocol format. WCT should be zero or 1 or 13 or 17 ..., not 1",
                "    " + raw_data_line(4)})},
        {"NegotiateResponseWordCount0IsRefused",
         SMB_FROM_SERVER,
         smb_response(0x72, hex("00 0000")),
         "SMBnegprot Response",
         lines({"    Invalid Negotiate Protocol format. WCT should be zero or 1 or 13 or 17 ..., not 0",
                "    " + raw_data_line(2)})},
        {"NegotiateErrorShowsItsWordCountOnly",
         SMB_FROM_SERVER,
         smb_response(0x72, hex("01 0000 0000"), 2, 2),
         "SMBnegprot Response",
         lines({"    Multiplex ID (MID): 4 (0004)", "    Word Count (WCT): 1"})},
        // A domain name the capture cuts ends at the captured end.
        {"NegotiateDomainCutShort",
         SMB_FROM_SERVER,
         smb_response(
             0x72, hex("0d 0100 0300 0411 3200 0100 0300 78563412 4f9c 212a c4ff 0000 0000") + le16(5) + hex("574f52")),
         "SMBnegprot Response",
         lines({"    Byte Count (BCC): 5", "    Primary Domain: WOR"})},
        {"NegotiateWordsCutShort",
         SMB_FROM_SERVER,
         smb_response(0x72, hex("0d 0100 0300 0411 32")),
         "SMBnegprot Response",
         lines({"    Max buffer size:     4356", "    " + raw_data_line(1)})},
        // The password's length places the account name, whatever string the password bytes hold.
        {"SessionSetUpWordCount10",
         SMB_TO_SERVER,
         smb_request(0x73,
                     hex("0a") + setup_words + hex("0300 00000000") + le16(25) + cstr("pw") + cstr("ALICE") +
                         cstr("WORK") + cstr("Unix") + cstr("Samba")),
         "SMBsesssetupX Request",
         lines({"    Word Count (WCT): 10"}) + setup_lines() +
             lines({"    PasswordLen: 3",
                    "    Reserved: 0",
                    "    Byte Count (BCC): 25",
                    "    Password: pw",
                    "    AccountName: ALICE",
                    "    PrimaryDomain: WORK",
                    "    Native OS: Unix",
                    "    Native Lan Manager: Samba"})},
        // With an ANSI password of length 0, the account name starts one byte after the byte count.
        {"SessionSetUpWordCount13WithoutPasswords",
         SMB_TO_SERVER,
         smb_request(0x73,
                     hex("0d") + setup_words + hex("0000 0000 00000000 14000000") + le16(29) + hex("5a") +
                         cstr("ALICE") + cstr("WORK") + cstr("Unix") + cstr("Samba")),
         "SMBsesssetupX Request",
         lines({"    Word Count (WCT): 13"}) + setup_lines() +
             lines({"    ANSI Account Password Length: 0",
                    "    UNICODE Account Password Length: 0",
                    "    Reserved: 0",
                    "    Capabilities: 0x0014",
                    "        .... .... .... .... .... .... .... ...0 =  Raw Mode not supported",
                    "        .... .... .... .... .... .... .... ..0. =  MPX Mode not supported",
                    "        .... .... .... .... .... .... .... .1.. =  Unicode supported",
                    "        .... .... .... .... .... .... .... 0... =  Large Files not supported",
                    "        .... .... .... .... .... .... ...1 .... =  NT LM 0.12 SMBs supported",
                    "        .... .... .... .... .... .... ..0. .... =  RPC Remote APIs not supported",
                    "        .... .... .... .... .... .... .0.. .... =  NT Status Codes not supported",
                    "        .... .... .... .... .... .... 0... .... =  Level 2 OpLocks not supported",
                    "        .... .... .... .... .... ...0 .... .... =  Lock&Read not supported",
                    "        .... .... .... .... .... ..0. .... .... =  NT Find not supported",
                    "        .... .... .... .... ...0 .... .... .... =  DFS not supported",
                    "        .... .... .... .... .0.. .... .... .... =  Large READX not supported",
                    "        .... .... .... .... 0... .... .... .... =  Large WRITEX not supported",
                    "        0... .... .... .... .... .... .... .... =  Extended Security Exchanges not supported",
                    "    Byte Count: 29",
                    "    ANSI Password: ",
                    "    Account Name: ALICE",
                    "    Primary Domain: WORK",
                    "    Native OS: Unix",
                    "    Native LanMan Type: Samba"})},
        // Both passwords, as escaped bytes.
        {"SessionSetUpWordCount13Passwords",
         SMB_TO_SERVER,
         smb_request(0x73,
                     hex("0d") + setup_words + hex("0300 0200 00000000 00000080") + le16(11) + hex("41000a abcd") +
                         cstr("BOB") + hex("00 00")),
         "SMBsesssetupX Request",
         // The message ends before the last string: nothing is left to show of it.
         lines({"    Byte Count: 11",
                "    ANSI Password: A\\000\\n",
                "    UNICODE Password: \\253\\315",
                "    Account Name: BOB",
                "    Primary Domain: ",
                "    Native OS: "})},
        // Extended security (word count 12) is not decoded: the word count alone, and no chain.
        {"SessionSetUpWordCount12",
         SMB_TO_SERVER,
         smb_request(0x73, hex("0c 75 00 2000") + filler(20) + hex("0000") + hex("02 ff 00 0000 0000")),
         "SMBsesssetupX Request",
         lines({"    Multiplex ID (MID): 4 (0004)", "    Word Count (WCT): 12"})},
        {"SessionSetUpResponseWithoutWords",
         SMB_FROM_SERVER,
         smb_response(0x73, hex("00 0000"), 5, 1),
         "SMBsesssetupX Response",
         lines({"    Word Count (WCT): 0", "    Byte Count (BCC): 0"})},
        {"SessionSetUpResponseEndsTheChain",
         SMB_FROM_SERVER,
         smb_response(0x73, hex("03 ff 00 0000 0100 0000")),
         "SMBsesssetupX Response",
         lines({"    Word Count (WCT): 3"}) + andx_lines("No futher commands", "0") +
             lines({"    Action: 1", "    Byte Count (BCC): 0"})},
        {"LogoffBothWays",
         SMB_TO_SERVER,
         smb_request(0x74, hex("02 ff 00 2700 0000")),
         "SMBlogoffX Request",
         lines({"    Word Count (WCT): 2",
                "    AndXCommand: 255",
                "    AndXReserved: 0",
                "    AndXOffset: 39",
                "    Byte Count (BCC): 0"})},
        {"TreeConnect",
         SMB_TO_SERVER,
         smb_request(0x70,
                     hex("00") + le16(20) + hex("04") + cstr("\\\\HOST\\TMP") + hex("04") + cstr("pw") + hex("04") +
                         cstr("A:")),
         "SMBtcon Request",
         lines({"    Word Count (WCT): 0",
                "    Byte Count (BCC): 20",
                "    BufferFormat1: 4",
                "    Share Path: \\\\HOST\\TMP",
                "    BufferFormat2: 4",
                "    Password: pw",
                "    BufferFormat3: 4",
                "    Service: A:"})},
        {"TreeConnectResponse",
         SMB_FROM_SERVER,
         smb_response(0x70, hex("02 0411 0700 0000")),
         "SMBtcon Response",
         lines({"    Word Count (WCT): 2", "    Max Buffer Size: 4356", "    TID: 7", "    Byte Count (BCC): 0"})},
        {"TreeConnectError",
         SMB_FROM_SERVER,
         smb_response(0x70, hex("00 0000"), 6, 2),
         "SMBtcon Response",
         lines({"    Multiplex ID (MID): 4 (0004)", "    Word Count (WCT): 0"})},
        {"TreeConnectAndXRequest",
         SMB_TO_SERVER,
         smb_request(
             0x75, hex("04 ff 00 0000 0100 0300") + le16(19) + hex("00 0a0d") + cstr("\\\\HOST\\TMP") + cstr("?????")),
         "SMBtconX Request",
         lines({"    Word Count (WCT): 4",
                "    Next Command: No further commands",
                "    Reserved (MBZ): 0",
                "    Offset to next command: 0",
                "    Additional Flags: 0x01",
                "        .... .... .... ...1 = Disconnect TID",
                "    Password Length: 3",
                "    Byte Count (BCC): 19",
                "    Password: \\000\\n\\r",
                "    Path: \\\\HOST\\TMP",
                "    Service: ?????"})},
        {"TreeConnectAndXResponseWordCount2",
         SMB_FROM_SERVER,
         smb_response(0x75, hex("02 ff 00 0000") + le16(3) + cstr("A:")),
         "SMBtconX Response",
         lines({"    Word Count (WCT): 2",
                "    Next Command: No further commands",
                "    Reserved (MBZ): 0",
                "    Offset to next command: 0",
                "    Byte Count (BCC): 3",
                "    Service Type: A:"})},
        {"TreeConnectAndXWithoutWords",
         SMB_FROM_SERVER,
         smb_response(0x75, hex("00 0000"), 5, 1),
         "SMBtconX Response",
         lines({"    Word Count (WCT): 0", "    Byte Count (BCC): 0"})},
        {"TreeConnectAndXRequestWordCount3IsRefused",
         SMB_TO_SERVER,
         smb_request(0x75, hex("03 ff 00 0000 0100 0000")),
         "SMBtconX Request",
         lines({"    Invalid TCON_ANDX format. WCT should be 0, 2, 3, or 4 ..., not 3", "    " + raw_data_line(8)})},
        // Newer servers answer with 7 words, which these layouts do not know.
        {"TreeConnectAndXResponseWordCount7IsRefused",
         SMB_FROM_SERVER,
         smb_response(0x75, hex("07 ff 00 0000") + filler(10)),
         "SMBtconX Response",
         lines({"    Invalid TCON_ANDX format. WCT should be 0, 2, 3, or 4 ..., not 7", "    " + raw_data_line(14)})},
        {"TreeDisconnect",
         SMB_TO_SERVER,
         smb_request(0x71, hex("00 0000")),
         "SMBtdis Request",
         lines({"    Multiplex ID (MID): 4 (0004)", "    Word Count (WCT): 0", "    Byte Count (BCC): 0"})},
        {"Exit",
         SMB_FROM_SERVER,
         smb_response(0x11, hex("00 0000")),
         "SMBexit Response",
         lines({"    Multiplex ID (MID): 4 (0004)", "    Word Count (WCT): 0", "    Byte Count (BCC): 0"})},
    };
}

const int registered = add_smb_samples("smb.session", session_cases());
INSTANTIATE_TEST_SUITE_P(Session, SmbMessages, testing::ValuesIn(session_cases()), case_name());

}  // namespace
