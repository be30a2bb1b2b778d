// Test helpers for the binary readers: byte builders, temporary capture files, reading and re-reading every record.
#pragma once

#include <gtest/gtest.h>

#include <glib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

#include "kelvane-int.h"

namespace kvn_test {

inline std::string fixture_path(const std::string &name)
{
    return std::string(ORVANDEL_SOURCE_DIR) + "/tests/fixtures/kelvane/" + name;
}

// Local time is UTC in every expected time stamp below.
inline void use_utc()
{
    setenv("TZ", "UTC", 1);
    tzset();
}

// Builds a file byte by byte.
struct bytes {
    std::vector<uint8_t> b;

    bytes &u8(unsigned v)
    {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    bytes &le16(unsigned v) { return u8(v).u8(v >> 8); }
    bytes &le32(uint32_t v) { return le16(v & 0xFFFF).le16(v >> 16); }
    bytes &be16(unsigned v) { return u8(v >> 8).u8(v); }
    bytes &be32(uint32_t v) { return be16(v >> 16).be16(v & 0xFFFF); }
    bytes &raw(const std::string &s)
    {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    bytes &raw(const std::vector<uint8_t> &v)
    {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    bytes &zeros(size_t n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
    // Counted bytes 0, 1, 2, ... starting at seed.
    bytes &fill(size_t n, unsigned seed = 0)
    {
        for (size_t i = 0; i < n; i++)
            u8(seed + i);
        return *this;
    }
    bytes &pad_to(size_t size)
    {
        if (b.size() < size)
            b.resize(size, 0);
        return *this;
    }
    bytes &put_u8(size_t off, unsigned v)
    {
        b.at(off) = static_cast<uint8_t>(v);
        return *this;
    }
    bytes &put_le16(size_t off, unsigned v) { return put_u8(off, v).put_u8(off + 1, v >> 8); }
    bytes &put_le32(size_t off, uint32_t v) { return put_le16(off, v & 0xFFFF).put_le16(off + 2, v >> 16); }
    bytes &put_be16(size_t off, unsigned v) { return put_u8(off, v >> 8).put_u8(off + 1, v); }
    bytes &put_be32(size_t off, uint32_t v) { return put_be16(off, v >> 16).put_be16(off + 2, v & 0xFFFF); }
    bytes &put_raw(size_t off, const std::string &s)
    {
        for (size_t i = 0; i < s.size(); i++)
            put_u8(off + i, static_cast<uint8_t>(s[i]));
        return *this;
    }
    size_t size() const { return b.size(); }
};

// A capture file in the temporary directory, removed with the object.
class temp_file {
public:
    explicit temp_file(const std::vector<uint8_t> &contents)
    {
        const char *dir = g_getenv("TMPDIR");
        path_ = std::string(dir != nullptr ? dir : "/tmp") + "/kvn-test-XXXXXX";
        const int fd = mkstemp(path_.data());
        EXPECT_GE(fd, 0);
        if (fd >= 0) {
            EXPECT_EQ(write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
            close(fd);
        }
    }
    explicit temp_file(const bytes &contents) : temp_file(contents.b) {}
    ~temp_file() { unlink(path_.c_str()); }
    temp_file(const temp_file &) = delete;
    temp_file &operator=(const temp_file &) = delete;
    const char *path() const { return path_.c_str(); }

private:
    std::string path_;
};

struct record {
    kvn_packet_header header;
    int64_t offset;
    std::vector<uint8_t> data;
};

// Everything one reading of a file gives.
struct reading {
    int open_err = 0;
    bool opened = false;
    int file_type = KVN_FILE_UNKNOWN;
    int snapshot_length = 0;
    int encapsulation_at_open = KVN_ENCAP_UNKNOWN;
    int encapsulation_at_end = KVN_ENCAP_UNKNOWN;
    bool ok = false; // kvn_reader_for_each's result
    int err = 0;
    std::vector<record> records;
};

inline void collect_record(void *user_data, const kvn_packet_header *header, int64_t data_offset,
                           const uint8_t *data)
{
    auto *records = static_cast<std::vector<record> *>(user_data);
    records->push_back({*header, data_offset, std::vector<uint8_t>(data, data + header->captured_length)});
}

inline reading read_all(const char *path)
{
    reading r;
    kvn_reader *reader = kvn_reader_open(path, &r.open_err);
    if (reader == nullptr)
        return r;
    r.opened = true;
    r.file_type = kvn_reader_file_type(reader);
    r.snapshot_length = kvn_reader_snapshot_length(reader);
    r.encapsulation_at_open = kvn_reader_encapsulation(reader);
    r.ok = kvn_reader_for_each(reader, 0, collect_record, &r.records, &r.err) != 0;
    r.encapsulation_at_end = kvn_reader_encapsulation(reader);
    kvn_reader_close(reader);
    return r;
}

inline reading read_all(const temp_file &file) { return read_all(file.path()); }

// Re-reads every record through a fresh stream, last to first and then
// every other one, and checks that the bytes are those of the sequential read.
inline void expect_rereads_match(const char *path, int file_type, const std::vector<record> &records)
{
    FILE *stream = fopen(path, "rb");
    ASSERT_NE(stream, nullptr);
    std::vector<size_t> order;
    for (size_t i = records.size(); i-- > 0;)
        order.push_back(i);
    for (size_t i = 0; i < records.size(); i += 2)
        order.push_back(i);
    for (size_t i : order) {
        const record &rec = records[i];
        std::vector<uint8_t> dest(rec.data.size() + 8, 0xA5);
        int err = 0;
        EXPECT_TRUE(kvn_reread_record(file_type, stream, rec.offset, dest.data(),
                                      static_cast<int>(rec.data.size()), &err))
            << "record " << i << " err " << err;
        EXPECT_EQ(std::vector<uint8_t>(dest.begin(), dest.begin() + static_cast<long>(rec.data.size())), rec.data)
            << "record " << i;
        // Nothing past the record's bytes is touched.
        for (size_t k = rec.data.size(); k < dest.size(); k++)
            EXPECT_EQ(dest[k], 0xA5) << "record " << i;
    }
    fclose(stream);
}

// The messages readers log at GLib's message level while it lives.
class message_log {
public:
    message_log() { previous_ = g_log_set_default_handler(handler, this); }
    ~message_log() { g_log_set_default_handler(previous_, nullptr); }
    message_log(const message_log &) = delete;
    message_log &operator=(const message_log &) = delete;
    const std::vector<std::string> &messages() const { return messages_; }
    bool has(const std::string &text) const
    {
        for (const auto &m : messages_)
            if (m == text)
                return true;
        return false;
    }

private:
    static void handler(const gchar *, GLogLevelFlags level, const gchar *message, gpointer self)
    {
        if ((level & G_LOG_LEVEL_MESSAGE) != 0)
            static_cast<message_log *>(self)->messages_.emplace_back(message);
    }
    GLogFunc previous_;
    std::vector<std::string> messages_;
};

// Expected values of one record.
struct want {
    int32_t seconds;
    int32_t microseconds;
    uint32_t captured_length;
    uint32_t wire_length;
    int encapsulation;
};

inline void expect_records(const std::vector<record> &got, const std::vector<want> &expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); i++) {
        const kvn_packet_header &h = got[i].header;
        EXPECT_EQ(h.seconds, expected[i].seconds) << "record " << i;
        EXPECT_EQ(h.microseconds, expected[i].microseconds) << "record " << i;
        EXPECT_EQ(h.captured_length, expected[i].captured_length) << "record " << i;
        EXPECT_EQ(h.wire_length, expected[i].wire_length) << "record " << i;
        EXPECT_EQ(h.encapsulation, expected[i].encapsulation) << "record " << i;
    }
}

// The counted bytes the fixture generator writes: seed, seed+7, seed+14, ...
inline std::vector<uint8_t> generator_payload(unsigned seed, size_t length)
{
    std::vector<uint8_t> v;
    for (size_t i = 0; i < length; i++)
        v.push_back(static_cast<uint8_t>(seed + i * 7));
    return v;
}

} // namespace kvn_test

namespace kvn_test {

// One probe run by itself on a file, as kvn_reader_open would run it.
struct probe_run {
    int result = 0;
    int err = 0;
    kvn_reader reader{};
};

inline probe_run run_probe(kvn_probe_fn probe, const char *path)
{
    probe_run run;
    run.reader.stream = fopen(path, "rb");
    EXPECT_NE(run.reader.stream, nullptr);
    if (run.reader.stream == nullptr)
        return run;
    run.reader.encapsulation = KVN_ENCAP_UNKNOWN;
    run.result = probe(&run.reader, &run.err);
    if (run.result == 1 && run.reader.close != nullptr)
        run.reader.close(&run.reader);
    fclose(run.reader.stream);
    run.reader.stream = nullptr;
    return run;
}

// A declining probe leaves nothing of its own in the handle.
inline void expect_declined(const probe_run &run)
{
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.reader.file_type, KVN_FILE_UNKNOWN);
    EXPECT_EQ(run.reader.read, nullptr);
    EXPECT_EQ(run.reader.close, nullptr);
    EXPECT_EQ(run.reader.priv, nullptr);
    EXPECT_EQ(run.reader.snapshot_length, 0);
    EXPECT_EQ(run.reader.encapsulation, KVN_ENCAP_UNKNOWN);
}

} // namespace kvn_test
