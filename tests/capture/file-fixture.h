// Small capture files written by our own writer, and cf set up as the program sets it up, for the file tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kelvane.h"
#include "print-fixture.h"

// One record of a test capture: its time stamp, its bytes and its length on the wire (0: the bytes').
struct test_record {
    uint32_t secs, usecs;
    std::vector<uint8_t> bytes;
    uint32_t wire_length = 0;
};

// A libpcap capture of the records, Ethernet unless another encapsulation is given; FALSE when it
// could not be written.
bool write_test_capture(const std::string &path, const std::vector<test_record> &records,
                        int encapsulation = KVN_ENCAP_ETHER);
// n records of the given lengths (cycling), one every 100 ms from 1000.000000.
std::vector<test_record> spaced_records(size_t n, const std::vector<size_t> &lengths);

// Every test starts with the whole registry and its filter index, the program's default columns,
// a reset cf with no file, no colour filters, and a fresh recording of the UI calls. HOME is a
// temporary directory of its own for the whole test program.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the records to a file of the test's directory and returns its path.
    std::string capture(const std::string &name, const std::vector<test_record> &records,
                        int encapsulation = KVN_ENCAP_ETHER);
    // Opens and reads a file as -r does: 0 or the error code.
    int open_and_read(const std::string &path, const char *read_filter = nullptr);
    // The text of a column of a packet-list row.
    std::string cell(size_t row, int column) const;
    // Frame numbers of the rows in order.
    std::vector<uint32_t> row_numbers() const;
    // The texts of every row in order, a row's in column order.
    std::vector<std::vector<std::string>> row_texts() const;
    bool called(const std::string &call) const;

    temp_dir tmp_;
};

// The path of the colour-filter file under the test program's HOME.
std::string colorfilters_path();
// Columns of the default list.
enum {
    COL_NUMBER = 0,
    COL_TIME = 1,
    COL_SOURCE = 2,
    COL_DESTINATION = 3,
    COL_PROTOCOL = 4,
    COL_INFO = 5
};
