// SMB messages and the frames that carry them, and the case table every SMB test instantiates:
// each message is decoded by dissect_smb at its offset in its frame, with the decode state its road
// (the NetBIOS session or datagram service, or NetBIOS over LLC) leaves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decoder-harness.h"

// How a message reached SMB.
enum smb_road {
    SMB_TO_SERVER,    // NBSS over TCP, from port 1025 to port 139
    SMB_FROM_SERVER,  // NBSS over TCP, from port 139 to port 1025
    SMB_DATAGRAM,     // a NetBIOS datagram over UDP, from port 138 to port 138
    SMB_OVER_LLC      // NetBIOS Frames over LLC SAP 0xF0: no port matched
};

// The header's fields; the defaults are those of a plain request.
struct smb_header_fields {
    uint8_t command = 0x72;
    uint8_t flags = 0x00;
    uint16_t flags2 = 0x0000;
    uint8_t error_class = 0;
    uint16_t error_code = 0;
    uint16_t tid = 1;
    uint16_t pid = 2;
    uint16_t uid = 3;
    uint16_t mid = 4;
};

// The 32-byte header.
std::vector<uint8_t> smb_header(const smb_header_fields &fields);
// A request (flags 0x00) or response (flags 0x80) of command: the header, then the body (the word
// count on).
std::vector<uint8_t> smb_request(uint8_t command, const std::vector<uint8_t> &body);
std::vector<uint8_t> smb_response(uint8_t command, const std::vector<uint8_t> &body, uint16_t error_code = 0,
                                  uint8_t error_class = 0);
// The lines of the default header of a request or response of the command, from the SMB item on.
std::string smb_header_lines(const char *command_name, bool response);

// Two little-endian bytes, four little-endian bytes, and an 8-bit string with its NUL.
std::vector<uint8_t> le16(uint16_t v);
std::vector<uint8_t> le32(uint32_t v);
std::vector<uint8_t> cstr(const char *text);
// A 16-bit string of the text with its terminating unit.
std::vector<uint8_t> ustr(const char *text);

// One SMB message and what it must show: the printed tree from the case's first line on (the whole
// tree is what dissect_smb adds) and the Info column; the Protocol column is "SMB".
struct smb_case {
    std::string name;
    smb_road road;
    std::vector<uint8_t> message;
    std::string info;
    std::string tree;
};
void PrintTo(const smb_case &c, std::ostream *out);

// The whole frame of the road, and the offset of the SMB message in it.
std::vector<uint8_t> smb_frame(smb_road road, const std::vector<uint8_t> &message, int *smb_offset = nullptr);
// The message decoded by dissect_smb in its frame, with a tree or without one.
decoded_frame decode_smb(smb_road road, const std::vector<uint8_t> &message, bool with_tree = true);
// The SMB message at offset of a frame of the road decoded the same way.
decoded_frame decode_smb_at(smb_road road, const std::vector<uint8_t> &frame, int offset, bool with_tree = true);

// Adds a table's frames to the samples (the every-prefix test and the fuzz seeds), and its messages
// to those whose every prefix dissect_smb decodes; returns TRUE.
int add_smb_samples(const char *group, const std::vector<smb_case> &cases);

// The test of an SMB case table, which each test file instantiates.
class SmbMessages : public testing::TestWithParam<smb_case> {};

// A transaction message (SMBtrans 0x25 or SMBtrans2 0x32) with its blocks where its words say. A
// request carries its name (8-bit, or 16-bit at an even offset when flags2 has 0x8000) after the
// byte count; the parameters follow, then the data, each at an even offset from the header.
struct smb_transaction {
    uint8_t command = 0x25;
    bool response = false;
    uint16_t flags2 = 0x0000;
    uint16_t mid = 4;
    const char *name = nullptr;  // SMBtrans requests only
    std::vector<uint16_t> setup = {};
    std::vector<uint8_t> parameters = {};
    std::vector<uint8_t> data = {};
};
std::vector<uint8_t> smb_transaction_message(const smb_transaction &t);
// The frame of a transaction over the road.
std::vector<uint8_t> smb_transaction_frame(smb_road road, const smb_transaction &t);
