// Boot Parameters: the WHOAMI and GETFILE arguments and results, and its addresses.
#include <gtest/gtest.h>

#include <vector>

#include "decoder-harness.h"
#include "rpc-frames.h"

namespace {

constexpr uint32_t bootparams = 100026;

// An IPv4 address as bootparams sends it: type 1, then each byte in a word of its own.
std::vector<uint8_t> address(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return xdr_words({1, a, b, c, d});
}

std::vector<tree_case> bootparams_cases()
{
    return {
        {"WhoamiCall",
         udp_call(rpc_call(1, bootparams, 1, 1, address(10, 0, 0, 9))),
         "BOOTPARAMS",
         "V1 WHOAMI Call XID 0x1",
         lines({"Boot Parameters",
                "    Program Version: 1",
                "    Procedure: WHOAMI (1)",
                "    Client Address: 10.0.0.9 (10.0.0.9)"})},
        // Only the type word of an address that is not IPv4 is read.
        {"AddressOfType2IsItsTypeWordOnly",
         udp_call(rpc_call(2, bootparams, 1, 1, xdr_words({2, 10, 0, 0, 9}))),
         "BOOTPARAMS",
         "V1 WHOAMI Call XID 0x2",
         lines({"Boot Parameters", "    Program Version: 1", "    Procedure: WHOAMI (1)", "    Data (16 bytes)"})},
        {"AddressCutShort",
         udp_call(rpc_call(3, bootparams, 1, 1, xdr_words({1, 10, 0}))),
         "BOOTPARAMS",
         "V1 WHOAMI Call XID 0x3",
         lines({"Boot Parameters", "    Program Version: 1", "    Procedure: WHOAMI (1)", "    Data (8 bytes)"})},
        {"WhoamiReply",
         udp_reply(rpc_reply(4, 0, xdr_string("client") + xdr_string("lab") + address(10, 0, 0, 254))),
         "BOOTPARAMS",
         "V1 WHOAMI Reply XID 0x4",
         lines({"Boot Parameters",
                "    Program Version: 1",
                "    Procedure: WHOAMI (1)",
                "    Client Host: client",
                "        length: 6",
                "        contents: client",
                "        fill bytes: opaque data",
                "    Client Domain: lab",
                "        length: 3",
                "        contents: lab",
                "        fill bytes: opaque data",
                "    Router Address: 10.0.0.254 (10.0.0.254)"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {udp_call(rpc_call(4, bootparams, 1, 1, address(10, 0, 0, 9)))}},
        {"GetfileCall",
         udp_call(rpc_call(5, bootparams, 1, 2, xdr_string("client") + xdr_string("root"))),
         "BOOTPARAMS",
         "V1 GETFILE Call XID 0x5",
         lines({"Boot Parameters",
                "    Program Version: 1",
                "    Procedure: GETFILE (2)",
                "    Client Host: client",
                "        length: 6",
                "        contents: client",
                "        fill bytes: opaque data",
                "    File ID: root",
                "        length: 4",
                "        contents: root"})},
        {"GetfileReply",
         udp_reply(rpc_reply(6, 0, xdr_string("server") + address(10, 0, 0, 2) + xdr_string("/export/root"))),
         "BOOTPARAMS",
         "V1 GETFILE Reply XID 0x6",
         lines({"Boot Parameters",
                "    Program Version: 1",
                "    Procedure: GETFILE (2)",
                "    Client Host: server",
                "        length: 6",
                "        contents: server",
                "        fill bytes: opaque data",
                "    Client Address: 10.0.0.2 (10.0.0.2)",
                "    File Path: /export/root",
                "        length: 12",
                "        contents: /export/root"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {udp_call(rpc_call(6, bootparams, 1, 2, xdr_string("client") + xdr_string("root")))}},
    };
}

const int samples_added = add_samples("bootparams", bootparams_cases());

INSTANTIATE_TEST_SUITE_P(Bootparams, DecodedFrames, testing::ValuesIn(bootparams_cases()), case_name());

}  // namespace
