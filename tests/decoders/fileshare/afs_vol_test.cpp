// AFS volume and basic overseer servers, and Ubik: the arguments and results of their operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afs-frames.h"

namespace {

std::vector<tree_case> bos_cases()
{
    return {
        {"CreateBnode",
         afs_request(7007, 80, xdr_string("simple") + xdr_string("ptserver")),
         "AFS (RX)",
         "BOS Request: create-bnode (80)",
         afs_lines("BOS Server", "Request", "Operation: create-bnode (80)", {"Type: simple", "Instance: ptserver"})},
        {"SetStatus",
         afs_request(7007, 82, xdr_string("fs") + xdr_words({0xffffffff})),
         "AFS (RX)",
         "BOS Request: set-status (82)",
         afs_lines("BOS Server", "Request", "Operation: set-status (82)", {"Content: fs", "Status: -1"})},
        {"EnumerateInstance",
         afs_request(7007, 84, xdr_words({2})),
         "AFS (RX)",
         "BOS Request: enumerate-instance (84)",
         afs_lines("BOS Server", "Request", "Operation: enumerate-instance (84)", {"Number: 2"})},
        {"GetInstanceParm",
         afs_request(7007, 86, xdr_string("dafs") + xdr_words({1})),
         "AFS (RX)",
         "BOS Request: get-instance-parm (86)",
         afs_lines("BOS Server", "Request", "Operation: get-instance-parm (86)", {"Instance: dafs", "Number: 1"})},
        {"StartBozoInstall",
         afs_request(7007, 105, xdr_string("/usr/bin/x") + xdr_words({4096, 0x1ed, 1600000000})),
         "AFS (RX)",
         "BOS Request: start-bozo-install (105)",
         afs_lines("BOS Server",
                   "Request",
                   "Operation: start-bozo-install (105)",
                   {"Content: /usr/bin/x", "Size: 4096", "Flags: 493", "Date: 1600000000"})},
        reply_case("GetInstanceInfo",
                   afs_request(7007, 85, xdr_string("ptserver")),
                   afs_reply(7007, xdr_string("simple") + xdr_words({0, 0, 0})),
                   "BOS Reply: get-instance-info (85)",
                   afs_lines("BOS Server", "Reply", "Operation: get-instance-info (85)", {"Type: simple"})),
        {"GetCellName",
         afs_request(7007, 94),
         "AFS (RX)",
         "BOS Request: get-cell-name (94)",
         afs_lines("BOS Server", "Request", "Operation: get-cell-name (94)")},
        {"BosAbort",
         afs_abort(7007, 363547),
         "AFS (RX)",
         "BOS Reply: Unknown(0) (0)",
         afs_lines("BOS Server", "Reply", "Operation: Unknown (0)", {"Error Code: Out of Memory (363547)"})},
    };
}

std::vector<tree_case> vol_cases()
{
    return {
        {"ListOneVolume",
         afs_request(7005, 121, xdr_words({0, 536870915})),
         "AFS (RX)",
         "VOL Request: list-one-volume (121)",
         afs_lines("Volume Server",
                   "Request",
                   "Operation: list-one-volume (121)",
                   {"Volume Count: 0", "Volume ID: 536870915"})},
        reply_case("ListOneVolumeResults",
                   afs_request(7005, 121, xdr_words({0, 536870915})),
                   afs_reply(7005, xdr_words({1}) + afs_chars("root.cell", 32) + xdr_words({536870915})),
                   "VOL Reply: list-one-volume (121)",
                   afs_lines("Volume Server",
                             "Reply",
                             "Operation: list-one-volume (121)",
                             {"Volume Count: 1", "Volume Name: root.cell"})),
        reply_case(
            "VolumeNameCutShort",
            afs_request(7005, 121, xdr_words({0, 536870915})),
            afs_reply(7005, xdr_words({1}) + afs_chars("root.cell", 31)),
            "VOL Reply: list-one-volume (121)",
            afs_lines("Volume Server", "Reply", "Operation: list-one-volume (121)", {"Volume Count: 1", "Truncated"})),
        {"VolumeBusy",
         afs_abort(7005, 1492325133),
         "AFS (RX)",
         "VOL Reply: Unknown(0) (0)",
         afs_lines("Volume Server", "Reply", "Operation: Unknown (0)", {"Error Code: Volume busy (1492325133)"})},
    };
}

std::vector<tree_case> ubik_cases()
{
    const std::vector<uint8_t> db_version = xdr_words({1600000000, 12});
    const std::vector<uint8_t> tid = xdr_words({1600000000, 13});
    rx_fields beacon;
    beacon.call = 4;
    return {
        {"VoteBeacon",
         afs_request(7003, 10000, xdr_words({1, 1600000100}) + db_version + tid, beacon),
         "AFS (RX)",
         "VLDB Request: vote-beacon (10000)",
         afs_lines("Volume Location Database Server",
                   "Request",
                   "Operation: vote-beacon (10000)",
                   {"Syncsite: True",
                    "Vote Started: Sep 13, 2020 12:28:20.0000",
                    "UBIK Version (DB Version): 1600000000.12",
                    "    Epoch: Sep 13, 2020 12:26:40.0000",
                    "    Counter: 12",
                    "UBIK Version (TID): 1600000000.13",
                    "    Epoch: Sep 13, 2020 12:26:40.0000",
                    "    Counter: 13"})},
        // 52 bytes: the DB version is there, the TID is not.
        {"VoteBeaconOfFiftyTwoBytes",
         afs_request(7003, 10000, xdr_words({0, 1600000100}) + db_version + xdr_words({1600000000}), beacon),
         "AFS (RX)",
         "VLDB Request: vote-beacon (10000)",
         afs_lines("Volume Location Database Server",
                   "Request",
                   "Operation: vote-beacon (10000)",
                   {"Syncsite: False",
                    "Vote Started: Sep 13, 2020 12:28:20.0000",
                    "UBIK Version (DB Version): 1600000000.12",
                    "    Epoch: Sep 13, 2020 12:26:40.0000",
                    "    Counter: 12",
                    "Truncated"})},
        // A yes vote is a reply without results, a no vote an abort with the time the vote ends.
        reply_case(
            "VoteYes",
            afs_request(7003, 10000, xdr_words({1, 1600000100}) + db_version + tid, beacon),
            afs_reply(7003, {}, beacon),
            "VLDB Reply: vote-beacon (10000)",
            afs_lines(
                "Volume Location Database Server", "Reply", "Operation: vote-beacon (10000)", {"Vote Type: False"})),
        reply_case("VoteNo",
                   afs_request(7003, 10000, xdr_words({1, 1600000100}) + db_version + tid, beacon),
                   afs_abort(7003, 1600000200, beacon),
                   "VLDB Reply: vote-beacon (10000)",
                   afs_lines("Volume Location Database Server",
                             "Reply",
                             "Operation: vote-beacon (10000)",
                             {"Vote Type: True", "Vote Ends: Sep 13, 2020 12:30:00.0000"})),
        {"DiskLock",
         afs_request(7002, 20002, tid + xdr_words({0, 64, 128, 2})),
         "AFS (RX)",
         "PROT Request: disk-lock (20002)",
         afs_lines("Protection Server",
                   "Request",
                   "Operation: disk-lock (20002)",
                   {"UBIK Version (TID): 1600000000.13",
                    "    Epoch: Sep 13, 2020 12:26:40.0000",
                    "    Counter: 13",
                    "File: 0",
                    "Position: 64",
                    "Length: 128",
                    "Lock Type: write (2)"})},
        {"DiskSendFile",
         afs_request(7003, 20006, xdr_words({0, 4096}) + db_version),
         "AFS (RX)",
         "VLDB Request: disk-sendfile (20006)",
         afs_lines("Volume Location Database Server",
                   "Request",
                   "Operation: disk-sendfile (20006)",
                   {"File: 0",
                    "Length: 4096",
                    "UBIK Version (DB Version): 1600000000.12",
                    "    Epoch: Sep 13, 2020 12:26:40.0000",
                    "    Counter: 12"})},
        {"DiskSetVersion",
         afs_request(7003, 20013, tid + db_version + xdr_words({1600000000, 14})),
         "AFS (RX)",
         "VLDB Request: disk-setversion (20013)",
         afs_lines("Volume Location Database Server",
                   "Request",
                   "Operation: disk-setversion (20013)",
                   {"UBIK Version (TID): 1600000000.13",
                    "    Epoch: Sep 13, 2020 12:26:40.0000",
                    "    Counter: 13",
                    "UBIK Version (Old DB Version): 1600000000.12",
                    "    Epoch: Sep 13, 2020 12:26:40.0000",
                    "    Counter: 12",
                    "UBIK Version (New DB Version): 1600000000.14",
                    "    Epoch: Sep 13, 2020 12:26:40.0000",
                    "    Counter: 14"})},
        reply_case("DiskGetVersion",
                   afs_request(7002, 20004),
                   afs_reply(7002, db_version),
                   "PROT Reply: disk-getversion (20004)",
                   afs_lines("Protection Server",
                             "Reply",
                             "Operation: disk-getversion (20004)",
                             {"UBIK Version (DB Version): 1600000000.12",
                              "    Epoch: Sep 13, 2020 12:26:40.0000",
                              "    Counter: 12"})),
        {"InterfaceAddressHasNoArguments",
         afs_request(7003, 20012, xdr_words({0x7f000001})),
         "AFS (RX)",
         "VLDB Request: disk-interfaceaddr (20012)",
         afs_lines("Volume Location Database Server", "Request", "Operation: disk-interfaceaddr (20012)")},
        reply_case("UbikAbortShowsItsErrorCode",
                   afs_request(7003, 20001, tid),
                   afs_abort(7003, 5376),
                   "VLDB Reply: disk-commit (20001)",
                   afs_lines("Volume Location Database Server",
                             "Reply",
                             "Operation: disk-commit (20001)",
                             {"Error Code: Unknown (5376)"})),
        {"VoteGetSyncSite",
         afs_request(7021, 10003, hex("7f000001")),
         "AFS (RX)",
         "BKUP Request: vote-getsyncsite (10003)",
         afs_lines("Backup Server", "Request", "Operation: vote-getsyncsite (10003)", {"Site: 127.0.0.1 (127.0.0.1)"})},
    };
}

const int registered = add_exchange_samples("afs_bos", bos_cases()) && add_exchange_samples("afs_vol", vol_cases()) &&
                       add_exchange_samples("afs_ubik", ubik_cases());
INSTANTIATE_TEST_SUITE_P(AfsBos, DecodedFrames, testing::ValuesIn(bos_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(AfsVolume, DecodedFrames, testing::ValuesIn(vol_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(AfsUbik, DecodedFrames, testing::ValuesIn(ubik_cases()), case_name());

}  // namespace
