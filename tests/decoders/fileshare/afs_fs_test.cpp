// AFS file server and callback: the arguments and results of their operations, the ACL text, and
// aborts with their error names.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "afs-frames.h"

namespace {

const std::vector<uint8_t> fid = xdr_words({536870915, 2, 3});

std::vector<std::string_view> fid_lines(const char *role)
{
    static std::deque<std::string> labels;  // the views stay valid as it grows
    labels.push_back(std::string("FileID (") + role + ")");
    return {labels.back(), "    FileID (Volume): 536870915", "    FileID (VNode): 2", "    FileID (Uniqifier): 3"};
}

// The lines under an operation: a file id's, then the others.
std::string fs_lines(const char *direction, const char *operation, std::vector<std::string_view> arguments)
{
    std::string out = afs_lines("File Server", direction, operation);
    for (std::string_view line : arguments)
        out += "        " + std::string(line) + "\n";
    return out;
}

std::vector<std::string_view> operator+(std::vector<std::string_view> a, const std::vector<std::string_view> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
using ::operator+;  // the harness's, for bytes

std::vector<uint8_t> text(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// An ACL as the file server sends it: its size (that of the text, unless given), then its text.
std::vector<uint8_t> acl(const std::string &contents, uint32_t size = 0)
{
    return xdr_words({size ? size : static_cast<uint32_t>(contents.size())}) + text(contents);
}

std::vector<tree_case> fs_cases()
{
    return {
        {"FetchData",
         afs_request(7000, 130, fid + xdr_words({4096, 65536})),
         "AFS (RX)",
         "FS Request: fetch-data (130)",
         fs_lines("Request",
                  "Operation: fetch-data (130)",
                  fid_lines("Source") + std::vector<std::string_view>{"Offset: 4096", "Length: 65536"})},
        reply_case("FetchDataResults",
                   afs_request(7000, 130, fid + xdr_words({0, 5})),
                   afs_reply(7000, xdr_words({5}) + text("hello")),
                   "FS Reply: fetch-data (130)",
                   fs_lines("Reply", "Operation: fetch-data (130)", {"Data: 0000000568656C6C6F"})),
        {"StoreDataSkipsTheStatus",
         afs_request(7000, 133, fid + filler(24, 0xee) + xdr_words({10, 20, 30})),
         "AFS (RX)",
         "FS Request: store-data (133)",
         fs_lines("Request",
                  "Operation: store-data (133)",
                  fid_lines("Destination") + std::vector<std::string_view>{"Offset: 10", "Length: 20", "FLength: 30"})},
        // A name of no bytes covers its length word.
        {"RemoveFileWithAnEmptyName",
         afs_request(7000, 136, fid + xdr_words({0})),
         "AFS (RX)",
         "FS Request: remove-file (136)",
         fs_lines(
             "Request", "Operation: remove-file (136)", fid_lines("Target") + std::vector<std::string_view>{"Name: "})},
        {"NegativeNameLengthIsEmpty",
         afs_request(7000, 142, fid + xdr_words({0xfffffff0})),
         "AFS (RX)",
         "FS Request: rmdir (142)",
         fs_lines("Request", "Operation: rmdir (142)", fid_lines("Target") + std::vector<std::string_view>{"Name: "})},
        // A length that runs past the capture, even one whose end would overflow.
        {"NameLongerThanThePacket",
         afs_request(7000, 137, fid + xdr_words({0x7fffffff}) + text("ab")),
         "AFS (RX)",
         "FS Request: create-file (137)",
         fs_lines("Request",
                  "Operation: create-file (137)",
                  fid_lines("Target") + std::vector<std::string_view>{"Truncated"})},
        // Names are padded to whole words; what follows starts after the padding.
        {"RenameAfterPaddedNames",
         afs_request(7000, 138, fid + xdr_string("old") + fid + xdr_string("newname")),
         "AFS (RX)",
         "FS Request: rename (138)",
         fs_lines("Request",
                  "Operation: rename (138)",
                  fid_lines("Old") + std::vector<std::string_view>{"Old Name: old"} + fid_lines("New") +
                      std::vector<std::string_view>{"New Name: newname"})},
        {"Symlink",
         afs_request(7000, 139, fid + xdr_string("link") + xdr_string("/afs/x")),
         "AFS (RX)",
         "FS Request: symlink (139)",
         fs_lines("Request",
                  "Operation: symlink (139)",
                  fid_lines("File") + std::vector<std::string_view>{"Symlink Name: link", "Symlink Content: /afs/x"})},
        {"Link",
         afs_request(7000, 140, fid + xdr_string("b") + fid),
         "AFS (RX)",
         "FS Request: link (140)",
         fs_lines("Request",
                  "Operation: link (140)",
                  fid_lines("Link From (Old File)") + std::vector<std::string_view>{"Name: b"} +
                      fid_lines("Link To (New File)"))},
        reply_case("MakedirNamesTheNewDirectory",
                   afs_request(7000, 141, fid + xdr_string("d")),
                   afs_reply(7000, fid),
                   "FS Reply: makedir (141)",
                   fs_lines("Reply", "Operation: makedir (141)", fid_lines("New Directory"))),
        reply_case("CreateFileNamesTheNewFile",
                   afs_request(7000, 137, fid + xdr_string("f")),
                   afs_reply(7000, fid),
                   "FS Reply: create-file (137)",
                   fs_lines("Reply", "Operation: create-file (137)", fid_lines("New File"))),
        {"GetVolumeInfo",
         afs_request(7000, 148, xdr_string("root.cell")),
         "AFS (RX)",
         "FS Request: get-vlinfo (148)",
         fs_lines("Request", "Operation: get-vlinfo (148)", {"Volume Name: root.cell"})},
        {"GetVolumeStats",
         afs_request(7000, 149, xdr_words({536870912})),
         "AFS (RX)",
         "FS Request: get-vlstats (149)",
         fs_lines("Request", "Operation: get-vlstats (149)", {"Volume ID: 536870912"})},
        reply_case("GetRootVolume",
                   afs_request(7000, 151),
                   afs_reply(7000, xdr_string("root.afs")),
                   "FS Reply: get-rootvl (151)",
                   fs_lines("Reply", "Operation: get-rootvl (151)", {"Volume Name: root.afs"})),
        reply_case("GetTimeCutShort",
                   afs_request(7000, 153),
                   afs_reply(7000, xdr_words({86400})),
                   "FS Reply: get-time (153)",
                   fs_lines("Reply", "Operation: get-time (153)", {"Truncated"})),
        {"BulkStatOfThree",
         afs_request(7000, 155, xdr_words({3}) + fid + fid + fid),
         "AFS (RX)",
         "FS Request: bulk-stat (155)",
         fs_lines(
             "Request", "Operation: bulk-stat (155)", fid_lines("Target") + fid_lines("Target") + fid_lines("Target"))},
        // A count past the captured ids: the list ends where the capture does.
        {"BulkStatCountPastTheCapture",
         afs_request(7000, 155, xdr_words({1000000}) + fid + xdr_words({1})),
         "AFS (RX)",
         "FS Request: bulk-stat (155)",
         fs_lines("Request",
                  "Operation: bulk-stat (155)",
                  fid_lines("Target") +
                      std::vector<std::string_view>{"FileID (Target)", "    FileID (Volume): 1", "    Truncated"})},
        {"GetStatisticsHasNoArguments",
         afs_request(7000, 146, xdr_words({1, 2})),
         "AFS (RX)",
         "FS Request: get-stats (146)",
         fs_lines("Request", "Operation: get-stats (146)", {})},
        {"AbortNamesItsError",
         afs_abort(7000, 1492325135),
         "AFS (RX)",
         "FS Reply: Unknown(0) (0)",
         fs_lines("Reply", "Operation: Unknown (0)", {"Error Code: No volume (1492325135)"})},
        {"AbortCutShort",
         from_server(7000,
                     rx_header([] {
                         rx_fields rx;
                         rx.type = 4;
                         return rx;
                     }()) +
                         hex("0000")),
         "AFS (RX)",
         "FS Reply: Unknown(0) (0)",
         fs_lines("Reply", "Operation: Unknown (0)", {"Truncated"})},
        // Rights 9 are read and lookup, 1 read alone; the size word ends the text.
        reply_case("FetchAclRights",
                   afs_request(7000, 131, fid),
                   afs_reply(7000, acl("2\n0\nsystem:administrators 9\nbob 1\n", 33) + text("carol 127\n")),
                   "FS Reply: fetch-acl (131)",
                   fs_lines("Reply",
                            "Operation: fetch-acl (131)",
                            {"ACL Size: 33",
                             "ACL Count (Positive): 2",
                             "ACL Count (Negative): 0",
                             "ACL:  system:administrators rl",
                             "    Entity (User/Group): system:administrators",
                             "    .... ...1 = _R_ead: 1",
                             "    .... 1... = _L_ookup: 1",
                             "    .... .0.. = _I_nsert: 0",
                             "    ...0 .... = _D_elete: 0",
                             "    .... ..0. = _W_rite: 0",
                             "    ..0. .... = _L_ock: 0",
                             "    .0.. .... = _A_dminister: 0",
                             "ACL:  bob r",
                             "    Entity (User/Group): bob",
                             "    .... ...1 = _R_ead: 1",
                             "    .... 0... = _L_ookup: 0",
                             "    .... .0.. = _I_nsert: 0",
                             "    ...0 .... = _D_elete: 0",
                             "    .... ..0. = _W_rite: 0",
                             "    ..0. .... = _L_ock: 0",
                             "    .0.. .... = _A_dminister: 0"})),
        // A negative entry says so; every right has its letter.
        {"StoreAclWithANegativeEntry",
         afs_request(7000, 134, fid + acl("0 1 system:anyuser 127")),
         "AFS (RX)",
         "FS Request: store-acl (134)",
         fs_lines("Request",
                  "Operation: store-acl (134)",
                  fid_lines("Target") + std::vector<std::string_view>{"ACL Size: 22",
                                                                      "ACL Count (Positive): 0",
                                                                      "ACL Count (Negative): 1",
                                                                      "ACL:  system:anyuser rlidwka (negative)",
                                                                      "    Entity (User/Group): system:anyuser",
                                                                      "    .... ...1 = _R_ead: 1",
                                                                      "    .... 1... = _L_ookup: 1",
                                                                      "    .... .1.. = _I_nsert: 1",
                                                                      "    ...1 .... = _D_elete: 1",
                                                                      "    .... ..1. = _W_rite: 1",
                                                                      "    ..1. .... = _L_ock: 1",
                                                                      "    .1.. .... = _A_dminister: 1"})},
        // An entry that does not parse ends the list.
        reply_case("AclEntryThatDoesNotParse",
                   afs_request(7000, 131, fid),
                   afs_reply(7000, acl("2 0 alice x bob 1")),
                   "FS Reply: fetch-acl (131)",
                   fs_lines("Reply",
                            "Operation: fetch-acl (131)",
                            {"ACL Size: 17", "ACL Count (Positive): 2", "ACL Count (Negative): 0"})),
        reply_case("AclLongerThanThePacket",
                   afs_request(7000, 131, fid),
                   afs_reply(7000, acl("1 0 a 1", 100)),
                   "FS Reply: fetch-acl (131)",
                   fs_lines("Reply", "Operation: fetch-acl (131)", {"ACL Size: 100", "Truncated"})),
    };
}

std::vector<tree_case> cb_cases()
{
    const std::vector<uint8_t> cb_fid = xdr_words({536870915, 4, 5});
    return {
        {"CallbackWithItsFileIdsAndCallbacks",
         afs_request(7001, 204, xdr_words({1}) + cb_fid + xdr_words({2, 1, 86400, 1, 2, 0, 3})),
         "AFS (RX)",
         "CB Request: callback (204)",
         afs_lines("Callback Server",
                   "Request",
                   "Operation: callback (204)",
                   {"FileID (Target)",
                    "    FileID (Volume): 536870915",
                    "    FileID (VNode): 4",
                    "    FileID (Uniqifier): 5",
                    "Callback",
                    "    Version: 1",
                    "    Expires: Jan  2, 1970 00:00:00.0000",
                    "    Type: exclusive (1)",
                    "Callback",
                    "    Version: 2",
                    "    Expires: Jan  1, 1970 00:00:00.0000",
                    "    Type: dropped (3)"})},
        {"CallbackCutShort",
         afs_request(7001, 204, xdr_words({0, 1, 1, 86400})),
         "AFS (RX)",
         "CB Request: callback (204)",
         afs_lines("Callback Server",
                   "Request",
                   "Operation: callback (204)",
                   {"Callback", "    Version: 1", "    Expires: Jan  2, 1970 00:00:00.0000", "    Truncated"})},
        {"ProbeHasNoArguments",
         afs_request(7001, 206, xdr_words({1})),
         "AFS (RX)",
         "CB Request: probe (206)",
         afs_lines("Callback Server", "Request", "Operation: probe (206)")},
        {"CallbackAbort",
         afs_abort(7001, 180484),
         "AFS (RX)",
         "CB Reply: Unknown(0) (0)",
         afs_lines("Callback Server", "Reply", "Operation: Unknown (0)", {"Error Code: noent (180484)"})},
        reply_case("CallbackReplyShowsNothing",
                   afs_request(7001, 204, xdr_words({0, 0})),
                   afs_reply(7001, xdr_words({0})),
                   "CB Reply: callback (204)",
                   afs_lines("Callback Server", "Reply", "Operation: callback (204)")),
    };
}

const int registered = add_exchange_samples("afs_fs", fs_cases()) && add_exchange_samples("afs_cb", cb_cases());
INSTANTIATE_TEST_SUITE_P(AfsFileServer, DecodedFrames, testing::ValuesIn(fs_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(AfsCallback, DecodedFrames, testing::ValuesIn(cb_cases()), case_name());

// An entity's name is kept whole, however long, though its label is cut.
TEST(AfsFileServer, LongAclEntityIsKeptWhole)
{
    afs_new_capture();
    const std::string name(300, 'u');
    decode_frame(afs_request(7000, 134, fid + acl("1 0 " + name + " 1")));
    auto entities = last_fields("afs.fs.acl.entity");
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0]->value.string, name);
    EXPECT_EQ(entities[0]->length, 300);
}

}  // namespace
