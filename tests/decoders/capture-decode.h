// Decoding every record of a capture file the way decode_frame decodes a test frame, for the
// decoders' tests on captures of genuine traffic.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"
#include "kelvane.h"

// The decode of each record of the file in tests/fixtures/, in order (none when it cannot be read).
inline std::vector<decoded_frame> decode_capture(const std::string &fixture)
{
    struct record {
        std::vector<uint8_t> bytes;
        uint32_t wire_length;
        int encapsulation;
        kvn_pseudo_header pseudo_header;
    };
    std::vector<record> records;
    std::string path = ORVANDEL_SOURCE_DIR "/tests/fixtures/" + fixture;
    int err = 0;
    kvn_reader *reader = kvn_reader_open(path.c_str(), &err);
    EXPECT_NE(reader, nullptr) << path << ": " << kvn_error_text(err);
    if (!reader)
        return {};
    auto keep = [](void *user_data, const kvn_packet_header *h, int64_t, const uint8_t *data) {
        static_cast<std::vector<record> *>(user_data)->push_back({std::vector<uint8_t>(data, data + h->captured_length),
                                                                  h->wire_length,
                                                                  h->encapsulation,
                                                                  h->pseudo_header});
    };
    EXPECT_TRUE(kvn_reader_for_each(reader, 0, keep, &records, &err)) << kvn_error_text(err);
    kvn_reader_close(reader);
    std::vector<decoded_frame> out;
    for (const record &r : records)
        out.push_back(decode_frame(r.bytes, r.encapsulation, r.wire_length, &r.pseudo_header));
    return out;
}
