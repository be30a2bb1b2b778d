// SMB commands that move file data, lock byte ranges, seek and print: plain, raw and multiplexed
// reads and writes, locks, SMBlockingX, seeks and the print-file commands. The data is not shown.
#include "packet-smb.h"

namespace {

const smb_bit_line raw_write_mode[] = {
    {0x0001, "Write through requested", "Write through not requested"},
    {0x0002, "Return Remaining (pipe/dev)", "Dont return Remaining (pipe/dev)"},
};

const smb_bit_line multiplexed_write_mode[] = {
    {0x0001, "Write through requested", "Write through not requested"},
    {0x0002, "Return Remaining", "Dont return Remaining"},
    {0x0040, "Connectionless mode requested", "Connectionless mode not requested"},
};

const smb_bit_line lock_type[] = {
    {0x01, "Read-only lock", "Not a Read-only lock"},
    {0x02, "Oplock break notification", "Not an Oplock break notification"},
    {0x04, "Change lock type", "Not a lock type change"},
    {0x08, "Cancel outstanding request", "Dont cancel outstanding request"},
    {0x10, "Large file locking format", "Not a large file locking format"},
};

const value_name seek_modes[] = {
    {0, "Seek from start of file"},
    {1, "Seek from current position"},
    {2, "Seek from end of file"},
    {0, nullptr},
};
const smb_bit_line seek_mode[] = {
    {0x0003, nullptr, nullptr, seek_modes},
};

const value_name print_modes[] = {
    {0, "Text mode (DOS expands TABs)"},
    {1, "Graphics mode"},
    {0, nullptr},
};
const smb_bit_line print_mode[] = {
    {0x0003, nullptr, nullptr, print_modes},
};

// The lines every data command shares.
std::optional<uint32_t> fid(smb_fields &f)
{
    return f.number(2, "FID: %u");
}
std::optional<uint32_t> count(smb_fields &f)
{
    return f.number(2, "Count: %u");
}
std::optional<uint32_t> file_offset(smb_fields &f)
{
    return f.number(4, "Offset: %u");
}
std::optional<uint32_t> timeout(smb_fields &f)
{
    return f.number(4, "Timeout: %u");
}
std::optional<uint32_t> buffer_format(smb_fields &f)
{
    return f.number(1, "Buffer Format: %u");
}
std::optional<uint32_t> data_length(smb_fields &f)
{
    return f.number(2, "Data Length: %u");
}

// SMBread and SMBlockread.
void read_layout(smb_fields &f, int request)
{
    std::optional<uint32_t> wct = f.word_count();
    if (request) {
        fid(f);
        count(f);
        file_offset(f);
        f.number(2, "Remaining: %u");
        f.byte_count();
        return;
    }
    if (wct && *wct != 0) {
        count(f);
        f.number(2, "Reserved 1: %u");
        f.number(2, "Reserved 2: %u");
        f.number(2, "Reserved 3: %u");
        f.number(2, "Reserved 4: %u");
    }
    f.byte_count();
    buffer_format(f);
    data_length(f);
}

// SMBwrite and SMBwriteunlock.
void write_layout(smb_fields &f, int request)
{
    f.word_count();
    if (request) {
        fid(f);
        count(f);
        file_offset(f);
        f.number(2, "Remaining: %u");
        f.byte_count();
        buffer_format(f);
        data_length(f);
        return;
    }
    count(f);
    f.byte_count();
}

// SMBlock and SMBunlock.
void lock_layout(smb_fields &f, int request)
{
    if (!request) {
        smb_counts_only(f);
        return;
    }
    f.word_count();
    fid(f);
    f.number(4, "Count: %u");
    file_offset(f);
    f.byte_count();
}

}  // namespace

SMB_COMMAND(smb_dissect_read)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    read_layout(f, request);
}

SMB_COMMAND(smb_dissect_lockread)
{
    smb_dissect_read(pd, offset, fd, tree, smb_tree, ctx, length, smb_offset, error_code, request);
}

SMB_COMMAND(smb_dissect_write)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    write_layout(f, request);
}

SMB_COMMAND(smb_dissect_writeunlock)
{
    smb_dissect_write(pd, offset, fd, tree, smb_tree, ctx, length, smb_offset, error_code, request);
}

// The raw data that answers the request is no SMB message: a response shows nothing.
SMB_COMMAND(smb_dissect_readbraw)
{
    if (!smb_tree || !request)
        return;
    smb_fields f(pd, offset, smb_tree);
    std::optional<uint8_t> wct = f.peek_u8();
    if (wct != 8 && wct != 10)
        return;
    f.word_count();
    fid(f);
    file_offset(f);
    f.number(2, "Max Count: %u");
    f.number(2, "Min Count: %u");
    timeout(f);
    f.number(2, "Reserved: %u");
    if (*wct == 10)
        f.number(4, "Offset High: %u");
    f.byte_count();
}

SMB_COMMAND(smb_dissect_readbmpx)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    if (request) {
        f.word_count();
        fid(f);
        file_offset(f);
        f.number(2, "Max Count: %u");
        f.number(2, "Min Count: %u");
        f.number(4, "Reserved 1: %u");
        f.number(2, "Reserved 2: %u");
        f.byte_count();
        return;
    }
    std::optional<uint32_t> wct = f.word_count("Word Count: %u");
    if (wct && *wct != 0) {
        file_offset(f);
        count(f);
        f.number(2, "Reserved: %u");
        f.number(2, "Data Compaction Mode: %u");
        f.number(2, "Reserved: %u");
        data_length(f);
        f.number(2, "Data Offset: %u");
    }
    f.byte_count();
    f.number(1, "Pad: %u");
}

SMB_COMMAND(smb_dissect_writebraw)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    if (!request) {
        std::optional<uint32_t> wct = f.word_count();
        if (wct && *wct != 0)
            f.number(2, "Remaining: %u");
        f.byte_count("Byte Count: %u");
        return;
    }
    std::optional<uint8_t> wct = f.peek_u8();
    if (wct != 12 && wct != 14)
        return;
    f.word_count();
    fid(f);
    count(f);
    f.number(2, "Reserved 1: %u");
    if (*wct == 12)
        file_offset(f);
    timeout(f);
    f.bits(2, "WriteMode: 0x%02x", ett_smb_writemode, raw_write_mode);
    f.number(4, "Reserved 2: %u");
    data_length(f);
    f.number(2, "Data Offset: %u");
    f.byte_count();
    f.number(1, "Pad: %u");
}

SMB_COMMAND(smb_dissect_writebmpx)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    std::optional<uint32_t> wct = f.word_count();
    if (!request) {
        if (wct && *wct != 0) {
            f.number(4, "Response Mask: %u");
            f.byte_count();
        }
        return;
    }
    fid(f);
    count(f);
    f.number(2, "Reserved 1: %u");
    timeout(f);
    f.bits(2, "WriteMode: 0x%02x", ett_smb_writemode, multiplexed_write_mode);
    f.number(4, "Request Mask: %u");
    data_length(f);
    f.number(2, "Data Offset: %u");
    f.byte_count();
    f.number(1, "Pad: %u");
}

SMB_COMMAND(smb_dissect_lock)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    lock_layout(f, request);
}

SMB_COMMAND(smb_dissect_unlock)
{
    smb_dissect_lock(pd, offset, fd, tree, smb_tree, ctx, length, smb_offset, error_code, request);
}

SMB_COMMAND(smb_dissect_lseek)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    f.word_count();
    if (request) {
        fid(f);
        f.bits(2, "Mode: 0x%02x", ett_smb_mode, seek_mode);
    }
    file_offset(f);
    f.byte_count();
}

SMB_COMMAND(smb_dissect_locking_andx)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    std::optional<uint32_t> wct = f.word_count();
    std::optional<smb_andx_block> andx;
    if (request) {
        std::optional<uint32_t> command = f.number(1, "AndXCommand: %u");
        f.number(1, "AndXReserved: %u");
        std::optional<uint32_t> andx_offset = f.number(2, "AndXOffset: %u");
        if (command && andx_offset)
            andx = smb_andx_block{static_cast<uint8_t>(*command), static_cast<uint16_t>(*andx_offset)};
        fid(f);
        f.bits(1, "Lock Type: 0x%01x", ett_smb_lock_type, lock_type);
        f.number(1, "OplockLevel: %u");
        timeout(f);
        f.number(2, "Number Of Unlocks: %u");
        f.number(2, "Number of Locks: %u");
        f.byte_count();
    } else {
        if (wct && *wct != 0)
            andx = smb_read_andx(f, "AndXCommand: %s", "No further commands", "AndXReserved: %u", "AndXoffset: %u");
        f.byte_count("Byte Count: %u");
    }
    if (andx && !f.cut())
        smb_andx_follow(
            andx->command, andx->offset, offset, pd, fd, tree, smb_tree, ctx, length, smb_offset, error_code, request);
}

SMB_COMMAND(smb_dissect_splopen)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    f.word_count();
    if (!request) {
        fid(f);
        f.byte_count();
        return;
    }
    f.number(2, "Setup Length: %u");
    f.bits(2, "Mode: 0x%02x", ett_smb_mode, print_mode);
    f.byte_count();
    buffer_format(f);
    f.string("Identifier String: %s");
}

SMB_COMMAND(smb_dissect_splwr)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    if (!request) {
        smb_counts_only(f);
        return;
    }
    f.word_count();
    fid(f);
    f.byte_count();
    buffer_format(f);
    data_length(f);
}

SMB_COMMAND(smb_dissect_splclose)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    if (!request) {
        f.word_count("Word Count: %u");
        f.byte_count();
        return;
    }
    f.word_count();
    fid(f);
    f.byte_count();
}

SMB_COMMAND(smb_dissect_splretq)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    if (request) {
        f.word_count("Word Count: %u");
        f.number(2, "Max Count: %u");
        f.number(2, "Start Index: %u");
        f.byte_count();
        return;
    }
    std::optional<uint32_t> wct = f.word_count();
    if (wct && *wct != 0) {
        count(f);
        f.number(2, "Restart Index: %u");
    }
    f.byte_count();
    buffer_format(f);
    data_length(f);
}
