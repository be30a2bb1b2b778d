// NFS versions 2 and 3: the building blocks of the procedures' arguments and results, through a table
// of calls and replies, each reply decoded after its call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"
#include "rpc-frames.h"

namespace {

constexpr uint32_t nfs = 100003;

std::vector<uint8_t> call(uint32_t xid, uint32_t version, uint32_t procedure, const std::vector<uint8_t> &arguments)
{
    return udp_call(rpc_call(xid, nfs, version, procedure, arguments));
}

std::vector<uint8_t> reply(uint32_t xid, const std::vector<uint8_t> &results)
{
    return udp_reply(rpc_reply(xid, 0, results));
}

// A version 2 handle: the bytes 00 to 1F.
std::vector<uint8_t> fh2()
{
    std::vector<uint8_t> handle;
    for (uint8_t i = 0; i < 32; i++)
        handle.push_back(i);
    return handle;
}

// A version 3 handle of n bytes A0, A1, ... after its length word, filled to a multiple of 4.
std::vector<uint8_t> fh3(uint32_t n)
{
    std::vector<uint8_t> handle = xdr_words({n});
    for (uint32_t i = 0; i < n; i++)
        handle.push_back(static_cast<uint8_t>(0xA0 + i));
    return handle + filler((4 - n % 4) % 4);
}

// Printed lines, one text each; + puts them one after the other.
using text_lines = std::vector<std::string>;

text_lines operator+(text_lines a, const text_lines &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
using ::operator+;  // the frames' bytes, one run after the other

// The lines as printed, each ended by a newline.
std::string printed(const text_lines &in)
{
    std::string out;
    for (const std::string &line : in)
        out += line + "\n";
    return out;
}

// The lines moved down by levels subtrees.
text_lines indented(const text_lines &in, int levels = 1)
{
    text_lines out;
    for (const std::string &line : in)
        out.push_back(std::string(4 * static_cast<size_t>(levels), ' ') + line);
    return out;
}

// The program's part of a message: its item, version and procedure, then the lines given.
std::string nfs_part(int version, const char *procedure, const text_lines &more)
{
    return printed(text_lines{"Network File System", "    Program Version: " + std::to_string(version),
                              std::string("    Procedure: ") + procedure} +
                   more);
}

// A reply case, after a call of the same procedure.
tree_case reply_case(const char *name, uint32_t xid, uint32_t version, uint32_t procedure,
                     const std::vector<uint8_t> &call_arguments, const std::vector<uint8_t> &results, const char *info,
                     const std::string &tree)
{
    return {name,
            reply(xid, results),
            "NFS",
            info,
            tree,
            KVN_ENCAP_ETHER,
            {},
            0,
            {call(xid, version, procedure, call_arguments)}};
}

// The lines before, then the middle ones, then those after.
std::string with(const text_lines &before, const text_lines &middle, const text_lines &after = {})
{
    return printed(before + middle + after);
}

const text_lines fh2_lines = {
    "        data: 000102030405060708090A0B0C0D0E0F",
    "              101112131415161718191A1B1C1D1E1F",
};

// Version 2 attributes of a directory, mode 040755, and their lines under "attributes".
const std::vector<uint8_t> fattr2 = xdr_words(
    {2, 040755, 2, 0, 0, 4096, 4096, 0, 8, 0x801, 1234, 1000, 5, 1001, 6, 1002, 7});
const text_lines fattr2_lines = {
    "    attributes",
    "        type: Directory (2)",
    "        mode: 040755",
    "            010. .... .... .... = Directory",
    "            .... 0... .... .... = not SUID",
    "            .... .0.. .... .... = not SGID",
    "            .... ..0. .... .... = not save swapped text",
    "            .... ...1 .... .... = Read permission for owner",
    "            .... .... 1... .... = Write permission for owner",
    "            .... .... .1.. .... = Execute permission for owner",
    "            .... .... ..1. .... = Read permission for group",
    "            .... .... ...0 .... = no Write permission for group",
    "            .... .... .... 1... = Execute permission for group",
    "            .... .... .... .1.. = Read permission for others",
    "            .... .... .... ..0. = no Write permission for others",
    "            .... .... .... ...1 = Execute permission for others",
    "        nlink: 2",
    "        uid: 0",
    "        gid: 0",
    "        size: 4096",
    "        blocksize: 4096",
    "        rdev: 0",
    "        blocks: 8",
    "        fsid: 2049",
    "        fileid: 1234",
    "        atime: 1000.000005",
    "            seconds: 1000",
    "            micro seconds: 5",
    "        mtime: 1001.000006",
    "            seconds: 1001",
    "            micro seconds: 6",
    "        ctime: 1002.000007",
    "            seconds: 1002",
    "            micro seconds: 7",
};

std::vector<tree_case> nfs2_cases()
{
    return {
        {"GetattrCall", call(0x201, 2, 1, fh2()), "NFS", "V2 GETATTR Call XID 0x201",
         with({"Network File System", "    Program Version: 2", "    Procedure: GETATTR (1)", "    object"},
              fh2_lines)},
        // A failure ends the reply after its status.
        reply_case("GetattrStale", 0x202, 2, 1, fh2(), xdr_words({70}), "V2 GETATTR Reply XID 0x202",
                   nfs_part(2, "GETATTR (1)", {"    Status: ERR_STALE (70)"})),
        reply_case(
            "GetattrAttributes", 0x203, 2, 1, fh2(), xdr_words({0}) + fattr2, "V2 GETATTR Reply XID 0x203",
            with({"Network File System", "    Program Version: 2", "    Procedure: GETATTR (1)", "    Status: OK (0)"},
                 fattr2_lines)),
        reply_case("UnknownStatusByNumber", 0x204, 2, 1, fh2(), xdr_words({12345}), "V2 GETATTR Reply XID 0x204",
                   nfs_part(2, "GETATTR (1)", {"    Status: 12345 (12345)"})),
        // A word of all ones leaves a settable attribute as it is; the next one follows right after it.
        {"SetattrLeavesSomeAsTheyAre",
         call(0x205, 2, 2, fh2() + xdr_words({0xFFFFFFFF, 1000, 0xFFFFFFFF, 10, 0xFFFFFFFF, 0, 5, 6})), "NFS",
         "V2 SETATTR Call XID 0x205",
         with({"Network File System", "    Program Version: 2", "    Procedure: SETATTR (2)", "    file"}, fh2_lines,
              {"    attributes", "        mode: no value", "        uid: 1000", "        gid: no value",
               "        size: 10", "        atime: no value", "        mtime: 5.000006", "            seconds: 5",
               "            micro seconds: 6"})},
        {"LookupCall", call(0x206, 2, 4, fh2() + xdr_string("etc")), "NFS", "V2 LOOKUP Call XID 0x206",
         with({"    where", "        dir"}, indented(fh2_lines),
              {"        Name: etc", "            length: 3", "            contents: etc",
               "            fill bytes: opaque data"})},
        reply_case("LookupReply", 0x207, 2, 4, fh2() + xdr_string("etc"), xdr_words({0}) + fh2() + fattr2,
                   "V2 LOOKUP Reply XID 0x207", with({"    Status: OK (0)", "    file"}, fh2_lines, fattr2_lines)),
        {"ReadCall", call(0x208, 2, 6, fh2() + xdr_words({8192, 4096, 0})), "NFS", "V2 READ Call XID 0x208",
         with({"    file"}, fh2_lines, {"    Offset: 8192", "    Count: 4096", "    Total Count: 0"})},
        reply_case("ReadReply", 0x209, 2, 6, fh2() + xdr_words({0, 5, 0}),
                   xdr_words({0}) + fattr2 + xdr_string("hello"), "V2 READ Reply XID 0x209",
                   lines({"            micro seconds: 7", "    Data: <DATA>", "        length: 5",
                          "        contents: <DATA>", "        fill bytes: opaque data"})),
        {"WriteCall", call(0x20a, 2, 8, fh2() + xdr_words({0, 100, 0}) + xdr_string("data")), "NFS",
         "V2 WRITE Call XID 0x20a",
         with({"    file"}, fh2_lines,
              {"    Begin Offset: 0", "    Offset: 100", "    Total Count: 0", "    Data: <DATA>", "        length: 4",
               "        contents: <DATA>"})},
        // Fewer than the 12 bytes of the three words: none of them, and the rest is data.
        {"WriteCallCutInItsWords", call(0x20b, 2, 8, fh2() + xdr_words({0, 100})), "NFS", "V2 WRITE Call XID 0x20b",
         with({"    file"}, fh2_lines, {"    " + raw_data_line(8)})},
        {"SymlinkCall",
         call(0x20c, 2, 13,
              fh2() + xdr_string("ln") + xdr_string("/tmp") +
                  xdr_words({0777, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0})),
         "NFS", "V2 SYMLINK Call XID 0x20c",
         // Mode bits that name no file format.
         lines({"    To: /tmp",
                "        length: 4",
                "        contents: /tmp",
                "    attributes",
                "        mode: 0777",
                "            000. .... .... .... = Unknown",
                "            .... 0... .... .... = not SUID",
                "            .... .0.. .... .... = not SGID",
                "            .... ..0. .... .... = not save swapped text",
                "            .... ...1 .... .... = Read permission for owner",
                "            .... .... 1... .... = Write permission for owner",
                "            .... .... .1.. .... = Execute permission for owner",
                "            .... .... ..1. .... = Read permission for group",
                "            .... .... ...1 .... = Write permission for group",
                "            .... .... .... 1... = Execute permission for group",
                "            .... .... .... .1.. = Read permission for others",
                "            .... .... .... ..1. = Write permission for others",
                "            .... .... .... ...1 = Execute permission for others",
                "        uid: 0",
                "        gid: 0",
                "        size: no value",
                "        atime: no value",
                "        mtime: no value"})},
        {"LinkCall", call(0x20d, 2, 12, fh2() + fh2() + xdr_string("b")), "NFS", "V2 LINK Call XID 0x20d",
         with({"    from"}, fh2_lines + text_lines{"    to", "        dir"} + indented(fh2_lines),
              {"        Name: b", "            length: 1", "            contents: b",
               "            fill bytes: opaque data"})},
        {"RenameCall", call(0x20e, 2, 11, fh2() + xdr_string("a") + fh2() + xdr_string("b")), "NFS",
         "V2 RENAME Call XID 0x20e",
         with({"    to", "        dir"}, indented(fh2_lines),
              {"        Name: b", "            length: 1", "            contents: b",
               "            fill bytes: opaque data"})},
        reply_case("RemoveReply", 0x20f, 2, 10, fh2() + xdr_string("a"), xdr_words({0, 7}), "V2 REMOVE Reply XID 0x20f",
                   nfs_part(2, "REMOVE (10)", {"    Status: OK (0)", "    " + raw_data_line(4)})),
        reply_case("ReadlinkReply", 0x210, 2, 5, fh2(), xdr_words({0}) + xdr_string("target"),
                   "V2 READLINK Reply XID 0x210",
                   nfs_part(2, "READLINK (5)",
                            {"    Status: OK (0)", "    Data: target", "        length: 6", "        contents: target",
                             "        fill bytes: opaque data"})),
        {"ReaddirCall", call(0x211, 2, 16, fh2() + xdr_words({0, 4096})), "NFS", "V2 READDIR Call XID 0x211",
         with({"    dir"}, fh2_lines, {"    Cookie: 0", "    Count: 4096"})},
        // Two entries, then "Value Follows" 0 and the EOF word.
        reply_case("ReaddirTwoEntries", 0x212, 2, 16, fh2() + xdr_words({0, 4096}),
                   xdr_words({0, 1, 11}) + xdr_string(".") + xdr_words({1, 1, 12}) + xdr_string("file") +
                       xdr_words({2, 0, 1}),
                   "V2 READDIR Reply XID 0x212",
                   nfs_part(2, "READDIR (16)",
                            {"    Status: OK (0)", "    Value Follows: Yes", "    Entry: file ID 11, name .",
                             "        File ID: 11", "        Name: .", "            length: 1",
                             "            contents: .", "            fill bytes: opaque data", "        Cookie: 1",
                             "    Value Follows: Yes", "    Entry: file ID 12, name file", "        File ID: 12",
                             "        Name: file", "            length: 4", "            contents: file",
                             "        Cookie: 2", "    Value Follows: No", "    EOF: 1"})),
        // An entry announced but not captured says so; nothing follows it.
        reply_case(
            "ReaddirEntryCutShort", 0x213, 2, 16, fh2() + xdr_words({0, 4096}), xdr_words({0, 1}),
            "V2 READDIR Reply XID 0x213",
            nfs_part(2, "READDIR (16)", {"    Status: OK (0)", "    Value Follows: Yes", "    Entry: <TRUNCATED>"})),
        // A name whose length is near 2^32 ends the listing at once.
        reply_case(
            "ReaddirNameOfLength2To32", 0x214, 2, 16, fh2() + xdr_words({0, 4096}),
            xdr_words({0, 1, 11, 0xFFFFFFFD, 0x41424344, 1, 1}), "V2 READDIR Reply XID 0x214",
            nfs_part(2, "READDIR (16)",
                     {"    Status: OK (0)", "    Value Follows: Yes", "    Entry: file ID 11, name ABCD<TRUNCATED>",
                      "        File ID: 11", "        Name: ABCD<TRUNCATED>", "            length: 4294967293",
                      "            contents: ABCD<TRUNCATED>"})),
        reply_case("StatfsReply", 0x215, 2, 17, fh2(), xdr_words({0, 8192, 4096, 1000, 500, 400}),
                   "V2 STATFS Reply XID 0x215",
                   nfs_part(2, "STATFS (17)",
                            {"    Status: OK (0)", "    Transfer Size: 8192", "    Block Size: 4096",
                             "    Total Blocks: 1000", "    Free Blocks: 500", "    Available Blocks: 400"})),
        // A handle cut short shows the bytes there are; what comes after it was not captured.
        {"HandleCutShort", call(0x216, 2, 6, hex("000102030405060708090A0B0C0D0E0F1011")), "NFS",
         "V2 READ Call XID 0x216",
         nfs_part(2, "READ (6)", {"    file", "        data: 000102030405060708090A0B0C0D0E0F", "              1011"})},
        // The attributes stop at a time cut in half: the rest is data, not the next time.
        reply_case("AttributesCutInATime", 0x217, 2, 1, fh2(),
                   xdr_words({0, 2, 040755, 2, 0, 0, 4096, 4096, 0, 8, 0x801, 1234, 1000, 5, 1001}),
                   "V2 GETATTR Reply XID 0x217",
                   lines({"        fileid: 1234", "        atime: 1000.000005", "            seconds: 1000",
                          "            micro seconds: 5", "    " + raw_data_line(4)})),
        // Named by the table, decoded by nothing.
        {"RootHasNoArguments", call(0x218, 2, 3, xdr_words({1})), "NFS", "V2 ROOT Call XID 0x218",
         nfs_part(2, "ROOT (3)", {"    " + raw_data_line(4)})},
    };
}

// Version 3 attributes of a regular file, and their lines in a group of the top level.
const std::vector<uint8_t> fattr3 = xdr_words(
    {1, 0644, 1, 1000, 1000, 0, 5, 0, 4096, 0, 0, 0, 2049, 0, 77, 10, 1, 11, 2, 12, 3});
// The twelve permission lines of mode 0644, under a mode item of the first level.
const text_lines mode_0644_bits = {
    "            0... .... .... = not SUID",
    "            .0.. .... .... = not SGID",
    "            ..0. .... .... = not save swapped text",
    "            ...1 .... .... = Read permission for owner",
    "            .... 1... .... = Write permission for owner",
    "            .... .0.. .... = no Execute permission for owner",
    "            .... ..1. .... = Read permission for group",
    "            .... ...0 .... = no Write permission for group",
    "            .... .... 0... = no Execute permission for group",
    "            .... .... .1.. = Read permission for others",
    "            .... .... ..0. = no Write permission for others",
    "            .... .... ...0 = no Execute permission for others",
};
const text_lines fattr3_fields = text_lines{"        Type: Regular File (1)", "        mode: 0644"} + mode_0644_bits +
                                 text_lines{
                                     "        nlink: 1",
                                     "        uid: 1000",
                                     "        gid: 1000",
                                     "        size: 5",
                                     "        used: 4096",
                                     "        rdev: 0,0",
                                     "            specdata1: 0",
                                     "            specdata2: 0",
                                     "        fsid: 2049",
                                     "        fileid: 77",
                                     "        atime: 10.000000001",
                                     "            seconds: 10",
                                     "            nano seconds: 1",
                                     "        mtime: 11.000000002",
                                     "            seconds: 11",
                                     "            nano seconds: 2",
                                     "        ctime: 12.000000003",
                                     "            seconds: 12",
                                     "            nano seconds: 3",
                                 };

// Settable attributes that change nothing, and their lines under the name given.
const std::vector<uint8_t> sattr3_unchanged = xdr_words({0, 0, 0, 0, 0, 0});
text_lines sattr3_unchanged_lines(const char *name)
{
    return {std::string("    ") + name,
            "        mode: no value",
            "            set_it: no value (0)",
            "        uid: no value",
            "            set_it: no value (0)",
            "        gid: no value",
            "            set_it: no value (0)",
            "        size: no value",
            "            set_it: no value (0)",
            "        atime: don't change",
            "            set_it: don't change (0)",
            "        mtime: don't change",
            "            set_it: don't change (0)"};
}

std::vector<tree_case> nfs3_cases()
{
    const std::vector<uint8_t> dir = fh3(8);
    const text_lines dir_lines = {"        length: 8", "        data: A0A1A2A3A4A5A6A7"};
    const std::vector<uint8_t> where = dir + xdr_string("new");
    const std::vector<uint8_t> wcc = xdr_words({1, 0, 5, 11, 2, 12, 3, 0});
    const text_lines wcc_lines = {
        "    dir_wcc",
        "        before",
        "            attributes_follow: value follows (1)",
        "            attributes",
        "                size: 5",
        "                mtime: 11.000000002",
        "                    seconds: 11",
        "                    nano seconds: 2",
        "                ctime: 12.000000003",
        "                    seconds: 12",
        "                    nano seconds: 3",
        "        after",
        "            attributes_follow: no value (0)",
    };
    return {
        // A handle of 28 bytes takes 32: the access word follows the fill.
        {"AccessCallAfterA28ByteHandle", call(0x301, 3, 4, fh3(28) + xdr_words({0x3f})), "NFS",
         "V3 ACCESS Call XID 0x301",
         nfs_part(3, "ACCESS (4)",
                  {"    object", "        length: 28", "        data: A0A1A2A3A4A5A6A7A8A9AAABACADAEAF",
                   "              B0B1B2B3B4B5B6B7B8B9BABB", "    access: 0x3f", "        .... .1 = allow READ",
                   "        .... 1. = allow LOOKUP", "        ...1 .. = allowed MODIFY",
                   "        ..1. .. = allow EXTEND", "        .1.. .. = allow DELETE",
                   "        1... .. = allow EXECUTE"})},
        reply_case("AccessReply", 0x302, 3, 4, dir + xdr_words({0x3f}), xdr_words({0, 0, 0x05}),
                   "V3 ACCESS Reply XID 0x302",
                   nfs_part(3, "ACCESS (4)",
                            {"    Status: OK (0)", "    obj_attributes", "        attributes_follow: no value (0)",
                             "    access: 0x05", "        .... .1 = allow READ", "        .... 0. = not allow LOOKUP",
                             "        ...1 .. = allowed MODIFY", "        ..0. .. = not allow EXTEND",
                             "        .0.. .. = not allow DELETE", "        0... .. = not allow EXECUTE"})),
        reply_case("GetattrReply", 0x303, 3, 1, dir, xdr_words({0}) + fattr3, "V3 GETATTR Reply XID 0x303",
                   nfs_part(3, "GETATTR (1)", text_lines{"    Status: OK (0)", "    obj_attributes"} + fattr3_fields)),
        // A failed LOOKUP shows the directory's attributes alone.
        reply_case(
            "LookupNoEntry", 0x304, 3, 3, where, xdr_words({2, 0}), "V3 LOOKUP Reply XID 0x304",
            nfs_part(3, "LOOKUP (3)",
                     {"    Status: ERR_NOENT (2)", "    dir_attributes", "        attributes_follow: no value (0)"})),
        reply_case("LookupFound", 0x305, 3, 3, where, xdr_words({0}) + dir + xdr_words({1}) + fattr3 + xdr_words({0}),
                   "V3 LOOKUP Reply XID 0x305",
                   with({"Network File System", "    Program Version: 3", "    Procedure: LOOKUP (3)",
                         "    Status: OK (0)", "    object"},
                        dir_lines +
                            text_lines{"    obj_attributes", "        attributes_follow: value follows (1)",
                                       "        attributes"} +
                            indented(fattr3_fields),
                        {"    dir_attributes", "        attributes_follow: no value (0)"})),
        // An unknown switch brings nothing: the rest is data.
        reply_case("PostOpSwitchOf5", 0x306, 3, 3, where, xdr_words({2, 5, 1}), "V3 LOOKUP Reply XID 0x306",
                   nfs_part(3, "LOOKUP (3)",
                            {"    Status: ERR_NOENT (2)", "    dir_attributes",
                             "        attributes_follow: Unknown (5)", "    " + raw_data_line(4)})),
        {"LookupCall", call(0x307, 3, 3, where), "NFS", "V3 LOOKUP Call XID 0x307",
         with({"    what", "        dir"}, {"            length: 8", "            data: A0A1A2A3A4A5A6A7"},
              {"        Name: new", "            length: 3", "            contents: new",
               "            fill bytes: opaque data"})},
        // A handle that says it is near 2^32 bytes long: nothing after it is looked for.
        {"LookupCallHandleOfLength2To32", call(0x308, 3, 3, xdr_words({0xFFFFFFFD, 0x01020304}) + xdr_string("x")),
         "NFS", "V3 LOOKUP Call XID 0x308",
         nfs_part(3, "LOOKUP (3)",
                  {"    what", "        dir", "            length: 4294967293",
                   "            data: 010203040000000178000000"})},
        {"SetattrCall", call(0x309, 3, 2, dir + xdr_words({1, 0644, 0, 1, 1000, 1, 0, 77, 1, 2, 100, 200, 1, 50, 60})),
         "NFS", "V3 SETATTR Call XID 0x309",
         with({"    object"}, dir_lines,
              text_lines{"    new_attributes", "        mode: value follows", "            set_it: value follows (1)",
                         "            mode: 0644"} +
                  indented(mode_0644_bits)) +
             lines({"        uid: no value",
                    "            set_it: no value (0)",
                    "        gid: value follows",
                    "            set_it: value follows (1)",
                    "            gid: 1000",
                    "        size: value follows",
                    "            set_it: value follows (1)",
                    "            size: 77",
                    "        atime: set to server time",
                    "            set_it: set to server time (1)",
                    "        mtime: set to client time",
                    "            set_it: set to client time (2)",
                    "            mtime: 100.000000200",
                    "                seconds: 100",
                    "                nano seconds: 200",
                    "    guard: value follows",
                    "        check: value follows (1)",
                    "        obj_ctime: 50.000000060",
                    "            seconds: 50",
                    "            nano seconds: 60"})},
        reply_case(
            "SetattrReply", 0x30a, 3, 2, dir + sattr3_unchanged + xdr_words({0}), xdr_words({1}) + wcc,
            "V3 SETATTR Reply XID 0x30a",
            with({"    Status: ERR_PERM (1)", "    obj_wcc"}, text_lines(wcc_lines.begin() + 1, wcc_lines.end()))),
        // Exclusive creation carries a verifier in place of attributes.
        {"CreateExclusive", call(0x30b, 3, 8, where + xdr_words({2, 0xdead, 0xbeef})), "NFS",
         "V3 CREATE Call XID 0x30b",
         lines({"        Name: new", "            length: 3", "            contents: new",
                "            fill bytes: opaque data", "    Create Mode: EXCLUSIVE (2)", "    Verifier: Opaque Data"})},
        {"CreateGuarded", call(0x30c, 3, 8, where + xdr_words({1}) + sattr3_unchanged), "NFS",
         "V3 CREATE Call XID 0x30c", with({"    Create Mode: GUARDED (1)"}, sattr3_unchanged_lines("obj_attributes"))},
        reply_case(
            "CreateReply", 0x30d, 3, 8, where + xdr_words({0}) + sattr3_unchanged,
            xdr_words({0}) + xdr_words({1}) + dir + xdr_words({0}) + wcc, "V3 CREATE Reply XID 0x30d",
            with({"    Status: OK (0)", "    obj", "        handle_follows: value follows (1)", "        handle"},
                 indented(dir_lines), {"    obj_attributes", "        attributes_follow: no value (0)"}) +
                with({}, wcc_lines)),
        {"MknodBlockDevice", call(0x30e, 3, 11, where + xdr_words({3}) + sattr3_unchanged + xdr_words({8, 1})), "NFS",
         "V3 MKNOD Call XID 0x30e",
         with({"    Type: Block Special Device (3)"}, sattr3_unchanged_lines("dev_attributes"),
              {"    spec: 8,1", "        specdata1: 8", "        specdata2: 1"})},
        {"MknodPipe", call(0x30f, 3, 11, where + xdr_words({7}) + sattr3_unchanged), "NFS", "V3 MKNOD Call XID 0x30f",
         with({"    Type: Named Pipe (7)"}, sattr3_unchanged_lines("pipe_attributes"))},
        {"SymlinkCall", call(0x310, 3, 10, where + sattr3_unchanged + xdr_string("/tmp")), "NFS",
         "V3 SYMLINK Call XID 0x310",
         with({}, sattr3_unchanged_lines("symlink_attributes"),
              {"    To: /tmp", "        length: 4", "        contents: /tmp"})},
        {"ReadCall", call(0x311, 3, 6, dir + xdr_words({1, 0, 4096})), "NFS", "V3 READ Call XID 0x311",
         with({"    file"}, dir_lines, {"    offset: 0x100000000", "    count: 4096"})},
        reply_case("ReadReply", 0x312, 3, 6, dir + xdr_words({0, 0, 5}), xdr_words({0, 0, 5, 1}) + xdr_string("hello"),
                   "V3 READ Reply XID 0x312",
                   nfs_part(3, "READ (6)",
                            {"    Status: OK (0)", "    file_attributes", "        attributes_follow: no value (0)",
                             "    count: 5", "    EOF: Yes", "    Data: <DATA>", "        length: 5",
                             "        contents: <DATA>", "        fill bytes: opaque data"})),
        {"WriteCall", call(0x313, 3, 7, dir + xdr_words({0, 10, 4, 2}) + xdr_string("data")), "NFS",
         "V3 WRITE Call XID 0x313",
         with({"    file"}, dir_lines,
              {"    offset: 10", "    count: 4", "    Stable: FILE_SYNC (2)", "    Data: <DATA>", "        length: 4",
               "        contents: <DATA>"})},
        reply_case("WriteReply", 0x314, 3, 7, dir + xdr_words({0, 0, 4, 0}) + xdr_string("data"),
                   xdr_words({0, 0, 0, 4, 0, 1, 2}), "V3 WRITE Reply XID 0x314",
                   nfs_part(3, "WRITE (7)",
                            {"    Status: OK (0)", "    file_wcc", "        before",
                             "            attributes_follow: no value (0)", "        after",
                             "            attributes_follow: no value (0)", "    count: 4",
                             "    Committed: UNSTABLE (0)", "    Verifier: Opaque Data"})),
        reply_case("RenameReply", 0x315, 3, 14, where + where, xdr_words({18, 0, 0, 0, 0}), "V3 RENAME Reply XID 0x315",
                   nfs_part(3, "RENAME (14)",
                            {"    Status: ERR_XDEV (18)", "    fromdir_wcc", "        before",
                             "            attributes_follow: no value (0)", "        after",
                             "            attributes_follow: no value (0)", "    todir_wcc", "        before",
                             "            attributes_follow: no value (0)", "        after",
                             "            attributes_follow: no value (0)"})),
        {"ReaddirplusCall", call(0x316, 3, 17, dir + xdr_words({0, 0, 0, 0, 512, 4096})), "NFS",
         "V3 READDIRPLUS Call XID 0x316",
         with({"    dir"}, dir_lines,
              {"    cookie: 0", "    Verifier: Opaque Data", "    dircount: 512", "    maxcount: 4096"})},
        // Entries with handles are named in their labels.
        reply_case("ReaddirplusEntriesWithHandles", 0x317, 3, 17, dir + xdr_words({0, 0, 0, 0, 512, 4096}),
                   xdr_words({0, 0, 1, 2, 1, 0, 7}) + xdr_string("a") + xdr_words({0, 1, 0, 1}) + fh3(4) +
                       xdr_words({1, 0, 8}) + xdr_string("bb") + xdr_words({0, 2, 0, 0, 0, 1}),
                   "V3 READDIRPLUS Reply XID 0x317",
                   nfs_part(3, "READDIRPLUS (17)",
                            {"    Status: OK (0)",
                             "    dir_attributes",
                             "        attributes_follow: no value (0)",
                             "    Verifier: Opaque Data",
                             "    Value Follows: Yes",
                             "    Entry: name a",
                             "        fileid: 7",
                             "        Name: a",
                             "            length: 1",
                             "            contents: a",
                             "            fill bytes: opaque data",
                             "        cookie: 1",
                             "        name_attributes",
                             "            attributes_follow: no value (0)",
                             "        name_handle",
                             "            handle_follows: value follows (1)",
                             "            handle",
                             "                length: 4",
                             "                data: A0A1A2A3",
                             "    Value Follows: Yes",
                             "    Entry: name bb",
                             "        fileid: 8",
                             "        Name: bb",
                             "            length: 2",
                             "            contents: bb",
                             "            fill bytes: opaque data",
                             "        cookie: 2",
                             "        name_attributes",
                             "            attributes_follow: no value (0)",
                             "        name_handle",
                             "            handle_follows: no value (0)",
                             "    Value Follows: No",
                             "    EOF: 1"})),
        // A handle near 2^32 bytes long ends the listing at once.
        reply_case("ReaddirplusHandleOfLength2To32", 0x318, 3, 17, dir + xdr_words({0, 0, 0, 0, 512, 4096}),
                   xdr_words({0, 0, 1, 2, 1, 0, 1}) + xdr_string("a") + xdr_words({0, 3, 0, 1, 0xFFFFFFFC, 1, 2, 3}),
                   "V3 READDIRPLUS Reply XID 0x318",
                   lines({"        name_handle", "            handle_follows: value follows (1)", "            handle",
                          "                length: 4294967292", "                data: 000000010000000200000003"})),
        reply_case(
            "ReaddirReply", 0x319, 3, 16, dir + xdr_words({0, 0, 0, 0, 4096}),
            xdr_words({0, 0, 1, 2, 1, 0, 5}) + xdr_string("x") + xdr_words({0, 9, 0, 1}), "V3 READDIR Reply XID 0x319",
            lines({"    Verifier: Opaque Data", "    Value Follows: Yes", "    Entry: name x", "        fileid: 5",
                   "        Name: x", "            length: 1", "            contents: x",
                   "            fill bytes: opaque data", "        cookie: 9", "    Value Follows: No", "    EOF: 1"})),
        reply_case("ReaddirNameOfLength2To32", 0x31a, 3, 16, dir + xdr_words({0, 0, 0, 0, 4096}),
                   xdr_words({0, 0, 1, 2, 1, 0, 1, 0xFFFFFFF0, 0x41000000, 2}), "V3 READDIR Reply XID 0x31a",
                   lines({"    Value Follows: Yes", "    Entry: name A<TRUNCATED>", "        fileid: 1",
                          "        Name: A<TRUNCATED>", "            length: 4294967280",
                          "            contents: A<TRUNCATED>"})),
        reply_case("ReaddirFailed", 0x31b, 3, 16, dir + xdr_words({0, 0, 0, 0, 4096}), xdr_words({10003, 0, 1}),
                   "V3 READDIR Reply XID 0x31b",
                   nfs_part(3, "READDIR (16)",
                            {"    Status: ERR_BAD_COOKIE (10003)", "    dir_attributes",
                             "        attributes_follow: no value (0)", "    " + raw_data_line(4)})),
        reply_case("FsstatReply", 0x31c, 3, 18, dir,
                   xdr_words({0, 0, 0, 1000, 0, 500, 0, 400, 0, 90, 0, 80, 0, 70, 30}), "V3 FSSTAT Reply XID 0x31c",
                   nfs_part(3, "FSSTAT (18)",
                            {"    Status: OK (0)", "    obj_attributes", "        attributes_follow: no value (0)",
                             "    tbytes: 1000", "    fbytes: 500", "    abytes: 400", "    tfiles: 90",
                             "    ffiles: 80", "    afiles: 70", "    invarsec: 30"})),
        reply_case("FsinfoReply", 0x31d, 3, 19, dir,
                   xdr_words({0, 0, 65536, 65536, 4096, 65536, 65536, 4096, 8192, 0xFFFFFFFF, 0xFFFFFFFF, 0, 1, 0x1b}),
                   "V3 FSINFO Reply XID 0x31d",
                   nfs_part(3, "FSINFO (19)",
                            {"    Status: OK (0)", "    obj_attributes", "        attributes_follow: no value (0)",
                             "    rtmax: 65536", "    rtpref: 65536", "    rtmult: 4096", "    wtmax: 65536",
                             "    wtpref: 65536", "    wtmult: 4096", "    dtpref: 8192",
                             "    maxfilesize: 0xffffffffffffffff", "    time_delta: 0.000000001", "        seconds: 0",
                             "        nano seconds: 1", "    Properties: 0x0000001b",
                             "        1... . = SETATTR can set time on server",
                             "        .1.. . = PATHCONF is valid for all files",
                             "        ...1 . = File System supports symbolic links",
                             "        .... 1 = File System supports hard links"})),
        reply_case("PathconfReply", 0x31e, 3, 20, dir, xdr_words({0, 0, 32000, 255, 1, 1, 0, 1}),
                   "V3 PATHCONF Reply XID 0x31e",
                   nfs_part(3, "PATHCONF (20)",
                            {"    Status: OK (0)", "    obj_attributes", "        attributes_follow: no value (0)",
                             "    linkmax: 32000", "    name_max: 255", "    no_trunc: Yes",
                             "    chown_restricted: Yes", "    case_insensitive: No", "    case_preserving: Yes"})),
        reply_case(
            "CommitReply", 0x31f, 3, 21, dir + xdr_words({0, 0, 0}), xdr_words({0, 0, 0, 9, 9}),
            "V3 COMMIT Reply XID 0x31f",
            lines({"    file_wcc", "        before", "            attributes_follow: no value (0)", "        after",
                   "            attributes_follow: no value (0)", "    Verifier: Opaque Data"})),
        reply_case("LinkReply", 0x320, 3, 15, dir + where, xdr_words({0, 0, 0, 0}), "V3 LINK Reply XID 0x320",
                   nfs_part(3, "LINK (15)",
                            {"    Status: OK (0)", "    file_attributes", "        attributes_follow: no value (0)",
                             "    linkdir_wcc", "        before", "            attributes_follow: no value (0)",
                             "        after", "            attributes_follow: no value (0)"})),
        // Cut inside the attributes' times: the groups run to the end, the rest is data.
        reply_case("AttributesCutInATime", 0x321, 3, 1, dir,
                   xdr_words({0}) + std::vector<uint8_t>(fattr3.begin(), fattr3.end() - 12),
                   "V3 GETATTR Reply XID 0x321",
                   lines({"        fileid: 77", "        atime: 10.000000001", "            seconds: 10",
                          "            nano seconds: 1", "    " + raw_data_line(4)})),
        {"CommitCall", call(0x322, 3, 21, dir + xdr_words({0, 0, 4096})), "NFS", "V3 COMMIT Call XID 0x322",
         with({"    file"}, dir_lines, {"    offset: 0", "    count: 4096"})},
    };
}

const int samples_added = add_exchange_samples("nfs2", nfs2_cases()) && add_exchange_samples("nfs3", nfs3_cases());

INSTANTIATE_TEST_SUITE_P(Nfs2, DecodedFrames, testing::ValuesIn(nfs2_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(Nfs3, DecodedFrames, testing::ValuesIn(nfs3_cases()), case_name());

}  // namespace
