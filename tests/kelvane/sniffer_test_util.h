// Helpers of the Sniffer-family format tests: byte builders, temp files, read-all and re-read checks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include <glib.h>

#include "kelvane.h"

namespace sniffer_test {

using Bytes = std::vector<uint8_t>;

inline void put_le16(Bytes &b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

inline void put_le32(Bytes &b, uint32_t v)
{
    put_le16(b, v);
    put_le16(b, v >> 16);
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

inline uint32_t get_le16(const Bytes &b, size_t at)
{
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8;
}

inline uint32_t get_le32(const Bytes &b, size_t at)
{
    return get_le16(b, at) | get_le16(b, at + 2) << 16;
}

inline void append(Bytes &b, const Bytes &more)
{
    b.insert(b.end(), more.begin(), more.end());
}

// The data pattern of the generated fixtures.
inline Bytes pattern(size_t length, unsigned seed)
{
    Bytes b(length);
    for (size_t i = 0; i < length; i++)
        b[i] = uint8_t(seed + 7 * i);
    return b;
}

inline std::string fixture_path(const char *name)
{
    return std::string(ORVANDEL_SOURCE_DIR) + "/tests/fixtures/kelvane/" + name;
}

// A file in the temp directory, removed at the end of the scope.
class TempFile {
public:
    explicit TempFile(const char *stem)
    {
        static int counter;
        path_ = (std::filesystem::temp_directory_path() /
                 (std::string("orvandel-") + stem + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++)))
                    .string();
    }
    ~TempFile() { std::remove(path_.c_str()); }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;
    const char *path() const { return path_.c_str(); }
    void write(const Bytes &bytes) const
    {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    Bytes read() const
    {
        std::ifstream in(path_, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
};

struct Record {
    kvn_packet_header header;
    int64_t data_offset;
    Bytes data;
};

struct Capture {
    int open_err = 0;
    bool opened = false;
    int file_type = 0;
    int encapsulation = 0;
    int snapshot_length = 0;
    bool read_ok = false;
    int read_err = 0;
    std::vector<Record> records;
};

inline void collect_record(void *user_data, const kvn_packet_header *header, int64_t data_offset, const uint8_t *data)
{
    auto *records = static_cast<std::vector<Record> *>(user_data);
    records->push_back({*header, data_offset, Bytes(data, data + header->captured_length)});
}

inline Capture read_capture(const char *path)
{
    Capture capture;
    kvn_reader *reader = kvn_reader_open(path, &capture.open_err);
    if (!reader)
        return capture;
    capture.opened = true;
    capture.file_type = kvn_reader_file_type(reader);
    capture.snapshot_length = kvn_reader_snapshot_length(reader);
    capture.read_ok = kvn_reader_for_each(reader, 0, collect_record, &capture.records, &capture.read_err) != 0;
    capture.encapsulation = kvn_reader_encapsulation(reader);
    kvn_reader_close(reader);
    return capture;
}

// Re-reads every record in a shuffled order and checks it against the sequential read.
inline void expect_rereads_match(const char *path, int file_type, const std::vector<Record> &records)
{
    FILE *stream = std::fopen(path, "rb");
    ASSERT_NE(stream, nullptr);
    std::vector<size_t> order(records.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    for (size_t i : order) {
        const Record &record = records[i];
        Bytes dest(record.data.size());
        int err = 0;
        kvn_reread_record(file_type, stream, record.data_offset, dest.data(), int(dest.size()), &err);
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
