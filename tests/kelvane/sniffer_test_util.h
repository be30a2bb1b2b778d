// Helpers of the Sniffer-family format tests: little-endian byte builders, re-read checks, captured log lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <glib.h>

#include "kelvane.h"
#include "pcap_fixture.h"

namespace sniffer_test {

using Bytes = std::vector<uint8_t>;
using pcap_fixture::pattern;
using pcap_fixture::read_all;
using pcap_fixture::read_file;
using pcap_fixture::ReadRecord;
using pcap_fixture::ReadResult;
using pcap_fixture::TempDir;
using pcap_fixture::write_file;

inline void put_le16(Bytes &b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

inline void set_le16(Bytes &b, size_t at, uint32_t v)
{
    b.at(at) = uint8_t(v);
    b.at(at + 1) = uint8_t(v >> 8);
}

inline void set_le32(Bytes &b, size_t at, uint32_t v)
{
    set_le16(b, at, v);
    set_le16(b, at + 2, v >> 16);
}

inline void append(Bytes &b, const Bytes &more)
{
    b.insert(b.end(), more.begin(), more.end());
}

inline Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const auto &p : parts)
        append(b, p);
    return b;
}

inline std::string fixture_path(const char *name)
{
    return std::string(ORVANDEL_SOURCE_DIR) + "/tests/fixtures/kelvane/" + name;
}

// Writes the bytes as a file of the directory and reads it through Kelvane.
inline ReadResult read_bytes(const TempDir &dir, const Bytes &bytes)
{
    std::string path = dir.file("capture");
    write_file(path, bytes);
    return read_all(path);
}

// Re-reads every record in a shuffled order and checks it against the sequential read.
inline void expect_rereads_match(const std::string &path, int file_type, const std::vector<ReadRecord> &records)
{
    FILE *stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    std::vector<size_t> order(records.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    for (size_t i : order) {
        const ReadRecord &record = records[i];
        Bytes dest(record.data.size() + 1);
        int err = 0;
        int length = int(record.data.size());
        EXPECT_TRUE(kvn_reread_record(file_type, stream, record.data_offset, dest.data(), length, &err))
            << "record " << i << ": " << kvn_error_text(err);
        dest.pop_back();
        EXPECT_EQ(dest, record.data) << "record " << i << " at " << record.data_offset;
    }
    std::fclose(stream);
}

// Collects the library's log messages while in scope.
class LogCapture {
public:
    LogCapture() { previous_ = g_log_set_default_handler(handler, this); }
    ~LogCapture() { g_log_set_default_handler(previous_, nullptr); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;
    const std::vector<std::string> &messages() const { return messages_; }

private:
    static void handler(const gchar *, GLogLevelFlags, const gchar *message, gpointer self)
    {
        static_cast<LogCapture *>(self)->messages_.push_back(message);
    }
    GLogFunc previous_;
    std::vector<std::string> messages_;
};

} // namespace sniffer_test
