// OSI test frames: PDUs behind an 802.3 LLC header with DSAP 0xFE, and CLNP headers built from their fields.
#pragma once

#include <cstdint>
#include <vector>

#include "../decoder-harness.h"

// An 802.3 frame carrying the PDU after the LLC header FE FE 03.
inline std::vector<uint8_t> osi_frame(const std::vector<uint8_t> &pdu)
{
    return ieee8023_header(static_cast<uint16_t>(pdu.size() + 3)) + hex("fefe03") + pdu;
}

// A 20-byte NSAP of the given system id byte and selector.
inline std::vector<uint8_t> test_nsap(uint8_t system, uint8_t selector)
{
    return hex("39840f80005a0000000001e133 00000c1234") + std::vector<uint8_t>{system, selector};
}

struct clnp_fields {
    uint8_t type_byte = 0x1C;  // DT, no flags
    uint8_t lifetime = 0x21;
    std::vector<uint8_t> dest = test_nsap(0x56, 0x21);
    std::vector<uint8_t> src = test_nsap(0x78, 0x21);
    std::vector<uint8_t> segmentation;  // six bytes when SP is set
    std::vector<uint8_t> options;
    int header_length = -1;   // -1: what the fields take
    int segment_length = -1;  // -1: the header and the data
    uint8_t version = 1;
};

// A CLNP PDU of the fields, with a zero checksum, followed by data.
inline std::vector<uint8_t> clnp_pdu(const clnp_fields &f, const std::vector<uint8_t> &data = {})
{
    std::vector<uint8_t> rest = std::vector<uint8_t>{static_cast<uint8_t>(f.dest.size())} + f.dest +
                                std::vector<uint8_t>{static_cast<uint8_t>(f.src.size())} + f.src + f.segmentation +
                                f.options;
    int header = f.header_length >= 0 ? f.header_length : static_cast<int>(9 + rest.size());
    int segment = f.segment_length >= 0 ? f.segment_length : static_cast<int>(9 + rest.size() + data.size());
    std::vector<uint8_t> fixed = {0x81,
                                  static_cast<uint8_t>(header),
                                  f.version,
                                  f.lifetime,
                                  f.type_byte,
                                  static_cast<uint8_t>(segment >> 8),
                                  static_cast<uint8_t>(segment),
                                  0,
                                  0};
    return fixed + rest + data;
}

// The PDU with its checksum octets (bytes 7 and 8, as in CLNP and ES-IS) set by the ISO 8473
// algorithm over all its bytes.
inline std::vector<uint8_t> esis_with_checksum(std::vector<uint8_t> pdu)
{
    const int length = static_cast<int>(pdu.size());
    const int n = 8;  // the first checksum octet, counted from 1
    pdu[7] = pdu[8] = 0;
    int c0 = 0;
    int c1 = 0;
    for (uint8_t b : pdu) {
        c0 = (c0 + b) % 255;
        c1 = (c1 + c0) % 255;
    }
    int x = ((length - n) * c0 - c1) % 255;
    int y = (c1 - (length - n + 1) * c0) % 255;
    pdu[7] = static_cast<uint8_t>(x <= 0 ? x + 255 : x);
    pdu[8] = static_cast<uint8_t>(y <= 0 ? y + 255 : y);
    return pdu;
}

// An ES-IS PDU: the fixed header (holding time 30 s, checksum 0) before the body; the length
// indicator covers both unless one is given.
inline std::vector<uint8_t> esis_pdu(uint8_t type_byte, const std::vector<uint8_t> &body, int length = -1)
{
    int li = length >= 0 ? length : static_cast<int>(9 + body.size());
    return std::vector<uint8_t>{0x82, static_cast<uint8_t>(li), 1, 0, type_byte, 0x00, 0x1e, 0, 0} + body;
}
