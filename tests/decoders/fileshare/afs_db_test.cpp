// AFS database servers: the protection, volume location and authentication operations, with the
// volume location entry's servers and partitions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afs-frames.h"

namespace {

std::vector<tree_case> prot_cases()
{
    return {
        {"NewUser",
         afs_request(7002, 500, xdr_string("alice") + xdr_words({1001, 0})),
         "AFS (RX)",
         "PROT Request: new-user (500)",
         afs_lines(
             "Protection Server", "Request", "Operation: new-user (500)", {"Name: alice", "ID: 1001", "Old ID: 0"})},
        {"AddToGroup",
         afs_request(7002, 503, xdr_words({1001, 0xfffffe00})),
         "AFS (RX)",
         "PROT Request: add-to-group (503)",
         afs_lines("Protection Server",
                   "Request",
                   "Operation: add-to-group (503)",
                   {"User ID: 1001", "Group ID: 4294966784"})},
        // Two names counted, one captured.
        {"NameToIdWithOneOfTwoNames",
         afs_request(7002, 504, xdr_words({2}) + afs_chars("admin", 64) + afs_chars("bob", 10)),
         "AFS (RX)",
         "PROT Request: name-to-id (504)",
         afs_lines(
             "Protection Server", "Request", "Operation: name-to-id (504)", {"Count: 2", "Name: admin", "Truncated"})},
        reply_case("NameToIdResults",
                   afs_request(7002, 504, xdr_words({1}) + afs_chars("admin", 64)),
                   afs_reply(7002, xdr_words({1, 1})),
                   "PROT Reply: name-to-id (504)",
                   afs_lines("Protection Server", "Reply", "Operation: name-to-id (504)", {"Count: 1", "ID: 1"})),
        reply_case("IdToNameResults",
                   afs_request(7002, 505, xdr_words({2, 1, 32766})),
                   afs_reply(7002, xdr_words({2}) + afs_chars("admin", 64) + afs_chars("anonymous", 64)),
                   "PROT Reply: id-to-name (505)",
                   afs_lines("Protection Server",
                             "Reply",
                             "Operation: id-to-name (505)",
                             {"Count: 2", "Name: admin", "Name: anonymous"})),
        reply_case("ListMax",
                   afs_request(7002, 510),
                   afs_reply(7002, xdr_words({1001, 0xffffff00})),
                   "PROT Reply: list-max (510)",
                   afs_lines("Protection Server",
                             "Reply",
                             "Operation: list-max (510)",
                             {"Maximum User ID: 1001", "Maximum Group ID: 4294967040"})),
        // An id list stops at its first missing element.
        reply_case(
            "GetCpsCutShort",
            afs_request(7002, 508, xdr_words({1})),
            afs_reply(7002, xdr_words({3, 1, 2})),
            "PROT Reply: get-cps (508)",
            afs_lines(
                "Protection Server", "Reply", "Operation: get-cps (508)", {"Count: 3", "ID: 1", "ID: 2", "Truncated"})),
        {"NewEntryFlag",
         afs_request(7002, 509, xdr_string("staff") + xdr_words({2, 0})),
         "AFS (RX)",
         "PROT Request: new-entry (509)",
         afs_lines("Protection Server",
                   "Request",
                   "Operation: new-entry (509)",
                   {"Name: staff", "Flag: 0x00000002", "Old ID: 0"})},
        {"ChangeEntry",
         afs_request(7002, 513, xdr_words({1001}) + xdr_string("al") + xdr_words({1, 2})),
         "AFS (RX)",
         "PROT Request: change-entry (513)",
         afs_lines("Protection Server",
                   "Request",
                   "Operation: change-entry (513)",
                   {"ID: 1001", "Name: al", "Old ID: 1", "New ID: 2"})},
    };
}

// A volume location entry of 8 or 13 server slots (addresses or 44-byte UUIDs), with two servers
// in use on the given partitions.
std::vector<uint8_t> vldb_entry(size_t slots, size_t slot_length, uint32_t first_partition, uint32_t second_partition)
{
    std::vector<uint8_t> servers = hex("7f000001") + hex("0a000002");
    if (slot_length == 44)
        servers = filler(44, 0xab) + filler(44, 0xcd);
    return afs_chars("root.cell", 65) + xdr_words({2}) + servers + filler((slots - 2) * slot_length) +
           xdr_words({first_partition, second_partition}) + filler((slots - 2) * 4) + filler(slots * 4) +
           xdr_words({536870915, 536870916, 536870917});
}

std::vector<std::string_view> entry_lines(const std::vector<std::string_view> &servers_and_partitions)
{
    std::vector<std::string_view> out = {"Volume Name: root.cell", "Number of Servers: 2"};
    out.insert(out.end(), servers_and_partitions.begin(), servers_and_partitions.end());
    for (std::string_view line :
         {"Read-Write Volume ID: 536870915", "Read-Only Volume ID: 536870916", "Backup Volume ID: 536870917"})
        out.push_back(line);
    return out;
}

std::string vldb_lines(const char *direction, const char *operation, const std::vector<std::string_view> &arguments)
{
    std::string out = afs_lines("Volume Location Database Server", direction, operation);
    for (std::string_view line : arguments)
        out += "        " + std::string(line) + "\n";
    return out;
}

std::vector<tree_case> vldb_cases()
{
    return {
        reply_case("EntryWithTwoServers",
                   afs_request(7003, 504, xdr_string("root.cell")),
                   afs_reply(7003, vldb_entry(8, 4, 0, 3)),
                   "VLDB Reply: get-entry-by-name (504)",
                   vldb_lines("Reply",
                              "Operation: get-entry-by-name (504)",
                              entry_lines({"Server: 127.0.0.1 (127.0.0.1)",
                                           "Server: 10.0.0.2 (10.0.0.2)",
                                           "Partition: /vicepa",
                                           "Partition: /vicepd"}))),
        // Partition 25 is the last with a letter; 26 and above are not shown.
        reply_case(
            "PartitionsPastTheLetters",
            afs_request(7003, 518, xdr_words({536870915, 0})),
            afs_reply(7003, vldb_entry(13, 4, 25, 26)),
            "VLDB Reply: get-entry-by-id-n (518)",
            vldb_lines(
                "Reply",
                "Operation: get-entry-by-id-n (518)",
                entry_lines({"Server: 127.0.0.1 (127.0.0.1)", "Server: 10.0.0.2 (10.0.0.2)", "Partition: /vicepz"}))),
        reply_case("EntryWithServerUuids",
                   afs_request(7003, 527, xdr_string("root.cell")),
                   afs_reply(7003, vldb_entry(13, 44, 1, 2)),
                   "VLDB Reply: get-entry-by-name-u (527)",
                   vldb_lines("Reply",
                              "Operation: get-entry-by-name-u (527)",
                              entry_lines({"Server UUID: ABABABABABABABABABABABABABABABAB...",
                                           "Server UUID: CDCDCDCDCDCDCDCDCDCDCDCDCDCDCDCD...",
                                           "Partition: /vicepb",
                                           "Partition: /vicepc"}))),
        // Every server slot must be captured, even those not in use.
        reply_case("EntrySlotsCutShort",
                   afs_request(7003, 503, xdr_words({536870915, 0})),
                   afs_reply(7003, afs_chars("root.cell", 65) + xdr_words({1, 0x7f000001, 0})),
                   "VLDB Reply: get-entry-by-id (503)",
                   vldb_lines("Reply",
                              "Operation: get-entry-by-id (503)",
                              {"Volume Name: root.cell", "Number of Servers: 1", "Truncated"})),
        {"CreateEntry",
         afs_request(7003, 501, afs_chars("user.alice", 65)),
         "AFS (RX)",
         "VLDB Request: create-entry (501)",
         vldb_lines("Request", "Operation: create-entry (501)", {"Volume Name: user.alice"})},
        {"GetEntryById",
         afs_request(7003, 503, xdr_words({536870916, 1})),
         "AFS (RX)",
         "VLDB Request: get-entry-by-id (503)",
         vldb_lines(
             "Request", "Operation: get-entry-by-id (503)", {"Volume ID: 536870916", "Volume Type: read-only (1)"})},
        {"ReplaceEntry",
         afs_request(7003, 506, xdr_words({536870915, 2}) + afs_chars("v", 65)),
         "AFS (RX)",
         "VLDB Request: replace-entry (506)",
         vldb_lines("Request",
                    "Operation: replace-entry (506)",
                    {"Volume ID: 536870915", "Volume Type: backup (2)", "Volume Name: v"})},
        reply_case("NewVolumeId",
                   afs_request(7003, 505, xdr_words({3})),
                   afs_reply(7003, xdr_words({536870918})),
                   "VLDB Reply: get-new-volume-id (505)",
                   vldb_lines("Reply", "Operation: get-new-volume-id (505)", {"Volume ID: 536870918"})),
        reply_case("ListEntry",
                   afs_request(7003, 521, xdr_words({0})),
                   afs_reply(7003, xdr_words({4, 1})),
                   "VLDB Reply: list-entry-n (521)",
                   vldb_lines("Reply", "Operation: list-entry-n (521)", {"Volume Count: 4", "Next Volume Index: 1"})),
        {"NoSuchEntry",
         afs_abort(7003, 363524),
         "AFS (RX)",
         "VLDB Reply: Unknown(0) (0)",
         vldb_lines("Reply", "Operation: Unknown (0)", {"Error Code: Entry Not Found (363524)"})},
        {"ProbeHasNoArguments",
         afs_request(7003, 514),
         "AFS (RX)",
         "VLDB Request: probe (514)",
         vldb_lines("Request", "Operation: probe (514)", {})},
    };
}

std::vector<tree_case> kauth_cases()
{
    return {
        {"AuthenticateWithItsData",
         afs_request(7004, 21, xdr_string("admin") + xdr_string("EXAMPLE.ORG") + hex("0102030405")),
         "AFS (RX)",
         "KAUTH Request: authenticate (21)",
         afs_lines("Kerberos Authentication Server",
                   "Request",
                   "Operation: authenticate (21)",
                   {"Principal: admin", "Realm: EXAMPLE.ORG", "Data: 0102030405"})},
        {"GetTicket",
         afs_request(7004,
                     23,
                     xdr_words({3}) + xdr_string("cell") + xdr_words({2}) + hex("abcd0000") + xdr_string("afs") +
                         xdr_string("")),
         "AFS (RX)",
         "KAUTH Request: get-ticket (23)",
         afs_lines("Kerberos Authentication Server",
                   "Request",
                   "Operation: get-ticket (23)",
                   {"Key Version Number: 3", "Domain: cell", "Data: ABCD", "Principal: afs", "Realm: "})},
        {"GetTicketWithoutData",
         afs_request(7004, 3, xdr_words({1}) + xdr_string("") + xdr_words({0}) + xdr_string("afs") + xdr_string("R")),
         "AFS (RX)",
         "KAUTH Request: get-ticket-old (3)",
         afs_lines("Kerberos Authentication Server",
                   "Request",
                   "Operation: get-ticket-old (3)",
                   {"Key Version Number: 1", "Domain: ", "Data: ", "Principal: afs", "Realm: R"})},
        {"SetPassword",
         afs_request(7004, 4, xdr_string("bob") + xdr_string("R") + xdr_words({9})),
         "AFS (RX)",
         "KAUTH Request: set-pw (4)",
         afs_lines("Kerberos Authentication Server",
                   "Request",
                   "Operation: set-pw (4)",
                   {"Principal: bob", "Realm: R", "Key Version Number: 9"})},
        {"GetPassword",
         afs_request(7004, 12, xdr_string("carol")),
         "AFS (RX)",
         "KAUTH Request: get-pw (12)",
         afs_lines("Kerberos Authentication Server", "Request", "Operation: get-pw (12)", {"Name: carol"})},
        {"ClockSkew",
         afs_abort(7004, 180514),
         "AFS (RX)",
         "KAUTH Reply: Unknown(0) (0)",
         afs_lines("Kerberos Authentication Server",
                   "Reply",
                   "Operation: Unknown (0)",
                   {"Error Code: Clock skew too great (180514)"})},
        reply_case("ReplyDataShowsNothing",
                   afs_request(7004, 12, xdr_string("carol")),
                   afs_reply(7004, xdr_words({1, 2, 3})),
                   "KAUTH Reply: get-pw (12)",
                   afs_lines("Kerberos Authentication Server", "Reply", "Operation: get-pw (12)")),
    };
}

const int registered = add_exchange_samples("afs_prot", prot_cases()) &&
                       add_exchange_samples("afs_vldb", vldb_cases()) &&
                       add_exchange_samples("afs_kauth", kauth_cases());
INSTANTIATE_TEST_SUITE_P(AfsProtection, DecodedFrames, testing::ValuesIn(prot_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(AfsVolumeLocation, DecodedFrames, testing::ValuesIn(vldb_cases()), case_name());
INSTANTIATE_TEST_SUITE_P(AfsAuthentication, DecodedFrames, testing::ValuesIn(kauth_cases()), case_name());

}  // namespace
