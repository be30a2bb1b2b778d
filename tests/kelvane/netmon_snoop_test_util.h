// Helpers of the Network Monitor and snoop tests: byte builders, temporary files, whole-file reads and writes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "kelvane.h"

namespace netmon_snoop_test {

// A file image built field by field.
struct Bytes {
    std::vector<uint8_t> v;

    Bytes &u8(uint32_t x)
    {
        v.push_back(uint8_t(x));
        return *this;
    }
    Bytes &le16(uint32_t x) { return u8(x).u8(x >> 8); }
    Bytes &le32(uint32_t x) { return le16(x).le16(x >> 16); }
    Bytes &le64(uint64_t x) { return le32(uint32_t(x)).le32(uint32_t(x >> 32)); }
    Bytes &be16(uint32_t x) { return u8(x >> 8).u8(x); }
    Bytes &be32(uint32_t x) { return be16(x >> 16).be16(x); }
    Bytes &raw(const std::string &s)
    {
        v.insert(v.end(), s.begin(), s.end());
        return *this;
    }
    Bytes &raw(const std::vector<uint8_t> &b)
    {
        v.insert(v.end(), b.begin(), b.end());
        return *this;
    }
    Bytes &zeros(size_t n)
    {
        v.insert(v.end(), n, 0);
        return *this;
    }
    size_t size() const { return v.size(); }
    void put_le32(size_t at, uint32_t x)
    {
        for (int i = 0; i < 4; i++)
            v.at(at + i) = uint8_t(x >> (8 * i));
    }
    void put_be32(size_t at, uint32_t x)
    {
        for (int i = 0; i < 4; i++)
            v.at(at + i) = uint8_t(x >> (24 - 8 * i));
    }
};

inline std::vector<uint8_t> pattern(size_t n, unsigned seed)
{
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; i++)
        b[i] = uint8_t(seed * 31 + i * 7);
    return b;
}

// A file in the temporary directory, removed when the test ends.
class TempFile {
  public:
    TempFile()
    {
        const char *dir = std::getenv("TMPDIR");
        path_ = std::string(dir && *dir ? dir : "/tmp") + "/kvn-test-XXXXXX";
        int fd = mkstemp(path_.data());
        EXPECT_GE(fd, 0);
        if (fd >= 0)
            close(fd);
    }
    explicit TempFile(const std::vector<uint8_t> &bytes) : TempFile() { write(bytes); }
    ~TempFile() { unlink(path_.c_str()); }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    const char *path() const { return path_.c_str(); }
    void write(const std::vector<uint8_t> &bytes) const
    {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> bytes() const
    {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    std::string path_;
};

struct Record {
    kvn_packet_header header;
    int64_t offset;
    std::vector<uint8_t> data;
};

struct Capture {
    int open_err = 0; // the open's code when it failed
    bool opened = false;
    int file_type = 0;
    int encapsulation = 0;
    int snapshot_length = 0;
    bool read_ok = false;
    int read_err = 0;
    std::vector<Record> records;
};

inline void collect_cb(void *user_data, const kvn_packet_header *header, int64_t data_offset, const uint8_t *data)
{
    auto *records = static_cast<std::vector<Record> *>(user_data);
    records->push_back({*header, data_offset, std::vector<uint8_t>(data, data + header->captured_length)});
}

inline Capture read_capture(const char *path)
{
    Capture c;
    int err = 0;
    kvn_reader *reader = kvn_reader_open(path, &err);
    if (reader == nullptr) {
        c.open_err = err;
        return c;
    }
    c.opened = true;
    c.file_type = kvn_reader_file_type(reader);
    c.snapshot_length = kvn_reader_snapshot_length(reader);
    c.read_ok = kvn_reader_for_each(reader, 0, collect_cb, &c.records, &err) != FALSE;
    c.read_err = c.read_ok ? 0 : err;
    c.encapsulation = kvn_reader_encapsulation(reader);
    kvn_reader_close(reader);
    return c;
}

// Re-reads every record in a shuffled order and compares it with what the
// sequential read delivered.
inline void expect_rereads_match(const char *path, int file_type, const std::vector<Record> &records)
{
    std::vector<size_t> order(records.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(20011));
    FILE *stream = std::fopen(path, "rb");
    ASSERT_NE(stream, nullptr);
    for (size_t i : order) {
        const Record &r = records[i];
        std::vector<uint8_t> back(r.data.size() + 1, 0xEE);
        int err = 0;
        EXPECT_TRUE(kvn_reread_record(file_type, stream, r.offset, back.data(), int(r.data.size()), &err))
            << "record " << i << " err " << err;
        back.pop_back();
        EXPECT_EQ(back, r.data) << "record " << i;
    }
    std::fclose(stream);
}

// Writes the records; the result of the close, or FALSE when a step failed.
inline bool write_capture(const char *path, int file_type, int encapsulation, const std::vector<Record> &records,
                          int *err)
{
    kvn_writer *writer = kvn_writer_open(path, file_type, encapsulation, 65535, err);
    if (writer == nullptr)
        return false;
    for (const Record &r : records)
        if (!kvn_write_record(writer, &r.header, r.data.data(), err)) {
            int ignored;
            kvn_writer_close(writer, &ignored);
            return false;
        }
    return kvn_writer_close(writer, err) != FALSE;
}

inline Record make_record(int32_t seconds, int32_t microseconds, std::vector<uint8_t> data, uint32_t wire_length)
{
    Record r{};
    r.header.seconds = seconds;
    r.header.microseconds = microseconds;
    r.header.captured_length = uint32_t(data.size());
    r.header.wire_length = wire_length;
    r.data = std::move(data);
    return r;
}

} // namespace netmon_snoop_test
