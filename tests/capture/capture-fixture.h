// Shared set-up of the capture tests: cf as start-up leaves it, a scratch directory, saved records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// One record of a saved capture.
struct saved_record {
    uint32_t captured_length;
    uint32_t wire_length;
    std::vector<uint8_t> bytes;
};

// The records of a capture file read with our reader; fails the test when it does not open.
struct saved_capture {
    int file_type = 0;
    int encapsulation = 0;
    int snapshot_length = 0;
    std::vector<saved_record> records;
};
saved_capture read_saved_capture(const std::string &path);

std::string read_whole_file(const std::string &path);
void write_whole_file(const std::string &path, const std::string &contents);
bool file_exists(const std::string &path);

// cf freshly reset with the default columns, the core started, the recording UI cleared,
// the capture flags off, and a scratch directory removed at the end.
class CaptureTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
    std::string scratch_path(const std::string &name) const { return scratch_ + "/" + name; }
    // Writes a libpcap file of one Ethernet frame and opens it into cf, as the user would have.
    void open_some_file(const std::string &path);

private:
    std::string scratch_;
};
