// Every registered protocol shows in a tree of the fuzz seeds or of the committed captures: no decoder
// is out of the fuzzer's and the capture tests' reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "decoder-harness.h"
#include "kelvane.h"
#include "packet.h"
#include "test-frame.h"

namespace {

namespace fs = std::filesystem;

// Decodes the bytes once with a tree, as the fuzz target and the packet list do, and adds the
// protocols of the tree.
void decode_into(const uint8_t *data, size_t size, int encapsulation, uint32_t wire_length,
                 const kvn_pseudo_header &pseudo_header, std::set<std::string> &seen)
{
    column_table *columns = decoding_startup();
    std::unique_ptr<uint8_t[]> bytes = exact_copy(data, size);
    frame_data fd = test_frame(size, encapsulation, wire_length, columns);
    // One kept copy at a time: the inputs are many.
    frame_pseudo_headers_reset();
    frame_set_pseudo_header(&fd, &pseudo_header);
    column_table_clear_texts(columns);
    proto_labels_wanted = TRUE;
    proto_node *tree = proto_tree_new();
    packet_decode_frame(bytes.get(), &fd, tree);
    packet_fill_columns(&fd);
    collect_protocols(tree, seen);
    proto_tree_release(tree);
}

// The regular files under the folder, recursively, in name order.
std::vector<fs::path> files_under(const fs::path &root)
{
    std::vector<fs::path> files;
    for (const auto &entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Each seed as the fuzz target takes it, in name order as the corpus runs (a call before its
// reply): decoded as a frame of every encapsulation, the pseudo-header from the first bytes.
void decode_seeds(std::set<std::string> &seen)
{
    start_capture();
    std::vector<fs::path> seeds = files_under(ORVANDEL_SOURCE_DIR "/fuzz/decoders/corpus");
    EXPECT_FALSE(seeds.empty());
    for (const fs::path &seed : seeds) {
        std::ifstream in(seed, std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (int encapsulation = 0; encapsulation < KVN_NUM_ENCAP_TYPES; encapsulation++) {
            kvn_pseudo_header pseudo_header;
            size_t taken = take_pseudo_header(encapsulation, data.data(), data.size(), &pseudo_header);
            decode_into(data.data() + taken, data.size() - taken, encapsulation, 0, pseudo_header, seen);
        }
    }
}

// The generator scripts and the expected texts beside the captures are no captures.
bool is_capture(const fs::path &file)
{
    std::string extension = file.extension().string();
    return extension != ".sh" && extension != ".py" && extension != ".txt" && extension != ".cpp";
}

// Every record of every capture under tests/fixtures, each file a capture of its own; returns the
// files read.
size_t decode_fixtures(std::set<std::string> &seen)
{
    size_t read = 0;
    for (const fs::path &file : files_under(ORVANDEL_SOURCE_DIR "/tests/fixtures")) {
        if (!is_capture(file))
            continue;
        SCOPED_TRACE(file.string());
        int err = 0;
        kvn_reader *reader = kvn_reader_open(file.c_str(), &err);
        EXPECT_NE(reader, nullptr) << kvn_error_text(err);
        if (!reader)
            continue;
        start_capture();
        auto decode = [](void *user_data, const kvn_packet_header *h, int64_t, const uint8_t *data) {
            decode_into(data, h->captured_length, h->encapsulation, h->wire_length, h->pseudo_header,
                        *static_cast<std::set<std::string> *>(user_data));
        };
        // A capture cut short on purpose ends in an error; the records before it still count.
        kvn_reader_for_each(reader, 0, decode, &seen, &err);
        kvn_reader_close(reader);
        read++;
    }
    return read;
}

// Every protocol counts, "text" included: the field of the decoders' plain text lines, registered
// as a protocol, stands in nearly every tree.
TEST(ProtocolCoverage, SeedsAndCapturesShowEveryProtocol)
{
    std::set<std::string> seen;
    decode_seeds(seen);
    EXPECT_GT(decode_fixtures(seen), 0u);
    EXPECT_EQ(protocols_missing(seen), "") << "protocols in no tree of the seed corpus or the captures";
}

}  // namespace
