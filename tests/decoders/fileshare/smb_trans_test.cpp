// SMB transactions: the words of SMBtrans and SMBtrans2 in both directions, responses named after
// their requests by conversation and MID, and the routing of SMBtrans by its name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"
#include "smb-frames.h"

namespace {

smb_transaction trans_request(const char *name, std::vector<uint16_t> setup = {}, std::vector<uint8_t> parameters = {},
                              std::vector<uint8_t> data = {})
{
    smb_transaction t;
    t.name = name;
    t.setup = std::move(setup);
    t.parameters = std::move(parameters);
    t.data = std::move(data);
    return t;
}

smb_transaction trans_response(std::vector<uint8_t> parameters = {}, std::vector<uint8_t> data = {})
{
    smb_transaction t;
    t.response = true;
    t.parameters = std::move(parameters);
    t.data = std::move(data);
    return t;
}

smb_transaction trans2_request(uint16_t subcommand, std::vector<uint8_t> parameters = {})
{
    smb_transaction t;
    t.command = 0x32;
    t.setup = {subcommand};
    t.parameters = std::move(parameters);
    return t;
}

smb_transaction trans2_response(std::vector<uint8_t> parameters = {}, std::vector<uint8_t> data = {})
{
    smb_transaction t = trans_response(std::move(parameters), std::move(data));
    t.command = 0x32;
    return t;
}

std::vector<uint8_t> to_server(const smb_transaction &t)
{
    return smb_transaction_frame(SMB_TO_SERVER, t);
}

std::vector<uint8_t> from_server(const smb_transaction &t)
{
    return smb_transaction_frame(SMB_FROM_SERVER, t);
}

std::vector<tree_case> trans_cases()
{
    smb_transaction unicode = trans_request("\\PIPE\\other", {}, hex("0102"), hex("616263"));
    unicode.flags2 = 0x8000;
    smb_transaction no_setup = trans2_request(0);
    no_setup.setup = {};
    return {
        // A pipe other than LANMAN: the plain blocks.
        {"PlainBlocks",
         to_server(trans_request("\\PIPE\\other", {}, hex("0102"), hex("616263"))),
         "SMB",
         "\\PIPE\\other Request",
         lines({"    Word Count (WCT): 14",
                "    Total Parameter Count: 2",
                "    Total Data Count: 3",
                "    Max Parameter Count: 0",
                "    Max Data Count: 0",
                "    Max Setup Count: 0",
                "    Reserved1: 0",
                "    Flags: 0x00",
                "        .... .... .... ...0 = Dont disconnect TID",
                "        .... .... .... ..0. = Two way transaction",
                "    Timeout: 0",
                "    Reserved2: 0",
                "    Parameter Count: 2",
                "    Parameter Offset: 76",
                "    Data Count: 3",
                "    Data Offset: 78",
                "    Setup Count: 0",
                "    Reserved3: 0",
                "    Byte Count (BCC): 18",
                "    Transact Name: \\PIPE\\other",
                "    Pad1: 0",
                "    Parameters: \\001\\002",
                "    Data: abc"})},
        // The 16-bit name from the next even offset; its item covers the terminating unit.
        {"UnicodeNameAtOddOffset",
         to_server(unicode),
         "SMB",
         "\\PIPE\\other Request",
         lines({"    Reserved3: 0",
                "    Byte Count (BCC): 30",
                "    Transact Name: \\PIPE\\other",
                "    Parameters: \\001\\002",
                "    Data: abc"})},
        {"ResponseNamedAfterRequest",
         from_server(trans_response(hex("0000"), hex("78"))),
         "SMB",
         "\\PIPE\\other Response",
         lines({"    Word Count (WCT): 10",
                "    Total Parameter Count: 2",
                "    Total Data Count: 1",
                "    Reserved2: 0",
                "    Parameter Count: 2",
                "    Parameter Offset: 56",
                "    Parameter Displacement: 0",
                "    Data Count: 1",
                "    Data Offset: 58",
                "    Data Displacement: 0",
                "    Setup Count: 0",
                "    Reserved3: 0",
                "    Byte Count (BCC): 4",
                "    Pad1: 0",
                "    Parameters: \\000\\000",
                "    Data: x"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {to_server(trans_request("\\PIPE\\other"))}},
        {"ResponseToUnknownMessage",
         from_server(trans_response(hex("0000"), hex("78"))),
         "SMB",
         "Response to unknown message",
         lines({"    Byte Count (BCC): 4", "    Pad1: 0"})},
        // A block whose offset lies past the capture is not shown.
        {"BlockPastCapture",
         smb_frame(SMB_TO_SERVER,
                   [] {
                       std::vector<uint8_t> m = smb_transaction_message(
                           trans_request("\\PIPE\\x", {}, hex("01"), hex("02")));
                       m[32 + 25] = 0xF0;  // the data block's offset, past the message
                       return m;
                   }()),
         "SMB",
         "\\PIPE\\x Request",
         lines({"    Data Offset: 240",
                "    Setup Count: 0",
                "    Reserved3: 0",
                "    Byte Count (BCC): 12",
                "    Transact Name: \\PIPE\\x",
                "    Pad1: 0",
                "    Parameters: \\001",
                "    Pad2: 0: 131"})},
        {"Trans2FindFirst2Request",
         to_server(trans2_request(1, hex("1600"))),
         "SMB",
         "TRANS2_FIND_FIRST2 Request",
         lines({"    Word Count (WCT): 15",
                "    Total Parameter Count: 2",
                "    Total Data Count: 0",
                "    Max Parameter Count: 0",
                "    Max Data Count: 0",
                "    Max Setup Count: 0",
                "    Reserved1: 0",
                "    Flags: 0x00",
                "        .... .... .... ...0 = Dont disconnect TID",
                "        .... .... .... ..0. = Two way transaction",
                "    Timeout: 0",
                "    Reserved2: 0",
                "    Parameter Count: 2",
                "    Parameter Offset: 68",
                "    Data Count: 0",
                "    Data Offset: 70",
                "    Setup Count: 1",
                "    Reserved3: 0",
                "    Setup1: 1",
                "    Byte Count (BCC): 5",
                "    Transact Name: TRANS2_FIND_FIRST2",
                "    Pad1: 0",
                "    Parameters: \\026\\000"})},
        {"Trans2FindFirst2Response",
         from_server(trans2_response(hex("0100"), hex("6162"))),
         "SMB",
         "TRANS2_FIND_FIRST2 response",
         lines({"    Setup Count: 0",
                "    Reserved3: 0",
                "    Byte Count (BCC): 5",
                "    Pad1: 0",
                "    Parameter: \\001\\000",
                "    Pad2: 97",
                "    Data: ab"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {to_server(trans2_request(1))}},
        {"Trans2SubcommandBeyondTable",
         to_server(trans2_request(17)),
         "SMB",
         "no such command Request",
         lines({"    Setup1: 17", "    Byte Count (BCC): 3", "    Transact Name: no such command", "    Pad1: 0"})},
        {"Trans2NoSetupWords",
         to_server(no_setup),
         "SMB",
         "SMBtrans2 Request",
         lines({"    Setup Count: 0",
                "    Reserved3: 0",
                "    Byte Count (BCC): 3",
                "    Transact Name: TRANS2_OPEN",
                "    Pad1: 0"})},
        {"Trans2ResponseUnseen",
         from_server(trans2_response()),
         "SMB",
         "no such command response",
         lines({"    Setup Count: 0", "    Reserved3: 0", "    Byte Count (BCC): 1", "    Pad1: 0"})},
        // Cut inside the words: what is left shows as raw data, and the Info stays SMB's.
        {"WordsCutShort",
         smb_frame(SMB_TO_SERVER, smb_request(0x25, hex("0e 0200 0300"))),
         "SMB",
         "SMBtrans Request",
         lines({"    Total Data Count: 3"})},
    };
}

const int registered = add_exchange_samples("smb.trans", trans_cases());
INSTANTIATE_TEST_SUITE_P(Transactions, DecodedFrames, testing::ValuesIn(trans_cases()), case_name());

}  // namespace
