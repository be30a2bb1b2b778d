// The RPC programs known by name only: NLM, stat, ypbind and ypxfr.
#include <gtest/gtest.h>

#include <vector>

#include "decoder-harness.h"
#include "rpc-frames.h"

namespace {

std::vector<tree_case> named_program_cases()
{
    return {
        {"NlmLock",
         udp_call(rpc_call(1, 100021, 3, 2, xdr_words({7}))),
         "NLM",
         "V3 LOCK Call XID 0x1",
         lines({"Network Lock Manager Protocol",
                "    Program Version: 3",
                "    Procedure: LOCK (2)",
                "    Data (4 bytes)"})},
        {"NlmFreeAll", udp_call(rpc_call(2, 100021, 3, 23)), "NLM", "V3 FREE_ALL Call XID 0x2", ""},
        // Version 4 is not registered: still RPC, its procedures by number.
        {"NlmVersion4IsNamedByNumber",
         udp_call(rpc_call(3, 100021, 4, 2, xdr_words({7, 8}))),
         "NLM",
         "V4 proc-2 Call XID 0x3",
         lines({"Network Lock Manager Protocol",
                "    Program Version: 4",
                "    Procedure: proc-2 (2)",
                "    Data (8 bytes)"})},
        {"NlmHasNoProcedure16", udp_call(rpc_call(4, 100021, 3, 16)), "NLM", "V3 proc-16 Call XID 0x4", ""},
        {"StatNotify",
         udp_call(rpc_call(5, 100024, 1, 6)),
         "STAT",
         "V1 NOTIFY Call XID 0x5",
         lines({"Status Service", "    Program Version: 1", "    Procedure: NOTIFY (6)"})},
        {"YpbindVersion1", udp_call(rpc_call(6, 100007, 1, 1)), "YPBIND", "V1 DOMAIN Call XID 0x6", ""},
        {"YpbindVersion2",
         udp_call(rpc_call(7, 100007, 2, 2)),
         "YPBIND",
         "V2 SETDOMAIN Call XID 0x7",
         lines({"Yellow Pages Bind", "    Program Version: 2", "    Procedure: SETDOMAIN (2)"})},
        {"YpxfrGetmap",
         udp_call(rpc_call(8, 100069, 1, 1)),
         "YPXFR",
         "V1 GETMAP Call XID 0x8",
         lines({"Yellow Pages Transfer", "    Program Version: 1", "    Procedure: GETMAP (1)"})},
    };
}

const int samples_added = add_samples("rpc-programs", named_program_cases());

INSTANTIATE_TEST_SUITE_P(RpcPrograms, DecodedFrames, testing::ValuesIn(named_program_cases()), case_name());

}  // namespace
