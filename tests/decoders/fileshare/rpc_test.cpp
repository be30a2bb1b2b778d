// ONC RPC: recognising calls and replies, matching replies to their calls, the header, the credentials
// and the counted XDR items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversation.h"
#include "decoder-harness.h"
#include "rpc-frames.h"

namespace {

constexpr uint32_t portmap = 100000;
constexpr uint32_t ypserv = 100004;
constexpr uint32_t getport = 3;

std::vector<uint8_t> getport_call(uint32_t xid)
{
    return udp_call(rpc_call(xid, portmap, 2, getport, xdr_words({ypserv, 2, 17, 0})));
}

// The RPC lines of an accepted reply with an empty verifier, after the XID.
std::vector<std::string_view> reply_header(std::initializer_list<std::string_view> after_verifier)
{
    std::vector<std::string_view> out = {"    Message Type: Reply (1)",
                                         "    Program: PORTMAP (100000)",
                                         "    Program Version: 2",
                                         "    Procedure: GETPORT (3)",
                                         "    Reply State: accepted (0)",
                                         "    Verifier",
                                         "        Flavor: AUTH_NULL (0)",
                                         "        Length: 0"};
    out.insert(out.end(), after_verifier);
    return out;
}

std::string joined(std::initializer_list<std::string_view> before, const std::vector<std::string_view> &middle,
                   std::initializer_list<std::string_view> after)
{
    std::string out = lines(before);
    for (std::string_view line : middle)
        out += std::string(line) + "\n";
    return out + lines(after);
}

const char *const udp_call_info = "Source port: 40001  Destination port: 111";
const char *const udp_reply_info = "Source port: 111  Destination port: 40001";

// A thousand and one distinct calls from one client: the first has left the ring.
std::vector<std::vector<uint8_t>> calls_1_to_1001()
{
    std::vector<std::vector<uint8_t>> calls;
    for (uint32_t xid = 1; xid <= 1001; xid++)
        calls.push_back(getport_call(xid));
    return calls;
}

std::vector<tree_case> rpc_cases()
{
    const std::vector<uint8_t> unix_credentials = xdr_words({1, 32, 0x1234abcd}) + xdr_string("host") +
                                                  xdr_words({0, 10, 2, 1, 2});
    const std::vector<std::string_view> getport_results = {
        "Portmap", "    Program Version: 2", "    Procedure: GETPORT (3)", "    Port: 111"};
    return {
        {"CallWithUnixCredentials",
         udp_call(rpc_call(0x11, portmap, 2, 0, {}, unix_credentials)),
         "PORTMAP",
         "V2 NULL Call XID 0x11",
         lines({"Remote Procedure Call",
                "    XID: 0x11 (17)",
                "    Message Type: Call (0)",
                "    RPC Version: 2",
                "    Program: PORTMAP (100000)",
                "    Program Version: 2",
                "    Procedure: NULL (0)",
                "    Credentials",
                "        Flavor: AUTH_UNIX (1)",
                "        Length: 32",
                "        Stamp: 0x1234abcd",
                "        Machine Name: host",
                "            length: 4",
                "            contents: host",
                "        UID: 0",
                "        GID: 10",
                "        Auxiliary GIDs",
                "            GID: 1",
                "            GID: 2",
                "    Verifier",
                "        Flavor: AUTH_NULL (0)",
                "        Length: 0",
                "Portmap",
                "    Program Version: 2",
                "    Procedure: NULL (0)"})},
        {"OpaqueCredentials",
         udp_call(rpc_call(0x12, portmap, 2, 0, {}, xdr_words({2, 6, 0xdeadbeef, 0x01020000}))),
         "PORTMAP",
         "V2 NULL Call XID 0x12",
         lines({"    Credentials",
                "        Flavor: AUTH_SHORT (2)",
                "        Length: 6",
                "        opaque data",
                "    Verifier",
                "        Flavor: AUTH_NULL (0)",
                "        Length: 0",
                "Portmap",
                "    Program Version: 2",
                "    Procedure: NULL (0)"})},
        // Credentials longer than the packet end the header: the rest is data, not the program's arguments.
        {"CredentialsCutShortEndTheHeader",
         udp_call(rpc_call(0x13, portmap, 2, 0, {}, xdr_words({1, 400, 0}))),
         "PORTMAP",
         "V2 NULL Call XID 0x13",
         lines({"    Procedure: NULL (0)", "    " + raw_data_line(20)})},
        {"UnknownProcedureIsNamedByNumber",
         udp_call(rpc_call(0x14, portmap, 2, 9, xdr_words({7}))),
         "PORTMAP",
         "V2 proc-9 Call XID 0x14",
         lines({"Portmap", "    Program Version: 2", "    Procedure: proc-9 (9)", "    " + raw_data_line(4)})},
        // Recognised but cut short before its procedure: shown, not remembered.
        {"CallCutBeforeItsProcedure",
         udp_call(xdr_words({0x15, 0, 2, portmap, 2})),
         "PORTMAP",
         udp_call_info,
         lines({"Remote Procedure Call",
                "    XID: 0x15 (21)",
                "    Message Type: Call (0)",
                "    RPC Version: 2",
                "    Program: PORTMAP (100000)",
                "    Program Version: 2"})},

        // ---- Not RPC: the dispatch goes on, and the payload shows as data.
        {"FifteenBytesAreNotACall",
         udp_call(xdr_words({0x16, 0, 2}) + hex("000186")),
         "UDP",
         udp_call_info,
         lines({raw_data_line(15)})},
        {"RpcVersion3IsNotRpc",
         udp_call(xdr_words({0x17, 0, 3, portmap, 2, 0, 0, 0, 0, 0})),
         "UDP",
         udp_call_info,
         lines({raw_data_line(40)})},
        {"UnregisteredProgramIsNotRpc",
         udp_call(rpc_call(0x18, 300000, 1, 0)),
         "UDP",
         udp_call_info,
         lines({raw_data_line(40)})},
        {"OtherMessageTypeIsNotRpc",
         udp_call(xdr_words({0x19, 2, 2, portmap, 2, 0})),
         "UDP",
         udp_call_info,
         lines({raw_data_line(24)})},
        {"ReplyWithoutItsCallIsNotRpc",
         udp_reply(rpc_reply(0x20, 0, xdr_words({111}))),
         "UDP",
         udp_reply_info,
         lines({raw_data_line(28)})},

        // ---- Replies matched to their calls.
        {"ReplyTakesItsCallsProcedure",
         udp_reply(rpc_reply(0x21, 0, xdr_words({111}))),
         "PORTMAP",
         "V2 GETPORT Reply XID 0x21",
         joined({"Remote Procedure Call", "    XID: 0x21 (33)"},
                reply_header({"    Accept State: RPC executed successfully (0)"}),
                {"Portmap", "    Program Version: 2", "    Procedure: GETPORT (3)", "    Port: 111"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {getport_call(0x21)}},
        // The server's address is not compared.
        {"ReplyFromAnotherServerMatches",
         udp_reply(rpc_reply(0x22, 0, xdr_words({111})), 3),
         "PORTMAP",
         "V2 GETPORT Reply XID 0x22",
         lines({"Portmap", "    Program Version: 2", "    Procedure: GETPORT (3)", "    Port: 111"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {getport_call(0x22)}},
        {"ReplyToAnotherClientPortIsNotRpc",
         udp_reply(rpc_reply(0x23, 0, xdr_words({111})), 2, 40002),
         "UDP",
         "Source port: 111  Destination port: 40002",
         lines({raw_data_line(28)}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {getport_call(0x23)}},
        {"ReplyToTheOldestOf1001CallsIsNotRpc",
         udp_reply(rpc_reply(1, 0, xdr_words({111}))),
         "UDP",
         udp_reply_info,
         lines({raw_data_line(28)}),
         KVN_ENCAP_ETHER,
         {},
         0,
         calls_1_to_1001()},
        {"ReplyToTheSecondOf1001CallsMatches",
         udp_reply(rpc_reply(2, 0, xdr_words({111}))),
         "PORTMAP",
         "V2 GETPORT Reply XID 0x2",
         "",
         KVN_ENCAP_ETHER,
         {},
         0,
         calls_1_to_1001()},
        {"SecondCallWithTheSameXidIsADuplicate",
         getport_call(0x24),
         "PORTMAP",
         "V2 GETPORT Call XID 0x24 dup XID 0x24",
         "",
         KVN_ENCAP_ETHER,
         {},
         0,
         {getport_call(0x24)}},
        {"SecondReplyIsADuplicate",
         udp_reply(rpc_reply(0x25, 0, xdr_words({111}))),
         "PORTMAP",
         "V2 GETPORT Reply XID 0x25 dup XID 0x25",
         "",
         KVN_ENCAP_ETHER,
         {},
         0,
         {getport_call(0x25), udp_reply(rpc_reply(0x25, 0, xdr_words({111})))}},
        // The reply decoder runs whatever the states say: here it finds a port, and then nothing.
        {"AcceptState1StillCallsTheReplyDecoder",
         udp_reply(rpc_reply(0x26, 1, xdr_words({111}))),
         "PORTMAP",
         "V2 GETPORT Reply XID 0x26",
         joined({"    XID: 0x26 (38)"},
                reply_header({"    Accept State: remote hasn't exported program (1)"}),
                {"Portmap", "    Program Version: 2", "    Procedure: GETPORT (3)", "    Port: 111"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {getport_call(0x26)}},
        {"AcceptState1WithNothingAfterIt",
         udp_reply(rpc_reply(0x27, 1)),
         "PORTMAP",
         "V2 GETPORT Reply XID 0x27",
         lines({"    Accept State: remote hasn't exported program (1)",
                "Portmap",
                "    Program Version: 2",
                "    Procedure: GETPORT (3)"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {getport_call(0x27)}},
        {"VersionMismatchShowsTheRange",
         udp_reply(rpc_reply(0x28, 2, xdr_words({2, 4}))),
         "PORTMAP",
         "V2 GETPORT Reply XID 0x28",
         lines({"    Accept State: remote can't support version # (2)",
                "    Program Version (Minimum): 2",
                "    Program Version (Maximum): 4",
                "Portmap",
                "    Program Version: 2",
                "    Procedure: GETPORT (3)"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {getport_call(0x28)}},
        {"VersionRangeCutShort",
         udp_reply(rpc_reply(0x29, 2, xdr_words({2}))),
         "PORTMAP",
         "V2 GETPORT Reply XID 0x29",
         joined({"    XID: 0x29 (41)"}, reply_header({"    Accept State: remote can't support version # (2)"}), {}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {getport_call(0x29)}},
        // A verifier cut short: its words are not taken for the accept state.
        {"VerifierCutShortEndsTheHeader",
         udp_reply(xdr_words({0x2c, 1, 0, 1, 400})),
         "PORTMAP",
         "V2 GETPORT Reply XID 0x2c",
         lines({"    Procedure: GETPORT (3)", "    Reply State: accepted (0)", "    " + raw_data_line(8)}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {getport_call(0x2c)}},
        {"DeniedForRpcVersion",
         udp_reply(xdr_words({0x2a, 1, 1, 0, 2, 2})),
         "PORTMAP",
         "V2 GETPORT Reply XID 0x2a",
         lines({"    Reply State: denied (1)",
                "    Reject State: RPC_MISMATCH (0)",
                "    RPC Version (Minimum): 2",
                "    RPC Version (Maximum): 2",
                "Portmap",
                "    Program Version: 2",
                "    Procedure: GETPORT (3)"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {getport_call(0x2a)}},
        {"DeniedForCredentials",
         udp_reply(xdr_words({0x2b, 1, 1, 1, 1})),
         "PORTMAP",
         "V2 GETPORT Reply XID 0x2b",
         lines({"    Reply State: denied (1)",
                "    Reject State: AUTH_ERROR (1)",
                "    Auth State: bad credential (seal broken) (1)",
                "Portmap",
                "    Program Version: 2",
                "    Procedure: GETPORT (3)"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {getport_call(0x2b)}},

        // ---- TCP: a record mark before each message, one message per segment.
        {"TcpCallAfterItsRecordMark",
         tcp_call(rpc_call(0x30, portmap, 2, 0)),
         "PORTMAP",
         "V2 NULL Call XID 0x30",
         lines({"Remote Procedure Call",
                "    Last Fragment: Yes",
                "    Fragment Length: 40",
                "    XID: 0x30 (48)",
                "    Message Type: Call (0)",
                "    RPC Version: 2",
                "    Program: PORTMAP (100000)",
                "    Program Version: 2",
                "    Procedure: NULL (0)",
                "    Credentials",
                "        Flavor: AUTH_NULL (0)",
                "        Length: 0",
                "    Verifier",
                "        Flavor: AUTH_NULL (0)",
                "        Length: 0",
                "Portmap",
                "    Program Version: 2",
                "    Procedure: NULL (0)"})},
        {"TcpReply",
         tcp_reply(rpc_reply(0x31, 0, xdr_words({111}))),
         "PORTMAP",
         "V2 GETPORT Reply XID 0x31",
         joined({"Remote Procedure Call", "    Last Fragment: Yes", "    Fragment Length: 28", "    XID: 0x31 (49)"},
                reply_header({"    Accept State: RPC executed successfully (0)"}),
                {"Portmap", "    Program Version: 2", "    Procedure: GETPORT (3)", "    Port: 111"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {tcp_call(rpc_call(0x31, portmap, 2, getport, xdr_words({ypserv, 2, 6, 0})))}},
        {"TcpSecondRecordIsData",
         tcp_call(rpc_call(0x32, portmap, 2, 0) + xdr_words({0x80000004, 7})),
         "PORTMAP",
         "V2 NULL Call XID 0x32",
         lines({"Portmap", "    Program Version: 2", "    Procedure: NULL (0)", "    " + raw_data_line(8)})},
        // A segment without its record mark is not recognised.
        {"TcpCallWithoutRecordMarkIsNotRpc",
         tcp_call_unmarked(rpc_call(0x33, portmap, 2, 0)),
         "TCP",
         "40001 > 111 [PSH, ACK] Seq=1000 Ack=0 Win=8192 Len=40",
         lines({raw_data_line(40)})},

        // ---- Counted strings, through a program's arguments.
        {"StringOfTenWithSixCaptured",
         udp_call(rpc_call(0x40, ypserv, 2, 3, xdr_words({10}) + hex("616263646566"))),
         "YPSERV",
         "V2 MATCH Call XID 0x40",
         lines({"Yellow Pages Service",
                "    Program Version: 2",
                "    Procedure: MATCH (3)",
                "    Domain: abcdef<TRUNCATED>",
                "        length: 10",
                "        contents: abcdef<TRUNCATED>",
                "    Map Name: <TRUNCATED>",
                "        length: <TRUNCATED>",
                "    Key: <TRUNCATED>",
                "        length: <TRUNCATED>"}),
         KVN_ENCAP_ETHER,
         {},
         200},
        {"EmptyStringHasNoFill",
         udp_call(rpc_call(0x41, ypserv, 2, 4, xdr_string("") + xdr_string("hosts"))),
         "YPSERV",
         "V2 FIRST Call XID 0x41",
         lines({"Yellow Pages Service",
                "    Program Version: 2",
                "    Procedure: FIRST (4)",
                "    Domain: <EMPTY>",
                "        length: 0",
                "        contents: <EMPTY>",
                "    Map Name: hosts",
                "        length: 5",
                "        contents: hosts",
                "        fill bytes: opaque data"})},
        {"FillCutShort",
         udp_call(rpc_call(0x42, ypserv, 2, 1, xdr_words({5}) + hex("6e69732e6f"))),
         "YPSERV",
         "V2 DOMAIN Call XID 0x42",
         lines({"    Domain: nis.o",
                "        length: 5",
                "        contents: nis.o",
                "        fill bytes: opaque data<TRUNCATED>"}),
         KVN_ENCAP_ETHER,
         {},
         200},
    };
}

const int samples_added = add_samples("rpc", rpc_cases());

// Calls followed by their replies, numbered in order, so that the every-prefix test and the fuzz
// seeds (run in name order) reach reply matching over UDP and TCP.
int add_exchanges()
{
    const std::vector<uint8_t> getport_reply = udp_reply(rpc_reply(0x60, 0, xdr_words({834})));
    const std::vector<uint8_t> tcp_getport = rpc_call(0x61, portmap, 2, getport, xdr_words({ypserv, 2, 6, 0}));
    const std::vector<uint8_t> match_arguments = xdr_string("orv") + xdr_string("hosts") + xdr_string("alpha");
    const std::vector<std::pair<const char *, std::vector<std::vector<uint8_t>>>> exchanges = {
        {"UdpGetport", {getport_call(0x60), getport_reply, getport_reply}},
        {"TcpGetport", {tcp_call(tcp_getport), tcp_reply(rpc_reply(0x61, 0, xdr_words({834})))}},
        {"PortmapDump",
         {udp_call(rpc_call(0x62, portmap, 2, 4)),
          udp_reply(rpc_reply(0x62, 0, xdr_words({1, portmap, 2, 6, 111, 1, ypserv, 2, 17, 834, 0})))}},
        {"RpcbindDump",
         {tcp_call(rpc_call(0x63, portmap, 3, 4)),
          tcp_reply(rpc_reply(0x63,
                              0,
                              xdr_words({1, portmap, 4}) + xdr_string("tcp") + xdr_string("0.0.0.0.0.111") +
                                  xdr_string("superuser") + xdr_words({0})))}},
        {"VersionMismatch", {getport_call(0x64), udp_reply(rpc_reply(0x64, 2, xdr_words({2, 4})))}},
        {"Denied", {getport_call(0x65), udp_reply(xdr_words({0x65, 1, 1, 0, 2, 2}))}},
        {"YpservMatch",
         {udp_call(rpc_call(0x66, ypserv, 2, 3, match_arguments)),
          udp_reply(rpc_reply(0x66, 0, xdr_words({1}) + xdr_string("10.0.0.7 alpha")))}},
        {"BootparamsWhoami",
         {udp_call(rpc_call(0x67, 100026, 1, 1, xdr_words({1, 10, 0, 0, 9}))),
          udp_reply(rpc_reply(0x67, 0, xdr_string("client") + xdr_string("lab") + xdr_words({1, 10, 0, 0, 254})))}},
    };
    for (const auto &[name, frames] : exchanges)
        for (size_t i = 0; i < frames.size(); i++)
            add_sample(std::string("rpc.") + name + "." + std::to_string(i + 1), KVN_ENCAP_ETHER, frames[i]);
    return TRUE;
}
const int exchanges_added = add_exchanges();

INSTANTIATE_TEST_SUITE_P(Rpc, DecodedFrames, testing::ValuesIn(rpc_cases()), case_name());

// Decodes frames in order as one capture; returns the last one's decode.
decoded_frame decode_capture(const std::vector<std::vector<uint8_t>> &frames)
{
    decoders_startup();
    conversation_table_reset();
    packet_run_init_routines();
    decoded_frame out;
    for (const std::vector<uint8_t> &frame : frames)
        out = decode_frame(frame);
    return out;
}

TEST(Rpc, DuplicatesCarryHiddenItems)
{
    decode_capture({getport_call(0x50), getport_call(0x50)});
    auto dup = last_fields("rpc.dup");
    auto call_dup = last_fields("rpc.call.dup");
    ASSERT_EQ(dup.size(), 1u);
    ASSERT_EQ(call_dup.size(), 1u);
    EXPECT_EQ(dup[0]->value.uinteger, 0x50u);
    EXPECT_FALSE(dup[0]->visible);
    EXPECT_EQ(last_fields("rpc.reply.dup").size(), 0u);

    std::vector<uint8_t> reply = udp_reply(rpc_reply(0x50, 0, xdr_words({111})));
    decode_capture({getport_call(0x50), reply, reply});
    EXPECT_EQ(last_fields("rpc.reply.dup").size(), 1u);
    EXPECT_EQ(last_fields("rpc.call.dup").size(), 0u);
}

// The record mark lies in the RPC subtree, over the four bytes before the message.
TEST(Rpc, RecordMarkPrecedesTheMessage)
{
    decode_frame(tcp_call(rpc_call(0x51, portmap, 2, 0)));
    auto rpc = last_fields("rpc");
    auto mark = last_fields("rpc.lastfrag");
    auto length = last_fields("rpc.fraglen");
    ASSERT_EQ(rpc.size(), 1u);
    ASSERT_EQ(mark.size(), 1u);
    ASSERT_EQ(length.size(), 1u);
    EXPECT_EQ(mark[0]->start, rpc[0]->start - 4);
    EXPECT_EQ(mark[0]->length, 4);
    EXPECT_EQ(length[0]->start, rpc[0]->start - 4);
    EXPECT_EQ(length[0]->value.uinteger, 40u);
    // The RPC item ends where the header does.
    EXPECT_EQ(rpc[0]->length, 40);
}

// A string item's value is the copied part, for filters.
TEST(Rpc, StringValueIsTheCopiedBytes)
{
    decode_frame(udp_call(rpc_call(0x52, ypserv, 2, 3, xdr_words({10}) + hex("616263646566"))), KVN_ENCAP_ETHER, 200);
    auto domain = last_fields("ypserv.domain");
    ASSERT_EQ(domain.size(), 1u);
    EXPECT_STREQ(domain[0]->value.string, "abcdef");
    EXPECT_FALSE(domain[0]->visible);
}

}  // namespace
