// LANMAN: remote API requests shown from their descriptors, their responses from what the request
// said, and the share and server lists, over the LANMAN pipe and mailslot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"
#include "smb-frames.h"

namespace {

std::vector<uint8_t> request_frame(uint16_t code, const char *parameter_descriptor, const char *return_descriptor,
                                   const std::vector<uint8_t> &arguments, const char *name = "\\PIPE\\LANMAN")
{
    smb_transaction t;
    t.name = name;
    t.parameters = le16(code) + cstr(parameter_descriptor) + cstr(return_descriptor) + arguments;
    return smb_transaction_frame(name[1] == 'M' ? SMB_DATAGRAM : SMB_TO_SERVER, t);
}

std::vector<uint8_t> response_frame(const std::vector<uint8_t> &parameters, const std::vector<uint8_t> &data = {})
{
    smb_transaction t;
    t.response = true;
    t.parameters = parameters;
    t.data = data;
    return smb_transaction_frame(SMB_FROM_SERVER, t);
}

std::vector<uint8_t> server_enum_request(uint16_t level, uint32_t types = 0xFFFFFFFF)
{
    return request_frame(104, "WrLehDz", "B16BBDz", le16(level) + le16(4096) + le32(types) + cstr("WG"));
}

// The enumeration header: status 0, converter 0, the entry counts.
std::vector<uint8_t> enum_parameters(uint16_t entries, uint16_t available)
{
    return le16(0) + le16(0) + le16(entries) + le16(available);
}

std::vector<uint8_t> name16(const char *name)
{
    std::vector<uint8_t> out = cstr(name);
    out.resize(16);
    return out;
}

std::vector<uint8_t> share_entry(const char *name, uint16_t type, uint16_t comment)
{
    std::vector<uint8_t> out = cstr(name);
    out.resize(14);
    return out + le16(type) + le32(comment);
}

std::vector<uint8_t> server_entry(const char *name, uint32_t type, uint16_t comment)
{
    return name16(name) + hex("04 09") + le32(type) + le32(comment);
}

// The 24 server-type lines of value, each a 32-bit picture, at the indent.
std::string type_lines(uint32_t value, const std::string &indent)
{
    static const std::pair<int, const char *> bits[] = {{0, "Workstation"},
                                                        {1, "Server"},
                                                        {2, "SQL Server"},
                                                        {3, "Domain Controller"},
                                                        {4, "Backup Controller"},
                                                        {5, "Time Source"},
                                                        {6, "Apple Server"},
                                                        {7, "Novell Server"},
                                                        {8, "Domain Member Server"},
                                                        {9, "Print Queue Server"},
                                                        {10, "Dialin Server"},
                                                        {11, "Xenix Server"},
                                                        {12, "NT Workstation"},
                                                        {13, "Windows for Workgroups"},
                                                        {15, "NT Server"},
                                                        {16, "Potential Browser"},
                                                        {17, "Backup Browser"},
                                                        {18, "Master Browser"},
                                                        {19, "Domain Master Browser"},
                                                        {20, "OSF"},
                                                        {21, "VMS"},
                                                        {22, "Windows 95 or above"},
                                                        {30, "Local List Only"},
                                                        {31, "Domain Enum"}};
    std::string out;
    for (const auto &[bit, text] : bits) {
        std::string picture;
        for (int b = 31; b >= 0; b--) {
            picture += b == bit ? ((value >> b) & 1 ? '1' : '0') : '.';
            if (b % 4 == 0 && b)
                picture += ' ';
        }
        out += indent + picture + " = " + ((value >> bit) & 1 ? "" : "Not ") + text + "\n";
    }
    return out;
}

const std::string level1_servers = lines({"Microsoft Windows Lanman Protocol",
                                          "    Function Code: NetServerEnum2",
                                          "    Status: 0",
                                          "    Convert: 0",
                                          "    Entry Count: 2",
                                          "    Available Entries: 2",
                                          "    Servers",
                                          "        Server FRED",
                                          "            Server Name: FRED",
                                          "            Major Version: 4",
                                          "            Minor Version: 9",
                                          "            Server Type: 0x00000001"});

std::vector<tree_case> lanman_cases()
{
    const std::vector<uint8_t> level1_request = server_enum_request(1);
    const std::vector<uint8_t> share_request = request_frame(0, "WrLeh", "B13BWz", le16(1) + le16(4096));
    const std::vector<uint8_t> level1_response = response_frame(
        enum_parameters(2, 2), server_entry("FRED", 1, 52) + server_entry("JIM", 2, 200) + cstr("fred's"));
    return {
        {"ServerEnum2RequestLevel1",
         level1_request,
         "LANMAN",
         "NetServerEnum2 Request",
         lines({"Microsoft Windows Lanman Protocol",
                "    Function Code: NetServerEnum2",
                "    Parameter Descriptor: WrLehDz",
                "    Return Descriptor: B16BBDz",
                "    Info Detail Level: 1",
                "    Receive Buffer Length: 4096",
                "    Server Types Required: 0xFFFFFFFF"}) +
             type_lines(0xFFFFFFFF, "        ")},
        // 26-byte entries; the second comment pointer lies past the capture and shows empty.
        {"ServerEnum2ResponseLevel1",
         level1_response,
         "LANMAN",
         "NetServerEnum2 Response",
         level1_servers + type_lines(1, "                ") +
             lines({"            Server Comment: fred's",
                    "        Server JIM",
                    "            Server Name: JIM",
                    "            Major Version: 4",
                    "            Minor Version: 9",
                    "            Server Type: 0x00000002"}) +
             type_lines(2, "                ") + lines({"            Server Comment: "}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {level1_request}},
        {"ServerEnum2ResponseLevel0",
         response_frame(enum_parameters(2, 2), name16("FRED") + name16("JIM") + hex("00")),
         "LANMAN",
         "NetServerEnum2 Response",
         lines({"    Servers",
                "        Server FRED",
                "            Server Name: FRED",
                "        Server JIM",
                "            Server Name: JIM"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {server_enum_request(0)}},
        // Five entries said, one captured: the list stops when 16 bytes or fewer are left.
        {"ServerEnum2EntriesBeyondCapture",
         response_frame(enum_parameters(5, 5), server_entry("FRED", 1, 0)),
         "LANMAN",
         "NetServerEnum2 Response",
         lines({"            Server Comment: FRED"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {level1_request}},
        {"SecondResponseIsContinuation",
         level1_response,
         "LANMAN",
         "Transact Continuation",
         lines({"Microsoft Windows Lanman Protocol",
                "    Payload: FRED\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\004\\t\\001 ..."}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {level1_request, level1_response}},
        {"ShareEnumRequest",
         share_request,
         "LANMAN",
         "NetShareEnum Request",
         lines({"Microsoft Windows Lanman Protocol",
                "    Function Code: NetShareEnum",
                "    Parameter Descriptor: WrLeh",
                "    Return Descriptor: B13BWz",
                "    Detail Level: 1",
                "    Receive Buffer Length: 4096"})},
        {"ShareEnumResponse",
         response_frame(enum_parameters(2, 2),
                        share_entry("IPC$", 3, 40) + share_entry("DATA", 0, 1000) + cstr("IPC Service")),
         "LANMAN",
         "NetShareEnum Response",
         lines({"Microsoft Windows Lanman Protocol",
                "    Function Code: NetShareEnum",
                "    Status: 0",
                "    Convert: 0",
                "    Entry Count: 2",
                "    Available Entries: 2",
                "    Available Shares",
                "        Share IPC$",
                "            Share Name: IPC$",
                "            Share Type: 3",
                "            Share Comment: IPC Service",
                "        Share DATA",
                "            Share Name: DATA",
                "            Share Type: 0",
                "            Share Comment: "}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {share_request}},
        {"UserGetInfoRequest",
         request_frame(56, "zWrLh", "B21BzzzWDDzzDDWWzWzDWb21W", cstr("USER") + le16(1) + le16(4096)),
         "LANMAN",
         "NetUserGetInfo Request",
         lines({"    Return Descriptor: B21BzzzWDDzzDDWWzWzDWb21W",
                "    User Name: USER",
                "    Detail Level: 1 (0001)",
                "    Receive Buffer Size: 4096 (0x1000)"})},
        {"CountedBytes",
         request_frame(300, "b12bW", "", hex("616263646566676869 6a6b6c") + hex("2a") + le16(7)),
         "LANMAN",
         "Unknown LANMAN Request: 300",
         lines({"    Function Code: Unknown LANMAN Request: 300",
                "    Parameter Descriptor: b12bW",
                "    Return Descriptor: ",
                "    B12: abcdefghijkl",
                "    B1: *",
                "    Word Param: 7 (0007)"})},
        {"ResponseWalk",
         response_frame(le16(0) + le16(0) + le32(70000) + le16(3)),
         "LANMAN",
         "NetWkstaGetInfo Response",
         lines({"    NetWkstaGetInfo Response",
                "    Status: 0",
                "    Convert: 0",
                "    Returned Long Word: 70000 (0x00011170)",
                "    Returned Word: 3 (0003)"}),
         KVN_ENCAP_ETHER,
         {},
         0,
         {request_frame(63, "rWih", "", le16(1))}},
        // Over the mailslot the parameters are found where the pipe finds them.
        {"OverTheMailslot",
         [] {
             smb_transaction t;
             t.name = "\\MAILSLOT\\LANMAN";
             t.setup = {1, 0, 2};
             t.parameters = le16(104) + cstr("WrLehDz") + cstr("") + le16(0) + le16(0) + le32(1);
             return smb_transaction_frame(SMB_DATAGRAM, t);
         }(),
         "LANMAN",
         "NetServerEnum2 Request",
         lines({"Microsoft Windows Lanman Protocol",
                "    Function Code: NetServerEnum2",
                "    Parameter Descriptor: WrLehDz",
                "    Return Descriptor: ",
                "    Info Detail Level: 0",
                "    Receive Buffer Length: 0",
                "    Server Types Required: 0x00000001"}) +
             type_lines(1, "        ")},
    };
}

const int registered = add_exchange_samples("lanman", lanman_cases());
INSTANTIATE_TEST_SUITE_P(Lanman, DecodedFrames, testing::ValuesIn(lanman_cases()), case_name());

}  // namespace
