// SMB commands that open and close a conversation: dialect negotiation, session set-up and log-off,
// tree connection and disconnection, and process exit.
#include "packet-smb.h"

#include <algorithm>
#include <span>

#include "decode-limits.h"

namespace {

const smb_bit_line security_mode_16[] = {
    {0x0001, "Security  = User", "Security  = Share"},
    {0x0002, "Passwords = Encrypted", "Passwords = Plaintext"},
};

const smb_bit_line security_mode_8[] = {
    {0x01, "Security  = User", "Security  = Share"},
    {0x02, "Passwords = Encrypted", "Passwords = Plaintext"},
    {0x04, "Security signatures enabled", "Security signatures not enabled"},
    {0x08, "Security signatures required", "Security signatures not required"},
};

const smb_bit_line raw_mode[] = {
    {0x0001, "Read Raw supported", "Read Raw not supported"},
    {0x0002, "Write Raw supported", "Write Raw not supported"},
};

const smb_bit_line negprot_capabilities[] = {
    {0x00000001, "Raw Mode supported", "Raw Mode not supported"},
    {0x00000002, "MPX Mode supported", "MPX Mode not supported"},
    {0x00000004, "Unicode supported", "Unicode not supported"},
    {0x00000008, "Large files supported", "Large files not supported"},
    {0x00000010, "NT LM 0.12 SMBs supported", "NT LM 0.12 SMBs not supported"},
    {0x00000020, "RPC remote APIs supported", "RPC remote APIs not supported"},
    {0x00000040, "NT status codes supported", "NT status codes  not supported"},
    {0x00000080, "Level 2 OpLocks supported", "Level 2 OpLocks not supported"},
    {0x00000100, "Lock&Read supported", "Lock&Read not supported"},
    {0x00000200, "NT Find supported", "NT Find not supported"},
    {0x00001000, "DFS supported", "DFS not supported"},
    {0x00004000, "Large READX supported", "Large READX not supported"},
    {0x00008000, "Large WRITEX supported", "Large WRITEX not supported"},
    {0x80000000, "Extended security exchanges supported", "Extended security exchanges not supported"},
};

const smb_bit_line sesssetup_capabilities[] = {
    {0x00000001, " Raw Mode supported", " Raw Mode not supported"},
    {0x00000002, " MPX Mode supported", " MPX Mode not supported"},
    {0x00000004, " Unicode supported", " Unicode not supported"},
    {0x00000008, " Large Files supported", " Large Files not supported"},
    {0x00000010, " NT LM 0.12 SMBs supported", " NT LM 0.12 SMBs not supported"},
    {0x00000020, " RPC Remote APIs supported", " RPC Remote APIs not supported"},
    {0x00000040, " NT Status Codes supported", " NT Status Codes not supported"},
    {0x00000080, " Level 2 OpLocks supported", " Level 2 OpLocks not supported"},
    {0x00000100, " Lock&Read supported", " Lock&Read not supported"},
    {0x00000200, " NT Find supported", " NT Find not supported"},
    {0x00001000, " DFS supported", " DFS not supported"},
    {0x00004000, " Large READX supported", " Large READX not supported"},
    {0x00008000, " Large WRITEX supported", " Large WRITEX not supported"},
    {0x80000000, " Extended Security Exchanges supported", " Extended Security Exchanges not supported"},
};

const smb_bit_line tcon_additional_flags[] = {
    {0x0001, "Disconnect TID", "Don't disconnect TID"},
};

constexpr uint32_t CAPABILITY_UNICODE = 0x4;

// Word counts each layout accepts.
const int negotiate_request_counts[] = {0};
const int negotiate_response_counts[] = {1, 13, 17};
const int tcon_andx_request_counts[] = {0, 4};
const int tcon_andx_response_counts[] = {0, 2, 3};

// The word count, shown with word_format when it is one of accepted; any other is shown with
// invalid_format over its byte, the rest of the captured message is data, and the result is empty.
std::optional<uint8_t> accepted_word_count(smb_fields &f, std::span<const int> accepted, const char *word_format,
                                           const char *invalid_format) ORV_PRINTF(3, 0) ORV_PRINTF(4, 0);
std::optional<uint8_t> accepted_word_count(smb_fields &f, std::span<const int> accepted, const char *word_format,
                                           const char *invalid_format)
{
    std::optional<uint8_t> wct = f.peek_u8();
    if (wct && std::find(accepted.begin(), accepted.end(), *wct) == accepted.end()) {
        f.number(1, invalid_format);
        f.rest_as_data();
        return std::nullopt;
    }
    if (!f.word_count(word_format))
        return std::nullopt;
    return wct;
}

}  // namespace

SMB_COMMAND(smb_dissect_negprot)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    std::optional<uint8_t> wct = accepted_word_count(
        f,
        request ? std::span<const int>(negotiate_request_counts) : std::span<const int>(negotiate_response_counts),
        "Word Count (WCT): %d",
        "Invalid Negotiate Protocol format. WCT should be zero or 1 or 13 or 17 ..., not %u");
    if (!wct || (!request && error_code != 0))
        return;
    switch (*wct) {
    case 0: {
        f.byte_count();
        proto_node *item = proto_tree_add_text(smb_tree, f.offset(), frame_bytes_left(f.offset()), "Dialects");
        smb_fields dialects(pd, f.offset(), proto_item_make_subtree(item, ett_smb_dialects));
        while (!dialects.cut() && dialects.left() > 0) {
            dialects.number(1, "Dialect Marker: %d");
            dialects.string("Dialect: %s");
        }
        break;
    }
    case 1: {
        std::optional<uint16_t> index = f.peek_le16();
        if (index && *index == 0xFFFF)
            f.text(2, "%s", "Supplied dialects not recognized");
        else
            f.number(2, "Dialect Index: %u, PC NETWORK PROTGRAM 1.0");
        f.byte_count();
        break;
    }
    case 13: {
        f.number(2, "Dialect Index: %u, Greater than CORE PROTOCOL and up to LANMAN2.1");
        f.bits(2, "Security Mode: 0x%04x", ett_smb_mode, security_mode_16);
        f.number(2, "Max buffer size:     %u");
        f.number(2, "Max multiplex count: %u");
        f.number(2, "Max vcs:             %u");
        f.bits(2, "Raw Mode: 0x%04x", ett_smb_rawmode, raw_mode);
        f.number(4, "Session key:         %08x");
        f.dos_time("Server Time: %s");
        f.dos_date("Server Date: %s");
        f.signed16("Server time zone: %i min from UTC");
        std::optional<uint32_t> challenge_length = f.number(2, "Challenge Length: %u");
        f.number(2, "Reserved: %u (MBZ)");
        f.byte_count();
        if (challenge_length && *challenge_length != 0)
            f.hex_bytes(static_cast<int>(*challenge_length), "Challenge: %s");
        f.string("Primary Domain: %s");
        break;
    }
    case 17: {
        f.number(2, "Dialect Index: %u, Greater than LANMAN2.1");
        f.bits(1, "Security Mode: 0x%02x", ett_smb_mode, security_mode_8);
        f.number(2, "Max multiplex count: %u");
        f.number(2, "Max vcs:             %u");
        f.number(4, "Max buffer size:     %u");
        f.number(4, "Max raw size:        %u");
        f.number(4, "Session key:         %08x");
        std::optional<uint32_t> capabilities = f.bits(
            4, "Capabilities: 0x%04x", ett_smb_capabilities, negprot_capabilities);
        f.number(4, "System Time Low: 0x%08x");
        f.number(4, "System Time High: 0x%08x");
        f.signed16("Server time zone: %i min from UTC");
        std::optional<uint32_t> key_length = f.number(1, "Encryption key len: %u");
        f.byte_count("Byte count (BCC): %u");
        if (key_length && *key_length != 0)
            f.hex_bytes(static_cast<int>(*key_length), "Challenge encryption key: %s");
        if (capabilities && (*capabilities & CAPABILITY_UNICODE))
            f.unicode_string("OEM domain name: %s");
        else
            f.string("OEM domain name: %s");
        break;
    }
    }
}

SMB_COMMAND(smb_dissect_sesssetup_andx)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    std::optional<uint8_t> wct = f.peek_u8();
    std::optional<smb_andx_block> andx;
    if (request) {
        if (wct != 10 && wct != 13) {
            f.word_count();
            return;
        }
        f.word_count();
        andx = smb_read_andx(f, "AndXCommand: %s", "No further commands", "AndXReserved: %u", "AndXOffset: %u");
        f.number(2, "MaxBufferSize: %u");
        f.number(2, "MaxMpxCount: %u");
        f.number(2, "VcNumber: %u");
        f.number(4, "SessionKey: %u");
        if (*wct == 10) {
            std::optional<uint32_t> password_length = f.number(2, "PasswordLen: %u");
            f.number(4, "Reserved: %u");
            std::optional<uint32_t> bcc = f.byte_count();
            if (bcc && *bcc != 0 && password_length) {
                // The account name starts where the password's length says, whatever the string read.
                smb_fields password(pd, f.offset(), smb_tree);
                password.string("Password: %s");
                f.skip(static_cast<int>(*password_length));
                f.string("AccountName: %s");
                f.string("PrimaryDomain: %s");
                f.string("Native OS: %s");
                f.string("Native Lan Manager: %s");
            }
        } else {
            std::optional<uint32_t> ansi_length = f.number(2, "ANSI Account Password Length: %u");
            std::optional<uint32_t> unicode_length = f.number(2, "UNICODE Account Password Length: %u");
            f.number(4, "Reserved: %u");
            f.bits(4, "Capabilities: 0x%04x", ett_smb_capabilities, sesssetup_capabilities);
            std::optional<uint32_t> bcc = f.byte_count("Byte Count: %u");
            if (bcc && *bcc != 0 && ansi_length && unicode_length) {
                int ansi = static_cast<int>(*ansi_length);
                f.escaped_bytes(ansi, "ANSI Password: %s");
                if (ansi == 0)
                    f.skip(1);
                if (*unicode_length != 0)
                    f.escaped_bytes(static_cast<int>(*unicode_length), "UNICODE Password: %s");
                f.string("Account Name: %s");
                f.string("Primary Domain: %s");
                f.string("Native OS: %s");
                f.string("Native LanMan Type: %s");
            }
        }
    } else {
        f.word_count();
        if (wct && *wct != 0) {
            andx = smb_read_andx(f, "AndXCommand: %s", "No futher commands", "AndXReserved: %u", "AndXOffset: %u");
            f.number(2, "Action: %u");
        }
        std::optional<uint32_t> bcc = f.byte_count();
        if (bcc && *bcc != 0) {
            f.string("NativeOS: %s");
            f.string("NativeLanMan: %s");
            f.string("PrimaryDomain: %s");
        }
    }
    if (andx && !f.cut())
        smb_andx_follow(
            andx->command, andx->offset, offset, pd, fd, tree, smb_tree, ctx, length, smb_offset, error_code, request);
}

SMB_COMMAND(smb_dissect_logoff_andx)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    f.word_count();
    std::optional<uint32_t> command = f.number(1, "AndXCommand: %u");
    f.number(1, "AndXReserved: %u");
    std::optional<uint32_t> andx_offset = f.number(2, "AndXOffset: %u");
    f.byte_count();
    if (command && andx_offset && !f.cut())
        smb_andx_follow(static_cast<uint8_t>(*command),
                        static_cast<int>(*andx_offset),
                        offset,
                        pd,
                        fd,
                        tree,
                        smb_tree,
                        ctx,
                        length,
                        smb_offset,
                        error_code,
                        request);
}

SMB_COMMAND(smb_dissect_tcon)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    f.word_count();
    if (request) {
        f.byte_count();
        f.number(1, "BufferFormat1: %u");
        f.string("Share Path: %s");
        f.number(1, "BufferFormat2: %u");
        f.string("Password: %s");
        f.number(1, "BufferFormat3: %u");
        f.string("Service: %s");
    } else if (error_code == 0) {
        f.number(2, "Max Buffer Size: %u");
        f.number(2, "TID: %u");
        f.byte_count();
    }
}

SMB_COMMAND(smb_dissect_tcon_andx)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    std::optional<uint8_t> wct = accepted_word_count(
        f,
        request ? std::span<const int>(tcon_andx_request_counts) : std::span<const int>(tcon_andx_response_counts),
        "Word Count (WCT): %u",
        "Invalid TCON_ANDX format. WCT should be 0, 2, 3, or 4 ..., not %u");
    if (!wct)
        return;
    std::optional<smb_andx_block> andx;
    if (*wct != 0)
        andx = smb_read_andx(
            f, "Next Command: %s", "No further commands", "Reserved (MBZ): %u", "Offset to next command: %u");
    switch (*wct) {
    case 0:
        f.byte_count();
        break;
    case 2:
        f.byte_count();
        f.string("Service Type: %s");
        break;
    case 3:
        f.number(2, "Optional Support: 0x%04x");
        f.byte_count();
        f.string("Service: %s");
        f.string("Native File System: %s");
        break;
    case 4: {
        f.bits(2, "Additional Flags: 0x%02x", ett_smb_aflags, tcon_additional_flags);
        std::optional<uint32_t> password_length = f.number(2, "Password Length: %u");
        f.byte_count();
        if (password_length)
            f.escaped_bytes(static_cast<int>(*password_length), "Password: %s");
        f.string("Path: %s");
        f.string("Service: %s");
        break;
    }
    }
    if (andx && !f.cut())
        smb_andx_follow(andx->command,
                        andx->offset,
                        offset,
                        pd,
                        fd,
                        tree,
                        smb_tree,
                        ctx,
                        length - f.offset(),
                        smb_offset,
                        error_code,
                        request);
}

// Word count and byte count, both ways.
SMB_COMMAND(smb_dissect_tdis)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    smb_counts_only(f);
}

SMB_COMMAND(smb_dissect_exit)
{
    smb_dissect_tdis(pd, offset, fd, tree, smb_tree, ctx, length, smb_offset, error_code, request);
}
