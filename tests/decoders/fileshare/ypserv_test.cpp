// Yellow Pages Service: the domain, FIRST, NEXT and MATCH arguments and results.
#include <gtest/gtest.h>

#include <vector>

#include "decoder-harness.h"
#include "rpc-frames.h"

namespace {

constexpr uint32_t ypserv = 100004;

std::vector<uint8_t> match_call(uint32_t xid)
{
    return udp_call(rpc_call(xid, ypserv, 2, 3, xdr_string("orv") + xdr_string("hosts") + xdr_string("alpha")));
}

std::vector<tree_case> ypserv_cases()
{
    const auto string_lines = [](const char *name, const char *text, const char *length, bool fill) {
        std::string out = lines({std::string("    ") + name + ": " + text,
                                 std::string("        length: ") + length,
                                 std::string("        contents: ") + text});
        return fill ? out + lines({"        fill bytes: opaque data"}) : out;
    };
    const std::string header = lines({"Yellow Pages Service", "    Program Version: 2"});
    return {
        // Decoded without a tree too, where the call decoder adds and consumes nothing.
        {"MatchCall",
         match_call(1),
         "YPSERV",
         "V2 MATCH Call XID 0x1",
         header + lines({"    Procedure: MATCH (3)"}) + string_lines("Domain", "orv", "3", true) +
             string_lines("Map Name", "hosts", "5", true) + string_lines("Key", "alpha", "5", true)},
        {"MatchReply",
         udp_reply(rpc_reply(2, 0, xdr_words({1}) + xdr_string("10.0.0.7 alpha"))),
         "YPSERV",
         "V2 MATCH Reply XID 0x2",
         header + lines({"    Procedure: MATCH (3)", "    Status: Ok"}) +
             string_lines("Value", "10.0.0.7 alpha", "14", true),
         KVN_ENCAP_ETHER,
         {},
         0,
         {match_call(2)}},
        // Only 1 is success: "no such key" (-3) and "no more" (2) fail.
        {"NoSuchKeyFails",
         udp_reply(rpc_reply(3, 0, xdr_words({0xfffffffdu}) + xdr_string(""))),
         "YPSERV",
         "V2 MATCH Reply XID 0x3",
         header + lines({"    Procedure: MATCH (3)",
                         "    Status: Failed",
                         "    Value: <EMPTY>",
                         "        length: 0",
                         "        contents: <EMPTY>"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {match_call(3)}},
        {"NoMoreFails",
         udp_reply(rpc_reply(4, 0, xdr_words({2}) + xdr_string("") + xdr_string(""))),
         "YPSERV",
         "V2 NEXT Reply XID 0x4",
         header + lines({"    Procedure: NEXT (5)",
                         "    Status: Failed",
                         "    Value: <EMPTY>",
                         "        length: 0",
                         "        contents: <EMPTY>",
                         "    Key: <EMPTY>",
                         "        length: 0",
                         "        contents: <EMPTY>"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {udp_call(rpc_call(4, ypserv, 2, 5, xdr_string("orv") + xdr_string("hosts") + xdr_string("alpha")))}},
        {"FirstReplyHasValueAndKey",
         udp_reply(rpc_reply(5, 0, xdr_words({1}) + xdr_string("v") + xdr_string("k"))),
         "YPSERV",
         "V2 FIRST Reply XID 0x5",
         header + lines({"    Procedure: FIRST (4)", "    Status: Ok"}) + string_lines("Value", "v", "1", true) +
             string_lines("Key", "k", "1", true),
         KVN_ENCAP_ETHER,
         {},
         0,
         {udp_call(rpc_call(5, ypserv, 2, 4, xdr_string("orv") + xdr_string("hosts")))}},
        {"DomainReply",
         udp_reply(rpc_reply(6, 0, xdr_words({1}))),
         "YPSERV",
         "V2 DOMAIN Reply XID 0x6",
         header + lines({"    Procedure: DOMAIN (1)", "    Serves Domain: Yes"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {udp_call(rpc_call(6, ypserv, 2, 1, xdr_string("orv")))}},
        {"StatusCutShort",
         udp_reply(rpc_reply(7, 0)),
         "YPSERV",
         "V2 MATCH Reply XID 0x7",
         header + lines({"    Procedure: MATCH (3)"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {match_call(7)}},
        {"Version1NamesOnly",
         udp_call(rpc_call(8, ypserv, 1, 3, xdr_string("orv"))),
         "YPSERV",
         "V1 MATCH Call XID 0x8",
         lines({"Yellow Pages Service", "    Program Version: 1", "    Procedure: MATCH (3)", "    Data (8 bytes)"})},
    };
}

const int samples_added = add_samples("ypserv", ypserv_cases());

INSTANTIATE_TEST_SUITE_P(Ypserv, DecodedFrames, testing::ValuesIn(ypserv_cases()), case_name());

}  // namespace
