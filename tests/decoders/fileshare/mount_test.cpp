// Mount: paths, the MNT replies of versions 1 to 3, the mount and export lists and PATHCONF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"
#include "rpc-frames.h"

namespace {

constexpr uint32_t mount = 100005;

std::vector<uint8_t> call(uint32_t xid, uint32_t version, uint32_t procedure, const std::vector<uint8_t> &arguments)
{
    return udp_call(rpc_call(xid, mount, version, procedure, arguments));
}

// A reply case, after a call of the same procedure (with a path, which every call that takes
// arguments has).
tree_case reply_case(const char *name, uint32_t xid, uint32_t version, uint32_t procedure,
                     const std::vector<uint8_t> &results, const char *info, const std::string &tree)
{
    return {name,
            udp_reply(rpc_reply(xid, 0, results)),
            "MOUNT",
            info,
            tree,
            KVN_ENCAP_ETHER,
            {},
            0,
            {call(xid, version, procedure, xdr_string("/export"))}};
}

// The program's part of a message: its item, version and procedure, then the lines given.
std::string mount_part(int version, const char *procedure, std::initializer_list<std::string_view> more)
{
    return "Mount Service\n    Program Version: " + std::to_string(version) + "\n    Procedure: " + procedure + "\n" +
           lines(more);
}

// PATHCONF results: link_max, then the 16-bit values in words of their own, the VDISABLE
// character in the last byte of its word, and the mask in the last two bytes.
std::vector<uint8_t> pathconf(uint16_t mask)
{
    return xdr_words({32000, 255, 256, 254, 4096, 512, 0x00000000, 0x000000ff}) + hex("0000") +
           std::vector<uint8_t>{static_cast<uint8_t>(mask >> 8), static_cast<uint8_t>(mask)};
}

std::vector<tree_case> mount_cases()
{
    std::vector<uint8_t> fh2;
    for (uint8_t i = 0; i < 32; i++)
        fh2.push_back(i);
    std::vector<uint8_t> pathconf_of_35 = pathconf(0);
    pathconf_of_35.pop_back();
    return {
        {"MntCall",
         call(1, 3, 1, xdr_string("/export")),
         "MOUNT",
         "V3 MNT Call XID 0x1",
         mount_part(3,
                    "MNT (1)",
                    {"    Path: /export",
                     "        length: 7",
                     "        contents: /export",
                     "        fill bytes: opaque data"})},
        // Two flavors after the handle, and nothing read after them.
        reply_case("Mnt3ReplyWithTwoFlavors",
                   2,
                   3,
                   1,
                   xdr_words({0, 8, 0x01020304, 0x05060708, 2, 1, 0, 9}),
                   "V3 MNT Reply XID 0x2",
                   mount_part(3,
                              "MNT (1)",
                              {"    Status: OK (0)",
                               "    fhandle",
                               "        length: 8",
                               "        data: 0102030405060708",
                               "    Flavors: 2",
                               "    Flavor: AUTH_UNIX (1)",
                               "    Flavor: AUTH_NULL (0)",
                               "    " + raw_data_line(4)})),
        reply_case("Mnt3Refused",
                   3,
                   3,
                   1,
                   xdr_words({13}),
                   "V3 MNT Reply XID 0x3",
                   mount_part(3, "MNT (1)", {"    Status: ERR_ACCESS (13)"})),
        // More flavors counted than captured: those there are.
        reply_case("Mnt3FlavorsCutShort",
                   4,
                   3,
                   1,
                   xdr_words({0, 0, 1000, 1}),
                   "V3 MNT Reply XID 0x4",
                   mount_part(3,
                              "MNT (1)",
                              {"    Status: OK (0)",
                               "    fhandle",
                               "        length: 0",
                               "    Flavors: 1000",
                               "    Flavor: AUTH_UNIX (1)"})),
        // A handle near 2^32 bytes long: no flavors are looked for after it.
        reply_case(
            "Mnt3HandleOfLength2To32",
            5,
            3,
            1,
            xdr_words({0, 0xFFFFFFF8, 1, 1}),
            "V3 MNT Reply XID 0x5",
            mount_part(
                3,
                "MNT (1)",
                {"    Status: OK (0)", "    fhandle", "        length: 4294967288", "        data: 0000000100000001"})),
        reply_case("MntVersion1Reply",
                   6,
                   1,
                   1,
                   xdr_words({0}) + fh2,
                   "V1 MNT Reply XID 0x6",
                   mount_part(1,
                              "MNT (1)",
                              {"    Status: OK (0)",
                               "    fhandle",
                               "        data: 000102030405060708090A0B0C0D0E0F",
                               "              101112131415161718191A1B1C1D1E1F"})),
        reply_case("DumpReply",
                   7,
                   1,
                   2,
                   xdr_words({1}) + xdr_string("client") + xdr_string("/export") + xdr_words({0}),
                   "V1 DUMP Reply XID 0x7",
                   mount_part(1,
                              "DUMP (2)",
                              {"    Value Follows: Yes",
                               "    Mount List Entry: client:/export",
                               "        Hostname: client",
                               "            length: 6",
                               "            contents: client",
                               "            fill bytes: opaque data",
                               "        Directory: /export",
                               "            length: 7",
                               "            contents: /export",
                               "            fill bytes: opaque data",
                               "    Value Follows: No"})),
        // One entry with a group, one with none.
        reply_case("ExportReply",
                   8,
                   3,
                   5,
                   xdr_words({1}) + xdr_string("/a") + xdr_words({1}) + xdr_string("lab") + xdr_words({0, 1}) +
                       xdr_string("/b") + xdr_words({0, 0}),
                   "V3 EXPORT Reply XID 0x8",
                   mount_part(3,
                              "EXPORT (5)",
                              {"    Value Follows: Yes",
                               "    Export List Entry: /a",
                               "        Directory: /a",
                               "            length: 2",
                               "            contents: /a",
                               "            fill bytes: opaque data",
                               "        Groups",
                               "            Value Follows: Yes",
                               "            Group: lab",
                               "                length: 3",
                               "                contents: lab",
                               "                fill bytes: opaque data",
                               "            Value Follows: No",
                               "    Value Follows: Yes",
                               "    Export List Entry: /b",
                               "        Directory: /b",
                               "            length: 2",
                               "            contents: /b",
                               "            fill bytes: opaque data",
                               "        Groups: empty",
                               "            Value Follows: No",
                               "    Value Follows: No"})),
        reply_case("ExportAllVersion2",
                   9,
                   2,
                   6,
                   xdr_words({0}),
                   "V2 EXPORTALL Reply XID 0x9",
                   mount_part(2, "EXPORTALL (6)", {"    Value Follows: No"})),
        {"UmntCall",
         call(10, 1, 3, xdr_string("/export")),
         "MOUNT",
         "V1 UMNT Call XID 0xa",
         mount_part(1,
                    "UMNT (3)",
                    {"    Path: /export",
                     "        length: 7",
                     "        contents: /export",
                     "        fill bytes: opaque data"})},
        reply_case("PathconfReply",
                   11,
                   2,
                   7,
                   pathconf(0x0180),
                   "V2 PATHCONF Reply XID 0xb",
                   mount_part(2,
                              "PATHCONF (7)",
                              {"    Maximum number of links to a file: 32000",
                               "    Maximum terminal input line length: 255",
                               "    Terminal input buffer size: 256",
                               "    Maximum file name length: 254",
                               "    Maximum path name length: 4096",
                               "    Pipe buffer size: 512",
                               "    VDISABLE character: 0xff",
                               "    Reply error/status bits: 0x0180",
                               "        .... .... .... ...0 = ERROR_ALL: Some or all info valid",
                               "        .... .... .... ..0. = ERROR_LINK_MAX: LINK_MAX valid",
                               "        .... .... .... .0.. = ERROR_MAX_CANON: MAX_CANON valid",
                               "        .... .... .... 0... = ERROR_MAX_INPUT: MAX_INPUT valid",
                               "        .... .... ...0 .... = ERROR_NAME_MAX: NAME_MAX valid",
                               "        .... .... ..0. .... = ERROR_PATH_MAX: PATH_MAX valid",
                               "        .... .... .0.. .... = ERROR_PIPE_BUF: PIPE_BUF valid",
                               "        .... .... 1... .... = CHOWN_RESTRICTED: Only a privileged user can change "
                               "the ownership of a file",
                               "        .... ...1 .... .... = NO_TRUNC: File names that are too long will get an "
                               "error",
                               "        .... ..0. .... .... = ERROR_VDISABLE: VDISABLE valid"})),
        // All information invalid: the mask and its bits alone.
        reply_case("PathconfAllInvalid",
                   12,
                   2,
                   7,
                   pathconf(0x0001),
                   "V2 PATHCONF Reply XID 0xc",
                   mount_part(2,
                              "PATHCONF (7)",
                              {"    Reply error/status bits: 0x0001",
                               "        .... .... .... ...1 = ERROR_ALL: All info invalid",
                               "        .... .... .... ..0. = ERROR_LINK_MAX: LINK_MAX valid",
                               "        .... .... .... .0.. = ERROR_MAX_CANON: MAX_CANON valid",
                               "        .... .... .... 0... = ERROR_MAX_INPUT: MAX_INPUT valid",
                               "        .... .... ...0 .... = ERROR_NAME_MAX: NAME_MAX valid",
                               "        .... .... ..0. .... = ERROR_PATH_MAX: PATH_MAX valid",
                               "        .... .... .0.. .... = ERROR_PIPE_BUF: PIPE_BUF valid",
                               "        .... .... 0... .... = CHOWN_RESTRICTED: Users may give away their own files",
                               "        .... ...0 .... .... = NO_TRUNC: File names that are too long will be "
                               "truncated",
                               "        .... ..0. .... .... = ERROR_VDISABLE: VDISABLE valid"})),
        // One byte short of the 36: nothing of it.
        reply_case("PathconfOf35Bytes",
                   13,
                   2,
                   7,
                   pathconf_of_35,
                   "V2 PATHCONF Reply XID 0xd",
                   mount_part(2, "PATHCONF (7)", {"    " + raw_data_line(35)})),
        // Version 3 has no PATHCONF: named by number, its results data.
        reply_case("Version3HasNoPathconf",
                   14,
                   3,
                   7,
                   pathconf(0),
                   "V3 proc-7 Reply XID 0xe",
                   mount_part(3, "proc-7 (7)", {"    " + raw_data_line(36)})),
    };
}

const int samples_added = add_exchange_samples("mount", mount_cases());

INSTANTIATE_TEST_SUITE_P(Mount, DecodedFrames, testing::ValuesIn(mount_cases()), case_name());

}  // namespace
