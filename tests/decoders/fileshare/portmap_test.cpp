// Portmap and rpcbind: the mapping calls, their replies and the two dump lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"
#include "rpc-frames.h"

namespace {

constexpr uint32_t portmap = 100000;

std::vector<uint8_t> call(uint32_t xid, uint32_t version, uint32_t procedure, const std::vector<uint8_t> &arguments)
{
    return udp_call(rpc_call(xid, portmap, version, procedure, arguments));
}

std::vector<uint8_t> reply(uint32_t xid, const std::vector<uint8_t> &results)
{
    return udp_reply(rpc_reply(xid, 0, results));
}

// The program's part of a version 2 message: its item, version and procedure, then the lines given.
std::string portmap_part(const char *procedure, std::initializer_list<std::string_view> more, int version = 2)
{
    return "Portmap\n    Program Version: " + std::to_string(version) + "\n    Procedure: " + procedure + "\n" +
           lines(more);
}

std::vector<tree_case> portmap_cases()
{
    const std::vector<uint8_t> rpcb_entry = xdr_words({portmap, 4}) + xdr_string("tcp") + xdr_string("0.0.0.0.0.111") +
                                            xdr_string("superuser");
    const std::vector<std::string_view> rpcb_lines = {
        "    RPCB",
        "        Program: PORTMAP (100000)",
        "        Version: 4",
        "        Network Id: tcp",
        "            length: 3",
        "            contents: tcp",
        "            fill bytes: opaque data",
        "        Universal Address: 0.0.0.0.0.111",
        "            length: 13",
        "            contents: 0.0.0.0.0.111",
        "            fill bytes: opaque data",
        "        Owner of this Service: superuser",
        "            length: 9",
        "            contents: superuser",
        "            fill bytes: opaque data",
    };
    std::string dump_reply_tree = portmap_part("DUMP (4)", {"    Value Follows: Yes"}, 3);
    for (std::string_view line : rpcb_lines)
        dump_reply_tree += std::string(line) + "\n";
    // The word 2 is shown, and ends the list.
    dump_reply_tree += lines({"    Value Follows: Yes", "    Data (4 bytes)"});
    return {
        {"GetportByShortName",
         call(1, 2, 3, xdr_words({100004, 2, 17, 0})),
         "PORTMAP",
         "V2 GETPORT Call XID 0x1",
         portmap_part("GETPORT (3)",
                      {"    Program: YPSERV (100004)", "    Version: 2", "    Proto: UDP (17)", "    Port: 0"})},
        {"GetportUnknownProgram",
         call(2, 2, 3, xdr_words({123456, 1, 6, 0})),
         "PORTMAP",
         "V2 GETPORT Call XID 0x2",
         portmap_part("GETPORT (3)",
                      {"    Program: Unknown (123456)", "    Version: 1", "    Proto: TCP (6)", "    Port: 0"})},
        {"GetportPrintsUnsigned",
         call(3, 2, 3, xdr_words({0x80000001u, 1, 17, 0})),
         "PORTMAP",
         "V2 GETPORT Call XID 0x3",
         portmap_part("GETPORT (3)",
                      {"    Program: Unknown (2147483649)", "    Version: 1", "    Proto: UDP (17)", "    Port: 0"})},
        {"SetPrintsSigned",
         call(4, 2, 1, xdr_words({0x80000001u, 1, 17, 2049})),
         "PORTMAP",
         "V2 SET Call XID 0x4",
         portmap_part(
             "SET (1)",
             {"    Program: Unknown (-2147483647)", "    Version: 1", "    Proto: UDP (17)", "    Port: 2049"})},
        {"UnsetShowsTheProtocolNumber",
         call(5, 2, 2, xdr_words({100004, 2, 17, 0})),
         "PORTMAP",
         "V2 UNSET Call XID 0x5",
         portmap_part("UNSET (2)",
                      {"    Program: YPSERV (100004)", "    Version: 2", "    Protocol: 17", "    Port: 0"})},
        {"SetReplyAnswers",
         reply(6, xdr_words({1})),
         "PORTMAP",
         "V2 SET Reply XID 0x6",
         portmap_part("SET (1)", {"    Answer: True"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {call(6, 2, 1, xdr_words({100004, 2, 17, 700}))}},
        {"GetportReplyIsThePort",
         reply(7, xdr_words({2049})),
         "PORTMAP",
         "V2 GETPORT Reply XID 0x7",
         portmap_part("GETPORT (3)", {"    Port: 2049"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {call(7, 2, 3, xdr_words({100003, 3, 17, 0}))}},
        {"GetportCallOf12BytesAddsNothing",
         call(8, 2, 3, xdr_words({100004, 2, 17})),
         "PORTMAP",
         "V2 GETPORT Call XID 0x8",
         portmap_part("GETPORT (3)", {"    Data (12 bytes)"})},
        // Version 1 names its procedures only.
        {"Version1ArgumentsAreData",
         udp_call(rpc_call(9, portmap, 1, 3, xdr_words({100004, 2, 17, 0}))),
         "PORTMAP",
         "V1 GETPORT Call XID 0x9",
         portmap_part("GETPORT (3)", {"    Data (16 bytes)"}, 1)},
        // The list ends at the word 0 after the second entry, whatever follows.
        {"DumpOfTwoEntries",
         reply(10, xdr_words({1, portmap, 2, 6, 111, 1, 100004, 2, 17, 834, 0, 1, portmap, 2, 6, 111})),
         "PORTMAP",
         "V2 DUMP Reply XID 0xa",
         portmap_part("DUMP (4)",
                      {"    Value Follows: Yes",
                       "    Map Entry: PORTMAP (100000) V2",
                       "        Program: PORTMAP (100000)",
                       "        Version: 2",
                       "        Protocol: TCP (0x06)",
                       "        Port: 111",
                       "    Value Follows: Yes",
                       "    Map Entry: YPSERV (100004) V2",
                       "        Program: YPSERV (100004)",
                       "        Version: 2",
                       "        Protocol: UDP (0x11)",
                       "        Port: 834",
                       "    Value Follows: No",
                       "    Data (20 bytes)"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {call(10, 2, 4, {})}},
        {"DumpEntryCutShort",
         reply(11, xdr_words({1, portmap, 2})),
         "PORTMAP",
         "V2 DUMP Reply XID 0xb",
         portmap_part("DUMP (4)", {"    Value Follows: Yes", "    Data (8 bytes)"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {call(11, 2, 4, {})}},
        {"RpcbindDumpEndsAtTwo",
         udp_reply(rpc_reply(12, 0, xdr_words({1}) + rpcb_entry + xdr_words({2, 1}))),
         "PORTMAP",
         "V3 DUMP Reply XID 0xc",
         dump_reply_tree,
         KVN_ENCAP_ETHER,
         {},
         0,
         {call(12, 3, 4, {})}},
        {"GetaddrCall", udp_call(rpc_call(13, portmap, 4, 3, rpcb_entry)), "PORTMAP", "V4 GETADDR Call XID 0xd", ""},
        {"GetaddrReply",
         udp_reply(rpc_reply(14, 0, xdr_string("127.0.0.1.8.1"))),
         "PORTMAP",
         "V4 GETADDR Reply XID 0xe",
         portmap_part("GETADDR (3)",
                      {"    Universal Address: 127.0.0.1.8.1",
                       "        length: 13",
                       "        contents: 127.0.0.1.8.1",
                       "        fill bytes: opaque data"},
                      4),
         KVN_ENCAP_ETHER,
         {},
         0,
         {udp_call(rpc_call(14, portmap, 4, 3, rpcb_entry))}},
    };
}

const int samples_added = add_samples("portmap", portmap_cases());

INSTANTIATE_TEST_SUITE_P(Portmap, DecodedFrames, testing::ValuesIn(portmap_cases()), case_name());

// A program is named by the short name of the decoder that registered it.
TEST(Portmap, NfsIsNamedOnceItsDecoderRegistersIt)
{
    decode_frame(udp_call(rpc_call(15, portmap, 2, 3, xdr_words({100003, 3, 17, 0}))));
    auto program = last_fields("portmap.prog");
    ASSERT_EQ(program.size(), 1u);
    std::string expected = field_id("nfs") >= 0 ? "Program: NFS (100003)" : "Program: Unknown (100003)";
    EXPECT_STREQ(program[0]->label, expected.c_str());
}

}  // namespace
