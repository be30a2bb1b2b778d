// Decoding every record of a capture file the way decode_frame decodes a test frame, for the
// decoders' tests on captures of genuine traffic.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"
#include "kelvane.h"

// One record of a capture file.
struct capture_record {
    std::vector<uint8_t> bytes;
    uint32_t wire_length;
    int encapsulation;
    kvn_pseudo_header pseudo_header;
};

// The records of the file in tests/fixtures/, in order (none when it cannot be read).
inline std::vector<capture_record> capture_records(const std::string &fixture)
{
    std::vector<capture_record> records;
    std::string path = ORVANDEL_SOURCE_DIR "/tests/fixtures/" + fixture;
    int err = 0;
    kvn_reader *reader = kvn_reader_open(path.c_str(), &err);
    EXPECT_NE(reader, nullptr) << path << ": " << kvn_error_text(err);
    if (!reader)
        return {};
    auto keep = [](void *user_data, const kvn_packet_header *h, int64_t, const uint8_t *data) {
        static_cast<std::vector<capture_record> *>(user_data)->push_back(
            {std::vector<uint8_t>(data, data + h->captured_length),
             h->wire_length,
             h->encapsulation,
             h->pseudo_header});
    };
    EXPECT_TRUE(kvn_reader_for_each(reader, 0, keep, &records, &err)) << kvn_error_text(err);
    kvn_reader_close(reader);
    return records;
}

// The decode of each record of the file in tests/fixtures/, in order (none when it cannot be read).
inline std::vector<decoded_frame> decode_capture(const std::string &fixture)
{
    std::vector<decoded_frame> out;
    for (const capture_record &r : capture_records(fixture))
        out.push_back(decode_frame(r.bytes, r.encapsulation, r.wire_length, &r.pseudo_header));
    return out;
}

// What the decode of one frame of a capture must show: its columns and, unless empty, its tree from
// the tree's first line on (the layers below it left out).
struct capture_frame {
    size_t number;  // counted from 1, as the packet list counts
    std::string protocol;
    std::string info;
    std::string tree;
};

// Checks the named frames of a decoded capture.
inline void expect_capture_frames(const std::vector<decoded_frame> &frames, const std::vector<capture_frame> &cases)
{
    for (const capture_frame &c : cases) {
        ASSERT_LE(c.number, frames.size());
        const decoded_frame &f = frames[c.number - 1];
        EXPECT_EQ(f.protocol, c.protocol) << "frame " << c.number;
        EXPECT_EQ(f.info, c.info) << "frame " << c.number;
        if (!c.tree.empty()) {
            EXPECT_EQ(tree_from(f.tree, first_line(c.tree).c_str()), c.tree) << "frame " << c.number;
        }
    }
}

// "Protocol: Info" of every frame whose payload a decoder above TCP took, in order.
inline std::vector<std::string> columns_above_tcp(const std::vector<decoded_frame> &frames)
{
    std::vector<std::string> out;
    for (const decoded_frame &f : frames)
        if (f.protocol != "TCP")
            out.push_back(f.protocol + ": " + f.info);
    return out;
}
