// SMB commands on files, directories and their attributes: open, create, close, flush, delete,
// rename, the directory commands, the attribute commands, disk attributes and searches.
#include "packet-smb.h"

namespace {

// The attribute lines of most commands, and those of SMBopenX.
const smb_bit_line attributes_a[] = {
    {0x01, "Read-only file", "Not a read-only file"},
    {0x02, "Hidden file", "Not a hidden file"},
    {0x04, "System file", "Not a system file"},
    {0x08, " Volume", "Not a volume"},
    {0x10, " Directory", "Not a directory"},
    {0x20, " Archived", "Not archived"},
};

const smb_bit_line attributes_b[] = {
    {0x01, "Read only file", "Not a read only file"},
    {0x02, "Hidden file", "Not a hidden file"},
    {0x04, "System file", "Not a system file"},
    {0x08, " Volume", "Not a volume"},
    {0x10, " Directory", "Not a directory"},
    {0x20, "Archive file", "Do not archive file"},
};

const smb_bit_line open_flags[] = {
    {0x0001, "Dont Return Additional Info", "Return Additional Info"},
    {0x0002, "Exclusive OpLock not Requested", "Exclusive OpLock Requested"},
    {0x0004, "Batch OpLock not Requested", "Batch OpLock Requested"},
};

const value_name access_modes[] = {
    {0, "Open for reading"},
    {1, "Open for writing"},
    {2, "Open for reading and writing"},
    {3, "Open for execute"},
    {0, nullptr},
};
const value_name sharing_modes[] = {
    {0x00, "Compatibility mode"},
    {0x10, "Deny read/write/execute (exclusive)"},
    {0x20, "Deny write"},
    {0x30, "Deny read/execute"},
    {0x40, "Deny none"},
    {0, nullptr},
};
const value_name localities[] = {
    {0x000, "Locality of reference unknown"},
    {0x100, "Mainly sequential access"},
    {0x200, "Mainly random access"},
    {0x300, "Random access with some locality"},
    {0, nullptr},
};
const value_name caching[] = {
    {0, "Normal file (caching permitted)"},
    {0x1000, "Do not cache this file"},
    {0, nullptr},
};
const value_name write_through[] = {
    {0, "Write through mode disabled"},
    {0x4000, "Write through mode enabled"},
    {0, nullptr},
};
const smb_bit_line desired_access[] = {
    {0x0007, nullptr, nullptr, access_modes},
    {0x0070, nullptr, nullptr, sharing_modes},
    {0x0700, nullptr, nullptr, localities},
    {0x1000, nullptr, nullptr, caching},
    {0x4000, nullptr, nullptr, write_through},
};

const value_name create_functions[] = {
    {0, "Fail if file does not exist"},
    {0x10, "Create file if it does not exist"},
    {0, nullptr},
};
const value_name exist_functions[] = {
    {0, "Fail if file exists"},
    {1, "Open file if it exists"},
    {2, "Truncate File if it exists"},
    {0, nullptr},
};
const smb_bit_line open_function[] = {
    {0x0010, nullptr, nullptr, create_functions},
    {0x0003, nullptr, nullptr, exist_functions},
};

const value_name file_types[] = {
    {0, "Disk file or directory"},
    {1, "Named pipe in byte mode"},
    {2, "Named pipe in message mode"},
    {3, "Spooled printer"},
    {0, nullptr},
};
const smb_bit_line file_type[] = {
    {0xFFFF, nullptr, nullptr, file_types},
};

const value_name opened_by[] = {
    {0, "File opened by another user (or mode not supported by server)"},
    {0x8000, "File is opened only by this user at present"},
    {0, nullptr},
};
const value_name open_actions[] = {
    {0, "No action taken?"},
    {1, "The file existed and was opened"},
    {2, "The file did not exist but was created"},
    {3, "The file existed and was truncated"},
    {0, nullptr},
};
const smb_bit_line open_action[] = {
    {0x8000, nullptr, nullptr, opened_by},
    {0x0003, nullptr, nullptr, open_actions},
};

// The mask keeps the two low bits, so the last row is never shown.
const value_name move_targets[] = {
    {0, "Target must be a file"},
    {1, "Target must be a directory"},
    {2, "Reserved"},
    {3, "Reserved"},
    {4, "Verify all writes"},
    {0, nullptr},
};
const smb_bit_line move_flags[] = {
    {0x0003, nullptr, nullptr, move_targets},
};

// A request that names one path after its byte count.
void path_request(smb_fields &f, const char *name_format) ORV_PRINTF(2, 0);
void path_request(smb_fields &f, const char *name_format)
{
    f.word_count();
    f.byte_count();
    f.number(1, "Buffer Format: %u");
    f.string(name_format);
}

}  // namespace

SMB_COMMAND(smb_dissect_open_andx)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    std::optional<uint32_t> wct = f.word_count();
    std::optional<smb_andx_block> andx;
    if (request) {
        andx = smb_read_andx(f, "AndXCommand: %s", "No further commands", "AndXReserved: %u", "AndXOffset: %u");
        f.bits(2, "Flags: 0x%02x", ett_smb_flags, open_flags);
        f.bits(2, "Desired Access: 0x%02x", ett_smb_desiredaccess, desired_access);
        f.bits(2, "Search: 0x%02x", ett_smb_search, attributes_b);
        f.bits(2, "File: 0x%02x", ett_smb_file, attributes_b);
        f.utime("Creation Date: %s", "Creation Time: %s");
        f.bits(2, "Open Function: 0x%02x", ett_smb_openfunction, open_function);
        f.number(4, "Allocated Size: %u");
        f.number(4, "Reserved1: %u");
        f.number(4, "Reserved2: %u");
        f.byte_count("Byte Count: %u");
        f.string("File Name: %s");
    } else {
        if (wct && *wct != 0) {
            andx = smb_read_andx(f, "AndXCommand: %s", "No further commands", "AndXReserved: %u", "AndXOffset: %u");
            f.number(2, "FID: %u");
            f.bits(2, "FileAttributes: 0x%02x", ett_smb_fileattributes, attributes_b);
            f.utime("Last Write Date: %s", "Last Write Time: %s");
            f.number(4, "Data Size: %u");
            f.number(2, "Granted Access: %u");
            f.bits(2, "File Type: 0x%02x", ett_smb_filetype, file_type);
            f.number(2, "Device State: %u");
            f.bits(2, "Action: 0x%02x", ett_smb_action, open_action);
            f.number(4, "Server FID: %u");
            f.number(2, "Reserved: %u");
        }
        f.byte_count("Byte Count: %u");
    }
    if (andx && !f.cut())
        smb_andx_follow(
            andx->command, andx->offset, offset, pd, fd, tree, smb_tree, ctx, length, smb_offset, error_code, request);
}

SMB_COMMAND(smb_dissect_create)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    std::optional<uint32_t> wct = f.word_count();
    if (request) {
        f.bits(2, "Attributes: 0x%02x", ett_smb_fileattributes, attributes_a);
        f.dos_time("Creation Time: %s");
        f.byte_count();
        f.number(1, "Buffer Format: %u");
        f.string("File Name: %s");
    } else {
        if (wct && *wct != 0)
            f.number(2, "FID: %u");
        f.byte_count();
    }
}

SMB_COMMAND(smb_dissect_ctemp)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    std::optional<uint32_t> wct = f.word_count();
    if (request) {
        f.number(2, "Reserved: %u");
        f.dos_time("Creation Time: %s");
        f.dos_date("Creation Date: %s");
        f.byte_count();
        f.number(1, "Buffer Format: %u");
        f.string("Directory Name: %s");
    } else if (wct && *wct != 0) {
        f.number(2, "FID: %u");
        f.byte_count();
        f.number(1, "Buffer Format: %u");
        f.string("File Name: %s");
    } else {
        f.byte_count();
    }
}

SMB_COMMAND(smb_dissect_close)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    if (!request) {
        smb_counts_only(f);
        return;
    }
    f.word_count();
    f.number(2, "FID: %u");
    f.dos_time("Last Write Time: %s");
    f.dos_date("Last Write Date: %s");
    f.byte_count();
}

SMB_COMMAND(smb_dissect_flush)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    if (!request) {
        smb_counts_only(f);
        return;
    }
    f.word_count();
    f.number(2, "FID: %u");
    f.byte_count("Byte Count: %u");
}

SMB_COMMAND(smb_dissect_unlink)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    if (request)
        path_request(f, "File Name: %s");
    else
        smb_counts_only(f);
}

SMB_COMMAND(smb_dissect_mv)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    if (!request) {
        smb_counts_only(f);
        return;
    }
    f.word_count();
    f.number(2, "Search Attributes: %u");
    f.byte_count("Byte Count: %u");
    f.number(1, "Buffer Format 1: %u");
    f.string("Old File Name: %s");
    f.number(1, "Buffer Format 2: %u");
    f.string("New File Name: %s");
}

SMB_COMMAND(smb_dissect_move)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    std::optional<uint32_t> wct = f.word_count();
    if (request) {
        f.number(2, "TID2: %u");
        f.number(2, "Open Function: %u");
        f.bits(2, "Flags: 0x%02x", ett_smb_flags, move_flags);
        return;
    }
    if (wct && *wct != 0)
        f.number(2, "Count: %u");
    f.byte_count("Byte Count: %u");
    f.number(1, "Error File Format: %u");
    f.string("Error File Name: %s");
}

SMB_COMMAND(smb_dissect_mkdir)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    if (request)
        path_request(f, "Directory Name: %s");
    else
        smb_counts_only(f);
}

SMB_COMMAND(smb_dissect_rmdir)
{
    smb_dissect_mkdir(pd, offset, fd, tree, smb_tree, ctx, length, smb_offset, error_code, request);
}

SMB_COMMAND(smb_dissect_chkpth)
{
    smb_dissect_mkdir(pd, offset, fd, tree, smb_tree, ctx, length, smb_offset, error_code, request);
}

SMB_COMMAND(smb_dissect_getatr)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    if (request) {
        path_request(f, "File Name: %s");
        return;
    }
    std::optional<uint32_t> wct = f.word_count();
    if (wct && *wct != 0) {
        f.bits(2, "Attributes: 0x%02x", ett_smb_fileattributes, attributes_a);
        f.utime("Last Write Date: %s", "Last Write Time: %s");
        f.number(4, "File Size: %u");
        f.number(2, "Reserved 1: %u");
        f.number(2, "Reserved 2: %u");
        f.number(2, "Reserved 3: %u");
        f.number(2, "Reserved 4: %u");
        f.number(2, "Reserved 5: %u");
    }
    f.byte_count();
}

SMB_COMMAND(smb_dissect_setatr)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    if (!request) {
        smb_counts_only(f);
        return;
    }
    std::optional<uint32_t> wct = f.word_count();
    if (wct && *wct != 0) {
        f.bits(2, "Attributes: 0x%02x", ett_smb_fileattributes, attributes_a);
        f.dos_time("Last Write Time: %s");
        f.dos_date("Last Write Date: %s");
        f.number(2, "Reserved 1: %u");
        f.number(2, "Reserved 2: %u");
        f.number(2, "Reserved 3: %u");
        f.number(2, "Reserved 4: %u");
        f.number(2, "Reserved 5: %u");
    }
    f.byte_count();
    f.number(1, "Buffer Format: %u");
    f.string("File Name: %s");
}

SMB_COMMAND(smb_dissect_getattrE)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    std::optional<uint32_t> wct = f.word_count();
    if (request) {
        f.number(2, "FID: %u");
        f.byte_count("Byte Count: %u");
        return;
    }
    if (wct && *wct != 0) {
        f.dos_date("Creation Date: %s");
        f.dos_time("Creation Time: %s");
        f.dos_date("Last Access Date: %s");
        f.dos_time("Last Access Time: %s");
        f.dos_date("Last Write Date: %s");
        f.dos_time("Last Write Time: %s");
        f.number(4, "File Data Size: %u");
        f.number(4, "File Allocation Size: %u");
        f.bits(2, "Attributes: 0x%02x", ett_smb_fileattributes, attributes_a);
    }
    f.byte_count("Byte Count: %u");
}

SMB_COMMAND(smb_dissect_setattrE)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    if (!request) {
        f.word_count("Word Count (WCC): %u");
        f.byte_count();
        return;
    }
    f.word_count("Word Count: %u");
    f.number(2, "FID: %u");
    f.dos_date("Creation Date: %s");
    f.dos_time("Creation Time: %s");
    f.dos_date("Last Access Date: %s");
    f.dos_time("Last Access Time: %s");
    f.dos_date("Last Write Date: %s");
    f.dos_time("Last Write Time: %s");
    f.byte_count();
}

SMB_COMMAND(smb_dissect_dskattr)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    std::optional<uint32_t> wct = f.word_count();
    if (!request && wct && *wct != 0) {
        f.number(2, "Total Units: %u");
        f.number(2, "Blocks Per Unit: %u");
        f.number(2, "Block Size: %u");
        f.number(2, "Free Units: %u");
        f.number(2, "Reserved: %u");
    }
    f.byte_count();
}

SMB_COMMAND(smb_dissect_search)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    std::optional<uint32_t> wct = f.word_count();
    if (request) {
        f.number(2, "Max Count: %u");
        f.number(2, "Search Attributes: %u");
        f.byte_count();
        f.number(1, "Buffer Format 1: %u");
        f.string("File Name: %s");
        f.number(1, "Buffer Format 2: %u");
        f.number(2, "Resume Key Length: %u");
        return;
    }
    if (wct && *wct != 0)
        f.number(2, "Count: %u");
    f.byte_count();
    f.number(1, "Buffer Format: %u");
    f.number(2, "Data Length: %u");
}

SMB_COMMAND(smb_dissect_findclose2)
{
    if (!smb_tree)
        return;
    smb_fields f(pd, offset, smb_tree);
    if (!request) {
        smb_counts_only(f);
        return;
    }
    f.word_count("Word Count (WTC): %u");
    f.number(2, "FID: %u");
    f.byte_count();
}
