// Every prefix of every sample frame (the whole of a long one) decodes, prints and counts without
// reading past its bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "decoder-entries.h"
#include "decoder-harness.h"
#include "decoder-options.h"
#include "test-frame.h"

namespace {

// ORVANDEL_WRITE_CORPUS=<dir> writes the samples there, the seeds of the decoders' fuzz target; a
// sample of a link layer that reads the pseudo-header starts with it, as the target takes it.
void write_corpus(const char *dir)
{
    for (const sample_frame &s : sample_frames()) {
        std::string path = std::string(dir) + "/" + s.name;
        FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        // The fuzz target reads the pseudo-header of the link layers that need one from the bytes before the frame.
        std::vector<uint8_t> header = pseudo_header_bytes(s.encapsulation, s.pseudo_header);
        if (!header.empty())
            std::fwrite(header.data(), 1, header.size(), f);
        if (!s.bytes.empty())
            std::fwrite(s.bytes.data(), 1, s.bytes.size(), f);
        std::fclose(f);
    }
}

TEST(EveryPrefix, DecodesAndCountsEverySample)
{
    ASSERT_FALSE(sample_frames().empty());
    if (const char *dir = std::getenv("ORVANDEL_WRITE_CORPUS"))
        write_corpus(dir);
    for (const sample_frame &s : sample_frames()) {
        SCOPED_TRACE(s.name);
        for (size_t n = s.whole_only ? s.bytes.size() : 0; n <= s.bytes.size(); n++) {
            SCOPED_TRACE(n);
            std::vector<uint8_t> prefix(s.bytes.begin(), s.bytes.begin() + static_cast<std::ptrdiff_t>(n));
            // Both views of the second IPv4 byte read the same bytes.
            ip_show_dscp = n % 2 == 0;
            decode_frame(prefix, s.encapsulation, static_cast<uint32_t>(s.bytes.size()), &s.pseudo_header);
            ip_show_dscp = TRUE;
            capture_tally tally{};
            if (count_frame(prefix, s.encapsulation, &tally, static_cast<uint32_t>(s.bytes.size()))) {
                EXPECT_EQ(capture_tally_total(tally), 1u);
            }
        }
    }
}

// The samples are the seeds of the decoders' fuzz target: each registered protocol shows in the
// tree of at least one whole sample, so that the fuzzer starts from every decoder. They are one
// capture, as the corpus runs in one process: nothing that earlier tests left (a TFTP port) counts.
TEST(EveryPrefix, SamplesReachEveryProtocol)
{
    start_capture();
    std::set<std::string> seen;
    for (const sample_frame &s : sample_frames()) {
        decode_frame(s.bytes, s.encapsulation, 0, &s.pseudo_header);
        collect_last_protocols(seen);
    }
    EXPECT_EQ(protocols_missing(seen), "") << "protocols that no sample reaches";
}

// A frame decoded first with neither a tree nor columns leaves what its decoders keep as a decode
// with columns does: selected, it shows the same tree and columns.
TEST(EveryPrefix, SamplesDecodedHeadlessFirstShowTheSameTree)
{
    for (const sample_frame &s : sample_frames()) {
        SCOPED_TRACE(s.name);
        start_capture();
        decoded_frame with_columns = decode_frame(s.bytes, s.encapsulation, 0, &s.pseudo_header);
        start_capture();
        decoded_frame headless = decode_frame_headless_first(s.bytes, s.encapsulation, 0, &s.pseudo_header);
        EXPECT_EQ(headless.tree, with_columns.tree);
        EXPECT_EQ(headless.protocol, with_columns.protocol);
        EXPECT_EQ(headless.info, with_columns.info);
    }
}

}  // namespace
