// AFS: the service by server port or Ubik operation, the direction, replies matched to their
// requests by connection, channel and call, and the items every call shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afs-frames.h"

namespace {

rx_fields call(uint32_t number, uint32_t cid = 0x2c4a1000, uint32_t epoch = 1000)
{
    rx_fields rx;
    rx.call = number;
    rx.cid = cid;
    rx.epoch = epoch;
    return rx;
}

const std::vector<uint8_t> target_fid = xdr_words({536870915, 1, 1});
const std::string fetch_status_lines = afs_lines(
    "File Server", "Request", "Operation: fetch-status (132)",
    {"FileID (Target)", "    FileID (Volume): 536870915", "    FileID (VNode): 1", "    FileID (Uniqifier): 1"});

std::vector<tree_case> afs_cases()
{
    tree_case same_call_number = {"SameCallKeepsTheFirstOperation",
                                  afs_request(7000, 130, target_fid, call(5)),
                                  "AFS (RX)",
                                  "FS Request: fetch-status (132)",
                                  fetch_status_lines};
    same_call_number.earlier_frames = {afs_request(7000, 132, target_fid, call(5))};
    tree_case second_channel = reply_case(
        "ChannelsOfOneConnectionKeepTheirOwnCalls",
        afs_request(7000, 131, target_fid, call(1, 0x2c4a1001)),
        afs_reply(7000, {}, call(1, 0x2c4a1001)),
        "FS Reply: fetch-acl (131)",
        afs_lines("File Server", "Reply", "Operation: fetch-acl (131)", {"Truncated"}));
    second_channel.earlier_frames.insert(second_channel.earlier_frames.begin(),
                                         afs_request(7000, 132, target_fid, call(1, 0x2c4a1000)));
    tree_case other_epoch = reply_case("AnotherEpochIsAnotherConnection",
                                       afs_request(7000, 153, {}, call(1, 0x2c4a1000, 2000)),
                                       afs_reply(7000, xdr_words({86400, 250000}), call(1, 0x2c4a1000, 1000)),
                                       "FS Reply: Unknown(0) (0)",
                                       afs_lines("File Server", "Reply", "Operation: Unknown (0)"));
    return {
        {"RequestShowsItsOperationWord",
         afs_request(7000, 132, target_fid),
         "AFS (RX)",
         "FS Request: fetch-status (132)",
         fetch_status_lines},
        reply_case(
            "ReplyTakesItsRequestsOperation",
            afs_request(7000, 153),
            afs_reply(7000, xdr_words({86400, 250000})),
            "FS Reply: get-time (153)",
            afs_lines("File Server", "Reply", "Operation: get-time (153)", {"Timestamp: Jan  2, 1970 00:00:00.2500"})),
        // Without its request a reply has operation 0, and its decoder still shows an abort's code.
        {"ReplyWithoutItsRequest",
         afs_abort(7002, 267268),
         "AFS (RX)",
         "PROT Reply: Unknown(0) (0)",
         afs_lines("Protection Server", "Reply", "Operation: Unknown (0)", {"Error Code: No such entry (267268)"})},
        {"ReplyDataWithoutItsRequest",
         afs_reply(7000, xdr_words({1, 2})),
         "AFS (RX)",
         "FS Reply: Unknown(0) (0)",
         afs_lines("File Server", "Reply", "Operation: Unknown (0)")},
        same_call_number,
        second_channel,
        other_epoch,
        // The columns are set, then the service item says the operation word is missing.
        {"RequestOfTwentyEightBytes",
         to_server(7000, rx_header([] {
                       rx_fields rx;
                       rx.flags = 0x01;
                       return rx;
                   }())),
         "AFS (RX)",
         "FS Request: Unknown(0) (0)",
         lines({"Andrew File System (AFS)", "    Service: File Server Request (Truncated)"})},
        {"OperationWordCutShort",
         afs_request(7000, 132, {}),
         "AFS (RX)",
         "FS Request: fetch-status (132)",
         afs_lines("File Server", "Request", "Operation: fetch-status (132)", {"FileID (Target)", "    Truncated"})},
        // Ubik runs beside every database server: named by the port, decoded by the operation.
        {"UbikOnTheVolumeLocationPort",
         afs_request(7003, 20000, xdr_words({1600000000, 7})),
         "AFS (RX)",
         "VLDB Request: disk-begin (20000)",
         afs_lines("Volume Location Database Server",
                   "Request",
                   "Operation: disk-begin (20000)",
                   {"UBIK Version (TID): 1600000000.7", "    Epoch: Sep 13, 2020 12:26:40.0000", "    Counter: 7"})},
        {"UbikOnAServiceWithoutOperations",
         afs_request(7008, 10003, hex("0a000002")),
         "AFS (RX)",
         "UPD Request: vote-getsyncsite (10003)",
         afs_lines("Update? Server", "Request", "Operation: vote-getsyncsite (10003)", {"Site: 10.0.0.2 (10.0.0.2)"})},
        {"ServiceWithoutOperationNames",
         afs_request(7006, 5, xdr_words({9})),
         "AFS (RX)",
         "ERR Request: Unknown(5)",
         afs_lines("Error Server", "Request", "Operation: 5")},
        // A request from a server port to another port: the other port is the server's.
        {"UnknownServerPort",
         ipv4_frame(17,
                    udp_header(7000, 40000, 32) + rx_header([] {
                        rx_fields rx;
                        rx.flags = 0x01;
                        return rx;
                    }()) +
                        xdr_words({132})),
         "AFS (RX)",
         "Unknown(40000) Request: Unknown(132)",
         lines({"Andrew File System (AFS)", "    Service: Unknown(40000) Request", "    Operation: Unknown"})},
        {"BackupRequestShowsNoArguments",
         afs_request(7021, 3, xdr_words({1, 2})),
         "AFS (RX)",
         "BKUP Request: Unknown(3)",
         afs_lines("Backup Server", "Request", "Operation: 3")},
        {"BackupAbort",
         afs_abort(7021, 7),
         "AFS (RX)",
         "BKUP Reply: Unknown(0)",
         afs_lines("Backup Server", "Reply", "Operation: 0", {"Error Code: Unknown (7)"})},
        {"OperationCodePastTheSignedRange",
         afs_request(7000, 0x80000000u),
         "AFS (RX)",
         "FS Request: Unknown(2147483648) (2147483648)",
         afs_lines("File Server", "Request", "Operation: Unknown (2147483648)")},
    };
}

// Every server port's Info name, for an abort after its request (operation 1 is named by none).
std::vector<tree_case> every_port_cases()
{
    const struct {
        uint16_t port;
        const char *info;
    } ports[] = {
        {7000, "FS Reply: Unknown(1) (1)"},
        {7001, "CB Reply: Unknown(1) (1)"},
        {7002, "PROT Reply: Unknown(1) (1)"},
        {7003, "VLDB Reply: Unknown(1) (1)"},
        {7004, "KAUTH Reply: auth-old (1)"},
        {7005, "VOL Reply: Unknown(1) (1)"},
        {7006, "ERR Reply: Unknown(1)"},
        {7007, "BOS Reply: Unknown(1) (1)"},
        {7008, "UPD Reply: Unknown(1)"},
        {7009, "RMT Reply: Unknown(1)"},
        {7021, "BKUP Reply: Unknown(1)"},
    };
    std::vector<tree_case> cases;
    for (const auto &p : ports)
        cases.push_back(reply_case(
            "AbortOnPort" + std::to_string(p.port), afs_request(p.port, 1), afs_abort(p.port, 363524), p.info, ""));
    return cases;
}

const int registered = add_exchange_samples("afs", afs_cases()) && add_exchange_samples("afs", every_port_cases());
INSTANTIATE_TEST_SUITE_P(AfsPorts, DecodedFrames, testing::ValuesIn(every_port_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(Afs, DecodedFrames, testing::ValuesIn(afs_cases()), case_name());

// The hidden field of the service, or of Ubik, is there for filters.
TEST(Afs, HiddenServiceFieldsFilter)
{
    afs_new_capture();
    decode_frame(afs_request(7000, 132, target_fid));
    EXPECT_TRUE(last_frame_matches("afs.fs && afs.fs.opcode == 132 && rx.callnumber == 1"));
    EXPECT_FALSE(last_frame_matches("afs.ubik"));
    decode_frame(afs_request(7002, 10004));
    EXPECT_TRUE(last_frame_matches("afs.ubik && afs.ubik.opcode == 10004"));
    EXPECT_FALSE(last_frame_matches("afs.prot"));
}

}  // namespace
